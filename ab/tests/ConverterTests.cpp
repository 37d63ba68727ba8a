// The engine's tables, the unit and code converters, the format width tests and the
// clipping check.
#include "TestFormats.h"

#include "ab/ClippingCheck.h"
#include "ab/Converters.h"
#include "ab/FormatWidth.h"
#include "ab/LayoutTables.h"

#include "units/ConversionService.h"
#include "settings/CustomPageSize.h"
#include "units/UserDefinedPageSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ab;
using E = dm::CEnumerations;

// Pins the engine's lookup tables, the unit and code converters, the narrow and wide limits and
// the clipping check to literal results. The groups share no state and can run in any order: they
// call conversion functions and compare the answer, or the exception, with a known value.
// MessageOf turns a thrown std::exception into its text, so a check can also hold the wording.
// Paper sizes come from the abtest constants in points, while micron values are written out.
template <typename F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Reached when f threw nothing. The text differs from the messages expected below, so a call
    // that should fail but does not shows up as a mismatch.
    return "no exception";
}

TEST(AbLayoutTables, StandardCutFormats)
{
    const auto& table = StandardCutFormatMap();
    EXPECT_EQ(table.size(), 59u);
    for (const auto& [key, list] : table) {
        // Calling front() on an empty vector is undefined, so an empty list has to stop the test
        // before the next check.
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front(), key);
    }
    EXPECT_EQ(StandardCutFormats(28), (std::vector<int> { 28, 29 })); // the first of two rows counts
    EXPECT_EQ(StandardCutFormats(54), (std::vector<int> { 54, 65 }));
    EXPECT_EQ(StandardCutFormats(45), (std::vector<int> { 45, 38, 41, 47 }));
    EXPECT_EQ(StandardCutFormats(3), (std::vector<int> { 3, 4 }));
    // 65 follows 54 in that format's list but has no list of its own.
    EXPECT_EQ(table.count(65), 0u);
    // MessageOf accepts any std::exception, so this holds the wording only; the next check holds
    // the exception type.
    EXPECT_EQ(MessageOf([] { StandardCutFormats(33); }), "invalid map<K, T> key");
    EXPECT_THROW(StandardCutFormats(81), std::out_of_range);
}

TEST(AbLayoutTables, RotationMaps)
{
    EXPECT_EQ(OppositeRotation(E::ROTATION_ENUM_RO_90), E::ROTATION_ENUM_RO_270);
    EXPECT_EQ(OppositeRotation(E::ROTATION_ENUM_RO_180), E::ROTATION_ENUM_RO_0);
    EXPECT_THROW(OppositeRotation(E::ROTATION_ENUM_RO_AUTO), InvalidMatchException);
    const int positions[] = { E::LEGEND_POSITION_ENUM_TOP_LEFT, E::LEGEND_POSITION_ENUM_TOP_RIGHT,
        E::LEGEND_POSITION_ENUM_BOTTOM_LEFT, E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT };
    // Both tables run parallel to positions. For each corner the two turns lie 180 degrees apart:
    // top left gives 90 for the folder and 270 for the legend.
    const int folder[] = { E::ROTATION_ENUM_RO_90, E::ROTATION_ENUM_RO_180, E::ROTATION_ENUM_RO_0, E::ROTATION_ENUM_RO_270 };
    const int legend[] = { E::ROTATION_ENUM_RO_270, E::ROTATION_ENUM_RO_0, E::ROTATION_ENUM_RO_180, E::ROTATION_ENUM_RO_90 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FolderLegendRotation(positions[i]), folder[i]);
        EXPECT_EQ(LegendRotation(positions[i]), legend[i]);
    }
    for (int p : { E::LEGEND_POSITION_ENUM_AUTO_DETECT, E::LEGEND_POSITION_ENUM_NOT_APPLICABLE,
             E::LEGEND_POSITION_ENUM_DONT_CARE }) {
        EXPECT_EQ(MessageOf([p] { FolderLegendRotation(p); }), "Invalid match requested.");
        EXPECT_THROW(LegendRotation(p), InvalidMatchException);
    }
}

