// The frame's colour set-up: which entry of the profile list is picked, what reaches a colour
// converter, vector colours through the picked profiles against transicc, and images halftoned
// with the section's cells and converted with a CMYK printer profile.
#include "colour/QZ_C_ColorConverter.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "graphics/RasterProcessor.h"
#include "imaging/ContoneImages.h"
#include "imaging/FrameProfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransiccReference.h"

namespace {

using qz::imaging::CmmSettings;
using qz::imaging::ContoneBand;
using qz::imaging::ContoneImages;
using qz::imaging::ContoneStrip;
using qz::imaging::ProfileEntry;

const std::string kSrgb = "/usr/share/color/icc/sRGB.icc";
const std::string kWide = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
const std::string kCmyk = QEL_TEST_CMYK_PROFILE;

// Selection over an array of entries, read one by one as the kernel reads its render call's list.
bool selectFrom(int32_t mode, const ProfileEntry* const* entries, int32_t count, bool taken, CmmSettings& current)
{
    const qz::imaging::ProfileEntryAt at = [](const void* list, int32_t i, ProfileEntry& out) {
        const ProfileEntry* e = static_cast<const ProfileEntry* const*>(list)[i];
        if (e)
            out = *e;
        return e != nullptr;
    };
    return qz::imaging::selectProfile(mode, entries, at, count, taken, current);
}

TEST(ProfileSelection, PicksByModeAndKind)
{
    const ProfileEntry k0 { 0, "in0", nullptr, "out0", nullptr, 1, 2, 3 };
    const ProfileEntry k1 { 1, "in1", nullptr, "out1", nullptr, 0, 1, 1 };
    const ProfileEntry k2 { 2, "in2", "cmyk2", nullptr, nullptr, 2, 3, 1 };
    const ProfileEntry k0b { 0, "other", nullptr, nullptr, nullptr, 0, 0, 1 };
    struct Case {
        const char* what;
        int32_t mode;
        std::vector<const ProfileEntry*> list;
        int32_t count;
        bool taken;
        const char* input; // expected input RGB profile; null: nothing picked
    };
    const Case cases[] = {
        { "mode 1: first of kind 0", 1, { &k2, &k0, &k0b }, 3, false, "in0" },
        { "mode 1: only kind 2", 1, { &k2 }, 1, false, nullptr },
        { "mode 2 while set up: kind 2", 2, { &k0, &k1, &k2 }, 3, false, "in2" },
        { "mode 2 once taken: kind 1", 2, { &k0, &k1, &k2 }, 3, true, "in1" },
        { "mode 2 once taken, no kind 1", 2, { &k0, &k2 }, 2, true, nullptr },
        { "null entries skipped", 1, { nullptr, &k0 }, 2, false, "in0" },
        { "no more than count looked at", 1, { &k2, &k0 }, 1, false, nullptr },
        { "mode 0 picks nothing", 0, { &k0 }, 1, false, nullptr },
        { "no list", 1, {}, 4, false, nullptr },
    };
    for (const Case& c : cases) {
        CmmSettings s;
        s.inputRgb = "earlier";
        s.intent = 9;
        s.module = 5;
        const bool picked = selectFrom(c.mode, c.list.empty() ? nullptr : c.list.data(), c.count, c.taken, s);
        EXPECT_EQ(picked, c.input != nullptr) << c.what;
        if (c.input) {
            EXPECT_EQ(s.inputRgb, c.input) << c.what;
        } else {
            // Only the module is switched off; the rest stays for a later frame.
            EXPECT_EQ(s.module, 0) << c.what;
            EXPECT_EQ(s.inputRgb, "earlier") << c.what;
            EXPECT_EQ(s.intent, 9) << c.what;
        }
    }
    CmmSettings s;
    ASSERT_TRUE(selectFrom(1, std::vector<const ProfileEntry*> { &k0 }.data(), 1, false, s));
    EXPECT_EQ(s, (CmmSettings { "in0", "", "out0", "", 1, 2, 3 }));
}

// A parameter set holding the converter's five names at marker values (OutputProfile typed as
// `outputType`, 1 text or 2 integer).
PtrOf<IParameterSet> markedSet(bool outputIsText)
{
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> held(set);
    PtrOf<IParameter> p;
    Parameter::create(p);
    for (const char* name : { "CmmModule", "Intent", "Quality" }) {
        p->Init(name, 1, 1);
        p->SetInteger(0, -7);
        set->addParameter(p);
    }
    for (const char* name : { "InputProfile", "OutputProfile" }) {
        p->Init(name, 1, 1);
        if (outputIsText || std::string(name) == "InputProfile")
            p->SetString(0, "marker");
        else
            p->SetInteger(0, -7);
        set->addParameter(p);
    }
    return held;
}

std::string valueOf(IParameterSet& set, const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (set.GetParameter(name, p) != 1)
        return "?";
    const char* text = p->GetString(0);
    return text ? std::string(text) : std::to_string(p->GetInteger(0));
}

TEST(ApplyCmmSettings, SendsWhatTheModuleNeedsAndStopsAtTheFirstRefusal)
{
    struct Case {
        const char* what;
        CmmSettings settings;
        bool outputIsText;
        int result;
        // CmmModule, InputProfile, OutputProfile, Intent, Quality afterwards
        std::vector<std::string> values;
    };
    const Case cases[] = {
        { "no module: only the module", { "a", "", "b", "", 1, 2, 0 }, true, 1, { "0", "marker", "marker", "-7", "-7" } },
        { "module, no input profile", { "", "", "b", "", 1, 2, 3 }, true, 1, { "3", "marker", "b", "1", "2" } },
        { "module, both profiles", { "a", "x", "b", "y", 0, 3, 1 }, true, 1, { "1", "a", "b", "0", "3" } },
        // A refused parameter ends the sequence: Intent and Quality are not sent.
        { "refused output profile", { "a", "", "b", "", 1, 2, 1 }, false, 4, { "1", "a", "-7", "-7", "-7" } },
    };
    for (const Case& c : cases) {
        PtrOf<IParameterSet> set = markedSet(c.outputIsText);
        EXPECT_EQ(qz::imaging::applyCmmSettings(*set, c.settings), c.result) << c.what;
        std::vector<std::string> values;
        for (const char* name : { "CmmModule", "InputProfile", "OutputProfile", "Intent", "Quality" })
            values.push_back(valueOf(*set, name));
        EXPECT_EQ(values, c.values) << c.what;
    }
}

TEST(VectorProfiles, ColoursThroughTheProfilesMatchTransicc)
{
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    // transicc prints 8-bit RGB as 0..255; Transicc reads it as percent.
    const std::vector<int> reference = plat::test::Transicc("-i" + kSrgb + " -o" + kWide, 1, rgb);
    ASSERT_EQ(reference.size(), rgb.size());
    qz::imaging::VectorProfiles profiles;
    ASSERT_EQ(profiles.configure({ kSrgb, "", kWide, "", 1, 2, 1 }), 1);
    ASSERT_TRUE(profiles.active());
    int changed = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        uint8_t c[3] = { rgb[i], rgb[i + 1], rgb[i + 2] };
        // Twice: the second answer comes from the cache.
        for (int pass = 0; pass < 2; ++pass) {
            uint8_t d[3] = { c[0], c[1], c[2] };
            ASSERT_TRUE(profiles.map(d));
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(std::abs(int(d[k]) - int(std::lround(reference[i + size_t(k)] / 2.55))),
                    plat::test::kTransiccTolerance)
                    << "sample " << i / 3 << " channel " << k;
            if (pass == 0)
                changed += d[0] != c[0] || d[1] != c[1] || d[2] != c[2];
        }
    }
    EXPECT_GT(changed, int(rgb.size() / 6));

