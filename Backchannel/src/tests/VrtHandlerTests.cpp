// Handler 0x80001 over the real client library (loaded by path) and the stand-in controller.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include "BccomSupport.h"
#include "bccom/CallData.h"
#include "bccom/VRTBackchannelHandler.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/test/TempRoot.h"
#include "standin/Controller.h"
#include "standin/HostileController.h"
#include "standin/PrinterStandin.h"

using bccom::CVrtBackchannel;

namespace {

const std::wstring kLibrary = std::wstring(QEL_BIN_DIR, QEL_BIN_DIR + std::strlen(QEL_BIN_DIR)) + L"/qelkpx2vrt.dll";

const char* kController = R"(
version 221.0.0000.1
user VirtualUser GorbanMeltiqx
user Anonymous
device 0 800 10827=841 10828=9030 829=0 830=0 831=0 20821="QW7000" 20822="CONTROLLER_VERSION"
device 1 801 10827=841 829=0 830=0 831=0
device 2 802 10827=841 10828=9030 829=0 830=1 831=0
device 3 804 10825=80 10828=9030 829=0 830=0 831=0
device 4 806 10825=80 10828=9030 1040=3
warnings 2 891
feed 1 11200=1270 11201=1230 11202=1280 11204=1300 11211=2431 11205=1310 11203=1290 1210=80
feed 2 11200=1270 11201=1231 11202=1281 11204=1300 11211=2430 11205=1311 11203=1291 1210=75
feed 3 11200=1271 11201=1232 11202=1280 11204=1301 11211=2433 11205=1312 11203=1290 1210=90
jobdef 2005 12075=2421 11019=82 12038=2270
setting 11633=ACCOUNTING
)";

struct VrtHandler : ::testing::Test {
    plat::test::TempRoot root;
    std::unique_ptr<standin::Controller> controller;
    BackchannelResult result {};

    void Start(const std::string& version, int accounting = 1, const std::string& extra = "")
    {
        std::string text = kController;
        text.replace(text.find("CONTROLLER_VERSION"), 18, version);
        text.replace(text.find("ACCOUNTING"), 10, std::to_string(accounting));
        std::string error;
        auto f = standin::Fixture::Parse(text + extra, error);
        ASSERT_TRUE(f) << error;
        controller = std::make_unique<standin::Controller>(std::move(*f));
        ASSERT_TRUE(controller->ListenTcp());
        controller->Start();
        // The handler connects as "KPX DRIVER": TCP on the first row, whose variable names the port.
        setenv("Vrt_LocalRpc_Port", std::to_string(controller->Port()).c_str(), 1);
    }
    void TearDown() override
    {
        FreeBackchannelResult(&result);
        unsetenv("Vrt_LocalRpc_Port");
        if (controller)
            controller->Stop();
    }
};

} // namespace

TEST_F(VrtHandler, MissingLibraryAnswers2Everywhere)
{
    CVrtBackchannel handler(L"127.0.0.1", L"/nonexistent/qelkpx2vrt.dll");
    EXPECT_EQ(handler.OpenConnection(), 2);
    std::int32_t value = 0;
    EXPECT_EQ(handler.GetDefaultJobSettingsConfiguration(&value), 2);
}

// The model that exists in two variants: the name of its type-803 device tells them apart.
TEST(VrtHandlerModels, TwoVariantModelByItsSecondDevice)
{
    struct Row {
        const char* second;
        std::int32_t model;
    } rows[] = { { "device 5 803 20821=\"Rcx4 unit\" 20822=\"2.0\"\n", 6 }, { "device 5 803 20821=\"Rcx3 unit\"\n", 5 }, { "", 5 } };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.second);
        plat::test::TempRoot root;
        std::string text = kController, error;
        text.replace(text.find("CONTROLLER_VERSION"), 18, "8.6.1.0");
        text.replace(text.find("ACCOUNTING"), 10, "1");
        text.replace(text.find("\"QW7000\""), 8, "\"RMX1000\"");
        auto f = standin::Fixture::Parse(text + r.second, error);
        ASSERT_TRUE(f) << error;
        standin::Controller controller(std::move(*f));
        ASSERT_TRUE(controller.ListenTcp(0, "127.0.0.194"));
        controller.Start();
        setenv("Vrt_LocalRpc_Port", std::to_string(controller.Port()).c_str(), 1);
        {
            CVrtBackchannel handler(L"127.0.0.194", kLibrary);
            ASSERT_EQ(handler.OpenConnection(), 8);
            EXPECT_EQ(handler.GetPrinterModel(), r.model);
            handler.CloseConnection();
        }
        unsetenv("Vrt_LocalRpc_Port");
        controller.Stop();
    }
}

