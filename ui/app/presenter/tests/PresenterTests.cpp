// The presenter against the data model of a shipped printer and a headless main dialog: tiles
// built from the UI definition, the change rules, the tile refresh and the status-update thread.
#include "dialogwindows/DialogWindows.h"
#include "presenter/DependentChangeHandler.h"
#include "presenter/MorvuiPresenter.h"

#include "ControlFinder.h"
#include "DataModelFixture.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"
#include "callbacks/TileCallbacks.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "device/PrinterStatus.h"
#include "settings/IPrinterConfig.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "uimodel/Model.h"
#include "uimodel/PresetModel.h"
#include "uimodel/Strategies.h"
#include "plat/Loader.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "plat/Window.h"
#include "view/MorvuiDialog.h"
#include "presetui/PresetCard.h"
#include "presetui/JobPresetPresenter.h"
#include "presetui/PresetPresenter.h"
#include "presetui/TemplatePresenter.h"
#include "view/MorvuiTile.h"
#include "toolkit/windows/MainDialog.h"
#include "windows/ListWindowChoices.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiTilePresenter.h"
#include "plat/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <unistd.h>

namespace {

// ---- the log lines of the UI library ----

using ui_test::LogRecorder;

// ---- a presenter of the tests ----

struct TileUpdate {
    std::wstring name;
    bool enabled;
    bool afterChange;
    bool operator==(const TileUpdate&) const = default;
};

class TestPresenter final : public MorvuiPresenter {
public:
    TestPresenter(Model* model, MorvuiDialog* dialog, int mode, bool presets)
        : MorvuiPresenter(model, dialog, mode)
    {
        if (presets)
            CreateSubPresenters();
        BuildMainView(model, dialog, this);
    }
    ~TestPresenter() override
    {
        StopStatusUpdate();
        DeleteSubPresenters();
    }

    int Run() override { return GetDialog()->Show(); }
    void SelectPreset(const std::wstring&, int, Anchor) override {}
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override {}
    void OnChangesApplied() override { ++applied; }
    void UpdateTile(const std::wstring& name, bool enabled, bool afterChange) override
    {
        updates.push_back({ name, enabled, afterChange });
        MorvuiPresenter::UpdateTile(name, enabled, afterChange);
    }

    void RefreshPresetTile(const std::wstring& group) override
    {
        presetRefreshes.push_back(group);
        MorvuiPresenter::RefreshPresetTile(group);
    }

    // Puts a job-preset presenter over the family's preset model in place of the family's own.
    void ReplaceByJobPresenter(const std::wstring& family)
    {
        m_subPresenters[family]
            = std::make_unique<JobPresetPresenter>(GetModel()->FindPredefinedPreset(family), GetModel()->GetLanguage());
    }

    int applied { 0 };
    std::vector<TileUpdate> updates;
    std::vector<std::wstring> presetRefreshes;
};

class PresenterTest : public ::testing::Test {
protected:
    // With a host, the printer is connected through the back-channel stand-in, which answers from
    // the fixture printers of QEL_BCCOM_STANDIN_FIXTURES.
    explicit PresenterTest(const wchar_t* printerModel = L"QW7000", const wchar_t* host = nullptr)
        : m_printerHolder(host ? std::make_unique<ui_test::DataModelPrinter>(printerModel, host)
                               : std::make_unique<ui_test::DataModelPrinter>(printerModel))
        , m_printer(*m_printerHolder)
        , m_ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so")
    {
        plat::ui::UseVirtualClock(1000);
        plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
        qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
        m_settings = m_printer.NewSettings();
        m_model = std::make_unique<PrintSettingsModel>(m_printer.Config(), m_settings);
        m_dialog = std::make_unique<MorvuiDialog>(L"Preferences", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false,
            false, nullptr, nullptr, 17);
    }
    ~PresenterTest() override
    {
        m_dialog.reset();
        m_model.reset();
        qelan::CGraphicalResourceManager::Release();
        plat::ui::PumpUntilIdle();
    }

    std::unique_ptr<TestPresenter> MakePresenter(int mode = 0, bool presets = true)
    {
        return std::make_unique<TestPresenter>(m_model.get(), m_dialog.get(), mode, presets);
    }
    SettingStrategy* Strategy(const std::wstring& name) const
    {
        SettingStrategy* strategy = m_model->GetStrategy(name);
        EXPECT_NE(strategy, nullptr) << std::string(name.begin(), name.end());
        return strategy;
    }
    std::vector<std::uint8_t> DevMode() const { return m_printer.DevModeOf(m_settings); }

    EmptyCallback m_ok;
    EmptyCallback m_cancel;
    std::unique_ptr<ui_test::DataModelPrinter> m_printerHolder;
    ui_test::DataModelPrinter& m_printer;
    plat::ScopedLibrary m_ui;
    vexa::IPrintSettings* m_settings { nullptr };
    std::unique_ptr<PrintSettingsModel> m_model;
    std::unique_ptr<MorvuiDialog> m_dialog;
    LogRecorder m_log;
};

// ---- running the dialog ----

std::function<bool()> g_tick;
MorvuiDialog* g_running = nullptr;
std::chrono::steady_clock::time_point g_deadline;

void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    // The tick may run a modal window of its own, whose loop fires this timer again.
    static bool running = false;
    if (running)
        return;
    running = true;
    const bool finished = g_tick();
    running = false;
    if (finished || std::chrono::steady_clock::now() > g_deadline) {
        plat::KillTimer(nullptr, id);
        g_running->Dispose();
    }
}

// Runs the presenter's dialog on the real clock; `tick` runs on the dialog's thread every few
// milliseconds until it answers true, then the dialog closes. False when it never did.
bool RunDialogUntil(TestPresenter& presenter, std::function<bool()> tick)
{
    plat::ui::UseRealClock();
    g_tick = std::move(tick);
    g_running = presenter.GetDialog();
    g_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 2, Tick);
    presenter.Run();
    plat::KillTimer(nullptr, timer);
    g_tick = nullptr;
    return std::chrono::steady_clock::now() <= g_deadline;
}

// ---- tiles ----

TEST_F(PresenterTest, TilesFollowTheWindowsVisibility)
{
    ASSERT_TRUE(m_model->GetUIDefinition());
    {
        auto driver = MakePresenter(0);
        EXPECT_NE(driver->FindTile(L"outputDelivery"), nullptr); // DriverOnly
        EXPECT_NE(driver->FindTile(L"mediaSource"), nullptr);    // DriverAndSoftproof
        ASSERT_NE(driver->FindTile(L"scaling"), nullptr);         // composed, under its composed name
        EXPECT_TRUE(driver->FindTile(L"scaling")->IsComposedToggleTile());
        ASSERT_NE(driver->FindTile(L"copies"), nullptr);
        EXPECT_TRUE(driver->FindTile(L"copies")->IsNumericTile());
        EXPECT_EQ(driver->FindTile(L"scaleMode"), nullptr);
    }
    m_dialog = std::make_unique<MorvuiDialog>(L"Preview", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false, false,
        nullptr, nullptr, 17);
    auto softProof = MakePresenter(1);
    EXPECT_EQ(softProof->FindTile(L"outputDelivery"), nullptr);
    EXPECT_EQ(softProof->FindTile(L"copies"), nullptr);
    EXPECT_NE(softProof->FindTile(L"mediaSource"), nullptr);
}

// The south-west pane of a definition of the test's own: a tile that names several settings is
// the last one's; a string tile and a tile of an unknown type are logged and skipped; a tile of
// the other window is skipped without a word.
TEST_F(PresenterTest, TilesOfTheDefinitionByTypeVisibilityAndSettingNames)
{
    using E = ui::CEnumerations;
    LtXmlLib20::CSmartPtr<ui::CUIDefinition> definition = m_model->GetUIDefinition();
    ASSERT_TRUE(definition);
    auto columns = definition->GetSouthWestTable()->GetColumn();
    columns->Clear();
    auto tiles = columns->Add()->GetTile();
    const auto add = [&](int type, int visibility, std::initializer_list<const wchar_t*> names) {
        auto tile = tiles->Add();
        tile->SetType(static_cast<E::TileType>(type));
        tile->SetVisibility(static_cast<E::Visibility>(visibility));
        for (const wchar_t* name : names)
            tile->GetSettingID()->Add(name);
    };
    add(E::TileType_DiscreteTile, 0, { L"mediaSource", L"mediaType" });
    add(E::TileType_StringTile, 2, { L"mirror" });
    add(7, 2, { L"rotation" });
    add(E::TileType_DiscreteTile, 1, { L"reverseOrder" });
    auto presenter = MakePresenter();
    EXPECT_NE(presenter->FindTile(L"mediaType"), nullptr);
    EXPECT_EQ(presenter->FindTile(L"mediaSource"), nullptr);
    EXPECT_EQ(presenter->FindTile(L"mirror"), nullptr);
    EXPECT_TRUE(m_log.Has(L"Adding string tile (not supported yet)"));
    EXPECT_EQ(presenter->FindTile(L"rotation"), nullptr);
    EXPECT_TRUE(m_log.Has(L"Cannot load tile of unknown type"));
    EXPECT_EQ(presenter->FindTile(L"reverseOrder"), nullptr);
}

