#include "rasterizer/HalftoneLevels.h"

#include "image/RasterRotator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace qz::raster {

namespace {

size_t bitmapBytes(uint32_t width, uint32_t height) { return size_t(height) * ((size_t(width) + 7) / 8); }

bool usable(const HalftoneCell* c) { return c && c->levels != 0 && c->width != 0 && c->height != 0 && c->positions; }

void setPixel(uint8_t* data, uint16_t bytesPerRow, uint16_t row, uint16_t column)
{
    data[size_t(row) * bytesPerRow + column / 8] |= uint8_t(0x80u >> (column & 7));
}

} // namespace

size_t levelBitmapBytes(uint32_t levels, uint32_t width, uint32_t height)
{
    return size_t(levels) * (bitmapBytes(width, height) + sizeof(LevelBitmap));
}

FrameCells frameCells(const HalftoneSet* set, int32_t outputType, bool blackPerBand)
{
    FrameCells f;
    f.outputType = outputType == 2 && blackPerBand ? 1 : outputType;
    bool complete = set && usable(set->cells[0]);
    if (complete && outputType != 0)
        complete = usable(set->cells[7]) && usable(set->cells[1]);
    if (complete && set->sharedCells == 0 && outputType != 0)
        for (int i = 2; i <= 6; ++i)
            complete = complete && usable(set->cells[i]);
    if (!complete) {
        const HalftoneCell* builtIn = &RasterProcessor::builtInCell();
        f.cells[0] = f.cells[1] = f.cells[2] = f.cells[3] = builtIn;
        f.shared = true;
        return f;
    }
    f.shared = set->sharedCells != 0 || f.outputType == 0;
    static constexpr int kCells[3][4] = { { 0, 0, 0, 0 }, { 1, 1, 2, 3 }, { 7, 4, 5, 6 } };
    const int* pick = kCells[std::clamp(f.outputType, 0, 2)];
    f.cells[0] = set->cells[pick[0]];
    for (int p = 1; p < 4; ++p)
        f.cells[p] = f.shared ? f.cells[0] : set->cells[pick[p]];
    // Every plane is sized from the primary cell: a cell of another size is not used.
    for (int p = 1; p < 4; ++p)
        if (f.cells[p]->width != f.cells[0]->width || f.cells[p]->height != f.cells[0]->height)
            f.cells[p] = f.cells[0];
    return f;
}

int32_t buildLevelBitmaps(const HalftoneCell* const* cells, int planes, uint8_t* const* buffers, size_t grant,
    LevelBitmap** tables)
{
    if (planes < 1 || planes > 4 || !usable(cells[0]))
        return 0;
    const HalftoneCell& primary = *cells[0];
    const uint16_t w = primary.width, h = primary.height, bytesPerRow = uint16_t((w + 7) / 8);
    const size_t n = bitmapBytes(w, h);
    const size_t perLevel = n + sizeof(LevelBitmap);
    const size_t fit = grant / perLevel;
    const int32_t levelCount = int32_t(std::min<size_t>(primary.levels, fit));
    if (levelCount < 2)
        return 0;
    const size_t cellPixels = size_t(w) * h;
    uint32_t pending[4] {};
    size_t nextPosition[4] {};
    for (int p = 0; p < planes; ++p) {
        tables[p] = reinterpret_cast<LevelBitmap*>(buffers[p]);
        uint8_t* data = buffers[p] + size_t(levelCount) * sizeof(LevelBitmap);
        std::memset(data, 0, n);
        tables[p][0] = LevelBitmap { w, h, bytesPerRow, -1, data };
    }
    int32_t made = 1;
    const int16_t d = int16_t(2 * levelCount - 2);
    int16_t e = int16_t(d - 255);
    bool armed = true;
    for (int level = 0; level <= 254; ++level) {
        for (int p = 0; p < planes; ++p)
            pending[p] += cells[p]->counts[level];
        if (e < 0) {
            e = int16_t(e + d);
        } else {
            e = int16_t(e + d - 510);
            armed = false;
        }
        if (e < int16_t(d - 255) || armed || made >= levelCount)
            continue;
        armed = true;
        for (int p = 0; p < planes; ++p) {
            const LevelBitmap& previous = tables[p][made - 1];
            uint8_t* data = previous.data + n;
            std::memcpy(data, previous.data, n);
            tables[p][made] = LevelBitmap { w, h, bytesPerRow, int16_t(level), data };
            const HalftoneCell& cell = *cells[p];
            for (; pending[p] > 0 && nextPosition[p] < cellPixels; --pending[p], ++nextPosition[p]) {
                const HalftonePosition& at = cell.positions[nextPosition[p]];
                if (at.row < h && at.column < w)
                    setPixel(data, bytesPerRow, at.row, at.column);
            }
            pending[p] = 0;
        }
        ++made;
    }
    return made;
}

