// The model and its strategies on every shipped printer model, through the data-model library
// loaded by path: every strategy reads its value, every entry it offers is accepted, and setting
// the original value back gives the original DEVMODE.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "DataModelFixture.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "settings/Exceptions.h"

namespace {

using ui_test::DataModelPrinter;

// Settings that the data model's rules change with another and leave when that one is set back:
// on these models the resolution follows the media type and the print quality.
bool FollowsByTheDataModel(const std::wstring& model, const std::wstring& name, const std::wstring& follower)
{
    struct Row {
        const wchar_t* model;
        const wchar_t* name;
        const wchar_t* follower;
    };
    // The match is one-way and bound to the model. With TC76, a resolution that differs after
    // mediaType was changed is excused, but a mediaType that differs after resolution was changed
    // is not, and on another model nothing is. A new dependency needs its own row here.
    static const Row rows[] = { { L"TC76", L"mediaType", L"resolution" }, { L"TC76", L"printQuality", L"resolution" } };
    for (const Row& row : rows)
        if (model == row.model && name == row.name && follower == row.follower)
            return true;
    return false;
}

// The parameter is the model's name. The fixture holds no state, so each test builds its own
// printer from that name.
class EveryModel : public ::testing::TestWithParam<std::wstring> {};

// Setting names are wide strings, while trace and failure messages take narrow text.
std::string Name(const std::wstring& text)
{
    return plat::ToUtf8(text);
}

TEST_P(EveryModel, StrategiesReadAcceptTheirEntriesAndRestoreTheDevMode)
{
    DataModelPrinter printer(GetParam());
    // The names are copied out because the first model ends with its block, and the loop below
    // builds new models for each name.
    std::vector<std::wstring> names;
    {
        PrintSettingsModel model(printer.Config(), printer.NewSettings());
        for (const auto& [name, strategy] : model.GetStrategies())
            names.push_back(name);
        // A missing strategy is reported without ending the test, so one run lists every absent
        // name.
        for (const char* expected : { "copies", "mediaSize", "mediaType", "rotation", "printQuality", "outputDelivery",
                 "folding", "pageSize", "stampingText", "pivtrayName" })
            EXPECT_NE(model.GetStrategy(plat::FromUtf8(expected)), nullptr) << expected;
        // Each media type once, ANY too when a feeder holds it.
        const std::vector<int> types = dynamic_cast<DiscreteSettingStrategy&>(*model.GetStrategy(L"mediaType")).GetAllowedValues();
        // A set drops duplicates, so the sizes differ as soon as one type comes twice: 1, 2, 2
        // gives a set of 2 against a list of 3.
        EXPECT_EQ(std::set<int>(types.begin(), types.end()).size(), types.size())
            << ::testing::PrintToString(types);
    }
    for (const std::wstring& name : names) {
        // Adds the setting's name to every failure reported in this turn of the loop, as most
        // messages below don't name it.
        SCOPED_TRACE(Name(name));
        // Setting the value a strategy reads back leaves the DEVMODE as it was.
        {
            vexa::IPrintSettings* settings = printer.NewSettings();
            PrintSettingsModel model(printer.Config(), settings);
            SettingStrategy* strategy = model.GetStrategy(name);
            // The next lines use the pointer, so a null one ends the test for this model, and the
            // names after it are not checked.
            ASSERT_NE(strategy, nullptr);
            EXPECT_EQ(strategy->GetSettingName(), name);
            // Taken before the first read, so the comparison at the end also catches a read or a
            // ValueToText that writes to the DEVMODE.
            const std::vector<std::uint8_t> before = printer.DevModeOf(settings);
            const int original = strategy->GetComputedValue();
            EXPECT_NO_THROW(strategy->ValueToText(original));
            strategy->SetValue(original);
            EXPECT_EQ(strategy->GetComputedValue(), original);
            // The vectors are compared inside EXPECT_TRUE, which keeps their bytes out of the
            // failure message.
            EXPECT_TRUE(printer.DevModeOf(settings) == before) << "the DEVMODE differs after setting " << original;
        }
        // Every entry offered is accepted and reads back; setting the original value back then
        // gives the original DEVMODE, but for the settings the data model's rules made follow.
        vexa::IPrintSettings* settings = printer.NewSettings();
        // The sweep works on settings of its own, so nothing the check above did can reach its
        // starting state.
        PrintSettingsModel model(printer.Config(), settings);
        auto* discrete = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(name));
        // A strategy that is not discrete has no list of entries to sweep; for it the check above
        // is the whole test.
        if (!discrete)
            continue;
        const std::vector<std::uint8_t> before = printer.DevModeOf(settings);
        const int original = discrete->GetComputedValue();
        // Holds what every strategy computes before the first entry is set. When the DEVMODE bytes
        // differ later, this is what tells which settings moved.
        std::map<std::wstring, int> snapshot;
        for (const auto& [other, strategy] : model.GetStrategies())
            snapshot[other] = strategy->GetComputedValue();
        // The list is fetched once, while the original value is still set, so the sweep covers the
        // entries offered in that state even if setting one of them would change the offer.
        for (int value : discrete->GetAllowedValues()) {
            try {
                discrete->SetValue(value);
                // The entry is read back as the user value, whereas the check above compares
                // computed values.
                EXPECT_EQ(discrete->GetUserValue(), value) << value;
            } catch (const vexa::InvalidValue&) {
                // A refused entry counts as a failure but doesn't stop the sweep. Only
                // InvalidValue is handled here; another exception ends the test.
                ADD_FAILURE() << "entry " << value << " refused";
            }
            EXPECT_NO_THROW(discrete->ValueToText(value)) << value;
            // Stands outside the try block so that the original value is set again after a refused
            // entry too. The next entry then starts from the original value of this setting.
            discrete->SetValue(original);
            // The baseline is not renewed between entries. Once a follower has moved and stayed,
            // the bytes differ after the later entries as well, and each time the difference has
            // to be explained again.
            if (printer.DevModeOf(settings) != before) {
                // Only a setting the data model's rules made follow this one may differ.
                int followers = 0;
                // The loop includes the tested setting itself. No row of the table names a setting
                // as its own follower, so an original value that was not restored fails here.
                for (const auto& [other, strategy] : model.GetStrategies())
                    if (strategy->GetComputedValue() != snapshot.at(other)) {
                        EXPECT_TRUE(FollowsByTheDataModel(GetParam(), name, other))
                            << Name(other) << " differs after " << value << " and back";
                        ++followers;
                    }
                // Some strategy must account for the changed bytes. A difference that no
                // strategy's computed value shows leaves the count at 0 and fails.
                EXPECT_GT(followers, 0) << "the DEVMODE differs after " << value << " and back";
            }
        }
    }
}

