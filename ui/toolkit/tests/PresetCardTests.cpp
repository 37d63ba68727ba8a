// The preset card: its height with and without the image area, the description giving way to
// the save button, the click hit test, Ctrl+S, the save state and the accessible name.
#include "ToolkitFixtures.h"
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/MainComponents.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/GdiPlus.h"
#include "plat/Text.h"
#include "plat/mfc/AfxWnd.h"

#include <memory>
#include <vector>

using namespace qelan;
using namespace qelan::test;
namespace Gp = plat::Gdiplus;

namespace {

// A card whose last click point the test sets, as a press and release there would.
class Card : public PresetCardControl {
public:
    using PresetCardControl::PresetCardControl;
    // Calls OnClicked directly, with no mouse message sent. The point has to be stored first,
    // because the click carries no position of its own and m_lastClick is what the hit test has to
    // go by.
    void ClickAt(plat::POINT p)
    {
        m_lastClick = p;
        OnClicked();
    }
};

// Draws the card into a window's back buffer, which the tests save as a PNG to read single pixels.
// The card's two callbacks only count, so a test can tell a click from a save.
class ToolkitPresetCard : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        window = Plain(0, 0, 200, 200);
        manager = std::make_unique<CGraphicsManager>(window);
        buffer = manager->GetDoubleBuffer();
        root = std::make_unique<Drawable>(buffer);
        // The drawing area is 200 x 200 and the card at most 144 x 167, which leaves blank rows
        // under the card for a test to probe.
        root->SetRect(RECT { 0, 0, 200, 200 });
        buffer->GetGraphics(root.get());
        card = std::make_unique<Card>(buffer, nullptr, [this] { ++clicks; }, [this] { ++saves; });
        // The qualified name runs the base class's Create, whatever the derived classes declare.
        // The height of 167 is the full card: 25 + 98 + 44.
        ASSERT_TRUE(card->BaseButtonControl::Create(RECT { 0, 0, 144, 167 }, plat::mfc::CWnd::FromHandle(window), 9));
        card->SetCard(L"Standard", Item(0, 0, L"Everyday printing"), 3100);
        card->SetRect(RECT { 0, 0, 144, 167 });
    }
    void TearDown() override
    {
        // The card and the root were built on the buffer that came from the manager, and the
        // fixture holds that buffer only as a plain pointer. They therefore go before the manager
        // does.
        card.reset();
        root.reset();
        manager.reset();
        ToolkitTest::TearDown();
    }
    // Each call writes the same card.png, so the pixels of one drawing must be read before the
    // next call.
    std::string Shown()
    {
        std::string png = (m_root.tmp() / "card.png").string();
        buffer->SaveToPng(plat::FromUtf8(png));
        return png;
    }
    plat::HWND window { nullptr };
    std::unique_ptr<CGraphicsManager> manager;
    DoubleBuffer* buffer { nullptr };
    std::unique_ptr<Drawable> root;
    std::unique_ptr<Card> card;
    int clicks { 0 }, saves { 0 };
};

TEST_F(ToolkitPresetCard, HeightFollowsTheImageArea)
{
    const std::string dark = Hex(CGraphicalResourceManager::GetInstance()->GetColor(66, 5, 2));
    for (bool shown : { false, true }) {
        // White is painted first so that the probe below the card cannot pick up what an earlier
        // drawing left in the buffer.
        buffer->GetGraphics(root.get())->Clear(Gp::Color(0xFFFFFFFFu));
        card->SetPictureArea(shown);
        card->SetDirty(true);
        card->Draw();
        // 69 without the image area, 167 with it. Rows count from 0, so the bottom edge is row 68
        // or 166. The card's rectangle was set to 167 high in SetUp and is not set again here, so
        // the drawn height has to come from the image area switch.
        const int height = shown ? 25 + 98 + 44 : 25 + 44;
        const std::string png = Shown();
        EXPECT_EQ(PixelOf(png, 70, height - 1), dark) << "bottom edge, image area " << shown;
        EXPECT_EQ(PixelOf(png, 70, height + 1), "#FFFFFF") << "below the card, image area " << shown;
    }
    EXPECT_EQ(card->GetWindowText(), L"Standard\r\nEveryday printing");
}

