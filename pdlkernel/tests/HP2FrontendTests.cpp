// The HP-GL/2 decoder and handlers, checked through the calls they make on the drawing seam.
#include "frontend/QuorbAutomate.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2Decoder.h"
#include "frontends/hp2/HP2Fuzz.h"
#include "frontends/hp2/HP2Interpreter.h"

#include "frontends/hp2/SoftFonts.h"
#include "support/HP2Packed.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Recorder final : public HP2Graphics, public HP2PageEvents {
public:
    // One plotter unit is one pixel on a media of 1000 x 2000.
    uint32_t pixelSize(float& x, float& y) override { return x = y = 0.025f, 0; }
    uint32_t defaultLimits(float (&r)[4]) override
    {
        r[0] = r[1] = 0, r[2] = 1000, r[3] = 2000;
        return 0;
    }
    uint32_t pageEnded() override { return log << "page ", 0x100; }
    uint32_t pageBoundary(uint32_t) override { return 0; }
    uint32_t reply(int32_t code, const float* v, int n, const TokenBuffer* text) override
    {
        if (code == 154 && n == 1)
            stepBack = static_cast<int>(v[0]);
        log << "reply" << code << ":";
        for (int i = 0; i < n; ++i)
            log << (i ? "," : "") << v[i];
        if (text)
            log << std::string(text->text(), text->length());
        log << " ";
        return 0x100;
    }
    std::ostringstream log;
    // The bytes a stray-byte message asks the host to read again.
    int stepBack { 0 };
    float px { 0 }, py { 0 };
    void moveTo(float x, float y) override
    {
        px = x, py = y;
        log << "M" << x << "," << y << " ";
    }
    void lineTo(float x, float y) override
    {
        px = x, py = y;
        log << "L" << x << "," << y << " ";
    }
    void circle(float x, float y, float r, float chord) override
    {
        log << "C" << x << "," << y << "," << r << "," << chord << " ";
    }
    void arc(float x, float y, float s, float c, float ex, float ey) override
    {
        log << "A" << x << "," << y << "," << s << "," << c << ">" << ex << "," << ey << " ";
    }
    void rectangle(float x0, float y0, float x1, float y1, bool f) override
    {
        log << (f ? "F" : "R") << x0 << "," << y0 << "," << x1 << "," << y1 << " ";
    }
    void fillType(int t, float s, float a) override { log << "FT" << t << "," << s << "," << a << " "; }
    void arcThrough(float mx, float my, float ex, float ey, float c) override
    {
        log << "AT" << mx << "," << my << ">" << ex << "," << ey << "," << c << " ";
    }
    void wedge(float r, float s, float w, float c, bool f) override
    {
        log << (f ? "WG" : "EW") << r << "," << s << "," << w << "," << c << " ";
    }
    void polygonMode(int m) override { log << "PM" << m << " "; }
    void edgePolygon() override { log << "EP "; }
    void fillPolygon(int r) override { log << "FP" << r << " "; }
    void curve(float a, float b, float c, float d, float e, float f) override
    {
        log << "Z" << a << "," << b << "," << c << "," << d << "," << e << "," << f << " ";
    }
    void selectPen(int p) override { log << "P" << p << " "; }
    void penWidth(int p, float w) override { log << "W" << p << "," << w << " "; }
    void penColour(int p, uint8_t r, uint8_t g, uint8_t b) override
    {
        log << "K" << p << "," << int(r) << "," << int(g) << "," << int(b) << " ";
    }
    void lineType(int t, float l, const float*, int) override
    {
        log << "T" << t << "," << l << " ";
        lineTypeNow = t;
    }
    int lineTypeNow { 0 };
    void pageAdvance() override { log << "G "; }
    void clipWindow(bool on, float x0, float y0, float x1, float y1) override
    {
        log << "IW";
        if (on)
            log << x0 << "," << y0 << "," << x1 << "," << y1;
        log << " ";
    }
    void drawMode(int m, int o) override { log << "DM" << m << "," << o << " "; }
    void lineAttributes(int e, int j, float m) override { log << "LA" << e << "," << j << "," << m << " "; }
    // A decoded band: its first row, rows, width, and the bytes of its first plane in hex.
    uint32_t rasterBand(const RtlBand& b) override
    {
        log << "band" << (b.first ? "*" : "") << b.firstRow << "+" << b.rows << "w" << b.sourceWidth << ":";
        static const char digits[] = "0123456789abcdef";
        for (int32_t i = 0; b.bits && i < b.rows * b.bytesPerRow; ++i)
            log << digits[b.bits[i] >> 4] << digits[b.bits[i] & 15];
        log << " ";
        return 0;
    }
    uint32_t rtlCharacter(const RtlCharacter& c) override
    {
        log << "T" << char(c.code) << ":" << c.fontId << "," << c.selectedFont << " ";
        return 0;
    }
    void setPlotterMatrix(const float (&)[6]) override { }
    void setFont(const HPFontRecord& f) override { font = f; }
    void setUndefinedCharMode(int32_t) override { }
    void setLabelLayout(const HPLabelLayout& l) override { layout = l; }
    uint32_t drawLabel(const char* t, size_t n) override
    {
        log << "LB" << px << "," << py << ":" << std::string(t, n) << " ";
        return 0;
    }
    uint32_t drawSymbol(uint8_t a, uint8_t b) override
    {
        log << "SM" << int(a);
        if (b)
            log << "+" << int(b);
        log << " ";
        return 0;
    }
    void defineCharacter(uint8_t code, const uint8_t* record) override
    {
        log << "DL" << int(code) << ":";
        for (int i = 0; record && i < record[0]; ++i)
            log << (i ? "," : "") << int(record[i]);
        log << " ";
    }
    void resetLabelMetrics() override { }
    void measureLabel(const char*, size_t) override { }
    float maxLineWidth() override { return 0; }
    int32_t charCountAtMax() override { return 0; }
    void saveLabelStart() override { }
    void moveLabelStart(float, float) override { }
    void moveRelative(float dx, float dy) override
    {
        if (dx != 0 || dy != 0)
            log << "m" << dx << "," << dy << " ";
        px += dx, py += dy;
    }
    void currentPoint(float& x, float& y) override { x = px, y = py; }
    void anchor(float x, float y) override { anchorPoint[0] = x, anchorPoint[1] = y; }
    void fillRule(int rule) override { fillRuleNow = rule; }
    void pixelPlacement(int mode) override { placementNow = mode; }
    void chordMode(int mode) override { chordModeNow = mode; }
    int fillRuleNow { -1 }, placementNow { -1 }, chordModeNow { -1 };
    // What the pen draws with, set and cleared.
    void screenColour(const HPFillColour* c) override
    {
        if (!c) {
            screens << "S- ";
            return;
        }
        screens << "S" << c->kind << ":" << int(c->rgb[0]) << "," << int(c->rgb[1]) << "," << int(c->rgb[2]) << " ";
    }
    std::ostringstream screens;
    float anchorPoint[2] {};
    HPFontRecord font;
    HPLabelLayout layout;
};

class Stream final : public QzInputStream {
public:
    std::string data;
    size_t limit { 0 };
    size_t pos { 0 };
    int getByte(uint8_t& b) override
    {
        if (pos >= limit)
            return 1;
        b = static_cast<uint8_t>(data[pos++]);
        return 0;
    }
    int32_t available(int32_t n) override { return static_cast<int32_t>(std::min<size_t>(limit - pos, static_cast<size_t>(n))); }
    int pushBack(int32_t) override { return 1; }
};

struct Outcome {
    std::string log;
    std::vector<uint32_t> statuses; // every answer other than "more input"
    int errorNumber { 0 };
    std::string configuration;
};

// The colours of all 1,000 pens set one after another (a colour reset) as one "PC".
std::string collapsePenReset(std::string log)
{
    for (size_t at; (at = log.find("K0,")) != std::string::npos;) {
        const size_t last = log.find("K999,", at);
        if (last == std::string::npos)
            break;
        log.replace(at, log.find(' ', last) + 1 - at, "PC ");
    }
    return log;
}

// An interpreter started on a page, its drawing calls and page events taken by the recorder,
// and a decoder reading the stream.
struct Session {
    Recorder rec;
    HP2Interpreter interp { rec };
    Stream s;
    HP2Decoder dec { interp, s };
    Session()
    {
        interp.setPageEvents(&rec);
        interp.start();
    }
    // Decodes up to the stream's limit: the answers on the way. With `stepBack` the stream steps
    // back over the bytes of a stray-byte message, as the kernel does.
    std::vector<uint32_t> decode(bool stepBack = false)
    {
        std::vector<uint32_t> statuses;
        for (uint32_t st; (st = dec.decode()) != HP2Decoder::kMoreInput;) {
            statuses.push_back(st);
            if (stepBack) {
                s.pos -= std::min(s.pos, static_cast<size_t>(rec.stepBack));
                rec.stepBack = 0;
            }
        }
        return statuses;
    }
    // Adds `bytes` to the input and decodes all of it.
    std::vector<uint32_t> feed(const std::string& bytes, bool stepBack = false)
    {
        s.data += bytes;
        s.limit = s.data.size();
        return decode(stepBack);
    }
    // The drawing calls `bytes` make.
    std::string drawn(const std::string& bytes, bool stepBack = false)
    {
        rec.log.str("");
        feed(bytes, stepBack);
        return rec.log.str();
    }
};

// The answer of the last command that gave one (the pen-up flag left out), 0 if none did.
uint32_t lastStatus(const std::vector<uint32_t>& statuses) { return statuses.empty() ? 0 : statuses.back() & ~0x100u; }

// The prologue counts 16 bytes first; a leading blank line keeps short inputs apart from it.
Outcome run(const std::string& input, size_t block = 0)
{
    Session p;
    p.rec.log.str("");
    p.s.data = input;
    Outcome r;
    const size_t step = block ? block : input.size();
    while (p.s.limit < input.size()) {
        p.s.limit = std::min(input.size(), p.s.limit + step);
        // The kernel steps back over the bytes of a stray-byte message.
        for (uint32_t st : p.decode(true))
            r.statuses.push_back(st);
    }
    if (uint32_t st = p.dec.finish())
        r.statuses.push_back(st);
    r.log = collapsePenReset(p.rec.log.str());
    r.errorNumber = p.interp.errorNumber();
    r.configuration.assign(reinterpret_cast<const char*>(p.interp.imageConfiguration()), 18);
    return r;
}

const std::string kPad(16, ' ');

// The drawing calls of case `name` hold `found` and, unless it is empty, nowhere `absent`.
void expectDrawn(const std::string& log, const std::string& found, const std::string& absent, const char* name)
{
    EXPECT_NE(log.find(found), std::string::npos) << name << ": " << log;
    if (!absent.empty()) {
        EXPECT_EQ(log.find(absent), std::string::npos) << name << ": " << log;
    }
}

