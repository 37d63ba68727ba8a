#pragma once
// Running the stand-in programs from tests: a command through the shell, with its exit status
// and everything it printed.
#include <string>

namespace standin::test {

// The text in single quotes, for the shell.
std::string Quote(const std::string& text);

struct ShellResult {
    int status { -1 }; // the shell's exit status; -1 when it could not be read
    std::string output; // standard output and standard error
};

ShellResult RunShell(const std::string& command);

} // namespace standin::test
