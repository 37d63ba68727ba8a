#include "toolkit/factory/WindowFactory.h"

#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/windows/UserAuthenticationDialog.h"

#include <new>

namespace qelan {

namespace {

plat::mfc::CWnd* OwnerOf(IDialog* parent) { return dynamic_cast<plat::mfc::CWnd*>(parent); }

IUserAuthenticationDialog* RunUserName(UserAuthenticationDialog& dialog)
{
    dialog.DoModal(); // OK, Cancel and a closed window all leave the dialog's name
    return new (std::nothrow) UserAuthentication(dialog.GetName(), dialog.GetName() != dialog.GetInitialName());
}

} // namespace

void InitializeGraphicalResources(const wchar_t* resourceModule)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(resourceModule);
    plat::HIGHCONTRASTW contrast;
    bool high = plat::SystemParametersInfoW(plat::SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)
        && (contrast.dwFlags & plat::HCF_HIGHCONTRASTON);
    if (skin)
        skin->SetColorMode(high ? 2 : 1);
}

void PrepareThreadGraphics(const wchar_t* resourceModule) { InitializeGraphicalResources(resourceModule); }

void ReleaseGraphicalResources() { CGraphicalResourceManager::Release(); }

IAboutDialog* CreateAboutDialog(int imageId, const std::wstring& text, const std::wstring& title,
                                ItemsActionCallback* okCallback, IDialog* parent)
{
    return new (std::nothrow) AboutDialog(imageId, text, -1, title, okCallback, OwnerOf(parent));
}

IAboutDialog* CreateAboutDialog(int imageId, const std::wstring& text, const std::wstring& title,
                                ItemsActionCallback* okCallback, IDialog* parent, const wchar_t* resourceModule)
{
    InitializeGraphicalResources(resourceModule);
    return CreateAboutDialog(imageId, text, title, okCallback, parent);
}

void DestroyDialog(IDialog* dialog) { delete dialog; }

IUserAuthenticationDialog* CreateUserAuthenticationDialog(const std::wstring& label, const std::wstring& userName,
                                                          const std::wstring& defaultUserName, plat::POINT anchor)
{
    UserAuthenticationDialog dialog(label, userName, defaultUserName, anchor);
    return RunUserName(dialog);
}

IUserAuthenticationDialog* CreateUserAuthenticationDialog(const std::wstring& label, const std::wstring& userName,
                                                          const std::wstring& defaultUserName,
                                                          const std::wstring& okText, const std::wstring& cancelText,
                                                          plat::POINT anchor, plat::POINT placement)
{
    UserAuthenticationDialog dialog(label, userName, defaultUserName, okText, cancelText, anchor, placement);
    return RunUserName(dialog);
}

void DestroyUserAuthenticationDialog(IUserAuthenticationDialog* result) { delete result; }

IMainDialog* CreateMainDialog(bool showLogo, const std::wstring& captionText, int iconId, const std::wstring& title,
                              ItemsActionCallback* onOk, ItemsActionCallback* onBeforeOk, ItemsActionCallback* onCancel,
                              const wchar_t* resourceModule)
{
    InitializeGraphicalResources(resourceModule);
    return new (std::nothrow) MainDialog(showLogo, captionText, iconId, title, onOk, onBeforeOk, onCancel, nullptr);
}

void DestroyMainDialog(IMainDialog* dialog)
{
    if (!dialog)
        return;
    delete dialog;
    ReleaseGraphicalResources();
}

ISettingsDialog* CreateStackedSettingsDialog(int kind, int iconId, const std::wstring& title,
                                             const plat::RECT& placement, const plat::RECT& anchor, IDialog* parent)
{
    return new (std::nothrow)
        StackedSettingsDialog(kind, iconId, title, iconId, title, placement, anchor, OwnerOf(parent), true);
}

void DestroySettingsDialog(ISettingsDialog* dialog) { delete dialog; }

ISettingsDialog3b* CreateStackedSettingsDialog3b(int kind, int iconId, const std::wstring& title,
    const plat::RECT& placement, const plat::RECT& anchor, IDialog* parent)
{
    return new (std::nothrow)
        StackedSettingsDialog3b(kind, iconId, title, iconId, title, placement, anchor, OwnerOf(parent), true);
}

