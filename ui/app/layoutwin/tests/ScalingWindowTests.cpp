// The scaling window on a QW7000: factor texts, the controls each mode allows, what OK, Cancel
// and a page picked in the list write, the standard sizes against paperconf, and its picture.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>

#include "ControlFinder.h"
#include "LayoutTestSupport.h"
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"

#include "device/IUserConfig.h"
#include "families/IOriginalSettings.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "layoutwin/ScalingWindowPresenter.h"
#include "device/CustomPageSizeConfig.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "plat/test/Background.h"
#include "resources/ResourceManager.h"
#include "settings/CustomPageSize.h"

namespace {

using layout_test::Click;
using layout_test::Pick;
using layout_test::Printer;
using layout_test::RunWindow;
using P = ScalingWindowPresenter;

class ScalingWindow : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        layout_test::Folder();
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        anchor.controlRect = plat::RECT { 200, 120, 320, 160 };
    }
    static ResourceManager* Texts(Printer& p) { return ResourceManager::GetInstance(p.model->GetLanguage()); }
    // Sets a factor and checks that the setting holds it exactly.
    static void SetFactor(Printer& p, const wchar_t* name, int value)
    {
        p.S(name)->SetValue(value);
        ASSERT_EQ(p.S(name)->GetUserValue(), value) << plat::ToUtf8(name);
    }
    static bool Enabled(P& window, int id)
    {
        qelan::IWidget* control = window.GetFrame().GetControl(id);
        EXPECT_NE(control, nullptr) << id;
        return control && control->IsEnabled();
    }

    qelan::ActionEvent anchor;
};

TEST_F(ScalingWindow, FactorTextsAndTheKeptAspect)
{
    struct Row {
        int x, y;
        int language;
        std::wstring xText, yText;
        bool keep;
    };
    const Row rows[] = {
        { 100000, 100000, 17, L"100.0", L"100.0", true },
        { 12345, 12340, 17, L"12.345", L"12.34", false },
        { 12300, 12300, 17, L"12.3", L"12.3", true },
        { 12345, 12340, 4, L"12,345", L"12,34", false }, // a language with a decimal comma
        { 12300, 50000, 4, L"12,3", L"50,0", false },
    };
    for (const Row& row : rows) {
        Printer p(L"QW7000", row.language);
        SetFactor(p, L"scaleXCustom", row.x);
        SetFactor(p, L"scaleYCustom", row.y);
        p.S(L"scaleMode")->SetValue(0);
        P window(Texts(p), p.model.get(), p.presenter.get(), anchor);
        SettingWindowHelper& frame = window.GetFrame();
        EXPECT_EQ(frame.GetText(P::kXFactor), row.xText) << row.x;
        EXPECT_EQ(frame.GetText(P::kYFactor), row.yText) << row.y;
        EXPECT_EQ(frame.IsChecked(P::kKeepAspect), row.keep) << row.x;
        // In custom mode Y follows X while the aspect is kept.
        EXPECT_EQ(Enabled(window, P::kYFactor), !row.keep) << row.x;
        EXPECT_TRUE(Enabled(window, P::kXFactor));
        EXPECT_FALSE(Enabled(window, P::kPageSize));
        window.Close(1);
    }
}