TEST_F(ToolkitPresetCard, SaveButtonNarrowsTheDescriptionAndTakesItsClicks)
{
    card->SetSaveAvailable(true);
    EXPECT_EQ(card->GetDrawState(), 2);
    struct Row {
        int mouse;
        // The first row must be one that is not narrowed, because it supplies the reference width.
        // The last row repeats its mouse state to show that the description gets its full width
        // back.
        bool narrowed;
    } rows[] = { { 2, false }, { 0, true }, { 3, true }, { 2, false } };
    float wide = 0;
    for (const Row& r : rows) {
        card->SetMouseState(r.mouse);
        card->SetDirty(true);
        card->Draw();
        // Measured once only, while wide is still 0. The last row is thus compared with the first
        // one and not with itself.
        if (!r.narrowed && wide == 0)
            wide = card->DescriptionBox().Width;
        // The button takes 7 + 4 + 18 + 5 = 34 from the width of the description.
        EXPECT_FLOAT_EQ(card->DescriptionBox().Width, wide - (r.narrowed ? 7 + 4 + 18 + 5 : 0)) << "mouse " << r.mouse;
    }
    RECT c {};
    // The hit points are counted from the right and bottom of the client area. In a client area of
    // 144 x 167 the button's two corners are (137, 158) and (110, 131), and (138, 158) is already
    // outside.
    plat::GetClientRect(card->m_hWnd, &c);
    struct Click {
        int x, y;
        bool ignoreBottom;
        int clicks, saves;
    } hits[] = {
        { c.right - 7, c.bottom - 9, false, 0, 1 },          // the save button's corner
        { c.right - 6, c.bottom - 9, false, 1, 0 },          // just outside: the card
        { c.right - 16 - 18, c.bottom - 18 - 18, false, 0, 1 }, // its other corner
        { 20, c.bottom - 44, true, 0, 0 },                   // the bottom band is ignored
        { 20, 10, true, 1, 0 },                              // the title band still clicks
        { c.right - 7, c.bottom - 9, true, 0, 1 },           // the save button comes first
    };
    for (const Click& h : hits) {
        // Both counters restart for each row, so the pair compared below shows that one click
        // reaches one callback or neither, but not both.
        clicks = saves = 0;
        card->SetIgnoreBottomClicks(h.ignoreBottom);
        card->ClickAt(plat::POINT { h.x, h.y });
        EXPECT_EQ(std::make_pair(clicks, saves), std::make_pair(h.clicks, h.saves)) << h.x << "," << h.y;
    }
}

TEST_F(ToolkitPresetCard, CtrlSSavesOnlyWhileAvailableAndIsAlwaysTaken)
{
    // The message carries only the S. Ctrl is a separate key state, which is why the same message
    // gives another result once Ctrl is released below.
    plat::ui::Key(plat::VK_CONTROL, true);
    plat::MSG key {};
    key.hwnd = card->m_hWnd;
    key.message = plat::WM_KEYDOWN;
    key.wParam = 'S';
    // The shortcut is taken even with nothing to save: the call returns true and the counter stays
    // at 0.
    EXPECT_TRUE(card->PreTranslateMessage(&key));
    EXPECT_EQ(saves, 0);
    card->SetSaveAvailable(true);
    EXPECT_TRUE(card->PreTranslateMessage(&key));
    EXPECT_EQ(saves, 1);
    plat::ui::Key(plat::VK_CONTROL, false);
    EXPECT_FALSE(card->PreTranslateMessage(&key)) << "S alone is the button's";
    EXPECT_EQ(saves, 1);
}

