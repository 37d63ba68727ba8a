#include "Configuration.h"

#include <filesystem>
#include <system_error>

#include "plat/File.h"
#include "quorb/Exceptions.h"
#include "vortel/FrameworkLog.h"

namespace quorb::vortel {

namespace fs = std::filesystem;

namespace {

std::string BesideConfiguration(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty() || !fs::path(path).is_relative())
        return path;
    return (fs::path(folder) / path).string();
}

const char* const kTempRootKey = "directories.temp";
const char* const kFontsDirectoryKey = "resources.fonts.directory";

std::string Read(const config::IConfigurationView* view, const char* key, const char* defaultValue)
{
    return view->GetString(key, defaultValue).chars();
}

ViewPtr Sub(const config::IConfigurationView* view, const std::string& prefix)
{
    return ViewPtr(view ? view->CreateView(prefix.c_str()) : nullptr);
}

// CreateView answers a view for any prefix; an entry without keys counts as missing.
ViewPtr SubWithKeys(const config::IConfigurationView* view, const std::string& prefix)
{
    if (!view || !view->HasKeys(prefix.c_str()))
        return nullptr;
    return Sub(view, prefix);
}

class FacadeVisitor final : public config::IConfigurationView::IKeyVisitor {
public:
    FacadeVisitor(FacadeConfigList& list, const config::IConfigurationView* facadesView)
        : m_list(list), m_view(facadesView)
    {
    }
    bool Visit(const char* key, void*) override
    {
        const ViewPtr facade = SubWithKeys(m_view, key);
        m_list.emplace_back(facade.get(), key);
        return true;
    }

private:
    FacadeConfigList& m_list;
    const config::IConfigurationView* m_view;
};

class PdlVisitor final : public config::IConfigurationView::IKeyVisitor {
public:
    PdlVisitor(std::vector<std::string>& names, const config::IConfigurationView* pdlView)
        : m_names(names), m_view(pdlView)
    {
    }
    bool Visit(const char* key, void*) override
    {
        m_names.push_back(m_view ? Read(m_view, key, "") : std::string());
        return true;
    }

private:
    std::vector<std::string>& m_names;
    const config::IConfigurationView* m_view;
};

} // namespace

void VortelClientProperties::Attach(config::IConfigurationView* mainConfiguration, const char* viewName)
{
    m_mainConfiguration = mainConfiguration;
    m_viewName = viewName ? viewName : "";
}

bool VortelClientProperties::CreateClientPropertiesView(const char* path)
{
    if (m_clientConfiguration)
        return false;
    if (!path || !*path)
        return false;
    std::error_code error;
    if (!fs::is_regular_file(path, error) || plat::_access(path, 4) != 0) {
        QEL_FRAMEWORK_LOG(
            400, "[VortelClientProperties::CreateClientPropertiesView] Error: file %s not found or not readable", path);
        return false;
    }
    try {
        m_clientConfiguration.reset(config::Configurator::CreateConfigurationFromFile(path, 1, factory_stategy_enum(0), true));
    } catch (const IException&) {
        m_clientConfiguration.reset();
    }
    if (!m_clientConfiguration)
        return false;
    ViewPtr named = m_viewName.empty() ? nullptr : Sub(m_clientConfiguration.get(), m_viewName);
    const config::IConfigurationView* view = m_viewName.empty() ? m_clientConfiguration.get() : named.get();
    if (view && view->KeyCount() != 0) {
        m_tempRoot = Read(view, kTempRootKey, "");
        m_fontsDirectory = Read(view, kFontsDirectoryKey, "");
    }
    if (m_tempRoot.empty() && m_fontsDirectory.empty()) {
        QEL_FRAMEWORK_LOG(
            400, "[VortelClientProperties::CreateClientPropertiesView] Warning: the file %s contains no valid information", path);
        m_clientConfiguration.reset();
        return false;
    }
    if (!m_tempRoot.empty() && !EnsureWritableDirectory(m_tempRoot))
        QEL_FRAMEWORK_LOG(400, "[VortelClientProperties::CreateClientPropertiesView] Error: temp root directory is not writeable %s",
            m_tempRoot.c_str());
    if (!m_fontsDirectory.empty() && !IsReadableDirectory(m_fontsDirectory))
        QEL_FRAMEWORK_LOG(400,
            "[VortelClientProperties::CreateClientPropertiesView] Error: fonts directory is not found or not readable %s",
            m_fontsDirectory.c_str());
    return true;
}

config::IConfigurationView* VortelClientProperties::GetView() const
{
    config::IConfigurationView* source = m_clientConfiguration ? m_clientConfiguration.get() : m_mainConfiguration;
    if (!source || m_viewName.empty())
        return source ? (source->duplicate(), source) : nullptr;
    return source->CreateView(m_viewName.c_str());
}

