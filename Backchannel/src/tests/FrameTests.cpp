#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <thread>
#include <vector>
#include "../FenzBackChannelHandler.h"
#include "BccomSupport.h"
#include "bccom/BackChannelOperations.h"
#include "bccom/CallData.h"
#include "bccom/MediaRecords.h"
#include "bccom/TRUXBackchannelHandler.h"
#include "bccom/ZARNBackchannelHandler.h"
#include "plat/Sync.h"
#include "plat/Thread.h"
#include "plat/net/Cancel.h"
#include "plat/net/Socket.h"
#include "plat/test/TempRoot.h"

using namespace bccom;
using namespace std::chrono_literals;
using bccomtest::Records;

namespace {

// What the test handlers of one test do, by type code.
struct Script {
    std::map<std::int32_t, std::int32_t> openResult;
    std::int32_t model { 0 };
    std::int32_t interruptAnswer { 1 };
    std::atomic<bool> blockInOpen { false }; // waits in OpenConnection until cancelled or interrupted
    int catalogHoldMs { 0 };         // runs a media-catalog retrieval of this length in OpenConnection
    bool catalogRead { false };      // GetMediaCatalog hands over one medium
    std::int32_t accounting { 0 };   // written by GetAdvancedAccountingAvailable
    bool noRoomAfterAccounting { false }; // then no further thread can be started
    std::int32_t lastOperationResult { 8 };
    std::mutex mutex;
    std::vector<std::wstring> log;   // "create TYPE host module", operation names
    std::atomic<int> alive { 0 };
    std::atomic<int> interrupts { 0 };
    std::wstring printerName; // the printer name the fake handler received when it was created
    std::atomic<int> openNice { 100 }; // the nice value of the thread that opened
    std::atomic<int> interruptNice { 100 }; // that of the thread that interrupted
    void Add(const std::wstring& line)
    {
        std::lock_guard lock(mutex);
        log.push_back(line);
    }
};
Script* g_script = nullptr;

class TestHandler final : public BackChannelOperations {
public:
    TestHandler(std::int32_t type, const std::wstring& host, const std::wstring& module)
        : BackChannelOperations(host, module), m_type(type)
    {
        ++g_script->alive;
        g_script->Add(L"create " + std::to_wstring(type) + L" " + host);
    }
    ~TestHandler() override { --g_script->alive; }

