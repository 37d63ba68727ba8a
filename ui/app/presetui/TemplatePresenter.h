#pragma once
// The job templates of the driver dialog: the template button (its caption names the template
// the settings match, its list applies or deletes one, a typed name saves one) and the template
// management window of the options menu (delete, share, unshare, import, export all). Every
// change goes through the printer's template store; whether the user may change shared
// templates is asked of the user configuration at every check.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/Widget.h"
#include "windows/DiscreteChoice.h"
#include "toolkit/windows/SettingsDialog.h"

namespace vexa {
class ITemplateConfig;
}
class Model;
class MorvuiDialog;
class PresetHost;
class SettingWindowHelper;
class TemplatePresenter;

// One template as the UI sees it; the factory-default entry has no name.
class TemplateEntry {
public:
    TemplateEntry(vexa::ITemplateConfig* store, std::wstring name, bool isShared, bool isFactoryDefault);
    const std::wstring& GetName() const { return m_name; }
    bool IsFactoryDefault() const { return m_isFactoryDefault; }
    bool IsShared() const { return m_isShared; }
    void Apply();
    void Delete();
    // A store that refuses to save is not reported.
    void Save();

private:
    vexa::ITemplateConfig* m_store { nullptr };
    std::wstring m_name;
    bool m_isFactoryDefault { false };
    bool m_isShared { false };
};

class TemplateModel {
public:
    using Names = std::set<std::wstring>;

    TemplateModel(vexa::ITemplateConfig* store, Model* model);
    virtual ~TemplateModel();
    TemplateModel(const TemplateModel&) = delete;
    TemplateModel& operator=(const TemplateModel&) = delete;

    // The factory-default entry, the matching template, or null; owned here.
    TemplateEntry* GetCurrentTemplate();
    // Shared templates, then user templates, each in name order.
    const std::vector<TemplateEntry>& GetTemplates();
    // Every name once, in name order.
    const std::vector<TemplateEntry>& GetTemplatesByName();
    TemplateEntry GetTemplate(const std::wstring& name) const;
    void ApplyFactoryDefaults();
    void ExportAll(const std::wstring& path);
    void Import(const std::wstring& path, bool replaceShared);
    void ShareTemplates(const Names& names);
    void UnshareTemplates(const Names& names);
    void DeleteSharedTemplates(const Names& names);
    void DeleteUserTemplates(const Names& names);
    bool HasStore() const { return m_store != nullptr; }

private:
    vexa::ITemplateConfig* m_store { nullptr };
    Model* m_model { nullptr };
    std::unique_ptr<TemplateEntry> m_current;
    std::vector<TemplateEntry> m_templates;
    std::vector<TemplateEntry> m_templatesByName;
};

// The callbacks between the toolkit and the presenter.
class TemplateButtonCallback final : public qelan::ItemsActionCallback {
public:
    explicit TemplateButtonCallback(TemplatePresenter* presenter) : m_presenter(presenter) {}
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event) override;

private:
    TemplatePresenter* m_presenter { nullptr };
};

// Applies the one template chosen; owns the list's entries until the first choice.
class TemplateSelectionCallback final : public qelan::ItemsChangedCallback {
public:
    TemplateSelectionCallback(TemplatePresenter* presenter, std::vector<std::unique_ptr<DiscreteChoice>> entries);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::ItemList>* event) override;
    bool OwnsEntries() const { return m_ownsEntries; }

private:
    TemplatePresenter* m_presenter { nullptr };
    std::vector<std::unique_ptr<DiscreteChoice>> m_entries;
    bool m_ownsEntries { true };
};

class TemplateDeleteEntryCallback final : public qelan::ItemDeleteCallback {
public:
    explicit TemplateDeleteEntryCallback(TemplatePresenter* presenter) : m_presenter(presenter) {}
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::Item>* event) override;

private:
    TemplatePresenter* m_presenter { nullptr };
};

// Saves on Enter (3) or when the input loses the focus (2) and answers 0; answers 1 to anything
// else (typing, Escape), which saves nothing and keeps the name input open.
class TemplateSaveCallback final : public qelan::TemplateNameCallback {
public:
    explicit TemplateSaveCallback(TemplatePresenter* presenter) : m_presenter(presenter) {}
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<std::wstring>* event) override;

private:
    TemplatePresenter* m_presenter { nullptr };
};

class TemplateTableCallback final : public qelan::RowsChangedCallback {
public:
    explicit TemplateTableCallback(TemplatePresenter* presenter) : m_presenter(presenter) {}
    int Execute(qelan::IStatefulWidget<qelan::RowList>*, qelan::ChangeEvent<qelan::RowList>* event) override;

private:
    TemplatePresenter* m_presenter { nullptr };
};

