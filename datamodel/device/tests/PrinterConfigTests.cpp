// The printer configuration of every shipped printer model, and the user configuration.
#include <tuple>
#include <type_traits>
#include <utility>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "DeviceTestSupport.h"
#include "device/DeviceExceptions.h"
#include "device/PrinterConfig.h"
#include "accounting/JobAccounting.h"
#include "plat/Administrator.h"
#include "plat/Spooler.h"
#include "plat/test/ScopedEnv.h"
#include "plat/Text.h"
#include "registry/RegistryService.h"
#include "registry/TaggedRegistryValue.h"

using namespace vexa;
using Ids = std::vector<std::int32_t>;

namespace {

struct ModelCase {
    const wchar_t* model;
    int rolls;
    int maxWidthInches;
    bool backchannel;
    bool manualFeed;
};

std::ostream& operator<<(std::ostream& out, const ModelCase& c) { return out << plat::ToUtf8(c.model); }

class PrinterModelTest : public devtest::DeviceTest, public ::testing::WithParamInterface<ModelCase> {
};

} // namespace

TEST_P(PrinterModelTest, IsCreatedAndAnswersItsMediaQueries)
{
    const ModelCase& c = GetParam();
    InstallBackchannel();
    const std::wstring printer = AddModelPrinter(c.model);
    PrinterConfig config(printer.c_str(), nullptr, true, false, false);

    EXPECT_EQ(config.GetPrinterModelName(), c.model);
    EXPECT_EQ(config.GetNumberOfRolls(), c.rolls);
    EXPECT_EQ(config.GetPrintSystemConfig()->getMaximumPrinterWidth(), c.maxWidthInches);
    EXPECT_EQ(config.HasBackchannel(), c.backchannel);
    EXPECT_FALSE(config.GetSupportedMediaSizes(0).empty());
    EXPECT_FALSE(config.GetSupportedMediaTypes().empty());
    EXPECT_TRUE(config.HasPageSizeEntries(0) || config.HasPageSizeEntries(2));
    EXPECT_EQ(config.GetAccountingConfig(), nullptr);
    // From the document alone: the manual feed, whose medium is "any".
    EXPECT_EQ(config.GetMediaSizesForMediaType(0, 0), c.manualFeed ? Ids { 0 } : Ids {});
    EXPECT_THROW(config.GetFeeder(1), ObjectNotFoundInCollection);
    EXPECT_GT(config.GetMaxPageWidth(), 0.0);

    config.connect(L"rolls-and-tray");
    EXPECT_NE(config.GetAccountingConfig(), nullptr);
    EXPECT_EQ(config.GetMediaSizesForMediaType(0, 0), (Ids { 4, 3, 7 }));
    EXPECT_EQ(config.GetLoadedMediaSizesForMediaType(0, 0), (Ids { 4, 3 }));
    EXPECT_TRUE(config.IsMediaSizeAvailable(7));
    EXPECT_FALSE(config.IsMediaSizeAvailable(5));
    EXPECT_EQ(config.GetRollFeederCount(), 2);
    EXPECT_EQ(config.GetCutSheetFeederCount(), 1);
    EXPECT_EQ(config.GetFeeder(8)->getMediaSize(), 7);
    EXPECT_TRUE(config.GetNonEmptyFeederSeen());
    // A0 (841 mm) is the widest standard size loaded; the model's page width bounds it.
    const double page = config.deviceConfig().fixedDeviceConfig().getPrinterSettings()->GetEditableSettings()
                            ->GetOriginal()->GetPageWidthInMicrons()->GetMaxValue() / 25400.0 * 72.0;
    EXPECT_NEAR(config.GetMaxPageWidth(), std::min(page, 841.0 / 25.4 * 72.0), 1.0);
    EXPECT_EQ(config.GetDestinationMode(), 3);
    EXPECT_EQ(config.GetPrinterStatus()->getConnectionState(), 0);

    config.UseXmlDeviceConfig();
    EXPECT_EQ(config.GetMediaSizesForMediaType(0, 0), c.manualFeed ? Ids { 0 } : Ids {});
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, PrinterModelTest,
    ::testing::Values(ModelCase { L"QW4000", 1, 36, false, true }, ModelCase { L"QW7000", 2, 36, true, true },
        ModelCase { L"RMX1050", 4, 36, true, true }, ModelCase { L"RCX700", 4, 42, true, false },
        ModelCase { L"TC52", 2, 36, true, false }, ModelCase { L"TC76", 1, 24, true, false }),
    [](const auto& info) { return plat::ToUtf8(info.param.model); });

