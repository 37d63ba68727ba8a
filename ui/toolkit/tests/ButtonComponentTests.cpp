// Menu-row buttons (caption width, state rule, clicks) and layout buttons.
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"

#include "components/MenuButton.h"
#include "components/Panes.h"
#include "controls/ButtonControls.h"
#include "factory/ComponentFactory.h"
#include "graphics/DoubleBuffer.h"
#include "graphics/Dpi.h"
#include "windows/Navigation.h"

namespace qelan {
namespace {

using test::ActionCallback;
using test::PumpModal;

// A north-west table pane in a plain window of its own.
class ToolkitButtonComponents : public test::ToolkitTest {
protected:
  void SetUp() override {
    test::ToolkitTest::SetUp();
    ASSERT_TRUE(window.CreateEx(0, L"ToolkitPlain", L"",
                                plat::WS_POPUP | plat::WS_VISIBLE,
                                RECT{0, 0, 700, 300}, nullptr, 0));
    CGraphicalResourceManager::Create(nullptr);
    graphics = std::make_unique<CGraphicsManager>(window.m_hWnd);
    navigation = std::make_unique<CNavigationManager>(window.m_hWnd);
    pane = std::make_unique<PaneComponent>(
        graphics->GetDoubleBuffer(), navigation.get(), 17, nullptr, 2, nullptr);
  }
  void TearDown() override {
    pane.reset();
    navigation.reset();
    graphics.reset();
    window.DestroyWindow();
    test::ToolkitTest::TearDown();
  }
  void Show() {
    pane->CreateAt(window.m_hWnd, RECT{0, 0, 0, 0});
    pane->ArrangeChildren();
    pane->SetRect(RECT{0, 0, 700, 300});
    PumpModal();
  }

  plat::mfc::CWnd window;
  std::unique_ptr<CGraphicsManager> graphics;
  std::unique_ptr<CNavigationManager> navigation;
  std::unique_ptr<PaneComponent> pane;
};

TEST_F(ToolkitButtonComponents,
       MenuButtonFollowsItsCaptionAndKnowsOnlyEnabledOrDisabled) {
  ActionCallback clicks;
  EXPECT_EQ(CreateMenuButtonComponent(pane.get(), 21, 50, nullptr), nullptr)
      << "a null callback";
  EXPECT_EQ(CreateMenuButtonComponent(nullptr, 21, 50, &clicks), nullptr);
  IMenuButton *menu = CreateMenuButtonComponent(pane.get(), 21, 50, &clicks);
  ASSERT_NE(menu, nullptr);
  auto *component = dynamic_cast<MenuButtonComponent *>(menu);
  EXPECT_EQ(menu->GetValue(), (ItemList{Item(0, 0, L"")}))
      << "the default item";
  menu->SetItemText(L"Print");
  menu->SetState(4); // before the control: stored only
  EXPECT_EQ(component->GetMenuState(), 4);
  EXPECT_TRUE(component->IsEnabled());
  Show();
  auto *control = dynamic_cast<MenuButtonControl *>(component->GetControl());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetItem().text, L"Print");
  EXPECT_EQ(component->GetMenuState(), 5)
      << "creation takes the widget's enabled flag";
  EXPECT_EQ(plat::GetDlgCtrlID(control->m_hWnd), 50);
  RECT r = *component->GetRect();
  EXPECT_EQ(r.right - r.left, control->GetWidth())
      << "the pane sees the caption's width";
  EXPECT_LT(control->GetWidth(), ScaleX(86));

  struct Row {
    int state;
    bool enabled;
    int drawState;
  } rows[] = {{1, true, 5},  {0, false, 4}, {5, true, 5},
              {4, false, 4}, {3, true, 5},  {6, true, 5}};
  for (const Row &row : rows) {
    menu->SetState(row.state);
    EXPECT_EQ(component->IsEnabled(), row.enabled) << row.state;
    EXPECT_EQ(plat::IsWindowEnabled(control->m_hWnd) != 0, row.enabled)
        << row.state;
    EXPECT_EQ(control->GetDrawState(), row.drawState) << row.state;
    EXPECT_EQ(component->GetMenuState(), row.drawState) << row.state;
  }

  menu->SetValue({Item(3, 0, L"Print all")});
  EXPECT_EQ(control->GetItem().text, L"Print all");
  EXPECT_EQ(menu->GetValue().front().id, 3);
  menu->SetValue({});
  EXPECT_EQ(menu->GetValue().front().id, 3) << "an empty list changes nothing";

  ASSERT_TRUE(plat::ui::ClickControl(plat::GetParent(control->m_hWnd), 50));
  PumpModal();
  EXPECT_EQ(clicks.calls, 1);
  menu->SetState(0);
  plat::ui::ClickControl(plat::GetParent(control->m_hWnd), 50);
  PumpModal();
  EXPECT_EQ(clicks.calls, 1) << "a disabled button reports nothing";
}

} // namespace
} // namespace qelan
