// The presenter's window operations on a shipped printer: a list window opened in a running
// main dialog, looked at and picked from; the composed-setting dispatch and its table; the help
// of setting windows; the print-area window.
#include <algorithm>

#include <gtest/gtest.h>

#include "GoldenPicture.h"
#include "HostFake.h"
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"
#include "WindowTestSupport.h"

#include "windows/HelpCallback.h"
#include "core/MorvuiException.h"
#include "devicewin/InkDetailsPresenter.h"
#include "devicewin/PrintAreaWindow.h"
#include "devicewin/QualityWindowPresenter.h"
#include "layoutwin/ScalingWindowPresenter.h"
#include "lengthwin/CutSizePresenter.h"
#include "lengthwin/PositioningWindowPresenter.h"
#include "uimodel/Strategies.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"
#include "presetui/PresetCard.h"
#include "presetui/PresetList.h"
#include "presetui/PresetPresenter.h"
#include "stampwin/StampingWindowPresenter.h"
#include "windows/ComposedWindowTable.h"
#include "windows/DependencyVerifier.h"
#include "windows/Presenter.h"

namespace {

using namespace windows_test;

// A presenter that records the tile refreshes asked of it.
class RecordingPresenter : public MorvuiPresenter {
public:
    RecordingPresenter(Model* model, int mode, MorvuiDialog* dialog) : MorvuiPresenter(model, dialog, mode) { }

    int Run() override { return 0; }
    void SelectPreset(const std::wstring&, int, Anchor) override { }
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override { }
    void OnChangesApplied() override { }
    void UpdateTile(const std::wstring& name, bool, bool) override { updates.push_back(name); }
    void RefreshPresetTile(const std::wstring& group) override
    {
        presetRefreshes.push_back(group);
        MorvuiPresenter::RefreshPresetTile(group);
    }

    std::vector<std::wstring> UpdatedNames() const { return updates; }

    std::vector<std::wstring> updates;
    std::vector<std::wstring> presetRefreshes;
};

// The setting windows' UI folder, made before the test's platform root so that it does not lie
// inside (and go with) the test's temporary folder. The built UI library is loaded first: it never
// unloads, and the texts are read beside the first loaded module of its name, so loading it
// before the folder's stand-in makes them the shipped texts whichever tests ran before.
struct UiFolderFirst {
    UiFolderFirst()
    {
        static const plat::HMODULE ui = plat::LoadLibraryExW(
            plat::FromUtf8((std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so").string()).c_str(),
            plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        EXPECT_NE(ui, nullptr);
        UiFolderWithTexts();
    }
};

void ExpectPresenterGolden(const std::string& png, const std::string& name)
{
    uitestkit::ExpectGolden(png, std::string(QEL_SOURCE_DIR) + "/ui/app/presenter/tests/golden/" + name + ".png");
}

class PresenterWindows : private UiFolderFirst, public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        p = std::make_unique<ShippedPrinter>(L"QW7000");
        dialog = std::make_unique<MorvuiDialog>(L"Preferences", L"", L"", 0, nullptr, nullptr, nullptr, false, false,
            nullptr, nullptr, p->model.GetLanguage());
        presenter = std::make_unique<RecordingPresenter>(&p->model, 0, dialog.get());
    }
    void TearDown() override
    {
        presenter.reset();
        dialog.reset();
        p.reset();
        ToolkitTest::TearDown();
    }
    // Runs the main dialog modally with `script` inside its loop.
    void RunDialog(std::function<void()> script)
    {
        auto* window = dynamic_cast<qelan::Window*>(dialog->GetMainDialog());
        ASSERT_NE(window, nullptr);
        qelan::test::RunModalWith(
            *window, [this] { return dialog->Show(); },
            [script] {
                qelan::test::PumpModal();
                script();
                qelan::test::PumpModal();
            });
    }

    std::unique_ptr<ShippedPrinter> p;
    std::unique_ptr<MorvuiDialog> dialog;
    std::unique_ptr<RecordingPresenter> presenter;
};

// The media sizes' list under a tile: "any loaded", "any", and the sizes with A0 loaded; the
// arrow key and Enter pick the size after the current one, which the model then holds.
TEST_F(PresenterWindows, AMediaSizePickedInItsListWindow)
{
    p->config.loadedSizes = vexa::IPrinterConfig::IntList { 3 };
    ASSERT_EQ(p->S(L"mediaSize")->GetValue(), 0);
    std::string png = (m_root.tmp() / "list.png").string();
    RunDialog([&] {
        plat::RECT frame;
        plat::GetWindowRect(dynamic_cast<qelan::Window*>(dialog->GetMainDialog())->m_hWnd, &frame);
        qelan::ActionEvent anchor;
        anchor.controlRect = plat::RECT { frame.left + 40, frame.top + 120, frame.left + 240, frame.top + 160 };
        presenter->OpenDiscreteSettingWindow(1, L"mediaSize", &anchor);
        qelan::test::PumpModal();
        plat::HWND popup = plat::GetForegroundWindow();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(popup, png));
        plat::ui::PressKey(plat::VK_DOWN);
        qelan::test::PumpModal();
        plat::ui::PressKey(plat::VK_RETURN);
        qelan::test::PumpModal();
    });
    ExpectPresenterGolden(png, "media_size_list");
    EXPECT_EQ(p->S(L"mediaSize")->GetValue(), 3);
}

TEST_F(PresenterWindows, ComposedSettingDispatch)
{
    struct Row {
        const wchar_t* composed;
        std::wstring log; // level 1, empty: none
        bool refreshed; // the composed tile
    };
    const Row rows[] = {
        { L"noSuchSetting", L"The specified composed setting is not supported", false },
        // The folding tile runs its window from its own callback.
        { L"folding", L"The specified composed setting is not supported", false },
        { L"CutSize", L"The specified composed setting is not supported", false },
        { L"mediaSource", L"", false },
        { L"docBoxDestination", L"", true },
    };
    for (const Row& row : rows) {
        LogCapture log;
        presenter->updates.clear();
        presenter->OpenComposedSettingWindow(row.composed, { L"mediaSize" }, nullptr);
        if (!row.log.empty()) {
            EXPECT_TRUE(log.Has(row.log, 1)) << plat::ToUtf8(row.composed);
        }
        std::vector<std::wstring> names = presenter->UpdatedNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), row.composed), row.refreshed ? 1 : 0)
            << plat::ToUtf8(row.composed);
    }
}