    std::int32_t OpenConnection() override
    {
        Script& s = *g_script;
        s.openNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        {
            std::lock_guard lock(s.mutex);
            s.printerName = m_printerName;
        }
        if (s.catalogHoldMs > 0) {
            ++*m_catalogRetrievals;
            std::this_thread::sleep_for(std::chrono::milliseconds(s.catalogHoldMs));
            --*m_catalogRetrievals;
        }
        while (s.blockInOpen) { // until released, interrupted or cancelled
            if (m_interrupted)
                return 7;
            pollfd fd { m_cancel->Fd(), POLLIN, 0 };
            if (::poll(&fd, 1, 20) > 0)
                return 6;
        }
        const auto found = s.openResult.find(m_type);
        const std::int32_t result = found == s.openResult.end() ? 2 : found->second;
        if (result == 8)
            m_printerModel = s.model;
        return result;
    }
    std::int32_t CloseConnection() override { return Record(L"CloseConnection"); }
    std::int32_t Interrupt() override
    {
        m_interrupted = 1;
        ++g_script->interrupts;
        g_script->interruptNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        return g_script->interruptAnswer;
    }
    std::int32_t GetAdvancedAccountingAvailable(std::int32_t* value) override
    {
        *value = g_script->accounting;
        if (g_script->noRoomAfterAccounting) {
            const rlimit none { 1, 1 };
            ::setrlimit(RLIMIT_NPROC, &none);
        }
        return Record(L"GetAdvancedAccountingAvailable");
    }
    std::int32_t GetFeedersConfiguration(std::int32_t*) override { return Record(L"GetFeedersConfiguration"); }
    std::int32_t GetFinishingConfiguration(std::int32_t*) override { return Record(L"GetFinishingConfiguration"); }
    std::int32_t GetPrinterStatus(std::int32_t*) override { return Record(L"GetPrinterStatus"); }
    std::int32_t GetPrintSystemConfiguration(std::int32_t* block) override
    {
        *block = m_printerModel;
        return Record(L"GetPrintSystemConfiguration");
    }
    std::int32_t GetDefaultJobSettingsConfiguration(std::int32_t*) override { return Record(L"GetDefaultJobSettingsConfiguration"); }
    std::int32_t GetMediaCatalog(BackchannelMedia*** block) override
    {
        if (g_script->catalogRead) {
            auto& result = *reinterpret_cast<BackchannelResult*>(reinterpret_cast<char*>(block)
                                                                 - offsetof(BackchannelResult, mediaCatalog));
            appendMediaCopy(result.mediaCatalog, result.mediaCount, BackchannelMedia {});
        }
        return Record(L"GetMediaCatalog");
    }
    std::int32_t GetDefaultStampingConfiguration(std::int32_t*) override
    {
        Record(L"GetDefaultStampingConfiguration");
        return g_script->lastOperationResult;
    }

private:
    std::int32_t Record(const std::wstring& name)
    {
        g_script->Add(name);
        return 8;
    }
    std::int32_t m_type;
};

std::unique_ptr<BackChannelOperations> MakeTestHandler(std::int32_t type, const std::wstring& host, const std::wstring& module)
{
    return std::make_unique<TestHandler>(type, host, module);
}

class BccomFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_script = &script;
        SetHandlerFactory(MakeTestHandler);
        // A ping library that is not there: the fall-back pings over the platform.
        bccomtest::Put(records.request.pingDllName, 260, "no-such-ping.so");
    }
    void TearDown() override
    {
        SetHandlerFactory(nullptr);
        RemoteDeleteImpl(&records.result);
        g_script = nullptr;
    }
    std::int32_t Call(const std::string& host = "127.0.0.1")
    {
        bccomtest::Put(hostBuffer, 128, host);
        return BackchannelConnectionImpl(hostBuffer, &records.request, &records.result);
    }
    std::vector<std::wstring> Log()
    {
        std::lock_guard lock(script.mutex);
        return script.log;
    }

    plat::test::TempRoot root;
    Script script;
    Records records;
    char16_t hostBuffer[128] {};
};

} // namespace

