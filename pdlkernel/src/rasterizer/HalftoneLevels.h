#pragma once
// Halftone level bitmaps and black generation for the one-bit outputs. A frame's cells become
// series of one-bit bitmaps (bitmap k holds every cell pixel that is on at the k-th chosen grey
// level), so an area of one ink level is filled by repeating one bitmap. Frames of four planes
// draw colour into three planes and derive black after every band, keeping colour under the
// black where the black-removal masks say so.
#include "graphics/RasterProcessor.h"

#include <cstddef>
#include <cstdint>

class RotatorSelector;

namespace qz::raster {

// One level bitmap: rows of `bytesPerRow` bytes, most significant bit first. `level` is the grey
// level at which it was made (-1 for the empty bitmap 0).
struct LevelBitmap {
    uint16_t width { 0 };
    uint16_t height { 0 };
    uint16_t bytesPerRow { 0 };
    int16_t level { -1 };
    uint8_t* data { nullptr };
};
static_assert(sizeof(LevelBitmap) == 16);

// Bytes of `levels` headers and bitmaps of a width x height cell (rows padded to whole bytes).
size_t levelBitmapBytes(uint32_t levels, uint32_t width, uint32_t height);

// The cells of a frame, one per plane (level tables 0 to 3), and whether planes 1 to 3 share
// plane 0's tables. An incomplete set is replaced by the built-in cell for all planes. Output
// type 2 with black generated per band is set up as type 1.
struct FrameCells {
    const HalftoneCell* cells[4] {};
    bool shared { true };
    int32_t outputType { 0 };
};
FrameCells frameCells(const HalftoneSet* set, int32_t outputType, bool blackPerBand);

// Builds the level bitmaps of `planes` cells (all of the first cell's size) at the same chosen
// levels, plane p's headers and bitmaps in buffers[p] of `grant` bytes each. The level count is
// the first cell's, or as many as fit the grant. Returns the number of bitmaps made (0 when the
// grant is below two bitmaps); tables[p] points at plane p's headers.
int32_t buildLevelBitmaps(
    const HalftoneCell* const* cells, int planes, uint8_t* const* buffers, size_t grant, LevelBitmap** tables);

// For each ink value 0..255 the bitmap whose coverage is nearest to it.
void levelIndexTable(const LevelBitmap* table, int32_t count, uint8_t (&index)[256]);

// A one-bit bitmap: rows of (width + 7) / 8 bytes, the most significant bit of a byte the
// leftmost pixel. Its data is its own (freed with it) unless attached. For a width that is not a
// multiple of 8 the rows keep their last partial byte, so every row holds all of its pixels.
struct Bitmap1b {
    uint16_t width { 0 };
    uint16_t height { 0 };
    uint8_t* data { nullptr };

    Bitmap1b() = default;
    // A cleared bitmap of its own; data null when the memory is refused.
    Bitmap1b(uint16_t w, uint16_t h);
    // The same size, with its own copy of the bytes.
    Bitmap1b(const Bitmap1b& other);
    Bitmap1b& operator=(const Bitmap1b& other);
    Bitmap1b(Bitmap1b&& other) noexcept;
    Bitmap1b& operator=(Bitmap1b&& other) noexcept;
    ~Bitmap1b();

    // Takes the caller's memory (rows of (w + 7) / 8 bytes) without allocating; it is not freed.
    void attach(uint16_t w, uint16_t h, uint8_t* memory);
    void setPixel(uint16_t y, uint16_t x);
    // Copies a row's bytes from source into row y.
    void setRow(uint16_t y, const uint8_t* source);
    void clear();
    // A cleared bitmap of its own of the new size in place of the old; false (and empty) when
    // the memory is refused.
    bool resize(uint16_t w, uint16_t h);
    // Turns the bitmap by the quarter turn (0 to 3) with the selector's one-bit rotator; false,
    // with the bitmap unchanged, when no rotator takes it or the memory for it is refused.
    bool rotate(int16_t quarterTurn, RotatorSelector& selector);
    size_t bytesPerRow() const { return (width + 7u) / 8u; }
    size_t bytes() const { return bytesPerRow() * height; }
    bool owned() const { return m_owned; }

    bool pixel(uint16_t row, uint16_t column) const
    {
        return data && row < height && column < width
            && (data[size_t(row) * ((width + 7u) / 8u) + column / 8u] & (0x80u >> (column & 7u))) != 0;
    }

private:
    void release();
    bool m_owned { false };
};
using BlackMask = Bitmap1b;

size_t blackMaskBytes(const HalftoneCell& cell);
// The mask of a cell: its first trunc(width x height x (100 - percentage) / 100) positions on
// (colour is kept under black there). False when `bytes` is too small.
bool buildBlackMask(const HalftoneCell& cell, uint8_t percentage, uint8_t* buffer, size_t bytes, BlackMask& out);

// Black from three colour planes: black = C & M & Y is ORed into plane 3 (assigning it would erase
// the black the band's images already wrote there); colour stays under black only where the
// plane's mask is on (no masks: none stays). Mask rows are taken at (page row mod mask height),
// page row = `firstRow` + the row in the band: a line counter would phase the masks differently
// in each of a page's strip renderers (each keeps its own) and again in a strip's second black
// pass after its image bands. Words of 32 bits when every mask width
// is a multiple of 32, bytes when a multiple of 8, single pixels otherwise.
void generateBlack(uint8_t* const (&planes)[4], int32_t width, int32_t lineBytes, int32_t lines, int64_t firstRow,
    const BlackMask* const (&masks)[3]);
// The inverse of generateBlack on a band drawn again (the next partial frame of a page over the
// kept strip): black goes back into the three colour planes and plane 3 is emptied, so that what
// the band draws now covers or joins the colours as it would have in one frame, and the black is
// made again after it (without it an opaque element of a later frame left the black of the
// frames before under it).
void foldBlackIntoColour(uint8_t* const (&planes)[4], int32_t lineBytes, int32_t lines);

} // namespace qz::raster