// Model 16: the open answers 2 and the model is not set; it is served whatever its version says,
// so its pipe stays open and the slots read. A name the controller's list does not hold (TVX100,
// of the web-service family) gives no model, and the open answers as the version test says.
TEST(VrtHandlerModels, ModelsWhoseOpenSetsNoModel)
{
    struct Row {
        const char* name;
        const char* version;
        std::int32_t open;
        std::int32_t jobSettings; // -5: the slot could not read
    } rows[] = { { "TVX50", "Unknown", 2, 1 }, { "TVX50", "3.1", 2, 1 }, { "TVX100", "5.1", 8, 1 },
        { "TVX100", "3.1", 2, -5 } };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.version);
        plat::test::TempRoot root;
        std::string text = kController, error;
        text.replace(text.find("CONTROLLER_VERSION"), 18, r.version);
        text.replace(text.find("ACCOUNTING"), 10, "1");
        text.replace(text.find("\"QW7000\""), 8, std::string("\"") + r.name + "\"");
        auto f = standin::Fixture::Parse(text, error);
        ASSERT_TRUE(f) << error;
        standin::Controller controller(std::move(*f));
        ASSERT_TRUE(controller.ListenTcp());
        controller.Start();
        setenv("Vrt_LocalRpc_Port", std::to_string(controller.Port()).c_str(), 1);
        {
            CVrtBackchannel handler(L"127.0.0.1", kLibrary);
            EXPECT_EQ(handler.OpenConnection(), r.open);
            EXPECT_EQ(handler.GetPrinterModel(), 0);
            std::int32_t value = -5;
            handler.GetDefaultJobSettingsConfiguration(&value);
            EXPECT_EQ(value, r.jobSettings);
            handler.CloseConnection();
        }
        EXPECT_EQ(controller.OpenSessions(), 0);
        unsetenv("Vrt_LocalRpc_Port");
        controller.Stop();
    }
}

