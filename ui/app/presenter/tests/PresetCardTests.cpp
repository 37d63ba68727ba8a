// The preset cards and the preset list on the driver's main dialog, built by the presenter core
// over a shipped printer, drawn headless and driven by clicks and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PresetUiFixture.h"
#include "SampleDialog.h"
#include "GoldenPicture.h"
#include "ToolkitTestSupport.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/controls/ListControls.h"
#include "plat/Text.h"
#include "plat/test/Background.h"
#include "presenter/MorvuiPresenter.h"
#include "uimodel/Strategies.h"
#include "presetui/PresetCard.h"
#include "presetui/PresetList.h"
#include "presetui/PresetPresenter.h"
#include "view/MorvuiTile.h"
#include "view/MorvuiDialog.h"
#include "toolkit/windows/MainDialog.h"

namespace {

using preset_test::kEnglish;
using preset_test::LogLines;
using preset_test::PresetUi;

// In the order of the driver dialog's card places 0 to 4.
const wchar_t* const kFamilies[]
    = { L"mediaPreset", L"layoutPreset", L"imagePreset", L"finishingPreset", L"jobPreset" };

// The main presenter as the driver dialog's: a chosen entry is applied and its card refreshed;
// a click on a card opens its list.
class CardPresenter final : public MorvuiPresenter {
public:
    CardPresenter(Model* model, MorvuiDialog* dialog) : MorvuiPresenter(model, dialog, 0)
    {
        CreateSubPresenters();
        BuildMainView(model, dialog, this);
        for (short kind = 0; kind < 5; ++kind)
            CreatePresetCard(kFamilies[kind], kind, true); // picture areas, as the driver's
    }
    ~CardPresenter() override { DeleteSubPresenters(); }
    int Run() override { return 0; }
    void SelectPreset(const std::wstring& family, int entryId, Anchor) override
    {
        PresetPresenter* presets = FindSubPresenter(family);
        if (presets->IsDynamicEntry(entryId))
            GetModel()->UpdateDynamicPreset(
                family, presets->GetEntryComputedValues(entryId), presets->GetEntryDynamicValues(entryId), true);
        else
            GetModel()->UpdatePredefinedPreset(
                family, presets->GetEntryValue(entryId), presets->GetEntryCustomName(entryId), true);
        RefreshPresetTile(family);
        applied.push_back(entryId);
    }
    void OpenPresetCard(const std::wstring& family, const qelan::ActionEvent* event) override
    {
        ++opened;
        ShowPresetList(family, FindSubPresenter(family)->GetEntries(), event);
    }
    void OnChangesApplied() override { }
    void HandleSettingChange(const std::wstring& name, int value, Anchor, int companionId, const wchar_t* companionText,
        int, const wchar_t*) override
    {
        changes.push_back({ name, value, companionId, companionText ? companionText : L"" });
    }
    // Puts a presenter of the test's own in place of the family's.
    void Replace(const std::wstring& family, PresetPresenter* presets) { m_subPresenters[family].reset(presets); }

    struct Change {
        std::wstring name;
        int value;
        int companionId;
        std::wstring companionText;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;

    std::vector<int> applied;
    int opened { 0 };
};

class Actions final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override { return 0; }
};

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/presenter/tests/golden/";

// The picture of the window, or of the part `crop` (window coordinates) of it, equals the golden
// NAME.png (written instead under QEL_UPDATE_GOLDENS=1).
void ExpectPicture(plat::HWND window, const std::string& dir, const std::string& name, const plat::RECT* crop = nullptr)
{
    const std::string png = dir + "/" + name + ".png";
    ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(window, png));
    if (crop) {
        const std::string geometry = std::to_string(crop->right - crop->left) + "x"
            + std::to_string(crop->bottom - crop->top) + "+" + std::to_string(crop->left) + "+"
            + std::to_string(crop->top);
        ASSERT_EQ(plat::test::RunShell("convert '" + png + "' -crop " + geometry + " +repage '" + png + "'"), 0);
    }
    uitestkit::ExpectGolden(png, kGoldens + name + ".png");
}