void levelIndexTable(const LevelBitmap* table, int32_t count, uint8_t (&index)[256])
{
    int32_t k = 0;
    for (int v = 0; v < 256; ++v) {
        // Bitmap k made at level L covers the ink of value L + 1.
        while (k + 1 < count && std::abs(table[k + 1].level + 1 - v) < std::abs(table[k].level + 1 - v))
            ++k;
        index[v] = uint8_t(std::min(k, 255));
    }
}

size_t blackMaskBytes(const HalftoneCell& cell) { return bitmapBytes(cell.width, cell.height) + 16; }

bool buildBlackMask(const HalftoneCell& cell, uint8_t percentage, uint8_t* buffer, size_t bytes, BlackMask& out)
{
    out = BlackMask {};
    if (!usable(&cell) || bytes < blackMaskBytes(cell) || percentage > 100)
        return false;
    const uint16_t bytesPerRow = uint16_t((cell.width + 7) / 8);
    uint8_t* data = buffer + 16;
    std::memset(data, 0, bitmapBytes(cell.width, cell.height));
    const float keep = float(100 - percentage) / 100.0f;
    const int64_t pixels = int64_t(cell.width) * cell.height;
    const int64_t on = std::min<int64_t>(int64_t(float(pixels) * keep), pixels);
    for (int64_t i = 0; i < on; ++i) {
        const HalftonePosition& at = cell.positions[i];
        if (at.row < cell.height && at.column < cell.width)
            setPixel(data, bytesPerRow, at.row, at.column);
    }
    out.attach(cell.width, cell.height, data);
    return true;
}

namespace {

template <class Unit> Unit load(const uint8_t* p)
{
    Unit u;
    std::memcpy(&u, p, sizeof u);
    return u;
}
template <class Unit> void store(uint8_t* p, Unit u) { std::memcpy(p, &u, sizeof u); }

// Whole units: `units` per line, mask rows of (mask width / bits) units.
template <class Unit>
void blackUnits(uint8_t* const (&planes)[4], int32_t units, int32_t lineBytes, int32_t lines, int64_t firstRow,
    const BlackMask* const (&masks)[3])
{
    constexpr int kBits = int(sizeof(Unit)) * 8;
    for (int32_t j = 0; j < lines; ++j) {
        const size_t line = size_t(j) * size_t(lineBytes);
        const uint8_t* maskRows[3] {};
        int32_t maskUnits[3] {};
        for (int m = 0; m < 3; ++m)
            if (masks[m]) {
                const int64_t row = (firstRow + j) % masks[m]->height;
                maskRows[m] = masks[m]->data + size_t(row) * ((masks[m]->width + 7) / 8);
                maskUnits[m] = masks[m]->width / kBits;
            }
        for (int32_t k = 0; k < units; ++k) {
            const size_t at = line + size_t(k) * sizeof(Unit);
            const Unit c = load<Unit>(planes[0] + at), m = load<Unit>(planes[1] + at), y = load<Unit>(planes[2] + at);
            const Unit black = Unit(c & m & y);
            if (!black)
                continue;
            store<Unit>(planes[3] + at, Unit(load<Unit>(planes[3] + at) | black));
            Unit keep[3] {};
            for (int p = 0; p < 3; ++p)
                if (maskRows[p])
                    keep[p] = load<Unit>(maskRows[p] + size_t(k % maskUnits[p]) * sizeof(Unit));
            store<Unit>(planes[0] + at, Unit(c & (keep[0] | Unit(~black))));
            store<Unit>(planes[1] + at, Unit(m & (keep[1] | Unit(~black))));
            store<Unit>(planes[2] + at, Unit(y & (keep[2] | Unit(~black))));
        }
    }
}

} // namespace

void foldBlackIntoColour(uint8_t* const (&planes)[4], int32_t lineBytes, int32_t lines)
{
    if (lineBytes <= 0 || lines <= 0)
        return;
    const size_t bytes = size_t(lineBytes) * size_t(lines);
    uint8_t* const k = planes[3];
    for (size_t b = 0; b < bytes; ++b) {
        if (const uint8_t black = k[b]) {
            planes[0][b] |= black, planes[1][b] |= black, planes[2][b] |= black;
            k[b] = 0;
        }
    }
}

