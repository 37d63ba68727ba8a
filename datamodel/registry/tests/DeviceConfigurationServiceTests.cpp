#include "RegistryTestSupport.h"
#include "plat/Text.h"
#include "registry/RegistryBackChannelService.h"
#include "registry/RegistryFoldProgramService.h"

using namespace plat;
using namespace regtest;

namespace {

class DeviceConfigurationTest : public PrinterTest {
protected:
    // A printer with a stored host name, so that reads take the per-user values first.
    std::wstring AddReachablePrinter(const wchar_t* uniqueId = L"{A}")
    {
        std::wstring printer = AddPrinter(uniqueId);
        SetShared(printer, L"HostName", Utf16(L"plotter.example", true), REG_SZ);
        return printer;
    }
};

RegistryFeeder Roll(std::int32_t number, const wchar_t* media)
{
    return RegistryFeeder(3, 2, number, 0x1234, 17, media, L"QJT-roll", 0, 1, L"A0", L"QJT-A0", 841000, 99);
}

std::vector<RegistryFeeder> WithoutExtra(std::vector<RegistryFeeder> feeders)
{
    for (auto& feeder : feeders)
        feeder.extra = 0;
    return feeders;
}

} // namespace

TEST_F(DeviceConfigurationTest, FeedersRoundTripInBothPlaces)
{
    std::wstring printer = AddReachablePrinter();
    RegistryBackChannelService service(printer.c_str(), nullptr);
    std::vector<RegistryFeeder> feeders { Roll(1, L"Plain paper"), RegistryFeeder(1), Roll(2, L"Film") };
    service.SetFeeders(feeders);

    for (bool shared : { false, true }) {
        SCOPED_TRACE(shared ? "shared" : "per-user");
        auto stored = [&](const wchar_t* name) { return shared ? Shared(printer, name) : User(L"{A}", name); };
        EXPECT_EQ(stored(L"FeedersNumber_N")->data, MakeBytes({ 3 }));
        EXPECT_EQ(stored(L"FeedersNumber0")->data, MakeBytes({ 3, 1, 0x12, 0x34, 17, 2 }));
        EXPECT_EQ(stored(L"FeedersNumber0_T")->data, Utf16(L"Plain paper", true));
        EXPECT_EQ(stored(L"FeedersNumber0_O")->data, Utf16(L"QJT-roll", true));
        EXPECT_EQ(stored(L"FeedersNumber0_Type")->data, MakeBytes({ 0 }));
        EXPECT_EQ(stored(L"FeedersNumber0_Orient")->data, MakeBytes({ 1 }));
        EXPECT_EQ(stored(L"FeedersNumber0_MSize")->data,
            Utf16(L"<MediaSizeName>A0</MediaSizeName><MediaSizeQjt>QJT-A0</MediaSizeQjt>"
                  L"<MediaSizeWidth>841000</MediaSizeWidth>",
                true));
        EXPECT_EQ(stored(L"FeedersNumber2")->type, REG_BINARY);
        EXPECT_EQ(WithoutExtra(service.ReadFeeders(shared)), WithoutExtra(feeders));
    }
    EXPECT_EQ(WithoutExtra(service.GetFeeders()), WithoutExtra(feeders));
}

TEST_F(DeviceConfigurationTest, FeederNumbersKeepTheirStoredWidth)
{
    std::wstring printer = AddReachablePrinter();
    RegistryFeederService service(printer.c_str(), nullptr);
    RegistryFeeder feeder(0x1FF, 0x102, 0x305, 0xABCD, 0x1FE, nullptr, nullptr, 0x101, 0x203, nullptr, nullptr, -5, 0);
    service.SetFeeders({ feeder });
    const auto& read = service.GetFeeders();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].mediaTypeId, 0xABCD) << "two bytes, high byte first";
    EXPECT_EQ(read[0].status, 0xFF);
    EXPECT_EQ(read[0].loadState, 0x02);
    EXPECT_EQ(read[0].number, 0x05);
    EXPECT_EQ(read[0].mediaSizeId, 0xFE);
    EXPECT_EQ(read[0].kind, 0x01);
    EXPECT_EQ(read[0].orientation, 0x03);
    EXPECT_EQ(read[0].mediaSizeWidth, -5);
    EXPECT_EQ(read[0].mediaTypeName, L"");
}