// Without ticket generation the ticket settings are not applicable: a numeric setting shows a
// disabled discrete tile with the not-applicable text, and a change of its value behind the
// dialog refreshes none of its tiles.
TEST_F(PresenterTest, SettingsThatAreNotApplicableShowItAndStayUnrefreshed)
{
    ASSERT_NE(m_model->GetStrategy(L"ticketGeneration"), nullptr);
    m_model->UpdateSettingValue(L"ticketGeneration", 0);
    ASSERT_FALSE(m_model->IsSettingApplicable(Strategy(L"copies")));
    auto presenter = MakePresenter();
    MorvuiTile* copies = presenter->FindTile(L"copies");
    ASSERT_NE(copies, nullptr);
    EXPECT_TRUE(copies->IsDiscreteTile());
    EXPECT_EQ(copies->GetText(), presenter->GetNotApplicableText());

    presenter->TakeValueSnapshot();
    m_model->UpdateSettingValue(L"copies", Strategy(L"copies")->GetValue() + 1);
    presenter->updates.clear();
    presenter->RefreshAllTiles();
    for (const TileUpdate& update : presenter->updates)
        EXPECT_NE(update.name, L"copies");
}

TEST_F(PresenterTest, UpdateTileShowsTheStateOfItsArguments)
{
    auto presenter = MakePresenter();
    MorvuiTile* tile = presenter->FindTile(L"mediaSource");
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->GetToggle(), nullptr);
    // The toggle's draw style of tile states 0, 1 and 2, read while the dialog shows it.
    const struct {
        bool enabled;
        bool afterChange;
        int style;
    } cases[] = { { false, false, 4 }, { false, true, 4 }, { true, true, 2 }, { true, false, 5 } };
    std::vector<int> styles;
    EXPECT_TRUE(RunDialogUntil(*presenter, [&] {
        for (const auto& c : cases) {
            presenter->UpdateTile(L"mediaSource", c.enabled, c.afterChange);
            styles.push_back(tile->GetToggle()->GetState());
        }
        // A name without tile changes no tile and is no failure.
        presenter->UpdateTile(L"noSuchSetting", true, true);
        return true;
    }));
    ASSERT_EQ(styles.size(), std::size(cases));
    for (std::size_t i = 0; i < styles.size(); ++i)
        EXPECT_EQ(styles[i], cases[i].style) << i;
}

TEST_F(PresenterTest, StateNotificationsRefreshOnlyTheQualityTile)
{
    auto presenter = MakePresenter();
    const struct {
        int state;
        int result;
        std::vector<TileUpdate> updates;
    } cases[] = { { 0, -1, {} }, { 1, 0, { { L"quality", true, true } } }, { 7, 0, {} } };
    for (const auto& c : cases) {
        presenter->updates.clear();
        EXPECT_EQ(presenter->RefreshTileById(c.state), c.result) << c.state;
        EXPECT_EQ(presenter->updates, c.updates) << c.state;
    }
}

TEST_F(PresenterTest, SnapshotHoldsTheMembersOfEveryTileAndIsRewritten)
{
    auto presenter = MakePresenter();
    presenter->TakeValueSnapshot();
    const auto values = presenter->GetValueSnapshot();
    const auto companions = presenter->GetCompanionSnapshot();
    for (const wchar_t* name : { L"scaleMode", L"scaleXCustom", L"mediaSource", L"copies" }) {
        ASSERT_TRUE(values.count(name)) << std::string(name, name + std::wcslen(name));
        EXPECT_EQ(values.at(name), Strategy(name)->GetValue());
    }
    presenter->TakeValueSnapshot();
    EXPECT_EQ(presenter->GetValueSnapshot(), values);
    EXPECT_EQ(presenter->GetCompanionSnapshot(), companions);
}

TEST_F(PresenterTest, SubPresentersFollowThePresetModelsAndAliasesHoldCutMethod)
{
    auto presenter = MakePresenter();
    for (const wchar_t* family : { L"mediaPreset", L"layoutPreset", L"imagePreset", L"finishingPreset", L"jobPreset" })
        EXPECT_EQ(presenter->FindSubPresenter(family) != nullptr, m_model->FindPredefinedPreset(family) != nullptr);
    EXPECT_EQ(presenter->FindSubPresenter(L"noPreset"), nullptr);
    EXPECT_EQ(presenter->ResolveTileAlias(L"cutMethod"), L"cutSize");
    EXPECT_EQ(presenter->ResolveTileAlias(L"copies"), L"copies");
}

// ---- setting changes ----

TEST_F(PresenterTest, PresetBoundSettingAtItsRequestedValueWritesNothing)
{
    auto presenter = MakePresenter();
    SettingStrategy* rotation = Strategy(L"rotation");
    ASSERT_NE(presenter->FindSubPresenter(rotation->GetPresetGroup()), nullptr);
    ASSERT_FALSE(rotation->IsPresetExcluded());
    const int requested = rotation->GetRequestedValue();
    ASSERT_FALSE(rotation->IsDynamicValue(requested, true));
    const auto before = DevMode();
    presenter->updates.clear();
    m_log.Clear();
    presenter->HandleSettingChange(L"rotation", requested, nullptr);
    EXPECT_EQ(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->applied, 0);
    EXPECT_TRUE(presenter->updates.empty());
    EXPECT_FALSE(m_log.Has(L"Handling setting (rotation)"));
    EXPECT_EQ(DevMode(), before);
}

TEST_F(PresenterTest, PresetBoundSettingWithAnotherValueIsWrittenAndItsDependantsHandled)
{
    auto presenter = MakePresenter();
    auto* rotation = dynamic_cast<DiscreteSettingStrategy*>(Strategy(L"rotation"));
    ASSERT_NE(rotation, nullptr);
    int other = rotation->GetRequestedValue();
    for (int v : rotation->GetSupportedValues())
        if (v != rotation->GetRequestedValue())
            other = v;
    ASSERT_NE(other, rotation->GetRequestedValue());
    presenter->HandleSettingChange(L"rotation", other, nullptr);
    EXPECT_EQ(rotation->GetRequestedValue(), other);
    ASSERT_NE(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->GetPendingChange()->GetChangedSetting(), rotation);
    EXPECT_EQ(presenter->applied, 1);
    EXPECT_TRUE(m_log.Has(L"Handling setting (rotation)"));
}

TEST_F(PresenterTest, SettingOutsidePresetsIsWrittenEvenUnchanged)
{
    auto presenter = MakePresenter();
    SettingStrategy* copies = Strategy(L"copies");
    ASSERT_EQ(copies->GetPresetGroup(), L"noPreset");
    presenter->HandleSettingChange(L"copies", copies->GetValue(), nullptr);
    ASSERT_NE(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->applied, 1);
    EXPECT_TRUE(m_log.Has(L"Handling setting (copies)"));
    // A second change replaces the handler.
    presenter->HandleSettingChange(L"copies", 3, nullptr);
    EXPECT_EQ(copies->GetValue(), 3);
    EXPECT_EQ(presenter->applied, 2);
}

TEST_F(PresenterTest, ChangeOfAnUnknownSettingIsLoggedAndIgnored)
{
    auto presenter = MakePresenter();
    presenter->HandleSettingChange(L"noSuchSetting", 1, nullptr);
    presenter->HandleTextSettingChange(L"noSuchSetting", L"x", nullptr);
    int refused = 0;
    for (const ui_test::LogLine& line : m_log.Lines()) {
        if (line.message.find(L"Cannot retrieve setting strategy") == std::wstring::npos)
            continue;
        ++refused;
        EXPECT_EQ(line.message, L"Cannot retrieve setting strategy");
        EXPECT_EQ(line.source, L"MorvuiPresenter");
        EXPECT_EQ(line.level, 1);
    }
    EXPECT_EQ(refused, 2) << "one line per change";
    EXPECT_EQ(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->applied, 0);
}

// The presenter's two log sources keep the spellings the logs are read with.
TEST_F(PresenterTest, LogSourcesKeepTheirSpellings)
{
    auto presenter = MakePresenter();
    presenter->HandleSettingChange(L"copies", 2, nullptr);
    presenter->HandleSettingChange(L"noSuchSetting", 1, nullptr);
    // A preset group without predefined preset leaves the preset alone.
    presenter->SyncPresetModel(L"noSuchPreset", false, true);
    presenter->SyncPresetModel(L"noSuchPreset", true, false);
    presenter->OpenComposedSettingWindow(L"noSuchSetting", {}, nullptr);
    struct Row {
        const wchar_t* message;
        const wchar_t* source;
        int level; // -1: any
        int count; // -1: at least one
    } rows[] = {
        { L"Constructing the Morvui Presenter", L"Morvui Presenter", -1, -1 },
        { L"Handling setting (copies)", L"Morvui Presenter", 3, 1 },
        { L"Cannot retrieve setting strategy", L"MorvuiPresenter", 1, 1 },
        { L"Cannot retrieve preset model", L"MorvuiPresenter", 1, 2 },
        { L"The specified composed setting is not supported", L"MorvuiPresenter", 1, 1 },
    };
    for (const Row& row : rows) {
        int found = 0;
        for (const ui_test::LogLine& line : m_log.Lines()) {
            if (line.message != row.message) {
                continue;
            }
            ++found;
            EXPECT_EQ(line.source, row.source) << line.message;
            if (row.level >= 0) {
                EXPECT_EQ(line.level, row.level) << line.message;
            }
        }
        if (row.count < 0) {
            EXPECT_GT(found, 0) << row.message;
        } else {
            EXPECT_EQ(found, row.count) << row.message;
        }
    }
}

