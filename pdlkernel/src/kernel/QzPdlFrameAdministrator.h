#pragma once
// The kernel's engine room: the main loop over sections, the frames offered to the host, the
// frame list, and the flush of a page whose display list is full.
#include "displaylist/IDisplayList.h"
#include "kernel/QzPdlList.h"
#include "kernel/QzPdlRaster.h"
#include "kernel/QzPdlSectionContext.h"
#include "kernel/include/QzPdlApi.h"
#include "patterns/PatternPreparation.h"
#include "rasterizer/Rasterizer.h"

#include <iosfwd>
#include <memory>
#include <vector>

class QzPdlMemoryManager;
class QzPdlPostProcessTransfo;
class QzPdlRdl;
class QzPdlInterpreter;
class IDisplayList;
struct QzImageStrip;
struct HalftoneSet;
class CBA_IBase;
namespace qz::imaging {
class ContoneImages;
class VectorProfiles;
}

class QzPdlFrameAdministrator {
public:
    QzPdlFrameAdministrator();
    ~QzPdlFrameAdministrator();
    QzPdlFrameAdministrator(const QzPdlFrameAdministrator&) = delete;
    QzPdlFrameAdministrator& operator=(const QzPdlFrameAdministrator&) = delete;

    void initialization(const tagQZ_PDL_INITIALIZATION* init, int64_t heapSize, int32_t swapMegabytes, IPil* pil);
    void mainLoop();
    void exit() { m_exit = true; }
    void handleSettings(const tagQZ_PDL_SETTINGS& settings) { m_context.applySettings(settings); }
    void setLanguage(tagQZ_PDL_EMULATION emulation, const QZ_PDL_SECTION_CONTEXT& context,
        const SECTION_CONTEXT_EXTENSIONS& extensions)
    {
        m_context.selectLanguage(emulation, context, extensions);
    }
    void handleData() { m_dataAvailable = true; }
    void abortSection()
    {
        if (m_dataAvailable)
            m_aborted = true;
    }
    void frameScheduled(int32_t id);
    void frameSecured(int32_t id);
    void renderFrame(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms);
    // The strips of one frame on the host's threads: up to `count` renderers, the kernel's set
    // up here from the parameters of the frame's first strip, each other one by its own thread
    // before its first strip, from the same parameters and memory size. Each renders the strips
    // handed to it down the page (passing over the others), into its own memory; renderers run
    // at once on different threads, the display list only read. 0 when the frame takes the one
    // road: image bands, the swap area, colour profiles, a list without separate visits.
    int openStripRenderers(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& first, int count);
    // One strip with renderer `worker`, as renderFrame renders it (without pilFrameRendered).
    void renderStripWith(int worker, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms);
    void closeStripRenderers();
    // A host that renders the strips of a page's partial frames on its threads while the kernel
    // goes on interpreting (`on`): such a frame is split off the page when its strip renderers
    // open (the page's display list goes on empty), and the kernel's wait for it ends when the
    // host's poll comes back with the frame open; the kernel waits for it to be secured before it
    // offers another frame, asks for one again or ends the section. Each frame's paths then take
    // three quarters of the bound, so that two frames hold half as much again as one without it.
    void renderWhileInterpreting(bool on);
    // A turn or mirror of a page flushed in partial frames goes through the swap area in `swap`
    // (when given): the frames are rasterised unturned into it and read back turned.
    void transformFrame(int32_t id, const tagQZ_PDL_TRANSFORMATION* tr, int32_t width, std::iostream* swap);
    // 0 memory was freed (repeat), 0x80000 nothing could be freed.
    uint32_t displayListFull();

