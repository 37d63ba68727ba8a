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

} // namespace
