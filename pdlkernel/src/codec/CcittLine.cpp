#include "CcittLine.h"

#include "RunList.h"

#include <cstddef>

namespace qz::ccitt {

void lineChanges(const uint8_t* line, uint32_t width, std::vector<uint32_t>& changes)
{
    changes.clear();
    RunScanner scanner;
    scanner.start(line, width);
    uint32_t pos = scanner.firstWhiteRun();
    while (pos < width) {
        changes.push_back(pos);
        const uint32_t run = scanner.nextRun();
        if (run == 0)
            break;
        pos += run;
    }
    changes.push_back(width);
    changes.push_back(width);
}

void paintChanges(const std::vector<uint32_t>& changes, uint32_t width, uint8_t* line)
{
    uint32_t pos = 0;
    bool black = false;
    size_t i = 0;
    while (pos < width) {
        uint32_t end = i < changes.size() ? changes[i++] : width;
        if (end > width)
            end = width;
        if (end < pos)
            end = pos;
        for (uint32_t p = pos; p < end;) {
            const uint32_t bit = p & 7;
            if (bit == 0 && end - p >= 8) {
                line[p >> 3] = black ? 0xFF : 0x00;
                p += 8;
                continue;
            }
            const uint8_t mask = static_cast<uint8_t>(0x80u >> bit);
            if (black)
                line[p >> 3] |= mask;
            else
                line[p >> 3] &= static_cast<uint8_t>(~mask);
            ++p;
        }
        pos = end;
        black = !black;
    }
}

} // namespace qz::ccitt
