/*
 * Creates documents by PDL name, analyses them into pages and starts the rendering of those pages.
 * The factory routes a name to a RipDocument and wraps it; the analysis then hands each RipPage to
 * an adapter, which wraps it for the client. Without an engine a page lets the RIP feed the
 * client's consumer directly. With one, the RIP feeds a manager whose queue the bitmap renderer
 * reads. A refusal is logged and answered with null.
 */
#include "Porcelain.h"

#include <mutex>

#include "PostProcessingManager.h"
#include "RenderingDecisionEngine.h"
#include "quorb/Exceptions.h"
#include "vortel/FrameworkLog.h"

namespace quorb::vortel::porcelain {

using processing::rendering::IRenderingControl;
using processing::rendering::IRenderingRequest;
using processing::rendering::ITileConsumer;

namespace {

// Render owns the request from the moment it is called, so its refusals must discard it. Null is
// accepted because the unrecoverable-error check runs before the request itself has been checked.
void GiveBack(IRenderingRequest* request)
{
    if (request)
        request->Discard();
}

// The RIP page's bitmap description, or null after the page's refusal line.
const image::IBitmapInfo* RasterOf(RipPage& holder, IRenderingRequest* request)
{
    const image::IBitmapInfo* bitmap = holder.Page().RasterPage();
    if (!bitmap) {
        QEL_FRAMEWORK_LOG(400, "[Porcelain] Dadiz page should be a raster page");
        GiveBack(request);
        return nullptr;
    }
    // The output world's interleaving is the request's: a rendering needs one.
    if (!request) {
        QEL_FRAMEWORK_LOG(400, "[Porcelain] No rendering request given");
        return nullptr;
    }
    return bitmap;
}

} // namespace

// Plain rendering: the RIP writes straight to the client's consumer, and its own control is the
// result.
IRenderingControl* PorcelainPage::Render(ITileConsumer* consumer, IRenderingRequest* request, std::uint64_t hint)
{
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Porcelain page rendering refused due to a QuorbFramework non recoverable error");
        GiveBack(request);
        return nullptr;
    }
    const image::IBitmapInfo* bitmap = RasterOf(*m_holder, request);
    if (!bitmap)
        return nullptr;
    // The interleaving has to reach the RIP through the world, because the wrapper made next
    // answers 0 for it.
    auto* world = new (true) OutputWorld(*bitmap, request->Interleaving());
    auto* wrapper = new (true) RenderingRequestWrapper(request);
    world->duplicate(); // the RIP's
    IObject* answer = m_holder->Page().Render(consumer, wrapper, world, hint);
    // Gives up the reference held here; the one taken above goes with the call and keeps the world
    // alive for a RIP that works on after returning.
    world->release();
    return AsRenderingControl(answer);
}

// Works out the page's description at a resolution of 100 by 100. When the RIP page is no raster
// page or has a zero resolution, m_preview stays null, which Render checks.
PorcelainPageForPreview::PorcelainPageForPreview(RipPage* holder, rde::RenderingControllerFactory* engine)
    : PorcelainPage(holder)
    , m_engine(engine)
{
    const image::IBitmapInfo* bitmap = m_holder->Page().RasterPage();
    if (!bitmap)
        return;
    const auto x = static_cast<std::uint32_t>(bitmap->Resolution().X());
    const auto y = static_cast<std::uint32_t>(bitmap->Resolution().Y());
    // Both components are divisors below, so a zero has to be caught here.
    if (x == 0 || y == 0) {
        QEL_FRAMEWORK_LOG(400, "[Porcelain] PorcelainPageForPreview -- the page's resolution has a zero component");
        return;
    }
    // Multiplying before dividing keeps the precision: 4960 pixels at 600 give 496000 / 600 = 826,
    // fraction dropped, whereas dividing first would give 8 * 100 = 800.
    const std::uint32_t width = bitmap->SizeInPixels().Width() * 100u / x;
    const std::uint32_t height = bitmap->SizeInPixels().Height() * 100u / y;
    const image::RasterInfo raster(image::PixelInfo(nullptr, 24, image::pixel_format_preview_rgb24, nullptr),
        geometry::TSize2DWrapper<unsigned int>(width, height), image::interleaving_unset);
    m_preview = std::make_unique<image::BitmapInfo>(image::PixelPoint(100, 100), raster);
}

