#pragma once
// The facade bases (documents and pages over RIP documents and pages, the page holder, the
// page-consumer adapter) and the tessel facade built on them.
#include <cstdint>

#include "Router.h"
#include "quorb/processing/Rendering.h"
#include "vortel/IVortel.h"
#include "vortel/Lengths.h"

namespace quorb::udm {

class UDMDocument : public virtual IDocument {
public:
    INode* ParentNode() const override { return nullptr; }
    INode* ChildNode() const override { return nullptr; }
};

} // namespace quorb::udm

namespace quorb::vortel {

// One RIP page and the copy of its inked area; gives the page up when it dies.
class RipPage {
public:
    RipPage(dadiz::IPage* page, LengthArea* area) : m_page(page), m_area(area) { }
    ~RipPage();
    RipPage(const RipPage&) = delete;
    RipPage& operator=(const RipPage&) = delete;

    dadiz::IPage& Page() const { return *m_page; }
    const udm::LengthRectangle* Area() const { return m_area; }

private:
    dadiz::IPage* m_page;
    LengthArea* m_area;
};

namespace udm {

class UDMPage : public virtual quorb::udm::IPage {
public:
    quorb::udm::INode* ParentNode() const override { return nullptr; }
    quorb::udm::INode* ChildNode() const override { return nullptr; }
    // Throws NotSupportedException "Generic analysis not supported yet!".
    [[noreturn]] void AnalyzePage();
};

} // namespace udm

// Turns the RIP's page and listener calls into the facade consumer's six operations.
class VortelPageConsumerAdapter : public extends<dadiz::IPageConsumer> {
public:
    void ConsumePage(dadiz::IPage* page, std::uint64_t hint) override;
    void AnalysisStarted(std::uint64_t hint) override { AnalysisNotice1(hint); }
    void AnalysisCompleted(std::uint64_t hint) override { AnalysisNotice2(hint); }
    void AnalysisAborted(std::uint64_t hint) override { AnalysisNotice3(hint); }
    void AnalysisError(std::int32_t code, const char* message, std::int32_t detail, std::uint64_t hint) override
    {
        AnalysisNotice4(code, message, detail, hint);
    }
    void Progress(std::int32_t percent, std::int32_t detail, std::uint64_t hint) override
    {
        ProgressNotice(percent, detail, hint);
    }

protected:
    // The holder belongs to the callee.
    virtual void PageReady(RipPage* holder, std::uint64_t hint) { delete holder, (void)hint; }
    virtual void AnalysisNotice1(std::uint64_t) { }
    virtual void AnalysisNotice2(std::uint64_t) { }
    virtual void AnalysisNotice3(std::uint64_t) { }
    virtual void AnalysisNotice4(std::int32_t, const char*, std::int32_t, std::uint64_t) { }
    virtual void ProgressNotice(std::int32_t, std::int32_t, std::uint64_t) { }
};

// An adapter that passes the analysis notices on to a facade client whose reference it
// holds; the page itself is handed over by the derived class.
template <class Client> class ClientPageConsumer : public VortelPageConsumerAdapter {
public:
    // Takes over the client's reference.
    explicit ClientPageConsumer(Client* client) : m_client(client) { }
    ~ClientPageConsumer() override
    {
        if (m_client)
            m_client->Discard();
    }
    ClientPageConsumer(const ClientPageConsumer&) = delete;
    ClientPageConsumer& operator=(const ClientPageConsumer&) = delete;

protected:
    void AnalysisNotice1(std::uint64_t hint) override { m_client->AnalysisStarted(hint); }
    void AnalysisNotice2(std::uint64_t hint) override { m_client->AnalysisCompleted(hint); }
    void AnalysisNotice3(std::uint64_t hint) override { m_client->AnalysisAborted(hint); }
    void AnalysisNotice4(std::int32_t code, const char* message, std::int32_t detail, std::uint64_t hint) override
    {
        m_client->AnalysisError(code, message, detail, hint);
    }
    void ProgressNotice(std::int32_t percent, std::int32_t detail, std::uint64_t hint) override
    {
        m_client->Progress(percent, detail, hint);
    }

    Client* m_client;
};

// Asked by every facade entry point before it does work.
bool HasUnrecoverableError();

// A RIP page's rendering answer as a rendering control; anything else is given back.
processing::rendering::IRenderingControl* AsRenderingControl(IObject* answer);

namespace tessel {

class DocumentCaps : public extends<quorb::udm::IDocumentCaps> {
public:
    std::uint32_t Capabilities() const override { return 0xFFFFFFFFu; }
    std::uint32_t DocumentCapabilityFlags() const override { return 1; }
};

class TesselAnalysisRequest : public extends<processing::analysis::IAnalysisRequest> {
public:
    bool IsValid() const override { return true; }
    // Lives for one call on the caller's stack: the RIP's Discard gives up nothing.
    void Discard() override { }
};

class TesselPage : public virtual IPage, public udm::UDMPage {
public:
    explicit TesselPage(RipPage* holder) : m_holder(holder) { }
    ~TesselPage() override { delete m_holder; }
    TesselPage(const TesselPage&) = delete;
    TesselPage& operator=(const TesselPage&) = delete;

