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

// What the print-area window shows: the value texts and the values of the print area, the
// margins and the preserved content.
struct PrintAreaRequest {
    std::wstring title;
    std::map<int, std::wstring> printAreas;
    int printArea { 0 };
    std::map<int, std::wstring> margins;
    int margin { 0 };
    std::map<int, std::wstring> preserveContents;
    int preserveContent { 0 };
    int topMargin { 0 };
    int language { 0 };
    bool printAreaEnabled { false };
};

// How the print-area window ended (0 OK, 1 Cancel, 2 without a dialog) and what was chosen (-1:
// nothing).
struct PrintAreaChoice {
    int result { 2 };
    int printArea { -1 };
    int margins { -1 };
    int preserveContent { -1 };
};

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
    // The print-area window, placed at `anchor`; the window is gone when it returns.
    using PrintArea = PrintAreaChoice (*)(PrintAreaRequest request, const qelan::ActionEvent& anchor);

    // The process's openers.
    static WindowOpeners& Instance();

    std::atomic<Accounting> accounting { nullptr };
    std::atomic<PasswordPrint> passwordPrint { nullptr };
    std::atomic<UserAuthentication> userAuthentication { nullptr };
    std::atomic<Support> support { nullptr };
    std::atomic<LegendPosition> legendPosition { nullptr };
    std::atomic<PrintArea> printArea { nullptr };
};
