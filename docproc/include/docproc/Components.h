#pragma once
// The libraries of the components (data model, layout decisions, user interface, tessel manager,
// PDL manager): each is found beside the program by its module id, loaded, and asked for its
// object through the export "GetClass".
#include <functional>

#include "plat/Loader.h"

namespace docproc {

// Tests hand out objects of their own instead of loading libraries: the hook gets the module id
// and returns the object (as the library's GetClass would), or null for a missing library.
using ComponentHook = std::function<void*(int moduleId)>;
void SetComponentHookForTesting(ComponentHook hook);
const ComponentHook& GetComponentHook();

// The library of module `moduleId` beside the program (module id 10), loaded, and its
// "GetClass"; null module when the path cannot be built or the library not loaded, null function
// when the export is missing (the library is then freed).
struct ComponentLibrary {
    plat::HMODULE module { nullptr };
    plat::FARPROC getClass { nullptr };
};
ComponentLibrary LoadComponentLibrary(int moduleId);

// The component's object, from the hook or from its library's GetClass(args...). On success
// `module` holds the library (null with the hook); on failure the library is freed and the result
// is null. An exception of GetClass passes on and leaves the library loaded.
template <class T, class... Args>
T* CreateComponent(int moduleId, plat::HMODULE& module, Args... args)
{
    module = nullptr;
    if (const ComponentHook& hook = GetComponentHook())
        return static_cast<T*>(hook(moduleId));
    const ComponentLibrary library = LoadComponentLibrary(moduleId);
    if (!library.getClass)
        return nullptr;
    // An exception of GetClass leaves the library loaded: the exception object and its type
    // belong to the library's code, which must stay mapped while the exception travels.
    T* object = reinterpret_cast<T* (*)(Args...)>(library.getClass)(args...);
    if (!object) {
        plat::FreeLibrary(library.module);
        return nullptr;
    }
    module = library.module;
    return object;
}

// Frees a component library (null is ignored).
void FreeComponentLibrary(plat::HMODULE module);

} // namespace docproc
