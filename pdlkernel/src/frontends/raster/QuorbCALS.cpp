// CALS raster sections: a 2,048-byte header of text records, then Group 4 data up to the
// end-of-facsimile-block; a header whose records end in CR LF carries a TIFF image instead.
#include "frontends/raster/CALSDecoder.h"
#include "frontends/raster/RasterAutomate.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

using namespace raster;

class QuorbCALS final : public RasterAutomate {
public:
    explicit QuorbCALS(const QzAutomateArgs& a) : RasterAutomate(a), m_decoder(*this) { }

    // One state function of the decoder.
    uint32_t step() override
    {
        begin();
        return m_decoder.step(1);
    }
    uint32_t run() override
    {
        uint32_t r = 0;
        while (r == 0) {
            begin();
            r = m_decoder.step(INT32_MAX);
        }
        return r;
    }
    // n counts state functions (unsigned), in budgets of at most 2^31 - 1; 0 runs one.
    uint32_t runSteps(uint32_t n) override
    {
        begin();
        do {
            const uint32_t budget = std::min<uint32_t>(n, INT32_MAX);
            if (const uint32_t r = m_decoder.step(int32_t(budget)))
                return r;
            n -= budget;
        } while (n != 0);
        return 0;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (event == 70)
            return m_decoder.end();
        return commonEvent(event);
    }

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

    CALSDecoder m_decoder;
};

} // namespace

QuorbAutomate* createQuorbCALS(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbCALS(args);
}