// After a change the composed tile is refreshed; the preset card of the first setting's group only
// when its caption or icons changed; without setting names there is no preset to look at.
TEST_F(PresenterWindows, AComposedChangeRefreshesThePresetCardOnlyWhenItChanged)
{
    presenter->CreateSubPresenters();
    ASSERT_NE(presenter->FindSubPresenter(p->S(L"mediaSize")->GetPresetGroup()), nullptr);
    const struct {
        std::vector<std::wstring> names;
    } rows[] = { { {} }, { { L"mediaSize" } }, { { L"noSuchSetting" } } };
    for (const auto& row : rows) {
        presenter->updates.clear();
        presenter->presetRefreshes.clear();
        LogCapture log;
        // The destination switches to its other value: a change that leaves the media preset.
        presenter->OpenComposedSettingWindow(L"docBoxDestination", row.names, nullptr);
        EXPECT_EQ(std::count(presenter->updates.begin(), presenter->updates.end(), L"docBoxDestination"), 1);
        EXPECT_TRUE(presenter->presetRefreshes.empty());
        EXPECT_FALSE(log.Has(L"Cannot retrieve preset model", 1));
    }
    presenter->DeleteSubPresenters();
}

// The preset snapshot is the first setting's: a layout preset applied, then a layout value
// changed behind the dialog, so that bringing the preset along after the change gives its card
// another caption, which is then refreshed; the media preset of another first setting stays.
TEST_F(PresenterWindows, AComposedChangeRefreshesThePresetCardOfTheFirstSettingWhenItChanged)
{
    presenter->CreateSubPresenters();
    presenter->CreatePresetCard(L"layoutPreset", 3, false);
    PresetPresenter* layout = presenter->FindSubPresenter(L"layoutPreset");
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(p->S(L"rotation")->GetPresetGroup(), L"layoutPreset");
    for (const wchar_t* first : { L"mediaSize", L"rotation" }) {
        SCOPED_TRACE(plat::ToUtf8(first));
        int entry = -1;
        for (int e : layout->GetEntries())
            if (entry == -1 && !layout->IsCustomEntry(e) && !layout->IsDynamicEntry(e) && layout->IsEntryValid(e)
                && layout->GetEntryValue(e) != layout->GetPresetModel()->GetDynamicValue())
                entry = e;
        ASSERT_NE(entry, -1);
        ASSERT_TRUE(presenter->ApplyPreset(L"layoutPreset", entry));
        auto* rotation = dynamic_cast<DiscreteSettingStrategy*>(p->S(L"rotation"));
        for (int v : rotation->GetSupportedValues())
            if (v != rotation->GetValue()) {
                p->model.UpdateSettingValue(L"rotation", v);
                break;
            }
        const std::wstring before = layout->GetCaption();
        presenter->updates.clear();
        presenter->presetRefreshes.clear();
        presenter->OpenComposedSettingWindow(L"docBoxDestination", { first, L"rotation" }, nullptr);
        EXPECT_EQ(std::count(presenter->updates.begin(), presenter->updates.end(), L"docBoxDestination"), 1);
        if (std::wstring(first) == L"rotation") {
            ASSERT_NE(layout->GetCaption(), before) << "the preset came along";
            EXPECT_EQ(presenter->presetRefreshes, std::vector<std::wstring> { L"layoutPreset" });
            EXPECT_EQ(presenter->FindPresetCard(L"layoutPreset")->GetText(), layout->GetCaption());
        } else {
            EXPECT_EQ(layout->GetCaption(), before) << "only the first setting's preset comes along";
            EXPECT_TRUE(presenter->presetRefreshes.empty());
        }
    }
    presenter->DeleteSubPresenters();
}

