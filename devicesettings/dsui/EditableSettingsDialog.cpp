#include "dsui/EditableSettingsDialog.h"

#include <boost/property_tree/ptree.hpp>

#include "dsui/HostNameConnection.h"

namespace EditableDeviceSettings {

Dialog::Dialog(dsui::ConfigTree &tree, plat::mfc::CWnd *parent) : m_tree(tree) {
  InitModalIndirect(dsui::LibraryDialogTemplate(1019), parent);
}

bool Dialog::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // Caption and buttons; the first missing node ends this step.
  try {
    SetWindowText(m_tree.get<std::wstring>(L"Config.title"));
    for (const auto &[key, button] : m_tree.get_child(L"Config.Buttons")) {
      (void)key;
      const std::wstring id = button.get<std::wstring>(L"<xmlattr>.id");
      const int control = id == L"BTN_OK" ? 1 : id == L"BTN_CANCEL" ? 2 : 0;
      if (control)
        GetDlgItem(control)->SetWindowText(button.get<std::wstring>(L"name"));
    }
  } catch (const std::exception &) {
  }
  return true;
}

} // namespace EditableDeviceSettings