// Runs two stages, the RIP into the manager and the bitmap renderer out of it, and returns one
// control for both. The RIP gets the page's own bitmap description, not the reduced one.
IRenderingControl* PorcelainPageForPreview::Render(ITileConsumer* consumer, IRenderingRequest* request, std::uint64_t hint)
{
    QEL_FRAMEWORK_LOG(100, "[Porcelain] PorcelainPageForPreview::Launch Rendering");
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Porcelain page for preview rendering refused due to a QuorbFramework non recoverable error");
        GiveBack(request);
        return nullptr;
    }
    const image::IBitmapInfo* bitmap = RasterOf(*m_holder, request);
    if (!bitmap)
        return nullptr;
    // Checked before anything is created, so the request is the only thing to give back.
    if (!m_preview) {
        QEL_FRAMEWORK_LOG(400, "[Porcelain] PorcelainPageForPreview::Render -- no preview of a page without resolution");
        GiveBack(request);
        return nullptr;
    }
    auto* world = new (true) OutputWorld(*bitmap, request->Interleaving());
    auto* wrapper = new (true) RenderingRequestWrapper(request);
    // The renderer is configured for this page until its rendering has started.
    std::lock_guard decision(m_engine->DecisionLock());
    PostProcessingManager* manager = nullptr;
    try {
        manager = m_engine->CreatePostProcessingManager(consumer);
    } catch (...) {
        // The RIP has not been given the wrapper or the world yet, so both are still held here and
        // must be given up before the exception goes on.
        wrapper->Discard();
        world->release();
        throw;
    }
    if (!manager) {
        QEL_FRAMEWORK_LOG(400, "[Porcelain] PorcelainPageForPreview::Render -- PPM has not been created");
        wrapper->Discard();
        world->release();
        return nullptr;
    }
    QEL_FRAMEWORK_LOG(100, "[Porcelain] PorcelainPageForPreview::Launch RIP Rendering");
    // The RIP returns this reference through the manager's Discard, which is a plain release.
    manager->duplicate(); // the RIP's
    world->duplicate();
    IRenderingControl* ripControl
        = AsRenderingControl(m_holder->Page().Render(static_cast<ITileConsumer*>(manager), wrapper, world, hint));
    IRenderingControl* result = nullptr;
    if (!ripControl) {
        QEL_FRAMEWORK_LOG(400, "[Porcelain] PorcelainPageForPreview::Render -- RipControl is NULL");
    } else {
        QEL_FRAMEWORK_LOG(100, "[Porcelain] PorcelainPageForPreview::Launch BITMAPRENDERER Rendering");
        // Started only once the RIP has given a control, since the combined control needs both.
        // Tiles the RIP delivers in the meantime wait in the manager's queue.
        result = manager->StartBitmapRendering(new (true) RenderingSettingsForPreview, ripControl, hint);
        // No control (the manager says why): nobody else holds the RIP's control.
        if (!result)
            ripControl->Discard();
    }
    // The combined control took its own reference to the manager, so a started rendering outlives
    // this release.
    manager->release();
    world->release();
    return result;
}

void PorcelainPageConsumer::PageReady(RipPage* holder, std::uint64_t hint)
{
    if (!holder)
        throw SystemException("Pocelain page is null!");
    // The engine pointer alone decides the kind of page. The new page owns the holder and deletes
    // it.
    PorcelainPage* page = m_engine ? new (true) PorcelainPageForPreview(holder, m_engine) : new (true) PorcelainPage(holder);
    m_client->ConsumePage(static_cast<porcelain::IPage*>(page), hint);
}

processing::analysis::IAnalysisControl* PorcelainDocument::Analyze(IPageConsumer* consumer, std::uint32_t hint)
{
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Porcelain document analysis refused due to a QuorbFramework non recoverable error");
        return nullptr;
    }
    if (!m_document || !consumer)
        return nullptr;
    // The adapter carries the engine along, so that PageReady can choose the kind of page.
    auto* adapter = new (true) PorcelainPageConsumer(consumer, m_engine);
    PorcelainAnalysisRequest request;
    // Copies this document's string properties to the RIP document through Visit. It must come
    // before Analyze, or the analysis would start without them.
    EnumProperties(*this, nullptr);
    processing::analysis::IAnalysisControl* control = m_document->Analyze(adapter, &request, hint);
    // A refused analysis leaves the adapter's reference here: given up, with the client's consumer.
    if (!control)
        adapter->release();
    return control;
}

// Uses m_document unchecked; Analyze makes sure it is set before it enumerates.
bool PorcelainDocument::Visit(const char* name, const char* value, void*)
{
    m_document->SetProperty(name, value);
    return true;
}

namespace {

// Shared gate of the three CreateDocument overloads; true means the caller must return null.
bool Refused()
{
    if (!HasUnrecoverableError())
        return false;
    QEL_FRAMEWORK_LOG(400, "Creating a Porcelain document refused due to a QuorbFramework non recoverable error");
    return true;
}

} // namespace

// A missing router, an unknown name and a failed creation all end in null. On success the new
// document owns the RipDocument.
IDocument* PorcelainDocFactory::CreateDocument(const char* pdlName, const char* path)
{
    if (Refused())
        return nullptr;
    const Route* route = m_router ? m_router->Find(pdlName) : nullptr;
    RipDocument* document = route ? PDLRouter::CreateFromPath(*route, path) : nullptr;
    return document ? new (true) PorcelainDocument(document, m_engine) : nullptr;
}

IDocument* PorcelainDocFactory::CreateDocument(const char* pdlName, io::IInputFileStream& stream)
{
    if (Refused())
        return nullptr;
    const Route* route = m_router ? m_router->Find(pdlName) : nullptr;
    RipDocument* document = route ? PDLRouter::CreateFromFileStream(*route, stream) : nullptr;
    return document ? new (true) PorcelainDocument(document, m_engine) : nullptr;
}

IDocument* PorcelainDocFactory::CreateDocument(const char* pdlName, io::IInputStream& stream)
{
    if (Refused())
        return nullptr;
    const Route* route = m_router ? m_router->Find(pdlName) : nullptr;
    if (route)
        PDLRouter::CreateFromStream(*route, stream);
    return nullptr;
}

// Not gated by Refused, unlike the creation of documents.
std::uint32_t PorcelainDocFactory::GetSupportedInputs(const char* pdlName) const
{
    return vortel::GetSupportedInputs(m_router, pdlName);
}

} // namespace quorb::vortel::porcelain
