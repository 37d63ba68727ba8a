#pragma once
// RIP provider libraries, the loader of their provider objects, the PDL router and the engine's
// holder of one RIP document.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Configuration.h"
#include "dadiz/Rip.h"
#include "vortel/IVortel.h"

namespace quorb::system {
class SharedLibrary;
}

namespace quorb::vortel {

namespace configuration {

// A provider library and its entry; destroying it unloads the library.
class Container : public IObject {
public:
    explicit Container(const std::string& path);
    ~Container() override;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    dadiz::CreateRipProviderFunction Entry() const { return m_entry; }

private:
    system::SharedLibrary* m_library { nullptr };
    dadiz::CreateRipProviderFunction m_entry { nullptr };
};

} // namespace configuration

class VortelLoader {
public:
    // 0 success, 1 failure.
    int Configure(const std::vector<std::unique_ptr<RipProvider>>& providers);
    // Throws SystemException "pdl not found!".
    dadiz::IRipProvider* Find(const std::string& name) const;
    void Clear() { m_providers.clear(); }

private:
    std::map<std::string, dadiz::IRipProvider*> m_providers;
};

struct Route {
    dadiz::IRip* rip;
};

class RipDocument {
public:
    // Takes over the document and, when given, the source stream.
    RipDocument(io::IInputFileStream* source, dadiz::IDocument* document, std::string pdlName)
        : m_source(source), m_document(document), m_pdlName(std::move(pdlName))
    {
    }
    ~RipDocument();
    RipDocument(const RipDocument&) = delete;
    RipDocument& operator=(const RipDocument&) = delete;

    const char* PDLName() const { return m_pdlName.c_str(); }
    void SetProperty(const char* name, const char* value) { m_document->SetProperty(name, value); }
    processing::analysis::IAnalysisControl* Analyze(dadiz::IPageConsumer* consumer,
        processing::analysis::IAnalysisRequest* request, std::uint64_t hint)
    {
        return m_document->Analyze(consumer, request, hint);
    }

private:
    io::IInputFileStream* m_source;
    dadiz::IDocument* m_document;
    std::string m_pdlName;
};

class PDLRouter {
public:
    PDLRouter() = default;
    ~PDLRouter() { Clear(); }
    PDLRouter(const PDLRouter&) = delete;
    PDLRouter& operator=(const PDLRouter&) = delete;

    // 0 success, 2 failure.
    int Configure(const VortelLoader& loader, const std::vector<std::unique_ptr<PdlConfig>>& pdls);
    // The route of the name in lower case, or null.
    const Route* Find(const char* pdlName) const;
    static RipDocument* CreateFromPath(const Route& route, const char* path);
    static RipDocument* CreateFromFileStream(const Route& route, io::IInputFileStream& stream);
    [[noreturn]] static RipDocument* CreateFromStream(const Route& route, io::IInputStream& stream);
    // Releases every routed RIP.
    void Clear();

private:
    std::map<std::string, Route> m_routes;
};

std::uint32_t GetSupportedInputs(const PDLRouter* router, const char* pdlName);

} // namespace quorb::vortel
