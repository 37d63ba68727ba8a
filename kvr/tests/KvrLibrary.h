#pragma once
// Loads a qelkpx2kvr library by path, as its clients do, and takes its facade.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "kvr/IKVR.h"
#include "plat/Loader.h"
#include "plat/Text.h"

namespace kvr_test {

namespace fs = std::filesystem;

inline const fs::path kBuiltLibrary = fs::path(QEL_BIN_DIR) / "qelkpx2kvr.so";

// A copy of the built library in `folder`, for folders that hold documents of a test's own.
inline void PlaceLibrary(const fs::path& folder)
{
    fs::create_directories(folder);
    fs::copy_file(kBuiltLibrary, folder / "qelkpx2kvr.so", fs::copy_options::overwrite_existing);
}

class KvrLibrary {
public:
    // Loads folder/qelkpx2kvr.dll (the loader maps the name to the .so).
    explicit KvrLibrary(const fs::path& folder, const std::string& fileName = "qelkpx2kvr.dll")
    {
        const std::wstring path = plat::FromUtf8((folder / fileName).string());
        m_module = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!m_module)
            throw std::runtime_error("qelkpx2kvr did not load from " + folder.string());
        m_getClass = reinterpret_cast<KvrGetClassFunction>(plat::GetProcAddress(m_module, "GetClass"));
        if (!m_getClass) {
            plat::FreeLibrary(m_module);
            throw std::runtime_error("qelkpx2kvr has no GetClass");
        }
    }
    ~KvrLibrary() { plat::FreeLibrary(m_module); }
    KvrLibrary(const KvrLibrary&) = delete;
    KvrLibrary& operator=(const KvrLibrary&) = delete;

    plat::HMODULE Module() const { return m_module; }
    kvr::IKVR* GetClass() const { return m_getClass(); }

private:
    plat::HMODULE m_module {};
    KvrGetClassFunction m_getClass {};
};

// A facade of the library, released with the object.
class Facade {
public:
    explicit Facade(const KvrLibrary& library) : m_facade(library.GetClass())
    {
        if (!m_facade)
            throw std::runtime_error("GetClass gave no facade");
        m_facade->SetModuleHandle(library.Module());
    }
    ~Facade() { m_facade->Release(); }
    Facade(const Facade&) = delete;
    Facade& operator=(const Facade&) = delete;

    kvr::IKVR* operator->() const { return m_facade; }

private:
    kvr::IKVR* m_facade;
};

} // namespace kvr_test
