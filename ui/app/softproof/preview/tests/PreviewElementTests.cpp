// The page preview tree against a composed image that writes its items down: geometry of roll,
// sheet and folded pages, the overlay of an image beyond the printable area, clip marks, the cut,
// the posting forms, and thumbnail files that are missing, broken or too large.
#include "PreviewTestSupport.h"

#include "softproof/preview/PagePreview.h"
#include "softproof/preview/ThumbnailFile.h"

#include "plat/Text.h"
#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace qelui::preview;
using namespace preview_test;
namespace fs = std::filesystem;

// 187 px for 187 mm: one pixel per millimetre.
constexpr int kWidest = 187000;

class PagePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        thumbnail = (root.tmp() / "page1.tif").string();
        fs::create_directories(root.tmp());
        WriteThumbnail(thumbnail, 40, 80);
    }
    // A roll piece 200 mm long and 100 mm wide, strips of 10 (leading) and 20 mm (trailing),
    // the page filling the printable area.
    static PagePreviewRecord Roll()
    {
        PagePreviewRecord r;
        r.mediaLength = 200000;
        r.mediaWidth = 100000;
        r.leadingStrip = 10000;
        r.trailingStrip = 20000;
        r.imageWidth = 100000;
        r.imageLength = 200000;
        r.alignment = 0;
        return r;
    }
    std::vector<std::string> Show(const PagePreviewRecord& r, bool fromWorker = false, RecordingWarning* warning = nullptr)
    {
        image.calls.clear();
        PagePreview preview(&image, warning);
        preview.ShowPage(plat::FromUtf8(thumbnail), r, 0, true, kWidest, fromWorker);
        return image.calls;
    }
    static std::string Number(const std::string& call)
    {
        // The label text after the box: "<number> <unit>".
        std::size_t space = call.find(' ', call.find(' ') + 1);
        return call.substr(space + 1, call.find(' ', space + 1) - space - 1);
    }

    plat::test::TempRoot root;
    std::string thumbnail;
    RecordingImage image;
};

TEST_F(PagePreviewTest, RollPageIsDrawnItemByItem)
{
    std::vector<std::string> calls = Show(Roll());
    ASSERT_EQ(calls.size(), 16u);
    // Printer image centred on the 251 px root, paper from the printer to the leading end.
    EXPECT_EQ(calls[0], "clear");
    EXPECT_EQ(calls[1], "icon 5000 0,5,19,244");
    EXPECT_EQ(calls[2], "rect 14,75,276,175 FFFFFEFC FFFFFEFC 0");
    EXPECT_EQ(calls[3], "icon 5018 0,112,26,138");
    // The page fills the printable area between the strips: one plain image.
    EXPECT_EQ(calls[4], "image 66,75,266,175");
    EXPECT_EQ(calls[5].substr(0, 23), "dimension0 66,59,266,71");
    EXPECT_EQ(Number(calls[5]), "200");
    EXPECT_EQ(calls[6].substr(0, 25), "dimension1 280,75,292,175");
    EXPECT_EQ(Number(calls[6]), "100");
    EXPECT_EQ(calls[7], "rect 46,75,66,175 FFFFFEFC FFFFFEFC 0");  // trailing strip, printer side
    EXPECT_EQ(calls[8], "rect 266,75,276,175 FFFFFEFC FFFFFEFC 0"); // leading strip, far end
    EXPECT_EQ(calls[9], "rect 14,75,276,75 00FFFFFF FF000000 1");
    EXPECT_EQ(calls[10], "rect 276,75,276,175 00FFFFFF FF000000 1");
    EXPECT_EQ(calls[11], "rect 14,175,276,175 00FFFFFF FF000000 1"); // no left side: the roll goes on
    EXPECT_EQ(calls[12], "line 9 46,67 46,183");
    EXPECT_EQ(calls[13], "icon 5240 38,183,54,199"); // green scissors
    EXPECT_EQ(calls[14].substr(0, 22), "text 58,183,158,203 23");
    EXPECT_EQ(Number(calls[14]), "230");
    EXPECT_EQ(calls[15], "redraw");
}

