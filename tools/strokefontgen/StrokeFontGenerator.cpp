// qelstrokefontgen: writes the stroke-font glyph programs and the single-byte mapping tables as
// one C++ translation unit, the same bytes on every run.
//
//   qelstrokefontgen HERSHEY_DIR CHARMAP_DIR OUTPUT
//
// Glyphs come from the Hershey fonts (futural.jhf for typeface 48, rowmans.jhf for typeface 50;
// mathlow.jhf, symbolic.jhf, greeks.jhf and japanese.jhf for both), mapping tables from glibc
// charmaps (gzip files). Glyph indices: 0-94 are the printable ASCII characters (space first);
// from 95 on, in ascending Unicode order and skipping 247 and 248, the characters built here:
// accented Latin letters from the base letter and the strokes of an ASCII accent glyph, two
// letters joined (Æ, Œ), Greek letters (ß as β), katakana, signs taken from the mathematical and
// symbol fonts or put together from ASCII glyphs (fractions, superscripts, quotes, currency), and
// the box-drawing and block characters drawn on the 48 x 64 cell; 247 is the box substitute, 248
// the empty glyph. Every code whose character has no stroke glyph maps to 247, control codes to
// 248.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kBox = 247;
constexpr int kEmpty = 248;
constexpr int kFirstComposed = 95;
// Capitals are 21 Hershey units high (-12 to the baseline at 9) and 32 glyph units.
constexpr double kScale = 32.0 / 21.0;
constexpr int kBaseline = 9;

struct SymbolSet {
    int number;
    const char* charmap; // gzip charmap name; "+128" suffix handled by `upperHalf`
    bool upperHalf;      // codes 33-126 take the charmap's codes 161-254 (an extension set)
};

// Character-set number -> glibc charmap. Entry 0 is the default table (Roman-8, whose lower half
// is ASCII); set 5 is the extension half of HP-ROMAN8.
constexpr SymbolSet kSets[] = {
    { 0, "HP-ROMAN8", false }, { 4, "NS_4551-1", false }, { 5, "HP-ROMAN8", true },
    { 6, "NF_Z_62-010_1973", false }, { 9, "IT", false }, { 11, "JIS_C6220-1969-RO", false },
    { 14, "ISO-8859-1", false }, { 19, "SEN_850200_C", false }, { 36, "NS_4551-2", false },
    { 37, "BS_4730", false }, { 39, "DIN_66003", false }, { 43, "JIS_X0201", false },
    { 83, "ES", false }, { 85, "ISO_646.IRV", false }, { 115, "SEN_850200_B", false },
    { 147, "PT", false }, { 267, "HP-ROMAN8", false }, { 341, "IBM437", false },
    { 563, "IBM850", false }, { 595, "CP1252", false }, { 10000, "ISO-8859-15", false },
};

struct Point {
    double x, y;
    bool draw;
};

std::string readGzip(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot open " + path);
    std::string out;
    char buf[8192];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    gzclose(f);
    return out;
}

// byte -> Unicode scalar (absent: -1); one-byte codes only.
std::vector<long> readCharmap(const std::string& path)
{
    std::vector<long> map(256, -1);
    std::istringstream in(readGzip(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("<U", 0) != 0 || line.find("..") != std::string::npos)
            continue;
        const size_t close = line.find('>');
        const size_t hex = line.find("/x");
        if (close == std::string::npos || hex == std::string::npos)
            continue;
        if (line.size() > hex + 4 && line[hex + 4] == '/')
            continue; // a multi-byte code
        const long u = std::stol(line.substr(2, close - 2), nullptr, 16);
        const int b = std::stoi(line.substr(hex + 2, 2), nullptr, 16);
        if (map[b] < 0)
            map[b] = u;
    }
    return map;
}

// Hershey glyphs of an ASCII-ordered file: left bound, right bound, points.
struct Hershey {
    double left, right;
    std::vector<Point> points;
};

std::vector<Hershey> readHershey(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Hershey> glyphs;
    size_t i = 0;
    auto next = [&]() -> char {
        while (i < all.size() && (all[i] == '\n' || all[i] == '\r'))
            ++i;
        return i < all.size() ? all[i++] : ' ';
    };
    while (true) {
        while (i < all.size() && (all[i] == '\n' || all[i] == '\r'))
            ++i;
        if (i + 8 > all.size())
            break;
        const int count = std::stoi(all.substr(i + 5, 3));
        i += 8;
        Hershey g {};
        g.left = double(next() - 'R');
        g.right = double(next() - 'R');
        bool penDown = false;
        for (int k = 1; k < count; ++k) {
            const char a = next(), b = next();
            if (a == ' ' && b == 'R') {
                penDown = false;
                continue;
            }
            g.points.push_back({ double(a - 'R'), double(b - 'R'), penDown });
            penDown = true;
        }
        glyphs.push_back(g);
    }
    return glyphs;
}


// --- Composed glyphs ----------------------------------------------------------------------------

enum class Mark { None, Acute, Grave, Circumflex, Caron, Tilde, Diaeresis, Ring, Cedilla, Stroke, Bar, Joined, Greek };

struct Composition {
    long code;
    char base;   // ASCII letter of the Latin font, or of greeks.jhf for Mark::Greek
    Mark mark;
    char second; // the joined letter (Mark::Joined)
};

// Hershey units: capitals from -12 to the baseline at 9, small letters from -5.
constexpr double kXHeight = -5;
constexpr double kAccentGap = 1.5;

