// The component base's information request and the direction helper of layout managers.
#include "ToolkitTestSupport.h"

#include "components/Component.h"
#include "windows/Navigation.h"
#include "windows/SettingsDialog.h"

#include <string>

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

} // namespace
