#include "plat/test/TempRoot.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::test {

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
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf {};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

} // namespace plat::test
