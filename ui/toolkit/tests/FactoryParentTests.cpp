// The component factories check the kind of their parent: dialog rows need a stack pane, the
// multi-column list takes its parent kind from the position, and a list box of style 4 is a
// menu list.
#include "ToolkitTestSupport.h"

#include "toolkit/components/ListComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"

#include <functional>
#include <string>
#include <vector>

namespace qelan {
namespace {

class ToolkitFactoryParents : public test::ToolkitTest { };

TEST_F(ToolkitFactoryParents, RowsNeedAStackPaneAndTheListItsPositionsKind)
{
    // A plain pane that keeps positions 104 to 114 and a stack pane that keeps 101.
    PaneComponent plain(nullptr, nullptr, 16, nullptr, 11, nullptr);
    StackPaneComponent stack(nullptr, nullptr, 20, nullptr, 7, nullptr);
    MultipleItem header { { L"Name", L"Size" }, 0, L"" };
    RowList rows { { { L"A4", L"210 x 297" }, 0, L"" } };
    struct Row {
        const char* what;
        IWidget* parent;
        unsigned position;
        bool made;
        std::function<void*(IWidget*, unsigned)> make;
    };
    auto text = [](IWidget* p, unsigned at) -> void* { return CreateStaticTextDialogComponent(p, at, 1, L"Note", 2); };
    auto group = [](IWidget* p, unsigned at) -> void* { return CreateGroupHeaderDialogComponent(p, at, 2); };
    auto separator = [](IWidget* p, unsigned at) -> void* { return CreateSeparatorDialogComponent(p, at, 3); };
    auto list = [&](IWidget* p, unsigned at) -> void* {
        return CreateMultiColumnListComponent(p, at, 4, header, 2, rows, nullptr, 0);
    };
    const Row cases[] = {
        { "a row in a plain pane", &plain, 101, false, text },
        { "a group header in a plain pane", &plain, 101, false, group },
        { "a separator in a plain pane", &plain, 101, false, separator },
        { "a row at a position the stack refuses", &stack, 100, false, text },
        { "a row in the stack", &stack, 101, true, text },
        { "a separator in the stack", &stack, 101, true, separator },
        { "the list at 101 in a plain pane", &plain, 101, false, list },
        { "the list at 101 in the stack", &stack, 101, true, list },
        { "the list at 113 in a plain pane", &plain, 113, true, list },
        { "the list at 113 in the stack", &stack, 113, false, list },
        { "a row without parent", nullptr, 101, false, text },
    };
    for (const Row& c : cases)
        EXPECT_EQ(c.make(c.parent, c.position) != nullptr, c.made) << c.what;
    EXPECT_EQ(stack.Children().size(), 3u) << "only the accepted components are kept";

    // A container tile's children need a container tile; the ink details row a stack pane.
    const std::function<void*(IWidget*)> children[] = {
        [](IWidget* p) -> void* { return CreateContainerTileCheckBox(p, 119, 7, { Item(1, 0, L"On") }, nullptr); },
        [](IWidget* p) -> void* { return CreateContainerTileComboBox(p, 120, 8, { Item(1, 0, L"A4") }, nullptr); },
        [](IWidget* p) -> void* { return CreateContainerTileStaticContent(p, 118, 9, { Item(0, 3021, L"") }); },
        [](IWidget* p) -> void* { return CreateInkDetailsComponent(p, 101, 10, InkLevels {}, {}, false, {}); },
    };
    for (const auto& make : children) {
        EXPECT_EQ(make(&plain), nullptr);
        EXPECT_EQ(make(nullptr), nullptr);
    }
    EXPECT_NE(children[3](&stack), nullptr);

    IListBoxComponent* menu = CreateListBoxComponent(&stack, 101, 5, 4, nullptr, nullptr, { Item(1, 0, L"One") });
    IListBoxComponent* plainList = CreateListBoxComponent(&stack, 101, 6, 1, nullptr, nullptr, { Item(1, 0, L"One") });
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(plainList, nullptr);
    EXPECT_NE(dynamic_cast<MenuListComponent*>(menu), nullptr);
    EXPECT_EQ(dynamic_cast<MenuListComponent*>(plainList), nullptr);
    EXPECT_NE(dynamic_cast<ListBoxComponent*>(plainList), nullptr);
}

} // namespace
} // namespace qelan
