// The strategies' own rules, written out as tables, on three models: the lists filtered by the
// printer defaults against the data model's own lists, the value texts, the defaults, the media
// fall-backs and the text strategies of the job and the stamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>

#include "DataModelFixture.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "settings/Exceptions.h"

namespace {

using ui_test::DataModelPrinter;

// Turns a list of enumeration values into plain ints, in the list's own order and with duplicates
// kept. Lists of different enumeration types can then be held in one table type and compared with
// what the strategies return. The element type only has to convert to int by static_cast.
template <class List>
std::vector<int> Numbers(const List& list)
{
    std::vector<int> values;
    for (const auto& value : list)
        values.push_back(static_cast<int>(value));
    return values;
}

// Sets "usePrinterDefaults"; false when the model does not offer that state.
bool UsePrinterDefaults(PrintSettingsModel& model, bool on)
{
    SettingStrategy* defaults = model.GetStrategy(L"usePrinterDefaults");
    // Only InvalidValue counts as a refusal. Another exception type passes through and fails the
    // test that called.
    try {
        defaults->SetValue(on ? 1 : 0);
    } catch (const vexa::InvalidValue&) {
        return false;
    }
    // The value is read back because an accepted SetValue does not prove the state was reached.
    // When the computed value comes out different from the one asked for, the state also counts as
    // not offered.
    return defaults->GetComputedValue() == (on ? 1 : 0);
}

// The parameter is the name of the printer model. The fixture itself holds nothing: each test
// builds its own printer, settings and PrintSettingsModel from the name, so what one test sets
// does not reach the next.
class RulesOnThreeModels : public ::testing::TestWithParam<std::wstring> {};

// The data model's own list; nullopt when the printer has no such setting.
using RawList = std::function<std::optional<std::vector<int>>(vexa::IPrintSettings*)>;

// The expected list is not written down but worked out: the data model's list is read, the values
// of the row are taken out, and the rest must equal the strategy's list in content and order. With
// printer defaults on, a rotation list of 1, 4, 7, 4 would have to become 1, 7, 4, because a
// removed value costs one occurrence only.
TEST_P(RulesOnThreeModels, PrinterDefaultFiltersTakeOutTheFirstOccurrenceOnly)
{
    // The two removal lists hold the numbers to take out in either state of "usePrinterDefaults".
    // A number the printer does not offer is passed over, so one table serves models with
    // different lists. An empty removal list means the strategy must hand on the data model's list
    // unchanged.
    struct Row {
        const wchar_t* name;
        RawList raw;
        std::vector<int> removedWithDefaults;
        std::vector<int> removedWithoutDefaults;
    };
    // The result can be null, so the two fold rows test it before they read a list from it.
    auto fold = [](vexa::IPrintSettings* s) { return s->GetFinishingSettings()->getFoldDetails(); };
    const Row rows[] = {
        { L"rotation", [](auto* s) { return Numbers(s->GetLayoutSettings()->getRotation()->getAllowedValues()); }, { 4 },
            { 7, 8, 9 } },
        { L"scaleMode", [](auto* s) { return Numbers(s->GetLayoutSettings()->getScaleStrategy()->getAllowedValues()); },
            {}, { 3 } },
        { L"cutMethod", [](auto* s) { return Numbers(s->GetLayoutSettings()->getCut()->getAllowedValues()); }, {}, { 3 } },
        { L"mediaSize", [](auto* s) { return Numbers(s->GetMediaSettings()->getMediaSize()->getAllowedValues()); }, { 1 },
            {} },
        { L"mediaType", [](auto* s) { return Numbers(s->GetMediaSettings()->getMediaType()->getAllowedValues()); }, {},
            {} },
        { L"printQuality", [](auto* s) { return Numbers(s->GetImageSettings()->getQualityMode()->getAllowedValues()); },
            {}, { 34 } },
        { L"colorFeel", [](auto* s) { return Numbers(s->GetImageSettings()->getColorFeel()->getAllowedValues()); }, {},
            { 8 } },
        { L"printContent", [](auto* s) { return Numbers(s->GetImageSettings()->getPrintContent()->getAllowedValues()); },
            {}, { 8 } },
        { L"colorMode", [](auto* s) { return Numbers(s->GetImageSettings()->getColorMode()->getAllowedValues()); }, {},
            {} },
        { L"outputDelivery",
            [](auto* s) { return Numbers(s->GetFinishingSettings()->getMediaDeposit()->getAllowedValues()); }, { 3, 10 },
            { 3, 10, 9 } },
        { L"foldMethod",
            [fold](auto* s) {
                // The explicit std::optional is needed to compile: a bare vector and std::nullopt
                // have no common type for the conditional operator. The binding row does the same.
                return fold(s) ? std::optional(Numbers(fold(s)->getFoldMethod().getAllowedValues())) : std::nullopt;
            },
            {}, { 4 } },
        { L"binding",
            [fold](auto* s) {
                return fold(s) ? std::optional(Numbers(fold(s)->getBinding().getAllowedValues())) : std::nullopt;
            },
            {}, { 4 } },
    };
    // The printer is declared before the model and so is destroyed after it. The settings pointer
    // is kept because the rows read their raw lists from the same object the model works on.
    DataModelPrinter printer(GetParam());
    vexa::IPrintSettings* settings = printer.NewSettings();
    PrintSettingsModel model(printer.Config(), settings);
    int states = 0;
    for (bool on : { false, true }) {
        if (!UsePrinterDefaults(model, on))
            continue;
        // Counts the states that were really reached. Refused states are skipped above, so without
        // the check after the loop a model that refused both would pass with nothing compared.
        ++states;
        SCOPED_TRACE(on ? "with printer defaults" : "without printer defaults");
        for (const Row& row : rows) {
            SCOPED_TRACE(plat::ToUtf8(row.name));
            // Read anew in each state, after "usePrinterDefaults" was set, so that both sides of
            // the comparison come from the settings as they are now.
            const std::optional<std::vector<int>> raw = row.raw(settings);
            auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(row.name));
            if (!raw) {
                // dynamic_cast of a null pointer is null again, so a setting the model has no
                // strategy for passes here.
                EXPECT_EQ(strategy, nullptr);
                continue;
            }
            // A failed ASSERT leaves the whole test function, not just this row; the rows and the
            // state still to come are then not checked.
            ASSERT_NE(strategy, nullptr);
            // Works on a copy, from which erase removes one element per listed number and keeps
            // the order of the others. For "outputDelivery" without defaults, a list of 3, 6, 9,
            // 10, 11 would shrink to 6, 11.
            std::vector<int> expected = *raw;
            for (int value : on ? row.removedWithDefaults : row.removedWithoutDefaults)
                if (auto it = std::find(expected.begin(), expected.end(), value); it != expected.end())
                    expected.erase(it);
            EXPECT_EQ(strategy->GetAllowedValues(), expected);
        }
    }
    EXPECT_GE(states, 1);
}

