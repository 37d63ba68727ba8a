// The setting window frame on the headless window system: its rows and ids, its footer
// buttons and their results, a frame without window, and its picture.
#include <gtest/gtest.h>

#include <memory>

#include "RefusedAllocations.h"
#include "SampleDialog.h"
#include "UiTestSupport.h"
#include "ToolkitTestSupport.h"
#include "WindowTestSupport.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/ImageDialogComponent.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "resources/ResourceManager.h"
#include "windows/SettingWindowHelper.h"

#include "plat/Text.h"
#include "plat/UiDriver.h"

namespace {

using qelan::test::PumpModal;
using qelan::test::RunModalWith;

class SettingWindowFrame : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        windows_test::UiFolderWithTexts();
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        anchor.controlRect = plat::RECT { 200, 200, 320, 240 };
    }
    void TearDown() override
    {
        ResourceManager::DestroyInstance();
        ToolkitTest::TearDown();
    }
    static qelan::SettingsDialog& WindowOf(SettingWindowHelper& frame)
    {
        return *dynamic_cast<qelan::SettingsDialog*>(frame.GetWindow());
    }
    // Runs the frame modally; `script` runs inside the loop with the window shown.
    static int Run(SettingWindowHelper& frame, std::function<void(qelan::SettingsDialog&)> script)
    {
        qelan::SettingsDialog& window = WindowOf(frame);
        return RunModalWith(window, [&frame] { return frame.ShowModal(); }, [&window, &script] {
            PumpModal();
            script(window);
            PumpModal();
        });
    }
    static void ClickControl(plat::HWND root, int id)
    {
        EXPECT_TRUE(windows_test::ClickControlInTree(root, id)) << "no control " << id;
    }
    static qelan::Item Entry(int id, const wchar_t* text, bool selected = false)
    {
        return qelan::Item(id, 0, text, selected);
    }

    qelan::ActionEvent anchor;
    qelan::test::ItemsCallback changes;
    qelan::test::ActionCallback pressed;
};

TEST_F(SettingWindowFrame, FooterButtonsAndTheCloseButtonGiveTheWindowResult)
{
    struct Row {
        const char* what;
        std::function<void(qelan::SettingsDialog&)> close;
        int result;
    };
    const Row rows[] = {
        { "OK", [](qelan::SettingsDialog& w) { ClickControl(w.m_hWnd, plat::IDOK); }, 0 },
        { "Cancel", [](qelan::SettingsDialog& w) { ClickControl(w.m_hWnd, plat::IDCANCEL); }, 1 },
        { "caption close", [](qelan::SettingsDialog& w) { w.OnCloseButton(); }, 1 },
    };
    for (const Row& row : rows) {
        SettingWindowHelper frame(17, L"scaling", L"Scaling", anchor, -1, false, false, L"", nullptr);
        ASSERT_NE(frame.GetWindow(), nullptr);
        EXPECT_EQ(Run(frame, row.close), row.result) << row.what;
    }

    // While OK is switched off its button does nothing; switched on again, it ends the window.
    SettingWindowHelper frame(17, L"scaling", L"Scaling", anchor, -1, false, false, L"", nullptr);
    frame.EnableOkButton(false);
    bool stillOpen = false;
    EXPECT_EQ(Run(frame,
                  [&](qelan::SettingsDialog& w) {
                      ClickControl(w.m_hWnd, plat::IDOK);
                      PumpModal();
                      stillOpen = !w.IsEnding();
                      frame.EnableOkButton(true);
                      PumpModal();
                      ClickControl(w.m_hWnd, plat::IDOK);
                  }),
        0);
    EXPECT_TRUE(stillOpen);
}

