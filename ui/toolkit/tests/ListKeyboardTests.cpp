// Lists driven the way a user drives them: keys and characters injected into the focused list,
// run through the modal loop's message translation.
#include "ToolkitFixtures.h"

#include "toolkit/components/ListComponents.h"
#include "toolkit/controls/ListControls.h"
#include "toolkit/graphics/Dpi.h"

#include "SampleDialog.h"

#include "plat/UiDriver.h"
#include "plat/mfc/AfxWnd.h"

#include <memory>
#include <string>

using namespace qelan;
using namespace qelan::test;

namespace {

class ToolkitListKeys : public HostWindowTest<> {
protected:
    void TearDown() override
    {
        list.reset();
        HostWindowTest::TearDown();
    }
    ListBoxComponent& Make(ItemList items)
    {
        list = std::make_unique<ListBoxComponent>(nullptr, nullptr, 7, nullptr, 1, &selection, nullptr,
                                                  std::move(items));
        list->Create(host.m_hWnd, RECT { 10, 10, 310, 210 });
        list->SetRect(RECT { 10, 10, 310, 210 });
        PumpModal();
        return *list;
    }
    void Press(int key)
    {
        plat::ui::PressKey(key);
        PumpModal();
    }
    static ItemList Rows(std::initializer_list<const wchar_t*> texts)
    {
        ItemList items;
        for (const wchar_t* t : texts)
            items.push_back(Item(static_cast<int>(items.size()) + 1, 0, t));
        return items;
    }

    std::unique_ptr<ListBoxComponent> list;
    ItemsCallback selection;
};

// Keys reach the list through its window; moving reports nothing, Enter reports the hot row, a
// typed letter moves to the next row starting with it.
TEST_F(ToolkitListKeys, ArrowsMoveTheHotRowAndEnterReportsIt)
{
    ListBoxControl* l = Make(Rows({ L"apple", L"banana", L"cherry", L"date", L"berry" })).List();
    l->SetFocus();
    struct Step {
        int key;
        int hot;
    } steps[] = { { plat::VK_DOWN, 0 }, { plat::VK_DOWN, 1 }, { plat::VK_UP, 0 },
                  { plat::VK_END, 4 },  { plat::VK_HOME, 0 } };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(l->HotRow(), s.hot) << s.key;
        EXPECT_EQ(static_cast<int>(l->SendMessage(plat::LB_GETCURSEL)), s.hot) << "the shown selection follows";
    }
    EXPECT_TRUE(selection.calls.empty()) << "moving with the keys chooses nothing";
    Press(plat::VK_END);
    Press(plat::VK_RETURN);
    ASSERT_EQ(selection.calls.size(), 1u);
    ASSERT_EQ(selection.calls[0].newValue.size(), 1u);
    EXPECT_EQ(selection.calls[0].newValue[0].text, L"berry");

    plat::ui::TypeText(L"B"); // from the hot row on, wrapping: banana
    PumpModal();
    EXPECT_EQ(l->HotRow(), 1);
    plat::ui::TypeText(L"b");
    PumpModal();
    EXPECT_EQ(l->HotRow(), 4);
    Press(plat::VK_RETURN);
    ASSERT_EQ(selection.calls.size(), 2u);
    EXPECT_EQ(selection.calls[1].newValue.at(0).text, L"berry");
}

// The list's parent hands each navigation key to the list (WM_VKEYTOITEM, reflected): the list
// moves its hot row and answers -1, so the list box's own handling follows. Down with no hot row
// goes on from the row last clicked; Page Up with no hot row does nothing.
TEST_F(ToolkitListKeys, ParentHandsNavigationKeysToTheList)
{
    ListBoxControl* l = Make(Rows({ L"apple", L"banana", L"cherry", L"date", L"elder", L"fig" })).List();
    const plat::HWND window = l->m_hWnd;
    auto ask = [&](int key) {
        return plat::SendMessageW(
            host.m_hWnd, plat::WM_VKEYTOITEM, plat::MAKEWPARAM(key, 0), reinterpret_cast<plat::LPARAM>(window));
    };
    EXPECT_EQ(ask(plat::VK_END), -1);
    EXPECT_EQ(l->HotRow(), 5);
    EXPECT_EQ(ask(plat::VK_HOME), -1);
    EXPECT_EQ(l->HotRow(), 0);

    // A click on row 2, the pointer gone: Down goes on from row 2, Page Up stays put.
    RECT row {};
    l->SendMessage(plat::LB_GETITEMRECT, 2, reinterpret_cast<plat::LPARAM>(&row));
    plat::POINT p { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
    plat::ClientToScreen(window, &p);
    plat::ui::MouseMove(p);
    plat::ui::Click(p);
    PumpModal();
    ASSERT_EQ(selection.calls.size(), 1u);
    ASSERT_EQ(selection.calls[0].newValue.size(), 1u);
    EXPECT_EQ(selection.calls[0].newValue[0].text, L"cherry");
    l->SendMessage(plat::WM_MOUSELEAVE);
    ASSERT_EQ(l->HotRow(), -1);
    EXPECT_EQ(ask(plat::VK_DOWN), -1);
    EXPECT_EQ(l->HotRow(), 3);
    l->SendMessage(plat::WM_MOUSELEAVE);
    EXPECT_EQ(ask(plat::VK_PRIOR), -1);
    EXPECT_EQ(l->HotRow(), -1);
    EXPECT_EQ(selection.calls.size(), 1u) << "only the click chose a row";
}

// A typed character, as WM_CHAR or WM_UNICHAR, moves the hot row and the list box's selection to
// the next row starting with it (wrapping); one that no row starts with changes nothing.
TEST_F(ToolkitListKeys, CharactersMoveToTheNextRowStartingWithThem)
{
    ListBoxControl* l = Make(Rows({ L"apple", L"banana", L"cherry", L"Berry", L"date" })).List();
    struct Step {
        plat::UINT message;
        wchar_t ch;
        int hot;
    } steps[] = {
        { plat::WM_CHAR, L'b', 1 },
        { plat::WM_UNICHAR, L'B', 3 },
        { plat::WM_UNICHAR, L'b', 1 }, // wrapping
        { plat::WM_CHAR, L'z', 1 },
        { plat::WM_UNICHAR, L'D', 4 },
    };
    for (const Step& step : steps) {
        plat::MSG m {};
        m.hwnd = l->m_hWnd;
        m.message = step.message;
        m.wParam = static_cast<plat::WPARAM>(step.ch);
        EXPECT_FALSE(l->PreTranslateMessage(&m)) << "the list box sees the character too";
        EXPECT_EQ(l->HotRow(), step.hot) << step.message << " " << static_cast<char>(step.ch);
        EXPECT_EQ(static_cast<int>(l->SendMessage(plat::LB_GETCURSEL)), step.hot);
    }
    EXPECT_TRUE(selection.calls.empty());
}

} // namespace
