/*
 * Adapts RIP documents and pages to the client's interfaces, and the client's requests to what the
 * RIP is to see. The engine pointer travels from the factory through the document and the page
 * consumer to the preview page, and a null engine selects plain pages. Ownership runs the other
 * way from use: a document deletes its RipDocument, a page deletes its RipPage, and the request
 * wrapper discards the client's request. Router and engine are borrowed throughout and must
 * outlive the objects that use them.
 */
#pragma once
// The porcelain facade: factory, document, page consumer and the two kinds of page.
#include <cstdint>
#include <memory>

#include "Tessel.h"
#include "quorb/Exceptions.h"
#include "vortel/IPorcelain.h"

namespace quorb::rde {
class RenderingControllerFactory;
}

namespace quorb::vortel::porcelain {

// The RIP page's bitmap description with the interleaving the client asked for.
class BitmapInfo : public extends<image::IBitmapInfo> {
public:
    BitmapInfo(const image::IBitmapInfo& page, std::uint32_t interleaving) : m_page(page), m_interleaving(interleaving) { }
    image::predef_pixel_format_type PixelFormat() const override { return m_page.PixelFormat(); }
    const image::IColorModel* ColorModel() const override { return m_page.ColorModel(); }
    unsigned int PixelSize() const override { return m_page.PixelSize(); }
    const image::IPalette* Palette() const override { return m_page.Palette(); }
    const geometry::ITSize2D<unsigned int>& SizeInPixels() const override { return m_page.SizeInPixels(); }
    // The one answer that does not come from the page; the client's number is converted without a
    // range check.
    image::interleaving_type Interleaving() const override { return static_cast<image::interleaving_type>(m_interleaving); }
    const geometry::ITPoint2D<int>& Resolution() const override { return m_page.Resolution(); }

private:
    // A reference, not a copy: the RIP page's description must outlive this object and therefore
    // the OutputWorld that contains it.
    const image::IBitmapInfo& m_page;
    std::uint32_t m_interleaving;
};

// Describes the output to the RIP through its bitmap description alone. The other queries answer
// null, except ColorSpace, which throws.
class OutputWorld : public extends<processing::IRasterWorld> {
public:
    OutputWorld(const image::IBitmapInfo& page, std::uint32_t interleaving) : m_bitmap(page, interleaving) { }
    IObject* DescriptorQuery1() override { return nullptr; }
    IObject* DescriptorQuery2() override { return nullptr; }
    IObject* DescriptorQuery3() override { return nullptr; }
    const char* ColorSpace() override { throw NotSupportedException("ColorSpace not supported"); }
    // Points into this object, so the result is valid only as long as the world is referenced.
    const image::IBitmapInfo* BitmapDescription() override { return &m_bitmap; }
    processing::IHalftoneInfo* HalftoneInfo(std::int32_t) override { return nullptr; }
    processing::IContoneInfo* ContoneInfo(std::int32_t) override { return nullptr; }
    processing::IColorProfile* ColorProfile(std::int32_t, void*) override { return nullptr; }

private:
    BitmapInfo m_bitmap;
};

// What the RIP sees of the client's request: no transformation, no delete area.
class RenderingRequestWrapper : public extends<processing::rendering::IRenderingRequest> {
public:
    // Takes over the request.
    explicit RenderingRequestWrapper(processing::rendering::IRenderingRequest* request) : m_request(request) { }
    // Ties the client's request to the wrapper's lifetime: whoever drops the last reference to the
    // wrapper also discards the request.
    ~RenderingRequestWrapper() override
    {
        if (m_request)
            m_request->Discard();
    }
    RenderingRequestWrapper(const RenderingRequestWrapper&) = delete;
    RenderingRequestWrapper& operator=(const RenderingRequestWrapper&) = delete;
    // Hides the client's value from the RIP, which can read it from the OutputWorld's bitmap
    // description instead.
    std::uint32_t Interleaving() override { return 0; }
    processing::rendering::IGeometricTransformations* GeometricTransformations() override { return nullptr; }
    processing::rendering::IColorTransformations* ColorTransformations() override { return nullptr; }
    std::uint32_t DeleteAreaCount() override { return 0; }
    processing::rendering::IDeleteArea* DeleteArea(std::uint32_t) override { return nullptr; }

private:
    processing::rendering::IRenderingRequest* m_request;
};

// Empty settings for the bitmap renderer in a preview. Together with RenderingRequestWrapper this
// means that the client's transformations and delete areas reach neither stage.
class RenderingSettingsForPreview : public extends<dadiz::IRenderingSettings> {
public:
    std::uint32_t Interleaving() override { return 0; }
    processing::rendering::IGeometricTransformations* GeometricTransformations() override { return nullptr; }
    processing::rendering::IColorTransformations* ColorTransformations() override { return nullptr; }
    std::uint32_t DeleteAreaCount() override { return 0; }
    processing::rendering::IDeleteArea* DeleteArea(std::uint32_t) override { return nullptr; }
    std::uint32_t SettingsCount() override { return 0; }
    // Matches SettingsCount: the visitor is not called and the count is 0.
    std::uint32_t EnumerateRenderingSettings(dadiz::IRenderingSettingsVisitor&, void*, std::int32_t) override { return 0; }
};

// A client page over one RipPage. The accessors use the holder without a check, so it must not be
// null; PageReady throws before it would create such a page.
class PorcelainPage : public virtual IPage, public udm::UDMPage {
public:
    // Takes over the holder.
    explicit PorcelainPage(RipPage* holder) : m_holder(holder) { }
    ~PorcelainPage() override { delete m_holder; }
    PorcelainPage(const PorcelainPage&) = delete;
    PorcelainPage& operator=(const PorcelainPage&) = delete;

