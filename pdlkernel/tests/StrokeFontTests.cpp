// Stroke fonts and labels: glyph programs against the Hershey sources, mapping tables against
// glibc's converters, label layout as recorded sink calls, one label line rendered to PNG; the
// character queue and the font abort flag.
#include "frontends/fonts/CharQueue.h"
#include "frontends/fonts/LabelRenderer.h"
#include "frontends/fonts/StrokeFontData.h"
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Call {
    char kind; // 'b' begin, 'm' move, 'd' draw, 'c' carriage return, 'e' end
    float x, y;
};

// Records every call and follows the current point (user space = device space here).
class RecordingSink : public LabelSink {
public:
    uint32_t beginStrokes(float w) override { return calls.push_back({ 'b', w, 0 }), 0; }
    uint32_t moveRelative(const FloatPoint& v) override { return step('m', v); }
    uint32_t drawRelative(const FloatPoint& v) override { return step('d', v); }
    FloatPoint physicalLinear(const FloatPoint& v) const override { return { v.x * 2, v.y * 2 }; }
    uint32_t moveToDevice(const FloatPoint& p) override
    {
        pos = p;
        return calls.push_back({ 'c', p.x, p.y }), 0;
    }
    FloatPoint devicePoint() const override { return pos; }
    uint32_t endStrokes() override { return calls.push_back({ 'e', 0, 0 }), 0; }

    int count(char kind) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == kind;
        return n;
    }
    std::vector<Call> calls;
    FloatPoint pos;

private:
    uint32_t step(char kind, const FloatPoint& v)
    {
        pos.x += v.x;
        pos.y += v.y;
        calls.push_back({ kind, v.x, v.y });
        return 0;
    }
};

TokenBuffer text(const std::string& s)
{
    TokenBuffer t;
    for (char c : s)
        t.push(c);
    return t;
}

constexpr float kIdentity[4] { 1, 0, 0, 1 };

FontRecord unitFont(int32_t set = 0, int32_t kind = 0)
{
    FontRecord f;
    f.characterSet = set;
    std::memcpy(f.cell, kIdentity, sizeof f.cell);
    f.kind = kind;
    return f;
}

LabelLayout unitLayout(int32_t proportional = 0)
{
    LabelLayout l;
    l.proportional = proportional;
    std::memcpy(l.matrix, kIdentity, sizeof l.matrix);
    l.advanceUnit = 1;
    l.lineSpacing = 1;
    return l;
}

// --- Glyph programs against the Hershey sources ------------------------------------------------

struct HersheyGlyph {
    int left, right;
    std::vector<Call> points; // absolute, 'm' or 'd'
};

// An independent reader of the Hershey file: the glyph of an ASCII character.
HersheyGlyph readHershey(const std::string& file, char ch)
{
    std::ifstream in(std::string(QELPK_HERSHEY_DIR) + "/" + file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), flat;
    for (char c : all)
        if (c != '\n')
            flat += c;
    size_t i = 0;
    for (int k = 0;; ++k) {
        const int count = std::stoi(flat.substr(i + 5, 3));
        if (k == ch - 32) {
            HersheyGlyph g { flat[i + 8] - 'R', flat[i + 9] - 'R', {} };
            bool down = false;
            for (int p = 1; p < count; ++p) {
                const char a = flat[i + 8 + 2 * p], b = flat[i + 9 + 2 * p];
                if (a == ' ' && b == 'R') {
                    down = false;
                    continue;
                }
                g.points.push_back({ down ? 'd' : 'm', float(a - 'R'), float(b - 'R') });
                down = true;
            }
            return g;
        }
        i += 8 + 2 * count;
    }
}

TEST(StrokeGlyphs, DecodeToTheHersheySourceCoordinates)
{
    struct Row {
        int typeface;
        const char* file;
        char ch;
    } rows[] = { { 48, "futural.jhf", 'A' }, { 48, "futural.jhf", 'g' }, { 48, "futural.jhf", '8' },
        { 48, "futural.jhf", '@' }, { 50, "rowmans.jhf", 'R' }, { 50, "rowmans.jhf", '&' } };
    const double k = 32.0 / 21.0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(1, r.ch) + " " + r.file);
        LabelRenderer fonts;
        FontRecord f = unitFont();
        f.typeface = r.typeface;
        fonts.setFont(f);
        const uint8_t* rec = fonts.glyph(fonts.mapCode(static_cast<uint8_t>(r.ch)));
        const HersheyGlyph h = readHershey(r.file, r.ch);
        EXPECT_EQ(rec[1], std::lround((h.right - h.left) * k));
        RecordingSink sink;
        LabelRenderer::drawGlyph(sink, rec, kIdentity);
        // Replay to absolute points; consecutive moves merge (the encoder joins them).
        std::vector<Call> got;
        FloatPoint p;
        for (const Call& c : sink.calls) {
            p.x += c.x;
            p.y += c.y;
            if (c.kind == 'm' && !got.empty() && got.back().kind == 'm')
                got.back() = { 'm', p.x, p.y };
            else
                got.push_back({ c.kind, p.x, p.y });
        }
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().kind, 'm');
        EXPECT_EQ(got.back().x, 0); // back at the origin
        EXPECT_EQ(got.back().y, 0);
        got.pop_back();
        ASSERT_EQ(got.size(), h.points.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, h.points[i].kind) << i;
            EXPECT_EQ(got[i].x, std::lround((h.points[i].x - h.left) * k)) << i;
            EXPECT_EQ(got[i].y, std::lround((9 - h.points[i].y) * k)) << i;
        }
    }
}