TEST_F(ToolkitPresetCard, SaveStateAndTheCardRule)
{
    struct Row {
        const char* what;
        bool enabled;
        bool save;
        int state;
    } rows[] = {
        { "enabled, saving", true, true, 2 },
        { "enabled, not saving", true, false, 5 },
        { "disabled, saving: the disabled look stays", false, true, 4 },
    };
    for (const Row& r : rows) {
        // The order matters: SetEnabled(true) alone gives state 1, and the SetSaveAvailable call
        // after it turns that into 2 or 5. In the last row the card stays at 4 although
        // IsSaveAvailable is true, so the look and the availability are separate.
        card->SetEnabled(r.enabled);
        card->SetSaveAvailable(r.save);
        EXPECT_EQ(card->GetDrawState(), r.state) << r.what;
        EXPECT_EQ(card->IsSaveAvailable(), r.save) << r.what;
    }
    // The last row left saving available, yet enabling the card gives 1 and not 2.
    card->SetEnabled(true);
    EXPECT_EQ(card->GetDrawState(), 1) << "the card rule: enabled without flags is 1";
    card->SetStateFlag3(true);
    EXPECT_EQ(card->GetDrawState(), 3);
    card->SetItem(Item(0, 0, L"Changed"), 2);
    EXPECT_EQ(card->GetWindowText(), L"Standard\r\nChanged");
    // The text changes at once, but the state is checked only after the clock has moved on and the
    // pending messages have run.
    plat::ui::AdvanceClock(5000);
    plat::ui::PumpUntilIdle();
    EXPECT_EQ(card->GetDrawState(), 5);
    // A disabled card takes a new item but keeps its disabled look.
    card->SetStateFlag3(false);
    // The third flag is cleared first, so the 4 below comes from disabling alone, even though the
    // new item brings a state of 5.
    card->SetEnabled(false);
    card->SetItem(Item(0, 0, L"Not applicable"), 5);
    EXPECT_EQ(card->GetDrawState(), 4);
    EXPECT_EQ(card->GetWindowText(), L"Standard\r\nNot applicable");
}

// Naming a preset in the card's box: losing the focus closes the box without asking the name
// callback and moves the focus up from the card, back to the card, whichever window took it.
class NameRecorder : public PresetNameCallback {
public:
    // Reason and name are stored together, so equal indexes in the two vectors belong to one
    // event. Only Enter gets the answer set by the test; other reasons get 2.
    int Execute(IStatefulWidget<ItemList>*, ChangeEvent<std::wstring>* event) override
    {
        reasons.push_back(event->reason);
        names.push_back(event->newValue);
        return event->reason == kCommitEnter ? enterAnswer : 2; // 2: the box stays
    }
    std::vector<int> reasons;
    std::vector<std::wstring> names;
    int enterAnswer { 2 };
};

class ToolkitPresetNaming : public HostWindowTest<plat::mfc::CWnd, 400, 300> { };

