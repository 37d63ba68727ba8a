// The colour-management and legend-position windows on shipped printers: which rows show and
// which are enabled, what OK writes and what Cancel leaves, and their pictures.
#include <gtest/gtest.h>

#include <algorithm>

#include "LengthWindowSupport.h"
#include "UiTestSupport.h"

#include "driver/DriverModel.h"
#include "driver/DriverPresenter.h"
#include "lengthwin/ColorManagementPresenter.h"
#include "lengthwin/LegendPositionWindow.h"
#include "ControlFinder.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"
#include "RefusedAllocations.h"
#include "SampleDialog.h"
#include "plat/Text.h"
#include "toolkit/components/Component.h"
#include "toolkit/components/InfoAreaDialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/windows/SettingsDialog.h"

namespace {

using namespace lengthwin_test;
using Ids = ColorManagementPresenter;

// The window text of a component's control part.
std::wstring ControlText(plat::HWND root, int id)
{
    plat::HWND control = uitestkit::FindComponentControl(root, id);
    if (!control)
        return L"<no control>";
    wchar_t text[256] {};
    plat::GetWindowTextW(control, text, 256);
    return text;
}

class ColorAndLegend : public WindowTest {
protected:
    bool RunColor(Printer& p, std::function<void(ColorManagementPresenter&, plat::HWND)> script,
                  int* result = nullptr)
    {
        ColorManagementPresenter window(
            ResourceManager::GetInstance(p.model->GetLanguage()), p.model.get(), p.presenter.get(), &anchor, 1);
        int shown = RunFrame(window.Frame(), [&] { return window.Show(); },
                             [&](plat::HWND w) { script(window, w); });
        if (result)
            *result = shown;
        return window.ApplyResult(shown);
    }
    int RunLegend(Printer& p, std::function<void(LegendPositionWindow&, plat::HWND)> script)
    {
        LegendPositionWindow window(p.presenter.get(), p.model.get(), L"Legend position",
                                    p.S(L"legendPosition")->GetValue(), anchor, p.model->GetLanguage());
        return RunFrame(window.Frame(), [&] { return window.Run(); }, [&](plat::HWND w) { script(window, w); });
    }
};

// Without a choice among the advanced options (one colour feel, one rendering intent) no window
// is built; in the soft-proof window no list opens either, and nothing is written.
TEST_F(ColorAndLegend, ColourWithoutAdvancedChoicesBuildsNoWindow)
{
    Printer p(L"QW7000", true, 1);
    ColorManagementPresenter window(
        ResourceManager::GetInstance(p.model->GetLanguage()), p.model.get(), p.presenter.get(), &anchor, 1);
    EXPECT_FALSE(window.HasAdvancedChoices());
    EXPECT_EQ(window.GetKind(), 1);
    EXPECT_EQ(window.Frame().GetControl(Ids::kColorMode), nullptr);
    EXPECT_EQ(window.Show(), 2);
    EXPECT_FALSE(window.ApplyResult(2));
    EXPECT_TRUE(p.presenter->writes.empty());
}

// The advanced rows show only with COLOR, at once when COLOR is picked; OK writes only what was
// picked, the colour mode last and with the tile refresh on.
TEST_F(ColorAndLegend, AdvancedRowsFollowTheColourModeAndOnlyPicksAreWritten)
{
    Printer p(L"RCX700");
    p.Set(L"colorMode", 1);
    bool changed = RunColor(p, [&](ColorManagementPresenter& window, plat::HWND w) {
        for (int id : { Ids::kAdvancedLabel, Ids::kColorFeel, Ids::kRgbProfile, Ids::kRenderingIntent })
            EXPECT_FALSE(Visible(window.Frame(), id)) << id;
        Pick(w, Ids::kColorMode, -1);
        for (int id : { Ids::kAdvancedLabel, Ids::kColorFeel, Ids::kRgbProfile, Ids::kRenderingIntent })
            EXPECT_TRUE(Visible(window.Frame(), id)) << id;
        // Enhanced colour (7) lets the profile and intent be chosen; another feel does not.
        EXPECT_TRUE(Enabled(window.Frame(), Ids::kRgbProfile));
        Pick(w, Ids::kColorFeel, 1);
        EXPECT_FALSE(Enabled(window.Frame(), Ids::kRgbProfile));
        EXPECT_FALSE(Enabled(window.Frame(), Ids::kRenderingIntent));
        Click(w, plat::IDOK);
    });
    EXPECT_TRUE(changed);
    const std::vector<std::pair<std::wstring, bool>> expected { { L"colorFeel", false }, { L"colorMode", true } };
    EXPECT_EQ(p.presenter->writes, expected);
    EXPECT_EQ(p.S(L"colorMode")->GetValue(), 0);
    EXPECT_EQ(p.S(L"colorFeel")->GetValue(), 2);
}

TEST_F(ColorAndLegend, ColourOkUntouchedAndCancelWriteNothing)
{
    Printer p(L"RCX700");
    const std::vector<std::uint8_t> before = p.DevMode();
    EXPECT_FALSE(RunColor(p, [&](ColorManagementPresenter&, plat::HWND w) {
        ExpectGolden(w, Dir(), "colour_management");
        Click(w, plat::IDOK);
    }));
    int result = -1;
    EXPECT_FALSE(RunColor(
        p,
        [](ColorManagementPresenter&, plat::HWND w) {
            Pick(w, Ids::kColorMode, 1);
            Pick(w, Ids::kRenderingIntent, 1);
            Click(w, plat::IDCANCEL);
        },
        &result));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(p.presenter->writes.empty());
    EXPECT_TRUE(p.DevMode() == before);
}

// Without job-ticket generation the advanced lists are disabled; in the soft-proof window the
// colour mode cannot be changed.
TEST_F(ColorAndLegend, ColourControlsThatCannotBeChanged)
{
    {
        Printer p(L"RCX700");
        p.Set(L"ticketGeneration", 0);
        ColorManagementPresenter window(
            ResourceManager::GetInstance(p.model->GetLanguage()), p.model.get(), p.presenter.get(), &anchor, 1);
        for (int id : { Ids::kColorFeel, Ids::kRgbProfile, Ids::kRenderingIntent })
            EXPECT_FALSE(Enabled(window.Frame(), id)) << id;
        EXPECT_TRUE(Enabled(window.Frame(), Ids::kColorMode));
    }
    {
        Printer p(L"RCX700", true, 1);
        ColorManagementPresenter window(
            ResourceManager::GetInstance(p.model->GetLanguage()), p.model.get(), p.presenter.get(), &anchor, 1);
        EXPECT_FALSE(Enabled(window.Frame(), Ids::kColorMode));
        EXPECT_TRUE(Enabled(window.Frame(), Ids::kColorFeel));
    }
}

// The check box and the corners: what each opening shows, what the clicks make of it and what
// OK writes.
TEST_F(ColorAndLegend, LegendPositions)
{
    struct Row {
        const char* what;
        int initial;
        std::vector<int> clicks; // control ids
        int written;
    };
    const int box = LegendPositionWindow::kCheckBox;
    const auto button = [](int kind) { return LegendPositionWindow::ButtonId(kind); };
    const Row rows[] = {
        { "don't care, then checked", 0, { box }, 5 },
        { "top right, cleared and checked again", 3, { box, box }, 3 },
        // The corner picked before the clearing comes back, not the one the window opened with.
        { "top right, top left, cleared and checked again", 3, { button(2), box, box }, 2 },
        { "top right, cleared", 3, { box }, 0 },
        { "auto-detect kept", 1, {}, 1 },
        { "top left, then bottom left", 2, { button(2), button(4) }, 4 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Printer p(L"QW7000");
        p.Set(L"legendPosition", row.initial);
        ui_test::LogRecorder log;
        int result = RunLegend(p, [&](LegendPositionWindow& window, plat::HWND w) {
            SettingWindowHelper& frame = window.Frame();
            EXPECT_EQ(frame.IsChecked(box), row.initial != 0);
            // The box's control carries the label and its state for assistive reading.
            bool checked = row.initial != 0;
            EXPECT_EQ(ControlText(w, box), checked ? L"Legend check box checked" : L"Legend check box not checked");
            for (int kind = 2; kind <= 5; ++kind) {
                EXPECT_EQ(Enabled(frame, button(kind)), row.initial != 0) << kind;
                // A disabled button draws state 4.
                EXPECT_EQ(DrawState(frame, button(kind)), row.initial == 0 ? 4 : kind == row.initial ? 1 : 5) << kind;
            }
            for (int id : row.clicks) {
                Click(w, id);
                if (id != box)
                    continue;
                checked = !checked;
                EXPECT_EQ(ControlText(w, box), checked ? L"Legend check box checked" : L"Legend check box not checked");
            }
            if (row.written != 0) {
                for (int kind = 2; kind <= 5; ++kind)
                    EXPECT_EQ(DrawState(frame, button(kind)), kind == row.written ? 1 : 5) << kind << " at the end";
            }
            Click(w, plat::IDOK);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(p.S(L"legendPosition")->GetValue(), row.written);
        EXPECT_EQ(p.presenter->tiles, std::vector<std::wstring> { L"legendPosition" });
        EXPECT_EQ(p.presenter->layoutPresetRefreshes, 1);
        EXPECT_EQ(log.Messages(L"LegendPositionOKAction"), std::vector<std::wstring> { L"Executing event" });
        EXPECT_TRUE(log.Messages(L"LegendPositionCancelAction").empty());
    }
}

// The information area heads the window: the info-area component with the information icon and
// text. The caption's help button opens the window's help topic.
TEST_F(ColorAndLegend, LegendInformationAreaAndHelp)
{
    Printer p(L"QW7000");
    p.Set(L"legendPosition", 2);
    plat::ui::ClearRecords();
    RunLegend(p, [&](LegendPositionWindow& window, plat::HWND w) {
        auto* dialog = dynamic_cast<qelan::SettingsDialog*>(window.Frame().GetWindow());
        ASSERT_NE(dialog, nullptr);
        auto* pane = dynamic_cast<qelan::Component*>(dialog->GetPane(7));
        ASSERT_NE(pane, nullptr);
        ASSERT_FALSE(pane->Children().empty());
        qelan::Component* first = pane->Children().front();
        EXPECT_EQ(first->GetId(), LegendPositionWindow::kInfoArea);
        auto* info = dynamic_cast<qelan::IInfoAreaDialogComponent*>(first);
        ASSERT_NE(info, nullptr) << "the information area is the info-area component";
        const qelan::ItemList shown = info->GetValue();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, L"Where the legend of the drawing lies.");
        ResourceManager* texts = ResourceManager::GetInstance(p.model->GetLanguage());
        EXPECT_EQ(shown[0].values, (std::vector<std::uint16_t> { texts->GetIconId(L"icon.general.infoHeaderIcon") }));
        dialog->OnHelpButton();
        qelan::test::PumpModal();
        Click(w, plat::IDCANCEL);
    });
    const auto calls = plat::ui::ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, L"open");
    const std::wstring topic = L"/GUID-A0E3F21A-EA13-4AF8-BEA8-2A676BE80409.html";
    EXPECT_EQ(
        calls[0].parameters.substr(calls[0].parameters.size() - std::min(calls[0].parameters.size(), topic.size())),
        topic)
        << plat::ToUtf8(calls[0].parameters);
}

// When no dialog can be made the window has no content and Run returns at once with 2; nothing
// is written.
TEST_F(ColorAndLegend, LegendWithoutADialogReturnsAtOnce)
{
    Printer p(L"QW7000");
    p.Set(L"legendPosition", 3);
    std::unique_ptr<LegendPositionWindow> window;
    ASSERT_NE(ResourceManager::GetInstance(p.model->GetLanguage()), nullptr) << "made before the refusal";
    {
        windows_test::RefusedAllocations refused;
        window = std::make_unique<LegendPositionWindow>(
            p.presenter.get(), p.model.get(), L"Legend position", 3, anchor, p.model->GetLanguage());
        EXPECT_GT(refused.refused(), 0u);
    }
    EXPECT_EQ(window->Frame().GetWindow(), nullptr);
    for (int id : { int(LegendPositionWindow::kCheckBox), int(LegendPositionWindow::kTable), 9101, 9102, 9103, 9104 })
        EXPECT_EQ(window->Frame().GetControl(id), nullptr) << id;
    EXPECT_EQ(window->Run(), 2);
    window.reset();
    EXPECT_EQ(p.S(L"legendPosition")->GetValue(), 3);
    EXPECT_TRUE(p.presenter->tiles.empty());
}

TEST_F(ColorAndLegend, LegendCancelLeavesThePosition)
{
    Printer p(L"QW7000");
    p.Set(L"legendPosition", 3);
    const std::vector<std::uint8_t> before = p.DevMode();
    ui_test::LogRecorder log;
    int result = RunLegend(p, [&](LegendPositionWindow&, plat::HWND w) {
        ExpectGolden(w, Dir(), "legend_position");
        Click(w, LegendPositionWindow::ButtonId(4));
        Click(w, LegendPositionWindow::kCheckBox);
        Click(w, plat::IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(log.Messages(L"LegendPositionCancelAction"), std::vector<std::wstring> { L"Executing event" });
    EXPECT_EQ(p.S(L"legendPosition")->GetValue(), 3);
    EXPECT_TRUE(p.DevMode() == before);
}

// The driver dialog's legend link opens the window on the current position; OK writes the
// corner into the print settings.
TEST_F(ColorAndLegend, TheLegendLinkOpensTheWindow)
{
    ui_test::DataModelPrinter printer((Folder(), L"QW7000"));
    vexa::IPrintSettings* settings = printer.NewSettings();
    auto model = std::make_unique<DriverModel>(settings, printer.Config(), 0);
    auto driver = std::make_unique<DriverPresenter>(model.get(), L"Printing preferences");
    model->GetStrategy(L"legendPosition")->SetValue(2);
    RunOpening([&] { driver->OpenLegendPosition(&anchor); },
               [](plat::HWND w) {
                   Click(w, LegendPositionWindow::ButtonId(5));
                   Click(w, plat::IDOK);
               });
    EXPECT_EQ(model->GetStrategy(L"legendPosition")->GetValue(), 5);
    const std::vector<std::uint8_t> written = printer.DevModeOf(settings);
    driver.reset();
    model.reset();
    ResourceManager::DestroyInstance();
    PrintSettingsModel readBack(printer.Config(), printer.SettingsFrom(written));
    EXPECT_EQ(readBack.GetStrategy(L"legendPosition")->GetValue(), 5);
}

} // namespace

// The corner table's background picture stands whole above the footer: its window holds the
// picture, the table's row holds the window, and the row ends where the button bar begins.
TEST_F(ColorAndLegend, LegendPictureIsWholeAboveTheFooter)
{
    Printer p(L"QW7000");
    p.Set(L"legendPosition", 2);
    RunLegend(p, [&](LegendPositionWindow& window, plat::HWND w) {
        auto* dialog = dynamic_cast<qelan::SettingsDialog*>(window.Frame().GetWindow());
        ASSERT_NE(dialog, nullptr);
        auto* content = dynamic_cast<qelan::Component*>(dialog->GetPane(7));
        auto* footer = dynamic_cast<qelan::Component*>(dialog->GetPane(6));
        ASSERT_TRUE(content && footer);
        const auto& rows = content->Children();
        auto table = std::find_if(
            rows.begin(), rows.end(), [](qelan::Component* c) { return c->GetId() == LegendPositionWindow::kTable; });
        ASSERT_NE(table, rows.end());
        plat::HWND picture = uitestkit::FindComponentControl(w, LegendPositionWindow::kTable);
        ASSERT_NE(picture, nullptr);
        plat::RECT shown {};
        plat::GetWindowRect(picture, &shown);
        plat::MapWindowPoints(nullptr, w, reinterpret_cast<plat::POINT*>(&shown), 2);
        // The picture is drawn 150 high from its window's top.
        const int pictureBottom = shown.top + 150;
        EXPECT_LE(pictureBottom, shown.bottom) << "the picture's window cuts it";
        const plat::RECT* row = (*table)->GetRect();
        EXPECT_LE(pictureBottom, row->bottom)
            << "picture " << shown.top << ".." << pictureBottom << ", row " << row->top << ".." << row->bottom;
        EXPECT_LE(row->bottom, footer->GetRect()->top);
        Click(w, plat::IDCANCEL);
    });
}