TEST(StrokeGlyphs, ReservedGlyphsAndDefaultTable)
{
    LabelRenderer fonts;
    fonts.setFont(unitFont());
    EXPECT_EQ(fonts.mapCode('A'), 33);
    EXPECT_EQ(fonts.mapCode('0'), 16);
    EXPECT_EQ(fonts.mapCode(7), 248);
    const uint8_t* empty = fonts.glyph(248);
    EXPECT_EQ(empty[0], 2);
    EXPECT_EQ(empty[1], 0);
    // The substitute box through entry 124 of set 5: 30 wide, 24 high, closed.
    fonts.setFont(unitFont(5));
    EXPECT_EQ(fonts.mapCode(124), 247);
    const uint8_t* box = fonts.glyph(247);
    EXPECT_EQ(box[1], 30);
    RecordingSink sink;
    LabelRenderer::drawGlyph(sink, box, kIdentity);
    EXPECT_EQ(sink.count('d'), 4);
    EXPECT_EQ(sink.pos.x, 0);
    EXPECT_EQ(sink.pos.y, 0);
    float maxX = 0, maxY = 0, x = 0, y = 0;
    for (const Call& c : sink.calls)
        x += c.x, y += c.y, maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    EXPECT_EQ(maxX, 30);
    EXPECT_EQ(maxY, 24);
    // A record of length 2 or less draws nothing.
    const uint8_t stub[] { 2, 9, 0x40, 0xC0 };
    RecordingSink none;
    EXPECT_EQ(fonts.drawGlyphData(none, stub), 0u);
    EXPECT_TRUE(none.calls.empty());
}

// Hand-made programs: short mode, the escape back to long mode, curves, arcs, the half format.
TEST(StrokeGlyphs, ProgramForms)
{
    {
        // long draw (3,4); 0x81 short; move (1,1) after 0; draw (-2,0); 0x88 -> long draw (0,-5)
        const uint8_t rec[] { 11, 10, 67, 68 | 0x80, 0x81, 0, 0x99, 0x68, 0x88, 64, 59 | 0x80 };
        RecordingSink s;
        LabelRenderer::drawGlyph(s, rec, kIdentity);
        ASSERT_EQ(s.calls.size(), 4u);
        const Call want[] { { 'd', 3, 4 }, { 'm', 1, 1 }, { 'd', -2, 0 }, { 'd', 0, -5 } };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.calls[i].kind, want[i].kind) << i;
            EXPECT_EQ(s.calls[i].x, want[i].x) << i;
            EXPECT_EQ(s.calls[i].y, want[i].y) << i;
        }
    }
    {
        // One cubic curve, short vectors (2,0) (0,2) (-2,0): ends at (0,2); n = trunc(2 + 3) = 5 draws.
        const uint8_t rec[] { 8, 0, 0x88, 0x81, 0x00, 0xA8, 0x8A, 0x68 };
        RecordingSink s;
        LabelRenderer::drawGlyph(s, rec, kIdentity);
        EXPECT_EQ(s.count('d'), 5);
        EXPECT_NEAR(s.pos.x, 0, 1e-5);
        EXPECT_NEAR(s.pos.y, 2, 1e-5);
    }
    {
        // Arcs: pen at A = (2,0), centre B = (0,0), end ray C = (0,2). Counter-clockwise runs a
        // quarter (18 chords), clockwise the long way (54 chords); both end at (0,2) from (2,0).
        for (const auto& [flag, chords] : { std::pair<uint8_t, int> { 0x00, 18 }, { 0x80, 54 } }) {
            const uint8_t rec[] { 8, 0, 0x88, 0x00, flag, 0xA8, 0x88, 0x8A };
            RecordingSink s;
            LabelRenderer::drawGlyph(s, rec, kIdentity);
            EXPECT_EQ(s.count('d'), chords);
            EXPECT_NEAR(s.pos.x, -2, 1e-4);
            EXPECT_NEAR(s.pos.y, 2, 1e-4);
        }
    }
    {
        // Half format: long draw (4,6) -> (2,3); 0x81; 0 then move (2,2) -> (1,1); draw (-2,0) -> (-1,0)
        const uint8_t rec[] { 8, 20, 68, 70 | 0x80, 0x81, 0, 0xAA, 0x68 };
        RecordingSink s;
        LabelRenderer::drawGlyphHalf(s, rec, kIdentity);
        ASSERT_EQ(s.calls.size(), 3u);
        EXPECT_EQ(s.calls[0].kind, 'd');
        EXPECT_EQ(s.calls[0].x, 2);
        EXPECT_EQ(s.calls[0].y, 3);
        EXPECT_EQ(s.calls[1].kind, 'm');
        EXPECT_EQ(s.calls[1].x, 1);
        EXPECT_EQ(s.calls[2].kind, 'd');
        EXPECT_EQ(s.calls[2].x, -1);
    }
}

// --- Mapping tables against glibc -------------------------------------------------------------

long glibcChar(const char* set, uint8_t byte)
{
    iconv_t cd = iconv_open("UTF-32LE", set);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -2;
    char in[1] { static_cast<char>(byte) };
    uint8_t out[8] {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 1, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || ol != 4)
        return -1;
    return out[0] | out[1] << 8 | out[2] << 16 | long(out[3]) << 24;
}

