#include "frontends/cc/CCPatterns.h"

#include "image/RasterRotator.h"
#include "rasterizer/HalftoneLevels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

CCPattern make8(std::initializer_list<uint8_t> rows)
{
    CCPattern p;
    p.width = p.height = 8;
    p.rows.assign(rows.begin(), rows.end());
    return p;
}

CCPattern make16(std::initializer_list<uint16_t> rows)
{
    CCPattern p;
    p.width = p.height = 16;
    for (uint16_t r : rows)
        p.rows.push_back(uint8_t(r >> 8)), p.rows.push_back(uint8_t(r));
    return p;
}

// Sixteen 32-bit rows given twice.
CCPattern make32(std::initializer_list<uint32_t> half)
{
    CCPattern p;
    p.width = p.height = 32;
    for (int twice = 0; twice < 2; ++twice)
        for (uint32_t r : half)
            for (int s = 24; s >= 0; s -= 8)
                p.rows.push_back(uint8_t(r >> s));
    return p;
}

CCPattern blank(uint16_t size)
{
    CCPattern p;
    p.width = p.height = size;
    p.rows.assign(size_t(size) * (size / 8), 0);
    return p;
}

void setBit(CCPattern& p, int row, int column)
{
    p.rows[size_t(row) * (p.width / 8) + size_t(column / 8)] |= uint8_t(0x80 >> (column % 8));
}

constexpr uint8_t kDotStart[20][2] = { { 11, 11 }, { 27, 27 }, { 27, 11 }, { 11, 27 }, { 19, 19 }, { 3, 3 },
    { 3, 19 }, { 19, 3 }, { 19, 11 }, { 3, 27 }, { 3, 11 }, { 19, 27 }, { 27, 19 }, { 11, 3 }, { 11, 19 },
    { 27, 3 }, { 15, 15 }, { 31, 31 }, { 31, 15 }, { 15, 31 } };

// The rank of a cell position in a 32 x 32 ordered-dither matrix (a dispersed order), shifted
// so that the positions of the given start (3 modulo 4) come first.
int bayerRank(int row, int column)
{
    row = (row + 1) & 31, column = (column + 1) & 31;
    int rank = 0;
    for (int bit = 0; bit < 5; ++bit) {
        const int r = (row >> bit) & 1, c = (column >> bit) & 1;
        rank |= (((r ^ c) << 1) | r) << (2 * (4 - bit));
    }
    return rank;
}

// The 1,024 cell positions, the given start first, then by their dither rank.
std::vector<std::pair<int, int>> dotOrder()
{
    std::vector<std::pair<int, int>> order;
    std::vector<bool> used(1024, false);
    for (const auto& p : kDotStart) {
        order.emplace_back(p[0], p[1]);
        used[size_t(p[0] * 32 + p[1])] = true;
    }
    std::vector<std::pair<int, int>> rest;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            if (!used[size_t(r * 32 + c)])
                rest.emplace_back(bayerRank(r, c), r * 32 + c);
    std::sort(rest.begin(), rest.end());
    for (const auto& [rank, pos] : rest)
        order.emplace_back(pos / 32, pos % 32);
    return order;
}

} // namespace

const uint8_t (&CCPatterns::dotOrderStart())[20][2] { return kDotStart; }

