#include "foundation/CHashMD5.h"

#include <cstring>

namespace {

using plat::BYTE;
using plat::DWORD;

constexpr DWORD kInitialState[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

constexpr DWORD kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

DWORD RotateLeft(DWORD x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void PutWord(BYTE* out, DWORD word)
{
    out[0] = static_cast<BYTE>(word);
    out[1] = static_cast<BYTE>(word >> 8);
    out[2] = static_cast<BYTE>(word >> 16);
    out[3] = static_cast<BYTE>(word >> 24);
}

} // namespace

CHashMD5::CHashMD5()
{
    std::memcpy(m_state, kInitialState, sizeof m_state);
}

CHashMD5::~CHashMD5() = default;

void CHashMD5::Transform(const BYTE* block)
{
    DWORD x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = DWORD(block[4 * i]) | (DWORD(block[4 * i + 1]) << 8) | (DWORD(block[4 * i + 2]) << 16)
            | (DWORD(block[4 * i + 3]) << 24);
    DWORD a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        DWORD f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const DWORD rotated = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CHashMD5::Update(const BYTE* data, DWORD length)
{
    if (!data || length == 0)
        return;
    DWORD used = (m_count[0] >> 3) & 0x3F;
    const DWORD bitsLow = length << 3;
    m_count[0] += bitsLow;
    if (m_count[0] < bitsLow)
        ++m_count[1];
    m_count[1] += length >> 29;

    DWORD offset = 0;
    const DWORD room = 64 - used;
    if (length >= room) {
        std::memcpy(m_block + used, data, room);
        Transform(m_block);
        for (offset = room; offset + 63 < length; offset += 64)
            Transform(data + offset);
        used = 0;
    }
    std::memcpy(m_block + used, data + offset, length - offset);
}

void CHashMD5::Final(BYTE* digest)
{
    BYTE bits[8];
    PutWord(bits, m_count[0]);
    PutWord(bits + 4, m_count[1]);
    const DWORD used = (m_count[0] >> 3) & 0x3F;
    const DWORD padding = used < 56 ? 56 - used : 120 - used;
    static constexpr BYTE kPadding[64] = {0x80};
    Update(kPadding, padding);
    Update(bits, 8);
    if (digest)
        for (int i = 0; i < 4; ++i)
            PutWord(digest + 4 * i, m_state[i]);
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_count, 0, sizeof m_count);
    std::memset(m_block, 0, sizeof m_block);
}

void CHashMD5::Compute(const BYTE* data, DWORD length, BYTE* digest)
{
    Update(data, length);
    Final(digest);
}

std::wstring CHashMD5::ToHex(const BYTE* digest)
{
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    if (!digest)
        return hex;
    hex.reserve(2 * kDigestSize);
    for (int i = 0; i < kDigestSize; ++i) {
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 0x0F]);
    }
    return hex;
}
