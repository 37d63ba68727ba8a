#pragma once
// Command-line parsing and reporting of qelplat.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plat/WinTypes.h"

namespace qelplat {

// Exit codes.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1; // the operation failed; nothing was changed
inline constexpr int ExitUsage = 2;  // the command line is wrong; nothing was done

// A wrong command line; main prints it with the command's usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed operation; main prints it.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options;

    std::optional<std::string> Option(const std::string& name) const;
    const std::vector<std::string>& All(const std::string& name) const;
    std::string Required(const std::string& name) const;
};

// Parses the words after the command's own words. `options` lists the options as
// "name" (a flag), "name=" (one value) or "name=*" (values, repeatable), separated by spaces.
Args ParseArgs(const std::vector<std::string>& words, std::string_view options);

// The text of a Windows error code for messages.
std::string ErrorText(plat::LONG code);
// Throws Failure with "what: error text" when code is not ERROR_SUCCESS.
void Check(plat::LONG code, const std::string& what);
// For commands that only read: opens the store that exists, creating neither the root nor the
// store; Failure names what is missing.
void OpenExistingStore();

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

} // namespace qelplat
