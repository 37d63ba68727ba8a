// The component base's information request and the direction helper of layout managers.
#include "ToolkitTestSupport.h"

#include "toolkit/components/Component.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/Control.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/controls/PaneHeaderTab.h"
#include "toolkit/layout/PaneLayouts.h"
#include "toolkit/windows/Navigation.h"
#include "toolkit/windows/SettingsDialog.h"
#include "toolkit/windows/Tooltip.h"

#include "plat/UiDriver.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace qelan;

namespace {

class Leaf : public Component {
public:
    Leaf(Component* parent, IDialog* dialog)
        : Component(nullptr, nullptr, 1, parent, dialog)
    {
    }
    void Create(plat::HWND, const RECT&) override { }
};

class FakeMain : public IMainDialog {
public:
    bool ExchangeFramePainting(bool on) override { return on; }
    void ShowInfoWindow(const std::wstring& text, plat::POINT at, Component* source) override
    {
        shown = text;
        point = at;
        from = source;
    }
    void CloseAnyPopup() override { }
    IDialog* GetActiveDialog() override { return nullptr; }
    int ShowModal() override { return 2; }
    void Close() override { }
    void SetOkEnabled(bool) override { }
    void BringToForegroundOnShow() override { }
    void SetCancelEnabled(bool) override { }
    bool RestorePlacement(const std::wstring&) override { return false; }
    void SetFontSelector(int) override { }
    std::wstring GetPlacement() override { return {}; }
    IWidget* GetPane(int) override { return nullptr; }
    IPushButton* GetDialogButton(bool) override { return nullptr; }
    IExpandCollapse* GetExpandCollapseButton(int) override { return nullptr; }
    void SetExpanded(bool) override { }
    bool IsExpanded() override { return false; }
    void SetCaptionText(const std::wstring&) override { }
    void SetDrawingEnabled(bool) override { }
    std::wstring shown;
    plat::POINT point { 0, 0 };
    Component* from { nullptr };
};

class PlainDialog : public IDialog {
public:
    bool ExchangeFramePainting(bool on) override { return on; }
};

TEST(ToolkitComponentBase, ShowInfoGoesToTheMainDialogOfTheTree)
{
    FakeMain main;
    Leaf root(nullptr, &main);
    auto* child = new Leaf(&root, nullptr); // owned by root
    child->SetName(L"Paper source");
    child->ShowInfo(plat::POINT { 40, 50 });
    EXPECT_EQ(main.shown, L"Paper source");
    EXPECT_EQ(main.point.x, 40);
    EXPECT_EQ(main.from, child);

    PlainDialog plain; // not a main dialog: nothing to show, nothing breaks
    Leaf other(nullptr, &plain);
    other.ShowInfo(plat::POINT { 1, 1 });
    Leaf orphan(nullptr, nullptr);
    orphan.ShowInfo(plat::POINT { 1, 1 });
}

TEST(ToolkitComponentBase, PickByDirection)
{
    // Candidates numbered 100 + their direction code.
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(PickByDirection(code, 104, 105, 103, 102, 100, 101, 106, 107, 99), 100 + code) << code;
    EXPECT_EQ(PickByDirection(8, 1, 2, 3, 4, 5, 6, 7, 8, 99), 99);
    EXPECT_EQ(PickByDirection(-1, 1, 2, 3, 4, 5, 6, 7, 8, 99), 99);
}

TEST(ToolkitComponentBase, CallbacksAreCommandTargetsWithoutMessagesOfTheirOwn)
{
    static_assert(std::is_base_of_v<plat::mfc::CCmdTarget, ItemsActionCallback>);
    static_assert(std::is_base_of_v<plat::mfc::CCmdTarget, ICallback<std::wstring, ChangeEvent<std::wstring>>>);
    struct Counting : ItemsActionCallback {
        explicit Counting(bool* destroyed) : destroyed(destroyed) { }
        ~Counting() override { *destroyed = true; }
        int Execute(IStatefulWidget<ItemList>*, ActionEvent*) override { return ++calls; }
        bool* destroyed;
        int calls { 0 };
    };
    bool destroyed = false;
    plat::mfc::CObject* object = new Counting(&destroyed);
    auto* target = dynamic_cast<plat::mfc::CCmdTarget*>(object);
    ASSERT_NE(target, nullptr);
    plat::LRESULT result = 7;
    EXPECT_FALSE(target->DispatchToMap(plat::WM_COMMAND, 0, 0, result)) << "a callback takes no message";
    EXPECT_EQ(result, 7);
    auto* callback = dynamic_cast<ItemsActionCallback*>(target);
    ASSERT_NE(callback, nullptr);
    ActionEvent event;
    EXPECT_EQ(callback->Execute(nullptr, &event), 1);
    delete object; // through the class library's base: the presenter's destructor runs
    EXPECT_TRUE(destroyed);
}

TEST(ToolkitComponentBase, ContainsPointLeavesTheEdgesOut)
{
    const RECT r { 10, 20, 30, 40 };
    struct Case {
        plat::POINT p;
        bool inside;
    } cases[] = {
        { { 11, 21 }, true },
        { { 29, 39 }, true },
        { { 10, 25 }, false },
        { { 30, 25 }, false },
        { { 15, 20 }, false },
        { { 15, 40 }, false },
        { { 0, 0 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Component::ContainsPoint(c.p, r), c.inside) << c.p.x << "," << c.p.y;
}

class ToolkitPaneTabs : public qelan::test::ToolkitTest {};

TEST_F(ToolkitPaneTabs, TabsHeadersAndSelection)
{
    PaneComponent pane(nullptr, nullptr, 40, nullptr, 3, nullptr);
    EXPECT_EQ(pane.AddTab(L"Paper"), 0);
    EXPECT_EQ(pane.AddTab(L"Layout"), 1);
    EXPECT_EQ(pane.AddTab(L"Colour"), 2);
    ASSERT_NE(pane.GetTab(1), nullptr);
    EXPECT_EQ(dynamic_cast<PaneComponent*>(pane.GetTab(2))->GetId(), pane.GetControlId() + 2);
    EXPECT_EQ(pane.GetTab(7), nullptr);
    pane.SetSelectedTabIndex(0);

    plat::HWND window = Plain(0, 0, 400, 300);
    pane.Create(window, RECT { 0, 0, 0, 0 });
    EXPECT_EQ(pane.GetHeaderCount(), 3);
    EXPECT_EQ(pane.GetHeader(0)->GetDrawState(), 1);
    pane.GetHeader(1)->OnClicked(); // a click selects its tab
    EXPECT_EQ(pane.GetSelectedTabIndex(), 1);
    EXPECT_EQ(pane.GetHeader(0)->GetDrawState(), 5);
    EXPECT_EQ(pane.GetHeader(1)->GetDrawState(), 1);
    pane.SelectTab(9); // no such tab: the old one is hidden, the index stays
    EXPECT_EQ(pane.GetSelectedTabIndex(), 1);
    // Arrows walk the headers and select their tabs; the ends stay put.
    pane.Navigate(pane.GetHeader(1), kRight);
    EXPECT_EQ(pane.GetSelectedTabIndex(), 2);
    pane.Navigate(pane.GetHeader(2), kRight);
    EXPECT_EQ(pane.GetSelectedTabIndex(), 2);
    pane.Navigate(pane.GetHeader(2), kLeft);
    EXPECT_EQ(pane.GetSelectedTabIndex(), 1);
    pane.Navigate(pane.GetHeader(0), kShiftTab);
    EXPECT_EQ(pane.GetSelectedTabIndex(), 0);
    pane.Navigate(pane.GetHeader(0), kUp);
    EXPECT_EQ(pane.GetSelectedTabIndex(), 0);
    pane.SetTabIcon(2, 3100);
    EXPECT_TRUE(pane.GetHeader(2)->IconShown());
    pane.ClearTabIcon(2);
    EXPECT_FALSE(pane.GetHeader(2)->IconShown());

    // Kind 1 has no header; kind 3 without tabs has one, for its title.
    PaneComponent plain(nullptr, nullptr, 41, nullptr, 1, nullptr), titled(nullptr, nullptr, 42, nullptr, 3, nullptr);
    plain.SetTitle(L"North");
    plain.Create(window, RECT { 0, 0, 0, 0 });
    titled.SetTitle(L"Status");
    titled.Create(window, RECT { 0, 0, 0, 0 });
    EXPECT_EQ(plain.GetHeaderCount(), 0);
    EXPECT_EQ(titled.GetHeaderCount(), 1);
}

// The pane's window spans its header band: a click on a header tab's place reaches the tab, which
// selects its page.
TEST_F(ToolkitPaneTabs, ClickOnAHeaderSelectsItsTab)
{
    plat::HWND window = Plain(500, 400, 400, 300);
    // The headers' parent is a pane's window, as in a dialog: it hands their clicks back to them.
    PaneComponent outer(nullptr, nullptr, 30, nullptr, 1, nullptr);
    outer.Create(window, RECT { 0, 0, 0, 0 });
    outer.SetRect(RECT { 0, 0, 400, 300 });
    PaneComponent pane(nullptr, nullptr, 40, nullptr, 3, nullptr);
    pane.AddTab(L"Paper");
    pane.AddTab(L"Layout");
    pane.SetSelectedTabIndex(0);
    pane.Create(outer.GetPaneControl()->m_hWnd, RECT { 0, 0, 0, 0 });
    pane.SetRect(RECT { 0, 0, 300, 200 });
    plat::ui::PumpUntilIdle();
    for (int tab : { 1, 0 }) {
        SCOPED_TRACE(tab);
        plat::HWND header = pane.GetHeader(tab)->ControlWindow();
        ASSERT_NE(header, nullptr);
        plat::RECT r {};
        plat::GetWindowRect(header, &r);
        const plat::POINT centre { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        plat::ui::Click(centre);
        plat::ui::PumpUntilIdle();
        EXPECT_EQ(pane.GetSelectedTabIndex(), tab);
    }
}

TEST(ToolkitPaneHeaders, WidthsShareTheRow)
{
    struct Row {
        std::vector<unsigned> widths;
        unsigned available;
        std::vector<unsigned> fitted;
    } rows[] = {
        { { 60, 60, 200, 200 }, 300, { 60, 60, 90, 90 } },
        { { 60, 60 }, 300, { 60, 60 } },
        { { 200, 200 }, 300, { 150, 150 } },
    };
    for (const Row& r : rows)
        EXPECT_EQ(ShareWidths(r.widths, r.available), r.fitted) << r.available;
}

} // namespace

// ---------------------------------------------------------------- widget state and ownership

namespace {

// Counts what reaches the off-screen buffer.
class CountingBuffer : public IDoubleBuffer {
public:
    void Present(IDraw* root) override { presented.push_back(root); }
    void SetDrawingEnabled(bool) override { }
    plat::Gdiplus::Graphics* GetGraphics(IDraw*) override { return nullptr; }
    void Resize(IDraw*) override { }
    void SaveToPng(const std::wstring&) override { }
    std::vector<IDraw*> presented;
};

class Recorder : public Component {
public:
    Recorder(IDoubleBuffer* buffer, Component* parent, std::vector<std::string>& log, std::string name,
        IDialog* dialog = nullptr)
        : Component(buffer, nullptr, 3, parent, dialog), m_log(log), m_name(std::move(name))
    {
    }
    ~Recorder() override { m_log.push_back("~" + m_name); }
    void Create(plat::HWND, const RECT&) override { m_log.push_back(m_name + ".Create"); }
    void Draw() override
    {
        m_log.push_back(m_name + ".Draw");
        Component::Draw();
    }
    void OnEnabledChanged() override { m_log.push_back(m_name + ".OnEnabledChanged"); }
    void OnTextChanged() override
    {
        m_log.push_back(m_name + ".OnTextChanged");
        Component::OnTextChanged();
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// A windowless control that logs what its component hands it.
class Probe : public Control {
public:
    Probe(Component* owner, std::vector<std::string>& log, std::string name)
        : Control(nullptr, owner), m_log(log), m_name(std::move(name))
    {
    }
    ~Probe() override { m_log.push_back("~" + m_name); }
    void Draw() override { m_log.push_back(m_name + ".Draw"); }
    void LoadSkin() override { }
    void SetVisible(bool visible) override { m_log.push_back(m_name + ".SetVisible " + (visible ? "1" : "0")); }
    void SetMouseState(int state) override { m_log.push_back(m_name + ".SetMouseState " + std::to_string(state)); }
    void SetDirty(bool dirty) override { m_log.push_back(m_name + ".SetDirty " + (dirty ? "1" : "0")); }
    void SetWidgetText(const std::wstring& text) override
    {
        m_log.push_back(m_name + ".SetText " + std::string(text.begin(), text.end()));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

std::string Joined(const std::vector<std::string>& log)
{
    std::string s;
    for (const std::string& l : log)
        s += (s.empty() ? "" : ", ") + l;
    return s;
}

TEST(ToolkitComponentBase, WidgetChangesReachTheControlsAndTheScreen)
{
    std::vector<std::string> log;
    CountingBuffer buffer;
    Recorder pane(&buffer, nullptr, log, "pane");
    auto* row = new Recorder(&buffer, &pane, log, "row");
    new Probe(row, log, "c");
    auto* inner = new Recorder(&buffer, row, log, "inner");
    new Probe(inner, log, "d");

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* expected;
        std::size_t presents;
    } steps[] = {
        { "showing a shown component does nothing", [&] { row->SetVisible(true); }, "", 0 },
        { "hiding: controls, children, then the parent repaints", [&] { row->SetVisible(false); },
            "c.SetVisible 0, d.SetVisible 0, row.Draw, c.Draw, inner.Draw, d.Draw, pane.Draw, row.Draw, c.Draw, "
            "inner.Draw, d.Draw",
            2 },
        { "enabling an enabled one still runs its hook", [&] { row->SetEnabled(true); }, "row.OnEnabledChanged", 0 },
        { "a name runs no hook", [&] { row->SetName(L"Tray"); }, "", 0 },
        { "text goes to the component's own controls", [&] { row->SetText(L"A4"); }, "row.OnTextChanged, c.SetText A4",
            0 },
        { "mouse state and a repaint mark for every control", [&] { row->SetMouseState(0); },
            "c.SetMouseState 0, c.SetDirty 1", 0 },
        { "creating pushes state and text after the controls", [&] { row->CreateAt(nullptr, RECT {}); },
            "row.Create, row.OnEnabledChanged, row.OnTextChanged, c.SetText A4", 0 },
    };
    for (const Step& s : steps) {
        log.clear();
        buffer.presented.clear();
        s.act();
        EXPECT_EQ(Joined(log), s.expected) << s.what;
        EXPECT_EQ(buffer.presented.size(), s.presents) << s.what;
    }
    EXPECT_EQ(row->GetMouseState(), 2) << "the component keeps its own mouse state";
    EXPECT_EQ(row->GetName(), L"Tray");
    EXPECT_FALSE(inner->IsVisible()) << "hiding recursed into the child";

    log.clear();
    delete row; // leaves the pane's child list
    EXPECT_EQ(Joined(log), "~row, ~c, ~inner, ~d") << "controls before children";
    EXPECT_TRUE(pane.Children().empty());
}

TEST(ToolkitComponentBase, ParentRectAndDialogWithAndWithoutATree)
{
    std::vector<std::string> log;
    PlainDialog rootDialog, ownDialog;
    Recorder root(nullptr, nullptr, log, "root", &rootDialog);
    root.SetRect(RECT { 5, 6, 70, 80 });
    auto* mid = new Recorder(nullptr, &root, log, "mid");
    auto* leaf = new Recorder(nullptr, mid, log, "leaf");
    auto* own = new Recorder(nullptr, mid, log, "own", &ownDialog);
    Recorder alone(nullptr, nullptr, log, "alone");

    EXPECT_EQ(leaf->GetDialog(), &rootDialog) << "the root's dialog";
    EXPECT_EQ(own->GetDialog(), &ownDialog) << "its own first";
    EXPECT_EQ(alone.GetDialog(), nullptr);
    RECT r = mid->GetParentRect();
    EXPECT_EQ(std::vector<long>({ r.left, r.top, r.right, r.bottom }), std::vector<long>({ 5, 6, 70, 80 }));
    r = alone.GetParentRect();
    EXPECT_EQ(std::vector<long>({ r.left, r.top, r.right, r.bottom }), std::vector<long>({ 0, 0, 0, 0 }));
    r = *alone.GetRect();
    EXPECT_EQ(std::vector<long>({ r.left, r.top, r.right, r.bottom }), std::vector<long>({ 0, 0, 10, 10 }));
}

// Records the frame-painting flag the dialog is given and answers the previous one.
class FrameDialog : public IDialog {
public:
    bool ExchangeFramePainting(bool on) override
    {
        bool old = painting;
        painting = on;
        ++exchanges;
        return old;
    }
    bool painting { true };
    int exchanges { 0 };
};

class ToolkitComponentTooltip : public qelan::test::ToolkitTest { };

TEST_F(ToolkitComponentTooltip, OpenedOnceAndTheFrameFlagGivenBack)
{
    std::vector<std::string> log;
    for (bool before : { true, false }) {
        FrameDialog dialog;
        dialog.painting = before;
        Recorder root(nullptr, nullptr, log, "root", &dialog);
        auto* item = new Recorder(nullptr, &root, log, "item");

        item->CreateTooltip(nullptr, plat::POINT { 30, 40 });
        EXPECT_EQ(item->OpenTooltip(), nullptr) << "no name, no tooltip";
        EXPECT_EQ(dialog.exchanges, 0);

        item->SetName(L"Output tray");
        item->CreateTooltip(nullptr, plat::POINT { 30, 40 });
        Tooltip* open = item->OpenTooltip();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->Text(), L"Output tray");
        EXPECT_TRUE(plat::IsWindow(open->m_hWnd));
        EXPECT_FALSE(dialog.painting) << "the frame stops repainting while it is open";
        item->CreateTooltip(nullptr, plat::POINT { 90, 90 });
        EXPECT_EQ(item->OpenTooltip(), open) << "one at a time";
        EXPECT_EQ(dialog.exchanges, 1);

        item->DestroyTooltip();
        EXPECT_EQ(item->OpenTooltip(), nullptr);
        EXPECT_EQ(dialog.painting, before) << "the flag it had before";
        item->DestroyTooltip();
        EXPECT_EQ(dialog.exchanges, 2) << "nothing to close the second time";
    }
}

} // namespace

namespace {

// Choosing the tab already shown leaves its page alone: hiding and showing it again would take the
// focus from the page's controls.
TEST_F(ToolkitPaneTabs, ChoosingTheShownTabLeavesItsPageAlone)
{
    std::vector<std::string> log;
    PaneComponent pane(nullptr, nullptr, 40, nullptr, 3, nullptr);
    pane.AddTab(L"Paper");
    pane.AddTab(L"Layout");
    auto* page = dynamic_cast<PaneComponent*>(pane.GetTab(0));
    ASSERT_NE(page, nullptr);
    new Probe(page, log, "p");
    pane.SelectTab(0);
    log.clear();
    pane.SelectTab(0);
    EXPECT_EQ(Joined(log), "") << "the shown page was touched";
    pane.SelectTab(1);
    EXPECT_EQ(pane.GetSelectedTabIndex(), 1);
    EXPECT_EQ(Joined(log).rfind("p.SetVisible 0", 0), 0u) << Joined(log);
}

} // namespace
