/*
 * Makes random version 4 UUIDs from the kernel's random source and writes UUIDs as lower-case text
 * without braces.
 */
#include "plat/Uuid.h"

#include <cstring>
#include <cwchar>
#include <sys/random.h>

namespace plat {

LONG UuidCreate(UUID* uuid)
{
    BYTE bytes[16] {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // A call may deliver fewer bytes than asked, so the loop goes on from where the last one
        // ended.
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) {
            // On failure the caller gets an all-zero UUID, not a partly random one.
            std::memset(uuid, 0, sizeof *uuid);
            return RPC_S_UUID_NO_ADDRESS;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes[6] = static_cast<BYTE>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    // The first byte becomes the most significant, so the text shows the bytes in order: 12 34 56
    // 78 prints as "12345678".
    uuid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    uuid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    uuid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(uuid->Data4, bytes + 8, 8);
    return RPC_S_OK;
}

std::wstring UuidToString(const UUID& uuid)
{
    // The text takes 36 characters and a terminator.
    wchar_t text[40];
    std::swprintf(text, 40, L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", uuid.Data1, uuid.Data2, uuid.Data3,
        uuid.Data4[0], uuid.Data4[1], uuid.Data4[2], uuid.Data4[3], uuid.Data4[4], uuid.Data4[5], uuid.Data4[6],
        uuid.Data4[7]);
    return text;
}

} // namespace plat
