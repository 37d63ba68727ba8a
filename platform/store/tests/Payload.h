/*
 * Builds and checks byte blocks that follow entirely from a writer number and a sequence number.
 * CheckPayload reads both numbers from the block, has Payload build it again and compares every
 * byte, so no copy of the expected data is needed.
 */
#pragma once
// Self-checking value payloads for the concurrency test: a torn or mixed value fails Check.
#include <cstdint>
#include <cstring>
#include <vector>

namespace plat::test {

inline std::uint32_t Fnv1a(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::uint32_t GetU32(const std::uint8_t* p)
{
    // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// writer, sequence, length, `length` pattern bytes, checksum of all before it.
inline std::vector<std::uint8_t> Payload(std::uint32_t writer, std::uint32_t seq)
{
    // Ranges from 16 to 3015: writer 1 and seq 2 give 16 + 205 = 221.
    std::uint32_t length = 16 + (writer * 131 + seq * 37) % 3000;
    std::vector<std::uint8_t> out;
    PutU32(out, writer);
    PutU32(out, seq);
    PutU32(out, length);
    for (std::uint32_t k = 0; k < length; ++k)
        out.push_back(static_cast<std::uint8_t>(writer * 31 + seq * 7 + k));
    PutU32(out, Fnv1a(out.data(), out.size()));
    return out;
}

inline bool CheckPayload(const std::vector<std::uint8_t>& data, std::uint32_t* writer = nullptr,
    std::uint32_t* seq = nullptr)
{
    if (data.size() < 16)
        return false;
    std::uint32_t w = GetU32(data.data()), s = GetU32(data.data() + 4);
    if (Payload(w, s) != data)
        return false;
    if (writer)
        *writer = w;
    if (seq)
        *seq = s;
    return true;
}

} // namespace plat::test
