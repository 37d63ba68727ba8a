#include "BccomSupport.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include "plat/net/Http.h"

namespace bccomtest {

Records::Records()
{
    SetBackchannelResultDefaults(&result);
    request.timeoutMs = 5000;
    request.languageCode = 17;
    Put(request.vrtDllName, 260, "qelkpx2vrt.dll");
    Put(request.pingDllName, 260, "qelkpx2bcnet.so");
    Put(request.moduleDir, 260, BinDir().string());
    Put(request.fenzDllName, 260, "qelkpx2fenzbc.dll");
}

Records::~Records() = default;

void Put(char16_t* field, std::size_t capacity, const std::string& text)
{
    for (std::size_t i = 0; i < capacity; ++i)
        field[i] = i < text.size() && i + 1 < capacity ? static_cast<char16_t>(static_cast<unsigned char>(text[i])) : u'\0';
}

std::string Get(const char16_t* field, std::size_t capacity)
{
    std::string text;
    for (std::size_t i = 0; i < capacity && field[i]; ++i)
        text.push_back(field[i] < 0x80 ? static_cast<char>(field[i]) : '?');
    return text;
}

std::filesystem::path BinDir() { return QEL_BIN_DIR; }
std::filesystem::path ProbePath() { return std::filesystem::path(QEL_TEST_BIN_DIR) / "qel_bccom_probe"; }

std::string Shell(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return output;
    }
    std::array<char, 4096> block {};
    while (std::size_t got = std::fread(block.data(), 1, block.size(), pipe))
        output.append(block.data(), got);
    const int raw = ::pclose(pipe);
    if (status)
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

bool IsRoot() { return ::geteuid() == 0; }

int ThreadCount(int expected)
{
    // A thread that has signalled its end may still be leaving the kernel's list for a moment.
    for (int i = 0; i < 100 && expected >= 0 && ThreadCount() != expected; ++i)
        ::usleep(10000);
    return ThreadCount();
}

int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

namespace {

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::stol(line.substr(name.size()));
    return -1;
}

} // namespace

PeakMemory::PeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    m_startKb = StatusKb("VmRSS");
}

long PeakMemory::GrowthKb() const
{
    return StatusKb("VmHWM") - m_startKb;
}

std::uint64_t FileTimeOf(const std::string& httpDate)
{
    return plat::net::HttpDateToFileTime(httpDate).value_or(0);
}

} // namespace bccomtest
