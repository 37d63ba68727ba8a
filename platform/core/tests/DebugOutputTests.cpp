#include "plat/DebugOutput.h"
#include "plat/test/TempRoot.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "plat/test/ScopedEnv.h"

using namespace plat;
using testing_support::ScopedEnv;

namespace {

// What the calls of `body` write to standard error.
template <typename F>
std::string StandardErrorOf(const std::filesystem::path& file, F body)
{
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
    body();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ifstream in(file);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST(PlatDebugOutput, CaptureCollectsTextsFromEveryThread)
{
    DebugOutputCapture capture;
    OutputDebugStringW(L"\r\ncatch(RegistryOperationFailure& - PresetConfig: LoadPresets\r\n)");
    std::thread([] { OutputDebugStringW(L"from a thread"); }).join();
    OutputDebugStringW(nullptr);
    const auto texts = capture.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], L"\r\ncatch(RegistryOperationFailure& - PresetConfig: LoadPresets\r\n)");
    EXPECT_EQ(texts[1], L"from a thread");
}

TEST(PlatDebugOutput, CapturesNest)
{
    DebugOutputCapture outer;
    OutputDebugStringW(L"a");
    {
        DebugOutputCapture inner;
        OutputDebugStringW(L"b");
        EXPECT_EQ(inner.Joined(), L"b");
    }
    OutputDebugStringW(L"c");
    EXPECT_EQ(outer.Joined(), L"ac");
}

TEST(PlatDebugOutput, NowhereByDefaultStandardErrorOnRequest)
{
    plat::test::TempRoot root;
    {
        ScopedEnv off("QEL_DEBUG_OUTPUT", nullptr);
        EXPECT_EQ(StandardErrorOf(root.tmp() / "e1", [] { OutputDebugStringW(L"quiet"); }), "");
    }
    {
        ScopedEnv other("QEL_DEBUG_OUTPUT", "yes");
        EXPECT_EQ(StandardErrorOf(root.tmp() / "e2", [] { OutputDebugStringW(L"quiet"); }), "");
    }
    ScopedEnv on("QEL_DEBUG_OUTPUT", "1");
    EXPECT_EQ(StandardErrorOf(root.tmp() / "e3", [] { OutputDebugStringW(L"VIRELL:deploy3rdParties \u00E9"); }),
        "VIRELL:deploy3rdParties \xC3\xA9");
    // A capture takes the texts away from standard error.
    DebugOutputCapture capture;
    EXPECT_EQ(StandardErrorOf(root.tmp() / "e4", [] { OutputDebugStringW(L"captured"); }), "");
    EXPECT_EQ(capture.Joined(), L"captured");
}