void generateBlack(uint8_t* const (&planes)[4], int32_t width, int32_t lineBytes, int32_t lines, int64_t firstRow,
    const BlackMask* const (&masks)[3])
{
    if (width <= 0 || lines <= 0 || firstRow < 0)
        return;
    const bool masked = masks[0] && masks[1] && masks[2];
    const BlackMask* const none[3] {};
    const BlackMask* const (&use)[3] = masked ? masks : none;
    bool words = true, bytes = true;
    for (const BlackMask* m : use)
        if (m) {
            words = words && m->width % 32 == 0;
            bytes = bytes && m->width % 8 == 0;
        }
    const int32_t wordUnits = (width + 31) / 32, byteUnits = (width + 7) / 8;
    if (words && int64_t(wordUnits) * 4 <= lineBytes) {
        blackUnits<uint32_t>(planes, wordUnits, lineBytes, lines, firstRow, use);
        return;
    }
    if (bytes && byteUnits <= lineBytes) {
        blackUnits<uint8_t>(planes, byteUnits, lineBytes, lines, firstRow, use);
        return;
    }
    // Masks whose width is not a whole number of bytes: pixel by pixel.
    for (int32_t j = 0; j < lines; ++j) {
        const size_t line = size_t(j) * size_t(lineBytes);
        for (int32_t x = 0; x < width && x / 8 < lineBytes; ++x) {
            const size_t at = line + size_t(x / 8);
            const uint8_t bit = uint8_t(0x80u >> (x & 7));
            if (!(planes[0][at] & planes[1][at] & planes[2][at] & bit))
                continue;
            planes[3][at] |= bit;
            for (int p = 0; p < 3; ++p) {
                const BlackMask* m = use[p];
                bool keep = false;
                if (m) {
                    const int64_t row = (firstRow + j) % m->height;
                    const int32_t col = x % m->width;
                    keep = m->data[size_t(row) * ((m->width + 7) / 8) + size_t(col / 8)] & (0x80u >> (col & 7));
                }
                if (!keep)
                    planes[p][at] &= uint8_t(~bit);
            }
        }
    }
}

} // namespace qz::raster

namespace qz::raster {

Bitmap1b::Bitmap1b(uint16_t w, uint16_t h) { resize(w, h); }

Bitmap1b::Bitmap1b(const Bitmap1b& other) { *this = other; }

Bitmap1b& Bitmap1b::operator=(const Bitmap1b& other)
{
    if (this == &other)
        return *this;
    if (resize(other.width, other.height) && other.data)
        std::memcpy(data, other.data, bytes());
    return *this;
}

Bitmap1b::Bitmap1b(Bitmap1b&& other) noexcept { *this = std::move(other); }

Bitmap1b& Bitmap1b::operator=(Bitmap1b&& other) noexcept
{
    if (this == &other)
        return *this;
    release();
    width = other.width, height = other.height, data = other.data, m_owned = other.m_owned;
    other.width = other.height = 0, other.data = nullptr, other.m_owned = false;
    return *this;
}

Bitmap1b::~Bitmap1b() { release(); }

void Bitmap1b::release()
{
    if (m_owned)
        delete[] data;
    data = nullptr;
    m_owned = false;
}

void Bitmap1b::attach(uint16_t w, uint16_t h, uint8_t* memory)
{
    release();
    width = w, height = h, data = memory;
}

void Bitmap1b::setPixel(uint16_t y, uint16_t x)
{
    if (data && y < height && x < width)
        data[size_t(y) * bytesPerRow() + x / 8u] |= uint8_t(0x80u >> (x & 7u));
}

void Bitmap1b::setRow(uint16_t y, const uint8_t* source)
{
    if (data && source && y < height)
        std::memcpy(data + size_t(y) * bytesPerRow(), source, bytesPerRow());
}

void Bitmap1b::clear()
{
    if (data)
        std::memset(data, 0, bytes());
}

bool Bitmap1b::resize(uint16_t w, uint16_t h)
{
    release();
    width = w, height = h;
    data = new (std::nothrow) uint8_t[std::max<size_t>(bytes(), 1)]();
    m_owned = data != nullptr;
    if (!data)
        width = height = 0;
    return data != nullptr;
}

bool Bitmap1b::rotate(int16_t quarterTurn, RotatorSelector& selector)
{
    if (!data || width == 0 || height == 0)
        return false;
    // Room for the turned bitmap first: without it the bitmap stays as it is.
    {
        std::unique_ptr<uint8_t[]> probe(new (std::nothrow) uint8_t[bytes()]);
        if (!probe)
            return false;
    }
    BitmapRecord record;
    record.pixelsPerLine = width, record.lines = height, record.bytesPerLine = int32_t(bytesPerRow());
    record.data = data;
    const int32_t size = selector.configure(quarterTurn, 2, record);
    if (size <= 0)
        return false;
    auto* turned = new (std::nothrow) uint8_t[size_t(size)]();
    if (!turned)
        return false;
    // The rotator hands the former data back; it goes with the bitmap's own (attached memory
    // stays the caller's).
    selector.rotate(record, turned);
    if (record.data != turned || record.pixelsPerLine <= 0 || record.lines <= 0 || record.pixelsPerLine > 0xFFFF
        || record.lines > 0xFFFF || record.bytesPerLine != int32_t((record.pixelsPerLine + 7) / 8)) {
        delete[] turned;
        return false;
    }
    release();
    width = uint16_t(record.pixelsPerLine), height = uint16_t(record.lines), data = turned, m_owned = true;
    return true;
}

} // namespace qz::raster
