#pragma once
// The custom page sizes window: the user saves, overwrites, deletes, shares, imports and exports
// the printer's named page sizes. The sizes live in the data model's store, which is changed at
// once; after a save or a deletion the driver dialog is told which page size to show. The store
// itself decides what the user may write: without the right to the printer's shared data it
// refuses to share, unshare or delete shared sizes, whatever the window offers.
#include <memory>
#include <string>

#include "callbacks/EditBoxCallbacks.h"
#include "toolkit/components/ListComponents.h"
#include "custompage/CustomPageSizeCallbacks.h"
#include "custompage/CustomPageSizeView.h"
#include "windows/HandlingPresenter.h"

class DriverPresenter;
class Model;
class ResourceManager;

namespace vexa {
class ICustomPageSizeConfig;
}

class CustomPageSizePresenter : public HandlingPresenter {
public:
    // Row pictures: who owns a size.
    static constexpr int kSharedImage = 5804, kSharedLockedImage = 5810, kPersonalLockedImage = 5816;
    static constexpr int kMaximumNameLength = 32;

    CustomPageSizePresenter(Model* model, DriverPresenter* opener, const qelan::ActionEvent& anchor, bool flag);
    ~CustomPageSizePresenter() override;
    CustomPageSizePresenter(const CustomPageSizePresenter&) = delete;
    CustomPageSizePresenter& operator=(const CustomPageSizePresenter&) = delete;

    // 0 OK, 1 Cancel, 2 otherwise or no window.
    int ShowModal();
    // Only 0 does something: a custom page size in use is applied again. Always true.
    bool ApplyResult(int result);

    void Handle() override;
    void OnSelectionChanged(const qelan::RowList& rows);
    // True when the size was stored.
    bool Save();
    // The same under the name the window frame's save action knows it by.
    bool SaveCustomPageSize() { return Save(); }
    void Delete();
    void Share();
    void UnShare();
    void Import();
    void Export();

    qelan::RowList BuildRows();
    // The buttons and fields for the remembered selection.
    void UpdateButtons();
    // The list afresh; unless `keep`, empty fields and Save disabled.
    void Refresh(bool keep);

    CustomPageSizeView* GetView() const { return m_view.get(); }
    bool MayWriteShared() const { return m_mayWriteShared; }
    // The range texts of the width and length fields.
    const std::wstring& GetWidthRangeText() const { return m_widthRange; }
    const std::wstring& GetLengthRangeText() const { return m_lengthRange; }

private:
    vexa::ICustomPageSizeConfig* Store() const;
    qelan::RowList BuildRowsFor(vexa::ICustomPageSizeConfig& store, const std::vector<std::wstring>& names);
    std::wstring Text(const wchar_t* key) const;
    std::wstring UnitText() const;
    std::wstring WarningTitle() const;
    // Yes (true) or No; without a dialog the answer is Yes.
    bool AskYesNo(const std::wstring& message);
    void ShowWarning(const std::wstring& message);
    bool ConfirmOverwrite(const std::wstring& storedName, int width, int length, const std::wstring& newName);
    bool ConfirmDeleteSeveral(int count);
    void ShowLimitReached();
    void ShowOutOfRange();
    void ShowStandardNameExists();
    void MoveSelected(bool share);
    // The chosen file, or empty when the dialog was cancelled.
    std::wstring ChooseFile(bool open);

    Model* m_model { nullptr };
    DriverPresenter* m_opener { nullptr };
    qelan::ActionEvent m_anchor;
    int m_minWidth { 0 }, m_maxWidth { 0 }, m_minLength { 0 }, m_maxLength { 0 };
    ResourceManager* m_resources { nullptr };
    std::unique_ptr<CustomPageSizeView> m_view;
    SaveCustomPageSizeCallback m_saveAction { this };
    DeleteCustomPageSizeCallback m_deleteAction { this };
    std::unique_ptr<ShareCustomPageSizeCallback> m_shareAction;
    std::unique_ptr<UnShareCustomPageSizeCallback> m_unshareAction;
    std::unique_ptr<ImportCustomPageSizeCallback> m_importAction;
    std::unique_ptr<ExportCustomPageSizeCallback> m_exportAction;
    CustomPageSizeListCallback m_listCallback { this };
    int m_enteredWidth { -1 };
    int m_enteredLength { -1 };
    std::wstring m_enteredName;
    qelan::RowList m_selection;
    std::unique_ptr<MorvuiEditBoxCallback> m_widthCallback;
    std::unique_ptr<MorvuiEditBoxCallback> m_lengthCallback;
    MorvuiStringEditBoxCallback m_nameCallback { kMaximumNameLength, L"", this };
    bool m_mayWriteShared { false };
    std::wstring m_lastSavedName;
    std::wstring m_widthRange;
    std::wstring m_lengthRange;
};