// A printer whose host cannot be reached says nothing of its accounting: a job may not take it
// for one without (it prints unvalidated, and says so), and nothing is downloaded. One reached
// without accounting, one without a host and a configuration that does not connect its
// accounting have none; one reached whose document cannot be read is unvalidated as before.
TEST_F(PrinterModelTest, AnUnreachablePrinterLeavesItsAccountingUnvalidated)
{
    InstallBackchannel();
    const std::wstring printer = AddModelPrinter(L"QW7000");
    const struct {
        const wchar_t* host;
        bool connectAccounting;
        JobAccounting expected;
        bool unreachable;
    } rows[] = {
        { L"offline-printer", true, JobAccounting::Unvalidated, true },
        { L"roll-only", true, JobAccounting::None, false },
        // The stand-in's fixed document is none a driver can read.
        { L"rolls-and-tray", true, JobAccounting::Unvalidated, false },
        { L"offline-printer", false, JobAccounting::None, false },
        { L"", true, JobAccounting::None, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.host) + (row.connectAccounting ? "" : ", accounting not connected"));
        PrinterConfig config(printer.c_str(), nullptr, true, row.connectAccounting, true);
        config.connect(row.host);
        ASSERT_NE(config.GetAccountingConfig(), nullptr);
        EXPECT_EQ(JobAccountingOf(config.GetAccountingConfig()), row.expected);
        EXPECT_EQ(config.GetAccountingConfig()->IsPrinterUnreachable(), row.unreachable);
        EXPECT_FALSE(config.GetAccountingConfig()->IsAccountingRequired());
        if (row.unreachable) {
            EXPECT_EQ(config.GetAccountingConfig()->GetDownloadStatus(), 0) << "nothing was downloaded";
        }
    }
}

TEST_F(PrinterModelTest, MissingDocumentFailsConstruction)
{
    const std::wstring printer = AddPrinter(m_root->path() / "none.xml");
    EXPECT_THROW(PrinterConfig(printer.c_str(), nullptr, true, false, false), XmlManagerConstructionFailure);
    EXPECT_THROW(PrintSystemConfig(printer.c_str(), nullptr), ConstructionFailure);
}

TEST_F(PrinterModelTest, FallbackFinisherNeedsTheCdt)
{
    InstallBackchannel();
    PrinterConfig config(AddModelPrinter(L"QW7000").c_str(), nullptr, true, false, false);
    EXPECT_EQ(config.GetFallbackFinisherOnFoldOff(), 0); // TDT, as the document says
    EXPECT_TRUE(config.IsWidthFoldable(914400));
    EXPECT_FALSE(config.IsWidthFoldable(914401));
}

// The finisher flags that place a folded packet's top: the folder-kind flag (a folder of kind 3
// reported), and the legend flag, which such a folder clears.
TEST_F(PrinterModelTest, FolderFlagsAreTheFolderKindAndTheLegend)
{
    InstallBackchannel();
    struct Case {
        const wchar_t* model;
        const wchar_t* host; // null: the document alone
        bool a, b;
    };
    const Case cases[] = {
        { L"RMX1050", nullptr, false, true },
        { L"QW4000", nullptr, false, false }, // no legend in the document
        { L"QW7000", nullptr, true, false }, // its model's folder is of that kind
        { L"QW7000", L"roll-only", false, false }, // no folder reported
        { L"RMX1050", L"folder", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.model) + " " + (c.host ? plat::ToUtf8(c.host) : "document"));
        PrinterConfig config(AddModelPrinter(c.model).c_str(), nullptr, true, false, false);
        if (c.host)
            config.connect(c.host);
        const IPrinterConfig& shared = config;
        EXPECT_EQ(shared.GetFolderFlagA(), c.a);
        EXPECT_EQ(shared.GetFolderFlagB(), c.b);
    }
}

