#include "LoggingChannels.h"
#include "plat/DebugOutput.h"
#include "plat/Text.h"

namespace quorb::logging {

void OutputDebugStringA(const char* text)
{
    const std::wstring wide = plat::FromUtf8(text ? text : "");
    plat::OutputDebugStringW(wide.c_str());
}

} // namespace quorb::logging
