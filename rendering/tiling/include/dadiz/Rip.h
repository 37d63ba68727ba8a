#pragma once
// The interfaces every RIP provider plug-in implements, and its export.
#include <cstdint>

#include "quorb/io/Streams.h"
#include "quorb/processing/Analysis.h"
#include "quorb/udm/Udm.h"

namespace quorb::config {
class IConfigurationView;
}
namespace quorb::image {
class IBitmapInfo;
}

namespace dadiz {

using pdl_name_type = const char*;
using qel_size = std::uint32_t;

class IPage : public quorb::extends<quorb::udm::IPDLPage> {
public:
    virtual quorb::IObject* RenderingCapabilities() = 0;
    // Null when the page is no raster page.
    virtual const quorb::image::IBitmapInfo* RasterPage() const = 0;
    // Gives up the three objects it is handed; the rendering control, or null.
    virtual quorb::IObject* Render(quorb::IObject* tileConsumer, quorb::IObject* request, quorb::IObject* world,
        std::uint64_t hint)
        = 0;
};

class IPageConsumer : public quorb::extends<quorb::processing::analysis::IAnalysisListener> {
public:
    virtual void ConsumePage(IPage* page, std::uint64_t hint) = 0;
};

class IDocument : public quorb::extends<quorb::udm::IDocument> {
public:
    // Starts the analysis; the control with one reference for the caller, or null.
    virtual quorb::processing::analysis::IAnalysisControl* Analyze(
        IPageConsumer* consumer, quorb::processing::analysis::IAnalysisRequest* request, std::uint64_t hint)
        = 0;
};

class IRipCapabilities : public quorb::extends<quorb::IObject> {
public:
    virtual bool DoesSupportInputStream() const = 0;
    virtual bool DoesSupportInputFileStream() const = 0;
    virtual bool DoesSupportFileURL() const = 0;
    virtual qel_size MaximumDocumentCount() const = 0;
    virtual bool DoesSupportParallelization() const = 0;
};

class IRip : public quorb::extends<quorb::IObject> {
public:
    virtual pdl_name_type PDLName() const = 0;
    virtual const IRipCapabilities& Capabilities() const = 0;
    virtual IDocument* CreateDocument(const char* path) = 0;
    virtual IDocument* CreateDocument(quorb::io::IInputFileStream& stream) = 0;
    virtual IDocument* CreateDocument(quorb::io::IInputStream& stream) = 0;
};

class IRipProvider : public quorb::extends<quorb::IObject> {
public:
    virtual qel_size PDLSupportedCount() const = 0;
    virtual pdl_name_type GetSupportedPDL(std::uint32_t index) const = 0;
    virtual IRip* CreateRip(pdl_name_type name) = 0;
};

// The export "CreateRipProvider" of every provider library.
using CreateRipProviderFunction = IRipProvider* (*)(
    const char* configPath, void* reserved, const quorb::config::IConfigurationView* clientView);

} // namespace dadiz