TEST_F(VrtHandler, ReadsTheControllerIntoTheResultBlocks)
{
    Start("8.6.1.0", 80);
    CVrtBackchannel handler(L"127.0.0.1", kLibrary);
    ASSERT_EQ(handler.OpenConnection(), 8);
    EXPECT_EQ(handler.GetPrinterModel(), 35);

    EXPECT_EQ(handler.GetFeedersConfiguration(FeedersBlock(result)), 8);
    EXPECT_EQ(handler.GetFinishingConfiguration(&result.finishingFlags[0]), 8);
    EXPECT_EQ(handler.GetAdvancedAccountingAvailable(&result.accountingAvailability), 8);
    EXPECT_EQ(handler.GetPrintSystemConfiguration(&result.printerModel), 8);
    EXPECT_EQ(handler.GetDefaultJobSettingsConfiguration(&result.jobSettingsValue), 8);
    EXPECT_EQ(handler.GetPrinterStatus(&result.statusCode), 8);
    EXPECT_EQ(handler.GetDefaultStampingConfiguration(&result.stampingStatus), 8);
    // All of them in one call give the same blocks.
    BackchannelResult all {};
    EXPECT_EQ(handler.GetAllConfiguration(&all), 8);
    EXPECT_EQ(std::make_tuple(RollFeederCount(all), SheetFeederCount(all), all.printerModel, all.statusCode,
                  all.stampingStatus, all.accountingAvailability, all.jobSettingsValue),
        std::make_tuple(RollFeederCount(result), SheetFeederCount(result), result.printerModel, result.statusCode,
            result.stampingStatus, result.accountingAvailability, result.jobSettingsValue));
    EXPECT_EQ(handler.GetAllConfiguration(nullptr), 8);
    FreeBackchannelResult(&all);
    EXPECT_EQ(RollFeederCount(result), 2);
    EXPECT_EQ(SheetFeederCount(result), 1);
    EXPECT_EQ(result.feedersValue, 0);
    ASSERT_EQ(result.feederCount, 3);
    const auto& f1 = *result.feeders[0];
    EXPECT_EQ(f1.feederKind, 1);
    EXPECT_EQ(f1.feederVariant, 1);
    EXPECT_EQ(f1.mediaPresence, 1);
    EXPECT_EQ(f1.feederMode, 1);
    EXPECT_EQ(f1.feederValue16, -1);
    EXPECT_EQ(f1.loadedMedia->mediaSizeCode, 1);  // roll size 1230
    EXPECT_EQ(f1.loadedMedia->mediaTypeCode, 1);  // class 2431
    // The roll's size as the other protocols report it: identifier, format name, width.
    const struct {
        std::int32_t feeder;
        std::u16string id, name;
        std::int32_t width;
    } rolls[] = { { 0, u"iso-a0-roll", u"A0", 84100 }, { 1, u"iso-a1-roll", u"A1", 59400 },
                  { 2, u"iso-a2-roll", u"A2", 42000 } };
    for (const auto& roll : rolls) {
        const BackchannelMedia& media = *result.feeders[roll.feeder]->loadedMedia;
        EXPECT_EQ(std::u16string(media.mediaSizeId), roll.id) << roll.feeder;
        EXPECT_EQ(std::u16string(media.mediaSizeName), roll.name) << roll.feeder;
        EXPECT_EQ(media.mediaWidth, roll.width) << roll.feeder;
    }
    const auto& f2 = *result.feeders[1];          // class 2430: key 1300 with variant 75
    EXPECT_EQ(f2.loadedMedia->mediaTypeCode, 17);
    EXPECT_EQ(f2.loadedMedia->mediaTypeVariant, 75);
    EXPECT_EQ(f2.mediaPresence, 3);
    const auto& f3 = *result.feeders[2];          // class 2433, variant not used
    EXPECT_EQ(f3.loadedMedia->mediaTypeCode, 3);
    EXPECT_EQ(f3.loadedMedia->mediaTypeVariant, 0);
    EXPECT_EQ(f3.feederNumber, 3);

    EXPECT_EQ(result.finishingFlags[4], 1); // folder present
    EXPECT_EQ(result.finisherValue, 3);
    EXPECT_EQ(result.accountingAvailability, 0x10001);
    EXPECT_EQ(result.printerModel, 35);
    EXPECT_EQ(std::u16string(result.controllerVersion), u"8.6.1.0");
    EXPECT_EQ(result.printSystemMode, 1);
    EXPECT_EQ(result.printSystemExtra, 1);
    EXPECT_EQ(result.jobSettingsValue, 1);
    // Warning 891 of the engine, no errors: level 2 and the one item (2, 2).
    EXPECT_EQ(result.printerState, 2);
    ASSERT_EQ(result.statusCodeCount, 1);
    EXPECT_EQ(result.statusCodes[0]->category, 2);
    EXPECT_EQ(result.statusCodes[0]->code, 2);
    EXPECT_EQ(handler.CloseConnection(), 1);
}

TEST_F(VrtHandler, ControllerVersionDecidesSupportAndAccounting)
{
    struct Row {
        const char* version;
        int accounting;
        std::int32_t open;
        std::int32_t availability;
    } rows[] = {
        { "Unknown", 80, 2, 0 },
        { "4.3.1", 80, 2, 0 },
        { "4.5.0", 80, 8, 0x10004 },
        { "4.3", 80, 8, 0x10004 },
        { "10.2", 80, 8, 0x10001 },
        { "8.6.2", 84, 8, 0x10001 },
        { "8.6.1.0.2", 80, 8, 0x10001 },
        { "8.6.1", 80, 8, 0x10004 },
        { "9.0", 1, 8, 0x10004 },
        { "8.6.1.0", 84, 8, 0x10001 },
        { "9.0", 80, 8, 0x10001 },
        { "8.6", 80, 8, 0x10004 },
        { "9", 80, 8, 0x10004 },
        { "", 80, 2, 0 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.version);
        Start(r.version, r.accounting);
        {
            CVrtBackchannel handler(L"127.0.0.1", kLibrary);
            EXPECT_EQ(handler.OpenConnection(), r.open);
            if (r.open == 8) {
                std::int32_t availability = 0;
                handler.GetAdvancedAccountingAvailable(&availability);
                EXPECT_EQ(availability, r.availability);
            }
        }
        EXPECT_EQ(controller->OpenSessions(), 0);
        TearDown();
    }
}

