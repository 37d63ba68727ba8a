// The C exports of qelkpx2log, all acting on the one process-wide LogWriter.
#include "qelkpx2log/LogExports.h"

#include "LogWriter.h"

namespace {

// Made while the library is loaded, for the driver's product.
LogWriter g_writer;

} // namespace

extern "C" {

plat::INT Log_GetLogLevel()
{
    try {
        return g_writer.GetLogLevel();
    } catch (...) {
        return 0;
    }
}

plat::ULONGLONG Log_LogCallerLevel(const wchar_t* caller, const wchar_t* message, plat::INT level)
{
    try {
        return g_writer.Write(caller, message, level);
    } catch (...) {
        return 0;
    }
}

plat::ULONGLONG Log_LogCurObjectWithLevel(const wchar_t* message, plat::INT level)
{
    try {
        return g_writer.Write(nullptr, message, level);
    } catch (...) {
        return 0;
    }
}

plat::ULONGLONG Log_LogObject(plat::INT product, const wchar_t* message, plat::INT level, plat::INT* error)
{
    try {
        return g_writer.LogObject(product, message, level, error);
    } catch (...) {
        return 0;
    }
}

void Log_SetLimitLogLevel(plat::INT)
{
}

void Log_SetProduct(plat::INT product)
{
    try {
        g_writer.SetProduct(product);
    } catch (...) {
    }
}

plat::INT Log_Should_I_Log(plat::INT level)
{
    try {
        return g_writer.ShouldLog(level) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
