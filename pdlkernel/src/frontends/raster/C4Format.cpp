#include "frontends/raster/C4Format.h"

namespace raster {

namespace {
uint32_t le16(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
} // namespace

bool parseC4Header(const uint8_t* h, C4Header& out)
{
    out = C4Header {};
    if (le32(h) != C4Header::kBytes)
        return false;
    out.lines = le16(h + 4);
    out.bytesPerLine = le16(h + 6);
    out.dataOffset = be32(h + 8);
    out.tiles = h[12];
    out.dataEnd = le32(h + 14);
    out.trailingStart = be32(h + 22);
    out.trailingCount = h[26];
    out.layout = h[36];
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
