#pragma once
// The frame of every setting window: a stacked settings dialog with the help and close caption
// buttons, OK and Cancel (or one Close) in its footer, its controls appended one below the
// other, and a table from control id to widget so that presenters address controls by id.
// Without a window (the toolkit refused it) every operation does nothing and ShowModal
// answers 2.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/ComboComponents.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/ImageDialogComponent.h"
#include "toolkit/components/InkDetails.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/windows/SettingsDialog.h"
#include "windows/DiscreteChoice.h"

class ResourceManager;

class SettingWindowHelper {
public:
    // The ids the frame hands out for margins added without one.
    static constexpr int kFirstOwnId = 9990;

    // One picture button of a table of buttons.
    struct TableButton {
        int id { 0 };
        std::uint16_t row { 0 };
        std::uint16_t column { 0 };
        qelan::Item item;
        qelan::ItemsActionCallback* callback { nullptr };
        bool visible { true };
    };

    // One button of a toolbar.
    struct ToolbarButton {
        qelan::Item item;
        qelan::ItemsActionCallback* callback { nullptr };
        std::wstring name;
    };

    // `anchor` places the window at the control that opened it (its dialog becomes the owner).
    // With `showIcon` the window shows the header icon `iconId`. `closeOnly` gives one Close
    // button instead of OK and Cancel. An empty `okText` shows the text of "text.general.ok";
    // `okAction` and `cancelAction` (kept by the window, may be null) replace the standard OK and
    // Cancel actions; the Cancel action also answers the close button.
    SettingWindowHelper(int language, const std::wstring& helpTopic, const std::wstring& title,
        const qelan::ActionEvent& anchor, int iconId, bool showIcon, bool closeOnly, const std::wstring& okText,
        qelan::ItemsActionCallback* okAction, qelan::ItemsActionCallback* cancelAction = nullptr);
    ~SettingWindowHelper();
    SettingWindowHelper(const SettingWindowHelper&) = delete;
    SettingWindowHelper& operator=(const SettingWindowHelper&) = delete;

    // 0 OK, 1 Cancel or closed, 2 any other end or no window.
    int ShowModal();
    void Relayout();
    // OK is offered only while the input is valid.
    void EnableOkButton(bool enabled);
    qelan::IWidget* GetControl(int id) const;
    qelan::ISettingsDialog* GetWindow() const { return m_window; }
    int GetLanguage() const { return m_language; }

    // Rows; an id of 0 for a margin takes the next free id of the frame.
    void AddSmallMargin(int id);
    void AddMargin(int id);
    void AddHeader(int id, const std::wstring& text);
    // A text row registered under the id, so that it can be shown and hidden.
    void AddLabel(int id, const std::wstring& text);
    void AddGroupHeader(int id, const std::wstring& caption);
    void AddImage(int id, std::uint16_t imageId);
    void AddButton(int id, qelan::ItemsActionCallback* callback, const std::wstring& text);
    qelan::ICheckBoxDialogComponent* AddCheckBox(int id, const std::wstring& label,
                                                 qelan::ItemsChangedCallback* callback,
                                                 const std::vector<DiscreteChoice*>& choices,
                                                 const DiscreteChoice* checkedChoice, bool centreLabel);
    void AddCheckBoxWithIllustration(int id, const std::wstring& label, qelan::ItemsChangedCallback* callback,
                                     const qelan::ItemList& items);
    void AddComboBox(const std::vector<DiscreteChoice*>& choices, int id, qelan::ItemsChangedCallback* callback,
                     const qelan::Item* selectedItem, const std::wstring& label, bool enabled);
    qelan::IRadioButtonDialogComponent* AddRadioButtons(int id, const std::wstring& label,
                                                        qelan::ItemsChangedCallback* callback,
                                                        const std::vector<DiscreteChoice*>& choices,
                                                        const DiscreteChoice* selectedChoice, bool centreLabel);
    qelan::IEditBoxDialogComponent* AddEditBox(int id, const std::wstring& label, const std::wstring& text,
                                               qelan::TextChangedCallback* callback, const std::wstring& hint,
                                               const std::wstring& name, const std::wstring& narration);
    void AddTableButtons(int id, int imageId, std::uint16_t rows, std::uint16_t columns,
                         const std::vector<TableButton>& buttons, const std::wstring& label);
    // Column widths in per cent of the list's width; none: the list's own split.
    void AddMultiColumnList(int id, qelan::MultipleItem header, int columns, qelan::RowList rows,
        qelan::RowsChangedCallback* callback, std::vector<int> columnWidths = {});
    void AddTable(int id, const std::wstring& label, qelan::MultipleItem columns, int columnCount, qelan::RowList rows,
                  qelan::RowsChangedCallback* callback);
    // Each button is registered under its id, then the bar under `id`.
    void AddToolbar(int id, std::map<int, ToolbarButton> buttons);
    // The ink levels; the window then has a single Close button.
    void AddInkDetails(int id, const qelan::InkLevels& inks, std::vector<qelan::InkDetailsEntry> entries,
                       bool symbolicBlack);

    // Controls by id; an unknown id, or a widget of another kind, is ignored.
    void DisableControl(int id) { SetControlEnabled(id, false); }
    void EnableControl(int id) { SetControlEnabled(id, true); }
    void SetControlEnabled(int id, bool enabled);
    void SetControlVisible(int id, bool visible);
    void SetControlName(int id, const std::wstring& text);
    bool IsChecked(int id) const;
    void SetChecked(int id, const qelan::ItemList& items);
    void SetIllustration(int id, const std::vector<std::uint16_t>& illustration);
    // A copy of the selection of a combo box; the empty item when there is none.
    qelan::Item GetSelectedItem(int id) const;
    void SetComboBoxItems(int id, const qelan::ItemList& items);
    std::wstring GetText(int id) const;
    void SetText(int id, const std::wstring& text);
    void SetImage(int id, std::uint16_t imageId);
    void SetButtonItem(int id, const qelan::Item& item);
    // The draw state (0 to 5) of a push button; another widget is left alone.
    void SetButtonState(int id, int state);
    // A push button in the look of the chosen one (draw state 1), respectively of the others (5).
    void PressButton(int id);
    void ReleaseButton(int id);
    // A stamp position button (8809 to 8817) chosen or not: its draw state and its picture for a
    // stamp inside or outside the page border; another id takes the top button's pictures.
    void ShowStampPositionSelected(int id, bool outside);
    void ShowStampPositionUnselected(int id, bool outside);
    void SetListRows(int id, const qelan::RowList& rows);

    // The frame's empty item: id 0, value 0, no text, not selected, no delete mark, enabled.
    static qelan::Item EmptyItem();

private:
    template<class T>
    T* Find(int id) const;
    qelan::IPane* Content() const;
    void Register(int id, qelan::IWidget* widget);
    void AddGap(int id, int gapKind);
    std::wstring Text(const wchar_t* key) const;

    qelan::ISettingsDialog* m_window { nullptr };
    std::map<int, qelan::IWidget*> m_controls;
    int m_language { 0 };
    ResourceManager* m_resources { nullptr };
    std::unique_ptr<qelan::ItemsActionCallback> m_helpCallback;
    int m_nextControlId { kFirstOwnId };
    // The standard actions the window holds for its buttons.
    std::unique_ptr<qelan::ItemsActionCallback> m_okAction;
    std::unique_ptr<qelan::ItemsActionCallback> m_cancelAction;
};
