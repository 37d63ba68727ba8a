#include "frontends/hpgl/QuorbHP.h"

#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HPAutomateBase.h"
#include "frontends/hp2/HPVurnGraphics.h"
#include "frontends/hpgl/HPInterpreter.h"
#include "graphics/Vurn.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

class QuorbHP final : public HPAutomateBase, private HPDeviceControl {
public:
    explicit QuorbHP(const QzAutomateArgs& a)
        : HPAutomateBase(a)
        , m_vurn(a.displayList, a.memoryManager, this)
        , m_graphics(makeVurnGraphics(m_vurn, a.memoryManager))
        , m_interpreter(*m_graphics)
        , m_decoder(*a.blocks, m_interpreter)
    {
        m_interpreter.setPageEvents(this);
        m_interpreter.setDeviceControl(this);
    }

    uint32_t checkIntegrity() override { return (inputStream() && messageRecord()) ? 0 : 2; }
    // 1 once the graphics layer's raster processor has converted raster lines.
    int32_t hasRasterContent() override { return int32_t(m_vurn.rasterProcessor().kernelConverted()); }
    uint32_t setDisplayList(IDisplayList* list) override { return m_vurn.attachDisplayList(list); }
    int32_t commandBytes() const override { return 0; }

    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            if (const uint32_t status = start())
                return status;
        }
        if (m_newPage) {
            m_newPage = false;
            return postPair(m_pageLength, m_pageWidth);
        }
        uint32_t status = (m_decoder.decode() | m_graphics->take());
        if (status & HPDecoder::kErrors) {
            setStatus(m_interpreter.errorBytes());
            nameFailedCommand(m_decoder.lastErrorName(), m_decoder.lastErrorUnknown());
        }
        if (status == qzstep::kMoreInput)
            return qzstep::kMoreInput;
        return status & ~qzstep::kMoreInput;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (isSettingEvent(event) && m_started)
            return m_interpreter.applyHostSetting(event) | m_graphics->take();
        // The fusion is the shared kernel's: read again, it runs the merge control.
        if (event == hp2host::kEventFusion && m_started)
            return m_interpreter.fusionChanged() | m_graphics->take();
        // The host's answer to DP.
        if (event == hp2host::kEventPointDigitized) {
            m_interpreter.readDigitizedPoint();
            return 0;
        }
        if (event != hp2host::kEventEndOfData)
            return 0;
        m_decoder.finish();
        m_graphics->take();
        return m_vurn.flushPath();
    }

private:
    uint32_t start()
    {
        setUpPage(m_vurn, *m_graphics);
        // The fresh graphics layer draws with the pen in hand (pen 1 until the file selects one).
        m_interpreter.selectedPen();
        m_interpreter.start();
        // The first command finds the HP-GL defaults on the host's media.
        ParameterList none;
        none.command = 241;
        m_interpreter.dispatch(none);
        m_graphics->take();
        return postPageSize(m_interpreter);
    }

    // The begin-plot record: title length (16 bits), the title, copies and the two flags.
    uint32_t plotInfo(const int32_t (&)[3], const char*, const TokenBuffer& title, int32_t copies, int32_t flag3,
        int32_t flag4) override
    {
        uint8_t info[528] {};
        const uint16_t length = static_cast<uint16_t>(title.length() < 512 ? title.length() : 512);
        std::memcpy(info, &length, 2);
        std::memcpy(info + 2, title.text(), length);
        std::memcpy(info + 516, &copies, 4);
        std::memcpy(info + 520, &flag3, 4);
        std::memcpy(info + 524, &flag4, 4);
        return postPlotInfo(info);
    }

    uint32_t fusion(int32_t& out) override { return getFusion(out); }

    uint32_t deviceReply(const HPDeviceReply& r) override
    {
        messageRecord()->resetItems();
        for (int i = 0; i < r.count; ++i) {
            setItemValueA(static_cast<uint16_t>(i), r.flag[i]);
            setItemValueB(static_cast<uint16_t>(i), r.value[i]);
        }
        if (r.textItem >= 0)
            setReplyText(static_cast<uint16_t>(r.textItem), r.text);
        return post(r.code);
    }

    uint32_t pageEnded() override { return m_vurn.flushPath() | postPageAdvance(); }
    uint32_t pageFinished(int32_t value) override
    {
        m_newPage = true;
        return m_vurn.flushPath() | postInt(value);
    }
    uint32_t pageBoundary(uint32_t bytes) override
    {
        m_newPage = true;
        return postIntTwice(static_cast<int32_t>(bytes));
    }

    Vurn m_vurn;
    std::unique_ptr<HPVurnGraphics> m_graphics;
    HPInterpreter m_interpreter;
    HPDecoder m_decoder;
    bool m_started { false };
};

} // namespace

QuorbAutomate* createQuorbHP(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbHP(args);
}
