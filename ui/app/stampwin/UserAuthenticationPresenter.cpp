#include "stampwin/UserAuthenticationPresenter.h"

#include "windows/HelpCallback.h"
#include "toolkit/components/Panes.h"
#include "core/UiLog.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
#include "uimodel/Model.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "view/DialogActions.h"

namespace {

constexpr int kContentPane = 7;
constexpr unsigned kStackPosition = 101;
constexpr int kCaptionHelp = 1;

} // namespace

int UserAuthenticationCallback::Execute(qelan::IStatefulWidget<std::wstring>*, qelan::ChangeEvent<std::wstring>* event)
{
    UiLog::Write(UiLog::kTrace, L"UserAuthenticationCallback", L"Executing event");
    qelan::ItemList items;
    if (event)
        items.emplace_back(0, 0, event->newValue);
    m_presenter->OnChange(user_ids::kNameEdited, items);
    return 0;
}

int ResetButtonCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"ResetButtonCallback", L"Executing event");
    m_presenter->OnChange(user_ids::kReset, {});
    return 1;
}

UserAuthenticationPresenter::UserAuthenticationPresenter(ResourceManager* texts, Model* model, MorvuiPresenter* opener,
                                                         const qelan::ActionEvent* placement)
    : m_opener(opener)
    , m_texts(texts)
    , m_model(model)
    , m_userName(model->GetFullyQualifiedUserName())
    , m_placement(placement)
{
    BuildWindow();
}

UserAuthenticationPresenter::~UserAuthenticationPresenter() { Release(); }

void UserAuthenticationPresenter::BuildWindow()
{
    auto text = [this](const wchar_t* key) { return m_texts ? m_texts->Text(key) : std::wstring(); };
    const qelan::ActionEvent none {};
    const qelan::ActionEvent& at = m_placement ? *m_placement : none;
    m_dialog = qelan::CreateStackedSettingsDialog3b(0, -1, text(L"text.menu.userAuthentication.SwitchUser"),
                                                    at.parentArea, at.controlRect, at.dialog);
    if (!m_dialog)
        return;
    m_okAction = std::make_unique<DriverOKAction>();
    m_cancelAction = std::make_unique<DriverCancelAction>();
    m_resetCallback = std::make_unique<ResetButtonCallback>(this);
    m_helpCallback = std::make_unique<HelpCallback>(m_model->GetLanguage(), ui_const::kHelpUserAuthentication);

    m_dialog->SetButtonBarVisible(true);
    m_dialog->AddButton(0, m_okAction.get(), 93);
    m_dialog->AddButton(1, m_cancelAction.get(), 94);
    m_dialog->AddButton(2, m_resetCallback.get(), 95);
    const wchar_t* const labels[] = { L"text.general.ok", L"text.general.cancel",
                                      L"text.menu.userAuthentication.reset" };
    for (int i = 0; i < 3; ++i)
        if (qelan::IPushButton* button = m_dialog->GetButton(i))
            button->SetItem(qelan::Item(0, 0, text(labels[i])));
    m_dialog->SetCaptionButtonVisible(kCaptionHelp, true);
    m_dialog->SetCaptionButtonCallback(kCaptionHelp, m_helpCallback.get());

    qelan::IPane* pane = m_dialog->GetPane(kContentPane);
    if (!pane)
        return;
    m_nameCallback = std::make_unique<UserAuthenticationCallback>(this);
    m_nameBox = qelan::CreateEditBoxDialogComponent(pane, kStackPosition, user_ids::kNameBox,
                                                    text(L"text.menu.userAuthentication.FullyQualifiedName_alt"),
                                                    m_userName, m_nameCallback.get(), 0);
}

int UserAuthenticationPresenter::ShowModal()
{
    if (!m_dialog)
        return 1;
    const int result = m_dialog->ShowModal();
    return result == 0 || result == 1 ? result : 2;
}

void UserAuthenticationPresenter::OnChange(int code, const qelan::ItemList& items)
{
    if (code == user_ids::kNameEdited) {
        if (items.empty())
            return;
        m_userName = items.front().text;
        m_changed = true;
    } else if (code == user_ids::kReset) {
        m_changed = true;
        m_userName = m_model->GetInitialUserName();
        if (m_nameBox)
            m_nameBox->SetValue(m_userName);
    }
}

void UserAuthenticationPresenter::Apply(int result)
{
    if (result == 0 && m_changed) {
        m_opener->HandleTextSettingChange(ui_const::kFullyQualifiedGivenUserName, m_userName.c_str(), m_placement);
        m_opener->ShowUserName(m_userName);
    }
    Release();
}

void UserAuthenticationPresenter::Release()
{
    m_nameBox = nullptr;
    qelan::DestroySettingsDialog3b(m_dialog);
    m_dialog = nullptr;
    m_okAction.reset();
    m_cancelAction.reset();
    m_resetCallback.reset();
    m_helpCallback.reset();
    m_nameCallback.reset();
}
