#include "plat/Loader.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "plat/DebugOutput.h"
#include "plat/Errors.h"
#include "plat/FreedModules.h"
#include "plat/KeepLoaded.h"
#include "plat/ProcessWide.h"
#include "plat/Text.h"

namespace plat {

namespace {

struct Segment {
    std::uintptr_t begin;
    std::uintptr_t end;
};

struct Module {
    std::string path;   // as the loader knows it; the executable's resolved path
    std::uintptr_t base { 0 };
    bool isExecutable { false };
    std::vector<Segment> segments;

    bool Contains(std::uintptr_t address) const
    {
        for (const auto& s : segments)
            if (address >= s.begin && address < s.end)
                return true;
        return false;
    }
};

std::string ExecutablePath()
{
    std::string path(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

int CollectModule(dl_phdr_info* info, std::size_t, void* data)
{
    auto& modules = *static_cast<std::vector<Module>*>(data);
    Module module;
    // The loader reports the executable first, with an empty name.
    module.isExecutable = modules.empty();
    if (!module.isExecutable) {
        if (!info->dlpi_name || !*info->dlpi_name)
            return 0;
        module.path = info->dlpi_name;
    }
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    bool haveBase = false;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
        module.segments.push_back({begin & ~(page - 1), begin + ph.p_memsz});
        const std::uintptr_t start = begin & ~(page - 1);
        if (!haveBase || start < module.base) {
            module.base = start;
            haveBase = true;
        }
    }
    if (haveBase)
        modules.push_back(std::move(module));
    else if (module.isExecutable)
        modules.push_back(Module { {}, 0, true, {} }); // keeps the executable first
    return 0;
}

std::vector<Module> LoadedModules()
{
    std::vector<Module> modules;
    ::dl_iterate_phdr(CollectModule, &modules);
    if (!modules.empty() && modules.front().isExecutable)
        modules.front().path = ExecutablePath();
    return modules;
}

HMODULE ToHandle(std::uintptr_t base)
{
    return reinterpret_cast<HMODULE>(base);
}

const Module* FindByHandle(const std::vector<Module>& modules, HMODULE handle)
{
    const auto base = reinterpret_cast<std::uintptr_t>(handle);
    for (const auto& m : modules)
        if (m.base == base && base != 0)
            return &m;
    return nullptr;
}

const Module* FindByName(const std::vector<Module>& modules, const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        const auto wanted = std::filesystem::path(name).lexically_normal();
        for (const auto& m : modules)
            if (!m.path.empty() && std::filesystem::path(m.path).lexically_normal() == wanted)
                return &m;
        return nullptr;
    }
    for (const auto& m : modules)
        if (!m.path.empty() && std::filesystem::path(m.path).filename() == name)
            return &m;
    return nullptr;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

// A reference of the dynamic loader on a module already loaded; null for the executable.
void* LoaderHandle(const Module& module)
{
    if (module.isExecutable)
        return ::dlopen(nullptr, RTLD_LAZY);
    return ::dlopen(module.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

// Loading and freeing run one at a time in this module. The dynamic loader serialises them too,
// with a lock of its own that ThreadSanitizer cannot see: the link map a dlopen on one thread
// reads was written by a dlopen on another. Recursive: a library's constructor may load another.
std::recursive_mutex& LoaderLock()
{
    static std::recursive_mutex lock;
    return lock;
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix)
{
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Only while a test watches; a note that cannot be taken leaves the freeing as it was.
void NoteFreed(const std::string& path) noexcept
{
    try {
        detail::FreedModules& record = detail::FreedModuleRecord();
        std::lock_guard<std::mutex> guard(record.mutex);
        if (record.watching)
            record.names.push_back(FromUtf8(std::filesystem::path(path).filename().string()));
    } catch (...) {
    }
}

} // namespace

detail::FreedModules& detail::FreedModuleRecord() { return ProcessWide<FreedModules>("plat.loader.freed"); }

std::wstring MapModuleFileName(std::wstring_view name)
{
    if (EndsWithNoCase(name, L".dll"))
        return std::wstring(name.substr(0, name.size() - 4)) + L".so";
    if (EndsWithNoCase(name, L".exe"))
        return std::wstring(name.substr(0, name.size() - 4));
    return std::wstring(name);
}

HMODULE LoadLibraryExW(const wchar_t* path, DWORD flags)
{
    if (!path || !*path || (flags & ~LOAD_WITH_ALTERED_SEARCH_PATH) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        std::lock_guard<std::recursive_mutex> guard(LoaderLock());
        std::string file = ToUtf8(MapModuleFileName(path));
        auto modules = LoadedModules();
        if (file.find('/') == std::string::npos) {
            if (const Module* loaded = FindByName(modules, file))
                file = loaded->path;
            else if (!modules.empty() && !modules.front().path.empty())
                file = (std::filesystem::path(modules.front().path).parent_path() / file).string();
        } else {
            file = std::filesystem::absolute(file).string();
        }
        if (!modules.empty() && modules.front().isExecutable && SameFile(file, modules.front().path))
            return ToHandle(modules.front().base);

        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            OutputDebugStringW((L"LoadLibraryExW: " + FromUtf8(why ? why : "") + L"\n").c_str());
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // What the library brought in of the libraries that cannot unload stays when it goes.
        KeepProcessWideLibraries();
        link_map* map = nullptr;
        HMODULE module = nullptr;
        if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
            module = ModuleFromAddress(reinterpret_cast<const void*>(map->l_ld));
        if (!module) {
            ::dlclose(handle);
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        // The loader's reference stays with the module until FreeLibrary.
        SetLastError(ERROR_SUCCESS);
        return module;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL FreeLibrary(HMODULE module)
{
    try {
        std::lock_guard<std::recursive_mutex> guard(LoaderLock());
        auto modules = LoadedModules();
        const Module* found = FindByHandle(modules, module);
        if (!found) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE_;
        }
        if (found->isExecutable)
            return TRUE_;
        void* handle = LoaderHandle(*found);
        if (!handle) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE_;
        }
        ::dlclose(handle); // the reference just taken
        const std::string path = found->path;
        const bool freed = ::dlclose(handle) == 0; // the reference of LoadLibraryExW
        if (freed)
            NoteFreed(path);
        return freed ? TRUE_ : FALSE_;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE_;
    }
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto modules = LoadedModules();
        const Module* found = FindByHandle(modules, module);
        if (!found) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        void* handle = LoaderHandle(*found);
        if (!handle) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        void* symbol = ::dlsym(handle, name);
        ::dlclose(handle);
        // dlsym also searches the module's dependencies; Windows looks at the module only.
        if (!symbol || !found->Contains(reinterpret_cast<std::uintptr_t>(symbol))) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        FARPROC proc;
        static_assert(sizeof(proc) == sizeof(symbol));
        std::memcpy(&proc, &symbol, sizeof(proc));
        return proc;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HMODULE GetModuleHandleW(const wchar_t* name)
{
    try {
        auto modules = LoadedModules();
        if (!name) {
            if (modules.empty() || !modules.front().isExecutable) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return nullptr;
            }
            return ToHandle(modules.front().base);
        }
        const std::string file = ToUtf8(MapModuleFileName(name));
        const Module* found = file.empty() ? nullptr : FindByName(modules, file);
        if (!found) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return ToHandle(found->base);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::optional<std::filesystem::path> ModuleFilePath(HMODULE module)
{
    try {
        auto modules = LoadedModules();
        const Module* found = module ? FindByHandle(modules, module)
                                     : (modules.empty() || !modules.front().isExecutable ? nullptr : &modules.front());
        if (!found || found->path.empty()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return std::nullopt;
        }
        return std::filesystem::path(found->path);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return std::nullopt;
    }
}

DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size)
{
    auto path = ModuleFilePath(module);
    if (!path)
        return 0;
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::wstring text = FromUtf8(path->string());
    if (text.size() < size) {
        std::wmemcpy(buffer, text.c_str(), text.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(text.size());
    }
    std::wmemcpy(buffer, text.c_str(), size - 1);
    buffer[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

HMODULE ModuleFromAddress(const void* address)
{
    try {
        const auto where = reinterpret_cast<std::uintptr_t>(address);
        for (const auto& m : LoadedModules())
            if (m.base != 0 && m.Contains(where))
                return ToHandle(m.base);
    } catch (...) {
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

ScopedLibrary::ScopedLibrary(const std::filesystem::path& path)
    : m_module(LoadLibraryExW(FromUtf8(path.string()).c_str(), LOAD_WITH_ALTERED_SEARCH_PATH))
{
}

ScopedLibrary::~ScopedLibrary()
{
    if (m_module)
        FreeLibrary(m_module);
}

} // namespace plat