TEST_F(DeviceConfigurationTest, FeederPlaceFollowsTheHostName)
{
    struct Row {
        const char* what;
        bool hostName;
        bool userFeeders;
        bool sharedFeeders;
        std::optional<std::wstring> firstMedia; // nullopt: raises
    };
    const Row rows[] = {
        { "host name, both", true, true, true, L"user" },
        { "host name, shared only", true, false, true, L"shared" },
        { "no host name: per-user ignored", false, true, true, L"shared" },
        { "no host name, per-user only", false, true, false, std::nullopt },
        { "nothing stored", true, false, false, std::nullopt },
    };
    int printers = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::wstring id = L"{" + std::to_wstring(++printers) + L"}";
        std::wstring printer = row.hostName ? AddReachablePrinter(id.c_str()) : AddPrinter(id.c_str());
        {
            RegistryFeederService writer(printer.c_str(), nullptr);
            if (row.userFeeders)
                writer.WriteFeeders({ Roll(1, L"user") }, false);
            if (row.sharedFeeders)
                writer.WriteFeeders({ Roll(1, L"shared") }, true);
        }
        RegistryFeederService reader(printer.c_str(), nullptr);
        if (!row.firstMedia) {
            EXPECT_THROW(reader.GetFeeders(), RegistryOperationFailure);
            continue;
        }
        const auto& feeders = reader.GetFeeders();
        ASSERT_EQ(feeders.size(), 1u);
        EXPECT_EQ(feeders[0].mediaTypeName, *row.firstMedia);
    }
}

TEST_F(DeviceConfigurationTest, WritingNoFeedersRemovesThemAll)
{
    std::wstring printer = AddReachablePrinter();
    RegistryFeederService service(printer.c_str(), nullptr);
    service.SetFeeders({ Roll(1, L"a"), Roll(2, L"b") });
    service.SetFeeders({});
    for (const auto& name : UserNames(L"{A}"))
        EXPECT_EQ(name.rfind(L"FeedersNumber", 0), std::wstring::npos) << ToUtf8(name);
    for (const auto& name : SharedNames(printer))
        EXPECT_EQ(name.rfind(L"FeedersNumber", 0), std::wstring::npos) << ToUtf8(name);
    EXPECT_THROW(service.GetFeeders(), RegistryOperationFailure);

    // Deleting all feeders empties both places.
    service.SetFeeders({ Roll(1, L"a") });
    ASSERT_TRUE(User(L"{A}", L"FeedersNumber_N"));
    ASSERT_TRUE(Shared(printer, L"FeedersNumber_N"));
    service.DeleteAllFeeders();
    EXPECT_FALSE(User(L"{A}", L"FeedersNumber0"));
    EXPECT_FALSE(Shared(printer, L"FeedersNumber0"));
    EXPECT_FALSE(Shared(printer, L"FeedersNumber_N"));
    EXPECT_THROW(service.GetFeeders(), RegistryOperationFailure);
}