class PresetCards : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        qelan::test::UseScreenDpi(96);
        ui = std::make_unique<PresetUi>(Printer(), false, Host());
        dialog = std::make_unique<MorvuiDialog>(
            L"Presets", L"", L"", 0, &ok, nullptr, &cancel, false, false, &help, nullptr, kEnglish);
        presenter = std::make_unique<CardPresenter>(&ui->model(), dialog.get());
    }
    void TearDown() override
    {
        presenter.reset();
        dialog.reset();
        ui.reset();
        ToolkitTest::TearDown();
    }
    virtual const wchar_t* Printer() const { return L"QW7000"; }
    // The fixture printer of the back-channel stand-in the printer is connected to; none when empty.
    virtual const wchar_t* Host() const { return L""; }
    qelan::MainDialog& Main() { return *dynamic_cast<qelan::MainDialog*>(dialog->GetMainDialog()); }
    int RunDialog(std::function<void()> script)
    {
        return qelan::test::RunModalWith(
            Main(), [this] { return dialog->Show(); }, std::move(script));
    }
    PresetCard& Card(const wchar_t* family) { return *presenter->FindPresetCard(family); }
    // The band of the main dialog that the five cards cover, in window coordinates: the cards
    // alone, whatever the tiles and panes around them show.
    plat::RECT CardBand()
    {
        plat::RECT window {};
        plat::GetWindowRect(Main().m_hWnd, &window);
        plat::RECT band { 1 << 20, 1 << 20, -(1 << 20), -(1 << 20) };
        for (const wchar_t* family : kFamilies) {
            auto* card = dynamic_cast<qelan::PresetCardComponent*>(Card(family).GetComponent());
            plat::RECT r {};
            plat::GetWindowRect(card->GetControl()->m_hWnd, &r);
            band = { std::min(band.left, r.left), std::min(band.top, r.top), std::max(band.right, r.right),
                std::max(band.bottom, r.bottom) };
        }
        return { band.left - window.left, band.top - window.top, band.right - window.left, band.bottom - window.top };
    }
    std::vector<std::uint16_t> CardIcons(const wchar_t* family)
    {
        const qelan::ItemList value = Card(family).GetComponent()->GetValue();
        return value.empty() ? std::vector<std::uint16_t> {} : value.front().values;
    }
    void Click(const wchar_t* family)
    {
        auto* card = dynamic_cast<qelan::PresetCardComponent*>(Card(family).GetComponent());
        ASSERT_NE(card, nullptr);
        plat::RECT r {};
        plat::GetWindowRect(card->GetControl()->m_hWnd, &r);
        const plat::POINT centre { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        plat::ui::MouseMove(centre);
        // A click of its own, not the second of a double click.
        plat::ui::AdvanceClock(plat::GetDoubleClickTime() + 1);
        plat::ui::MouseButton(centre, plat::ui::Button::Left, true);
        qelan::test::PumpModal();
        plat::ui::MouseButton(centre, plat::ui::Button::Left, false);
        qelan::test::PumpModal();
    }
    qelan::ListBoxControl* OpenList()
    {
        qelan::DropDownPopup* popup = Main().OpenPopup();
        auto* list = popup ? dynamic_cast<qelan::ListBoxComponent*>(popup->List()) : nullptr;
        return list ? list->List() : nullptr;
    }

    Actions ok, cancel, help;
    std::unique_ptr<PresetUi> ui;
    std::unique_ptr<MorvuiDialog> dialog;
    std::unique_ptr<CardPresenter> presenter;
};

