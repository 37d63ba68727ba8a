// The Config tree built from printers of the shipped models, answered by the
// back-channel stand-in's fixture printers, and written back into the data
// model and its store.
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "ConfigFixture.h"
#include "device/PrinterConfig.h"
#include "dsui/ConfigTree.h"
#include "kvr/IKVR.h"
#include "plat/Text.h"

using dsui::ConfigContext;
using dsui::ConfigTree;

namespace {

// source, kind, state, type, size, orientation
using FeederRow = std::tuple<int, int, int, int, int, int>;

std::vector<FeederRow> FeedersOf(vexa::PrinterConfig& config)
{
    std::vector<FeederRow> rows;
    for (const auto& f : config.GetDynamicDeviceConfig()->getFeeders())
        rows.emplace_back(f->getMediaSource(), f->getKind(), f->getState(), f->getMediaType(), f->getMediaSize(),
            f->getOrientation());
    return rows;
}

std::vector<std::wstring> FoldProgramsOf(vexa::PrinterConfig& config)
{
    std::vector<std::wstring> names;
    for (const auto& p : config.GetDynamicDeviceConfig()->getFoldPrograms())
        names.emplace_back(p->getName());
    return names;
}

std::vector<std::wstring> Keys(const ConfigTree& node)
{
    std::vector<std::wstring> keys;
    for (const auto& [key, child] : node)
        keys.push_back(key);
    return keys;
}

std::vector<std::wstring> Values(const ConfigTree& node, const wchar_t* path)
{
    std::vector<std::wstring> values;
    for (const auto& [key, child] : node)
        values.push_back(child.get<std::wstring>(path));
    return values;
}

using ConfigTreeTest = dsuitest::ConfigFixture<>;

} // namespace

TEST(FeedPreferenceNames, BothWays)
{
    const struct {
        int value;
        const wchar_t* name;
        int back;
    } rows[] = {
        { 0, L"FEED_PREFERENCE_UNKNOWN", 0 },
        { 1, L"FEED_PREFERENCE_ROLL_THEN_SHEET", 1 },
        { 2, L"FEED_PREFERENCE_SHEET_THEN_ROLL", 2 },
        { 3, L"", 1 },
        { -1, L"", 1 },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(dsui::FeedPreferenceToName(row.value), row.name) << row.value;
        EXPECT_EQ(dsui::FeedPreferenceFromName(row.name), row.back) << row.value;
    }
    EXPECT_EQ(dsui::FeedPreferenceFromName(L"feed_preference_sheet_then_roll"), 1);
    EXPECT_EQ(dsui::FeederKindFromText(L"Cut Sheet Feeder"), 1);
    EXPECT_EQ(dsui::FeederKindFromText(L"cut sheet feeder"), -1);
}

