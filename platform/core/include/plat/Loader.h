#pragma once
// Modules: loading libraries and finding the modules loaded in the process.
//
// A module name that ends in ".dll" is loaded as the same name ending in ".so", one that ends in
// ".exe" as the name without it; the same mapping applies when a loaded module is looked up by
// name, so GetModuleHandleW(L"qelkpx2dm.dll") finds a loaded qelkpx2dm.so and
// GetModuleHandleW(L"qelkpx2dp.exe") the running program qelkpx2dp. The executable counts as a
// loaded module. A module handle is the address at which the module is mapped, as on Windows:
// the same module always gives the same handle, however it was found.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plat/WinTypes.h"

namespace plat {

struct ModuleTag;
using HMODULE = ModuleTag*;
using FARPROC = void (*)();

inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

// ".dll" -> ".so", ".exe" -> "" at the end of the name (either case); anything else unchanged.
std::wstring MapModuleFileName(std::wstring_view name);

// LoadLibraryExW with flags 0 or LOAD_WITH_ALTERED_SEARCH_PATH (others: ERROR_INVALID_PARAMETER).
// A path with a '/' is loaded from there (a relative one against the current folder); a bare
// name is a module of that name already loaded, else the file of that name in the executable's
// folder, never the system's search path. The dependencies of our libraries are found beside
// them through their run path. Loading the running executable gives its handle. Each successful
// call takes a reference that FreeLibrary gives back. Null with ERROR_MOD_NOT_FOUND on failure.
HMODULE LoadLibraryExW(const wchar_t* path, DWORD flags);
BOOL FreeLibrary(HMODULE module);

// The export `name` of the module itself (not of its dependencies); null with
// ERROR_PROC_NOT_FOUND, or ERROR_MOD_NOT_FOUND for a handle that names no loaded module.
FARPROC GetProcAddress(HMODULE module, const char* name);

// The loaded module of that name (null: the executable). A name with a '/' is compared as a whole
// path, otherwise with the file name of each module. Null with ERROR_MOD_NOT_FOUND.
// Takes no reference.
HMODULE GetModuleHandleW(const wchar_t* name);

// GetModuleFileNameW (null module: the executable). Returns the length copied without the
// terminating zero. With too little room the path is cut to size - 1 characters and terminated,
// the result is `size` and the last error ERROR_INSUFFICIENT_BUFFER. 0 on failure.
DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size);

// The full path of a loaded module (null: the executable).
std::optional<std::filesystem::path> ModuleFilePath(HMODULE module);

// The module whose mapped segments hold `address` (GetModuleHandleExW with
// GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS); null when none does. Takes no reference.
HMODULE ModuleFromAddress(const void* address);

// A library loaded by path (LoadLibraryExW with LOAD_WITH_ALTERED_SEARCH_PATH) and freed when the
// object ends; get() is null when it could not be loaded.
class ScopedLibrary {
public:
    explicit ScopedLibrary(const std::filesystem::path& path);
    ~ScopedLibrary();
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;

    HMODULE get() const { return m_module; }
    // The export of that name as a function pointer, null when absent or nothing is loaded.
    template <class F>
    F Export(const char* name) const
    {
        return m_module ? reinterpret_cast<F>(GetProcAddress(m_module, name)) : nullptr;
    }

private:
    HMODULE m_module { nullptr };
};

} // namespace plat
