// The finishing presets of a printer connected through the back-channel stand-in: the fold
// programs it reports as entries, one of them applied and shown on the card, and the default
// fold template's caption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PresetUiFixture.h"
#include "plat/Text.h"
#include "uimodel/Strategies.h"
#include "uimodel/PresetModel.h"
#include "presetui/FinishingPresetPresenter.h"

namespace {

using preset_test::kEnglish;
using preset_test::PresetUi;

const wchar_t* const kDefaultFoldTemplate = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

// The printer "folder" of the stand-in's fixture printers: a folder with the fold programs
// "DIN fold", "AFNOR fold" and the default fold template. One connected printer serves the
// suite: the data-model library is loaded once from its folder beside the stand-in.
class FinishingPresets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::filesystem::path fixtures
            = std::filesystem::path(QEL_SOURCE_DIR) / "datamodel" / "roots" / "tests" / "printers";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", fixtures.c_str(), 1);
        s_ui = std::make_unique<PresetUi>(L"QW7000", false, L"folder");
    }
    static void TearDownTestSuite()
    {
        s_ui.reset();
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
    }
    void TearDown() override
    {
        // Each test starts from folding off without the printer's defaults.
        model().UpdateSettingValue(L"usePrinterDefaults", 0);
        model().UpdateSettingValue(L"folding", 0);
    }

    static Model& model() { return s_ui->model(); }
    static PresetModel* presets() { return model().FindPredefinedPreset(L"finishingPreset"); }
    // Folding on with the fold program an entry names, as the entry's values put it.
    static void FoldWith(PresetPresenter& presenter, int id)
    {
        model().UpdateSettingValues(presenter.GetEntryComputedValues(id), presenter.GetEntryDynamicValues(id));
    }
    static std::vector<int> Dynamic(PresetPresenter& presenter)
    {
        std::vector<int> ids;
        for (int id : presenter.GetEntries())
            if (presenter.IsDynamicEntry(id))
                ids.push_back(id);
        return ids;
    }
    static inline std::unique_ptr<PresetUi> s_ui;
};

TEST_F(FinishingPresets, TheModelNumbersThePrintersFoldPrograms)
{
    ASSERT_NE(presets(), nullptr);
    const std::vector<DynamicValue> expected { { 1, L"DIN fold" }, { 2, L"AFNOR fold" }, { 3, kDefaultFoldTemplate } };
    ASSERT_EQ(presets()->GetDynamicPresets().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(presets()->GetDynamicPresets()[i].id, expected[i].id);
        EXPECT_EQ(presets()->GetDynamicPresets()[i].name, expected[i].name);
    }
    EXPECT_EQ(presets()->GetDynamicValue(), 6);
    EXPECT_EQ(presets()->GetCurrentDynamicName(), L"");
}

// Fold programs follow the predefined entries; each carries the values that switch folding on
// with its program.
TEST_F(FinishingPresets, FoldProgramsAreEntriesThatFoldWithTheirProgram)
{
    FinishingPresetPresenter presenter(presets(), kEnglish, &model());
    const std::vector<int> entries = presenter.GetEntries();
    const std::vector<int> dynamic = Dynamic(presenter);
    // The default fold template is offered only while the printer's defaults are used.
    ASSERT_EQ(dynamic.size(), 2u);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(dynamic, (std::vector<int> { entries[entries.size() - 2], entries.back() }));
    EXPECT_EQ(presenter.GetEntryCaption(dynamic[0]), L"DIN fold");
    EXPECT_EQ(presenter.GetEntryCaption(dynamic[1]), L"AFNOR fold");
    for (int id : dynamic) {
        EXPECT_EQ(presenter.GetEntryIcon(id), PresetUi::Icon(L"icon.finishingPreset.entry.FOLD_DELIVERED"));
        EXPECT_FALSE(presenter.IsEntryDeletable(id));
    }
    const int afnor = dynamic[1];
    // The output delivery is the printer's fall-back finisher: TDT (0) on QW7000.
    EXPECT_EQ(presenter.GetEntryComputedValues(afnor),
        (std::map<std::wstring, int> { { L"folding", 1 }, { L"outputDelivery", 0 } }));
    const std::map<std::wstring, DynamicValue> programs = presenter.GetEntryDynamicValues(afnor);
    ASSERT_EQ(programs.count(L"folding"), 1u);
    EXPECT_EQ(programs.at(L"folding").name, L"AFNOR fold");

    FoldWith(presenter, afnor);
    EXPECT_EQ(model().GetStrategy(L"folding")->GetComputedValue(), 1);
    EXPECT_EQ(presets()->GetCurrentDynamicName(), L"AFNOR fold");
    EXPECT_TRUE(presenter.SelectsDynamicPreset());
    // The program is in force, but the preset is not the dynamic one: no entry is current.
    ASSERT_NE(presets()->GetCurrentValue(), 6);
    presenter.GetEntries();
    EXPECT_FALSE(presenter.IsEntrySelected(afnor));
}

