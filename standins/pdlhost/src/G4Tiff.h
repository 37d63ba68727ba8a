#pragma once
// One-bit pages written as CCITT group 4 TIFF, line block by line block, so a page is never held
// whole: each page is one strip; its directory follows its data and the previous page's directory
// is pointed at it, so one file holds any number of pages.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace qz {
class Compressor;
}

namespace pdlhost {

class G4Tiff {
public:
    G4Tiff();
    ~G4Tiff();
    G4Tiff(const G4Tiff&) = delete;
    G4Tiff& operator=(const G4Tiff&) = delete;

    bool open(const std::string& path);
    bool isOpen() const { return m_file != nullptr; }
    // Lines are width pixels, bit 1 = black, most significant bit leftmost.
    bool beginPage(int32_t width, int32_t lines, int32_t resolution);
    bool addLines(const uint8_t* data, int32_t count, int32_t lineBytes);
    bool endPage();
    bool close();
    // Bytes of coded data of the last page.
    uint64_t codedBytes() const { return m_stripBytes; }

private:
    bool put(const void* data, size_t size);

    std::FILE* m_file { nullptr };
    std::unique_ptr<qz::Compressor> m_coder;
    bool m_ok { true };
    uint64_t m_nextLink { 4 }; // where the offset of the next directory goes
    uint64_t m_stripStart { 0 };
    uint64_t m_stripBytes { 0 };
    int32_t m_width { 0 }, m_lines { 0 }, m_linesDone { 0 }, m_resolution { 0 };
};

} // namespace pdlhost