    QzPdlMemoryManager* core() const { return m_core; }
    // What the image processor states for one line of `pixels` pixels in `inks` inks (0 when it
    // cannot be created or asked).
    static int64_t imageProcessingNeed(int32_t pixels, int32_t inks);
    // A file-backed display list keeps its data in this directory: true when it exists and can
    // be written; otherwise false, with the message (initialisation goes on).
    static bool checkStorageDirectory(const char* path);
    // The frame's ink mode from the host's request (0: the display list decides, raster content
    // 2 and anything else 1; 1 and 2 as they are; 3 or another value: none).
    static int32_t frameInkMode(int32_t request, int rasterContent);
    // The colour-from-monochrome flag of a strip in colour mode `stripMode`: 1 when the page is
    // monochrome (its link's plot render mode 2 or 3, or its effective colour mode 0 or 3) and the
    // strip has three or four planes (modes 1 and 2). Plot render mode 1 renders monochrome, and
    // so does a target without colour (capability 0): their output has one plane, the flag is 0.
    static uint8_t colourFromMonochrome(
        int32_t plotRenderMode, int32_t pageColourMode, int32_t stripMode, int32_t colourCapability);
    // The colour mode a strip the host asked for in `requested` is rendered in: a target without
    // colour (capability 0) and plot render mode 1 render monochrome (0), modes 2 and 3 three planes
    // (1), any other plot render mode the request. The rendered mode stays within the
    // host's buffers: three planes only on a strip of three or four, and a strip of bytes (modes 3
    // and 4) keeps its mode.
    static int32_t renderedColourMode(int32_t plotRenderMode, int32_t requested, int32_t colourCapability);
    // The most a frame's path elements take in the display list at the section's resolution.
    static int64_t framePathBytes(int32_t resolutionX, int32_t resolutionY);
    int32_t frameCount() const { return m_frames.count(); }
    QzPdlSectionContext& context() { return m_context; }

private:
    using Frame = QzPdlList::Element;

    // The page whose partial frames are turned or mirrored through the swap area.
    struct Swap {
        QzPdlRdl* link { nullptr };
        bool active { false };
        std::iostream* stream { nullptr };
        int rotation { 0 }, mirror { 0 };
        int32_t width { 0 }, height { 0 }; // the unturned page raster
        int mode { 0 };
        bool started { false }, complete { false };
        int32_t written { 0 }; // lines handed to the swap raster
        int32_t renderedFrame { -1 }; // the partial frame whose lines were written
        int64_t readLine { 0 }; // next output line read back
        std::vector<uint8_t> batch[4]; // the batch being rendered (8 lines, 32-aligned)
        int32_t turnedWidth() const { return rotation % 2 ? height : width; }
        int32_t turnedHeight() const { return rotation % 2 ? width : height; }
    };

    void startSection();
    void interpretSection();
    void endSection();
    void scheduleFrame(bool partial);
    // Stages of offering a frame: its ink added to the page's, its tag's scan parameters.
    void addPageInk(bool partial);
    void tagScanParameters(QZ_FRAME_TAG& tag, int32_t rasterKind, float maxScale);
    void waitScheduled();
    // Asks the host to secure the frame and waits for it (or an abort), or, once the host renders
    // it while the kernel goes on, for its renderers to be open. The frame in flight is not asked
    // for again: the wait is for it to be secured, abort or not (its renderers read its list).
    void secure(int32_t id);
    // Waits for the frame in flight, if any, to be secured.
    void waitInFlight();
    void newLink();
    // Has the display list keep free what rendering its vector elements takes.
    void reserveRenderingMemory(IDisplayList& list);
    // The most a frame's paths take (framePathBytes; three quarters of it while frames render as
    // the kernel interprets).
    int64_t framePathBound() const;
    // The vector elements of the strip, through the rasterizer, with the image bands in between
    // in the order they were added.
    struct StripState;
    void renderVectors(
        StripState& st, IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms, QzImageStrip& images);
    // Says once a frame that elements of it were left out of its strips (on the host's thread).
    void reportLeftOut(StripState& st, int32_t frame);
    // The rasterizer's frame set-up (colours, ink-reduction mask, element state), kept between
    // the strips of a frame that follow each other; false when it could not be made.
    bool prepareRasterizer(StripState& st, IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms);
    // The memory that set-up is handed out of (`bytes` its size), and the frame's pattern set-up.
    void* rasterMemory(StripState& st, size_t need, size_t& bytes);
    // The memory a set-up of the frame's list needs (what prepareRasterizer asks rasterMemory for).
    size_t setupNeed(const StripState& st, IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms) const;
    void setUpPatterns(StripState& st, IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms,
        int32_t inkMode, uint8_t convertMonochrome);
    // The colour-from-monochrome flag of the strip's frame (colourFromMonochrome of its link).
    uint8_t colourFromMonochrome(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms) const;
    // The host's strip parameters with the colour mode the frame's strip is rendered in.
    QZ_PDL_RENDER_FRAME_PARMS_EXTENDED renderedParms(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms) const;