// The window folders register each window of a composed setting once, with the window class's
// own opener; the presenter's own rows (destination, media source) and the folding tile, which
// runs its window from its callback, are no windows of the table. A name is registered once.
TEST(ComposedWindowTable, HoldsEachComposedWindowOnce)
{
    const ComposedWindowTable& table = MorvuiPresenter::ComposedWindows();
    struct Row {
        const wchar_t* name;
        ComposedWindowTable::Opener open; // null: an adapter, only present
    };
    const Row rows[] = {
        { L"cutSize", &CutSizePresenter::Open },
        { L"positioning", &PositioningWindowPresenter::Open },
        { L"scaling", &ScalingWindowPresenter::Open },
        { L"quality", &QualityWindowPresenter::Open },
        { L"inkdetails", &InkDetailsPresenter::Open },
        { L"stamping", &StampingWindowPresenter::Open },
        { L"colorMode", nullptr },
    };
    std::vector<std::wstring> expected;
    for (const Row& row : rows) {
        expected.push_back(row.name);
        ComposedWindowTable::Opener open = table.Find(row.name);
        ASSERT_NE(open, nullptr) << plat::ToUtf8(row.name);
        if (row.open) {
            EXPECT_EQ(open, row.open) << plat::ToUtf8(row.name);
        }
    }
    std::vector<std::wstring> names = table.Names();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    for (const wchar_t* name :
        { L"noSuchSetting", L"", L"CutSize", L"mediaSize", L"folding", L"docBoxDestination", L"mediaSource" })
        EXPECT_EQ(table.Find(name), nullptr) << plat::ToUtf8(name);

    ComposedWindowTable own;
    own.Register(L"cutSize", &CutSizePresenter::Open);
    EXPECT_THROW(own.Register(L"cutSize", &PositioningWindowPresenter::Open), MorvuiException);
    EXPECT_THROW(own.Register(L"positioning", nullptr), MorvuiException);
    EXPECT_EQ(own.Find(L"cutSize"), &CutSizePresenter::Open);
    EXPECT_EQ(own.Names(), std::vector<std::wstring> { L"cutSize" });
}

