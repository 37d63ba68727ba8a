#pragma once
// Helpers of the back-channel tests: records, the real libraries, loopback addresses, shells.
#include <filesystem>
#include <string>
#include "bccom/BackchannelRecords.h"

namespace bccomtest {

struct Records {
    Records();
    ~Records();
    BackchannelRequest request {};
    BackchannelResult result {};
};

void Put(char16_t* field, std::size_t capacity, const std::string& text);
std::string Get(const char16_t* field, std::size_t capacity);

std::filesystem::path BinDir();
std::filesystem::path ProbePath();
// Runs a shell command; its standard output.
std::string Shell(const std::string& command, int* status = nullptr);
bool IsRoot();
// Threads of this process now.
int ThreadCount();
// The same, after waiting up to a second for it to reach `expected`.
int ThreadCount(int expected);
// Growth of the process's peak resident memory since construction (which resets the peak).
class PeakMemory {
public:
    PeakMemory();
    long GrowthKb() const;

private:
    long m_startKb { 0 };
};
// The FILETIME of an HTTP date text.
std::uint64_t FileTimeOf(const std::string& httpDate);

} // namespace bccomtest
