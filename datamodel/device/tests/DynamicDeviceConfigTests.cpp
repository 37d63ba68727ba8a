// The dynamic device configuration and its three sources: the settings document, the fixture
// printers of the back-channel stand-in, and the values stored for the printer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "DeviceTestSupport.h"
#include "device/DeviceExceptions.h"
#include "device/DynamicDeviceConfig.h"
#include "device/DynamicDeviceConfigState.h"
#include "device/PropertiesMapping.h"
#include "plat/DebugOutput.h"
#include "plat/Text.h"
#include "registry/RegistryService.h"

using namespace vexa;

namespace {

constexpr std::int32_t ModelQW7000 = 6;
constexpr std::int32_t ProtocolVrt = 0;

// kind, media source, media type, media size, state, condition, orientation, media-size job-ticket name
using FeederRow = std::tuple<int, int, int, int, int, int, int, std::wstring>;

std::vector<FeederRow> FeedersOf(const DynamicDeviceConfig& config)
{
    std::vector<FeederRow> rows;
    for (const auto& f : config.getFeeders())
        rows.emplace_back(f->getKind(), f->getMediaSource(), f->getMediaType(), f->getMediaSize(), f->getState(),
            f->getCondition(), f->getOrientation(), f->getMediaSizeQjtName());
    return rows;
}

std::vector<std::wstring> FoldProgramsOf(const DynamicDeviceConfig& config)
{
    std::vector<std::wstring> names;
    for (const auto& p : config.getFoldPrograms())
        names.emplace_back(p->getName());
    return names;
}

class DynamicDeviceConfigTest : public devtest::DeviceTest {
protected:
    std::unique_ptr<DynamicDeviceConfig> Make(const std::wstring& printer)
    {
        return std::make_unique<DynamicDeviceConfig>(printer.c_str(), nullptr, ModelQW7000, ProtocolVrt);
    }
};

} // namespace

TEST(DeviceModel, FeedersByKindAndLookups)
{
    plat::test::TempRoot root;
    DynamicDeviceConfig config(L"no such printer", nullptr, 0, 0);
    EXPECT_TRUE(config.getFeeders().empty()); // no document: nothing loaded

    const struct {
        int kind;
        int expectedKind;
        int source;
        bool sheetFed;
    } rows[] = { { 0, 0, 0, false }, { 1, 1, 0, true }, { 2, 2, 7, true }, { 5, 2, 7, true }, { -1, 2, 7, true } };
    for (const auto& row : rows) {
        IFeeder* feeder = config.addFeeder(row.kind);
        EXPECT_EQ(feeder->getKind(), row.expectedKind) << row.kind;
        EXPECT_EQ(feeder->getMediaSource(), row.source) << row.kind;
        EXPECT_EQ(feeder->isSheetFed(), row.sheetFed) << row.kind;
        EXPECT_EQ(feeder->getIndex(), -1);
    }
    EXPECT_EQ(config.countFeeders(2), 3);
    EXPECT_EQ(config.getFeederById(7)->getKind(), 2);
    EXPECT_THROW(config.getFeederById(8), ObjectNotFoundInCollection);

    config.addFoldProgram(L"Z");
    config.addFoldProgram(L"Z");
    EXPECT_EQ(config.getFoldPrograms().size(), 2u);
    EXPECT_EQ(config.findFoldProgram(L"Z"), config.getFoldPrograms()[0].get());
    EXPECT_EQ(config.findFoldProgram(L"z"), nullptr);

    config.addMedia(L"Display", L"QJT", true, false, {});
    EXPECT_NE(config.findMedia(L"QJT"), nullptr);
    EXPECT_EQ(config.findMedia(L"Display"), nullptr); // job-ticket name, not the display name
    config.addMediaTypeMapping(3, 10);
    config.addMediaTypeMapping(3, 11);
    EXPECT_EQ(config.getMediaTypeMapping().at(3), 10);

    config.clear();
    EXPECT_TRUE(config.getFeeders().empty());
    EXPECT_TRUE(config.getFoldPrograms().empty());
    EXPECT_TRUE(config.getMedia().empty());
}

