// Bitmaps and icons read from a pack (row order, alpha or mask, the image nearest the size
// asked for), icons made from bitmaps, the system's icon and cursors, and a template's icon
// static drawing the module's icon at its own size.
#include "WinTestSupport.h"

#include "plat/GdiSurface.h"
#include "plat/Icons.h"
#include "plat/Resources.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

using Pixel = std::function<std::uint32_t(int x, int y)>; // straight 0xAARRGGBB, y top-down

// Appends the low byte first, as resource data is laid out: 0x1234 becomes 34 12. Bits above the
// sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so a pixel 0xAARRGGBB lands in memory as blue, green, red, alpha.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A DIB of n × n pixels, rows bottom-up; an icon's has twice the height and its AND mask, set
// where `clear` says.
std::vector<std::uint8_t> Dib(int n, const Pixel& pixel, bool icon = false,
                              const std::function<bool(int, int)>& clear = {}, unsigned bpp = 32)
{
    std::vector<std::uint8_t> b;
    for (std::uint32_t v : { 40u, std::uint32_t(n), std::uint32_t(icon ? 2 * n : n) })
        Put32(b, v);
    Put16(b, 1);
    // The depth goes into the header alone; the pixels below are written as 32 bits whatever it
    // says.
    Put16(b, bpp);
    // Six zero fields complete the 40-byte header: 12 bytes for size, width and height, 4 for
    // planes and depth, 24 here. Zero compression means plain pixels.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x)
            Put32(b, pixel(x, y));
    // Mask rows hold one bit a pixel, padded to four bytes: both 16 and 24 pixels need 4 bytes, 33
    // would need 8.
    const int stride = (n + 31) / 32 * 4;
    if (icon)
        for (int y = n - 1; y >= 0; --y)
            for (int byte = 0; byte < stride; ++byte) {
                std::uint8_t bits = 0;
                // The leftmost pixel is the highest bit, so a mask clear in column 0 alone starts
                // its rows with 0x80. Padding bits past n stay zero, and without `clear` the whole
                // mask does.
                for (int bit = 0; bit < 8; ++bit)
                    if (clear && byte * 8 + bit < n && clear(byte * 8 + bit, y))
                        bits |= static_cast<std::uint8_t>(0x80 >> bit);
                b.push_back(bits);
            }
    return b;
}

// Builds the directory that ties a group to its RT_ICON images: a 6-byte header with type 1 and
// the count, then 14 bytes an entry. The image's byte length is left at 0, so a reader has to take
// the length from the RT_ICON resource itself.
std::vector<std::uint8_t> Group(const std::vector<std::pair<int, WORD>>& entries) // size, RT_ICON id
{
    std::vector<std::uint8_t> b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(entries.size()));
    for (auto [size, id] : entries) {
        b.push_back(static_cast<std::uint8_t>(size));
        b.push_back(static_cast<std::uint8_t>(size));
        Put16(b, 0);
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, 0);
        Put16(b, id);
    }
    return b;
}

