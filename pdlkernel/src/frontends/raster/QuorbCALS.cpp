// CALS raster sections: a 2,048-byte header of text records, then Group 4 data up to the
// end-of-facsimile-block; a header whose records end in CR LF carries a TIFF image instead.
#include "frontends/raster/CALSDecoder.h"
#include "frontends/raster/RasterAutomate.h"

#include <new>

namespace {

using namespace raster;

class QuorbCALS final : public DecoderAutomate<CALSDecoder> {
public:
    QuorbCALS(const QzAutomateArgs& a, bool announce) : DecoderAutomate(a), m_decoder(*this, announce) { }

private:
    CALSDecoder& decoder() override { return m_decoder; }

    CALSDecoder m_decoder;
};

} // namespace

QuorbAutomate* createQuorbCALS(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    // Every new image is announced to the display list.
    return new (std::nothrow) QuorbCALS(args, true);
}
