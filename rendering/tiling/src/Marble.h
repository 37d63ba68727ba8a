#pragma once
// The marble facade: factory, document, page consumer, the two kinds of page and the rendering
// settings of a page prepared for post processing.
#include <cstdint>

#include "MarbleSettings.h"
#include "RenderingRequest.h"
#include "Tessel.h"
#include "vortel/IMarble.h"

namespace quorb::rde {
class RenderingControllerFactory;
}

namespace quorb::vortel::marble {

class MarblePage : public virtual IPage, public udm::UDMPage, public IStringProperties::IPropertyVisitor {
public:
    // Takes over the holder.
    explicit MarblePage(RipPage* holder) : m_holder(holder) { }
    ~MarblePage() override { delete m_holder; }
    MarblePage(const MarblePage&) = delete;
    MarblePage& operator=(const MarblePage&) = delete;

    std::uint32_t PageNumber() const override { return m_holder->Page().PageNumber(); }
    quorb::udm::INode* PageNode() const override { return m_holder->Page().PageNode(); }
    const image::IRasterInfo* PageRasterInfo() const override { return nullptr; }
    const quorb::udm::LengthPoint& Extent() const override { return m_holder->Page().Extent(); }
    const quorb::udm::LengthRectangle* PageArea() const override { return m_holder->Area(); }
    processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output, void*,
        std::uint32_t hint) override
    {
        return Render(consumer, request, output, hint);
    }
    processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output,
        std::uint32_t hint) override;
    bool Visit(const char* name, const char* value, void* context) override;

protected:
    // The page's string properties onto the RIP page.
    void CopyProperties();

    RipPage* m_holder;
};

class MarblePageForPP : public MarblePage {
public:
    MarblePageForPP(RipPage* holder, rde::RenderingControllerFactory* engine) : MarblePage(holder), m_engine(engine) { }
    using MarblePage::Render;
    processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output,
        std::uint32_t hint) override;

private:
    rde::RenderingControllerFactory* m_engine;
};

class MarblePageConsumer : public ClientPageConsumer<marble::IPageConsumer> {
public:
    // Takes over the client's reference.
    MarblePageConsumer(marble::IPageConsumer* client, rde::RenderingControllerFactory* engine)
        : ClientPageConsumer(client), m_engine(engine)
    {
    }

protected:
    void PageReady(RipPage* holder, std::uint64_t hint) override;

private:
    rde::RenderingControllerFactory* m_engine;
};

class MarbleDocument : public virtual IDocument, public quorb::udm::UDMDocument {
public:
    MarbleDocument(RipDocument* document, rde::RenderingControllerFactory* engine) : m_document(document), m_engine(engine) { }
    ~MarbleDocument() override { delete m_document; }
    MarbleDocument(const MarbleDocument&) = delete;
    MarbleDocument& operator=(const MarbleDocument&) = delete;

    const char* DocumentPdlName() const override { return m_document ? m_document->PDLName() : nullptr; }
    quorb::udm::IDocumentCaps* DocumentCapabilities() override { return &m_capabilities; }
    processing::analysis::IAnalysisControl* Analyze(
        marble::IPageConsumer* consumer, processing::analysis::IAnalysisRequest* request, std::uint32_t hint) override;

private:
    class DocCaps : public extends<quorb::udm::IDocumentCaps> {
    public:
        std::uint32_t Capabilities() const override { return 0; }
        std::uint32_t DocumentCapabilityFlags() const override { return 0; }
        void Discard() override { }
    };

    RipDocument* m_document;
    DocCaps m_capabilities;
    rde::RenderingControllerFactory* m_engine;
};

class MarbleDocFactory : public extends<IMarble> {
public:
    MarbleDocFactory(const PDLRouter* router, rde::RenderingControllerFactory* engine) : m_router(router), m_engine(engine) { }

    IDocument* CreateDocument(const char* pdlName, const char* path) override;
    IDocument* CreateDocument(const char* pdlName, io::IInputFileStream& stream) override;
    IDocument* CreateDocument(const char* pdlName, io::IInputStream& stream) override;
    std::uint32_t GetSupportedInputs(const char* pdlName) const override;
    std::uint32_t MaximumDocumentCount() const override { return 0; }
    std::uint32_t FactoryFlags() const override { return 0; }

private:
    const PDLRouter* m_router;
    rde::RenderingControllerFactory* m_engine;
};

} // namespace quorb::vortel::marble