// Each mode's radio group, clicked, leaves the controls that mode uses enabled; a printer that
// takes one factor for both axes has only X in custom mode.
TEST_F(ScalingWindow, ControlsFollowTheMode)
{
    struct Row {
        const wchar_t* printer;
        int printerModel; // 0: the printer's own
        int mode;
        bool x, y, keep, list;
    };
    const Row rows[] = {
        { L"QW7000", 0, 0, true, true, true, false },
        { L"QW7000", 0, 1, false, false, false, false },
        { L"QW7000", 0, 2, false, false, false, true },
        { L"QW7000", 57, 0, true, false, false, false },
        // With printer defaults used, TC52 offers the printer's scaling as a fourth mode.
        { L"TC52", 0, 3, false, false, false, false },
    };
    for (const Row& row : rows) {
        Printer p(row.printer);
        if (row.printerModel)
            p.config.printerModel = row.printerModel;
        p.S(L"usePrinterDefaults")->SetValue(1);
        SetFactor(p, L"scaleXCustom", 100000);
        SetFactor(p, L"scaleYCustom", 150000); // aspect not kept
        auto* modes = dynamic_cast<DiscreteSettingStrategy*>(p.S(L"scaleMode"));
        ASSERT_NE(modes, nullptr);
        std::vector<int> offered;
        for (int mode : { 1, 0, 2, 3 }) {
            std::vector<int> allowed = modes->GetAllowedValues();
            if (std::find(allowed.begin(), allowed.end(), mode) != allowed.end())
                offered.push_back(mode);
        }
        auto at = std::find(offered.begin(), offered.end(), row.mode);
        ASSERT_NE(at, offered.end()) << plat::ToUtf8(row.printer) << " offers no mode " << row.mode;
        const int index = static_cast<int>(at - offered.begin());
        const int other = row.mode == 1 ? 0 : 1;
        p.S(L"scaleMode")->SetValue(other);
        P window(Texts(p), p.model.get(), p.presenter.get(), anchor);
        const std::wstring modeText = Texts(p)->Text((L"text.scaleMode." + modes->GetValueName(row.mode)).c_str());
        int result = RunWindow(
            window.GetFrame(), [&] { return window.Show(); },
            [&](plat::HWND w) {
                // The group is reached through its button (the row's own control, named by the mode's
                // narration), which has its own row: a fourth group made with the X factor's id would
                // be laid out in the X row's place, with no height.
                plat::HWND button = uitestkit::FindInTree(w, [&](plat::HWND c) {
                    wchar_t text[128] = {};
                    plat::GetWindowTextW(c, text, 128);
                    return plat::GetDlgCtrlID(c) % 256 == 2
                        && std::wstring(text).rfind(modeText + L" radio button", 0) == 0;
                });
                ASSERT_NE(button, nullptr) << row.mode;
                const int group = index < 3 ? P::kFirstModeId + index : P::kFourthModeId;
                EXPECT_EQ(plat::GetDlgCtrlID(button), group * 256 + 2) << "the modes' order";
                plat::RECT shown {};
                plat::GetWindowRect(button, &shown);
                EXPECT_GT(shown.bottom - shown.top, 0) << row.mode;
                uitestkit::ClickCentre(button);
                qelan::test::PumpModal();
                EXPECT_TRUE(plat::IsWindowEnabled(button)) << row.mode;
                EXPECT_NE(
                    dynamic_cast<qelan::IEditBoxDialogComponent*>(window.GetFrame().GetControl(P::kXFactor)), nullptr)
                    << "8103 addresses the X factor";
                EXPECT_EQ(Enabled(window, P::kXFactor), row.x) << row.mode;
                EXPECT_EQ(Enabled(window, P::kYFactor), row.y) << row.mode;
                EXPECT_EQ(Enabled(window, P::kKeepAspect), row.keep) << row.mode;
                EXPECT_EQ(Enabled(window, P::kPageSize), row.list) << row.mode;
                Click(w, plat::IDOK);
            });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(window.Close(result));
        EXPECT_EQ(p.S(L"scaleMode")->GetValue(), row.mode);
    }
}

// OK writes the typed factor; with the aspect kept it is written to both axes, and a typed
// 100.005 (a float a little under) is written as 100005, not cut to 100004.
TEST_F(ScalingWindow, ConfirmedFactorsAreWrittenAndCancelWritesNothing)
{
    struct Row {
        bool confirm;
        bool keep;
        std::wstring x, y;
        int xStored, yStored;
    };
    const Row rows[] = {
        { true, true, L"100.005", L"", 100005, 100005 },
        { true, false, L"250.5", L"75", 250500, 75000 },
        { false, false, L"250.5", L"75", 100000, 150000 },
    };
    for (const Row& row : rows) {
        Printer p(L"QW7000");
        SetFactor(p, L"scaleXCustom", 100000);
        SetFactor(p, L"scaleYCustom", row.keep ? 100000 : 150000);
        p.S(L"scaleMode")->SetValue(0);
        const std::vector<std::uint8_t> before = p.DevMode();
        P window(Texts(p), p.model.get(), p.presenter.get(), anchor);
        int result = RunWindow(window.GetFrame(), [&] { return window.Show(); }, [&](plat::HWND w) {
            layout_test::Type(window.GetFrame(), P::kXFactor, row.x, row.keep ? P::kPageSize : P::kYFactor);
            if (!row.keep)
                layout_test::Type(window.GetFrame(), P::kYFactor, row.y, P::kXFactor);
            else
                EXPECT_EQ(window.GetFrame().GetText(P::kYFactor), row.x);
            Click(w, row.confirm ? plat::IDOK : plat::IDCANCEL);
        });
        EXPECT_EQ(result, row.confirm ? 0 : 1);
        EXPECT_EQ(window.Close(result), row.confirm);
        EXPECT_EQ(p.S(L"scaleXCustom")->GetUserValue(), row.xStored) << plat::ToUtf8(row.x);
        EXPECT_EQ(p.S(L"scaleYCustom")->GetUserValue(), row.yStored) << plat::ToUtf8(row.x);
        if (!row.confirm) {
            EXPECT_EQ(p.DevMode(), before) << "a cancelled window changed the DEVMODE";
        }
    }
}

