#include "plat/test/TempRoot.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::test {

namespace {

std::string ReadStream(FILE* stream)
{
    std::string text;
    std::array<char, 4096> buf {};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), stream)) > 0)
        text.append(buf.data(), n);
    return text;
}

} // namespace

TempRoot::TempRoot()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qeltest-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("TempRoot: mkdtemp failed");
    m_path = tmpl;
    std::filesystem::create_directories(tmp());
    if (const char* r = std::getenv("QEL_PLATFORM_ROOT")) { m_hadRoot = true; m_oldRoot = r; }
    if (const char* t = std::getenv("TMPDIR")) { m_hadTmp = true; m_oldTmp = t; }
    ::setenv("QEL_PLATFORM_ROOT", m_path.c_str(), 1);
    ::setenv("TMPDIR", tmp().c_str(), 1);
}

TempRoot::~TempRoot()
{
    if (m_hadRoot) ::setenv("QEL_PLATFORM_ROOT", m_oldRoot.c_str(), 1);
    else ::unsetenv("QEL_PLATFORM_ROOT");
    if (m_hadTmp) ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ec;
    if (!std::getenv("QEL_KEEP_TEST_ROOT"))
        std::filesystem::remove_all(m_path, ec);
}

int RunShell(const std::string& command)
{
    int status = std::system(command.c_str());
    if (status == -1)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CaptureShell(const std::string& command)
{
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return {};
    std::string out = ReadStream(p);
    ::pclose(p);
    return out;
}

ShellRun RunShellCaptured(const std::string& command)
{
    ShellRun run;
    std::string errName = (std::filesystem::temp_directory_path() / "qelstderr-XXXXXX").string();
    const int errFile = ::mkstemp(errName.data());
    if (errFile < 0)
        return run;
    ::close(errFile);
    FILE* p = ::popen(("(" + command + ") 2>'" + errName + "'").c_str(), "r");
    if (p) {
        run.out = ReadStream(p);
        const int status = ::pclose(p);
        run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (FILE* e = std::fopen(errName.c_str(), "rb")) {
        run.err = ReadStream(e);
        std::fclose(e);
    }
    ::unlink(errName.c_str());
    return run;
}

} // namespace plat::test
