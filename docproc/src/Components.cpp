#include "docproc/Components.h"

#include <iterator>

#include "foundation/ModuleNaming.h"

namespace docproc {

namespace {

ComponentHook& Hook()
{
    static ComponentHook hook;
    return hook;
}

} // namespace

void SetComponentHookForTesting(ComponentHook hook)
{
    Hook() = std::move(hook);
}

const ComponentHook& GetComponentHook()
{
    return Hook();
}

ComponentLibrary LoadComponentLibrary(int moduleId)
{
    ComponentLibrary library;
    wchar_t path[300] = {};
    if (GetModulePath(module_id::DocumentProcessor, moduleId, path, std::size(path)) != 1)
        return library;
    library.module = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library.module)
        return library;
    library.getClass = plat::GetProcAddress(library.module, "GetClass");
    if (!library.getClass) {
        plat::FreeLibrary(library.module);
        library.module = nullptr;
    }
    return library;
}

void FreeComponentLibrary(plat::HMODULE module)
{
    if (module)
        plat::FreeLibrary(module);
}

} // namespace docproc