TEST(HP2Commands, EveryMnemonicIsFoundAndOthersAreNot)
{
    int found = 0;
    for (int a = 'A'; a <= 'Z'; ++a)
        for (int b = 'A'; b <= 'Z'; ++b) {
            const int slot = hp2::lookup(static_cast<uint8_t>(a), static_cast<uint8_t>(b));
            if (slot < 0)
                continue;
            ++found;
            const char* name = hp2::mnemonicAt(slot);
            EXPECT_EQ(name[0], a);
            EXPECT_EQ(name[1], b);
        }
    int named = 0;
    for (int s = 0; s < 128; ++s)
        named += hp2::mnemonicAt(s)[0] != 0;
    EXPECT_EQ(found, named);
    EXPECT_EQ(hp2::lookup('R', 'R'), hp2::kSlotRR);
    EXPECT_EQ(hp2::lookup('P', 'D'), hp2::kSlotPD);
    EXPECT_EQ(hp2::lookup('P', 'R'), hp2::kSlotPR);
    EXPECT_EQ(hp2::lookup('P', 'U'), hp2::kSlotPU);
    EXPECT_EQ(hp2::lookup('S', 'P'), hp2::kSlotSP);
    EXPECT_EQ(hp2::lookup('P', 'E'), hp2::kSlotPE);
}

// The values one command carries, bit for bit, as the decoder hands them on.
class ValueTarget final : public HP2Target {
public:
    std::vector<uint32_t> bits;
    uint32_t execute(ParameterList& p) override
    {
        for (int16_t i = 0; i < p.count(); ++i) {
            float v = 0;
            EXPECT_EQ(p.getFloat(static_cast<uint16_t>(i), v), 0u);
            uint32_t b = 0;
            std::memcpy(&b, &v, sizeof b);
            bits.push_back(b);
        }
        return 0;
    }
    uint32_t resetByEscapeE() override { return 0; }
    bool relative() const override { return false; }
    void setRelative(bool) override { }
    bool pageBlank() const override { return true; }
    void setPenUp() override { }
    bool twoByteLabels() const override { return false; }
    uint8_t labelTerminator() const override { return 3; }
    int terminatorMode() const override { return 1; }
    void noteError(uint32_t) override { }
    uint32_t pageBoundary(uint32_t) override { return 0; }
    uint32_t escape(const HP2Escape&) override { return 0; }
    uint32_t escapeData(const uint8_t*, size_t, bool) override { return 0; }
    uint32_t escapeFinish() override { return 0; }
};

// The values the decoder hands on, bit for bit, for the commands of `input`, decoded until it
// asks for more (then told the input has ended where `finish` says so).
std::vector<uint32_t> decodedValueBits(const std::string& input, bool finish)
{
    ValueTarget target;
    Stream s;
    s.data = input;
    s.limit = s.data.size();
    HP2Decoder dec(target, s);
    while (dec.decode() != HP2Decoder::kMoreInput) { }
    if (finish)
        dec.finish();
    return target.bits;
}