// The numbers are handed straight to the strategies and never set, so a row does not need a value
// the printer model allows. The same table must therefore hold on all three models. The comparison
// is case-sensitive: "ON" and "On" are different results here.
TEST_P(RulesOnThreeModels, ValueTexts)
{
    struct Row {
        const wchar_t* name;
        int value;
        const wchar_t* text;
    };
    // The scale rows show that the fraction is cut off and not rounded: 2500 stands for 2.5 and
    // gives "2", 999 stands for 0.999 and gives "0".
    const Row rows[] = {
        // Booleans: any non-zero value gives the first text; the class decides the letter case.
        { L"collate", 7, L"ON" }, { L"collate", 0, L"OFF" }, { L"usePrinterDefaults", 1, L"ON" },
        { L"ticketGeneration", 0, L"OFF" }, { L"extra180rotation", 2, L"ON" }, { L"margins", 0, L"OFF" },
        { L"lineThickening", 3, L"ON" }, { L"fullRasterMode", 0, L"OFF" }, { L"stampingStamp", 5, L"On" },
        { L"stampingStamp", 0, L"Off" }, { L"mirror", 1, L"On" }, { L"useDefaultMirror", 0, L"Off" },
        { L"alignmentEnabled", -1, L"On" }, { L"shiftEnabled", 0, L"Off" }, { L"leadingStripEnabled", 1, L"On" },
        { L"trailingStripEnabled", 0, L"Off" },
        // Numbers: decimal; the scale factors give the whole part of factor x 1000.
        { L"copies", 12, L"12" }, { L"shiftHorizontal", -300, L"-300" }, { L"leadingStrip", 5000, L"5000" },
        { L"scaleXCustom", 2500, L"2" }, { L"scaleXCustom", 999, L"0" }, { L"scaleYCustom", 1000, L"1" },
        { L"cutLength", 420000, L"420000" }, { L"folding", 1, L"1" },
        // Enumerations.
        { L"reverseOrder", 0, L"FRONT_TO_BACK" }, { L"reverseOrder", 1, L"BACK_TO_FRONT" },
        { L"softProofMode", 1, L"ON_WARNING" }, { L"legendPosition", 6, L"NOT_APPLICABLE" },
        { L"legendPosition", 3, L"TOP_RIGHT" }, { L"stampBehavior", 2, L"OPTIONAL" },
        { L"stampingFontName", 7, L"HANGUL_ROUND" }, { L"stampingFontSize", 8, L"18_PT" },
        { L"stampingFontColor", 2, L"Dark_Grey" }, { L"stampingLocation", 1, L"OUTSIDE_PAGE" },
        { L"stampingPosition", 5, L"CENTER_TOP" }, { L"mediaSize", 1, L"ANY_LOADED" }, { L"mediaSize", 2, L"CUSTOM" },
        { L"mediaType", 0, L"ANY" }, { L"mediaType", 1, L"CUSTOM" }, { L"outputDelivery", 11, L"AUTO" },
        { L"outputDelivery", 6, L"CDT" }, { L"outputDelivery", 9, L"PRINTER_DEFAULT" },
        { L"docBoxDestination", 3, L"PASSWORD_PRINT" }, { L"cutMethod", 1, L"SYNCHRO" },
        { L"cutMethod", 3, L"CUT_METHOD_PRINTER_DEFAULT" }, { L"colorMode", 2, L"TRUE_BW_VECTORS" },
        { L"resolution", 4, L"RES_600dpi" }, { L"resolution", 0, L"RES_AUTO" },
        { L"printContent", 6, L"LINES_TEXT_FINE_RASTER" }, { L"renderingIntent", 5, L"AUTO" },
        { L"RGBprofile", 2, L"SRGB" }, { L"preserveContent", 1, L"YES" }, { L"preserveContent", 2, L"NO" },
        { L"printQuality", 1, L"AUTO" }, { L"printQuality", 34, L"PRINTER_DEFAULT" },
        { L"colorFeel", 8, L"PRINTER_DEFAULT" }, { L"colorFeel", 1, L"NONE" },
    };
    DataModelPrinter printer(GetParam());
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    for (const Row& row : rows) {
        SettingStrategy* strategy = model.GetStrategy(row.name);
        ASSERT_NE(strategy, nullptr) << plat::ToUtf8(row.name);
        EXPECT_EQ(strategy->ValueToText(row.value), row.text) << plat::ToUtf8(row.name) << " " << row.value;
        // Compared as a whole optional, so an empty result is reported as a failure and never
        // dereferenced.
        EXPECT_EQ(strategy->TryValueToText(row.value), std::optional<std::wstring>(row.text))
            << plat::ToUtf8(row.name) << " " << row.value;
    }
    // The folder assistant is a number to the dialog: any non-zero value reads "ON".
    for (const auto& [value, text] : { std::pair { 1, L"ON" }, std::pair { 2, L"ON" }, std::pair { 0, L"OFF" } }) {
        SettingStrategy* assistant = model.GetStrategy(L"folderAssistantSetting");
        ASSERT_NE(assistant, nullptr);
        EXPECT_EQ(assistant->ValueToText(value), text) << value;
    }
    // A value outside the enumeration is the enumeration's error, not a text.
    for (const wchar_t* name : { L"reverseOrder", L"outputDelivery", L"printQuality", L"stampingPosition" }) {
        // Accepts an exception of whatever type. The Try variant on the next line must answer the
        // same number with an empty optional and let no exception out, which is the difference
        // callers can rely on.
        EXPECT_ANY_THROW(model.GetStrategy(name)->ValueToText(99)) << plat::ToUtf8(name);
        EXPECT_EQ(model.GetStrategy(name)->TryValueToText(99), std::nullopt) << plat::ToUtf8(name);
    }
}

