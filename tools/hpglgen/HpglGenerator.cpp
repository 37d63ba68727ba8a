// qelhpglgen: writes HP-GL/2 pages, the same bytes on every run.
//
//   qelhpglgen SIZE OUTPUT
//     A page of exactly SIZE bytes: a field of short polylines inside a frame; the bytes left
//     over at the end are filled with line feeds, which HP-GL/2 readers skip.
//   qelhpglgen --cad PRIMITIVES OUTPUT [--kernel]
//     An A0 landscape drawing of PRIMITIVES figures of a few millimetres (polylines, circles,
//     edge rectangles) in pens 1 to 8 of widths 0.13 to 1.0 mm, in commands hp2xx reads too.
//     With --kernel: behind a PJL job header, and with filled rectangles and encoded polylines
//     among the figures.
#include "support/HP2Packed.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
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

bool isNumber(const std::string& text)
{
    return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool write(const char* path, const std::string& page)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    if (!out.flush()) {
        std::cerr << "qelhpglgen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

std::string cadPage(int primitives, bool kernel)
{
    // A0 in plotter units (0.025 mm): x along the sheet's 1189 mm, y across its 841 mm.
    constexpr int kLength = 47560, kWidth = 33640;
    constexpr const char* kWidths[] = { "0.13", "0.18", "0.25", "0.35", "0.5", "0.7", "1.0" };
    Sequence sequence;
    auto any = [&](int lo, int hi) { return lo + static_cast<int>(sequence.Next(static_cast<std::uint32_t>(hi - lo + 1))); };
    std::ostringstream s;
    if (kernel)
        s << "\x1b%-12345X@PJL JOB NAME=\"cad\"\n@PJL ENTER LANGUAGE=HPGL2\n\x1b" "E\x1b%0B";
    s << "IN;SP1;PW0.35;";
    for (int i = 0; i < primitives; ++i) {
        if (i % 500 == 0)
            s << "SP" << any(1, 8) << ";PW" << kWidths[any(0, 6)] << ";";
        const int x = any(2000, kLength - 2000), y = any(2000, kWidth - 2000);
        switch (any(0, kernel ? 6 : 4)) {
        case 0:
        case 1: {
            s << "PU" << x << "," << y << ";PD";
            const int points = any(2, 6);
            for (int k = 0; k < points; ++k)
                s << (k ? "," : "") << x + any(-300, 300) << "," << y + any(-300, 300);
            s << ";";
            break;
        }
        case 2:
            s << "PU" << x << "," << y << ";CI" << any(20, 300) << ";";
            break;
        case 3:
        case 4:
            s << "PU" << x << "," << y << ";EA" << x + any(-400, 400) << "," << y + any(-400, 400) << ";";
            break;
        case 5:
            s << "PU" << x << "," << y << ";RA" << x + any(-100, 100) << "," << y + any(-100, 100) << ";";
            break;
        default: {
            std::string pe = "PE<=" + packed({ x, y });
            const int points = any(2, 8);
            for (int k = 0; k < points; ++k)
                pe += packed({ any(-150, 150), any(-150, 150) });
            s << pe << ";";
            break;
        }
        }
    }
    s << "PU;SP0;PG;";
    if (kernel)
        s << "\x1b%-12345X@PJL EOJ\n";
    return s.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && argc <= 5 && std::string(argv[1]) == "--cad") {
        const bool kernel = argc == 5 && std::string(argv[4]) == "--kernel";
        if (!isNumber(argv[2]) || (argc == 5 && !kernel) || std::stoull(argv[2]) > 10000000) {
            std::cerr << "usage: qelhpglgen --cad PRIMITIVES OUTPUT [--kernel]\n";
            return 1;
        }
        return write(argv[3], cadPage(static_cast<int>(std::stoull(argv[2])), kernel)) ? 0 : 1;
    }
    if (argc != 3) {
        std::cerr << "usage: qelhpglgen SIZE OUTPUT | qelhpglgen --cad PRIMITIVES OUTPUT [--kernel]\n";
        return 1;
    }
    const std::string sizeText = argv[1];
    if (!isNumber(sizeText)) {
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
    return write(argv[2], page) ? 0 : 1;
}
