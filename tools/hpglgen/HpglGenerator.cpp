// qelhpglgen: writes an HP-GL/2 page of exactly the size asked for, the same bytes on every run.
// The page is a field of short polylines inside a frame; the
// bytes left over at the end are filled with line feeds, which HP-GL/2 readers skip.
//
//   qelhpglgen SIZE OUTPUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// A small linear congruential generator: fixed numbers, whatever the standard library.
class Sequence {
public:
    std::uint32_t Next(std::uint32_t bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((m_state >> 33) % bound);
    }

private:
    std::uint64_t m_state { 0x51a2b3c4d5e6f708ULL };
};

constexpr const char* kHeader = "IN;SP1;PU0,0;PD40000,0,40000,28000,0,28000,0,0;PU;";
constexpr const char* kTrailer = "PU;SP0;";
constexpr std::size_t kMinimum = 64;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: qelhpglgen SIZE OUTPUT\n";
        return 1;
    }
    const std::string sizeText = argv[1];
    if (sizeText.empty() || sizeText.size() > 10 || sizeText.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "qelhpglgen: SIZE is a number of bytes\n";
        return 1;
    }
    const std::size_t size = std::stoull(sizeText);
    if (size < kMinimum) {
        std::cerr << "qelhpglgen: at least " << kMinimum << " bytes\n";
        return 1;
    }
    std::string page = kHeader;
    const std::string trailer = kTrailer;
    Sequence sequence;
    // Each stroke: move to a point, then a short walk of a few segments around it, so the page
    // reads as a drawing of small marks rather than lines across the sheet.
    for (;;) {
        std::int64_t x = 500 + sequence.Next(39000);
        std::int64_t y = 500 + sequence.Next(27000);
        std::string stroke = "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
        const int points = 2 + static_cast<int>(sequence.Next(6));
        for (int i = 0; i < points; ++i) {
            x = std::clamp<std::int64_t>(x + static_cast<std::int64_t>(sequence.Next(1201)) - 600, 0, 40000);
            y = std::clamp<std::int64_t>(y + static_cast<std::int64_t>(sequence.Next(1201)) - 600, 0, 28000);
            if (i)
                stroke += ",";
            stroke += std::to_string(x) + "," + std::to_string(y);
        }
        stroke += ";";
        if (page.size() + stroke.size() + trailer.size() > size)
            break;
        page += stroke;
    }
    page += trailer;
    page.append(size - page.size(), '\n');
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    if (!out.flush()) {
        std::cerr << "qelhpglgen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