    // The frame's drawing ORed into the strip's planes.
    void renderStrip(const Frame& frame, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms);
    // A strip of a frame on the swap path: 0, or the post-processing failure.
    uint32_t renderSwap(const Frame& frame, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms);
    // Rasterises the frame's lines in batches into the swap raster; the final frame writes the
    // rest of the page.
    uint32_t writeSwap(const Frame& frame, int mode, bool final);
    void endSwap();
    void dropLink();
    void computeBudget(const tagQZ_PDL_INITIALIZATION* init, int64_t heapSize);

    void append(int32_t id, QzPdlRdl* link, bool owns);
    Frame* find(int32_t id) const;
    void remove(int32_t id);

    std::unique_ptr<QzPdlInterpreter> m_interpreter;
    QzPdlSectionContext m_context;
    QzPdlMemoryManager* m_core { nullptr };
    QzPdlRdl* m_link { nullptr };
    bool m_linkOwned { false };
    IPil* m_pil { nullptr };
    QzPdlList m_frames;
    bool m_exit { false };
    bool m_frameScheduled { false };
    bool m_dataAvailable { false };
    bool m_frameSecured { false };
    bool m_aborted { false };
    bool m_pageWasPartial { false };
    bool m_offerPending { false }; // a frame was offered and not yet accepted
    bool m_renderAhead { false }; // renderWhileInterpreting
    int32_t m_inFlight { -1 };
    bool m_frameSplit { false }; // the frame offered last was split off the page
    DlBox m_offeredBox;
    // What the frames of the page being offered ink so far (x1 < x0: nothing), and the warning
    // when part or all of it lies off the page.
    DlBox m_pageInk { 0x40000000, 0x40000000, -0x40000000, -0x40000000 };
    void reportInkOffPage();
    std::unique_ptr<QzPdlPostProcessTransfo> m_post;
    Swap m_swap;
    int32_t m_swapMegabytes { 0 };
    void* m_rasterBuffer { nullptr };
    int32_t m_rasterBufferSize { 0 };
    // A frame with more elements than the rendering memory holds: element state from the kernel
    // heap, kept (and grown) for later frames.
    void* m_elementBuffer { nullptr };
    size_t m_elementBufferSize { 0 };
    struct FrameInks;
    // What the strips of a frame keep between them: the rasterizer's set-up (with the strip
    // target and its widened tiles), the frame's patterns (its copy of the display list's tiles and
    // what the list does not prepare), the colour profiles selected from the render call's list
    // (for images and vector colours), the frame's colour converter and its ink
    // tables (images of the frame are converted with them when the section's cells halftone it).
    // The kernel's own in the kernel heap; a strip renderer's in memory of its own, with its own
    // visit of the display list.
    struct StripState : QzPdlRaster {
        StripState();
        ~StripState() override;
        // The frame's scaling mode and halftoning method, set where the frame is known (not on a
        // strip renderer's thread).
        int32_t scaleMode { 1 };
        int32_t halftoneMethod { 2 };
        qz::patterns::FramePatterns patterns;
        std::unique_ptr<qz::imaging::VectorProfiles> profiles;
        std::unique_ptr<FrameInks> inks;
        std::shared_ptr<DlVisitPass> pass;
        bool prepared { false }; // a strip renderer's set-up was tried
    };
    StripState m_main;
    // Contone images drawn through image processors, kept between strips of a frame.
    std::unique_ptr<qz::imaging::ContoneImages> m_contone;
    // The strip renderers of the frame being rendered on the host's threads (the first is m_main).
    std::vector<std::unique_ptr<StripState>> m_workers;
    int32_t m_workerFrame { -1 };
    QZ_PDL_RENDER_FRAME_PARMS_EXTENDED m_workerFirst {}; // the frame's first strip, without planes
    IDisplayList* m_workerList { nullptr };
};