TEST(DeviceModel, MediaAndSizeEquality)
{
    const IMedia::Attributes a { { L"cad", { { L"fine", L"600" } } } };
    const IMedia::Attributes b { { L"cad", { { L"fine", L"300" } } } };
    const Media base(L"N", L"Q", true, false, a);
    const struct {
        Media other;
        bool equal;
    } rows[] = {
        { Media(L"N", L"Q", true, false, a), true },
        { Media(L"N", L"Q", true, false, b), false },
        { Media(L"M", L"Q", true, false, a), false },
        { Media(L"N", L"R", true, false, a), false },
        { Media(L"N", L"Q", false, false, a), false },
        { Media(L"N", L"Q", true, true, a), false },
        { Media(L"M", L"R", false, true, b), false }, // everything differs
    };
    for (const auto& row : rows)
        EXPECT_EQ(base.equals(row.other), row.equal) << plat::ToUtf8(row.other.getName());

    const DynamicMediaSizeDescription size(L"A0", L"A0", 841000, { 1189000 });
    EXPECT_TRUE(size.equals(DynamicMediaSizeDescription(L"A0", L"A0", 841000, { 1189000 })));
    EXPECT_FALSE(size.equals(DynamicMediaSizeDescription(L"A0", L"A0", 841000, { 1189000, 1 })));
    EXPECT_FALSE(size.equals(DynamicMediaSizeDescription(L"A0", L"A0", 841001, { 1189000 })));
}

TEST(DeviceModel, InkSettingsStartEmptyAndHandOutCopies)
{
    InkSettings inks;
    EXPECT_EQ(inks.getInkLevel1(), -1);
    EXPECT_EQ(inks.getInkLevel5(), -1);
    EXPECT_FALSE(inks.isInk1State0() || inks.isInk1State2() || inks.isInk1State3());
    inks.inkStates[2] = 2;
    inks.inkStates[4] = 7;
    EXPECT_TRUE(inks.isInk3State2());
    EXPECT_FALSE(inks.isInk5State0() || inks.isInk5State2() || inks.isInk5State3());
    inks.feederMedia.emplace(1, std::make_pair(std::wstring(L"A0"), std::wstring(L"first")));
    inks.feederMedia.emplace(1, std::make_pair(std::wstring(L"A1"), std::wstring(L"second")));
    auto copy = inks.getFeederMedia();
    ASSERT_EQ(copy.count(1), 2u);
    EXPECT_EQ(copy.begin()->second.second, L"first");
    copy.clear();
    EXPECT_EQ(inks.getFeederMedia().size(), 2u);
}

TEST_F(DynamicDeviceConfigTest, DocumentSourceGivesWhatTheModelCanHave)
{
    const std::wstring printer = AddModelPrinter(L"QW7000");
    auto config = Make(printer);

    // Manual feed only; optional folder, belts and binding do not count.
    ASSERT_EQ(config->getFeeders().size(), 1u);
    EXPECT_EQ(config->getFeeders()[0]->getKind(), 2);
    EXPECT_EQ(config->getDestinationMode(), 2);
    EXPECT_TRUE(config->getTDTAbility());
    EXPECT_FALSE(config->getFoldAbility());
    EXPECT_FALSE(config->getCDTAbility());
    EXPECT_FALSE(config->getTwoTrayStackerAbility());
    EXPECT_EQ(config->getBeltNumbers(), 0);
    EXPECT_FALSE(config->getReinforceAbility());
    EXPECT_FALSE(config->getPunchAbility());
    EXPECT_EQ(config->getLeftMargin(), 3000);
    EXPECT_EQ(config->getRightMargin(), 3000);
    EXPECT_EQ(config->getTopMargin(), 5000);
    EXPECT_EQ(config->getBottomMargin(), 5000);
    EXPECT_TRUE(config->isAccountingQTSCompliant());
    EXPECT_TRUE(config->isFolderVarnfoldType()); // model 6
    EXPECT_EQ(config->getMediaTypeMapping().size(), 9u);
    EXPECT_EQ(config->getMediaTypeMapping().at(1), 3); // PLAINPAPER_WEIGHT_75 -> PLAINPAPER_75G
    EXPECT_EQ(config->getCurrentState(), BackchannelDeviceConfigState::instance());
}