TEST_F(DeviceConfigurationTest, FeederValuesMissingInPart)
{
    std::wstring printer = AddReachablePrinter();
    RegistryFeederService service(printer.c_str(), nullptr);
    service.SetFeeders({ Roll(1, L"a"), Roll(2, L"b") });
    RegistryOperations operations(printer.c_str());
    operations.DeleteLocal(L"FeedersNumber0_MSize");
    operations.DeleteLocal(L"FeedersNumber0_Type");
    // A record shorter than six bytes takes nothing from the feeder before it.
    SetUser(L"{A}", L"FeedersNumber1", MakeBytes({ 1, 2 }));

    const auto& feeders = service.GetFeeders();
    ASSERT_EQ(feeders.size(), 2u);
    EXPECT_EQ(feeders[0].mediaTypeName, L"");
    EXPECT_EQ(feeders[0].mediaTypeQjt, L"");
    EXPECT_EQ(feeders[0].mediaSizeName, L"");
    EXPECT_EQ(feeders[0].mediaSizeWidth, 0);
    EXPECT_EQ(feeders[0].kind, 0);
    EXPECT_EQ(feeders[0].orientation, 1);
    EXPECT_EQ(feeders[0].number, 1);
    EXPECT_EQ(feeders[0].mediaTypeId, 0x1234);
    EXPECT_EQ(feeders[1].status, 1);
    EXPECT_EQ(feeders[1].number, 2);
    EXPECT_EQ(feeders[1].mediaTypeId, 0);
    EXPECT_EQ(feeders[1].loadState, 0);
    EXPECT_EQ(feeders[1].mediaTypeName, L"b");

    operations.DeleteLocal(L"FeedersNumber1");
    EXPECT_EQ(service.GetFeeders()[1].mediaTypeName, L"b") << "per-user read failed: the shared list";
    operations.DeleteShared(L"FeedersNumber1");
    EXPECT_THROW(service.GetFeeders(), RegistryOperationFailure);
}