    // No module, or profiles the converter refuses (configure says so): colours stay as given.
    for (const CmmSettings& s : { CmmSettings { kSrgb, "", kWide, "", 1, 2, 0 },
             CmmSettings { kSrgb, "", "/nonexistent.icc", "", 1, 2, 1 }, CmmSettings { kSrgb, "", "", "", 1, 2, 1 } }) {
        EXPECT_EQ(profiles.configure(s), s.module == 0 ? 1 : 0);
        uint8_t d[3] = { 200, 40, 90 };
        EXPECT_FALSE(profiles.map(d));
        EXPECT_EQ(d[0], 200);
        EXPECT_EQ(d[1], 40);
        EXPECT_EQ(d[2], 90);
        EXPECT_FALSE(profiles.active());
    }
}

// A halftone cell of 16 x 16 or 4 x 4 pixels in the given dot order, its levels spread as the
// host spreads them: the n-th of N pixels is inked by levels above n x 255 / N.
struct Cell {
    HalftoneCell cell {};
    std::vector<HalftonePosition> positions;
    Cell(uint16_t w, uint16_t h, const std::vector<int>& order)
    {
        const size_t n = order.size();
        positions.resize(n);
        for (size_t at = 0; at < n; ++at) {
            positions[size_t(order[at])] = { uint16_t(at / w), uint16_t(at % w) };
            ++cell.counts[size_t(order[at]) * 255 / n];
        }
        cell.width = w, cell.height = h, cell.positions = positions.data(), cell.levels = uint16_t(std::min<size_t>(n + 1, 256));
    }
    // The threshold of the cell pixel at `at` (row by row); level one starts the grey matrix.
    static int threshold(const std::vector<int>& order, size_t at, bool levelOne)
    {
        const int t = int(size_t(order[at]) * 255 / order.size());
        return levelOne ? std::max(t, 1) : t;
    }
};

