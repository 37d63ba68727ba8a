#pragma once
// The custom page sizes window: a settings dialog whose content is one custom page sizes pane
// (index 11, layout code 11) over the button bar. Enter and Escape do nothing in it; F1 still
// asks for help.
#include "toolkit/components/Panes.h"
#include "toolkit/windows/SettingsDialog.h"

#include <string>

namespace qelan {

// The pane of the custom page sizes window: its background draws the label column.
class CustomPageSizesPaneComponent : public PaneComponent {
public:
    static constexpr int kPaneId = 16;
    static constexpr int kLayoutCode = 11;

    CustomPageSizesPaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, IDialog* dialog);
    void CreatePaneControl(plat::HWND parentWindow, const RECT& area) override;

protected:
    // Each header sits 200 (scaled) right of the previous one's left edge, the first 200 right of
    // the pane's left: over the size list, not over the entry fields.
    void PlaceHeaders(const RECT& rect) override;
};

class CustomPageSizesSecondaryDialog : public SettingsDialog {
public:
    // OK (index 0, position 94) and Cancel (index 1, position 95).
    CustomPageSizesSecondaryDialog(int iconId, const std::wstring& title, const std::wstring& okText,
                                   const std::wstring& cancelText, ItemsActionCallback* okCallback,
                                   ItemsActionCallback* cancelCallback, plat::mfc::CWnd* parent);
    // One button in the Cancel role (position 95, control id IDCANCEL).
    CustomPageSizesSecondaryDialog(int iconId, const std::wstring& title, const std::wstring& buttonText,
                                   ItemsActionCallback* buttonCallback, plat::mfc::CWnd* parent);

    void PopulateContent() override;
    bool ExchangeFramePainting(bool on) override;
    // 6 the button bar, 11 the content pane, anything else null.
    IPane* GetPane(int position) override;
    bool PreTranslateMessage(plat::MSG* message) override;

    // The window factory's destroy function deletes through here.
    void DeleteThis() { delete this; }

private:
    void BuildContent();
    void SetButtonText(int index, const std::wstring& text);
};

// The Restore request of a three-button settings dialog as a callback object: its execution
// runs the dialog's alternate OK request (the dialog's Restore callback may veto; otherwise the
// dialog ends with IDOK).
class DialogRestoreCallback : public ItemsActionCallback {
public:
    explicit DialogRestoreCallback(SettingsDialog3b* dialog) : m_dialog(dialog) { }
    int Execute(IStatefulWidget<ItemList>* source, ActionEvent* event) override;

private:
    SettingsDialog3b* m_dialog;
};

// The window factories of the custom page sizes window (the parent may be null); null when the
// window cannot be made. DestroyCustomPageSizesSecondaryDialog accepts null.
ISettingsDialog* CreateCustomPageSizesSecondaryDialog(int iconId, const std::wstring& title, const std::wstring& okText,
                                                      const std::wstring& cancelText, ItemsActionCallback* okCallback,
                                                      ItemsActionCallback* cancelCallback, IDialog* parent);
ISettingsDialog* CreateCustomPageSizesSecondaryDialog(int iconId, const std::wstring& title,
                                                      const std::wstring& buttonText,
                                                      ItemsActionCallback* buttonCallback, IDialog* parent);
void DestroyCustomPageSizesSecondaryDialog(ISettingsDialog* dialog);

} // namespace qelan