TEST_F(DynamicDeviceConfigTest, EachPrinterReadsItsOwnDocument)
{
    const std::wstring folderPrinter = AddModelPrinter(L"QW7000");
    const std::wstring tray = AddModelPrinter(L"RCX700");
    const std::wstring broken = AddPrinter(m_root->path() / "missing.xml");
    auto first = Make(folderPrinter);
    auto second = std::make_unique<DynamicDeviceConfig>(tray.c_str(), nullptr, 32, 2);
    auto third = Make(broken);
    EXPECT_EQ(first->getMediaTypeMapping().size(), 9u);
    EXPECT_TRUE(second->getMediaTypeMapping().empty());
    // A printer whose document cannot be read never gets another printer's document.
    EXPECT_TRUE(third->getMediaTypeMapping().empty());
    EXPECT_TRUE(third->getFeeders().empty());
    EXPECT_EQ(third->getCurrentState(), XmlDeviceConfigState::instance());
}

namespace {

struct FixtureCase {
    const char* host;
    std::vector<FeederRow> feeders;
    std::vector<std::wstring> foldPrograms;
    std::size_t media;
    std::size_t sizes;
    std::size_t statusEntries;
    int destinationMode;
    int beltNumbers;
    bool fold;
    bool tdt;
};

std::ostream& operator<<(std::ostream& out, const FixtureCase& c) { return out << c.host; }

class FixturePrinterTest : public DynamicDeviceConfigTest, public ::testing::WithParamInterface<FixtureCase> {
};

} // namespace

TEST_P(FixturePrinterTest, ConnectReadsThePrinterAndStoresWhatTheRegistryGivesBack)
{
    const FixtureCase& c = GetParam();
    InstallBackchannel();
    const std::wstring printer = AddModelPrinter(L"QW7000");
    auto config = Make(printer);
    config->connect(plat::FromUtf8(c.host).c_str(), 17);

    EXPECT_EQ(config->getPrinterStatus().getConnectionState(), 0);
    EXPECT_EQ(FeedersOf(*config), c.feeders);
    EXPECT_EQ(FoldProgramsOf(*config), c.foldPrograms);
    EXPECT_EQ(config->getMedia().size(), c.media);
    EXPECT_EQ(config->getMediaSizeDescriptions().size(), c.sizes);
    EXPECT_EQ(config->getPrinterStatus().getStatusEntries().size(), c.statusEntries);
    EXPECT_EQ(config->getDestinationMode(), c.destinationMode);
    EXPECT_EQ(config->getBeltNumbers(), c.beltNumbers);
    EXPECT_EQ(config->getFoldAbility(), c.fold);
    EXPECT_EQ(config->getTDTAbility(), c.tdt);
    EXPECT_EQ(config->getCurrentState(), BackchannelDeviceConfigState::instance());

    // Stored, then read back by a configuration whose printer has gone silent.
    config->store();
    auto later = Make(printer);
    later->connect(L"silent", 17);
    EXPECT_EQ(later->getPrinterStatus().getConnectionState(), 8); // time-out
    EXPECT_EQ(FeedersOf(*later), FeedersOf(*config));             // no manual feeder among them
    std::vector<std::wstring> stored = c.foldPrograms;
    std::erase(stored, L"95a162ff-4aef-4655-8ae6-4b749851cc5d");
    EXPECT_EQ(FoldProgramsOf(*later), stored);
    EXPECT_EQ(later->getMedia().size(), c.media);
    EXPECT_EQ(later->getMediaSizeDescriptions().size(), c.sizes);
    EXPECT_EQ(later->getDestinationMode(), c.destinationMode);
    EXPECT_EQ(later->getBeltNumbers(), c.beltNumbers);
    EXPECT_EQ(later->getFoldAbility(), c.fold);
    EXPECT_EQ(later->getLeftMargin(), config->getLeftMargin());
    EXPECT_EQ(later->getBottomMargin(), config->getBottomMargin());
    EXPECT_EQ(plat::ToUtf8(later->getHostName()), c.host); // the stored host name is read back
    EXPECT_EQ(later->getCurrentState(), BackchannelDeviceConfigState::instance());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixturePrinterTest,
    ::testing::Values(
        FixtureCase { "roll-only", { { 0, 1, 3, 3, 1, 0, 0, L"A0" } }, {}, 0, 0, 0, 0, -1, false, false },
        FixtureCase { "rolls-and-tray",
            { { 0, 2, 73, 4, 1, 0, 0, L"A1" }, { 0, 1, 2, 3, 1, 2, 1, L"A0" }, { 1, 8, 4, 7, 3, 0, 0, L"A4" } }, {}, 0,
            0, 3, 3, -1, false, false },
        FixtureCase { "folder", { { 0, 1, 1, 2, 1, 0, 0, L"E_PLUS" } },
            { L"DIN fold", L"AFNOR fold", L"95a162ff-4aef-4655-8ae6-4b749851cc5d" }, 2, 3, 0, 2, 2, true, true },
        FixtureCase { "empty-feeders", {}, {}, 0, 0, 0, 2, -1, false, false }),
    [](const auto& info) {
        std::string name = info.param.host;
        std::erase(name, '-');
        return name;
    });

