#include "bccom/VrtWrapper.h"
#include <cwchar>
#include "bccom/LoggingManager.h"
#include "plat/Errors.h"
#include "plat/FileMapping.h"

namespace bccom {

PDLL::~PDLL() { PDLL::Uninitialize(); }

void PDLL::SetDllPath(const wchar_t* path)
{
    if (!path)
        return;
    m_dllPath = path;
    m_hasPath = true;
}

std::int32_t PDLL::Initialize()
{
    if (m_loadCount != 0 || !m_hasPath)
        return 0;
    LoadDll();
    return m_module ? 1 : 0;
}

void PDLL::LoadDll(const wchar_t* path)
{
    if (path)
        SetDllPath(path);
    if (!m_hasPath) {
        BC_LOG(2, "PDLL::LoadDll") << L" <---> PDLL:: cannot Load DLL: NULL pointer to DLL path <---->";
        return;
    }
    m_module = plat::LoadLibraryExW(m_dllPath.c_str(), 0);
    if (m_module) {
        ++m_loadCount;
        BC_LOG(2, "PDLL::LoadDll") << L" <---> PDLL: DLL Loaded <---->";
        return;
    }
    wchar_t text[260];
    std::swprintf(text, 260, L" <---> PDLL: FAIL to Load DLL object/w Error code:%lu <---->",
                  static_cast<unsigned long>(plat::GetLastError()));
    BC_LOG(16, "PDLL::LoadDll") << text;
}

void PDLL::Uninitialize()
{
    if (m_loadCount == 0)
        return;
    if (--m_loadCount > 0 || !m_module)
        return;
    BC_LOG(2, "PDLL::Uninitialize") << L" <---> PDLL: Freeing DLL object <---->";
    // A library that does not unload is tried once more as a mapped view, logged and forgotten.
    if (!plat::FreeLibrary(m_module)) {
        BC_LOG(2, "PDLL::Uninitialize") << L" <---> PDLL: DLL object failed to unload <---->";
        if (!plat::UnmapViewOfFile(m_module))
            BC_LOG(4, "PDLL::Uninitialize") << L" <---> PDLL: DLL object failed to unload <---->";
    }
    m_module = nullptr;
    BC_LOG(2, "PDLL::Uninitialize") << L" <---> PDLL: DLL object Freed <---->";
}

template <typename Fn, typename... Args>
std::int32_t VrtWrapper::Forward(int slot, const char* name, Args... args)
{
    if (!m_module)
        return 2;
    auto i = static_cast<std::size_t>(slot);
    if (m_markers[i] != kBound) {
        m_entries[i] = plat::GetProcAddress(m_module, name);
        if (m_entries[i])
            m_markers[i] = kBound;
    }
    if (!m_entries[i])
        return 2;
    return reinterpret_cast<Fn>(m_entries[i])(args...);
}

using U32 = std::uint32_t;
using I32 = std::int32_t;

std::int32_t VrtWrapper::VrtInit()
{
    BC_LOG(2, "VrtWrapper::VrtInit") << L"Init VRT Library";
    return Forward<I32 (*)()>(0, "VrtInit");
}
std::int32_t VrtWrapper::VrtExit() { return Forward<I32 (*)()>(1, "VrtExit"); }
std::int32_t VrtWrapper::VrtConnect(U32* id, const wchar_t* host, const wchar_t* client, std::intptr_t reserved)
{
    if (!m_module)
        return 2;
    if (m_markers[2] != kBound) {
        m_entries[2] = plat::GetProcAddress(m_module, "VrtConnect");
        if (m_entries[2])
            m_markers[2] = kBound;
    }
    if (!m_entries[2])
        return 2;
    BC_LOG(2, "VrtWrapper::VrtConnect") << L"    |--> VRT Connection attempted";
    I32 rc = reinterpret_cast<I32 (*)(U32*, const wchar_t*, const wchar_t*, std::intptr_t)>(m_entries[2])(id, host, client,
                                                                                                         reserved);
    BC_LOG(2, "VrtWrapper::VrtConnect") << L"    |--> VRT Connection attempt accomplished";
    return rc;
}
std::int32_t VrtWrapper::VrtDisconnect(U32 id) { return Forward<I32 (*)(U32)>(3, "VrtDisconnect", id); }
std::int32_t VrtWrapper::VrtLogin(U32* sid, U32 cid, const wchar_t* user, const wchar_t* password)
{
    return Forward<I32 (*)(U32*, U32, const wchar_t*, const wchar_t*)>(4, "VrtLogin", sid, cid, user, password);
}
std::int32_t VrtWrapper::VrtLogout(U32 sid) { return Forward<I32 (*)(U32)>(5, "VrtLogout", sid); }
std::int32_t VrtWrapper::VrtFeedCount(U32 s, I32* count) { return Forward<I32 (*)(U32, I32*)>(6, "VrtFeedCount", s, count); }
std::int32_t VrtWrapper::VrtGetDeviceTypeInfo(U32 s, I32 type, I32* count, I32* indexes)
{
    return Forward<I32 (*)(U32, I32, I32*, I32*)>(7, "VrtGetDeviceTypeInfo", s, type, count, indexes);
}
using Read = I32 (*)(U32, I32, I32, const I32*, void**, I32*);
std::int32_t VrtWrapper::VrtGetFeedInfo(U32 s, I32 f, I32 n, const I32* ids, void** v, I32* st)
{
    return Forward<Read>(8, "VrtGetFeedInfo", s, f, n, ids, v, st);
}
std::int32_t VrtWrapper::VrtGetDeviceInfo(U32 s, I32 d, I32 n, const I32* ids, void** v, I32* st)
{
    return Forward<Read>(9, "VrtGetDeviceInfo", s, d, n, ids, v, st);
}
std::int32_t VrtWrapper::VrtGetLangInfo(U32 s, I32 index, I32 n, const I32* ids, void** v, I32* st)
{
    return Forward<Read>(10, "VrtGetLangInfo", s, index, n, ids, v, st);
}
std::int32_t VrtWrapper::VrtGetJobDefInfo(U32 s, I32 k, I32 n, const I32* ids, void** v, I32* st)
{
    return Forward<Read>(11, "VrtGetJobDefInfo", s, k, n, ids, v, st);
}
std::int32_t VrtWrapper::VrtGetDeviceErrors(U32 s, I32 d, I32* c, I32* codes, I32* second)
{
    return Forward<I32 (*)(U32, I32, I32*, I32*, I32*)>(12, "VrtGetDeviceErrors", s, d, c, codes, second);
}
std::int32_t VrtWrapper::VrtGetDeviceWarnings(U32 s, I32 d, I32* c, I32* codes)
{
    return Forward<I32 (*)(U32, I32, I32*, I32*)>(13, "VrtGetDeviceWarnings", s, d, c, codes);
}
std::int32_t VrtWrapper::VrtGetDeviceWaitings(U32 s, I32 d, I32* c, I32* codes)
{
    return Forward<I32 (*)(U32, I32, I32*, I32*)>(14, "VrtGetDeviceWaitings", s, d, c, codes);
}
std::int32_t VrtWrapper::VrtGetSetting(U32 s, I32 n, const I32* ids, void** v, I32* st)
{
    return Forward<I32 (*)(U32, I32, const I32*, void**, I32*)>(15, "VrtGetSetting", s, n, ids, v, st);
}

} // namespace bccom
