/*
 * Turns bands of 1-bit or 8-bit ink planes into 1-bit dots by error diffusion. processBand checks
 * the band, resolves the input and output addresses and passes them to processLines8 or
 * processLines1. Those walk the window line by line and plane by plane, and the Floyd-Steinberg or
 * random class then decides the dots of one line. The error rows and m_currentLine outlive a band,
 * so the bands of a page must arrive in order, after a successful setUp that sizes the rows.
 */
#include "halftone/ErrorDiffusionHalftoners.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

// Filled once, on the first call, from a generator with a fixed seed, so the bytes are the same in
// every run.
const std::array<uint8_t, 16384>& randomByteTable()
{
    static const std::array<uint8_t, 16384> table = [] {
        std::array<uint8_t, 16384> t {};
        MotherGenerator g;
        g.seed(0);
        for (uint8_t& b : t)
            b = g.nextByte();
        return t;
    }();
    return table;
}

// Returns 1 when the band was halftoned and 0 when it was refused; a band outside the window
// returns what clearOutput gives.
int ErrorDiffusionBasedHalftoner::processBand(IRasterBuffer& band, IRasterBuffer& output)
{
    Addressing a;
    const Located where = locate(band, output, a);
    if (where == Located::Outside)
        return clearOutput(output);
    if (where == Located::Refused)
        return 0;
    uint8_t* data = band.GetData();
    if (!data)
        return 0;
    // Only the window's words are written: the rest of a reused output must not keep an earlier band.
    std::memset(output.GetData(), 0, static_cast<size_t>(output.GetBytesPerLine()) * output.GetLines());
    if (band.GetBitsPerComponent() == 1) {
        // The 1-bit input is laid out like the output: same line and plane steps.
        if (band.GetBytesPerLine() != output.GetBytesPerLine() || band.GetLines() < m_firstLineInBand + m_lineCount
            || band.GetLength() < output.GetBytesPerLine() * band.GetLines())
            return 0;
        // The planes lie side by side within each line: with 400 bytes per line and 4 planes they
        // start at bytes 0, 100, 200 and 300.
        const int64_t planeBytes = band.GetBytesPerLine() / m_planes;
        const uint8_t* first = data + m_firstLineInBand * static_cast<int64_t>(band.GetBytesPerLine());
        for (int k = 0; k < m_planes; ++k)
            a.in[k] = first + k * planeBytes;
        a.inLineStep = band.GetBytesPerLine();
        processLines1(a);
        return 1;
    }
    if (band.GetBitsPerComponent() != 8)
        return 0;
    int organisation = band.GetOrganisation();
    const int format = band.GetFormatCode();
    if (organisation == 1 && (format == 1 || format == 3 || format == 4) && (m_planes == 3 || m_planes == 4)) {
        if (static_cast<int64_t>(band.GetLength()) < static_cast<int64_t>(band.GetBytesPerLine()) * band.GetLines())
            return 0;
        // This rewrites the band's own data, so the caller's buffer holds separated planes
        // afterwards. Only the local organisation value records the change.
        deinterleave(data, band.GetBytesPerLine(), band.GetLines(), m_planes);
        organisation = 2;
    }
    if (!addressInput8(band, organisation, a))
        return 0;
    processLines8(a);
    return 1;
}

// Regroups each line in place from pixel order to plane order, through a copy of the line. With n
// = 3 and 6 bytes, b is 2 and the old bytes 0 to 5 end up in the order 0, 3, 1, 4, 2, 5. Bytes
// left over when the length is no multiple of n stay where they are.
void ErrorDiffusionBasedHalftoner::deinterleave(uint8_t* data, int32_t lineLength, int32_t lines, int n)
{
    if (lineLength <= 0)
        return;
    if (m_conversion.size() != static_cast<size_t>(lineLength))
        m_conversion.assign(static_cast<size_t>(lineLength), 0);
    const int32_t b = lineLength / n;
    for (int32_t l = 0; l < lines; ++l) {
        uint8_t* line = data + static_cast<int64_t>(l) * lineLength;
        std::memcpy(m_conversion.data(), line, static_cast<size_t>(lineLength));
        for (int k = 0; k < n; ++k)
            for (int32_t i = 0; i < b; ++i)
                line[k * b + i] = m_conversion[static_cast<size_t>(i) * n + k];
    }
}

