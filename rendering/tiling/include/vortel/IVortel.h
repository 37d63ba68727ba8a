#pragma once
// The tiling engine's interface (export "Vortel") and its tessel facade.
#include <cstdint>

#include "dadiz/Rip.h"

namespace quorb::logging {
class ILogger;
}

namespace quorb::vortel {

// Bits of the supported-input mask.
enum supported_input : std::uint32_t { input_stream = 1, input_file_stream = 2, input_file_url = 4 };

template <class T>
class IDocumentFactory : public extends<IObject> {
public:
    virtual T* CreateDocument(const char* pdlName, const char* path) = 0;
    virtual T* CreateDocument(const char* pdlName, io::IInputFileStream& stream) = 0;
    virtual T* CreateDocument(const char* pdlName, io::IInputStream& stream) = 0;
    virtual std::uint32_t GetSupportedInputs(const char* pdlName) const = 0;
    virtual std::uint32_t MaximumDocumentCount() const = 0;
    virtual std::uint32_t FactoryFlags() const = 0;
};

namespace tessel {

class IPage : public extends<udm::IPage> { };

class IPageConsumer : public extends<processing::analysis::IPageConsumer> {
public:
    using processing::analysis::IPageConsumer::ConsumePage;
    // The consumer owns the page from here and gives it up with Discard.
    virtual void ConsumePage(IPage* page, std::uint64_t hint) = 0;
};

class IDocument : public extends<udm::IDocument> {
public:
    // Takes over the consumer's reference; the analysis control, or null.
    virtual processing::analysis::IAnalysisControl* Analyze(
        IPageConsumer* consumer, processing::analysis::IAnalysisRequest* request, std::uint64_t hint)
        = 0;
};

} // namespace tessel

class ITessel : public extends<IDocumentFactory<tessel::IDocument>> { };
class IEnamel; // vortel/IEnamel.h
class IPorcelain; // vortel/IPorcelain.h
class IMarble; // vortel/IMarble.h

class IVortel : public extends<IObject> {
public:
    virtual int PipeLog(const logging::ILogger* logger) = 0;
    // Facades belong to the engine; null when not offered.
    virtual ITessel* Tessel() = 0;
    virtual IObject* Halcyne() = 0;
    virtual IPorcelain* Porcelain() = 0;
    virtual IEnamel* Enamel() = 0;
    virtual IMarble* Marble() = 0;
    virtual IObject* Tremaluxe() = 0;
};

// The export "Vortel".
using VortelFunction = IVortel* (*)(const char* configPath, const char* clientPropertiesPath);

} // namespace quorb::vortel
