#pragma once
// The script and trace of the stand-in libraries. The environment variable QEL_STANDIN_SCRIPT
// names a small text file of "key = value" lines ('#' starts a comment line); keys carry the
// stand-in's prefix ("ui.", "tessel.", "pdl."). The key "trace" names a file to which every
// stand-in appends one line per call it receives, each line written whole with one append.
// Without the variable, or with a file that cannot be read, every key is absent and nothing is
// traced.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

inline constexpr const char* kScriptVariable = "QEL_STANDIN_SCRIPT";

class Script {
public:
    // Reads the file QEL_STANDIN_SCRIPT names (at most 64 KiB; longer files count as unreadable).
    static Script FromEnvironment();
    static Script FromText(std::string_view text);

    std::optional<std::string> Get(std::string_view key) const;
    // A decimal number (optionally negative) that fits; nullopt otherwise.
    std::optional<std::int64_t> GetNumber(std::string_view key) const;
    std::string GetOr(std::string_view key, std::string_view fallback) const;

    // Appends "line\n" to the trace file; silently nothing without one.
    void Trace(std::string_view line) const;

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

} // namespace standin
