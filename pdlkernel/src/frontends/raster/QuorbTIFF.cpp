#include "frontends/raster/RasterAutomate.h"
#include "kernel/KernelMessages.h"

#include <new>

namespace {

using namespace raster;

class QuorbTIFF final : public RasterAutomate {
public:
    explicit QuorbTIFF(const QzAutomateArgs& a) : RasterAutomate(a) { }

    // 1 once the interpreter's raster processor has converted raster lines.
    int32_t hasRasterContent() override { return int32_t(m_sink.rasterProcessor().kernelConverted()); }
    uint32_t setNextImageOffset(int32_t offset) override { return m_interpreter.requestIfd(uint32_t(offset)) ? 0 : 2; }

    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            readSettings();
        }
        const uint32_t s = m_interpreter.run();
        const uint32_t r = translateTiff(s, m_interpreter.errors());
        // The kernel ends the image when memory fails: the data was not cut.
        m_memoryFailed = !(r & qzstep::kErrorMask) && (r & qzstep::kMemory);
        return r;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (event == 70) {
            // What was decoded is drawn; the cut is a data error, not a quiet end.
            const int cut = m_interpreter.nextImage();
            if (m_memoryFailed)
                return 0;
            if (const uint64_t ignored = m_interpreter.takeIgnoredBytes())
                qz::message(2, "QZ_PDL : warning: TIFF: %llu byte%s after the image ignored",
                    static_cast<unsigned long long>(ignored), ignored == 1 ? "" : "s");
            // A cut that took the directory or its arrays names them, as libtiff does.
            if (cut != 0 && m_interpreter.cutPart()) {
                qz::message(1, "TIFF: the file is cut off: its %s at offset %llu cannot be read",
                    m_interpreter.cutPart(), static_cast<unsigned long long>(m_interpreter.cutOffset()));
                return qzstep::kImageCorrupted;
            }
            if (cut == 1) {
                qz::message(1, "TIFF: the image data ends before the image");
                return qzstep::kImageCorrupted;
            }
            return 0;
        }
        if (event == 69) {
            readSettings();
            return m_interpreter.graphicsSetUp();
        }
        return commonEvent(event);
    }

private:
    bool m_memoryFailed { false };
};

} // namespace

QuorbAutomate* createQuorbTIFF(const QzAutomateArgs& args)
{
    // A block list, or a section the kernel has only as a random-access file.
    if (!args.blocks && !args.file)
        return nullptr;
    return new (std::nothrow) QuorbTIFF(args);
}