TEST_F(VrtHandler, BusyLoginsAndLostSessions)
{
    // The library answers 25 after six refusals; the pipe retries its login within five calls.
    struct Row {
        int busyAnswers;
        std::int32_t open;
    } rows[] = { { 4, 8 }, { 5, 3 } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.busyAnswers);
        Start("5.1", 1, "busy " + std::to_string(6 * r.busyAnswers) + " Anonymous\n");
        {
            CVrtBackchannel handler(L"127.0.0.1", kLibrary);
            EXPECT_EQ(handler.OpenConnection(), r.open);
        }
        TearDown();
    }
    // A session lost between two reads: one new login, and the read is made again.
    Start("5.1", 1, "lose-sessions-after 1\n");
    CVrtBackchannel handler(L"127.0.0.1", kLibrary);
    ASSERT_EQ(handler.OpenConnection(), 8);
    int logins = controller->Logins();
    std::int32_t value = 0;
    EXPECT_EQ(handler.GetDefaultJobSettingsConfiguration(&value), 8);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(controller->Logins(), logins + 1);
}

// A controller gone between two slots: the first read fails on its connection (the call was
// sent, so it may have run: no new connection) and leaves the block alone; the next finds the
// controller unreachable, tries a new connection and answers that connecting failed (2: nothing
// listens at the address).
TEST_F(VrtHandler, VanishedControllerIsConnectedAgainOnTheNextRead)
{
    Start("5.1");
    CVrtBackchannel handler(L"127.0.0.1", kLibrary);
    ASSERT_EQ(handler.OpenConnection(), 8);
    controller->Stop();
    controller.reset();
    EXPECT_EQ(handler.GetFeedersConfiguration(FeedersBlock(result)), 8);
    EXPECT_EQ(result.feederCount, 0);
    std::int32_t value = -5;
    EXPECT_EQ(handler.GetDefaultJobSettingsConfiguration(&value), 2);
    EXPECT_EQ(value, -5);
}

// An interrupt: before the open it changes nothing in the pipe; after it every data slot answers
// 7 and writes nothing.
TEST_F(VrtHandler, InterruptStopsTheSlotsUntilTheClose)
{
    Start("5.1");
    {
        CVrtBackchannel early(L"127.0.0.1", kLibrary);
        EXPECT_EQ(early.Interrupt(), 0);
    }
    CVrtBackchannel handler(L"127.0.0.1", kLibrary);
    ASSERT_EQ(handler.OpenConnection(), 8);
    EXPECT_EQ(handler.Interrupt(), 1);
    std::int32_t value = -5;
    EXPECT_EQ(handler.GetDefaultJobSettingsConfiguration(&value), 7);
    EXPECT_EQ(handler.GetFeedersConfiguration(FeedersBlock(result)), 7);
    EXPECT_EQ(handler.GetAdvancedAccountingAvailable(&result.accountingAvailability), 7);
    EXPECT_EQ(handler.GetAllConfiguration(&result), 7);
    EXPECT_EQ(value, -5);
    EXPECT_EQ(result.feederCount, 0);
    EXPECT_EQ(result.accountingAvailability, 0);
    EXPECT_EQ(result.printerModel, 0);
    EXPECT_EQ(handler.CloseConnection(), 1);
}

