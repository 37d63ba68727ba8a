/*
 * Decodes raster-operation bytes into codes and builds the tables and tiles that drawing reads.
 * The pen tables start from the discs of StrokeOps: one is built once and shared, and stretched
 * copies go into the caller's table. The other functions keep no state and answer through return
 * values or output arguments.
 */
#include "rasterizer/RasterOps.h"

#include "rasterizer/StrokeOps.h"

#include "graphics/AffinMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qz::raster {

uint8_t firstRopCode(uint8_t byte) { return uint8_t(((byte >> 4) & 3) << 2 | (byte & 3)); }

// The high bit pair of each nibble: 0xE4 gives 13 here, where firstRopCode gives 8.
uint8_t secondRopCode(uint8_t byte) { return uint8_t(((byte >> 6) & 3) << 2 | ((byte >> 2) & 3)); }

RasterOp ropFromCode(uint8_t code) { return RasterOp { code, uint8_t(code == 8 ? 0 : (code == 12 ? 2 : 4)) }; }

void rasterOperationCode(uint8_t ropByte, uint8_t kindIn, int elementType, uint8_t& kind, uint8_t& code)
{
    kind = kindIn;
    // Image elements return early, so kind 3 does not force code 15 on them.
    if (elementType == 5 || elementType == 8) {
        code = (kind == 1 || kind == 2) ? 12 : uint8_t(ropByte & 15);
        return;
    }
    code = firstRopCode(ropByte);
    // A code with either bit pair equal to 1 is replaced by 8 for kinds 6 and 7, and the kind
    // follows it.
    if ((kind == 6 || kind == 7) && elementType != 2 && elementType != 3 && ((code & 3) == 1 || ((code >> 2) & 3) == 1)) {
        code = 8;
        kind = 0;
    }
    if (kind == 3)
        code = 15;
}

const PenTable& builtInPenTable()
{
    // The pen discs, with the widest pen's flanks and its middle ten spans as the pen needs them.
    static const PenTable table = [] {
        PenTable t {};
        for (int d = 0; d <= 64; ++d)
            std::memcpy(t[size_t(d)].data(), discRow(d), 64);
        constexpr uint8_t kFlank[8] = { 10, 18, 24, 28, 32, 36, 38, 40 };
        auto& row = t[64];
        for (int k = 0; k < 8; ++k)
            row[size_t(k)] = row[size_t(63 - k)] = kFlank[k];
        // Each span is at least its outer neighbour and at most 62, so the outline never narrows
        // towards the middle.
        for (int k = 8; k < 32; ++k) {
            row[size_t(k)] = std::clamp<uint8_t>(row[size_t(k)], row[size_t(k - 1)], 62);
            row[size_t(63 - k)] = row[size_t(k)];
        }
        // Must follow the clamping loop, which would cut these spans back to 62.
        for (int k = 27; k <= 36; ++k)
            row[size_t(k)] = 64;
        return t;
    }();
    return table;
}

void stretchPenTable(float aspect, PenTable& out)
{
    const PenTable& base = builtInPenTable();
    if (aspect == 1.0f) {
        out = base;
        return;
    }
    for (int d = 0; d <= 64; ++d) {
        const uint8_t r = uint8_t(int64_t(std::trunc(double(float(d) * aspect) + 0.5)));
        for (int j = 0; j < 64; ++j) {
            const uint8_t a = uint8_t(int64_t(std::trunc(double(float(base[size_t(d)][size_t(j)]) * aspect) + 0.5)));
            if (a == 0) {
                out[size_t(d)][size_t(j)] = 0;
                continue;
            }
            // Gives the span the parity of the stretched diameter, so both can share a centre. At
            // aspect 1.5, d = 5 gives r = 8, and a span of 3 rounds to 5 and becomes 4.
            const uint8_t v = uint8_t(a - ((a ^ r) & 1));
            // A span of 1 lowered to 0 is put back to 1, so no inked row vanishes.
            out[size_t(d)][size_t(j)] = v ? v : 1;
        }
    }
}

bool expandPatternTile(const uint8_t* pattern, uint16_t width, uint16_t height, uint8_t* destination,
    size_t capacity, PatternTile& tile)
{
    tile = PatternTile {};
    if (width == 0 || width % 8 != 0 || !pattern)
        return false;
    if (width % 32 == 0) {
        // The tile borrows the caller's pattern and keeps its full height, without the 64-row
        // limit.
        tile = PatternTile { height, width, uint16_t(width / 8), pattern };
        return true;
    }
    // gcd by subtraction.
    uint32_t a = width, b = 32;
    // Ends only because width 0 was refused above.
    while (a != b)
        (a > b ? a : b) -= (a > b ? b : a);
    // Width 24 has gcd 8 with 32, giving 96 pixels: 12 bytes holding four copies.
    const uint32_t wide = width / a * 32;
    const size_t rowBytes = wide / 8;
    const uint16_t rows = uint16_t(std::min<size_t>({ height, 64, destination ? capacity / rowBytes : 0 }));
    for (uint16_t y = 0; y < rows; ++y)
        for (uint32_t k = 0; k < wide / width; ++k)
            std::memcpy(destination + y * rowBytes + k * (width / 8), pattern + size_t(y) * (width / 8), width / 8);
    tile = PatternTile { rows, uint16_t(wide), uint16_t(rowBytes), destination };
    return true;
}

uint16_t imageQuarterTurn(const ImageTurnCodes& codes)
{
    AffinMatrix m;
    if (codes.attributeMirror)
        m.mirror(codes.attributeMirror);
    if (codes.attributeTurn)
        m.rotateQuarterTurn(codes.attributeTurn);
    // Applied after the attribute codes, since mirrors and turns do not commute.
    m.mirror(codes.headerMirror);
    m.rotateQuarterTurn(codes.headerTurn);
    QuarterTurnCode turn = 0;
    MirrorCode mirror = 0;
    m.orientation(turn, mirror);
    if (mirror == 0x003F)
        return uint16_t((turn + 1) % 4);
    // Adding 3 modulo 4 is one turn back without going negative: 0 becomes 3.
    if (mirror == 0xFC00)
        return uint16_t((turn + 3) % 4);
    return turn;
}

} // namespace qz::raster
