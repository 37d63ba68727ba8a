/*
 * Turns rows of RGB, grey, CMYK or palette pixels into the ink planes of a band, as one byte per
 * pixel or one screened bit per pixel. configure() makes threshold matrices from a set of halftone
 * cells, and the screening kernels read them through planeMatrix(); without matrices they set no
 * dots. Screening runs through halftoneRows(), or sixteen pixels at a time for 8-bit inks where
 * SSE2 and the matrix width allow it. Both routes only add dots, so the rows are cleared first.
 * Thresholds are chosen by page position, which keeps the pattern unbroken from band to band.
 */
#include "graphics/RasterProcessor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Order of the built-in cell: 16 x P[r mod 8][c mod 8] + Q[r div 8][c div 8].
constexpr uint8_t kP[8][8] = { { 30, 36, 41, 39, 32, 26, 22, 24 }, { 18, 54, 56, 59, 44, 8, 6, 4 },
    { 20, 53, 63, 61, 42, 10, 0, 2 }, { 28, 47, 51, 49, 34, 16, 12, 14 }, { 33, 27, 23, 25, 31, 37, 40, 38 },
    { 45, 9, 7, 5, 19, 55, 57, 58 }, { 43, 11, 1, 3, 21, 52, 62, 60 }, { 35, 17, 13, 15, 29, 46, 50, 48 } };
// Q ranks the sixteen 8 x 8 tiles of the cell and P ranks the places inside a tile. As P is
// weighted by 16, one place is used in all sixteen tiles before the next place gets a dot, which
// spreads the dots over the cell.
constexpr uint8_t kQ[4][4] = { { 5, 10, 6, 9 }, { 13, 0, 14, 3 }, { 7, 8, 4, 11 }, { 15, 2, 12, 1 } };

// The fallback 32 x 32 cell together with its position list. cell.positions points into the same
// object, so the object has to stay where it was built; builtInCell() keeps it in a static.
struct BuiltIn {
    HalftonePosition positions[1024];
    HalftoneCell cell {};
    BuiltIn()
    {
        // Row 10, column 14 has P 0 and Q 0 and becomes the first position; row 0, column 0 lands
        // at 16 * 30 + 5 = 485. Both tables hold each rank once, so the 1024 entries are filled
        // without gaps.
        for (uint16_t r = 0; r < 32; ++r)
            for (uint16_t c = 0; c < 32; ++c)
                positions[16 * kP[r % 8][c % 8] + kQ[r / 8][c / 8]] = HalftonePosition { r, c };
        cell.width = 32;
        cell.height = 32;
        // 8 + 254 * 4 = 1024: the counts use up the positions exactly at level 254, so each pixel
        // of the cell gets a threshold below 255. Position 485 falls in level 1 + (485 - 8) / 4 =
        // 120.
        cell.counts[0] = 8;
        for (int l = 1; l < 255; ++l)
            cell.counts[l] = 4;
        cell.counts[255] = 0;
        cell.positions = positions;
        cell.levels = 256;
    }
};

// A cell counts only when the pointer, the number of levels and the position list are all there;
// configure() turns to the built-in cell when a needed one fails this.
bool usable(const HalftoneCell* cell) { return cell && cell->levels != 0 && cell->positions; }

// What the matrices of a set are built from (sharing, sizes, counts and orders of its usable
// cells), as one number: a set with other cells is built again.
uint64_t cellsFingerprint(const HalftoneSet& set)
{
    // Bytes are folded in one at a time, xor and then multiply, so their order matters as well as
    // their values.
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* data, size_t bytes) {
        const auto* b = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < bytes; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&set.sharedCells, sizeof set.sharedCells);
    // The presence byte is mixed for each slot, so a set lacking cell 2 differs from one lacking
    // cell 3. outputType is left out; configure() compares it with m_mode separately.
    for (const HalftoneCell* cell : set.cells) {
        const uint8_t present = usable(cell) ? 1 : 0;
        mix(&present, 1);
        if (!present)
            continue;
        mix(&cell->width, sizeof cell->width);
        mix(&cell->height, sizeof cell->height);
        mix(&cell->levels, sizeof cell->levels);
        mix(cell->counts, sizeof cell->counts);
        // Reads width * height entries, so the list of a cell must hold one position for each of
        // its pixels.
        mix(cell->positions, size_t(cell->width) * cell->height * sizeof(HalftonePosition));
    }
    return h;
}

// The index is widened before the product, so a large row offset is not worked out in 32 bits.
uint8_t* row(const RasterBand& band, int plane, uint32_t index) { return band.planes[plane] + size_t(index) * band.bytesPerRow; }
// dst.rows is the number of rows already in the band, and new rows go after them. No kernel here
// changes that count.
uint8_t* dstRow(const RasterBand& dst, int plane, uint32_t i) { return row(dst, plane, dst.rows + i); }

// The weights sum to 256, so the shift by 8 brings the sum back to 0 to 255. White gives 0 ink,
// black 255, and pure red 255 - (19635 >> 8) = 179.
uint8_t greyOf(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>(255 - ((77 * r + 150 * g + 29 * b) >> 8)); }

// Caps the sum of two inks, which can reach 510, where a bare cast would wrap: 300 becomes 255 and
// not 44.
uint8_t sat(unsigned v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

// Blanks count rows after dst.rows. The screening loops only set bits, so old contents would
// otherwise show through as dots. A plane the band lacks is skipped.
void clearRows(RasterBand& dst, int planes, uint32_t count)
{
    for (int p = 0; p < planes; ++p)
        if (dst.planes[p])
            for (uint32_t i = 0; i < count; ++i)
                std::memset(dstRow(dst, p, i), 0, dst.bytesPerRow);
}

// The threshold of pixel x on destination row i.
struct MatrixRow {
    const uint8_t* cells { nullptr };
    uint32_t mask { 0 };
    MatrixRow(const DitherMatrix& m, uint32_t pageRow)
    {
        // A missing matrix leaves cells null, and dot() then answers no for each pixel instead of
        // reading.
        if (m.cells && m.width && m.height) {
            cells = m.cells + size_t(pageRow % m.height) * m.width;
            // Masking gives the column modulo the width when the width is a power of two: with 32,
            // column 35 reads cell 3.
            mask = m.width - 1u;
        }
    }
    // Strictly above: ink 0 never gives a dot, and a cell of 255 never gets one from inks that
    // stop at 255.
    bool dot(uint32_t column, unsigned ink) const { return cells && ink > cells[column & mask]; }
};

// Interleaved pixel of B bytes with samples of S bytes; Msb picks the first byte of a 16-bit sample.
template <int B, int S, bool Msb> struct Pixel {
    static constexpr int kBytes = B;
    // Only the high byte of a 16-bit sample is used. The bytes 0x34, 0x12 stored low byte first
    // give 0x12, found at 2 * k + 1.
    static uint8_t sample(const uint8_t* p, int k) { return S == 1 ? p[k] : p[2 * k + (Msb ? 0 : 1)]; }
};

// The digit is the depth of the output: 8 writes a byte of ink per pixel, 1 a screened bit. The
// Cmy kinds fill three planes, the Grey kinds one.
enum Kind { kCmy8, kGrey8, kCmy1, kGrey1 };

} // namespace

// Answers 1 when the cell lies below value, so a cell of 100 gives 1 for 101 and 0 for 100. Row
// and column wrap by remainder, which suits any width; without a matrix the answer is 0.
int DitherMatrix::isBelowThreshold(uint16_t r, uint16_t c, uint8_t value) const
{
    if (!cells || !width || !height)
        return 0;
    return cells[size_t(r % height) * width + (c % width)] < value ? 1 : 0;
}

// Built on the first call and kept until the program ends, so configure() can put its address into
// a set. The language runs the initialisation once even when several threads arrive together.
const HalftoneCell& RasterProcessor::builtInCell()
{
    static const BuiltIn builtIn;
    return builtIn.cell;
}

RasterProcessor::~RasterProcessor()
{
    freeMatrices();
    freeThresholdPlanes();
}

// Entries may be null when createThresholdPlanes() ran short of memory, and delete[] accepts that.
// Pointer and count are cleared because createThresholdPlanes() does nothing while planes exist.
void RasterProcessor::freeThresholdPlanes()
{
    if (m_thresholdPlanes) {
        for (int p = 0; p < m_thresholdPlaneCount; ++p)
            delete[] m_thresholdPlanes[p];
        delete[] m_thresholdPlanes;
    }
    m_thresholdPlanes = nullptr;
    m_thresholdPlaneCount = 0;
}

