#pragma once
// The host name or address through which the printer is reached: "HostName" (REG_SZ) in the
// printer's shared data.
#include <string>

#include "registry/RegistryOperations.h"

class RegistryHostNameService : public RegistryOperations {
public:
    RegistryHostNameService(const wchar_t* printerName, plat::HANDLE printer);

    // Read anew; raises RegistryOperationFailure. Valid until the next call.
    const wchar_t* GetHostName();
    // A null text is the empty text. Skipped when the user may not write the shared data.
    void SetHostName(const wchar_t* hostName);

private:
    std::wstring m_lastHostName;
};
