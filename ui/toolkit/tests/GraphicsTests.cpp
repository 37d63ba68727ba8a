// DPI scaling, display properties, the resource manager, the double buffer and the DIB bitmap.
#include "ToolkitTestSupport.h"

#include "toolkit/graphics/BitmapEx.h"
#include "toolkit/graphics/DisplayProperties.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/graphics/Metrics.h"
#include "toolkit/graphics/SkinTables.h"

#include "plat/Controls.h"
#include "plat/Resources.h"
#include "plat/Text.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace qelan;
using namespace qelan::test;
namespace Gp = plat::Gdiplus;

namespace {

struct DpiCase {
    unsigned dpi;
    int maximum;
    int scaleX25;
    int scaleY10;
    int offset24;
    float font11;
};

constexpr DpiCase kDpis[] = {
    { 96, 4, 25, 10, 24, 11.0f },
    { 144, 4, 38, 15, 30, 16.5f },
    { 480, 4, 100, 40, 60, 44.0f }, // capped at 384 dpi
    { 480, 0, 125, 50, 72, 55.0f },
};

class ToolkitDpi : public ToolkitTest {
protected:
    void TearDown() override
    {
        ResetScreenDpi();
        SetMaximumScale(0);
        ToolkitTest::TearDown();
    }
};

TEST_F(ToolkitDpi, ScaledOnceAndCapped)
{
    for (const DpiCase& c : kDpis) {
        plat::ui::ScreenConfig screen;
        screen.monitors[0].dpi = c.dpi;
        plat::ui::ConfigureScreen(screen);
        ResetScreenDpi();
        InitializeMetrics(c.maximum);
        EXPECT_EQ(ScaleX(25), c.scaleX25) << c.dpi;
        EXPECT_EQ(ScaleY(10), c.scaleY10) << c.dpi;
        EXPECT_EQ(ScaleXOffset(24), c.offset24) << c.dpi;
        EXPECT_FLOAT_EQ(ScaleFontX(10.0f), 10.0f * static_cast<float>(GetDpiX()) / 96.0f) << c.dpi;
        EXPECT_FLOAT_EQ(GetMetrics().font11, c.font11) << c.dpi;
        wchar_t face[16];
        float size = 0;
        int unit = 0, style = 0;
        DefaultFontTable(42, 1, 2, 10, face, 16, &size, &unit, &style); // one pixel added after scaling
        EXPECT_FLOAT_EQ(size, GetMetrics().font12 + 1) << c.dpi;
        // Read once: another screen changes nothing until the next reset.
        plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
        EXPECT_EQ(ScaleX(25), c.scaleX25) << c.dpi;
    }
}

TEST_F(ToolkitDpi, WorkAreaFit)
{
    struct Row {
        int height;
        int fit;
    } rows[] = { { 735, 0 }, { 900, 0 }, { 700, 407 }, { 506, 407 }, { 500, 401 } };
    ResetScreenDpi();
    for (Row r : rows) {
        plat::ui::ScreenConfig screen;
        screen.monitors[0].work = plat::RECT { 0, 0, 1280, r.height };
        plat::ui::ConfigureScreen(screen);
        EXPECT_EQ(GetMainDialogScrollHeight(), r.fit) << r.height;
        InitializeMetrics(4);
        EXPECT_EQ(IsWorkAreaTooSmall(), r.fit > 0) << r.height;
    }
}

TEST(ToolkitDisplayProperties, RotateByCodes)
{
    struct Row {
        int from, by, to;
    } rows[] = { { 2, 3, 1 }, { 3, 1, 0 }, { 1, 7, 1 }, { 0, 2, 2 }, { 9, 1, 1 }, { 3, 3, 2 } };
    for (auto r : rows) {
        std::unique_ptr<IDisplayProperties, void (*)(IDisplayProperties*)> p(
            CreateDisplayProperties(r.from), [](IDisplayProperties* q) { delete static_cast<DisplayProperties*>(q); });
        p->Rotate(r.by);
        EXPECT_EQ(p->GetOrientation(), r.to) << r.from << " by " << r.by;
        EXPECT_EQ(p->GetValue(), 0);
    }
}

class ToolkitResources : public ToolkitTest {};

TEST_F(ToolkitResources, ColourModes)
{
    CGraphicalResourceManager* m = CGraphicalResourceManager::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetColorMode(), 0);
    EXPECT_EQ(m->GetColor(0, 1, 2), 0xFF9FFDu);
    EXPECT_EQ(CGraphicalResourceManager::Create(L"/no/such/pack.res"), m); // the thread keeps its manager