// Sheet against roll, with and without strips: where the paper starts, its outline, strips, cut.
TEST_F(PagePreviewTest, SheetStandsFreeAndRollReachesThePrinter)
{
    struct Case {
        const char* name;
        bool sheet;
        int leading, trailing;
        const char* paper;
        std::size_t outlineSides, strips;
        bool cut;
    } cases[] = {
        { "sheet", true, 10000, 20000, "rect 46,75,246,175 FFFFFEFC FFFFFEFC 0", 4, 0, false },
        { "roll with strips", false, 10000, 20000, "rect 14,75,276,175 FFFFFEFC FFFFFEFC 0", 3, 2, true },
        { "roll without strips", false, 0, 0, "rect 14,75,246,175 FFFFFEFC FFFFFEFC 0", 3, 0, true },
        { "roll, leading strip only", false, 10000, 0, "rect 14,75,256,175 FFFFFEFC FFFFFEFC 0", 3, 1, true },
    };
    for (const Case& c : cases) {
        PagePreviewRecord r = Roll();
        r.sheetMedia = c.sheet, r.leadingStrip = c.leading, r.trailingStrip = c.trailing;
        std::vector<std::string> calls = Show(r);
        EXPECT_EQ(calls[2], c.paper) << c.name;
        EXPECT_EQ(image.Starting("rect").size() - 1 - c.outlineSides, c.strips) << c.name;
        EXPECT_EQ(image.Starting("line").size(), c.cut ? 1u : 0u) << c.name;
        EXPECT_EQ(image.Starting("text").size(), c.cut ? 1u : 0u) << c.name;
        if (c.sheet) {
            EXPECT_EQ(image.Starting("rect 46,75,46,175").size(), 1u) << "left side of the sheet";
        }
    }
    // Without strips the printable area is the page region of the paper.
    PagePreviewRecord r = Roll();
    r.leadingStrip = r.trailingStrip = 0;
    PagePreview preview(&image, nullptr);
    preview.ShowPage(plat::FromUtf8(thumbnail), r, 0, true, kWidest, false);
    EXPECT_EQ(Box(preview.PrintableArea()->GetRect()), Box(preview.Media()->GetRect()));
}

// Where the image lies against the printable area and the visible band.
TEST_F(PagePreviewTest, ImagePlacement)
{
    struct Case {
        const char* name;
        int imageWidth, imageLength, alignment, rotation, shiftX;
        std::vector<std::string> images; // image and overlay items in order
    } cases[] = {
        // 150 x 300 mm centred on a 100 x 200 mm area: dimmed outside, plain inside; the part
        // above the band's top (y 20) is not drawn at all.
        { "larger than the area", 150000, 300000, 4, 0, 0,
            { "image 16,50,316,200 shows 32,50,316,200", "rect 32,50,316,200 723B4B5E FF1D4C54 1",
                "image 16,50,316,200 shows 66,75,266,175" } },
        // A square box shifted off the area's side: the picture fills the box (its file is
        // twice as long as wide), drawn only within the band, its part beyond the area dimmed.
        { "beyond the visible band", 200000, 200000, 0, 0, -120000,
            { "image 66,-45,266,155 shows 66,20,266,155", "rect 66,20,266,155 723B4B5E FF1D4C54 1",
                "image 66,-45,266,155 shows 66,75,266,155" } },
        // 99 mm across ends 1 px before the area's edge: drawn on it.
        { "one pixel short", 99000, 200000, 0, 0, 0, { "image 66,75,266,175" } },
        // An unknown alignment leaves an empty image at the area's top-right corner.
        { "alignment out of range", 100000, 200000, 9, 0, 0, { "image 266,75,266,75" } },
        // A quarter turn exchanges the extents: 50 x 100 mm becomes 100 across, 50 along.
        { "quarter turn", 50000, 100000, 0, 1, 0, { "image 216,75,266,175" } },
        { "no turn", 50000, 100000, 0, 0, 0, { "image 166,75,266,125" } },
    };
    for (const Case& c : cases) {
        PagePreviewRecord r = Roll();
        r.imageWidth = c.imageWidth, r.imageLength = c.imageLength, r.alignment = c.alignment;
        r.rotation = c.rotation, r.shiftX = c.shiftX;
        Show(r);
        std::vector<std::string> items = image.Starting("image");
        for (const std::string& overlay : image.Starting("rect"))
            if (overlay.find("723B4B5E") != std::string::npos)
                items.insert(items.begin() + 1, overlay);
        EXPECT_EQ(items, c.images) << c.name;
    }
}

