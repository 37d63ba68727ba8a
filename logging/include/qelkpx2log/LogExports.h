#pragma once
// The C interface of the logging library qelkpx2log. Clients bind the exports at run time
// (GetProcAddress); the pointer types below match the exports.
#include "plat/WinTypes.h"

extern "C" {

// The current level; 0 means logging is off.
QEL_EXPORT plat::INT Log_GetLogLevel();
// Writes one line with the caller tag (caller may be null) when the level passes the filter.
// Returns 0 when nothing was written.
QEL_EXPORT plat::ULONGLONG Log_LogCallerLevel(const wchar_t* caller, const wchar_t* message, plat::INT level);
// As Log_LogCallerLevel without a caller.
QEL_EXPORT plat::ULONGLONG Log_LogCurObjectWithLevel(const wchar_t* message, plat::INT level);
// Selects the product, writes without a caller and, when that gives 0, stores the last open
// failure (system error code shifted left by 16) in *error.
QEL_EXPORT plat::ULONGLONG Log_LogObject(plat::INT product, const wchar_t* message, plat::INT level, plat::INT* error);
// Has no effect.
QEL_EXPORT void Log_SetLimitLogLevel(plat::INT level);
// Selects the product and reads its level and the temporary folder again.
QEL_EXPORT void Log_SetProduct(plat::INT product);
// 1 when the level is not 0 and not above the current level, else 0.
QEL_EXPORT plat::INT Log_Should_I_Log(plat::INT level);

} // extern "C"

using LogCallerLevelFunction = plat::ULONGLONG (*)(const wchar_t* caller, const wchar_t* message, plat::INT level);