constexpr Composition kCompositions[] = {
    { 0xA8, ' ', Mark::Diaeresis, 0 }, { 0xB4, ' ', Mark::Acute, 0 }, { 0xB5, 'l', Mark::Greek, 0 },
    { 0xB8, ' ', Mark::Cedilla, 0 },
    { 0xC0, 'A', Mark::Grave, 0 }, { 0xC1, 'A', Mark::Acute, 0 }, { 0xC2, 'A', Mark::Circumflex, 0 },
    { 0xC3, 'A', Mark::Tilde, 0 }, { 0xC4, 'A', Mark::Diaeresis, 0 }, { 0xC5, 'A', Mark::Ring, 0 },
    { 0xC6, 'A', Mark::Joined, 'E' }, { 0xC7, 'C', Mark::Cedilla, 0 }, { 0xC8, 'E', Mark::Grave, 0 },
    { 0xC9, 'E', Mark::Acute, 0 }, { 0xCA, 'E', Mark::Circumflex, 0 }, { 0xCB, 'E', Mark::Diaeresis, 0 },
    { 0xCC, 'I', Mark::Grave, 0 }, { 0xCD, 'I', Mark::Acute, 0 }, { 0xCE, 'I', Mark::Circumflex, 0 },
    { 0xCF, 'I', Mark::Diaeresis, 0 }, { 0xD0, 'D', Mark::Bar, 0 }, { 0xD1, 'N', Mark::Tilde, 0 },
    { 0xD2, 'O', Mark::Grave, 0 }, { 0xD3, 'O', Mark::Acute, 0 }, { 0xD4, 'O', Mark::Circumflex, 0 },
    { 0xD5, 'O', Mark::Tilde, 0 }, { 0xD6, 'O', Mark::Diaeresis, 0 }, { 0xD8, 'O', Mark::Stroke, 0 },
    { 0xD9, 'U', Mark::Grave, 0 }, { 0xDA, 'U', Mark::Acute, 0 }, { 0xDB, 'U', Mark::Circumflex, 0 },
    { 0xDC, 'U', Mark::Diaeresis, 0 }, { 0xDD, 'Y', Mark::Acute, 0 }, { 0xDF, 'b', Mark::Greek, 0 },
    { 0xE0, 'a', Mark::Grave, 0 }, { 0xE1, 'a', Mark::Acute, 0 }, { 0xE2, 'a', Mark::Circumflex, 0 },
    { 0xE3, 'a', Mark::Tilde, 0 }, { 0xE4, 'a', Mark::Diaeresis, 0 }, { 0xE5, 'a', Mark::Ring, 0 },
    { 0xE6, 'a', Mark::Joined, 'e' }, { 0xE7, 'c', Mark::Cedilla, 0 }, { 0xE8, 'e', Mark::Grave, 0 },
    { 0xE9, 'e', Mark::Acute, 0 }, { 0xEA, 'e', Mark::Circumflex, 0 }, { 0xEB, 'e', Mark::Diaeresis, 0 },
    { 0xEC, 'i', Mark::Grave, 0 }, { 0xED, 'i', Mark::Acute, 0 }, { 0xEE, 'i', Mark::Circumflex, 0 },
    { 0xEF, 'i', Mark::Diaeresis, 0 }, { 0xF1, 'n', Mark::Tilde, 0 }, { 0xF2, 'o', Mark::Grave, 0 },
    { 0xF3, 'o', Mark::Acute, 0 }, { 0xF4, 'o', Mark::Circumflex, 0 }, { 0xF5, 'o', Mark::Tilde, 0 },
    { 0xF6, 'o', Mark::Diaeresis, 0 }, { 0xF8, 'o', Mark::Stroke, 0 }, { 0xF9, 'u', Mark::Grave, 0 },
    { 0xFA, 'u', Mark::Acute, 0 }, { 0xFB, 'u', Mark::Circumflex, 0 }, { 0xFC, 'u', Mark::Diaeresis, 0 },
    { 0xFD, 'y', Mark::Acute, 0 }, { 0xFF, 'y', Mark::Diaeresis, 0 },
    { 0x110, 'D', Mark::Bar, 0 }, { 0x131, 'i', Mark::None, 0 }, { 0x152, 'O', Mark::Joined, 'E' },
    { 0x153, 'o', Mark::Joined, 'e' }, { 0x160, 'S', Mark::Caron, 0 }, { 0x161, 's', Mark::Caron, 0 },
    { 0x178, 'Y', Mark::Diaeresis, 0 }, { 0x17D, 'Z', Mark::Caron, 0 }, { 0x17E, 'z', Mark::Caron, 0 },
    { 0x2C6, ' ', Mark::Circumflex, 0 }, { 0x2C7, ' ', Mark::Caron, 0 }, { 0x2CB, ' ', Mark::Grave, 0 },
    { 0x2DC, ' ', Mark::Tilde, 0 },
    // Greek: greeks.jhf holds the 24 letters in alphabetical order on A-X and a-x.
    { 0x393, 'C', Mark::Greek, 0 }, { 0x394, 'D', Mark::Greek, 0 }, { 0x398, 'H', Mark::Greek, 0 },
    { 0x39B, 'K', Mark::Greek, 0 }, { 0x39E, 'N', Mark::Greek, 0 }, { 0x3A0, 'P', Mark::Greek, 0 },
    { 0x3A3, 'R', Mark::Greek, 0 }, { 0x3A6, 'U', Mark::Greek, 0 }, { 0x3A8, 'W', Mark::Greek, 0 },
    { 0x3A9, 'X', Mark::Greek, 0 }, { 0x3B1, 'a', Mark::Greek, 0 }, { 0x3B2, 'b', Mark::Greek, 0 },
    { 0x3B3, 'c', Mark::Greek, 0 }, { 0x3B4, 'd', Mark::Greek, 0 }, { 0x3B5, 'e', Mark::Greek, 0 },
    { 0x3B6, 'f', Mark::Greek, 0 }, { 0x3B7, 'g', Mark::Greek, 0 }, { 0x3B8, 'h', Mark::Greek, 0 },
    { 0x3B9, 'i', Mark::Greek, 0 }, { 0x3BA, 'j', Mark::Greek, 0 }, { 0x3BB, 'k', Mark::Greek, 0 },
    { 0x3BC, 'l', Mark::Greek, 0 }, { 0x3BD, 'm', Mark::Greek, 0 }, { 0x3BE, 'n', Mark::Greek, 0 },
    { 0x3BF, 'o', Mark::Greek, 0 }, { 0x3C0, 'p', Mark::Greek, 0 }, { 0x3C1, 'q', Mark::Greek, 0 },
    { 0x3C2, 'r', Mark::Greek, 0 }, { 0x3C3, 'r', Mark::Greek, 0 }, { 0x3C4, 's', Mark::Greek, 0 },
    { 0x3C5, 't', Mark::Greek, 0 }, { 0x3C6, 'u', Mark::Greek, 0 }, { 0x3C7, 'v', Mark::Greek, 0 },
    { 0x3C8, 'w', Mark::Greek, 0 }, { 0x3C9, 'x', Mark::Greek, 0 },
};

const Composition* findComposition(long code)
{
    for (const Composition& c : kCompositions)
        if (c.code == code)
            return &c;
    return nullptr;
}

struct Box {
    double x0, y0, x1, y1;
};

