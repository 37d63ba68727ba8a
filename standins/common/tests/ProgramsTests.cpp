// The programs a user or the build runs, as they are run: the usage on --help, the word at fault
// on a wrong command line, and nothing written or made that was not asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/test/TempRoot.h"
#include "standin/test/Shell.h"

namespace {

namespace fs = std::filesystem;
using standin::test::Quote;

const std::string kBin = QEL_BIN_DIR;

// The resource-pack makers the build runs: usage and exit 2 on a wrong command line, and never
// an output file named like an option.
TEST(Programs, BuildToolsRefuseWhatTheyDoNotUnderstand)
{
    const plat::test::TempRoot root;
    const fs::path folder = root.path() / "work";
    for (const char* tool : { "qelui_make_icon_pack", "qelan_make_skin_pack", "qel_dsui_make_pack" }) {
        const struct {
            const char* arguments;
            int status;
            std::string said;
        } rows[] = {
            { "--help", 0, std::string("usage: ") + tool + " OUT.res\n" },
            { "--bogus", 2, std::string(tool) + ": unknown option --bogus\nusage: " + tool + " OUT.res\n" },
            { "", 2, std::string(tool) + ": no output file given\n" },
            { "a.res b.res", 2, std::string(tool) + ": one output file only, not 2\n" },
            { "-x", 2, std::string(tool) + ": -x: an output file named like an option is not written\n" },
            { "-- --help", 2, "--help: an output file named like an option is not written\n" },
            { "no/such/folder/p.res", 1, std::string(tool) + ": cannot write no/such/folder/p.res: the folder does not exist\n" },
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(tool) + " " + row.arguments);
            fs::remove_all(folder);
            fs::create_directories(folder);
            const auto run = standin::test::RunShell(
                "cd " + Quote(folder.string()) + " && " + Quote(kBin + "/" + tool) + " " + row.arguments + " 2>&1");
            EXPECT_EQ(run.status, row.status) << run.output;
            EXPECT_NE(run.output.find(row.said), std::string::npos) << run.output;
            EXPECT_TRUE(fs::is_empty(folder)) << "nothing written";
        }
        // The one output it is for.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const auto made = standin::test::RunShell("cd " + Quote(folder.string()) + " && " + Quote(kBin + "/" + tool) + " p.res 2>&1");
        EXPECT_EQ(made.status, 0) << tool << ": " << made.output;
        EXPECT_GT(fs::file_size(folder / "p.res"), 0u) << tool;
    }
}

} // namespace
