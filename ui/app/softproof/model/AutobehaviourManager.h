#pragma once
// The soft proof's binding to the layout decision library (qelkpx2ab beside the UI library):
// the module object of its GetClass export decides a page's layout and warnings. Log texts call
// the layout decision component IXOR.
#include <cstdint>

namespace ab {
class IABModule;
}
namespace vexa {
class IPageSettings;
class IPrinterConfig;
} // namespace vexa

// The page warning kinds, in priority order (the lowest kind wins), and no warning.
enum ProofWarningKind : std::int32_t {
    kWarningEmptyPage = 0,
    kWarningClipped = 1,
    kWarningScaleOutOfRange = 2,
    kWarningMediaRequestType = 3,
    kWarningMediaRequestSize = 4,
    kWarningLegendNotOnTop = 5,
    kWarningNone = 6,
};

// The bit a kind has in the page's warning set; 0 for kWarningNone and any other value.
unsigned ProofWarningBit(std::int32_t kind);

class AutobehaviourManager {
public:
    // Loads the layout decision library (the folder of the UI library, the file name of the
    // layout decision module) and takes its module object. Logs "Cannot launch IXOR" and throws
    // MorvuiException "Cannot initialize IXOR" when no object is obtained.
    AutobehaviourManager();
    // Releases the module and frees the library.
    ~AutobehaviourManager();
    AutobehaviourManager(const AutobehaviourManager&) = delete;
    AutobehaviourManager& operator=(const AutobehaviourManager&) = delete;

    // Hands the module the printer configuration on the first run only, runs the layout decision
    // on the page (which writes its warnings into it) and returns the page's warning kind.
    // The module's exceptions pass unchanged.
    std::int32_t Run(vexa::IPageSettings* page, vexa::IPrinterConfig* printerConfig);
    std::int32_t Evaluate(vexa::IPageSettings* page, vexa::IPrinterConfig* printerConfig)
    {
        return Run(page, printerConfig);
    }
    // Releases the module (its own release) and frees the library; a second call does nothing.
    // Never throws.
    void Release() noexcept;

    bool IsLoaded() const { return m_module != nullptr; }

private:
    ab::IABModule* m_module { nullptr };
    bool m_printerConfigSet { false };
};