// The box of a glyph's points (its ink); none for a glyph without points.
bool inkBox(const Hershey& g, Box& box)
{
    if (g.points.empty())
        return false;
    box = { g.points[0].x, g.points[0].y, g.points[0].x, g.points[0].y };
    for (const Point& p : g.points) {
        box.x0 = std::min(box.x0, p.x);
        box.x1 = std::max(box.x1, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.y1 = std::max(box.y1, p.y);
    }
    return true;
}

// Appends the strokes of `mark`, stretched into `to` (upside down when `flip`); an axis without
// extent keeps the middle of the box.
void appendFitted(Hershey& g, const Hershey& mark, const Box& to, bool flip = false)
{
    Box from {};
    if (!inkBox(mark, from))
        return;
    auto map = [](double v, double a0, double a1, double b0, double b1) {
        return a1 == a0 ? (b0 + b1) / 2 : b0 + (v - a0) * (b1 - b0) / (a1 - a0);
    };
    for (const Point& p : mark.points) {
        const double y = map(p.y, from.y0, from.y1, to.y0, to.y1);
        g.points.push_back({ map(p.x, from.x0, from.x1, to.x0, to.x1), flip ? to.y0 + to.y1 - y : y, p.draw });
    }
}

// Appends the strokes of `mark` moved by (dx, dy).
void appendMoved(Hershey& g, const Hershey& mark, double dx, double dy)
{
    for (const Point& p : mark.points)
        g.points.push_back({ p.x + dx, p.y + dy, p.draw });
}

// The letter without the strokes that lie wholly above the small letters (the dot of i).
Hershey dotless(const Hershey& g)
{
    Hershey out { g.left, g.right, {} };
    for (size_t start = 0; start < g.points.size();) {
        size_t end = start + 1;
        while (end < g.points.size() && g.points[end].draw)
            ++end;
        const bool above = std::all_of(g.points.begin() + static_cast<std::ptrdiff_t>(start),
            g.points.begin() + static_cast<std::ptrdiff_t>(end), [](const Point& p) { return p.y < kXHeight; });
        if (!above)
            out.points.insert(out.points.end(), g.points.begin() + static_cast<std::ptrdiff_t>(start),
                g.points.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }
    return out;
}

Hershey compose(const Composition& c, const std::vector<Hershey>& latin, const std::vector<Hershey>& greek)
{
    const auto glyphOf = [](const std::vector<Hershey>& font, char ch) -> const Hershey& {
        const size_t index = static_cast<size_t>(ch - 32);
        if (index >= font.size())
            throw std::runtime_error(std::string("no glyph for '") + ch + "'");
        return font[index];
    };
    if (c.mark == Mark::Greek)
        return glyphOf(greek, c.base);
    Hershey g = c.base == 'i' ? dotless(glyphOf(latin, 'i')) : glyphOf(latin, c.base);
    if (c.mark == Mark::Joined) {
        // The second letter overlaps the first by a quarter of the first's width.
        const Hershey& second = glyphOf(latin, c.second);
        const double dx = g.right - (g.right - g.left) / 4.0 - second.left;
        appendMoved(g, second, dx, 0);
        g.right = double(std::lround(second.right + dx));
        return g;
    }
    Box ink {};
    if (!inkBox(g, ink))
        ink = { g.left, kXHeight, g.right, kXHeight };
    const double cx = (ink.x0 + ink.x1) / 2, top = ink.y0 - kAccentGap;
    const auto above = [&](double width, double height) { return Box { cx - width / 2, top - height, cx + width / 2, top }; };
    switch (c.mark) {
    case Mark::Acute: appendFitted(g, glyphOf(latin, '/'), above(3, 3.5)); break;
    case Mark::Grave: appendFitted(g, glyphOf(latin, '\\'), above(3, 3.5)); break;
    case Mark::Circumflex: appendFitted(g, glyphOf(latin, '^'), above(6, 3.5)); break;
    case Mark::Caron: appendFitted(g, glyphOf(latin, '^'), above(6, 3.5), true); break;
    case Mark::Tilde: appendFitted(g, glyphOf(latin, '~'), above(7, 2.5)); break;
    case Mark::Ring: appendFitted(g, glyphOf(latin, 'o'), above(4, 4)); break;
    case Mark::Diaeresis: {
        const Hershey& dot = glyphOf(latin, '.');
        Box d {};
        if (inkBox(dot, d))
            for (const double side : { -2.5, 2.5 })
                appendMoved(g, dot, cx + side - (d.x0 + d.x1) / 2, top - d.y1);
        break;
    }
    case Mark::Cedilla: {
        const Hershey& comma = glyphOf(latin, ',');
        Box d {};
        if (inkBox(comma, d))
            appendMoved(g, comma, cx - (d.x0 + d.x1) / 2, kBaseline - d.y0);
        break;
    }
    case Mark::Stroke:
        appendFitted(g, glyphOf(latin, '/'), { ink.x0 - 1, ink.y0 - 1, ink.x1 + 1, ink.y1 + 1 });
        break;
    case Mark::Bar: {
        const double middle = (ink.y0 + ink.y1) / 2;
        appendFitted(g, glyphOf(latin, '-'), { ink.x0 - 2, middle, ink.x0 + 4, middle });
        break;
    }
    default: break;
    }
    return g;
}

// --- Signs and symbols ------------------------------------------------------------------------

struct Fonts {
    std::vector<Hershey> latin, greek, math, symbolic, japanese;
};

const Hershey& glyphOf(const std::vector<Hershey>& font, int ch)
{
    const size_t index = static_cast<size_t>(ch - 32);
    if (ch < 32 || index >= font.size())
        throw std::runtime_error("no glyph for code " + std::to_string(ch));
    return font[index];
}

using Polyline = std::vector<std::pair<double, double>>;

Hershey& addLine(Hershey& g, const Polyline& line)
{
    for (size_t k = 0; k < line.size(); ++k)
        g.points.push_back({ line[k].first, line[k].second, k > 0 });
    return g;
}

Hershey drawn(double left, double right, std::initializer_list<Polyline> lines)
{
    Hershey g { left, right, {} };
    for (const Polyline& line : lines)
        addLine(g, line);
    return g;
}

// Only the strokes of `src`, fitted into `to`, with the given bounds.
Hershey fittedAlone(const Hershey& src, const Box& to, double left, double right)
{
    Hershey g { left, right, {} };
    appendFitted(g, src, to);
    return g;
}

Hershey moved(const Hershey& src, double dx, double dy)
{
    Hershey g { src.left, src.right, {} };
    appendMoved(g, src, dx, dy);
    return g;
}

// Turned half a turn about the middle of its ink.
Hershey turned(const Hershey& src)
{
    Box ink {};
    Hershey g { src.left, src.right, src.points };
    if (inkBox(src, ink))
        for (Point& p : g.points)
            p = { ink.x0 + ink.x1 - p.x, ink.y0 + ink.y1 - p.y, p.draw };
    return g;
}

// Moved so that the top of its ink is at `top`.
Hershey withTop(const Hershey& src, double top)
{
    Box ink {};
    return inkBox(src, ink) ? moved(src, 0, top - ink.y0) : src;
}

// `second` set after `first`, `gap` units from its right bound.
Hershey sideBySide(const Hershey& first, const Hershey& second, double gap = 0)
{
    Hershey g = first;
    const double dx = first.right + gap - second.left;
    appendMoved(g, second, dx, 0);
    g.right = second.right + dx;
    return g;
}

// A small copy whose ink top is at the capital height: superscripts, ordinals, fractions.
constexpr double kSmall = 0.45;

Hershey small(const Hershey& src, double top = -12)
{
    Box ink {};
    if (!inkBox(src, ink))
        return src;
    const double w = (ink.x1 - ink.x0) * kSmall, h = (ink.y1 - ink.y0) * kSmall;
    return fittedAlone(src, { -w / 2, top, w / 2, top + h }, -w / 2 - 2.5, w / 2 + 2.5);
}

Hershey fraction(const Fonts& f, char numerator, char denominator)
{
    Hershey g = drawn(-12, 12, { { { -4, 9 }, { 4, -12 } } });
    appendMoved(g, small(glyphOf(f.latin, numerator)), -7, 0);
    appendMoved(g, small(glyphOf(f.latin, denominator), -0.5), 7, 0);
    return g;
}

Hershey circled(const Fonts& f, char letter)
{
    Hershey g = fittedAlone(glyphOf(f.symbolic, 'H'), { -10, -12, 10, 8 }, -12, 12);
    appendFitted(g, glyphOf(f.latin, letter), { -4, -7, 4, 3 });
    return g;
}

Hershey pound(double bars)
{
    Hershey g = drawn(-9, 9,
        { { { 5, -9 }, { 4, -11 }, { 2, -12 }, { 0, -12 }, { -2, -11 }, { -3, -9 }, { -3, 4 }, { -4, 7 }, { -6, 9 },
              { 6, 9 } },
            { { -6, -2 }, { 3, -2 } } });
    if (bars > 1)
        addLine(g, { { -6, 1 }, { 3, 1 } });
    return g;
}

// The letter with straight strokes added.
Hershey withLines(const Hershey& base, std::initializer_list<Polyline> lines)
{
    Hershey g = base;
    for (const Polyline& line : lines)
        addLine(g, line);
    return g;
}

// A pair of copies `gap` apart, centred on 0.
Hershey pair(const Hershey& one, double gap, double left, double right)
{
    Box ink {};
    Hershey g { left, right, {} };
    if (!inkBox(one, ink))
        return g;
    const double cx = (ink.x0 + ink.x1) / 2;
    appendMoved(g, one, -gap / 2 - cx, 0);
    appendMoved(g, one, gap / 2 - cx, 0);
    return g;
}

// --- Box drawing and blocks on the cell ---------------------------------------------------------

// Cell glyphs are laid out in glyph units: x 0-48, y -16-48 (the line pitch), lines meeting at
// (24, 16); they are converted to Hershey units so that one encoder serves all glyphs.
constexpr double kCellWidth = 48, kCellBottom = -16, kCellTop = 48, kCentreX = 24, kCentreY = 16;
constexpr double kDoubleGap = 5;

Point cellPoint(double x, double y, bool draw) { return { x / kScale, kBaseline - y / kScale, draw }; }

Hershey cellGlyph(const std::vector<std::array<double, 4>>& segments)
{
    Hershey g { 0, kCellWidth / kScale, {} };
    for (const auto& s : segments) {
        g.points.push_back(cellPoint(s[0], s[1], false));
        g.points.push_back(cellPoint(s[2], s[3], true));
    }
    return g;
}

// Arm weights up, down, left, right (0 none, 1 single, 2 double) of the box-drawing characters.
struct BoxArms {
    long code;
    int up, down, left, right;
};

constexpr BoxArms kBoxArms[] = {
    { 0x2500, 0, 0, 1, 1 }, { 0x2502, 1, 1, 0, 0 }, { 0x250C, 0, 1, 0, 1 }, { 0x2510, 0, 1, 1, 0 },
    { 0x2514, 1, 0, 0, 1 }, { 0x2518, 1, 0, 1, 0 }, { 0x251C, 1, 1, 0, 1 }, { 0x2524, 1, 1, 1, 0 },
    { 0x252C, 0, 1, 1, 1 }, { 0x2534, 1, 0, 1, 1 }, { 0x253C, 1, 1, 1, 1 }, { 0x2550, 0, 0, 2, 2 },
    { 0x2551, 2, 2, 0, 0 }, { 0x2552, 0, 1, 0, 2 }, { 0x2553, 0, 2, 0, 1 }, { 0x2554, 0, 2, 0, 2 },
    { 0x2555, 0, 1, 2, 0 }, { 0x2556, 0, 2, 1, 0 }, { 0x2557, 0, 2, 2, 0 }, { 0x2558, 1, 0, 0, 2 },
    { 0x2559, 2, 0, 0, 1 }, { 0x255A, 2, 0, 0, 2 }, { 0x255B, 1, 0, 2, 0 }, { 0x255C, 2, 0, 1, 0 },
    { 0x255D, 2, 0, 2, 0 }, { 0x255E, 1, 1, 0, 2 }, { 0x255F, 2, 2, 0, 1 }, { 0x2560, 2, 2, 0, 2 },
    { 0x2561, 1, 1, 2, 0 }, { 0x2562, 2, 2, 1, 0 }, { 0x2563, 2, 2, 2, 0 }, { 0x2564, 0, 1, 2, 2 },
    { 0x2565, 0, 2, 1, 1 }, { 0x2566, 0, 2, 2, 2 }, { 0x2567, 1, 0, 2, 2 }, { 0x2568, 2, 0, 1, 1 },
    { 0x2569, 2, 0, 2, 2 }, { 0x256A, 1, 1, 2, 2 }, { 0x256B, 2, 2, 1, 1 }, { 0x256C, 2, 2, 2, 2 },
};

// Each arm runs from the cell's edge toward the centre. Along an arm, t is the distance from the
// centre and `off` the offset across it (positive: right of a vertical arm, above a horizontal
// one). A line of a double arm stops at the near line of a double arm on its own side, at the
// centre line of a single one, and when its side is free at the far line of a double arm on the
// other side (the outer line of a corner); a single arm stops at the near line when double arms
// cross it on both sides, at the far line when one double arm meets it and the other side is
// free, else at the centre.
Hershey boxDrawing(const BoxArms& a)
{
    const int weight[4] { a.up, a.down, a.left, a.right }; // 0 up, 1 down, 2 left, 3 right
    const auto point = [](int arm, double t, double off) -> std::array<double, 2> {
        switch (arm) {
        case 0: return { kCentreX + off, kCentreY + t };
        case 1: return { kCentreX + off, kCentreY - t };
        case 2: return { kCentreX - t, kCentreY + off };
        default: return { kCentreX + t, kCentreY + off };
        }
    };
    std::vector<std::array<double, 4>> segments;
    for (int arm = 0; arm < 4; ++arm) {
        if (!weight[arm])
            continue;
        const bool vertical = arm < 2;
        const int plus = vertical ? 3 : 0, minus = vertical ? 2 : 1; // the arms on either side
        const double edge = vertical ? kCellTop - kCentreY : kCellWidth - kCentreX;
        std::vector<std::pair<double, double>> lines; // (off, stop)
        if (weight[arm] == 1) {
            const int p = weight[plus], m = weight[minus];
            const double stop = p == 2 && m == 2 ? kDoubleGap
                : (p == 2 && m == 0) || (m == 2 && p == 0) ? -kDoubleGap
                                                           : 0;
            lines.push_back({ 0, stop });
        } else {
            for (const int side : { plus, minus }) {
                const int other = side == plus ? minus : plus;
                const double stop = weight[side] == 2 ? kDoubleGap
                    : weight[side] == 1               ? 0
                    : weight[other] == 2              ? -kDoubleGap
                                                      : 0;
                lines.push_back({ side == plus ? kDoubleGap : -kDoubleGap, stop });
            }
        }
        for (const auto& [off, stop] : lines) {
            // The bottom arm runs to the bottom of the cell, which lies as far from the centre.
            const auto from = point(arm, stop, off), to = point(arm, edge, off);
            segments.push_back({ from[0], from[1], to[0], to[1] });
        }
    }
    return cellGlyph(segments);
}

// Parallel hatch lines of slope `dir` (0 horizontal, 1 rising, -1 falling) every `step` units
// inside the rectangle, drawn one after the other.
void hatch(std::vector<std::array<double, 4>>& segments, double x0, double y0, double x1, double y1, int dir,
    double step)
{
    // Lines y = dir * x + c (rows for dir 0), clipped to the rectangle; every other one runs
    // backwards so that the pen moves only a step between them.
    const auto add = [&segments](std::array<double, 4> s) {
        if (segments.size() % 2)
            s = { s[2], s[3], s[0], s[1] };
        segments.push_back(s);
    };
    if (dir == 0) {
        for (double y = y0; y <= y1 + 1e-9; y += step)
            add({ x0, y, x1, y });
        return;
    }
    const double cMin = dir > 0 ? y0 - x1 : y0 + x0, cMax = dir > 0 ? y1 - x0 : y1 + x1;
    for (double c = cMin + step / 2; c < cMax; c += step) {
        std::vector<std::array<double, 2>> ends;
        for (const double x : { x0, x1 }) {
            const double y = dir * x + c;
            if (y >= y0 - 1e-9 && y <= y1 + 1e-9)
                ends.push_back({ x, y });
        }
        for (const double y : { y0, y1 }) {
            const double x = (y - c) / dir;
            if (x > x0 + 1e-9 && x < x1 - 1e-9)
                ends.push_back({ x, y });
        }
        if (ends.size() >= 2)
            add({ ends[0][0], ends[0][1], ends[1][0], ends[1][1] });
    }
}

Hershey block(double x0, double y0, double x1, double y1, std::initializer_list<int> dirs, double step)
{
    std::vector<std::array<double, 4>> segments;
    for (const int dir : dirs)
        hatch(segments, x0, y0, x1, y1, dir, step);
    return cellGlyph(segments);
}

// --- Katakana (JIS X 0201) --------------------------------------------------------------------

// Katakana and their glyphs in japanese.jhf (kept in file order: punctuation, numerals and a few
// ideographs, hiragana, then katakana from index 113 in the order of the syllabary).
struct Kana {
    long code;
    int index;
    bool small; // a small kana: the full one at 70 % on the baseline
};

constexpr Kana kKana[] = {
    { 0x30A1, 113, true }, { 0x30A2, 113, false }, { 0x30A3, 114, true }, { 0x30A4, 114, false },
    { 0x30A5, 115, true }, { 0x30A6, 115, false }, { 0x30A7, 116, true }, { 0x30A8, 116, false },
    { 0x30A9, 117, true }, { 0x30AA, 117, false }, { 0x30AB, 118, false }, { 0x30AD, 119, false },
    { 0x30AF, 120, false }, { 0x30B1, 121, false }, { 0x30B3, 122, false }, { 0x30B5, 123, false },
    { 0x30B7, 124, false }, { 0x30B9, 125, false }, { 0x30BB, 126, false }, { 0x30BD, 127, false },
    { 0x30BF, 128, false }, { 0x30C1, 129, false }, { 0x30C3, 130, true }, { 0x30C4, 130, false },
    { 0x30C6, 131, false }, { 0x30C8, 132, false }, { 0x30CA, 133, false }, { 0x30CB, 134, false },
    { 0x30CC, 135, false }, { 0x30CD, 136, false }, { 0x30CE, 137, false }, { 0x30CF, 138, false },
    { 0x30D2, 139, false }, { 0x30D5, 140, false }, { 0x30D8, 141, false }, { 0x30DB, 142, false },
    { 0x30DE, 143, false }, { 0x30DF, 144, false }, { 0x30E0, 145, false }, { 0x30E1, 146, false },
    { 0x30E2, 147, false }, { 0x30E3, 148, true }, { 0x30E4, 148, false }, { 0x30E5, 150, true },
    { 0x30E6, 150, false }, { 0x30E7, 152, true }, { 0x30E8, 152, false }, { 0x30E9, 153, false },
    { 0x30EA, 154, false }, { 0x30EB, 155, false }, { 0x30EC, 156, false }, { 0x30ED, 157, false },
    { 0x30EF, 158, false }, { 0x30F2, 162, false }, { 0x30F3, 163, false },
    // Ideographic full stop and comma.
    { 0x3002, 0, false }, { 0x3001, 1, false },
};

// The glyphs of japanese.jhf reach down to 10; the baseline here is 9.
Hershey kana(const Fonts& f, const Kana& k)
{
    if (static_cast<size_t>(k.index) >= f.japanese.size())
        throw std::runtime_error("japanese.jhf has no glyph " + std::to_string(k.index));
    const Hershey full = moved(f.japanese[static_cast<size_t>(k.index)], 0, -1);
    Box ink {};
    if (!k.small || !inkBox(full, ink))
        return full;
    const double w = ink.x1 - ink.x0, h = ink.y1 - ink.y0;
    return fittedAlone(
        full, { ink.x0 + w * 0.15, kBaseline - h * 0.7, ink.x0 + w * 0.85, kBaseline }, full.left, full.right);
}

// The glyph of a character outside ASCII, when one is built here.
std::optional<Hershey> buildGlyph(long u, const Fonts& f)
{
    if (const Composition* c = findComposition(u))
        return compose(*c, f.latin, f.greek);
    for (const BoxArms& a : kBoxArms)
        if (a.code == u)
            return boxDrawing(a);
    for (const Kana& k : kKana)
        if (k.code == u)
            return kana(f, k);
    const auto& L = f.latin;
    const auto& M = f.math;
    const auto& S = f.symbolic;
    switch (u) {
    case 0xA1: return moved(turned(glyphOf(L, '!')), 0, 5);
    case 0xBF: return moved(turned(glyphOf(L, '?')), 0, 5);
    case 0xA2: return withLines(glyphOf(L, 'c'), { { { 0, -8 }, { 0, 12 } } });
    case 0xA3: return pound(1);
    case 0x20A4: return pound(2);
    case 0xA4: {
        Hershey g = fittedAlone(glyphOf(L, 'o'), { -4, -3, 4, 5 }, -8, 8);
        for (const Polyline& l : { Polyline { { -6, -5 }, { -3, -2 } }, Polyline { { 6, -5 }, { 3, -2 } },
                 Polyline { { -6, 7 }, { -3, 4 } }, Polyline { { 6, 7 }, { 3, 4 } } })
            addLine(g, l);
        return g;
    }
    case 0xA5: return withLines(glyphOf(L, 'Y'), { { { -5, 1 }, { 5, 1 } }, { { -5, 4 }, { 5, 4 } } });
    case 0xA6: return drawn(-4, 4, { { { 0, -12 }, { 0, -3 } }, { { 0, 1 }, { 0, 10 } } });
    case 0xA7: return glyphOf(S, 'i');
    case 0xA9: return circled(f, 'C');
    case 0xAE: return circled(f, 'R');
    case 0xAA:
    case 0xBA:
        return withLines(small(glyphOf(L, u == 0xAA ? 'a' : 'o')), { { { -3, -4 }, { 3, -4 } } });
    case 0xAB:
    case 0xBB: {
        const Hershey& angle = glyphOf(L, u == 0xAB ? '<' : '>');
        Hershey g = fittedAlone(angle, { -6, -3, -1, 5 }, -8, 7);
        appendFitted(g, angle, { 0, -3, 5, 5 });
        return g;
    }
    case 0x2039:
    case 0x203A: return fittedAlone(glyphOf(L, u == 0x2039 ? '<' : '>'), { -3, -3, 2, 5 }, -5, 5);
    case 0xAC: return drawn(-13, 13, { { { -9, -1 }, { 9, -1 }, { 9, 4 } } });
    case 0x2310: return drawn(-13, 13, { { { -9, 4 }, { -9, -1 }, { 9, -1 } } });
    case 0xAF:
    case 0x203E: return drawn(-9, 9, { { { -7, -15 }, { 7, -15 } } });
    case 0xB0: return glyphOf(M, '`');
    case 0xB1: return glyphOf(M, '!');
    case 0xB2: return small(glyphOf(L, '2'));
    case 0xB3: return small(glyphOf(L, '3'));
    case 0xB9: return small(glyphOf(L, '1'));
    case 0x207F: return small(glyphOf(L, 'n'), -12);
    case 0xB6:
        return drawn(-7, 9,
            { { { 2, 9 }, { 2, -12 } }, { { 6, 9 }, { 6, -12 } },
                { { 6, -12 }, { -1, -12 }, { -3, -11 }, { -4, -9 }, { -4, -7 }, { -3, -5 }, { -1, -4 }, { 2, -4 } } });
    case 0xB7:
    case 0x2219: return glyphOf(M, '$');
    case 0xBC: return fraction(f, '1', '4');
    case 0xBD: return fraction(f, '1', '2');
    case 0xBE: return fraction(f, '3', '4');
    case 0xD7: return glyphOf(M, '#');
    case 0xF7: return glyphOf(M, 'x');
    case 0xDE: {
        Hershey g = drawn(-11, 10, { { { -7, -12 }, { -7, 9 } } });
        appendFitted(g, glyphOf(L, 'D'), { -7, -8, 7, 4 });
        return g;
    }
    case 0xFE: {
        const Hershey& p = glyphOf(L, 'p');
        Box ink {};
        inkBox(p, ink);
        return withLines(p, { { { ink.x0, -12 }, { ink.x0, -5 } } });
    }
    case 0xF0: {
        const Hershey& d = glyphOf(M, 'm');
        Box ink {};
        inkBox(d, ink);
        const double y = ink.y0 + (ink.y1 - ink.y0) / 4, cx = (ink.x0 + ink.x1) / 2;
        return withLines(d, { { { cx - 2, y - 2 }, { ink.x1 + 1, y + 2 } } });
    }
    case 0x192: {
        Hershey g = fittedAlone(glyphOf(M, 'p'), { -6, -12, 6, 15 }, -8, 8);
        return addLine(g, { { -4, -4 }, { 4, -4 } });
    }
    case 0x2013: return drawn(-10, 10, { { { -8, 0 }, { 8, 0 } } });
    case 0x2014: return drawn(-13, 13, { { { -12, 0 }, { 12, 0 } } });
    case 0x2017: return drawn(-10, 10, { { { -8, 12 }, { 8, 12 } }, { { -8, 15 }, { 8, 15 } } });
    case 0x2018: return withTop(turned(glyphOf(L, ',')), -12);
    case 0x2019: return withTop(glyphOf(L, ','), -12);
    case 0x201A: return glyphOf(L, ',');
    case 0x201C: return pair(withTop(turned(glyphOf(L, ',')), -12), 5, -6, 6);
    case 0x201D: return pair(withTop(glyphOf(L, ','), -12), 5, -6, 6);
    case 0x201E: return pair(glyphOf(L, ','), 5, -6, 6);
    case 0x2020: return glyphOf(S, 'j');
    case 0x2021: return glyphOf(S, 'k');
    case 0x2022: return fittedAlone(glyphOf(S, 'P'), { -3, -1, 3, 5 }, -5, 5);
    case 0x2026: {
        const Hershey& dot = glyphOf(L, '.');
        Hershey g { -9, 9, {} };
        for (const double x : { -6.0, 0.0, 6.0 })
            appendMoved(g, dot, x, 0);
        return g;
    }
    case 0x2030: {
        Hershey g = glyphOf(L, '%');
        Box ink {};
        inkBox(g, ink);
        const double size = (ink.y1 - ink.y0) * 0.3;
        appendFitted(g, glyphOf(L, 'o'), { ink.x1 + 1, ink.y1 - size, ink.x1 + 1 + size, ink.y1 });
        g.right += size + 1;
        return g;
    }
    case 0x20A7: return sideBySide(glyphOf(L, 'P'), glyphOf(L, 't'), -3);
    case 0x20AC:
        return withLines(glyphOf(L, 'C'), { { { -10, -3 }, { 1, -3 } }, { { -10, 1 }, { 1, 1 } } });
    case 0x2122: return sideBySide(small(glyphOf(L, 'T')), small(glyphOf(L, 'M')), -2);
    case 0x221A: return glyphOf(M, 'b');
    case 0x221E: return glyphOf(M, '_');
    case 0x2229: return glyphOf(M, 'g');
    case 0x2248: {
        const Hershey& tilde = glyphOf(M, 127);
        Hershey g = moved(tilde, 0, -3);
        appendMoved(g, tilde, 0, 3);
        return g;
    }
    case 0x2261: return glyphOf(M, '@');
    case 0x2264: return glyphOf(M, '&');
    case 0x2265: return glyphOf(M, '\'');
    case 0x2320: {
        Hershey g { 0, kCellWidth / kScale, {} };
        const double pts[][2] { { 24, -16 }, { 24, 38 }, { 25, 43 }, { 28, 46 }, { 31, 47 }, { 34, 46 } };
        for (size_t k = 0; k < std::size(pts); ++k)
            g.points.push_back(cellPoint(pts[k][0], pts[k][1], k > 0));
        return g;
    }
    case 0x2321: {
        Hershey g { 0, kCellWidth / kScale, {} };
        const double pts[][2] { { 24, 48 }, { 24, -6 }, { 23, -11 }, { 20, -14 }, { 17, -15 }, { 14, -14 } };
        for (size_t k = 0; k < std::size(pts); ++k)
            g.points.push_back(cellPoint(pts[k][0], pts[k][1], k > 0));
        return g;
    }
    case 0x30FB: return glyphOf(M, '$');                                    // katakana middle dot
    case 0x30FC: return drawn(-14, 13, { { { -10, -1 }, { 10, -1 } } });   // prolonged sound mark
    case 0x300C: return drawn(-9, 9, { { { 3, -12 }, { -4, -12 }, { -4, -2 } } });
    case 0x300D: return drawn(-9, 9, { { { -3, 9 }, { 4, 9 }, { 4, -1 } } });
    case 0x309B: return drawn(-9, 9, { { { -3, -12 }, { -1, -8 } }, { { 1, -13 }, { 3, -9 } } });
    case 0x309C: return fittedAlone(glyphOf(L, 'o'), { -3, -13, 2, -8 }, -9, 9);
    case 0x2580: return block(0, kCentreY, kCellWidth, kCellTop, { 0 }, 2);
    case 0x2584: return block(0, kCellBottom, kCellWidth, kCentreY, { 0 }, 2);
    case 0x2588: return block(0, kCellBottom, kCellWidth, kCellTop, { 0 }, 2);
    case 0x258C: return block(0, kCellBottom, kCentreX, kCellTop, { 0 }, 2);
    case 0x2590: return block(kCentreX, kCellBottom, kCellWidth, kCellTop, { 0 }, 2);
    case 0x2591: return block(0, kCellBottom, kCellWidth, kCellTop, { 1 }, 12);
    case 0x2592: return block(0, kCellBottom, kCellWidth, kCellTop, { 1 }, 6);
    case 0x2593: return block(0, kCellBottom, kCellWidth, kCellTop, { 1, -1 }, 6);
    default: return std::nullopt;
    }
}

int scaled(double v) { return static_cast<int>(std::lround(v * kScale)); }

void putVector(std::vector<uint8_t>& out, bool& shortMode, int dx, int dy, bool draw)
{
    if (dx == 0 && dy == 0 && !draw)
        return;
    while (dx > 63 || dx < -63 || dy > 63 || dy < -63) { // split long strokes
        const int sx = dx / 2, sy = dy / 2;
        putVector(out, shortMode, sx, sy, draw);
        dx -= sx;
        dy -= sy;
    }
    const bool fitsShort = dx >= -7 && dx <= 7 && dy >= -7 && dy <= 7 && (dx != 0 || dy != 0);
    if (fitsShort) {
        if (!shortMode) {
            out.push_back(0x81);
            shortMode = true;
        }
        if (!draw)
            out.push_back(0);
        out.push_back(static_cast<uint8_t>(((dx + 8) << 4) | (dy + 8)));
        return;
    }
    if (shortMode) {
        out.push_back(0x88); // the following X byte switches back to long mode
        shortMode = false;
    }
    out.push_back(static_cast<uint8_t>(dx + 64));
    out.push_back(static_cast<uint8_t>((dy + 64) | (draw ? 0x80 : 0)));
}

std::vector<uint8_t> encode(const Hershey& g)
{
    std::vector<uint8_t> prog;
    bool shortMode = false;
    int cx = 0, cy = 0;
    for (const Point& p : g.points) {
        const int x = scaled(p.x - g.left), y = scaled(kBaseline - p.y);
        putVector(prog, shortMode, x - cx, y - cy, p.draw);
        cx = x;
        cy = y;
    }
    putVector(prog, shortMode, -cx, -cy, false); // back to the origin
    if (prog.size() + 2 > 255)
        throw std::runtime_error("glyph program too long");
    std::vector<uint8_t> rec { static_cast<uint8_t>(prog.size() + 2), static_cast<uint8_t>(scaled(g.right - g.left)) };
    rec.insert(rec.end(), prog.begin(), prog.end());
    return rec;
}

std::vector<uint8_t> boxGlyph()
{
    std::vector<uint8_t> prog;
    bool shortMode = false;
    putVector(prog, shortMode, 30, 0, true);
    putVector(prog, shortMode, 0, 24, true);
    putVector(prog, shortMode, -30, 0, true);
    putVector(prog, shortMode, 0, -24, true);
    std::vector<uint8_t> rec { static_cast<uint8_t>(prog.size() + 2), 30 };
    rec.insert(rec.end(), prog.begin(), prog.end());
    return rec;
}

// The glyph index of the k-th built character: from 95 on, around the two reserved glyphs.
int builtIndex(size_t k)
{
    const int index = kFirstComposed + static_cast<int>(k);
    return index < kBox ? index : index + 2;
}

void writeTypeface(std::ostream& out, const std::string& name, const Fonts& fonts, const std::vector<long>& built,
    int glyphCount)
{
    std::vector<std::vector<uint8_t>> glyphs(static_cast<size_t>(glyphCount), std::vector<uint8_t> { 2, 0 });
    for (size_t c = 0; c < 95 && c < fonts.latin.size(); ++c)
        glyphs[c] = encode(fonts.latin[c]);
    for (size_t k = 0; k < built.size(); ++k) {
        const std::optional<Hershey> g = buildGlyph(built[k], fonts);
        if (!g)
            throw std::runtime_error("no glyph for U+" + std::to_string(built[k]));
        glyphs[static_cast<size_t>(builtIndex(k))] = encode(*g);
    }
    glyphs[0] = { 2, static_cast<uint8_t>(scaled(fonts.latin[0].right - fonts.latin[0].left)) }; // space
    glyphs[kBox] = boxGlyph();
    std::vector<uint32_t> offsets;
    out << "const uint8_t k" << name << "Data[] = {";
    uint32_t pos = 0;
    for (const auto& g : glyphs) {
        offsets.push_back(pos);
        for (uint8_t b : g)
            out << (pos++ % 24 ? " " : "\n    ") << static_cast<int>(b) << ",";
    }
    out << "\n};\nconst uint32_t k" << name << "Offsets[kGlyphCount] = {";
    for (size_t k = 0; k < offsets.size(); ++k)
        out << (k % 16 ? " " : "\n    ") << offsets[k] << ",";
    out << "\n};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: qelstrokefontgen HERSHEY_DIR CHARMAP_DIR OUTPUT\n";
        return 2;
    }
    try {
        const std::string hershey = argv[1], charmaps = argv[2];
        std::ostringstream out;
        out << "// Generated by qelstrokefontgen; do not edit.\n"
               "//\n"
               "// Stroke glyphs converted from the Hershey fonts (Debian package hershey-fonts-data).\n"
               "// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the\n"
               "// U. S. National Bureau of Standards.\n"
               "// The format of the Font data in this distribution was originally created by\n"
               "//   James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821\n"
               "//   (mit-eddie!ci-dandelion!hurt)\n"
               "// Mapping tables from the glibc charmaps (package locales).\n"
               "#include \"frontends/fonts/StrokeFontData.h\"\n\nnamespace strokefontdata {\n\n";
        Fonts fonts48 { readHershey(hershey + "/futural.jhf"), readHershey(hershey + "/greeks.jhf"),
            readHershey(hershey + "/mathlow.jhf"), readHershey(hershey + "/symbolic.jhf"),
            readHershey(hershey + "/japanese.jhf") };
        Fonts fonts50 = fonts48;
        fonts50.latin = readHershey(hershey + "/rowmans.jhf");
        // Each set's Unicode character per code (-1: none).
        std::vector<std::vector<long>> sets;
        for (const auto& s : kSets) {
            const std::vector<long> cm = readCharmap(charmaps + "/" + s.charmap + ".gz");
            std::vector<long> chars(256, -1);
            for (int c = 0; c < 256; ++c)
                chars[c] = !s.upperHalf ? cm[c] : (c >= 33 && c <= 126) ? cm[c + 128] : (c < 33 || c == 127 ? cm[c] : -1);
            sets.push_back(chars);
        }
        // The characters beyond ASCII that get a glyph here, in ascending Unicode order.
        std::vector<long> built;
        for (const auto& chars : sets)
            for (long u : chars)
                if (u > 0xA0 && u != 0xAD && buildGlyph(u, fonts48))
                    built.push_back(u);
        std::sort(built.begin(), built.end());
        built.erase(std::unique(built.begin(), built.end()), built.end());
        const int glyphCount = std::max(kEmpty + 1, built.empty() ? 0 : builtIndex(built.size() - 1) + 1);
        out << "static_assert(kGlyphCount == " << glyphCount << ", \"StrokeFontData.h: kGlyphCount\");\n\n";
        writeTypeface(out, "Typeface48", fonts48, built, glyphCount);
        writeTypeface(out, "Typeface50", fonts50, built, glyphCount);
        out << "const int32_t kSetNumbers[kSetCount] = {";
        for (const auto& s : kSets)
            out << " " << s.number << ",";
        out << " };\nconst uint16_t kSetMaps[kSetCount][256] = {\n";
        for (size_t k = 0; k < sets.size(); ++k) {
            const SymbolSet& s = kSets[k];
            out << "    { // " << s.number << ": " << s.charmap << (s.upperHalf ? " (upper half)" : "");
            for (int c = 0; c < 256; ++c) {
                const long u = sets[k][c];
                int glyph = kBox;
                if (u >= 0 && (u < 32 || (u >= 127 && u < 160)))
                    glyph = kEmpty;
                else if (u >= 32 && u <= 126)
                    glyph = static_cast<int>(u - 32);
                else if (u == 0xA0) // no-break space, soft hyphen
                    glyph = 0;
                else if (u == 0xAD)
                    glyph = '-' - 32;
                else if (u == 0x25A0) // the black square of Roman-8 is the box itself
                    glyph = kBox;
                else if (const auto found = std::lower_bound(built.begin(), built.end(), u);
                         found != built.end() && *found == u)
                    glyph = builtIndex(static_cast<size_t>(found - built.begin()));
                if (c < 32 || c == 127)
                    glyph = kEmpty;
                out << (c % 16 ? " " : "\n        ") << glyph << ",";
            }
            out << "\n    },\n";
        }
        out << "};\n\n} // namespace strokefontdata\n";
        std::ofstream file(argv[3], std::ios::binary);
        file << out.str();
        if (!file)
            throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "qelstrokefontgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
