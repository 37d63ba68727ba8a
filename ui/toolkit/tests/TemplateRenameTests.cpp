// Renaming a template in place: Ctrl+S gives the button's place to the rename box holding the
// rename text, Escape and Enter offer the typed name to the callback, whose answer keeps the box
// or ends renaming; a resize while renaming keeps the button's strip in view; focus loss ends it
// without asking and moves the focus up from the component, back to the button.
#include "SampleDialog.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/MainComponents.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/mfc/AfxWnd.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace qelan {
namespace {

using test::PumpModal;

class NameCallback : public TemplateNameCallback {
public:
    int Execute(IStatefulWidget<ItemList>* source, ChangeEvent<std::wstring>* event) override
    {
        calls.push_back(*event);
        sources.push_back(source);
        return answer;
    }
    std::vector<ChangeEvent<std::wstring>> calls;
    std::vector<IStatefulWidget<ItemList>*> sources;
    int answer { 1 };
};

class ToolkitTemplateRename : public test::HostWindowTest<plat::mfc::CWnd, 400, 100> {
protected:
    static std::string Text(const RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
            + std::to_string(r.bottom);
    }
    static void StartRenaming(TemplateButtonControl& button)
    {
        plat::MSG key {};
        key.hwnd = button.m_hWnd;
        key.message = plat::WM_KEYDOWN;
        key.wParam = 'S';
        plat::ui::Key(plat::VK_CONTROL, true);
        button.PreTranslateMessage(&key);
        plat::ui::Key(plat::VK_CONTROL, false);
        PumpModal();
    }
};

TEST_F(ToolkitTemplateRename, TheAnswerDecidesWhetherTheBoxStays)
{
    test::ActionCallback click;
    NameCallback rename;
    TemplateButtonComponent component(nullptr, nullptr, 7, nullptr, &click, &rename);
    component.SetTitle(L"Template: Default");
    const RECT area { 10, 10, 230, 26 };
    component.Create(host.m_hWnd, area);
    component.SetRect(area);
    component.SetRenameText(L"Default");
    component.SetRenameEnabled(true);
    TemplateButtonControl* button = component.GetControl();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Text(*button->GetRect()), Text(area));
    EXPECT_EQ(plat::GetDlgCtrlID(button->m_hWnd), 7 * 256 + 2);
    ASSERT_NE(component.RenameBox(), nullptr) << "made with the button";
    EXPECT_FALSE(plat::IsWindowVisible(component.RenameBox()->m_hWnd));
    component.SetTitle(L"Template: Night");
    EXPECT_EQ(component.GetValue(), (ItemList { Item(0, 0, L"Template: Night") }));
    wchar_t shown[60] = {};
    plat::GetWindowTextW(button->m_hWnd, shown, 60);
    EXPECT_EQ(std::wstring(shown), L"Template: Night");

    StartRenaming(*button);
    TemplateEditControl* box = component.RenameBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_TRUE(button->IsEditing());
    EXPECT_EQ(box->GetText(), L"Default");
    EXPECT_EQ(Text(*box->GetRect()), "11,11,229,25");
    EXPECT_EQ(button->GetRect()->left, button->GetRect()->right) << "the box takes the button's place";
    EXPECT_EQ(plat::GetFocus(), box->m_hWnd);
    EXPECT_EQ(plat::GetDlgCtrlID(box->m_hWnd), 7 * 256 + 3);

    // A resize while renaming shows the button from left + 220 - 23 on.
    const RECT wider { 10, 10, 250, 26 };
    component.SetRect(wider);
    EXPECT_EQ(Text(*button->GetRect()), "207,10,250,26");
    EXPECT_EQ(Text(*box->GetRect()), "11,11,249,25");

    // Escape offers the box's text with the rename text as the old one; 1 keeps the box.
    box->SetText(L"Posters");
    rename.calls.clear();
    rename.sources.clear();
    plat::ui::PressKey(plat::VK_ESCAPE);
    PumpModal();
    ASSERT_FALSE(rename.calls.empty());
    const ChangeEvent<std::wstring>& escape = rename.calls.back();
    EXPECT_EQ(escape.reason, kCommitEscape);
    EXPECT_EQ(escape.oldValue, L"Default");
    EXPECT_EQ(escape.newValue, L"Posters");
    EXPECT_EQ(escape.first, nullptr);
    EXPECT_EQ(escape.second, static_cast<void*>(static_cast<IWidget*>(&component)));
    ASSERT_FALSE(rename.sources.empty());
    EXPECT_EQ(rename.sources.back(), static_cast<IStatefulWidget<ItemList>*>(&component)) << "the button is the source";
    EXPECT_TRUE(box->IsVisible());
    EXPECT_TRUE(button->IsEditing());

