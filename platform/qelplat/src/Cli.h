#pragma once
// Command-line parsing and reporting of qelplat.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plat/CommandLine.h"
#include "plat/WinTypes.h"

namespace qelplat {

using plat::ExitFailed;
using plat::ExitOk;
using plat::ExitUsage;
using plat::Args;
using plat::ParseArgs;
using plat::UsageError;

// A failed operation; main prints it.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using plat::ErrorText;
// Throws Failure with "what: error text" when code is not ERROR_SUCCESS.
void Check(plat::LONG code, const std::string& what);
// For commands that only read: opens the store that exists, creating neither the root nor the
// store; Failure names what is missing.
void OpenExistingStore();

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

} // namespace qelplat