TEST_F(ConfigTreeTest, TwoRollsAndATrayOfAFourRollModel)
{
    m_texts.missing = { L"text.mediaSize.A0", L"text.configurePrintSysInfo.header" };
    vexa::PrinterConfig& config = Connect(L"RCX700", L"rolls-and-tray");
    const ConfigTree& c = Tree().get_child(L"Config");

    EXPECT_EQ(Keys(Tree()), std::vector<std::wstring> { L"Config" });
    EXPECT_EQ(Keys(c),
        (std::vector<std::wstring> {
            L"title", L"Buttons", L"MediaConfig", L"FinisherConfig", L"FoldProgramConfig", L"FolderConfig" }));
    EXPECT_EQ(c.get<std::wstring>(L"title"), L"");
    EXPECT_EQ(
        Values(c.get_child(L"Buttons"), L"<xmlattr>.id"), (std::vector<std::wstring> { L"BTN_OK", L"BTN_CANCEL" }));
    EXPECT_EQ(c.get<std::wstring>(L"Buttons.button.name"), L"<text.general.ok>");

    const ConfigTree& media = c.get_child(L"MediaConfig");
    EXPECT_EQ(Keys(media),
        (std::vector<std::wstring> { L"title", L"help", L"infoHeader", L"FeederHeader", L"MediaTypeCatalog",
            L"MediaSizeCatalog", L"MediaOrientationCatalog", L"FeederConfig", L"feedPreferenceCatalog",
            L"FeedPreferenceText" }));
    EXPECT_EQ(media.get<std::wstring>(L"help"),
        L"/help/qelkpx2EN_US.chm::/"
        L"GUID-E82CADCA-2DB7-4FC7-B65B-4B289DEDE257.html");
    EXPECT_EQ(Keys(media.get_child(L"FeederHeader")),
        (std::vector<std::wstring> { L"source", L"type", L"size", L"orientation" }));

    // A size without translation is counted but has no item.
    const ConfigTree& sizes = media.get_child(L"MediaSizeCatalog");
    EXPECT_EQ(sizes.get<std::size_t>(L"<xmlattr>.count"), config.GetSupportedMediaSizes(0).size());
    EXPECT_EQ(sizes.get_child(L"Items").size() + 1, config.GetSupportedMediaSizes(0).size());
    const auto sizeIds = Values(sizes.get_child(L"Items"), L"<xmlattr>.id");
    EXPECT_EQ(std::count(sizeIds.begin(), sizeIds.end(), L"A0"), 0);
    EXPECT_EQ(std::count(sizeIds.begin(), sizeIds.end(), L"A1"), 1);
    EXPECT_EQ(sizes.get<std::wstring>(L"Items.mediaSize.name"),
        L"<text.mediaSize." + sizes.get<std::wstring>(L"Items.mediaSize.<xmlattr>.id") + L">");
    EXPECT_EQ(Values(media.get_child(L"MediaOrientationCatalog.Items"), L"<xmlattr>.id"),
        (std::vector<std::wstring> { L"PORTRAIT", L"LANDSCAPE" }));

    // Four rolls and a tray; rolls 3 and 4 hold nothing; the tray carries an
    // orientation.
    const ConfigTree& feeders = media.get_child(L"FeederConfig");
    EXPECT_EQ(feeders.get<std::wstring>(L"<xmlattr>.count"), L"5");
    EXPECT_EQ(Values(feeders.get_child(L"Feeders"), L"<xmlattr>.id"),
        (std::vector<std::wstring> { L"ROLL_1", L"ROLL_2", L"ROLL_3", L"ROLL_4", L"TRAY_1" }));
    EXPECT_EQ(Values(feeders.get_child(L"Feeders"), L"mediaSizeID"),
        (std::vector<std::wstring> { L"A0", L"A1", L"", L"", L"A4" }));
    EXPECT_EQ(Values(feeders.get_child(L"Feeders"), L"type"),
        (std::vector<std::wstring> { L"Continuous Roll Feeder", L"Continuous Roll Feeder", L"Continuous Roll Feeder",
            L"Continuous Roll Feeder", L"Cut Sheet Feeder" }));
    const ConfigTree& tray = std::prev(feeders.get_child(L"Feeders").end())->second;
    EXPECT_EQ(Keys(tray),
        (std::vector<std::wstring> { L"<xmlattr>", L"name", L"type", L"mediaTypeID", L"mediaSizeID", L"orientation" }));
    EXPECT_EQ(tray.get<std::wstring>(L"name"), L"<text.mediaSource.TRAY_1>");
    EXPECT_EQ(tray.get<std::wstring>(L"orientation"),
        config.GetFeeder(8)->getOrientation() == 1 ? L"LANDSCAPE" : L"PORTRAIT");
    const ConfigTree& roll3 = std::next(feeders.get_child(L"Feeders").begin(), 2)->second;
    EXPECT_EQ(
        Keys(roll3), (std::vector<std::wstring> { L"<xmlattr>", L"name", L"type", L"mediaTypeID", L"mediaSizeID" }));
    EXPECT_EQ(roll3.get<std::wstring>(L"mediaTypeID"), L"");

    EXPECT_EQ(media.get<std::wstring>(L"feedPreferenceCatalog.<xmlattr>.count"), L"2");
    EXPECT_EQ(Values(media.get_child(L"feedPreferenceCatalog.Items"), L"<xmlattr>.id"),
        (std::vector<std::wstring> { L"FEED_PREFERENCE_ROLL_THEN_SHEET", L"FEED_PREFERENCE_SHEET_THEN_ROLL" }));
    EXPECT_EQ(media.get<std::wstring>(L"feedPreferenceCatalog.feedPreferenceID"),
        dsui::FeedPreferenceToName(config.GetDynamicDeviceConfig()->getFeedPreference()));

    // No folder, no fold programs on this model: the sections are there without
    // children.
    EXPECT_TRUE(c.get_child(L"FoldProgramConfig").empty());
    EXPECT_TRUE(c.get_child(L"FolderConfig").empty());
}

