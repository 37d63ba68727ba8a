#include "bccom/CallData.h"
#include "plat/WinTypes.h"

// The library's two exports; no exception leaves them.
extern "C" QEL_EXPORT std::int32_t BackchannelConnection(char16_t* host, BackchannelRequest* request,
                                                         BackchannelResult* result)
{
    try {
        return bccom::BackchannelConnectionImpl(host, request, result);
    } catch (...) {
        return 6;
    }
}

extern "C" QEL_EXPORT void RemoteDelete(BackchannelResult* result)
{
    try {
        bccom::RemoteDeleteImpl(result);
    } catch (...) {
    }
}
