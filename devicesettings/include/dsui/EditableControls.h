/*
 * Connects the controls of a settings dialog to nodes of a property tree. Each control class joins
 * a toolkit window class with Control, which carries the links to the dialog and to a manager. A
 * manager refers to its tree node and, in the derived classes, to the window it serves; Load and
 * Store are its two directions. These links are plain pointers and references, so the tree, the
 * controls and the dialog must outlive their use.
 */
#pragma once
// The controls of the "Editable Settings" dialog, each reporting its changes,
// and the binders that tie one control to nodes of the Config tree.
#include <map>
#include <string>
#include <vector>

#include "dsui/ConfigTree.h"
#include "plat/mfc/AfxDialog.h"
#include "plat/mfc/AfxVSListBox.h"

namespace EditableDeviceSettings {

// Control needs only a pointer to it, which lets the managers be defined after the controls they
// refer to.
class ControlManager;

// The toolkit's small-icon size: 16 pixels at 96 dpi, scaled to the screen.
int SmallIconSize();

// The dialog's side of a change report.
class ChangeListener {
public:
    virtual ~ChangeListener() = default;
    virtual void OnControlChanged(int id) = 0;
};

class Control {
public:
    explicit Control(ChangeListener* dialog)
        : m_dialog(dialog)
    {
    }
    virtual ~Control() = default;
    // A control without a check state counts as checked; of the classes here only CheckBox
    // overrides this.
    virtual bool IsChecked() { return true; }
    virtual void SetEnabled(bool enabled) = 0;
    // Not owned: Control does not delete the manager, and the pointer is null until this is
    // called.
    void SetManager(ControlManager* manager) { m_manager = manager; }
    // The binder's store, then the dialog's change handling.
    void NotifyChanged(int id);

private:
    ChangeListener* m_dialog { nullptr };
    ControlManager* m_manager { nullptr };
};

// The object has two polymorphic bases, so its CButton and Control pointers can differ in address.
// Convert between them with typed casts, not through void*.
class CheckBox : public plat::mfc::CButton, public Control {
public:
    explicit CheckBox(ChangeListener* dialog)
        : Control(dialog)
    {
    }
    void SetText(const std::wstring& text);
    bool IsChecked() override;
    void SetChecked(bool checked);
    void Show(bool show);
    bool IsVisible() const;
    void SetEnabled(bool enabled) override;
    void OnClicked();

protected:
    DECLARE_MESSAGE_MAP()
};

class ComboBox : public plat::mfc::CComboBox, public Control {
public:
    explicit ComboBox(ChangeListener* dialog)
        : Control(dialog)
    {
    }
    int AddItem(const std::wstring& text);
    void SetSelection(int index);
    int GetSelection() const;
    // Index 0 is taken as the empty entry, so it gives false just as a negative index does; 1 is
    // the first index that gives true. In a combo without a leading empty entry the first real
    // choice would therefore read as empty.
    bool HasNonEmptySelection() const { return GetSelection() > 0; }
    void Show(bool show);
    bool IsVisible() const;
    void SetEnabled(bool enabled) override;
    void OnSelChange();

protected:
    DECLARE_MESSAGE_MAP()
};

class StaticText : public plat::mfc::CStatic, public Control {
public:
    explicit StaticText(ChangeListener* dialog)
        : Control(dialog)
    {
    }
    void Show(bool show);
    bool IsVisible() const;
    void SetEnabled(bool enabled) override;
};

class List : public plat::mfc::CVSListBox, public Control {
public:
    explicit List(ChangeListener* dialog)
        : Control(dialog)
    {
        // Entries are typed in place, so the browse button of the toolkit's item editor is turned
        // off.
        EnableBrowseButton(false);
    }
    ~List() override;
    // A copy would hold the same icon handles, and both lists would free them.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    // The library's bitmaps as the images of the new, remove, move-up and
    // move-down buttons, at the small-icon size; the first image that cannot
    // be made ends the work.
    void SetButtonImages();
    void AddItem(const std::wstring& text);
    int GetLastIndex() const { return m_lastIndex; }
    std::wstring GetItemText() const;
    std::vector<std::wstring> GetItems() const;
    void Show(bool show);
    bool IsVisible() const;
    void SetEnabled(bool enabled) override;

    // Unlike the hooks below, this one runs before its change, while the item is still in the
    // list; the toolkit goes on with the removal only on true.
    bool OnBeforeRemoveItem(int index) override;
    // Adding, renaming and both moves share Touched, so a change there affects all four.
    void OnAfterAddItem(int index) override { Touched(index); }
    void OnAfterRenameItem(int index) override { Touched(index); }
    void OnAfterMoveItemUp(int index) override { Touched(index); }
    void OnAfterMoveItemDown(int index) override { Touched(index); }

private:
    void Touched(int index);
    // -1 means that no index has been recorded yet.
    int m_lastIndex { -1 };
    std::vector<plat::HICON> m_buttonIcons; // the buttons show them; freed here
};

class ControlManager {
public:
    // The node is held by reference. Its value may change in place, but erasing it from the tree
    // while the manager lives leaves the reference dangling.
    explicit ControlManager(dsui::ConfigTree& node)
        : m_node(node)
    {
    }
    virtual ~ControlManager() = default;
    virtual void Load() { }
    // Does nothing by default, so a manager for a window that only displays, such as
    // StaticTextManager, need override only Load.
    virtual void Store(int /*id*/) { }

protected:
    dsui::ConfigTree& m_node;
};

class CheckBoxManager : public ControlManager {
public:
    CheckBoxManager(dsui::ConfigTree& item, CheckBox& box)
        : ControlManager(item)
        , m_box(box)
    {
    }
    void Load() override;
    void Store(int id) override;

private:
    CheckBox& m_box;
};

class ComboBoxManager : public ControlManager {
public:
    // Only the value node goes to the base as m_node; the catalog is a separate node, and both
    // must stay in the tree.
    ComboBoxManager(dsui::ConfigTree& catalog, dsui::ConfigTree& value, ComboBox& combo, bool withEmptyEntry)
        : ControlManager(value)
        , m_catalog(catalog)
        , m_combo(combo)
        , m_withEmptyEntry(withEmptyEntry)
    {
    }
    void Load() override;
    void Store(int id) override;

private:
    dsui::ConfigTree& m_catalog;
    ComboBox& m_combo;
    std::map<int, std::wstring> m_ids;
    bool m_withEmptyEntry;
};

class ListManager : public ControlManager {
public:
    ListManager(dsui::ConfigTree& entries, List& list, std::wstring entryKey)
        : ControlManager(entries)
        , m_list(list)
        , m_entryKey(std::move(entryKey))
    {
    }
    // The constructor does not take these two texts, so they are empty until this call.
    void SetDuplicateMessage(std::wstring caption, std::wstring text);
    void Load() override;
    void Store(int id) override;

private:
    List& m_list;
    std::wstring m_entryKey;
    std::wstring m_caption;
    std::wstring m_text;
};

class StaticTextManager : public ControlManager {
public:
    // Takes a general toolkit window, so it can also serve one that is not a StaticText.
    StaticTextManager(dsui::ConfigTree& node, plat::mfc::CWnd& window, bool setText = true)
        : ControlManager(node)
        , m_window(window)
        , m_setText(setText)
    {
    }
    void Load() override;

private:
    plat::mfc::CWnd& m_window;
    bool m_setText;
};

} // namespace EditableDeviceSettings