TEST_F(DynamicDeviceConfigTest, RollOnlyPrinterDetails)
{
    InstallBackchannel();
    const std::wstring printer = AddModelPrinter(L"QW7000");
    auto config = Make(printer);
    config->connect(L"roll-only", 17);
    const IFeeder& roll = *config->getFeeders().at(0);
    EXPECT_EQ(std::wstring(roll.getMediaSizeName()), L"A0 roll");
    EXPECT_EQ(std::wstring(roll.getMediaTypeText()), L"Plain paper 75 g");
    EXPECT_EQ(std::wstring(roll.getMediaQjtName()), L"plain-75");
    EXPECT_EQ(roll.getMediaSizeWidth(), 841000);
    EXPECT_EQ(roll.getIndex(), 0);
    const PrinterStatus& status = config->getPrinterStatus();
    EXPECT_EQ(status.getPrinterState(), 1);
    EXPECT_EQ(status.getSslState(), 0);
    EXPECT_TRUE(status.getHandlerFlag());
    const IInkSettings& inks = config->getInkSettings();
    EXPECT_EQ(inks.getInkLevel1(), 80);
    EXPECT_EQ(inks.getInkLevel2(), -1);
    EXPECT_TRUE(inks.isInk4State2());
    EXPECT_TRUE(inks.isInk5State3());
    EXPECT_EQ(config->getLeftMargin(), 4000);
    EXPECT_EQ(config->getTopMargin(), 6000);
    EXPECT_EQ(config->getFeedPreference(), 2);
    EXPECT_FALSE(config->isAccountingAvailable());
}

TEST_F(DynamicDeviceConfigTest, TraysRollsAndInksOfTheSecondFixture)
{
    InstallBackchannel();
    auto config = Make(AddModelPrinter(L"QW7000"));
    config->connect(L"rolls-and-tray", 17);
    // Every reported feeder with media is listed in the ink settings, manual and unknown ones too.
    const auto media = config->getInkSettings().getFeederMedia();
    EXPECT_EQ(media.size(), 5u);
    EXPECT_EQ(media.count(1), 3u);
    EXPECT_EQ(media.find(2)->second.first, L"A4 sheet");
    // Any ink in state 0 adds one entry (2, 12).
    const auto& entries = config->getPrinterStatus().getStatusEntries();
    EXPECT_EQ(entries.count(2), 1u);
    EXPECT_EQ(entries.find(2)->second, 12);
    EXPECT_TRUE(config->isAccountingAvailable());
}