uint32_t bitsOf(float v)
{
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The value the token's own conversion gives `text`.
float tokenValue(const char* text)
{
    TokenBuffer token;
    token.assign(text);
    return token.toFloat();
}

// Whole numbers of a few digits are counted by the decoder itself; every number, those and the
// rest, has the value the token's conversion gives it, sign of a zero and rounding included.
TEST(HP2Decoder, NumbersHaveTheirTokensValues)
{
    const char* numbers[] = { "0", "-0", "+0", "7", "-7", "+7", "0000000", "1234567", "9999999", "-9999999", "00000001",
        "1677721", "16777217", "-16777217", "99999999", "123456789", "4294967296", "1.", "-1.5", ".25", "-.5",
        "+12.125", "0.1", "1234567.5", "12345678901234567890123", "-000", "1e5" };
    for (const char* n : numbers) {
        for (const char* end : { ";", ",", " ;", "PU;" }) {
            const std::vector<uint32_t> bits = decodedValueBits(std::string(16, ' ') + "PA" + n + end, true);
            const float expected = tokenValue(n);
            ASSERT_FALSE(bits.empty()) << n << end;
            EXPECT_EQ(bits[0], bitsOf(expected)) << n << end << ": " << expected;
        }
    }
    // Numbers of 1 to 9 digits, signed or not, some with a point, in one command.
    std::mt19937 rng(50);
    std::vector<std::string> tokens;
    std::string input = std::string(16, ' ') + "PA";
    for (int k = 0; k < 3000; ++k) {
        std::string t = rng() % 3 == 0 ? "-" : rng() % 4 == 0 ? "+" : "";
        for (int d = 1 + static_cast<int>(rng() % 9); d > 0; --d)
            t += static_cast<char>('0' + rng() % 10);
        if (rng() % 8 == 0)
            t += "." + std::to_string(rng() % 1000);
        tokens.push_back(t);
        input += (k ? "," : "") + t;
    }
    const std::vector<uint32_t> bits = decodedValueBits(input + ";", false);
    ASSERT_EQ(bits.size(), tokens.size());
    for (size_t k = 0; k < tokens.size(); ++k) {
        EXPECT_EQ(bits[k], bitsOf(tokenValue(tokens[k].c_str()))) << tokens[k];
    }
}

struct Case {
    const char* name;
    std::string input;
    std::string log;
};

TEST(HP2Decoder, CommandsGiveTheseDrawingCalls)
{
    const Case cases[] = {
        { "separators", "PA 10, 20 ;PD30,40;", "M10,20 L30,40 " },
        { "no separators", "PU10,10PD20,10,20,20PU;", "M10,10 L20,10 L20,20 " },
        { "relative", "PA100,100;PR;PD10,0,0,10;", "M100,100 L110,100 L110,110 " },
        { "the pen lowered alone draws a dot", "PA5,5;PD;PU;PA6,6;", "M5,5 L5,5 M6,6 " },
        { "signs and points", "PA-1.5,+2.25;PD.5,-.5;", "M-1.5,2.25 L0.5,-0.5 " },
        { "blank after sign", "PA+ 10,5;", "M10,5 " },
        { "lower case", "pa1,2;pd3,4;", "M1,2 L3,4 " },
        { "pen and width", "SP2;PW0.5,2;LT1,3,1;LT;LT99;", "P2 W2,0.5 T1,3 T0,3 T1,3 " },
        { "line type relative to the diagonal", "IP0,0,3000,4000;LT2,10;", "T2,12.5 " },
        { "circle", "PA5,5;CI7;", "M5,5 C5,5,7,5 " },
        { "circle with its chord angle", "PA5,5;CI7,15;", "M5,5 C5,5,7,15 " },
        { "arcs", "PA10,0;PD;AA0,0,90;AR0,-10,-90,2;", "M10,0 L10,0 A0,0,90,5>0,10 A0,0,-90,2>10,0 " },
        { "polygon", "PA1,1;PM0;PD5,1,5,5;PM1;PM2;FP1;EP;PA9,9;", "M1,1 PM0 L5,1 L5,5 PM1 PM2 M1,1 FP1 EP M9,9 " },
        { "polygon begun with the pen down", "PA1,1;PD;PM0;PU5,1;PD5,5;PM2;PA9,9;",
            "M1,1 L1,1 PM0 M5,1 L5,5 PM2 M1,1 L9,9 " },
        { "polygon mode begun without 0 gives back the pen put aside before", "PA1,1;PD;PM;PD5,5;PM2;PA9,9;",
            "M1,1 L1,1 PM0 L5,5 PM2 M1,1 M9,9 " },
        { "curves", "PA0,0;PD;BZ1,1,2,2,3,0;BR1,0,1,0,2,2;PU;BZ1,1,1,1,7,7;",
            "M0,0 L0,0 Z1,1,2,2,3,0 Z4,0,4,0,5,2 M7,7 " },
        { "arc with pen up moves", "PA10,0;AA0,0,180;", "M10,0 M-10,0 " },
        { "arc through three points", "PA0,0;PD;AT10,10,20,0;RT5,5,10,0,2;",
            "M0,0 L0,0 AT10,10>20,0,5 AT25,5>30,0,2 " },
        { "a chord too large: limited for deviations, the default for angles",
            "PA0,0;PD;CT1;AT1,1,2,0,40000;CT;AT3,1,4,0,40000;", "M0,0 L0,0 AT1,1>2,0,32767 AT3,1>4,0,5 " },
        { "wedges", "PA5,5;WG10,0,90;EW10,90,90,2;", "M5,5 WG10,0,90,5 EW10,90,90,2 " },
        { "P1 and P2 in per cent of the hard clip", "IR10,20,30,40;OP;IR50,50;OP;",
            "reply116:100,400,300,800 reply116:500,1000,700,1400 " },
        { "rectangles", "PA1,1;EA4,5;RA6,7;ER2,2;RR-1,-1;", "M1,1 R1,1,4,5 F1,1,6,7 R1,1,3,3 F1,1,0,0 " },
        { "label", "PA3,4;LBHello\x03PD5,5;", "M3,4 LA4,6,5 LB3,4:Hello L5,5 " },
        { "label terminator", "DT#;LBab;c#PD1,1;", "reply152:35 LA4,6,5 LB0,0:ab;c L1,1 " },
        { "label terminator kept", "DT@,0;LBx@", "reply152:64 LA4,6,5 LB0,0:x@ " },
        // Two-byte labels: the terminator ends the label only after a 0 byte, as a pair's second byte.
        { "two-byte label", std::string("LM1;LBAB\x03\x03\x00\x03PD5,5;", 18),
            "reply153:1 LA4,6,5 LB0,0:AB\x03\x03 L5,5 " },
        { "comment string", "CO\"PA9,9;\"PA1,1;", "M1,1 " },
        { "symbol mode takes the semicolon", "SM;PA1,1;", "M1,1 " },
        // A move to the start, two drawn steps of 50, two moves of -50 back to the origin.
        { "downloaded character", "DL65,0,0,100,0;", "DL65:12,32,64,64,114,192,114,192,14,64,14,64 " },
        { "a lifted pen between strokes", "DL66,1,1,2,2,-128,3,3;DL66;", "DL66:10,32,65,65,65,193,65,65,61,61 DL66: " },
        // Each symbol: round ends without joins, the pen that draws it, and the selected pen again.
        { "symbols in the character edge pen", "SP2;CF1,3;SM*PA1,1;", "P2 M1,1 LA4,6,5 P3 SM42 P2 " },
        { "symbols at every point", "SM*PA1,1;PD2,2;SM;PA3,3;",
            "M1,1 LA4,6,5 P1 SM42 P1 L2,2 LA4,6,5 P1 SM42 P1 L3,3 " },
    };
    for (const Case& c : cases) {
        const Outcome r = run(kPad + c.input);
        EXPECT_EQ(r.log, c.log) << c.name;
        for (uint32_t st : r.statuses)
            EXPECT_EQ(st, 0x100u) << c.name << " status " << std::hex << st; // messages only
    }
}

TEST(HP2Decoder, RepliesPagesAndScaling)
{
    const Case cases[] = {
        { "error reply clears", "XY;OE;OE;", "reply99:1 reply99:0 " },
        { "status byte", "IN;OS;OS;",
            "reply152:3 reply153:0 FT3,22.3607,0 FT4,22.3607,0 FT1,22.3607,0 IW LA4,6,5 T0,2.23607 PM0 PM2 M0,0 PC P1 "
            "M0,0 DM2,252 DM2,252 M0,0 W-1,0.35 reply101:27 reply101:19 " },
        { "hard clip", "OH;", "reply114:0,0,1000,2000 " },
        { "P1 moved with P2", "IP0,0,1000,1000;IP100,100;OP;", "reply116:100,100,1100,1100 " },
        { "P2 on P1", "IP5,5,5,5;OP;", "reply116:5,5,6,6 " },
        { "message", "MG\"hi\";", "reply96:hi " },
        { "page and replot", "PD1,1;PG;RP2;PG;RP2;", "L1,1 G page reply156:2 " },
        { "user scaling", "IP0,0,1000,1000;SC0,10,0,10;PA5,5;PR2,2;", "M500,500 M700,700 " },
        { "isotropic", "IP0,0,1000,500;SC0,10,0,10,1;PA10,10;", "M750,500 " },
        { "point factor", "IP100,100,1000,1000;SC0,2,0,3,2;PA10,10;", "M120,130 " },
        { "pen colour and range", "PC1,255,128,0;CR0,100,0,100,0,100;PC2,50,100,0;PC3;",
            "K1,255,128,0 K2,127,255,0 K3,0,255,0 " },
        { "pens cycle over the number of pens", "NP3;SP5;SP4;", "P2 P1 " },
        { "pen 0 on a drawn page", "PD;PA1,1;SP0;", "L0,0 L1,1 reply102:1 P0 " },
        { "scaling off", "SC0,10,0,10;SC;PA5,5;", "M5,5 " },
        // The plot size clears the layer's clip rectangle after its reply.
        { "plot size on a blank page, then none once drawn", "PS500,300;PD;PA1,1;PS700,600;",
            "reply159:500,300 IW L0,0 L1,1 " },
        // An axis left open takes the media's size (a zero would leave the host no page).
        { "plot size of a length only", "PS800;", "reply159:800,2000 IW " },
        { "plot size left open", "PS;", "reply159:1000,2000 IW " },
        // The window is handed on again by SC, in P1 and P2 of the new page (500 by 300).
        { "plot size after an input window, which scaling hands on again",
            "IP0,0,1000,1000;IW1,2,3,4;PS500,300,7;SC0,10,0,10;", "IW1,2,3,4 reply159:500,300 IW IW50,60,150,120 " },
        { "plot size refused: the window stays", "IW1,2,3,4;PS0;", "IW1,2,3,4 " },
        { "input window in user units, handed on again after scaling", "IP0,0,1000,1000;IW1,2,3,4;SC0,10,0,10;IW;",
            "IW1,2,3,4 IW100,200,300,400 IW " },
        { "transparency and merge control", "TR0;MC1;MC1,252;TR;MC0;", "DM1,252 DM0,168 DM1,252 DM2,252 DM2,252 " },
        { "pen widths relative to the diagonal", "IP0,0,3000,4000;WU1;PW10;WU;PW;",
            "W-1,0.125 W-1,12.5 W-1,0.35 W-1,0.35 " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(kPad + c.input).log, c.log) << c.name;
}

TEST(HP2Interpreter, BeginPlotTakesTheJobFromATaggedTitle)
{
    struct Case {
        const char* title;
        int32_t digits[3];
        const char* job;
    };
    const Case cases[] = {
        { "Qel-TAG-WFBWSC!1!2!3!X!JOB!", { 1, 2, 3 }, "JOB" },
        { "Qel-TAG-WFBWSC!4!5!6!X!ABCDEFGHIJKLMN!", { 4, 5, 6 }, "ABCDEFGHIJ" },
        { "Qel-TAG-WFBWSC!7", { 7, 0, 0 }, "" },
        { "Qel-TAG-WFBWSC", { 0, 0, 0 }, "" },
    };
    for (const Case& c : cases) {
        TokenBuffer title;
        title.assign(c.title);
        int32_t digits[3];
        char job[11];
        HP2Interpreter::parseJobTag(title, digits, job);
        EXPECT_EQ(digits[0], c.digits[0]) << c.title;
        EXPECT_EQ(digits[1], c.digits[1]) << c.title;
        EXPECT_EQ(digits[2], c.digits[2]) << c.title;
        EXPECT_STREQ(job, c.job) << c.title;
    }
    // BP ends the page, starts afresh and reports the plot; a bad kind leaves everything.
    Outcome r = run(kPad + "PD;PA5,5;BP1,\"Qel-TAG-WFBWSC!1!2!3!X!JOB!\",2,3;PA1,1;");
    EXPECT_NE(r.log.find("L5,5 G page"), std::string::npos) << r.log;
    r = run(kPad + "PD;PA5,5;BP9,1;");
    ASSERT_FALSE(r.statuses.empty());
    EXPECT_EQ(r.statuses[0] & ~0x100u, 0x40000u);
    EXPECT_EQ(r.log.find("page"), std::string::npos) << r.log;
}

TEST(HP2Decoder, ErrorsAreAnsweredAndDecodingGoesOn)
{
    struct ErrorCase {
        const char* name;
        std::string input;
        uint32_t status;
        int errorNumber;
        std::string log;
    };
    const ErrorCase cases[] = {
        { "comma after sign", "PA+,10;PA1,1;", 0x20000, 1, "M1,1 " },
        { "unknown mnemonic", "XY;PA1,1;", 0x20000, 1, "M1,1 " },
        { "string after PA", "PA\"x\";PA1,1;", 0x20000, 1, "M1,1 " },
        { "odd coordinate count", "PA1,1,2;", 0x10000, 2, "M1,1 " },
        { "coordinate out of range", "PA999999999,0;PA2,2;", 0x40000, 3, "M2,2 " },
        { "IN with two values", "IN1,2;", 0x10000, 2, "" },
        { "FI not handled", "FI;", 0x400, 0, "" },
        { "colour beyond the range", "PC1,300,0,0;", 0x40000, 3, "K1,255,0,0 " },
        { "pen beyond the number of pens", "PC9,1,1,1;", 0x40000, 3, "" },
        { "line type beyond 8", "LT9;", 0x40000, 3, "" },
        { "line type in an unknown mode", "LT1,5,2;", 0x40000, 3, "" },
        { "scale with an empty range", "SC0,0,0,100;", 0x20000, 1, "" },
        { "isotropic fractions beyond 100", "SC0,100,0,100,1,150,50;", 0x40000, 3, "" },
        { "polygon mode out of range", "PM3;", 0x40000, 3, "" },
        { "rotation by an odd angle", "RO45;", 0x40000, 3, "" },
        { "raster fill beyond 32", "RF33,8,8;", 0x40000, 3, "" },
        { "line type gaps summing to nothing", "UL2,0,0;", 0x40000, 3, "" },
        { "relative P1 alone", "IR10;", 0x10000, 2, "" },
        { "downloaded point beyond 127", "DL65,0,200;", 0x40000, 3, "" },
        { "curve with five values", "BZ1,2,3,4,5;", 0x10000, 2, "" },
        { "arc without sweep", "AA1,1;", 0x10000, 2, "" },
        { "arc with five values still draws", "PA10,0;PD;AA0,0,90,5,1;", 0x20000, 1, "A0,0,90,5>0,10 " },
        { "number too long", "PA" + std::string(600, '1') + ";PA3,3;", 0x200000, 7, "M3,3 " },
    };
    for (const ErrorCase& c : cases) {
        const Outcome r = run(kPad + c.input);
        ASSERT_FALSE(r.statuses.empty()) << c.name;
        EXPECT_EQ(r.statuses[0] & ~0x100u, c.status) << c.name;
        EXPECT_EQ(r.errorNumber, c.errorNumber) << c.name;
        EXPECT_NE(r.log.find(c.log), std::string::npos) << c.name << ": " << r.log;
    }
}

TEST(HP2Decoder, ResultDoesNotDependOnBlockBoundaries)
{
    const std::string page = "@PJL SET RESOLUTION=300\n@PJL ENTER LANGUAGE=HPGL2\nIN;SP1;PW0.3;PA10,20;PD30,40,50,60;"
                             "LBlabel text\x03PE<="
        + packed({ 100, 200 }) + packed({ 5, -5, 7, 9 })
        + ";CI25;RR5,5;"
          "\x1b%0A\x1b*b0M\x1b*r32S\x1b*r1A\x1b*b4Wabcd\x1b*b2W12\x1b*rC\x1b%0BPU0,0;";
    const Outcome whole = run(page);
    EXPECT_EQ(whole.log,
        "reply152:3 reply153:0 FT3,22.3607,0 FT4,22.3607,0 FT1,22.3607,0 IW LA4,6,5 T0,2.23607 PM0 PM2 M0,0 PC P1 M0,0 "
        "DM2,252 DM2,252 M0,0 W-1,0.35 P1 W-1,0.3 M10,20 L30,40 L50,60 LA4,6,5 LB50,60:label text M100,200 L105,195 "
        "L112,204 "
        "C112,204,25,5 F112,204,117,209 reply160: band*0+2w32:6162636431320000 M0,0 ");
    for (size_t block : { 1u, 2u, 3u, 7u, 16u })
        EXPECT_EQ(run(page, block).log, whole.log) << block;
}

// A stream that lends the decoder a window over its bytes, as the kernel's block stream does,
// and steps back as the kernel does after an error or a stray-byte message.
class WindowStream final : public QzInputStream {
public:
    explicit WindowStream(const std::string& bytes) : data(bytes) { }
    const std::string data;
    size_t limit { 0 };
    int getByte(uint8_t& b) override
    {
        take();
        if (m_pos >= limit)
            return 1;
        b = static_cast<uint8_t>(data[m_pos++]);
        open();
        return 0;
    }
    int32_t available(int32_t n) override
    {
        take();
        open();
        return static_cast<int32_t>(std::min<size_t>(limit - m_pos, static_cast<size_t>(n)));
    }
    int pushBack(int32_t n) override
    {
        take();
        if (n < 0 || static_cast<size_t>(n) > m_pos)
            return 1;
        m_pos -= static_cast<size_t>(n);
        open();
        return 0;
    }
    void grow(size_t to)
    {
        take();
        limit = to;
        open();
    }
    size_t position()
    {
        take();
        open();
        return m_pos;
    }

private:
    void take()
    {
        if (m_windowNext)
            m_pos = static_cast<size_t>(m_windowNext - reinterpret_cast<const uint8_t*>(data.data()));
    }
    void open()
    {
        const auto* base = reinterpret_cast<const uint8_t*>(data.data());
        m_windowNext = base + m_pos;
        m_windowEnd = base + limit;
    }
    size_t m_pos { 0 };
};

// Everything the kernel learns from the decoder, answer by answer: the status, the counts it
// steps back and reports by, the failed command's name, where the input stands; at the end the
// command the data end inside; and the drawing calls.
std::string decoderEvents(const std::string& input, size_t block)
{
    Recorder rec;
    HP2Interpreter interp(rec);
    interp.setPageEvents(&rec);
    interp.start();
    rec.log.str("");
    WindowStream s(input);
    HP2Decoder dec(interp, s);
    std::ostringstream events;
    const size_t step = block ? block : input.size();
    int answers = 0;
    while (s.limit < input.size() && answers < 100000) {
        s.grow(std::min(input.size(), s.limit + step));
        for (uint32_t st; answers < 100000 && (st = dec.decode()) != HP2Decoder::kMoreInput; ++answers) {
            events << std::hex << st << std::dec << " e" << dec.lastErrorBytes() << "/" << dec.lastErrorConstructBytes()
                   << dec.lastErrorName() << " c" << dec.commandBytes() << " s" << dec.bytesSinceCommand() << " h"
                   << dec.bytesHeld() << " @" << s.position() << "\n";
            if (st & HP2Decoder::kErrors) {
                // All but the failed construct's first byte are read again.
                const uint32_t back = dec.lastErrorBytes();
                if (back == 0) {
                    uint8_t skipped = 0;
                    s.getByte(skipped);
                } else if (back <= 4096) {
                    s.pushBack(static_cast<int32_t>(back - 1));
                }
            } else if (rec.stepBack > 0) {
                s.pushBack(rec.stepBack);
            }
            rec.stepBack = 0;
        }
    }
    const char* unfinished = dec.unfinishedCommand();
    events << "end c" << dec.commandBytes() << " h" << dec.bytesHeld() << " in " << (unfinished ? unfinished : "-")
           << " finish " << dec.finish() << "\n";
    return events.str() + collapsePenReset(rec.log.str());
}

// Numbers are most of a page's bytes; the decoder reads a run of digits with its counts kept
// aside. Fed in pieces of any size, or with the prologue's bytes served again or bytes read
// again after a step back, every answer and count is the same as when it is fed whole.
TEST(HP2Decoder, DigitRunsGiveTheSameAnswersInPiecesOfAnySize)
{
    const std::vector<std::string> inputs = {
        kPad + "IN;SP1;PA12345,67890;PD1000,2000,30000,4000;PU;CI250;PA7,70",
        kPad + "PA12345,678 ",
        kPad + "PA12345,678\n",
        kPad + "PA12345,678",
        kPad + "SP1;PA10,20;PD30,4000000000000;PA5,5;PD" + std::string(530, '7') + ";PA3,3;PD9,9;",
        // A number inside the prologue's bytes, one that the bytes after them continue, errors
        // stepping back into them.
        "PA999999999,0;PA2,2;PD3,3;",
        "IN;SP1;PA1234567890123,5;PA3,3;PD4,4;",
        "IN;PA12,34;PD56789,1;XY12345;PA1,1",
        "PD123456789012;PA99,99;",
        // Stray bytes in the RTL chain, read again as commands; digits among them.
        kPad + "\x1b%0A 12345PA5,5;PD66666,7;",
        kPad + "\x1b%0A\x1b*r1A\r\n\x1b*rC\x1b%0BPA555,555;PD12,34;",
        "\x1b"
        "EPA5555,5555;PD6,6;PU;",
        kPad + "\x1b%1A\x1b*r8S\x1b*r1A\x1b*b>W" + std::string("\0\xe0", 2) + "912345,6789;PA1,1;",
        kPad + "PA12.5,3.25;PD-1200.75,+40;LT2,12.5;SC0,1000,0,2000;PA500,500",
        kPad + "PE<=" + packed({ 100, 200 }) + ";PA1234,5678;LBtext 12345\x03PA9,9;",
    };
    std::vector<std::string> all = inputs;
    // Mutations of the same inputs: digits, blanks and letters dropped in, bytes removed.
    std::mt19937 rng(49);
    const char kBytes[] = "0123456789 ,;.-PADU\x1b\n";
    for (const std::string& seed : inputs)
        for (int i = 0; i < 40; ++i) {
            std::string m = seed;
            for (int e = 1 + static_cast<int>(rng() % 4); e > 0 && !m.empty(); --e) {
                const size_t at = rng() % m.size();
                if (rng() % 3 == 0)
                    m.erase(at, 1);
                else
                    m.insert(at, 1 + rng() % 6, kBytes[rng() % (sizeof kBytes - 1)]);
            }
            all.push_back(m);
        }
    for (const std::string& input : all) {
        const std::string whole = decoderEvents(input, 0);
        for (size_t block : { 1u, 2u, 3u, 7u })
            ASSERT_EQ(decoderEvents(input, block), whole) << "in pieces of " << block << ": " << input;
    }
}

TEST(HP2Decoder, PackedPolylines)
{
    const Case cases[] = {
        { "relative points batched", "PA10,10;PE" + packed({ 1, 2, 3, 4 }) + ";PD1,1;", "M10,10 L11,12 L14,16 L1,1 " },
        { "absolute pen-up then relative", "PE<=" + packed({ 50, 60 }) + packed({ 1, 1 }) + ";", "M50,60 L51,61 " },
        { "pen select", "PE:" + packed({ 3 }) + packed({ 2, 2 }) + ";", "P3 L2,2 " },
        { "fraction bits", "PE>" + packed({ 1 }) + packed({ 3, 5 }) + ";", "L1.5,2.5 " },
        { "base 32", "PE7" + std::string("a\x60") + ";", "L1,0 " },
        { "rectangles", "PE9" + packed({ 1, 1, 4, 4 }) + ";", "M1,1 F1,1,5,5 " },
        { "relative mode restored", "PE" + packed({ 1, 1 }) + ";PA7,7;", "L1,1 L7,7 " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(kPad + c.input).log, c.log) << c.name;

    // An out-of-range fraction answers 0x40000; bad bytes skip to the semicolon.
    Outcome r = run(kPad + "PE>" + packed({ 16 }) + ";PA1,1;");
    ASSERT_FALSE(r.statuses.empty());
    EXPECT_EQ(r.statuses[0] & ~0x100u, 0x40000u);
    EXPECT_NE(r.log.find("M1,1"), std::string::npos);
    r = run(kPad + "PE" + packed({ 1, 1 }) + "!!" + packed({ 9, 9 }) + ";PA2,2;");
    ASSERT_FALSE(r.statuses.empty());
    EXPECT_EQ(r.statuses[0] & ~0x100u, 0x20000u);
    EXPECT_EQ(r.log, "L1,1 L2,2 ");
}

// Packed numbers of 1 to 9 digits in base 64 and 32, odd and even, down to the sign of a zero:
// each is half its digits' sum (rounded down), negative when the sum is odd.
TEST(HP2Decoder, PackedNumbersOfEveryLength)
{
    std::mt19937_64 rng(50);
    for (const int bits : { 6, 5 }) {
        std::string input = std::string(16, ' ') + "PE" + (bits == 5 ? "7" : "");
        std::vector<float> expected;
        for (int k = 0; k < 400; ++k) {
            const int count = 1 + k % 9;
            uint64_t sum = 0;
            for (int i = 0; i < count; ++i) {
                // The ninth digit stays small: every sum is then exact in a double.
                uint64_t d = rng() % (1u << bits);
                if (i == 8)
                    d %= 8;
                if (k % 37 == 0)
                    d = i == 0 ? 1 : 0; // 1, 0, 0 ...: minus zero
                sum += d << (bits * i);
                const bool last = i + 1 == count;
                input += static_cast<char>(bits == 6 ? (last ? 191 : 63) + d : (last ? 95 : 63) + d);
            }
            const float half = static_cast<float>(static_cast<double>(sum >> 1));
            expected.push_back(sum & 1 ? -half : half);
        }
        const std::vector<uint32_t> values = decodedValueBits(input + ";", false);
        ASSERT_EQ(values.size(), expected.size()) << bits;
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(values[k], bitsOf(expected[k])) << bits << " bits, number " << k << ": " << expected[k];
        }
    }
}

TEST(HP2Decoder, LongPackedPolylineIsDrawnInBatches)
{
    std::string in = kPad + "PE";
    for (int i = 0; i < 2500; ++i)
        in += packed({ 1, 0 });
    in += ";";
    const Outcome r = run(in);
    EXPECT_NE(r.log.find("L2500,0 "), std::string::npos);
    EXPECT_TRUE(r.statuses.empty());
}

TEST(HP2Decoder, PrologueAndEscapes)
{
    // A driver configuration escape with its data, then a PJL line, then commands.
    std::string in = "\x1b" "E\x1b*o5W" + std::string("\x01\x02\x03", 3) + std::string(4, '\0') + "@PJL JOB\n" +
        "PA10,20;PD30,40;";
    // The escape E before the configuration resets; the bytes after it are skipped.
    EXPECT_EQ(run(in).log, "reply152:3 reply153:0 FT3,22.3607,0 FT4,22.3607,0 FT1,22.3607,0 IW LA4,6,5 T0,2.23607 PM0 PM2 M0,0 PC P1 M0,0 DM2,252 DM2,252 M0,0 W-1,0.35 M10,20 L30,40 ");
    // The data bytes of an escape belong to it, however many the handler uses: 20 bytes, first 18 kept.
    std::string cfg = kPad + "\x1b%0A\x1b*v20W" + std::string("ABCDEFGHIJKLMNOPQRST") + "\x1b" "E" + "\x1b%0BPA1,1;";
    const Outcome r = run(cfg);
    EXPECT_EQ(r.configuration, "ABCDEFGHIJKLMNOPQR");
    // Entering RTL on a page without a plot size is told (160) before the escape E resets.
    EXPECT_EQ(r.log,
        "reply160: reply152:3 reply153:0 FT3,22.3607,0 FT4,22.3607,0 FT1,22.3607,0 IW LA4,6,5 T0,2.23607 PM0 PM2 M0,0 "
        "PC P1 M0,0 DM2,252 DM2,252 M0,0 W-1,0.35 M1,1 ");
    // Plane rows carry data too; combined commands share the group.
    EXPECT_EQ(run(kPad + "\x1b%0A\x1b*r16S\x1b*r1A\x1b*b0m2Vab\x1b*b1WV\x1b*rC\x1b%0BPA1,1;").log,
        "reply160: band*0+2w16:61625600 M1,1 ");
    // Short sections are commands too.
    EXPECT_EQ(run("PA1,2;").log, "M1,2 ");
}

TEST(HP2Decoder, StrayBytesInRtlAreReportedAndReadAsCommands)
{
    struct Case {
        std::string input;
        const char* log;
    } cases[] = {
        // Blanks are skipped, the first printable byte is reported, and read again as a command.
        { kPad + "\x1b%0A  PA5,5;", "reply160: reply154:1 M5,5 " },
        // Only blanks: a control byte is stray too, between sequences as before a command.
        { kPad + "\x1b%0A\r\nPA5,5;", "reply160: reply154:1 M5,5 " },
        { kPad + "\x1b%0A\x1b*r1A\r\n\x1b*rC\x1b%0BPA5,5;", "reply160: reply154:1 M5,5 " },
        // Data bytes belong to their escape: they are not read again.
        { kPad + "\x1b%0A\x1b*v6W" + std::string("\x00\x01\x08\x08\x08\x08", 6) + "PA5,5;",
            "reply160: reply154:1 M5,5 " },
        // After an escape E the chain waits for escapes; the commands that follow are reported
        // once and drawn, also when they are still in the prologue's bytes.
        { "\x1b"
          "EPA5,5;PD6,6;PU;",
            "reply154:0 M5,5 L6,6 " },
        // Sequences of their own are not stray.
        { kPad + "\x1b%0A\x1b*r1A\x1b*rC\x1b%0BPA5,5;", "reply160: M5,5 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string log = run(c.input).log;
        // The defaults an escape E sets are not the point here.
        const size_t at = log.find("reply154");
        if (c.input[0] == '\x1b' && at != std::string::npos)
            log.erase(0, at);
        EXPECT_EQ(log, c.log);
    }
}

// Escape groups and parameters the chain does not know answer a syntax error and return to
// command mode; the kernel reads the sequence again from the byte after its escape (here up to a
// semicolon, as junk commands), and the commands after it are drawn.
TEST(HP2Decoder, UnknownEscapesAreErrors)
{
    struct Case {
        const char* name;
        std::string sequence;
    } const cases[] = {
        { "unknown group character", "\x1b#5A" },
        { "unknown group letter", "\x1b&l1O" },
        { "unknown parameter", "\x1b*r1Z" },
        { "end of raster combined", "\x1b*r1A\x1b*rc" },
        { "no parameter at all", "\x1b*b5\x1b*b0M" },
        { "font select without X", "\x1b(8U" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session p;
        p.s.data = kPad + "\x1b%0A" + c.sequence + ";PA5,5;";
        p.s.limit = p.s.data.size();
        uint32_t errors = 0;
        for (uint32_t st; (st = p.dec.decode()) != HP2Decoder::kMoreInput;) {
            errors |= st & HP2Decoder::kErrors;
            // The kernel reads all but the first of the bytes counted again.
            if (st & HP2Decoder::kErrors)
                p.s.pos -= std::min<size_t>(p.s.pos, p.dec.lastErrorBytes() > 0 ? p.dec.lastErrorBytes() - 1 : 0);
            p.s.pos -= std::min(p.s.pos, static_cast<size_t>(p.rec.stepBack));
            p.rec.stepBack = 0;
        }
        EXPECT_NE(errors & HP2Decoder::kSyntax, 0u);
        const std::string log = p.rec.log.str();
        EXPECT_EQ(log.substr(log.size() - 5), "M5,5 ") << log;
    }
    // Known sequences, blanks inside a value and a repeated escape are no error.
    const Outcome r = run(kPad + "\x1b%0A\x1b*b 2M\x1b\x1b*b0M\x1b&a0h+5V\x1b*v0o1T\x1b%0BPA5,5;");
    for (uint32_t st : r.statuses)
        EXPECT_EQ(st & HP2Decoder::kErrors, 0u);
    EXPECT_EQ(r.log.substr(r.log.size() - 5), "M5,5 ");
}

// Text printing: escape * c D turns it on; printable bytes in RTL and the data of escape & p X
// are then printed with the font numbers of * c D and ( X, not read as commands. An escape E
// turns it off again.
TEST(HP2Decoder, RtlTextPrinting)
{
    Session p;
    const HP2Interpreter& interp = p.interp;
    auto feed = [&](const std::string& bytes) { return p.drawn(bytes, true); };
    feed(kPad + "\x1b%0A");
    // Without text printing a printable byte goes back to command mode; & p X data are dropped.
    EXPECT_EQ(feed("\x1b&p2XPD\x1b%0A"), "");
    EXPECT_EQ(feed("\x1b*c7D\x1b(3XAB \x1b&p2XC;\x1b*c65E"), "TA:7,3 TB:7,3 TC:7,3 T;:7,3 ");
    // Only a blank is skipped: control bytes between sequences are printed as well.
    EXPECT_EQ(feed("\r\n\x1b*c65E"), "T\r:7,3 T\n:7,3 ");
    EXPECT_EQ(interp.characterCode(), 65);
    // Out of range: font 0, the code kept.
    EXPECT_EQ(feed("\x1b*c40000D\x1b*c70000EZ"), "TZ:0,3 ");
    EXPECT_EQ(interp.characterCode(), 65);
    const std::string afterReset = feed("\x1b" "EPA5,5;");
    EXPECT_NE(afterReset.find("reply154"), std::string::npos);
    EXPECT_EQ(afterReset.find("TP:"), std::string::npos);
    EXPECT_EQ(afterReset.substr(afterReset.size() - 5), "M5,5 ");
}

// Negative motion ends the raster and is stored inverted; escape * t 0 R takes the device's
// resolution (here 1016 dpi).
TEST(HP2Decoder, NegativeMotionAndDeviceResolution)
{
    Session p;
    const HP2Interpreter& interp = p.interp;
    auto feed = [&](const std::string& bytes) { return p.drawn(bytes); };
    feed(kPad + "\x1b%0A\x1b*t100R");
    EXPECT_EQ(interp.rtl().resolution(), 100);
    feed("\x1b*t0R");
    EXPECT_EQ(interp.rtl().resolution(), 1016);
    EXPECT_EQ(feed("\x1b*r1A\x1b&a0N"), "");
    EXPECT_TRUE(interp.negativeMotion());
    feed("\x1b&a2N");
    EXPECT_TRUE(interp.negativeMotion());
    feed("\x1b&a1N");
    EXPECT_FALSE(interp.negativeMotion());
}

TEST(HP2Interpreter, FrameAdvanceReportsTheGrownPage)
{
    // A media of 1000 x 2000 pixels, a plotter unit a pixel: each frame is 1000 long.
    struct Case {
        const char* input;
        const char* replies;
        uint32_t status;
    } cases[] = {
        { "FR;", "reply159:2000,2000 ", 0 },
        { "FR;FR0;", "reply159:2000,2000 reply159:3000,2000 ", 0 },
        { "FR500;FR;", "reply159:1500,2000 reply159:2000,2000 ", 0 },
        { "FR1,2;", "reply159:1001,2000 ", HPKernel::kMissing },
        // Backwards, or beyond the coordinates a page can have: refused, the page as it was.
        { "FR-1;", "", HPKernel::kRange },
        { "FR536870000;", "", HPKernel::kRange },
        // A new page starts with the first frame.
        { "PD1,1;FR;PG;PD1,1;FR;", "reply159:2000,2000 reply159:2000,2000 ", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Outcome r = run(kPad + c.input);
        std::string replies;
        for (size_t at = r.log.find("reply15"); at != std::string::npos; at = r.log.find("reply15", at + 1))
            replies += r.log.substr(at, r.log.find(' ', at) + 1 - at);
        EXPECT_EQ(replies, c.replies);
        uint32_t errors = 0;
        for (uint32_t st : r.statuses)
            errors |= st & HP2Decoder::kErrors;
        EXPECT_EQ(errors, c.status);
    }
}

TEST(HP2Decoder, RtlPaletteAndCompression)
{
    Recorder rec;
    HP2Interpreter interp(rec);
    Stream s;
    HP2Decoder dec(interp, s);
    auto feed = [&](const std::string& bytes) {
        s.data += bytes;
        s.limit = s.data.size();
        while (dec.decode() != HP2Decoder::kMoreInput) {
        }
    };
    feed(kPad + "\x1b%0A");
    struct Method {
        const char* value;
        int kept;
    };
    for (const Method m : { Method { "9", 0 }, Method { "44", 44 }, Method { "10", 10 }, Method { "3", 3 } }) {
        feed(std::string("\x1b*b") + m.value + "M");
        EXPECT_EQ(interp.compression(), m.kept) << m.value;
    }
    feed("\x1b*r3U");
    EXPECT_EQ(interp.paletteSize(), 8);
    EXPECT_EQ(interp.paletteEntry(7).c[0], 255);
    EXPECT_EQ(interp.paletteEntry(7).c[2], 255);
    feed("\x1b*r-4U");
    EXPECT_EQ(interp.paletteSize(), 16);
    EXPECT_EQ(interp.paletteEntry(8).c[0], 255);
    EXPECT_EQ(interp.paletteEntry(8).c[1], 255);
    EXPECT_EQ(interp.paletteEntry(8).c[2], 0);
    // Indexed by plane, 3 bits per index, 8 bits per primary: 8 entries; a colour assigned to entry 5.
    feed(std::string("\x1b*v6W\x00\x00\x03\x08\x08\x08", 12) + "\x1b*v255a128b0c5I\x1b*v300S");
    EXPECT_EQ(interp.paletteSize(), 8);
    EXPECT_EQ(interp.bitsPerIndex(), 3);
    EXPECT_EQ(interp.paletteEntry(5).c[0], 255);
    EXPECT_EQ(interp.paletteEntry(5).c[1], 128);
    EXPECT_EQ(interp.colourIndex(), 255);
    // Pushed palettes come back; a pop of an empty stack changes nothing.
    feed("\x1b*p0P\x1b*r1U\x1b*p1P\x1b*p1P");
    EXPECT_EQ(interp.paletteSize(), 8);
    // 18-byte form, with two further bytes that must not be read as escapes: references 1023, black 0.
    std::string cfg("\x00\x01\x08\x0a\x0a\x0a\x03\xff\x03\xff\x03\xff\x00\x00\x00\x00\x00\x00", 18);
    feed("\x1b*v20W" + cfg + "\x1b" "E" + "\x1b*v1023a0b0c1I");
    EXPECT_EQ(interp.encoding(), 1);
    EXPECT_EQ(interp.paletteSize(), 256);
    EXPECT_EQ(interp.paletteEntry(1).c[0], 255);
}

// A transparent colour keeps its grey ink index to itself: another colour of the same luminance
// takes the index next to it before the raster's rows are read.
TEST(HP2Decoder, TransparentColourKeepsItsIndexToItself)
{
    Session p;
    HP2Interpreter& interp = p.interp;
    auto feed = [&](const std::string& bytes) { p.feed(bytes); };
    // Eight entries: 2 the transparent grey (100, 100, 100), 3 another colour of its luminance,
    // 4 a grey of another one, 7 white.
    feed(kPad + "\x1b%0A" + std::string("\x1b*v6W\x00\x00\x03\x08\x08\x08", 12)
        + "\x1b*v100a100b100c2I\x1b*v102a99b101c3I\x1b*v50a50b50c4I\x1b*v255a255b255c7I");
    ASSERT_EQ(interp.paletteEntry(3).c[1], 99);
    const uint8_t index = Palette::greyOf(100, 100, 100);
    ASSERT_EQ(interp.palette().grey(3), index);
    const uint8_t before4 = interp.palette().grey(4);
    // No transparent colour: a row leaves the indexes.
    feed("\x1b*b0W");
    EXPECT_EQ(interp.palette().grey(3), index);
    interp.setTransparentColour(100, 100, 100);
    feed("\x1b*b0W");
    EXPECT_EQ(interp.palette().grey(2), index);
    EXPECT_EQ(int(interp.palette().grey(3)), index - 1);
    EXPECT_EQ(interp.palette().grey(4), before4);
    EXPECT_EQ(interp.palette().grey(7), 0); // white
    // White transparent: an entry of ink 0 that is not white (a grey set by hand) moves up to 1,
    // not round to full ink.
    Recorder rec2;
    HP2Interpreter white(rec2);
    white.start();
    Stream s2;
    s2.data = kPad + "\x1b%0A\x1b*r3U";
    s2.limit = s2.data.size();
    HP2Decoder dec2(white, s2);
    while (dec2.decode() != HP2Decoder::kMoreInput) { }
    const_cast<Palette&>(white.palette()).setGrey(1, 0);
    white.setTransparentColour(255, 255, 255);
    white.mapTransparentIndex();
    EXPECT_EQ(int(white.palette().grey(1)), 1);
    EXPECT_EQ(int(white.palette().grey(7)), 0); // white itself
    // A component outside 0..255 is no colour.
    white.setTransparentColour(300, 0, 0);
    EXPECT_EQ(white.transparentColour()[0], -1);
}

// What a probe shows after the marker: the drawing calls and the state the seam and the
// interpreter hold.
std::string afterMarker(const std::string& input)
{
    Session p;
    p.feed(kPad + input);
    p.dec.finish();
    const Recorder& rec = p.rec;
    const HP2Interpreter& interp = p.interp;
    const std::string log = collapsePenReset(rec.log.str());
    const size_t marker = log.find("reply96:|");
    std::ostringstream out;
    out << (marker == std::string::npos ? log : log.substr(marker)) << "| ";
    const HPFontRecord& f = rec.font;
    const HPLabelLayout& l = rec.layout;
    out << "font " << f.matrix[0] << "," << f.matrix[1] << "," << f.matrix[2] << "," << f.matrix[3] << "," << f.typeface
        << "," << f.symbolSet << "," << f.strokeWidth << "," << f.twoByteSet << " layout " << l.matrix[0] << ","
        << l.matrix[1] << "," << l.matrix[2] << "," << l.matrix[3] << "," << l.proportional << "," << l.transparentData
        << "," << l.lineFeedSign << "," << l.extraSpace[0] << "," << l.extraSpace[1];
    out << " line type " << rec.lineTypeNow << " anchor " << rec.anchorPoint[0] << "," << rec.anchorPoint[1];
    out << " chars " << interp.direction() << "," << static_cast<const HPKernel&>(interp).slant() << "," << interp.activeSet() << ","
        << interp.twoByteLabelsOn() << "," << int(interp.terminator()) << "," << interp.terminatorModeValue() << ","
        << interp.edgePen() << "," << interp.characterFillMode();
    const LabelCommandState& ls = interp.labelState();
    out << " labels " << ls.labelOrigin << "," << static_cast<const HPKernel&>(interp).wideCap() << ","
        << static_cast<const HPKernel&>(interp).wideJoin() << "," << ls.miterLimit << " fill " << ls.fill.type << ","
        << ls.fill.hatchSpacing << "," << ls.fill.hatchAngle << "," << ls.fill.crossSpacing << "," << ls.fill.crossAngle
        << "," << ls.fill.shadingLevel << "," << ls.fill.patternIndex;
    out << " scale " << interp.scaleX() << "," << interp.scaleY() << " pattern " << int(interp.pattern(0).width);
    const HPLineType& ul = interp.lineTypeDefinition(2);
    out << " UL2 " << ul.count << "," << (ul.count > 0 ? ul.elements[0] : 0.0f);
    out << " pos " << interp.x() << "," << interp.y() << " relative " << interp.relative();
    return out.str();
}

// Pixel placement and the chord mode go to the graphics layer; IN sets placement and fill rule
// back to 0.
TEST(HP2Interpreter, PixelPlacementFillRuleAndChordModeReachTheGraphicsLayer)
{
    Session p;
    Recorder& rec = p.rec;
    auto feed = [&](const std::string& text) { return p.feed(text); };
    feed(kPad + "IN;");
    EXPECT_EQ(rec.placementNow, 0);
    EXPECT_EQ(rec.fillRuleNow, 0);
    feed("PP1;PM0;PD10,0,10,10;PM2;FP1;");
    EXPECT_EQ(rec.placementNow, 1);
    // Out of range: ignored without an error; a second value: 0x10000 and no change.
    EXPECT_TRUE(feed("PP5;").empty());
    EXPECT_EQ(rec.placementNow, 1);
    const std::vector<uint32_t> extra = feed("PP0,1;");
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0] & 0xFFFF0000u, 0x10000u);
    EXPECT_EQ(rec.placementNow, 1);
    rec.fillRuleNow = 1;
    feed("IN;");
    EXPECT_EQ(rec.placementNow, 0);
    EXPECT_EQ(rec.fillRuleNow, 0);

    // CT: 0 or none gives the layer chord angles (1), 1 deviation distances (0); a refused
    // mode tells the layer nothing, and DF goes back to angles.
    EXPECT_EQ(rec.chordModeNow, 1);
    const std::pair<const char*, int> chords[]
        = { { "CT1;", 0 }, { "CT2;", 0 }, { "CT;", 1 }, { "CT1;CT0;", 1 }, { "CT1;DF;", 1 } };
    for (const auto& [program, mode] : chords) {
        feed(program);
        EXPECT_EQ(rec.chordModeNow, mode) << program;
    }
}

// Symbols of filled characters (CF 2 or 3) under a shading or a raster fill pattern draw in the
// fill's colour, which is dropped again after each symbol.
TEST(HP2Interpreter, FilledSymbolsTakeTheFillColour)
{
    struct Row {
        const char* setup;
        const char* screens;
    } rows[] = {
        { "CF2;FT10,50;", "S0:255,128,128 S- S0:255,128,128 S- " },
        { "CF3;RF1,8,8,1;FT11,1;", "S2:255,0,0 S- S2:255,0,0 S- " },
        { "CF0;FT10,50;", "" },
        { "CF2;FT1;", "" },
        { "CF1,3;FT10,50;", "" },
        // A screen in force comes back after each symbol.
        { "CF2;FT10,50;SV1,20;", "S0:255,128,128 S0:255,204,204 S0:255,128,128 S0:255,204,204 " },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setup);
        Session p;
        p.feed(kPad + "IN;NP8;PC1,255,0,0;SP1;" + r.setup + "SM*;");
        p.rec.screens.str("");
        p.feed("PA10,10,20,20;");
        EXPECT_EQ(p.rec.screens.str(), r.screens);
        EXPECT_NE(p.rec.log.str().find("SM42"), std::string::npos);
    }
}

// Every state the default values reset, each set first: after DF a probe shows what it shows after
// DF alone, and without DF it shows the setting.
TEST(HP2Interpreter, DefaultValuesResetEveryStateTheyCover)
{
    struct Row {
        const char* name;
        const char* set;
        const char* probe;
    };
    const Row rows[] = {
        { "anchor corner", "AC300,400;", "" },
        { "alternate font", "AD1,1611,4,30;", "SA;" },
        { "character fill", "CF2;", "" },
        { "character edge pen", "CF1,3;", "" },
        { "label direction", "DI0,1;", "" },
        { "label terminator", "DT#,0;", "" },
        { "label mode", "LM1;", "" },
        { "text direction", "DV1,1;", "" },
        { "extra space", "ES2,3;", "" },
        { "hatch spacing of fill type 3", "FT3,50,45;FT1;", "FT3;" },
        { "cross-hatch spacing of fill type 4", "FT4,30,10;FT1;", "FT4;" },
        { "fill type", "FT10,30;", "" },
        { "shading level of fill type 10", "FT10,30;FT1;", "" },
        { "pattern of fill type 11", "RF2,8,8;FT11,2;FT1;", "" },
        { "input window", "IW0,0,100,100;", "IP0,0,500,500;" },
        { "line attributes", "LA1,2,2,3,3,9;", "" },
        { "label origin", "LO5;", "" },
        { "line type", "LT2,10,1;", "" },
        { "relative plotting", "PR;", "PA;PD5,5;" },
        { "polygon mode", "PA10,10;PM0;PD20,10,20,20;", "PD30,30;PM2;" },
        { "raster fill pattern", "RF1,8,8;", "" },
        { "scaling", "SC0,10,0,10;", "" },
        { "standard font", "SD1,1611,4,30;", "" },
        { "character size", "SI0.5,0.8;", "" },
        { "slant", "SL0.5;", "" },
        { "symbol mode", "SM*;", "PA3,3;" },
        { "alternate set selected", "SA;", "" },
        { "transparent data", "TD1;", "" },
        { "user line type", "UL2,10,20,30,40;", "" },
        { "colour range", "CR0,100,0,100,0,100;", "PC1,50,50,50;" },
        { "number of pens", "NP2;", "PC5;" },
        { "pen colours: a red pen 1 comes back black", "PC1,255,0,0;", "SP1;PC1;" },
        { "screened vectors", "SV1,50;", "SP1;PD7,7;" },
        { "transparency", "TR0;", "" },
        { "merge control", "MC1,102;", "" },
        { "chord tolerance", "CT1;", "PA0,0;PD;AT1,1,2,0,40000;" },
    };
    const std::string marker = "MG\"|\";";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string defaults = afterMarker(std::string("DF;") + marker + r.probe);
        EXPECT_EQ(afterMarker(std::string(r.set) + "DF;" + marker + r.probe), defaults);
        EXPECT_NE(afterMarker(std::string(r.set) + marker + r.probe), defaults);
    }
}

// A typeface without stroke data is refused; the set keeps the typeface it had, for its labels.
TEST(HP2Interpreter, UnavailableTypefaceKeepsTheOneSet)
{
    const std::string marker = "MG\"|\";";
    const std::string kept = afterMarker("SD7,50;" + marker + "LBAB\x03");
    EXPECT_NE(kept.find("font "), std::string::npos) << kept;
    EXPECT_EQ(afterMarker("SD7,50;SD7,4148;" + marker + "LBAB\x03"), kept);
    EXPECT_NE(afterMarker("SD7,48;" + marker + "LBAB\x03"), kept);
}

TEST(HP2Decoder, FuzzSmoke)
{
    const std::vector<std::string> seeds = {
        std::string(1, '\x05') + "@PJL\nIN;SP1;PA1,2;PD3,4;LBab\x03PE<=" + packed({ 7, 8, 9 }) + ";CI5;EA3,3;DT#;LBx#",
        std::string(1, '\x00') + "\x1b%0A\x1b*r1A\x1b*b2M\x1b*b3Wxyz\x1b*v20W0123456789\x1b*rC\x1b%-12345X@PJL EOJ\n",
        // Rows decoded in the adaptive, fax, RGB delta-row and Halvark methods.
        std::string(1, '\x00') + "\x1b%0A\x1b*r16S\x1b*r9T\x1b*r1A\x1b*b5M\x1b*b9W" + std::string("\0\0\2AB\5\0\3\4\0\1", 12)
            + "\x1b*b8M\x1b*b4Wabcd\x1b*b44M\x1b*b6Wabcdef\x1b*b10M\x1b*b4W" + std::string("\x86\0\0\0", 4)
            + "\x1b*b3M\x1b*b3W\x20\x01\x02\x1b*b4Y\x1b*rC\x1b*c3G\x1b*c15W" + std::string("\x16\0\x18\0\0\1\0\1\1\x2c\0\0\1\2\3", 15)
            + "\x1b%0B",
        // A stray byte after a broken escape sequence, read again after each step back.
        std::string(1, '\x00') + "\x1b%1A\x1b*r8S\x1b*r1A\x1b*b>W" + std::string("\0\xe0", 2) + "9",
    };
    std::mt19937 rng(5);
    for (const std::string& seed : seeds) {
        hp2::fuzzDecoder(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
        for (int i = 0; i < 3000; ++i) {
            std::string m = seed;
            const int edits = 1 + static_cast<int>(rng() % 6);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % m.size();
                switch (rng() % 3) {
                case 0:
                    m[at] = static_cast<char>(rng());
                    break;
                case 1:
                    m.insert(at, 1 + rng() % 8, static_cast<char>(rng()));
                    break;
                default:
                    m.erase(at, 1);
                }
                if (m.empty())
                    m = "x";
            }
            hp2::fuzzDecoder(reinterpret_cast<const uint8_t*>(m.data()), m.size());
        }
    }
}

// --- Bitmap soft fonts -------------------------------------------------------------------------

void put16(std::string& s, size_t at, int v)
{
    s[at] = static_cast<char>((v >> 8) & 0xFF);
    s[at + 1] = static_cast<char>(v & 0xFF);
}

// A font header of the format with cell height and pitch (quarter dots); format 20 carries the
// resolutions; `copyright` bytes of text follow the fields.
std::string fontHeader(int format, int xRes, int yRes, int cellHeight, int pitch, size_t copyright = 0)
{
    std::string h(format == 20 ? 68 : 64, '\0');
    put16(h, 0, static_cast<int>(h.size()));
    h[2] = static_cast<char>(format);
    put16(h, 10, cellHeight);
    put16(h, 16, pitch);
    if (format == 20) {
        put16(h, 64, xRes);
        put16(h, 66, yRes);
    }
    return h + std::string(copyright, 'c');
}

// A character: format 4, its descriptor (class 1 unless given) and the first rows; a
// continuation carries rows only.
std::string character(int left, int top, int width, int height, int deltaX, const std::string& rows, int cls = 1)
{
    std::string d(16, '\0');
    d[0] = 4, d[2] = 14, d[3] = static_cast<char>(cls);
    put16(d, 6, left & 0xFFFF);
    put16(d, 8, top & 0xFFFF);
    put16(d, 10, width);
    put16(d, 12, height);
    put16(d, 14, deltaX & 0xFFFF);
    return d + rows;
}

std::string continuation(const std::string& rows) { return std::string("\x04\x01", 2) + rows; }

std::string withData(const std::string& command, const std::string& data)
{
    return "\x1b" + command + std::to_string(data.size()) + "W" + data;
}

// Downloaded in RTL: font 7 at 254 x 508 dpi (a dot 4 plotter units wide, 2 high): 'A' 10 x 3 dots (a frame, the
// third row sent in a continuation with one byte too many), 'B' one dot.
std::string softFontJob(const std::string& label)
{
    return "IN;\x1b%0A\x1b*c7D" + withData(")s", fontHeader(20, 254, 508, 40, 80, 200)) + "\x1b*c65E"
        + withData("(s", character(1, 3, 10, 3, 48, std::string("\xFF\xC0\x80\x40", 4)))
        + withData("(s", continuation(std::string("\xFF\xC0\x55", 3))) + "\x1b*c66E"
        + withData("(s", character(0, 1, 1, 1, 8, "\x80")) + "\x1b%0B" + label;
}

// FI is not handled, downloaded fonts or not: labels stay in the stroke fonts, and the fonts stay
// downloaded.
TEST(HP2Decoder, FontIdentifierIsNotHandledAfterADownload)
{
    const Outcome r = run(kPad + softFontJob("PA100,200;FI7;LBAzB\x03"));
    EXPECT_NE(r.log.find("LB100,200:AzB"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("F104,206,144,204"), std::string::npos) << r.log;
    bool notHandled = false;
    for (uint32_t status : r.statuses)
        notHandled = notHandled || (status & 0x400) != 0;
    EXPECT_TRUE(notHandled);
}

TEST(SoftFontsTest, HeadersAndCharactersInBlocksOfAnySize)
{
    struct Row {
        const char* name;
        std::string header;
        bool kept;
        int xRes, yRes;
    } rows[] = {
        { "format 20 gives its resolution", fontHeader(20, 600, 1200, 50, 100), true, 600, 1200 },
        { "format 20 with copyright text", fontHeader(20, 400, 400, 50, 100, 300), true, 400, 400 },
        { "format 0 takes the raster resolution", fontHeader(0, 0, 0, 50, 100, 40), true, 150, 150 },
        { "an outline format is not kept", fontHeader(10, 0, 0, 50, 100), false, 0, 0 },
        { "a header cut before its format", std::string(2, '\0'), false, 0, 0 },
    };
    for (const Row& r : rows)
        for (size_t chunk : { size_t(1), size_t(3), size_t(65), r.header.size() }) {
            SCOPED_TRACE(std::string(r.name) + ", blocks of " + std::to_string(chunk));
            SoftFonts fonts;
            fonts.setFontId(3);
            fonts.beginHeader();
            for (size_t at = 0; at < r.header.size(); at += chunk) {
                const size_t n = std::min(chunk, r.header.size() - at);
                fonts.downloadFontHeader(reinterpret_cast<const uint8_t*>(r.header.data()) + at, n, at + n == r.header.size(), 150);
            }
            const SoftFonts::Font* f = fonts.font(3);
            ASSERT_EQ(f != nullptr, r.kept);
            if (!f)
                continue;
            EXPECT_EQ(f->xResolution, r.xRes);
            EXPECT_EQ(f->yResolution, r.yRes);
            EXPECT_EQ(f->cellHeight, 50);
            EXPECT_EQ(f->pitch, 100);
        }

    // Characters: the data of width 10 and height 3 is 6 bytes (indices 0-5), in one command or
    // continued; bytes past the last index are not the character's; class 2 (compressed) and
    // other formats are not kept; a character of a font not downloaded is dropped.
    const auto send = [](SoftFonts& fonts, int code, const std::string& data, size_t chunk) {
        fonts.setCharacterCode(code);
        fonts.beginCharacter();
        for (size_t at = 0; at < data.size(); at += chunk) {
            const size_t n = std::min(chunk, data.size() - at);
            fonts.downloadCharacterData(reinterpret_cast<const uint8_t*>(data.data()) + at, n, at + n == data.size());
        }
    };
    for (size_t chunk : { size_t(1), size_t(5), size_t(64) }) {
        SCOPED_TRACE("blocks of " + std::to_string(chunk));
        SoftFonts fonts;
        const std::string header = fontHeader(20, 300, 300, 40, 80);
        fonts.setFontId(1);
        fonts.beginHeader();
        fonts.downloadFontHeader(reinterpret_cast<const uint8_t*>(header.data()), header.size(), true, 300);
        send(fonts, 'A', character(-2, 30, 10, 3, 60, "abcdefgh"), chunk);
        send(fonts, 'B', character(0, 3, 10, 3, 40, "ab"), chunk);
        send(fonts, 0, continuation("cdefXY"), chunk);
        send(fonts, 'C', character(0, 3, 8, 2, 40, "ab", 2), chunk);
        send(fonts, 'D', std::string("\x05\x00", 2) + "junk", chunk);
        fonts.setFontId(2);
        send(fonts, 'E', character(0, 3, 8, 1, 40, "a"), chunk);
        const SoftFonts::Font* f = fonts.font(1);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->characters.size(), 2u);
        const SoftFonts::Character& a = f->characters.at('A');
        EXPECT_EQ(a.left, -2);
        EXPECT_EQ(a.top, 30);
        EXPECT_EQ(a.width, 10);
        EXPECT_EQ(a.height, 3);
        EXPECT_EQ(a.deltaX, 60);
        EXPECT_EQ(std::string(a.bits.begin(), a.bits.end()), "abcdef");
        const SoftFonts::Character& b = f->characters.at('B');
        EXPECT_EQ(std::string(b.bits.begin(), b.bits.end()), "abcdef");
        // A new header under the same identifier starts the font afresh.
        fonts.setFontId(1);
        fonts.beginHeader();
        fonts.downloadFontHeader(reinterpret_cast<const uint8_t*>(header.data()), header.size(), true, 300);
        EXPECT_TRUE(fonts.font(1)->characters.empty());
    }
}

} // namespace

