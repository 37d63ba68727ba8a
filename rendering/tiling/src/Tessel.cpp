/*
 * Hands RIP documents and pages to the client of the tessel facade. The factory finds the route of
 * a PDL name, has the router open a document and wraps the result. Analyze on that wrapper puts an
 * adapter between the RIP and the client's consumer, and every page coming back is wrapped twice,
 * as RipPage and then TesselPage, before the client gets it. Ownership moves along with each step.
 * Creation and analysis are refused once the framework has reported an unrecoverable error.
 */
#include "Tessel.h"

#include "quorb/Exceptions.h"
#include "quorb/image/Image.h"
#include "vortel/FrameworkLog.h"

namespace quorb::vortel {

RipPage::~RipPage()
{
    delete m_area;
    if (m_page)
        m_page->Discard();
}

// The cast gives null both for a null answer and for one of another type; only the second holds a
// reference to give back, hence the double test.
processing::rendering::IRenderingControl* AsRenderingControl(IObject* answer)
{
    auto* control = dynamic_cast<processing::rendering::IRenderingControl*>(answer);
    if (answer && !control)
        answer->Discard();
    return control;
}

void udm::UDMPage::AnalyzePage()
{
    throw NotSupportedException("Generic analysis not supported yet!");
}

void VortelPageConsumerAdapter::ConsumePage(dadiz::IPage* page, std::uint64_t hint)
{
    if (!page)
        throw SystemException("Page consumer is null!");
    LengthArea* area = nullptr;
    // The inked area is optional: if reading it throws, the error is logged and the page still
    // goes out, with a null area.
    try {
        if (const quorb::udm::LengthRectangle* inked = page->InkedArea())
            area = new LengthArea(inked->Position(), inked->Size());
    } catch (const IException& error) {
        QEL_FRAMEWORK_LOG(400, "%s", error.Message());
    }
    PageReady(new RipPage(page, area), hint);
}

namespace tessel {

const image::IRasterInfo* TesselPage::PageRasterInfo() const { return m_holder->Page().RasterPage(); }

TesselPageConsumer::~TesselPageConsumer()
{
    if (m_client)
        m_client->Discard();
}

void TesselPageConsumer::PageReady(RipPage* holder, std::uint64_t hint)
{
    if (!holder)
        throw SystemException("Page consumer is null!");
    TesselPage* page = nullptr;
    try {
        page = new (true) TesselPage(holder);
    } catch (const std::bad_alloc&) {
        // The holder is still ours only when the allocation failed; deleting it also discards the
        // RIP page. Once built, the TesselPage deletes the holder itself.
        delete holder;
        throw SystemException("Page consumer is null!");
    }
    if (!m_client) {
        // With no client to take the page, its reference is given up here.
        page->Discard();
        return;
    }
    m_client->ConsumePage(static_cast<tessel::IPage*>(page), hint);
}

// Like the notices below, reached through the base adapter's listener overrides and dropped when
// there is no client.
void TesselPageConsumer::AnalysisNotice1(std::uint64_t hint)
{
    if (m_client)
        m_client->AnalysisStarted(hint);
}

void TesselPageConsumer::AnalysisNotice2(std::uint64_t hint)
{
    if (m_client)
        m_client->AnalysisCompleted(hint);
}

void TesselPageConsumer::AnalysisNotice3(std::uint64_t hint)
{
    if (m_client)
        m_client->AnalysisAborted(hint);
}

void TesselPageConsumer::AnalysisNotice4(std::int32_t code, const char* message, std::int32_t detail, std::uint64_t hint)
{
    if (m_client)
        m_client->AnalysisError(code, message, detail, hint);
}

void TesselPageConsumer::ProgressNotice(std::int32_t percent, std::int32_t detail, std::uint64_t hint)
{
    if (m_client)
        m_client->Progress(percent, detail, hint);
}

processing::analysis::IAnalysisControl* TesselDocument::Analyze(
    IPageConsumer* consumer, processing::analysis::IAnalysisRequest* request, std::uint64_t hint)
{
    if (HasUnrecoverableError()) {
        QEL_FRAMEWORK_LOG(400, "Tessel document analysis refused due to a QuorbFramework non recoverable error");
        return nullptr;
    }
    if (!m_document) {
        QEL_FRAMEWORK_LOG(400, "[TesselDocument] Internal document is null");
        return nullptr;
    }
    // From here the adapter owns the consumer's reference; the refusals above return before
    // touching it.
    auto* adapter = new (true) TesselPageConsumer(consumer);
    processing::analysis::IAnalysisControl* control = nullptr;
    if (request) {
        control = m_document->Analyze(adapter, request, hint);
    } else {
        QEL_FRAMEWORK_LOG(100, "[TesselDocument] No request - Default analysis request used");
        TesselAnalysisRequest defaultRequest;
        control = m_document->Analyze(adapter, &defaultRequest, hint);
    }
    // A refused analysis leaves the adapter's reference here: given up, with the client's consumer.
    if (!control)
        adapter->release();
    return control;
}

namespace {

// True tells the caller to return null; the refusal is already logged.
bool Refused()
{
    if (!HasUnrecoverableError())
        return false;
    QEL_FRAMEWORK_LOG(400, "Creating a Tessel document refused due to a QuorbFramework non recoverable error");
    return true;
}

// Null passes through, so a document the router did not create is never wrapped.
IDocument* Wrap(RipDocument* document)
{
    return document ? new (true) TesselDocument(document) : nullptr;
}

} // namespace

// Null when refused, without a router, for a name without a route, or when the router returns no
// document.
IDocument* TesselDocFactory::CreateDocument(const char* pdlName, const char* path)
{
    if (Refused())
        return nullptr;
    const Route* route = m_router ? m_router->Find(pdlName) : nullptr;
    return route ? Wrap(PDLRouter::CreateFromPath(*route, path)) : nullptr;
}

IDocument* TesselDocFactory::CreateDocument(const char* pdlName, io::IInputFileStream& stream)
{
    if (Refused())
        return nullptr;
    const Route* route = m_router ? m_router->Find(pdlName) : nullptr;
    return route ? Wrap(PDLRouter::CreateFromFileStream(*route, stream)) : nullptr;
}

IDocument* TesselDocFactory::CreateDocument(const char* pdlName, io::IInputStream& stream)
{
    if (Refused())
        return nullptr;
    const Route* route = m_router ? m_router->Find(pdlName) : nullptr;
    // CreateFromStream never returns, so a known route ends in its exception; null is the answer
    // only for a refusal or a name without a route.
    if (route)
        PDLRouter::CreateFromStream(*route, stream);
    return nullptr;
}

std::uint32_t TesselDocFactory::GetSupportedInputs(const char* pdlName) const
{
    return vortel::GetSupportedInputs(m_router, pdlName);
}

} // namespace tessel

} // namespace quorb::vortel
