#pragma once
// The porcelain facade: documents analysed by their RIP into pages that render through the RIP,
// or, with a decision engine, through the RIP and on through the bitmap renderer (preview).
#include <cstdint>

#include "quorb/processing/RenderingRequest.h"
#include "vortel/IVortel.h"

namespace quorb::vortel {

namespace porcelain {

class IPage : public extends<quorb::udm::IPage> {
public:
    // Takes over the request; the rendering's control, or null.
    virtual processing::rendering::IRenderingControl* Render(processing::rendering::ITileConsumer* consumer,
        processing::rendering::IRenderingRequest* request, std::uint64_t hint)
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
    // Takes over the consumer's reference; the analysis control, or null.
    virtual processing::analysis::IAnalysisControl* Analyze(IPageConsumer* consumer, std::uint32_t hint) = 0;
};

} // namespace porcelain

class IPorcelain : public extends<IDocumentFactory<porcelain::IDocument>> { };

} // namespace quorb::vortel
