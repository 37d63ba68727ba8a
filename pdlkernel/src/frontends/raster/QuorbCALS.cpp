// CALS raster sections: a 2,048-byte header of text records, then Group 4 data up to the
// end-of-facsimile-block; a header whose records end in CR LF carries a TIFF image instead.
#include "frontends/raster/CALSDecoder.h"
#include "frontends/raster/RasterAutomate.h"

#include <new>

namespace {

using namespace raster;

class QuorbCALS final : public RasterAutomate {
public:
    explicit QuorbCALS(const QzAutomateArgs& a) : RasterAutomate(a), m_decoder(*this) { }

    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            readSettings();
            m_sink.setUp(1);
        }
        m_sink.layer().setDrawMode(1);
        return m_decoder.step(kStatesPerStep);
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (event == 70)
            return m_decoder.end();
        return commonEvent(event);
    }

private:
    // A block of data read and decoded in one step, and at an image's end its last band placed
    // and the image finished.
    static constexpr int32_t kStatesPerStep = 4;

    CALSDecoder m_decoder;
};

} // namespace

QuorbAutomate* createQuorbCALS(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbCALS(args);
}