void RasterProcessor::freeMatrices()
{
    // In Cmy mode C borrows the storage of K. Dropping the borrowed pointer first keeps the loop
    // below from deleting the same array twice.
    if (m_c.cells == m_k.cells)
        m_c.cells = nullptr;
    for (DitherMatrix* m : { &m_k, &m_c, &m_m, &m_y }) {
        delete[] m->cells;
        *m = DitherMatrix {};
    }
}

// Turns a printing order into thresholds: the next counts[level] positions get the value level.
// With counts 8, 4, 4 the first eight positions get 0, the next four 1 and the four after them 2.
// With startAtLevelOne the first twelve get 1, so an ink of 1 prints nothing. Pixels without a
// position by level 254 keep 255 and never print.
void RasterProcessor::buildThresholdMatrix(uint16_t width, uint16_t height, const HalftonePosition* positions,
    const uint16_t* counts, uint8_t* cells, bool startAtLevelOne)
{
    const uint32_t total = uint32_t(width) * height;
    std::memset(cells, 255, total);
    if (!positions || !counts)
        return;
    uint32_t pending = startAtLevelOne ? counts[0] : 0;
    uint32_t set = 0;
    for (int level = startAtLevelOne ? 1 : 0; level <= 254; ++level) {
        pending += counts[level];
        // The second test stops the walk when the counts add up to more than the cell has pixels;
        // the surplus is ignored.
        while (pending > 0 && set < total) {
            const HalftonePosition p = positions[set++];
            // Positions outside the cell are skipped, never written.
            if (p.row < height && p.column < width)
                cells[size_t(p.row) * width + p.column] = static_cast<uint8_t>(level);
            --pending;
        }
    }
}

// Answers 0 when the matrices are ready and 2 when one of them has no storage. After a failure
// m_rebuild is still 1, so the next call tries again. The converter, ink mode and monochrome
// setting are stored even when the matrices are kept.
int32_t RasterProcessor::configure(
    const HalftoneSet* set, const void*, int32_t inkMode, uint8_t monochrome, PtrOf<CBA_IBase> colorConverter)
{
    m_colorConverter = colorConverter;
    m_inkMode = inkMode;
    m_convertMonochrome = monochrome;
    // Cell 0 gives K its size in each mode and is always required. A nonzero output type adds
    // cells 7 and 1, and an unshared set cells 2 to 6 as well, so the steps below can follow these
    // pointers without testing them.
    bool complete = set && usable(set->cells[0]);
    if (complete && set->outputType != 0)
        complete = usable(set->cells[7]) && usable(set->cells[1]);
    if (complete && set->sharedCells == 0)
        for (int i = 2; i <= 6; ++i)
            complete = complete && usable(set->cells[i]);
    // Stands in for a missing or incomplete set, with one shared cell and the output type that was
    // asked for. It is a local, so set may point to it only until this call returns. As m_rebuild
    // is forced along with it, an incomplete set has its matrices built on each call.
    HalftoneSet builtIn {};
    if (!complete) {
        builtIn.sharedCells = 1;
        builtIn.outputType = set ? set->outputType : 0;
        builtIn.cells[0] = builtIn.cells[1] = builtIn.cells[7] = &builtInCell();
        set = &builtIn;
        m_rebuild = 1;
    }
    // A mode change rebuilds too: no kernel reads a matrix of another mode; and so do other
    // cells (a later section's), which would otherwise be screened with the earlier ones.
    if (set->outputType != m_mode)
        m_rebuild = 1;
    // Taken after the fallback is chosen, so it describes the cells really used and not those
    // passed in.
    const uint64_t fingerprint = cellsFingerprint(*set);
    if (fingerprint != m_cellsFingerprint)
        m_rebuild = 1;
    m_mode = set->outputType;
    if (m_rebuild != 1)
        return 0;
    freeMatrices();
    // The threshold planes are copies of the matrices: made again with them.
    freeThresholdPlanes();
    m_shared = set->sharedCells ? 1 : 0;
    // Sizes a matrix by its cell and allocates it, still unfilled. A cell of zero size gets a null
    // pointer, which the tests of ok treat like a failed allocation.
    auto take = [](DitherMatrix& m, const HalftoneCell* cell) {
        m.width = cell ? cell->width : 0;
        m.height = cell ? cell->height : 0;
        const size_t n = size_t(m.width) * m.height;
        m.cells = n ? new (std::nothrow) uint8_t[n] : nullptr;
    };
    take(m_k, set->cells[0]);
    bool ok = m_k.cells != nullptr;
    if (m_mode == Cmy) {
        // C uses the storage of K; each matrix is sized by its own cell, within that storage.
        m_c.width = std::min(set->cells[1]->width, m_k.width);
        // For example, a K cell of 32 x 32 and a C cell of 64 x 16 give C a matrix of 32 x 16; C
        // positions outside it are skipped by buildThresholdMatrix().
        m_c.height = std::min(set->cells[1]->height, m_k.height);
        m_c.cells = m_k.cells;
        if (!m_shared) {
            take(m_m, set->cells[2]);
            take(m_y, set->cells[3]);
            ok = ok && m_m.cells && m_y.cells;
        }
    } else if (m_mode == Cmyk && !m_shared) {
        // Here C has storage of its own, unlike in Cmy mode. freeMatrices() and update() tell the
        // two cases apart by comparing its pointer with that of K.
        take(m_c, set->cells[4]);
        take(m_m, set->cells[5]);
        take(m_y, set->cells[6]);
        ok = ok && m_c.cells && m_m.cells && m_y.cells;
    }
    // Releases the matrices that did get storage, so no kernel screens with an unfilled one.
    if (!ok) {
        freeMatrices();
        return 2;
    }
    auto build = [](DitherMatrix& m, const HalftoneCell* cell, bool one) {
        buildThresholdMatrix(m.width, m.height, cell->positions, cell->counts, m.cells, one);
    };
    // The mode decides which cell fills which matrix: Grey fills K from cell 0, Cmy fills C from
    // cell 1 within the storage of K, and Cmyk fills K from cell 7. With a shared cell the M and Y
    // matrices stay empty and planeMatrix() gives another in their place.
    if (m_mode == Grey) {
        build(m_k, set->cells[0], true);
    } else if (m_mode == Cmy) {
        build(m_c, set->cells[1], false);
        if (!m_shared) {
            build(m_m, set->cells[2], false);
            build(m_y, set->cells[3], true);
        }
    } else if (m_mode == Cmyk) {
        build(m_k, set->cells[7], false);
        if (!m_shared) {
            build(m_c, set->cells[4], false);
            build(m_m, set->cells[5], false);
            build(m_y, set->cells[6], true);
        }
    }
    createThresholdPlanes();
    m_rebuild = 0;
    m_cellsFingerprint = fingerprint;
    return 0;
}

// Prepares the matrices as configure() does and then shifts each cell right by 4: a threshold of
// 120 becomes 7, which can be compared with 4-bit samples of 0 to 15. The threshold planes were
// copied before the shift and keep the full range. After a failed configure() there are no cells,
// and the shifts do nothing.
int32_t RasterProcessor::update(const HalftoneSet* set, const void* pixelTranslation)
{
    const int32_t r = configure(set, pixelTranslation, 0, 0);
    auto shift = [](DitherMatrix& m) {
        if (m.cells)
            for (size_t i = 0; i < size_t(m.width) * m.height; ++i)
                m.cells[i] >>= 4;
    };
    // In Cmy mode this covers C too, which lies in the storage of K; shifting that storage a
    // second time would leave only zeros.
    shift(m_k);
    if (m_mode != Grey && !m_shared) {
        shift(m_m);
        shift(m_y);
    }
    if (m_mode == Cmyk && m_c.cells != m_k.cells)
        shift(m_c);
    // The cells no longer match the stored fingerprint, so the next configure() has to build them
    // again. Without this a second update() would shift cells already shifted.
    m_rebuild = 1;
    return r;
}

void RasterProcessor::createThresholdPlanes()
{
    // Existing planes are kept, which is why configure() frees the old ones before it comes here.
    if (m_thresholdPlanes || m_mode < Grey || m_mode > Cmyk)
        return;
    const int count = m_mode == Grey ? 1 : (m_mode == Cmy ? 3 : 4);
    // All planes share one size, that of C in Cmy mode and of K otherwise. They start zeroed, so a
    // smaller matrix leaves zeros behind its copy.
    const DitherMatrix& first = m_mode == Cmy ? m_c : m_k;
    const size_t bytes = size_t(first.width) * first.height;
    m_thresholdPlanes = new (std::nothrow) uint8_t*[size_t(count)] {};
    if (!m_thresholdPlanes)
        return;
    m_thresholdPlaneCount = count;
    // A plane that cannot be allocated stays null, and copyMatricesToPlanes() passes over it;
    // configure() does not report this.
    for (int p = 0; p < count; ++p)
        m_thresholdPlanes[p] = new (std::nothrow) uint8_t[bytes] {};
    copyMatricesToPlanes(bytes);
}

