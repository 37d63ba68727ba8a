#pragma once
// The windows that the presenters, menus and the driver dialog of this library open whose
// folders lie in libraries above it (accounting/, devicewin/, lengthwin/, stampwin/). Each folder
// sets its openers when its windows are registered (`RegisterAccountingWindows` and the like,
// called by the gateway once per process); an opener not set is null, and the caller logs that
// its window is not available.
#include <atomic>
#include <map>
#include <string>

#include "toolkit/components/Widget.h"

class Model;
class MorvuiPresenter;
class ResourceManager;
namespace vexa {
class IAccountingConfig;
class IPrinterConfig;
} // namespace vexa

class WindowOpeners {
public:
    // The accounting window of the presenter's job, committed on OK (0) and reverted on Cancel
    // (1); the window's result.
    using Accounting = int (*)(vexa::IAccountingConfig* config, bool jobMode, const std::wstring& title, int language,
        MorvuiPresenter* presenter, qelan::IDialog* parent);
    // The print-password window; its result (0: the digest was stored).
    using PasswordPrint = int (*)(vexa::IPrinterConfig* config, const std::wstring& title, qelan::IDialog* parent);
    // The switch-user window, run and applied.
    using UserAuthentication = void (*)(
        ResourceManager* resources, Model* model, MorvuiPresenter* presenter, const qelan::ActionEvent* anchor);
    // The help menu's support window with one action per link.
    using Support = void (*)(ResourceManager* resources, qelan::ItemsActionCallback* driverSupportLink,
        qelan::ItemsActionCallback* printerSupportLink, const qelan::ActionEvent& anchor);
    // The driver dialog's legend-position window.
    using LegendPosition = void (*)(MorvuiPresenter* presenter, Model* model, const std::wstring& title, int value,
        const qelan::ActionEvent& anchor, int language);

    // The process's openers.
    static WindowOpeners& Instance();

    std::atomic<Accounting> accounting { nullptr };
    std::atomic<PasswordPrint> passwordPrint { nullptr };
    std::atomic<UserAuthentication> userAuthentication { nullptr };
    std::atomic<Support> support { nullptr };
    std::atomic<LegendPosition> legendPosition { nullptr };
};