// A controller without one of the devices or feeds a block is read from: that block stays as the
// caller left it, and the slot still answers success.
TEST(VrtHandlerBlocks, MissingDevicesLeaveTheirBlockAlone)
{
    // A device keeps its index and becomes one of a type nothing reads (899); feeds are removed.
    const struct {
        const char* line;
        const char* block;
    } rows[] = { { "device 4 806", "finishing" }, { "device 1 801", "status" }, { "feed ", "feeders" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        plat::test::TempRoot root;
        std::string text = kController, error;
        text.replace(text.find("CONTROLLER_VERSION"), 18, "8.6.1.0");
        text.replace(text.find("ACCOUNTING"), 10, "1");
        const std::string line = row.line;
        for (std::size_t at; (at = text.find("\n" + line)) != std::string::npos;) {
            if (line.starts_with("device"))
                text.replace(at + 1 + line.size() - 3, 3, "899");
            else
                text.erase(at + 1, text.find('\n', at + 1) - at);
        }
        auto f = standin::Fixture::Parse(text, error);
        ASSERT_TRUE(f) << error;
        standin::Controller controller(std::move(*f));
        ASSERT_TRUE(controller.ListenTcp());
        controller.Start();
        setenv("Vrt_LocalRpc_Port", std::to_string(controller.Port()).c_str(), 1);
        BackchannelResult result {};
        for (auto& flag : result.finishingFlags)
            flag = 77;
        result.printerState = 77;
        SetFeederCounts(result, 77, 0, 0);
        {
            CVrtBackchannel handler(L"127.0.0.1", kLibrary);
            ASSERT_EQ(handler.OpenConnection(), 8);
            EXPECT_EQ(handler.GetFinishingConfiguration(&result.finishingFlags[0]), 8);
            EXPECT_EQ(handler.GetPrinterStatus(&result.statusCode), 8);
            EXPECT_EQ(handler.GetFeedersConfiguration(FeedersBlock(result)), 8);
            handler.CloseConnection();
        }
        const std::string block = row.block;
        EXPECT_EQ(result.finishingFlags[0] == 77, block == "finishing");
        EXPECT_EQ(result.printerState == 77, block == "status");
        EXPECT_EQ(RollFeederCount(result) == 77, block == "feeders");
        EXPECT_EQ(result.statusCodeCount == 0, block == "status");
        FreeBackchannelResult(&result);
        unsetenv("Vrt_LocalRpc_Port");
        controller.Stop();
    }
}

TEST_F(VrtHandler, SilentControllerEndsTheOpenWithinTheTimeout)
{
    plat::SetAdministratorOverride(true);
    plat::DWORD timeout = 500;
    ASSERT_EQ(plat::RegSetKeyValueW(plat::HKEY_LOCAL_MACHINE, L"SOFTWARE\\qPrint\\VRT", L"CallTimeout", plat::REG_DWORD,
                                    &timeout, sizeof timeout),
              0);
    Start("5.1", 1, "silent\n");
    auto start = std::chrono::steady_clock::now();
    {
        CVrtBackchannel handler(L"127.0.0.1", kLibrary);
        EXPECT_EQ(handler.OpenConnection(), 2);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500 + 1000));
    plat::SetAdministratorOverride(std::nullopt);
}

TEST_F(VrtHandler, ConditionListsKeepFivePlaces)
{
    // Six engine errors: the sixth (872, which alone would add the item (3, 10)) is dropped.
    Start("5.1", 1, "device 2 802 10827=841 10828=9030 829=6 830=0 831=0\nerrors 2 801:0 802:0 803:0 804:0 805:0 872:0\n");
    CVrtBackchannel handler(L"127.0.0.1", kLibrary);
    ASSERT_EQ(handler.OpenConnection(), 8);
    EXPECT_EQ(handler.GetPrinterStatus(&result.statusCode), 8);
    EXPECT_EQ(result.printerState, 1);
    for (std::int32_t i = 0; i < result.statusCodeCount; ++i)
        EXPECT_FALSE(result.statusCodes[i]->category == 3 && result.statusCodes[i]->code == 10);
}