// Slot 11 of the handlers that do not implement it: 8, and not a byte of the record changes
// (nobody is asked: the hosts here answer nothing). No handler: 6.
TEST(BccomHandlerSlots, AllConfigurationOfTheHandlersThatDoNotFillIt)
{
    plat::test::TempRoot root;
    const struct {
        const char* name;
        std::unique_ptr<BackChannelOperations> (*make)();
    } rows[] = {
        { "command protocol",
            [] { return std::unique_ptr<BackChannelOperations>(new TRUXBackchannel(L"192.0.2.1", L"")); } },
        { "outside client", [] { return CreateZarnHandler(L"192.0.2.1", L"/nonexistent/"); } },
        { "web service", [] { return CreateFenzHandler(L"192.0.2.1", L"/nonexistent/qelkpx2fenzbc.so"); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto handler = row.make();
        ASSERT_TRUE(handler);
        std::vector<unsigned char> before(sizeof(BackchannelResult));
        for (std::size_t i = 0; i < before.size(); ++i)
            before[i] = static_cast<unsigned char>(i * 7 + 3);
        BackchannelResult result;
        std::memcpy(&result, before.data(), before.size());
        EXPECT_EQ(handler->GetAllConfiguration(&result), 8);
        EXPECT_EQ(std::memcmp(&result, before.data(), before.size()), 0);
    }
    SetHandlerFactory([](std::int32_t, const std::wstring&, const std::wstring&) {
        return std::unique_ptr<BackChannelOperations>();
    });
    BackchannelInterface none(L"192.0.2.1", kTypeTrux, L"");
    SetHandlerFactory(nullptr);
    BackchannelResult result {};
    EXPECT_EQ(none.GetAllConfiguration(&result), 6);
}

TEST_F(BccomFrame, ArgumentsAndTimeOutBounds)
{
    records.request.dataFlags = 0x10;
    EXPECT_EQ(BackchannelConnectionImpl(nullptr, &records.request, &records.result), 6);
    EXPECT_EQ(Call(""), 6);
    EXPECT_EQ(BackchannelConnectionImpl(hostBuffer, nullptr, &records.result), 6);
    Records emptyPing;
    bccomtest::Put(emptyPing.request.pingDllName, 260, "");
    bccomtest::Put(emptyPing.request.moduleDir, 260, "");
    bccomtest::Put(hostBuffer, 128, "127.0.0.1");
    EXPECT_EQ(BackchannelConnectionImpl(hostBuffer, &emptyPing.request, &emptyPing.result), 6);
    EXPECT_EQ(emptyPing.request.moduleDir[0], u'\0') << "a refused call leaves the request untouched";

    struct Row { std::uint32_t timeout; std::int32_t expected; };
    script.openResult[kTypeTrux] = 8;
    records.request.useTrux = 1;
    for (const Row& row : { Row { 1999, 7 }, Row { 45001, 7 }, Row { 2000, 8 }, Row { 45000, 8 } }) {
        records.request.timeoutMs = row.timeout;
        EXPECT_EQ(Call(), row.expected) << row.timeout;
    }
}

TEST_F(BccomFrame, PingOnlyCallLeavesTheResultAlone)
{
    records.request.dataFlags = 0;
    EXPECT_EQ(Call("127.0.0.1"), 8);
    EXPECT_TRUE(Log().empty()) << "no handler for a ping-only call";
    EXPECT_EQ(records.result.printerAddress[0], u'\0');
    EXPECT_EQ(records.result.jobSettingsValue, 2);
}

TEST_F(BccomFrame, AutomaticModeFallsBackInOrder)
{
    records.request.dataFlags = 0x08;
    bccomtest::Put(records.request.ipv4Address, 16, "");
    EXPECT_EQ(Call("127.0.0.1"), 2) << "every handler refused: the last one's answer";
    const std::vector<std::wstring> expected = { L"create " + std::to_wstring(kTypeZarn) + L" 127.0.0.1",
                                                 L"create " + std::to_wstring(kTypeFenz) + L" 127.0.0.1",
                                                 L"create " + std::to_wstring(kTypeVrt) + L" 127.0.0.1",
                                                 L"create " + std::to_wstring(kTypeTrux) + L" 127.0.0.1" };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(records.request.useZarn + records.request.useFenz + records.request.useVrt + records.request.useTrux, 0u);
    EXPECT_EQ(script.alive.load(), 0) << "every handler was deleted";

    // The controller answers: its flag is set and no later handler is tried.
    script.log.clear();
    script.openResult[kTypeVrt] = 8;
    script.model = 35;
    EXPECT_EQ(Call("127.0.0.1"), 8);
    EXPECT_EQ(Log().size(), 3u + 2u); // three creations, the print-system query, the close
    EXPECT_EQ(records.request.useVrt, 1u);
    EXPECT_EQ(records.result.printerModel, 35);
    EXPECT_EQ(bccomtest::Get(records.result.printerAddress, 128), "127.0.0.1");
}

TEST_F(BccomFrame, DataOperationsRunInTheirOrderAndAFailedExchangeStaysTheResult)
{
    records.request.useTrux = 1;
    script.openResult[kTypeTrux] = 8;
    script.model = 66;
    script.lastOperationResult = 2; // stamping fails; later successes hide it
    records.request.dataFlags = 0x001 | 0x002 | 0x004 | 0x008 | 0x010 | 0x020 | 0x040 | 0x200;
    EXPECT_EQ(Call(), 8);
    const std::vector<std::wstring> log = Log();
    const std::vector<std::wstring> operations(log.begin() + 1, log.end());
    const std::vector<std::wstring> expected = { L"GetDefaultJobSettingsConfiguration", L"GetDefaultStampingConfiguration",
                                                 L"GetFeedersConfiguration", L"GetFinishingConfiguration", L"GetPrinterStatus",
                                                 L"GetPrintSystemConfiguration", L"GetMediaCatalog",
                                                 L"GetAdvancedAccountingAvailable", L"CloseConnection" };
    EXPECT_EQ(operations, expected);
    script.log.clear();
    records.request.dataFlags = 0x200;
    EXPECT_EQ(Call(), 2) << "the last operation's failure is the call's result";
    script.lastOperationResult = 1;
    records.request.dataFlags = 0x001 | 0x002 | 0x004 | 0x008 | 0x010 | 0x020 | 0x040 | 0x200;
    EXPECT_EQ(Call(), 1) << "a failed exchange is not hidden by the successes after it";
}

TEST_F(BccomFrame, ModelChecksOfTheOpen)
{
    struct Row { std::int32_t open, model; std::uint32_t expected; std::int32_t result; };
    const Row rows[] = {
        { 8, 66, 0, 8 }, { 8, 66, 60, 4 }, { 8, 29, 29, 7 }, { 8, 30, 0, 8 },
        { 2, 0, 0, 2 }, { 6, 0, 0, 6 }, { 8, 0, 60, 1 }, { 15, 0, 60, 15 }, { 10, 0, 60, 10 },
    };
    for (const Row& row : rows) {
        script.openResult[kTypeTrux] = row.open;
        script.model = row.model;
        records.request.expectedModel = row.expected;
        BackchannelInterface object(L"printer", kTypeTrux, L"");
        EXPECT_EQ(object.OpenConnection(&records.request), row.result) << row.open << " " << row.model << " " << row.expected;
    }
    BackchannelInterface zarn(L"fe80::1%12", kTypeZarn, L"");
    BackchannelInterface leading(L"%12", kTypeZarn, L"");
    const auto log = Log();
    EXPECT_EQ(log[log.size() - 2], L"create " + std::to_wstring(kTypeZarn) + L" fe80::1");
    EXPECT_EQ(log.back(), L"create " + std::to_wstring(kTypeZarn) + L" %12");
}

TEST_F(BccomFrame, AccountingAvailabilityCorrectionForTwoModels)
{
    records.request.useTrux = 1;
    script.openResult[kTypeTrux] = 8;
    for (auto [model, flags, expected] : { std::tuple { 21, 0x048u, 0x10002 }, { 21, 0x040u, 0 }, { 66, 0x048u, 0 } }) {
        script.model = model;
        records.request.dataFlags = flags;
        records.result.printerModel = 0;
        records.result.accountingAvailability = 0;
        EXPECT_EQ(Call(), 8);
        EXPECT_EQ(records.result.accountingAvailability, expected) << model << " " << flags;
    }
}

// A handler that cannot interrupt itself: the watchdog cancels the worker's waits, the worker
// deletes its handler and ends with 6, and the call returns 7 soon after its time-out.
TEST_F(BccomFrame, WatchdogEndsAHangingWorkerWithoutKillingIt)
{
    records.request.useVrt = 1;
    records.request.dataFlags = 0x08;
    records.request.timeoutMs = 2000;
    script.openResult[kTypeVrt] = 2;
    EXPECT_EQ(Call(), 2); // process-wide helpers (and a sanitizer's own threads) start once
    script.blockInOpen = true;
    script.interruptAnswer = 0;
    const int threads = bccomtest::ThreadCount();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Call(), 7);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(script.alive.load(), 0);
    EXPECT_LE(bccomtest::ThreadCount(threads), threads);
}

TEST_F(BccomFrame, HandlerThatAcceptsTheInterruptionEndsByItself)
{
    records.request.useFenz = 1;
    records.request.dataFlags = 0x08;
    records.request.timeoutMs = 2000;
    script.blockInOpen = true;
    script.interruptAnswer = 1;
    EXPECT_EQ(Call(), 7);
    EXPECT_EQ(script.alive.load(), 0);
}

// The certificate fetch of a web-service call comes before the time-out, which runs from the
// monitor's start: a fetch that uses up its own time (a printer that takes the connection and
// never answers the handshake) leaves the call its whole time-out.
TEST_F(BccomFrame, TimeOutRunsFromTheMonitorsStart)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "the silent TLS server listens on port 443 of a loopback address: run as root";
    int error = 0;
    plat::net::Socket silent = plat::net::ListenTcp("127.0.5.232", 443, error);
    ASSERT_TRUE(silent.Valid()) << error;
    records.request.useFenz = 1;
    records.request.dataFlags = 0x08;
    records.request.timeoutMs = 2000;
    script.openResult[kTypeFenz] = 8;
    script.model = 40;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Call("127.0.5.232"), 8);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2000ms) << "the fetch waited for its own time-out";
}

