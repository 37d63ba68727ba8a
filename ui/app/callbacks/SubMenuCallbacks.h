#pragma once
// The callback of the main dialog's help menu list, which acts on the id of the chosen item, and
// the item ids of the help and options menus (the driver dialog's options menu:
// driver/OptionsSubMenu.h).
#include "toolkit/components/Widget.h"

#include <initializer_list>
#include <utility>

class Model;
class MorvuiDialog;

// Item ids of the help menu.
inline constexpr int kHelpMenuOnlineHelp = 8320;
inline constexpr int kHelpMenuSupport = 8321;
inline constexpr int kHelpMenuAbout = 8322;
inline constexpr int kHelpMenuVideos = 8323;
// Item ids of the options menu.
inline constexpr int kOptionsMenuRegionalSettings = 8310;
inline constexpr int kOptionsMenuAdvancedOptions = 8311;
inline constexpr int kOptionsMenuTemplate = 8312;
inline constexpr int kOptionsMenuCustomPageSize = 8313;

// The items of a menu list: each id with the text of its key, the value list [0] and the usual
// flags; a missing text leaves the item's text empty.
class ResourceManager;
qelan::ItemList BuildMenuItems(ResourceManager* resources,
                               std::initializer_list<std::pair<int, const wchar_t*>> idsAndKeys);

class MorvuiHelpSubMenuCallback : public qelan::ItemsChangedCallback {
public:
    MorvuiHelpSubMenuCallback(Model* model, MorvuiDialog* dialog, const qelan::ItemList& items,
                              const qelan::ActionEvent& anchor);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;
    void SetAnchor(const qelan::ActionEvent& anchor) { m_anchor = anchor; }
    const qelan::ActionEvent& GetAnchor() const { return m_anchor; }

    // The About dialog's version line and content in the model's language.
    static std::wstring AboutVersion();
    static std::wstring AboutContent(int language);

private:
    void ShowAbout();

    Model* m_model { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    qelan::ActionEvent m_anchor;
};