TEST(VrtWrapperBinding, MissingExportAnswers2AndIsLookedUpAgain)
{
    plat::test::TempRoot root;
    bccom::VrtWrapper never;
    never.Uninitialize(); // never loaded: nothing happens
    EXPECT_EQ(never.VrtInit(), 2);
    bccom::VrtWrapper other; // a library without the controller exports
    std::string path = std::string(QEL_BIN_DIR) + "/qelkpx2bcnet.dll";
    other.SetDllPath(std::wstring(path.begin(), path.end()).c_str());
    ASSERT_EQ(other.Initialize(), 1);
    EXPECT_EQ(other.Initialize(), 0); // loaded once
    std::int32_t id = 1, value = 0, status = 0;
    void* pv = &value;
    EXPECT_EQ(other.VrtGetSetting(1, 1, &id, &pv, &status), 2);
    EXPECT_EQ(other.VrtGetSetting(1, 1, &id, &pv, &status), 2);
}

// Against the client library itself: the reads reach their exports, which know no such session.
TEST(VrtWrapperBinding, ReadsReachTheLibrarysExports)
{
    plat::test::TempRoot root;
    bccom::VrtWrapper vrt;
    vrt.SetDllPath(kLibrary.c_str());
    ASSERT_EQ(vrt.Initialize(), 1);
    const std::int32_t init = vrt.VrtInit();
    ASSERT_TRUE(init == 0 || init == 6) << init;
    std::int32_t id = 1, value = 0, status = 0;
    void* pv = &value;
    EXPECT_EQ(vrt.VrtGetLangInfo(0x7777, 1, 1, &id, &pv, &status), 4);
    EXPECT_EQ(vrt.VrtGetJobDefInfo(0x7777, 1, 1, &id, &pv, &status), 4);
    EXPECT_EQ(vrt.VrtGetSetting(0x7777, 1, &id, &pv, &status), 4);
    vrt.VrtExit();
}

// The whole call through the frame: the controller answers the data flags, and with accounting
// available the second phase fetches the accounting file from the printer's web server.
TEST(VrtThroughTheFrame, RefreshAndAccountingDownload)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "the printer's web server listens on port 80 of a loopback address: run as root";
    plat::test::TempRoot root;
    const std::string address = "127.0.0.41";
    std::string text = kController, error;
    text.replace(text.find("CONTROLLER_VERSION"), 18, "8.6.1.0");
    text.replace(text.find("ACCOUNTING"), 10, "80");
    auto f = standin::Fixture::Parse(text, error);
    ASSERT_TRUE(f) << error;
    standin::Controller controller(std::move(*f));
    ASSERT_TRUE(controller.ListenTcp(0, address));
    controller.Start();
    setenv("Vrt_LocalRpc_Port", std::to_string(controller.Port()).c_str(), 1);
    standin::PrinterStandin printer(address);
    ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
    printer.SetFile("/servlet/ALDownloadFields", { "<fields/>", "" });

    struct Row {
        std::uint32_t flags;
        std::int32_t code;
        const char* accounting;
    } rows[] = { { 127, 8, "" }, { 0x040 | 0x080, 8, "<fields/>" } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.flags);
        bccomtest::Records records;
        records.request.useVrt = 1;
        records.request.dataFlags = r.flags;
        char16_t host[128] {};
        bccomtest::Put(host, 128, address);
        EXPECT_EQ(bccom::BackchannelConnectionImpl(host, &records.request, &records.result), r.code);
        if (r.flags == 127) {
            EXPECT_EQ(records.result.feederCount, 3);
            EXPECT_EQ(records.result.printerModel, 35);
            EXPECT_EQ(records.result.accountingAvailability, 0x10001);
            EXPECT_EQ(records.result.statusCodeCount, 1);
            EXPECT_EQ(records.result.jobSettingsValue, 1);
        } else {
            ASSERT_NE(records.result.accountingConfiguration, nullptr);
            EXPECT_EQ(std::string(records.result.accountingConfiguration), r.accounting);
        }
        bccom::RemoteDeleteImpl(&records.result);
    }
    EXPECT_EQ(controller.OpenSessions(), 0);
    unsetenv("Vrt_LocalRpc_Port");
}