TEST(AbConverters, Codes)
{
    for (int degrees : { 0, 90, 180, 270 }) {
        EXPECT_EQ(DegreesOfRotation(RotationOfDegrees(degrees)), degrees);
        // Direction codes follow the quarter turns: 0 degrees gives 150, 90 gives 151 and 270
        // gives 150 + 270 / 90 = 153.
        EXPECT_EQ(DirectionOfRotation(RotationOfDegrees(degrees)), 150 + degrees / 90);
    }
    EXPECT_EQ(RotationOfDegrees(90), E::ROTATION_ENUM_RO_90);
    EXPECT_EQ(MessageOf([] { RotationOfDegrees(45); }), "Invalid match requested.");
    EXPECT_THROW(DegreesOfRotation(E::ROTATION_ENUM_RO_AUTO), InvalidMatchException);
    EXPECT_THROW(DirectionOfRotation(E::ROTATION_ENUM_RO_PRINTER_DEFAULT), InvalidMatchException);
    EXPECT_EQ(PositionOfAlignment(E::ALIGNMENT_ENUM_TOP_LEFT), 10);
    EXPECT_EQ(PositionOfAlignment(E::ALIGNMENT_ENUM_CENTER), 14);
    EXPECT_EQ(PositionOfAlignment(E::ALIGNMENT_ENUM_BOTTOM_RIGHT), 18);
    // Positions run from 10 at the top left to 18 at the bottom right. 9 and -1 lie one step
    // outside the alignments and must be refused, not turned into a position.
    EXPECT_THROW(PositionOfAlignment(9), InvalidMatchException);
    EXPECT_THROW(PositionOfAlignment(-1), InvalidMatchException);
    EXPECT_EQ(DpiOfResolution(E::RES_ENUM_RES_200dpi), 200);
    EXPECT_EQ(DpiOfResolution(E::RES_ENUM_RES_600dpi), 600);
    EXPECT_THROW(DpiOfResolution(E::RES_ENUM_RES_AUTO), InvalidMatchException);
    EXPECT_THROW(DpiOfResolution(E::RES_ENUM_RES_NOT_APPLICABLE), InvalidMatchException);
}

TEST(AbConverters, PaperFormats)
{
    using namespace abtest;
    EXPECT_EQ(FormatWidthInWholePoints(kA0.id), kA0.width);
    EXPECT_EQ(FormatLengthInWholePoints(kA0.id), kA0.length);
    EXPECT_THROW(FormatWidthInWholePoints(2), InvalidMatchException); // CUSTOM is no paper format
    EXPECT_THROW(FormatLengthInWholePoints(81), InvalidMatchException);
    // Landscape puts the long edge into width, so A4 comes back as 297000 by 210000 microns.
    const FormatSize a4 = FormatSizeInMicrons(kA4.id, E::ORIENTATION_ENUM_LANDSCAPE);
    EXPECT_EQ(a4.width, 297000);
    EXPECT_EQ(a4.length, 210000);
    const FormatSize a4p = FormatSizeInPoints(kA4.id, E::ORIENTATION_ENUM_PORTRAIT);
    EXPECT_EQ(a4p.width, kA4.width);
    EXPECT_THROW(FormatSizeInPoints(0, 0), InvalidMatchException);

    EXPECT_EQ(FormatOfWidth(kA1.width), kA1.id);
    EXPECT_EQ(FormatOfWidth(1417), 11); // B2-700 before B2
    EXPECT_EQ(FormatsOfWidth(1417), (std::vector<int> { 11, 12 }));
    EXPECT_THROW(FormatOfWidth(kA0.length), InvalidMatchException); // a length, no format's width
    // The width has to match exactly: 2384.5 is neither rounded nor cut to A0's 2384.
    EXPECT_THROW(FormatOfWidth(2384.5), InvalidMatchException);
    EXPECT_THROW(FormatsOfWidth(1), InvalidMatchException);

    // A length that belongs to a format gives that format's nominal microns. Plain conversion of
    // 3370 points would give about 1188861, not 1189000.
    EXPECT_EQ(CutLengthOfLength(kA0.length), 1189000);
    EXPECT_EQ(CutLengthOfLength(1417), 500000); // B3 is the first format that long
    // No format is 1000 points long, so the value is converted. The fraction is dropped first:
    // 1000 * 25400 / 72 rounds to 352778, while 1000.7 would give about 353025.
    EXPECT_EQ(CutLengthOfLength(1000.7), 352778);
    EXPECT_EQ(CutLengthOfLength(72), 25400);
    // A result too large for the cut length and a NaN are both reported as the conversion
    // service's own exception, not as a failed match.
    EXPECT_THROW(CutLengthOfLength(1e12), ConversionService::InvalidConversion);
    EXPECT_THROW(CutLengthOfLength(std::nan("")), ConversionService::InvalidConversion);
}

