// C4 sections: a 128-byte header, a tile table, then tiles of 512 x 512 pixels, each stored
// uncompressed or Group 4 coded, row by row; several images may follow each other.
#include "frontends/raster/C4Decoder.h"
#include "frontends/raster/RasterAutomate.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

using namespace raster;

class QuorbC4 final : public RasterAutomate {
public:
    explicit QuorbC4(const QzAutomateArgs& a)
        : RasterAutomate(a)
        , m_decoder(*this, m_interpreter.stream(), a.memoryManager.get(), [this] { return invokeCallback(); })
    {
    }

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
    // n counts state functions.
    uint32_t runSteps(uint32_t n) override
    {
        begin();
        return m_decoder.step(int32_t(n));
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

    C4Decoder m_decoder;
};

} // namespace

QuorbAutomate* createQuorbC4(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbC4(args);
}
