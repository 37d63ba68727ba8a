#include "bccom/CallData.h"

namespace bccom {

void RemoteDeleteImpl(BackchannelResult* result)
{
    if (result)
        FreeBackchannelResult(result);
}

} // namespace bccom
