#pragma once
// The enamel facade and its raster pages.
#include <cstdint>

#include "Tessel.h"
#include "vortel/IEnamel.h"
#include "vortel/Lengths.h"

namespace quorb::documentmodel {
class DocumentModel;
}
namespace quorb::rde {
class RenderingControllerFactory;
}

namespace quorb::vortel::enamel {

class EnamelPage : public virtual IPage, public udm::UDMPage {
public:
    // Takes over the stream and the input world; the decision engine may be null.
    EnamelPage(image::io::ITiledBitmapInputStream* stream, processing::IRasterWorld* input,
        rde::RenderingControllerFactory* engine);
    ~EnamelPage() override;
    EnamelPage(const EnamelPage&) = delete;
    EnamelPage& operator=(const EnamelPage&) = delete;

    std::uint32_t PageNumber() const override { return 0; }
    const image::IRasterInfo* PageRasterInfo() const override;
    const quorb::udm::LengthPoint& Extent() const override { return m_size; }
    const quorb::udm::LengthRectangle* PageArea() const override { return nullptr; }
    IObject* PageResources() override { return nullptr; }
    processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output,
        std::uint32_t hint) override;

private:
    documentmodel::DocumentModel* m_model;
    LengthPoint m_size;
    std::uint32_t m_index { 0xFFFFFFFFu };
    rde::RenderingControllerFactory* m_engine;
};

class EnamelFactory : public extends<IEnamel> {
public:
    explicit EnamelFactory(rde::RenderingControllerFactory* engine) : m_engine(engine) { }

    enamel::IDocument* CreateDocument(const char*, const char*) override { return nullptr; }
    enamel::IDocument* CreateDocument(const char*, io::IInputFileStream&) override { return nullptr; }
    enamel::IDocument* CreateDocument(const char*, io::IInputStream&) override { return nullptr; }
    std::uint32_t GetSupportedInputs(const char*) const override { return 0; }
    std::uint32_t MaximumDocumentCount() const override { return 1; }
    std::uint32_t FactoryFlags() const override { return 0; }
    IPage* CreateRasterPage(StrippedBitmapStream* stream) override;
    IPage* CreateRasterPage(image::io::ITiledBitmapInputStream* stream, processing::IRasterWorld* input) override;
    IPage* CreateRasterPage(const image::ITiledBitmapInfo& bitmap) override;

private:
    rde::RenderingControllerFactory* m_engine;
};

} // namespace quorb::vortel::enamel
