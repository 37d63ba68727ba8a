#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <dlfcn.h>
#include "BccomSupport.h"
#include "plat/test/TempRoot.h"
#include "standin/PrinterStandin.h"

namespace fs = std::filesystem;

// The same contract for the real library and the data model's fixture stand-in: argument
// codes, and RemoteDelete on a fresh record, twice, leaving the stamping status alone.
class BccomBothLibraries : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        m_library = ::dlopen(GetParam().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        connect = reinterpret_cast<BackchannelConnectionFunction>(::dlsym(m_library, "BackchannelConnection"));
        remove = reinterpret_cast<RemoteDeleteFunction>(::dlsym(m_library, "RemoteDelete"));
        ASSERT_TRUE(connect && remove);
    }
    void TearDown() override
    {
        if (m_library)
            ::dlclose(m_library);
    }
    plat::test::TempRoot root;
    BackchannelConnectionFunction connect { nullptr };
    RemoteDeleteFunction remove { nullptr };

private:
    void* m_library { nullptr };
};

TEST_P(BccomBothLibraries, ArgumentCodes)
{
    struct Row {
        const char* name;
        void (*change)(bccomtest::Records&, char16_t* host);
        std::int32_t expected;
    };
    const Row rows[] = {
        { "empty host", [](bccomtest::Records&, char16_t* host) { host[0] = 0; }, 6 },
        { "empty ping library", [](bccomtest::Records& r, char16_t*) { r.request.pingDllName[0] = 0; }, 6 },
        { "empty controller library", [](bccomtest::Records& r, char16_t*) { r.request.vrtDllName[0] = 0; }, 6 },
        { "time-out 1999", [](bccomtest::Records& r, char16_t*) { r.request.timeoutMs = 1999; }, 7 },
        { "time-out 45001", [](bccomtest::Records& r, char16_t*) { r.request.timeoutMs = 45001; }, 7 },
    };
    for (const Row& row : rows) {
        bccomtest::Records records;
        records.request.dataFlags = 0x10;
        char16_t host[128] = {};
        bccomtest::Put(host, 128, "127.0.0.1");
        row.change(records, host);
        EXPECT_EQ(connect(host, &records.request, &records.result), row.expected) << row.name;
        remove(&records.result);
    }
    bccomtest::Records records;
    EXPECT_EQ(connect(nullptr, &records.request, &records.result), 6);
}

TEST_P(BccomBothLibraries, RemoteDeleteFreshTwiceAndStampingUntouched)
{
    bccomtest::Records fresh;
    bccomtest::Records records;
    records.result.stampingStatus = 1;
    fresh.result.stampingStatus = 1;
    remove(&records.result);
    EXPECT_EQ(std::memcmp(&records.result, &fresh.result, sizeof fresh.result), 0) << "a fresh record stays as it is";
    remove(&records.result);
    EXPECT_EQ(std::memcmp(&records.result, &fresh.result, sizeof fresh.result), 0) << "twice is harmless";
    EXPECT_EQ(records.result.stampingStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BccomBothLibraries,
                         ::testing::Values(std::string(QEL_BIN_DIR) + "/qelkpx2bccom.so", std::string(QEL_TEST_BIN_DIR) + "/bccom/qelkpx2bccom.so"),
                         [](const auto& info) { return info.index == 0 ? std::string("Real") : std::string("FixtureStandIn"); });

// Calls for a printer with a host name through the library as the data model uses it (loaded,
// called, unloaded, again): nothing the library allocated outlives its unloading (its thread
// handles went into a table of its own, lost at each unloading). The calls run
// in a child of this test, whose exit runs the leak check.
TEST(BccomRealLibrary, LoadCallUnloadLeavesNothingBehind)
{
    if (!std::getenv("QEL_BCCOM_LEAK_CHILD")) {
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        int status = 0;
        const std::string output = bccomtest::Shell("ASAN_OPTIONS=detect_leaks=1 QEL_BCCOM_LEAK_CHILD=1 '" + std::string(self)
                + "' --gtest_filter=BccomRealLibrary.LoadCallUnloadLeavesNothingBehind 2>&1",
            &status);
        EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
        EXPECT_EQ(status, 0) << output;
        return;
    }
    plat::test::TempRoot root;
    // As in a data-model process, the library must really unload: its shared template
    // constants are already bound elsewhere (here by a copy of it, loaded first and kept),
    // else the loader pins it.
    const fs::path copy = root.tmp() / "pinned-copy.so";
    fs::copy_file(std::string(QEL_BIN_DIR) + "/qelkpx2bccom.so", copy);
    ASSERT_NE(::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr) << ::dlerror();
    std::unique_ptr<standin::PrinterStandin> printer;
    std::string error;
    if (bccomtest::IsRoot()) {
        printer = std::make_unique<standin::PrinterStandin>("127.0.0.33");
        ASSERT_TRUE(printer->ServeHttp(80, error)) << error;
        printer->SetFile("/eip/accounting/Configuration", { "<configuration/>", "" });
    }
    for (int call = 0; call < 2; ++call) {
        void* library = ::dlopen((std::string(QEL_BIN_DIR) + "/qelkpx2bccom.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        auto connect = reinterpret_cast<BackchannelConnectionFunction>(::dlsym(library, "BackchannelConnection"));
        auto remove = reinterpret_cast<RemoteDeleteFunction>(::dlsym(library, "RemoteDelete"));
        ASSERT_TRUE(connect && remove);
        bccomtest::Records records;
        records.request.useTrux = 1;
        records.request.dataFlags = 0x7f;
        records.request.timeoutMs = 2000;
        bccomtest::Put(records.request.moduleDir, 260, QEL_BIN_DIR);
        bccomtest::Put(records.request.pingDllName, 260, "no-such-ping.so");
        char16_t host[128] {};
        bccomtest::Put(host, 128, "localhost");
        EXPECT_EQ(connect(host, &records.request, &records.result), 1); // nobody answers on localhost:80
        remove(&records.result);
        if (printer) {
            // An accounting download through the library's HTTP client.
            bccomtest::Records download;
            download.request.httpOnly = 1;
            download.request.dataFlags = 0x400;
            bccomtest::Put(download.request.pingDllName, 260, "no-such-ping.so");
            char16_t address[128] {};
            bccomtest::Put(address, 128, "127.0.0.33");
            EXPECT_EQ(connect(address, &download.request, &download.result), 0x10006);
            remove(&download.result);
        }
        ::dlclose(library);
    }
}
