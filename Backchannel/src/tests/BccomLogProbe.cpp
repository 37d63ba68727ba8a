// Writes a fixed set of back-channel log statements in a process of its own, so that the logging
// manager reads QEL_MORVO_LOG and the temporary folder afresh:
//   one statement at each level 1, 2, 4, 8, 16 and 32 ("level" and N, two texts), a statement whose sender is
//   copied twice ("copied"), and one without texts.
#include "bccom/LoggingManager.h"

int main()
{
    for (int level : { 1, 2, 4, 8, 16, 32 })
        BC_LOG(static_cast<std::uint8_t>(level), "LogProbe::Levels") << "level" << level;
    {
        bccom::LogSender first = BC_LOG(2, "LogProbe::Copies") << "copied";
        const bccom::LogSender second = first;
    }
    BC_LOG(2, "LogProbe::Empty");
    return 0;
}