// Plotting, figures and polygon mode: the status of each command and what it draws.
TEST(HP2Interpreter, FigureCommandsCheckTheirParameters)
{
    struct Case {
        const char* name;
        std::string input;
        uint32_t status;
        std::string log; // found in the drawing calls ("" when only the status matters)
        std::string absent { "" }; // must not be drawn
    };
    const Case cases[] = {
        { "PA with three values plots one point", "PA5,6,7;", 0x10000, "M5,6 " },
        { "PA beyond 2^29 stops at that pair", "PA600000000,0;", 0x40000, "", "M600000000" },
        { "ER beyond the bound", "PA0,0;ER600000000,0;", 0x40000, "", "R0,0" },
        { "EA with three values", "PA0,0;EA4,5,6;", 0x10000, "R0,0,4,5 " },
        { "EW radius beyond the bound", "PA0,0;EW600000000,0,90;", 0x20000, "", "EW" },
        { "CI without a radius", "CI;", 0x10000, "", "C" },
        { "CI beyond the bound", "CI600000000;", 0x40000, "", "C" },
        { "CI with a negative chord", "PA1,1;CI5,-10;", 0, "C1,1,5,10 " },
        { "BZ with eight values draws one curve", "PA0,0;PD;BZ1,1,2,2,3,3,4,4;", 0x10000, "Z1,1,2,2,3,3 " },
        { "PM 2 outside polygon mode", "PM2;", 0, "" },
        { "BZ with fewer than six values", "PA0,0;PD;BZ1,1,2,2,3;", 0x10000, "", "Z" },
        { "BR draws each complete group", "PA1,1;PD;BR1,1,2,2,3,3,1,1,2,2,3,3,9;", 0x10000,
            "Z2,2,3,3,4,4 Z5,5,6,6,7,7 " },
        { "FP 2 fills even-odd", "PA0,0;PM0;PD5,0,5,5;PM2;FP2;", 0, "FP0 " },
        { "FP with an unreadable rule", "PA0,0;PM0;PD5,0,5,5;PM2;FP-1;", 0x20000, "", "FP" },
        { "PM with two values", "PM0,1;", 0x10000, "PM0 " },
        { "FP with two values does nothing", "FP1,1;", 0x10000, "", "FP" },
        { "CT 2", "CT2;", 0x20000, "" },
        { "PP 5 is ignored", "PP5;", 0, "" },
        { "PP with two values", "PP1,1;", 0x10000, "" },
    };
    for (const Case& c : cases) {
        const Outcome r = run(kPad + c.input);
        const uint32_t status = r.statuses.empty() ? 0 : r.statuses[0] & ~0x100u;
        EXPECT_EQ(status, c.status) << c.name << ": " << r.log;
        expectDrawn(r.log, c.log, c.absent, c.name);
    }
}