void RasterProcessor::copyMatricesToPlanes(size_t bytes)
{
    auto copy = [&](int plane, const DitherMatrix& m) {
        if (m_thresholdPlanes[plane] && m.cells)
            std::memcpy(m_thresholdPlanes[plane], m.cells, std::min(bytes, size_t(m.width) * m.height));
    };
    // With a shared cell the one matrix that was built goes to each colour plane. K sits at index
    // 3 beside the colours, but at 0 in Grey mode, where it is the only plane.
    if (m_mode == Grey) {
        copy(0, m_k);
    } else if (m_mode == Cmy) {
        copy(0, m_c);
        copy(1, m_shared ? m_c : m_m);
        copy(2, m_shared ? m_c : m_y);
    } else {
        copy(3, m_k);
        copy(0, m_shared ? m_k : m_c);
        copy(1, m_shared ? m_k : m_m);
        copy(2, m_shared ? m_k : m_y);
    }
}

void RasterProcessor::matrixGeometry(uint8_t& count, uint16_t& height, uint16_t& width, int32_t mode) const
{
    // The mode is the caller's argument and not m_mode. A value outside the three cases leaves the
    // results untouched, so they need a starting value.
    switch (mode) {
    case Grey: count = 1, height = m_k.height, width = m_k.width; break;
    case Cmy: count = 3, height = m_c.height, width = m_c.width; break;
    case Cmyk: count = 4, height = m_k.height, width = m_k.width; break;
    default: break;
    }
}

const DitherMatrix& RasterProcessor::planeMatrix(int plane) const
{
    // Planes are numbered C 0, M 1, Y 2 and K 3. Grey output asks for plane 3, although it writes
    // its dots to destination plane 0.
    if (plane == 3)
        return m_k;
    // One shared cell: the C matrix in Cmy mode; in Cmyk mode only K is built, and its threshold
    // planes serve C, M and Y as well.
    if (m_shared)
        return m_mode == Cmyk ? m_k : m_c;
    return plane == 0 ? m_c : (plane == 1 ? m_m : m_y);
}

// The loop of every halftoning kernel: ink(x, row pointer, inks[]) fills the plane inks of pixel x.
template <class Ink>
void RasterProcessor::halftoneRows(const RasterBand& src, RasterBand& dst, int planeCount, uint32_t pixels, Ink ink, bool cmy)
{
    // A source row may hold more pixels than the band's rows (a tile wider than the image): the
    // band's rows take what fits.
    pixels = static_cast<uint32_t>(std::min<uint64_t>(pixels, uint64_t(dst.bytesPerRow) * 8));
    for (uint32_t i = 0; i < src.rows; ++i) {
        // The threshold row follows the page and not the band. With an origin of 100, no offset
        // and 20 rows already in the band, source row 3 is screened as page row 123, so
        // neighbouring bands join without a seam.
        const uint32_t pageRow = dst.yOrigin + dst.yOffset + dst.rows + i;
        const uint8_t* in = row(src, 0, i);
        // Grey output screens its single plane with the matrix of K. The other two entries are
        // made in that case too, but go unused.
        MatrixRow rows[3] = { MatrixRow(planeMatrix(cmy ? 0 : 3), pageRow), MatrixRow(planeMatrix(1), pageRow),
            MatrixRow(planeMatrix(2), pageRow) };
        uint8_t* out[3] = {};
        // A plane the band lacks stays null: its inks are still worked out, and its dots are
        // dropped.
        for (int p = 0; p < planeCount; ++p)
            out[p] = dst.planes[p] ? dstRow(dst, p, i) : nullptr;
        const uint32_t column0 = dst.xOrigin + dst.xOffset;
        // Eight pixels make each byte of the planes, written once.
        for (uint32_t x = 0; x < pixels; x += 8) {
            // Fewer than eight pixels may be left for the last byte of a row; the bits after them
            // stay as they were.
            const uint32_t n = std::min<uint32_t>(8, pixels - x);
            unsigned bits[3] = {};
            for (uint32_t j = 0; j < n; ++j) {
                // Zeroed for each pixel, so a plane that ink() leaves alone gets no dot.
                unsigned inks[3] = {};
                ink(in, x + j, inks);
                // The leftmost pixel takes the highest bit: pixel 10 is j = 2 of byte 1 and goes
                // to bit 5, or 0x20.
                for (int p = 0; p < planeCount; ++p)
                    bits[p] |= unsigned(rows[p].dot(column0 + x + j, inks[p])) << (7 - j);
            }
            for (int p = 0; p < planeCount; ++p)
                if (out[p] && bits[p])
                    out[p][x >> 3] |= static_cast<uint8_t>(bits[p]);
        }
    }
}

namespace {
#if defined(__SSE2__)
// Bit order turned round: bit k of a byte becomes bit 7 - k.
struct BitReversal {
    uint8_t table[256];
    constexpr BitReversal() : table()
    {
        // Filled at compile time. For v = 1 only k = 0 adds a bit, giving 1 << 7 = 0x80. It is
        // needed because dots16() has its first pixel in bit 0, while a line has it in bit 7.
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int k = 0; k < 8; ++k)
                r |= ((v >> k) & 1) << (7 - k);
            table[v] = static_cast<uint8_t>(r);
        }
    }
};
constexpr BitReversal kReversed;

// 8-bit grey rows against the threshold matrix, sixteen pixels at a time: a pixel gets a dot
// where its ink (the sample, or 255 minus it when inverted) is above the matrix cell of its
// column. The matrix is a power of two wide; each row's thresholds are laid out along the row
// first. Answers false (nothing done) where this does not apply.
// Grey inks of n 8-bit RGB pixels (greyOf of each), sixteen at a time.
void greyRow(const uint8_t* in, uint8_t* out, uint32_t n)
{
    uint32_t x = 0;
    const __m128i zero = _mm_setzero_si128(), wr = _mm_set1_epi16(77), wg = _mm_set1_epi16(150),
                  wb = _mm_set1_epi16(29), all = _mm_set1_epi8(static_cast<char>(0xFF));
    // Sixteen pixels are exactly the 48 bytes loaded here, so the loop reads nothing past 3 * n
    // bytes.
    for (; x + 16 <= n; x += 16) {
        const uint8_t* p = in + 3 * size_t(x);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        // Samples apart by rounds of interleaving: after four, red, green and blue each lie in
        // a register of their own.
        const auto high = [](__m128i v) { return _mm_unpackhi_epi64(v, v); };
        // Seen by source offset, t10 starts 0, 24, 1, 25 and t20 starts 0, 12, 24, 36. t30 starts
        // in steps of 6, and red ends up in steps of 3, the distance between two pixels. high()
        // brings the upper eight bytes down so that the next interleave can reach them.
        const __m128i t10 = _mm_unpacklo_epi8(a, high(b)), t11 = _mm_unpacklo_epi8(high(a), c),
                      t12 = _mm_unpacklo_epi8(b, high(c));
        const __m128i t20 = _mm_unpacklo_epi8(t10, high(t11)), t21 = _mm_unpacklo_epi8(high(t10), t12),
                      t22 = _mm_unpacklo_epi8(t11, high(t12));
        const __m128i t30 = _mm_unpacklo_epi8(t20, high(t21)), t31 = _mm_unpacklo_epi8(high(t20), t22),
                      t32 = _mm_unpacklo_epi8(t21, high(t22));
        const __m128i red = _mm_unpacklo_epi8(t30, high(t31)), green = _mm_unpacklo_epi8(high(t30), t32),
                      blue = _mm_unpacklo_epi8(t31, high(t32));
        // 77 r + 150 g + 29 b stays below 65,536 in sixteen bits.
        // The halves are lambdas: an intrinsic has no address to pass.
        auto weighted = [&](auto half) {
            const __m128i sum = _mm_add_epi16(
                _mm_add_epi16(_mm_mullo_epi16(half(red, zero), wr), _mm_mullo_epi16(half(green, zero), wg)),
                _mm_mullo_epi16(half(blue, zero), wb));
            // A logical shift is needed: sums above 32767 have their top bit set, and an
            // arithmetic shift would treat them as negative.
            return _mm_srli_epi16(sum, 8);
        };
        const auto low = [](__m128i v, __m128i w) { return _mm_unpacklo_epi8(v, w); };
        const auto upper = [](__m128i v, __m128i w) { return _mm_unpackhi_epi8(v, w); };
        // The lower eight pixels are packed first, which keeps the order. The values are at most
        // 255, so the packing clips nothing, and the xor with 0xFF is the 255 minus value of
        // greyOf().
        const __m128i lum = _mm_packus_epi16(weighted(low), weighted(upper));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_xor_si128(lum, all));
    }
    // The remaining pixels, fifteen at most, take the scalar formula, which gives the same inks.
    for (; x < n; ++x)
        out[x] = greyOf(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
}