TEST_F(DeviceConfigurationTest, FinishingAbilities)
{
    using Getter = std::int32_t (RegistryFinisherService::*)();
    using Setter = void (RegistryFinisherService::*)(std::int32_t);
    struct Row {
        const wchar_t* name;
        Getter get;
        Setter set;
    };
    const Row rows[] = {
        { L"TDTAvailability", &RegistryFinisherService::GetTDTAvailability, &RegistryFinisherService::SetTDTAvailability },
        { L"FolderAvailability", &RegistryFinisherService::GetFolderAvailability,
            &RegistryFinisherService::SetFolderAvailability },
        { L"FolderVarnfoldType", &RegistryFinisherService::GetFolderType, &RegistryFinisherService::SetFolderType },
        { L"CDTAvailability", &RegistryFinisherService::GetCDTAvailability, &RegistryFinisherService::SetCDTAvailability },
        { L"DoubleDeckerAvailability", &RegistryFinisherService::GetDoubleDeckerAvailability,
            &RegistryFinisherService::SetDoubleDeckerAvailability },
        { L"ReinforceAvailability", &RegistryFinisherService::GetReinforceAvailability,
            &RegistryFinisherService::SetReinforceAvailability },
        { L"PunchingAvailability", &RegistryFinisherService::GetPunchingAvailability,
            &RegistryFinisherService::SetPunchingAvailability },
    };
    std::wstring printer = AddReachablePrinter();
    RegistryFinisherService service(printer.c_str(), nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.name));
        EXPECT_THROW((service.*row.get)(), RegistryOperationFailure);
        (service.*row.set)(0x101);
        EXPECT_EQ(User(L"{A}", row.name)->data, MakeBytes({ 1 }));
        EXPECT_EQ(Shared(printer, row.name)->data, MakeBytes({ 1 }));
        SetUser(L"{A}", row.name, MakeBytes({ 0 }));
        EXPECT_EQ((service.*row.get)(), 0) << "per-user first";
    }
    service.SetBeltNumbers(-2);
    EXPECT_EQ(User(L"{A}", L"BeltNumbers")->data, MakeBytes({ 0xFE, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(Shared(printer, L"BeltNumbers")->data, MakeBytes({ 0xFE, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(service.GetBeltNumbers(), -2);
    SetUser(L"{A}", L"BeltNumbers", MakeBytes({ 2, 1, 0, 0 }));
    EXPECT_EQ(service.GetBeltNumbers(), 0x102);
}

TEST_F(DeviceConfigurationTest, PerUserOnlyValues)
{
    std::wstring printer = AddReachablePrinter();
    RegistryBackChannelService service(printer.c_str(), nullptr);
    SetShared(printer, L"Destination", MakeBytes({ 4 }));
    EXPECT_THROW(service.GetDestination(), RegistryOperationFailure) << "the shared data is never consulted";
    service.SetDestination(0x102);
    service.SetFeedPreference(3);
    EXPECT_EQ(service.GetDestination(), 2);
    EXPECT_EQ(service.GetFeedPreference(), 3);
    EXPECT_EQ(Shared(printer, L"Destination")->data, MakeBytes({ 4 }));
    EXPECT_FALSE(Shared(printer, L"FeedPreference"));
    service.DeleteFeedPreference();
    EXPECT_THROW(service.GetFeedPreference(), RegistryOperationFailure);
    service.DeleteDestination();
    EXPECT_THROW(service.GetDestination(), RegistryOperationFailure);
    EXPECT_EQ(Shared(printer, L"Destination")->data, MakeBytes({ 4 })) << "the shared value stays";

    service.SetRolls(2);
    service.SetTrays(0x103);
    EXPECT_EQ(service.GetRolls(), 2);
    EXPECT_EQ(service.GetTrays(), 3);
    service.DeleteRolls();
    EXPECT_THROW(service.GetRolls(), RegistryOperationFailure);

    EXPECT_THROW(service.GetLoadedMedia(), RegistryOperationFailure);
    service.SetLoadedMedia({ 1, 0x102, 7 });
    EXPECT_EQ(User(L"{A}", L"LoadedMedia")->data, MakeBytes({ 1, 2, 7 }));
    service.SetLoadedMedia({});
    EXPECT_EQ(User(L"{A}", L"LoadedMedia")->data, MakeBytes({ 1, 2, 7 })) << "an empty list writes nothing";
    EXPECT_EQ(service.GetLoadedMedia(), std::vector<std::int32_t>({ 1, 2, 7 }));
    service.DeleteLoadedMedia();
    EXPECT_THROW(service.GetLoadedMedia(), RegistryOperationFailure);
}

TEST_F(DeviceConfigurationTest, Margins)
{
    std::wstring printer = AddReachablePrinter();
    RegistryBackChannelService service(printer.c_str(), nullptr);
    EXPECT_THROW(service.GetMargins(), RegistryOperationFailure);
    service.SetMargins({ 5000, 5001, -3, 17000 });
    EXPECT_EQ(User(L"{A}", L"Margins", L"Margins")->data,
        Utf16(L"<Left>5000</Left><Right>5001</Right><Top>-3</Top><Bottom>17000</Bottom>", false));
    EXPECT_EQ(service.GetMargins(), (RegistryMargins { 5000, 5001, -3, 17000 }));

    SetUser(L"{A}", L"Margins", Utf16(L"<Left>1</Left><Right>2</Right><Top>3</Top>", false), REG_BINARY, L"Margins");
    EXPECT_THROW(service.GetMargins(), RegistryOperationFailure) << "no Bottom";
    service.DeleteMargins();
    EXPECT_FALSE(UserKeyExists(L"{A}", L"Margins"));
}

TEST_F(DeviceConfigurationTest, Catalogs)
{
    std::wstring printer = AddReachablePrinter();
    RegistryBackChannelService service(printer.c_str(), nullptr);
    EXPECT_THROW(service.GetMediaCatalog(), RegistryOperationFailure);

    std::vector<MediaCatalogEntry> media { { L"Plain", L"QJT-plain", 1, 0 }, { L"", L"", 0, 1 },
        { std::wstring(200, L'm'), L"QJT-long", 0, 0 } };
    service.SetMediaCatalog(media);
    EXPECT_EQ(User(L"{A}", L"0", L"MediaCatalog")->data,
        Utf16(L"<mediaQJT>QJT-plain</mediaQJT><mediaName>Plain</mediaName><Foldability>1</Foldability>"
              L"<TDTability>0</TDTability>",
            false));
    EXPECT_EQ(service.GetMediaCatalog(), media);

    std::vector<MediaSizeCatalogEntry> sizes { { L"A0", L"QJT-A0", 841000, { 1189000, 594500 } },
        { L"Roll 36", L"QJT-914", 914400, {} } };
    service.SetMediaSizeCatalog(sizes);
    EXPECT_EQ(User(L"{A}", L"0", L"MediaSizeCatalog")->data,
        Utf16(L"<mediaSizeQJT>QJT-A0</mediaSizeQJT><mediaSizeName>A0</mediaSizeName>"
              L"<mediaSizeWidth>841000</mediaSizeWidth>"
              L"<mediaSizeStandardCutLengths>1189000;594500;</mediaSizeStandardCutLengths>",
            false));
    EXPECT_EQ(service.GetMediaSizeCatalog(), sizes);

    service.SetMediaCatalog({ media[0] }); // replaces the whole catalog
    EXPECT_EQ(service.GetMediaCatalog(), std::vector<MediaCatalogEntry>({ media[0] }));

    // Members come back in enumeration order, not by their numeric names.
    service.DeleteMediaSizeCatalog();
    SetUser(L"{A}", L"1", Utf16(L"<mediaSizeQJT>q1</mediaSizeQJT><mediaSizeName>one</mediaSizeName>"
                                L"<mediaSizeWidth>1</mediaSizeWidth><mediaSizeStandardCutLengths></mediaSizeStandardCutLengths>",
                          false),
        REG_BINARY, L"MediaSizeCatalog");
    SetUser(L"{A}", L"0", Utf16(L"<mediaSizeQJT>q0</mediaSizeQJT><mediaSizeName>zero</mediaSizeName>"
                                L"<mediaSizeWidth>0</mediaSizeWidth><mediaSizeStandardCutLengths>5;</mediaSizeStandardCutLengths>",
                          false),
        REG_BINARY, L"MediaSizeCatalog");
    auto read = service.GetMediaSizeCatalog();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, L"one");
    EXPECT_EQ(read[1].standardCutLengths, std::vector<std::int32_t>({ 5 }));

    // A member without one of its fields fails the whole catalog.
    SetUser(L"{A}", L"2", Utf16(L"<mediaSizeQJT>q2</mediaSizeQJT><mediaSizeName>two</mediaSizeName>", false),
        REG_BINARY, L"MediaSizeCatalog");
    EXPECT_THROW(service.GetMediaSizeCatalog(), RegistryOperationFailure);

    // An existing subkey without members is an empty catalog.
    service.DeleteMediaCatalog();
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, UserKey(L"{A}", L"MediaCatalog"), KEY_WRITE), ERROR_SUCCESS);
    EXPECT_TRUE(service.GetMediaCatalog().empty());
}

TEST_F(DeviceConfigurationTest, FoldProgramsRoundTrip)
{
    std::wstring printer = AddReachablePrinter();
    RegistryFoldProgramService service(printer.c_str(), nullptr);
    EXPECT_THROW(service.GetFoldPrograms(), RegistryOperationFailure);

    std::vector<std::wstring> names;
    for (int i = 0; i < 11; ++i)
        names.push_back(L"Fold " + std::to_wstring(i));
    names.push_back(std::wstring(300, L'f')); // longer than any fixed buffer
    service.SetFoldPrograms(names);

    EXPECT_EQ(User(L"{A}", L"FoldProgramsNumber")->data, MakeBytes({ 12 }));
    EXPECT_EQ(Shared(printer, L"FoldProgramsNumber")->data, MakeBytes({ 12 }));
    EXPECT_EQ(Shared(printer, L"FoldProgram00010")->data, Utf16(L"<Program>Fold 10</Program>", false));
    EXPECT_EQ(User(L"{A}", L"FoldProgram00010", L"Folder\\FoldProgram")->data, Utf16(L"<Program>Fold 10</Program>", false));

    EXPECT_EQ(service.GetFoldPrograms(), names);
    EXPECT_EQ(service.ReadSharedFoldPrograms(), names);
    EXPECT_EQ(service.ReadLocalFoldPrograms(), names);
    EXPECT_EQ(service.GetLocalFoldProgramCount(), 12);

    service.SetFoldPrograms({ L"Z" });
    EXPECT_EQ(service.GetFoldPrograms(), std::vector<std::wstring>({ L"Z" }));
    EXPECT_FALSE(Shared(printer, L"FoldProgram00001"));
    EXPECT_FALSE(User(L"{A}", L"FoldProgram00001", L"Folder\\FoldProgram"));

    EXPECT_EQ(RegistryFoldProgramService::FoldProgramValueName(0), L"FoldProgram00000");
    EXPECT_EQ(RegistryFoldProgramService::FoldProgramValueName(99999), L"FoldProgram99999");
    EXPECT_EQ(RegistryFoldProgramService::FoldProgramValueName(100000), L"FoldProgram100000");
}

TEST_F(DeviceConfigurationTest, EmptyFoldProgramList)
{
    std::wstring printer = AddReachablePrinter();
    RegistryFoldProgramService service(printer.c_str(), nullptr);
    service.SetFoldPrograms({ L"A", L"B" });
    service.SetFoldPrograms({});
    EXPECT_EQ(User(L"{A}", L"FoldProgramsNumber")->data, MakeBytes({ 0 }));
    EXPECT_EQ(Shared(printer, L"FoldProgramsNumber")->data, MakeBytes({ 0 }));
    EXPECT_FALSE(UserKeyExists(L"{A}", L"Folder\\FoldProgram"));
    EXPECT_FALSE(Shared(printer, L"FoldProgram00000"));
    // The missing per-user subkey falls back to the shared count 0: an empty list.
    EXPECT_TRUE(service.GetFoldPrograms().empty());

    // An existing, empty per-user subkey is an empty list, without the shared data.
    SetShared(printer, L"FoldProgramsNumber", MakeBytes({ 1 }));
    SetShared(printer, L"FoldProgram00000", Utf16(L"<Program>shared</Program>", false));
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, UserKey(L"{A}", L"Folder\\FoldProgram"), KEY_WRITE), ERROR_SUCCESS);
    EXPECT_TRUE(service.GetFoldPrograms().empty());
}