// A numeric tile's callback logs the event and writes the new value (not the old one) into the
// tile's setting.
TEST_F(PresenterTest, NumericTileCallbackWritesTheNewValue)
{
    auto presenter = MakePresenter();
    m_model->UpdateSettingValue(L"copies", 2);
    NumericTileCallback callback(L"copies", presenter.get());
    qelan::ChangeEvent<int> event { 2, 5 };
    m_log.Clear();
    EXPECT_EQ(callback.Execute(nullptr, &event), 0);
    EXPECT_EQ(Strategy(L"copies")->GetValue(), 5);
    EXPECT_EQ(m_log.Messages(L"NumericTileCallback"), std::vector<std::wstring> { L"Executing event" });
    EXPECT_EQ(callback.Execute(nullptr, nullptr), 0);
    EXPECT_EQ(Strategy(L"copies")->GetValue(), 5);
}

TEST_F(PresenterTest, CollateIsApplicableOnlyWithMoreThanOneCopy)
{
    auto presenter = MakePresenter();
    for (const auto& [copies, applicable] : { std::pair { 1, false }, { 2, true }, { 7, true } }) {
        presenter->HandleSettingChange(L"copies", copies, nullptr);
        ASSERT_EQ(Strategy(L"copies")->GetValue(), copies);
        EXPECT_EQ(presenter->IsTileApplicable(L"collate"), applicable) << copies;
    }
    // Soft-proof rules: no colour mode tile, no stamping tile.
    EXPECT_TRUE(presenter->IsTileApplicable(L"colorMode"));
    m_dialog = std::make_unique<MorvuiDialog>(L"Preview", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false, false,
        nullptr, nullptr, 17);
    presenter.reset();
    auto softProof = MakePresenter(1);
    EXPECT_FALSE(softProof->IsTileApplicable(L"colorMode"));
    EXPECT_FALSE(softProof->IsTileApplicable(L"stamping"));
}

TEST_F(PresenterTest, ToggleBooleanSettingNeedsExactlyTwoValues)
{
    auto presenter = MakePresenter();
    auto* mirror = dynamic_cast<DiscreteSettingStrategy*>(Strategy(L"mirror"));
    ASSERT_NE(mirror, nullptr);
    ASSERT_EQ(mirror->GetSupportedValues().size(), 2u);
    const int first = mirror->GetValue();
    presenter->ToggleBooleanSetting(L"mirror", nullptr);
    EXPECT_NE(mirror->GetValue(), first);
    presenter->ToggleBooleanSetting(L"mirror", nullptr);
    EXPECT_EQ(mirror->GetValue(), first);

    auto* rotation = dynamic_cast<DiscreteSettingStrategy*>(Strategy(L"rotation"));
    ASSERT_NE(rotation, nullptr);
    ASSERT_GE(rotation->GetSupportedValues().size(), 3u);
    const int value = rotation->GetValue();
    const auto before = DevMode();
    const int applied = presenter->applied;
    presenter->ToggleBooleanSetting(L"rotation", nullptr);
    EXPECT_TRUE(m_log.Has(L"Boolean tile does not have exactly two values!"));
    EXPECT_EQ(rotation->GetValue(), value);
    EXPECT_EQ(presenter->applied, applied);
    EXPECT_EQ(DevMode(), before);
}

// ---- dependent changes ----

int g_answer = 0;
bool g_answered = false;

// Inside the contradiction window's modal loop: clicks the answer on the top-level window that
// is not the main dialog.
void AnswerTick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    auto* main = dynamic_cast<qelan::MainDialog*>(g_running->GetMainDialog());
    for (plat::HWND w = plat::GetTopWindow(nullptr); w; w = plat::GetWindow(w, plat::GW_HWNDNEXT)) {
        if (!main || w == main->m_hWnd || !plat::IsWindowVisible(w))
            continue;
        if (plat::HWND button = uitestkit::FindControl(w, g_answer)) {
            uitestkit::ClickCentre(button);
            plat::KillTimer(nullptr, id);
            g_answered = true;
            return;
        }
    }
}

// On this printer a media type of 10 is overruled by the data model (its mark is 0): the
// contradiction window asks, Cancel restores the previous values, OK keeps the change.
TEST_F(PresenterTest, OverruledChangeIsConfirmedOrRestored)
{
    for (const int answer : { plat::IDCANCEL, plat::IDOK }) {
        SCOPED_TRACE(answer);
        auto presenter = MakePresenter();
        SettingStrategy* mediaType = Strategy(L"mediaType");
        const int before = mediaType->GetValue();
        ASSERT_NE(before, 10);
        g_answer = answer;
        g_answered = false;
        int after = -1;
        EXPECT_TRUE(RunDialogUntil(*presenter, [&] {
            const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 5, AnswerTick);
            qelan::ActionEvent anchor;
            presenter->HandleSettingChange(L"mediaType", 10, &anchor);
            plat::KillTimer(nullptr, timer);
            after = mediaType->GetValue();
            return true;
        }));
        EXPECT_TRUE(g_answered);
        ASSERT_NE(presenter->GetPendingChange(), nullptr);
        EXPECT_TRUE(presenter->GetPendingChange()->Concerns(L"mediaType"));
        EXPECT_EQ(presenter->applied, 1);
        if (answer == plat::IDCANCEL) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_NE(after, before);
        }
        presenter.reset();
        m_dialog = std::make_unique<MorvuiDialog>(L"Preferences", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false,
            false, nullptr, nullptr, 17);
    }
}

// ---- refresh ----

TEST_F(PresenterTest, RefreshAllTilesRefreshesWhatChangedBehindTheDialog)
{
    auto presenter = MakePresenter();
    presenter->TakeValueSnapshot();
    presenter->updates.clear();
    presenter->RefreshAllTiles();
    // Nothing changed: only what the dependency verifiers refresh on every pass.
    const std::vector<TileUpdate> verified = presenter->updates;

    // A member of the composed "scaling" tile changes in the model alone.
    auto* scaleMode = dynamic_cast<DiscreteSettingStrategy*>(Strategy(L"scaleMode"));
    ASSERT_NE(scaleMode, nullptr);
    int other = scaleMode->GetValue();
    for (int v : scaleMode->GetSupportedValues())
        if (v != scaleMode->GetValue())
            other = v;
    ASSERT_NE(other, scaleMode->GetValue());
    m_model->UpdateSettingValue(L"scaleMode", other);
    presenter->updates.clear();
    presenter->RefreshAllTiles();
    // The composed tile, then the setting's own name, then what the verifiers refresh anyway.
    std::vector<TileUpdate> expected { { L"scaling", true, true }, { L"scaleMode", true, true } };
    expected.insert(expected.end(), verified.begin(), verified.end());
    EXPECT_EQ(presenter->updates, expected);
}

TEST_F(PresenterTest, RefreshAllTilesTakesAMissingSnapshotValueAsZero)
{
    auto presenter = MakePresenter();
    // No snapshot: every setting whose value is not 0 counts as changed.
    presenter->RefreshAllTiles();
    EXPECT_TRUE(presenter->GetValueSnapshot().count(L"copies"));
    EXPECT_EQ(presenter->GetValueSnapshot().at(L"copies"), 0);
    bool copiesRefreshed = false;
    for (const TileUpdate& u : presenter->updates)
        copiesRefreshed = copiesRefreshed || u.name == L"copies";
    EXPECT_EQ(copiesRefreshed, Strategy(L"copies")->GetValue() != 0);
}

TEST_F(PresenterTest, ReloadAllTilesShowsEveryTileFromTheModel)
{
    auto presenter = MakePresenter();
    MorvuiTile* copies = presenter->FindTile(L"copies");
    ASSERT_NE(copies, nullptr);
    ASSERT_TRUE(copies->IsNumericTile());
    ASSERT_NE(copies->GetSpinner(), nullptr);
    int shown = -1;
    // The spinner shows a value once its window is there.
    ASSERT_TRUE(RunDialogUntil(*presenter, [&] {
        copies->GetSpinner()->SetValue(1);
        m_model->UpdateSettingValue(L"copies", 3);
        presenter->updates.clear();
        presenter->ReloadAllTiles(m_model.get());
        shown = copies->GetSpinner()->GetValue();
        return true;
    }));
    EXPECT_EQ(shown, 3);
    // Each discrete and composed toggle tile once, in name order, as it applies now; then what
    // the dependency verifiers refresh on their pass.
    std::vector<TileUpdate> expected;
    for (const auto& [name, tile] : presenter->GetTiles())
        if (tile->IsDiscreteTile() || tile->IsComposedToggleTile())
            expected.push_back({ name, presenter->IsTileApplicable(name), false });
    ASSERT_FALSE(expected.empty());
    ASSERT_GE(presenter->updates.size(), expected.size());
    EXPECT_EQ(
        std::vector<TileUpdate>(presenter->updates.begin(), presenter->updates.begin() + expected.size()), expected);
    presenter->ReloadAllTiles(nullptr); // nothing to show from
}