TEST_F(PagePreviewTest, QuarterTurnsExchangeTheLabels)
{
    for (int rotation : { 0, 1, 2, 3 }) {
        PagePreviewRecord r = Roll();
        r.imageWidth = 50000, r.imageLength = 100000, r.scaleX = 120.0f;
        r.rotation = rotation;
        Show(r);
        bool quarter = rotation % 2 == 1;
        // Along the media: the scaled length, or after a quarter turn the scaled width.
        EXPECT_EQ(Number(image.Starting("dimension0").at(0)), quarter ? "60" : "100") << rotation;
        EXPECT_EQ(Number(image.Starting("dimension1").at(0)), quarter ? "100" : "60") << rotation;
    }
    PagePreviewRecord r = Roll();
    r.imageWidth = 25400, r.imageLength = 50800;
    image.calls.clear();
    PagePreview preview(&image, nullptr);
    preview.ShowPage(plat::FromUtf8(thumbnail), r, 0, false, kWidest, false);
    EXPECT_EQ(Number(image.Starting("dimension0").at(0)), "2.0");
    EXPECT_EQ(Number(image.Starting("dimension1").at(0)), "1.0");
}

TEST_F(PagePreviewTest, TurnAndMirrorOfThePicture)
{
    struct Case {
        int rotation;
        bool mirror, noRotation;
        int orientation, value;
    } cases[] = { { 0, false, false, 1, 0 }, { 1, false, false, 0, 0 }, { 2, true, false, 3, 2 },
                  { 3, false, false, 2, 0 }, { 4, true, false, 0, 2 }, { 2, true, true, 1, 0 } };
    for (const Case& c : cases) {
        PagePreviewRecord r = Roll();
        r.rotation = c.rotation, r.mirror = c.mirror, r.noRotation = c.noRotation;
        r.imageWidth = r.imageLength = 50000; // a square: the placement does not change
        image.properties.clear();
        Show(r);
        ASSERT_EQ(image.properties.size(), 1u);
        EXPECT_EQ(image.properties[0]->GetOrientation(), c.orientation) << c.rotation;
        EXPECT_EQ(image.properties[0]->GetValue(), c.value) << c.rotation;
    }
}

