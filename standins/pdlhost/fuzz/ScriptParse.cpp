// libFuzzer target: the stand-in host's script reader (files named by the script are looked for
// in a folder that does not exist).
#include "pdlhost/ScriptedHost.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pdlhost::Script script;
    std::string error;
    pdlhost::parseScript(std::string(reinterpret_cast<const char*>(data), size), "/nonexistent-fuzz-folder", script, error);
    return 0;
}
