#include "frontends/raster/C4Format.h"

namespace raster {

uint32_t readC4Field(const uint8_t* buffer, uint32_t length, uint32_t& position, uint32_t size, int littleEndian)
{
    if ((size != 1 && size != 2 && size != 4) || position > length || length - position < size)
        return 0;
    const uint8_t* b = buffer + position;
    uint32_t v = 0;
    for (uint32_t i = 0; i < size; ++i)
        v |= uint32_t(b[i]) << (8 * (littleEndian == 1 ? i : size - 1 - i));
    position += size;
    return v;
}

bool parseC4Header(const uint8_t* h, C4Header& out)
{
    return parseC4Fields([h](uint32_t& position, uint32_t size,
                             int little) { return readC4Field(h, C4Header::kBytes, position, size, little); },
        out);
}

bool parseC4Fields(const C4FieldReader& field, C4Header& out)
{
    out = C4Header {};
    auto at = [&](uint32_t position, uint32_t size, int little) { return field(position, size, little); };
    if (at(0, 4, 1) != C4Header::kBytes)
        return false;
    out.lines = at(4, 2, 1);
    out.bytesPerLine = at(6, 2, 1);
    out.dataOffset = at(8, 4, 0);
    out.tiles = at(12, 1, 1);
    out.dataEnd = at(14, 4, 1);
    out.trailingStart = at(22, 4, 0);
    out.trailingCount = at(26, 1, 1);
    out.layout = at(36, 1, 1);
    const uint32_t tileBytes = C4Header::kTileSide / 8;
    out.tilesAcross = (out.bytesPerLine + tileBytes - 1) / tileBytes;
    const uint32_t rows = (out.lines + C4Header::kTileSide - 1) / C4Header::kTileSide;
    if (out.layout == 6)
        out.tiles = rows * out.tilesAcross;
    const uint32_t last = rows ? out.lines - C4Header::kTileSide * (rows - 1) : 0;
    out.lastRowLines = (last == 0 || last > C4Header::kTileSide) ? C4Header::kTileSide : last;
    return uint64_t(out.dataOffset) == uint64_t(C4Header::kBytes) + 4 * uint64_t(out.tiles);
}

} // namespace raster