// The bits of 64 dots, bit k for pixel k, as eight bytes of a line (most significant bit first).
uint64_t dotBytes(uint64_t dots)
{
    // Swaps neighbouring bits, then pairs, then nibbles, all within each byte. The bit of pixel 0
    // goes from 0x01 to 0x02, 0x08 and 0x80. The bytes keep their places, so on x86, which stores
    // the lowest byte first, pixels 0 to 7 land in the first byte of the line.
    dots = ((dots >> 1) & 0x5555555555555555u) | ((dots & 0x5555555555555555u) << 1);
    dots = ((dots >> 2) & 0x3333333333333333u) | ((dots & 0x3333333333333333u) << 2);
    return ((dots >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((dots & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// Sixteen dots of ink against cells kept moved by 128 (cell ^ 0x80): bit k set where ink k is
// above cell k, an unsigned comparison as a signed one of both moved by 128. Inverted inks
// (255 - ink) moved by 128 are ink ^ 0x7F.
unsigned dots16(const uint8_t* ink, const uint8_t* movedCell, __m128i move)
{
    // Take ink 200 and cell 100: 200 ^ 0x80 is 72 and 100 ^ 0x80 reads as -28, so the signed test
    // 72 > -28 sets a dot. Inverted, the ink is 55: 200 ^ 0x7F reads as -73, which is not above
    // -28, and there is no dot.
    const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ink)), move);
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(movedCell));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, c)));
}

// The thresholds of each matrix row laid along a row of pixels from a first column, moved by
// 128: row r's pixel x at r * pixels + x takes cells[r][(column0 + x) mod width] ^ 0x80. Kept by
// the thread for the next call while the matrix (its cells compared, not only their address),
// the first column and the pixels stay; larger than kLimit bytes, rows are laid one by one as
// they are needed.
class ThresholdRows {
public:
    // A matrix 32 rows high is kept whole for rows of up to 32768 pixels.
    static constexpr size_t kLimit = size_t(1) << 20;

    // The thresholds of page row pageRow.
    const uint8_t* row(const DitherMatrix& m, uint32_t column0, uint32_t pixels, uint32_t pageRow)
    {
        const size_t cells = size_t(m.width) * m.height;
        const bool whole = size_t(m.height) * pixels <= kLimit;
        // Comparing the contents catches a matrix that was rebuilt or shifted at the same address.
        // The sizes are compared first, so memcmp() never runs past the kept copy.
        if (!(m_width == m.width && m_height == m.height && m_column0 == (column0 & (m.width - 1u))
                && m_pixels == pixels && m_whole == whole && m_cells.size() == cells
                && std::memcmp(m_cells.data(), m.cells, cells) == 0)) {
            m_width = m.width, m_height = m.height, m_column0 = column0 & (m.width - 1u), m_pixels = pixels;
            m_whole = whole;
            m_cells.assign(m.cells, m.cells + cells);
            // Nothing is laid at this point. Each row is made when it is first asked for, so a
            // call with few rows does not pay for the whole matrix.
            m_laid.assign(whole ? m.height : 1, false);
            m_laidRow = UINT32_MAX;
            m_rows.resize((whole ? size_t(m.height) : 1) * pixels + m.width);
        }
        const uint32_t r = pageRow % m.height;
        // When the whole matrix is over the limit, its rows take turns in slot 0. The pointer
        // returned is therefore good only until the next call.
        const size_t slot = whole ? r : 0;
        uint8_t* out = m_rows.data() + slot * pixels;
        if (whole ? !m_laid[r] : m_laidRow != r) {
            lay(r, out);
            if (whole)
                m_laid[r] = true;
            else
                m_laidRow = r;
        }
        return out;
    }

private:
    // One period of the matrix row, then what is laid doubled (a whole number of periods) until
    // the row is full.
    void lay(uint32_t r, uint8_t* out) const
    {
        // Works from the kept copy and the kept first column, so a row laid later agrees with
        // those laid before it.
        const uint8_t* cells = m_cells.data() + size_t(r) * m_width;
        const uint32_t mask = m_width - 1u, period = std::min<uint32_t>(m_pixels, m_width);
        for (uint32_t x = 0; x < period; ++x)
            out[x] = static_cast<uint8_t>(cells[(m_column0 + x) & mask] ^ 0x80u);
        // Each copy starts at a whole number of periods, so the pattern goes on in step. With a
        // width of 32 and 100 pixels, 32 are laid, then 32 more, then the last 36. n is never more
        // than laid, so source and target do not overlap. A row shorter than the matrix is already
        // full here.
        for (uint32_t laid = period; laid < m_pixels;) {
            const uint32_t n = std::min(laid, m_pixels - laid);
            std::memcpy(out + laid, out, n);
            laid += n;
        }
    }

    uint32_t m_width { 0 }, m_height { 0 }, m_column0 { 0 }, m_pixels { 0 };
    bool m_whole { false };
    // A copy and not a pointer, so the comparison still works after the processor has freed its
    // matrices.
    std::vector<uint8_t> m_cells;
    std::vector<bool> m_laid;
    // UINT32_MAX equals no remainder of a row, so the first request after a change is laid.
    uint32_t m_laidRow { UINT32_MAX };
    std::vector<uint8_t> m_rows;
};