TEST_F(DynamicDeviceConfigTest, FolderFixtureCatalogueAndFinishers)
{
    InstallBackchannel();
    auto config = Make(AddModelPrinter(L"QW7000"));
    config->connect(L"folder", 17);
    EXPECT_TRUE(config->getCDTAbility());
    EXPECT_TRUE(config->getPunchAbility());
    EXPECT_FALSE(config->getReinforceAbility());
    EXPECT_FALSE(config->getTwoTrayStackerAbility());
    EXPECT_TRUE(config->isFolderVarnfoldType());
    EXPECT_TRUE(config->isFolderSecondKind());
    EXPECT_FALSE(config->isLegendSupported());
    // One margin missing: the document's margins stay.
    EXPECT_EQ(config->getBottomMargin(), 5000);
    EXPECT_EQ(config->getLeftMargin(), 3000);

    const IFeeder& roll = *config->getFeeders().at(0);
    EXPECT_EQ(std::wstring(roll.getMediaQjtName()), L"PLAIN_PAPER");
    EXPECT_EQ(std::wstring(roll.getMediaSizeName()), L"text.mediaSize.E_PLUS");

    IMedia* custom = config->findMedia(L"PLAIN_PAPER");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(std::wstring(custom->getName()), L"Plain paper (custom)");
    EXPECT_TRUE(custom->isFoldable());
    EXPECT_TRUE(custom->isTDTable());
    EXPECT_EQ(custom->getAttributes().at(L"cad").at(L"draft"), L"300");
    EXPECT_NE(config->findMedia(L"film-1"), nullptr);
    IDynamicMediaSizeDescription* wide = config->findMediaSizeDescription(L"E_PLUS");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getWidth(), 914400);
    EXPECT_EQ(wide->getStandardCutLengths(), (std::vector<std::int32_t> { 1189000, 841000 }));
    IDynamicMediaSizeDescription* jisB0 = config->findMediaSizeDescription(L"JIS_B0");
    ASSERT_NE(jisB0, nullptr);
    EXPECT_EQ(std::wstring(jisB0->getName()), L"text.mediaSize.JIS_B0");

    // The custom medium's properties reached the process-wide mapping.
    PropertiesMapping* mapping = PropertiesMapping::instance();
    EXPECT_EQ(mapping->getResolutionsForMedium(0, L"PLAIN_PAPER", 4, 30), (IPropertiesMapping::List { 4 }));
    EXPECT_EQ(mapping->findResolutionForMedium(99, L"PLAIN_PAPER", 4, 32), 2);
    EXPECT_EQ(mapping->getResolutionsForMedium(0, L"PLAIN_PAPER", 7, 31), (IPropertiesMapping::List { 4 }));
}

TEST_F(DynamicDeviceConfigTest, StatusEntriesDoNotPileUp)
{
    InstallBackchannel();
    auto config = Make(AddModelPrinter(L"QW7000"));
    config->connect(L"rolls-and-tray", 17);
    const std::size_t first = config->getPrinterStatus().getStatusEntries().size();
    config->connect(L"rolls-and-tray", 17);
    EXPECT_EQ(config->getPrinterStatus().getStatusEntries().size(), first);
    config->connect(L"silent", 17);
    EXPECT_TRUE(config->getPrinterStatus().getStatusEntries().empty());
}

TEST_F(DynamicDeviceConfigTest, NeverReachedPrinterKeepsTheDocumentValues)
{
    InstallBackchannel();
    auto config = Make(AddModelPrinter(L"QW7000"));
    plat::DebugOutputCapture capture;
    config->connect(L"silent", 17);
    EXPECT_EQ(config->getPrinterStatus().getConnectionState(), 8);
    EXPECT_TRUE(config->getFeeders().empty());
    EXPECT_EQ(config->getDestinationMode(), 2);
    EXPECT_TRUE(config->getTDTAbility());
    EXPECT_EQ(config->getLeftMargin(), 3000);
    EXPECT_EQ(std::wstring(config->getHostName()), L""); // never stored
    const std::wstring lines = capture.Joined();
    // One line per value read, the belts under the stacker's text.
    const wchar_t* steps[] = { L"the destination", L"the TDT ability", L"the Fold ability", L"the CDT ability",
        L"the TwoTrayStacker ability", L"the TwoTrayStacker ability", L"the reinforce ability", L"the punch ability",
        L"the feeders", L"the media type catalog", L"the media size catalog", L"the fold programs", L"the margins",
        L"the feed preference" };
    std::size_t from = 0;
    for (const wchar_t* what : steps) {
        const std::wstring line = std::wstring(L"\r\ncatch(RegistryOperationFailure& - RegistryDeviceConfigState: "
                                               L"cannot retrieve ")
            + what + L" on connect\r\n)";
        const std::size_t at = lines.find(line, from);
        ASSERT_NE(at, std::wstring::npos) << plat::ToUtf8(what);
        from = at + line.size();
    }
}