// A copy of an image's pixels, top row first and premultiplied by alpha. At does no range check,
// so tests look at the width before they read a pixel.
struct Picture {
    int width { 0 }, height { 0 };
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Copies the pixels out, so the picture outlives the bitmap or icon it came from. An object
// without a surface gives a picture of width 0, which the width checks then report.
Picture Read(HGDIOBJ image)
{
    Picture p;
    if (auto s = gfx::SurfaceOfBitmap(image)) {
        p.width = s->Width();
        p.height = s->Height();
        p.pixels.assign(s->Pixels(), s->Pixels() + static_cast<std::size_t>(p.width) * p.height);
    }
    return p;
}

constexpr std::uint32_t Red = 0xFFFF0000, Blue = 0xFF0000FF;

// Fixture that writes a small resource pack into the temporary root and loads it, with good and
// deliberately broken entries side by side. The tests refer to the entries by the ids given in
// SetUp.
class WinIcons : public wintest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ResourcePackWriter w;
        // 128: red top-left, a half-clear white beside it, the rest clear.
        w.Add(RT_BITMAP, MAKEINTRESOURCEW(128), Dib(4, [](int x, int y) {
                  return x == 0 && y == 0 ? Red : x == 1 && y == 0 ? 0x80FFFFFF : 0;
              }));
        // 129: no alpha anywhere: opaque.
        w.Add(RT_BITMAP, MAKEINTRESOURCEW(129), Dib(2, [](int x, int) { return x ? 0x00FF00u : 0x0000FFu; }));
        // The header claims 24 bits, a depth the loader is expected to refuse.
        w.Add(RT_BITMAP, MAKEINTRESOURCEW(130), Dib(2, [](int, int) { return Red; }, false, {}, 24));
        auto bad = Dib(4, [](int, int) { return Red; });
        // One byte short: 40 header bytes and 4 × 4 × 4 of pixels make 104, and 103 are stored.
        bad.resize(bad.size() - 1);
        w.Add(RT_BITMAP, MAKEINTRESOURCEW(131), bad);
        // 132: 16 red, by the mask clear in its left column; 24 blue, by its alpha.
        w.Add(RT_GROUP_ICON, MAKEINTRESOURCEW(132), Group({ { 16, 1 }, { 24, 2 } }));
        // The colour has zero alpha throughout, so the mask alone decides what shows: column 0 is
        // clear, the rest opaque red.
        w.Add(RT_ICON, MAKEINTRESOURCEW(1),
              Dib(16, [](int, int) { return 0x00FF0000u; }, true, [](int x, int) { return x == 0; }));
        // No `clear` is given, so the mask marks nothing; the clear left column comes from the
        // zero alpha in the pixels.
        w.Add(RT_ICON, MAKEINTRESOURCEW(2), Dib(24, [](int x, int) { return x == 0 ? 0u : Blue; }, true));
        w.Add(RT_GROUP_ICON, MAKEINTRESOURCEW(133), Group({ { 16, 9 } })); // no RT_ICON 9
        // A header that announces five entries with none behind it, so a reader must check the
        // count against the data's length.
        w.Add(RT_GROUP_ICON, MAKEINTRESOURCEW(134), std::vector<std::uint8_t> { 0, 0, 1, 0, 5, 0 });
        ASSERT_TRUE(w.Write(m_root.tmp() / "icons.res"));
        m_pack = LoadResourcePack((m_root.tmp() / "icons.res").wstring().c_str());
        ASSERT_NE(m_pack, nullptr);
    }
    void TearDown() override
    {
        // The pack goes before the base class tears down its part, the reverse of SetUp.
        FreeResourcePack(static_cast<HMODULE>(m_pack));
        UiTest::TearDown();
    }
    HINSTANCE m_pack { nullptr };
};

TEST_F(WinIcons, BitmapsAreReadTopDownWithTheirAlphaOrOpaque)
{
    HGDIOBJ b = static_cast<HGDIOBJ>(LoadImageW(m_pack, MAKEINTRESOURCEW(128), IMAGE_BITMAP, 0, 0, 0));
    Picture p = Read(b);
    ASSERT_EQ(p.width, 4);
    EXPECT_EQ(p.At(0, 0), Red);
    // Each channel is scaled by the alpha: 0xFF × 0x80 / 0xFF = 0x80.
    EXPECT_EQ(p.At(1, 0), 0x80808080u); // premultiplied
    EXPECT_EQ(p.At(0, 3), 0u);
    DeleteObject(b);

    // Asking for 4 × 4 doubles the 2 × 2 image, so columns 0 and 1 are blue and 2 and 3 green. The
    // alpha reads FF although the stored pixels have 00.
    b = static_cast<HGDIOBJ>(LoadImageW(m_pack, MAKEINTRESOURCEW(129), IMAGE_BITMAP, 4, 4, 0));
    p = Read(b);
    ASSERT_EQ(p.width, 4);
    EXPECT_EQ(p.At(0, 3), 0xFF0000FFu);
    EXPECT_EQ(p.At(3, 0), 0xFF00FF00u);
    DeleteObject(b);

    struct Row {
        const char* what;
        HINSTANCE module;
        int id;
    } refused[] = { { "24 bits a pixel", m_pack, 130 }, { "cut short", m_pack, 131 }, { "missing", m_pack, 140 },
                    { "no module", nullptr, 128 } };
    for (const auto& r : refused)
        EXPECT_EQ(LoadImageW(r.module, MAKEINTRESOURCEW(r.id), IMAGE_BITMAP, 0, 0, 0), nullptr) << r.what;
}