    std::uint32_t PageNumber() const override { return m_holder->Page().PageNumber(); }
    quorb::udm::INode* PageNode() const override { return m_holder->Page().PageNode(); }
    const image::IRasterInfo* PageRasterInfo() const override;
    const quorb::udm::LengthPoint& Extent() const override { return m_holder->Page().Extent(); }
    const quorb::udm::LengthRectangle* PageArea() const override { return m_holder->Area(); }

private:
    RipPage* m_holder;
};

class TesselPageConsumer : public VortelPageConsumerAdapter {
public:
    // Takes over the client's reference.
    explicit TesselPageConsumer(tessel::IPageConsumer* client) : m_client(client) { }
    ~TesselPageConsumer() override;
    TesselPageConsumer(const TesselPageConsumer&) = delete;
    TesselPageConsumer& operator=(const TesselPageConsumer&) = delete;

protected:
    void PageReady(RipPage* holder, std::uint64_t hint) override;
    void AnalysisNotice1(std::uint64_t hint) override;
    void AnalysisNotice2(std::uint64_t hint) override;
    void AnalysisNotice3(std::uint64_t hint) override;
    void AnalysisNotice4(std::int32_t code, const char* message, std::int32_t detail, std::uint64_t hint) override;
    void ProgressNotice(std::int32_t percent, std::int32_t detail, std::uint64_t hint) override;

private:
    tessel::IPageConsumer* m_client;
};

class TesselDocument : public virtual IDocument, public quorb::udm::UDMDocument {
public:
    // Takes over the RIP document.
    explicit TesselDocument(RipDocument* document) : m_document(document) { }
    ~TesselDocument() override { delete m_document; }
    TesselDocument(const TesselDocument&) = delete;
    TesselDocument& operator=(const TesselDocument&) = delete;

    const char* DocumentPdlName() const override { return m_document ? m_document->PDLName() : nullptr; }
    quorb::udm::IDocumentCaps* DocumentCapabilities() override { return &m_capabilities; }
    processing::analysis::IAnalysisControl* Analyze(
        IPageConsumer* consumer, processing::analysis::IAnalysisRequest* request, std::uint64_t hint) override;

private:
    RipDocument* m_document;
    DocumentCaps m_capabilities;
};

class TesselDocFactory : public extends<ITessel> {
public:
    explicit TesselDocFactory(const PDLRouter* router) : m_router(router) { }

    IDocument* CreateDocument(const char* pdlName, const char* path) override;
    IDocument* CreateDocument(const char* pdlName, io::IInputFileStream& stream) override;
    IDocument* CreateDocument(const char* pdlName, io::IInputStream& stream) override;
    std::uint32_t GetSupportedInputs(const char* pdlName) const override;
    std::uint32_t MaximumDocumentCount() const override { return 0; }
    std::uint32_t FactoryFlags() const override { return 0; }

private:
    const PDLRouter* m_router;
};

} // namespace tessel

} // namespace quorb::vortel