// A setting shown in a composed tile refreshes its own tile (enabled without one) and the
// composed tile, both as after a change.
TEST_F(PresenterTest, UpdateTileAndCompositeRefreshesTheComposedTileToo)
{
    auto presenter = MakePresenter();
    ASSERT_EQ(m_model->GetCompositeName(L"cutMethod"), L"cutSize");
    MorvuiTile* cutSize = presenter->FindTile(L"cutSize");
    ASSERT_NE(cutSize, nullptr);
    ASSERT_EQ(presenter->FindTile(L"cutMethod"), nullptr);
    for (bool enabled : { true, false }) {
        cutSize->SetEnabled(enabled);
        presenter->updates.clear();
        presenter->UpdateTileAndComposite(L"cutMethod");
        ASSERT_GE(presenter->updates.size(), 2u);
        EXPECT_EQ(presenter->updates[0], (TileUpdate { L"cutMethod", true, true }));
        EXPECT_EQ(presenter->updates[1], (TileUpdate { L"cutSize", enabled, true }));
    }
    // A setting that is its own tile: that tile once.
    presenter->updates.clear();
    presenter->UpdateTileAndComposite(L"copies");
    ASSERT_FALSE(presenter->updates.empty());
    EXPECT_EQ(presenter->updates[0].name, L"copies");
    EXPECT_TRUE(presenter->updates.size() < 2 || presenter->updates[1].name != L"copies");
}

// Which tiles apply: the colour mode and stamping never in the soft-proof window; stamping in the
// driver dialog without a stamp behaviour or with the behaviour 2; every other name always.
TEST_F(PresenterTest, TileApplicabilityByNameAndWindow)
{
    for (int mode : { 0, 1 }) {
        if (mode == 1) // the soft-proof presenter's tiles on a dialog of their own
            m_dialog = std::make_unique<MorvuiDialog>(
                L"Preferences", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false, false, nullptr, nullptr, 17);
        auto presenter = MakePresenter(mode, false);
        SCOPED_TRACE(mode);
        EXPECT_EQ(presenter->IsTileApplicable(L"colorMode"), mode == 0);
        EXPECT_TRUE(presenter->IsTileApplicable(L"mirror"));
        EXPECT_TRUE(presenter->IsTileApplicable(L"noSuchSetting"));
        auto* behavior = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(L"stampBehavior"));
        if (!behavior) {
            EXPECT_EQ(presenter->IsTileApplicable(L"stamping"), mode == 0);
            continue;
        }
        for (int value : behavior->GetSupportedValues()) {
            m_model->UpdateSettingValue(L"stampBehavior", value);
            if (behavior->GetValue() != value)
                continue;
            EXPECT_EQ(presenter->IsTileApplicable(L"stamping"), mode == 0 && value == 2) << value;
        }
    }
}

TEST_F(PresenterTest, LayoutTilesFollowWhetherRotationApplies)
{
    // Rotation applies as the printer has it; without ticket generation it does not.
    for (int ticket : { 1, 0 }) {
        SCOPED_TRACE(ticket);
        m_model->UpdateSettingValue(L"ticketGeneration", ticket);
        auto presenter = MakePresenter();
        presenter->CreatePresetCard(L"layoutPreset", 3, false);
        MorvuiTile* rotation = presenter->FindTile(L"rotation");
        MorvuiTile* positioning = presenter->FindTile(L"positioning");
        ASSERT_NE(rotation, nullptr);
        ASSERT_NE(positioning, nullptr);
        const bool applies = m_model->IsSettingApplicable(Strategy(L"rotation"));
        rotation->SetEnabled(!applies);
        positioning->SetEnabled(!applies);
        PresetCard* layout = presenter->FindPresetCard(L"layoutPreset");
        if (layout)
            layout->SetEnabled(!applies);
        presenter->UpdateLayoutTiles();
        EXPECT_EQ(rotation->IsEnabled(), applies);
        EXPECT_EQ(positioning->IsEnabled(), applies);
        EXPECT_EQ(rotation->GetText() == presenter->GetNotApplicableText(), !applies);
        if (layout) {
            EXPECT_EQ(layout->IsEnabled(), applies) << "the layout card follows rotation";
        }
        EXPECT_EQ(applies, ticket == 1);
        EXPECT_EQ(positioning->GetText() == presenter->GetNotApplicableText(), !applies);
        if (applies) {
            EXPECT_EQ(positioning->GetText(), MorvuiTilePresenter(*m_model).GetTileTitle(L"positioning", true));
        }
        presenter.reset();
        m_dialog = std::make_unique<MorvuiDialog>(
            L"Preferences", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false, false, nullptr, nullptr, 17);
    }
}

// A text setting its preset follows is written only when the text's hash differs from the
// requested value (the Pivtray name's is 0, the empty text's hash); a text setting outside the
// presets is written even unchanged.
TEST_F(PresenterTest, TextSettingsFollowTheHashRule)
{
    auto presenter = MakePresenter();
    SettingStrategy* pivtray = Strategy(L"pivtrayName");
    ASSERT_NE(presenter->FindSubPresenter(pivtray->GetPresetGroup()), nullptr);
    ASSERT_FALSE(pivtray->IsPresetExcluded());
    ASSERT_EQ(pivtray->GetRequestedValue(), 0);
    presenter->HandleTextSettingChange(L"pivtrayName", L"", nullptr);
    EXPECT_FALSE(m_log.Has(L"Handling setting (pivtrayName)"));
    EXPECT_EQ(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->applied, 0);
    presenter->HandleTextSettingChange(L"pivtrayName", L"Plans", nullptr);
    EXPECT_TRUE(m_log.Has(L"Handling setting (pivtrayName)"));
    EXPECT_NE(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->applied, 1);

    SettingStrategy* stampText = Strategy(L"stampingText");
    ASSERT_TRUE(stampText->IsPresetExcluded());
    const std::wstring text = dynamic_cast<StampTextStrategy*>(stampText)->GetValue();
    ASSERT_EQ(stampText->GetRequestedValue(), TextStrategy::Hash(text.c_str()));
    m_log.Clear();
    presenter->HandleTextSettingChange(L"stampingText", text.c_str(), nullptr);
    EXPECT_TRUE(m_log.Has(L"Handling setting (stampingText)"));
    EXPECT_EQ(presenter->applied, 2);
}

// The destination tile applies while the printer lets the job choose (device states 1 and 2)
// and not while it forces direct printing (0) or has its inbox switched off (3).
class DeviceStateConfig final : public windows_test::ConfigOverlay {
public:
    using ConfigOverlay::ConfigOverlay;
    int GetDeviceState() const override { return state; }
    int state { 2 };
};

TEST_F(PresenterTest, DestinationTileAppliesByTheDeviceState)
{
    DeviceStateConfig config(m_printer.Config());
    m_model = std::make_unique<PrintSettingsModel>(&config, m_settings);
    auto presenter = MakePresenter();
    for (const auto& [state, applicable] : { std::pair { 0, false }, { 1, true }, { 2, true }, { 3, false } }) {
        config.state = state;
        EXPECT_EQ(presenter->IsTileApplicable(L"docBoxDestination"), applicable) << state;
    }
}

// A value another window wrote behind the dialog: the bulk reload gives each preset card its
// presenter's caption and icons; the refresh of a setting's preset does the same for the card of
// its group only, and nothing for a setting outside presets.
TEST_F(PresenterTest, PresetCardsFollowWhatChangedBehindTheDialog)
{
    auto presenter = MakePresenter();
    presenter->CreatePresetCard(L"mediaPreset", 1, false);
    presenter->CreatePresetCard(L"layoutPreset", 3, false);
    PresetPresenter* layout = presenter->FindSubPresenter(L"layoutPreset");
    PresetCard* card = presenter->FindPresetCard(L"layoutPreset");
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(card, nullptr);
    auto* rotation = dynamic_cast<DiscreteSettingStrategy*>(Strategy(L"rotation"));
    ASSERT_NE(rotation, nullptr);
    const auto changeRotation = [&] {
        for (int v : rotation->GetSupportedValues())
            if (v != rotation->GetValue()) {
                m_model->UpdateSettingValue(L"rotation", v);
                return;
            }
    };
    for (PresetCard* other : { card, presenter->FindPresetCard(L"mediaPreset") })
        if (other)
            other->SetValue(L"stale", {}, false);
    changeRotation();
    presenter->ReloadAllTiles(m_model.get());
    EXPECT_EQ(card->GetText(), layout->GetCaption());
    if (PresetCard* media = presenter->FindPresetCard(L"mediaPreset")) {
        EXPECT_EQ(media->GetText(), presenter->FindSubPresenter(L"mediaPreset")->GetCaption());
    }

    // The preset of one setting: from the card's text, so a stale card is refreshed.
    card->SetValue(L"stale", {}, false);
    presenter->presetRefreshes.clear();
    presenter->RefreshPresetOf(L"copies");
    EXPECT_TRUE(presenter->presetRefreshes.empty());
    EXPECT_EQ(card->GetText(), L"stale");
    changeRotation();
    presenter->RefreshPresetOf(L"rotation");
    EXPECT_EQ(presenter->presetRefreshes, std::vector<std::wstring> { L"layoutPreset" });
    EXPECT_EQ(card->GetText(), layout->GetCaption());
    // Unchanged since: no refresh.
    presenter->presetRefreshes.clear();
    presenter->RefreshPresetOf(L"rotation");
    EXPECT_TRUE(presenter->presetRefreshes.empty());
}