TEST_F(PrinterModelTest, PivtrayNamingIsTheUnsignedFixedSetting)
{
    // Callers compare it with the unsigned codes of the naming enumeration.
    static_assert(std::is_same_v<decltype(std::declval<const IPrinterConfig&>().GetPivtrayNaming()), unsigned>);
    const std::pair<const wchar_t*, unsigned> cases[] = {
        { L"QW4000", 0u }, // NOT_APPLICABLE
        { L"QW7000", 1u }, // LOGGED_USER
        { L"RMX1050", 2u }, // CUSTOM
    };
    for (const auto& [model, naming] : cases) {
        SCOPED_TRACE(plat::ToUtf8(model));
        PrinterConfig config(AddModelPrinter(model).c_str(), nullptr, false, false, false);
        const IPrinterConfig& shared = config;
        EXPECT_EQ(shared.GetPivtrayNaming(), naming);
    }
}

// The operations callers reach through the interface answer as the configuration does; a
// stand-in that implements only the required operations gets the second forms of the getters
// from the first ones.
TEST_F(PrinterModelTest, InterfaceAnswersAsTheConfiguration)
{
    InstallBackchannel();
    for (const wchar_t* host : { static_cast<const wchar_t*>(nullptr), L"folder" }) {
        SCOPED_TRACE(host ? "connected" : "document");
        PrinterConfig config(AddModelPrinter(L"RMX1050").c_str(), nullptr, true, false, false);
        IPrinterConfig& shared = config;
        if (host)
            shared.connect(host);
        const IPrinterConfig& constant = config;
        EXPECT_EQ(shared.GetSupportedMediaTypes(), config.GetSupportedMediaTypes());
        EXPECT_EQ(shared.GetSupportedOrientations(), config.GetSupportedOrientations());
        EXPECT_FALSE(shared.GetSupportedOrientations().empty());
        for (int group : { 0, 2, 9, 110 })
            EXPECT_EQ(constant.HasPageSizeEntries(group), !config.GetPageSizeEntries(group).empty()) << group;
        EXPECT_STREQ(constant.GetPrinterModelURL(), config.GetPrinterModelURL());
        EXPECT_EQ(constant.GetRollFeederCount(), config.GetRollFeederCount());
        EXPECT_EQ(constant.GetNumberOfRolls(), config.GetNumberOfRolls());
        EXPECT_EQ(constant.GetNumberOfTrays(), config.GetNumberOfTrays());
        EXPECT_EQ(constant.GetDestinationMode(), constant.GetDeviceState());
        EXPECT_EQ(constant.GetPrinterHandle(), nullptr);
        EXPECT_EQ(constant.GetUserConfig(), shared.GetUserConfig());
        EXPECT_NE(constant.GetUserConfig(), nullptr);
        EXPECT_EQ(constant.GetDynamicDeviceConfig(), shared.GetDynamicDeviceConfig());
        EXPECT_EQ(constant.GetPrintSystemConfig(), shared.GetPrintSystemConfig());
        EXPECT_EQ(shared.GetAccountingConfig(), constant.GetAccountingConfig());
        EXPECT_EQ(shared.GetAccountingConfig() != nullptr, host != nullptr);
        EXPECT_EQ(constant.HasNoFoldPrograms(), config.GetDynamicDeviceConfig()->getFoldPrograms().empty());
        EXPECT_EQ(constant.GetOptionalFinishers(), config.GetOptionalFinishers());
        EXPECT_EQ(constant.GetOptionalFoldDeposits(), config.GetOptionalFoldDeposits());
        EXPECT_EQ(constant.GetOptionalBindingElements(), config.GetOptionalBindingElements());
        EXPECT_EQ(constant.GetFoldProgramsSupport(), config.GetFoldProgramsSupport());
        EXPECT_EQ(constant.GetFolderModelFlag(), config.GetDynamicDeviceConfig()->isFolderSecondKind());
        EXPECT_EQ(constant.GetInkSettings(), &config.GetDynamicDeviceConfig()->getInkSettings());
        shared.Reserved();
        shared.UseXmlDeviceConfig();
        EXPECT_EQ(shared.GetAccountingConfig() != nullptr, host != nullptr);
    }

    struct Bare : IPrinterConfig {
        int GetPrinterModel() override { return 70; }
        IFeeder* GetFeeder(int) override { return nullptr; }
        IAccountingConfig* GetAccountingConfig() const override { return accounting; }
        IUserConfig* GetUserConfig() override { return user; }
        using IPrinterConfig::GetAccountingConfig;
        using IPrinterConfig::GetUserConfig;
        IAccountingConfig* accounting { nullptr };
        IUserConfig* user { nullptr };
    } bare;
    PrinterConfig config(AddModelPrinter(L"QW4000").c_str(), nullptr, false, false, false);
    bare.user = config.GetUserConfig();
    bare.accounting = reinterpret_cast<IAccountingConfig*>(&bare);
    const IPrinterConfig& constant = bare;
    EXPECT_EQ(constant.GetUserConfig(), config.GetUserConfig());
    EXPECT_EQ(static_cast<IPrinterConfig&>(bare).GetAccountingConfig(), bare.accounting);
    EXPECT_FALSE(constant.HasPageSizeEntries(0));
    EXPECT_FALSE(constant.IsWidthFoldable(1));
    EXPECT_EQ(constant.GetInkSettings(), nullptr);
}