TEST_F(WinIcons, AnIconGroupGivesTheImageNearestTheSize)
{
    const int system = GetSystemMetrics(SM_CXICON);
    // The centre colour tells which image was chosen, red for 16 and blue for 24, while the size
    // shows whether it was scaled. For 20 both lie 4 away.
    struct Row {
        int cx;
        UINT flags;
        int size;
        std::uint32_t centre;
    } rows[] = {
        { 16, 0, 16, Red },
        { 24, 0, 24, Blue },
        { 20, 0, 20, Blue }, // as near to both: the larger, scaled
        { 0, 0, 16, Red },   // the group's first image at its own size
        { 0, LR_DEFAULTSIZE, system, Blue },
    };
    for (const auto& r : rows) {
        HICON icon = static_cast<HICON>(LoadImageW(m_pack, MAKEINTRESOURCEW(132), IMAGE_ICON, r.cx, r.cx, r.flags));
        Picture p = Read(icon);
        EXPECT_EQ(p.width, r.size) << r.cx;
        EXPECT_EQ(p.height, r.size) << r.cx;
        // The size checks above don't stop the test, so this keeps At from indexing an empty
        // picture.
        if (p.width) {
            EXPECT_EQ(p.At(p.width / 2, p.height / 2), r.centre) << r.cx;
        }
        DestroyIcon(icon);
    }
    // LoadIconW takes no size and gives the system's. Its icon is shared, hence no DestroyIcon
    // here.
    Picture small = Read(LoadIconW(m_pack, MAKEINTRESOURCEW(132)));
    EXPECT_EQ(small.width, system);
    HICON masked = static_cast<HICON>(LoadImageW(m_pack, MAKEINTRESOURCEW(132), IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(Read(masked).At(0, 5), 0u);
    EXPECT_EQ(Read(masked).At(1, 5), Red);
    DestroyIcon(masked);
    // In turn: a group whose image is absent, one whose count exceeds its data, and an id the pack
    // does not hold.
    for (int id : { 133, 134, 135 })
        EXPECT_EQ(LoadImageW(m_pack, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0), nullptr) << id;
}

TEST_F(WinIcons, IconsFromBitmapsTakeAlphaElseTheMask)
{
    // Makes an n × n bitmap of a single colour, so the one pixel read back later stands for the
    // whole image.
    auto made = [](int n, std::uint32_t fill) {
        auto s = std::make_shared<gfx::Surface>(n, n);
        std::fill_n(s->Pixels(), n * n, fill);
        return gfx::CreateBitmapOnSurface(s);
    };
    HBITMAP opaque = made(4, 0xFF336699), clearAlpha = made(4, 0x00336699), half = made(4, 0x80404040);
    HBITMAP blackMask = made(4, 0xFF000000), whiteMask = made(4, 0xFFFFFFFF), bigMask = made(5, 0xFF000000);
    // A colour bitmap with zero alpha throughout counts as having none, and then the mask decides:
    // black keeps a pixel, white clears it. 0x80404040 is already premultiplied, so it comes back
    // unchanged.
    struct Row {
        const char* what;
        HBITMAP colour, mask;
        bool made;
        std::uint32_t pixel;
    } rows[] = {
        { "black mask: opaque", clearAlpha, blackMask, true, 0xFF336699 },
        { "white mask: clear", clearAlpha, whiteMask, true, 0 },
        { "no mask: opaque", clearAlpha, nullptr, true, 0xFF336699 },
        { "alpha wins over the mask", half, whiteMask, true, 0x80404040 },
        { "opaque colour", opaque, blackMask, true, 0xFF336699 },
        { "mask of another size", clearAlpha, bigMask, false, 0 },
        { "no colour", nullptr, blackMask, false, 0 },
    };
    for (const auto& r : rows) {
        ICONINFO info;
        info.hbmColor = r.colour;
        info.hbmMask = r.mask;
        HICON icon = CreateIconIndirect(&info);
        ASSERT_EQ(icon != nullptr, r.made) << r.what;
        if (icon) {
            EXPECT_EQ(Read(icon).At(2, 2), r.pixel) << r.what;
        }
        DestroyIcon(icon);
    }
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
    // The icons do not take over the bitmaps: several rows reuse the same ones after earlier icons
    // were destroyed, so they are deleted here at the end.
    for (HBITMAP b : { opaque, clearAlpha, half, blackMask, whiteMask, bigMask })
        DeleteObject(b);
}

TEST_F(WinIcons, SystemIconAndCursorsAreShared)
{
    HICON info = LoadIconW(nullptr, IDI_ASTERISK);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, IDI_INFORMATION), info);
    Picture p = Read(info);
    // Sample points are fractions of the icon's size, so they follow the system metric. With 32,
    // the stem is read at (16, 19) and the disc beside it at (6, 16).
    const int n = GetSystemMetrics(SM_CXICON);
    ASSERT_EQ(p.width, n);
    EXPECT_EQ(p.At(0, 0) >> 24, 0u);              // outside the disc
    EXPECT_EQ(p.At(n / 2, n * 6 / 10), 0xFFFFFFFFu); // the letter's stem
    // The mask keeps alpha and blue and ignores red and green.
    EXPECT_EQ(p.At(n / 5, n / 2) & 0xFF0000FF, 0xFF0000C6u); // blue beside it
    Picture small = Read(static_cast<HICON>(LoadImageW(nullptr, IDI_ASTERISK, IMAGE_ICON, 16, 16, LR_SHARED)));
    EXPECT_EQ(small.width, 16);
    // The message boxes' icons: each shape in its colour, its glyph at the centre.
    struct Row {
        const wchar_t* name;
        // With an icon of 32, { 3, 8 } reads the pixel (9, 25), a spot on the shape but off its
        // glyph.
        POINT shape; // in 1/10 of the icon
        std::uint32_t colour, centre;
    } rows[] = {
        { IDI_ERROR, { 5, 1 }, 0xFFC42B1Cu, 0xFFFFFFFFu },
        { IDI_WARNING, { 3, 8 }, 0xFFF4C20Du, 0xFF000000u },
        { IDI_QUESTION, { 2, 5 }, 0xFF1F63C6u, 0xFFFFFFFFu },
    };
    for (const Row& row : rows) {
        HICON icon = LoadIconW(nullptr, row.name);
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon, info);
        EXPECT_EQ(LoadIconW(nullptr, row.name), icon) << "shared";
        Picture q = Read(icon);
        EXPECT_EQ(q.At(n * row.shape.x / 10, n * row.shape.y / 10), row.colour) << row.colour;
        EXPECT_EQ(q.At(n / 2, n / 2), row.centre) << row.colour;
        EXPECT_EQ(q.At(0, 0) >> 24, 0u);
    }
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(32517)), nullptr);

    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT), arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
    // A system cursor's name is looked up in the given module, with no falling back to the
    // system's own.
    EXPECT_EQ(LoadCursorW(m_pack, IDC_WAIT), nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    // SetCursor returns the cursor it replaces, which checks the next call and lets the test put
    // the first one back at its end.
    HCURSOR before = SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(GetCursor(), wait);
    SetCursor(before);
}