bool EnsureWritableDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    fs::create_directories(path, error);
    return fs::is_directory(path, error) && plat::_access(path.c_str(), 2) == 0;
}

bool IsReadableDirectory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error) && plat::_access(path.c_str(), 4) == 0;
}

FacadeConfig::FacadeConfig(const config::IConfigurationView* facadeView, const std::string& facadeName)
    : name(facadeName)
{
    if (!facadeView) {
        const std::string text = "Bad Facade " + facadeName + "creation";
        QEL_FRAMEWORK_LOG(100, "%s", text.c_str());
        throw SystemException(text.c_str());
    }
    enabled = Read(facadeView, "enabled", "") == "yes";
    bitmapRendererPath = Read(facadeView, "bitmaprenderer", "");
    const ViewPtr pdlView = Sub(facadeView, "supportedpdls");
    PdlVisitor visitor(supportedPdls, pdlView.get());
    facadeView->EnumKeys("supportedpdls", visitor, nullptr);
}

FacadeConfigList::FacadeConfigList(const config::IConfigurationView* engineView)
{
    if (!engineView)
        throw SystemException("Bad FacadeConfigList configuration");
    const ViewPtr facadesView = Sub(engineView, "facades");
    FacadeVisitor visitor(*this, facadesView.get());
    engineView->EnumKeys("facades", visitor, nullptr);
}

PdlConfig::PdlConfig(const config::IConfigurationView* pdlView)
{
    if (!pdlView) {
        QEL_FRAMEWORK_LOG(400, "Bad PDL creation: no keys");
        throw SystemException("Bad PDL creation: no keys");
    }
    try {
        name = Read(pdlView, "name", nullptr);
        ripProviderName = Read(pdlView, "ripprovider", nullptr);
    } catch (const INotFoundException& error) {
        const std::string text = std::string("Bad PDL creation: ") + error.Message();
        QEL_FRAMEWORK_LOG(400, "%s", text.c_str());
        throw SystemException(text.c_str());
    }
}

RipProvider::RipProvider(const config::IConfigurationView* providerView, const std::string& providerName,
    const config::IConfigurationView* clientView, const std::string& folder)
    : m_name(providerName), m_clientView(clientView)
{
    if (!providerView) {
        QEL_FRAMEWORK_LOG(400, "Bad config reference passed to rip provider");
        throw SystemException("Bad config value");
    }
    try {
        m_libraryPath = Read(providerView, "path", nullptr);
    } catch (const INotFoundException& error) {
        QEL_FRAMEWORK_LOG(400, "Bad rip provider configuration: clsid is missing");
        const std::string text = std::string("[Provider::Configure] Quorb::NotFoundException: ") + error.Message();
        throw SystemException(text.c_str());
    }
    // A relative library path names a file beside the configuration, never one of a search path.
    m_libraryPath = BesideConfiguration(m_libraryPath, folder);
    m_configPath = Read(providerView, "configpath", "");
}

FacadeConfigList VortelConfiguration::ReadFacades(const config::IConfigurationView* engineView)
{
    if (!engineView) {
        QEL_FRAMEWORK_LOG(400, "VortelConfiguration creation failed");
        throw SystemException("VortelConfiguration creation failed");
    }
    return FacadeConfigList(engineView);
}

VortelConfiguration::VortelConfiguration(const config::IConfigurationView* engineView,
    const config::IConfigurationView* clientView, const std::string& folder)
    : facades(ReadFacades(engineView))
{
    decisionEngineConfigPath = Read(engineView, "rde.config", "");
    for (const FacadeConfig& facade : facades) {
        if (!facade.enabled)
            continue;
        if (!facade.bitmapRendererPath.empty())
            bitmapRendererPath = facade.bitmapRendererPath;
        for (const std::string& pdl : facade.supportedPdls) {
            const ViewPtr pdlView = SubWithKeys(engineView, "pdls." + pdl);
            auto entry = std::make_unique<PdlConfig>(pdlView.get());
            const ViewPtr providerView = SubWithKeys(engineView, "ripproviders." + entry->ripProviderName);
            auto provider = std::make_unique<RipProvider>(providerView.get(), entry->ripProviderName, clientView, folder);
            entry->provider = provider.get();
            ripProviders.push_back(std::move(provider));
            pdls.push_back(std::move(entry));
        }
    }
    // Like the providers, the renderer library and the decision resources are looked for beside
    // the configuration, never on a search path.
    bitmapRendererPath = BesideConfiguration(bitmapRendererPath, folder);
    decisionEngineConfigPath = BesideConfiguration(decisionEngineConfigPath, folder);
}

} // namespace quorb::vortel