TEST(AbConverters, CustomSizes)
{
    const vexa::CustomPageSize custom(L"poster", 210000.9, 297000.2);
    const FormatSize points = CustomSizeInPoints(custom, E::ORIENTATION_ENUM_PORTRAIT);
    // Points are rounded to the nearest whole number: 210000 microns are about 595.28 points and
    // 297000 about 841.89, giving 595 and 842.
    EXPECT_EQ(points.width, 595);
    EXPECT_EQ(points.length, 842);
    const FormatSize turned = CustomSizeInPoints(custom, E::ORIENTATION_ENUM_LANDSCAPE);
    EXPECT_EQ(turned.width, 842);
    // Source units are only exchanged for the orientation, so the fractions survive.
    const FormatSize source = CustomSizeInSourceUnits(custom, E::ORIENTATION_ENUM_LANDSCAPE);
    EXPECT_EQ(source.width, 297000.2);
    EXPECT_EQ(source.length, 210000.9);

    // 1e11 microns lie beyond a 32-bit int, so the conversion to points refuses them, while the
    // source-unit call hands them back untouched.
    const vexa::UserDefinedPageSize user(L"wide", 25400, 1e11);
    EXPECT_THROW(CustomSizeInPoints(user, 0), InvalidMatchException);
    EXPECT_EQ(CustomSizeInSourceUnits(user, 0).length, 1e11);
    const vexa::UserDefinedPageSize broken(L"nan", std::nan(""), 100);
    EXPECT_THROW(CustomSizeInPoints(broken, 0), InvalidMatchException);
}

TEST(AbFormatWidth, NarrowAndWide)
{
    using namespace abtest;
    // The limits are whole inches at 72 points: 30 inches are 2160 and 9 inches are 648. Both
    // limits are inclusive, and a format between them, such as A1, is not wide.
    EXPECT_EQ(formatWidthInPoints(k30Inch.id), 2160);
    EXPECT_TRUE(isWideFormat(k30Inch.id)); // exactly 2160
    EXPECT_FALSE(isNarrowFormat(k30Inch.id));
    EXPECT_TRUE(isNarrowFormat(kAPlus.id)); // exactly 648
    EXPECT_TRUE(isNarrowFormat(kLetter.id));
    EXPECT_FALSE(isWideFormat(kA1.id));
    EXPECT_TRUE(isWideFormat(kA0.id)); // 33.1 inches
    EXPECT_TRUE(isWideFormat(kEPlus.id));
    // An unknown format is neither wide nor narrow. The two predicates answer false where the
    // width look-up throws, so false from one does not imply true from the other.
    EXPECT_FALSE(isWideFormat(999));
    EXPECT_FALSE(isNarrowFormat(999));
    EXPECT_THROW(formatWidthInPoints(999), InvalidFormatID);
    EXPECT_TRUE(isWideWidth(2160.0));
    EXPECT_FALSE(isWideWidth(2159.9));
    EXPECT_TRUE(isNarrowWidth(648.0));
    EXPECT_FALSE(isNarrowWidth(648.1));
}

TEST(AbClippingCheck, ToleranceAndAlignment)
{
    // The braces for expected fill the flags in the order top, bottom, left, right. An image too
    // wide for a centred placement therefore sets the last two.
    struct Case {
        const char* name;
        double imageWidth, imageHeight, shiftX, shiftY;
        int alignment;
        ClippingFlags expected;
    } cases[] = {
        { "centred, 7.2 wider keeps the whole tolerance", 607.2, 500, 0, 0, 4, {} },
        { "centred, 20 wider", 620, 500, 0, 0, 4, { false, false, true, true } },
        { "centred, 8 wider: half tolerance", 608, 500, 0, 0, 4, { false, false, true, true } },
        { "top left shifted up 7.2", 600, 500, 0, -7.2, 0, {} },
        { "top left shifted up 7.3", 600, 500, 0, -7.3, 0, { true, false, false, false } },
        { "bottom right shifted out", 600, 500, 8, 0, 8, { false, false, false, true } },
        { "bottom, too long", 600, 808, 0, 0, 7, { true, false, false, false } },
        { "alignment beyond 8", 2000, 2000, 0, 0, 9, {} },
    };
    for (const auto& c : cases) {
        // The medium is 600 by 800 with a tolerance of 7.2. A centred image 608 wide hangs over by
        // 4 on each side and is flagged, though 4 is below 7.2: centred overhang is judged by half
        // the tolerance per side. Aligned to the bottom, an image 808 high runs 8 over the top. An
        // alignment above 8 raises no flag, however large the image.
        const ClippingFlags f = ComputeClipping(600, 800, 7.2, c.imageWidth, c.imageHeight, c.shiftX, c.shiftY, c.alignment);
        EXPECT_EQ(f.top, c.expected.top) << c.name;
        EXPECT_EQ(f.bottom, c.expected.bottom) << c.name;
        EXPECT_EQ(f.left, c.expected.left) << c.name;
        EXPECT_EQ(f.right, c.expected.right) << c.name;
        EXPECT_EQ(f.Any(), c.expected.Any()) << c.name;
    }
}

} // namespace
