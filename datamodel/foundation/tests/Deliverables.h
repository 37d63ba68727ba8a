/*
 * Builds a driver folder for the tests and gives access to the library in it. Place copies a built
 * binary under a chosen name, and Probe loads the copy and binds its exports to function pointers.
 * The probe library must be placed before a Probe is made for its folder.
 */
#pragma once
// Places the test stand-ins under the names of real deliverables into a folder and loads them.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "plat/Loader.h"
#include "plat/Text.h"

namespace foundation_test {

namespace fs = std::filesystem;

inline const fs::path kNamingDir = fs::path(QEL_TEST_BIN_DIR) / "naming";

// Copies `source` to folder/relative, making folders as needed; gives the new path.
inline fs::path Place(const fs::path& source, const fs::path& folder, const fs::path& relative)
{
    const fs::path target = folder / relative;
    // Needed for names with a subfolder, such as "qelkpx2packaging/qelkpx2tesselmng.so".
    fs::create_directories(target.parent_path());
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

inline fs::path PlaceProbe(const fs::path& folder)
{
    return Place(kNamingDir / "qel_naming_probe.so", folder, "qelkpx2dm.so");
}

inline fs::path PlaceLogLibrary(const fs::path& folder)
{
    return Place(fs::path(QEL_BIN_DIR) / "qelkpx2log.so", folder, "qelkpx2log.so");
}

inline std::wstring Wide(const fs::path& path)
{
    return plat::FromUtf8(path.string());
}

// The probe loaded as the data-model library of `folder`.
class Probe {
public:
    explicit Probe(const fs::path& folder)
    {
        // The name asked for ends in .dll while PlaceProbe writes a .so, so the loader layer has
        // to map one to the other.
        const std::wstring path = Wide(folder / "qelkpx2dm.dll");
        m_module = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!m_module)
            throw std::runtime_error("probe did not load");
        Bind(GetModulePath, "Probe_GetModulePath");
        Bind(GetModuleFolder, "Probe_GetModuleFolder");
        Bind(LogClientBound, "Probe_LogClientBound");
        Bind(Log, "Probe_Log");
        Bind(LogThroughAnotherClient, "Probe_LogThroughAnotherClient");
        Bind(CallSibling, "Probe_CallSibling");
    }
    ~Probe() { Unload(); }
    // A copy would free the same module handle a second time.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Can be called before destruction; the cleared handle makes the later call do nothing. The
    // function pointers keep their old values and must not be called afterwards.
    void Unload()
    {
        if (m_module)
            plat::FreeLibrary(m_module);
        m_module = nullptr;
    }

    short (*GetModulePath)(int, int, wchar_t*, std::size_t) {};
    short (*GetModuleFolder)(int, wchar_t*, std::size_t) {};
    int (*LogClientBound)() {};
    void (*Log)(int, const wchar_t*, const wchar_t*, int, int, const wchar_t*, int) {};
    int (*CallSibling)(int) {};
    int (*LogThroughAnotherClient)(const wchar_t*) {};

private:
    // F is taken from the member passed in, so the member's declared signature must match the
    // export; the cast does not check it.
    template <typename F>
    void Bind(F& function, const char* name)
    {
        function = reinterpret_cast<F>(plat::GetProcAddress(m_module, name));
        if (!function)
            throw std::runtime_error(std::string("missing export ") + name);
    }

    plat::HMODULE m_module {};
};

} // namespace foundation_test