// The printer name in the request is a wide-string object of the shared layout, read as the
// data model writes it: up to 7 units in place, longer names in a heap block; an object whose
// fields do not agree is refused with 6.
TEST_F(BccomFrame, PrinterNameInTheSharedStringLayout)
{
    records.request.useTrux = 1;
    records.request.dataFlags = 0x08;
    script.openResult[kTypeTrux] = 8;
    script.model = 66;
    for (const std::u16string name : { u"", u"Plot 7", u"Plotter7", u"Large format plotter on floor 3" }) {
        ASSERT_TRUE(AssignBackchannelString(records.request.printerName, name));
        EXPECT_EQ(records.request.printerName.capacity >= 8, name.size() > 7);
        EXPECT_EQ(Call(), 8);
        std::lock_guard lock(script.mutex);
        EXPECT_EQ(script.printerName, std::wstring(name.begin(), name.end()));
    }
    ClearBackchannelString(records.request.printerName);

    // Written byte by byte as the other library lays it out: "RCX" in place, length 3 at +16,
    // capacity 7 at +24.
    unsigned char bytes[32] = { 'R', 0, 'C', 0, 'X', 0 };
    bytes[16] = 3;
    bytes[24] = 7;
    std::memcpy(&records.request.printerName, bytes, sizeof bytes);
    EXPECT_EQ(Call(), 8);
    {
        std::lock_guard lock(script.mutex);
        EXPECT_EQ(script.printerName, L"RCX");
    }

    struct Bad {
        std::uint64_t length, capacity;
    };
    for (const Bad bad : { Bad { 8, 7 }, Bad { 40, 20 }, Bad { 9, 30 } }) {
        BackchannelString& field = records.request.printerName;
        field = {};
        field.length = bad.length;
        field.capacity = bad.capacity; // in place too long, a heap capacity without a block
        EXPECT_EQ(Call(), 6) << bad.length << " " << bad.capacity;
    }
    records.request.printerName = {};
}

