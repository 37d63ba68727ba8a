// The library's one export: a new module object.
#include "ab/ABModule.h"

#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "plat/WinTypes.h"

#include <new>

QEL_LOG_CLIENT_MODULE_ID(module_id::LayoutDecisions)

// Null, logged, when the object cannot be made; the clients treat null as failure.
extern "C" QEL_EXPORT ab::IABModule* GetClass()
{
    try {
        return new ab::ABModule();
    } catch (...) {
        LogClient::Log(vexa::GetLogger(), L"ABModule", L"GetClass: the module object cannot be made.", 1);
        return nullptr;
    }
}
