// Printer DCs, DIBs of 1, 8 and 24 bits, AND/OR transfers and masked parallelogram blits.
#include "plat/GdiPrint.h"
#include "plat/GdiSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace plat;

// Runs GDI calls against a pretend printer whose page is small enough to check pixel by pixel
// through GetPixel. The fixture registers this driver, opens a DC through it and drops both after
// the test. Fixture and registration share one driver object, so a test can change its answers or
// read the codes it received while it is installed. Dib and Pixels build tiny pictures in several
// memory layouts for the depth test, and the last test needs no printer, only a memory DC.
struct Driver : gfx::PrinterDriver {
    bool refuse { false };
    std::vector<int> codes;
    bool OpenDc(const std::wstring& driver, const std::wstring&, const DEVMODEW*, Page& page) override
    {
        // The page is filled in even on refusal, so only the return value tells the caller whether
        // to go on.
        page = Page { 8, 6, 600, RC_BITBLT | RC_STRETCHDIB };
        return !refuse && driver == L"Qel";
    }
    int Escape(HDC, int code, int inSize, const char* in, int outSize, char* out) override
    {
        // Recorded before the size checks, so the list holds each escape that got this far,
        // whatever its buffers.
        codes.push_back(code);
        if (outSize >= 4 && inSize >= 1) {
            // The answer depends on the input byte, which proves both buffers are passed through:
            // 21 in gives 42 out.
            std::int32_t v = in[0] * 2;
            std::memcpy(out, &v, 4);
        }
        return 7;
    }
    int Capabilities(const std::wstring& device, const std::wstring&, WORD index, void*, const DEVMODEW*) override
    {
        return device == L"P" ? index : -1;
    }
};

struct PrinterFixture : ::testing::Test {
    std::shared_ptr<Driver> driver = std::make_shared<Driver>();
    HDC dc { nullptr };
    void SetUp() override
    {
        // The driver must be registered before CreateDCW, which asks it for the page.
        gfx::SetPrinterDriver(driver);
        dc = CreateDCW(L"Qel", L"P", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override
    {
        DeleteDC(dc);
        gfx::SetPrinterDriver(nullptr);
    }
    COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
};

TEST_F(PrinterFixture, PrinterDcReportsThePageAndRoutesEscapes)
{
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 8);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 6);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS), RC_BITBLT | RC_STRETCHDIB);
    // Replaces the capabilities the driver gave at opening, for this DC alone.
    ASSERT_TRUE(gfx::SetRasterCaps(dc, RC_BITBLT));
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS), RC_BITBLT);
    EXPECT_EQ(At(3, 3), RGB(255, 255, 255)); // white paper

    char in = 21;
    std::int32_t out = 0;
    EXPECT_EQ(ExtEscape(dc, 6005, 1, &in, 4, reinterpret_cast<char*>(&out)), 7);
    EXPECT_EQ(out, 42);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(ExtEscape(memory, 6005, 0, nullptr, 0, nullptr), 0); // not a printer
    EXPECT_EQ(ExtEscape(dc, 6005, 4, nullptr, 0, nullptr), 0);     // area missing
    DeleteDC(memory);
    // One entry only: neither the memory DC's escape nor the one with a null input area of size 4
    // may reach the driver.
    EXPECT_EQ(driver->codes, std::vector<int> { 6005 });
    EXPECT_EQ(DeviceCapabilitiesW(L"P", nullptr, 16, nullptr, nullptr), 16);
    EXPECT_EQ(DeviceCapabilitiesW(L"Q", nullptr, 16, nullptr, nullptr), -1);
}

TEST_F(PrinterFixture, CreateDcFailsWhenTheDriverRefusesOrIsMissing)
{
    EXPECT_EQ(CreateDCW(L"Other", L"P", nullptr, nullptr), nullptr);
    // The registered driver is this same object, so the flag takes effect without registering
    // again.
    driver->refuse = true;
    EXPECT_EQ(CreateDCW(L"Qel", L"P", nullptr, nullptr), nullptr);
    // TearDown clears the driver a second time, which has to be harmless.
    gfx::SetPrinterDriver(nullptr);
    EXPECT_EQ(CreateDCW(L"Qel", L"P", nullptr, nullptr), nullptr);
    EXPECT_EQ(DeviceCapabilitiesW(L"P", nullptr, 16, nullptr, nullptr), -1);
}