// Each composed window's operation runs the window of its row; a window cancelled at once reports
// no change, and the dispatch then refreshes nothing.
TEST_F(PresenterWindows, EachComposedWindowOpensThroughItsOperation)
{
    using Open = bool (*)(MorvuiPresenter&, ResourceManager*, Anchor);
    const struct {
        const wchar_t* composed;
        Open open;
        bool window { true }; // false: this printer's colour choices are a value list, no window
    } rows[] = {
        { L"cutSize", [](MorvuiPresenter& m, ResourceManager* r, Anchor a) { return m.OpenCutSizeWindow(r, a); } },
        { L"positioning",
            [](MorvuiPresenter& m, ResourceManager* r, Anchor a) { return m.OpenPositioningWindow(r, a); } },
        { L"scaling", [](MorvuiPresenter& m, ResourceManager* r, Anchor a) { return m.OpenScalingWindow(r, a); } },
        { L"quality", [](MorvuiPresenter& m, ResourceManager* r, Anchor a) { return m.OpenQualityWindow(r, a); } },
        { L"stamping", [](MorvuiPresenter& m, ResourceManager* r, Anchor a) { return m.OpenStampingWindow(r, a); } },
        { L"colorMode", [](MorvuiPresenter& m, ResourceManager* r, Anchor a) { return m.OpenColorWindow(r, a) != 0; },
            false },
    };
    static int cancelled = 0;
    ResourceManager* resources = ResourceManager::GetInstance(p->model.GetLanguage());
    for (const auto& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.composed));
        for (bool throughDispatch : { false, true }) {
            cancelled = 0;
            presenter->updates.clear();
            plat::UINT_PTR timer
                = plat::SetTimer(nullptr, 0, 10, [](plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD) {
                      if (plat::HWND window = plat::GetActiveWindow()) {
                          plat::KillTimer(nullptr, id);
                          ++cancelled;
                          ClickControlInTree(window, plat::IDCANCEL);
                      }
                  });
            plat::ui::AdvanceClock(10);
            if (throughDispatch)
                presenter->OpenComposedSettingWindow(row.composed, { L"mediaSize" }, nullptr);
            else
                EXPECT_FALSE(row.open(*presenter, resources, nullptr));
            plat::KillTimer(nullptr, timer);
            EXPECT_EQ(cancelled, row.window ? 1 : 0) << "the window came up";
            EXPECT_TRUE(presenter->updates.empty());
        }
    }
}

// The preset list a card opens numbers its items from 9000 in the order of the ids it is given;
// the next list takes its place.
TEST_F(PresenterWindows, APresetListNumbersItsItemsFrom9000AndTheNextTakesItsPlace)
{
    presenter->CreateSubPresenters();
    qelan::ActionEvent anchor;
    for (const wchar_t* family : { L"jobPreset", L"layoutPreset" }) {
        SCOPED_TRACE(plat::ToUtf8(family));
        PresetPresenter* presets = presenter->FindSubPresenter(family);
        ASSERT_NE(presets, nullptr);
        std::vector<int> ids = presets->GetEntries();
        ASSERT_GE(ids.size(), 2u);
        std::reverse(ids.begin(), ids.end());
        PresetList* list = presenter->ShowPresetList(family, ids, &anchor);
        ASSERT_NE(list, nullptr);
        const PresetListEntries& entries = list->GetEntries();
        ASSERT_EQ(entries.size(), ids.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i]->item->id, 9000 + static_cast<int>(i));
            EXPECT_EQ(entries[i]->value, ids[i]);
        }
        EXPECT_EQ(entries.front()->item->text, presets->GetEntryCaption(ids.front()));
    }
    presenter->DeleteSubPresenters();
}

TEST_F(PresenterWindows, HelpCallbacksAreMadeOncePerSetting)
{
    HelpCallback* scaling = presenter->GetHelpCallback(L"scaling");
    ASSERT_NE(scaling, nullptr);
    EXPECT_EQ(presenter->GetHelpCallback(L"scaling"), scaling);
    EXPECT_NE(presenter->GetHelpCallback(L"mediaType"), scaling);
    EXPECT_EQ(presenter->GetHelpCallback(L"noSuchSetting"), nullptr);
    EXPECT_EQ(presenter->GetHelpCallback(L"noSuchSetting"), nullptr);
}

TEST_F(PresenterWindows, APrintAreaWindowThatIsNotConfirmedWritesNothing)
{
    int before = p->S(L"printArea")->GetValue();
    // Cancelled as soon as it is up.
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, [](plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD) {
        if (plat::HWND window = plat::GetActiveWindow()) {
            plat::KillTimer(nullptr, id);
            ClickControlInTree(window, plat::IDCANCEL);
        }
    });
    plat::ui::AdvanceClock(10);
    presenter->OpenPrintAreaWindow(nullptr);
    plat::KillTimer(nullptr, timer);
    EXPECT_EQ(p->S(L"printArea")->GetValue(), before);
    EXPECT_TRUE(presenter->updates.empty());
}

