/*
 * Declares a class that answers the public interface with facade getters, while Configure and the
 * private ConfigureSteps share the same two path parameters. The facade factories are raw pointers
 * that start null, whereas the decision engine, the renderer library and the configuration are
 * held by unique_ptr and end with the object. Classes it uses by pointer are forward-declared, so
 * includers do not pull in their headers.
 */
#pragma once
// The engine's one object behind the export Vortel: configured once per loaded library, owner
// of the router, the provider loader, the configuration and the facades.
#include <memory>
#include <string>

#include "Configuration.h"
#include "Router.h"
#include "vortel/IVortel.h"

namespace quorb {
class IException;
}

namespace quorb::system {
class SharedLibrary;
}

namespace quorb::rde {
class RenderingDecisionEngine;
}

namespace quorb::vortel {

namespace tessel {
class TesselDocFactory;
}
namespace enamel {
class EnamelFactory;
}
namespace porcelain {
class PorcelainDocFactory;
}
namespace marble {
class MarbleDocFactory;
}

class VortelCORE : public extends<IVortel> {
public:
    VortelCORE();
    // The unique_ptr members point to types that are incomplete here, so the body has to stay in a
    // source file that includes their headers; defaulting it in this header would not compile for
    // includers.
    ~VortelCORE() override;
    VortelCORE(const VortelCORE&) = delete;
    VortelCORE& operator=(const VortelCORE&) = delete;

    int PipeLog(const logging::ILogger* logger) override;
    ITessel* Tessel() override;
    IObject* Halcyne() override;
    IPorcelain* Porcelain() override;
    IEnamel* Enamel() override;
    IMarble* Marble() override;
    IObject* Tremaluxe() override;

    bool Configure(const char* configPath, const char* clientPropertiesPath);
    bool FacadeEnabled(const std::string& name) const;
    // The library's CreateBitmapRenderer, or null.
    void* LoadBitmapRendererFactory(const std::string& path);
    static void ReportFacadeNotConfigured(const char* name);
    static int OnUnrecoverableError(const IException& error);

private:
    bool ConfigureSteps(const char* configPath, const char* clientPropertiesPath);
    void RegisterUnrecoverableErrorHandler();

    PDLRouter m_router;
    VortelLoader m_loader;
    tessel::TesselDocFactory* m_tessel { nullptr };
    enamel::EnamelFactory* m_enamel { nullptr };
    porcelain::PorcelainDocFactory* m_porcelain { nullptr };
    marble::MarbleDocFactory* m_marble { nullptr };
    std::unique_ptr<rde::RenderingDecisionEngine> m_decisionEngine;
    std::unique_ptr<system::SharedLibrary> m_bitmapRenderer;
    std::unique_ptr<VortelConfiguration> m_configuration;
    VortelClientProperties m_clientProperties;
    // Members are destroyed in reverse order of declaration, so both views go before
    // m_configuration above them.
    ViewPtr m_mainConfiguration;
    ViewPtr m_clientView;
    bool m_handlerRegistered { false };
};

} // namespace quorb::vortel
