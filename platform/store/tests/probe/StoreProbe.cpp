// A library with its own copy of the platform, for the tests of handles passed across modules.
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/WinTypes.h"

// Reads a DWORD printer data value through a printer handle the caller opened.
extern "C" QEL_EXPORT plat::DWORD StoreProbeReadPrinterData(plat::HANDLE printer, const wchar_t* name,
    plat::DWORD* value)
{
    plat::DWORD type = 0, needed = 0;
    return plat::GetPrinterDataW(printer, name, &type, reinterpret_cast<plat::BYTE*>(value), sizeof *value, &needed);
}

// Writes a DWORD value into a key the caller opened.
extern "C" QEL_EXPORT plat::LONG StoreProbeWriteKey(plat::HKEY key, const wchar_t* name, plat::DWORD value)
{
    return plat::RegSetValueExW(key, name, 0, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&value),
        sizeof value);
}