// Confirmed as it opened: the print area and the margins are written; the preserve-content
// setting only when it is neither unset nor not applicable (0); the margins tile is refreshed
// after a change, and live updates are on again.
TEST_F(PresenterWindows, AConfirmedPrintAreaWindowWritesWhatItChose)
{
    auto* preserve = dynamic_cast<DiscreteSettingStrategy*>(p->S(L"preserveContent"));
    ASSERT_NE(preserve, nullptr);
    int reached = 0;
    for (int value : { 0, 1, 2 }) {
        SCOPED_TRACE(value);
        const std::vector<int> allowed = preserve->GetSupportedValues();
        if (std::find(allowed.begin(), allowed.end(), value) == allowed.end())
            continue;
        p->Set(L"preserveContent", value);
        if (preserve->GetValue() != value)
            continue;
        ++reached;
        presenter->updates.clear();
        LogCapture log;
        plat::UINT_PTR timer
            = plat::SetTimer(nullptr, 0, 10, [](plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD) {
                  if (plat::HWND window = plat::GetActiveWindow()) {
                      plat::KillTimer(nullptr, id);
                      ClickControlInTree(window, plat::IDOK);
                  }
              });
        plat::ui::AdvanceClock(10);
        presenter->OpenPrintAreaWindow(nullptr);
        plat::KillTimer(nullptr, timer);
        auto handled = [&](const std::wstring& name) {
            const auto lines = log.Lines();
            return std::count_if(lines.begin(), lines.end(),
                [&](const LogCapture::Line& line) { return line.message == L"Handling setting (" + name + L")"; });
        };
        EXPECT_EQ(handled(L"printArea"), 1);
        EXPECT_EQ(handled(L"margins"), 1);
        EXPECT_EQ(handled(L"preserveContent"), value == 0 ? 0 : 1);
        ASSERT_FALSE(presenter->updates.empty());
        EXPECT_EQ(presenter->updates.back(), L"margins") << "the margins tile last, after the writes";
        EXPECT_TRUE(presenter->IsLiveUpdate());
    }
    EXPECT_GT(reached, 1);
}

// What the presenter hands the print-area window, and what it writes from the window's answer.
struct PrintAreaCall {
    std::wstring title;
    std::map<int, std::wstring> printAreas, margins, preserveContents;
    int printArea = -9, margin = -9, preserveContent = -9, topMargin = -9;
    bool applicable = false;
    int calls = 0;
    // The answer: result and the three chosen values.
    int result = 0, chosenArea = -1, chosenMargins = -1, chosenPreserve = -1;
};
PrintAreaCall g_printArea;

int RecordPrintArea(const std::wstring& title, const std::map<int, std::wstring>& printAreas, int printArea,
    const std::map<int, std::wstring>& margins, int margin, const std::map<int, std::wstring>& preserveContents,
    int preserveContent, int topMargin, const qelan::ActionEvent&, int, bool applicable, int& chosenPrintArea,
    int& chosenMargins, int& chosenPreserveContent)
{
    PrintAreaCall& c = g_printArea;
    ++c.calls;
    c.title = title;
    c.printAreas = printAreas;
    c.printArea = printArea;
    c.margins = margins;
    c.margin = margin;
    c.preserveContents = preserveContents;
    c.preserveContent = preserveContent;
    c.topMargin = topMargin;
    c.applicable = applicable;
    chosenPrintArea = c.chosenArea;
    chosenMargins = c.chosenMargins;
    chosenPreserveContent = c.chosenPreserve;
    return c.result;
}

// The product's runner (as the device windows register it), put back after the test.
int RunPrintAreaWindow(const std::wstring& title, const std::map<int, std::wstring>& printAreas, int printArea,
    const std::map<int, std::wstring>& margins, int margin, const std::map<int, std::wstring>& preserveContents,
    int preserveContent, int topMargin, const qelan::ActionEvent& anchor, int language, bool applicable,
    int& chosenPrintArea, int& chosenMargins, int& chosenPreserveContent)
{
    PrintAreaWindow window(title, printAreas, printArea, margins, margin, preserveContents, preserveContent, topMargin,
        anchor, language, applicable);
    const int result = window.Run();
    chosenPrintArea = window.GetPrintArea();
    chosenMargins = window.GetMargins();
    chosenPreserveContent = window.GetPreserveContent();
    return result;
}