CCPatterns::CCPatterns()
    : m_pens(kPens)
{
    m_builtin[0] = make8({ 0, 0, 0, 0, 0, 0, 0, 0 });
    m_builtin[1] = make8({ 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff });
    m_builtin[2] = make8({ 0xff, 0x99, 0x99, 0xff, 0xff, 0x99, 0x99, 0xff });
    m_builtin[3] = make8({ 0xff, 0xff, 0xff, 0xe0, 0xe0, 0xe0, 0xe0, 0xe0 });
    m_builtin[4] = make8({ 0xff, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80 });
    m_builtin[5] = make8({ 0xff, 0xff, 0xc0, 0xc0, 0xc0, 0xc0, 0xc0, 0xc0 });
    m_builtin[6] = make16({ 0x03c0, 0x07e0, 0x0e70, 0x1c38, 0x381c, 0x700e, 0xe007, 0xc003, 0xc003, 0xe007, 0x700e,
        0x381c, 0x1c38, 0x0e70, 0x07e0, 0x03c0 });
    m_builtin[7] = make16({ 0x0101, 0x0101, 0x0101, 0x0101, 0x0101, 0x0101, 0x0101, 0x0101, 0x01ff, 0x0101, 0x0101,
        0x0101, 0x0101, 0x0101, 0x0101, 0xff01 });
    m_builtin[8] = make16({ 0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0xffff, 0x8000, 0x8000, 0x8000,
        0x8000, 0x8000, 0x8000, 0x8000, 0xffff });
    m_builtin[9] = make8({ 0xc1, 0xe4, 0x70, 0x39, 0x1c, 0x4e, 0x07, 0x93 });
    m_builtin[10] = make8({ 0xc1, 0xe0, 0x70, 0x38, 0x1c, 0x0e, 0x07, 0x83 });
    m_builtin[11] = make16({ 0x00ff, 0x00ff, 0x00ff, 0x00ff, 0x00ff, 0x00ff, 0x00ff, 0x00ff, 0xff00, 0xff00, 0xff00,
        0xff00, 0xff00, 0xff00, 0xff00, 0xff00 });
    m_builtin[12] = make8({ 0x80, 0xc0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe, 0xff });
    m_builtin[13] = make32({ 0, 0, 0, 0x78000018, 0xfc000038, 0xcc000071, 0x86000061, 0xff8001ff, 0xff8001ff,
        0x86000061, 0x8e000073, 0x1c00003f, 0x1800001e, 0, 0, 0 });
    m_builtin[14] = make32({ 0x18000018, 0x3000000c, 0x60000006, 0xc0000003, 0x80000001, 0, 0, 0, 0, 0, 0,
        0x80000001, 0xc0000003, 0x60000006, 0x3000000c, 0x18000018 });
    m_builtin[15] = make32({ 0x18000018, 0x18000018, 0x18000018, 0xf800001f, 0xf000000f, 0, 0, 0, 0, 0, 0,
        0xf000000f, 0xf800001f, 0x18000018, 0x18000018, 0x18000018 });
    buildGreyPatterns();
    initPenPatterns();
}

CCPatterns::~CCPatterns() = default;

void CCPatterns::buildGreyPatterns()
{
    static const std::vector<std::pair<int, int>> order = dotOrder();
    CCPattern p = blank(32);
    for (int k = 0; k < 16; ++k) {
        for (int i = 64 * k; i < 64 * (k + 1); ++i)
            setBit(p, order[size_t(i)].first, order[size_t(i)].second);
        m_builtin[size_t(kFirstGrey + k)] = p;
    }
}

void CCPatterns::initPenPatterns()
{
    auto set = [&](int p, int c, int m, int y, int k) {
        m_pens[size_t(p)] = { uint16_t(c), uint16_t(m), uint16_t(y), uint16_t(k), 0, 0 };
    };
    for (int p = 0; p < kPens; ++p) {
        if (p < 16) {
            set(p, 0, 0, 0, p);
        } else if (p < 32) {
            set(p, 0, 0, 240 + (p - 16), 0);
        } else if (p < 44) {
            const int g = (p - 32) / 4;
            set(p, 241 + 2 * g, 241 + 2 * g, 248 + 2 * (p % 4), 0);
        } else if (p < 300) {
            const int j = p - 44;
            set(p, 0, 240 + j / 16, 240 + j % 16, 0);
        } else if (p < 348) {
            const int j = p - 300;
            set(p, 241 + 2 * (j / 16), 248 + 2 * ((j / 4) % 4), 248 + 2 * (j % 4), 0);
        } else if (p < 364) {
            set(p, 0, 240 + (p - 348), 0, 0);
        } else if (p < 376) {
            const int g = (p - 364) / 4;
            set(p, 241 + 2 * g, 248 + 2 * (p % 4), 241 + 2 * g, 0);
        } else if (p < 632) {
            const int j = p - 376;
            set(p, 240 + j / 16, 240 + j % 16, 0, 0);
        } else if (p < 680) {
            const int j = p - 632;
            set(p, 248 + 2 * (p % 4), 248 + 2 * ((j / 4) % 4), 241 + 2 * (j / 16), 0);
        } else if (p < 696) {
            set(p, 240 + (p - 680), 0, 0, 0);
        } else if (p < 708) {
            const int g = (p - 696) / 4;
            set(p, 248 + 2 * (p % 4), 241 + 2 * g, 241 + 2 * g, 0);
        } else if (p < 964) {
            const int j = p - 708;
            set(p, 240 + j / 16, 0, 240 + j % 16, 0);
        } else if (p < 1012) {
            const int j = p - 964;
            set(p, 248 + 2 * ((j / 4) % 4), 241 + 2 * (j / 16), 248 + 2 * (j % 4), 0);
        } else if (p < 1023) {
            set(p, 0, 0, 0, 240 + (p - 1012));
        } else {
            set(p, 0, 0, 0, 255);
        }
    }
}