// A page picked in the list is written at once and stays when the window is cancelled; a custom
// size brings its name and dimensions along.
TEST_F(ScalingWindow, APickedPageIsWrittenAtOnce)
{
    Printer p(L"QW7000");
    vexa::ICustomPageSizeConfig& store = p.printer.Config()->GetUserConfig()->GetCustomPageSizeConfig();
    const double width = 400000;
    const double length = 650500;
    store.Add(L"Site plan", &width, &length);
    p.S(L"scaleMode")->SetValue(2);
    P window(Texts(p), p.model.get(), p.presenter.get(), anchor);

    // Standard sizes never list 2 or 81; every size comes portrait, then landscape.
    std::map<std::wstring, std::vector<int>> sides;
    int customLandscape = -1;
    int a3Landscape = -1;
    for (const auto& choice : window.GetPageSizeChoices()) {
        const std::wstring size = choice->texts.at(L"pageSize");
        const int side = std::stoi(choice->texts.at(L"pageOrientation"));
        const std::wstring key = size == L"2" ? choice->texts.at(L"pageSizeName") : size;
        sides[key].push_back(side);
        EXPECT_NE(size, L"81");
        EXPECT_EQ(choice->item->text.find(L"<BR/>"), std::wstring::npos);
        if (key == L"Site plan" && side == 1)
            customLandscape = choice->item->id;
        if (size == L"6" && side == 1)
            a3Landscape = choice->item->id;
    }
    for (const auto& [key, list] : sides)
        EXPECT_EQ(list, (std::vector<int> { 0, 1 })) << plat::ToUtf8(key);
    ASSERT_NE(customLandscape, -1);
    ASSERT_NE(a3Landscape, -1);

    int result = RunWindow(window.GetFrame(), [&] { return window.Show(); }, [&](plat::HWND w) {
        EXPECT_TRUE(Pick(window.GetFrame(), P::kPageSize, a3Landscape));
        EXPECT_EQ(p.S(L"scalingPageSize")->GetValue(), 6);
        EXPECT_EQ(p.S(L"scalingPageOrientation")->GetValue(), 1);
        EXPECT_TRUE(Pick(window.GetFrame(), P::kPageSize, customLandscape));
        Click(w, plat::IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(window.Close(result));
    EXPECT_EQ(p.S(L"scalingPageSize")->GetValue(), 2);
    EXPECT_EQ(p.S(L"scalingPageOrientation")->GetValue(), 1);
    const vexa::ICustomPageSize* target = p.model->GetOriginalSettings()->getCustomScalingPageSize();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(std::wstring(target->GetName()), L"Site plan");
    EXPECT_EQ(target->GetWidth(), width);
    EXPECT_EQ(target->GetLength(), length);
}

// The window reaches the page settings through the model it is given, whichever dialog's model
// that is: a custom size picked on a model other than the driver dialog's is written too.
TEST_F(ScalingWindow, APickedCustomPageReachesThePageSettingsOfAnyModel)
{
    Printer p(L"QW7000");
    vexa::ICustomPageSizeConfig& store = p.printer.Config()->GetUserConfig()->GetCustomPageSizeConfig();
    const double width = 420000;
    const double length = 594000;
    store.Add(L"Site plan", &width, &length);
    PrintSettingsModel model(&p.config, p.settings);
    ASSERT_EQ(model.GetOriginalSettings(), p.settings->GetOriginalSettings());
    layout_test::TestPresenter presenter(&model, p.dialog.get());
    model.GetStrategy(L"scaleMode")->SetValue(2);
    P window(Texts(p), &model, &presenter, anchor);
    int custom = -1;
    for (const auto& choice : window.GetPageSizeChoices())
        if (choice->texts.at(L"pageSize") == L"2" && choice->texts.at(L"pageSizeName") == L"Site plan")
            custom = choice->item->id;
    ASSERT_NE(custom, -1);
    RunWindow(
        window.GetFrame(), [&] { return window.Show(); },
        [&](plat::HWND w) {
            EXPECT_TRUE(Pick(window.GetFrame(), P::kPageSize, custom));
            Click(w, plat::IDCANCEL);
        });
    window.Close(1);
    const vexa::ICustomPageSize* target = p.settings->GetOriginalSettings()->getCustomScalingPageSize();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(std::wstring(target->GetName() ? target->GetName() : L""), L"Site plan");
    EXPECT_EQ(target->GetWidth(), width);
    EXPECT_EQ(target->GetLength(), length);
}

// The standard formats the window offers have the sizes libpaper gives them, in both
// orientations, whatever unit their text uses.
TEST_F(ScalingWindow, StandardSizesAgreeWithPaperconf)
{
    const std::map<int, std::string> libpaperNames = {
        { 3, "a0" }, { 4, "a1" }, { 5, "a2" }, { 6, "a3" }, { 7, "a4" }, { 8, "b0" }, { 10, "b1" },
        { 12, "b2" }, { 13, "b3" }, { 15, "b4" }, { 17, "esheet" }, { 18, "dsheet" }, { 19, "csheet" },
        { 20, "tabloid" }, { 21, "letter" }, { 22, "archE" }, { 23, "archD" }, { 24, "archC" },
        { 25, "archB" }, { 26, "archA" }, { 73, "c2" }, { 74, "c3" }, { 75, "c4" }, { 76, "legal" },
    };
    // name -> (width, height) in millimetres and in inches.
    auto sizes = [](const char* unit) {
        std::map<std::string, std::pair<double, double>> table;
        std::istringstream listing(plat::test::CaptureShell(std::string("paperconf -a -n -s ") + unit));
        std::string line;
        while (std::getline(listing, line)) {
            std::smatch m;
            if (std::regex_match(line, m, std::regex(R"((\S+) ([0-9.]+)(?: mm|") ([0-9.]+)(?: mm|"))")))
                table[m[1]] = { std::stod(m[2]), std::stod(m[3]) };
        }
        return table;
    };
    const auto millimetres = sizes("-m");
    const auto inches = sizes("-i");
    ASSERT_FALSE(millimetres.empty()) << "paperconf (libpaper-utils) gave no paper list";

    Printer p(L"QW7000");
    P window(Texts(p), p.model.get(), p.presenter.get(), anchor);
    int compared = 0;
    for (const auto& choice : window.GetPageSizeChoices()) {
        const int id = std::stoi(choice->texts.at(L"pageSize"));
        const auto name = libpaperNames.find(id);
        if (name == libpaperNames.end())
            continue;
        const bool landscape = choice->texts.at(L"pageOrientation") == L"1";
        const std::string text = plat::ToUtf8(choice->item->text);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(\(([0-9.]+)x([0-9.]+) (mm|in)\))"))) << text;
        const auto& table = m[3] == "mm" ? millimetres : inches;
        const auto known = table.find(name->second);
        ASSERT_NE(known, table.end()) << name->second;
        double width = known->second.first;
        double height = known->second.second;
        if (landscape)
            std::swap(width, height);
        // libpaper keeps its sizes in points: a millimetre text may differ by a fraction.
        const double tolerance = m[3] == "mm" ? 0.5 : 0.01;
        EXPECT_NEAR(std::stod(m[1]), width, tolerance) << text << " / " << name->second;
        EXPECT_NEAR(std::stod(m[2]), height, tolerance) << text << " / " << name->second;
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no standard format of the window is known to paperconf";
    window.Close(1);
}

// The composed tile "scaling" opens the window; OK writes the mode chosen.
TEST_F(ScalingWindow, TheComposedTileOpensIt)
{
    Printer p(L"QW7000");
    p.S(L"scaleMode")->SetValue(1);
    std::string title;
    layout_test::RunOpening(
        [&] {
            p.presenter->OpenComposedSettingWindow(L"scaling", { L"scaleMode", L"scaleXCustom", L"scaleYCustom" },
                &anchor);
            return 0;
        },
        [&](plat::HWND w) {
            title = plat::ui::DumpTree(w).substr(0, 40);
            Click(w, P::kFirstModeId + 1); // custom factors, the second group on this printer
            Click(w, plat::IDOK);
        });
    EXPECT_NE(title.find("\"Scaling\""), std::string::npos) << title;
    EXPECT_EQ(p.S(L"scaleMode")->GetValue(), 0);
}

TEST_F(ScalingWindow, Picture)
{
    Printer p(L"QW7000");
    SetFactor(p, L"scaleXCustom", 125000);
    SetFactor(p, L"scaleYCustom", 125000);
    p.S(L"scaleMode")->SetValue(0);
    P window(Texts(p), p.model.get(), p.presenter.get(), anchor);
    const std::string png = (m_root.tmp() / "scaling.png").string();
    int result = RunWindow(window.GetFrame(), [&] { return window.Show(); }, [&](plat::HWND w) {
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(w, png));
        Click(w, plat::IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    window.Close(result);
    layout_test::ExpectPngGolden(png, "scaling_window");
}

} // namespace