// The drawn segments of a glyph, as absolute end points.
struct Segment {
    float x0, y0, x1, y1;
    auto operator<=>(const Segment&) const = default;
};

std::set<Segment> segmentsOf(const uint8_t* rec)
{
    RecordingSink sink;
    LabelRenderer::drawGlyph(sink, rec, kIdentity);
    std::set<Segment> out;
    float x = 0, y = 0;
    for (const Call& c : sink.calls) {
        if (c.kind == 'd')
            out.insert({ x, y, x + c.x, y + c.y });
        x += c.x;
        y += c.y;
    }
    return out;
}

// Every character of the sets outside ASCII has a glyph of its own, the same in every set, that
// draws; only codes a set leaves undefined draw the box, and the black square of Roman-8 is the
// box. (Sets 43, JIS X 0201, and 85, ISO 646 IRV of 1983, have no glibc converter.)
TEST(SymbolSets, AgreeWithGlibc)
{
    struct Row {
        int32_t set;
        const char* glibc;
        bool upperHalf;
    } rows[] = { { 0, "HP-ROMAN8", false }, { 267, "HP-ROMAN8", false }, { 5, "HP-ROMAN8", true },
        { 14, "ISO-8859-1", false }, { 10000, "ISO-8859-15", false }, { 595, "CP1252", false },
        { 341, "IBM437", false }, { 563, "IBM850", false }, { 4, "NS_4551-1", false }, { 6, "NF_Z_62-010_1973", false },
        { 9, "IT", false }, { 11, "JIS_C6220-1969-RO", false }, { 19, "SEN_850200_C", false },
        { 36, "NS_4551-2", false }, { 37, "BS_4730", false }, { 39, "DIN_66003", false },
        { 83, "ES", false }, { 115, "SEN_850200_B", false }, { 147, "PT", false } };
    std::map<long, int> glyphOf;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.glibc);
        LabelRenderer fonts;
        fonts.setFont(unitFont(r.set));
        for (int c = 0; c < 256; ++c) {
            long u = r.upperHalf && c >= 33 && c <= 126 ? glibcChar(r.glibc, static_cast<uint8_t>(c + 128))
                                                        : glibcChar(r.glibc, static_cast<uint8_t>(c));
            ASSERT_NE(u, -2);
            if (r.upperHalf && c > 126)
                u = -1;
            const int got = fonts.mapCode(static_cast<uint32_t>(c));
            int want = -1;
            if (c < 32 || c == 127 || (u >= 0 && (u < 32 || (u >= 127 && u < 160))))
                want = 248;
            else if (u >= 32 && u <= 126)
                want = static_cast<int>(u - 32);
            else if (u == 0xA0 || u == 0xAD) // no-break space, soft hyphen
                want = u == 0xA0 ? 0 : '-' - 32;
            else if (u < 0 || u == 0x25A0)
                want = 247;
            if (want >= 0) {
                EXPECT_EQ(got, want) << c << " U+" << std::hex << u;
                continue;
            }
            EXPECT_TRUE(got >= 95 && got != 247 && got != 248 && got < strokefontdata::kGlyphCount)
                << c << " U+" << std::hex << u << " -> " << std::dec << got;
            EXPECT_EQ(glyphOf.emplace(u, got).first->second, got) << c << " U+" << std::hex << u;
            EXPECT_FALSE(segmentsOf(fonts.glyph(static_cast<uint32_t>(got))).empty()) << c << " U+" << std::hex << u;
        }
    }
    EXPECT_GT(glyphOf.size(), 190u);
}

