#pragma once
// The host's strip planes as the rasterizer paints them: one span or rectangle at a time, in the
// current ink, columns clipped to the strip width and rows to the strip.
#include "image/QZ_C_Merger.h"
#include "rasterizer/ElementAttributes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz::raster {

class StripTarget {
public:
    StripTarget() = default;
    // A target owns its merger, attached to its own planes: not shared by copies. A target
    // moved from is attached again before it paints.
    StripTarget(const StripTarget&) = delete;
    StripTarget& operator=(const StripTarget&) = delete;
    StripTarget(StripTarget&&) = default;
    StripTarget& operator=(StripTarget&&) = default;

    // Colour modes: 0 one 1-bit plane, 1 three 1-bit planes (C, M, Y), 2 four (C, M, Y, K),
    // 3 one 8-bit grey plane (0 is black), 4 one 24-bit RGB plane.
    struct Geometry {
        int32_t colourMode { 0 };
        int32_t width { 0 };
        int32_t lineBytes { 0 };
        int32_t firstRow { 0 };
        int32_t rows { 0 };
        uint8_t* planes[4] {};
        // Mode 1 only: three planes whose black is made from them after the band (the output's
        // fourth plane is not the strip's). Ink of plane 3 (a pattern's black tile, bit 3 of a
        // plane mask) is then inked on all three.
        bool blackFromColour { false };
    };

    // False when the geometry cannot be painted (missing plane, line too short for the width).
    bool attach(const Geometry& g);
    const Geometry& geometry() const { return m_g; }
    int64_t lastRow() const { return int64_t(m_g.firstRow) + m_g.rows - 1; }

    // Ink: bit p of `planeMask` inks 1-bit plane p; `grey` (0 black) and `rgb` for modes 3 and 4.
    void setInk(uint8_t planeMask, uint8_t grey, const uint8_t (&rgb)[3]);
    // Black in every mode: plane 0, all three, the K plane, grey 0, RGB 0. Drops the tiles.
    void setBlack();

    // A one-bit tile repeated in the page's phase: pixel (row, column) of the page takes bit
    // (column mod width) of tile row (row mod height), most significant bit first.
    struct Tile {
        const uint8_t* data { nullptr };
        int32_t width { 0 };
        int32_t height { 0 };
        int32_t bytesPerRow { 0 };
    };
    // Plane p of the one-bit modes is inked through tiles[p] (solid when it has no data); in
    // modes 3 and 4 tiles[0] says which pixels take the ink. Kept until setInk or setBlack.
    void setTiles(const Tile (&tiles)[4]);

    // A prepared fill pattern in the page's phase. One-bit modes: under a set bit of `mask` each
    // plane takes the bit of its tile (a plane without a tile is cleared); without a mask the set
    // bits of the tiles are inked into the planes of the current ink and the others left alone.
    // Modes 3 and 4: `contone` holds every pixel of the pattern (one grey byte or three RGB bytes
    // per pixel, repeated like a tile), its transparent pixels (a clear bit of `mask`) in their own
    // grey or colour. An element with nothing transparent paints all of them; a transparent one
    // paints `contoneKeyed`, the same pixels with the transparent ones in `contoneKey` (a grey, the
    // first byte, or a colour that no opaque pixel has), and leaves the pixels of that key alone.
    // No keyed raster (every grey taken by opaque pixels): the strip's own routines paint the
    // pixels under the mask. The view must outlive the drawing; kept until setInk, setBlack or
    // setTiles.
    struct PatternView {
        Tile planes[4];
        Tile mask;
        const uint8_t* contone { nullptr };
        int32_t contoneWidth { 0 };
        int32_t contoneHeight { 0 };
        int32_t contoneBytesPerRow { 0 };
        int32_t contoneChannels { 0 }; // 1 grey, 3 RGB: drawn only in the mode they were made for
        const uint8_t* contoneKeyed { nullptr }; // contone itself when its transparent pixels are the key
        uint8_t contoneKey[3] { 255, 255, 255 };
        // RGB output: a grey pattern's pixels as one grey byte each (rows of contoneWidth bytes),
        // painted as a grey raster by an element with nothing transparent, and by a transparent
        // one whose grey bytes hold its key (the merger refuses a key between black and white as
        // a grey raster's transparent colour: the strip then paints the element). Null for other
        // patterns.
        const uint8_t* contoneGrey { nullptr };
    };
    void setPattern(const PatternView& view);