// Clip marks hug the shown part of the image; the trailing edge is a red line where a strip or a
// sheet separates the page from the cut, else the cut itself turns red.
TEST_F(PagePreviewTest, ClipMarksAndTheCut)
{
    struct Case {
        const char* name;
        bool sheet;
        int trailing;
        bool leading, trailingFlag, first, second;
        std::vector<std::string> marks;
        const char* line;
        const char* scissors; // icon key id difference is checked by colour of the line
    } cases[] = {
        { "all four with a strip", false, 20000, true, true, true, true,
          { "rect 66,75,66,175 FFEC1721 FFEC1721 2", "rect 266,74,267,175 FFEC1721 FFEC1721 2",
            "rect 65,74,267,75 FFEC1721 FFEC1721 2", "rect 65,175,267,176 FFEC1721 FFEC1721 2" },
          "line 9 46,67 46,183", "green" },
        { "trailing edge cut without a strip", false, 0, false, true, false, false, {}, "line 10 46,67 46,183", "red" },
        { "trailing edge of a sheet", true, 0, false, true, false, false,
          { "rect 46,75,46,175 FFEC1721 FFEC1721 2" }, nullptr, nullptr },
        { "one side", false, 20000, false, false, true, false, { "rect 66,74,266,75 FFEC1721 FFEC1721 2" },
          "line 9 46,67 46,183", "green" },
    };
    for (const Case& c : cases) {
        PagePreviewRecord r = Roll();
        r.sheetMedia = c.sheet, r.trailingStrip = c.trailing;
        r.clipLeadingEdge = c.leading, r.clipTrailingEdge = c.trailingFlag, r.clipFirstSide = c.first,
        r.clipSecondSide = c.second;
        if (c.sheet)
            r.leadingStrip = 0;
        Show(r);
        std::vector<std::string> marks = image.Starting("rect");
        marks.erase(std::remove_if(marks.begin(), marks.end(),
                                   [](const std::string& m) { return m.find("FFEC1721") == std::string::npos; }),
                    marks.end());
        EXPECT_EQ(marks, c.marks) << c.name;
        std::vector<std::string> lines = image.Starting("line");
        if (!c.line) {
            EXPECT_TRUE(lines.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0], c.line) << c.name;
    }
}

TEST_F(PagePreviewTest, ScissorsFollowTheCutColour)
{
    PagePreviewRecord r = Roll();
    r.trailingStrip = 0, r.clipTrailingEdge = true;
    Show(r);
    std::string red = image.Starting("icon").back();
    r.clipTrailingEdge = false;
    Show(r);
    std::string green = image.Starting("icon").back();
    EXPECT_EQ(red, "icon 5246 38,183,54,199");
    EXPECT_EQ(green, "icon 5240 38,183,54,199");
}

TEST_F(PagePreviewTest, TopOfFoldedPacketOnlyWhenFoldedAndVisible)
{
    struct Case {
        bool fold, visible;
        int corner;
        const char* polygon;
    } cases[] = {
        { true, true, 0, "polygon 7272A5D1 66,75 95,75 66,96" },
        { true, true, 1, "polygon 7272A5D1 266,75 237,75 266,96" },
        { true, true, 2, "polygon 7272A5D1 66,175 95,175 66,154" },
        { true, true, 3, "polygon 7272A5D1 266,175 237,175 266,154" },
        { true, false, 1, nullptr },
        { false, true, 1, nullptr },
    };
    for (const Case& c : cases) {
        PagePreviewRecord r = Roll();
        r.foldActive = c.fold, r.packetVisible = c.visible, r.packetCorner = c.corner;
        r.packetWidth = 21000, r.packetLength = 29700;
        Show(r);
        std::vector<std::string> polygons = image.Starting("polygon");
        EXPECT_EQ(polygons, c.polygon ? std::vector<std::string> { c.polygon } : std::vector<std::string> {})
            << c.corner;
    }
}

// From another thread every item goes through the posting forms; the warning is anchored at the
// paper's far top corner, hidden on clear, given the picture's size as its room and laid out
// after drawing.
TEST_F(PagePreviewTest, WarningAndPostingForms)
{
    image.width = 380, image.height = 251;
    for (bool fromWorker : { false, true }) {
        RecordingWarning warning;
        image.posted = 0;
        std::vector<std::string> calls = Show(Roll(), fromWorker, &warning);
        EXPECT_EQ(image.posted, fromWorker ? static_cast<int>(calls.size()) : 0);
        std::vector<std::string> expected = fromWorker
            ? std::vector<std::string> { "hidePosted", "anchorPosted 355,58", "areaWidth 380", "areaHeight 251",
                  "refreshPosted" }
            : std::vector<std::string> { "visible 0", "anchor 355,58", "areaWidth 380", "areaHeight 251", "refresh" };
        EXPECT_EQ(warning.calls, expected);
    }
    // Without a warning the picture is still cleared, drawn and redrawn.
    std::vector<std::string> calls = Show(Roll());
    EXPECT_EQ(calls.front(), "clear");
    EXPECT_EQ(calls.back(), "redraw");
}

