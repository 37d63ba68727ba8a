#pragma once
// Host tests: a page the stand-in host wrote as PBM (P4), its rows as they stand in the file.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pbmpage {

struct Pbm {
    uint32_t width { 0 }, height { 0 };
    std::vector<uint8_t> rows; // (width + 7) / 8 bytes a row, the first pixel in the top bit
    int bit(uint32_t x, uint32_t y) const { return (rows[size_t(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1; }
    bool operator==(const Pbm&) const = default;
};

// A P4 file as netpbm writes it; a file of another kind, or one cut short, fails the test.
inline Pbm readPbm(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    Pbm p;
    in >> magic >> p.width >> p.height;
    in.get();
    p.rows.resize(size_t((p.width + 7) / 8) * p.height);
    in.read(reinterpret_cast<char*>(p.rows.data()), std::streamsize(p.rows.size()));
    EXPECT_EQ(magic, "P4") << path;
    EXPECT_TRUE(in.good()) << path;
    return p;
}

} // namespace pbmpage