// RTL positions: escape * p X and Y in units per inch (300), & a H in decipoints, * b Y in raster
// rows; lower-case parameters combine into one sequence; the cursor is kept in 1/7200 inch.
TEST(HP2Decoder, RtlCursorMoves)
{
    struct Case {
        const char* name;
        std::string input;
        double x, y; // cursor after it, 1/7200 inch
    };
    const Case cases[] = {
        { "absolute X and Y", "\x1b*p300x600Y", 7200, 14400 },
        { "relative x then absolute Y", "\x1b*p300X\x1b*p+300x300Y", 14400, 7200 },
        { "a relative move back", "\x1b*p600X\x1b*p-300X", 7200, 0 },
        { "decipoints", "\x1b&a720H", 7200, 0 },
        { "relative decipoints", "\x1b&a720H\x1b&a+360H", 10800, 0 },
        { "raster rows at the raster resolution", "\x1b*t150R\x1b*b150Y", 0, 7200 },
        { "a fraction rounds the resolution", "\x1b*t150.6R\x1b*b151Y", 0, 7200 },
        // PG sends the column back to the left edge; the row stays.
        { "PG clears the column", "\x1b*p300x600Y\x1b%0BPG;\x1b%0A", 0, 14400 },
        { "PG of a drawn page clears it too", "\x1b*p450X\x1b%0BPA0,0;PD10,10;PG;\x1b%0A\x1b*p+300Y", 0, 7200 },
    };
    for (const Case& c : cases) {
        Session p;
        p.feed(kPad + "\x1b%0A" + c.input);
        const HP2Interpreter& interp = p.interp;
        EXPECT_NEAR(interp.rtl().cursorX(), c.x, 1) << c.name;
        EXPECT_NEAR(interp.rtl().cursorY(), c.y, 1) << c.name;
    }
}