// A second page replaces the first: one clear, the elements of the first page gone.
TEST_F(PagePreviewTest, NextPageReplacesTheTree)
{
    PagePreview preview(&image, nullptr);
    preview.ShowPage(plat::FromUtf8(thumbnail), Roll(), 0, true, kWidest, false);
    std::size_t first = image.calls.size();
    PagePreviewRecord sheet = Roll();
    sheet.sheetMedia = true;
    preview.ShowPage(plat::FromUtf8(thumbnail), sheet, 0, true, kWidest, false);
    EXPECT_EQ(image.calls[first], "clear");
    EXPECT_EQ(preview.Container().Children().size(), 1u);
    EXPECT_EQ(preview.Printer()->Children().size(), 1u);
    preview.Clear(false);
    EXPECT_TRUE(preview.Container().Children().empty());
    EXPECT_EQ(preview.Thumbnail(), nullptr);
}

TEST(ThumbnailFile, OnlySoundTiffsWithinTheBudgetAreUsed)
{
    plat::test::TempRoot root;
    fs::path dir = root.tmp();
    fs::create_directories(dir);
    auto path = [&](const char* name) { return (dir / name).string(); };
    WriteThumbnail(path("good.tif"), 30, 20);
    // Made by ImageMagick: a large picture that compresses to a small file.
    ASSERT_EQ(plat::test::RunShell("convert -size 4100x4100 xc:white -compress lzw '" + path("huge.tif") + "'"), 0);
    ASSERT_EQ(plat::test::RunShell("convert -size 64x32 xc:red '" + path("small.tif") + "'"), 0);
    ASSERT_EQ(plat::test::RunShell("convert -size 8x8 xc:red '" + path("picture.png") + "'"), 0);
    std::string bytes = plat::test::ReadAll(path("good.tif"));
    std::ofstream(path("truncated.tif"), std::ios::binary) << bytes.substr(0, 12);
    std::ofstream(path("empty.tif"), std::ios::binary);
    std::ofstream(path("header.tif"), std::ios::binary) << std::string("II*\0\xff\xff\xff\x7f", 8);
    fs::create_directories(dir / "folder.tif");
    struct Case {
        const char* name;
        bool usable;
        unsigned width, height;
    } cases[] = { { "good.tif", true, 30, 20 },   { "small.tif", true, 64, 32 }, { "huge.tif", false, 0, 0 },
                  { "picture.png", false, 0, 0 }, { "truncated.tif", false, 0, 0 }, { "empty.tif", false, 0, 0 },
                  { "header.tif", false, 0, 0 },  { "folder.tif", false, 0, 0 },   { "missing.tif", false, 0, 0 } };
    for (const Case& c : cases) {
        ThumbnailCheck check = CheckThumbnailFile(plat::FromUtf8(path(c.name)));
        EXPECT_EQ(check.usable, c.usable) << c.name << ": " << check.reason;
        EXPECT_EQ(check.width, c.width) << c.name;
        EXPECT_EQ(check.height, c.height) << c.name;
    }
}

// A thumbnail that cannot be used leaves the picture out; paper, overlay and labels stay.
TEST_F(PagePreviewTest, UnusableThumbnailIsLeftOut)
{
    std::ofstream(thumbnail, std::ios::binary | std::ios::trunc) << "not a picture";
    PagePreviewRecord r = Roll();
    r.imageWidth = 150000, r.imageLength = 300000, r.alignment = 4;
    Show(r);
    EXPECT_TRUE(image.Starting("image").empty());
    EXPECT_EQ(image.Starting("rect 32,50,316,200 723B4B5E").size(), 1u);
    EXPECT_EQ(image.Starting("dimension").size(), 2u);
}

} // namespace
