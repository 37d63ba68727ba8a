#include "RasterAutomate.h"

#include <new>

namespace {

using namespace raster;

class QuorbTIFF final : public RasterAutomate {
public:
    explicit QuorbTIFF(const QzAutomateArgs& a) : RasterAutomate(a) { }

    uint32_t setNextImageOffset(int32_t offset) override { return m_interpreter.requestIfd(uint32_t(offset)) ? 0 : 2; }

    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            readSettings();
            m_sink.setUp(8);
        }
        const uint32_t s = m_interpreter.run();
        return translate(s, m_interpreter.errors(), false);
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (event == 70) {
            m_interpreter.nextImage();
            return 0;
        }
        return commonEvent(event);
    }
};

} // namespace

QuorbAutomate* createQuorbTIFF(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbTIFF(args);
}