// A controller that accepts and never answers: the call's time-out interrupts the handler, whose
// call in progress ends at once; the call answers 7 within its time-out and a second, and leaves
// no thread behind.
TEST(VrtThroughTheFrame, SilentControllerEndsAtTheTimeout)
{
    plat::test::TempRoot root;
    std::string text = kController, error;
    text.replace(text.find("CONTROLLER_VERSION"), 18, "8.6.1.0");
    text.replace(text.find("ACCOUNTING"), 10, "80");
    auto f = standin::Fixture::Parse(text + "silent\n", error);
    ASSERT_TRUE(f) << error;
    standin::Controller controller(std::move(*f));
    ASSERT_TRUE(controller.ListenTcp());
    controller.Start();
    setenv("Vrt_LocalRpc_Port", std::to_string(controller.Port()).c_str(), 1);
    int threads = bccomtest::ThreadCount();
    bccomtest::Records records;
    records.request.useVrt = 1;
    records.request.dataFlags = 127;
    records.request.timeoutMs = 2000;
    char16_t host[128] {};
    bccomtest::Put(host, 128, "127.0.0.1");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(bccom::BackchannelConnectionImpl(host, &records.request, &records.result), 7);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000 + 1000));
    EXPECT_EQ(bccomtest::ThreadCount(threads), threads);
    bccom::RemoteDeleteImpl(&records.result);
    unsetenv("Vrt_LocalRpc_Port");
}