// With the printer's defaults in use the default fold template is listed too, before the custom
// presets; in force it is captioned by its text, not by its name.
TEST_F(FinishingPresets, TheDefaultFoldTemplateIsCaptionedByItsText)
{
    model().UpdateSettingValue(L"usePrinterDefaults", 1);
    ASSERT_TRUE(model().SaveCustomPreset(L"finishingPreset", L"Mine"));
    FinishingPresetPresenter presenter(presets(), kEnglish, &model());
    const std::vector<int> entries = presenter.GetEntries();
    const std::vector<int> dynamic = Dynamic(presenter);
    model().DeleteCustomPreset(L"finishingPreset", L"Mine");
    ASSERT_EQ(dynamic.size(), 3u);
    ASSERT_EQ(entries.back(), dynamic.back() + 1);
    EXPECT_EQ(presenter.GetEntryCaption(entries.back()), L"Mine");
    const int fallback = dynamic[2];
    const std::wstring text = PresetUi::Text(L"text.finishingPreset.DEFAULTFOLDTEMPLATE");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(presenter.GetEntryCaption(fallback), text);
    EXPECT_EQ(presenter.GetEntryIcon(fallback), PresetUi::Icon(L"icon.finishingPreset.entry.FOLD_DELIVERED"));

    FoldWith(presenter, fallback);
    EXPECT_EQ(presets()->GetCurrentDynamicName(), kDefaultFoldTemplate);
    EXPECT_EQ(presenter.GetCardCaption(), text);
    FoldWith(presenter, dynamic[0]);
    EXPECT_NE(presenter.GetCardCaption(), L"DIN fold") << "a program in force names the card only as the preset";
}

// While folding is on the card shows the picture of fold method, direction and binding.
TEST_F(FinishingPresets, WhileFoldingTheCardComposesTheFoldPicture)
{
    Model& model = FinishingPresets::model();
    PresetModel* finishing = presets();
    ASSERT_NE(finishing, nullptr);
    FinishingPresetPresenter presenter(finishing, kEnglish, &model);
    FoldWith(presenter, Dynamic(presenter).at(0));
    ASSERT_TRUE(model.IsFoldingOn());
    ASSERT_NE(finishing->GetCurrentValue(), finishing->GetDynamicValue());
    struct Row {
        int method, direction, binding; // DRAWING_METHOD_ENUM, FOLD_DIRECTION_ENUM, BINDING_ENUM
        const wchar_t* icon;
    };
    const Row rows[] = {
        { 1, 1, 0, L"icon.finishingPreset.card.DIN.FAN_FOLD.NONE" },
        { 2, 2, 0, L"icon.finishingPreset.card.AFNOR.CROSS_FOLD.NONE" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.icon));
        model.UpdateSettingValue(L"foldMethod", row.method);
        model.UpdateSettingValue(L"foldOption", row.direction);
        model.UpdateSettingValue(L"binding", row.binding);
        if (model.GetStrategy(L"foldMethod")->GetComputedValue() != row.method
            || model.GetStrategy(L"foldOption")->GetComputedValue() != row.direction
            || model.GetStrategy(L"binding")->GetComputedValue() != row.binding)
            ADD_FAILURE() << "the printer refuses the combination";
        EXPECT_EQ(presenter.GetCardIcons(), std::vector<std::uint16_t> { PresetUi::Icon(row.icon) });
    }
}

} // namespace