// inkRow(i, scratch) answers row i's inks, made in scratch (room for the pixels) or not.
template <class InkRow>
bool halftoneInk8(
    const RasterBand& src, RasterBand& dst, const DitherMatrix& m, uint32_t pixels, bool inverted, InkRow inkRow)
{
    // Refuses before anything is written, so the caller can go on with halftoneRows().
    // ThresholdRows masks its columns and needs a power of two: 32 & 31 is 0, while 24 & 23 is 16
    // and is turned down.
    if (!m.cells || !m.width || !m.height || (m.width & (m.width - 1u)) != 0)
        return false;
    // Row buffers kept by the thread from call to call: a band's rows come in many calls.
    thread_local std::vector<uint8_t> scratch;
    thread_local ThresholdRows thresholds;
    // Sized before pixels is cut to the band's row, because an inkRow that makes its inks writes
    // the uncut number of them.
    if (scratch.size() < pixels)
        scratch.resize(pixels);
    // A source row may hold more pixels than the band's rows: the band's rows take what fits.
    pixels = static_cast<uint32_t>(std::min<uint64_t>(pixels, uint64_t(dst.bytesPerRow) * 8));
    // There is nothing to draw, so the work counts as done; the general loop would add no dots
    // either.
    if (!dst.planes[0] || pixels == 0)
        return true;
    const uint32_t column0 = dst.xOrigin + dst.xOffset;
    // The thresholds are stored one way only, moved by 128. Inversion goes into the mask applied
    // to the ink, so both senses share the same laid rows.
    const __m128i move = _mm_set1_epi8(static_cast<char>(inverted ? 0x7F : 0x80));
    for (uint32_t i = 0; i < src.rows; ++i) {
        const uint32_t pageRow = dst.yOrigin + dst.yOffset + dst.rows + i;
        const uint8_t* t = thresholds.row(m, column0, pixels, pageRow);
        const uint8_t* in = inkRow(i, scratch.data());
        uint8_t* out = dstRow(dst, 0, i);
        // x runs on through the three loops: 100 pixels are taken as one block of 64, two of 16
        // and 4 single ones. The blocks start on whole bytes of the line, as 64 and 16 are
        // multiples of 8.
        uint32_t x = 0;
        // Sixty-four dots into eight bytes of the line at once.
        for (; x + 64 <= pixels; x += 64) {
            const uint64_t dots = uint64_t(dots16(in + x, t + x, move))
                | uint64_t(dots16(in + x + 16, t + x + 16, move)) << 16
                | uint64_t(dots16(in + x + 32, t + x + 32, move)) << 32
                | uint64_t(dots16(in + x + 48, t + x + 48, move)) << 48;
            uint64_t line;
            // Copied through memcpy() because nothing promises that the line is aligned to eight
            // bytes. The dots are added to what the line already holds.
            std::memcpy(&line, out + (x >> 3), 8);
            line |= dotBytes(dots);
            std::memcpy(out + (x >> 3), &line, 8);
        }
        for (; x + 16 <= pixels; x += 16) {
            const unsigned dots = dots16(in + x, t + x, move);
            // The low eight dots belong to the left byte, and each byte is turned round so that
            // its first pixel is the top bit.
            out[x >> 3] |= kReversed.table[dots & 0xFF];
            out[(x >> 3) + 1] |= kReversed.table[dots >> 8];
        }
        for (; x < pixels; ++x) {
            const unsigned ink = inverted ? 255u - in[x] : in[x];
            // This comparison is unsigned, so the threshold is moved back by 128 first.
            if (ink > (t[x] ^ 0x80u))
                out[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
    }
    return true;
}
#else
void greyRow(const uint8_t* in, uint8_t* out, uint32_t n)
{
    for (uint32_t x = 0; x < n; ++x)
        out[x] = greyOf(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
}

template <class InkRow>
bool halftoneInk8(const RasterBand&, RasterBand&, const DitherMatrix&, uint32_t, bool, InkRow)
{
    // Refusing each time sends builds without SSE2 through halftoneRows().
    return false;
}
#endif

bool halftoneGrey8(const RasterBand& src, RasterBand& dst, const DitherMatrix& m, bool inverted)
{
    // The samples serve as inks directly, so the source row is handed over in place and scratch
    // goes unused. The pixel count is the band's width and not the length of the source row.
    return halftoneInk8(src, dst, m, dst.width, inverted, [&src](uint32_t i, uint8_t*) { return row(src, 0, i); });
}
} // namespace

// Runs the interleaved kernels through one friend-free path: the kernel functions call back
// into these helpers.
struct RasterProcessorAccess {
    template <class Px, int K> static void run(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
    {
        // Taken from the length of the source row; an incomplete pixel at its end is dropped.
        const uint32_t pixels = src.bytesPerRow / Px::kBytes;
        if (pixels == 0)
            return;
        // K and Px are template arguments, so these tests are settled for each kernel and not for
        // each pixel.
        if (K == kCmy8 || K == kGrey8) {
            for (uint32_t i = 0; i < src.rows; ++i) {
                const uint8_t* in = row(src, 0, i);
                for (uint32_t x = 0; x < pixels; ++x) {
                    const uint8_t* p = in + size_t(x) * Px::kBytes;
                    // Only the first three samples are read; whatever else Px::kBytes covers is
                    // stepped over.
                    const uint8_t r = Px::sample(p, 0), g = Px::sample(p, 1), b = Px::sample(p, 2);
                    if (K == kCmy8) {
                        dstRow(dst, 0, i)[x] = static_cast<uint8_t>(255 - r);
                        dstRow(dst, 1, i)[x] = static_cast<uint8_t>(255 - g);
                        dstRow(dst, 2, i)[x] = static_cast<uint8_t>(255 - b);
                    } else {
                        dstRow(dst, 0, i)[x] = greyOf(r, g, b);
                    }
                }
            }
            return;
        }
        // greyRow() reads pixels packed in three bytes, hence the test of the size. When
        // halftoneInk8() refuses, the general loop below does the same screening pixel by pixel.
        if (K == kGrey1 && Px::kBytes == 3) {
            // 8-bit RGB: a row of grey inks, then the grey screen.
            const auto greys = [&src, pixels](uint32_t i, uint8_t* scratch) {
                greyRow(row(src, 0, i), scratch, pixels);
                return static_cast<const uint8_t*>(scratch);
            };
            // Passed as not inverted, because greyRow() has already turned light into ink.
            if (halftoneInk8(src, dst, rp.planeMatrix(3), pixels, false, greys))
                return;
        }
        auto ink = [](const uint8_t* in, uint32_t x, unsigned* inks) {
            const uint8_t* p = in + size_t(x) * Px::kBytes;
            const uint8_t r = Px::sample(p, 0), g = Px::sample(p, 1), b = Px::sample(p, 2);
            if (K == kCmy1) {
                inks[0] = 255u - r, inks[1] = 255u - g, inks[2] = 255u - b;
            } else {
                inks[0] = greyOf(r, g, b);
            }
        };
        // The last argument picks the matrices: those of C, M and Y for three planes, or that of K
        // for grey.
        rp.halftoneRows(src, dst, K == kCmy1 ? 3 : 1, pixels, ink, K == kCmy1);
    }
};

// The wrappers from here on give each pixel layout a plain function with one common signature, so
// pick() can return its address and the processor can keep it.
void RasterProcessor::rgb24ToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<3, 1, true>, kCmy8>(rp, src, dst);
}

// The fourth byte of each pixel has no effect on the inks.
void RasterProcessor::rgb32ToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<4, 1, true>, kCmy8>(rp, src, dst);
}

// Two bytes after red, green and blue are stepped over.
void RasterProcessor::rgb40ToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<5, 1, true>, kCmy8>(rp, src, dst);
}

// With the low byte first, red, green and blue are taken from bytes 1, 3 and 5 of the pixel.
void RasterProcessor::rgb48LsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<6, 2, false>, kCmy8>(rp, src, dst);
}

// With the high byte first, the samples come from bytes 0, 2 and 4.
void RasterProcessor::rgb48MsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<6, 2, true>, kCmy8>(rp, src, dst);
}

// Bytes 6 and 7, a fourth 16-bit sample, are ignored.
void RasterProcessor::rgb64LsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<8, 2, false>, kCmy8>(rp, src, dst);
}

void RasterProcessor::rgb64MsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<8, 2, true>, kCmy8>(rp, src, dst);
}

// Five 16-bit samples per pixel, of which the first three count.
void RasterProcessor::rgb80LsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<10, 2, false>, kCmy8>(rp, src, dst);
}

void RasterProcessor::rgb80MsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<10, 2, true>, kCmy8>(rp, src, dst);
}

// Writes the ink of greyOf() to plane 0, so white becomes 0 and black 255.
void RasterProcessor::rgb24ToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<3, 1, true>, kGrey8>(rp, src, dst);
}

void RasterProcessor::rgb32ToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<4, 1, true>, kGrey8>(rp, src, dst);
}

void RasterProcessor::rgb40ToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<5, 1, true>, kGrey8>(rp, src, dst);
}

// The weighting sees high bytes only: the samples 0x1200 and 0x12FF give the same grey.
void RasterProcessor::rgb48LsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<6, 2, false>, kGrey8>(rp, src, dst);
}

void RasterProcessor::rgb48MsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<6, 2, true>, kGrey8>(rp, src, dst);
}

void RasterProcessor::rgb64LsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<8, 2, false>, kGrey8>(rp, src, dst);
}

void RasterProcessor::rgb64MsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<8, 2, true>, kGrey8>(rp, src, dst);
}

void RasterProcessor::rgb80LsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<10, 2, false>, kGrey8>(rp, src, dst);
}

void RasterProcessor::rgb80MsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<10, 2, true>, kGrey8>(rp, src, dst);
}

// Adds dots for three inks per pixel, so the rows have to be blank beforehand; halftoneRgbToCmy1()
// sees to that.
void RasterProcessor::rgb24ToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<3, 1, true>, kCmy1>(rp, src, dst);
}

void RasterProcessor::rgb32ToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<4, 1, true>, kCmy1>(rp, src, dst);
}

void RasterProcessor::rgb40ToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<5, 1, true>, kCmy1>(rp, src, dst);
}

void RasterProcessor::rgb48LsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<6, 2, false>, kCmy1>(rp, src, dst);
}

void RasterProcessor::rgb48MsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<6, 2, true>, kCmy1>(rp, src, dst);
}

void RasterProcessor::rgb64LsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<8, 2, false>, kCmy1>(rp, src, dst);
}

void RasterProcessor::rgb64MsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<8, 2, true>, kCmy1>(rp, src, dst);
}

void RasterProcessor::rgb80LsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<10, 2, false>, kCmy1>(rp, src, dst);
}

void RasterProcessor::rgb80MsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<10, 2, true>, kCmy1>(rp, src, dst);
}

// The one RGB layout that can take the sixteen-at-a-time route in run().
void RasterProcessor::rgb24ToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<3, 1, true>, kGrey1>(rp, src, dst);
}

// Four-byte pixels are screened by halftoneRows(), as are the larger layouts after this one.
void RasterProcessor::rgb32ToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<4, 1, true>, kGrey1>(rp, src, dst);
}

