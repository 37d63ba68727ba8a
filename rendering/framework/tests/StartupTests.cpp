// The framework library loaded by path into a program that does not link it: its start-up at
// load, the configuration file of the current directory, piping its log, unloading and loading
// it again. Each case runs in a child process of its own, so each sees a first load.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <Poco/Logger.h>

#include "CaptureLogger.h"
#include "plat/test/TempRoot.h"
#include "quorb/IFramework.h"
#include "quorb/config/ConfigurationView.h"

namespace {

using namespace quorb;

const std::string kLibrary = std::string(QEL_BIN_DIR) + "/qelkpx2packaging/qelplt_ruror-vc100x64.so";

int g_failures = 0;
#define CHECK_THAT(condition)                                                                   \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition);         \
            ++g_failures;                                                                        \
        }                                                                                        \
    } while (0)

using FrameworkFunction = IFramework& (*)();

FrameworkFunction Entry(void* library)
{
    return reinterpret_cast<FrameworkFunction>(dlsym(library, "_ZN5quorb14QuorbFrameworkEv"));
}

void Finish()
{
    std::exit(g_failures == 0 ? 0 : 1);
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

void PipeAndReload()
{
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    CHECK_THAT(library != nullptr);
    if (!library)
        Finish();
    IFramework& framework = Entry(library)();
    CHECK_THAT(framework.IsInitialized());
    auto* capture = new quorb_test::CaptureLogger;
    framework.PipeLog(capture);
    Poco::Logger::get("qel.quorb").information("first load");
    CHECK_THAT(capture->records.size() == 1 && capture->records[0].text == "first load");
    CHECK_THAT(capture->records.size() == 1 && capture->records[0].level == 100);
    framework.PipeLog(nullptr);
    CHECK_THAT(dlclose(library) == 0);

    void* again = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    CHECK_THAT(again != nullptr);
    if (!again)
        Finish();
    IFramework& second = Entry(again)();
    CHECK_THAT(second.IsInitialized());
    auto* after = new quorb_test::CaptureLogger;
    second.PipeLog(after);
    Poco::Logger::get("qel.quorb").error("after reload");
    CHECK_THAT(after->records.size() == 1 && after->records[0].level == 400);
    second.PipeLog(nullptr);
    dlclose(again);
    Finish();
}

TEST(QuorbStartup, LoadedByPathPipesItsLogAndLoadsAgain)
{
    EXPECT_EXIT(PipeAndReload(), testing::ExitedWithCode(0), "");
}

using CreateFromFile = config::IConfigurationView* (*)(const char*, int, factory_stategy_enum, bool);

void ConfigurationFromCurrentDirectory()
{
    plat::test::TempRoot root;
    Write(root.path() / "quorb.properties",
        "quorb.answer = 42\n"
        "quorb.logging.loggers.root.level = information\n"
        "other = 1\n");
    Write(root.path() / "quorb.xml", "<config><quorb><answer>99</answer></quorb></config>");
    Write(root.path() / "empty.properties", "");
    CHECK_THAT(chdir(root.path().c_str()) == 0);

    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    CHECK_THAT(library != nullptr);
    if (!library)
        Finish();
    IFramework& framework = Entry(library)();
    CHECK_THAT(framework.IsInitialized());
    config::IConfigurationView* own = framework.Configuration();
    CHECK_THAT(own != nullptr);
    if (!own)
        Finish();
    // The framework's own view: the whole file, full names, only the properties file.
    CHECK_THAT(std::string(own->GetString("quorb.answer").chars()) == "42");
    CHECK_THAT(std::string(own->GetString("other").chars()) == "1");

    // A layered view finds the file's "quorb." keys without the prefix, and nothing else of it.
    auto create = reinterpret_cast<CreateFromFile>(dlsym(library,
        "_ZN5quorb6config12Configurator27CreateConfigurationFromFileEPKciNS_20factory_stategy_enumEb"));
    CHECK_THAT(create != nullptr);
    if (!create)
        Finish();
    config::IConfigurationView* layered = create("empty.properties", -1, factory_strategy_plain, true);
    CHECK_THAT(std::string(layered->GetString("answer").chars()) == "42");
    CHECK_THAT(std::string(layered->GetString("other", "absent").chars()) == "absent");
    CHECK_THAT(std::string(layered->GetString("quorb.rurorFilename").chars()) == "qelplt_ruror-vc100x64.so");
    // The configuration file cannot override the library's keys.
    CHECK_THAT(std::string(layered->GetString("quorb.rurorDirectory").chars()).find("qelkpx2packaging/")
        != std::string::npos);
    layered->release();
    Finish();
}

TEST(QuorbStartup, ConfigurationFileOfTheCurrentDirectory)
{
    EXPECT_EXIT(ConfigurationFromCurrentDirectory(), testing::ExitedWithCode(0), "");
}

void ConfiguredDebuggerChannel()
{
    plat::test::TempRoot root;
    // The framework file's logging section, under "quorb.".
    Write(root.path() / "quorb.properties",
        "quorb.logging.channels.debugger.class = DebuggerChannel\n"
        "quorb.logging.loggers.framework.name = qel.quorb\n"
        "quorb.logging.loggers.framework.channel = debugger\n");
    CHECK_THAT(chdir(root.path().c_str()) == 0);
    setenv("QEL_DEBUG_OUTPUT", "1", 1);
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    CHECK_THAT(library != nullptr);
    if (!library)
        Finish();
    CHECK_THAT(Entry(library)().IsInitialized());
    Poco::Logger::get("qel.quorb").information("to the debugger");
    Finish();
}

TEST(QuorbStartup, ConfiguredDebuggerChannel)
{
    // The text and one line feed, no pattern of its own.
    EXPECT_EXIT(ConfiguredDebuggerChannel(), testing::ExitedWithCode(0), "^to the debugger\n$");
}

void BrokenConfiguration()
{
    plat::test::TempRoot root;
    Write(root.path() / "quorb.xml", "<config><quorb>");
    CHECK_THAT(chdir(root.path().c_str()) == 0);
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The failed start-up does not end the process; the framework stays uninitialised.
    CHECK_THAT(library != nullptr);
    if (!library)
        Finish();
    try {
        Entry(library)();
        CHECK_THAT(false);
    } catch (const char* text) {
        CHECK_THAT(std::string(text) == "uninitialized paint framework");
    }
    Finish();
}

TEST(QuorbStartup, BrokenConfigurationLeavesTheFrameworkUninitialised)
{
    EXPECT_EXIT(BrokenConfiguration(), testing::ExitedWithCode(0), "start-up failed");
}

} // namespace