// Pins down which strategies pass on the data model's default and which answer 0. A strategy that
// moves from one group to the other needs its row changed along with it.
TEST_P(RulesOnThreeModels, DefaultsAreTheSettingsOwnOrZero)
{
    using RawInt = std::function<int(vexa::IPrintSettings*)>;
    struct Row {
        const wchar_t* name;
        RawInt own; // null: the strategy answers 0 whatever the data model's default
    };
    // The two scale factors are in different groups: "scaleYCustom" gives the data model's default
    // times 1000 with the fraction cut off, while "scaleXCustom" answers 0. The same split
    // separates the shifts, which have their own default, from the two strips.
    const Row rows[] = {
        { L"rotation", [](auto* s) { return int(s->GetLayoutSettings()->getRotation()->getDefaultValue()); } },
        { L"scaleMode", [](auto* s) { return int(s->GetLayoutSettings()->getScaleStrategy()->getDefaultValue()); } },
        { L"shiftHorizontal", [](auto* s) { return s->GetLayoutSettings()->getHorizontalShift()->getDefaultValue(); } },
        { L"shiftVertical", [](auto* s) { return s->GetLayoutSettings()->getVerticalShift()->getDefaultValue(); } },
        { L"scaleYCustom",
            [](auto* s) { return static_cast<int>(s->GetLayoutSettings()->getScaleY()->getDefaultValue() * 1000.0f); } },
        { L"cutMethod", [](auto* s) { return int(s->GetLayoutSettings()->getCut()->getDefaultValue()); } },
        { L"printQuality", [](auto* s) { return int(s->GetImageSettings()->getQualityMode()->getDefaultValue()); } },
        { L"colorFeel", [](auto* s) { return int(s->GetImageSettings()->getColorFeel()->getDefaultValue()); } },
        { L"printContent", [](auto* s) { return int(s->GetImageSettings()->getPrintContent()->getDefaultValue()); } },
        { L"outputDelivery",
            [](auto* s) { return int(s->GetFinishingSettings()->getMediaDeposit()->getDefaultValue()); } },
        { L"leadingStrip", nullptr }, { L"trailingStrip", nullptr }, { L"scaleXCustom", nullptr },
        { L"copies", nullptr }, { L"collate", nullptr }, { L"colorMode", nullptr }, { L"resolution", nullptr },
        { L"mediaSize", nullptr }, { L"mediaType", nullptr }, { L"mediaSource", nullptr }, { L"folding", nullptr },
        { L"cutLength", nullptr }, { L"alignment", nullptr }, { L"docBoxDestination", nullptr },
    };
    DataModelPrinter printer(GetParam());
    vexa::IPrintSettings* settings = printer.NewSettings();
    PrintSettingsModel model(printer.Config(), settings);
    for (const Row& row : rows) {
        SettingStrategy* strategy = model.GetStrategy(row.name);
        ASSERT_NE(strategy, nullptr) << plat::ToUtf8(row.name);
        // A std::function made from nullptr is empty and tests as false, which selects the 0.
        // Calling it without this test would throw std::bad_function_call.
        EXPECT_EQ(strategy->GetDefaultValue(), row.own ? row.own(settings) : 0) << plat::ToUtf8(row.name);
    }
}