namespace {

struct ProbeRun {
    std::string output;
    std::chrono::milliseconds took { -1 }; // the call itself, as the program measured it
    long peakKiB { 0 };
    int status { -1 }; // the program's exit status: not 0 after a sanitizer report too
};

// One call through the library in a program of its own that loads it (and the library loads the
// client library), as a host process that is not ours does: its peak memory is the child's.
ProbeRun RunProbe(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    ProbeRun run;
    std::vector<char*> argv, envp;
    const std::string probe = bccomtest::ProbePath().string();
    argv.push_back(const_cast<char*>(probe.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return run;
    }
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    if (const auto at = run.output.find(" took="); at != std::string::npos)
        run.took = std::chrono::milliseconds(std::atoll(run.output.c_str() + at + 6));
    ::close(out[0]);
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.peakKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

// Controllers that misbehave during the connect, the bind or the reply. The client library keeps
// its own call time-out (10 s), the request's is 2 s: every call ends within the request's time-out
// and a second, with the code of a controller that does not answer, and a reply that never ends
// costs no more memory than one that never starts.
TEST(VrtThroughTheFrame, HostileControllersEndAtTheTimeout)
{
    plat::test::TempRoot root;
    using standin::Hostility;
    const struct {
        Hostility mode;
        const char* what;
        const char* result;
    } cases[] = {
        { Hostility::Silent, "silent from the start", "result=7 " },
        { Hostility::Unaccepted, "connect never answered", "result=7 " },
        { Hostility::CloseAfterBind, "closes after the bind", "result=2 " },
        { Hostility::DripBind, "drips the bind acknowledgement", "result=7 " },
        { Hostility::SilentAfterBind, "silent after the bind", "result=7 " },
        { Hostility::EndlessFragments, "endless fragments", "result=2 " },
    };
    constexpr long kPeakGrowthKiB = 16 * 1024; // over the silent controller's run
    long silentPeak = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standin::HostileController controller(c.mode);
        ASSERT_TRUE(controller.Listening());
        std::vector<std::string> env = { "QEL_PLATFORM_ROOT=" + root.path().string(),
                                         "Vrt_LocalRpc_Port=" + std::to_string(controller.Port()),
                                         "ASAN_OPTIONS=" + std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : ""),
                                         "PATH=/usr/bin:/bin" };
        auto run = RunProbe({ (bccomtest::BinDir() / "qelkpx2bccom.so").string(), "127.0.0.1", "127", "useVrt=1",
                              "timeout=2000", "module=" + bccomtest::BinDir().string() + "/" },
                            env);
        EXPECT_NE(run.output.find(c.result), std::string::npos) << run.output;
        EXPECT_GE(run.took.count(), 0) << run.output;
        EXPECT_LT(run.took, std::chrono::milliseconds(2000 + 1000));
        EXPECT_EQ(run.status, 0);
        if (c.mode == Hostility::Silent)
            silentPeak = run.peakKiB;
        else {
            EXPECT_LT(run.peakKiB, silentPeak + kPeakGrowthKiB) << controller.FragmentBytes() << " bytes of fragments sent";
        }
    }
}

// A session the controller drops before the feeder reads: the pipe logs that it makes a new one,
// closes the old, logs in again and reads the feeders, each step of the reads in the log (a whole
// call in a program of its own, with the log switched on).
TEST(VrtThroughTheFrame, LostSessionBeforeTheFeederReadIsLoggedAsARetry)
{
    plat::test::TempRoot root;
    std::filesystem::create_directories(root.tmp());
    std::string text = kController, error;
    text.replace(text.find("CONTROLLER_VERSION"), 18, "8.6.1.0");
    text.replace(text.find("ACCOUNTING"), 10, "80");
    auto f = standin::Fixture::Parse(text + "lose-sessions-after 1\n", error);
    ASSERT_TRUE(f) << error;
    standin::Controller controller(std::move(*f));
    ASSERT_TRUE(controller.ListenTcp());
    controller.Start();
    std::vector<std::string> env = { "QEL_PLATFORM_ROOT=" + root.path().string(), "TMPDIR=" + root.tmp().string(),
        "QEL_MORVO_LOG=1", "Vrt_LocalRpc_Port=" + std::to_string(controller.Port()),
        "ASAN_OPTIONS=" + std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : ""),
        "PATH=/usr/bin:/bin" };
    auto run = RunProbe({ (bccomtest::BinDir() / "qelkpx2bccom.so").string(), "127.0.0.1", "2", "useVrt=1",
                            "module=" + bccomtest::BinDir().string() + "/" },
        env);
    controller.Stop();
    EXPECT_NE(run.output.find("result=8 "), std::string::npos) << run.output;
    std::ifstream in(root.tmp() / "qel_backchannel_kpx2.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    const auto retry = log.find("Re-try to create session");
    ASSERT_NE(retry, std::string::npos) << log;
    EXPECT_NE(log.find("Function=CVrtPipe::Acquire"), std::string::npos);
    EXPECT_NE(log.find("Close session", retry), std::string::npos) << "the old session is closed after the line";
    EXPECT_EQ(log.find("Re-try to create connection"), std::string::npos);
    for (const char* line : { "TARQUE_DEBUG CVrtPipe::AcquireFeedersConfiguration() entered",
             "TARQUE_DEBUG CVrtPipe::AcquireFeederConfig(int nFeed, feedConfig &Config, int nNumCall) entered",
             "TARQUE_DEBUG CVrtPipe::GetFeedersConfiguration(O_CFeedConfig& FeedConfig) entered" })
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Each attempt of a feed read makes its two requests, each logged as it is made, between the
    // attempt's first two lines (three feeds).
    const std::string opened
        = "VrtGetFeedInfoRequest(int nAttributes, int * pAttributesID, AttributeType * pAttributeType) IN";
    const std::string closedLine
        = "VrtGetFeedInfoRequest(int nAttributes, int * pAttributesID, AttributeType * pAttributeType) OUT";
    const std::string created = "AcquireFeederConfig(int nFeed, feedConfig &Config, int nNumCall) reequests created";
    std::size_t at = 0, requests = 0, reads = 0;
    while ((at = log.find("AcquireFeederConfig(int nFeed, feedConfig &Config, int nNumCall) entered", at))
        != std::string::npos) {
        ++reads;
        const auto end = log.find(created, at);
        ASSERT_NE(end, std::string::npos);
        for (std::size_t p = log.find(opened, at); p != std::string::npos && p < end; p = log.find(opened, p + 1)) {
            const auto closed = log.find(closedLine, p);
            EXPECT_LT(closed, end) << "a request's construction ends before the requests are reported made";
            ++requests;
        }
        at = end;
    }
    EXPECT_GE(reads, 3u);
    EXPECT_EQ(requests, 2 * reads);
    EXPECT_NE(log.find("Function=VrtGetFeedInfoRequest::VrtGetFeedInfoRequest"), std::string::npos);
}
