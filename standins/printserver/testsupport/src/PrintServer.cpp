/*
 * Builds a separate platform root on disk with the qelplat tool, then runs a server process on
 * that root and learns its port from the first line the process prints. The constructor does it
 * all in order, and a failed tool run, pipe or launch leaves the port at 0, so callers check it
 * first. The process id is what the later calls share: it is positive only while there is a child
 * to signal.
 */
#include "standin/PrintServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;

namespace standin {

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

} // namespace

PrintServer::PrintServer(const fs::path& root, std::size_t padReadsTo)
    : PrintServer(root, Options { .padReadsTo = padReadsTo })
{
}

PrintServer::PrintServer(const fs::path& root, const Options& options) : m_root(root)
{
    const std::string bin = QEL_BIN_DIR;
    fs::create_directories(root);
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
    const std::string qelplat = "QEL_PLATFORM_ROOT=" + Quote(root.string()) + " " + Quote(bin + "/qelplat");
    m_output = root / "plotter-output.prn";
    // The driver's files of the server's own installation.
    for (const char* file : { "qelkpx2.so", "qelkpx2mui.so" })
        std::ofstream(root / file) << file;
    fs::copy_file(fs::path(QEL_SOURCE_DIR) / "data" / "printers" / "QW7000.xml", root / "model.xml",
        fs::copy_options::overwrite_existing);
    // The order matters: the printer must exist before its data is set, and the first step that
    // fails skips the rest.
    const bool ready = plat::test::RunShell(qelplat + " init >/dev/null") == 0
        && plat::test::RunShell(qelplat + " printer add Plotter --driver-name 'qelkpx2 Driver' --driver-file "
               + Quote((root / "qelkpx2.so").string()) + " --data-file " + Quote((root / "model.xml").string())
               + " --config-file " + Quote((root / "qelkpx2mui.so").string()) + " --port " + Quote(m_output.string())
               + " >/dev/null")
            == 0
        && plat::test::RunShell(qelplat + " data set Plotter HostName plotter-7.example >/dev/null") == 0
        && plat::test::RunShell(qelplat + " data set Plotter UniqueID 4c1e9a70-0000-4000-8000-00000000005a >/dev/null")
            == 0;
    int out[2];
    if (!ready || ::pipe(out) != 0)
        return;
    // Everything the child needs is made before the fork: it only redirects and executes.
    const std::string program = bin + "/qel_printserver_standin";
    // Not quoted, unlike the shell commands above, because execv passes it to env without a shell.
    const std::string rootSetting = "QEL_PLATFORM_ROOT=" + root.string();
    std::vector<std::string> arguments { "env", rootSetting, program, "--listen", options.address, "--port", "0" };
    if (options.padReadsTo)
        arguments.insert(arguments.end(), { "--pad-reads", std::to_string(options.padReadsTo) });
    if (options.writes == Writes::Silent)
        arguments.emplace_back("--silent-writes");
    if (options.writes == Writes::Refused)
        arguments.insert(arguments.end(), { "--refuse-writes", std::to_string(options.refusal) });
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The pointers refer into the strings of the arguments vector, which must stay unchanged from
    // here until the exec.
    argv.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execv("/usr/bin/env", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // With the parent's write end closed, a child that dies early gives end of file here instead
    // of a hang. A line "listening 40123" sets the port to 40123, other text leaves it at 0.
    char line[64] {};
    if (std::FILE* in = ::fdopen(out[0], "r")) {
        if (std::fgets(line, sizeof line, in))
            std::sscanf(line, "listening %d", &m_port);
        std::fclose(in);
    } else {
        ::close(out[0]);
    }
}

PrintServer::~PrintServer()
{
    // The process goes first, so that it cannot write into the root while that is being removed.
    Kill();
    std::error_code error;
    fs::remove_all(m_root, error);
}

void PrintServer::Stop()
{
    // The guard matters because kill with -1 would signal every process the user may signal.
    if (m_pid > 0)
        ::kill(m_pid, SIGSTOP);
}

void PrintServer::Kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // Makes a later Stop or Kill, the destructor's included, do nothing rather than signal a
    // reused process id.
    m_pid = -1;
}

} // namespace standin
