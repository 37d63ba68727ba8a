// The tree installed into a prefix runs from there: qelplat sets up a root and a printer by its
// model, and the data-model library, loaded from the prefix, answers its installed caller.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& word)
{
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(Install, TheInstalledTreeRunsFromItsPrefix)
{
    plat::test::TempRoot root;
    const fs::path prefix = root.tmp() / "prefix";
    ASSERT_EQ(plat::test::RunShell(std::string(QEL_CMAKE_COMMAND) + " --install " + Quote(QEL_BUILD_DIR) + " --prefix "
                  + Quote(prefix.string()) + " >/dev/null"),
        0);
    const fs::path lib = prefix / "lib" / "qelkpx2";
    for (const fs::path& file : { prefix / "bin" / "qelplat", lib / "qelkpx2dm.so", lib / "qelkpx2kvr.so",
             lib / "qelkpx2dp", lib / "qelkpx2mui.so", lib / "qelkpx2langEN_US.xml",
             lib / "qelkpx2packaging" / "qelplt_vortel.so", lib / "qelkpx2packaging.zip",
             prefix / "share" / "qelkpx2" / "printers" / "QW7000.xml" })
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // The programs a user runs are in bin, each with its manual page; the stand-ins are links to
    // lib/qelkpx2, where the libraries they load are.
    for (const char* program :
        { "qelplat", "qeluihost", "qelrenderside", "qelpdlrender", "qeldmcaller", "qeljobchecker", "qeldsuihost" }) {
        SCOPED_TRACE(program);
        EXPECT_EQ(plat::test::RunShell(Quote((prefix / "bin" / program).string()) + " --help >/dev/null"), 0);
        EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "man" / "man1" / (std::string(program) + ".1")));
    }
    EXPECT_FALSE(fs::exists(lib / "qelplat"));
    EXPECT_TRUE(fs::is_symlink(prefix / "bin" / "qelrenderside"));
    if (plat::test::RunShell("command -v man >/dev/null") == 0) {
        EXPECT_NE(plat::test::CaptureShell("MANPAGER=cat MANWIDTH=80 man -l "
                      + Quote((prefix / "share/man/man1/qelplat.1").string()) + " 2>&1")
                      .find("SYNOPSIS\n         qelplat init\n"),
            std::string::npos)
            << "man -l shows the page";
    }
    const std::string page = plat::test::CaptureShell("cat " + Quote((prefix / "share/man/man1/qelplat.1").string()));
    EXPECT_NE(page.find(".SH NAME\nqelplat \\- administration of the platform root"), std::string::npos) << page;
    EXPECT_NE(page.find("qelplat printer add NAME --model M"), std::string::npos) << page;
    // Nothing installed looks into the build tree for its siblings.
    EXPECT_EQ(plat::test::CaptureShell("for f in " + Quote(lib.string()) + "/*.so " + Quote(lib.string())
                  + "/qelkpx2packaging/*.so; do readelf -d \"$f\"; done | grep -F -c " + Quote(QEL_BUILD_DIR)),
        "0\n");

    const std::string qelplat = Quote((prefix / "bin" / "qelplat").string());
    const std::string env = "QEL_PLATFORM_ROOT=" + Quote(root.path().string()) + " ";
    ASSERT_EQ(plat::test::RunShell(env + qelplat + " init >/dev/null"), 0);
    // The model by name, as installed: its document in share/qelkpx2/printers, the driver in lib/qelkpx2.
    ASSERT_EQ(plat::test::RunShell(env + qelplat + " printer add Installed --model QW7000"), 0);
    EXPECT_NE(plat::test::CaptureShell(env + qelplat + " printer show Installed")
                  .find("Data file: " + (prefix / "share" / "qelkpx2" / "printers" / "QW7000.xml").string() + "\n"),
        std::string::npos);
    ASSERT_EQ(plat::test::RunShell(env + qelplat + " data set Installed UniqueID 2b0c4e1a-7d5f-4c3e-9a8b-1f2e3d4c5b6a"), 0);
    // The installed caller, run from bin, loads the data-model library of lib/qelkpx2.
    const std::string out = plat::test::CaptureShell(env + Quote((prefix / "bin" / "qeldmcaller").string())
        + " --printer Installed --devmode-out " + Quote((root.tmp() / "out.devmode").string()) + " --copies 3 2>&1");
    EXPECT_NE(out.find("library: " + (lib / "qelkpx2dm.so").string() + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("copies 3"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(root.tmp() / "out.devmode"));
}

} // namespace