TEST_F(DeviceConfigurationTest, SharedFoldProgramsAreCountedWithoutTheCount)
{
    std::wstring printer = AddPrinter(); // no host name: shared data only
    SetUser(L"{A}", L"FoldProgram00000", Utf16(L"<Program>user</Program>", false), REG_BINARY, L"Folder\\FoldProgram");
    RegistryFoldProgramService service(printer.c_str(), nullptr);
    EXPECT_THROW(service.GetSharedFoldProgramCount(), RegistryOperationFailure);
    SetShared(printer, L"FoldProgram00000", Utf16(L"<Program>one</Program>", false));
    SetShared(printer, L"FoldProgram00001", Utf16(L"<Program>two</Program>", false));
    SetShared(printer, L"FoldProgram00003", Utf16(L"<Program>after a gap</Program>", false));
    EXPECT_EQ(service.CountSharedFoldPrograms(), 2);
    EXPECT_EQ(service.GetFoldPrograms(), std::vector<std::wstring>({ L"one", L"two" }));

    // A stored value without its field fails the read and leaves no partial list.
    SetShared(printer, L"FoldProgram00001", Utf16(L"<Other>x</Other>", false));
    EXPECT_THROW(service.GetFoldPrograms(), RegistryOperationFailure);
}

TEST_F(DeviceConfigurationTest, SharedWritesSkipWithoutTheRight)
{
    std::wstring printer = AddReachablePrinter();
    SetAdministratorOverride(false);
    {
        RegistryBackChannelService service(printer.c_str(), nullptr);
        service.SetFeeders({ Roll(1, L"a") });
        service.SetTDTAvailability(1);
        service.SetBeltNumbers(2);
        RegistryFoldProgramService folds(printer.c_str(), nullptr);
        folds.SetFoldPrograms({ L"Z" });
    }
    SetAdministratorOverride(std::nullopt);
    EXPECT_EQ(SharedNames(printer), std::vector<std::wstring>({ L"UniqueID", L"HostName" }));
    EXPECT_TRUE(User(L"{A}", L"FeedersNumber0"));
    EXPECT_TRUE(User(L"{A}", L"TDTAvailability"));
    EXPECT_TRUE(User(L"{A}", L"FoldProgram00000", L"Folder\\FoldProgram"));
}