    m->SetColorMode(1);
    EXPECT_EQ(m->GetColor(0, 1, 2), 0x5F2B00u);
    EXPECT_EQ(m->GetColor(24, 3, 2), 0x0000FFu);
    EXPECT_EQ(m->GetGdiplusColor(0x80000001, 1, 2), 0xFFECECE3u);
    Gp::ARGB out = 0;
    EXPECT_EQ(*m->GetGdiplusColor(&out, 24, 3, 2), 0xFFFF0000u);

    m->SetColorMode(2);
    EXPECT_EQ(m->GetColor(4, 1, 2), plat::GetSysColor(plat::COLOR_HIGHLIGHT));
    EXPECT_EQ(m->GetColor(31, 4, 0), plat::GetSysColor(plat::COLOR_GRAYTEXT));
    EXPECT_EQ(m->GetColor(20, 1, 2), plat::GetSysColor(plat::COLOR_SCROLLBAR));

    m->SetColorMode(1);
    EXPECT_EQ(m->UnloadResourceModule(), 0);
    EXPECT_EQ(m->GetColor(0, 1, 2), 0xFF00FFu);
    CGraphicalResourceManager::Release();
    CGraphicalResourceManager::Release(); // harmless
}

TEST_F(ToolkitResources, MissingModuleRegistersNothing)
{
    std::thread([] {
        EXPECT_EQ(CGraphicalResourceManager::Create(L"/no/such/pack.res"), nullptr);
        CGraphicalResourceManager* m = CGraphicalResourceManager::GetInstance();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetColorMode(), 0);
        m->SetColorMode(1);
        EXPECT_EQ(m->LoadResourceModule(L"/no/such/pack.res") & 0xFFFF0000u, 0x80070000u);
        CGraphicalResourceManager::Release();
    }).join();
}

TEST_F(ToolkitResources, FontSelectorReachesEveryThread)
{
    CGraphicalResourceManager* mine = CGraphicalResourceManager::Create(nullptr);
    CGraphicalResourceManager::SetFontSelectorForAllThreads(10);
    EXPECT_EQ(mine->GetFontSelector(), 10);
    std::thread([] {
        EXPECT_EQ(CGraphicalResourceManager::GetInstance()->GetFontSelector(), 10); // copied at registration
        CGraphicalResourceManager::Release();
    }).join();
    std::unique_ptr<Gp::Font> font(mine->GetFont(22, 1, 2));
    EXPECT_TRUE(font->IsAvailable());
    EXPECT_FLOAT_EQ(font->GetSize(), 12);
    EXPECT_EQ(font->GetUnit(), Gp::UnitPixel);
    std::unique_ptr<Gp::Font> bold(mine->GetFont(23, 1, 2));
    EXPECT_EQ(bold->GetStyle(), Gp::FontStyleBold);
    std::unique_ptr<Gp::Font> none(mine->GetFont(0x80000001, 1, 2)); // no entry: size 0, drawing fails quietly
    EXPECT_NE(none, nullptr);
    CGraphicalResourceManager::SetFontSelectorForAllThreads(4);
}

struct VariantCase {
    int base;
    int kind;
    int state;
    int mouse;
    int width; // of the image GetImage answers: 13 for the boxes, 16 for the fall-back
    unsigned short offset;
};

