#pragma once
// The toolkit side of the custom page sizes window: the dialog, its fields, Save, the list and
// the toolbar. A control that cannot be made is left out, and so are those that depend on it;
// every operation tests for its control.
#include <memory>
#include <string>

#include "windows/HelpCallback.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/windows/SettingsDialog.h"
#include "view/DialogActions.h"

class ResourceManager;

namespace qelan {
class IEditBoxComponent;
class IPushButton;
} // namespace qelan

// What the view hands to its controls; the presenter owns every callback.
struct CustomPageSizeViewSetup {
    bool metric { true };
    bool mayWriteShared { false };
    int language { 0 };
    std::wstring title;
    std::wstring unitText;
    std::wstring widthRange;
    std::wstring lengthRange;
    qelan::RowList rows;
    qelan::TextChangedCallback* widthCallback { nullptr };
    qelan::TextChangedCallback* lengthCallback { nullptr };
    qelan::TextChangedCallback* nameCallback { nullptr };
    qelan::ItemsActionCallback* saveAction { nullptr };
    qelan::RowsChangedCallback* listCallback { nullptr };
    qelan::ItemsActionCallback* deleteAction { nullptr };
    qelan::ItemsActionCallback* importAction { nullptr };
    qelan::ItemsActionCallback* exportAction { nullptr };
    qelan::ItemsActionCallback* shareAction { nullptr };
    qelan::ItemsActionCallback* unshareAction { nullptr };
};

class CustomPageSizeView {
public:
    // Control ids of the window.
    static constexpr int kWidthLabel = 8060, kWidth = 8061, kLengthLabel = 8062, kLength = 8063, kNameLabel = 8064,
                         kName = 8065, kSave = 8066, kList = 8067, kDelete = 8068, kShare = 8069, kToolbar = 8070,
                         kUnShare = 8071, kImport = 8073, kExport = 8074;

    CustomPageSizeView(ResourceManager* resources, const CustomPageSizeViewSetup& setup, qelan::IDialog* parent);
    ~CustomPageSizeView();
    CustomPageSizeView(const CustomPageSizeView&) = delete;
    CustomPageSizeView& operator=(const CustomPageSizeView&) = delete;

    std::wstring GetWidthText() const;
    std::wstring GetLengthText() const;
    std::wstring GetNameText() const;
    // A width or length text "-1" is shown as an empty field.
    void SetFields(const std::wstring& width, const std::wstring& length, const std::wstring& name);
    void SetRows(const qelan::RowList& rows);
    void EnableSave(bool enabled);
    void EnableDelete(bool enabled);
    void EnableShare(bool enabled);
    void EnableUnShare(bool enabled);
    // 0 OK, 1 Cancel, 2 otherwise (2 without a dialog).
    int ShowModal();

    qelan::ISettingsDialog* GetDialog() const { return m_dialog; }
    // The button of a control id (Save, Delete, Share, Unshare, Import, Export), or null.
    qelan::IPushButton* GetButton(int id) const;

private:
    static void Enable(qelan::IPushButton* button, bool enabled);

    ResourceManager* m_resources { nullptr };
    DriverOKAction m_closeAction;
    std::unique_ptr<HelpCallback> m_help;
    qelan::ISettingsDialog* m_dialog { nullptr };
    qelan::IEditBoxComponent* m_width { nullptr };
    qelan::IEditBoxComponent* m_length { nullptr };
    qelan::IEditBoxComponent* m_name { nullptr };
    qelan::IPushButton* m_save { nullptr };
    qelan::IMultiColumnListComponent* m_list { nullptr };
    qelan::IPushButton* m_delete { nullptr };
    qelan::IPushButton* m_import { nullptr };
    qelan::IPushButton* m_export { nullptr };
    qelan::IPushButton* m_share { nullptr };
    qelan::IPushButton* m_unshare { nullptr };
};
