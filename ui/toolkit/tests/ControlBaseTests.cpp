// The control base: the skin fetched once per change and again after a colour-mode switch,
// visibility applied only when it changes, and a window placed only for a new rectangle.
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/Component.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/Control.h"
#include "toolkit/controls/StaticControls.h"

#include "plat/Errors.h"
#include "plat/Sync.h"
#include "plat/mfc/AfxWnd.h"

#include <thread>

namespace qelan {
namespace {

class Node : public Component {
public:
    Node()
        : Component(nullptr, nullptr, 1, nullptr, nullptr)
    {
    }
    void Create(plat::HWND, const RECT&) override { }
};

// A windowless control that counts its paints, skin loads and visibility changes.
class Counted : public Control {
public:
    explicit Counted(Component* owner)
        : Control(nullptr, owner)
    {
    }
    void Draw() override
    {
        ++draws;
        if (TakeDirty())
            LoadSkin();
    }
    void LoadSkin() override { ++loads; }
    void ApplyVisibility() override { ++applied; }
    int draws { 0 }, loads { 0 }, applied { 0 };
};

class ToolkitControlBase : public test::ToolkitTest { };

TEST_F(ToolkitControlBase, SkinIsFetchedOncePerChangeAndAfterAColourModeSwitch)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    ASSERT_NE(skin, nullptr);
    skin->SetColorMode(1);
    Node owner;
    Counted control(&owner);
    struct Step {
        const char* what;
        int colourMode; // 0: leave it
        bool dirty;
        int loads;
    } steps[] = {
        { "first paint", 0, false, 1 },     { "cached colours", 0, false, 1 }, { "high contrast", 2, false, 2 },
        { "cached again", 0, false, 2 },    { "a state change", 0, true, 3 },  { "back to the skin", 1, false, 4 },
        { "same mode set again", 1, false, 4 },
    };
    for (const Step& s : steps) {
        if (s.colourMode)
            skin->SetColorMode(s.colourMode);
        if (s.dirty)
            control.SetDirty(true);
        control.Draw();
        EXPECT_EQ(control.loads, s.loads) << s.what;
    }
}

TEST_F(ToolkitControlBase, VisibilityIsAppliedOnlyWhenItChangesButAlwaysRedrawn)
{
    Node owner;
    Counted control(&owner);
    struct Step {
        bool visible;
        int applied, draws;
    } steps[] = { { true, 0, 1 }, { false, 1, 2 }, { false, 1, 3 }, { true, 2, 4 } };
    for (const Step& s : steps) {
        control.SetVisible(s.visible);
        EXPECT_EQ(control.IsVisible(), s.visible);
        EXPECT_EQ(control.applied, s.applied) << s.visible;
        EXPECT_EQ(control.draws, s.draws) << s.visible;
    }
    control.PostSetVisible(false); // the base only stores the flag
    EXPECT_FALSE(control.IsVisible());
    EXPECT_EQ(control.applied, 2);
    EXPECT_EQ(control.draws, 4);
}

TEST_F(ToolkitControlBase, WindowIsPlacedOnlyForANewRectangle)
{
    plat::mfc::CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, 400, 300 },
                              nullptr, 0));
    Node owner;
    auto* button = new PushButtonControl(nullptr, &owner, Item(0, 0, L"Print"), [] { });
    ASSERT_TRUE(button->Create(10, 20, &host, 5, 0));
    auto placed = [&] {
        plat::RECT r { 0, 0, 0, 0 };
        plat::GetWindowRect(button->m_hWnd, &r);
        plat::POINT origin { 0, 0 };
        plat::ClientToScreen(host.m_hWnd, &origin);
        return std::to_string(r.left - origin.x) + "," + std::to_string(r.top - origin.y) + ","
            + std::to_string(r.right - origin.x) + "," + std::to_string(r.bottom - origin.y);
    };
    button->SetRect(RECT { 30, 40, 130, 64 });
    EXPECT_EQ(placed(), "30,40,130,64");
    plat::SetWindowPos(button->m_hWnd, nullptr, 200, 200, 50, 20, plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    button->SetRect(RECT { 30, 40, 130, 64 }); // the same rectangle: the window is not touched
    EXPECT_EQ(placed(), "200,200,250,220");
    button->SetRect(RECT { 31, 40, 130, 64 });
    EXPECT_EQ(placed(), "31,40,130,64");
    host.DestroyWindow();
}

// A static keeps its look when it is enabled (only a disabled look turns into the first
// enabled one), and only the value 1 of the enable message enables. Its idle flag comes back
// with the acknowledgement of the last posted operation, not before.
TEST_F(ToolkitControlBase, StaticEnablingAndTheAcknowledgementOfPostedOperations)
{
    plat::mfc::CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, 400, 300 },
                              nullptr, 0));
    Node owner;
    auto* picture = new IllustrationControl(nullptr, &owner);
    ASSERT_TRUE(picture->Create(10, 20, &host, 7));
    EXPECT_EQ(picture->GetRect()->left * 1000 + picture->GetRect()->top, 20 * 1000 + 10);
    EXPECT_EQ(picture->GetRect()->right * 1000 + picture->GetRect()->bottom, 120 * 1000 + 110);
    EXPECT_FALSE(picture->TakeFocus(nullptr, kTab));
    struct Step {
        plat::WPARAM flag;
        int state;
        bool windowEnabled;
    } steps[] = { { 1, 5, true }, { 0, 4, false }, { 2, 4, false }, { 1, 1, true }, { 1, 1, true }, { 2, 4, false } };
    for (const Step& s : steps) {
        EXPECT_EQ(picture->SendMessage(kMsgEnable, s.flag), 1);
        EXPECT_EQ(picture->GetDrawState(), s.state) << s.flag;
        EXPECT_EQ(plat::IsWindowEnabled(picture->m_hWnd) != 0, s.windowEnabled) << s.flag;
    }
    // From another thread the change is posted and made on the window's thread.
    std::thread([picture] { picture->PostSetEnabled(true); }).join();
    EXPECT_EQ(picture->GetDrawState(), 4) << "unchanged until the window's thread takes the message";
    test::PumpModal();
    EXPECT_EQ(picture->GetDrawState(), 1);
    EXPECT_TRUE(plat::IsWindowEnabled(picture->m_hWnd));

    // Three operations posted by a producer: each took the idle flag (if free) and a unit.
    for (int i = 0; i < 3; ++i) {
        plat::WaitForSingleObject(picture->IdleFlag(), 0);
        ASSERT_EQ(plat::WaitForSingleObject(picture->PendingCounter(), 0), plat::WAIT_OBJECT_0);
    }
    for (int acknowledged = 1; acknowledged <= 3; ++acknowledged) {
        picture->SendMessage(kMsgAcknowledge);
        const bool idle = plat::WaitForSingleObject(picture->IdleFlag(), 0) == plat::WAIT_OBJECT_0;
        EXPECT_EQ(idle, acknowledged == 3) << acknowledged << " of 3 acknowledged";
        if (idle)
            plat::ReleaseSemaphore(picture->IdleFlag(), 1, nullptr);
    }
    host.DestroyWindow();
}

} // namespace
} // namespace qelan