TEST_F(ConfigTreeTest, FolderModelFinishersBeltsAndFoldPrograms)
{
    vexa::PrinterConfig& config = Connect(L"QW7000", L"folder");
    const ConfigTree& c = Tree().get_child(L"Config");

    const ConfigTree& finishers = c.get_child(L"FinisherConfig");
    EXPECT_EQ(Keys(finishers), (std::vector<std::wstring> { L"title", L"infoHeader", L"help", L"Finishers" }));
    const ConfigTree& list = finishers.get_child(L"Finishers.Finishers");
    EXPECT_EQ(finishers.get<std::size_t>(L"Finishers.<xmlattr>.count"), config.GetOptionalFinishers().size());
    ASSERT_EQ(list.size(), config.GetOptionalFinishers().size());
    for (const auto& [key, item] : list) {
        EXPECT_EQ(key, L"finisher");
        const std::wstring id = item.get<std::wstring>(L"<xmlattr>.id");
        EXPECT_EQ(item.get<std::wstring>(L"name"), L"<text.configurePrintSystemInformation." + id + L">");
        const bool expected = id == L"FOLDER" ? config.GetFoldAbility() : id == L"TDT" ? config.GetTDTAbility() : false;
        EXPECT_EQ(item.get<std::wstring>(L"isChecked"), expected ? L"true" : L"false") << id;
    }
    EXPECT_EQ(list.begin()->second.get<std::wstring>(L"<xmlattr>.id"), L"FOLDER");
    EXPECT_EQ(list.begin()->second.get<std::wstring>(L"isChecked"), L"true");

    // The placeholder program is counted but has no item.
    const ConfigTree& folds = c.get_child(L"FoldProgramConfig");
    EXPECT_EQ(Keys(folds),
        (std::vector<std::wstring> {
            L"title", L"infoHeader", L"help", L"ErrorMessage", L"Dependencies", L"FoldPrograms" }));
    EXPECT_EQ(folds.get<std::wstring>(L"Dependencies.dependency.id"), L"FOLDER");
    EXPECT_EQ(folds.get<std::wstring>(L"FoldPrograms.<xmlattr>.count"), L"3");
    EXPECT_EQ(Values(folds.get_child(L"FoldPrograms.FoldPrograms"), L"<xmlattr>.id"),
        (std::vector<std::wstring> { L"ID-DIN fold", L"ID-AFNOR fold" }));

    // Stacker and two belts: the belt form with "NO_BELT" first, belt 2 chosen.
    const ConfigTree& folder = c.get_child(L"FolderConfig");
    EXPECT_EQ(Keys(folder), (std::vector<std::wstring> { L"Dependencies", L"FoldDeposits", L"FoldBindingElements" }));
    const std::size_t deposits = config.GetOptionalFoldDeposits().size();
    ASSERT_GE(deposits, 2U);
    EXPECT_EQ(folder.get<std::size_t>(L"FoldDeposits.<xmlattr>.count"), deposits);
    const ConfigTree& belts = folder.get_child(L"FoldDeposits.FoldDeposits.BeltCatalog");
    EXPECT_EQ(belts.get<std::size_t>(L"<xmlattr>.count"), deposits);
    const auto beltIds = Values(belts.get_child(L"BeltCatalog"), L"<xmlattr>.id");
    ASSERT_EQ(beltIds.size(), deposits + 1);
    EXPECT_EQ(beltIds.front(), L"NO_BELT");
    const auto beltNames = Values(belts.get_child(L"BeltCatalog"), L"name");
    EXPECT_EQ(std::count(beltNames.begin(), beltNames.end(), L"<text.configurePrintSystemInformation.BELT_1_BIS>"), 1);
    EXPECT_EQ(folder.get<std::wstring>(L"FoldDeposits.FoldDeposits.beltID"), L"BELT_2");
    for (const auto& [key, item] : folder.get_child(L"FoldBindingElements.FoldBindingElements")) {
        EXPECT_EQ(key, L"foldBindingElements");
        const std::wstring id = item.get<std::wstring>(L"<xmlattr>.id");
        const auto* device = config.GetDynamicDeviceConfig();
        const bool expected = id == L"PUNCHING" ? device->getPunchAbility()
            : id == L"REINFORCE_STRIP"          ? device->getReinforceAbility()
                                                : false;
        EXPECT_EQ(item.get<std::wstring>(L"isChecked"), expected ? L"true" : L"false") << id;
    }
}

