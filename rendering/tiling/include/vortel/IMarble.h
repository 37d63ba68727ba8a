#pragma once
// The marble facade: pages of a document rendered through the RIP, or prepared for post
// processing (through the RIP and on through the bitmap renderer) with their rendering settings.
#include <cstdint>

#include "quorb/processing/RenderingRequest.h"
#include "vortel/IVortel.h"

namespace quorb::vortel {

namespace marble {

class IPage : public extends<quorb::udm::IPage> {
public:
    // Both forms take over the request and the output world; the rendering's control, or null.
    // The further argument of the first is not read.
    virtual processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output, void* unused,
        std::uint32_t hint)
        = 0;
    virtual processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output, std::uint32_t hint)
        = 0;
};

class IPageConsumer : public extends<processing::analysis::IPageConsumer> {
public:
    using processing::analysis::IPageConsumer::ConsumePage;
    // The consumer owns the page from here and gives it up with Discard.
    virtual void ConsumePage(IPage* page, std::uint64_t hint) = 0;
};

class IDocument : public extends<quorb::udm::IDocument> {
public:
    // Takes over the consumer's reference; the request may be null. The analysis control, or null.
    virtual processing::analysis::IAnalysisControl* Analyze(
        IPageConsumer* consumer, processing::analysis::IAnalysisRequest* request, std::uint32_t hint)
        = 0;
};

} // namespace marble

class IMarble : public extends<IDocumentFactory<marble::IDocument>> { };

} // namespace quorb::vortel
