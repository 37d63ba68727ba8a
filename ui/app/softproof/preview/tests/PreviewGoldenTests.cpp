// Roll, sheet and folded pages drawn by the real composed image, headless, against goldens.
#include "PreviewTestSupport.h"

#include "softproof/preview/PagePreview.h"

#include "GoldenPicture.h"
#include "ToolkitTestSupport.h"
#include "toolkit/components/ComposedImage.h"
#include "toolkit/components/WarningComponent.h"
#include "toolkit/controls/StaticControls.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/controls/ComposedImageControl.h"
#include "plat/UiDriver.h"

#include "plat/Text.h"
#include "plat/mfc/AfxWnd.h"
#include "plat/test/Background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>

namespace {

using namespace qelui::preview;
namespace fs = std::filesystem;

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/softproof/preview/tests/golden/";

class PreviewGolden : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        qelan::ResetScreenDpi();
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1); // the skin's colours
        ASSERT_TRUE(host.CreateEx(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, plat::RECT { 0, 0, 420, 260 },
                                  nullptr, 0));
        manager = std::make_unique<qelan::CGraphicsManager>(host.m_hWnd);
        picture = std::make_unique<qelan::ComposedImageComponent>(manager->GetDoubleBuffer(), nullptr, 5, nullptr);
        plat::RECT area { 0, 0, 419, 259 };
        picture->Create(host.m_hWnd, area);
        picture->SetRect(area);
        manager->GetDoubleBuffer()->Resize(nullptr); // the window's client area
        fs::create_directories(m_root.tmp());
        thumbnail = (m_root.tmp() / "page.tif").string();
        preview_test::WriteThumbnail(thumbnail, 120, 240);
    }
    void TearDown() override
    {
        picture.reset();
        manager.reset();
        if (host.m_hWnd)
            host.DestroyWindow();
        ToolkitTest::TearDown();
    }
    void Expect(const PagePreviewRecord& record, const std::string& name, bool fromWorker = false)
    {
        PagePreview preview(picture.get(), nullptr);
        if (!fromWorker) {
            preview.ShowPage(plat::FromUtf8(thumbnail), record, 0, true, 914400, false);
        } else {
            // Another thread builds and posts while this one, the window's, serves the posts.
            std::atomic<bool> done { false };
            std::thread worker([&] {
                preview.ShowPage(plat::FromUtf8(thumbnail), record, 0, true, 914400, true);
                done = true;
            });
            while (!done.load()) {
                plat::ui::PumpUntilIdle();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            worker.join();
            plat::ui::PumpUntilIdle();
            picture->Redraw();
        }
        std::string png = (m_root.tmp() / (name + ".png")).string();
        manager->GetDoubleBuffer()->SaveToPng(plat::FromUtf8(png));
        if (const char* keep = std::getenv("QEL_KEEP_PREVIEW_PNG"))
            plat::test::RunShell("cp '" + png + "' '" + keep + "/'");
        uitestkit::ExpectGolden(png, kGoldens + name + ".png");
    }

    plat::mfc::CWnd host;
    std::unique_ptr<qelan::CGraphicsManager> manager;
    std::unique_ptr<qelan::ComposedImageComponent> picture;
    std::string thumbnail;
};

// A 36 in printer: an A1 page on a 24 in roll with strips, clipped at its leading edge.
PagePreviewRecord RollRecord()
{
    PagePreviewRecord r;
    r.mediaWidth = 609600, r.mediaLength = 841000, r.leadingStrip = 50000, r.trailingStrip = 80000;
    r.imageWidth = 594000, r.imageLength = 900000, r.alignment = 0, r.rotation = 0;
    r.clipLeadingEdge = true;
    return r;
}

TEST_F(PreviewGolden, RollPage) { Expect(RollRecord(), "preview_roll"); }

// The same page drawn from another thread through the posting forms gives the same picture.
TEST_F(PreviewGolden, RollPageFromAnotherThread) { Expect(RollRecord(), "preview_roll", true); }