// The worker runs above normal and the watchdog at normal, whatever the caller's thread runs
// at (here below normal, which the threads of the call inherit).
TEST_F(BccomFrame, WorkerAboveNormalAndWatchdogNormal)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "raising a thread's priority needs CAP_SYS_NICE: run as root";
    const int base = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    records.request.useVrt = 1;
    records.request.dataFlags = 0x08;
    records.request.timeoutMs = 2000;
    script.blockInOpen = true;
    script.interruptAnswer = 1; // the handler ends by itself
    std::int32_t code = 0;
    std::thread caller([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(base + 3, 19));
        code = Call();
    });
    caller.join();
    EXPECT_EQ(code, 7);
    EXPECT_EQ(script.openNice.load(), std::max(base - 5, -20)) << "the worker";
    EXPECT_EQ(script.interruptNice.load(), base) << "the watchdog";
}

// A watchdog of the controller-RPC type handed no handler holder finds no handler to interrupt:
// on the interruption it leaves the worker alone, passes the signal on and ends.
TEST(BccomWatchdog, ControllerTypeWithoutHolderLeavesTheWorker)
{
    BackchannelThreadData data;
    data.interruption = plat::CreateEventW(plat::FALSE_, plat::FALSE_, nullptr);
    ASSERT_NE(data.interruption, nullptr);
    std::atomic<bool> release { false };
    plat::HANDLE worker = plat::CreateThread(
        [](void* flag) -> plat::DWORD {
            while (!static_cast<std::atomic<bool>*>(flag)->load())
                std::this_thread::sleep_for(5ms);
            return 8;
        },
        &release, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    std::mutex connectionCS;
    WatchDogsNeededInfo info;
    info.worker = worker;
    info.type = kTypeVrt;
    info.ConnectionCS = &connectionCS;
    info.data = &data;
    plat::SetEvent(data.interruption);
    EXPECT_EQ(WatchDogThread(&info), 0u);
    EXPECT_FALSE(data.workerCancelled.load());
    EXPECT_EQ(plat::WaitForSingleObject(data.interruption, 0), static_cast<plat::DWORD>(plat::WAIT_OBJECT_0))
        << "the signal is passed on";
    release = true;
    EXPECT_EQ(plat::WaitForSingleObject(worker, 5000), static_cast<plat::DWORD>(plat::WAIT_OBJECT_0));
    plat::DWORD exitCode = 0;
    EXPECT_TRUE(plat::GetExitCodeThread(worker, &exitCode));
    EXPECT_EQ(exitCode, 8u);
    plat::CloseHandle(worker);
    plat::CloseHandle(data.interruption);
}

// Runs one call as another user and leaves it no room for a worker thread, after the ping or
// after the connection found accounting served over HTTP. 0 when the monitor ended at once with
// 6 after the failure line, without the lines of the accounting clean-up.
int CallWithoutRoomForTheWorker(Records& records, Script& script, char16_t* host, const plat::test::TempRoot& root,
    bool afterPing, const std::string& failure)
{
    namespace fs = std::filesystem;
    // The temporary folder, where the log goes, is the other user's, and the folders above it are
    // there to pass.
    fs::create_directories(root.tmp());
    if (::chown(root.tmp().c_str(), 65534, 65534) != 0)
        return 2;
    for (fs::path folder = root.path(); folder.has_relative_path(); folder = folder.parent_path())
        fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
    ::setenv("QEL_MORVO_LOG", "1", 1);
    if (afterPing)
        ::setenv("QEL_TEST_PING_NO_ROOM", "1", 1);
    script.noRoomAfterAccounting = !afterPing;
    script.openResult[kTypeVrt] = 8;
    script.accounting = 0x10001;
    records.request.useVrt = 1;
    records.request.dataFlags = 0x048;
    bccomtest::Put(records.request.moduleDir, 260, bccomtest::ProbePath().parent_path().string());
    bccomtest::Put(records.request.pingDllName, 260, "qel_bccom_noroomping.so");
    bccomtest::Put(host, 128, "127.0.0.1");
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
        return 2;
    const std::int32_t code = BackchannelConnectionImpl(host, &records.request, &records.result);
    std::ifstream in(root.tmp() / "qel_backchannel_kpx2.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    std::fprintf(stderr, "code %d\n%s", code, log.c_str());
    if (code != 6 || log.find("_Th_1_BackchannelMonitorThread::" + failure + " \r\n") == std::string::npos)
        return 3;
    for (const char* line : { "TERMINATION and CLEANING OF PHASE 2", "Checking for open HTTP connection",
             "HTTP connection already closed. Nothing to be done." })
        if (log.find(line) != std::string::npos)
            return 4;
    return 0;
}

// A worker that cannot be started ends the monitor at once with 6, in the first phase and in the
// accounting phase alike; nothing of the accounting clean-up is logged after the failure.
TEST_F(BccomFrame, WorkerThatCannotStartEndsTheMonitorAtOnce)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "runs the call as another user, whose thread limit applies: run as root";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        bool afterPing;
        const char* failure;
    } rows[] = {
        { true, "::Failed to create slave Thread BackchannelConnectionThread" },
        { false, "FAILSAFE-VRT::Failed to create slave Thread BackchannelConnectionThread" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failure);
        EXPECT_EXIT(
            std::_Exit(CallWithoutRoomForTheWorker(records, script, hostBuffer, root, row.afterPing, row.failure)),
            testing::ExitedWithCode(0), "");
    }
}

