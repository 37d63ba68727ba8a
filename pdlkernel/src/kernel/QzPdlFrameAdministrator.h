#pragma once
// The kernel's engine room: the main loop over sections, the frames offered to the host, the
// frame list, and the flush of a page whose display list is full.
#include "QzPdlApi.h"
#include "QzPdlSectionContext.h"
#include "Rasterizer.h"

#include <memory>

class QzPdlMemoryManager;
class QzPdlRdl;
class QzPdlInterpreter;
class IDisplayList;
struct QzImageStrip;
namespace qz::imaging {
class ContoneImages;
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
    void transformFrame(int32_t id, const tagQZ_PDL_TRANSFORMATION* tr, int32_t width);
    // 0 memory was freed (repeat), 0x80000 nothing could be freed.
    uint32_t displayListFull();

    QzPdlMemoryManager* core() const { return m_core; }
    int32_t frameCount() const { return m_count; }
    QzPdlSectionContext& context() { return m_context; }

private:
    struct Frame {
        int32_t id;
        Frame* next;
        Frame* prev;
        QzPdlRdl* link;
        bool ownsLink;
    };

    void startSection();
    void interpretSection();
    void endSection();
    void scheduleFrame(bool partial);
    void waitScheduled();
    // Asks the host to secure the frame and waits for it (or an abort).
    void secure(int32_t id);
    void newLink();
    // The vector elements of the strip, through the rasterizer, with the image bands in between
    // in the order they were added.
    void renderVectors(IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms, QzImageStrip& images);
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
    Frame* m_head { nullptr };
    Frame* m_tail { nullptr };
    int32_t m_count { 0 };
    bool m_exit { false };
    bool m_frameScheduled { false };
    bool m_dataAvailable { false };
    bool m_frameSecured { false };
    bool m_aborted { false };
    bool m_pageWasPartial { false };
    bool m_offerPending { false }; // a frame was offered and not yet accepted
    int32_t m_swapMegabytes { 0 };
    void* m_rasterBuffer { nullptr };
    int32_t m_rasterBufferSize { 0 };
    // A frame with more elements than the rendering memory holds: element state from the kernel
    // heap, kept (and grown) for later frames.
    void* m_elementBuffer { nullptr };
    size_t m_elementBufferSize { 0 };
    // The rasterizer's set-up is kept between consecutive strips of one frame.
    struct RasterCache {
        bool valid { false };
        int32_t frame { -1 };
        int32_t width { 0 }, height { 0 };
        int64_t nextLine { 0 };
    };
    RasterCache m_rasterCache;
    qz::raster::Rasterizer m_rasterizer;
    // Contone images drawn through image processors, kept between strips of a frame.
    std::unique_ptr<qz::imaging::ContoneImages> m_contone;
};