TEST_F(ToolkitPresetNaming, FocusLossClosesTheBoxAndMovesTheFocusUp)
{
    // Both callbacks are declared before the card that is given their addresses, so they are
    // destroyed after it.
    ActionCallback click;
    NameRecorder name;
    PresetCardComponent card(nullptr, nullptr, 7, nullptr, L"Standard", 3100, Item(0, 0, L"Everyday"), &click, &name);
    const RECT area { 10, 10, 154, 79 };
    card.Create(host.m_hWnd, area);
    card.SetRect(area);
    card.SetRenameEnabled(true);
    ASSERT_NE(card.GetControl(), nullptr);
    plat::HWND other = plat::CreateWindowExW(
        0, L"Edit", L"", plat::WS_CHILD | plat::WS_VISIBLE, 10, 200, 100, 20, host.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    for (plat::HWND taker : { host.m_hWnd, other }) {
        // Each pass starts from the focused card and opens the box anew, so the second pass also
        // shows that a closed box can be opened again.
        plat::SetFocus(card.GetControl()->m_hWnd);
        plat::MSG key {};
        key.hwnd = card.GetControl()->m_hWnd;
        key.message = plat::WM_KEYDOWN;
        key.wParam = 'S';
        plat::ui::Key(plat::VK_CONTROL, true);
        card.GetControl()->PreTranslateMessage(&key);
        plat::ui::Key(plat::VK_CONTROL, false);
        PumpModal();
        ASSERT_NE(card.NameBox(), nullptr);
        ASSERT_TRUE(card.NameBox()->IsVisible());
        ASSERT_EQ(plat::GetFocus(), card.NameBox()->m_hWnd);
        // Events from opening the box are dropped, so anything recorded afterwards comes from the
        // focus change.
        name.reasons.clear();
        plat::SetFocus(taker);
        PumpModal();
        EXPECT_TRUE(name.reasons.empty()) << "focus loss is not offered";
        EXPECT_FALSE(card.NameBox()->IsVisible());
        EXPECT_EQ(plat::GetFocus(), card.GetControl()->m_hWnd)
            << (taker == other ? "another control" : "the host") << " took it";
    }
    plat::DestroyWindow(other);
}

// Enter in the naming box asks the name callback: 0 closes the box and takes saving away, 1 closes
// it and keeps saving on offer, any other answer keeps the box open with the typed name.
TEST_F(ToolkitPresetNaming, EnterAnswerClosesOrKeepsTheBox)
{
    // 5 stands for any answer other than 0 and 1, and must act like 2.
    struct Row {
        int answer;
        bool boxOpen, saveOffered;
    } rows[] = { { 0, false, false }, { 1, false, true }, { 2, true, true }, { 5, true, true } };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        ActionCallback click;
        NameRecorder name;
        name.enterAnswer = r.answer;
        PresetCardComponent card(
            nullptr, nullptr, 7, nullptr, L"Standard", 3100, Item(0, 0, L"Everyday"), &click, &name);
        const RECT area { 10, 10, 154, 79 };
        card.Create(host.m_hWnd, area);
        card.SetRect(area);
        card.SetRenameEnabled(true);
        ASSERT_NE(card.GetControl(), nullptr);
        plat::SetFocus(card.GetControl()->m_hWnd);
        plat::MSG key {};
        key.hwnd = card.GetControl()->m_hWnd;
        key.message = plat::WM_KEYDOWN;
        key.wParam = 'S';
        plat::ui::Key(plat::VK_CONTROL, true);
        card.GetControl()->PreTranslateMessage(&key);
        // Ctrl is released before the name is typed, so the letters arrive as plain text.
        plat::ui::Key(plat::VK_CONTROL, false);
        PumpModal();
        ASSERT_TRUE(card.NameBox() && card.NameBox()->IsVisible());
        plat::ui::TypeText(L"Night");
        plat::ui::PressKey(plat::VK_RETURN);
        PumpModal();
        ASSERT_FALSE(name.reasons.empty());
        // Only the last event is checked, since the box may report other reasons before Enter.
        EXPECT_EQ(name.reasons.back(), kCommitEnter);
        EXPECT_EQ(name.names.back(), L"Night");
        EXPECT_EQ(card.NameBox()->IsVisible(), r.boxOpen);
        EXPECT_EQ(card.GetControl()->IsSaveAvailable(), r.saveOffered);
        EXPECT_TRUE(click.calls == 0) << "naming is not a click";
    }
}

} // namespace