// The user names and the printer name that the spooler gives for a handle.
TEST_F(PrinterModelTest, UserAndPrinterNames)
{
    {
        testing_support::ScopedEnv principal("QEL_PLATFORM_PRINCIPAL", "jane.doe@example.org");
        EXPECT_EQ(PrinterConfig::getUserPrincipalName(), L"jane.doe@example.org");
    }
    {
        testing_support::ScopedEnv principal("QEL_PLATFORM_PRINCIPAL", "");
        testing_support::ScopedEnv user("QEL_PLATFORM_USER", "someone");
        EXPECT_EQ(PrinterConfig::getUserPrincipalName(), L"someone");
    }

    const std::wstring printer = AddModelPrinter(L"QW4000");
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(printer), plat::ERROR_SUCCESS);
    EXPECT_EQ(PrinterConfig::getPrinterNameFromHandle(handle.get()), printer);
    EXPECT_EQ(PrinterConfig::getPrinterNameFromHandle(nullptr), L"");
}

// The connect options are the accounting flags the configuration was made with.
TEST_F(PrinterModelTest, ConnectOptionsAreTheAccountingFlags)
{
    const std::wstring printer = AddModelPrinter(L"QW4000");
    for (const auto& [connectAccounting, waitForAccounting] : { std::pair { true, false }, std::pair { false, true } }) {
        PrinterConfig config(printer.c_str(), nullptr, false, connectAccounting, waitForAccounting);
        const IPrinterConfig& shared = config;
        EXPECT_EQ(shared.GetConnectOption1(), connectAccounting);
        EXPECT_EQ(shared.GetConnectOption2(), waitForAccounting);
    }
}

TEST_F(PrinterModelTest, UserPreferencesFallBackToTheSharedData)
{
    const std::wstring printer = AddModelPrinter(L"QW4000");
    UserConfig user(printer.c_str(), nullptr);
    EXPECT_EQ(user.GetLanguage(), 0);
    EXPECT_EQ(user.GetUnits(), 0);
    EXPECT_FALSE(user.GetExcludeEmptyFeeders());
    EXPECT_FALSE(user.IsRemotePrinter());

    RegistryService units(printer.c_str(), nullptr, L"Units");
    plat::SetAdministratorOverride(true);
    units.WriteSharedFlag(3);
    plat::SetAdministratorOverride(std::nullopt);
    EXPECT_EQ(user.GetUnits(), 3);
    user.SetExpandCollapse(2);
    EXPECT_EQ(user.GetExpandCollapse(), 2);
    user.SetRequireUserAuthentication(true);
    EXPECT_TRUE(user.GetRequireUserAuthentication());

    EXPECT_EQ(user.GetPasswordDigest(), L"");
    user.SetPasswordDigest(L"ab12");
    user.SetDestination(3);
    EXPECT_EQ(user.GetPasswordDigest(), L"ab12");
    EXPECT_EQ(user.GetDestination(), 3);
}