// The image preset's refresh keeps its card's enabled state: a disabled card shows the
// not-applicable text.
TEST_F(PresenterTest, ImagePresetRefreshLeavesTheCardsEnabledState)
{
    auto presenter = MakePresenter();
    presenter->CreatePresetCard(L"imagePreset", 2, false);
    PresetPresenter* image = presenter->FindSubPresenter(L"imagePreset");
    PresetCard* card = presenter->FindPresetCard(L"imagePreset");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(card, nullptr);
    for (bool enabled : { true, false }) {
        SCOPED_TRACE(enabled);
        card->SetEnabled(enabled);
        card->SetValue(L"stale", {}, false);
        presenter->presetRefreshes.clear();
        presenter->RefreshImagePreset();
        EXPECT_EQ(presenter->presetRefreshes, std::vector<std::wstring> { L"imagePreset" });
        EXPECT_EQ(card->IsEnabled(), enabled);
        EXPECT_EQ(card->GetText(), enabled ? image->GetCaption() : presenter->GetNotApplicableText());
    }
}

// The layout and finishing presets' refreshes redraw their card from their family's presenter
// class only; the folding tile follows the finishing refresh whatever the presenter.
TEST_F(PresenterTest, LayoutAndFinishingRefreshesNeedTheirFamilysPresenter)
{
    for (bool own : { true, false }) {
        SCOPED_TRACE(own);
        auto presenter = MakePresenter();
        if (!own) {
            presenter->ReplaceByJobPresenter(L"layoutPreset");
            presenter->ReplaceByJobPresenter(L"finishingPreset");
        }
        presenter->CreatePresetCard(L"layoutPreset", 3, false);
        presenter->CreatePresetCard(L"finishingPreset", 4, false);
        for (const wchar_t* family : { L"layoutPreset", L"finishingPreset" }) {
            ASSERT_NE(presenter->FindSubPresenter(family), nullptr) << plat::ToUtf8(family);
            ASSERT_NE(presenter->FindPresetCard(family), nullptr) << plat::ToUtf8(family);
            presenter->FindPresetCard(family)->SetValue(L"stale", {}, false);
        }
        presenter->presetRefreshes.clear();
        presenter->RefreshLayoutPreset();
        presenter->RefreshFinishingPreset();
        EXPECT_EQ(presenter->presetRefreshes,
            own ? (std::vector<std::wstring> { L"layoutPreset", L"finishingPreset" }) : std::vector<std::wstring> {});
        for (const wchar_t* family : { L"layoutPreset", L"finishingPreset" }) {
            EXPECT_EQ(presenter->FindPresetCard(family)->GetText(),
                own ? presenter->FindSubPresenter(family)->GetCaption() : L"stale")
                << plat::ToUtf8(family);
        }
        presenter.reset();
        m_dialog = std::make_unique<MorvuiDialog>(
            L"Preferences", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false, false, nullptr, nullptr, 17);
    }
}

// The preset model kept in step: a reset puts the family on its own values (the dynamic entry)
// without a custom name; otherwise the preset the values match is chosen.
TEST_F(PresenterTest, SyncPresetModelResetsOrChoosesTheMatchingPreset)
{
    auto presenter = MakePresenter();
    PresetPresenter* layout = presenter->FindSubPresenter(L"layoutPreset");
    ASSERT_NE(layout, nullptr);
    PresetModel* model = layout->GetPresetModel();
    int entry = -1;
    for (int e : layout->GetEntries())
        if (!layout->IsCustomEntry(e) && !layout->IsDynamicEntry(e) && layout->IsEntryValid(e)
            && layout->GetEntryValue(e) != model->GetDynamicValue())
            entry = e;
    ASSERT_NE(entry, -1);
    ASSERT_TRUE(presenter->ApplyPreset(L"layoutPreset", entry));
    const int applied = model->GetCurrentValue();
    ASSERT_NE(applied, model->GetDynamicValue());
    presenter->SyncPresetModel(L"layoutPreset", true, false);
    EXPECT_EQ(model->GetCurrentValue(), model->GetDynamicValue());
    EXPECT_EQ(std::wstring(model->GetCustomPresetName() ? model->GetCustomPresetName() : L""), L"");
    presenter->SyncPresetModel(L"layoutPreset", false, false);
    EXPECT_EQ(model->GetCurrentValue(), model->GetMatchingPreset().id);
    EXPECT_EQ(model->GetCurrentValue(), applied) << "the values still match the applied preset";
}

// Without ticket generation the ticket settings are not applicable: a change of one is dropped
// without a log line.
TEST_F(PresenterTest, ChangeOfASettingThatIsNotApplicableIsIgnoredSilently)
{
    m_model->UpdateSettingValue(L"ticketGeneration", 0);
    ASSERT_FALSE(m_model->IsSettingApplicable(Strategy(L"copies")));
    auto presenter = MakePresenter();
    const int copies = Strategy(L"copies")->GetValue();
    const auto before = DevMode();
    m_log.Clear();
    presenter->HandleSettingChange(L"copies", copies + 1, nullptr);
    EXPECT_EQ(Strategy(L"copies")->GetValue(), copies);
    EXPECT_EQ(DevMode(), before);
    EXPECT_EQ(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->applied, 0);
    EXPECT_FALSE(m_log.Has(L"Handling setting (copies)"));
    EXPECT_FALSE(m_log.Has(L"Cannot retrieve setting strategy"));
}

// The handler of a change is made for a setting, or for a preset family by its preset name; a
// name that is neither leaves none, and the previous handler goes in every case.
TEST_F(PresenterTest, ChangeHandlerIsMadeForASettingOrAPresetFamily)
{
    auto presenter = MakePresenter();
    presenter->CreateChangeHandler(L"copies", {}, nullptr);
    ASSERT_NE(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->GetPendingChange()->GetChangedSetting(), Strategy(L"copies"));
    EXPECT_EQ(presenter->GetPendingChange()->GetPreset(), nullptr);
    EXPECT_EQ(presenter->applied, 1);
    PresetModel* layout = m_model->FindPredefinedPreset(L"layoutPreset");
    ASSERT_NE(layout, nullptr);
    presenter->CreateChangeHandler(L"layoutPreset", {}, nullptr);
    ASSERT_NE(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->GetPendingChange()->GetChangedSetting(), nullptr);
    EXPECT_EQ(presenter->GetPendingChange()->GetPreset(), layout);
    EXPECT_EQ(presenter->applied, 2);
    presenter->CreateChangeHandler(L"noSuchSetting", {}, nullptr);
    EXPECT_EQ(presenter->GetPendingChange(), nullptr);
    EXPECT_EQ(presenter->applied, 2);
}

// A composed tile is asked for its title as its window shows it: the soft-proof window's
// scaling tile shows the factor under the automatic mode, the driver dialog's the mode alone.
TEST_F(PresenterTest, ComposedTilesAreAskedAsTheirWindowShowsThem)
{
    for (int mode : { 0, 1 }) {
        SCOPED_TRACE(mode);
        m_dialog = std::make_unique<MorvuiDialog>(mode ? L"Preview" : L"Preferences", L"QW7000", L"", 0, &m_ok, nullptr,
            &m_cancel, false, false, nullptr, nullptr, 17);
        auto presenter = MakePresenter(mode);
        m_model->UpdateSettingValue(L"scaleMode", 1);
        ASSERT_EQ(Strategy(L"scaleMode")->GetValue(), 1);
        MorvuiTile* scaling = presenter->FindTile(L"scaling");
        ASSERT_NE(scaling, nullptr);
        ASSERT_TRUE(scaling->IsComposedToggleTile());
        const MorvuiTilePresenter tiles(*m_model);
        ASSERT_NE(tiles.GetTileTitle(L"scaling", true), tiles.GetTileTitle(L"scaling", false));
        presenter->UpdateTile(L"scaling", true, false);
        EXPECT_EQ(scaling->GetText(), tiles.GetTileTitle(L"scaling", mode == 1));
        presenter.reset();
    }
}

// After any refresh the template button no longer names a template, also for a name without
// tile.
TEST_F(PresenterTest, UpdateTileClearsTheTemplateNameEvenWithoutTile)
{
    auto presenter = MakePresenter();
    ASSERT_NE(m_dialog->GetTemplateButton(), nullptr);
    const auto caption = [&] {
        const qelan::ItemList items = m_dialog->GetTemplateButton()->GetValue();
        return items.empty() ? std::wstring() : items.front().text;
    };
    ASSERT_NE(presenter->GetTemplatePresenter(), nullptr);
    presenter->GetTemplatePresenter()->SetTemplateName(L"");
    const std::wstring cleared = caption();
    ASSERT_FALSE(cleared.empty());
    for (const wchar_t* name : { L"noSuchSetting", L"mirror" }) {
        presenter->GetTemplatePresenter()->SetTemplateName(L"Plans");
        ASSERT_NE(caption(), cleared);
        presenter->UpdateTile(name, true, true);
        EXPECT_EQ(caption(), cleared) << plat::ToUtf8(name);
    }
}

// A printer whose Pivtray is named by the user (naming 2, CUSTOM), under a definition that shows
// the destination as a composed tile: that tile is a container with the Pivtray names and the
// destination check boxes. (The shipped definition shows the destination as a discrete tile.)
// The printer is connected, with the handler that password printing needs.
class HandlerConfig final : public windows_test::ConfigOverlay {
public:
    using ConfigOverlay::ConfigOverlay;
    const vexa::IPrinterStatus* GetPrinterStatus() const override { return &status; }
    unsigned GetPivtrayNaming() const override { return 2; }
    vexa::PrinterStatus status;
};