std::vector<std::wstring> Models()
{
    return DataModelPrinter::ShippedModels();
}

// The model's name becomes the test's suffix. GoogleTest takes only letters, digits and
// underscores there and wants each suffix once, so a model name with a space or hyphen would need
// converting.
INSTANTIATE_TEST_SUITE_P(Shipped, EveryModel, ::testing::ValuesIn(Models()),
    [](const auto& info) { return plat::ToUtf8(info.param); });

} // namespace

namespace {

// The constant answers of the strategy classes, by UI setting name.
TEST(StrategyConstants, EveryStrategyAnswersItsClasssConstants)
{
    // Builds sets of strings, so names are compared by their text and not by pointer.
    const auto set = [](std::initializer_list<const wchar_t*> names) { return std::set<std::wstring>(names.begin(), names.end()); };
    // A name found in no family is expected to answer noPreset. Each name belongs in one family
    // only, since the lookup below keeps the last match.
    const std::map<std::wstring, std::set<std::wstring>> presets = {
        { L"layoutPreset", set({ L"alignment", L"alignmentEnabled", L"cutLength", L"cutMethod", L"shiftHorizontal",
                               L"leadingStrip", L"leadingStripEnabled", L"rotation", L"scaleMode", L"scaleXCustom",
                               L"scaleYCustom", L"shiftEnabled", L"trailingStrip", L"trailingStripEnabled", L"shiftVertical" }) },
        { L"mediaPreset", set({ L"mediaSize", L"mediaSource", L"mediaType" }) },
        { L"imagePreset", set({ L"colorFeel", L"colorMode", L"mirror", L"printArea", L"printContent", L"printQuality",
                              L"renderingIntent", L"resolution", L"RGBprofile", L"stampingFontColor", L"stampingFontName",
                              L"stampingFontSize", L"stampingStamp", L"stampingLocation", L"stampingPosition",
                              L"stampingText", L"useDefaultMirror" }) },
        { L"jobPreset", set({ L"collate", L"pivtrayName", L"reverseOrder" }) },
        { L"finishingPreset", set({ L"bindingEdgeForPunch", L"bindingEdge", L"binding", L"printerDefaultFoldPackageSize",
                                  L"foldDeposit", L"foldMethod", L"foldOption", L"folding", L"legendPosition",
                                  L"outputDelivery", L"foldPackageLength", L"foldPackageWidth" }) },
    };
    const auto bypass = set({ L"alignment", L"alignmentEnabled", L"bindingEdgeForPunch", L"bindingEdge", L"binding",
        L"cutLength", L"cutMethod", L"printerDefaultFoldPackageSize", L"foldDeposit", L"foldMethod", L"foldOption",
        L"fullyQualifiedGivenUserName", L"shiftHorizontal", L"leadingStrip", L"leadingStripEnabled", L"legendPosition",
        L"foldPackageLength", L"foldPackageWidth", L"printContent", L"printQuality", L"resolution", L"scaleMode",
        L"scaleXCustom", L"scaleYCustom", L"shiftEnabled", L"stampingFontColor", L"stampingFontName",
        L"stampingFontSize", L"stampingStamp", L"stampingLocation", L"stampingPosition", L"stampingText",
        L"trailingStrip", L"trailingStripEnabled", L"shiftVertical" });
    // This table and noTicket list the exceptions: a name that is absent is expected to answer
    // true. For copies the expected answer is false, for mediaType true.
    const auto noSoftProof = set({ L"binding", L"collate", L"colorFeel", L"colorMode", L"copies", L"docBoxDestination",
        L"foldDeposit", L"foldMethod", L"foldOption", L"fullRasterMode", L"fullyQualifiedGivenUserName",
        L"legendPosition", L"margins", L"pivtrayName", L"preserveContent", L"printArea", L"printContent",
        L"printQuality", L"renderingIntent", L"resolution", L"reverseOrder", L"RGBprofile", L"softProofMode",
        L"stampingFontColor", L"stampingFontName", L"stampingFontSize", L"stampingStamp", L"stampingLocation",
        L"stampingPosition", L"stampingText" });
    const auto noTicket = set({ L"colorMode", L"fullRasterMode", L"lineThickening", L"margins", L"pageOrientation",
        L"pageSize", L"resolution", L"reverseOrder", L"scalingPageOrientation", L"scalingPageSize", L"ticketGeneration",
        L"usePrinterDefaults" });
    const auto folderRestricted = set({ L"alignment", L"docBoxDestination", L"shiftHorizontal", L"legendPosition",
        L"rotation", L"softProofMode", L"shiftVertical" });
    // A subset of folderRestricted; docBoxDestination, legendPosition and softProofMode are
    // restricted without being allowed.
    const auto allowedWithFolder = set({ L"alignment", L"shiftHorizontal", L"rotation", L"shiftVertical" });
    const auto notIgnoringDefaults = set({ L"legendPosition", L"softProofMode" });

    // Pools the names of both models; one that both offer counts once.
    std::set<std::wstring> seen;
    for (const std::wstring& model : { std::wstring(L"QW7000"), std::wstring(L"TC76") }) {
        DataModelPrinter printer(model);
        PrintSettingsModel ui(printer.Config(), printer.NewSettings());
        for (const auto& [name, strategy] : ui.GetStrategies()) {
            SCOPED_TRACE(Name(name));
            seen.insert(name);
            std::wstring preset = L"noPreset";
            for (const auto& [family, names] : presets)
                if (names.count(name))
                    preset = family;
            // Traced for legendPosition: finishingPreset, bypasses tracking, doesn't affect the
            // soft proof, requires a ticket, is restricted by the folder assistant and not allowed
            // with it, and doesn't ignore the printer defaults.
            EXPECT_EQ(strategy->GetPresetName(), preset);
            EXPECT_EQ(strategy->BypassesPresetTracking(), bypass.count(name) == 1);
            EXPECT_EQ(strategy->AffectsSoftProof(), noSoftProof.count(name) == 0);
            EXPECT_EQ(strategy->RequiresTicketGeneration(), noTicket.count(name) == 0);
            EXPECT_EQ(strategy->IsRestrictedByFolderAssistant(), folderRestricted.count(name) == 1);
            EXPECT_EQ(strategy->IsAllowedWithFolderAssistant(), allowedWithFolder.count(name) == 1);
            EXPECT_EQ(strategy->IgnoresPrinterDefaults(), notIgnoringDefaults.count(name) == 0);
        }
    }
    // The checks above run once per strategy found, so they would all pass on an empty list. This
    // lower bound rules that out.
    EXPECT_GE(seen.size(), 60u);
}

} // namespace