void RasterProcessor::rgb40ToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<5, 1, true>, kGrey1>(rp, src, dst);
}

void RasterProcessor::rgb48LsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<6, 2, false>, kGrey1>(rp, src, dst);
}

void RasterProcessor::rgb48MsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<6, 2, true>, kGrey1>(rp, src, dst);
}

void RasterProcessor::rgb64LsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<8, 2, false>, kGrey1>(rp, src, dst);
}

void RasterProcessor::rgb64MsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<8, 2, true>, kGrey1>(rp, src, dst);
}

void RasterProcessor::rgb80LsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<10, 2, false>, kGrey1>(rp, src, dst);
}

void RasterProcessor::rgb80MsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst)
{
    RasterProcessorAccess::run<Pixel<10, 2, true>, kGrey1>(rp, src, dst);
}

namespace {
// Kernel by pixel bytes (3, 4, 5 of 8-bit samples; 6, 8, 10 of 16-bit) and byte order.
template <int K> RasterProcessor::InterleavedKernel pick(int bytes, bool lsbFirst)
{
    // A size not listed falls to the 3-byte kernel. lsbFirst matters only for 6, 8 and 10 bytes,
    // where a sample has two bytes to choose from.
    switch (K) {
    case kCmy8:
        switch (bytes) {
        case 4:
            return &RasterProcessor::rgb32ToCmy8;
        case 5:
            return &RasterProcessor::rgb40ToCmy8;
        case 6:
            return lsbFirst ? &RasterProcessor::rgb48LsbToCmy8 : &RasterProcessor::rgb48MsbToCmy8;
        case 8:
            return lsbFirst ? &RasterProcessor::rgb64LsbToCmy8 : &RasterProcessor::rgb64MsbToCmy8;
        case 10:
            return lsbFirst ? &RasterProcessor::rgb80LsbToCmy8 : &RasterProcessor::rgb80MsbToCmy8;
        default:
            return &RasterProcessor::rgb24ToCmy8;
        }
    case kGrey8:
        switch (bytes) {
        case 4:
            return &RasterProcessor::rgb32ToGrey8;
        case 5:
            return &RasterProcessor::rgb40ToGrey8;
        case 6:
            return lsbFirst ? &RasterProcessor::rgb48LsbToGrey8 : &RasterProcessor::rgb48MsbToGrey8;
        case 8:
            return lsbFirst ? &RasterProcessor::rgb64LsbToGrey8 : &RasterProcessor::rgb64MsbToGrey8;
        case 10:
            return lsbFirst ? &RasterProcessor::rgb80LsbToGrey8 : &RasterProcessor::rgb80MsbToGrey8;
        default:
            return &RasterProcessor::rgb24ToGrey8;
        }
    case kCmy1:
        switch (bytes) {
        case 4:
            return &RasterProcessor::rgb32ToCmy1;
        case 5:
            return &RasterProcessor::rgb40ToCmy1;
        case 6:
            return lsbFirst ? &RasterProcessor::rgb48LsbToCmy1 : &RasterProcessor::rgb48MsbToCmy1;
        case 8:
            return lsbFirst ? &RasterProcessor::rgb64LsbToCmy1 : &RasterProcessor::rgb64MsbToCmy1;
        case 10:
            return lsbFirst ? &RasterProcessor::rgb80LsbToCmy1 : &RasterProcessor::rgb80MsbToCmy1;
        default:
            return &RasterProcessor::rgb24ToCmy1;
        }
    case kGrey1:
        switch (bytes) {
        case 4:
            return &RasterProcessor::rgb32ToGrey1;
        case 5:
            return &RasterProcessor::rgb40ToGrey1;
        case 6:
            return lsbFirst ? &RasterProcessor::rgb48LsbToGrey1 : &RasterProcessor::rgb48MsbToGrey1;
        case 8:
            return lsbFirst ? &RasterProcessor::rgb64LsbToGrey1 : &RasterProcessor::rgb64MsbToGrey1;
        case 10:
            return lsbFirst ? &RasterProcessor::rgb80LsbToGrey1 : &RasterProcessor::rgb80MsbToGrey1;
        default:
            return &RasterProcessor::rgb24ToGrey1;
        }
    }
    // Each value of Kind has returned by now; this gives the function a result for any other K.
    return nullptr;
}

int bytesForBits(uint8_t bitsPerPixel)
{
    // 24 bits and any depth not listed count as three bytes, in line with the default of pick().
    switch (bitsPerPixel) {
    case 32: return 4;
    case 40: return 5;
    case 48: return 6;
    case 64: return 8;
    case 80: return 10;
    default: return 3;
    }
}

int bytesForSamples(uint8_t sampleBits, uint8_t extra)
{
    // More than two extra samples, or a depth other than 8 or 16, is treated as 8-bit RGB.
    // Otherwise 16-bit samples with one extra give (3 + 1) * 2 = 8 bytes, and 8-bit samples with
    // two extra give 5.
    if (extra > 2 || (sampleBits != 8 && sampleBits != 16))
        return 3;
    return (3 + extra) * (sampleBits / 8);
}
} // namespace

uint32_t RasterProcessor::interleavedToCmy8(uint8_t bitsPerPixel, int32_t byteOrder, const RasterBand& src, RasterBand& dst)
{
    // A byteOrder of 1 means the low byte comes first; any other value reads the high byte first.
    m_cmyKernel = pick<kCmy8>(bytesForBits(bitsPerPixel), byteOrder == 1);
    m_cmyKernel(*this, src, dst);
    return 0;
}

