#pragma once
// What the printer information pane of the main dialogs shows: a status text and four icon keys
// (ink, roll, printer state, connection security) computed from the printer configuration as
// it stood when the dialog opened, and the pane's two links (the printer's web page, the ink
// details window).
#include <cstdint>
#include <map>
#include <string>

#include "plat/mfc/AfxWnd.h"
#include "toolkit/components/Widget.h"

class Model;
class MorvuiDialog;
class MorvuiPresenter;
class ResourceManager;

namespace vexa {
class IPrinterConfig;
} // namespace vexa

// Condition level -> condition code, in level order.
using PrinterConditions = std::multimap<std::int32_t, std::int32_t>;

// Condition code -> text key of the detail shown under the status of a printer that needs
// attention; a code without an entry shows no detail.
extern const std::map<std::int32_t, std::wstring> ConditionTextKeys;
// Printer state (1 attention, 2 ready, 3 inactive) -> key of the state icon.
extern const std::map<std::int32_t, std::wstring> StateIconKeys;

class PrinterInfoPaneContentStrategy {
public:
    PrinterInfoPaneContentStrategy(std::wstring hostName, int printerState)
        : m_hostName(std::move(hostName)), m_printerState(printerState)
    {
    }
    virtual ~PrinterInfoPaneContentStrategy() = default;
    virtual std::wstring GetStatusText(const PrinterConditions& conditions, ResourceManager& resources) = 0;
    virtual std::wstring GetTonerIcon(const PrinterConditions&, ResourceManager&) { return {}; }
    virtual std::wstring GetRollIcon(vexa::IPrinterConfig&, ResourceManager&) { return {}; }
    virtual std::wstring GetStateIcon(ResourceManager&) { return {}; }
    virtual std::wstring GetSecurityIcon(vexa::IPrinterConfig&) { return {}; }

    const std::wstring& GetHostName() const { return m_hostName; }
    int GetPrinterState() const { return m_printerState; }

protected:
    // The host, ": ", the status; then two line breaks and the detail when there is one.
    std::wstring ComposeStatusText(const std::wstring& status, const std::wstring& detail) const;

    std::wstring m_hostName;
    int m_printerState { 0 };
};

class NoHostnameStrategy final : public PrinterInfoPaneContentStrategy {
public:
    using PrinterInfoPaneContentStrategy::PrinterInfoPaneContentStrategy;
    std::wstring GetStatusText(const PrinterConditions& conditions, ResourceManager& resources) override;
};

// Names why there is no state: nobody answered, or the printer's answer could not be read
// (exchange failure 2 of the printer status).
class PrinterStatusNotAvailableStrategy final : public PrinterInfoPaneContentStrategy {
public:
    PrinterStatusNotAvailableStrategy(std::wstring hostName, int printerState, int exchangeFailure = 0)
        : PrinterInfoPaneContentStrategy(std::move(hostName), printerState), m_exchangeFailure(exchangeFailure)
    {
    }
    std::wstring GetStatusText(const PrinterConditions& conditions, ResourceManager& resources) override;

private:
    int m_exchangeFailure { 0 };
};

class PrinterStatusAvailableStrategy final : public PrinterInfoPaneContentStrategy {
public:
    using PrinterInfoPaneContentStrategy::PrinterInfoPaneContentStrategy;
    std::wstring GetStatusText(const PrinterConditions& conditions, ResourceManager& resources) override;
    std::wstring GetTonerIcon(const PrinterConditions& conditions, ResourceManager& resources) override;
    std::wstring GetRollIcon(vexa::IPrinterConfig& config, ResourceManager& resources) override;
    std::wstring GetStateIcon(ResourceManager& resources) override;
    std::wstring GetSecurityIcon(vexa::IPrinterConfig& config) override;
};

// No host name: NoHostnameStrategy; a reported state: PrinterStatusAvailableStrategy; else
// PrinterStatusNotAvailableStrategy, which names the exchange failure. The caller owns the result.
PrinterInfoPaneContentStrategy* CreatePrinterInfoPaneContentStrategy(
    const std::wstring& hostName, int printerState, int exchangeFailure = 0);
void DestroyPrinterInfoPaneContentStrategy(PrinterInfoPaneContentStrategy* strategy);

// The five texts of the pane, in the order status text, ink icon, roll icon, state icon,
// security icon; all empty without a printer configuration.
struct PrinterInfoTexts {
    std::wstring status, toner, roll, state, security;
};
PrinterInfoTexts ComputePrinterInfoTexts(vexa::IPrinterConfig* config, ResourceManager& resources);

// The host name of the printer's dynamic device configuration; empty when none is known.
std::wstring PrinterHostName(vexa::IPrinterConfig* config);

// The printer's web page. Opens the given address when the printer offers its folder link, else
// "http://" and the host name; nothing without a host name.
class PrinterInfoCallback final : public qelan::ItemsActionCallback {
public:
    PrinterInfoCallback(Model* model, MorvuiPresenter* presenter, std::wstring address)
        : m_model(model), m_presenter(presenter), m_address(std::move(address))
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;
    void SetHostName(std::wstring host) { m_hostName = std::move(host); }

private:
    Model* m_model { nullptr };
    MorvuiPresenter* m_presenter { nullptr };
    std::wstring m_address;
    std::wstring m_hostName;
};

// The ink details window, for printers spoken to through the web-service back channel.
class PrinterInkInfoCallback final : public qelan::ItemsActionCallback {
public:
    PrinterInkInfoCallback(Model* model, MorvuiPresenter* presenter, MorvuiDialog* dialog)
        : m_model(model), m_presenter(presenter), m_dialog(dialog)
    {
    }
    ~PrinterInkInfoCallback() override { m_menu.DestroyMenu(); }
    PrinterInkInfoCallback(const PrinterInkInfoCallback&) = delete;
    PrinterInkInfoCallback& operator=(const PrinterInkInfoCallback&) = delete;
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;
    // The callback's menu: a menu put in it is destroyed with the callback.
    plat::mfc::CMenu& Menu() { return m_menu; }

private:
    Model* m_model { nullptr };
    MorvuiPresenter* m_presenter { nullptr };
    plat::mfc::CMenu m_menu;
    MorvuiDialog* m_dialog { nullptr };
};

// The accounting entry of the information area: the accounting window of the presenter.
class AccountingCallback final : public qelan::ItemsActionCallback {
public:
    explicit AccountingCallback(MorvuiPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    MorvuiPresenter* m_presenter { nullptr };
};
