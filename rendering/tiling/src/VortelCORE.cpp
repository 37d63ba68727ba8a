/*
 * Builds the engine from a configuration file and hands out its facades. The exported Vortel
 * function configures one global object: providers are loaded first, then the PDL routes, then the
 * bitmap renderer and decision engine if an enabled facade needs them. Facades are created on
 * first request, kept, and given pointers to the shared router or decision engine. A framework
 * error handler counts unrecoverable errors, which the facades query before they work.
 */
#include "VortelCORE.h"

#include <filesystem>
#include <mutex>

#include "Enamel.h"
#include "Marble.h"
#include "Porcelain.h"
#include "RenderingDecisionEngine.h"
#include "Tessel.h"
#include "quorb/Exceptions.h"
#include "quorb/IFramework.h"
#include "quorb/system/SharedLibrary.h"
#include "vortel/FrameworkLog.h"

namespace quorb::vortel {

namespace {

// Guards the error count. It is not recursive, so code holding it must not call
// HasUnrecoverableError or OnUnrecoverableError.
std::mutex g_engineLock;
// Only goes up: a single error keeps HasUnrecoverableError true, and configuring again does not
// reset it.
int unrecoverableErrorCount = 0;
bool g_configured = false;
// The framework's handler before ours: called after ours and put back when the engine goes.
IFramework::ErrorCallback g_previousHandler = nullptr;

// Counts first, so the previous handler already sees HasUnrecoverableError return true; the lock
// is free again by then, so it may ask.
void ErrorHandler(const IException& error)
{
    VortelCORE::OnUnrecoverableError(error);
    if (g_previousHandler)
        g_previousHandler(error);
}

} // namespace

bool HasUnrecoverableError()
{
    std::lock_guard lock(g_engineLock);
    return unrecoverableErrorCount > 0;
}

VortelCORE::VortelCORE() = default;

VortelCORE::~VortelCORE()
{
    if (m_handlerRegistered) {
        // An exception leaving a destructor would end the program, so a failure to put the handler
        // back is swallowed.
        try {
            QuorbFramework().SetErrorHandler(g_previousHandler);
        } catch (...) {
        }
    }
    // The renderer object before the library that holds its code.
    m_decisionEngine.reset();
    if (m_enamel)
        m_enamel->release();
    if (m_porcelain)
        m_porcelain->release();
    if (m_marble)
        m_marble->release();
    // RIPs before the provider libraries that hold their code.
    m_router.Clear();
    m_loader.Clear();
    if (m_tessel)
        m_tessel->release();
    m_configuration.reset();
    m_clientView.reset();
    m_mainConfiguration.reset();
    if (m_bitmapRenderer) {
        m_bitmapRenderer->unload();
        m_bitmapRenderer.reset();
    }
}

int VortelCORE::PipeLog(const logging::ILogger* logger)
{
    QuorbFramework().PipeLog(logger);
    return 0;
}

// The factory stays owned by this object, which releases it in the destructor; no reference is
// added for the caller. A null answer is not kept, so the next call checks the configuration
// again.
ITessel* VortelCORE::Tessel()
{
    if (m_tessel)
        return m_tessel;
    if (FacadeEnabled("tessel"))
        m_tessel = new (true) tessel::TesselDocFactory(&m_router);
    else
        ReportFacadeNotConfigured("tessel");
    return m_tessel;
}

IObject* VortelCORE::Halcyne()
{
    QEL_FRAMEWORK_LOG(100, "Halcyne not supported");
    return nullptr;
}

IObject* VortelCORE::Tremaluxe()
{
    QEL_FRAMEWORK_LOG(100, "Tremaluxe not supported");
    return nullptr;
}

IPorcelain* VortelCORE::Porcelain()
{
    if (m_porcelain)
        return m_porcelain;
    // The decision engine can be null here: with enamel disabled and no bitmap renderer path,
    // ConfigureSteps succeeds without building one.
    if (FacadeEnabled("porcelain"))
        m_porcelain = new (true) porcelain::PorcelainDocFactory(&m_router, m_decisionEngine.get());
    else
        ReportFacadeNotConfigured("porcelain");
    return m_porcelain;
}
IEnamel* VortelCORE::Enamel()
{
    if (m_enamel)
        return m_enamel;
    // Takes no router, only the decision engine, which a successful configuration with enamel
    // enabled has always built.
    if (FacadeEnabled("enamel"))
        m_enamel = new (true) enamel::EnamelFactory(m_decisionEngine.get());
    else
        ReportFacadeNotConfigured("enamel");
    return m_enamel;
}
IMarble* VortelCORE::Marble()
{
    if (m_marble)
        return m_marble;
    if (FacadeEnabled("marble"))
        m_marble = new (true) marble::MarbleDocFactory(&m_router, m_decisionEngine.get());
    else
        ReportFacadeNotConfigured("marble");
    return m_marble;
}

void VortelCORE::ReportFacadeNotConfigured(const char* name)
{
    QEL_FRAMEWORK_LOG(100, "Vortel is not configured for %s\nThrow NotSupported exception", name);
}

// The first entry with exactly this name decides, and a name without an entry counts as disabled.
// With tessel listed as disabled and then again as enabled, the answer is false.
bool VortelCORE::FacadeEnabled(const std::string& name) const
{
    if (!m_configuration) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::FacadeEnabled] Vortel is not configured");
        return false;
    }
    for (const FacadeConfig& facade : m_configuration->facades)
        if (facade.name == name)
            return facade.enabled;
    return false;
}

