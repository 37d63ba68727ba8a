// Roll, sheet and folded pages drawn by the real composed image, headless, against goldens.
#include "PreviewTestSupport.h"

#include "softproof/preview/PagePreview.h"

#include "GoldenPicture.h"
#include "ToolkitTestSupport.h"
#include "toolkit/components/ComposedImage.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/controls/ComposedImageControl.h"
#include "plat/UiDriver.h"

#include "plat/Text.h"
#include "plat/mfc/AfxWnd.h"
#include "plat/test/Background.h"

#include <gtest/gtest.h>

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


// A square page holding a disc (ImageMagick's TIFF) shown in the box of an E page (34 x 44 in)
// without scaling: the disc stays round, one factor for both axes, in the middle of the box.
TEST_F(PreviewGolden, APageKeepsItsShapeInABoxOfAnother)
{
    const std::string square = (m_root.tmp() / "square.tif").string();
    ASSERT_EQ(plat::test::RunShell("convert -size 400x400 xc:white -fill '#0000FF' -draw 'circle 200,200 200,20' "
                                   "-compress lzw '" + square + "'"),
              0);
    thumbnail = square;
    PagePreviewRecord r;
    r.mediaWidth = 914400, r.mediaLength = 1117600, r.leadingStrip = 0, r.trailingStrip = 0;
    r.imageWidth = 863600, r.imageLength = 1117600, r.alignment = 0, r.rotation = 0;
    PagePreview preview(picture.get(), nullptr);
    preview.ShowPage(plat::FromUtf8(thumbnail), r, 0, true, 914400, false);
    const std::string png = (m_root.tmp() / "disc.png").string();
    manager->GetDoubleBuffer()->SaveToPng(plat::FromUtf8(png));
    // The disc's extent: every pixel far from its blue turned white, the rest trimmed.
    const std::string extent = plat::test::CaptureShell("convert '" + png + "' -fuzz 30% -fill white +opaque '#0000FF' "
                                                        "-trim -format '%w %h' info:");
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(extent.c_str(), "%d %d", &width, &height), 2) << extent;
    EXPECT_GT(width, 100);
    EXPECT_LE(std::abs(width - height), 2) << "the disc is drawn " << width << " x " << height;
}

} // namespace
