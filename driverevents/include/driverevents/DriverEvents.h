#pragma once
// The C exports of qelkpx2mui as the print system and the driver UI host call them, and the
// records they receive. No export lets an exception out; each answers its fixed result.
#include "plat/CriticalSection.h"
#include "plat/Spooler.h"
#include "plat/Window.h"
#include "plat/WinTypes.h"

// The application's document description at document start.
struct DOCINFOW {
    int cbSize;
    const wchar_t* lpszDocName;
    const wchar_t* lpszOutput;
    const wchar_t* lpszDatatype;
    plat::DWORD fwType;
};

inline constexpr int DOCUMENTEVENT_STARTDOC = 5;
inline constexpr int DOCUMENTEVENT_ABORTDOC = 9;
inline constexpr int DOCUMENTEVENT_STARTDOCPOST = 13;
inline constexpr int DOCUMENTEVENT_SUCCESS = 1;

inline constexpr int PRINTER_EVENT_INITIALIZE = 3;

// The device-capability codes the print system asks (the low 16 bits of the code).
inline constexpr plat::DWORD DC_FIELDS = 1;
inline constexpr plat::DWORD DC_PAPERS = 2;
inline constexpr plat::DWORD DC_PAPERSIZE = 3;
inline constexpr plat::DWORD DC_MINEXTENT = 4;
inline constexpr plat::DWORD DC_MAXEXTENT = 5;
inline constexpr plat::DWORD DC_BINS = 6;
inline constexpr plat::DWORD DC_DUPLEX = 7;
inline constexpr plat::DWORD DC_SIZE = 8;
inline constexpr plat::DWORD DC_EXTRA = 9;
inline constexpr plat::DWORD DC_VERSION = 10;
inline constexpr plat::DWORD DC_DRIVER = 11;
inline constexpr plat::DWORD DC_BINNAMES = 12;
inline constexpr plat::DWORD DC_ENUMRESOLUTIONS = 13;
inline constexpr plat::DWORD DC_FILEDEPENDENCIES = 14;
inline constexpr plat::DWORD DC_TRUETYPE = 15;
inline constexpr plat::DWORD DC_PAPERNAMES = 16;
inline constexpr plat::DWORD DC_ORIENTATION = 17;
inline constexpr plat::DWORD DC_COPIES = 18;
inline constexpr plat::DWORD DC_BINADJUST = 19;
inline constexpr plat::DWORD DC_COLLATE = 22;
inline constexpr plat::DWORD DC_PERSONALITY = 25;
inline constexpr plat::DWORD DC_PRINTRATE = 26;
inline constexpr plat::DWORD DC_PRINTRATEUNIT = 27;
inline constexpr plat::DWORD DC_PRINTERMEM = 28;
inline constexpr plat::DWORD DC_MEDIAREADY = 29;
inline constexpr plat::DWORD DC_STAPLE = 30;
inline constexpr plat::DWORD DC_PRINTRATEPPM = 31;
inline constexpr plat::DWORD DC_COLORDEVICE = 32;
inline constexpr plat::DWORD DC_NUP = 33;
inline constexpr plat::DWORD DC_MEDIATYPES = 35;
inline constexpr plat::LONG GDI_ERROR = -1;

// A paper-name slot of the capability answers, in wide characters.
inline constexpr int PaperNameSlot = 64;

extern "C" {
using PFN_DrvDocumentEvent = int (*)(plat::HANDLE printer, void* dc, int escape, plat::ULONG inSize, void* in,
    plat::ULONG outSize, void* out);
using PFN_DrvPrtEvent = plat::BOOL (*)(const wchar_t* printerName, int event, plat::DWORD flags, plat::LPARAM param);
using PFN_DrvDriverEvent = plat::BOOL (*)(plat::DWORD event, plat::DWORD level, plat::BYTE* info, plat::LPARAM param);
using PFN_DrvUpgradePrinter = plat::BOOL (*)(plat::DWORD level, plat::BYTE* info);
// The printing-preferences dialog: 1 OK and the DEVMODE written back, 2 otherwise. The caller
// holds `section` (may be null) on entry; the call leaves it once, just before the dialog.
using PFN_ShowRealPreferencies = int (*)(plat::HANDLE printer, plat::DEVMODEW* devMode, plat::HWND parent,
    plat::CRITICAL_SECTION* section);
using PFN_DrvDeviceCapabilitiesEx = plat::DWORD (*)(plat::HANDLE printer, const wchar_t* deviceName,
    plat::WORD capability, void* output, const plat::DEVMODEW* devMode);
using PFN_DrvSplDeviceCapsEx = plat::DWORD (*)(plat::HANDLE printer, const wchar_t* deviceName, plat::WORD capability,
    void* output, plat::DWORD outputSize, const plat::DEVMODEW* devMode);
}