constexpr VariantCase kVariants[] = {
    { 178, 6, 1, 2, 13, 0 }, { 178, 6, 1, 3, 13, 1 }, { 178, 6, 0, 2, 13, 2 }, { 178, 6, 5, 2, 13, 3 },
    { 178, 6, 5, 3, 13, 4 }, { 178, 6, 4, 0, 13, 5 }, { 200, 7, 3, 1, 13, 0 }, { 200, 7, 6, 2, 16, 6 },
    { 200, 1, 0, 2, 13, 3 }, { 200, 1, 0, 3, 13, 4 }, { 200, 1, 2, 3, 13, 1 }, { 200, 1, 5, 0, 13, 1 },
    { 200, 1, 6, 2, 16, 6 }, { 3100, 1, 0, 0, 32, 0 }, { 3100, 2, 5, 3, 32, 0 }, { 4000, 1, 1, 2, 16, 6 },
};

TEST_F(ToolkitResources, ImageVariantsFallBackToTheLastImage)
{
    CGraphicalResourceManager* m = CGraphicalResourceManager::Create(nullptr);
    ASSERT_NE(m, nullptr);
    for (const VariantCase& c : kVariants) {
        unsigned short offset = (c.kind == 6 || c.kind == 7) ? m->SelectTwoStateImageVariant(c.base, c.state, c.mouse)
                                                             : m->SelectImageVariant(c.base, c.state, c.mouse);
        EXPECT_EQ(offset, c.offset) << c.base << " kind " << c.kind << " state " << c.state << " mouse " << c.mouse;
        std::unique_ptr<Gp::Bitmap> image(m->GetImage(c.base, c.kind, c.state, c.mouse));
        ASSERT_NE(image, nullptr) << c.base;
        EXPECT_EQ(static_cast<int>(image->GetWidth()), c.width) << c.base << " state " << c.state;
    }
    // Kind 2 takes draw state 5 as 0: the disabled look of a block with offset 3.
    std::unique_ptr<Gp::Bitmap> a(m->GetImage(200, 2, 5, 2)), b(m->GetImage(200, 2, 0, 2));
    Gp::Color pa, pb;
    a->GetPixel(6, 0, &pa);
    b->GetPixel(6, 0, &pb);
    EXPECT_EQ(pa.GetValue(), pb.GetValue());
    plat::HICON icon = m->GetIcon(3100, 32, 1, 2);
    EXPECT_NE(icon, nullptr);
    plat::DeleteObject(icon);
}

TEST_F(ToolkitResources, CommittedPackIsTheGeneratorsOutput)
{
    std::filesystem::path fresh = m_root.tmp() / "fresh.res";
    ASSERT_EQ(plat::test::RunShell((std::string(QEL_BIN_DIR) + "/qelan_make_skin_pack '") + fresh.string() + "'"), 0);
    std::ifstream a(fresh, std::ios::binary), b(std::filesystem::path(SkinPackPath()), std::ios::binary);
    std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
    EXPECT_FALSE(x.empty());
    EXPECT_TRUE(x == y) << "regenerate data/ui/qelkpx2ui.so.res with qelan_make_skin_pack";
}

