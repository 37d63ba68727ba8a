#include "QuorbHP.h"

#include "HPInterpreter.h"
#include "HPVurnGraphics.h"
#include "Vurn.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

class QuorbHP final : public QuorbAutomate, private HP2PageEvents, private HPDeviceControl {
public:
    explicit QuorbHP(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
        , m_vurn(a.displayList, a.memoryManager, this)
        , m_graphics(makeVurnGraphics(m_vurn, a.memoryManager))
        , m_interpreter(*m_graphics)
        , m_decoder(*a.blocks, m_interpreter)
    {
        m_interpreter.setPageEvents(this);
        m_interpreter.setDeviceControl(this);
    }

    uint32_t checkIntegrity() override { return (inputStream() && messageRecord()) ? 0 : 2; }
    int32_t hasRasterContent() override { return 0; }
    uint32_t setDisplayList(IDisplayList* list) override { return m_vurn.attachDisplayList(list); }

    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            if (const uint32_t status = start())
                return status;
        }
        if (m_newPage) {
            m_newPage = false;
            return postPair(m_pageWidth, m_pageLength);
        }
        uint32_t status = m_decoder.decode() | m_graphics->take();
        if (status & HPDecoder::kErrors)
            setStatus(m_interpreter.errorBytes());
        if (status == qzstep::kMoreInput)
            return qzstep::kMoreInput;
        return status & ~qzstep::kMoreInput;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        static constexpr int32_t kSettings[] = { 56, 58, 60, 61, 62, 63, 64, 65, 69, 77, 79, 80, 81, 83, 94 };
        for (int32_t e : kSettings)
            if (e == event && m_started)
                return m_interpreter.applyHostSetting(event) | m_graphics->take();
        if (event != 70)
            return 0;
        m_decoder.finish();
        m_graphics->take();
        return m_vurn.flushPath();
    }

private:
    uint32_t start()
    {
        uint16_t rx = 300, ry = 300;
        getResolutionX(rx);
        getResolutionY(ry);
        float limits[4] = { 0, 0, 0, 0 };
        getDefaultLimits(limits);
        // Y limit then X limit, in millimetres.
        const float lengthMm = limits[2] > 0 ? limits[2] : 297.0f;
        const float widthMm = limits[3] > 0 ? limits[3] : 210.0f;
        m_length = lengthMm / 25.4f * static_cast<float>(ry ? ry : 300);
        m_width = widthMm / 25.4f * static_cast<float>(rx ? rx : 300);
        m_vurn.initialise();
        // The output type decides how opaque figures are cleared.
        m_vurn.setupRasterProcessor();
        m_graphics->setDevice(rx ? rx : 300, ry ? ry : 300, m_length);
        m_interpreter.start();
        // The first command finds the HP-GL defaults on the host's media.
        ParameterList none;
        none.command = 241;
        m_interpreter.dispatch(none);
        m_graphics->take();
        m_pageWidth = static_cast<int32_t>(m_width);
        m_pageLength = static_cast<int32_t>(m_length);
        return postPair(m_pageWidth, m_pageLength);
    }

    uint32_t reply(int32_t code, const float* v, int count, const TokenBuffer* text) override
    {
        auto word = [&](int i) { return i < count ? static_cast<int32_t>(std::lround(v[i])) : 0; };
        switch (code) {
        case 96:
            return postText96(*text);
        case 97:
            return postText97(*text);
        case 99:
            return postValue99(word(0));
        case 101:
            return postStatusByte(static_cast<uint8_t>(word(0)));
        case 111:
            return postNotReady(word(0));
        case 114:
            return postHardClipLimits(float(word(0)), float(word(1)), float(word(2)), float(word(3)));
        case 116:
            return postP1P2(float(word(0)), float(word(1)), float(word(2)), float(word(3)));
        case 102:
            return postPenSelect(word(0));
        case 106:
            return postDigitizedPoint(word(0), word(1), word(2));
        case 152:
            return postByte(static_cast<uint8_t>(word(0)));
        case 159:
            return postPair159(word(0), word(1));
        default:
            return post(code);
        }
    }

    uint32_t colourMode(int32_t& out) override { return getColourMode(out); }
    uint32_t pixelSize(float& x, float& y) override { return getPixelSize(x, y); }
    uint32_t defaultLimits(float (&out)[4]) override
    {
        out[0] = out[1] = 0, out[2] = m_width, out[3] = m_length;
        return 0;
    }
    uint32_t scaling(float& x, float& y) override { return getScaling(x, y); }
    uint32_t origin(int32_t& out) override
    {
        int32_t o = 0;
        const uint32_t s = getOrigin(o);
        if (s == 0)
            out = o >= 0 && o <= 4 ? o : 0;
        return s;
    }
    uint32_t psType(uint8_t& out) override { return getPsType(out); }
    uint32_t emulationLevel(int32_t& out) override { return getEmulationLevel(out); }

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
    bool m_newPage { false };
    int32_t m_pageWidth { 0 }, m_pageLength { 0 };
    float m_width { 0 }, m_length { 0 };
};

} // namespace

QuorbAutomate* createQuorbHP(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbHP(args);
}