LinearBasedHalftoner::LinearBasedHalftoner()
{
    m_maxInks = MaxPlanes;
    for (int l = 0; l < 256; ++l)
        m_identity[l] = l << 16;
    for (int k = 0; k < MaxPlanes; ++k) {
        m_lut[k] = m_identity.data();
        m_fullInk[k] = m_identity[255];
    }
}

// Takes one 256-entry table per ink, ignoring inks beyond MaxPlanes. A single null table makes all
// planes use the identity table. A sample count other than 256 is refused before anything is
// changed.
int LinearBasedHalftoner::initialise(int mode, const uint16_t* const* tables, uint8_t inkCount, uint16_t sampleCount,
    const uint8_t* const*, uint8_t, uint16_t, uint16_t)
{
    if (sampleCount != 256)
        return 0;
    m_mode = mode;
    bool builtIn = inkCount == 0 || tables == nullptr;
    for (int k = 0; !builtIn && k < inkCount; ++k)
        builtIn = tables[k] == nullptr;
    m_luts.clear();
    if (builtIn) {
        m_maxInks = MaxPlanes;
        for (int k = 0; k < MaxPlanes; ++k) {
            m_lut[k] = m_identity.data();
            m_fullInk[k] = m_identity[255];
        }
        return 1;
    }
    const int inks = std::min<int>(inkCount, MaxPlanes);
    try {
        m_luts.resize(static_cast<size_t>(inks));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_maxInks = static_cast<uint8_t>(inks);
    for (int k = 0; k < inks; ++k) {
        // Brings 16-bit entries to the scale of the identity table: 65535 * 65536 / 257 is 255 <<
        // 16. The product does not fit 32 bits, hence the 64-bit step.
        for (int l = 0; l < 256; ++l)
            m_luts[k][l] = static_cast<int32_t>(static_cast<int64_t>(tables[k][l]) * 65536 / 257);
        m_lut[k] = m_luts[k].data();
        // The floor of 0x4040 is 64 * 257, so full ink is at least 64 << 16 and the threshold
        // derived from it cannot fall to 0, even for an all-zero table. The table entries
        // themselves are not raised.
        m_fullInk[k] = static_cast<int32_t>(static_cast<int64_t>(std::max<uint16_t>(tables[k][255], 0x4040)) * 65536 / 257);
    }
    return 1;
}

int LinearBasedHalftoner::setUp(IParameterSet& parameters, IRasterBuffer& band)
{
    if (HalftonerBase::setUp(parameters, band) != 1)
        return 0;
    // Each plane's row has a spare cell at both ends: the error for pixel k is in cell k + 1, so
    // the line methods can write beside the first and last pixel without a test.
    const int64_t cells = static_cast<int64_t>(m_planes) * (static_cast<int64_t>(m_windowWidth) + 2);
    try {
        m_errorRows.assign(static_cast<size_t>(cells), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    initErrorRows();
    // The constant seed restarts the same random sequence at every set-up.
    m_generator.seed(2442311);
    return 1;
}

void LinearBasedHalftoner::initErrorRows() { std::fill(m_errorRows.begin(), m_errorRows.end(), InitialError); }

void LinearBasedHalftoner::reset()
{
    // Swapping with an empty vector releases the memory, which clear() would not. setUp has to run
    // again before further lines, because pass points into these rows.
    std::vector<int32_t>().swap(m_errorRows);
    pageReset();
}

LinearBasedHalftoner::Pass LinearBasedHalftoner::pass(const Addressing& a, int plane) const
{
    Pass p {};
    p.in = a.in[plane];
    p.out = a.out[plane];
    // The cast is needed because the line methods update the errors through this pointer. For a
    // window of 100 pixels, plane 2 starts at cell 204.
    p.e = const_cast<int32_t*>(m_errorRows.data()) + static_cast<int64_t>(plane) * (m_windowWidth + 2);
    p.lut = m_lut[plane];
    p.fullInk = m_fullInk[plane];
    p.threshold = p.fullInk >> 1;
    return p;
}

void LinearBasedHalftoner::clearWindowWords(uint32_t* out) const
{
    std::memset(out + m_firstWord, 0, static_cast<size_t>(m_lastWord - m_firstWord + 1) * 4);
}

void LinearBasedHalftoner::copyWindowWords(const uint8_t* in, uint32_t* out) const
{
    std::memcpy(out + m_firstWord, in + static_cast<int64_t>(m_firstWord) * 4,
        static_cast<size_t>(m_lastWord - m_firstWord + 1) * 4);
}

void LinearBasedHalftoner::processLines8(Addressing& a)
{
    for (int32_t n = 0; n < m_lineCount; ++n) {
        // The direction alternates from line to line and is the same for all planes of a line, as
        // the counter moves on only after the last plane. The counter runs on across bands.
        const bool forward = (m_currentLine & 1) == 0;
        for (int j = 0; j < m_planes; ++j) {
            Pass p = pass(a, j);
            p.in += static_cast<int64_t>(m_pixelOffset) * m_stride;
            clearWindowWords(p.out);
            forward ? forwardLine8(p) : backwardLine8(p);
            a.in[j] += a.inLineStep;
            a.out[j] += a.outLineWords;
        }
        ++m_currentLine;
    }
}

void LinearBasedHalftoner::processLines1(Addressing& a)
{
    for (int32_t n = 0; n < m_lineCount; ++n) {
        const bool forward = (m_currentLine & 1) == 0;
        for (int j = 0; j < m_planes; ++j) {
            const Pass p = pass(a, j);
            // True only for the highest level the table scaling can reach, 0xFF0000: the 1-bit
            // input is then copied and the error rows stay untouched. A table ending in 65534
            // gives 0xFEFF00 and is diffused.
            if (p.fullInk > 0xFEFFFF) {
                copyWindowWords(p.in, p.out);
            } else {
                clearWindowWords(p.out);
                forward ? forwardLine1(p) : backwardLine1(p);
            }
            a.in[j] += a.inLineStep;
            a.out[j] += a.outLineWords;
        }
        ++m_currentLine;
    }
}

// ------------------------------------------------------------------ Floyd-Steinberg

template <class Level> void FloydSteinbergHalftoner::line(const Pass& p, bool forward, Level level)
{
    // One row serves both lines: cells ahead of the pixel still hold errors from the line above,
    // cells behind it already collect those for the line below.
    const int32_t w = m_windowWidth, t = p.threshold;
    int32_t* e = p.e;
    auto dot = [&](int32_t k, int32_t& v) {
        if (v > t) {
            setBit(p.out, outputBit(k));
            v -= FullDot;
        }
    };
    // The first pixel's error from above is taken into the carry and leaves its cell, so that it is
    // not handed down a second time.
    if (forward) {
        int32_t carry = e[1];
        e[1] = 0;
        for (int32_t i = 0; i < w - 1; ++i) {
            int32_t v = carry + level(i);
            dot(i, v);
            // The shares are 1, 5 and 3 sixteenths for the line below, and the carry takes the
            // rest with the rounding remainder. For v = 1000, h is 62: 62, 310 and 186 go down and
            // 442 moves on. The next pixel's error g must be read before h replaces it.
            const int32_t h = v >> 4, g = e[i + 2];
            e[i + 2] = h;
            e[i] += 3 * h;
            e[i + 1] += 5 * h;
            carry = v - 9 * h + g;
        }
        // No pixel follows, so only 3 and 9 sixteenths are handed down and the remainder is
        // dropped. A window one pixel wide comes straight here.
        const int32_t i = w - 1;
        int32_t v = carry + level(i);
        dot(i, v);
        const int32_t h = v >> 4;
        e[i] += 3 * h;
        e[i + 1] += 9 * h;
    } else {
        // Mirror image of the forward run: e[i] is now the cell of the next pixel and e[i + 2]
        // that of the previous one.
        int32_t carry = e[w];
        e[w] = 0;
        for (int32_t i = w - 1; i > 0; --i) {
            int32_t v = carry + level(i);
            dot(i, v);
            const int32_t h = v >> 4, g = e[i];
            e[i] = h;
            e[i + 2] += 3 * h;
            e[i + 1] += 5 * h;
            carry = v - 9 * h + g;
        }
        int32_t v = carry + level(0);
        dot(0, v);
        const int32_t h = v >> 4;
        e[2] += 3 * h;
        e[1] += 9 * h;
    }
}

void FloydSteinbergHalftoner::forwardLine8(const Pass& p)
{
    line(p, true, [&](int32_t k) { return p.lut[p.in[static_cast<int64_t>(k) * m_stride]]; });
}

void FloydSteinbergHalftoner::backwardLine8(const Pass& p)
{
    line(p, false, [&](int32_t k) { return p.lut[p.in[static_cast<int64_t>(k) * m_stride]]; });
}

void FloydSteinbergHalftoner::forwardLine1(const Pass& p)
{
    line(p, true, [&](int32_t k) { return inputBit(p.in, k) ? p.fullInk : 0; });
}

void FloydSteinbergHalftoner::backwardLine1(const Pass& p)
{
    line(p, false, [&](int32_t k) { return inputBit(p.in, k) ? p.fullInk : 0; });
}

// ------------------------------------------------------------------ random error diffusion

void RandomEDHalftoner::split(const Pass& p, int32_t k, int32_t level, uint8_t r, int32_t& carry, int32_t next)
{
    // The error is split in two: r/256 of it goes to the same pixel of the next line, the rest to
    // the next pixel of this one. With v = 25600 and r = 64, 6400 goes down and 19200 is carried,
    // plus `next`, the next pixel's error from above.
    int32_t v = carry + level;
    if (v > p.threshold) {
        setBit(p.out, outputBit(k));
        v -= FullDot;
    }
    const int32_t down = (v >> 8) * r;
    p.e[k + 1] = down;
    carry = v - down + next;
}

void RandomEDHalftoner::group(const Pass& p, int32_t k0, bool forward, int32_t& carry)
{
    const auto& table = randomByteTable();
    const int32_t limit = p.threshold / 16;
    for (int q = 0; q < 8; ++q) {
        const int32_t quad = forward ? k0 + 4 * q : k0 + 4 * (7 - q);
        const int32_t first = forward ? quad : quad + 3;
        bool white = true;
        for (int i = 0; i < 4 && white; ++i)
            white = p.in[static_cast<int64_t>(quad + i) * m_stride] == 0;
        // Four zero pixels with little error pending get no dots: the carry is dropped, their
        // cells keep their values and no random bytes are used up. With the identity table the
        // limit is just under 8 levels.
        if (white && static_cast<int64_t>(carry) + p.e[first + 1] <= limit) {
            carry = 0;
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            const int32_t k = forward ? quad + i : quad + 3 - i;
            const uint8_t r = table[m_index % table.size()];
            ++m_index;
            split(p, k, p.lut[p.in[static_cast<int64_t>(k) * m_stride]], r, carry, forward ? p.e[k + 2] : p.e[k]);
        }
    }
}

void RandomEDHalftoner::forwardLine8(const Pass& p)
{
    m_index = m_generator.step();
    const int32_t w = m_windowWidth;
    int32_t carry = p.e[1];
    int32_t k = 0;
    // A group's last pixel also reads the error of the pixel after it, so at least two pixels are
    // left for the loops below. A width of 100 gives groups at 0, 32 and 64, then single pixels
    // from 96.
    for (; k + 34 <= w; k += 32)
        group(p, k, true, carry);
    for (; k <= w - 2; ++k)
        split(p, k, p.lut[p.in[static_cast<int64_t>(k) * m_stride]], m_generator.nextByte(), carry, p.e[k + 2]);
    split(p, w - 1, p.lut[p.in[static_cast<int64_t>(w - 1) * m_stride]], m_generator.nextByte(), carry, 0);
}

void RandomEDHalftoner::backwardLine8(const Pass& p)
{
    m_index = m_generator.step();
    const int32_t w = m_windowWidth;
    int32_t carry = p.e[w];
    // Single pixels come first here, down to a multiple of 32, so that whole groups remain: for a
    // width of 100, pixels 99 to 96, then groups at 64, 32 and 0.
    const int32_t lastWordStart = (w - 1) / 32 * 32;
    for (int32_t k = w - 1; k >= lastWordStart; --k)
        split(p, k, p.lut[p.in[static_cast<int64_t>(k) * m_stride]], m_generator.nextByte(), carry,
            k > 0 ? p.e[k] : 0);
    for (int32_t k0 = lastWordStart - 32; k0 >= 0; k0 -= 32)
        group(p, k0, false, carry);
}

void RandomEDHalftoner::line1(const Pass& p, bool forward)
{
    const int32_t w = m_windowWidth;
    int32_t carry = forward ? p.e[1] : p.e[w];
    for (int32_t n = 0; n < w; ++n) {
        const int32_t k = forward ? n : w - 1 - n;
        const bool last = n == w - 1;
        // The last pixel has no successor, so the spare cell's content must not enter the carry.
        const int32_t next = last ? 0 : (forward ? p.e[k + 2] : p.e[k]);
        split(p, k, inputBit(p.in, k) ? p.fullInk : 0, m_generator.nextByte(), carry, next);
    }
}

void RandomEDHalftoner::forwardLine1(const Pass& p) { line1(p, true); }
void RandomEDHalftoner::backwardLine1(const Pass& p) { line1(p, false); }
