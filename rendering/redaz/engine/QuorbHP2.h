#pragma once
// The HP-GL/2 engine of the RIP: the kernel's HP-GL/2 interpreter built for analysis (no host,
// no labels, a page ends at the first page advance after something was drawn), the RIP's byte
// decoder and RTL raster input in front of it, and the analysis graphics layer behind it.
#include "engine/AnalysisLayer.h"
#include "frontends/hp2/HP2Interpreter.h"
#include "redaz/Engine.h"
#include "redaz/hp2/BoundingBox.h"
#include "redaz/hp2/HP2Decoder.h"
#include "redaz/hp2/HP2Interpreter.h"
#include "redaz/hp2/RtlRasterInput.h"

#include <cstdint>
#include <memory>

namespace rip {

// The kernel's interpreter with the RIP's command behaviours, serving the RIP's decoder.
class HP2Interpreter final : public ::HP2Interpreter, public IHP2Interpreter {
public:
    HP2Interpreter(AnalysisLayer& layer, const EngineSettings& settings, quorb::io::IInputFileStream& input,
        PageAnalysisResult& result);

    // The RIP's commands; the others run as in the kernel.
    uint32_t execute(ParameterList& p) override;
    std::uint32_t execute(const CommandRecord& record) override;
    int plotMode() const override { return relative() ? 1 : 0; }
    void setPlotMode(int mode) override { setRelative(mode != 0); }
    std::uint8_t labelTerminator() const override { return m_label.labelTerminator; }
    int terminatorMode() const override { return m_label.terminatorMode; }
    void recordDecodeError(int number) override;
    std::uint32_t escReset() override { return m_raster.escReset(); }
    std::uint32_t rtl(RtlOp op, std::int32_t value, char sign) override { return m_raster.rtl(op, value, sign); }
    std::uint32_t transferRow(std::int32_t n, std::int32_t& consumed) override { return m_raster.transferRow(n, consumed); }
    std::uint32_t configureImage(const std::uint8_t* bytes, std::int32_t count) override
    {
        return m_raster.configureImage(bytes, count);
    }
    bool fontIdFlag() const override { return m_raster.fontIdFlag(); }

    // Fills the result record at the end of the page and empties the box.
    void finishPage();
    const RtlRasterInput& raster() const { return m_raster; }
    bool pictureBegun() const { return m_pictureBegun; }

private:
    // The kernel's questions to its host: the RIP's device and frame; no replies.
    class Host final : public HP2PageEvents {
    public:
        explicit Host(HP2Interpreter& owner)
            : m_owner(owner)
        {
        }
        uint32_t colourMode(int32_t& mode) override { return mode = 2, 0; }
        // LA's line ends, joins and miter limit reach the layer, as the kernel's front-end draws
        // them on a plotter that has them: the box measures the ink of the page it renders.
        uint32_t lineAttributesSupported(int32_t& on) override { return on = 1, 0; }
        uint32_t pixelSize(float& x, float& y) override;
        uint32_t defaultLimits(float (&limits)[4]) override;
        uint32_t plotInfo(const int32_t (&)[3], const char*, const TokenBuffer&, int32_t, int32_t, int32_t) override
        {
            return 0;
        }
        uint32_t reply(int32_t code, const float* values, int count, const TokenBuffer* text) override;
        uint32_t pageEnded() override { return 0; }
        uint32_t pageBoundary(uint32_t) override { return 0; }

    private:
        HP2Interpreter& m_owner;
    };

    // What the raster input needs of the engine.
    class Raster final : public IRasterGraphics {
    public:
        explicit Raster(HP2Interpreter& owner)
            : m_owner(owner)
        {
        }
        FloatRect pageRect() const override { return m_owner.m_layer.pageRect(); }
        FloatPoint currentDevicePoint() const override;
        double frameStart() const override { return m_owner.m_frameStart; }
        bool nothingDrawn() const override { return m_owner.m_layer.nothingDrawn(); }
        void setNothingDrawn(bool value) override { m_owner.m_layer.setNothingDrawn(value); }
        std::uint32_t drawImage(const RasterImageRecord& image) override { return m_owner.m_layer.drawImage(image); }
        std::uint32_t beginPlot() override { return m_owner.runEmpty('B', 'P'); }
        std::uint32_t initialize() override { return m_owner.runEmpty('I', 'N'); }
        // The logical operation stored while in RTL becomes the merge operation of the drawing mode.
        void refreshDrawMode(std::uint8_t operation) override
        {
            m_owner.setMergeOperation(operation);
            m_owner.applyDrawMode();
        }

    private:
        HP2Interpreter& m_owner;
    };

    uint32_t runEmpty(char first, char second);
    uint32_t beginPlot(ParameterList& p);
    uint32_t advancePage(const ParameterList& p);
    uint32_t plotSize(ParameterList& p);
    uint32_t advanceFrame(const ParameterList& p);
    // The plot window (the hard-clip limits) in device pixels, to the layer as page area and clip.
    FloatRect deviceWindow() const;
    uint32_t applyWindow();

    AnalysisLayer& m_layer;
    Host m_host;
    Raster m_rasterGraphics;
    RtlRasterInput m_raster;
    PageAnalysisResult& m_result;
    EngineSettings m_settings;
    [[maybe_unused]] quorb::io::IInputFileStream& m_input;
    ParameterList m_list;
    bool m_pictureBegun { false };
    bool m_inBeginPlot { false };
    // The computed plot size along device x and y, pixels rounded up (0: none given).
    std::uint32_t m_plotX { 0 };
    std::uint32_t m_plotY { 0 };
    bool m_plotSizeGiven { false };
    FloatRect m_window {};
    double m_frameStart { 0 };
    double m_frameEnd { 0 };
};

class QuorbHP2 final : public IAnalysisEngine {
public:
    QuorbHP2(const EngineSettings& settings, quorb::io::IInputFileStream& input, PageAnalysisResult& result);
    ~QuorbHP2() override;

    std::uint32_t Run() override;

    const BoundingBox& box() const { return *m_box; }
    AnalysisLayer& layer() { return *m_layer; }
    HP2Interpreter& interpreter() { return *m_interpreter; }

private:
    std::uint32_t m_state { 0 };
    std::unique_ptr<BoundingBox> m_box;
    std::unique_ptr<AnalysisLayer> m_layer;
    std::unique_ptr<HP2Interpreter> m_interpreter;
    std::unique_ptr<HP2Decoder> m_decoder;
};

// The engine over one page file; an engine that fails its run when its parts cannot be made.
std::unique_ptr<IAnalysisEngine> CreateHP2Engine(
    const EngineSettings& settings, quorb::io::IInputFileStream& stream, PageAnalysisResult& result);

} // namespace rip
