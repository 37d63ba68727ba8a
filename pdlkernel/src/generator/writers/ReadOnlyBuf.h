#pragma once
// The caller's bytes as a read-only stream buffer: the codecs read the lines they compress from
// an istream over it.
#include <cstddef>
#include <cstdint>
#include <streambuf>

struct ReadOnlyBuf : std::streambuf {
    ReadOnlyBuf(const uint8_t* data, size_t size)
    {
        char* p = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(p, p, p + size);
    }
};
