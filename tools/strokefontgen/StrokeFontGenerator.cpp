// qelstrokefontgen: writes the stroke-font glyph programs and the single-byte mapping tables as
// one C++ translation unit, the same bytes on every run.
//
//   qelstrokefontgen HERSHEY_DIR CHARMAP_DIR OUTPUT
//
// Glyphs come from the Hershey fonts (futural.jhf for typeface 48, rowmans.jhf for typeface 50),
// mapping tables from glibc charmaps (gzip files). Glyph indices: 0-94 are the printable ASCII
// characters (space first); from 95 on the characters of the sets that are composed here (in
// ascending Unicode order): accented Latin letters from the base letter and the strokes of an
// ASCII accent glyph, two letters joined (Æ, Œ), and Greek letters (ß as β) from greeks.jhf;
// 247 is the box substitute, 248 the empty glyph. Every code whose character has no stroke
// glyph maps to 247, control codes to 248.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kBox = 247;
constexpr int kEmpty = 248;
constexpr int kGlyphCount = 249;
constexpr int kFirstComposed = 95;
// Capitals are 21 Hershey units high (-12 to the baseline at 9) and 32 glyph units.
constexpr double kScale = 32.0 / 21.0;
constexpr int kBaseline = 9;

struct SymbolSet {
    int number;
    const char* charmap; // gzip charmap name; "+128" suffix handled by `upperHalf`
    bool upperHalf;      // codes 33-126 take the charmap's codes 161-254 (an extension set)
};

// Character-set number -> glibc charmap. Set 5 is the extension half of HP-ROMAN8.
constexpr SymbolSet kSets[] = {
    { 0, "ANSI_X3.4-1968", false }, { 4, "NS_4551-1", false }, { 5, "HP-ROMAN8", true },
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
    int left, right;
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
        g.left = next() - 'R';
        g.right = next() - 'R';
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
    { 0x2C6, ' ', Mark::Circumflex, 0 }, { 0x2C7, ' ', Mark::Caron, 0 }, { 0x2DC, ' ', Mark::Tilde, 0 },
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
        g.right = static_cast<int>(std::lround(second.right + dx));
        return g;
    }
    Box ink {};
    if (!inkBox(g, ink))
        ink = { double(g.left), kXHeight, double(g.right), kXHeight };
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

void writeTypeface(std::ostream& out, const std::string& name, const std::vector<Hershey>& hershey,
    const std::vector<Hershey>& greek, const std::vector<const Composition*>& composed)
{
    std::vector<std::vector<uint8_t>> glyphs(kGlyphCount, std::vector<uint8_t> { 2, 0 });
    for (size_t c = 0; c < 95 && c < hershey.size(); ++c)
        glyphs[c] = encode(hershey[c]);
    for (size_t k = 0; k < composed.size(); ++k)
        glyphs[kFirstComposed + k] = encode(compose(*composed[k], hershey, greek));
    glyphs[0] = { 2, static_cast<uint8_t>(scaled(hershey[0].right - hershey[0].left)) }; // space
    glyphs[kBox] = boxGlyph();
    std::vector<uint32_t> offsets;
    out << "const uint8_t k" << name << "Data[] = {";
    uint32_t pos = 0;
    for (const auto& g : glyphs) {
        offsets.push_back(pos);
        for (uint8_t b : g)
            out << (pos++ % 24 ? " " : "\n    ") << static_cast<int>(b) << ",";
    }
    out << "\n};\nconst uint32_t k" << name << "Offsets[" << kGlyphCount << "] = {";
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
               "#include \"StrokeFontData.h\"\n\nnamespace strokefontdata {\n\n";
        // Each set's Unicode character per code (-1: none).
        std::vector<std::vector<long>> sets;
        for (const auto& s : kSets) {
            const std::vector<long> cm = readCharmap(charmaps + "/" + s.charmap + ".gz");
            std::vector<long> chars(256, -1);
            for (int c = 0; c < 256; ++c)
                chars[c] = !s.upperHalf ? cm[c] : (c >= 33 && c <= 126) ? cm[c + 128] : (c < 33 || c == 127 ? cm[c] : -1);
            sets.push_back(chars);
        }
        // The composed glyphs the sets need, in ascending Unicode order.
        std::vector<const Composition*> composed;
        for (const auto& chars : sets)
            for (long u : chars)
                if (const Composition* c = u > 126 ? findComposition(u) : nullptr)
                    if (std::find(composed.begin(), composed.end(), c) == composed.end())
                        composed.push_back(c);
        std::sort(composed.begin(), composed.end(), [](auto* a, auto* b) { return a->code < b->code; });
        if (kFirstComposed + composed.size() > static_cast<size_t>(kBox))
            throw std::runtime_error("too many composed glyphs");
        const std::vector<Hershey> greek = readHershey(hershey + "/greeks.jhf");
        writeTypeface(out, "Typeface48", readHershey(hershey + "/futural.jhf"), greek, composed);
        writeTypeface(out, "Typeface50", readHershey(hershey + "/rowmans.jhf"), greek, composed);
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
                else if (const Composition* found = u > 126 ? findComposition(u) : nullptr)
                    glyph = kFirstComposed
                        + static_cast<int>(std::find(composed.begin(), composed.end(), found) - composed.begin());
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