// The dialog templates of the pack: the main window is an application window with a system
// menu, the about and settings dialogs plain captioned frames, the pop-up list and the tooltip
// thin-bordered pop-ups, the user-name dialog a visible pop-up with its five controls.
TEST_F(ToolkitResources, DialogTemplatesOfThePack)
{
    struct Case {
        int id;
        plat::DWORD style, exStyle;
        short cx, cy;
        std::vector<int> items;
    };
    const plat::DWORD font = plat::DS_SETFONT | plat::DS_FIXEDSYS;
    const plat::DWORD captioned = plat::WS_POPUP | plat::WS_CAPTION | plat::DS_MODALFRAME | font;
    const plat::DWORD thin = plat::WS_POPUP | plat::WS_BORDER | font;
    const Case cases[] = {
        { 3000, captioned | plat::WS_SYSMENU, plat::WS_EX_APPWINDOW, 320, 201, {} },
        { 3006, thin, 0, 100, 85, { 3000 } },
        { 3009, captioned, 0, 316, 184, {} },
        { 3010, thin, 0, 76, 16, {} },
        { 3047, plat::WS_POPUP | plat::WS_VISIBLE | font, plat::WS_EX_APPWINDOW, 260, 59,
            { 3050, 3048, 3049, plat::IDOK, plat::IDCANCEL } },
    };
    plat::HMODULE own = OwnResourceModule();
    ASSERT_NE(own, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        plat::HRSRC resource
            = plat::FindResourceExW(own, plat::RT_DIALOG, plat::MAKEINTRESOURCEW(c.id), plat::LANG_NEUTRAL_DEFAULT);
        ASSERT_NE(resource, nullptr);
        plat::DialogTemplate parsed;
        ASSERT_TRUE(plat::ParseDialogTemplate(
            plat::LockResource(plat::LoadResource(own, resource)), plat::SizeofResource(own, resource), parsed));
        EXPECT_EQ(parsed.style, c.style);
        EXPECT_EQ(parsed.exStyle, c.exStyle);
        EXPECT_EQ(parsed.cx, c.cx);
        EXPECT_EQ(parsed.cy, c.cy);
        EXPECT_EQ(parsed.fontFace, L"MS Shell Dlg");
        std::vector<int> ids;
        for (const plat::DialogItem& item : parsed.items)
            ids.push_back(item.id);
        EXPECT_EQ(ids, c.items);
    }
    // The pop-up list's list box and the user-name dialog's reset button.
    plat::DialogTemplate list, name;
    for (auto [id, out] : { std::pair(3006, &list), std::pair(3047, &name) }) {
        plat::HRSRC r
            = plat::FindResourceExW(own, plat::RT_DIALOG, plat::MAKEINTRESOURCEW(id), plat::LANG_NEUTRAL_DEFAULT);
        ASSERT_TRUE(plat::ParseDialogTemplate(
            plat::LockResource(plat::LoadResource(own, r)), plat::SizeofResource(own, r), *out));
    }
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].className, L"ListBox");
    EXPECT_EQ(list.items[0].style,
        plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_VSCROLL | plat::WS_TABSTOP | plat::LBS_NOTIFY
            | plat::LBS_OWNERDRAWVARIABLE | plat::LBS_HASSTRINGS | plat::LBS_WANTKEYBOARDINPUT);
    ASSERT_EQ(name.items.size(), 5u);
    EXPECT_EQ(name.items[0].text, L"Fully name");
    EXPECT_EQ(name.items[2].exStyle, plat::WS_EX_TRANSPARENT);
    EXPECT_EQ(name.items[2].style & 0xF, plat::BS_OWNERDRAW);
}

class ToolkitDoubleBuffer : public ToolkitTest {};

TEST_F(ToolkitDoubleBuffer, FreshBufferIsSkinColouredAndKeptOnSameSize)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    plat::HWND window = Plain(10, 10, 120, 80);
    CGraphicsManager manager(window);
    DoubleBuffer* buffer = manager.GetDoubleBuffer();
    EXPECT_EQ(buffer, manager.GetDoubleBuffer());
    Drawable root(buffer);
    root.SetRect(RECT { 0, 0, 120, 80 });
    Gp::Graphics* g = buffer->GetGraphics(&root);
    ASSERT_NE(g, nullptr);
    std::string png = (m_root.tmp() / "fresh.png").string();
    buffer->SaveToPng(plat::FromUtf8(png));
    EXPECT_EQ(PixelOf(png, 5, 5), "#ECECE3");
    EXPECT_EQ(plat::test::RunShell("pngcheck -q '" + png + "' >/dev/null"), 0);

    Gp::SolidBrush red(Gp::Color(0xFFFF0000u));
    g->FillRectangle(&red, 0, 0, 10, 10);
    manager.ResizeBuffer(&root); // same size: the picture stays
    Gp::Color c;
    buffer->Bitmap()->GetPixel(1, 1, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
    root.SetRect(RECT { 0, 0, 60, 40 });
    manager.ResizeBuffer(&root);
    EXPECT_EQ(buffer->Bitmap()->GetWidth(), 60u);
    buffer->Bitmap()->GetPixel(1, 1, &c);
    EXPECT_EQ(c.GetValue(), 0xFFECECE3u);
}