// Converts UTF-8 text to a single-byte set with glibc.
std::string encodedIn(const char* set, const std::string& utf8)
{
    iconv_t cd = iconv_open(set, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << set;
    std::string out(utf8.size(), '\0');
    char* ip = const_cast<char*>(utf8.data());
    char* op = out.data();
    size_t il = utf8.size(), ol = out.size();
    EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << set << ": " << utf8;
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

// The signs of drawings' labels and title blocks, each in the sets that hold it: a glyph of its
// own, neither the box nor a glyph another sign uses.
TEST(SymbolSets, LabelAndTitleBlockSignsDraw)
{
    struct Row {
        int32_t set;
        const char* glibc;
        const char* signs;
    } rows[] = {
        { 0, "HP-ROMAN8", "£§½°µ±¼¾¿¡«»·" },
        { 277, "HP-ROMAN8", "£§½°µ" },
        { 14, "ISO-8859-1", "£§½°µ±×÷²³¼¾©®¬¶¢¥" },
        { 10000, "ISO-8859-15", "€£§°µ±×÷²³" },
        { 595, "CP1252", "€„…†‡‰‹›‘’“”•–—™ƒ" },
        { 37, "BS_4730", "£" },
        { 39, "DIN_66003", "§" },
        { 341, "IBM437", "─│┌┐└┘├┤┬┴┼═║╔╗╚╝╠╣╦╩╬╒╓╕╖╘╙╛╜╞╟╡╢╤╥╧╨╪╫█▀▄▌▐░▒▓≤≥≈≡√∞∩⌠⌡±°²÷·∙¬⌐µ½¼" },
        { 563, "IBM850", "─│┌┐└┘├┤┬┴┼═║╔╗╚╝╠╣╦╩╬█░▒▓ØøÞþð×±¾" },
        // JIS X 0201's katakana have the single-byte codes of Shift JIS.
        { 43, "SHIFT_JIS", "｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.glibc);
        LabelRenderer fonts;
        fonts.setFont(unitFont(r.set));
        const std::string codes = encodedIn(r.glibc, r.signs);
        std::map<int, uint8_t> seen;
        for (const char ch : codes) {
            const uint8_t code = static_cast<uint8_t>(ch);
            const int glyph = fonts.mapCode(code);
            EXPECT_NE(glyph, 247) << "code " << int(code);
            EXPECT_GT(glyph, 94) << "code " << int(code);
            EXPECT_EQ(seen.emplace(glyph, code).first->second, code) << "codes share glyph " << glyph;
            EXPECT_GT(segmentsOf(fonts.glyph(static_cast<uint32_t>(glyph))).size(), 0u) << "code " << int(code);
        }
    }
}

// Box-drawing glyphs fill the 48 x 64 cell (baseline 16 above its bottom): each arm reaches the
// cell's edge with one line or two, 5 units either side of the middle lines x 24 and y 16, and no
// line ends loose inside the cell (every inner end lies on another line).
TEST(StrokeGlyphs, BoxDrawingArmsReachTheEdgesAndMeet)
{
    struct Row {
        const char* ch;
        int up, down, left, right;
    } rows[] = { { "─", 0, 0, 1, 1 }, { "│", 1, 1, 0, 0 }, { "┌", 0, 1, 0, 1 }, { "┘", 1, 0, 1, 0 },
        { "┼", 1, 1, 1, 1 }, { "╔", 0, 2, 0, 2 }, { "╝", 2, 0, 2, 0 }, { "╬", 2, 2, 2, 2 }, { "╦", 0, 2, 2, 2 },
        { "╠", 2, 2, 0, 2 }, { "╒", 0, 1, 0, 2 }, { "╓", 0, 2, 0, 1 }, { "╞", 1, 1, 0, 2 }, { "╟", 2, 2, 0, 1 },
        { "╤", 0, 1, 2, 2 }, { "╥", 0, 2, 1, 1 }, { "╪", 1, 1, 2, 2 }, { "╫", 2, 2, 1, 1 }, { "╜", 2, 0, 1, 0 } };
    LabelRenderer fonts;
    fonts.setFont(unitFont(341));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ch);
        const std::string code = encodedIn("IBM437", r.ch);
        ASSERT_EQ(code.size(), 1u);
        const uint8_t* rec = fonts.glyph(fonts.mapCode(static_cast<uint8_t>(code[0])));
        EXPECT_EQ(rec[1], 48);
        const std::set<Segment> segments = segmentsOf(rec);
        std::set<float> top, bottom, left, right;
        const auto onLine = [&](float x, float y) {
            for (const Segment& s : segments) {
                const float cross = (s.x1 - s.x0) * (y - s.y0) - (s.y1 - s.y0) * (x - s.x0);
                const bool within = x >= std::min(s.x0, s.x1) && x <= std::max(s.x0, s.x1)
                    && y >= std::min(s.y0, s.y1) && y <= std::max(s.y0, s.y1);
                const bool isEnd = (x == s.x0 && y == s.y0) || (x == s.x1 && y == s.y1);
                if (within && cross == 0 && !isEnd)
                    return true;
            }
            return false;
        };
        std::map<std::pair<float, float>, int> ends;
        for (const Segment& s : segments)
            for (const auto& [x, y] : { std::pair { s.x0, s.y0 }, std::pair { s.x1, s.y1 } }) {
                EXPECT_TRUE(x >= 0 && x <= 48 && y >= -16 && y <= 48) << x << "," << y;
                if (y == 48)
                    top.insert(x);
                else if (y == -16)
                    bottom.insert(x);
                else if (x == 0)
                    left.insert(y);
                else if (x == 48)
                    right.insert(y);
                else
                    ++ends[{ x, y }];
            }
        for (const auto& [p, n] : ends)
            EXPECT_TRUE(n > 1 || onLine(p.first, p.second)) << "loose end at " << p.first << "," << p.second;
        const auto expectArm = [](const std::set<float>& at, int weight, float middle, const char* arm) {
            const std::set<float> want = weight == 0 ? std::set<float> {}
                : weight == 1                        ? std::set<float> { middle }
                                                     : std::set<float> { middle - 5, middle + 5 };
            EXPECT_EQ(at, want) << arm;
        };
        expectArm(top, r.up, 24, "up");
        expectArm(bottom, r.down, 24, "down");
        expectArm(left, r.left, 16, "left");
        expectArm(right, r.right, 16, "right");
    }
}

// A composed letter keeps every stroke of its base letter and adds its mark where it belongs:
// above the base's ink (accents), below the baseline (cedilla), across it (stroke), to the right
// (a joined letter); a Greek letter is a glyph of its own.
TEST(StrokeGlyphs, ComposedLettersAddTheirMarkToTheBaseLetter)
{
    enum Where { Above, Below, Across, Right };
    struct Row {
        int32_t set;
        uint8_t code;
        char base;
        Where where;
    } rows[] = { { 14, 0xFC, 'u', Above }, { 14, 0xC5, 'A', Above }, { 14, 0xE9, 'e', Above },
        { 14, 0xC0, 'A', Above }, { 14, 0xD4, 'O', Above }, { 14, 0xF1, 'n', Above }, { 595, 0x8A, 'S', Above },
        { 14, 0xE7, 'c', Below }, { 14, 0xC7, 'C', Below }, { 14, 0xD8, 'O', Across }, { 14, 0xF8, 'o', Across },
        { 595, 0x8C, 'O', Right }, { 14, 0xC6, 'A', Right } };
    for (int typeface : { 48, 50 })
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(typeface) + " code " + std::to_string(r.code));
            LabelRenderer fonts;
            FontRecord f = unitFont(r.set);
            f.typeface = typeface;
            fonts.setFont(f);
            const uint8_t* base = fonts.glyph(fonts.mapCode(static_cast<uint8_t>(r.base)));
            const uint8_t* composed = fonts.glyph(fonts.mapCode(r.code));
            const std::set<Segment> baseSegments = segmentsOf(base), all = segmentsOf(composed);
            float top = -1e9f, bottom = 1e9f, left = 1e9f, right = -1e9f;
            for (const Segment& s : baseSegments) {
                EXPECT_EQ(all.count(s), 1u) << "a stroke of the base letter is missing";
                top = std::max({ top, s.y0, s.y1 });
                bottom = std::min({ bottom, s.y0, s.y1 });
                left = std::min({ left, s.x0, s.x1 });
                right = std::max({ right, s.x0, s.x1 });
            }
            int extra = 0;
            for (const Segment& s : all) {
                if (baseSegments.count(s))
                    continue;
                ++extra;
                switch (r.where) {
                case Above: EXPECT_GT(std::min(s.y0, s.y1), top); break;
                case Below: EXPECT_LT(std::min(s.y0, s.y1), 0.f); break;
                case Across:
                    EXPECT_GE(std::min(s.x0, s.x1), left - 3);
                    EXPECT_LE(std::max(s.x0, s.x1), right + 3);
                    break;
                case Right: EXPECT_GT(std::max(s.x0, s.x1), right); break;
                }
            }
            EXPECT_GT(extra, 0);
            if (r.where == Right)
                EXPECT_GT(composed[1], base[1]) << "a joined letter is wider";
            else
                EXPECT_EQ(composed[1], base[1]) << "the base letter's advance";
        }
    // Greek from its own font: alpha (IBM437 224) is neither the box nor the Latin a.
    LabelRenderer fonts;
    fonts.setFont(unitFont(341));
    const std::set<Segment> alpha = segmentsOf(fonts.glyph(fonts.mapCode(224)));
    EXPECT_FALSE(alpha.empty());
    EXPECT_NE(alpha, segmentsOf(fonts.glyph(fonts.mapCode('a'))));
    EXPECT_NE(fonts.mapCode(224), 247);
}