// The window's warning area over the picture (the pane gives both the same rectangle), as the
// soft-proof window shows a page with a warning: hidden when the old page is cleared, then
// shown and anchored on the top edge of the paper, its bubble centred on it; cleared again for
// the next page, it is hidden.
TEST_F(PreviewGolden, RollPageWithItsWarning)
{
    qelan::WarningComponent warning(manager->GetDoubleBuffer(), nullptr, 6, nullptr,
        { qelan::Item(0, 0, L"Warning"), qelan::Item(1, 0, L"The page is clipped") }, nullptr);
    const plat::RECT area { 0, 0, 419, 259 };
    warning.Create(host.m_hWnd, area);
    warning.SetRect(area);
    warning.SetVisible(true);
    PagePreview preview(picture.get(), &warning);
    preview.Clear(false);
    EXPECT_FALSE(warning.IsVisible()) << "the old page's warning goes with it";
    preview.Build(plat::FromUtf8(thumbnail), RollRecord(), 0, true, 914400);
    warning.SetVisible(true);
    preview.DrawAll(false);
    plat::ui::PumpUntilIdle();
    ASSERT_NE(preview.Media(), nullptr);
    ASSERT_NE(warning.Title(), nullptr);
    ASSERT_NE(warning.Message(), nullptr);
    const plat::RECT paper = preview.Media()->GetRect();
    const plat::RECT title = *warning.Title()->GetRect(), message = *warning.Message()->GetRect();
    EXPECT_LE(title.top, paper.top);
    EXPECT_GE(message.bottom, paper.top);
    EXPECT_LE(std::abs((title.top + message.bottom) / 2 - paper.top), 3)
        << "the bubble is centred on the paper's top edge";
    EXPECT_GT(title.left, area.left);
    EXPECT_LT(title.right, area.right);
    std::string png = (m_root.tmp() / "preview_roll_warning.png").string();
    manager->GetDoubleBuffer()->SaveToPng(plat::FromUtf8(png));
    if (const char* keep = std::getenv("QEL_KEEP_PREVIEW_PNG"))
        plat::test::RunShell("cp '" + png + "' '" + keep + "/'");
    uitestkit::ExpectGolden(png, kGoldens + "preview_roll_warning.png");
    preview.Clear(false);
    EXPECT_FALSE(warning.IsVisible());
}

// A picture narrower than the pane's rectangle the warning area has: the bubble keeps inside the
// picture, narrowed, its message wrapped, rather than hanging over the window beside it.
TEST_F(PreviewGolden, WarningKeepsInsideANarrowPicture)
{
    const plat::RECT area { 0, 0, 419, 259 }, narrow { 0, 0, 169, 259 };
    picture->SetRect(narrow);
    qelan::WarningComponent warning(manager->GetDoubleBuffer(), nullptr, 6, nullptr,
        { qelan::Item(0, 0, L"Warning"), qelan::Item(1, 0, L"The page is clipped at its leading edge") }, nullptr);
    warning.SetVisibleSilently(false); // as the window makes it: hidden until a page has a warning
    warning.Create(host.m_hWnd, area);
    warning.SetRect(area);
    PagePreview preview(picture.get(), &warning);
    preview.Clear(false);
    preview.Build(plat::FromUtf8(thumbnail), RollRecord(), 0, true, 914400);
    preview.DrawAll(false);
    warning.SetVisible(true); // the attention button shows it over the drawn page
    warning.Refresh();
    plat::ui::PumpUntilIdle();
    ASSERT_NE(warning.Title(), nullptr);
    ASSERT_NE(warning.Message(), nullptr);
    const plat::RECT title = *warning.Title()->GetRect(), message = *warning.Message()->GetRect();
    EXPECT_GE(title.left, narrow.left);
    EXPECT_LE(title.right, narrow.right);
    EXPECT_LT(title.right - title.left, qelan::ScaleX(180)) << "narrowed to the picture";
    EXPECT_LE(message.bottom, narrow.bottom);
    std::string png = (m_root.tmp() / "preview_roll_warning_narrow.png").string();
    manager->GetDoubleBuffer()->SaveToPng(plat::FromUtf8(png));
    if (const char* keep = std::getenv("QEL_KEEP_PREVIEW_PNG"))
        plat::test::RunShell("cp '" + png + "' '" + keep + "/'");
    uitestkit::ExpectGolden(png, kGoldens + "preview_roll_warning_narrow.png");
}

// An A2 sheet, turned a quarter and mirrored, standing free of the printer.
TEST_F(PreviewGolden, SheetPage)
{
    PagePreviewRecord r;
    r.sheetMedia = true, r.mediaWidth = 420000, r.mediaLength = 594000;
    r.imageWidth = 594000, r.imageLength = 420000, r.alignment = 4, r.rotation = 1, r.mirror = true;
    Expect(r, "preview_sheet");
}