// A toolbar button of the management window: runs one presenter operation.
class TemplateToolbarCallback : public qelan::ItemsActionCallback {
public:
    using Operation = void (TemplatePresenter::*)();
    TemplateToolbarCallback(TemplatePresenter* presenter, Operation operation)
        : m_presenter(presenter), m_operation(operation)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override;

private:
    TemplatePresenter* m_presenter { nullptr };
    Operation m_operation { nullptr };
};

// The management window's toolbar actions: delete, share, unshare the selected templates, import
// templates, export them all.
class TemplateDeleteCallback final : public TemplateToolbarCallback {
public:
    explicit TemplateDeleteCallback(TemplatePresenter* presenter);
};
class TemplateShareCallback final : public TemplateToolbarCallback {
public:
    explicit TemplateShareCallback(TemplatePresenter* presenter);
};
class TemplateUnShareCallback final : public TemplateToolbarCallback {
public:
    explicit TemplateUnShareCallback(TemplatePresenter* presenter);
};
class TemplateImportCallback final : public TemplateToolbarCallback {
public:
    explicit TemplateImportCallback(TemplatePresenter* presenter);
};
class TemplateExportCallback final : public TemplateToolbarCallback {
public:
    explicit TemplateExportCallback(TemplatePresenter* presenter);
};

class TemplatePresenter {
public:
    // Control ids of the management window.
    enum : int { kToolbar = 100, kDelete = 101, kShare = 102, kUnshare = 103, kImport = 104, kExport = 105, kTable = 106 };

    // Makes the confirmation dialog; the toolkit's by default, replaceable by tests.
    using ConfirmationFactory = qelan::IErrorDialog* (*)(const std::wstring& title, const std::wstring& message,
        const plat::RECT& rect, const std::wstring& firstText, qelan::ItemsActionCallback* first,
        const std::wstring& secondText, qelan::ItemsActionCallback* second, qelan::IDialog* parent);
    static ConfirmationFactory confirmationFactory;

    TemplatePresenter(PresetHost* presenter, MorvuiDialog* dialog, Model* model, int language);
    virtual ~TemplatePresenter();
    TemplatePresenter(const TemplatePresenter&) = delete;
    TemplatePresenter& operator=(const TemplatePresenter&) = delete;

    // Creates the dialog's template button (once) and its caption.
    void Initialize();
    // "<template>: name"; with no name, the matching template, the factory default or custom.
    // Nothing while a template is applied.
    void UpdateTitle(const std::wstring& name);
    // The same under the name the setting windows call it by.
    void SetTemplateName(const std::wstring& name) { UpdateTitle(name); }
    void ShowTemplateList(const qelan::ActionEvent& event);
    void SelectTemplate(const std::wstring& name, bool isFactoryDefault);
    void SaveTemplate(const std::wstring& name);
    void DeleteTemplate(const std::wstring& name);

    // The management window, run modally.
    void ShowManageWindow(const qelan::ActionEvent& placement);
    void OnTableSelectionChanged(const qelan::RowList& rows);
    void DeleteSelected();
    void ShareSelected();
    void UnshareSelected();
    void Import();
    void ExportAll();
    // True when the user confirmed with the first button, or (logged) when no dialog could be made.
    bool ConfirmDeletion(std::size_t count);
    void RefreshTable();
    void UpdateButtons();

    // The caption and custom flag UpdateTitle shows for a name.
    std::wstring Caption(const std::wstring& name, bool& isCustom);
    // The drop-down's items and the management table's rows as they would be shown now.
    qelan::ItemList ListItems();
    qelan::RowList TableRows();
    TemplateModel& Templates() { return m_templates; }
    SettingWindowHelper* GetManageWindow() const { return m_manageWindow.get(); }
    TemplateSelectionCallback* GetSelectionCallback() const { return m_selectionCallback.get(); }
    TemplateDeleteEntryCallback* GetDeleteEntryCallback() const { return m_deleteEntryCallback.get(); }
    TemplateSaveCallback* GetSaveCallback() const { return m_saveCallback.get(); }
    const std::vector<std::wstring>& GetSelectedNames() const { return m_selectedNames; }

private:
    bool IsAdministrator() const;
    std::wstring Text(const wchar_t* key) const;
    std::uint16_t Icon(const wchar_t* key) const;
    // The file chosen in an open or save dialog; empty when cancelled.
    std::wstring ChooseFile(bool open) const;

    PresetHost* m_presenter { nullptr };
    TemplateModel m_templates;
    MorvuiDialog* m_dialog { nullptr };
    std::unique_ptr<TemplateSelectionCallback> m_selectionCallback;
    std::unique_ptr<TemplateSaveCallback> m_saveCallback;
    std::unique_ptr<TemplateButtonCallback> m_buttonCallback;
    std::unique_ptr<TemplateDeleteEntryCallback> m_deleteEntryCallback;
    int m_language { 0 };
    bool m_applying { false };
    std::unique_ptr<SettingWindowHelper> m_manageWindow;
    std::vector<std::wstring> m_selectedNames;
    Model* m_model { nullptr };
};
