// C4 sections: a 128-byte header, a tile table, then tiles of 512 x 512 pixels, each stored
// uncompressed or Group 4 coded, row by row; several images may follow each other.
#include "frontends/raster/C4Decoder.h"
#include "frontends/raster/RasterAutomate.h"

#include <new>

namespace {

using namespace raster;

class QuorbC4 final : public DecoderAutomate<C4Decoder> {
public:
    QuorbC4(const QzAutomateArgs& a, bool announce)
        : DecoderAutomate(a)
        , m_decoder(
              *this, m_interpreter.stream(), a.memoryManager.get(), [this] { return invokeCallback(); }, announce)
    {
    }

private:
    C4Decoder& decoder() override { return m_decoder; }

    C4Decoder m_decoder;
};

} // namespace

QuorbAutomate* createQuorbC4(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    // Every new image is announced to the display list.
    return new (std::nothrow) QuorbC4(args, true);
}