// A folded A0 on a 36 in roll with the top of the A4 packet, the cut clipping the trailing edge.
TEST_F(PreviewGolden, FoldedPage)
{
    PagePreviewRecord r;
    r.mediaWidth = 914400, r.mediaLength = 1189000, r.leadingStrip = 0, r.trailingStrip = 0;
    r.imageWidth = 841000, r.imageLength = 1250000, r.alignment = 1, r.clipTrailingEdge = true;
    r.foldActive = true, r.packetVisible = true, r.packetWidth = 210000, r.packetLength = 297000, r.packetCorner = 1;
    Expect(r, "preview_folded");
}

// The extent of the pixels of one colour (within the fuzz) in a picture: x, y, width, height;
// all 0 when there are none.
std::array<int, 4> Extent(const std::string& png, const char* colour, const char* fuzz)
{
    std::array<int, 4> e {};
    const std::string out = plat::test::CaptureShell("convert '" + png + "' -fuzz " + fuzz + " -fill white +opaque '"
        + colour + "' -trim -format '%X %Y %w %h' info: 2>/dev/null");
    if (std::sscanf(out.c_str(), "%d %d %d %d", &e[0], &e[1], &e[2], &e[3]) != 4 || e[0] < 0)
        return {};
    return e;
}

// The number of a dimension label's text ("400 mm"), from a recorded dimension item.
double LabelNumber(const std::string& call)
{
    const std::size_t unit = call.rfind(' ');
    const std::size_t number = call.rfind(' ', unit - 1);
    return std::atof(call.substr(number + 1, unit - number - 1).c_str());
}