TEST_F(SettingWindowFrame, FooterTexts)
{
    struct Row {
        bool closeOnly;
        std::wstring okText;
        std::wstring first, second; // captions of buttons 0 and 1; none: no button
        bool hasOk;
    };
    const Row rows[] = {
        { false, L"", L"OK", L"Cancel", true },
        { false, L"Save", L"Save", L"Cancel", true },
        { true, L"", L"", L"Close", false },
    };
    for (const Row& row : rows) {
        SettingWindowHelper frame(17, L"", L"Frame", anchor, -1, false, row.closeOnly, row.okText, nullptr);
        qelan::SettingsDialog& window = WindowOf(frame);
        EXPECT_EQ(window.GetButton(0) != nullptr, row.hasOk);
        ASSERT_NE(window.GetButton(1), nullptr);
        std::string dump;
        Run(frame, [&dump](qelan::SettingsDialog& w) {
            dump = plat::ui::DumpTree(w.m_hWnd);
            w.OnCancelRequest();
        });
        if (!row.first.empty()) {
            EXPECT_NE(dump.find(plat::ToUtf8(row.first)), std::string::npos) << dump;
        }
        EXPECT_NE(dump.find(plat::ToUtf8(row.second)), std::string::npos) << dump;
        if (row.closeOnly) {
            EXPECT_EQ(dump.find("OK"), std::string::npos) << dump;
        }
    }
}

TEST_F(SettingWindowFrame, ControlIdsAndReadBack)
{
    SettingWindowHelper frame(17, L"", L"Frame", anchor, -1, false, false, L"", nullptr);
    frame.AddSmallMargin(0);
    frame.AddSmallMargin(0);
    frame.AddMargin(8005);
    frame.AddMargin(0);
    EXPECT_NE(frame.GetControl(SettingWindowHelper::kFirstOwnId), nullptr);
    EXPECT_NE(frame.GetControl(SettingWindowHelper::kFirstOwnId + 1), nullptr);
    EXPECT_NE(frame.GetControl(8005), nullptr);
    EXPECT_EQ(frame.GetControl(SettingWindowHelper::kFirstOwnId + 2), nullptr) << "8005 used up an id of the frame";
    EXPECT_NE(frame.GetControl(SettingWindowHelper::kFirstOwnId + 3), nullptr);

    DiscreteChoice on(Entry(1, L"Mirror"), 1), off(Entry(0, L"Mirror"), 0);
    qelan::ICheckBoxDialogComponent* one = frame.AddCheckBox(8100, L"", &changes, { &on }, nullptr, false);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetValue().size(), 0u);
    EXPECT_FALSE(frame.IsChecked(8100));
    frame.SetChecked(8100, { *on.item });
    EXPECT_TRUE(frame.IsChecked(8100));
    qelan::ICheckBoxDialogComponent* two = frame.AddCheckBox(8101, L"Both", &changes, { &off, &on }, &on, true);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(frame.IsChecked(8101));

    DiscreteChoice a(Entry(9000, L"Roll 1"), 1), b(Entry(9001, L"Roll 2"), 2);
    frame.AddComboBox({ &a, &b }, 8200, &changes, b.item.get(), L"Source", true);
    EXPECT_EQ(frame.GetSelectedItem(8200), *b.item);
    frame.SetComboBoxItems(8200, { Entry(9000, L"Roll 1", true), Entry(9001, L"Roll 2") });
    EXPECT_EQ(frame.GetSelectedItem(8200), *a.item);
    frame.AddEditBox(8300, L"Width", L"210", nullptr, L"", L"width", L"");
    EXPECT_EQ(frame.GetText(8300), L"210");
    frame.SetText(8300, L"297");
    EXPECT_EQ(frame.GetText(8300), L"297");

    // Operations on an id of another kind, or of no control, answer empty values.
    // The empty item: id 0, value 0, no text, not selected, no delete mark, enabled.
    const qelan::Item none = frame.GetSelectedItem(8300);
    EXPECT_EQ(none, qelan::Item(0, 0, L""));
    EXPECT_FALSE(none.selected);
    EXPECT_FALSE(none.action);
    EXPECT_TRUE(none.enabled);
    EXPECT_EQ(frame.GetText(8200), L"");
    EXPECT_FALSE(frame.IsChecked(8200));
    EXPECT_EQ(frame.GetControl(4242), nullptr);
    frame.DisableControl(4242);
    frame.DisableControl(8200);
    EXPECT_FALSE(frame.GetControl(8200)->IsEnabled());
    frame.EnableControl(8200);
    EXPECT_TRUE(frame.GetControl(8200)->IsEnabled());
}