// The three value-text maps by each setting's supported values, the current values, the title,
// the top margin in whole millimetres; then the answer decides what is written.
TEST_F(PresenterWindows, ThePrintAreaWindowGetsTheSettingsAndItsAnswerIsWritten)
{
    MorvuiDialog::SetPrintAreaRunner(&RecordPrintArea);
    ResourceManager* texts = ResourceManager::GetInstance(p->model.GetLanguage());
    auto expectedTexts = [&](const wchar_t* name, std::function<std::wstring(int)> suffix) {
        std::map<int, std::wstring> map;
        for (int v : dynamic_cast<DiscreteSettingStrategy*>(p->S(name))->GetSupportedValues())
            map[v] = texts->Text((L"text." + std::wstring(name) + L"." + suffix(v)).c_str());
        return map;
    };
    g_printArea = {};
    g_printArea.result = 1;
    presenter->OpenPrintAreaWindow(nullptr);
    ASSERT_EQ(g_printArea.calls, 1);
    EXPECT_EQ(g_printArea.title, texts->Text(L"text.printArea"));
    EXPECT_EQ(g_printArea.printAreas, expectedTexts(L"printArea", [](int v) {
        return std::wstring(v == 0 ? L"FULL_SIZE" : v == 1 ? L"INKED_AREA" : L"?");
    }));
    EXPECT_EQ(g_printArea.margins, expectedTexts(L"margins", [](int v) { return std::wstring(v ? L"ON" : L"OFF"); }));
    EXPECT_EQ(g_printArea.preserveContents,
        expectedTexts(L"preserveContent", [](int v) { return std::wstring(v == 1 ? L"yes" : L"no"); }));
    EXPECT_FALSE(g_printArea.margins.empty());
    EXPECT_EQ(g_printArea.printArea, p->S(L"printArea")->GetValue());
    EXPECT_EQ(g_printArea.margin, p->S(L"margins")->GetValue());
    EXPECT_EQ(g_printArea.preserveContent, p->S(L"preserveContent")->GetValue());
    EXPECT_EQ(g_printArea.topMargin, p->config.GetTopMargin() / 1000);
    EXPECT_EQ(g_printArea.applicable, p->model.IsSettingApplicable(p->S(L"printArea")));

    // The answer: cancelled, or a value left unchosen, writes nothing.
    const int margins = p->S(L"margins")->GetValue();
    const struct {
        int result, area, margins, preserve;
        bool written;
    } rows[] = {
        { 1, 0, margins ? 0 : 1, 2, false },
        { 0, -1, margins ? 0 : 1, 2, false },
        { 0, 0, -1, 2, false },
        { 0, 0, margins ? 0 : 1, -1, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.result << " " << row.area << " " << row.margins << " " << row.preserve);
        g_printArea.result = row.result;
        g_printArea.chosenArea = row.area;
        g_printArea.chosenMargins = row.margins;
        g_printArea.chosenPreserve = row.preserve;
        presenter->updates.clear();
        LogCapture log;
        presenter->OpenPrintAreaWindow(nullptr);
        EXPECT_EQ(log.Has(L"Handling setting (margins)", 3), row.written);
        EXPECT_EQ(log.Has(L"Handling setting (preserveContent)", 3), false);
        EXPECT_EQ(!presenter->updates.empty() && presenter->updates.back() == L"margins", row.written);
        if (row.written) {
            EXPECT_EQ(p->S(L"margins")->GetValue(), row.margins);
        }
    }
    MorvuiDialog::SetPrintAreaRunner(&RunPrintAreaWindow);
}

// The printer's top margin in whole millimetres, cut towards zero.
class TopMarginConfig final : public ConfigOverlay {
public:
    using ConfigOverlay::ConfigOverlay;
    int GetTopMargin() const override { return topMargin; }
    int topMargin { 0 };
};

TEST_F(PresenterWindows, ThePrintAreaWindowGetsTheTopMarginInWholeMillimetres)
{
    MorvuiDialog::SetPrintAreaRunner(&RecordPrintArea);
    TopMarginConfig config(p->printer.Config());
    PrintSettingsModel model(&config, p->printer.NewSettings());
    RecordingPresenter own(&model, 0, dialog.get());
    for (const auto& [microns, millimetres] :
        { std::pair { 4999, 4 }, { 5000, 5 }, { 999, 0 }, { 0, 0 }, { 12345, 12 } }) {
        config.topMargin = microns;
        g_printArea = {};
        g_printArea.result = 1;
        own.OpenPrintAreaWindow(nullptr);
        ASSERT_EQ(g_printArea.calls, 1) << microns;
        EXPECT_EQ(g_printArea.topMargin, millimetres) << microns;
    }
    MorvuiDialog::SetPrintAreaRunner(&RunPrintAreaWindow);
}

