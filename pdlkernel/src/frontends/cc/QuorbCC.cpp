#include "frontends/cc/QuorbCC.h"

#include "frontends/cc/CCDecoder.h"
#include "frontends/cc/CCInterpreter.h"

#include <new>

namespace {

constexpr uint32_t kPending = 0x10000000;
constexpr uint32_t kFinished = 0x20000000;

class QuorbCC final : public QuorbAutomate, private CCOwner, private CCHostWords {
public:
    explicit QuorbCC(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
        , m_vurn(a.displayList, a.memoryManager, this)
        , m_initialised((m_vurn.initialise(), true))
        , m_interpreter(m_vurn, *this)
        , m_decoder(*a.blocks, *this)
    {
        m_interpreter.setDecoder(&m_decoder);
        m_interpreter.setHostWords(this);
        m_decoder.setInterpreter(&m_interpreter);
        readJapaneseFont3();
    }

    uint32_t checkIntegrity() override
    {
        if (!inputStream() || !messageRecord())
            return 4;
        return m_interpreter.status() & 0xC70000;
    }
    // 1 once the graphics layer's raster processor has converted raster lines.
    int32_t hasRasterContent() override { return int32_t(m_vurn.rasterProcessor().kernelConverted()); }
    // A new display list gets the layer's state, then the current pen and figure fill again.
    uint32_t setDisplayList(IDisplayList* list) override
    {
        const uint32_t r = m_vurn.attachDisplayList(list);
        return list ? r | m_interpreter.resendPen() : r;
    }

    uint32_t step() override
    {
        if (m_announce) {
            // Every plot is announced with its page size.
            m_announce = false;
            return postPair(m_interpreter.pageLength(), m_interpreter.pageWidth());
        }
        uint32_t r = 0;
        if (m_phase == 0) {
            r = m_decoder.decode();
            if (r == 0)
                return 0;
            if (r & (0x1 | 0x100))
                r |= m_vurn.flushPath();
            if (r & kPending) {
                m_phase = 1;
                r &= ~kPending;
            }
        } else {
            r = m_vurn.stack().step();
            if (r == 0)
                return 0;
            if (r & (0x1 | 0x100))
                r |= m_vurn.flushPath();
            r &= ~kPending;
            if (r & kFinished) {
                m_phase = 0;
                r &= ~kFinished;
            }
        }
        if ((r & OutputMessage::kPosted) && messageRecord()->code == 113)
            m_announce = true;
        return r;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        switch (event) {
        case 70: {
            uint32_t r = m_vurn.flushPath();
            r |= m_decoder.finish();
            if (r & kPending) {
                m_phase = 1;
                while (m_phase == 1 && step() == 0) { }
                r &= ~kPending;
            }
            // The section's end ends the plot: a figure still open is filled and outlined. No
            // plot follows, so none is begun (its move to the origin would make a page).
            r |= m_interpreter.endPlot() & ~kPending;
            m_vurn.polygonBuffer().reset();
            return r | m_vurn.flushPath();
        }
        case 69: {
            CCSettings s;
            uint32_t r = synchronisation(s);
            if (r == 0)
                m_decoder.setSettings(s);
            return r | m_interpreter.settingChanged(69);
        }
        case 72: {
            CCSettings s;
            const uint32_t r = synchronisation(s);
            if (r == 0)
                m_decoder.setSettings(s);
            return r;
        }
        case 58: case 60: case 62: case 63: case 64: case 65: case 67: case 68: case 82: case 87: case 90:
        case 91:
        case 93:
            return m_interpreter.settingChanged(event);
        default: return 1024;
        }
    }

private:
public:
    // Request 27: the synchronisation settings, answer words 1-4.
    uint32_t getSynchronisation(int32_t (&out)[4])
    {
        const uint32_t s = request(27);
        if (s == 0)
            for (int i = 0; i < 4; ++i)
                out[i] = m_request.word(i + 1);
        return s;
    }

private:
    uint32_t hostWord(int32_t request, int32_t& out) override { return wordRequest(request, out); }
    uint32_t synchronisation(CCSettings& out) override
    {
        int32_t words[4] {};
        const uint32_t r = getSynchronisation(words);
        if (r)
            return r;
        const uint32_t w1 = uint32_t(words[0]);
        out.syncCharacter = uint8_t(w1);
        out.syncType = int16_t(w1 >> 16);
        out.endOfMessage = uint8_t(words[1]);
        out.checksumMode = words[2];
        out.extra = words[3];
        return 0;
    }
    void errorPosition(int32_t bytes) override { setStatus(bytes); }
    void readJapaneseFont3()
    {
        int32_t on = 0;
        if (getFont3IsJapanese(on) == 0)
            m_interpreter.setJapaneseFont3(on);
    }

    CCVurn m_vurn;
    bool m_initialised;
    CCInterpreter m_interpreter;
    CCDecoder m_decoder;
    int m_phase { 0 };
    bool m_announce { true };
};

} // namespace

QuorbAutomate* createQuorbCC(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbCC(args);
}