// A 2 x 2 DIB in each depth: top-left red, top-right green, bottom-left blue, bottom-right white.
struct Dib {
    BITMAPINFOHEADER header;
    // Must follow the header directly, because the struct is cast to BITMAPINFO. 256 entries are
    // enough for the largest table, that of 8 bits.
    DWORD colours[256];
};
// Fills info and returns the matching pixel bytes. Each row is padded to a multiple of 4 bytes, so
// two 24-bit pixels take 6 bytes plus 2 of padding.
std::vector<std::uint8_t> Pixels(int bits, bool bottomUp, Dib& info)
{
    info = Dib {};
    info.header.biWidth = 2;
    // A negative height marks a top-down DIB, whose first row in memory is the top one.
    info.header.biHeight = bottomUp ? 2 : -2;
    info.header.biBitCount = static_cast<WORD>(bits);
    // Rows in memory order: the top row first unless bottom-up.
    std::vector<std::uint8_t> top, bottom;
    if (bits == 1) {
        info.colours[0] = 0xFF0000; // red (blue, green, red, reserved in memory)
        info.colours[1] = 0xFFFFFF;
        // Only two colours: top row red, white; bottom row white, red.
        top = { 0x40, 0, 0, 0 };
        bottom = { 0x80, 0, 0, 0 };
    } else if (bits == 8) {
        // Indices 0 to 2 stay black, so a reader that misses the table by a few entries shows
        // wrong colours.
        info.colours[3] = 0xFF0000;
        info.colours[4] = 0x00FF00;
        info.colours[5] = 0x0000FF;
        info.colours[6] = 0xFFFFFF;
        top = { 3, 4, 0, 0 };
        bottom = { 5, 6, 0, 0 };
    } else {
        // Pixels are stored blue, green, red: 0, 0, 255 is red and 0, 255, 0 is green.
        top = { 0, 0, 255, 0, 255, 0, 0, 0 };
        bottom = { 255, 0, 0, 255, 255, 255, 0, 0 };
    }
    std::vector<std::uint8_t> bytes = bottomUp ? bottom : top;
    const auto& second = bottomUp ? top : bottom;
    bytes.insert(bytes.end(), second.begin(), second.end());
    return bytes;
}

TEST_F(PrinterFixture, StretchDibitsReadsEveryDepthAndScalesByNearestPixel)
{
    struct Row {
        int bits;
        bool bottomUp;
        COLORREF tl, tr, bl, br;
    };
    const Row rows[] = {
        { 1, true, RGB(255, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 0, 0) },
        { 8, false, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255) },
        { 8, true, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255) },
        { 24, true, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255) },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bits * 10 + r.bottomUp);
        Dib info;
        auto bits = Pixels(r.bits, r.bottomUp, info);
        const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
        // The result counts source scan lines, hence 2 although 4 rows are drawn.
        ASSERT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY), 2);
        // Doubling the size turns each source pixel into a 2 x 2 block: columns 0 and 1 come from
        // source column 0, columns 2 and 3 from column 1.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(x, y), y < 2 ? (x < 2 ? r.tl : r.tr) : (x < 2 ? r.bl : r.br)) << x << "," << y;
        // Drawn unscaled at column 5, clear of the stretched copy in columns 0 to 3.
        ASSERT_EQ(SetDIBitsToDevice(dc, 5, 0, 2, 2, 0, 0, 0, 2, bits.data(), bmi, DIB_RGB_COLORS), 2);
        EXPECT_EQ(At(5, 0), r.tl);
        EXPECT_EQ(At(6, 1), r.br);
    }
}