TEST_F(PrinterModelTest, PageSizeFilterIsStoredAndReadUpToTheFirstBadField)
{
    const std::wstring printer = AddModelPrinter(L"QW4000");
    UserConfig user(printer.c_str(), nullptr);
    PageSizeFiltering wanted;
    for (int group : { 0, 2, 4, 10 })
        wanted.SetAdmitted(group, true);
    user.SetPageSizeFilter(wanted);
    TaggedRegistryValue stored(L"PageSizeFilter");
    ReadTaggedValue(printer.c_str(), nullptr, stored);
    EXPECT_EQ(stored.GetPackedText().rfind(L"<PSF_ISOA>1</PSF_ISOA><PSF_ISOB>0</PSF_ISOB>", 0), 0u);
    EXPECT_EQ(CountTaggedElements(stored.GetPackedText()), 11);
    for (int group = 0; group <= 10; ++group)
        EXPECT_EQ(user.GetPageSizeFilter().IsAdmitted(group), wanted.IsAdmitted(group)) << group;

    // Without "PSF_JIS" the groups from 4 on keep what they were.
    TaggedRegistryValue partial(L"PageSizeFilter");
    for (const wchar_t* tag : { L"PSF_ISOA", L"PSF_ISOB", L"PSF_ANSI", L"PSF_ARCHITECTURAL" })
        partial.SetBool(tag, 0);
    partial.SetBool(L"PSF_JAPAN", 0);
    WriteTaggedValue(printer.c_str(), nullptr, partial);
    PageSizeFiltering& read = user.GetPageSizeFilter();
    EXPECT_FALSE(read.IsAdmitted(0));
    EXPECT_FALSE(read.IsAdmitted(2));
    EXPECT_TRUE(read.IsAdmitted(4));
    EXPECT_TRUE(read.IsAdmitted(10));
}

// A filter that admits nothing (none stored, or every group off) is reported as it is.
TEST_F(PrinterModelTest, PageSizeFilterReportsWhatIsStored)
{
    const std::wstring printer = AddModelPrinter(L"QW4000");
    UserConfig fresh(printer.c_str(), nullptr);
    for (int group = 0; group <= 10; ++group)
        EXPECT_FALSE(fresh.GetPageSizeFilter().IsAdmitted(group)) << group;

    UserConfig user(printer.c_str(), nullptr);
    user.SetPageSizeFilter(PageSizeFiltering());
    for (int group = 0; group <= 10; ++group)
        EXPECT_FALSE(user.GetPageSizeFilter().IsAdmitted(group)) << group;
}

