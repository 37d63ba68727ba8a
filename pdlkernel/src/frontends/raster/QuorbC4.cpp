// C4 sections: a 128-byte header, a tile table, then tiles of 512 x 512 pixels, each stored
// uncompressed or Group 4 coded, row by row; several images may follow each other.
#include "frontends/raster/C4Decoder.h"
#include "frontends/raster/RasterAutomate.h"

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
    // A tile started, decoded and placed in one step, and the image's finish after its last.
    static constexpr int32_t kStatesPerStep = 4;

    C4Decoder m_decoder;
};

} // namespace

QuorbAutomate* createQuorbC4(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbC4(args);
}