    std::uint32_t PageNumber() const override { return m_holder->Page().PageNumber(); }
    quorb::udm::INode* PageNode() const override { return m_holder->Page().PageNode(); }
    // Null for a page that is not a raster page; Render refuses the same page.
    const image::IRasterInfo* PageRasterInfo() const override { return m_holder->Page().RasterPage(); }
    const quorb::udm::LengthPoint& Extent() const override { return m_holder->Page().Extent(); }
    const quorb::udm::LengthRectangle* PageArea() const override { return m_holder->Area(); }
    processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, std::uint64_t hint) override;

protected:
    // Open to the preview page, which renders from the same RIP page.
    RipPage* m_holder;
};

// Shows the client a reduced description while the RIP still renders the page at its own
// resolution. Created only when there is an engine.
class PorcelainPageForPreview : public PorcelainPage {
public:
    PorcelainPageForPreview(RipPage* holder, rde::RenderingControllerFactory* engine);
    // Null when the constructor found no raster page or a zero resolution.
    const image::IRasterInfo* PageRasterInfo() const override { return m_preview.get(); }
    processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, std::uint64_t hint) override;

private:
    // Borrowed; Render locks its decision lock and gets the manager from it, so it must outlive
    // the page.
    rde::RenderingControllerFactory* m_engine;
    std::unique_ptr<image::BitmapInfo> m_preview;
};

// Made anew for each analysis, it turns the RIP's pages into client pages.
class PorcelainPageConsumer : public ClientPageConsumer<porcelain::IPageConsumer> {
public:
    // Takes over the client's reference.
    PorcelainPageConsumer(porcelain::IPageConsumer* client, rde::RenderingControllerFactory* engine)
        : ClientPageConsumer(client), m_engine(engine)
    {
    }

protected:
    // Takes over the holder by giving it to a new page; throws SystemException on null.
    void PageReady(RipPage* holder, std::uint64_t hint) override;

private:
    rde::RenderingControllerFactory* m_engine;
};

// Stands in for an analysis request where the client's Analyze has none to pass on; it reports
// itself as not valid.
class PorcelainAnalysisRequest : public extends<processing::analysis::IAnalysisRequest> {
public:
    bool IsValid() const override { return false; }
    // Lives for one call on the caller's stack.
    void Discard() override { }
};

// Owns a RipDocument and analyses it on demand. It is also its own property visitor, so that
// enumerating its properties copies them to the RIP document.
class PorcelainDocument : public virtual IDocument, public quorb::udm::UDMDocument, public IStringProperties::IPropertyVisitor {
public:
    PorcelainDocument(RipDocument* document, rde::RenderingControllerFactory* engine)
        : m_document(document), m_engine(engine)
    {
    }
    ~PorcelainDocument() override { delete m_document; }
    PorcelainDocument(const PorcelainDocument&) = delete;
    PorcelainDocument& operator=(const PorcelainDocument&) = delete;

    // Tolerates a missing RIP document, as Analyze does.
    const char* DocumentPdlName() const override { return m_document ? m_document->PDLName() : nullptr; }
    // Points to a member, so the result is valid only while the document lives.
    quorb::udm::IDocumentCaps* DocumentCapabilities() override { return &m_capabilities; }
    processing::analysis::IAnalysisControl* Analyze(IPageConsumer* consumer, std::uint32_t hint) override;
    bool Visit(const char* name, const char* value, void* context) override;

private:
    class DocCaps : public extends<quorb::udm::IDocumentCaps> {
    public:
        std::uint32_t Capabilities() const override { return 0; }
        std::uint32_t DocumentCapabilityFlags() const override { return 0; }
        // Empty because the object is part of the document and must not be freed on its own.
        void Discard() override { }
    };

    RipDocument* m_document;
    DocCaps m_capabilities;
    rde::RenderingControllerFactory* m_engine;
};

// Entry point for the client. All documents it creates share its engine, so its presence decides
// for all of their pages whether they are previews.
class PorcelainDocFactory : public extends<IPorcelain> {
public:
    PorcelainDocFactory(const PDLRouter* router, rde::RenderingControllerFactory* engine)
        : m_router(router), m_engine(engine)
    {
    }

    IDocument* CreateDocument(const char* pdlName, const char* path) override;
    IDocument* CreateDocument(const char* pdlName, io::IInputFileStream& stream) override;
    IDocument* CreateDocument(const char* pdlName, io::IInputStream& stream) override;
    std::uint32_t GetSupportedInputs(const char* pdlName) const override;
    std::uint32_t MaximumDocumentCount() const override { return 0; }
    std::uint32_t FactoryFlags() const override { return 0; }

private:
    // May be null; the CreateDocument overloads then find no route and return null.
    const PDLRouter* m_router;
    rde::RenderingControllerFactory* m_engine;
};

} // namespace quorb::vortel::porcelain
