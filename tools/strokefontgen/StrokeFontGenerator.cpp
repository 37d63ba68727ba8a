// qelstrokefontgen: writes the stroke-font glyph programs and the single-byte mapping tables as
// one C++ translation unit, the same bytes on every run.
//
//   qelstrokefontgen HERSHEY_DIR CHARMAP_DIR OUTPUT
//
// Glyphs come from the Hershey fonts (futural.jhf for typeface 48, rowmans.jhf for typeface 50),
// mapping tables from glibc charmaps (gzip files). Glyph indices: 0-94 are the printable ASCII
// characters (space first), 247 the box substitute, 248 the empty glyph; every code whose
// character has no stroke glyph maps to 247, control codes to 248.
#include <zlib.h>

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
    int x, y;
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
            g.points.push_back({ a - 'R', b - 'R', penDown });
            penDown = true;
        }
        glyphs.push_back(g);
    }
    return glyphs;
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

void writeTypeface(std::ostream& out, const std::string& name, const std::vector<Hershey>& hershey)
{
    std::vector<std::vector<uint8_t>> glyphs(kGlyphCount, std::vector<uint8_t> { 2, 0 });
    for (size_t c = 0; c < 95 && c < hershey.size(); ++c)
        glyphs[c] = encode(hershey[c]);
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
        writeTypeface(out, "Typeface48", readHershey(hershey + "/futural.jhf"));
        writeTypeface(out, "Typeface50", readHershey(hershey + "/rowmans.jhf"));
        out << "const int32_t kSetNumbers[kSetCount] = {";
        for (const auto& s : kSets)
            out << " " << s.number << ",";
        out << " };\nconst uint16_t kSetMaps[kSetCount][256] = {\n";
        for (const auto& s : kSets) {
            const std::vector<long> cm = readCharmap(charmaps + "/" + s.charmap + ".gz");
            out << "    { // " << s.number << ": " << s.charmap << (s.upperHalf ? " (upper half)" : "");
            for (int c = 0; c < 256; ++c) {
                long u = cm[c];
                if (s.upperHalf)
                    u = (c >= 33 && c <= 126) ? cm[c + 128] : (c < 33 || c == 127 ? cm[c] : -1);
                int glyph = kBox;
                if (u >= 0 && (u < 32 || (u >= 127 && u < 160)))
                    glyph = kEmpty;
                else if (u >= 32 && u <= 126)
                    glyph = static_cast<int>(u - 32);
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