uint32_t RasterProcessor::interleavedToGrey8(uint8_t bitsPerPixel, int32_t byteOrder, const RasterBand& src, RasterBand& dst)
{
    m_greyKernel = pick<kGrey8>(bytesForBits(bitsPerPixel), byteOrder == 1);
    m_greyKernel(*this, src, dst);
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::halftoneRgbToCmy1(uint8_t sampleBits, int32_t lsbFirst, const RasterBand& src, RasterBand& dst)
{
    // Has to come before the kernel, which only adds dots.
    clearRows(dst, 3, src.rows);
    // The pixel size comes from the sample depth and m_extraSamples here, not from a total of bits
    // as in interleavedToCmy8(), so m_extraSamples has to be set before the call.
    m_halftoneKernelA = pick<kCmy1>(bytesForSamples(sampleBits, m_extraSamples), lsbFirst == 1);
    m_halftoneKernelA(*this, src, dst);
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::halftoneRgbToGrey1(uint8_t sampleBits, int32_t lsbFirst, const RasterBand& src, RasterBand& dst)
{
    clearRows(dst, 1, src.rows);
    m_halftoneKernelB = pick<kGrey1>(bytesForSamples(sampleBits, m_extraSamples), lsbFirst == 1);
    m_halftoneKernelB(*this, src, dst);
    m_kernelConverted = 1;
    return 0;
}

namespace {
// Grey sample x of a 4- or 8-bit row.
unsigned greySample(const uint8_t* in, uint32_t x, uint8_t bits)
{
    // The high nibble is the left pixel: a byte of 0xA3 gives 10 for even x and 3 for odd x. The
    // values stay within 0 to 15, which is the range of the cells after update().
    if (bits == 4)
        return (x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4);
    return in[x];
}
} // namespace

uint32_t RasterProcessor::halftoneGrey(uint8_t bits, const RasterBand& src, RasterBand& dst)
{
    clearRows(dst, 1, src.rows);
    // The sample itself is the ink, so larger values print more dots. 4-bit rows, and matrices the
    // fast route refuses, go on to the general loop.
    if (bits == 8 && halftoneGrey8(src, dst, planeMatrix(3), false)) {
        m_kernelConverted = 1;
        return 0;
    }
    // Both sample sizes stop at the width: an odd 4-bit row's last low nibble is padding.
    const uint32_t pixels = dst.width;
    halftoneRows(src, dst, 1, pixels, [bits](const uint8_t* in, uint32_t x, unsigned* inks) { inks[0] = greySample(in, x, bits); }, false);
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::halftoneGreyInverted(uint8_t bits, const RasterBand& src, RasterBand& dst)
{
    clearRows(dst, 1, src.rows);
    if (bits == 8 && halftoneGrey8(src, dst, planeMatrix(3), true)) {
        m_kernelConverted = 1;
        return 0;
    }
    // Both sample sizes stop at the width: an odd 4-bit row's last low nibble is padding.
    const uint32_t pixels = dst.width;
    // Inversion stays within the range of the sample: 3 becomes 12 for 4 bits and 252 for 8 bits.
    const unsigned top = bits == 4 ? 15 : 255;
    halftoneRows(src, dst, 1, pixels,
        [bits, top](const uint8_t* in, uint32_t x, unsigned* inks) { inks[0] = top - greySample(in, x, bits); }, false);
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::expandGrey(uint8_t bits, const RasterBand& src, RasterBand& dst)
{
    for (uint32_t i = 0; i < src.rows; ++i) {
        const uint8_t* in = row(src, 0, i);
        uint8_t* out = dstRow(dst, 0, i);
        // Each nibble moves to the high half of its own byte, with zeros below: 0xAB becomes 0xA0
        // and then 0xB0.
        if (bits == 4) {
            // Pixel by pixel up to the width: an odd row's last low nibble is padding and has no
            // destination byte.
            for (uint32_t x = 0; x < dst.width; ++x)
                out[x] = static_cast<uint8_t>((x & 1) ? in[x >> 1] << 4 : in[x >> 1] & 0xF0);
        } else {
            // The destination's row length, but never past the source row.
            std::memcpy(out, in, std::min(dst.bytesPerRow, src.bytesPerRow));
        }
    }
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::expandGreyInverted(uint8_t bits, const RasterBand& src, RasterBand& dst)
{
    for (uint32_t i = 0; i < src.rows; ++i) {
        const uint8_t* in = row(src, 0, i);
        uint8_t* out = dstRow(dst, 0, i);
        if (bits == 4) {
            for (uint32_t x = 0; x < dst.width; ++x) {
                // Inverted before it is split: 0xAB turns into 0x54, which gives 0x50 and 0x40.
                // The low halves are zero here too, as in expandGrey().
                const uint8_t v = static_cast<uint8_t>(~in[x >> 1]);
                out[x] = static_cast<uint8_t>((x & 1) ? v << 4 : v & 0xF0);
            }
        } else {
            for (uint32_t x = 0; x < dst.width; ++x)
                out[x] = static_cast<uint8_t>(~in[x]);
        }
    }
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::halftoneCmykToCmy1(const RasterBand& src, RasterBand& dst)
{
    clearRows(dst, 3, src.rows);
    halftoneRows(src, dst, 3, dst.width,
        [](const uint8_t* in, uint32_t x, unsigned* inks) {
            // The output has no plane for K, so K is added to each colour: C 200 with K 100 gives
            // a capped 255. Left at 300 it would print even on a cell of 255, which is to stay
            // blank.
            const uint8_t* p = in + 4 * size_t(x);
            for (int k = 0; k < 3; ++k)
                inks[k] = sat(unsigned(p[k]) + p[3]);
        },
        true);
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::halftoneCmykToGrey1(const RasterBand& src, RasterBand& dst)
{
    clearRows(dst, 1, src.rows);
    halftoneRows(src, dst, 1, dst.width,
        [](const uint8_t* in, uint32_t x, unsigned* inks) {
            // K is added to each ink before the weighting. C 100, M 0, Y 0 and K 200 make the inks
            // 255, 200 and 200 and a grey of 55435 >> 8 = 216. As the weights sum to 256, the
            // result needs no cap of its own.
            const uint8_t* p = in + 4 * size_t(x);
            inks[0] = (77 * sat(unsigned(p[0]) + p[3]) + 150 * sat(unsigned(p[1]) + p[3]) + 29 * sat(unsigned(p[2]) + p[3])) >> 8;
        },
        false);
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::cmykToCmy8(const RasterBand& src, RasterBand& dst)
{
    for (uint32_t i = 0; i < src.rows; ++i)
        for (uint32_t x = 0; x < dst.width; ++x) {
            // Four bytes per pixel in one plane, K last, so a source row must hold 4 * dst.width
            // bytes.
            const uint8_t* p = row(src, 0, i) + 4 * size_t(x);
            for (int k = 0; k < 3; ++k)
                dstRow(dst, k, i)[x] = sat(unsigned(p[k]) + p[3]);
        }
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::invertedCmykToCmy8(const RasterBand& src, RasterBand& dst)
{
    for (uint32_t i = 0; i < src.rows; ++i)
        for (uint32_t x = 0; x < dst.width; ++x) {
            // The stored bytes are 255 less the ink: each ink with K added, as cmykToCmy8 does.
            const uint8_t* p = row(src, 0, i) + 4 * size_t(x);
            // Bytes of 55 and 155 stand for inks of 200 and 100 and give 255 after the cap.
            for (int k = 0; k < 3; ++k)
                dstRow(dst, k, i)[x] = sat((255u - p[k]) + (255u - p[3]));
        }
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::cmykToPlanes(const RasterBand& src, RasterBand& dst)
{
    for (uint32_t i = 0; i < src.rows; ++i)
        for (uint32_t x = 0; x < dst.width; ++x) {
            const uint8_t* p = row(src, 0, i) + 4 * size_t(x);
            // K keeps a plane of its own here, so nothing is folded in or capped, and dst needs
            // all four planes.
            for (int k = 0; k < 4; ++k)
                dstRow(dst, k, i)[x] = p[k];
        }
    return 0;
}

uint32_t RasterProcessor::cmykToGrey8(const RasterBand& src, RasterBand& dst)
{
    for (uint32_t i = 0; i < src.rows; ++i)
        for (uint32_t x = 0; x < dst.width; ++x) {
            const uint8_t* p = row(src, 0, i) + 4 * size_t(x);
            // K is added after the weighting, unlike in halftoneCmykToGrey1(): C 100 and K 200
            // with no M or Y give (7700 >> 8) + 200 = 230.
            dstRow(dst, 0, i)[x] = sat(((77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8) + p[3]);
        }
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::invertedCmykToGrey8(const RasterBand& src, RasterBand& dst)
{
    for (uint32_t i = 0; i < src.rows; ++i)
        for (uint32_t x = 0; x < dst.width; ++x) {
            const uint8_t* p = row(src, 0, i) + 4 * size_t(x);
            // 65280 is 255 * 256, so the shifted part is the weighted ink behind the inverted
            // bytes, and 255 - p[3] is K. The sum cannot fall below 0, so only the top is capped:
            // bytes 255, 255, 255 and 155 give 0 - 155 + 255 = 100.
            const int v = ((65280 - 77 * p[0] - 150 * p[1] - 29 * p[2]) >> 8) - p[3] + 255;
            dstRow(dst, 0, i)[x] = static_cast<uint8_t>(v <= 255 ? v : 255);
        }
    m_kernelConverted = 1;
    return 0;
}

namespace {
// Row i of plane k of a source whose rows carry n line-interleaved planes.
const uint8_t* interleavedPlane(const RasterBand& src, uint8_t n, uint32_t i, int k)
{
    return src.planes[0] + (size_t(n) * i + k) * src.bytesPerRow;
}
} // namespace

uint32_t RasterProcessor::invertRgbBitPlanes(uint8_t n, const RasterBand& src, RasterBand& dst)
{
    // Rounded up to whole bytes: 10 pixels take 2 bytes, and the six padding bits are inverted
    // with the rest.
    const uint32_t bytes = (dst.width + 7) / 8;
    for (uint32_t i = 0; i < src.rows; ++i)
        for (int k = 0; k < 3 && k < n; ++k) {
            const uint8_t* in = interleavedPlane(src, n, i, k);
            uint8_t* out = dstRow(dst, k, i);
            for (uint32_t b = 0; b < bytes; ++b)
                out[b] = static_cast<uint8_t>(~in[b]);
        }
    return 0;
}

uint32_t RasterProcessor::copyBitPlanes(uint8_t n, const RasterBand& src, RasterBand& dst)
{
    // Planes past the third are dropped, and with fewer than three the other destination planes
    // stay as they were. The full source row is copied, not just the bytes the width needs.
    for (uint32_t i = 0; i < src.rows; ++i)
        for (int k = 0; k < 3 && k < n; ++k)
            std::memcpy(dstRow(dst, k, i), interleavedPlane(src, n, i, k), src.bytesPerRow);
    return 0;
}

uint32_t RasterProcessor::foldBlackBitPlanes(uint8_t n, const RasterBand& src, RasterBand& dst)
{
    // With fewer than four planes nothing is written, and the answer is still 0.
    if (n < 4)
        return 0;
    const uint32_t bytes = (dst.width + 7) / 8;
    for (uint32_t i = 0; i < src.rows; ++i) {
        // The first source plane is ORed into the three that follow it, so a pixel set there is
        // set in each output plane: 0x80 over 0x01 gives 0x81.
        const uint8_t* k = interleavedPlane(src, n, i, 0);
        for (int p = 0; p < 3; ++p) {
            const uint8_t* in = interleavedPlane(src, n, i, p + 1);
            uint8_t* out = dstRow(dst, p, i);
            for (uint32_t b = 0; b < bytes; ++b)
                out[b] = static_cast<uint8_t>(k[b] | in[b]);
        }
    }
    return 0;
}

uint32_t RasterProcessor::reorderBitPlanes(uint8_t n, const RasterBand& src, RasterBand& dst)
{
    if (n < 4)
        return 0;
    // The first source plane moves to the end: planes 0, 1, 2 and 3 of dst come from planes 1, 2,
    // 3 and 0.
    for (uint32_t i = 0; i < src.rows; ++i)
        for (int p = 0; p < 4; ++p)
            std::memcpy(dstRow(dst, p, i), interleavedPlane(src, n, i, (p + 1) % 4), src.bytesPerRow);
    return 0;
}

namespace {
// Palette index of pixel x: bit k from interleaved bit plane k.
unsigned planeIndex(const RasterBand& src, uint8_t n, uint32_t i, uint32_t x)
{
    // A pixel set in planes 0 and 2 has index 1 + 4 = 5. Stopping after eight planes keeps the
    // index within 255.
    unsigned index = 0;
    for (int k = 0; k < n && k < 8; ++k)
        if (interleavedPlane(src, n, i, k)[x >> 3] & (0x80u >> (x & 7)))
            index |= 1u << k;
    return index;
}

unsigned packedIndex(const uint8_t* in, uint32_t x, uint8_t bits)
{
    // The leftmost pixel lies in the highest bits. At 2 bits, pixel 5 is in byte 1 and is shifted
    // right by 6 - 2 * 1 = 4.
    switch (bits) {
    case 1: return (in[x >> 3] >> (7 - (x & 7))) & 1u;
    case 2: return (in[x >> 2] >> (6 - 2 * (x & 3))) & 3u;
    case 4: return (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
    default: return in[x];
    }
}

// packedIndex() reads any other depth as whole bytes, so the packed kernels ask here first.
bool packedBitsOk(uint8_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// Whole output bytes take the pixels that pad the row, but never more than the source row holds.
uint32_t paddedPixels(const RasterBand& src, const RasterBand& dst, unsigned bitsPerPixel)
{
    // A width of 10 is taken as 16 pixels, unless the source row ends sooner: 12 bytes of 8-bit
    // indexes give 12.
    return std::min<uint32_t>((dst.width + 7) / 8 * 8, src.bytesPerRow * 8 / bitsPerPixel);
}
} // namespace

uint32_t RasterProcessor::indexedPlanesToCmy8(const ColourTable& t, uint8_t n, const RasterBand& src, RasterBand& dst)
{
    for (uint32_t i = 0; i < src.rows; ++i)
        for (uint32_t x = 0; x < dst.width; ++x) {
            // The index is worked out once per pixel and serves three table bytes, 3 * e to 3 * e
            // + 2. Their complements are the inks.
            const unsigned e = planeIndex(src, n, i, x);
            for (int k = 0; k < 3; ++k)
                row(dst, k, i)[x] = static_cast<uint8_t>(~t.bytes[3 * e + k]);
        }
    return 0;
}

uint32_t RasterProcessor::indexedPlanesToGrey8(const ColourTable& t, uint8_t n, const RasterBand& src, RasterBand& dst)
{
    // From byte 768, after 256 entries of three bytes, the table has one byte per index. It is
    // written as it stands, not complemented like the colours.
    for (uint32_t i = 0; i < src.rows; ++i)
        for (uint32_t x = 0; x < dst.width; ++x)
            row(dst, 0, i)[x] = t.bytes[768 + planeIndex(src, n, i, x)];
    m_kernelConverted = 1;
    return 0;
}

template <class Ink>
void RasterProcessor::halftoneIndexedRows(uint8_t n, const RasterBand& src, RasterBand& dst, int planeCount, Ink ink, bool cmy)
{
    // The depth is 1 because each line carries a single bit of the index for its pixels.
    const uint32_t pixels = paddedPixels(src, dst, 1);
    for (uint32_t i = 0; i < src.rows; ++i) {
        // halftoneRows() moves on by one line per row, whereas a row here spans n lines. It is
        // therefore called for one row at a time, and d.rows moves on by i so that the destination
        // row and the page row are those of the whole band.
        RasterBand one = src;
        one.planes[0] = const_cast<uint8_t*>(interleavedPlane(src, n, i, 0));
        one.rows = 1;
        RasterBand d = dst;
        d.rows = dst.rows + i;
        // d already starts at row i, so one row is blanked just before its dots are added.
        clearRows(d, planeCount, 1);
        // The row pointer is ignored: ink gets the row number i instead, since it has to gather
        // bits from n lines.
        halftoneRows(one, d, planeCount, pixels,
            [&](const uint8_t*, uint32_t x, unsigned* inks) { ink(i, x, inks); }, cmy);
    }
    m_kernelConverted = 1;
}

uint32_t RasterProcessor::indexedPlanesToCmy1(const ColourTable& t, uint8_t n, const RasterBand& src, RasterBand& dst)
{
    halftoneIndexedRows(n, src, dst, 3,
        [&](uint32_t i, uint32_t x, unsigned* inks) {
            // Looked up once for the three inks, as the walk over the planes is the costly part.
            const unsigned e = planeIndex(src, n, i, x);
            for (int k = 0; k < 3; ++k)
                inks[k] = 255u - t.bytes[3 * e + k];
        },
        true);
    return 0;
}

uint32_t RasterProcessor::indexedPlanesToGrey1(const ColourTable& t, uint8_t n, const RasterBand& src, RasterBand& dst)
{
    // The table's grey byte is the ink as it stands and is screened with the matrix of K.
    halftoneIndexedRows(n, src, dst, 1,
        [&](uint32_t i, uint32_t x, unsigned* inks) { inks[0] = t.bytes[768 + planeIndex(src, n, i, x)]; }, false);
    return 0;
}

uint32_t RasterProcessor::packedIndexToCmy8(const ColourTable& t, uint8_t bits, const RasterBand& src, RasterBand& dst)
{
    // An unsupported depth leaves dst as it was.
    if (!packedBitsOk(bits))
        return 0;
    for (uint32_t i = 0; i < src.rows; ++i)
        for (uint32_t x = 0; x < dst.width; ++x) {
            const unsigned e = packedIndex(row(src, 0, i), x, bits);
            for (int k = 0; k < 3; ++k)
                dstRow(dst, k, i)[x] = static_cast<uint8_t>(~t.bytes[3 * e + k]);
        }
    return 0;
}

uint32_t RasterProcessor::packedIndexToGrey8(const ColourTable& t, uint8_t bits, const RasterBand& src, RasterBand& dst)
{
    if (packedBitsOk(bits))
        for (uint32_t i = 0; i < src.rows; ++i)
            for (uint32_t x = 0; x < dst.width; ++x)
                dstRow(dst, 0, i)[x] = t.bytes[768 + packedIndex(row(src, 0, i), x, bits)];
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::packedIndexToCmy1(const ColourTable& t, uint8_t bits, const RasterBand& src, RasterBand& dst)
{
    // Cleared before the depth is tested, so an unsupported depth leaves blank rows and not old
    // dots.
    clearRows(dst, 3, src.rows);
    if (packedBitsOk(bits))
        halftoneRows(src, dst, 3, paddedPixels(src, dst, bits),
            [&](const uint8_t* in, uint32_t x, unsigned* inks) {
                // Indexes reach 255 at most, so the colour bytes end at 3 * 255 + 2 = 767, just
                // before the greys.
                const unsigned e = packedIndex(in, x, bits);
                for (int k = 0; k < 3; ++k)
                    inks[k] = 255u - t.bytes[3 * e + k];
            },
            true);
    m_kernelConverted = 1;
    return 0;
}

uint32_t RasterProcessor::packedIndexToGrey1(const ColourTable& t, uint8_t bits, const RasterBand& src, RasterBand& dst)
{
    // Blank rows are the result for an unsupported depth here as well; otherwise the table's grey
    // byte is screened as ink, without inversion.
    clearRows(dst, 1, src.rows);
    if (packedBitsOk(bits))
        halftoneRows(src, dst, 1, paddedPixels(src, dst, bits),
            [&](const uint8_t* in, uint32_t x, unsigned* inks) { inks[0] = t.bytes[768 + packedIndex(in, x, bits)]; }, false);
    m_kernelConverted = 1;
    return 0;
}
