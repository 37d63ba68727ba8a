#pragma once
// MD5 message digest (RFC 1321).
#include <string>

#include "plat/WinTypes.h"

class CHashMD5 {
public:
    static constexpr int kDigestSize = 16;

    CHashMD5();
    virtual ~CHashMD5();

    // Adds bytes to the message.
    void Update(const plat::BYTE* data, plat::DWORD length);
    // Completes the message and writes the 16 digest bytes. Clears the object: construct a new
    // one for the next message.
    void Final(plat::BYTE* digest);
    // Update and Final in one.
    void Compute(const plat::BYTE* data, plat::DWORD length, plat::BYTE* digest);

    // The digest as 32 lowercase hexadecimal digits.
    static std::wstring ToHex(const plat::BYTE* digest);

private:
    void Transform(const plat::BYTE* block);

    plat::DWORD m_state[4];
    plat::DWORD m_count[2] { 0, 0 }; // bits, low word first
    plat::BYTE m_block[64] {};
};