// Pens, line types, symbols and downloaded characters: the status of each command and what it
// hands the graphics layer.
TEST(HP2Interpreter, PenAndSymbolCommandsCheckTheirParameters)
{
    struct Case {
        const char* name;
        std::string input;
        uint32_t status; // of the last command
        std::string log; // found in the drawing calls
        int pen { -2 }; // selected pen afterwards (-2: not looked at)
    };
    const Case cases[] = {
        // Pen 5 of 4 is (5 - 1) mod 3 + 1.
        { "NP 3 gives 4 pens", "NP3;SP5;", 0, "P2 ", 2 },
        { "NP 1", "NP1;", 0x40000, "" },
        { "SP 9 with 8 pens", "NP8;SP9;", 0, "P2 ", 2 },
        { "SP negative", "SP-1;", 0x40000, "" },
        { "SP with two values", "SP2,3;", 0x10000, "", 2 },
        { "PC clips to the range", "PC1,300,0,0;", 0x40000, "K1,255,0,0 " },
        { "PC with three values", "PC1,1,1;", 0x10000, "" },
        { "PW negative", "PW-1;", 0x40000, "" },
        { "LT beyond 8", "LT9;", 0x40000, "" },
        { "LT with a length of 0", "LT2,0;", 0x40000, "" },
        { "SM with a control character", "SMA;SM\x07;PA5,5;", 0x40000, "M5,5 " },
        // 100 across: two drawn steps of 50 from a move to the origin, two moves of -50 back.
        { "DL steps", "DL65,0,0,100,0;", 0, "DL65:12,32,64,64,114,192,114,192,14,64,14,64 " },
        { "DL beyond 127", "DL65,0,128;", 0x40000, "" },
        { "DL of a code below 33", "DL32;", 0x40000, "" },
    };
    for (const Case& c : cases) {
        Session p;
        const HP2Interpreter& interp = p.interp;
        EXPECT_EQ(lastStatus(p.feed(kPad + c.input)), c.status) << c.name;
        const std::string log = collapsePenReset(p.rec.log.str());
        EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
        if (c.pen != -2) {
            EXPECT_EQ(interp.pen(), c.pen) << c.name;
        }
    }
}

