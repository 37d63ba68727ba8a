#pragma once
// MD5 message digest (RFC 1321), computed by OpenSSL.
#include <memory>
#include <string>

#include "plat/WinTypes.h"

struct evp_md_ctx_st;

class CHashMD5 {
public:
    static constexpr int kDigestSize = 16;

    CHashMD5();
    virtual ~CHashMD5();
    CHashMD5(const CHashMD5&) = delete;
    CHashMD5& operator=(const CHashMD5&) = delete;

    // Adds bytes to the message.
    void Update(const plat::BYTE* data, plat::DWORD length);
    // Completes the message and writes the 16 digest bytes. The object then starts a new message.
    void Final(plat::BYTE* digest);
    // Update and Final in one.
    void Compute(const plat::BYTE* data, plat::DWORD length, plat::BYTE* digest);

    // The digest as 32 lowercase hexadecimal digits.
    static std::wstring ToHex(const plat::BYTE* digest);

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> m_context;
};