TEST(SymbolSets, SelectionByNumber)
{
    LabelRenderer fonts;
    // Unknown numbers take the default table (Roman-8, like set 0); the two-byte sets map every
    // pair to the box.
    fonts.setFont(unitFont(0));
    const uint16_t pound = fonts.mapCode(0xBB);
    fonts.setFont(unitFont(277));
    EXPECT_EQ(fonts.mapCode('A'), 33);
    EXPECT_EQ(fonts.mapCode(0xBB), pound);
    fonts.setFont(unitFont(14));
    EXPECT_EQ(fonts.mapCode(0xA3), pound);
    fonts.setFont(unitFont(1611));
    EXPECT_EQ(fonts.mapCode(0x3021), 247);
    // Another map variant leaves the table of a two-byte set as it was.
    fonts.setMapVariant(2);
    fonts.setFont(unitFont(101));
    EXPECT_EQ(fonts.mapCode(0x3021), 247);
}

// --- Label layout -----------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    std::string text;
    int32_t proportional;
    int32_t transparent;
    int32_t undefinedAsSpace;
    float endX, endY;
    int crMoves;
};

TEST(Labels, LayoutTable)
{
    // Typeface 48 with identity matrices: 'A' advances 27, 'i' 12 (proportional adds 10).
    LabelRenderer probe;
    probe.setFont(unitFont());
    const float a = probe.glyph(probe.mapCode('A'))[1];
    const float i = probe.glyph(probe.mapCode('i'))[1];
    const LayoutCase cases[] = {
        { "fixed pitch", "AiA", 0, 0, 0, 3 * 48, 0, 0 },
        { "proportional", "AiA", 1, 0, 0, 2 * a + i + 30, 0, 0 },
        { "space and tab", "A \t", 0, 0, 0, 48 + 48 + 240, 0, 0 },
        { "backspace undoes the last advance", "Ai\b", 1, 0, 0, a + 10, 0, 0 },
        { "line feed goes down one line", "A\n", 0, 0, 0, 48, -64, 0 },
        { "carriage return back to the saved point", "AA\r", 0, 0, 0, 5, 7, 1 },
        { "shift codes do nothing", "\x0e\x0f", 0, 0, 0, 0, 0, 0 },
        { "transparent: 13 is a glyph with the fixed advance", "A\r", 0, 1, 0, 96, 0, 0 },
        { "undefined control without substitution", "\x01", 0, 0, 1, 0, 0, 0 },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        LabelRenderer fonts;
        fonts.setFont(unitFont());
        LabelLayout l = unitLayout(c.proportional);
        l.transparentData = c.transparent;
        fonts.setLabelLayout(l);
        fonts.setUndefinedCharMode(c.undefinedAsSpace);
        RecordingSink sink;
        sink.pos = { 5, 7 };
        fonts.saveCurrentPoint(sink);
        sink.pos = { 0, 0 };
        fonts.drawLabel(sink, text(c.text));
        EXPECT_FLOAT_EQ(sink.pos.x, c.endX);
        EXPECT_FLOAT_EQ(sink.pos.y, c.endY);
        EXPECT_EQ(sink.count('c'), c.crMoves);
        EXPECT_EQ(sink.calls.front().kind, 'b');
        EXPECT_EQ(sink.calls.back().kind, 'e');
    }
}

