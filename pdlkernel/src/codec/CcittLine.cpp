#include "CcittLine.h"

#include <cstddef>

namespace qz::ccitt {

namespace {

// Position of the first pixel at or after pos whose colour differs from colour (width if none).
uint32_t nextChange(const uint8_t* line, uint32_t width, uint32_t pos, bool black)
{
    const uint8_t skip = black ? 0xFF : 0x00;
    while (pos < width) {
        const uint32_t bit = pos & 7;
        uint8_t byte = line[pos >> 3];
        if (bit == 0 && byte == skip) {
            pos += 8;
            continue;
        }
        // Pixels from bit on, turned so that a change shows as a one bit.
        uint8_t diff = static_cast<uint8_t>((black ? static_cast<uint8_t>(~byte) : byte) << bit);
        if (diff) {
            const uint32_t found = pos + static_cast<uint32_t>(__builtin_clz(static_cast<unsigned>(diff)) - 24);
            return found < width ? found : width;
        }
        pos += 8 - bit;
    }
    return width;
}

} // namespace

void lineChanges(const uint8_t* line, uint32_t width, std::vector<uint32_t>& changes)
{
    changes.clear();
    uint32_t pos = 0;
    bool black = false;
    while (true) {
        pos = nextChange(line, width, pos, black);
        if (pos >= width)
            break;
        changes.push_back(pos);
        black = !black;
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