// One scattered 16 x 16 cell for every plane of four-plane strips; each plane's dot count in a
// 16 x 16 patch is the number of cell thresholds below its ink.
struct FourPlaneCell {
    std::vector<int> order = [] {
        std::vector<int> o(256);
        for (int k = 0; k < 256; ++k)
            o[size_t(k)] = (k * 97) % 256;
        return o;
    }();
    Cell cell { 16, 16, order };
    HalftoneSet set {};
    FourPlaneCell()
    {
        set.sharedCells = 1;
        set.outputType = 2;
        set.cells[0] = set.cells[1] = set.cells[7] = &cell.cell;
    }
    int dotsFor(int ink) const
    {
        int n = 0;
        for (size_t at = 0; at < 256; ++at)
            n += ink > Cell::threshold(order, at, false);
        return n;
    }
};

// Draws one image of `components` ink planes (w x h, at the page's top left) into a page of
// `mode`, answering its planes.
std::vector<std::vector<uint8_t>> drawImage(ContoneImages& images, const std::vector<uint8_t>& inks, int components,
    int w, int h, int mode, uint32_t expectedStatus = 0)
{
    const int planes = mode == 2 ? 4 : mode == 1 ? 3 : 1;
    const int width = (w + 31) / 32 * 32;
    const int bpl = mode == 4 ? (3 * width + 3) / 4 * 4 : mode == 3 ? width : width / 8;
    std::vector<std::vector<uint8_t>> page(size_t(planes), std::vector<uint8_t>(size_t(bpl) * size_t(h), 0));
    ContoneBand b;
    b.element = inks.data();
    b.line0 = 0, b.pixel0 = 0, b.line1 = h - 1, b.pixel1 = w - 1;
    b.sourceWidth = w, b.sourceHeight = h;
    b.firstRow = 0, b.rows = h, b.bytesPerLine = w, b.components = components;
    b.data = inks.data();
    b.opaque = true;
    ContoneStrip s;
    for (int p = 0; p < planes; ++p)
        s.planes[p] = page[size_t(p)].data();
    s.width = width, s.firstLine = 0, s.lines = h, s.lineBytes = bpl, s.mode = mode;
    images.beginStrip(1, s);
    EXPECT_EQ(images.draw({ b }, s), expectedStatus);
    return page;
}

