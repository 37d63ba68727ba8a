/*
 * Calls to the controller library are typed by an abstract interface, VirtualVrt, and carried out
 * by VrtWrapper, which is also the PDLL that holds the module. The ids set the order of calls:
 * VrtConnect gives the connection id that VrtLogin takes, VrtLogin gives the session id that the
 * queries take, and VrtLogout and VrtDisconnect take the same two ids back. Code written against
 * VirtualVrt alone can run on another implementation without a library.
 */
#pragma once
// The controller client library, loaded at run time by path: PDLL holds the loaded library,
// VrtWrapper resolves each export it forwards to by name on first use. A missing library or
// export makes the call answer 2; nothing is thrown.
#include <cstdint>
#include <string>
#include "plat/Loader.h"

namespace bccom {

// Holds one module handle. Copying is deleted because two objects with the same handle could each
// unload it.
class PDLL {
public:
    PDLL() = default;
    virtual ~PDLL();
    PDLL(const PDLL&) = delete;
    PDLL& operator=(const PDLL&) = delete;

    void SetDllPath(const wchar_t* path);
    // 1 when this call loaded the library, else 0 (already loaded, no path, load failed).
    virtual std::int32_t Initialize();
    // Virtual like Initialize, but a call made while PDLL's destructor runs reaches PDLL's own
    // version, since the derived part is gone by then.
    virtual void Uninitialize();
    // The path may be left out; the default is a null pointer, not an empty text.
    void LoadDll(const wchar_t* path = nullptr);

protected:
    plat::HMODULE m_module { nullptr };
    std::wstring m_dllPath;
    bool m_hasPath { false };
    std::uint32_t m_loadCount { 0 };
};

// Pure interface with a virtual destructor, so an implementation can be deleted through it.
class VirtualVrt {
public:
    virtual ~VirtualVrt() = default;
    virtual std::int32_t VrtInit() = 0;
    virtual std::int32_t VrtExit() = 0;
    virtual std::int32_t VrtConnect(std::uint32_t* connectionId, const wchar_t* host, const wchar_t* clientName,
                                    std::intptr_t reserved) = 0;
    virtual std::int32_t VrtDisconnect(std::uint32_t connectionId) = 0;
    virtual std::int32_t VrtLogin(std::uint32_t* sessionId, std::uint32_t connectionId, const wchar_t* user,
                                  const wchar_t* password) = 0;
    virtual std::int32_t VrtLogout(std::uint32_t sessionId) = 0;
    virtual std::int32_t VrtFeedCount(std::uint32_t session, std::int32_t* count) = 0;
    virtual std::int32_t VrtGetDeviceTypeInfo(std::uint32_t session, std::int32_t type, std::int32_t* count,
                                              std::int32_t* indexes) = 0;
    // The query calls that take ids share one shape: n goes with three parallel arrays, the ids
    // asked for, a pointer per value and a status per value. The value pointers are untyped, so
    // the caller must point each one at storage that fits its id; the compiler cannot check it.
    virtual std::int32_t VrtGetFeedInfo(std::uint32_t session, std::int32_t feed, std::int32_t n, const std::int32_t* ids,
                                        void** values, std::int32_t* statuses) = 0;
    virtual std::int32_t VrtGetDeviceInfo(std::uint32_t session, std::int32_t device, std::int32_t n,
        const std::int32_t* ids, void** values, std::int32_t* statuses)
        = 0;
    virtual std::int32_t VrtGetLangInfo(std::uint32_t session, std::int32_t index, std::int32_t n,
        const std::int32_t* ids, void** values, std::int32_t* statuses)
        = 0;
    virtual std::int32_t VrtGetJobDefInfo(std::uint32_t session, std::int32_t kind, std::int32_t n,
                                          const std::int32_t* ids, void** values, std::int32_t* statuses) = 0;
    // Count and codes come back through separate pointers, and no parameter tells the size of the
    // caller's code array.
    virtual std::int32_t VrtGetDeviceErrors(std::uint32_t session, std::int32_t device, std::int32_t* count,
                                            std::int32_t* codes, std::int32_t* second) = 0;
    virtual std::int32_t VrtGetDeviceWarnings(std::uint32_t session, std::int32_t device, std::int32_t* count,
                                              std::int32_t* codes) = 0;
    virtual std::int32_t VrtGetDeviceWaitings(std::uint32_t session, std::int32_t device, std::int32_t* count,
                                              std::int32_t* codes) = 0;
    virtual std::int32_t VrtGetSetting(std::uint32_t session, std::int32_t n, const std::int32_t* ids, void** values,
                                       std::int32_t* statuses) = 0;
};

// Either base can be used to delete the object, as both have virtual destructors.
class VrtWrapper : public PDLL, public VirtualVrt {
public:
    std::int32_t VrtInit() override;
    std::int32_t VrtExit() override;
    std::int32_t VrtConnect(std::uint32_t* connectionId, const wchar_t* host, const wchar_t* clientName,
                            std::intptr_t reserved) override;
    std::int32_t VrtDisconnect(std::uint32_t connectionId) override;
    std::int32_t VrtLogin(std::uint32_t* sessionId, std::uint32_t connectionId, const wchar_t* user,
                          const wchar_t* password) override;
    std::int32_t VrtLogout(std::uint32_t sessionId) override;
    std::int32_t VrtFeedCount(std::uint32_t session, std::int32_t* count) override;
    std::int32_t VrtGetDeviceTypeInfo(std::uint32_t session, std::int32_t type, std::int32_t* count,
                                      std::int32_t* indexes) override;
    std::int32_t VrtGetFeedInfo(std::uint32_t session, std::int32_t feed, std::int32_t n, const std::int32_t* ids,
                                void** values, std::int32_t* statuses) override;
    std::int32_t VrtGetDeviceInfo(std::uint32_t session, std::int32_t device, std::int32_t n, const std::int32_t* ids,
        void** values, std::int32_t* statuses) override;
    std::int32_t VrtGetLangInfo(std::uint32_t session, std::int32_t index, std::int32_t n, const std::int32_t* ids,
                                void** values, std::int32_t* statuses) override;
    std::int32_t VrtGetJobDefInfo(std::uint32_t session, std::int32_t kind, std::int32_t n, const std::int32_t* ids,
                                  void** values, std::int32_t* statuses) override;
    std::int32_t VrtGetDeviceErrors(std::uint32_t session, std::int32_t device, std::int32_t* count, std::int32_t* codes,
                                    std::int32_t* second) override;
    std::int32_t VrtGetDeviceWarnings(std::uint32_t session, std::int32_t device, std::int32_t* count,
                                      std::int32_t* codes) override;
    std::int32_t VrtGetDeviceWaitings(std::uint32_t session, std::int32_t device, std::int32_t* count,
                                      std::int32_t* codes) override;
    std::int32_t VrtGetSetting(std::uint32_t session, std::int32_t n, const std::int32_t* ids, void** values,
                               std::int32_t* statuses) override;

private:
    // Has the width of the m_markers entries. These start at 0, which differs from this value, so
    // a fresh slot can be told from one that holds it.
    static constexpr std::uint16_t kBound = 3456;
    // Fn cannot be deduced and must be named at the call; it has to match the export's real
    // signature, because a looked-up address carries no type. The arguments go by value, so an
    // output pointer still leads to the caller's own variable.
    template <typename Fn, typename... Args>
    std::int32_t Forward(int slot, const char* name, Args... args);

    // Sixteen slots, 0 to 15, one for each call of VirtualVrt. Another forwarded call needs both
    // arrays enlarged and a slot number of its own.
    plat::FARPROC m_entries[16] {};
    std::uint16_t m_markers[16] {};
};

} // namespace bccom