    // How the ink combines with the page: a two-operand raster operation (bit 2 S + D of the
    // code is the result for source S and page D, 1 = white), 8 adding ink and 12 copying as the
    // ink and pattern settings above paint. Any other code is applied pixel by pixel; with
    // `transparentWhite` a pixel where the source is white on every plane is left alone. Kept
    // until changed (setInk, setBlack, setTiles and setPattern leave it).
    void setRasterOperation(uint8_t code, bool transparentWhite);
    uint8_t rasterOperation() const { return m_rop; }

    void mergeSpan(int64_t row, int64_t column, int64_t count)
    {
        if (!m_gathering) {
            paintSpan(row, column, count);
            return;
        }
        const int64_t c0 = column > m_clip.column0 ? column : m_clip.column0;
        const int64_t c1 = column + count - 1 < m_clip.column1 ? column + count - 1 : m_clip.column1;
        if (count > 0 && row >= m_clip.row0 && row <= m_clip.row1 && c0 <= c1)
            gather(row, c0, c1);
    }
    void mergeRect(int64_t row0, int64_t row1, int64_t column, int64_t count);

    // Until clearWindow, spans and rectangles paint only rows row0..row1 and columns
    // column0..column1 (the window an element was drawn under).
    void setWindow(int64_t row0, int64_t row1, int64_t column0, int64_t column1)
    {
        m_window = { row0, row1, column0, column1 };
        m_windowed = true;
        updateClip();
    }
    void clearWindow()
    {
        m_windowed = false;
        updateClip();
    }

    // Between beginUnion and endUnion the spans and rectangles of one ink are gathered row by
    // row: spans that overlap or touch the one a row holds join it, another replaces it after
    // painting it. An ink paints the same pixels however often and in whatever order, so the
    // result is that of painting each span, with fewer and longer spans (the strokes of a
    // polyline overlap where their ends meet). The ink must not change in between.
    void beginUnion();
    void endUnion();

    // The merge component attached to the strip's planes (null while the strip has none).
    QZ_I_Merger* mergeComponent() const { return m_mergerReady ? m_merger.raw() : nullptr; }
    // The source of the current ink as an element's attributes give it: the source kind and
    // slots (solid planes as the solid black pattern, planes left alone as the clear one, tiles
    // and pattern planes as their bitmaps, the colour of modes 3 and 4, a contone pattern as a
    // grey or RGB raster) and a pattern's mask. For the attributes' transparency kind with a
    // transparent colour a contone pattern is its keyed raster and its key the transparent
    // colour (no raster without one). The bitmaps stay valid until the ink changes or this is
    // asked again.
    void describeInk(ElementAttributes& attributes);
    // Sets the merge component up again for the current ink after others have told it what an
    // element paints with: patterns, tiles, raster operations and solid inks of some planes keep
    // that source and transparency and are painted by its painters on every output (the
    // patterns of grey and RGB as rasters of their pixels); black, grey and RGB inks under 8 and
    // 12 take the ink's own source (grey and RGB keep the element's transparency).
    // `refused`: the merge component refused the element's source (selectElementSource's 128),
    // so it holds no source of this element and paints none of it: the strip's own routines do,
    // until the ink is set again.
    void restoreMergerInk(bool refused = false)
    {
        m_mergerRefused = refused;
        m_elementSource = !refused;
        chooseSpanRoutine();
    }

