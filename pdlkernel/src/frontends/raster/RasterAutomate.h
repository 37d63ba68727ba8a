#pragma once
// What the raster automates share: the graphics layer's sink, one interpreter over the section's
// bytes, the host settings and the translation of the interpreter's status into step results and
// messages.
#include "frontends/raster/QuorbRaster.h"
#include "frontends/raster/RasterSink.h"
#include "frontends/raster/TiffInterpreter.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace raster {

class CALSDecoder;
class C4Decoder;

class RasterAutomate : public QuorbAutomate {
    // The CALS and C4 automates' decoders read the section and drive the interpreter on their
    // behalf.
    friend class CALSDecoder;
    friend class C4Decoder;

public:
    explicit RasterAutomate(const QzAutomateArgs& a);

    uint32_t checkIntegrity() override { return inputStream() ? 0 : 2; }
    uint32_t setDisplayList(IDisplayList* list) override { return m_sink.attach(list); }

protected:
    // Host settings into the interpreter (events 62, 69, 84-86 and the first step).
    void readSettings();
    // Events common to the raster automates; others answer 0x400.
    uint32_t commonEvent(int32_t event);
    // The CALS and C4 decoders' step result for the interpreter's status and error words (images
    // given directly); a finished image posts its end (113 with 0). Band planes refused again
    // after the drain give `bandMemory`.
    uint32_t translate(uint32_t status, uint32_t errors, uint32_t bandMemory);
    uint32_t postRejection(uint32_t errors);
    // The TIFF automate's step result for the interpreter's status and error words, in order of
    // precedence: display list refused (171), a rejected image (its cause, else 169), an image
    // the decoding ended (its cause, else no message), the file's end (0x1 when nothing follows
    // it), the image's end (113 with its number), band memory (141), a failed allocation (0x4),
    // the page's end (140), a header that is not TIFF; else a pending message. A message the step
    // would post over one pending is held for the next step.
    uint32_t translateTiff(uint32_t status, uint32_t errors);
    // The cause of a rejected or ended image: 142, 145, 144, 148, 147 or 143 by the first error
    // bit present; 0 and nothing posted when none is.
    uint32_t postCause(uint32_t errors);
    // The section's bytes at the reading position: false when none are there (yet).
    bool block(const uint8_t*& data, uint32_t& length);
    // Drops n bytes at the reading position.
    void consume(uint32_t n) { m_interpreter.stream().setOrigin(n); }
    bool inputEnded() { return (m_interpreter.stream().flags() & ByteStream::kEnd) != 0; }

    // The display list's block allocator (operation 64) that the section's bytes are kept with.
    DlBlockAllocator m_listBlocks;
    RasterSink m_sink;
    TiffInterpreter m_interpreter;
    bool m_started { false };
    // Status bits of the TIFF step whose message waits behind a pending one.
    uint32_t m_heldStatus { 0 };
    // Images the TIFF interpreter has completed in the section.
    int32_t m_imagesEnded { 0 };
    // The last TIFF step asked the kernel to drain for memory (141).
    bool m_drainAsked { false };
};

// A decoder's step: runs state functions while the budget lasts (below 1 it counts as 1), the last
// one answered 0 and `more` allows another; each uses one unit. The last answer.
template <class State, class More>
uint32_t runStates(int32_t budget, State state, More more)
{
    budget = std::max(budget, int32_t(1));
    uint32_t result = 0;
    while (budget >= 1 && result == 0 && more()) {
        result = state();
        --budget;
    }
    return result;
}

// An automate that runs a decoder's state functions (the CALS and C4 automates): `step` runs one,
// `run` runs budgets of 2^31 - 1 until the decoder answers, `runSteps` (n) counts n state
// functions (unsigned, in budgets of at most 2^31 - 1; 0 runs one), and event 70 ends the
// decoder's image. The first step reads the host settings and sets the sink up; every step draws
// in mode 1.
template <class Decoder>
class DecoderAutomate : public RasterAutomate {
public:
    using RasterAutomate::RasterAutomate;

    uint32_t step() override
    {
        begin();
        return decoder().step(1);
    }
    uint32_t run() override
    {
        uint32_t r = 0;
        while (r == 0) {
            begin();
            r = decoder().step(INT32_MAX);
        }
        return r;
    }
    uint32_t runSteps(uint32_t n) override
    {
        begin();
        do {
            const uint32_t budget = std::min<uint32_t>(n, INT32_MAX);
            if (const uint32_t r = decoder().step(int32_t(budget)))
                return r;
            n -= budget;
        } while (n != 0);
        return 0;
    }
    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (event == 70)
            return decoder().end();
        return commonEvent(event);
    }

protected:
    virtual Decoder& decoder() = 0;

private:
    void begin()
    {
        if (!m_started) {
            m_started = true;
            readSettings();
            m_sink.setUp(1);
        }
        m_sink.layer().setDrawMode(1);
    }
};

} // namespace raster
