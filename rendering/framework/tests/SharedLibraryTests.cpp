#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "quorb/IFramework.h"
#include "quorb/system/ModuleInfo.h"
#include "quorb/system/SharedLibrary.h"

namespace {

using namespace quorb;
using quorb::system::SharedLibrary;

TEST(QuorbSharedLibrary, PathsAreNormalisedToTheDllSuffix)
{
    struct Row {
        const char* path;
        const char* normalised;
    };
    const Row rows[] = {
        { "plugins/rip.dll", "plugins/rip.dll" },
        { "plugins/rip", "plugins/rip.dll" },
        { "plugins/rip.so", "plugins/rip.dll" },
        { "/rip/rip.dll", "/rip/rip.dll" },
        { "rip.x.dll", "rip.x.dll" },
        { "", "" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(SharedLibrary::NormalizePath(row.path), row.normalised) << row.path;
    EXPECT_STREQ(SharedLibrary::prefix(), "");
}

TEST(QuorbSharedLibrary, MissingLibraryByResultOrException)
{
    SharedLibrary library;
    EXPECT_EQ(library.load("/no/such/lib/rip", true), SharedLibrary::load_failed);
    EXPECT_FALSE(library.isLoaded());
    try {
        library.load("/no/such/lib/rip");
        ADD_FAILURE();
    } catch (const quorb::system::LibraryLoadException& error) {
        EXPECT_STREQ(error.Message(), "Could not load library with path \"/no/such/lib/rip.dll\"");
        EXPECT_STREQ(error.ArgumentName(), "/no/such/lib/rip");
        std::unique_ptr<ICloneable> clone(error.Clone());
        EXPECT_NE(dynamic_cast<ArgumentException*>(clone.get()), nullptr);
        EXPECT_EQ(dynamic_cast<quorb::system::LibraryLoadException*>(clone.get()), nullptr);
    }
    EXPECT_THROW(SharedLibrary("/no/such/lib/rip.dll"), Poco::LibraryLoadException);
    EXPECT_THROW(SharedLibrary("/no/such/lib/rip.dll"), IArgumentException);
}

TEST(QuorbSharedLibrary, DllNamesLoadTheSharedObject)
{
    SharedLibrary library(std::string(QEL_TEST_BIN_DIR) + "/quorb/quorb_catch_probe.dll");
    EXPECT_TRUE(library.isLoaded());
    EXPECT_TRUE(library.hasSymbol("quorb_probe_catch"));
    const std::string path = library.getPath();
    // A second load keeps the first library.
    EXPECT_EQ(library.load(std::string(QEL_BIN_DIR) + "/qelkpx2packaging/qelplt_hvz", false), SharedLibrary::load_ok);
    EXPECT_EQ(library.getPath(), path);
    library.unload();
}

TEST(QuorbModuleInfo, PathOfTheModuleHoldingAnAddress)
{
    const std::string path =
        quorb::system::ModuleInfo::GetPathFromAddress(reinterpret_cast<const void*>(&QuorbFramework)).chars();
    EXPECT_EQ(path, std::string(QEL_BIN_DIR) + "/qelkpx2packaging/qelplt_ruror-vc100x64.so");
    EXPECT_STREQ(quorb::system::ModuleInfo::GetPathFromAddress(nullptr).chars(), "");
}

} // namespace