TEST(Labels, LineFeedMovesTheCarriageReturnPoint)
{
    LabelRenderer fonts;
    fonts.setFont(unitFont());
    fonts.setLabelLayout(unitLayout());
    RecordingSink sink;
    fonts.saveCurrentPoint(sink);
    fonts.drawLabel(sink, text("AB\r\nC"));
    // The sink's physical map doubles: the return point moves by (0, -128).
    EXPECT_FLOAT_EQ(fonts.crPoint().y, -128);
    EXPECT_FLOAT_EQ(sink.pos.x, 48);
    EXPECT_FLOAT_EQ(sink.pos.y, -64);
}

TEST(Labels, SlantedAndRotatedLabelMatrix)
{
    // Advances go through the label matrix: a label running up the page with a slant term.
    LabelRenderer fonts;
    fonts.setFont(unitFont());
    LabelLayout l = unitLayout();
    const float up[4] { 0, 1, -1, 0 };
    std::memcpy(l.matrix, up, sizeof up);
    fonts.setLabelLayout(l);
    RecordingSink sink;
    fonts.drawLabel(sink, text("AB"));
    EXPECT_NEAR(sink.pos.x, 0, 1e-4);
    EXPECT_NEAR(sink.pos.y, 96, 1e-4);
}

TEST(Labels, UndefinedCharacterDrawsTheBox)
{
    LabelRenderer fonts;
    fonts.setFont(unitFont(531)); // downloaded set, nothing defined
    fonts.setLabelLayout(unitLayout(1));
    fonts.setUndefinedCharMode(1);
    RecordingSink sink;
    fonts.drawLabel(sink, text("Q"));
    EXPECT_EQ(sink.count('d'), 4);
    EXPECT_FLOAT_EQ(sink.pos.x, 40); // box advance 30 + 10
}

TEST(Labels, DownloadedCharacters)
{
    LabelRenderer fonts;
    fonts.setFont(unitFont(531));
    fonts.setLabelLayout(unitLayout());
    const uint8_t bar[] { 4, 20, 64, 64 + 10 + 0x80 };
    fonts.defineChar('X', bar);
    fonts.defineChar(200, bar); // no slot of its own: ignored, the marker stays empty
    RecordingSink sink;
    fonts.drawLabel(sink, text("X\xc8Y"));
    EXPECT_EQ(sink.count('d'), 1);
    EXPECT_FLOAT_EQ(sink.pos.x, 48); // Y and 200 advance nothing
    fonts.undefineChar('X');
    RecordingSink again;
    fonts.drawLabel(again, text("X"));
    EXPECT_EQ(again.count('d'), 0);
}

TEST(Labels, TwoByteText)
{
    LabelRenderer fonts;
    fonts.setFont(unitFont(1611));
    fonts.setLabelLayout(unitLayout());
    fonts.setTwoByteMode(1);
    RecordingSink sink;
    // Two pairs with glyphs (box, half scale: 15 x 12), then the pair (0, 13) returns.
    fonts.drawLabel(sink, text(std::string("\x30\x21\x30\x22\x00\x0d", 6)));
    EXPECT_EQ(sink.count('d'), 8);
    EXPECT_EQ(sink.count('c'), 1);
    float maxX = 0, x = 0;
    for (const Call& c : sink.calls) {
        if (c.kind == 'm' || c.kind == 'd')
            x += c.x;
        if (c.kind == 'd')
            maxX = std::max(maxX, x);
    }
    EXPECT_FLOAT_EQ(maxX, 48 + 15); // the second box, half scale, one fixed cell on
    EXPECT_FLOAT_EQ(sink.pos.x, 0);
}