    // Enter answered 0 ends renaming: the button takes the component's rectangle again.
    rename.answer = 0;
    plat::SetFocus(box->m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    ASSERT_FALSE(rename.calls.empty());
    EXPECT_EQ(rename.calls.back().reason, kCommitEnter);
    EXPECT_EQ(rename.calls.back().oldValue, L"");
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(button->IsEditing());
    EXPECT_EQ(Text(*button->GetRect()), Text(wider));
    EXPECT_EQ(click.calls, 0);

    // Losing the focus ends renaming without asking the callback, and the component moves the
    // focus up from itself: back to the button, whichever window took it.
    rename.answer = 1;
    plat::HWND other = plat::CreateWindowExW(
        0, L"Edit", L"", plat::WS_CHILD | plat::WS_VISIBLE, 10, 50, 100, 20, host.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    for (plat::HWND taker : { host.m_hWnd, other }) {
        StartRenaming(*button);
        ASSERT_TRUE(box->IsVisible());
        ASSERT_EQ(plat::GetFocus(), box->m_hWnd);
        rename.calls.clear();
        plat::SetFocus(taker);
        PumpModal();
        for (const auto& call : rename.calls)
            EXPECT_NE(call.reason, kCommitFocusLost) << "focus loss is not offered";
        EXPECT_FALSE(box->IsVisible());
        EXPECT_FALSE(button->IsEditing());
        EXPECT_EQ(Text(*button->GetRect()), Text(wider));
        EXPECT_EQ(plat::GetFocus(), button->m_hWnd) << (taker == other ? "another control" : "the host") << " took it";
    }
    plat::DestroyWindow(other);
}

// The button follows the component's enabled flag, also one set before its window existed.
TEST_F(ToolkitTemplateRename, ButtonFollowsTheComponentsEnabledFlag)
{
    test::ActionCallback click;
    NameCallback rename;
    TemplateButtonComponent component(nullptr, nullptr, 7, nullptr, &click, &rename);
    component.SetTitle(L"Template: Default");
    component.SetEnabled(false);
    component.CreateAt(host.m_hWnd, RECT { 10, 10, 230, 26 });
    TemplateButtonControl* button = component.GetControl();
    ASSERT_NE(button, nullptr);
    struct Step {
        bool enabled;
        int drawState;
    } steps[] = { { false, 4 }, { true, 5 }, { false, 4 } };
    for (const Step& s : steps) {
        if (s.enabled != component.IsEnabled())
            component.SetEnabled(s.enabled);
        EXPECT_EQ(plat::IsWindowEnabled(button->m_hWnd) != 0, s.enabled);
        EXPECT_EQ(button->GetDrawState(), s.drawState) << s.enabled;
    }
}

// A click left of the rename strip reaches the click callback with the button as its widget and
// as the event's source; the parent area starts 105 pixels below the parent's top.
TEST_F(ToolkitTemplateRename, ClickCarriesTheButton)
{
    test::ActionCallback click;
    NameCallback rename;
    TemplateButtonComponent pane(nullptr, nullptr, 6, nullptr, nullptr, nullptr);
    pane.SetRect(RECT { 0, 0, 400, 300 });
    auto* component = new TemplateButtonComponent(nullptr, nullptr, 7, &pane, &click, &rename);
    component->SetTitle(L"Template");
    const RECT area { 10, 10, 230, 26 };
    component->Create(host.m_hWnd, area);
    component->SetRect(area);
    plat::POINT at { 50, 18 };
    plat::ClientToScreen(host.m_hWnd, &at);
    plat::ui::Click(at);
    PumpModal();
    ASSERT_EQ(click.calls, 1);
    EXPECT_EQ(click.lastWidget, static_cast<IStatefulWidget<ItemList>*>(component));
    EXPECT_EQ(click.lastEvent.source, static_cast<IWidget*>(component));
    EXPECT_EQ(Text(click.lastEvent.parentArea), "0,105,400,300");
    EXPECT_EQ(Text(click.lastEvent.componentRect), Text(area));
    RECT screen {};
    plat::GetWindowRect(component->GetControl()->m_hWnd, &screen);
    EXPECT_EQ(Text(click.lastEvent.controlRect), Text(screen));
}

// A click on the rename strip starts renaming; Enter on the button afterwards takes the point of
// that click again and renames once more, while Enter after a click on the name applies.
TEST_F(ToolkitTemplateRename, EnterTakesThePointOfTheLastClick)
{
    test::ActionCallback click;
    NameCallback rename;
    TemplateButtonComponent component(nullptr, nullptr, 7, nullptr, &click, &rename);
    component.SetTitle(L"Template: Default");
    const RECT area { 10, 10, 230, 26 };
    component.Create(host.m_hWnd, area);
    component.SetRect(area);
    component.SetRenameText(L"Default");
    component.SetRenameEnabled(true);
    TemplateButtonControl* button = component.GetControl();
    ASSERT_NE(button, nullptr);
    plat::POINT strip { 225, 18 };
    plat::ClientToScreen(host.m_hWnd, &strip);
    plat::ui::Click(strip);
    PumpModal();
    ASSERT_TRUE(button->IsEditing());
    EXPECT_EQ(click.calls, 0);

    TemplateEditControl* box = component.RenameBox();
    ASSERT_NE(box, nullptr);
    rename.answer = 0;
    plat::SetFocus(box->m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    ASSERT_FALSE(button->IsEditing());
    const size_t offered = rename.calls.size();

    plat::SetFocus(button->m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    EXPECT_EQ(click.calls, 0) << "the last click was on the strip";
    EXPECT_TRUE(button->IsEditing()) << "Enter renames again";
    plat::SetFocus(box->m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    ASSERT_FALSE(button->IsEditing());
    EXPECT_GT(rename.calls.size(), offered);

    plat::POINT name { 40, 18 };
    plat::ClientToScreen(host.m_hWnd, &name);
    plat::ui::Click(name);
    PumpModal();
    EXPECT_EQ(click.calls, 1);
    plat::SetFocus(button->m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    EXPECT_EQ(click.calls, 2) << "Enter after a click on the name applies";
    EXPECT_FALSE(button->IsEditing());
}

// Enabling from another thread before the button exists waits for Create, then reaches the button.
TEST_F(ToolkitTemplateRename, EnablingFromAnotherThreadWaitsForCreate)
{
    test::ActionCallback click;
    NameCallback rename;
    TemplateButtonComponent component(nullptr, nullptr, 7, nullptr, &click, &rename);
    component.SetTitle(L"Template: Default");
    std::atomic<bool> returned { false };
    std::thread presenter([&] {
        component.SetEnabledAsync(false);
        returned = true;
    });
    for (int i = 0; i < 40 && !returned; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(returned) << "returned before the button existed";
    component.Create(host.m_hWnd, RECT { 10, 10, 230, 26 });
    presenter.join();
    PumpModal();
    TemplateButtonControl* button = component.GetControl();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(component.IsEnabled());
    EXPECT_FALSE(plat::IsWindowEnabled(button->m_hWnd));
}

// The draw state is the button's look only: a state given before the button exists is dropped, and
// the disabled looks 0 and 4 leave the window enabled.
TEST_F(ToolkitTemplateRename, StateIsTheButtonsLook)
{
    test::ActionCallback click;
    NameCallback rename;
    TemplateButtonComponent component(nullptr, nullptr, 7, nullptr, &click, &rename);
    component.SetTitle(L"Template: Default");
    component.SetState(1);
    EXPECT_EQ(component.GetState(), 5) << "no button";
    component.Create(host.m_hWnd, RECT { 10, 10, 230, 26 });
    TemplateButtonControl* button = component.GetControl();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(component.GetState(), 5) << "the earlier state is not kept";
    for (int state : { 1, 4, 0, 5 }) {
        component.SetState(state);
        EXPECT_EQ(component.GetState(), state);
        EXPECT_TRUE(plat::IsWindowEnabled(button->m_hWnd)) << state;
    }
}

// The button's value is its title as one entry; the title and the custom mark come through its
// own interface, and renaming may be offered without a rename callback: a typed name then only
// ends renaming.
TEST_F(ToolkitTemplateRename, ValueIsTheTitleAndRenamingNeedsNoCallback)
{
    test::ActionCallback click;
    TemplateButtonComponent component(nullptr, nullptr, 7, nullptr, &click, nullptr);
    ITemplateButton& face = component;
    static_assert(std::is_base_of_v<IStatefulWidget<ItemList>, ITemplateButton>);
    static_assert(!std::is_base_of_v<IPushButton, ITemplateButton>, "no push button item behind it");
    EXPECT_EQ(face.GetValue(), (ItemList { Item(0, 0, L"") }));
    face.SetValue({ Item(4, 9, L"Template: Plans"), Item(5, 0, L"ignored") });
    EXPECT_EQ(face.GetValue(), (ItemList { Item(0, 0, L"Template: Plans") })) << "only the first entry's text";
    face.SetValue({});
    EXPECT_EQ(face.GetValue().front().text, L"Template: Plans");
    face.SetTemplate(L"Template: Custom", true);
    EXPECT_EQ(face.GetValue().front().text, L"Template: Custom");
    EXPECT_TRUE(face.GetValue().front().selected);
    face.SetFlag(false);
    EXPECT_FALSE(face.GetValue().front().selected);

    component.Create(host.m_hWnd, RECT { 10, 10, 230, 26 });
    component.SetRect(RECT { 10, 10, 230, 26 });
    TemplateButtonControl* button = component.GetControl();
    ASSERT_NE(button, nullptr);
    wchar_t shown[60] = {};
    plat::GetWindowTextW(button->m_hWnd, shown, 60);
    EXPECT_EQ(std::wstring(shown), L"Template: Custom");
    face.SetRenameEnabled(1);
    StartRenaming(*button);
    TemplateEditControl* box = component.RenameBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsVisible()) << "offered without a rename callback";
    box->SetText(L"Posters");
    plat::SetFocus(box->m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(button->IsEditing());
    EXPECT_EQ(face.GetValue().front().text, L"Template: Custom") << "the typed name went nowhere";
    EXPECT_EQ(click.calls, 0);
}

} // namespace
} // namespace qelan