    // The merger painter that paints the spans and rectangles of the current ink (its name), or
    // nullptr while the strip's own routines paint them (patterns, tiles, raster operations and
    // inks of some planes without an element's source, or with one the merger refused: tiles the
    // merger's pattern does not keep, a grey or RGB pattern without a raster; or a strip the
    // merger does not take).
    const char* mergePainter() const;

private:
    // A tile's rows repeated to `period` bytes (a multiple of its width in bits, at least 8
    // bytes) and then 8 bytes more, so any byte phase starts 8 bytes of the repetition: spans
    // are painted by whole bytes and 8-byte words from a running phase. Kept for the tiles
    // seen last; `copy` holds the tile's bytes it was made from, so a tile is matched by its
    // content, not only by its address.
    struct Expanded {
        const uint8_t* source { nullptr };
        int32_t width { 0 };
        int32_t height { 0 };
        int32_t bytesPerRow { 0 };
        uint32_t period { 0 };
        uint64_t periodInverse { 0 }; // UINT64_MAX / period + 1: byte phases by multiplication
        uint32_t stride { 0 };
        std::vector<uint8_t> copy;
        std::vector<uint8_t> rows;
    };
    static constexpr int kExpandedSlots = 8;
    static constexpr size_t kExpandedLimit = size_t(1) << 20; // bytes: larger tiles go pixel by pixel

    void bits(uint8_t* line, int64_t c0, int64_t c1);
    void tileBits(uint8_t* line, int64_t row, int64_t c0, int64_t c1, int plane);
    static bool tileBit(const Tile& t, int64_t row, int64_t column);
    const Expanded* expanded(int plane);
    uint32_t rowPhase(int plane, int64_t row);
    static uint32_t bytePhase(const Expanded& e, int64_t byte);
    void patternRow(int64_t row, size_t offset, int64_t c0, int64_t c1);
    // patternRow of the one-plane mode under a mask of set bits only.
    void opaqueRow(int64_t row, size_t offset, int64_t c0, int64_t c1);
    // opaqueRow of a span in one word of a widened tile row (most spans), inline; false leaves
    // the span to opaqueRow.
    bool opaqueInWord(int64_t row, size_t offset, int64_t c0, int64_t c1);
    // A row painted under a raster operation other than 8 and 12.
    bool generalRop() const { return m_rop != 8 && m_rop != 12; }
    void ropRow(int64_t row, size_t offset, int64_t c0, int64_t c1);
    uint8_t m_rop { 8 };
    bool m_ropTransparent { true };

    // How a span of the current ink and raster operation is painted, chosen when they change:
    // the one-plane mode's rows directly (kNone when the ink leaves plane 0 alone), the other
    // modes and operations through mergeRect.
    enum class SpanRoutine : uint8_t { kNone, kBits, kTileBits, kOpaque, kRect, kMerger };
    void chooseSpanRoutine();
    SpanRoutine m_span { SpanRoutine::kNone };

    // The raster-merge component attached to the strip's planes: solid inks under 8 and 12, and
    // an element's patterns, tiles and raster operations, are painted by its painters (source and
    // code set when the ink changes, the clip box when the strip or the window does). Its lines
    // are the page's rows (a pattern repeats from the page's first row), byte offsets those of
    // the strip's lines.
    void attachMerger();
    bool mergerInk();
    PtrOf<QZ_I_Merger> m_merger;
    // The bitmaps describeInk hands out: planes 0 to 3 and the mask, attached to the ink's tiles.
    Bitmap1b m_inkBitmaps[5];
    const Bitmap1b* inkBitmap(int k, const Tile& tile);
    bool m_mergerReady { false };
    bool m_mergerRefused { false }; // the current element's source was refused
    bool m_elementSource { false }; // the merger holds the current element's source

    // The rows and columns spans and rectangles paint: the strip's, inside the window when one
    // is set, so a span is clipped once for both. Empty while no strip is attached.
    struct Clip {
        int64_t row0 { 0 }, row1 { -1 }, column0 { 0 }, column1 { -1 };
    };
    void updateClip();
    Clip m_clip;

