// The exports of qelkpx2fenzbc. No exception leaves them.
#include "FenzClient.h"

extern "C" fenzbc::IFenzBasicClient* GetClassFromHandle(const wchar_t* host)
{
    if (!host)
        return nullptr;
    try {
        return new fenzbc::FenzBasicClient(host);
    } catch (...) {
        return nullptr;
    }
}

extern "C" void SetFenzCallDeadline(std::int64_t steadyMs)
{
    fenzbc::SetThreadDeadline(steadyMs);
}