TEST_P(RulesOnThreeModels, ScaleFactorsAndShiftsPassThroughTheirUnits)
{
    DataModelPrinter printer(GetParam());
    vexa::IPrintSettings* settings = printer.NewSettings();
    PrintSettingsModel model(printer.Config(), settings);
    // Belongs to the same settings object as the model, so a value set through a strategy can be
    // checked here in the data model's own unit.
    vexa::ILayoutSettings* layout = settings->GetLayoutSettings();
    // The casts also fix the classes: the horizontal factor has to be a NumericSettingStrategy,
    // the vertical one an EnhancedNumericSettingStrategy, which is asked for a special value
    // below.
    auto* scaleX = dynamic_cast<NumericSettingStrategy*>(model.GetStrategy(L"scaleXCustom"));
    auto* scaleY = dynamic_cast<EnhancedNumericSettingStrategy*>(model.GetStrategy(L"scaleYCustom"));
    ASSERT_NE(scaleX, nullptr);
    ASSERT_NE(scaleY, nullptr);
    // The expected bound is multiplied in float and then cut to int. A maximum factor of 10.0
    // would give 10000.
    EXPECT_EQ(scaleX->GetMaximum(), static_cast<int>(layout->getScaleX()->getMaximum() * 1000.0f));
    EXPECT_EQ(scaleX->GetMinimum(), static_cast<int>(layout->getScaleX()->getMinimum() * 1000.0f));
    EXPECT_EQ(scaleY->GetMaximum(), static_cast<int>(layout->getScaleY()->getMaximum() * 1000.0f));
    // The vertical factor's special value is the data model's, not scaled.
    EXPECT_EQ(scaleY->GetSpecialValue(), static_cast<int>(layout->getScaleY()->getSpecialValue()));
    // A factor inside the bounds: UI value = factor x 1000, stored as factor.
    const int inside = std::clamp(1500, scaleX->GetMinimum(), scaleX->GetMaximum());
    // The checks stand inside the try because they only mean something once the value was
    // accepted. A refusal skips them; an exception of another type still fails the test.
    try {
        scaleX->SetValue(inside);
        // An inside value of 1500 must be stored as 1.5. The float comparison allows for the small
        // rounding of the division, and the next line checks that the way back gives the same int.
        EXPECT_FLOAT_EQ(layout->getScaleX()->getValue(), inside / 1000.0f);
        EXPECT_EQ(scaleX->GetUserValue(), inside);
    } catch (const vexa::InvalidValue&) {
        // A model whose scaling mode keeps the factor fixed.
    }
    // Shifts and strips: the data model's int, unchanged, and its special value.
    struct Row {
        const wchar_t* name;
        vexa::IEnhancedNumericSetting<int>* setting;
    };
    const Row rows[] = { { L"shiftHorizontal", layout->getHorizontalShift() },
        { L"shiftVertical", layout->getVerticalShift() }, { L"leadingStrip", layout->getLeadingEdge() },
        { L"trailingStrip", layout->getTrailingEdge() } };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.name));
        auto* strategy = dynamic_cast<EnhancedNumericSettingStrategy*>(model.GetStrategy(row.name));
        ASSERT_NE(strategy, nullptr);
        EXPECT_EQ(strategy->GetMaximum(), row.setting->getMaximum());
        EXPECT_EQ(strategy->GetMinimum(), row.setting->getMinimum());
        EXPECT_EQ(strategy->GetSpecialValue(), row.setting->getSpecialValue());
        // No value was set by this loop beforehand, so the strategy is compared with whatever the
        // fresh settings compute.
        EXPECT_EQ(strategy->GetComputedValue(), row.setting->getComputedValue());
        // A value beyond the bounds is the data model's error.
        if (row.setting->getMaximum() < INT_MAX) {
            // The guard on INT_MAX keeps the addition from overflowing, which is undefined for
            // int; with that maximum there is no larger int to try. With a maximum of 5000 the
            // refused value would be 5001.
            EXPECT_THROW(strategy->SetValue(row.setting->getMaximum() + 1), vexa::InvalidValue);
        }
    }
}

