#pragma once
// The window factories: each top-level one first sets up the calling thread's skin resources
// (colour mode from the high-contrast setting); the matching destroy functions accept null, and
// those of top-level windows release the thread's resources again.
#include "toolkit/windows/AboutDialog.h"
#include "toolkit/windows/MainDialog.h"
#include "toolkit/windows/SettingsDialog.h"
#include "toolkit/windows/UserAuthentication.h"

#include <string>

namespace qelan {

IMainDialog* CreateMainDialog(bool showLogo, const std::wstring& captionText, int iconId, const std::wstring& title,
                              ItemsActionCallback* onOk, ItemsActionCallback* onBeforeOk, ItemsActionCallback* onCancel,
                              const wchar_t* resourceModule);
void DestroyMainDialog(IMainDialog* dialog);

ISettingsDialog* CreateStackedSettingsDialog(int kind, int iconId, const std::wstring& title,
                                             const plat::RECT& placement, const plat::RECT& anchor, IDialog* parent);
void DestroySettingsDialog(ISettingsDialog* dialog);
// The same with a third button (index 2) whose callback may keep the dialog open.
ISettingsDialog3b* CreateStackedSettingsDialog3b(int kind, int iconId, const std::wstring& title,
    const plat::RECT& placement, const plat::RECT& anchor, IDialog* parent);
void DestroySettingsDialog3b(ISettingsDialog3b* dialog);
// Two stack panes over an OK and Cancel bar, centred on the parent; the two rectangles are the
// caller's placement and anchor, which the dialog does not need.
IDualPaneSettingsDialog* CreateDualPaneSettingsDialog(int headerIconId, const std::wstring& title,
    const std::wstring& okText, const std::wstring& cancelText, ItemsActionCallback* okCallback,
    ItemsActionCallback* cancelCallback, const plat::RECT& placement, const plat::RECT& anchor, IDialog* parent);
// Deletes the object a pointer variable holds (null is fine) and empties the variable.
template <typename T>
void DestroyComponent(T*& object)
{
    delete object;
    object = nullptr;
}
ISettingsDialog* CreateTopLevelStackedSettingsDialog(int kind, int headerIconId, const std::wstring& captionTitle,
                                                     int windowIconId, const std::wstring& windowTitle,
                                                     const plat::RECT& placement, const plat::RECT& anchor,
                                                     const wchar_t* resourceModule);
void DestroyTopLevelSettingsDialog(ISettingsDialog* dialog);

// Kind 0 dialogs with an alert area: the error dialog's buttons sit at 97 (OK, id 1) and 98
// (Cancel, id 2), the warning dialog's one button at 96 (id 1).
IErrorDialog* CreateErrorDialog(const std::wstring& title, const std::wstring& message, const plat::RECT& rect,
                                const std::wstring& firstText, ItemsActionCallback* first,
                                const std::wstring& secondText, ItemsActionCallback* second, IDialog* parent);
IWarningDialog* CreateWarningDialog(const std::wstring& title, const std::wstring& message, const plat::RECT& rect,
                                    const std::wstring& buttonText, ItemsActionCallback* callback, IDialog* parent);
void DestroyWarningDialog(IWarningDialog* dialog);
void DestroyErrorDialog(IErrorDialog* dialog);

// The about box (no window icon); the second form first sets up the thread's skin resources.
IAboutDialog* CreateAboutDialog(int imageId, const std::wstring& text, const std::wstring& title,
                                ItemsActionCallback* okCallback, IDialog* parent);
IAboutDialog* CreateAboutDialog(int imageId, const std::wstring& text, const std::wstring& title,
                                ItemsActionCallback* okCallback, IDialog* parent, const wchar_t* resourceModule);
void DestroyDialog(IDialog* dialog);

// Run the user-name prompt modally on the calling thread; the result belongs to the caller.
IUserAuthenticationDialog* CreateUserAuthenticationDialog(const std::wstring& label, const std::wstring& userName,
                                                          const std::wstring& defaultUserName, plat::POINT anchor);
IUserAuthenticationDialog* CreateUserAuthenticationDialog(const std::wstring& label, const std::wstring& userName,
                                                          const std::wstring& defaultUserName,
                                                          const std::wstring& okText, const std::wstring& cancelText,
                                                          plat::POINT anchor, plat::POINT placement);
void DestroyUserAuthenticationDialog(IUserAuthenticationDialog* result);

void InitializeGraphicalResources(const wchar_t* resourceModule);
// Creates (or reuses) the calling thread's graphical resource manager on `resourceModule` (null:
// the library's own) and selects its colour scheme: 2 while high contrast is on, else 1.
void PrepareThreadGraphics(const wchar_t* resourceModule);
void ReleaseGraphicalResources();

} // namespace qelan