TEST(Labels, Measure)
{
    struct Row {
        const char* name;
        std::string text;
        int32_t proportional;
        float width;
        int32_t countAtMax;
    } rows[] = {
        { "fixed: n-1 cells plus the last advance", "AA", 0, 48 + 27, 2 },
        { "a lone space", " ", 0, 32, 1 },
        { "proportional", "AA", 1, 27 + 10 + 27, 2 },
        { "carriage return restarts the line", "AAA\rA", 0, 27, 3 },
        { "tab", "\t", 0, 240, 0 },
        { "backspace", "AA\b", 0, 27, 2 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LabelRenderer fonts;
        fonts.setFont(unitFont());
        fonts.setLabelLayout(unitLayout(r.proportional));
        fonts.resetLabelMetrics();
        EXPECT_FLOAT_EQ(fonts.labelWidth(text(r.text)), r.width);
        EXPECT_EQ(fonts.charCountAtMax(), r.countAtMax);
    }
    // Widest line kept across the carriage return.
    LabelRenderer fonts;
    fonts.setFont(unitFont());
    fonts.setLabelLayout(unitLayout());
    fonts.resetLabelMetrics();
    fonts.labelWidth(text("AAA\rA"));
    EXPECT_FLOAT_EQ(fonts.maxLineWidth(), 96 + 27);
}

TEST(Labels, SymbolIsCentred)
{
    LabelRenderer fonts;
    fonts.setFont(unitFont());
    fonts.setLabelLayout(unitLayout());
    RecordingSink sink;
    fonts.drawSymbol(sink, '*', 0);
    ASSERT_GE(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[1].kind, 'm');
    EXPECT_EQ(sink.calls[1].x, -16);
    EXPECT_EQ(sink.calls[1].y, -16);
    EXPECT_FLOAT_EQ(sink.pos.x, 0);
    EXPECT_FLOAT_EQ(sink.pos.y, 0);
}

// --- One label line rendered ------------------------------------------------------------------

class RasterSink : public LabelSink {
public:
    RasterSink(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 255) { }
    uint32_t beginStrokes(float) override { return 0; }
    uint32_t moveRelative(const FloatPoint& v) override { return pos.x += v.x, pos.y += v.y, 0; }
    uint32_t drawRelative(const FloatPoint& v) override
    {
        const FloatPoint end { pos.x + v.x, pos.y + v.y };
        const int steps = int(std::max(std::fabs(v.x), std::fabs(v.y)) * 2) + 1;
        for (int i = 0; i <= steps; ++i)
            plot(pos.x + v.x * i / steps, pos.y + v.y * i / steps);
        pos = end;
        return 0;
    }
    FloatPoint physicalLinear(const FloatPoint& v) const override { return v; }
    uint32_t moveToDevice(const FloatPoint& p) override { return pos = p, 0; }
    FloatPoint devicePoint() const override { return pos; }
    uint32_t endStrokes() override { return 0; }

    void plot(float x, float y)
    {
        const int px = int(std::lround(x)), py = height - 1 - int(std::lround(y));
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                if (px + dx >= 0 && px + dx < width && py + dy >= 0 && py + dy < height)
                    pixels[size_t(py + dy) * width + px + dx] = 0;
    }

    int width, height;
    std::vector<uint8_t> pixels;
    FloatPoint pos;
};

void writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& grey)
{
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(&grey[size_t(y) * w]), size_t(w));
    }
    std::vector<uint8_t> z(compressBound(raw.size()));
    uLongf zl = z.size();
    compress(z.data(), &zl, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    std::ofstream out(path, std::ios::binary);
    auto be = [](uint32_t v) { return std::string { char(v >> 24), char(v >> 16), char(v >> 8), char(v) }; };
    auto chunk = [&](const char* type, const std::string& data) {
        const std::string td = std::string(type) + data;
        out << be(uint32_t(data.size())) << td
            << be(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size()))));
    };
    out << "\x89PNG\r\n\x1a\n";
    chunk("IHDR", be(uint32_t(w)) + be(uint32_t(h)) + std::string("\x08\x00\x00\x00\x00", 5));
    chunk("IDAT", std::string(reinterpret_cast<const char*>(z.data()), zl));
    chunk("IEND", "");
}

// Gives the font (and f) and a label layout the given cell, one advance unit per
// character, proportional spacing, single line spacing.
void useCell(LabelRenderer& fonts, FontRecord& f, const float (&cell)[4])
{
    std::memcpy(f.cell, cell, sizeof cell);
    fonts.setFont(f);
    LabelLayout l;
    std::memcpy(l.matrix, cell, sizeof cell);
    l.advanceUnit = 1;
    l.proportional = 1;
    l.lineSpacing = 1;
    fonts.setLabelLayout(l);
}

TEST(Labels, RenderOneLineToPng)
{
    const int w = 900, h = 150;
    RasterSink sink(w, h);
    LabelRenderer fonts;
    FontRecord f; // reset cell: 3.59 x 5.16 per unit is too large here; scale it down
    useCell(fonts, f, { 0.6f, 0, 0.15f, 0.8f }); // slanted
    sink.pos = { 10, 90 };
    fonts.saveCurrentPoint(sink);
    fonts.drawLabel(sink, text("Hershey labels 0123456789 {x+y}\r\nsecond line: AaBbQq@&"));
    f.typeface = 50;
    fonts.setFont(f);
    fonts.drawLabel(sink, text(" Roman"));
    writePng(std::string(QEL_TEST_BIN_DIR) + "/stroke-label.png", w, h, sink.pixels);
    // Ink only inside the image, on both lines.
    int top = 0, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (sink.pixels[size_t(y) * w + x] == 0)
                (y < 75 ? top : bottom)++;
    EXPECT_GT(top, 500);
    EXPECT_GT(bottom, 500);
}

// Accented letters and ß on a label, both typefaces, against the golden (QEL_UPDATE_GOLDENS=1
// writes it).
TEST(Labels, AccentedLabelMatchesTheGolden)
{
    const int w = 640, h = 150;
    RasterSink sink(w, h);
    LabelRenderer fonts;
    FontRecord f = unitFont(14);
    useCell(fonts, f, { 0.6f, 0, 0, 0.8f });
    // "Maßstab Zürich Façade" in ISO 8859-1, a line of it in each typeface.
    const std::string label = "Ma\xDFstab Z\xFCrich Fa\xE7\x61" "de";
    TokenBuffer line;
    for (char c : label)
        line.push(c);
    sink.pos = { 10, 95 };
    fonts.saveCurrentPoint(sink);
    fonts.drawLabel(sink, line);
    f.typeface = 50;
    fonts.setFont(f);
    sink.pos = { 10, 30 };
    fonts.saveCurrentPoint(sink);
    fonts.drawLabel(sink, line);
    const std::string png = std::string(QEL_TEST_BIN_DIR) + "/stroke-accents.png";
    const std::string golden = std::string(QEL_SOURCE_DIR) + "/pdlkernel/tests/golden/stroke-accents.png";
    writePng(png, w, h, sink.pixels);
    plat::test::ExpectGoldenPicture(png, golden);
}