// OK without edits: the feeders of the model's sources come back loaded (rolls
// keep no orientation of their own), fold programs and the rest as they were.
TEST_F(ConfigTreeTest, UneditedTreeWritesBackWhatWasRead)
{
    for (const auto& row : dsuitest::kWriteBackPrinters) {
        SCOPED_TRACE(plat::ToUtf8(row.model) + " " + plat::ToUtf8(row.host));
        vexa::PrinterConfig& config = ConnectAnew(row);
        const auto folds = FoldProgramsOf(config);
        const int belts = config.GetDynamicDeviceConfig()->getBeltNumbers();
        const int preference = config.GetDynamicDeviceConfig()->getFeedPreference();
        std::vector<FeederRow> expected;
        for (auto f : FeedersOf(config)) {
            auto& [source, kind, state, type, size, orientation] = f;
            const bool roll = source >= 1 && source <= config.GetNumberOfRolls();
            const bool tray = source >= 8 && source < 8 + config.GetNumberOfTrays();
            if (!roll && !tray)
                continue;
            state = 1;
            if (roll || orientation < 0 || orientation > 1)
                orientation = 0;
            expected.push_back(f);
        }
        ASSERT_FALSE(expected.empty());
        m_context->WriteBackAndStore();

        auto later = ReadBack();
        std::sort(expected.begin(), expected.end());
        auto actual = FeedersOf(*later);
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected);
        auto storedFolds = folds;
        std::erase(storedFolds, std::wstring(dsui::FoldProgramPlaceholder));
        EXPECT_EQ(FoldProgramsOf(*later), config.GetFoldProgramsSupport() ? storedFolds : std::vector<std::wstring> {});
        EXPECT_EQ(later->GetDynamicDeviceConfig()->getBeltNumbers(), belts);
        EXPECT_EQ(later->GetDynamicDeviceConfig()->getFeedPreference(), preference);
    }
}

TEST_F(ConfigTreeTest, EditsAreStoredAndReadBack)
{
    vexa::PrinterConfig& config = Connect(L"QW7000", L"folder");
    ConfigTree& c = Tree().get_child(L"Config");
    ConfigTree& roll2 = std::next(c.get_child(L"MediaConfig.FeederConfig.Feeders").begin())->second;
    roll2.put(L"mediaTypeID", c.get<std::wstring>(L"MediaConfig.MediaTypeCatalog.Items.mediaType.<xmlattr>.id"));
    roll2.put(L"mediaSizeID", L"A1");
    c.put(L"MediaConfig.feedPreferenceCatalog.feedPreferenceID", L"FEED_PREFERENCE_SHEET_THEN_ROLL");
    c.get_child(L"FinisherConfig.Finishers.Finishers").begin()->second.put(L"isChecked", L"false");
    c.put(L"FolderConfig.FoldDeposits.FoldDeposits.beltID", L"NO_BELT");
    // As the list binder rewrites the list: `name` first, then the identifier.
    ConfigTree& list = c.get_child(L"FoldProgramConfig.FoldPrograms.FoldPrograms");
    list.clear();
    for (const wchar_t* name : { L"AFNOR fold", L"Letter fold" }) {
        ConfigTree entry;
        entry.put(L"name", name);
        entry.put(L"<xmlattr>.id", name);
        list.push_back({ L"foldProgram", entry });
    }
    const int firstType = dm::CEnumerations::MEDIA_TYPE_ENUMFromString(
        c.get<std::wstring>(L"MediaConfig.MediaTypeCatalog.Items.mediaType.<xmlattr>.id").c_str());
    (void)config;
    m_context->WriteBackAndStore();

    auto later = ReadBack();
    const auto feeders = FeedersOf(*later);
    ASSERT_EQ(feeders.size(), 2U);
    EXPECT_EQ(feeders[1], (FeederRow { 2, 0, 1, firstType, dm::CEnumerations::FORMAT_ID_ENUMFromString(L"A1"), 0 }));
    EXPECT_EQ(later->GetDynamicDeviceConfig()->getFeedPreference(), 2);
    EXPECT_FALSE(later->GetFoldAbility());
    EXPECT_EQ(later->GetDynamicDeviceConfig()->getBeltNumbers(), 0);
    EXPECT_EQ(FoldProgramsOf(*later), (std::vector<std::wstring> { L"AFNOR fold", L"Letter fold" }));
}

