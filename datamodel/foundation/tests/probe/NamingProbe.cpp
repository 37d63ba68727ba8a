// A stand-in for a deliverable that compiles in module naming and the logging client. The tests
// copy it under a deliverable's name (qelkpx2dm.so) into folders of their own.
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"

QEL_LOG_CLIENT_MODULE_ID(16)

extern "C" {

QEL_EXPORT short Probe_GetModulePath(int callerId, int targetId, wchar_t* out, std::size_t size)
{
    return GetModulePath(callerId, targetId, out, size);
}

QEL_EXPORT short Probe_GetModuleFolder(int id, wchar_t* out, std::size_t size)
{
    return GetModuleFolder(id, out, size);
}

QEL_EXPORT int Probe_LogClientBound()
{
    return vexa::GetLogger()->IsBound() ? 1 : 0;
}

// A client made apart from the static one binds the same way; logging through it still goes
// through the static one.
QEL_EXPORT int Probe_LogThroughAnotherClient(const wchar_t* message)
{
    LogClient other;
    LogClient::Log(&other, L"DataModel", message, 1);
    return other.IsBound() ? 1 : 0;
}

// kind: 0 Log, 1 LogWithNumber, 2 LogWithTwoNumbers, 3 LogWithText. The client passed is null,
// which must not matter.
QEL_EXPORT void Probe_Log(int kind, const wchar_t* caller, const wchar_t* message, int first, int second,
    const wchar_t* text, int level)
{
    switch (kind) {
    case 0: LogClient::Log(nullptr, caller, message, level); break;
    case 1: LogClient::LogWithNumber(vexa::GetLogger(), caller, message, first, level); break;
    case 2: LogClient::LogWithTwoNumbers(nullptr, caller, message, first, second, level); break;
    case 3: LogClient::LogWithText(vexa::GetLogger(), caller, message, text, level); break;
    default: break;
    }
}

// Loads the sibling `targetId` the way deliverables do and returns what its Sibling_Answer says,
// or -1.
QEL_EXPORT int Probe_CallSibling(int targetId)
{
    wchar_t path[300] = {};
    if (!GetModulePath(module_id::DataModel, targetId, path, std::size(path)))
        return -1;
    plat::HMODULE sibling = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!sibling)
        return -1;
    auto answer = reinterpret_cast<int (*)()>(plat::GetProcAddress(sibling, "Sibling_Answer"));
    const int result = answer ? answer() : -1;
    plat::FreeLibrary(sibling);
    return result;
}

} // extern "C"