TEST_P(RulesOnThreeModels, MediaCustomWithoutReportedMediaFallsBack)
{
    DataModelPrinter printer(GetParam());
    vexa::IPrintSettings* settings = printer.NewSettings();
    PrintSettingsModel model(printer.Config(), settings);
    vexa::IMediaSettings* media = settings->GetMediaSettings();
    auto* size = dynamic_cast<MediaSizeStrategy*>(model.GetStrategy(L"mediaSize"));
    auto* type = dynamic_cast<MediaTypeStrategy*>(model.GetStrategy(L"mediaType"));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(type, nullptr);
    // No printer connected: no dynamic entries.
    EXPECT_TRUE(size->GetDynamicValues().empty());
    EXPECT_TRUE(type->GetDynamicValues().empty());
    EXPECT_FALSE(type->HasDynamicEntries());
    // The numbers 2 for the size and 1 for the type are the ones whose text is "CUSTOM" in the
    // value table above. They select a dynamic value even with false as the second argument, while
    // the other numbers tried do not, even with true.
    EXPECT_TRUE(size->SelectsDynamicValue(2, false));
    EXPECT_FALSE(size->SelectsDynamicValue(1, true));
    EXPECT_TRUE(type->SelectsDynamicValue(1, false));
    EXPECT_FALSE(type->SelectsDynamicValue(3, true));

    // "CUSTOM" set in the data model reads as the default and is put back there.
    const auto sizes = Numbers(media->getMediaSize()->getAllowedValues());
    // Not each printer model has to list "CUSTOM", so the fall-back is tried only where the data
    // model offers it.
    if (std::count(sizes.begin(), sizes.end(), 2)) {
        // Set directly in the data model, past the strategy, to produce the state the strategy has
        // to correct when it is next read.
        media->getMediaSize()->setValue(dm::CEnumerations::FORMAT_ID_ENUM(2));
        const int fallback = static_cast<int>(media->getMediaSize()->getDefaultValue());
        // This call must come before the check of the stored value: reading through the strategy
        // is what writes the fall-back into the data model. With the two lines swapped, the data
        // model would still hold 2.
        EXPECT_EQ(size->GetComputedValue(), fallback);
        EXPECT_EQ(static_cast<int>(media->getMediaSize()->getValue()), fallback);
    }
    const auto types = Numbers(media->getMediaType()->getAllowedValues());
    if (std::count(types.begin(), types.end(), 1)) {
        media->getMediaType()->setValue(dm::CEnumerations::MEDIA_TYPE_ENUM(1));
        // Unlike the size, the type is checked against a fixed 0, whose text is "ANY", and not
        // against the data model's default. Here too the read has to come first.
        EXPECT_EQ(type->GetComputedValue(), 0);
        EXPECT_EQ(static_cast<int>(media->getMediaType()->getValue()), 0);
    }
    // An id that is not in the (empty) list clears nothing of the enumerated setting.
    const int before = size->GetComputedValue();
    // The id 4 cannot be found because the dynamic list is empty. The call must leave the computed
    // value as it was and the computed dynamic value must stay the default-constructed one.
    size->SetDynamicValue({ 4, L"none" });
    EXPECT_EQ(size->GetComputedValue(), before);
    EXPECT_EQ(size->GetComputedDynamicValue(), DynamicValue {});
}

