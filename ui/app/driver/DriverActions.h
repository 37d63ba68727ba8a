#pragma once
// The small actions of the driver dialog: the page-setup button, the buttons and links that
// open a secondary window, the soft-proof button, and the menu buttons. Each logs "Executing
// event" (the menu button "Launching menu request action") with its class as the source, and
// returns 0. OK and Cancel are the view's (`view/DialogActions.h`).
#include <string>

#include "toolkit/components/Widget.h"

class DriverPresenter;
class MorvuiPresenter;

class PageSetupCallback final : public qelan::ItemsActionCallback {
public:
    explicit PageSetupCallback(DriverPresenter* presenter) : m_presenter(presenter) {}
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    DriverPresenter* m_presenter { nullptr };
};

// Kind 0 print area, 1 custom page sizes, 2 custom page sizes from the page-setup list,
// 3 legend position.
class OpenSecWindowCallback final : public qelan::ItemsActionCallback {
public:
    OpenSecWindowCallback(int kind, DriverPresenter* presenter) : m_kind(kind), m_presenter(presenter) {}
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    int m_kind { 0 };
    DriverPresenter* m_presenter { nullptr };
};

class SoftProofModeCallback final : public qelan::ItemsActionCallback {
public:
    SoftProofModeCallback(DriverPresenter* presenter, std::wstring settingName)
        : m_presenter(presenter), m_settingName(std::move(settingName))
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    DriverPresenter* m_presenter { nullptr };
    std::wstring m_settingName;
};

// Kind 0 options menu (the driver presenter only), 1 help menu, 2 user authentication; the
// secondary presenter is served before the primary one.
class MenuCallback final : public qelan::ItemsActionCallback {
public:
    MenuCallback(MorvuiPresenter* primary, MorvuiPresenter* secondary, int kind)
        : m_primary(primary), m_secondary(secondary), m_kind(kind)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;
    MorvuiPresenter* GetPrimary() const { return m_primary; }
    MorvuiPresenter* GetSecondary() const { return m_secondary; }
    int GetKind() const { return m_kind; }

private:
    MorvuiPresenter* m_primary { nullptr };
    MorvuiPresenter* m_secondary { nullptr };
    int m_kind { 0 };
};