class CustomPivtrayPresenterTest : public PresenterTest {
protected:
    CustomPivtrayPresenterTest() : PresenterTest(L"RMX1050"), m_config(m_printer.Config())
    {
        m_config.status.connectionState = 2;
        m_config.status.handlerFlag = true;
        m_model = std::make_unique<PrintSettingsModel>(&m_config, m_settings);
        using E = ui::CEnumerations;
        LtXmlLib20::CSmartPtr<ui::CUIDefinition> definition = m_model->GetUIDefinition();
        EXPECT_TRUE(definition);
        if (!definition)
            return;
        definition->GetSouthEastTable()->GetColumn()->Clear();
        auto columns = definition->GetSouthWestTable()->GetColumn();
        columns->Clear();
        auto tile = columns->Add()->GetTile()->Add();
        tile->SetType(E::TileType_ComposedTile);
        tile->SetVisibility(static_cast<E::Visibility>(0));
        tile->SetComposedSettingID(L"docBoxDestination");
        tile->SetValidComposedSettingID(true);
        tile->GetSettingID()->Add(L"docBoxDestination");
    }
    ~CustomPivtrayPresenterTest() override
    {
        m_dialog.reset();
        m_model.reset();
    }

    HandlerConfig m_config;
};

// The container's title and icon, its enabled state as asked, and, after a change only, the
// items of its check box from the current destination.
TEST_F(CustomPivtrayPresenterTest, DestinationContainerTileShowsTheDestination)
{
    ASSERT_EQ(m_model->GetPivtrayNaming(), 2);
    ASSERT_TRUE(m_model->IsSettingApplicable(Strategy(L"docBoxDestination")));
    ASSERT_NE(m_model->GetStrategy(L"pivtrayName"), nullptr);
    auto presenter = MakePresenter();
    MorvuiTile* tile = presenter->FindTile(L"docBoxDestination");
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->IsContainerTile());
    ASSERT_NE(tile->GetStaticContent(), nullptr);
    ASSERT_FALSE(tile->GetWidgets().empty());
    ASSERT_GE(tile->GetWidgets().size(), 2u);
    auto* box = dynamic_cast<qelan::ICheckBox*>(tile->GetWidgets()[0]);
    auto* secondBox = dynamic_cast<qelan::ICheckBox*>(tile->GetWidgets()[1]);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(secondBox, nullptr);
    auto* destination = dynamic_cast<DiscreteSettingStrategy*>(Strategy(L"docBoxDestination"));
    ASSERT_NE(destination, nullptr);
    const qelan::ItemList marker { qelan::Item(7, 0, L"marker") };
    int reached = 0;
    for (int value : destination->GetSupportedValues()) {
        m_model->UpdateSettingValue(L"docBoxDestination", value);
        if (destination->GetValue() != value)
            continue;
        ++reached;
        const MorvuiTilePresenter tiles(*m_model);
        for (const auto& [enabled, afterChange] : { std::pair { true, true }, { false, false }, { true, false } }) {
            SCOPED_TRACE(testing::Message() << value << " " << enabled << " " << afterChange);
            box->SetValue(marker);
            secondBox->SetValue(marker);
            presenter->UpdateTile(L"docBoxDestination", enabled, afterChange);
            // A container tile reads as enabled whatever its widgets; they follow the call.
            EXPECT_TRUE(tile->IsEnabled());
            for (qelan::IWidget* widget : tile->GetWidgets())
                EXPECT_EQ(widget->IsEnabled(), enabled);
            const qelan::ItemList shown = tile->GetStaticContent()->GetValue();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.front().text, tiles.GetTileTitle(L"docBoxDestination", false));
            EXPECT_EQ(
                shown.front().values, std::vector<std::uint16_t> { tiles.GetTileIcon(L"docBoxDestination", false) });
            const qelan::ItemList items = box->GetValue();
            if (!afterChange) {
                ASSERT_EQ(items.size(), 1u);
                EXPECT_EQ(items.front().text, L"marker");
                EXPECT_EQ(secondBox->GetValue().front().text, L"marker");
                continue;
            }
            const std::vector<qelan::Item> expected = BuildDestinationItems(*m_model);
            ASSERT_EQ(items.size(), expected.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                EXPECT_EQ(items[i].id, expected[i].id);
                EXPECT_EQ(items[i].selected, expected[i].selected);
            }
            const qelan::ItemList second = secondBox->GetValue();
            const std::vector<qelan::Item> secondExpected = BuildSecondDestinationItems(*m_model);
            ASSERT_FALSE(secondExpected.empty());
            ASSERT_EQ(second.size(), secondExpected.size());
            for (std::size_t i = 0; i < second.size(); ++i) {
                EXPECT_EQ(second[i].id, secondExpected[i].id);
                EXPECT_EQ(second[i].selected, secondExpected[i].selected);
            }
        }
    }
    EXPECT_GE(reached, 2);
}

// A numeric tile shows the setting's value.
TEST_F(PresenterTest, NumericTileShowsTheEffectiveValue)
{
    auto presenter = MakePresenter();
    MorvuiTile* copies = presenter->FindTile(L"copies");
    ASSERT_NE(copies, nullptr);
    ASSERT_TRUE(copies->IsNumericTile());
    std::vector<int> shown;
    ASSERT_TRUE(RunDialogUntil(*presenter, [&] {
        for (int value : { 4, 9 }) {
            copies->GetSpinner()->SetValue(1);
            m_model->UpdateSettingValue(L"copies", value);
            presenter->UpdateTile(L"copies", true, true);
            shown.push_back(copies->GetSpinner()->GetValue());
        }
        return true;
    }));
    EXPECT_EQ(shown, (std::vector<int> { 4, 9 }));
}

// ---- presets and small operations ----

TEST_F(PresenterTest, PresetOperationsNeedThePresetPresenter)
{
    auto presenter = MakePresenter(0, false);
    m_log.Clear();
    EXPECT_FALSE(presenter->ApplyPreset(L"jobPreset", 4));
    EXPECT_TRUE(m_log.Has(L"Cannot retrieve preset presenter"));
    EXPECT_FALSE(presenter->UpdateCustomPreset(L"jobPreset", L"Mine"));
}

TEST_F(PresenterTest, ApplyPresetAppliesTheEntryOfTheId)
{
    auto presenter = MakePresenter();
    PresetPresenter* layout = presenter->FindSubPresenter(L"layoutPreset");
    ASSERT_NE(layout, nullptr);
    PresetModel* model = layout->GetPresetModel();
    const std::vector<int> entries = layout->GetEntries();
    bool applied = false;
    for (int entry : entries) {
        if (layout->IsCustomEntry(entry) || layout->IsDynamicEntry(entry) || !layout->IsEntryValid(entry))
            continue;
        const int value = layout->GetEntryValue(entry);
        if (value == model->GetCurrentValue())
            continue;
        EXPECT_TRUE(presenter->ApplyPreset(L"layoutPreset", entry));
        EXPECT_EQ(model->GetCurrentValue(), value);
        applied = true;
        break;
    }
    EXPECT_TRUE(applied);
    // An id that names no entry applies nothing.
    EXPECT_FALSE(presenter->ApplyPreset(L"layoutPreset", 99999));
}

// Cancels the window open when the timer fires.
void CancelActiveWindow(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::KillTimer(nullptr, id);
    if (plat::HWND open = plat::GetActiveWindow(); open && plat::IsWindowVisible(open))
        plat::PostMessageW(open, plat::WM_COMMAND, plat::IDCANCEL, 0);
}

TEST_F(PresenterTest, PasswordPrintIsCheckedOnlyForPasswordPrinting)
{
    auto presenter = MakePresenter();
    auto* destination = dynamic_cast<DiscreteSettingStrategy*>(Strategy(L"docBoxDestination"));
    ASSERT_NE(destination, nullptr);
    for (int value : destination->GetSupportedValues()) {
        m_model->UpdateSettingValue(L"docBoxDestination", value);
        // Without a stored password the password window asks; cancelled, nothing is confirmed.
        const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, CancelActiveWindow);
        plat::ui::AdvanceClock(10);
        EXPECT_EQ(presenter->CheckPasswordPrint(nullptr), destination->GetValue() == 3 ? 2 : 1) << value;
        plat::KillTimer(nullptr, timer);
    }
    // A digest stored already: no window asks again.
    vexa::IUserConfig* user = m_model->GetSettings()->GetUserConfig();
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->GetPasswordDigest().empty());
    user->SetPasswordDigest(std::wstring(128, L'a'));
    m_model->UpdateSettingValue(L"docBoxDestination", 3);
    if (destination->GetValue() == 3) {
        EXPECT_EQ(presenter->CheckPasswordPrint(nullptr), 1);
    }
    user->SetPasswordDigest(L"");
}

// ---- the status-update thread ----

// The thread's command reaches the dialog through the cross-thread send while the dialog runs;
// the dialog's own "startUpdateThread" starts it.
TEST_F(PresenterTest, StatusUpdateReachesTheRunningDialog)
{
    auto presenter = MakePresenter();
    ASSERT_FALSE(m_dialog->IsAccountingComplete());
    // Without accounting information the status reads complete.
    EXPECT_TRUE(RunDialogUntil(*presenter, [&] { return m_dialog->IsAccountingComplete(); }));
    EXPECT_TRUE(m_dialog->IsAccountingComplete());
}