    Geometry m_g;
    struct Window {
        int64_t row0 { 0 }, row1 { 0 }, column0 { 0 }, column1 { 0 };
    } m_window;
    bool m_windowed { false };
    uint8_t m_planeMask { 1 };
    // The planes the ink was asked for (bit 3: black of a fourth plane, inked on three when the
    // target folds it).
    uint8_t m_inkPlanes { 1 };
    uint8_t m_grey { 0 };
    uint8_t m_rgb[3] {};
    // The tiles of planes 0 to 3 and, at kMask, the mask of the current pattern; widened,
    // row and byte phases kept alike for all five.
    static constexpr int kMask = 4;
    Tile m_tiles[5] {};
    bool m_tiled { false };
    const PatternView* m_pattern { nullptr };
    bool m_solidMask { false }; // every bit of the pattern's mask set
    // Three planes taking the black of a fourth (Geometry::blackFromColour): each plane's tile
    // with the black tile's bits added (`foldBlack`), kept for the view they came from.
    bool foldsBlack() const { return m_g.colourMode == 1 && m_g.blackFromColour; }
    Tile foldBlack(int plane, const Tile& own, const Tile& black);
    void foldBlackTiles(Tile (&tiles)[4]);
    struct Folded {
        Tile own, black;
        std::vector<uint8_t> rows;
        Tile tile;
    };
    Folded m_folded[3];
    PatternView m_foldedView;
    Expanded m_expanded[kExpandedSlots];
    int m_expandedOf[5] { -1, -1, -1, -1, -1 }; // slot of each tile, -1 until painted
    int m_nextSlot { 0 };
    // Each tile's height and its inverse (UINT64_MAX / height + 1): rows by multiplication.
    struct RowPhase {
        uint32_t height { 0 };
        uint64_t inverse { 0 };
    };
    RowPhase m_rowPhase[5];
    // The gathered span of each strip row (c0 > c1: none) and the rows that may hold one.
    // None lies so far apart that no span touches it.
    using Gathered = MergeSpanRow;
    void gather(int64_t row, int64_t c0, int64_t c1)
    {
        Gathered& g = m_gathered[size_t(row - m_g.firstRow)];
        if (c0 <= g.c1 + 1 && c1 + 1 >= g.c0) {
            g.c0 = g.c0 < c0 ? g.c0 : c0, g.c1 = g.c1 > c1 ? g.c1 : c1;
            return;
        }
        replaceGathered(g, row, c0, c1);
    }
    // A row's gathered span painted (if any) and replaced by c0 .. c1: the row's first span
    // inline, a span apart from the held one out of line.
    void replaceGathered(Gathered& g, int64_t row, int64_t c0, int64_t c1)
    {
        if (g.c0 <= g.c1) {
            replaceHeld(g, row, c0, c1);
            return;
        }
        g.c0 = c0, g.c1 = c1;
        if (m_gatheredFirst > m_gatheredLast)
            m_gatheredFirst = m_gatheredLast = row;
        m_gatheredFirst = m_gatheredFirst < row ? m_gatheredFirst : row;
        m_gatheredLast = m_gatheredLast > row ? m_gatheredLast : row;
    }
    void replaceHeld(Gathered& g, int64_t row, int64_t c0, int64_t c1);
    // mergeSpan straight into the strip.
    void paintSpan(int64_t row, int64_t column, int64_t count);
    // Columns c0 .. c1 of a row inside the clip by the span routine (not kRect).
    void paintRow(int64_t row, int64_t c0, int64_t c1);
    // A gathered span painted (it lies in the strip; not gathered again).
    void paintGathered(int64_t row, int64_t c0, int64_t c1);
    // paintGathered of the routines other than the merger.
    void paintGatheredOther(int64_t row, int64_t c0, int64_t c1);
    bool m_gathering { false };
    std::vector<Gathered> m_gathered;
    int64_t m_gatheredFirst { 0 }, m_gatheredLast { -1 };

public:
    // mergeSpan for the rows of one stroke: the clip and the union's rows are read once, when
    // it is made, and then kept apart from the spans it gathers (the target reads them again
    // after each span). Valid while the target's strip, window and union stay as they are.
    class StrokeSpans {
    public:
        explicit StrokeSpans(StripTarget& t)
            : m_t(t)
            , m_clip(t.m_clip)
            , m_rows(t.m_gathered.data())
            , m_firstRow(t.m_g.firstRow)
            , m_gathering(t.m_gathering)
        {
        }
        void mergeSpan(int64_t row, int64_t column, int64_t count)
        {
            if (!m_gathering) {
                m_t.paintSpan(row, column, count);
                return;
            }
            const int64_t c0 = column > m_clip.column0 ? column : m_clip.column0;
            const int64_t c1 = column + count - 1 < m_clip.column1 ? column + count - 1 : m_clip.column1;
            if (count <= 0 || row < m_clip.row0 || row > m_clip.row1 || c0 > c1)
                return;
            Gathered& g = m_rows[size_t(row - m_firstRow)];
            if (c0 <= g.c1 + 1 && c1 + 1 >= g.c0) {
                g.c0 = g.c0 < c0 ? g.c0 : c0, g.c1 = g.c1 > c1 ? g.c1 : c1;
                return;
            }
            m_t.replaceGathered(g, row, c0, c1);
        }
        // The rows a span may land in (the target's clip rows): a stroke that keeps its rows
        // inside them hands its spans to mergeRowSpan, which does not look at the row again.
        int64_t firstRow() const { return m_clip.row0; }
        int64_t lastRow() const { return m_clip.row1; }
        bool gathering() const { return m_gathering; }
        // mergeSpan of columns [a, b), b > a, of a row from firstRow to lastRow.
        void mergeRowSpan(int64_t row, int64_t a, int64_t b)
        {
            if (m_gathering)
                mergeRowSpanAs<true>(row, a, b);
            else
                mergeRowSpanAs<false>(row, a, b);
        }
        // Whether columns lo .. hi all lie inside the clip's columns.
        bool insideColumns(int64_t lo, int64_t hi) const { return lo >= m_clip.column0 && hi <= m_clip.column1; }
        // The same for a stroke that knows whether a union gathers it (`gathering()`) and, with
        // `Inside`, that its columns lie inside the clip's (`insideColumns`).
        template <bool Gathering, bool Inside = false>
        void mergeRowSpanAs(int64_t row, int64_t a, int64_t b)
        {
            if constexpr (!Gathering) {
                m_t.paintSpan(row, a, b - a);
                return;
            }
            const int64_t c0 = Inside || a > m_clip.column0 ? a : m_clip.column0;
            const int64_t c1 = Inside || b - 1 < m_clip.column1 ? b - 1 : m_clip.column1;
            if (!Inside && c0 > c1)
                return;
            Gathered& g = m_rows[size_t(row - m_firstRow)];
            if (c0 <= g.c1 + 1 && c1 + 1 >= g.c0) {
                g.c0 = g.c0 < c0 ? g.c0 : c0, g.c1 = g.c1 > c1 ? g.c1 : c1;
                return;
            }
            m_t.replaceGathered(g, row, c0, c1);
        }
        // mergeRect's rows, gathered as mergeSpan gathers them; outside a union the target's
        // own rectangle.
        void mergeRect(int64_t row0, int64_t row1, int64_t column, int64_t count)
        {
            if (!m_gathering) {
                m_t.mergeRect(row0, row1, column, count);
                return;
            }
            const int64_t c0 = column > m_clip.column0 ? column : m_clip.column0;
            const int64_t c1 = column + count - 1 < m_clip.column1 ? column + count - 1 : m_clip.column1;
            if (count <= 0 || c0 > c1)
                return;
            for (int64_t r = row0 > m_clip.row0 ? row0 : m_clip.row0, end = row1 < m_clip.row1 ? row1 : m_clip.row1;
                 r <= end; ++r) {
                Gathered& g = m_rows[size_t(r - m_firstRow)];
                if (c0 <= g.c1 + 1 && c1 + 1 >= g.c0)
                    g.c0 = g.c0 < c0 ? g.c0 : c0, g.c1 = g.c1 > c1 ? g.c1 : c1;
                else
                    m_t.replaceGathered(g, r, c0, c1);
            }
        }

    private:
        StripTarget& m_t;
        const Clip m_clip;
        Gathered* const m_rows;
        const int64_t m_firstRow;
        const bool m_gathering;
    };
};

} // namespace qz::raster