// Signs on labels in Roman-8 and ISO 8859-1 and a title block of box drawing and mathematical
// signs in set 341, against the golden (QEL_UPDATE_GOLDENS=1 writes it).
TEST(Labels, SignsAndTitleBlockMatchTheGolden)
{
    const int w = 900, h = 300;
    RasterSink sink(w, h);
    LabelRenderer fonts;
    FontRecord f = unitFont(0);
    useCell(fonts, f, { 0.5f, 0, 0, 0.5f });
    const auto line = [&](const std::string& bytes, float x, float y) {
        sink.pos = { x, y };
        fonts.saveCurrentPoint(sink);
        fonts.drawLabel(sink, text(bytes));
    };
    line(encodedIn("HP-ROMAN8", "Roman-8: £ § ½ ° µ ± ¼ ¾ ¿ ¡ « »"), 10, 270);
    f.characterSet = 14;
    f.typeface = 50;
    fonts.setFont(f);
    line(encodedIn("ISO-8859-1", "Latin-1: £ § ½ ° µ ± × ÷ ² ³ © ® ¬ ¶"), 10, 232);
    // Fixed pitch and a line feed of one cell: the box-drawing characters join up.
    f.characterSet = 341;
    f.typeface = 48;
    fonts.setFont(f);
    LabelLayout fixed = unitLayout(0);
    const float cell[4] { 0.5f, 0, 0, 0.5f };
    std::memcpy(fixed.matrix, cell, sizeof cell);
    fixed.lineFeedDirection = -1;
    fonts.setLabelLayout(fixed);
    line(encodedIn("IBM437",
             "╔══════════════╤══════════╗\r\n"
             "║ Φ25 ±0.1 mm  │ 45° ½\" R²║\r\n"
             "╟──────────────┼──────────╢\r\n"
             "║ ≤0.5 µm ≈√2  │ ∞ ÷ ≥ ≡  ║\r\n"
             "╚══════════════╧══════════╝ ░ ▒ ▓ █"),
        10, 180);
    const std::string png = std::string(QEL_TEST_BIN_DIR) + "/stroke-signs.png";
    const std::string golden = std::string(QEL_SOURCE_DIR) + "/pdlkernel/tests/golden/stroke-signs.png";
    writePng(png, w, h, sink.pixels);
    plat::test::ExpectGoldenPicture(png, golden);
}

// The committed glyph data is what the generator writes from the installed font and charmap files.
TEST(StrokeFontData, CommittedFileIsTheGeneratorOutput)
{
    plat::test::TempRoot root;
    const std::string out = (root.path() / "StrokeFontData.cpp").string();
    ASSERT_EQ(plat::test::RunShell(std::string("'") + QELPK_STROKE_FONT_GEN + "' '" + QELPK_HERSHEY_DIR + "' '"
                  + QELPK_CHARMAP_DIR + "' '" + out + "'"),
        0);
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string committed = read(std::string(QEL_SOURCE_DIR) + "/pdlkernel/src/frontends/fonts/StrokeFontData.cpp");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(read(out) == committed) << "the committed StrokeFontData.cpp is stale: build qelpk_stroke_font_data";
}

// --- Character queue --------------------------------------------------------------------------

TEST(CharQueueTest, FillWrapAndWalk)
{
    CharQueue q;
    q.init();
    uint16_t c = 0;
    EXPECT_EQ(q.pop(c), CharQueue::kEmpty);
    EXPECT_EQ(q.peekNext(c), CharQueue::kEmpty);
    for (int i = 0; i < CharQueue::kCapacity; ++i)
        ASSERT_EQ(q.push(uint16_t(i)), 0u);
    EXPECT_EQ(q.push(1), CharQueue::kFull);
    EXPECT_EQ(q.count(), CharQueue::kCapacity);
    // Pop half, push across the wrap, then walk in order twice.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(q.pop(c), 0u);
    EXPECT_EQ(c, 1999);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(q.push(uint16_t(5000 + i)), 0u);
    EXPECT_EQ(q.count(), CharQueue::kCapacity - 1000);
    for (int pass = 0; pass < 2; ++pass) {
        q.rewind();
        uint16_t expect = 2000;
        int n = 0;
        while (q.peekNext(c) == 0) {
            ASSERT_EQ(c, expect) << n;
            expect = expect == CharQueue::kCapacity - 1 ? 5000 : expect + 1;
            ++n;
        }
        EXPECT_EQ(n, q.count());
    }
    while (q.pop(c) == 0) { }
    EXPECT_EQ(c, 5999);
    EXPECT_EQ(q.count(), 0);
    EXPECT_EQ(q.pop(c), CharQueue::kEmpty);
}

TEST(CharQueueTest, PopKeepsTheCursorOnStoredCodes)
{
    CharQueue q;
    q.init();
    q.push(7);
    q.push(8);
    uint16_t c = 0;
    q.pop(c);
    ASSERT_EQ(q.peekNext(c), 0u);
    EXPECT_EQ(c, 8);
    q.pop(c);
    EXPECT_EQ(q.peekNext(c), CharQueue::kEmpty);
}


} // namespace
