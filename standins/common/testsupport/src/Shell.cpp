#include "standin/test/Shell.h"

#include <cstdlib>

#include "plat/test/TempRoot.h"

namespace standin::test {

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ShellResult RunShell(const std::string& command)
{
    // The status follows the output on a line of its own.
    const std::string marker = "qel-exit-status=";
    const std::string output
        = plat::test::CaptureShell("{ " + command + " ; } 2>&1; printf '\\n" + marker + "%s\\n' \"$?\"");
    const auto at = output.rfind("\n" + marker);
    if (at == std::string::npos)
        return { -1, output };
    return { std::atoi(output.c_str() + at + 1 + marker.size()), output.substr(0, at) };
}

} // namespace standin::test