// IP: one point moves P2 with P1; a point pair of no extent grows to one unit.
TEST(HP2Interpreter, ScalingPointsKeepTheirDistance)
{
    struct Case {
        const char* input;
        float p1x, p1y, p2x, p2y;
    } cases[] = {
        { "IP0,0,1000,1000;IP100,100;", 100, 100, 1100, 1100 },
        { "IP5,5,5,5;", 5, 5, 6, 6 },
    };
    for (const Case& c : cases) {
        Session session;
        session.feed(kPad + c.input);
        const float* p = session.interp.p1p2();
        EXPECT_FLOAT_EQ(p[0], c.p1x) << c.input;
        EXPECT_FLOAT_EQ(p[1], c.p1y) << c.input;
        EXPECT_FLOAT_EQ(p[2], c.p2x) << c.input;
        EXPECT_FLOAT_EQ(p[3], c.p2y) << c.input;
    }
    // PG on an empty page posts no 155, and RP 2 after it no 156.
    const Outcome r = run(kPad + "IN;PG;RP2;");
    EXPECT_EQ(r.log.find("reply155"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("reply156"), std::string::npos) << r.log;
}

// Character-state commands: values outside their ranges and wrong counts.
TEST(HP2Interpreter, CharacterCommandsCheckTheirParameters)
{
    struct Case {
        std::string input;
        uint32_t status;
    } cases[] = {
        { "SD3,0;", 0 },
        { "SD3,-1;", 0x40000 },
        { "SD1,21,2;", 0x10000 },
        { "SD7,48;", 0 },
        { "SD7,4148;", 0x40000 },
        { "SI0,0.3;", 0x40000 },
        { "SI0.2;", 0x10000 },
        { "DI0,0;", 0x40000 },
        { "DI0,-1;", 0 },
        { "DV4;", 0x40000 },
        { "DV1,1;", 0 },
        // A NUL terminator is refused; the character 0 is a terminator like any other.
        { std::string("DT\0;", 4), 0x40000 },
        { "DT0;", 0 },
        { "CF1,-2;", 0x40000 },
        { "CF2,5;", 0 },
        { "CP40000,0;", 0x40000 },
    };
    for (const Case& c : cases) {
        const Outcome r = run(kPad + c.input);
        const uint32_t status = r.statuses.empty() ? 0 : r.statuses.back() & ~0x100u;
        EXPECT_EQ(status, c.status) << c.input;
    }
}

// PS: a plot wider than long turns three quarters, one longer than wide does not; without a width
// the media's own proportions decide (the Recorder's media is taller than wide).
TEST(HP2Interpreter, PlotSizeTurnsThePlot)
{
    struct Case {
        const char* input;
        int autoRotation;
    } cases[] = {
        { "PS2000,4000;", 3 },
        { "PS4000,2000;", 0 },
        { "PS4000;", 3 },
    };
    for (const Case& c : cases) {
        Session p;
        p.feed(kPad + c.input);
        const HP2Interpreter& interp = p.interp;
        EXPECT_EQ(interp.autoRotation(), c.autoRotation) << c.input;
        EXPECT_EQ(interp.totalRotation(), c.autoRotation) << c.input;
    }
}

// Digitizing and the status byte: DP sets bit 2 (4), which OS reports, and OD and DC clear it;
// PS after drawing changes nothing and announces no size; NR without a time-out gives 0.
TEST(HP2Interpreter, DigitizingPlotSizeAndNotReadyMessages)
{
    struct Case {
        const char* name;
        std::string input;
        std::string found;  // in the messages
        std::string absent; // nowhere in them
    };
    const Case cases[] = {
        // 26 after the start; the pen is up (bit 0); OS clears bit 3 (8).
        { "a point asked for and given", "DP;OS;OD;OS;", "reply104: reply101:31 reply106:0,0,0 reply101:19 ", "" },
        { "a point asked for and cleared", "DP;DC;OS;", "reply104: reply105: reply101:27 ", "" },
        { "a plot size on a blank page", "PS500,600;", "reply159:500,600 ", "" },
        { "a plot size after drawing", "PD100,100;PS500,600;", "", "reply159" },
        { "not ready without a time-out", "NR;", "reply111:0 ", "" },
        { "not ready for 20 seconds", "NR20;", "reply111:20 ", "" },
        { "not ready with two values", "NR20,1;", "", "reply111" },
    };
    for (const Case& c : cases) {
        const Outcome r = run(kPad + c.input);
        expectDrawn(r.log, c.found, c.absent, c.name);
    }
}

// Screen and pattern commands refuse what names no pattern or pen and keep what they had.
TEST(HP2Interpreter, ScreensAndPatternsRefuseWhatNamesNothing)
{
    struct Case {
        const char* name;
        std::string input;
        uint32_t status; // of the last command
        bool screened; // a screened-vector colour was handed on
    };
    const Case cases[] = {
        { "a PCL pattern number", "SV22,35;", 0, true },
        // The remainder of -3 is negative: the vectors stay solid.
        { "a negative PCL pattern number", "SV22,-3;", 0x40000, false },
        { "shading of 100 is solid", "SV1,100;", 0, false },
        { "a cross-hatch kind of 7", "SV21,7;", 0x40000, false },
    };
    for (const Case& c : cases) {
        Session p;
        p.rec.screens.str("");
        EXPECT_EQ(lastStatus(p.feed(kPad + c.input)), c.status) << c.name;
        const std::string screens = p.rec.screens.str();
        EXPECT_EQ(screens.find('S') != std::string::npos, c.screened) << c.name << ": " << screens;
    }
    // RF stops at a pen beyond 999: the cells before it stay, the ones after are not written.
    Session p;
    const HP2Interpreter& interp = p.interp;
    // Turned a quarter (RO90), the plot stores the pattern's cells in the order they are sent.
    EXPECT_EQ(lastStatus(p.feed(kPad + "RO90;RF1,8,8,1,1,1000,1,1;")), 0x40000u);
    const FillPattern& f = interp.pattern(0);
    ASSERT_EQ(f.width, 8);
    const std::vector<uint16_t> first(f.indices.begin(), f.indices.begin() + 5);
    EXPECT_EQ(first, (std::vector<uint16_t> { 1, 1, 0, 0, 0 }));
}
