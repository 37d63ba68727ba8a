#pragma once
// The command lines of the programs: options "--name VALUE", "--name=VALUE" and flags, words
// that are not options, "--" ending the options, "--help" asking for the usage.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plat/WinTypes.h"

namespace plat {

// A wrong command line; the message names the word at fault.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options;
    bool help { false };

    // The option's value (a flag's is empty), nullopt when not given.
    std::optional<std::string> Option(const std::string& name) const;
    const std::vector<std::string>& All(const std::string& name) const;
    // Throws UsageError when the option is missing.
    std::string Required(const std::string& name) const;
    bool Flag(const std::string& name) const { return Option(name).has_value(); }
};

// `options` lists the options as "name" (a flag), "name=" (one value) or "name=*" (values,
// repeatable), separated by spaces. Throws UsageError for an unknown option, a missing or
// unexpected value and an option given twice.
Args ParseArgs(const std::vector<std::string>& words, std::string_view options);

// A number in [minimum, maximum] written in decimal digits; UsageError naming the option.
long long ParseNumberArg(const std::string& option, const std::string& text, long long minimum, long long maximum);

// The one word of a program that writes one file, its path. UsageError when there is not exactly
// one, or when it begins with "-" (a mistyped option would become the file's name).
std::string OutputFileArg(const Args& args);

// Words for a Windows error code in a program's messages ("no such printer, or not a valid
// printer name"); "error N" for a code without words.
std::string ErrorText(LONG code);

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1; // the program could not do what it was asked
inline constexpr int ExitUsage = 2;  // the command line is wrong; nothing was done

// A program's main: parses the words after the program name; "--help" prints the usage on
// standard output (exit 0); a UsageError prints "program: message" and the usage on standard
// error (exit 2); another exception prints "program: message" (exit 1). `usage` is the text
// after "usage: ".
int RunProgram(int argc, char** argv, const char* program, const std::string& usage, std::string_view options,
    const std::function<int(const Args&)>& run);

} // namespace plat