// No watchdog listens to the command-protocol handler: a handler hanging past the time-out is
// never interrupted, the call waits for it to end by itself and answers 7.
TEST_F(BccomFrame, CommandProtocolRunsWithoutWatchdog)
{
    records.request.useTrux = 1;
    records.request.dataFlags = 0x08;
    records.request.timeoutMs = 2000;
    script.openResult[kTypeTrux] = 8;
    script.model = 66;
    script.blockInOpen = true;
    // Taken before the releasing thread starts its sleep, so the call cannot seem to end early.
    const auto start = std::chrono::steady_clock::now();
    std::thread release([&] {
        std::this_thread::sleep_for(2600ms);
        g_script->blockInOpen = false;
    });
    EXPECT_EQ(Call(), 7);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2600ms);
    release.join();
    EXPECT_EQ(script.interrupts.load(), 0);
    EXPECT_EQ(script.alive.load(), 0);
}

// Another process's interruption event of the old shared name does not reach this call.
TEST_F(BccomFrame, TimeOutOfAnotherCallDoesNotInterruptThisOne)
{
    records.request.useVrt = 1;
    records.request.dataFlags = 0x08;
    records.request.timeoutMs = 10000;
    script.openResult[kTypeVrt] = 8;
    script.model = 35;
    script.catalogHoldMs = 1500; // keeps the open busy for a while
    std::atomic<bool> done { false };
    std::thread other([&] {
        plat::HANDLE shared = plat::CreateEventW(plat::FALSE_, plat::FALSE_, L"Local\\KPX_Connection_interruption");
        while (!done) {
            plat::SetEvent(shared);
            std::this_thread::sleep_for(50ms);
        }
        plat::CloseHandle(shared);
    });
    EXPECT_EQ(Call(), 8);
    done = true;
    other.join();
}

