#pragma once
// The build's qelkpx2bccom.so, loaded as the data model loads it, and a request filled as the
// data model fills it (the build's bin/ as module folder, no ping library).
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "bccom/BackchannelRecords.h"

namespace bccomtest {

class BccomLibrary {
public:
    BccomLibrary()
    {
        m_lib = ::dlopen((std::string(QEL_BIN_DIR) + "/qelkpx2bccom.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_lib) {
            m_connect = reinterpret_cast<BackchannelConnectionFunction>(::dlsym(m_lib, "BackchannelConnection"));
            m_delete = reinterpret_cast<RemoteDeleteFunction>(::dlsym(m_lib, "RemoteDelete"));
        }
    }
    ~BccomLibrary()
    {
        if (m_lib)
            ::dlclose(m_lib);
    }
    BccomLibrary(const BccomLibrary&) = delete;
    BccomLibrary& operator=(const BccomLibrary&) = delete;

    bool Loaded() const { return m_connect && m_delete; }

    // A request for `flags` in automatic mode (no protocol chosen), language 17.
    static BackchannelRequest Request(std::uint32_t flags, std::uint32_t timeoutMs)
    {
        BackchannelRequest request {};
        request.dataFlags = flags;
        request.timeoutMs = timeoutMs;
        request.languageCode = 17;
        Put(request.moduleDir, QEL_BIN_DIR);
        Put(request.vrtDllName, "qelkpx2vrt.dll");
        Put(request.pingDllName, "no-such-ping.so");
        Put(request.fenzDllName, "qelkpx2fenzbc.dll");
        return request;
    }
    std::int32_t Connect(const std::string& address, BackchannelRequest& request, BackchannelResult& result)
    {
        char16_t host[128] {};
        Put(host, address);
        return m_connect ? m_connect(host, &request, &result) : -1;
    }
    void Free(BackchannelResult& result) { m_delete(&result); }

private:
    template <std::size_t N>
    static void Put(char16_t (&field)[N], const std::string& text)
    {
        for (std::size_t i = 0; i < N; ++i)
            field[i] = i < text.size() && i + 1 < N ? static_cast<char16_t>(text[i]) : u'\0';
    }
    void* m_lib { nullptr };
    BackchannelConnectionFunction m_connect { nullptr };
    RemoteDeleteFunction m_delete { nullptr };
};

} // namespace bccomtest