// Returns the address of the library's factory function, or null after logging. The address is
// good only while m_bitmapRenderer keeps the library loaded.
void* VortelCORE::LoadBitmapRendererFactory(const std::string& path)
{
    if (path.empty()) {
        QEL_FRAMEWORK_LOG(400, "Bad BitmapRenderer path: %s", path.c_str());
        return nullptr;
    }
    try {
        m_bitmapRenderer = std::make_unique<system::SharedLibrary>(path);
    } catch (const Poco::Exception&) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::LoadBitmapRendererFactory] Poco was not able to load the renderer library %s",
            path.c_str());
        return nullptr;
    }
    try {
        return m_bitmapRenderer->getSymbol("CreateBitmapRenderer");
    } catch (const Poco::Exception&) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::LoadBitmapRendererFactory] Poco was not able to create a bitmap renderer");
        // A library without the expected symbol is of no use, so it is not kept loaded.
        m_bitmapRenderer->unload();
        m_bitmapRenderer.reset();
        return nullptr;
    }
}

int VortelCORE::OnUnrecoverableError(const IException& error)
{
    std::lock_guard lock(g_engineLock);
    QEL_FRAMEWORK_LOG(400, "The quorb framework has encountered an unrecoverable error: %s", error.Message());
    ++unrecoverableErrorCount;
    return 0;
}

// The guard matters: a second registration would store ErrorHandler as its own previous handler,
// and the next error would recurse without end.
void VortelCORE::RegisterUnrecoverableErrorHandler()
{
    if (m_handlerRegistered)
        return;
    g_previousHandler = QuorbFramework().SetErrorHandler(ErrorHandler);
    m_handlerRegistered = true;
}

// Turns every exception into a logged false. What the failed run had built stays until the next
// run or the destructor clears it.
bool VortelCORE::Configure(const char* configPath, const char* clientPropertiesPath)
{
    try {
        return ConfigureSteps(configPath, clientPropertiesPath);
    } catch (const IException& error) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::Configure] Catch quorb::IException: %s", error.Message());
    } catch (...) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::Configure] Catch unknown exception");
    }
    return false;
}