// Stopping the thread on the dialog's thread while the dialog's window still receives: a send
// that passed the stop test is served, so the stop never waits forever; and a presenter closed
// right after the start lets its thread end without reaching a destroyed dialog.
TEST_F(PresenterTest, StoppingTheStatusUpdateServesOrSkipsItsSend)
{
    for (int round = 0; round < 5; ++round) {
        auto presenter = MakePresenter();
        EXPECT_TRUE(RunDialogUntil(*presenter, [&] {
            for (int start = 0; start < 10; ++start) {
                presenter->OnCommand("startUpdateThread");
                presenter->StopStatusUpdate();
            }
            // A second start joins the first thread itself.
            presenter->OnCommand("startUpdateThread");
            presenter->OnCommand("startUpdateThread");
            return true;
        }));
        presenter.reset();
        m_dialog = std::make_unique<MorvuiDialog>(L"Preferences", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false,
            false, nullptr, nullptr, 17);
    }
}

// The connect option the dialog's rules ask the presenter for is the printer configuration's
// second one, waiting for the accounting download: on a printer with a folder, while the folding
// tile shows no folding, the delivery rule moves a delivery of 1 to 0 with the option set and
// leaves it without.
class ConnectOptionPresenterTest : public PresenterTest, public ::testing::WithParamInterface<bool> {
protected:
    // The stand-in's printer "foldertop": a folder with two fold programs and a top tray.
    static void SetUpTestSuite()
    {
        s_fixtures = std::filesystem::temp_directory_path() / ("qel-presenter-fixtures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_fixtures);
        std::ofstream(s_fixtures / "foldertop.printer")
            << "finishing=0,0,0,0,1,1\nfoldProgram=DIN fold\n"
               "foldProgram=AFNOR fold\n"
               "media=plain|plain-90|Plain paper 90 g|54|1|1|A0|A0 roll|91440|0||\n"
               "feeder=1,1,1,1,0,1,plain\n";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", s_fixtures.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
        std::filesystem::remove_all(s_fixtures);
    }
    static inline std::filesystem::path s_fixtures;

    ConnectOptionPresenterTest() : PresenterTest(L"QW7000", L"foldertop")
    {
        m_model.reset();
        m_printer.RecreateConfig(GetParam(), GetParam());
        m_settings = m_printer.NewSettings();
        m_model = std::make_unique<PrintSettingsModel>(m_printer.Config(), m_settings);
    }
};

TEST_P(ConnectOptionPresenterTest, DeliveryRuleFollowsTheSecondConnectOption)
{
    ASSERT_EQ(m_printer.Config()->GetConnectOption2(), GetParam());
    auto presenter = MakePresenter();
    auto* delivery = dynamic_cast<DiscreteSettingStrategy*>(Strategy(L"outputDelivery"));
    ASSERT_NE(delivery, nullptr);
    const std::vector<int> supported = delivery->GetSupportedValues();
    ASSERT_NE(std::find(supported.begin(), supported.end(), 0), supported.end());
    ASSERT_NE(std::find(supported.begin(), supported.end(), 1), supported.end());
    MorvuiTile* folding = presenter->FindTile(L"folding");
    ASSERT_NE(folding, nullptr);
    const ResourceManager* texts = ResourceManager::GetInstance(m_model->GetLanguage());
    ASSERT_NE(texts, nullptr);
    const std::wstring noFold[] = { texts->Text(L"text.folding.0"), texts->Text(L"text.folding.list.noFold") };
    ASSERT_TRUE(folding->GetText() == noFold[0] || folding->GetText() == noFold[1]) << plat::ToUtf8(folding->GetText());

    delivery->SetValue(1);
    ASSERT_EQ(delivery->GetValue(), 1);
    presenter->VerifyDependencies(L"outputDelivery");
    EXPECT_EQ(delivery->GetValue(), GetParam() ? 0 : 1);
}

// The two connect options the configuration was made with, each its own.
TEST_P(ConnectOptionPresenterTest, TheConnectOptionsAreTheConfigurations)
{
    m_model.reset();
    m_printer.RecreateConfig(GetParam(), !GetParam());
    m_settings = m_printer.NewSettings();
    m_model = std::make_unique<PrintSettingsModel>(m_printer.Config(), m_settings);
    auto presenter = MakePresenter();
    EXPECT_EQ(presenter->GetConnectOption1(), GetParam() ? 1 : 0);
    EXPECT_EQ(presenter->GetConnectOption2(), GetParam() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(WaitForAccounting, ConnectOptionPresenterTest, ::testing::Bool());

// A printer that reports a custom medium on a roll whose width the printer names by a media-size
// text ("custom_duvak_500mm", the B2 text), and a folder with one fold program.
class ReportedMediaPresenterTest : public PresenterTest {
protected:
    static void SetUpTestSuite()
    {
        s_fixtures = std::filesystem::temp_directory_path() / ("qel-presenter-media-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_fixtures);
        std::ofstream(s_fixtures / "reportedmedia.printer")
            << "finishing=0,0,0,0,1,1\nfoldProgram=DIN fold\n"
               "media=custom|custom-media-type-duvak-00000000-0000-0000-0000-000000000044|Plain paper (custom)|54|4097|"
               "47|custom_duvak_500mm|500 mm|50000|0||\n"
               "feeder=1,1,1,0,0,1,custom\ncatalog=custom\n";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", s_fixtures.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
        std::filesystem::remove_all(s_fixtures);
    }
    static inline std::filesystem::path s_fixtures;

    ReportedMediaPresenterTest() : PresenterTest(L"QW7000", L"reportedmedia") { }

    // The printer's first custom entry of a setting and the value that stands for it.
    std::pair<int, DynamicValue> FirstEntry(const wchar_t* name)
    {
        auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(Strategy(name));
        EXPECT_NE(strategy, nullptr);
        if (!strategy)
            return {};
        const std::vector<DynamicValue> entries = strategy->GetDynamicValues();
        EXPECT_FALSE(entries.empty()) << plat::ToUtf8(name);
        int value = -1;
        for (int v : strategy->GetSupportedValues())
            if (value == -1 && strategy->IsDynamicValue(v, true))
                value = v;
        EXPECT_NE(value, -1) << plat::ToUtf8(name);
        return { value, entries.empty() ? DynamicValue {} : entries.front() };
    }
};

// The custom entry that goes with a change reaches the model for a setting its preset follows,
// and is dropped for one outside presets (here: a presenter without preset presenters).
TEST_F(ReportedMediaPresenterTest, CompanionsGoWithPresetBoundSettingsOnly)
{
    for (bool presets : { true, false }) {
        SCOPED_TRACE(presets);
        m_model.reset();
        m_settings = m_printer.NewSettings();
        m_model = std::make_unique<PrintSettingsModel>(m_printer.Config(), m_settings);
        auto presenter = MakePresenter(0, presets);
        const auto [custom, entry] = FirstEntry(L"mediaType");
        ASSERT_NE(entry.id, 0);
        SettingStrategy* type = Strategy(L"mediaType");
        ASSERT_NE(type->GetComputedDynamicValue(), entry);
        ASSERT_EQ(presenter->FindSubPresenter(type->GetPresetGroup()) != nullptr, presets);
        presenter->HandleSettingChange(L"mediaType", custom, nullptr, entry.id, entry.name.c_str(), 0, nullptr);
        EXPECT_TRUE(m_log.Has(L"Handling setting (mediaType)"));
        EXPECT_EQ(type->GetComputedDynamicValue() == entry, presets) << plat::ToUtf8(entry.name);
        if (presets) {
            // The dynamic value of a preset-bound setting is written again, also when it is the
            // requested value already.
            ASSERT_EQ(type->GetRequestedValue(), custom);
            m_log.Clear();
            presenter->HandleSettingChange(L"mediaType", custom, nullptr, entry.id, entry.name.c_str(), 0, nullptr);
            EXPECT_TRUE(m_log.Has(L"Handling setting (mediaType)"));
        }
        presenter.reset();
        m_dialog = std::make_unique<MorvuiDialog>(
            L"Preferences", L"QW7000", L"", 0, &m_ok, nullptr, &m_cancel, false, false, nullptr, nullptr, 17);
    }
}

// A custom size the printer names by a media-size text: its tile shows that text, not the key.
TEST_F(ReportedMediaPresenterTest, MediaSizeTileShowsTheTextOfAKeyName)
{
    auto presenter = MakePresenter();
    const auto [custom, entry] = FirstEntry(L"mediaSize");
    ASSERT_EQ(entry.name, L"text.mediaSize.B2");
    presenter->HandleSettingChange(L"mediaSize", custom, nullptr, entry.id, entry.name.c_str(), 0, nullptr);
    ResourceManager* texts = ResourceManager::GetInstance(m_model->GetLanguage());
    ASSERT_EQ(MorvuiTilePresenter(*m_model).GetValueText(L"mediaSize", texts), entry.name);
    const std::wstring shown = texts->Text(L"text.mediaSize.B2");
    ASSERT_FALSE(shown.empty());
    MorvuiTile* tile = presenter->FindTile(L"mediaSize");
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->IsDiscreteTile());
    presenter->UpdateTile(L"mediaSize", true, false);
    EXPECT_EQ(tile->GetText(), shown);
}

// The finishing preset's refresh also shows the folding tile: the composed title (asked as the
// soft-proof window asks) with the value icon.
TEST_F(ReportedMediaPresenterTest, FinishingPresetRefreshShowsTheFoldingTile)
{
    auto presenter = MakePresenter();
    MorvuiTile* folding = presenter->FindTile(L"folding");
    ASSERT_NE(folding, nullptr);
    ASSERT_TRUE(folding->IsDiscreteTile() || folding->IsComposedToggleTile());
    const std::wstring title = MorvuiTilePresenter(*m_model).GetTileTitle(L"folding", true);
    ASSERT_FALSE(title.empty());
    folding->SetToggleValue(L"stale", 0, 0);
    presenter->presetRefreshes.clear();
    presenter->RefreshFinishingPreset();
    EXPECT_EQ(folding->GetText(), title);
    // With the value's own icon, not the composed one.
    const unsigned short icon
        = MorvuiTilePresenter(*m_model).GetValueIcon(L"folding", ResourceManager::GetInstance(m_model->GetLanguage()));
    ASSERT_NE(folding->GetToggle(), nullptr);
    const qelan::ItemList shown = folding->GetToggle()->GetValue();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().values, std::vector<std::uint16_t> { icon });
    EXPECT_EQ(presenter->presetRefreshes,
        presenter->FindSubPresenter(L"finishingPreset") ? std::vector<std::wstring> { L"finishingPreset" }
                                                        : std::vector<std::wstring> {});
}

// The stamping rules read the user-configuration flag: a user who may change the printer's stamp
// behaviour (one who may write its shared data) keeps the stamping tile whatever that behaviour;
// any other user has it only as the behaviour allows (any but NONE offers it, OPTIONAL enables
// it). The cases without the right run in the child process that the templates' suite starts
// without the administrator right (its filter takes every "WithoutRight" suite).
struct StampingCase {
    int behavior;
    bool availableWithRight, enabledWithRight;
    bool availableWithoutRight, enabledWithoutRight;
};

class StampingFlag : public PresenterTest, public ::testing::WithParamInterface<StampingCase> {
protected:
    void Check(bool withRight)
    {
        const StampingCase& c = GetParam();
        SettingStrategy* behavior = Strategy(L"stampBehavior");
        ASSERT_NE(behavior, nullptr);
        behavior->SetValue(c.behavior);
        ASSERT_EQ(behavior->GetValue(), c.behavior);
        auto presenter = MakePresenter();
        EXPECT_EQ(presenter->GetUserConfigValue(), withRight);
        const bool available = withRight ? c.availableWithRight : c.availableWithoutRight;
        EXPECT_EQ(presenter->IsStampingAvailable(), available);
        MorvuiTile* tile = presenter->FindTile(L"stamping");
        ASSERT_EQ(tile != nullptr, available);
        if (!tile) {
            return;
        }
        presenter->UpdateStampingTile();
        EXPECT_EQ(tile->IsEnabled(), withRight ? c.enabledWithRight : c.enabledWithoutRight);
    }
};

class StampingFlagWithoutRight : public StampingFlag { };

TEST_P(StampingFlag, TheUsersRightKeepsTheStampingTile)
{
    if (std::getenv("QEL_TEMPLATES_CHILD"))
        GTEST_SKIP() << "runs in the parent process";
    Check(true);
}

TEST_P(StampingFlagWithoutRight, TheBehaviourDecides)
{
    if (!std::getenv("QEL_TEMPLATES_CHILD"))
        GTEST_SKIP() << "runs in the child process";
    Check(false);
}

constexpr StampingCase kStampingCases[] = {
    { 0, true, true, false, false },
    { 1, true, true, true, false },
    { 2, true, true, true, true },
};
INSTANTIATE_TEST_SUITE_P(Behaviours, StampingFlag, ::testing::ValuesIn(kStampingCases));
INSTANTIATE_TEST_SUITE_P(Behaviours, StampingFlagWithoutRight, ::testing::ValuesIn(kStampingCases));

// A printer whose resolution reports its special value: the presenter listens to the observer of
// state 1 and refreshes the quality tile when it calls.
class ResolutionPresenterTest : public PresenterTest {
protected:
    ResolutionPresenterTest() : PresenterTest(L"TC76") {}
};

TEST_F(ResolutionPresenterTest, QualityObserverRefreshesTheQualityTile)
{
    ASSERT_TRUE(m_model->IsResolutionUndefined());
    vexa::ISettingChangeNotifier* quality = nullptr;
    for (vexa::ISettingChangeNotifier* notifier : m_model->GetSettingChangeNotifiers())
        if (notifier->getState() == 1)
            quality = notifier;
    ASSERT_NE(quality, nullptr);
    auto presenter = MakePresenter();
    presenter->updates.clear();
    quality->notifyAll();
    EXPECT_EQ(presenter->updates, (std::vector<TileUpdate> { { L"quality", true, true } }));
}


// ---- every text and icon the windows ask for ----

// The language indices of the shipped language documents.
constexpr int kLanguages[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19 };

class ShippedPrinterTexts : public ::testing::TestWithParam<std::wstring> {};

// Every list window of a discrete setting and every preset card and list of each shipped
// printer, in every language: no text shown is blank (a key the language document lacks gives
// the empty text), and every value and preset listed has an image of its own (200 is the
// fall-back).
TEST_P(ShippedPrinterTexts, NoTextTheWindowsShowIsBlank)
{
    plat::ui::UseVirtualClock(1000);
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    ui_test::DataModelPrinter printer(GetParam());
    plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
    EmptyCallback ok, cancel;
    constexpr std::uint16_t kFallbackIcon = 200;
    std::set<std::string> missingIcons;
    for (int language : kLanguages) {
        SCOPED_TRACE("language " + std::to_string(language));
        printer.Config()->GetUserConfig()->SetLanguage(language);
        vexa::IPrintSettings* settings = printer.NewSettings();
        auto model = std::make_unique<PrintSettingsModel>(printer.Config(), settings);
        ASSERT_EQ(model->GetLanguage(), language);
        auto dialog = std::make_unique<MorvuiDialog>(L"Preferences",
            EnumerationText(L"PRINTER_MODEL_ENUM", printer.Config()->GetPrinterModel()), L"", 0, &ok, nullptr, &cancel,
            false, false, nullptr, nullptr, language);
        std::set<std::string> blank;
        auto shown = [&](const std::wstring& text, const std::wstring& where) {
            if (text.empty())
                blank.insert(plat::ToUtf8(where));
        };
        {
            TestPresenter presenter(model.get(), dialog.get(), 0, true);
            ResourceManager& resources = *ResourceManager::GetInstance(language);
            auto listed = [&](const DiscreteChoices& choices, const std::wstring& list) {
                for (const auto& choice : choices) {
                    shown(choice->item->text, list + L" " + std::to_wstring(choice->value));
                    for (std::uint16_t icon : choice->item->values)
                        if (icon == kFallbackIcon)
                            missingIcons.insert(plat::ToUtf8(list) + " " + std::to_string(choice->value));
                }
            };
            // The list window of each discrete tile.
            for (const auto& [name, tile] : presenter.GetTiles()) {
                if (!tile->IsDiscreteTile() || !dynamic_cast<DiscreteSettingStrategy*>(model->GetStrategy(name)))
                    continue;
                shown(ListHeaderText(resources, name, true), name + L" header");
                listed(BuildDiscreteSettingChoices(*model, resources, name), name);
                if (name == L"mediaSource")
                    listed(BuildMediaSourceChoices(*model, resources,
                               [&](int v) { return MorvuiTilePresenter(*model).GetMediaSourceText(&resources, v); }),
                        name);
            }
            for (const wchar_t* family :
                { L"jobPreset", L"mediaPreset", L"layoutPreset", L"imagePreset", L"finishingPreset" }) {
                PresetPresenter* preset = presenter.FindSubPresenter(family);
                if (!preset)
                    continue;
                shown(preset->GetTitle(), family + std::wstring(L" title"));
                shown(preset->GetCardCaption(), family + std::wstring(L" caption"));
                for (int entry : preset->GetEntries()) {
                    shown(preset->GetEntryCaption(entry), family + std::wstring(L" ") + std::to_wstring(entry));
                    if (preset->GetEntryIcon(entry) == kFallbackIcon)
                        missingIcons.insert(plat::ToUtf8(family) + " " + std::to_string(preset->GetEntryValue(entry)));
                }
            }
        }
        std::string list;
        for (const std::string& where : blank)
            list += " [" + where + "]";
        EXPECT_TRUE(blank.empty()) << blank.size() << " blank texts:" << list;
        dialog.reset();
        model.reset();
        ResourceManager::DestroyInstance();
    }
    std::string list;
    for (const std::string& entry : missingIcons)
        list += " [" + entry + "]";
    EXPECT_TRUE(missingIcons.empty()) << "listed values without an image of their own:" << list;
    qelan::CGraphicalResourceManager::Release();
    plat::ui::PumpUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Models, ShippedPrinterTexts,
    ::testing::ValuesIn(ui_test::DataModelPrinter::ShippedModels()),
    [](const auto& info) { return plat::ToUtf8(info.param); });

} // namespace

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