bool dot(const std::vector<uint8_t>& plane, int bpl, int x, int y)
{
    return (plane[size_t(y) * size_t(bpl) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

TEST(ContoneColour, SectionCellDecidesTheDotPattern)
{
    // Column by column, bottom up: a pattern no ordered dither has.
    std::vector<int> order(16);
    for (int at = 0; at < 16; ++at)
        order[size_t(at)] = (at % 4) * 4 + (3 - at / 4);
    Cell cell(4, 4, order);
    HalftoneSet set {};
    set.sharedCells = 1;
    set.outputType = 0;
    set.cells[0] = set.cells[1] = set.cells[7] = &cell.cell;
    constexpr int kSize = 16;
    for (int value : { 0, 1, 15, 16, 17, 100, 128, 200, 239, 240, 254, 255 }) {
        ContoneImages images;
        images.setColour({}, &set);
        const std::vector<uint8_t> inks(kSize * kSize, uint8_t(value));
        const auto page = drawImage(images, inks, 1, kSize, kSize, 0);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                wrong += dot(page[0], 4, x, y) != (value > Cell::threshold(order, size_t(y % 4 * 4 + x % 4), true));
        EXPECT_EQ(wrong, 0) << "ink " << value;
    }
}

TEST(ContoneColour, CmykProfileInksMatchTransicc)
{
    // Patches of 16 x 16 pixels in one row.
    const FourPlaneCell four;
    const HalftoneSet& set = four.set;
    auto dotsFor = [&](int ink) { return four.dotsFor(ink); };
    const std::vector<uint8_t> rgb { 200, 40, 90, 30, 160, 220, 128, 128, 128, 250, 240, 10, 60, 60, 200, 255, 255, 255 };
    const int patches = int(rgb.size() / 3), w = 16 * patches, h = 16;
    std::vector<uint8_t> inks(size_t(w) * h * 3);
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                inks[size_t(k) * size_t(w * h) + size_t(y * w + x)] = uint8_t(255 - rgb[size_t(x / 16 * 3 + k)]);
    const std::vector<int> reference = plat::test::Transicc("-i" + kSrgb + " -o" + kCmyk, 0, rgb);
    ASSERT_EQ(reference.size(), size_t(patches) * 4);
    ContoneImages images;
    CmmSettings cmm;
    cmm.inputRgb = kSrgb, cmm.outputCmyk = kCmyk, cmm.intent = 0, cmm.quality = 2, cmm.module = 1;
    images.setColour(cmm, &set);
    const auto page = drawImage(images, inks, 3, w, h, 2);
    const int bpl = (w + 31) / 32 * 4;
    for (int p = 0; p < patches; ++p)
        for (int k = 0; k < 4; ++k) {
            int dots = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 16 * p; x < 16 * p + 16; ++x)
                    dots += dot(page[size_t(k)], bpl, x, y);
            const int want = reference[size_t(p) * 4 + size_t(k)], tolerance = plat::test::kTransiccTolerance;
            EXPECT_GE(dots, dotsFor(want - tolerance)) << "patch " << p << " plane " << k << " ink " << want;
            EXPECT_LE(dots, dotsFor(want + tolerance)) << "patch " << p << " plane " << k << " ink " << want;
        }
}

} // namespace

namespace {

// The ink-generation table reaches the images' black generation: grey (equal C, M, Y) becomes
// black and loses its colour by the removal rate.
TEST(ContoneColour, InkGenerationTableDecidesBlackAndRemoval)
{
    const FourPlaneCell four;
    const HalftoneSet& set = four.set;
    auto dotsFor = [&](int ink) { return four.dotsFor(ink); };
    constexpr int kInk = 150;
    const std::vector<uint8_t> inks(16 * 16 * 3, uint8_t(kInk));
    std::vector<uint8_t> identity(257), none(257, 0);
    for (int i = 0; i < 256; ++i)
        identity[size_t(i)] = uint8_t(i);
    struct Case {
        const char* what;
        const uint8_t* table;
        uint8_t rate;
        int black, colour; // expected ink of K and of C, M, Y
    };
    const Case cases[] = {
        { "no table: all black, all removed", nullptr, 0, kInk, 0 },
        { "identity, rate 100", identity.data(), 100, kInk, 0 },
        { "identity, rate 0", identity.data(), 0, kInk, kInk },
        { "no black", none.data(), 100, 0, kInk },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> table;
        if (c.table) {
            table.assign(c.table, c.table + 257);
            table[256] = c.rate;
        }
        ContoneImages images;
        images.setColour({}, &set, c.table ? table.data() : nullptr);
        const auto page = drawImage(images, inks, 3, 16, 16, 2);
        for (int k = 0; k < 4; ++k) {
            int dots = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    dots += dot(page[size_t(k)], 4, x, y);
            EXPECT_NEAR(dots, dotsFor(k == 3 ? c.black : c.colour), 2) << c.what << " plane " << k;
        }
    }
}

} // namespace

namespace {

// Profiles the images' converter refuses would lose the images: they are drawn without them, and
// the draw says so once.
TEST(ContoneColour, RefusedProfilesDrawImagesWithoutThem)
{
    const std::vector<uint8_t> inks { 55, 215, 165, 225, 95, 35, 40, 40, 40 }; // 3 x 1, planes C, M, Y
    struct Case {
        const char* what;
        CmmSettings cmm;
        int mode;
        bool refused;
    };
    const Case cases[] = {
        { "missing RGB output profile", { kSrgb, "", "/nonexistent.icc", "", 1, 2, 1 }, 4, true },
        { "no CMYK output profile", { kSrgb, "", kWide, "", 1, 2, 1 }, 2, true },
        { "an RGB profile as CMYK output", { kSrgb, "", "", kWide, 1, 2, 1 }, 2, true },
        { "usable pair", { kSrgb, "", kSrgb, "", 1, 2, 1 }, 4, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qz::imaging::imageProfilesConvert(c.cmm, c.mode), !c.refused) << c.what;
        ContoneImages plain, profiled;
        plain.setColour({}, nullptr);
        profiled.setColour(c.cmm, nullptr);
        const auto want = drawImage(plain, inks, 3, 3, 1, c.mode);
        const auto got = drawImage(profiled, inks, 3, 3, 1, c.mode, c.refused ? 0x400 : 0);
        if (c.refused) {
            EXPECT_EQ(got, want) << c.what;
        }
    }
}

} // namespace

namespace {

// With the frame's converter, images take its ink tables: a neutral CMY ink becomes the black
// level whose corrected inking function lays the same share of ink as the colour inks' function
// does at that ink (here black reaches full ink at level 127, the colour inks at 255).
TEST(ContoneColour, FrameConverterInkTablesDecideBlack)
{
    const FourPlaneCell four;
    std::vector<uint16_t> colourCounts(256, 0), blackCounts(256, 0), tables(4 * 256);
    for (int i = 0; i < 255; ++i)
        colourCounts[size_t(i)] = 1;
    for (int i = 0; i < 127; ++i)
        blackCounts[size_t(i)] = 2;
    // The share of its full ink each level lays.
    auto share = [](const std::vector<uint16_t>& counts, int level) {
        double inked = 0, total = 0;
        for (int i = 0; i < 255; ++i)
            total += counts[size_t(i)], inked += i < level ? counts[size_t(i)] : 0;
        return inked / total;
    };
    PtrOf<CBA_IBase> part;
    ASSERT_EQ(QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), QZ_I_ColorConverter::iid(), part), 1);
    PtrOf<QZ_I_ColorConverter> converter = interfaceCast<QZ_I_ColorConverter>(part);
    ASSERT_EQ(converter->computeInkTables(colourCounts.data(), &tables[0], colourCounts.data(), &tables[256],
                  colourCounts.data(), &tables[512], blackCounts.data(), &tables[768], 16, 16),
        1);
    for (int ink : { 30, 100, 200 }) {
        int black = 0;
        while (share(blackCounts, black) < share(colourCounts, ink))
            ++black;
        const std::vector<uint8_t> inks(16 * 16 * 3, uint8_t(ink));
        for (bool frameConverter : { false, true }) {
            ContoneImages images;
            images.setColour({}, &four.set);
            images.setInkConverter(frameConverter ? part.raw() : nullptr);
            const auto page = drawImage(images, inks, 3, 16, 16, 2);
            int dots = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    dots += dot(page[3], 4, x, y);
            EXPECT_NEAR(dots, four.dotsFor(frameConverter ? black : ink), 2) << "ink " << ink;
        }
    }
}

} // namespace
