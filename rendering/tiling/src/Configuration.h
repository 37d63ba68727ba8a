#pragma once
// The engine's configuration: the client properties, the facades, the PDLs and the RIP
// provider entries read from the main configuration file.
#include <memory>
#include <string>
#include <vector>

#include "dadiz/Rip.h"
#include "quorb/config/ConfigurationView.h"

namespace quorb::system {
class SharedLibrary;
}

namespace quorb::vortel {

// Views are object-model objects given up with release.
struct ViewRelease {
    void operator()(config::IConfigurationView* view) const
    {
        if (view)
            view->release();
    }
};
using ViewPtr = std::unique_ptr<config::IConfigurationView, ViewRelease>;

class VortelClientProperties {
public:
    // The main configuration stays the caller's.
    void Attach(config::IConfigurationView* mainConfiguration, const char* viewName);
    bool CreateClientPropertiesView(const char* path);
    // The view RIP providers receive (owned by the caller), or null.
    config::IConfigurationView* GetView() const;

private:
    std::string m_tempRoot;
    std::string m_fontsDirectory;
    std::string m_viewName;
    ViewPtr m_clientConfiguration;
    config::IConfigurationView* m_mainConfiguration { nullptr };
};

bool EnsureWritableDirectory(const std::string& path);
bool IsReadableDirectory(const std::string& path);

struct FacadeConfig {
    FacadeConfig(const config::IConfigurationView* facadeView, const std::string& name);
    bool enabled { false };
    std::string name;
    std::string bitmapRendererPath;
    std::vector<std::string> supportedPdls;
};

struct FacadeConfigList : std::vector<FacadeConfig> {
    explicit FacadeConfigList(const config::IConfigurationView* engineView);
};

namespace configuration {
class Container;
}

class RipProvider {
public:
    // `folder` resolves a relative library path (the configuration file's folder).
    RipProvider(const config::IConfigurationView* providerView, const std::string& name,
        const config::IConfigurationView* clientView, const std::string& folder);
    ~RipProvider();
    RipProvider(const RipProvider&) = delete;
    RipProvider& operator=(const RipProvider&) = delete;

    void Load();
    dadiz::IRipProvider* GetRipProvider();
    const std::string& Name() const { return m_name; }
    const std::string& LibraryPath() const { return m_libraryPath; }

private:
    std::string m_name;
    std::string m_libraryPath;
    std::string m_configPath;
    configuration::Container* m_container { nullptr };
    dadiz::IRipProvider* m_provider { nullptr };
    const config::IConfigurationView* m_clientView;
};

struct PdlConfig {
    explicit PdlConfig(const config::IConfigurationView* pdlView);
    std::string name;
    std::string ripProviderName;
    RipProvider* provider { nullptr };
};

class VortelConfiguration {
public:
    // engineView: the main configuration's view of "vortel.config"; folder: the main file's.
    VortelConfiguration(const config::IConfigurationView* engineView, const config::IConfigurationView* clientView,
        const std::string& folder);

    FacadeConfigList facades;
    std::vector<std::unique_ptr<RipProvider>> ripProviders;
    std::vector<std::unique_ptr<PdlConfig>> pdls;
    std::string bitmapRendererPath;
    std::string decisionEngineConfigPath;

private:
    static FacadeConfigList ReadFacades(const config::IConfigurationView* engineView);
};

} // namespace quorb::vortel
