#pragma once
// The "Editable Settings" dialog over the Config tree (template 1019 of the
// library's pack).
#include "dsui/ConfigTree.h"
#include "plat/mfc/AfxDialog.h"

namespace EditableDeviceSettings {

class Dialog : public plat::mfc::CDialogEx {
public:
  explicit Dialog(dsui::ConfigTree &tree, plat::mfc::CWnd *parent = nullptr);
  bool OnInitDialog() override;

private:
  dsui::ConfigTree &m_tree;
};

} // namespace EditableDeviceSettings
