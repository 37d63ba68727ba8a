// libFuzzer target: the datapath compiler. The first byte picks the mode (1-6), 0 the call
// parser; the rest is the source.
#include "rzmu/RZMUCompiler.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 7;
    const std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (mode == 0) {
        std::string name;
        std::vector<operand_variant> arguments;
        RZMUCompiler::ParseFunctionCall(source, name, arguments);
    } else {
        datapath_info info;
        RZMUCompiler::Compile(mode, source, info, nullptr);
    }
    return 0;
}
