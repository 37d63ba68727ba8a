// CALS raster sections: a 2,048-byte header of text records, then Group 4 data up to the
// end-of-facsimile-block; a header whose records end in CR LF carries a TIFF image instead.
#include "frontends/raster/CALSDecoder.h"
#include "frontends/raster/RasterAutomate.h"

#include <new>

namespace {

using namespace raster;

class QuorbCALS final : public DecoderAutomate<CALSDecoder> {
public:
    explicit QuorbCALS(const QzAutomateArgs& a) : DecoderAutomate(a), m_decoder(*this) { }

private:
    CALSDecoder& decoder() override { return m_decoder; }

    CALSDecoder m_decoder;
};

} // namespace

QuorbAutomate* createQuorbCALS(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbCALS(args);
}
