#pragma once
// One-bit pages written as CCITT group 4 TIFF, line block by line block, so a page is never held
// whole: each page is one strip; its directory follows its data and the previous page's directory
// is pointed at it, so one file holds any number of pages.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qz {
class Compressor;
}

namespace pdlhost {

// The group 4 codes of a run of lines coded against the line above the run (white above the
// page), so the strips of a page can be coded at once on several threads: whole bytes, then the
// bits of a partial last byte.
struct G4Lines {
    std::vector<uint8_t> bytes;
    uint32_t bits { 0 }, bitCount { 0 }; // bitCount (below 8) bits, right-aligned
    int32_t lines { 0 };
};
// Codes count lines (lineBytes apart, width pixels) below `above` (null: the first lines of the
// page); false when the coder fails.
bool codeG4Lines(
    const uint8_t* above, const uint8_t* data, int32_t count, int32_t lineBytes, int32_t width, G4Lines& out);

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
    // The next lines as codeG4Lines coded them, below the lines added before (all of a page's
    // lines come one way); `last` is their last line (lineBytes long), for lines the page did
    // not receive.
    bool addCoded(const G4Lines& coded, const uint8_t* last, int32_t lineBytes);
    bool endPage();
    bool close();
    // Bytes of coded data of the last page.
    uint64_t codedBytes() const { return m_stripBytes; }

private:
    bool put(const void* data, size_t size);
    // Bits after the coded lines, the partial byte kept.
    bool putBits(uint32_t bits, uint32_t count);

    std::FILE* m_file { nullptr };
    static constexpr size_t kBufferBytes = size_t(1) << 18;
    std::unique_ptr<char[]> m_buffer; // the file's stdio buffer
    std::unique_ptr<qz::Compressor> m_coder;
    bool m_ok { true };
    uint64_t m_nextLink { 4 }; // where the offset of the next directory goes
    uint64_t m_stripStart { 0 };
    uint64_t m_stripBytes { 0 };
    int32_t m_width { 0 }, m_lines { 0 }, m_linesDone { 0 }, m_resolution { 0 };
    // Lines added as codes: the bits of the partial byte after them, and their last line.
    bool m_coded { false };
    uint32_t m_carry { 0 }, m_carryCount { 0 };
    std::vector<uint8_t> m_lastLine;
    std::vector<uint8_t> m_shifted;
};

} // namespace pdlhost