TEST_F(PrinterFixture, AndAndOrTransfersFromDibSections)
{
    // Page: grey. A 1-bit section: colour 0 black, 1 white; pixels: black, white.
    HBRUSH grey = CreateSolidBrush(RGB(100, 100, 100));
    RECT all { 0, 0, 8, 6 };
    // Grey is neither all zeros nor all ones, so a kept page pixel can be told from one forced to
    // black or white.
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    Dib info {};
    info.header.biWidth = 2;
    info.header.biHeight = 1;
    info.header.biBitCount = 1;
    info.colours[0] = 0x000000;
    info.colours[1] = 0xFFFFFF;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP section = CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                       nullptr, 0);
    ASSERT_NE(section, nullptr);
    // The leftmost pixel is the highest bit, so 0x40 is 0 then 1.
    static_cast<std::uint8_t*>(bits)[0] = 0x40; // black, white
    HGDIOBJ old = SelectObject(memory, section);
    // AND with white leaves the page as it was, and with black clears it.
    ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 1, memory, 0, 0, SRCAND));
    EXPECT_EQ(At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(At(1, 0), RGB(100, 100, 100));
    // Row 1 is still grey here. OR works the other way round: black keeps the page, white sets it.
    ASSERT_TRUE(BitBlt(dc, 0, 1, 2, 1, memory, 0, 0, SRCPAINT));
    EXPECT_EQ(At(0, 1), RGB(100, 100, 100));
    EXPECT_EQ(At(1, 1), RGB(255, 255, 255));
    ASSERT_TRUE(StretchBlt(dc, 0, 2, 4, 2, memory, 0, 0, 2, 1, SRCAND));
    EXPECT_EQ(At(1, 3), RGB(0, 0, 0));
    EXPECT_EQ(At(2, 3), RGB(100, 100, 100));

    // The mask: copy where it holds 1, keep the page where it holds 0.
    Dib colourInfo {};
    colourInfo.header.biWidth = 2;
    colourInfo.header.biHeight = 1;
    colourInfo.header.biBitCount = 24;
    void* colourBits = nullptr;
    HDC source = CreateCompatibleDC(dc);
    HBITMAP colour = CreateDIBSection(source, reinterpret_cast<const BITMAPINFO*>(&colourInfo), DIB_RGB_COLORS,
                                      &colourBits, nullptr, 0);
    std::memcpy(colourBits, "\x00\x00\xFF\x00\xFF\x00", 6); // red, green
    HGDIOBJ oldColour = SelectObject(source, colour);
    // Upper left, upper right and lower left corners of a 4 x 2 box. Source and mask are both 2 x
    // 1, so pixel 0 covers columns 4 and 5, and pixel 1 covers 6 and 7.
    const POINT upright[3] = { { 4, 0 }, { 8, 0 }, { 4, 2 } };
    ASSERT_TRUE(PlgBlt(dc, upright, source, 0, 0, 2, 1, section, 0, 0));
    EXPECT_EQ(At(4, 0), RGB(100, 100, 100)); // mask 0
    EXPECT_EQ(At(5, 1), RGB(100, 100, 100));
    EXPECT_EQ(At(6, 0), RGB(0, 255, 0));     // mask 1
    EXPECT_EQ(At(7, 1), RGB(0, 255, 0));
    // The upper right corner lies two rows below the upper left one, so the box is no longer
    // upright and the call is refused.
    const POINT turned[3] = { { 4, 0 }, { 6, 2 }, { 4, 2 } };
    EXPECT_FALSE(PlgBlt(dc, turned, source, 0, 0, 2, 1, section, 0, 0));
    EXPECT_FALSE(PlgBlt(dc, upright, source, 0, 0, 2, 1, colour, 0, 0)); // masks are 1-bit

    // Bitmaps are deselected before deletion, since a selected object is not deleted.
    SelectObject(source, oldColour);
    DeleteObject(colour);
    DeleteDC(source);
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
}

TEST(GfxDib, MalformedHeadersAreRefused)
{
    Dib info {};
    info.header.biWidth = 2;
    info.header.biHeight = 2;
    // Depth and used colours: 4 and 16 bits are not supported, and 257 and 3 exceed the 256 and 2
    // colours that 8 and 1 bits can index.
    const std::pair<WORD, DWORD> rows[] = { { 4, 0 }, { 16, 0 }, { 8, 257 }, { 1, 3 } };
    HDC memory = CreateCompatibleDC(nullptr);
    std::uint8_t bits[64] {};
    for (const auto& [depth, used] : rows) {
        info.header.biBitCount = depth;
        info.header.biClrUsed = used;
        const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
        void* out = nullptr;
        EXPECT_EQ(CreateDIBSection(memory, bmi, DIB_RGB_COLORS, &out, nullptr, 0), nullptr) << depth;
        EXPECT_EQ(StretchDIBits(memory, 0, 0, 1, 1, 0, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 0) << depth;
    }
    DeleteDC(memory);
}

} // namespace
