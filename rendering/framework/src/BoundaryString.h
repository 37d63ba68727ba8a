#pragma once
// Texts the framework hands out as boundary strings (configuration values, paths).
#include <string>
#include <utility>

#include "quorb/jyq_string.h"

namespace quorb {

// The compiler version whose string layout `internal_swap` relies on: the framework's own.
constexpr int kFrameworkCompilerVersion = 1600;

// Moves `text` into a boundary string of the object library, which was built with
// `libraryCompilerVersion`: with the framework's own compiler the two strings exchange their
// storage (`internal_swap`, zero characters inside the text kept); with any other they
// exchange through a temporary boundary string, `operator=` and `chars`.
inline jyq_string ExchangeIntoBoundaryString(std::string& text, int libraryCompilerVersion)
{
    jyq_string result;
    if (libraryCompilerVersion == kFrameworkCompilerVersion) {
        internal_swap(result, text);
        return result;
    }
    jyq_string temporary(text.c_str());
    text = result.chars();
    result = temporary;
    return result;
}

inline jyq_string ToBoundaryString(std::string text)
{
    return ExchangeIntoBoundaryString(text, hvz_compiler_info().compiler_version);
}

} // namespace quorb