void DestroySettingsDialog3b(ISettingsDialog3b* dialog) { delete dialog; }

IDualPaneSettingsDialog* CreateDualPaneSettingsDialog(int headerIconId, const std::wstring& title,
    const std::wstring& okText, const std::wstring& cancelText, ItemsActionCallback* okCallback,
    ItemsActionCallback* cancelCallback, const plat::RECT&, const plat::RECT&, IDialog* parent)
{
    return new (std::nothrow)
        DualPaneSettingsDialog(headerIconId, title, okText, cancelText, okCallback, cancelCallback, OwnerOf(parent));
}

ISettingsDialog* CreateTopLevelStackedSettingsDialog(int kind, int headerIconId, const std::wstring& captionTitle,
                                                     int windowIconId, const std::wstring& windowTitle,
                                                     const plat::RECT& placement, const plat::RECT& anchor,
                                                     const wchar_t* resourceModule)
{
    InitializeGraphicalResources(resourceModule);
    return new (std::nothrow) StackedSettingsDialog(
        kind, headerIconId, captionTitle, windowIconId, windowTitle, placement, anchor, nullptr, true);
}

void DestroyTopLevelSettingsDialog(ISettingsDialog* dialog)
{
    if (!dialog)
        return;
    delete dialog;
    ReleaseGraphicalResources();
}

namespace {

constexpr int kMessageIconBlock = 3021;

StackedSettingsDialog* MessageDialog(const std::wstring& title, const plat::RECT& rect,
                                     ItemsActionCallback* closeCallback, bool warning, IDialog* parent)
{
    auto* dialog = new (std::nothrow) StackedSettingsDialog(0, kMessageIconBlock, title, kMessageIconBlock, title, rect,
                                                            rect, OwnerOf(parent), true);
    if (!dialog)
        return nullptr;
    dialog->SetCaptionButtonVisible(3, true);
    dialog->SetCaptionButtonImage(3, 124);
    dialog->SetCaptionButtonCallback(3, closeCallback);
    if (warning) {
        dialog->SetCaptionButtonVisible(1, false);
        dialog->SetCaptionButtonVisible(2, false);
    }
    dialog->SetButtonBarVisible(true);
    return dialog;
}

void AddMessage(StackedSettingsDialog* dialog, const std::wstring& message)
{
    Item item(42, 3022, message);
    CreateAlertAreaDialogComponent(dialog->GetPane(7), 101, 42, item);
}

} // namespace

IErrorDialog* CreateErrorDialog(const std::wstring& title, const std::wstring& message, const plat::RECT& rect,
                                const std::wstring& firstText, ItemsActionCallback* first,
                                const std::wstring& secondText, ItemsActionCallback* second, IDialog* parent)
{
    StackedSettingsDialog* dialog = MessageDialog(title, rect, second, false, parent);
    if (!dialog)
        return nullptr;
    dialog->AddButton(0, first, 97);
    dialog->AddButton(1, second, 98);
    if (IPushButton* ok = dialog->GetButton(0))
        ok->SetItem(Item(0, 0, firstText));
    if (IPushButton* cancel = dialog->GetButton(1))
        cancel->SetItem(Item(0, 0, secondText));
    AddMessage(dialog, message);
    return dialog;
}

IWarningDialog* CreateWarningDialog(const std::wstring& title, const std::wstring& message, const plat::RECT& rect,
                                    const std::wstring& buttonText, ItemsActionCallback* callback, IDialog* parent)
{
    StackedSettingsDialog* dialog = MessageDialog(title, rect, callback, true, parent);
    if (!dialog)
        return nullptr;
    dialog->AddButton(0, callback, 96);
    if (IPushButton* ok = dialog->GetButton(0))
        ok->SetItem(Item(0, 0, buttonText));
    AddMessage(dialog, message);
    return dialog;
}

void DestroyWarningDialog(IWarningDialog* dialog) { delete dialog; }
void DestroyErrorDialog(IErrorDialog* dialog) { delete dialog; }

} // namespace qelan