// An icon static of a template draws the module's icon for its size, again after a resize;
// an icon set on it replaces that.
TEST_F(WinIcons, TemplateIconStaticDrawsTheIconForItsSize)
{
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 100;
    t.cy = 60;
    // The last value is the icon group's id, looked up in the module the dialog is created with.
    DialogItem icon { L"Static", L"", 7, WS_CHILD | WS_VISIBLE | SS_ICON, 0, 4, 4, 40, 40, 132 };
    t.items.push_back(icon);
    HWND dialog = CreateDialogFromTemplate(m_pack, t, nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    HWND control = GetDlgItem(dialog, 7);
    // Resizes the control, then has it paint into a bitmap of the same size through
    // WM_PRINTCLIENT, so nothing depends on what the screen shows. The bitmap is made from the
    // screen's DC because a fresh memory DC is monochrome, and it is deselected before the DC is
    // deleted.
    auto drawn = [&](int side) {
        MoveWindow(control, 0, 0, side, side, FALSE_);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP target = CreateCompatibleBitmap(screen, side, side);
        HGDIOBJ old = SelectObject(dc, target);
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        Picture p = Read(target);
        DeleteObject(target);
        return p;
    };
    struct Row {
        int side;
        // Going back to 16 shows that the image is chosen anew at a resize and not merely scaled
        // from the last one.
        std::uint32_t centre;
    } rows[] = { { 16, Red }, { 24, Blue }, { 16, Red } };
    for (const auto& r : rows) {
        Picture p = drawn(r.side);
        ASSERT_EQ(p.width, r.side);
        EXPECT_EQ(p.At(r.side / 2, r.side / 2), r.centre) << r.side;
        // STM_GETICON has to hand out the image chosen for the present size, not the one the
        // control began with.
        EXPECT_EQ(Read(reinterpret_cast<HGDIOBJ>(SendMessageW(control, STM_GETICON, 0, 0))).width, r.side);
    }
    // The template's own image is not handed out as a previous image.
    HICON system = LoadIconW(nullptr, IDI_ASTERISK);
    EXPECT_EQ(SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(system), 0), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)), system);
    // A system icon of 32 centred in 40 starts at 4, so (20, 24) is its pixel (16, 20), on the
    // letter's stem.
    Picture p = drawn(40);
    EXPECT_EQ(p.At(20, 24), 0xFFFFFFFFu); // the letter of the system icon, at its own size and centred
    DestroyWindow(dialog);
}

} // namespace