// For the text strategies an int only stands for a text, so that code working with numbers can
// tell whether the text changed. Setting the text goes through SetTextValue; the number cannot be
// used to set it.
TEST_P(RulesOnThreeModels, TextStrategiesCompareTextsAndIgnoreNumbers)
{
    DataModelPrinter printer(GetParam());
    vexa::IPrintSettings* settings = printer.NewSettings();
    PrintSettingsModel model(printer.Config(), settings);
    for (const wchar_t* name : { L"stampingText", L"fullyQualifiedGivenUserName" }) {
        SCOPED_TRACE(plat::ToUtf8(name));
        SettingStrategy* text = model.GetStrategy(name);
        ASSERT_NE(text, nullptr);
        try {
            text->SetTextValue(L"Plans A");
        } catch (const vexa::InvalidValue&) {
            continue; // a model that keeps the text fixed
        }
        // Kept to compare with later: the number itself is not predicted, only that it changes
        // with the text and comes back with it.
        const int a = text->GetComputedValue();
        // The argument has no influence here. The strategy answers with its current text, which is
        // why 12345 and 0 both give "Plans A".
        EXPECT_EQ(text->ValueToText(12345), L"Plans A");
        // One more than the current number, so a strategy that did take the value over would not
        // go unnoticed.
        text->SetValue(a + 1); // ignored
        EXPECT_EQ(text->ValueToText(0), L"Plans A");
        text->SetTextValue(L"Plans B");
        EXPECT_NE(text->GetComputedValue(), a);
        // After the change to "Plans B" the previous value has to be the number of "Plans A".
        EXPECT_EQ(text->GetPreviousValue(), a);
        text->SetTextValue(L"Plans A");
        // The same text must give the same number again, even with another text set in between. A
        // counter that rises with each change would fail here.
        EXPECT_EQ(text->GetComputedValue(), a);
        EXPECT_EQ(text->GetUserValue(), a);
    }
    // The pivtray name: 0 and "" for the int operations, its own text operations.
    auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(model.GetStrategy(L"pivtrayName"));
    ASSERT_NE(pivtray, nullptr);
    vexa::IJobSettings* job = settings->GetJobSettings();
    const std::vector<std::wstring> names = job->getPivtraySetting()->getAllowedValues();
    EXPECT_EQ(pivtray->GetAllowedTexts(), names);
    EXPECT_EQ(pivtray->GetText(), job->getPivtraySetting()->getComputedValue());
    for (const std::wstring& name : names) {
        // Goes through the names the data model allows, so each SetText must be accepted. The
        // calls that follow must not disturb the name, which is why it is read again after them.
        pivtray->SetText(name);
        EXPECT_EQ(pivtray->GetText(), name);
        pivtray->SetTextValue(L"other"); // ignored
        pivtray->SetValue(3);            // ignored
        EXPECT_EQ(pivtray->GetText(), name);
        EXPECT_EQ(pivtray->GetComputedValue(), 0);
        EXPECT_EQ(pivtray->GetUserValue(), 0);
        EXPECT_EQ(pivtray->ValueToText(1), L"");
    }
    // SetText refuses a name outside the allowed list with an exception, whereas SetTextValue
    // above drops its text silently.
    EXPECT_THROW(pivtray->SetText(L"no such pivtray name"), vexa::InvalidValue);

    // Copies: the numeric setting's bounds; a value below them is refused.
    auto* copies = dynamic_cast<NumericSettingStrategy*>(model.GetStrategy(L"copies"));
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->GetMaximum(), job->getCopies()->getMaximum());
    EXPECT_EQ(copies->GetMinimum(), job->getCopies()->getMinimum());
    EXPECT_THROW(copies->SetValue(copies->GetMinimum() - 1), vexa::InvalidValue);
    // One above the minimum, so the stored number is known to come from this call and not from a
    // setting that already stood at its lower bound.
    copies->SetValue(copies->GetMinimum() + 1);
    EXPECT_EQ(job->getCopies()->getValue(), copies->GetMinimum() + 1);
    copies->RestorePreviousValue();
    // Checks only that strategy and data model agree after the restore; which number comes back is
    // left open.
    EXPECT_EQ(copies->GetComputedValue(), job->getCopies()->getComputedValue());
}

// The lambda puts the model name into the test name in place of an index, as in
// "Models/RulesOnThreeModels.ValueTexts/TC76". GoogleTest accepts only letters, digits and
// underscores there and needs the names to be unique, so a model name with a hyphen or a space
// would have to be converted first.
INSTANTIATE_TEST_SUITE_P(Models, RulesOnThreeModels, ::testing::Values(L"QW7000", L"RMX1050", L"TC76"),
    [](const auto& info) { return plat::ToUtf8(info.param); });

} // namespace