TEST_F(PresetCards, EveryFamilyShowsItsPresenterOnItsCardAndTheCardFollowsAChange)
{
    for (const wchar_t* family : kFamilies) {
        SCOPED_TRACE(plat::ToUtf8(family));
        PresetPresenter* presets = presenter->FindSubPresenter(family);
        ASSERT_NE(presets, nullptr);
        ASSERT_NE(Card(family).GetComponent(), nullptr);
        EXPECT_TRUE(Card(family).IsEnabled());
        EXPECT_EQ(Card(family).GetCaption(), presets->GetCardCaption());
        EXPECT_FALSE(Card(family).GetCaption().empty());
        EXPECT_EQ(CardIcons(family), presets->GetCardIcons());
    }
    RunDialog([&] {
        qelan::test::PumpModal();
        const plat::RECT band = CardBand();
        ExpectPicture(Main().m_hWnd, m_root.tmp().string(), "preset_cards_96", &band);

        // Collation changed by hand: the job card shows the custom combination.
        Model& model = ui->model();
        model.UpdatePredefinedPreset(L"jobPreset", 0, L"", true); // SORT_BY_SET
        const int collate = model.GetStrategy(L"collate")->GetComputedValue();
        model.UpdateSettingValue(L"collate", collate ? 0 : 1);
        model.UpdateSettingValue(L"reverseOrder", 1);
        presenter->SyncPresetModel(L"jobPreset", false, false);
        presenter->RefreshPresetTile(L"jobPreset");
        qelan::test::PumpModal();
        PresetPresenter* job = presenter->FindSubPresenter(L"jobPreset");
        EXPECT_EQ(Card(L"jobPreset").GetCaption(), PresetUi::Text(L"text.jobPreset.CUSTOM"));
        EXPECT_EQ(CardIcons(L"jobPreset"), job->GetCardIcons());
        EXPECT_TRUE(job->CanSaveCustomPreset());
        ExpectPicture(Main().m_hWnd, m_root.tmp().string(), "preset_cards_changed_96", &band);
    });
}