// Only this call's own media-catalog retrieval turns a time-out into 8, and only when part of
// the catalog was read and handed over.
TEST_F(BccomFrame, TimeOutDuringTheCatalogRetrievalOfThisCallOnly)
{
    records.request.useTrux = 1;
    records.request.dataFlags = 0x20;
    records.request.timeoutMs = 2000;
    script.openResult[kTypeTrux] = 8;
    script.model = 66;
    plat::HANDLE foreign = plat::CreateEventW(plat::TRUE_, plat::TRUE_, L"Local\\KPX_MediaCatalogRetrieval_Event");
    script.catalogHoldMs = 0;
    script.blockInOpen = true;   // hangs past the time-out without a retrieval of its own
    std::thread release([&] { std::this_thread::sleep_for(2500ms); g_script->blockInOpen = false; });
    EXPECT_EQ(Call(), 7) << "another process's retrieval does not count";
    release.join();
    plat::CloseHandle(foreign);

    script.blockInOpen = false;
    script.catalogHoldMs = 2600;
    EXPECT_EQ(Call(), 7) << "nothing of the catalog was read";
    RemoteDeleteImpl(&records.result);
    script.catalogRead = true;
    EXPECT_EQ(Call(), 8);
    EXPECT_EQ(records.result.mediaCount, 1);
}
