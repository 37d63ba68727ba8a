#pragma once
// A platform root of its own for one test: a fresh temporary folder that
// QEL_PLATFORM_ROOT (and TMPDIR) point at while the object lives.
#include <filesystem>
#include <string>

namespace plat::test {

class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path tmp() const { return m_path / "tmp"; }

private:
    std::filesystem::path m_path;
    std::string m_oldRoot;
    std::string m_oldTmp;
    bool m_hadRoot { false };
    bool m_hadTmp { false };
};

// Runs a shell command, returns its exit status (-1 when it could not run).
int RunShell(const std::string& command);
// Runs a shell command and returns what it printed on standard output.
std::string CaptureShell(const std::string& command);

// A shell command's exit status (-1 when it could not run or was killed) and what it wrote.
struct ShellRun {
    int status { -1 };
    std::string out;
    std::string err;
};
ShellRun RunShellCaptured(const std::string& command);

} // namespace plat::test