bool VortelCORE::ConfigureSteps(const char* configPath, const char* clientPropertiesPath)
{
    if (!configPath)
        return false;
    // Built in a local first, so a file that gives no view leaves the existing members untouched.
    ViewPtr main;
    try {
        main.reset(config::Configurator::CreateConfigurationFromFile(configPath, -1, factory_stategy_enum(0), true));
    } catch (const IException&) {
        main.reset();
    }
    if (!main) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::Configure] config view not created from config file");
        return false;
    }
    // A later run starts over: what an earlier failed run built goes first.
    m_router.Clear();
    m_loader.Clear();
    m_configuration.reset();
    m_clientView.reset();
    m_mainConfiguration = std::move(main);
    // The order counts: the client properties are attached to the new main view before their own
    // view is created and fetched.
    m_clientProperties.Attach(m_mainConfiguration.get(), "vortel");
    m_clientProperties.CreateClientPropertiesView(clientPropertiesPath);
    m_clientView.reset(m_clientProperties.GetView());
    const ViewPtr engineView(m_mainConfiguration->HasKeys("vortel.config")
            ? m_mainConfiguration->CreateView("vortel.config")
            : nullptr);
    // Made absolute first, so a relative path also yields a full folder: with working directory
    // /srv/app, conf/engine.xml gives /srv/app/conf.
    const std::string folder = std::filesystem::absolute(configPath).parent_path().string();
    m_configuration = std::make_unique<VortelConfiguration>(engineView.get(), m_clientView.get(), folder);
    // Providers come before routes, because the router is configured from the loader. Their
    // failure codes differ, 1 and 2, so both are tested against 0.
    if (m_loader.Configure(m_configuration->ripProviders) != 0) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::Configure] VortelLoader configuration failed");
        return false;
    }
    if (m_router.Configure(m_loader, m_configuration->pdls) != 0) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::Configure] PDLRouter configuration failed");
        return false;
    }
    bool result = false;
    // An engine from an earlier run goes before the load below replaces the library it was created
    // from.
    m_decisionEngine.reset();
    // Enamel always needs the renderer; porcelain and marble only when a path is set. With an
    // empty path, porcelain alone succeeds without an engine, while enamel fails in
    // LoadBitmapRendererFactory.
    const bool rendererNeeded = FacadeEnabled("enamel")
        || (FacadeEnabled("porcelain") && !m_configuration->bitmapRendererPath.empty())
        || (FacadeEnabled("marble") && !m_configuration->bitmapRendererPath.empty());
    if (!rendererNeeded) {
        QEL_FRAMEWORK_LOG(100, "[VortelCORE::Configure] Not configure for Enamel");
        result = true;
    } else if (void* create = LoadBitmapRendererFactory(m_configuration->bitmapRendererPath); !create) {
        QEL_FRAMEWORK_LOG(400, "[VortelCORE::Configure] Bitmap renderer instantiation error");
    } else {
        // A system failure of the decision engine has a line of its own; any other failure of the
        // configuration is caught by Configure.
        try {
            // The symbol arrives as an untyped address, so the compiler cannot check that the
            // library's function matches this signature.
            m_decisionEngine = std::make_unique<rde::RenderingDecisionEngine>(m_configuration->decisionEngineConfigPath,
                reinterpret_cast<dadiz::CreateBitmapRendererFunction>(create));
            result = true;
        } catch (const ISystemException& error) {
            QEL_FRAMEWORK_LOG(400, "[VortelCORE::Configure] Message: %s", error.Message());
        }
    }
    // Only a successful run hooks into the framework; a failed one installs no handler.
    if (result)
        RegisterUnrecoverableErrorHandler();
    return result;
}

namespace {

VortelCORE g_core;

} // namespace

} // namespace quorb::vortel

// A null path returns the object as it stands, configured or not. With a path, the first success
// is final and later attempts throw, while a failed attempt may be repeated. The pointer comes
// back even when configuring failed, so it is no sign of success. It refers to a global object,
// which the caller must not delete.
extern "C" __attribute__((visibility("default"))) quorb::vortel::IVortel* Vortel(
    const char* configPath, const char* clientPropertiesPath)
{
    using quorb::vortel::g_configured;
    using quorb::vortel::g_core;
    if (!configPath)
        return &g_core;
    if (g_configured) {
        QEL_FRAMEWORK_LOG(100, "Vortel has been configured already");
        throw quorb::InvalidOperationException("Vortel has been configured already");
    }
    g_configured = g_core.Configure(configPath, clientPropertiesPath);
    return &g_core;
}
