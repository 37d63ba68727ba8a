#include "Enamel.h"

#include <limits>
#include <mutex>

#include "DocumentModel.h"
#include "RenderingController.h"
#include "RenderingDecisionEngine.h"
#include "vortel/FrameworkLog.h"

namespace quorb::vortel::enamel {

using processing::rendering::IRenderingControl;

namespace {

// Metres per pixel at a resolution in dots per inch; NaN for an unusable one.
double Coefficient(int resolution)
{
    return resolution == 0 || resolution == 2147483647 ? std::numeric_limits<double>::quiet_NaN() : 0.0254 / resolution;
}

} // namespace

EnamelPage::EnamelPage(
    image::io::ITiledBitmapInputStream* stream, processing::IRasterWorld* input, rde::RenderingControllerFactory* engine)
    : m_model(new (true) documentmodel::DocumentModel)
    , m_engine(engine)
{
    if (const image::ITiledBitmapInfo* info = stream ? stream->Info() : nullptr) {
        const double width = info->SizeInPixels().Width();
        const double height = info->SizeInPixels().Height();
        m_size.SetTo(geometry::SimpleLength<double>(width, Coefficient(info->Resolution().X())),
            geometry::SimpleLength<double>(height, Coefficient(info->Resolution().Y())));
    }
    m_index = m_model->Add(stream, input);
}

EnamelPage::~EnamelPage() { m_model->release(); }

const image::IRasterInfo* EnamelPage::PageRasterInfo() const
{
    auto* stream = dynamic_cast<image::io::ITiledBitmapInputStream*>(m_model->GetObject(m_index));
    return stream ? stream->Info() : nullptr;
}

IRenderingControl* EnamelPage::Render(processing::rendering::ITileConsumer* consumer,
    processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output, std::uint32_t hint)
{
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Enamel page rendering refused due to a QuorbFramework non recoverable error");
        // The request and the world were handed over with the call, as for a page that renders.
        if (request)
            request->Discard();
        if (output)
            output->Discard();
        return nullptr;
    }
    rde::RenderingController* controller = nullptr;
    std::unique_lock<std::recursive_mutex> decision;
    if (m_engine) {
        decision = std::unique_lock(m_engine->DecisionLock());
        controller = m_engine->CreateController(m_model, request, output, m_index);
    } else {
        // Without a decision engine nothing can render the page; the request and world go back.
        if (request)
            request->Discard();
        if (output)
            output->Discard();
    }
    if (!controller) {
        QEL_FRAMEWORK_LOG(100, "[EnamelPage::Render] Page rendering not possible. Reason: CreateController returned 0");
        if (consumer)
            consumer->Discard();
        return nullptr;
    }
    // The caller's control holds the controller; the controller holds the rendering.
    IRenderingControl* control = controller->StartRendering(consumer, hint);
    if (!control)
        controller->release();
    return control;
}

IPage* EnamelFactory::CreateRasterPage(StrippedBitmapStream*)
{
    QEL_FRAMEWORK_LOG(100, "Enamel::CreateRasterPage from stripped bitmap stream is not supported");
    return nullptr;
}

IPage* EnamelFactory::CreateRasterPage(const image::ITiledBitmapInfo&)
{
    QEL_FRAMEWORK_LOG(100, "Enamel::CreateRasterPage from tiled bitmap is not supported");
    return nullptr;
}

IPage* EnamelFactory::CreateRasterPage(image::io::ITiledBitmapInputStream* stream, processing::IRasterWorld* input)
{
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Creating an Enamel Raster Page refused due to a QuorbFramework non recoverable error");
        // No page: the caller keeps the stream and the world.
        return nullptr;
    }
    return new (true) EnamelPage(stream, input, m_engine);
}

} // namespace quorb::vortel::enamel