// A bad entry adds no feeder at all (nothing half set); entries without media
// are not written; a missing section leaves the device configuration without
// feeders or fold programs.
TEST_F(ConfigTreeTest, BadEntriesAndMissingSections)
{
    vexa::PrinterConfig& config = Connect(L"RCX700", L"rolls-and-tray");
    ConfigTree& feeders = Tree().get_child(L"Config.MediaConfig.FeederConfig.Feeders");
    auto it = feeders.begin();
    it->second.put(L"mediaSizeID", L"NOT_A_SIZE"); // ROLL_1: unknown size
    (++it)->second.put(L"<xmlattr>.id", L"ROLL_9"); // ROLL_2: unknown source
    (++it)->second.put(L"mediaTypeID",
        L"NOT_A_TYPE"); // ROLL_3: empty size anyway
    (++it)->second.put(L"type", L"continuous roll feeder");
    it->second.put(L"mediaTypeID", L"ANY");
    it->second.put(L"mediaSizeID", L"A0"); // ROLL_4: unknown kind text
    (++it)->second.put(L"orientation",
        L"SIDEWAYS"); // TRAY_1: unknown orientation
    m_context->WriteBackFeeders();
    EXPECT_TRUE(config.GetDynamicDeviceConfig()->getFeeders().empty());

    Tree().get_child(L"Config.MediaConfig.FeederConfig").erase(L"Feeders");
    Tree().get_child(L"Config").erase(L"FoldProgramConfig");
    Tree().get_child(L"Config.MediaConfig").erase(L"feedPreferenceCatalog");
    config.GetDynamicDeviceConfig()->addFoldProgram(L"DIN fold");
    config.GetDynamicDeviceConfig()->setFeedPreference(2);
    m_context->WriteBackAndStore();
    EXPECT_TRUE(config.GetDynamicDeviceConfig()->getFeeders().empty());
    EXPECT_TRUE(config.GetDynamicDeviceConfig()->getFoldPrograms().empty());
    EXPECT_EQ(config.GetDynamicDeviceConfig()->getFeedPreference(), 2);
}

TEST_F(ConfigTreeTest, DepositFormAndBindingElementsWriteBack)
{
    vexa::PrinterConfig& config = Connect(L"QW7000", L"folder");
    // The deposit form, as for a model with one fold deposit: BELT_1 checked
    // means belt 1.
    ConfigTree& folder = Tree().get_child(L"Config.FolderConfig");
    ConfigTree deposits;
    deposits.put(L"<xmlattr>.count", 1);
    ConfigTree item;
    item.put(L"<xmlattr>.id", L"BELT_1");
    item.put(L"name", L"belt");
    item.put(L"isChecked", L"1");
    ConfigTree list;
    list.push_back({ L"foldDeposit", item });
    deposits.push_back({ L"FoldDeposits", list });
    folder.put_child(L"FoldDeposits", deposits);
    for (auto& [key, element] : folder.get_child(L"FoldBindingElements.FoldBindingElements"))
        element.put(L"isChecked", element.get<std::wstring>(L"<xmlattr>.id") == L"PUNCHING" ? L"0" : L"true");
    m_context->WriteBackFoldDeposits();
    m_context->WriteBackFoldBindingElements();
    EXPECT_EQ(config.GetDynamicDeviceConfig()->getBeltNumbers(), 1);
    EXPECT_FALSE(config.GetDynamicDeviceConfig()->getPunchAbility());

    // A truth value outside the four skips the entry.
    folder.get_child(L"FoldDeposits.FoldDeposits").begin()->second.put(L"isChecked", L"yes");
    m_context->WriteBackFoldDeposits();
    EXPECT_EQ(config.GetDynamicDeviceConfig()->getBeltNumbers(), 1);
}

namespace {

// Each finisher entry reaches the ability of its own finisher: every one checked alone, and
// every one left out alone (the copy delivery tray and the double-decker stacker among them).
TEST_F(ConfigTreeTest, EachFinisherWritesItsOwnAbility)
{
    vexa::PrinterConfig& config = Connect(L"QW7000", L"folder");
    const wchar_t* ids[] = { L"TDT", L"FOLDER", L"CDT", L"DOUBLE_DECKER" };
    auto abilities = [&config] {
        vexa::IDynamicDeviceConfig& device = *config.GetDynamicDeviceConfig();
        return std::vector<bool> { config.GetTDTAbility(), config.GetFoldAbility(), device.getCDTAbility(),
                                   device.getTwoTrayStackerAbility() };
    };
    for (bool alone : { true, false })
        for (std::size_t chosen = 0; chosen < std::size(ids); ++chosen) {
            SCOPED_TRACE(plat::ToUtf8(ids[chosen]) + (alone ? " alone" : " left out"));
            ConfigTree list;
            for (std::size_t i = 0; i < std::size(ids); ++i) {
                ConfigTree item;
                item.put(L"<xmlattr>.id", ids[i]);
                item.put(L"isChecked", (i == chosen) == alone ? L"1" : L"0");
                list.push_back({ L"finisher", item });
            }
            Tree().get_child(L"Config.FinisherConfig").put_child(L"Finishers.Finishers", list);
            m_context->WriteBackFinishers();
            std::vector<bool> expected(std::size(ids), !alone);
            expected[chosen] = alone;
            EXPECT_EQ(abilities(), expected);
        }
}

} // namespace
