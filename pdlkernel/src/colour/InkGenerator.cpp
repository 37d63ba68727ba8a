/*
 * Turns C, M and Y bytes into C, M, Y and K through tables derived from the settings. The setters
 * store pointers and numbers; buildTables then normalises the functions and fills the tables once,
 * so settings belong before it. A black table set afterwards still reaches the grey table.
 * buildTables and the corrected inking functions write the same normalised curves, so whichever
 * wrote last decides what correctedInkingFunctions shows.
 */
#include "colour/InkGenerator.h"

#include <algorithm>
#include <cmath>

namespace {

// trunc(v + 0.5) of a single-precision product, the half added in double precision, as u16.
uint16_t roundToU16(float v)
{
    const double r = std::trunc(static_cast<double>(v) + 0.5);
    return static_cast<uint16_t>(std::clamp(r, 0.0, 65535.0));
}

} // namespace

InkGenerator::InkGenerator()
{
    for (int r = 0; r < kInks; ++r)
        m_normalizedRefs[r] = m_normalized[static_cast<size_t>(r)].data();
}

void InkGenerator::generateInks(
    uint8_t c, uint8_t m, uint8_t y, uint8_t& outC, uint8_t& outM, uint8_t& outY, uint8_t& outK) const
{
    if (c == 0 && m == 0 && y == 1) {
        outC = 0, outM = 0, outY = 1, outK = 0;
        return;
    }
    const InkTables& t = m_tables;
    const uint8_t c1 = t.cyanIn[c], m1 = t.magentaIn[m], y1 = t.yellowIn[y];
    // With identity tables and a rate of 50, C 200, M 150 and Y 100 give grey 100 and removal 50,
    // so C 150, M 100, Y 50 and K 100.
    const uint8_t i = t.grey[std::min({ c1, m1, y1 })];
    const uint8_t r = t.removal[i];
    auto less = [r](uint8_t v) { return static_cast<uint8_t>(v > r ? v - r : 0); };
    outK = t.black[i];
    outC = t.cyanOut[less(c1)];
    outM = t.magentaOut[less(m1)];
    outY = t.yellowOut[less(y1)];
}

int InkGenerator::setInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber)
{
    m_functions = functions;
    m_inkCount = inkCount;
    m_samples = samplesNumber;
    return 1;
}

int InkGenerator::setSecondaryInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber)
{
    // The samples number is shared with the first set, so the last setter called decides the one
    // buildTables checks.
    m_secondary = functions;
    m_inkCount = inkCount;
    m_samples = samplesNumber;
    return 1;
}

int InkGenerator::setBlackInkUsage(uint8_t* table, uint8_t underColorRemovalRate)
{
    // A rate stored after the build does not change the removal table.
    m_blackUsage = table;
    m_rate = underColorRemovalRate;
    // After the build a new table is read as it stands (the removal never exceeds a component).
    if (m_built && table)
        std::copy(table, table + 256, m_tables.grey.begin());
    return 1;
}

int InkGenerator::buildTables()
{
    if (m_built)
        return 1;
    if (m_functions) {
        if (m_samples != kSamples)
            return 0;
        for (int r = 0; r < kInks; ++r)
            if (!m_functions[r] || m_functions[r][kSamples - 1] == 0)
                return 0;
    }
    InkTables::Table* forward[kInks] = { &m_tables.cyanIn, &m_tables.magentaIn, &m_tables.yellowIn, nullptr };
    InkTables::Table* inverse[kInks] = { &m_tables.cyanOut, &m_tables.magentaOut, &m_tables.yellowOut,
        &m_tables.black };
    InkTables::Table forwardK {};
    forward[3] = &forwardK;
    constexpr int N = kSamples;
    for (int r = 0; r < kInks; ++r) {
        std::array<uint16_t, 256>& z = m_normalized[static_cast<size_t>(r)];
        const uint16_t* f = m_functions ? m_functions[r] : nullptr;
        z[0] = 0;
        // Scales the function to end at 65535: a sample of 500 under a last one of 1000 gives
        // 32768.
        for (int i = 1; i < N; ++i)
            z[static_cast<size_t>(i)] = f ? roundToU16(static_cast<float>(f[i]) / static_cast<float>(f[N - 1]) * 65535.0f)
                                          : static_cast<uint16_t>(i * 257);
        z[N - 1] = 65535;
        auto at = [&z](int i) { return static_cast<float>(z[static_cast<size_t>(i)]) / 65535.0f; };
        InkTables::Table& inv = *inverse[r];
        inv[0] = 0;
        inv[255] = static_cast<uint8_t>(N - 1);
        int i = 0;
        for (int j = 1; j <= 254; ++j) {
            const float t = static_cast<float>(j) / 255.0f;
            // i goes on from the previous j because t rises. It stops at 255 at the latest, as the
            // last sample is pinned to 1, and is at least 1, as sample 0 is 0.
            while (t > at(i))
                ++i;
            // t lies between samples i - 1 and i, and the rounded fraction picks the nearer: 0.43
            // between 0.4 and 0.5 gives i - 1.
            const float d = at(i), e = at(i - 1);
            if (d == e)
                inv[static_cast<size_t>(j)] = static_cast<uint8_t>(i - 1);
            else
                inv[static_cast<size_t>(j)] = static_cast<uint8_t>(
                    static_cast<int>(std::trunc(static_cast<double>((t - e) / (d - e)) + 0.5)) + i - 1);
        }
        InkTables::Table& fw = *forward[r];
        fw[0] = 0;
        for (int k = 1; k < N; ++k)
            fw[static_cast<size_t>(k)] = static_cast<uint8_t>(
                static_cast<int>(std::trunc(static_cast<double>(at(k) * 255.0f) + 0.5)));
    }
    for (int i = 0; i < 256; ++i) {
        // Cuts the caller's own table in place, so the grey amount, and with it the removal, does
        // not exceed the smallest linearised component: 30 at entry 10 becomes 10.
        if (m_blackUsage)
            m_blackUsage[i] = std::min<uint8_t>(m_blackUsage[i], static_cast<uint8_t>(i));
        m_tables.grey[static_cast<size_t>(i)] = m_blackUsage ? m_blackUsage[i] : static_cast<uint8_t>(i);
    }
    // The rate becomes a fraction of 128: 50 gives 64, so entry 101 removes 101 * 64 >> 7 = 50.
    m_ucrFactor = static_cast<uint8_t>(std::min<int>(m_rate, 100) * 128 / 100);
    for (int k = 0; k < 256; ++k)
        m_tables.removal[static_cast<size_t>(k)] = static_cast<uint8_t>((k * m_ucrFactor) >> 7);
    buildPalettes();
    m_built = true;
    return 1;
}

