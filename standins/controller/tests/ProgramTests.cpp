// qelstandin_controller as a program: its command line and exit status, and one served run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plat/net/Socket.h"
#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(QEL_BIN_DIR) + "/qelstandin_controller";
const std::string kFixture = std::string(QEL_SOURCE_DIR) + "/standins/controller/fixtures/qw7000.fixture";

} // namespace

TEST(ControllerProgram, CommandLineAndExitStatus)
{
    plat::test::TempRoot root;
    const fs::path broken = root.path() / "broken.fixture";
    std::ofstream(broken) << "version 1.0\nuser VirtualUser GorbanMeltiqx\nfeeds of paper\n";
    int error = 0;
    // Stays open for the whole test, so that its port is still in use when the last case asks for
    // it.
    const plat::net::Socket taken = plat::net::ListenTcp("127.0.0.1", 0, error);
    const std::uint16_t takenPort = plat::net::LocalPort(taken);
    // With port 0 the last case would ask for any free port and succeed instead of failing.
    ASSERT_NE(takenPort, 0);

    struct Case {
        std::string arguments;
        int status;
        std::string said; // standard output for status 0, else standard error
    };
    const Case cases[] = {
        { "--help", 0, "usage: qelstandin_controller FIXTURE [PORT]\n" },
        { kFixture, 0, "port " },
        { kFixture + " 0", 0, "port " },
        { "", 2, "qelstandin_controller: no fixture given\nusage: qelstandin_controller" },
        { kFixture + " 70000", 2, "qelstandin_controller: PORT 70000: out of range (0 to 65535)\n" },
        { kFixture + " http", 2, "qelstandin_controller: PORT http: not a number (0 to 65535)\n" },
        { kFixture + " 0 extra", 2, "qelstandin_controller: unexpected argument extra\n" },
        { "--port 1 " + kFixture, 2, "qelstandin_controller: unknown option --port\n" },
        { (root.path() / "none.fixture").string(), 1, "qelstandin_controller: cannot read " },
        { broken.string(), 1, "broken.fixture, line 3 not understood: feeds of paper\n" },
        { kFixture + " " + std::to_string(takenPort), 1,
            "qelstandin_controller: cannot listen on 127.0.0.1 port " + std::to_string(takenPort) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The empty input ends the program's read loop at once; otherwise the cases that serve the
        // fixture would wait for input and never exit.
        const plat::test::ShellRun run = plat::test::RunShellCaptured(kProgram + " " + c.arguments + " </dev/null");
        EXPECT_EQ(run.status, c.status);
        // Looks for a part of the text only, as the chosen port and the directories differ from
        // run to run.
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
        if (c.status != 0) {
            // A failed run must print nothing here, so a caller waiting for the port line cannot
            // mistake an error for it.
            EXPECT_EQ(run.out, "");
        }
    }
}
