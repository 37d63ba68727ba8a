/*
 * Connects PDL names to RIPs that come out of shared libraries. A RipProvider loads its library
 * through a Container and has the library's entry function make the provider object on first
 * request. VortelLoader collects these providers by name, and PDLRouter asks them for the RIP of
 * each configured name and keeps it as a route. A document is then made through a route found by
 * name. The order is therefore VortelLoader::Configure, PDLRouter::Configure, then Find and the
 * Create functions.
 */
#include "Router.h"

#include "quorb/Exceptions.h"
#include "quorb/system/SharedLibrary.h"
#include "vortel/FrameworkLog.h"

namespace quorb::vortel {

namespace configuration {

Container::Container(const std::string& path)
{
    try {
        m_library = new system::SharedLibrary(path);
    } catch (const Poco::Exception& error) {
        QEL_FRAMEWORK_LOG(400, "[Container::Container] Poco was not able to load the container %s", path.c_str());
        const std::string text = "[Container::Container] Error Poco: " + error.message();
        throw SystemException(text.c_str());
    }
    try {
        m_entry = reinterpret_cast<dadiz::CreateRipProviderFunction>(m_library->getSymbol("CreateRipProvider"));
    } catch (const Poco::Exception& error) {
        QEL_FRAMEWORK_LOG(400, "[Container::Container] Poco was not able to create a rip provider");
        // The destructor does not run when the constructor throws, so the library object is
        // deleted by hand.
        delete m_library;
        m_library = nullptr;
        const std::string text = "[Container::Container] Error Poco: " + error.message();
        throw SystemException(text.c_str());
    }
}

Container::~Container()
{
    if (m_library) {
        m_library->unload();
        delete m_library;
    }
}

} // namespace configuration

RipProvider::~RipProvider()
{
    // The provider object is released before its library goes.
    if (m_provider)
        m_provider->release();
    if (m_container)
        m_container->release();
}

// Reports nothing to the caller: an empty path or a failed load just leaves m_container null,
// which GetRipProvider tests afterwards.
void RipProvider::Load()
{
    if (m_libraryPath.empty()) {
        QEL_FRAMEWORK_LOG(400, "[RipProvider::Load] Empty path");
        return;
    }
    if (m_container) {
        QEL_FRAMEWORK_LOG(100, "[RipProvider::Load] Already loaded");
        return;
    }
    try {
        m_container = new (true) configuration::Container(m_libraryPath);
    } catch (const ISystemException& error) {
        QEL_FRAMEWORK_LOG(400, "[RipProvider::GetRipProvider] Fail to load container %s. Exception message: %s",
            m_libraryPath.c_str(), error.Message());
        m_container = nullptr;
    }
}

// Loads and creates on demand and then keeps returning the same pointer; as long as there is none,
// each call tries again. The caller gets no reference of its own, so the pointer must not be used
// after this RipProvider is gone.
dadiz::IRipProvider* RipProvider::GetRipProvider()
{
    if (!m_container)
        Load();
    if (!m_provider && m_container)
        m_provider = m_container->Entry()(m_configPath.empty() ? nullptr : m_configPath.c_str(), nullptr, m_clientView);
    return m_provider;
}

// Stops with 1 at the first provider that cannot be had; those stored before it remain.
int VortelLoader::Configure(const std::vector<std::unique_ptr<RipProvider>>& providers)
{
    for (const auto& entry : providers) {
        dadiz::IRipProvider* provider = entry->GetRipProvider();
        if (!provider)
            return 1;
        m_providers.emplace(entry->Name(), provider);
    }
    return 0;
}

// An unknown name throws, so PDLRouter::Configure is left by exception in that case but returns 2
// when a known provider makes no RIP.
dadiz::IRipProvider* VortelLoader::Find(const std::string& name) const
{
    const auto found = m_providers.find(name);
    if (found == m_providers.end())
        throw SystemException("pdl not found!");
    return found->second;
}

RipDocument::~RipDocument()
{
    // The document goes first because it was made from the source and may still use it.
    if (m_document)
        m_document->Discard();
    if (m_source)
        m_source->Discard();
}

int PDLRouter::Configure(const VortelLoader& loader, const std::vector<std::unique_ptr<PdlConfig>>& pdls)
{
    int result = 0;
    for (const auto& entry : pdls) {
        // A linked provider decides the name; the ripProviderName text counts only without one.
        dadiz::IRipProvider* provider = loader.Find(entry->provider ? entry->provider->Name() : entry->ripProviderName);
        dadiz::IRip* rip = provider->CreateRip(entry->name.c_str());
        if (!rip)
            return 2;
        // A name routed already keeps its first RIP; the second is given back.
        if (!m_routes.emplace(entry->name, Route { rip }).second)
            rip->release();
        result = 0;
    }
    return result;
}

// Folds ASCII capitals of the name asked for, so "AbC" looks up "abc"; the keys in m_routes must
// already be lower case to be found. The result points into m_routes and is invalid after Clear().
const Route* PDLRouter::Find(const char* pdlName) const
{
    if (!pdlName)
        return nullptr;
    std::string lowered(pdlName);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const auto found = m_routes.find(lowered);
    return found == m_routes.end() ? nullptr : &found->second;
}

// An unsupported mode, a null document and an IException all come back as null; only the first two
// leave a log line here.
RipDocument* PDLRouter::CreateFromPath(const Route& route, const char* path)
{
    try {
        if (!route.rip->Capabilities().DoesSupportFileURL()) {
            QEL_FRAMEWORK_LOG(100, "Not supported rip capability");
            return nullptr;
        }
        dadiz::IDocument* document = route.rip->CreateDocument(path);
        if (!document) {
            QEL_FRAMEWORK_LOG(100, "dadiz rip implementation is not able to create a new document");
            return nullptr;
        }
        return new RipDocument(nullptr, document, route.rip->PDLName());
    } catch (const IException&) {
        return nullptr;
    }
}

// On success the returned holder owns the caller's reference to the stream. If the RIP makes no
// document, the extra reference is undone and the caller still owns its own.
RipDocument* PDLRouter::CreateFromFileStream(const Route& route, io::IInputFileStream& stream)
{
    try {
        if (!route.rip->Capabilities().DoesSupportInputFileStream()) {
            QEL_FRAMEWORK_LOG(100, "Not supported rip capability");
            return nullptr;
        }
        // The RIP's document takes over a reference of its own; the caller's stays with the
        // holder, so each gives up the one it holds.
        stream.duplicate();
        dadiz::IDocument* document = nullptr;
        try {
            document = route.rip->CreateDocument(stream);
        } catch (...) {
            // Undone for an exception of whatever type; after the rethrow the outer handler turns
            // an IException into null and lets others through.
            stream.release();
            throw;
        }
        if (!document) {
            stream.release();
            QEL_FRAMEWORK_LOG(100, "dadiz rip implementation is not able to create a new document");
            return nullptr;
        }
        return new RipDocument(&stream, document, route.rip->PDLName());
    } catch (const IException&) {
        return nullptr;
    }
}

RipDocument* PDLRouter::CreateFromStream(const Route&, io::IInputStream&)
{
    QEL_FRAMEWORK_LOG(100, "Not supported mode");
    throw NotSupportedException("Non-seekable stream is not supported yet in Vortel!");
}

// The routes hold plain pointers, so erasing them alone would release nothing. Run this while the
// providers' libraries are still loaded, because the RIPs come from them.
void PDLRouter::Clear()
{
    for (auto& [name, route] : m_routes)
        route.rip->release();
    m_routes.clear();
}

// A result of 0 can mean a null router, an unknown name or a RIP without these inputs. The mask
// tells what the RIP reports, not what the router accepts: CreateFromStream throws regardless of
// input_stream.
std::uint32_t GetSupportedInputs(const PDLRouter* router, const char* pdlName)
{
    const Route* route = router ? router->Find(pdlName) : nullptr;
    if (!route)
        return 0;
    const dadiz::IRipCapabilities& capabilities = route->rip->Capabilities();
    std::uint32_t mask = 0;
    if (capabilities.DoesSupportFileURL())
        mask += input_file_url;
    if (capabilities.DoesSupportInputStream())
        mask += input_stream;
    if (capabilities.DoesSupportInputFileStream())
        mask += input_file_stream;
    return mask;
}

} // namespace quorb::vortel