TEST_F(DynamicDeviceConfigTest, FailuresOfTheConnection)
{
    InstallBackchannel();
    auto config = Make(AddModelPrinter(L"QW7000"));
    const struct {
        const wchar_t* host;
        int connectionState;
    } rows[] = {
        { L"offline-printer", 3 }, // result 1
        { L"silent", 8 },          // result 7
    };
    for (const auto& row : rows) {
        config->connect(row.host, 17);
        EXPECT_EQ(config->getPrinterStatus().getConnectionState(), row.connectionState) << plat::ToUtf8(row.host);
        EXPECT_EQ(config->getCurrentState(), BackchannelDeviceConfigState::instance());
    }
    // No host: nothing is asked, the stored values come back.
    config->connect(L"", 17);
    EXPECT_EQ(config->getPrinterStatus().getConnectionState(), 8);
}

TEST_F(DynamicDeviceConfigTest, MissingLibraryPassesTheConstructionFailure)
{
    InstallBackchannel(false);
    auto config = Make(AddModelPrinter(L"QW7000"));
    EXPECT_THROW(config->connect(L"roll-only", 17), ConstructionFailure);
    EXPECT_TRUE(config->getFeeders().empty());
}

TEST_F(DynamicDeviceConfigTest, BackToTheDocument)
{
    InstallBackchannel();
    const std::wstring printer = AddModelPrinter(L"QW7000");
    auto config = Make(printer);
    config->connect(L"folder", 17);
    config->store();
    config->useXmlDeviceConfig();
    EXPECT_EQ(std::wstring(config->getHostName()), L"");
    ASSERT_EQ(config->getFeeders().size(), 1u);
    EXPECT_EQ(config->getFeeders()[0]->getKind(), 2);
    EXPECT_TRUE(config->getFoldPrograms().empty());
    // The document values were stored: a silent printer now gives them back.
    auto later = Make(printer);
    EXPECT_EQ(std::wstring(later->getHostName()), L"");
    later->connect(L"silent", 17);
    EXPECT_TRUE(later->getFeeders().empty());
    EXPECT_TRUE(later->getFoldPrograms().empty());
    EXPECT_FALSE(later->getFoldAbility());
}

TEST_F(DynamicDeviceConfigTest, RequestNamesTheModelProtocolAndData)
{
    InstallBackchannel();
    const devtest::fs::path trace = m_root->path() / "trace.txt";
    ::setenv("QEL_BCCOM_STANDIN_TRACE", trace.c_str(), 1);
    const std::wstring printer = AddModelPrinter(L"QW7000");
    RegistryService units(printer.c_str(), nullptr, L"Units");
    units.WriteFlag(0); // metric: language 17 goes out as 16
    const struct {
        std::int32_t model;
        std::int32_t protocol;
        const char* expected; // fields of the traced request
    } rows[] = {
        { 6, 0, "expectedModel=35\tuseTrux=0\tuseZarn=0\tuseVrt=1\thttpOnly=0\tuseFenz=0" },
        { 27, 3, "expectedModel=0\tuseTrux=1\tuseZarn=0\tuseVrt=0\thttpOnly=0\tuseFenz=0" },
        { 32, 2, "expectedModel=40\tuseTrux=0\tuseZarn=0\tuseVrt=0\thttpOnly=0\tuseFenz=1" },
        { 22, 1, "expectedModel=6\tuseTrux=0\tuseZarn=0\tuseVrt=0\thttpOnly=0\tuseFenz=0" },
    };
    for (const auto& row : rows) {
        devtest::fs::remove(trace);
        DynamicDeviceConfig config(printer.c_str(), nullptr, row.model, row.protocol);
        config.connect(L"roll-only", 17);
        std::ifstream in(trace);
        std::string line;
        std::getline(in, line);
        EXPECT_NE(line.find("dataFlags=127\ttimeout=30000\t" + std::string(row.expected)), std::string::npos) << line;
        EXPECT_NE(line.find("\tlanguage=16\t"), std::string::npos) << line;
        EXPECT_NE(line.find("\tprinter=" + plat::ToUtf8(printer)), std::string::npos) << line;
    }
    ::unsetenv("QEL_BCCOM_STANDIN_TRACE");
}