TEST(PropertiesMappingTables, ModelTablesAndQualityDefaults)
{
    PropertiesMapping mapping;
    using List = IPropertiesMapping::List;
    EXPECT_EQ(mapping.findResolution(60, 249, 4, 33), 2);
    EXPECT_EQ(mapping.findResolution(60, 249, 7, 30), 4);
    EXPECT_EQ(mapping.getPrintQualities(48, 255, 4), (List { 30, 31 }));
    EXPECT_EQ(mapping.getPrintQualities(60, 255, 4), (List { 30, 31, 32, 33 }));
    for (int model : { 51, 52, 53, 70 }) {
        EXPECT_TRUE(mapping.getPrintContents(model, 249).empty());
        EXPECT_EQ(mapping.findResolution(model, 249, 4, 30), 5);
    }
    EXPECT_EQ(mapping.getPrintContents(48, 252), (List { 4 }));
    EXPECT_EQ(mapping.getPrintContents(48, 268), (List { 7 }));
    EXPECT_EQ(mapping.getPrintContents(48, 249), (List { 4, 7 }));
    EXPECT_EQ(mapping.findResolutionForQuality(33), 5);
    EXPECT_EQ(mapping.findResolutionForQuality(32), 2);
    EXPECT_EQ(mapping.findResolutionForQuality(30), 4);
    // Every media type and leaf of both tables: 77 media types and 330 leaves, 60 and 318.
    for (const auto& [model, mediaTypes, leaves] : { std::tuple { 48, 77, 330 }, std::tuple { 60, 60, 318 } }) {
        int types = 0;
        int found = 0;
        for (int mediaType = 0; mediaType < 400; ++mediaType) {
            const List contents = mapping.getPrintContents(model, mediaType);
            types += contents.empty() ? 0 : 1;
            for (int content : contents)
                found += static_cast<int>(mapping.getPrintQualities(model, mediaType, content).size());
        }
        EXPECT_EQ(types, mediaTypes) << model;
        EXPECT_EQ(found, leaves) << model;
    }

    mapping.addMediumMapping(L"m", { { L"photo", { { L"fine", L"1200" }, { L"draft", L"300" } } } });
    EXPECT_EQ(mapping.getResolutionsForMedium(0, L"m", 7, 30), (List { 4 }));
    EXPECT_EQ(mapping.getResolutionsForMedium(0, L"m", 7, 32), (List { 2 }));
    EXPECT_TRUE(mapping.getPrintQualitiesForMedium(L"m", 4).empty());
    mapping.addMediumMapping(L"h", { { L"cad", { { L"high", L"300" }, { L"normal", L"600" } } } });
    EXPECT_EQ(mapping.getResolutionsForMedium(0, L"h", 4, 31), (List { 2 })); // "high" comes first
    mapping.addMediumMapping(L"m", { { L"cad", { { L"fine", L"600" } } } });
    EXPECT_TRUE(mapping.getPrintQualitiesForMedium(L"m", 4).empty()); // the first mapping stays
    EXPECT_EQ(mapping.findResolutionForMedium(1, L"m", 7, 30), mapping.findResolutionForMedium(99, L"m", 7, 30));
}

// The standard page sizes of the original by format group, in document order; the custom and
// user-defined sizes belong to none. Without a loaded or reported size the widest page is the
// document's page width.
TEST_F(PrinterModelTest, PageSizeGroupsAndTheWidestPageOfTheDocument)
{
    using E = dm::CEnumerations;
    const devtest::fs::path shipped = devtest::ModelDocument(L"QW4000");
    std::ifstream in(shipped, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t original = text.find("<original>");
    const std::size_t open = text.find("<pageSizeID>", original);
    const std::size_t close = text.find("</pageSizeID>", open);
    ASSERT_NE(close, std::string::npos);
    struct Row {
        std::vector<const char*> offered;
        std::map<int, Ids> groups;
    };
    const Row rows[] = {
        { { "A2", "CUSTOM", "E", "A0", "USER_DEFINED", "D" },
            { { 0, { E::FORMAT_ID_ENUM_A2, E::FORMAT_ID_ENUM_A0 } },
                { 2, { E::FORMAT_ID_ENUM_E, E::FORMAT_ID_ENUM_D } } } },
        { { "CUSTOM", "USER_DEFINED" }, {} },
    };
    int n = 0;
    for (const Row& r : rows) {
        std::string values;
        for (const char* value : r.offered)
            values += std::string("<supportedValue>") + value + "</supportedValue>";
        std::string changed = text;
        changed.replace(open, close - open, "<pageSizeID>" + values + "<defaultValue>CUSTOM</defaultValue>");
        const devtest::fs::path file = Root() / ("groups" + std::to_string(++n) + ".xml");
        std::ofstream(file, std::ios::binary) << changed;
        const std::wstring printer = AddPrinter(file);
        PrinterConfig config(printer.c_str(), nullptr, false, false, false);
        for (int group = 0; group <= 10; ++group) {
            const auto found = r.groups.find(group);
            const Ids expected = found == r.groups.end() ? Ids {} : found->second;
            EXPECT_EQ(config.GetPageSizeEntries(group), expected) << n << " group " << group;
        }
        // QW4000 lists the manual feed with "any" size alone: the document's page width.
        const double page = config.deviceConfig()
                                .fixedDeviceConfig()
                                .getPrinterSettings()
                                ->GetEditableSettings()
                                ->GetOriginal()
                                ->GetPageWidthInMicrons()
                                ->GetMaxValue()
            / 25400.0 * 72.0;
        EXPECT_DOUBLE_EQ(config.GetMaxPageWidth(), page);
    }
}
