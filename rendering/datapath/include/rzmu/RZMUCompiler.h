#pragma once

#include "rzmu/DatapathInfo.h"

#include <string>
#include <vector>

namespace quorb::logging {
class ILogger;
}

// The datapath compiler. Both operations build their grammar per call and keep no state.
class RZMU_API RZMUCompiler {
public:
    // Modes: 1 expression, 2 statement list, 3 function list, 4 one scoped declaration,
    // 5 processor declaration, 6 datapath description. True when the whole source matched.
    // The logger is discarded when the call ends.
    static bool Compile(std::int32_t mode, const std::string& source, datapath_info& datapath,
        quorb::logging::ILogger* logger);
    // A function name with a parenthesised list of literals; values are appended.
    static bool ParseFunctionCall(const std::string& text, std::string& name,
        std::vector<operand_variant>& arguments);
};