TEST_F(PresetCards, ACardOpensItsListAndTheChosenLineIsApplied)
{
    PresetPresenter* job = presenter->FindSubPresenter(L"jobPreset");
    ASSERT_TRUE(ui->model().SaveCustomPreset(L"jobPreset", L"Plans"));
    ui->model().UpdatePredefinedPreset(L"jobPreset", 0, L"", true); // SORT_BY_SET
    RunDialog([&] {
        qelan::test::PumpModal();
        Click(L"jobPreset");
        EXPECT_EQ(presenter->opened, 1);
        qelan::ListBoxControl* list = OpenList();
        ASSERT_NE(list, nullptr);
        const std::vector<int> entries = job->GetEntries();
        ASSERT_EQ(list->GetCount(), static_cast<int>(entries.size()));
        // One line is selected, though the data model still names the custom preset.
        EXPECT_EQ(list->GetCurSel(), 0);
        EXPECT_EQ(std::wstring(ui->model().FindPredefinedPreset(L"jobPreset")->GetCustomPresetName()), L"Plans");
        for (int id : entries)
            EXPECT_EQ(job->IsEntrySelected(id), id == entries[0]) << id;
        ExpectPicture(Main().OpenPopup()->m_hWnd, m_root.tmp().string(), "job_preset_list_96");

        // The line after the selected one (SORT_BY_SET is the first).
        plat::ui::PressKey(plat::VK_DOWN);
        plat::ui::PressKey(plat::VK_RETURN);
        qelan::test::PumpModal();
        EXPECT_EQ(Main().OpenPopup(), nullptr) << "the list closes";
        ASSERT_EQ(presenter->applied, std::vector<int> { entries[1] });
        EXPECT_EQ(Card(L"jobPreset").GetCaption(), job->GetEntryCaption(entries[1]));
        EXPECT_EQ(ui->model().FindPredefinedPreset(L"jobPreset")->GetCurrentValue(), job->GetEntryValue(entries[1]));

        // The custom preset, the last line, chosen by a click.
        Click(L"jobPreset");
        list = OpenList();
        ASSERT_NE(list, nullptr);
        plat::RECT row {};
        list->SendMessage(plat::LB_GETITEMRECT, static_cast<plat::WPARAM>(list->GetCount() - 1),
            reinterpret_cast<plat::LPARAM>(&row));
        plat::POINT p { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
        plat::ClientToScreen(list->m_hWnd, &p);
        plat::ui::MouseMove(p);
        plat::ui::Click(p);
        qelan::test::PumpModal();
        EXPECT_EQ(Card(L"jobPreset").GetCaption(), L"Plans");
        EXPECT_TRUE(job->IsEntrySelected(job->GetEntries().back()));
    });
    ui->model().DeleteCustomPreset(L"jobPreset", L"Plans");
}

TEST_F(PresetCards, SavingFromTheCardAndDeletingFromTheList)
{
    PresetPresenter* job = presenter->FindSubPresenter(L"jobPreset");
    SavePresetCallback save(L"jobPreset", presenter.get());
    struct Row {
        int reason;
        const wchar_t* name;
        int answer;
    };
    // Only reason 3 saves; a name of blanks is refused; a leading blank is kept.
    const Row rows[] = { { 1, L"Plans", 2 }, { 3, L"", 1 }, { 3, L"   ", 1 }, { 3, L" a", 0 } };
    for (const Row& row : rows) {
        qelan::ChangeEvent<std::wstring> event { L"", row.name, row.reason };
        EXPECT_EQ(save.Execute(nullptr, &event), row.answer) << row.reason << " '" << plat::ToUtf8(row.name) << "'";
    }
    std::vector<std::wstring> custom;
    for (int id : job->GetEntries())
        if (job->IsCustomEntry(id))
            custom.push_back(job->GetEntryCaption(id));
    EXPECT_EQ(custom, std::vector<std::wstring> { L" a" });

    // The list's delete callback finds the line by its item and deletes that preset.
    const std::vector<int> entryIds = job->GetEntries();
    PresetList list(L"jobPreset", entryIds, presenter.get(), nullptr, nullptr, 9000);
    ASSERT_EQ(list.GetEntries().size(), entryIds.size());
    for (std::size_t i = 0; i < list.GetEntries().size(); ++i) {
        // Each line a choice: its item, the entry id as value, no override and no texts.
        const ChoiceEntry& line = *list.GetEntries()[i];
        EXPECT_EQ(line.item->id, 9000 + static_cast<int>(i));
        EXPECT_EQ(line.value, entryIds[i]);
        EXPECT_EQ(line.overrideValue, -1);
        EXPECT_TRUE(line.texts.empty());
    }
    const ChoiceEntry& last = *list.GetEntries().back();
    EXPECT_TRUE(last.item->action) << "a custom line offers deleting";
    qelan::ChangeEvent<qelan::Item> remove { {}, *last.item, 0 };
    EXPECT_EQ(list.GetDeleteCallback()->Execute(nullptr, &remove), 0);
    for (int id : job->GetEntries())
        EXPECT_FALSE(job->IsCustomEntry(id));
    // Gone: the same line a second time is refused.
    EXPECT_EQ(list.GetDeleteCallback()->Execute(nullptr, &remove), 2);
    // An empty choice applies nothing.
    qelan::ChangeEvent<qelan::ItemList> none { {}, {}, 0 };
    EXPECT_EQ(list.GetSelectCallback()->Execute(nullptr, &none), 0);
    EXPECT_TRUE(presenter->applied.empty());
}

// A card the presenter disables and refreshes shows the not-applicable text without pictures in
// the disabled look, though its preset could be saved.
TEST_F(PresetCards, ARefreshedDisabledCardKeepsItsDisabledLook)
{
    RunDialog([&] {
        qelan::test::PumpModal();
        PresetCard& image = Card(L"imagePreset");
        ASSERT_TRUE(presenter->FindSubPresenter(L"imagePreset")->CanSaveCustomPreset());
        auto* component = dynamic_cast<qelan::PresetCardComponent*>(image.GetComponent());
        ASSERT_NE(component, nullptr);
        ASSERT_NE(component->GetControl(), nullptr);
        image.SetEnabled(false);
        presenter->RefreshPresetTile(L"imagePreset");
        qelan::test::PumpModal();
        EXPECT_EQ(component->GetControl()->GetDrawState(), 4);
        EXPECT_EQ(image.GetCaption(), presenter->GetNotApplicableText());
        EXPECT_TRUE(CardIcons(L"imagePreset").empty());
        const plat::RECT band = CardBand();
        ExpectPicture(Main().m_hWnd, m_root.tmp().string(), "preset_cards_disabled_96", &band);
    });
}

TEST_F(PresetCards, ADisabledCardShowsNotApplicableAndACardWithoutIdHasNoWidget)
{
    RunDialog([&] {
        qelan::test::PumpModal();
        PresetCard disabled(L"imagePreset", presenter.get(), dialog.get(), 7, 3, false, false);
        ASSERT_NE(disabled.GetComponent(), nullptr);
        EXPECT_EQ(disabled.GetCaption(), presenter->GetNotApplicableText());
        EXPECT_FALSE(disabled.GetCaption().empty());
        EXPECT_TRUE(disabled.GetComponent()->GetValue().front().values.empty());

        LogLines log;
        PresetCard none(L"imagePreset", presenter.get(), dialog.get(), 0, 3, false, true);
        EXPECT_EQ(none.GetComponent(), nullptr);
        none.Update(L"x", { 1 }, true);
        EXPECT_EQ(none.GetCaption(), L"");
        EXPECT_EQ(log.Count(L"PresetCard|<MORVUI> Preset card creation failed"), 1);
    });
}

// A media presenter whose first entry is a medium the printer names.
class NamedMedia final : public PresetPresenter {
public:
    explicit NamedMedia(PresetModel* presets) : PresetPresenter(L"mediaPreset", presets, kEnglish) { }
    bool GetEntryMediaType(int id, int& value, std::wstring& name) override
    {
        return Named(id, 1, L"Glossy", value, name);
    }
    bool GetEntryMediaSize(int id, int& value, std::wstring& name) override
    {
        return Named(id, 3, L"Banner", value, name);
    }

private:
    static bool Named(int id, int dynamicId, const wchar_t* text, int& value, std::wstring& name)
    {
        if (id != 0)
            return false;
        value = dynamicId;
        name = text;
        return true;
    }
};

// A printer that reports custom media by their base type (TC52, with the printer deciding the
// resolution).
class PresetCardsOnABaseTypePrinter : public PresetCards {
protected:
    const wchar_t* Printer() const override { return L"TC52"; }
};

// Chooses the line of the named medium, after another line, and gives the log lines.
void ChooseNamedMedium(CardPresenter& presenter, Model& model, int& warnings)
{
    presenter.Replace(L"mediaPreset", new NamedMedia(model.FindPredefinedPreset(L"mediaPreset")));
    // Two lines, whatever the printer lists (TC52 offers no predefined media preset).
    PresetList list(L"mediaPreset", { 0, 1 }, &presenter, nullptr, nullptr, 9000);
    ASSERT_EQ(list.GetEntries().size(), 2u);
    LogLines log;
    // Another line: nothing named.
    qelan::ChangeEvent<qelan::ItemList> other { {}, { *list.GetEntries()[1]->item }, 0 };
    EXPECT_EQ(list.GetSelectCallback()->Execute(nullptr, &other), 0);
    EXPECT_TRUE(presenter.changes.empty());
    // The named medium: type CUSTOM (1) and size CUSTOM (2) with the printer's entries.
    qelan::ChangeEvent<qelan::ItemList> named { {}, { *list.GetEntries()[0]->item }, 0 };
    EXPECT_EQ(list.GetSelectCallback()->Execute(nullptr, &named), 0);
    EXPECT_EQ(presenter.changes,
        (std::vector<CardPresenter::Change> { { L"mediaType", 1, 1, L"Glossy" }, { L"mediaSize", 2, 3, L"Banner" } }));
    EXPECT_EQ(presenter.applied, (std::vector<int> { 1, 0 }));
    // The warning as it stands, nothing appended.
    const std::wstring warning
        = L"DiscreteSettingChangeCallback::Execute|<MORVUI> Failed setting proper dynamic media type";
    warnings = 0;
    for (const std::wstring& line : log.Take()) {
        if (line.rfind(warning, 0) != 0)
            continue;
        ++warnings;
        EXPECT_EQ(line, warning);
    }
}

TEST_F(PresetCards, ChoosingANamedMediumSetsItsTypeAndSizeAsCustomWithTheirNames)
{
    // QW7000 reports custom media by name only: no standard type is looked for.
    int warnings = -1;
    ChooseNamedMedium(*presenter, ui->model(), warnings);
    EXPECT_EQ(warnings, 0);
}

TEST_F(PresetCardsOnABaseTypePrinter, ANamedMediumWithoutBaseTypeStaysCustomAndIsLogged)
{
    ASSERT_TRUE(ui->model().HasResolutionSpecialValue());
    int warnings = -1;
    ChooseNamedMedium(*presenter, ui->model(), warnings);
    EXPECT_EQ(warnings, 1);
}

// The base-type printer connected to a printer that reports two media named "Glossy", the first
// with a base type that is no media type, the second on a standard type, and a film.
class PresetCardsOnAReportingBaseTypePrinter : public PresetCardsOnABaseTypePrinter {
protected:
    static void SetUpTestSuite()
    {
        s_fixtures = std::filesystem::temp_directory_path() / ("qel-card-fixtures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_fixtures);
        std::ofstream(s_fixtures / "glossy.printer") << "media=odd|house-glossy|Glossy|54|0|1|A0|A0 roll|91440|0||\n"
                                                        "media=std|PLAINPAPER_75G|Glossy|54|0|1|A0|A0 roll|91440|0||\n"
                                                        "media=film|POLYESTER_3_5MIL|Film|54|0|1|A0|A0 roll|91440|0||\n"
                                                        "catalog=odd\ncatalog=std\ncatalog=film\n";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", s_fixtures.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
        std::filesystem::remove_all(s_fixtures);
    }
    const wchar_t* Host() const override { return L"glossy"; }
    static inline std::filesystem::path s_fixtures;
};

// A printer that reports its roll of 500 mm by the width's media-size text ("text.mediaSize.B2"):
// the media size tile shows the text, as the driver dialog draws it.
class PresetCardsOnARollNamedBySizeText : public PresetCards {
protected:
    static void SetUpTestSuite()
    {
        s_fixtures = std::filesystem::temp_directory_path() / ("qel-card-rollwidth-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_fixtures);
        std::ofstream(s_fixtures / "rollwidth.printer")
            << "media=custom|custom-media-type-duvak-00000000-0000-0000-0000-000000000044|Plain paper (custom)|54|4097|"
               "47|custom_duvak_500mm|500 mm|50000|0||\n"
               "feeder=1,1,1,0,0,1,custom\ncatalog=custom\n";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", s_fixtures.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
        std::filesystem::remove_all(s_fixtures);
    }
    const wchar_t* Host() const override { return L"rollwidth"; }
    static inline std::filesystem::path s_fixtures;
};

TEST_F(PresetCardsOnARollNamedBySizeText, TheMediaSizeTileShowsTheSizesText)
{
    auto* size = dynamic_cast<DiscreteSettingStrategy*>(ui->model().GetStrategy(L"mediaSize"));
    ASSERT_NE(size, nullptr);
    const std::vector<DynamicValue> entries = size->GetDynamicValues();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries.front().name, L"text.mediaSize.B2");
    ui->model().UpdateSettingValue(L"mediaSize", 2, entries.front(), {});
    ASSERT_EQ(size->GetComputedDynamicValue(), entries.front());
    MorvuiTile* tile = presenter->FindTile(L"mediaSize");
    ASSERT_NE(tile, nullptr);
    auto* toggle = dynamic_cast<qelan::ToggleTileComponent*>(tile->GetToggle());
    ASSERT_NE(toggle, nullptr);
    RunDialog([&] {
        qelan::test::PumpModal();
        // The media size tile is among the tiles that "Show more" brings up.
        dialog->Expand();
        qelan::test::PumpModal();
        presenter->UpdateTile(L"mediaSize", true, false);
        qelan::test::PumpModal();
        plat::RECT window {}, r {};
        plat::GetWindowRect(Main().m_hWnd, &window);
        plat::GetWindowRect(toggle->GetControl()->m_hWnd, &r);
        const plat::RECT crop { r.left - window.left, r.top - window.top, r.right - window.left,
            r.bottom - window.top };
        ExpectPicture(Main().m_hWnd, m_root.tmp().string(), "media_size_tile_b2_96", &crop);
    });
    EXPECT_EQ(tile->GetText(), PresetUi::Text(L"text.mediaSize.B2"));
    EXPECT_FALSE(tile->GetText().empty());
}

TEST_F(PresetCardsOnAReportingBaseTypePrinter, ANamedMediumTakesTheFirstStandardBaseTypeOfThatName)
{
    ASSERT_TRUE(ui->model().HasResolutionSpecialValue());
    auto* types = dynamic_cast<MediaTypeStrategy*>(ui->model().GetStrategy(L"mediaType"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(
        types->GetDynamicValues(), (std::vector<DynamicValue> { { 1, L"Glossy" }, { 2, L"Glossy" }, { 3, L"Film" } }));
    const int plain = EnumerationValue(L"MEDIA_TYPE_ENUM", L"PLAINPAPER_75G");
    ASSERT_GT(plain, 1);

    presenter->Replace(L"mediaPreset", new NamedMedia(ui->model().FindPredefinedPreset(L"mediaPreset")));
    PresetList list(L"mediaPreset", { 0, 1 }, presenter.get(), nullptr, nullptr, 9000);
    LogLines log;
    qelan::ChangeEvent<qelan::ItemList> named { {}, { *list.GetEntries()[0]->item }, 0 };
    EXPECT_EQ(list.GetSelectCallback()->Execute(nullptr, &named), 0);
    EXPECT_EQ(presenter->changes,
        (std::vector<CardPresenter::Change> {
            { L"mediaType", plain, 1, L"Glossy" }, { L"mediaSize", 2, 3, L"Banner" } }));
    EXPECT_EQ(log.Count(L"Failed setting proper dynamic media type"), 0);
}

// The same with the first "Glossy" on the base type CUSTOM itself: that medium's base type is
// taken, though a later medium of the name is on a standard type.
class PresetCardsOnACustomBaseTypePrinter : public PresetCardsOnABaseTypePrinter {
protected:
    static void SetUpTestSuite()
    {
        s_fixtures = std::filesystem::temp_directory_path() / ("qel-card-custom-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_fixtures);
        std::ofstream(s_fixtures / "glossy.printer") << "media=cust|CUSTOM|Glossy|54|0|1|A0|A0 roll|91440|0||\n"
                                                        "media=std|PLAINPAPER_75G|Glossy|54|0|1|A0|A0 roll|91440|0||\n"
                                                        "catalog=cust\ncatalog=std\n";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", s_fixtures.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
        std::filesystem::remove_all(s_fixtures);
    }
    const wchar_t* Host() const override { return L"glossy"; }
    static inline std::filesystem::path s_fixtures;
};

TEST_F(PresetCardsOnACustomBaseTypePrinter, TheFirstMediumOfTheNameDecidesEvenOnTheCustomBaseType)
{
    ASSERT_TRUE(ui->model().HasResolutionSpecialValue());
    auto* types = dynamic_cast<MediaTypeStrategy*>(ui->model().GetStrategy(L"mediaType"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->GetDynamicValues(), (std::vector<DynamicValue> { { 1, L"Glossy" }, { 2, L"Glossy" } }));

    presenter->Replace(L"mediaPreset", new NamedMedia(ui->model().FindPredefinedPreset(L"mediaPreset")));
    PresetList list(L"mediaPreset", { 0, 1 }, presenter.get(), nullptr, nullptr, 9000);
    LogLines log;
    qelan::ChangeEvent<qelan::ItemList> named { {}, { *list.GetEntries()[0]->item }, 0 };
    EXPECT_EQ(list.GetSelectCallback()->Execute(nullptr, &named), 0);
    EXPECT_EQ(presenter->changes,
        (std::vector<CardPresenter::Change> { { L"mediaType", 1, 1, L"Glossy" }, { L"mediaSize", 2, 3, L"Banner" } }));
    EXPECT_EQ(log.Count(L"Failed setting proper dynamic media type"), 1);
}

} // namespace
