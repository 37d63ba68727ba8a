#pragma once
// The enamel facade: already rasterised pages that render through the bitmap renderer.
#include <cstdint>

#include "quorb/processing/RenderingRequest.h"
#include "vortel/IVortel.h"

namespace quorb::vortel {

namespace enamel {

// Only for the document-factory operations, which make no documents.
class IDocument : public extends<quorb::udm::IDocument> { };

class IPage : public extends<quorb::udm::IPage> {
public:
    // Answers null.
    virtual IObject* PageResources() = 0;
    // The rendering's control, or null; the page gives up the request and the output world.
    virtual processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output, std::uint32_t hint)
        = 0;
};

} // namespace enamel

class IEnamel : public extends<IDocumentFactory<enamel::IDocument>> {
public:
    using StrippedBitmapStream = IObject;
    // Not offered: null.
    virtual enamel::IPage* CreateRasterPage(StrippedBitmapStream* stream) = 0;
    // Takes over the stream and the input world.
    virtual enamel::IPage* CreateRasterPage(image::io::ITiledBitmapInputStream* stream, processing::IRasterWorld* input) = 0;
    // Not offered: null.
    virtual enamel::IPage* CreateRasterPage(const image::ITiledBitmapInfo& bitmap) = 0;
};

} // namespace quorb::vortel
