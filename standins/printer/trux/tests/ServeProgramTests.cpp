// qeltruxprinter as a program: its command line and exit status, and one served run ended by
// SIGTERM.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plat/net/Socket.h"
#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(QEL_BIN_DIR) + "/qeltruxprinter";
const std::string kFixture = std::string(QEL_SOURCE_DIR) + "/standins/printer/trux/fixtures/tc52.txt";

} // namespace

TEST(TruxPrinterProgram, CommandLineAndExitStatus)
{
    plat::test::TempRoot root;
    int error = 0;
    plat::net::Socket taken = plat::net::ListenTcp("127.0.0.1", 0, error);
    const std::string takenPort = std::to_string(plat::net::LocalPort(taken));
    ASSERT_NE(takenPort, "0");
    // A port that was free a moment ago, for the run that serves.
    std::string freePort;
    {
        plat::net::Socket probe = plat::net::ListenTcp("127.0.0.1", 0, error);
        freePort = std::to_string(plat::net::LocalPort(probe));
    }
    const std::string fixture = "--fixture " + kFixture;

    struct Case {
        std::string arguments;
        int status;
        std::string said; // standard output for status 0, else standard error
    };
    const Case cases[] = {
        { "--help", 0, "usage: qeltruxprinter --fixture FILE [--address 127.0.0.N] [--port N]\n" },
        { fixture + " --address 127.0.0.1 --port " + freePort, 0,
            "serving " + kFixture + " on http://127.0.0.1:" + freePort + "\nstopped after 0 requests\n" },
        { "", 2, "qeltruxprinter: --fixture is required\nusage: qeltruxprinter" },
        { fixture + " extra", 2, "qeltruxprinter: unexpected argument extra\n" },
        { fixture + " --port 0", 2, "qeltruxprinter: --port 0: out of range (1 to 65535)\n" },
        { fixture + " --port http", 2, "qeltruxprinter: --port http: not a number (1 to 65535)\n" },
        { fixture + " --port", 2, "qeltruxprinter: --port needs a value\n" },
        { fixture + " " + fixture, 2, "qeltruxprinter: --fixture given twice\n" },
        { fixture + " --tls", 2, "qeltruxprinter: unknown option --tls\n" },
        { "--fixture " + (root.path() / "none.txt").string(), 1, "qeltruxprinter: cannot read " },
        { fixture + " --address 127.0.0.1 --port " + takenPort, 1,
            "qeltruxprinter: cannot listen on 127.0.0.1:" + takenPort + ": the port is in use\n" },
        { fixture + " --address printer.invalid --port " + freePort, 1,
            "qeltruxprinter: cannot listen on printer.invalid:" + freePort + ": not a numeric address\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const plat::test::ShellRun run
            = plat::test::RunShellCaptured("timeout --preserve-status -s TERM 1 " + kProgram + " " + c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
        if (c.status != 0) {
            EXPECT_EQ(run.out, "");
        }
    }
}
