#pragma once
// The switch-user window: the fully qualified user name the job goes under, typed by the user
// or reset to the name the job had when the dialog's model was built. OK writes the name only
// when it was edited or reset.
#include <memory>
#include <string>

#include "toolkit/components/FieldComponents.h"
#include "toolkit/windows/SettingsDialog.h"

class Model;
class MorvuiPresenter;
class ResourceManager;
class UserAuthenticationPresenter;

namespace user_ids {
inline constexpr int kNameEdited = 8900;
inline constexpr int kReset = 8901;
inline constexpr int kNameBox = 1515;
} // namespace user_ids

class UserAuthenticationCallback final : public qelan::TextChangedCallback {
public:
    explicit UserAuthenticationCallback(UserAuthenticationPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<std::wstring>* source, qelan::ChangeEvent<std::wstring>* event) override;

private:
    UserAuthenticationPresenter* m_presenter { nullptr };
};

// The Reset button: answers 1 so that the window stays open.
class ResetButtonCallback final : public qelan::ItemsActionCallback {
public:
    explicit ResetButtonCallback(UserAuthenticationPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    UserAuthenticationPresenter* m_presenter { nullptr };
};

class UserAuthenticationPresenter {
public:
    UserAuthenticationPresenter(ResourceManager* texts, Model* model, MorvuiPresenter* opener,
                                const qelan::ActionEvent* placement);
    ~UserAuthenticationPresenter();
    UserAuthenticationPresenter(const UserAuthenticationPresenter&) = delete;
    UserAuthenticationPresenter& operator=(const UserAuthenticationPresenter&) = delete;

    // 0 OK, 1 Cancel (also without window), 2 any other end.
    int ShowModal();
    void OnChange(int code, const qelan::ItemList& items);
    // Writes the name on result 0 after an edit or a reset, then releases the window.
    void Apply(int result);

    const std::wstring& GetUserName() const { return m_userName; }
    bool IsChanged() const { return m_changed; }
    qelan::ISettingsDialog* GetDialog() const { return m_dialog; }

private:
    void BuildWindow();
    void Release();

    MorvuiPresenter* m_opener { nullptr };
    ResourceManager* m_texts { nullptr };
    Model* m_model { nullptr };
    std::wstring m_userName;
    const qelan::ActionEvent* m_placement { nullptr };
    bool m_changed { false };
    qelan::ISettingsDialog* m_dialog { nullptr };
    std::unique_ptr<qelan::ItemsActionCallback> m_okAction;
    std::unique_ptr<qelan::ItemsActionCallback> m_cancelAction;
    std::unique_ptr<ResetButtonCallback> m_resetCallback;
    std::unique_ptr<qelan::ItemsActionCallback> m_helpCallback;
    std::unique_ptr<UserAuthenticationCallback> m_nameCallback;
    qelan::IEditBoxDialogComponent* m_nameBox { nullptr };
};