uint8_t InkGenerator::correctInkingFunction(
    int ink, const uint16_t* inc, uint16_t* out, uint16_t limitA, uint16_t limitB)
{
    uint16_t* z = m_normalized[static_cast<size_t>(ink)].data();
    out[0] = 0;
    z[0] = 0;
    if (!inc) {
        for (int i = 1; i <= 255; ++i)
            out[i] = z[i] = roundToU16(static_cast<float>(i) * 65535.0f / 255.0f);
        return 255;
    }
    const uint32_t max = uint32_t(limitA) * limitB;
    uint32_t sum = 0;
    for (int i = 0; i < 255; ++i)
        sum += inc[i];
    // The sums stop rising at this limit. out is scaled to max, the normalised curve to the limit
    // itself, so a limit above 0 makes it end at 65535.
    const uint32_t limit = std::min(max, sum);
    uint32_t d = 0;
    for (int i = 0; i < 255; ++i) {
        d = std::min(limit, d + inc[i]);
        // A maximum or a limit of 0 gives flat curves instead of a division by it.
        out[i + 1] = max ? roundToU16(static_cast<float>(d) * 65535.0f / static_cast<float>(max)) : 0;
        z[i + 1] = limit ? roundToU16(static_cast<float>(d) * 65535.0f / static_cast<float>(limit)) : 0;
    }
    // limit is at most 255 * 65535, so the product with 255 fits 32 bits. A limit of 128 under a
    // maximum of 256 gives 127.
    return max ? static_cast<uint8_t>(limit * 255u / max) : 0;
}

uint8_t InkGenerator::computeCorrectedInkingFunctions(const uint16_t* inc0, uint16_t* out0, const uint16_t* inc1,
    uint16_t* out1, const uint16_t* inc2, uint16_t* out2, const uint16_t* inc3, uint16_t* out3, uint16_t limitA,
    uint16_t limitB)
{
    const uint16_t* inc[4] = { inc0, inc1, inc2, inc3 };
    uint16_t* out[4] = { out0, out1, out2, out3 };
    for (int r = 0; r < kInks; ++r)
        m_ratios[r] = correctInkingFunction(r, inc[r], out[r], limitA, limitB);
    return m_ratios[3];
}

void InkGenerator::buildPalettes()
{
    m_cmy.setSize(8);
    m_cmyk.setSize(16);
    for (uint32_t index = 0; index < 16; ++index) {
        // Black from entry 7 on: all three of C, M and Y, or K.
        const bool k = index >= 7;
        // Each of C, M and Y takes out its opposite light: entry 3, C with M, is (0, 0, 255).
        const int16_t r = (index & 1) || k ? 0 : 255, g = (index & 2) || k ? 0 : 255, b = (index & 4) || k ? 0 : 255;
        m_cmyk.setEntry(index, r, g, b);
        if (index < 8)
            m_cmy.setEntry(index, r, g, b);
    }
    m_palettesPending = false;
}

const InkPalette& InkGenerator::cmyPalette()
{
    if (m_palettesPending)
        buildPalettes();
    return m_cmy;
}

const InkPalette& InkGenerator::cmykPalette()
{
    if (m_palettesPending)
        buildPalettes();
    return m_cmyk;
}
