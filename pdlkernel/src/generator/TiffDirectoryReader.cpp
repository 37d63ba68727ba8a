/*
 * Loads one TIFF directory into a fixed table indexed by tag, then answers lookups and a
 * suitability test from that table alone. readDirectory must run first; getTag and
 * validateDirectory never touch the stream. A zero slot stands for an absent tag, so a stored zero
 * cannot be told from a missing entry.
 */
#include "generator/TiffDirectoryReader.h"

#include <cstring>
#include <istream>
#include <vector>

namespace qz {

namespace {

uint32_t read16(const uint8_t* p, int byteOrder)
{
    return byteOrder ? (uint32_t(p[0]) << 8) | p[1] : p[0] | (uint32_t(p[1]) << 8);
}

uint32_t read32(const uint8_t* p, int byteOrder)
{
    return byteOrder ? (read16(p, 1) << 16) | read16(p + 2, 1) : read16(p, 0) | (read16(p + 2, 0) << 16);
}

uint32_t bandEncoding(const char* text)
{
    if (std::strncmp(text, "B&W", 3) == 0)
        return 1;
    if (std::strncmp(text, "CMY3", 4) == 0)
        return 3;
    if (std::strncmp(text, "CMYK4", 5) == 0)
        return 4;
    return 0;
}

} // namespace

int TiffDirectoryReader::readDirectory(TagTable& table, std::istream& in, int byteOrder, Pieces* pieces)
{
    table.fill(0);
    uint8_t countBytes[2];
    if (!in.read(reinterpret_cast<char*>(countBytes), 2))
        return 0;
    // The cap bounds the buffer to 12000 bytes whatever the count field says.
    const uint32_t count = std::min<uint32_t>(read16(countBytes, byteOrder), 1000);
    std::vector<uint8_t> entries(size_t(count) * 12);
    in.read(reinterpret_cast<char*>(entries.data()), static_cast<std::streamsize>(entries.size()));
    int result = in.gcount() == static_cast<std::streamsize>(entries.size()) ? 1 : 0;
    // A short read still yields its whole entries: 30 bytes give two, while the result stays 0.
    // The stream state is then cleared so that the seeks below can work.
    const size_t complete = static_cast<size_t>(in.gcount()) / 12;
    in.clear();
    for (size_t i = 0; i < complete; ++i) {
        const uint8_t* e = entries.data() + 12 * i;
        const uint32_t tag = read16(e, byteOrder);
        const uint32_t type = read16(e + 2, byteOrder);
        const uint32_t n = read32(e + 4, byteOrder);
        const uint8_t* field = e + 8;
        if (tag < kFirstTag || tag > kLastTag)
            continue;
        // Tag 256 lands in slot 2; a repeated tag overwrites the earlier value.
        uint32_t& slot = table[tag - kFirstTag];
        if (pieces && (tag == 273 || tag == 324) && (type == 3 || type == 4)) {
            PieceOffsets& p = tag == 273 ? pieces->strips : pieces->tiles;
            p.count = n;
            p.arrayOffset = n > 1 && type == 4 ? read32(field, byteOrder) : 0;
        }
        if (n == 1 && (type == 1 || type == 3 || type == 4)) {
            // A value shorter than four bytes sits at the front of the field in either byte order,
            // so a SHORT is read from its first two bytes.
            slot = type == 1 ? field[0] : type == 3 ? read16(field, byteOrder) : read32(field, byteOrder);
        } else if (type == 4 && n > 1 && (tag == 273 || tag == 324)) {
            uint8_t first[4];
            in.seekg(read32(field, byteOrder));
            if (!in || !in.read(reinterpret_cast<char*>(first), 4)) {
                in.clear();
                return 0;
            }
            slot = read32(first, byteOrder);
        } else if (type == 2 && tag == 272) {
            // Six zeroed bytes keep the text terminated after five characters, the longest prefix
            // bandEncoding compares.
            char text[6] = {};
            if (n <= 4) {
                std::memcpy(text, field, 4);
            } else {
                in.seekg(read32(field, byteOrder));
                if (!in || !in.read(text, 5)) {
                    in.clear();
                    return 0;
                }
            }
            slot = bandEncoding(text);
        }
    }
    return result;
}

int TiffDirectoryReader::getTag(const TagTable& table, uint32_t tag, uint32_t& value)
{
    if (tag < kFirstTag || tag > kLastTag || table[tag - kFirstTag] == 0)
        return 0;
    value = table[tag - kFirstTag];
    return 1;
}

int TiffDirectoryReader::validateDirectory(const TagTable& table)
{
    auto slot = [&table](uint32_t tag) { return table[tag - kFirstTag]; };
    if (slot(256) == 0 || slot(277) != 1)
        return 0;
    const uint32_t bits = slot(258), encoding = slot(272);
    if (!((bits == 1 && encoding == 1) || (bits == 4 && (encoding == 3 || encoding == 4))))
        return 0;
    // A nonzero tag 278 settles the layout as strips; otherwise both tile sides must be present
    // and multiples of 8.
    if (slot(278))
        return 1;
    const uint32_t tw = slot(322), tl = slot(323);
    return tw && tl && tw % 8 == 0 && tl % 8 == 0;
}

} // namespace qz
