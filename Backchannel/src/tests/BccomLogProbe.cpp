// Writes a fixed set of back-channel log statements in a process of its own, so that the logging
// manager reads QEL_MORVO_LOG and the temporary folder afresh:
//   one statement at each level 1, 2, 4, 8, 16 and 32 ("level" and N, two texts), a statement whose sender is
//   copied twice ("copied"), and one without texts;
// with the argument "unload": only the unload of a library holder whose module does not unload.
#include <cstring>
#include "bccom/LoggingManager.h"
#include "bccom/VrtWrapper.h"

namespace {

// Holds a module handle that the loader does not know: the unload fails.
struct StaleHolder : bccom::PDLL {
    StaleHolder()
    {
        static int notAModule = 0;
        m_module = reinterpret_cast<plat::HMODULE>(&notAModule);
        m_loadCount = 1;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "unload") == 0) {
        StaleHolder holder;
        holder.Uninitialize();
        return 0;
    }
    for (int level : { 1, 2, 4, 8, 16, 32 })
        BC_LOG(static_cast<std::uint8_t>(level), "LogProbe::Levels") << "level" << level;
    {
        bccom::LogSender first = BC_LOG(2, "LogProbe::Copies") << "copied";
        const bccom::LogSender second = first;
    }
    BC_LOG(2, "LogProbe::Empty");
    return 0;
}
