/*
 * Keeps one shared object that serves UI texts from a loaded library and icon ids from a map
 * filled at construction. GetInstance creates it on first use and sets its language on each call,
 * so the language belongs to the object, not to the caller. A Lease keeps the object alive past
 * DestroyInstance and sets its own language again before each lookup.
 */
#include "resources/ResourceManager.h"

#include <iterator>
#include <mutex>
#include <new>

#include "core/MorvuiException.h"
#include "foundation/ModuleNaming.h"
#include "kvr/IKVR.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "resources/IconTable.h"

namespace {

// Recursive because the Lease constructor calls GetInstance, which calls SetLanguage, and each
// takes the lock on the same thread.
std::recursive_mutex g_lock;
ResourceManager* g_instance = nullptr;
const wchar_t kEmpty[] = L"";

} // namespace

ResourceManager::ResourceManager()
{
    wchar_t path[260] = {};
    // Without a module path the object still works: texts come back empty and icons resolve.
    if (GetModulePath(module_id::UserInterface, module_id::TextManager, path, std::size(path))) {
        plat::HMODULE module = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module)
            throw MorvuiException("FATAL: KVR could not be created.");
        auto getClass = reinterpret_cast<KvrGetClassFunction>(plat::GetProcAddress(module, "GetClass"));
        kvr::IKVR* library = getClass ? getClass() : nullptr;
        if (!library) {
            plat::FreeLibrary(module);
            throw MorvuiException("FATAL: KVR could not be created.");
        }
        library->SetModuleHandle(module);
        m_library = library;
    }
    FillIconTable();
}

ResourceManager::~ResourceManager()
{
    Unbind();
}

void ResourceManager::Unbind()
{
    if (!m_library)
        return;
    // The handle is read before Release, which may end the library object, and the module goes
    // last because the library's code lives in it.
    plat::HMODULE module = m_library->GetModuleHandle();
    m_library->Release();
    m_library = nullptr;
    m_texts = nullptr;
    if (module)
        plat::FreeLibrary(module);
}

ResourceManager* ResourceManager::GetInstance(int language)
{
    std::lock_guard lock(g_lock);
    if (!g_instance) {
        g_instance = new (std::nothrow) ResourceManager();
        if (!g_instance)
            throw MorvuiException("FATAL: Resource manager could not be created.");
    }
    g_instance->SetLanguage(language);
    return g_instance;
}

void ResourceManager::DestroyInstance()
{
    std::lock_guard lock(g_lock);
    if (!g_instance)
        return;
    // A leased object is only cut loose here; a later GetInstance creates a second one beside it.
    if (g_instance->m_leases > 0)
        g_instance->m_detached = true; // the last lease frees it
    else
        delete g_instance;
    g_instance = nullptr;
}

ResourceManager::Lease::Lease(int language) : m_language(language)
{
    std::lock_guard lock(g_lock);
    m_instance = GetInstance(language);
    ++m_instance->m_leases;
}

std::wstring ResourceManager::Lease::Text(const wchar_t* key) const
{
    std::lock_guard lock(g_lock);
    // Another caller may have switched the language since the last lookup; the lock spans both
    // steps.
    m_instance->SetLanguage(m_language);
    return m_instance->GetText(key);
}

ResourceManager::Lease::~Lease()
{
    std::lock_guard lock(g_lock);
    // An object that is still the current instance outlives its last lease.
    if (--m_instance->m_leases == 0 && m_instance->m_detached)
        delete m_instance;
}

void ResourceManager::SetLanguage(int language)
{
    std::lock_guard lock(g_lock);
    // A missing text manager is asked for again even when the language is unchanged.
    if (m_library && (!m_texts || language != m_language))
        m_texts = m_library->CreateTextManager(language);
    m_language = language;
}

int ResourceManager::GetLanguage() const
{
    std::lock_guard lock(g_lock);
    return m_language;
}

const wchar_t* ResourceManager::GetText(const wchar_t* key) const
{
    std::lock_guard lock(g_lock);
    if (!m_texts || !key)
        return kEmpty;
    const wchar_t* text = m_texts->GetText(key);
    return text ? text : kEmpty;
}

std::wstring ResourceManager::Text(const wchar_t* key) const
{
    std::lock_guard lock(g_lock);
    // The copy is made under the lock, so the result doesn't depend on the library's buffer
    // afterwards.
    return GetText(key);
}

std::wstring ResourceManager::FormatText(std::wstring text, std::vector<std::wstring> args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring token = L"{" + std::to_wstring(i) + L"}";
        // "{0} of {1}" with "2" and "5" gives "2 of 5". An argument without a token is dropped,
        // and a token without an argument stays.
        const std::size_t at = text.find(token);
        if (at != std::wstring::npos)
            text.replace(at, token.size(), args[i]);
    }
    return text;
}

void ResourceManager::FillIconTable()
{
    for (const ui_icons::IconRow& row : ui_icons::IconRows())
        m_icons[row.key] = row.id;
}

std::uint16_t ResourceManager::GetIconId(const wchar_t* key) const
{
    if (!key)
        return ui_icons::kUnknownIconId;
    // The table is filled at construction and only read afterwards.
    const std::wstring_view wanted(key);
    // The exact spelling wins; only then does a scan ignoring case run.
    if (auto it = m_icons.find(std::wstring(wanted)); it != m_icons.end())
        return it->second;
    for (const auto& [name, id] : m_icons)
        if (plat::EqualsNoCase(name, wanted))
            return id;
    return ui_icons::kUnknownIconId;
}

bool StringEndsWith(const std::wstring& text, const std::wstring& suffix)
{
    // The size check comes first, as the unsigned subtraction would wrap for a longer suffix. An
    // empty suffix matches every text.
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