// The print-settings model with its strategies open to replacement.
class ReplacingModel final : public PrintSettingsModel {
public:
    using Model::File;
    using PrintSettingsModel::PrintSettingsModel;
};

// A print setting filed under another class is logged and opens no window; a missing one opens
// none either, without a word.
TEST_F(PresenterWindows, PrintSettingsOfAnotherClassOrMissingOpenNoPrintAreaWindow)
{
    MorvuiDialog::SetPrintAreaRunner(&RecordPrintArea);
    for (const wchar_t* name : { L"printArea", L"margins", L"preserveContent" }) {
        SCOPED_TRACE(plat::ToUtf8(name));
        ReplacingModel model(&p->config, p->printer.NewSettings());
        model.File(std::make_unique<ListStrategy>(
            name, std::vector<std::pair<int, std::wstring>> { { 0, L"OFF" }, { 1, L"ON" } }));
        RecordingPresenter own(&model, 0, dialog.get());
        g_printArea = {};
        LogCapture log;
        own.OpenPrintAreaWindow(nullptr);
        EXPECT_EQ(g_printArea.calls, 0);
        int lines = 0;
        for (const LogCapture::Line& line : log.Lines()) {
            if (line.message != L"Cannot load print setting strategy")
                continue;
            ++lines;
            EXPECT_EQ(line.source, L"MorvuiPresenter");
            EXPECT_EQ(line.level, 1);
        }
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(own.updates.empty());
    }
    // Without the print area and the preserve-content settings: nothing, and no log line.
    StrategyModel bare(&p->config);
    bare.Add(std::make_unique<ListStrategy>(L"margins", std::vector<std::pair<int, std::wstring>> { { 0, L"OFF" } }));
    RecordingPresenter own(&bare, 0, dialog.get());
    g_printArea = {};
    LogCapture log;
    own.OpenPrintAreaWindow(nullptr);
    EXPECT_EQ(g_printArea.calls, 0);
    for (const LogCapture::Line& line : log.Lines())
        EXPECT_NE(line.message, L"Cannot load print setting strategy");
    MorvuiDialog::SetPrintAreaRunner(&RunPrintAreaWindow);
}

TEST_F(PresenterWindows, ASettingWithoutListIsRefusedAndTheLastListStays)
{
    EXPECT_THROW(presenter->OpenDiscreteSettingWindow(1, L"copies", nullptr), MorvuiException);
    EXPECT_THROW(presenter->OpenValueListWindow(1, L"noSuchSetting", nullptr), MorvuiException);
    EXPECT_NO_THROW(presenter->OpenValueListWindow(1, L"mirror", nullptr));
}

// In the soft-proof window of a restricted printer model, a name without a tile disables its
// preset card.
TEST_F(PresenterWindows, SoftProofRestrictionsReachPresetCards)
{
    RecordingPresenter softProof(&p->model, 1, dialog.get());
    p->config.printerModel = 57;
    p->Set(L"scaleMode", 1);
    softProof.CreatePresetCard(L"mediaPreset", 1, false);
    softProof.CreatePresetCard(L"layoutPreset", 3, false);
    softProof.CreatePresetCard(L"imagePreset", 2, false);
    for (const wchar_t* name : { L"mediaPreset", L"layoutPreset", L"imagePreset" }) {
        ASSERT_NE(softProof.FindPresetCard(name), nullptr) << plat::ToUtf8(name);
        softProof.FindPresetCard(name)->SetEnabled(true);
    }
    DependencyVerifierChain(&p->model, &softProof).Run(L"collate");
    EXPECT_FALSE(softProof.FindPresetCard(L"mediaPreset")->IsEnabled());
    EXPECT_FALSE(softProof.FindPresetCard(L"layoutPreset")->IsEnabled());
    EXPECT_TRUE(softProof.FindPresetCard(L"imagePreset")->IsEnabled());
}

} // namespace