// What a person reads and what is drawn agree: the plot's picture spans, along and across, the
// lengths its two labels give, at the scale of the paper under it (its outline against the
// media width), whatever the shape of the thumbnail file: a square plot at 100 % and scaled to
// the media width, and an E page turned a quarter whose thumbnail has another shape.
TEST_F(PreviewGolden, ThePictureSpansItsLabelsAtThePapersScale)
{
    const struct Row {
        const char* name;
        int mediaWidth, mediaLength; // micrometres
        int imageWidth, imageLength;
        float scale; // percent, both axes
        int rotation;
        const char* thumbnail; // the file's pixels
    } rows[] = {
        { "400 mm square at 100 %", 880000, 400000, 400000, 400000, 100.0f, 0, "400x400" },
        { "400 mm square at media width", 880000, 880000, 400000, 400000, 220.0f, 0, "400x400" },
        { "E page turned a quarter on a 44 in roll", 1118000, 863600, 863600, 1117600, 100.0f, 1, "60x84" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string plot = (m_root.tmp() / "plot.tif").string();
        ASSERT_EQ(plat::test::RunShell(
                      "convert -size " + std::string(row.thumbnail) + " xc:'#0000FF' -compress lzw '" + plot + "'"),
            0);
        PagePreviewRecord r;
        r.mediaWidth = row.mediaWidth, r.mediaLength = row.mediaLength;
        r.imageWidth = row.imageWidth, r.imageLength = row.imageLength, r.alignment = 4, r.rotation = row.rotation;
        r.scaleX = r.scaleY = row.scale;
        // The labels as the window draws them, then the picture.
        preview_test::RecordingImage labels;
        labels.width = picture->GetWidth(), labels.height = picture->GetHeight();
        PagePreview(&labels, nullptr).ShowPage(plat::FromUtf8(plot), r, 0, true, 914400, false);
        ASSERT_EQ(labels.Starting("dimension0").size(), 1u);
        ASSERT_EQ(labels.Starting("dimension1").size(), 1u);
        const double alongMm = LabelNumber(labels.Starting("dimension0")[0]);
        const double acrossMm = LabelNumber(labels.Starting("dimension1")[0]);
        PagePreview preview(picture.get(), nullptr);
        preview.ShowPage(plat::FromUtf8(plot), r, 0, true, 914400, false);
        const std::string png = (m_root.tmp() / "labels.png").string();
        manager->GetDoubleBuffer()->SaveToPng(plat::FromUtf8(png));
        if (const char* keep = std::getenv("QEL_KEEP_PREVIEW_PNG"))
            plat::test::RunShell("cp '" + png + "' '" + keep + "/labels_" + std::to_string(&row - rows) + ".png'");
        const std::array<int, 4> paper = Extent(png, "#000000", "0"), blue = Extent(png, "#0000FF", "30%");
        ASSERT_GT(paper[3], 0) << png;
        ASSERT_GT(blue[3], 0) << png;
        const double pxPerMm = static_cast<double>(paper[3] - 1) / (row.mediaWidth / 1000.0);
        EXPECT_NEAR(blue[2], alongMm * pxPerMm, 2.0) << "along: label " << alongMm << " mm, " << png;
        EXPECT_NEAR(blue[3], acrossMm * pxPerMm, 2.0) << "across: label " << acrossMm << " mm, " << png;
    }
}

// The page and its plot drawn at one scale on both axes and as large as the picture allows: the
// band's height, or its width less the side label. The paper is measured by its black outline
// (a roll's reaches 32 px further back, into the printer), the plot by its blue.
TEST_F(PreviewGolden, PagesFillThePictureAtOneScale)
{
    const struct Row {
        const char* name;
        bool sheet;
        int mediaWidth, mediaLength; // micrometres
        int plotAcross, plotAlong;
        bool heightBound; // the band's height limits the scale, else the picture's width
    } rows[] = {
        { "E page wider than its roll", false, 891000, 863600, 1117600, 863600, true },
        { "400 mm square on a 36 in roll", false, 914400, 400000, 400000, 400000, true },
        { "3 m banner on a 24 in roll", false, 609600, 3000000, 600000, 3000000, false },
        { "A4 sheet", true, 210000, 297000, 210000, 297000, true },
    };
    const PreviewMetrics& m = Metrics();
    const int band = m.visibleBand.bottom - m.visibleBand.top, width = 420;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The plot's picture has the plot's shape; unturned pages lie a quarter turned.
        const std::string plot = (m_root.tmp() / "plot.tif").string();
        ASSERT_EQ(plat::test::RunShell("convert -size " + std::to_string(row.plotAcross / 1000) + "x"
                      + std::to_string(row.plotAlong / 1000) + " xc:'#0000FF' -compress lzw '" + plot + "'"),
            0);
        PagePreviewRecord r;
        r.sheetMedia = row.sheet, r.mediaWidth = row.mediaWidth, r.mediaLength = row.mediaLength;
        r.imageWidth = row.plotAcross, r.imageLength = row.plotAlong, r.alignment = 4, r.rotation = 0;
        PagePreview preview(picture.get(), nullptr);
        preview.ShowPage(plat::FromUtf8(plot), r, 0, true, 914400, false);
        const std::string png = (m_root.tmp() / "fit.png").string();
        manager->GetDoubleBuffer()->SaveToPng(plat::FromUtf8(png));
        if (const char* keep = std::getenv("QEL_KEEP_PREVIEW_PNG"))
            plat::test::RunShell("cp '" + png + "' '" + keep + "/fit_" + std::to_string(&row - rows) + ".png'");
        const std::array<int, 4> paper = Extent(png, "#000000", "0"), blue = Extent(png, "#0000FF", "30%");
        ASSERT_GT(paper[3], 0) << png;
        ASSERT_GT(blue[3], 0) << png;
        const double scale = static_cast<double>(paper[3] - 1) / row.mediaWidth; // pixels per micrometre
        const int paperAlong = paper[2] - 1 - (row.sheet ? 0 : m.paperOffset);
        EXPECT_NEAR(paperAlong, row.mediaLength * scale, 2.0) << "paper along, " << png;
        EXPECT_NEAR(blue[2], row.plotAlong * scale, 2.0) << "plot along, " << png;
        EXPECT_NEAR(blue[3], row.plotAcross * scale, 2.0) << "plot across, " << png;
        const int tallest = std::max(paper[3], blue[3]), right = std::max(paper[0] + paper[2], blue[0] + blue[2]);
        if (row.heightBound) {
            EXPECT_GE(tallest, band - 3) << png;
        } else {
            EXPECT_GE(right, width - m.sideLabelGap - m.sideLabelWidth - m.fitMargin - 4) << png;
        }
        EXPECT_LE(tallest, band + 1) << png;
        EXPECT_LE(right, width - m.sideLabelGap - m.sideLabelWidth) << png;
    }
}

} // namespace