namespace {

// Create hands the card its stored face: the title, the item with the stored state, the picture
// area it was made with; the card is id * 256 + 1 and its name box, made hidden at once, id * 256 + 2, over the
// bottom band.
TEST_F(ToolkitPresetNaming, CreateMakesTheCardAndItsHiddenNameBoxFromTheStoredFace)
{
    ActionCallback click;
    PresetCardComponent card(nullptr, nullptr, 7, nullptr, L"Standard", 0, Item(0, 0, L"Everyday"), &click, nullptr);
    // There is no control yet, so the component has to keep this item and state until Create.
    card.SetItem(Item(0, 0, L"Draft"), 2);
    const RECT area { 0, 0, 144, 69 };
    card.Create(host.m_hWnd, area);
    card.SetRect(area);
    PresetCardControl* face = card.GetControl();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(plat::GetDlgCtrlID(face->m_hWnd), 7 * 256 + 1);
    EXPECT_EQ(face->GetDrawState(), 5) << "no saving on offer";
    EXPECT_EQ(face->Description(), L"Draft");
    EXPECT_FALSE(face->IsImageAreaVisible()) << "made without a picture area";
    // A second id keeps the control ids apart: 8 * 256 + 1 = 2049 against 1793 for the first card.
    PresetCardComponent pictured(nullptr, nullptr, 8, nullptr, L"Photo", 1, Item(0, 0, L"Glossy"), &click, nullptr);
    pictured.Create(host.m_hWnd, RECT { 150, 0, 294, 69 });
    ASSERT_NE(pictured.GetControl(), nullptr);
    EXPECT_TRUE(pictured.GetControl()->IsImageAreaVisible());
    wchar_t text[80] = {};
    plat::GetWindowTextW(face->m_hWnd, text, 80);
    EXPECT_EQ(std::wstring(text), L"Standard\r\nDraft");
    card.SetPictureArea(1);
    EXPECT_TRUE(face->IsImageAreaVisible());
    card.SetItem(Item(0, 0, L"Draft"), 3);
    // Only the item is replaced. The state 3 stored by the call before must survive.
    card.SetValue({ Item(0, 0, L"Night") });
    EXPECT_EQ(face->Description(), L"Night");
    EXPECT_EQ(face->GetDrawState(), 3) << "the value keeps the stored state";

    ASSERT_NE(card.NameBox(), nullptr) << "made with the card";
    EXPECT_EQ(plat::GetDlgCtrlID(card.NameBox()->m_hWnd), 7 * 256 + 2);
    EXPECT_FALSE(plat::IsWindowVisible(card.NameBox()->m_hWnd));
    const RECT* box = card.NameBox()->GetRect();
    // In the 144 x 69 card the box keeps 1 pixel free at the left, right and bottom, and starts 2
    // below the title band of 25.
    EXPECT_EQ(std::vector<int>({ box->left, box->top, box->right, box->bottom }), std::vector<int>({ 1, 27, 143, 68 }));
}

// Without a name callback the card still offers renaming; typed names are never confirmed, so
// Enter leaves the box open and only the focus leaving closes it.
TEST_F(ToolkitPresetNaming, WithoutANameCallbackTheBoxClosesOnlyOnFocusLoss)
{
    ActionCallback click;
    PresetCardComponent card(nullptr, nullptr, 7, nullptr, L"Standard", 3100, Item(0, 0, L"Everyday"), &click, nullptr);
    const RECT area { 10, 10, 154, 79 };
    card.Create(host.m_hWnd, area);
    card.SetRect(area);
    ASSERT_NE(card.GetControl(), nullptr);
    // The last flag must be non-zero, because the Ctrl+S below needs saving on offer.
    for (int flag : { 2, 0, 1 }) { // the flag is any non-zero value
        card.SetRenameEnabled(flag);
        EXPECT_EQ(card.GetControl()->IsSaveAvailable(), flag != 0) << flag;
    }
    plat::SetFocus(card.GetControl()->m_hWnd);
    plat::MSG key {};
    key.hwnd = card.GetControl()->m_hWnd;
    key.message = plat::WM_KEYDOWN;
    key.wParam = 'S';
    plat::ui::Key(plat::VK_CONTROL, true);
    card.GetControl()->PreTranslateMessage(&key);
    plat::ui::Key(plat::VK_CONTROL, false);
    PumpModal();
    ASSERT_NE(card.NameBox(), nullptr);
    ASSERT_TRUE(card.NameBox()->IsVisible());
    plat::ui::TypeText(L"Night");
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    EXPECT_TRUE(card.NameBox()->IsVisible()) << "nobody confirms the name";
    plat::SetFocus(host.m_hWnd);
    PumpModal();
    EXPECT_FALSE(card.NameBox()->IsVisible());
    EXPECT_TRUE(click.calls == 0);
}

} // namespace
