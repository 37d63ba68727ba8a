#pragma once
// A job name on a button that the user edits in place: a click lays a field over the button with
// the name selected; every commit step goes to the callback, whose answer 0 ends editing; Escape
// puts back the name from before the click.
#include "toolkit/components/Component.h"

namespace qelan {

class JobNameButtonControl;
class JobNameEditControl;

using JobNameCallback = ICallback<ItemList, ChangeEvent<std::wstring>>;

class IJobNameButton : public IStatefulWidget<ItemList> {
public:
    virtual void SetJobName(const std::wstring& name) = 0;
    virtual void SetDrawState(int state) = 0;
    virtual int GetDrawState() = 0;
    virtual ~IJobNameButton() = default;
};

class JobNameButtonComponent : public Component, public IJobNameButton {
public:
    JobNameButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                           JobNameCallback* callback);
    ItemList GetValue() override { return { Item(0, 0, m_name) }; }
    void SetValue(ItemList items) override;
    void SetJobName(const std::wstring& name) override;
    void SetDrawState(int state) override;
    int GetDrawState() override;
    void SetRect(const RECT& rect) override;
    void ApplyVisibility() override;
    void OnControlRedrawn() override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void OnButtonClicked();
    bool OnEditCommitted(const std::wstring& text, int reason);
    JobNameButtonControl* Button() const { return m_button; }
    JobNameEditControl* Field() const { return m_edit; }

protected:
    void OnEnabledChanged() override;

private:
    JobNameButtonControl* m_button { nullptr };
    JobNameEditControl* m_edit { nullptr };
    std::wstring m_name;
    std::wstring m_savedName;
    JobNameCallback* m_callback { nullptr };
};

} // namespace qelan
