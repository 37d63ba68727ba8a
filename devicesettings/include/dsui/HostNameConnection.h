#pragma once
// The host-name dialog of the device-settings page and the connection it leads
// to.
#include <memory>
#include <string>

#include "dsui/Bindings.h"
#include "plat/mfc/AfxControls.h"
#include "plat/mfc/AfxDialog.h"

namespace kvr {
class ITextManager;
}

namespace dsui {

// This library, whose resources are the pack beside it.
plat::HINSTANCE LibraryModule();
// A dialog template of this library's resource pack; null when the pack does
// not hold a well-formed one.
const plat::DialogTemplate* LibraryDialogTemplate(int id);
// Places a dialog of this library (made without a parent, not shown yet) where a person looks:
// centred on the window it opens from (the active one), else on the work area, inside the work
// area.
void CentreOnOpener(plat::HWND dialog);

class CConnectDialog : public plat::mfc::CDialogEx {
public:
    CConnectDialog(std::wstring caption, std::wstring prompt, std::wstring hint, std::wstring label,
        std::wstring hostName, plat::mfc::CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    // The edit field's text as the user left it when the dialog ended with OK.
    const std::wstring& hostName() const { return m_hostName; }

private:
    std::wstring m_caption;
    plat::mfc::CStatic m_icon;
    std::wstring m_prompt;
    std::wstring m_hint;
    std::wstring m_label;
    std::wstring m_hostName;
};

// One run of the host-name dialog: on OK the printer configuration is connected
// with the entered host (or switched to the driver's data for an empty one); a
// problem reported by the printer status is shown as a translated warning.
class HostNameConnection {
public:
    HostNameConnection(plat::HANDLE printer, std::wstring hostName, kvr::ITextManager& texts);
    // Shows the dialog and connects on OK.
    void Run();

    // Null until the user confirmed the dialog.
    DataModelBinding* binding() { return m_binding.get(); }
    int errorCode() const { return m_errorCode; }

private:
    plat::HANDLE m_printer;
    std::unique_ptr<DataModelBinding> m_binding;
    kvr::ITextManager& m_texts;
    std::wstring m_hostName;
    int m_errorCode { 0 };
};

// The warning box of an error code in the language, with the two texts for its
// placeholders.
void ShowErrorWarning(
    int errorCode, int language, const std::wstring& first, const std::wstring& second, plat::HWND owner = nullptr);

} // namespace dsui
