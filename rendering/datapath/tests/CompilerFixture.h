#pragma once
// Compiles sources and shows the emitted code as collapsed listing lines ("push 7", "jz off 2").
#include "rzmu/RZMUCompiler.h"
#include "rzmu/VirtualMachine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace rzmu_test {

inline std::string collapsed(const instruction& i)
{
    std::istringstream words(i.listing(0, false));
    std::string word, out;
    words >> word; // the index
    while (words >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// The code emitted after the boot code, from address `from`.
inline std::vector<std::string> code_of(const datapath_info& info, std::size_t from = 2)
{
    std::vector<std::string> out;
    for (std::size_t i = from; i < info.code.size(); ++i)
        out.push_back(collapsed(info.code[i]));
    return out;
}

struct Compiled {
    datapath_info info;
    bool ok { false };
    std::string output; // what the compile printed on standard output
};

inline Compiled compile(int mode, const std::string& source, quorb::logging::ILogger* logger = nullptr)
{
    Compiled c;
    testing::internal::CaptureStdout();
    c.ok = RZMUCompiler::Compile(mode, source, c.info, logger);
    c.output = testing::internal::GetCapturedStdout();
    return c;
}

} // namespace rzmu_test