// A check box's item list: with one choice that choice twice, with two or more the first alone.
// A checked box hands its item list on as its value.
TEST_F(SettingWindowFrame, CheckBoxItemLists)
{
    SettingWindowHelper frame(17, L"", L"Frame", anchor, -1, false, false, L"", nullptr);
    DiscreteChoice first(Entry(7, L"Mirror"), 1), second(Entry(8, L"Rotate"), 2), third(Entry(9, L"Fold"), 3);
    struct Row {
        int id;
        std::vector<DiscreteChoice*> choices;
        std::vector<int> itemIds;
    };
    const Row rows[] = {
        { 8100, { &first }, { 7, 7 } },
        { 8101, { &first, &second }, { 7 } },
        { 8102, { &first, &second, &third }, { 7 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        qelan::ICheckBoxDialogComponent* box
            = frame.AddCheckBox(row.id, L"Label", &changes, row.choices, row.choices.front(), false);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(frame.IsChecked(row.id));
        std::vector<int> ids;
        for (const qelan::Item& item : box->GetValue())
            ids.push_back(item.id);
        EXPECT_EQ(ids, row.itemIds);
    }
}

// An image row shows its picture; SetImage changes it, and does nothing on a control of
// another kind.
TEST_F(SettingWindowFrame, ImageRows)
{
    SettingWindowHelper frame(17, L"", L"Frame", anchor, -1, false, false, L"", nullptr);
    frame.AddImage(8500, 3100);
    frame.AddEditBox(8501, L"Width", L"210", nullptr, L"", L"", L"");
    auto* image = dynamic_cast<qelan::IImageDialogComponent*>(frame.GetControl(8500));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetValue(), 3100);
    frame.SetImage(8500, 3101);
    EXPECT_EQ(image->GetValue(), 3101);
    frame.SetImage(8501, 3102);
    frame.SetImage(4242, 3102);
    EXPECT_EQ(frame.GetText(8501), L"210");
}

// The close-only window's Close button is bound to the cancel action: the window ends with 1.
// The caption's help button opens the frame's help topic.
TEST_F(SettingWindowFrame, CloseButtonCancelsAndHelpOpensTheTopic)
{
    ui_test::LogRecorder log;
    plat::ui::ClearRecords();
    SettingWindowHelper frame(17, L"GUID-1234", L"Frame", anchor, -1, false, true, L"", nullptr);
    EXPECT_EQ(Run(frame,
                  [](qelan::SettingsDialog& w) {
                      w.OnHelpButton();
                      PumpModal();
                      ClickControl(w.m_hWnd, plat::IDCANCEL);
                  }),
        1);
    EXPECT_EQ(log.Messages(L"CancelAction"), std::vector<std::wstring> { L"Executing event" });
    EXPECT_TRUE(log.Messages(L"OKAction").empty());
    const auto calls = plat::ui::ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::wstring topic = L".chm::/GUID-1234.html";
    ASSERT_GE(calls[0].parameters.size(), topic.size());
    EXPECT_EQ(calls[0].parameters.substr(calls[0].parameters.size() - topic.size()), topic);
}

// A window the toolkit did not make: every operation does nothing and answers empty values;
// ShowModal answers 2.
TEST_F(SettingWindowFrame, AFrameWithoutAWindow)
{
    std::unique_ptr<SettingWindowHelper> made;
    ASSERT_NE(ResourceManager::GetInstance(17), nullptr) << "made before the refusal";
    {
        windows_test::RefusedAllocations refused;
        made = std::make_unique<SettingWindowHelper>(17, L"", L"Frame", anchor, -1, false, false, L"", nullptr);
        EXPECT_GT(refused.refused(), 0u);
    }
    SettingWindowHelper& frame = *made;
    ASSERT_EQ(frame.GetWindow(), nullptr);
    DiscreteChoice on(Entry(1, L"Mirror"), 1);
    frame.AddSmallMargin(0);
    frame.AddMargin(8005);
    frame.AddGroupHeader(8006, L"Options");
    frame.AddImage(8007, 3100);
    frame.AddButton(8008, &pressed, L"Add");
    EXPECT_EQ(frame.AddCheckBox(8100, L"Mirror", &changes, { &on }, &on, false), nullptr);
    EXPECT_EQ(frame.AddRadioButtons(8101, L"Mode", &changes, { &on }, &on, false), nullptr);
    frame.AddComboBox({ &on }, 8200, &changes, on.item.get(), L"Source", true);
    EXPECT_EQ(frame.AddEditBox(8300, L"Width", L"210", nullptr, L"", L"", L""), nullptr);
    for (int id : { SettingWindowHelper::kFirstOwnId, 8005, 8006, 8007, 8008, 8100, 8101, 8200, 8300 })
        EXPECT_EQ(frame.GetControl(id), nullptr) << id;
    frame.SetChecked(8100, { *on.item });
    EXPECT_FALSE(frame.IsChecked(8100));
    EXPECT_EQ(frame.GetSelectedItem(8200), qelan::Item(0, 0, L""));
    EXPECT_EQ(frame.GetText(8300), L"");
    frame.SetText(8300, L"297");
    frame.EnableOkButton(false);
    frame.Relayout();
    EXPECT_EQ(frame.ShowModal(), 2);
}

TEST_F(SettingWindowFrame, ACheckBoxWithoutLabelNeedsAChoiceToNarrate)
{
    SettingWindowHelper frame(17, L"", L"Frame", anchor, -1, false, false, L"", nullptr);
    EXPECT_THROW(frame.AddCheckBox(3, L"", &changes, {}, nullptr, false), std::out_of_range);
    EXPECT_NE(frame.AddCheckBox(4, L"Label", &changes, {}, nullptr, false), nullptr);
    EXPECT_FALSE(frame.IsChecked(4));
}

TEST_F(SettingWindowFrame, InkDetailsLeaveOneCloseButtonAndToolbarButtonsAreControls)
{
    SettingWindowHelper frame(17, L"inkdetails", L"Ink details", anchor, -1, false, false, L"", nullptr);
    qelan::InkLevels inks;
    inks.levels = { 80, -1, 45, 10, 100 };
    inks.low[3] = true;
    frame.AddInkDetails(8400, inks, {}, false);
    std::map<int, SettingWindowHelper::ToolbarButton> buttons;
    buttons[8401] = { qelan::Item(8401, 3100, L"Import"), &pressed, L"Import" };
    buttons[8402] = { qelan::Item(8402, 3100, L"Export"), &pressed, L"Export" };
    frame.AddToolbar(8403, buttons);
    EXPECT_NE(frame.GetControl(8400), nullptr);
    EXPECT_NE(frame.GetControl(8401), nullptr);
    EXPECT_NE(frame.GetControl(8402), nullptr);
    EXPECT_NE(frame.GetControl(8403), nullptr);
    std::string dump;
    int result = Run(frame, [&](qelan::SettingsDialog& w) {
        dump = plat::ui::DumpTree(w.m_hWnd);
        ClickControl(w.m_hWnd, plat::IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_NE(dump.find("Close"), std::string::npos) << dump;
    std::size_t ok = dump.find("\"OK\"");
    ASSERT_NE(ok, std::string::npos) << dump;
    EXPECT_EQ(dump.substr(ok, dump.find('\n', ok) - ok).find("hidden") != std::string::npos, true) << dump;
}

// Stamp position buttons chosen or not, inside and outside the border: the draw state of the
// chosen look (1) or the others' (5) and the picture for it; an id outside 8809 to 8817 takes
// the top button's pictures. Press and release set the two looks alone.
TEST_F(SettingWindowFrame, StampPositionButtonsShowTheirLookAndPicture)
{
    SettingWindowHelper frame(17, L"", L"Frame", anchor, -1, false, false, L"", nullptr);
    std::vector<SettingWindowHelper::TableButton> buttons;
    for (int id : { 8811, 8813, 4711 })
        buttons.push_back(
            { id, 0, static_cast<std::uint16_t>(buttons.size()), qelan::Item(id, 0, L""), &pressed, true });
    frame.AddTableButtons(8802, 0, 1, 3, buttons, L"Position");
    ResourceManager* texts = ResourceManager::GetInstance(17);
    ASSERT_NE(texts, nullptr);
    struct Row {
        int id;
        bool selected, outside;
        const wchar_t* picture;
        int state;
    };
    const Row rows[] = {
        { 8811, true, false, L"icon.stamping.top-right-inside", 1 },
        { 8811, true, true, L"icon.stamping.top-right-outside", 1 },
        { 8811, false, false, L"icon.stamp32.tri", 5 },
        { 8811, false, true, L"icon.stamp32.tro", 5 },
        { 8813, true, true, L"icon.stamping.center", 1 },
        { 8813, false, true, L"icon.stamp32.c", 5 },
        { 4711, true, true, L"icon.stamping.top-inside", 1 },
        { 4711, false, true, L"icon.stamp32.tli", 5 },
    };
    const auto stateOf = [&](int id) {
        auto* button = dynamic_cast<qelan::PushButtonComponent*>(frame.GetControl(id));
        return button && button->GetControl() ? button->GetControl()->GetDrawState() : -1;
    };
    Run(frame, [&](qelan::SettingsDialog& window) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message()
                << row.id << (row.selected ? " chosen" : " not chosen") << (row.outside ? " outside" : " inside"));
            if (row.selected)
                frame.ShowStampPositionSelected(row.id, row.outside);
            else
                frame.ShowStampPositionUnselected(row.id, row.outside);
            auto* button = dynamic_cast<qelan::IPushButton*>(frame.GetControl(row.id));
            ASSERT_NE(button, nullptr);
            ASSERT_FALSE(button->GetValue().empty());
            ASSERT_FALSE(button->GetValue().front().values.empty());
            EXPECT_EQ(button->GetValue().front().values.front(), texts->GetIconId(row.picture));
            EXPECT_EQ(stateOf(row.id), row.state);
        }
        frame.PressButton(8813);
        EXPECT_EQ(stateOf(8813), 1);
        frame.ReleaseButton(8813);
        EXPECT_EQ(stateOf(8813), 5);
        frame.SetButtonState(8813, 2);
        EXPECT_EQ(stateOf(8813), 2);
        frame.SetButtonState(8802, 1); // the table: no push button, left alone
        window.OnCancelRequest();
    });
}

TEST_F(SettingWindowFrame, Picture)
{
    SettingWindowHelper frame(17, L"scaling", L"Scaling", anchor, -1, false, false, L"", nullptr);
    frame.AddGroupHeader(8100, L"Size");
    DiscreteChoice fit(Entry(9000, L"Fit to media width"), 1), custom(Entry(9001, L"Custom"), 0);
    frame.AddRadioButtons(8101, L"Scale", &changes, { &fit }, &fit, false);
    frame.AddRadioButtons(8106, L"", &changes, { &custom }, nullptr, false);
    frame.AddSmallMargin(0);
    DiscreteChoice mirror(Entry(1, L"Mirror image"), 1);
    frame.AddCheckBox(8102, L"Mirror", &changes, { &mirror }, &mirror, false);
    DiscreteChoice a4(Entry(9000, L"A4"), 1), a3(Entry(9001, L"A3"), 2);
    frame.AddComboBox({ &a4, &a3 }, 8103, &changes, a3.item.get(), L"Page size", true);
    frame.AddEditBox(8104, L"Width", L"210", nullptr, L"", L"", L"");
    frame.AddMargin(0);
    frame.AddButton(8105, &pressed, L"Restore defaults");
    std::string png = (m_root.tmp() / "frame.png").string();
    int result = Run(frame, [&png](qelan::SettingsDialog& w) {
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(w.m_hWnd, png));
        w.OnCancelRequest();
    });
    EXPECT_EQ(result, 1);
    windows_test::ExpectPngGolden(png, "setting_window_frame");
}

} // namespace