TEST_F(ToolkitDoubleBuffer, DisabledDrawingEndsWithOneFullCopy)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    plat::HWND window = Plain(10, 10, 50, 40);
    CGraphicsManager manager(window);
    Drawable root(manager.GetDoubleBuffer());
    root.SetRect(RECT { 0, 0, 50, 40 });
    Gp::Graphics* g = manager.GetDoubleBuffer()->GetGraphics(&root);
    SetDrawingEnabled(&manager, false);
    Gp::SolidBrush blue(Gp::Color(0xFF0000FFu));
    g->FillRectangle(&blue, 0, 0, 50, 40);
    manager.GetDoubleBuffer()->Present(&root);
    EXPECT_EQ(manager.PresentCount(), 0);
    SetDrawingEnabled(&manager, true);
    EXPECT_EQ(manager.PresentCount(), 1);
    std::string png = (m_root.tmp() / "window.png").string();
    ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(window, png));
    EXPECT_EQ(PixelOf(png, 25, 20), "#0000FF");
}

TEST(ToolkitBitmapEx, PixelsClampedAndStoredBottomUp)
{
    CBitmapEx bitmap;
    bitmap.Create(4, 3);
    EXPECT_EQ(bitmap.ImageSize(), 48);
    std::uint32_t fileSize = bitmap.FileHeader().size;
    EXPECT_EQ(fileSize, 102u);
    std::memset(const_cast<std::uint8_t*>(bitmap.Bits()), 0xFF, 48);
    bitmap.SetPixel(0, 0, 0x0000FF);
    const std::uint8_t* last = bitmap.Bits() + 2 * 16; // the top line on screen
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(last[2], 0xFF);
    EXPECT_EQ(last[3], 0);
    bitmap.SetPixel(-5, 2, 0x123456);
    EXPECT_EQ(bitmap.Bits()[0], 0x12); // column 0 of the bottom line: B, G, R of 0x00BBGGRR
    EXPECT_EQ(bitmap.Bits()[2], 0x56);
    bitmap.SetPixel(4 + 3, 2, 0x00FF00);
    EXPECT_EQ(bitmap.Bits()[12 + 1], 0xFF);

    CBitmapEx empty;
    empty.Create(0, 10);
    EXPECT_EQ(empty.ImageSize(), 0);
    empty.SetPixel(0, 0, 0xFF); // nothing to write
}

