#include "QuorbRaster.h"

#include "RasterSink.h"
#include "TiffInterpreter.h"

#include <new>

namespace {

using namespace raster;

class QuorbTIFF final : public QuorbAutomate {
public:
    explicit QuorbTIFF(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
        , m_sink(*this, a.displayList, a.memoryManager)
        , m_interpreter(std::make_unique<MemoryByteStream>(*a.blocks), m_sink)
    {
    }

    uint32_t checkIntegrity() override { return inputStream() ? 0 : 2; }
    uint32_t setDisplayList(IDisplayList* list) override { return m_sink.layer().attachDisplayList(list); }
    uint32_t setNextImageOffset(int32_t offset) override { return m_interpreter.requestIfd(uint32_t(offset)) ? 0 : 2; }

    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            readSettings();
            m_sink.setUp(8);
        }
        const uint32_t s = m_interpreter.run();
        const uint32_t e = m_interpreter.errors();
        uint32_t result = (s & tiffstatus::kMessage) ? qzstep::kMessage : 0;
        if (s & tiffstatus::kStopped)
            return postDisplayListDenied();
        if (s & tiffstatus::kRejected)
            return postImageError(e);
        if (s & tiffstatus::kNotTiff)
            return qzstep::kWrongKind;
        if (s & tiffstatus::kPageDone)
            return postEndOfPage();
        if (s & (tiffstatus::kMemory | tiffstatus::kFailed))
            return result | 0x4;
        if (s & tiffstatus::kDecodeError)
            return qzstep::kImageCorrupted;
        if (s & tiffstatus::kMoreData)
            return result | qzstep::kMoreInput;
        return result;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        switch (event) {
        case 62:
            readSettings();
            m_interpreter.computeScale();
            return 0;
        case 69: readSettings(); return m_sink.setUp(8);
        case 70:
            m_interpreter.nextImage();
            return 0;
        case 84: case 85: case 86: readSettings(); return 0;
        case 88: return invokeCallback();
        default: return 0x400;
        }
    }

private:
    uint32_t postImageError(uint32_t e)
    {
        if (e & tifferror::kInvalid)
            return postImageError142();
        if (e & tifferror::kUnsupported)
            return postImageError145();
        if (e & tifferror::kCombination)
            return postImageError144();
        if (e & tifferror::kRowTooLarge)
            return postImageTooLarge();
        if (e & tifferror::kDataLost)
            return postImageError147();
        if (e & tifferror::kColourMapLength)
            return postImageError143();
        return postImageError169();
    }

    void readSettings()
    {
        TiffSettings& t = m_interpreter.settings();
        int32_t v = 0;
        if (getRasterDitheringAtInterpretation(v) == 0)
            t.dither = v;
        if (wordRequest(44, v) == 0)
            t.photometricSetting = v;
        if (wordRequest(45, v) == 0)
            t.supportOrientation = v;
        if (getMaxImageLineBytes(v) == 0 && v > 0)
            t.bandBudget = uint32_t(v);
        if (getColourPlotRendering(v) == 0)
            t.colourPlotRendering = v;
        if (getValue55(v) == 0)
            t.downscaleOnly = v;
        uint16_t r = 0;
        t.deviceX = getResolutionX(r) == 0 && r ? r : 400;
        t.deviceY = getResolutionY(r) == 0 && r ? r : 400;
        t.nativeX = getNativeResolutionX(r) == 0 ? r : 0;
        t.nativeY = getNativeResolutionY(r) == 0 ? r : 0;
        float sx = 1, sy = 1;
        if (getScaling(sy, sx) == 0)
            t.scaleY = sy, t.scaleX = sx;
    }

    RasterSink m_sink;
    TiffInterpreter m_interpreter;
    bool m_started { false };
};

} // namespace

QuorbAutomate* createQuorbTIFF(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbTIFF(args);
}
