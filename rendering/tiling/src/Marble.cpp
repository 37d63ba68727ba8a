#include "Marble.h"

#include <mutex>

#include "PostProcessingManager.h"
#include "RenderingDecisionEngine.h"
#include "quorb/Exceptions.h"
#include "vortel/FrameworkLog.h"

namespace quorb::vortel::marble {

using processing::IRasterWorld;
using processing::rendering::IRenderingControl;
using processing::rendering::IRenderingRequest;
using processing::rendering::ITileConsumer;

namespace {

void GiveBack(IRenderingRequest* request, IRasterWorld* output)
{
    if (request)
        request->Discard();
    if (output)
        output->Discard();
}

} // namespace

bool MarblePage::Visit(const char* name, const char* value, void*)
{
    m_holder->Page().SetProperty(name, value);
    return true;
}

void MarblePage::CopyProperties() { EnumProperties(*this, nullptr); }

IRenderingControl* MarblePage::Render(ITileConsumer* consumer, IRenderingRequest* request, IRasterWorld* output, std::uint32_t hint)
{
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Marble page rendering refused due to a QuorbFramework non recoverable error");
        GiveBack(request, output);
        return nullptr;
    }
    CopyProperties();
    return AsRenderingControl(m_holder->Page().Render(consumer, request, output, hint));
}

IRenderingControl* MarblePageForPP::Render(
    ITileConsumer* consumer, IRenderingRequest* request, IRasterWorld* output, std::uint32_t hint)
{
    QEL_FRAMEWORK_LOG(100, "[Marble] MarblePageForPP::Launch Rendering");
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Marble page for preview rendering refused due to a QuorbFramework non recoverable error");
        GiveBack(request, output);
        return nullptr;
    }
    // The renderer is configured for this page until its rendering has started.
    std::lock_guard decision(m_engine->DecisionLock());
    PostProcessingManager* manager = nullptr;
    try {
        manager = m_engine->CreatePostProcessingManager(consumer);
    } catch (...) {
        GiveBack(request, output);
        throw;
    }
    if (!manager) {
        QEL_FRAMEWORK_LOG(400, "[Marble] MarblePageForPP::Render -- PPM has not been created");
        GiveBack(request, output);
        return nullptr;
    }
    QEL_FRAMEWORK_LOG(100, "[Marble] MarblePageForPP::Launch RIP Rendering");
    manager->duplicate(); // the RIP's
    CopyProperties();
    // The settings are read from the request and the world before the RIP, which disposes of
    // both, is handed them.
    auto* settings = new (true) RenderingSettings(request, output);
    IRenderingControl* ripControl
        = AsRenderingControl(m_holder->Page().Render(static_cast<ITileConsumer*>(manager), request, output, hint));
    IRenderingControl* result = nullptr;
    if (!ripControl) {
        QEL_FRAMEWORK_LOG(400, "[Marble] MarblePageForPP::Render -- RipControl is NULL");
        settings->release();
    } else {
        QEL_FRAMEWORK_LOG(100, "[Marble] MarblePageForPP::Launch BITMAPRENDERER Rendering");
        result = manager->StartBitmapRendering(settings, ripControl, hint);
        if (!result) {
            QEL_FRAMEWORK_LOG(400, "[Marble] MarblePageForPP::Render -- the bitmap renderer refused the page");
            ripControl->Discard();
        }
    }
    manager->release();
    return result;
}

void MarblePageConsumer::PageReady(RipPage* holder, std::uint64_t hint)
{
    if (!holder)
        throw SystemException("Marble page is null!");
    MarblePage* page = m_engine ? new (true) MarblePageForPP(holder, m_engine) : new (true) MarblePage(holder);
    m_client->ConsumePage(static_cast<marble::IPage*>(page), hint);
}

processing::analysis::IAnalysisControl* MarbleDocument::Analyze(
    marble::IPageConsumer* consumer, processing::analysis::IAnalysisRequest* request, std::uint32_t hint)
{
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Marble document analysis refused due to a QuorbFramework non recoverable error");
        return nullptr;
    }
    if (!m_document || !consumer)
        return nullptr;
    auto* adapter = new (true) MarblePageConsumer(consumer, m_engine);
    processing::analysis::IAnalysisControl* control = m_document->Analyze(adapter, request, hint);
    // A refused analysis leaves the adapter's reference here: given up, with the client's consumer.
    if (!control)
        adapter->release();
    return control;
}

IDocument* MarbleDocFactory::CreateDocument(const char* pdlName, const char* path)
{
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Creating a Marble document refused due to a QuorbFramework non recoverable error");
        return nullptr;
    }
    const Route* route = m_router ? m_router->Find(pdlName) : nullptr;
    RipDocument* document = route ? PDLRouter::CreateFromPath(*route, path) : nullptr;
    return document ? new (true) MarbleDocument(document, m_engine) : nullptr;
}

IDocument* MarbleDocFactory::CreateDocument(const char*, io::IInputFileStream&)
{
    QEL_FRAMEWORK_LOG(400, "MarbleDocFactory::CreateDocument(jyq_char const* , io::IInputFileStream& ) is not supported");
    return nullptr;
}

IDocument* MarbleDocFactory::CreateDocument(const char*, io::IInputStream&)
{
    QEL_FRAMEWORK_LOG(400, "MarbleDocFactory::CreateDocument(jyq_char const* , io::IInputStream& ) is not supported");
    return nullptr;
}

std::uint32_t MarbleDocFactory::GetSupportedInputs(const char* pdlName) const
{
    return vortel::GetSupportedInputs(m_router, pdlName);
}

} // namespace quorb::vortel::marble