void CCPatterns::initPenColours(std::vector<PenState>& pens, size_t count, int32_t colourMode, float baseWidth)
{
    count = std::min(count, pens.size());
    if (colourMode != 2) {
        for (size_t i = 0; i < count; ++i) {
            pens[i].width = 2 * baseWidth;
            pens[i].colorModel = 1;
            pens[i].color[0] = 255, pens[i].color[1] = pens[i].color[2] = pens[i].color[3] = 0;
            pens[i].colorExtra = 0;
        }
        return;
    }
    static constexpr uint8_t kFirst[16][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 },
        { 0, 0, 255 }, { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 95 }, { 95, 255, 95 }, { 255, 223, 223 },
        { 175, 255, 143 }, { 239, 95, 255 }, { 95, 95, 223 }, { 207, 255, 207 }, { 207, 223, 207 },
        { 191, 223, 223 } };
    static constexpr uint8_t kLevel[7] = { 224, 208, 192, 128, 160, 64, 0 };
    auto rgb = [&](size_t i, uint8_t r, uint8_t g, uint8_t b, float width) {
        pens[i].width = width;
        pens[i].colorModel = 0;
        pens[i].color[0] = r, pens[i].color[1] = g, pens[i].color[2] = b, pens[i].color[3] = 0;
        pens[i].colorExtra = 0;
    };
    for (size_t i = 0; i < count && i < 16; ++i)
        rgb(i, kFirst[i][0], kFirst[i][1], kFirst[i][2], 2 * baseWidth);
    for (size_t i = 16; i < count; ++i) {
        const size_t n = (i - 16) / 161, within = (i - 16) % 161;
        const size_t j = within / 7, k = within % 7;
        const float width = float(2 * n + 1) * baseWidth;
        if (j < 7)
            rgb(i, 255, kLevel[k], kLevel[j], width);
        else if (j == 7)
            rgb(i, 255, kLevel[k], 255, width);
        else if (j < 15)
            rgb(i, kLevel[k], kLevel[j - 8], 255, width);
        else if (j == 15)
            rgb(i, kLevel[k], 255, 255, width);
        else
            rgb(i, kLevel[k], 255, kLevel[j - 16], width);
    }
}

const CCPattern& CCPatterns::lookUp(int index) const
{
    if (index >= 0 && index < kFirstUser)
        return m_builtin[size_t(index)];
    if (index >= kFirstUser && index < kFirstGrey) {
        const size_t u = size_t(index - kFirstUser);
        return m_userComplete[u] ? m_user[u] : m_builtin[255];
    }
    if (index >= kFirstGrey && index < 256)
        return m_builtin[size_t(index)];
    return m_builtin[255];
}

CCPattern CCPatterns::merge(const CCPattern& a, const CCPattern& b)
{
    const int n = std::max(a.width / 8, b.width / 8);
    CCPattern out = blank(uint16_t(n * 8));
    for (const CCPattern* in : { &a, &b }) {
        const int bytes = in->width / 8;
        if (bytes == 0 || n % bytes != 0)
            continue;
        for (int row = 0; row < n * 8; ++row)
            for (int col = 0; col < n; ++col)
                out.rows[size_t(row * n + col)] |= in->rows[size_t((row % in->height) * bytes + col % bytes)];
    }
    return out;
}

uint32_t CCPatterns::storePatternRow(int index, int n, const uint8_t* row, int s)
{
    if (index < kFirstUser || index >= kFirstGrey || (s != 16 && s != 32) || n < 1 || n > s)
        return 0x40000;
    const size_t u = size_t(index - kFirstUser);
    CCPattern& p = m_user[u];
    if (p.width != s) {
        if (n != 1 && p.width != 0)
            return 0x40000;
        m_userComplete[u] = false;
        // No memory for the pattern: none is made (the pen keeps the solid stand-in).
        try {
            p = blank(uint16_t(s));
        } catch (const std::bad_alloc&) {
            p = CCPattern {};
            return 4;
        }
    }
    std::copy_n(row, s / 8, p.rows.begin() + (n - 1) * (s / 8));
    if (n == s) {
        // A completed pattern is turned a quarter turn, pixel (row, column) to (s - 1 - column,
        // row); the pattern stays as stored when the memory for the turn is refused.
        if (!m_rotator)
            m_rotator.reset(new (std::nothrow) RotatorSelector);
        if (m_rotator) {
            qz::raster::Bitmap1b bitmap;
            bitmap.attach(uint16_t(s), uint16_t(s), p.rows.data());
            if (bitmap.rotate(1, *m_rotator) && bitmap.width == s && bitmap.height == s)
                std::memcpy(p.rows.data(), bitmap.data, p.rows.size());
        }
        m_userComplete[u] = true;
    }
    return 0;
}

void CCPatterns::releaseUserPatterns()
{
    for (size_t u = 0; u < m_user.size(); ++u)
        m_user[u] = CCPattern {}, m_userComplete[u] = false;
}