TEST_F(ToolkitDoubleBuffer, BitmapExAsBmpFileAndOnScreen)
{
    CBitmapEx bitmap;
    bitmap.Create(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap.SetPixel(x, y, 0xFFFFFF);
    bitmap.SetPixel(0, 0, 0x0000FF);
    std::string bmp = (m_root.tmp() / "pixel.bmp").string();
    {
        std::ofstream out(bmp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&bitmap.FileHeader()), sizeof(BitmapFileHeader));
        out.write(reinterpret_cast<const char*>(&bitmap.InfoHeader()), 40);
        out.write(reinterpret_cast<const char*>(bitmap.Bits()), bitmap.ImageSize());
    }
    EXPECT_EQ(PixelOf(bmp, 0, 0), "#FF0000");
    EXPECT_EQ(PixelOf(bmp, 1, 0), "#FFFFFF");
    EXPECT_EQ(PixelOf(bmp, 0, 1), "#FFFFFF");

    plat::HWND window = Plain(0, 0, 20, 20);
    plat::HDC dc = plat::GetDC(window);
    bitmap.Draw(dc, 2, 3);
    plat::ReleaseDC(window, dc);
    std::string png = (m_root.tmp() / "drawn.png").string();
    ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(window, png));
    EXPECT_EQ(PixelOf(png, 2, 3), "#FF0000");
    EXPECT_EQ(PixelOf(png, 3, 3), "#FFFFFF");

    // Painting puts the bitmap at the origin.
    plat::HWND painted = Plain(0, 0, 20, 20);
    dc = plat::GetDC(painted);
    bitmap.OnRuror(dc);
    plat::ReleaseDC(painted, dc);
    ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(painted, png));
    EXPECT_EQ(PixelOf(png, 0, 0), "#FF0000");
    EXPECT_EQ(PixelOf(png, 2, 3), "#FFFFFF");
}

TEST(ToolkitScrollGraphics, BandsOfTheScrollingPresent)
{
    auto box = [](const BufferCopy& c) {
        return std::tuple(c.source.left, c.source.top, c.source.right, c.source.bottom, c.target.x, c.target.y);
    };
    using Box = std::tuple<int, int, int, int, int, int>;
    // 400 x 300 content, header 21, footer 35.
    CScrollGraphicsManager::Layout fits { 400, 300, 21, 35, 0, 0, 0, 0, 0, 0 };
    struct Row {
        const char* what;
        CScrollGraphicsManager::Layout layout;
        bool hasRect;
        RECT rect;
        std::vector<Box> copies;
    } rows[] = {
        { "fits: the bands are the whole buffer", fits, false, {},
          { { 0, 0, 400, 21, 0, 0 }, { 0, 21, 400, 265, 0, 21 }, { 0, 265, 400, 300, 0, 265 } } },
        { "scrolled 10 down: middle from row 31, header and footer still", { 400, 300, 21, 35, 0, 0, 0, 0, 0, 10 },
          false, {}, { { 0, 0, 400, 21, 0, 0 }, { 0, 31, 400, 275, 0, 21 }, { 0, 265, 400, 300, 0, 265 } } },
        { "scroll height 100, reserve 17: middle narrowed, footer below it",
          { 400, 300, 21, 35, 100, 17, 0, 0, 0, 0 }, false, {},
          { { 0, 0, 400, 21, 0, 0 }, { 0, 21, 383, 121, 0, 21 }, { 0, 265, 400, 300, 0, 121 } } },
        { "a rectangle in the middle is clipped to the view and shifted",
          { 400, 300, 21, 35, 100, 0, 0, 0, 5, 50 }, true, { 0, 60, 50, 200 },
          { { 5, 71, 50, 171, 0, 21 } } },
        { "a rectangle outside the view draws nothing there", { 400, 300, 21, 35, 100, 0, 0, 0, 0, 0 }, true,
          { 0, 200, 50, 260 }, {} },
        { "a rectangle over header and footer rows: each band takes its part",
          { 400, 300, 21, 35, 100, 0, 0, 0, 0, 0 }, true, { 10, 0, 20, 300 },
          { { 10, 0, 20, 21, 10, 0 }, { 10, 21, 20, 121, 10, 21 }, { 10, 265, 20, 300, 10, 121 } } },
    };
    for (const Row& r : rows) {
        std::vector<Box> got;
        for (const BufferCopy& c : CScrollGraphicsManager::Copies(r.layout, r.hasRect ? &r.rect : nullptr))
            got.push_back(box(c));
        EXPECT_EQ(got, r.copies) << r.what;
    }
    // Scrolling repaints the middle band alone.
    auto middle = CScrollGraphicsManager::Copies(fits, nullptr, true);
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(box(middle[0]), (Box { 0, 21, 400, 265, 0, 21 }));
}

} // namespace
