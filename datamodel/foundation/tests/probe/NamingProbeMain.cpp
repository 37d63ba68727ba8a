// A stand-in for a program that compiles in module naming and the logging client (the tests
// copy it as qelkpx2dp). Prints what it resolves and logs one line.
#include <cstdio>

#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "plat/Text.h"

QEL_LOG_CLIENT_MODULE_ID(10)

int main()
{
    wchar_t path[300] = {};
    const short found = GetModulePath(module_id::DocumentProcessor, module_id::Logging, path, std::size(path));
    std::printf("path %d %s\n", found, plat::ToUtf8(path).c_str());
    wchar_t folder[300] = {};
    const short hasFolder = GetModuleFolder(module_id::DocumentProcessor, folder, std::size(folder));
    std::printf("folder %d %s\n", hasFolder, plat::ToUtf8(folder).c_str());
    std::printf("bound %d\n", vexa::GetLogger()->IsBound() ? 1 : 0);
    LogClient::LogWithNumber(vexa::GetLogger(), L"DocProc", L"probe program line ", 10, 1);
    return 0;
}
