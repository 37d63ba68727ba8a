// Writes the toolkit's skin pack: generated placeholder PNGs under their resource ids, so
// that every image block the toolkit asks for resolves. Usage: qelan_make_skin_pack OUT.res
#include "tools/IconImages.h"
#include "plat/GdiPlus.h"
#include "plat/CommandLine.h"
#include "plat/Controls.h"
#include "plat/GdiSurface.h"
#include "plat/Icons.h"
#include "plat/Resources.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Gp = plat::Gdiplus;

namespace {

enum class Art {
    Fallback,
    Box,
    Radio,
    Icon,
    Close,
    Help,
    Marker,
    Logo,
    Banner,
    Picture,
    Reset,
    ResetPressed,
    Disk,
    Info,
    ArrowRight,
    ArrowDown,
    Save,
    Warning
};

struct Block {
    int base;
    int variants; // offsets 0 .. variants-1
    int size;
    Art art;
    int height { 0 }; // 0: square
};

// 178: check box, 200: radio button, 3005: the last fall-back, 3100: window icon; the main
// window's logo (100), close button (106) and caption picture (112); the message dialogs' window
// icon (3021), message icon (3022: the system's warning icon) and close button (124); the
// user-name prompt's reset button (3052, pressed 3053); the template button's save icon (3039);
// the information icon (3040); the expand/collapse button's arrows, right while collapsed (3024)
// and down while expanded (3030), grey at offset 0 and blue at 1; the preset card's save icon
// (148); the positioning window's frame behind its alignment buttons (8180), drawn as the
// fall-back.
constexpr Block kBlocks[] = {
    { 3005, 1, 16, Art::Fallback },
    { 8180, 1, 16, Art::Fallback },
    { 178, 6, 13, Art::Box },
    { 200, 6, 13, Art::Radio },
    { 3100, 1, 32, Art::Icon },
    { 166, 4, 16, Art::Close },
    { 172, 4, 16, Art::Help },
    { 130, 1, 10, Art::Marker },
    { 136, 1, 10, Art::Marker },
    { 142, 1, 10, Art::Marker },
    { 3046, 1, 16, Art::Icon },
    { 100, 1, 55, Art::Logo, 35 },
    { 106, 4, 17, Art::Close },
    { 112, 1, 480, Art::Banner, 35 },
    { 3021, 1, 16, Art::Icon },
    { 3022, 1, 24, Art::Warning }, // drawn 24 x 24 by the alert area
    { 124, 4, 16, Art::Close },
    { 3052, 1, 20, Art::Reset },
    { 3053, 1, 20, Art::ResetPressed },
    { 3039, 1, 48, Art::Disk },
    { 3040, 1, 16, Art::Info },
    { 3024, 2, 13, Art::ArrowRight },
    { 3030, 2, 13, Art::ArrowDown },
    { 148, 1, 18, Art::Save },
};

// Offsets of the two-state blocks: 0 clear, 1 clear pressed, 2 clear disabled, 3 marked,
// 4 marked pressed, 5 marked disabled.
void Paint(Gp::Graphics& g, Art art, int offset, int size, int height)
{
    bool marked = offset < 3;
    bool pressed = offset == 1 || offset == 4;
    bool disabled = offset == 2 || offset == 5;
    Gp::Color frame(disabled ? 0xFFB8B8B8u : 0xFF003B5Fu);
    Gp::Color fill(pressed ? 0xFFC6E6FFu : 0xFFFFFFFFu);
    Gp::SolidBrush fillBrush(fill), markBrush(frame);
    Gp::Pen pen(frame, 1);
    auto s = static_cast<Gp::REAL>(size);
    switch (art) {
    case Art::Fallback:
        g.Clear(Gp::Color(0xFFD0D0D0u));
        g.DrawRectangle(&pen, 0, 0, size - 1, size - 1);
        g.DrawLine(&pen, 0, 0, size - 1, size - 1);
        g.DrawLine(&pen, size - 1, 0, 0, size - 1);
        break;
    case Art::Box:
        g.Clear(Gp::Color(0x00000000u));
        g.FillRectangle(&fillBrush, 0, 0, size, size);
        g.DrawRectangle(&pen, 0, 0, size - 1, size - 1);
        if (marked)
            g.FillRectangle(&markBrush, 3, 3, size - 6, size - 6);
        break;
    case Art::Radio:
        g.Clear(Gp::Color(0x00000000u));
        g.FillEllipse(&fillBrush, Gp::RectF(0, 0, s - 1, s - 1));
        g.DrawEllipse(&pen, Gp::RectF(0, 0, s - 1, s - 1));
        if (marked)
            g.FillEllipse(&markBrush, Gp::RectF(3.5f, 3.5f, s - 8, s - 8));
        break;
    case Art::Icon:
        g.Clear(Gp::Color(0xFF3B6A8Au));
        g.FillRectangle(&fillBrush, size / 4, size / 4, size / 2, size / 2);
        break;
    case Art::Close:
    case Art::Help: {
        // Caption buttons: offsets 0 normal, 1 hover, 2 pressed, 3 disabled.
        static const Gp::ARGB backs[] = { 0xFF6E8BA0u, 0xFF8FB0C8u, 0xFF3B5A70u, 0xFFB0B0B0u };
        g.Clear(Gp::Color(backs[offset & 3]));
        Gp::Pen white(Gp::Color(0xFFFFFFFFu), 2);
        if (art == Art::Close) {
            g.DrawLine(&white, 4, 4, size - 5, size - 5);
            g.DrawLine(&white, size - 5, 4, 4, size - 5);
        } else {
            g.DrawRectangle(&white, 6, 3, 3, 6);
            g.DrawRectangle(&white, 6, 11, 3, 2);
        }
        break;
    }
    case Art::Marker:
        g.Clear(Gp::Color(0x00000000u));
        g.FillEllipse(&markBrush, Gp::RectF(1, 2, s - 3, s - 4));
        break;
    case Art::Logo: {
        g.Clear(Gp::Color(0xFF003B5Fu));
        Gp::SolidBrush white(Gp::Color(0xFFFFFFFFu));
        g.FillRectangle(&white, 8, height / 2 - 3, size - 16, 6);
        g.FillRectangle(&white, size / 2 - 3, 8, 6, height - 16);
        break;
    }
    case Art::Banner: {
        // Bands from light at the left to the caption's blue at the right.
        for (int x = 0; x < size; x += 40) {
            auto t = static_cast<std::uint32_t>(0x20 + (x * 0x60) / size);
            Gp::SolidBrush band(Gp::Color(0xFF000000u | ((0x60u - t / 2) << 16) | ((0x90u - t / 2) << 8) | 0xB0u));
            g.FillRectangle(&band, x, 0, 40, height);
        }
        break;
    }
    case Art::Reset:
    case Art::ResetPressed: {
        // A left arrow: back to the default name.
        g.Clear(Gp::Color(art == Art::ResetPressed ? 0xFFC4C462u : 0xFFECECE3u));
        g.DrawRectangle(&pen, 0, 0, size - 1, size - 1);
        const Gp::PointF arrow[] = { { 4, 10 }, { 10, 4 }, { 10, 8 }, { 16, 8 }, { 16, 12 }, { 10, 12 }, { 10, 16 } };
        g.FillPolygon(&markBrush, arrow, 7);
        break;
    }
    case Art::Disk: {
        // A diskette: the body with a cut corner, the metal shutter at the top, the label below.
        g.Clear(Gp::Color(0x00000000u));
        const Gp::PointF body[] = { { 4, 4 }, { 38, 4 }, { 44, 10 }, { 44, 44 }, { 4, 44 } };
        Gp::SolidBrush bodyBrush(Gp::Color(0xFF1F4E79u)), shutter(Gp::Color(0xFFC8D0D8u));
        Gp::SolidBrush label(Gp::Color(0xFFFFFFFFu)), slot(Gp::Color(0xFF1F4E79u));
        g.FillPolygon(&bodyBrush, body, 5);
        g.FillRectangle(&shutter, 13, 4, 20, 14);
        g.FillRectangle(&slot, 26, 7, 4, 8);
        g.FillRectangle(&label, 10, 25, 28, 16);
        break;
    }
    case Art::Info: {
        // A blue disc with a white "i".
        g.Clear(Gp::Color(0x00000000u));
        Gp::SolidBrush disc(Gp::Color(0xFF1F6FB0u)), white(Gp::Color(0xFFFFFFFFu));
        g.FillEllipse(&disc, Gp::RectF(0, 0, s - 1, s - 1));
        g.FillRectangle(&white, size / 2 - 1, 3, 2, 2);
        g.FillRectangle(&white, size / 2 - 1, 6, 2, size - 9);
        break;
    }
    case Art::ArrowRight:
    case Art::ArrowDown: {
        g.Clear(Gp::Color(0x00000000u));
        Gp::SolidBrush arrow(Gp::Color(offset == 0 ? 0xFF8A8A8Au : 0xFF1F6FB0u));
        const Gp::REAL a = 3, b = s - 3, m = s / 2;
        const Gp::PointF right[] = { { a + 1, a }, { b, m }, { a + 1, b } }, down[] = { { a, a + 1 }, { b, a + 1 }, { m, b } };
        g.FillPolygon(&arrow, art == Art::ArrowRight ? right : down, 3);
        break;
    }
    case Art::Save: {
        // A small diskette: the body, the shutter at the top, the label below.
        g.Clear(Gp::Color(0x00000000u));
        Gp::SolidBrush bodyBrush(Gp::Color(0xFF1F4E79u)), shutter(Gp::Color(0xFFC8D0D8u)), label(Gp::Color(0xFFFFFFFFu));
        g.FillRectangle(&bodyBrush, 1, 1, size - 2, size - 2);
        g.FillRectangle(&shutter, size / 4, 1, size / 2, size / 3);
        g.FillRectangle(&label, 3, size / 2, size - 6, size / 2 - 3);
        break;
    }
    case Art::Warning:
        break; // the system's icon, copied in by Png
    case Art::Picture: {
        g.Clear(Gp::Color(0xFFE8EEF2u));
        g.DrawRectangle(&pen, 0, 0, size - 1, height - 1);
        g.FillEllipse(&markBrush, Gp::RectF(4, 4, static_cast<Gp::REAL>(height - 8), static_cast<Gp::REAL>(height - 8)));
        break;
    }
    }
}

// One control of a dialog template.
struct TemplateItem {
    const wchar_t* className;
    const wchar_t* text;
    int id;
    std::uint32_t style, exStyle;
    short x, y, cx, cy;
};

// A DLGTEMPLATE in the system font set ("MS Shell Dlg", 8 points) with its controls.
std::vector<std::uint8_t> DialogTemplate(
    std::uint32_t style, std::uint32_t exStyle, short cx, short cy, const std::vector<TemplateItem>& items = {})
{
    std::vector<std::uint8_t> out;
    auto word = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto dword = [&word](std::uint32_t v) {
        word(static_cast<std::uint16_t>(v & 0xFFFF));
        word(static_cast<std::uint16_t>(v >> 16));
    };
    auto text = [&word](const wchar_t* t) {
        for (; *t; ++t)
            word(static_cast<std::uint16_t>(*t));
        word(0);
    };
    dword(style | plat::DS_SETFONT | plat::DS_FIXEDSYS);
    dword(exStyle);
    word(static_cast<std::uint16_t>(items.size()));
    word(0);
    word(0);
    word(static_cast<std::uint16_t>(cx));
    word(static_cast<std::uint16_t>(cy));
    word(0); // menu
    word(0); // class
    word(0); // title
    word(8);
    text(L"MS Shell Dlg");
    for (const TemplateItem& item : items) {
        while (out.size() % 4)
            out.push_back(0);
        dword(item.style | plat::WS_CHILD | plat::WS_VISIBLE);
        dword(item.exStyle);
        for (short v : { item.x, item.y, item.cx, item.cy })
            word(static_cast<std::uint16_t>(v));
        word(static_cast<std::uint16_t>(item.id));
        text(item.className);
        text(item.text);
        word(0); // no creation data
    }
    return out;
}

std::vector<std::uint8_t> Png(Art art, int offset, int size, int height, const std::filesystem::path& scratch,
                              const Gp::CLSID& png)
{
    if (height == 0)
        height = size;
    Gp::Bitmap bitmap(size, height, Gp::PixelFormat32bppARGB);
    {
        Gp::Graphics g(static_cast<Gp::Image*>(&bitmap));
        Paint(g, art, offset, size, height);
    }
    if (art == Art::Warning) {
        // The system's warning icon (premultiplied) as it is drawn in message boxes.
        auto icon = plat::gfx::SurfaceOfBitmap(static_cast<plat::HBITMAP>(
            plat::LoadImageW(nullptr, plat::IDI_WARNING, plat::IMAGE_ICON, size, height, 0)));
        if (!icon || icon->Width() != size || icon->Height() != height)
            return {};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint32_t p = icon->Pixel(x, y), a = p >> 24;
                auto straight = [&](int shift) { return a ? (((p >> shift) & 0xFF) * 255 + a / 2) / a : 0u; };
                bitmap.SetPixel(x, y,
                    Gp::Color(
                        static_cast<Gp::ARGB>((a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0))));
            }
    }
    if (bitmap.Save(scratch.wstring().c_str(), &png) != Gp::Ok)
        return {};
    std::ifstream in(scratch, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int Make(const std::filesystem::path& out)
{
    std::error_code noFolder;
    if (!std::filesystem::is_directory(out.parent_path().empty() ? "." : out.parent_path(), noFolder)) {
        std::fprintf(stderr, "qelan_make_skin_pack: cannot write %s: the folder does not exist\n", out.c_str());
        return 1;
    }
    std::uintptr_t token = 0;
    Gp::GdiplusStartupInput input;
    Gp::GdiplusStartup(&token, &input, nullptr);
    plat::UINT count = 0, bytes = 0;
    Gp::GetImageEncodersSize(&count, &bytes);
    std::vector<Gp::ImageCodecInfo> encoders(count);
    if (count == 0 || Gp::GetImageEncoders(count, bytes, encoders.data()) != Gp::Ok) {
        std::fprintf(stderr, "no PNG encoder\n");
        return 1;
    }
    std::filesystem::path scratch = out;
    scratch += ".tmp.png";
    plat::ResourcePackWriter writer;
    for (const Block& block : kBlocks)
        for (int offset = 0; offset < block.variants; ++offset) {
            auto data = Png(block.art, offset, block.size, block.height, scratch, encoders[0].Clsid);
            if (data.empty()) {
                std::fprintf(stderr, "cannot encode block %d\n", block.base + offset);
                return 1;
            }
            writer.Add(L"PNG", plat::MAKEINTRESOURCEW(block.base + offset), std::move(data));
        }
    // The images of the settings' icons, made by the UI library's generator.
    std::string error;
    if (!ui_icons::AddIconImages(writer, scratch, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::filesystem::remove(scratch);
    constexpr std::uint32_t kCaptioned = plat::WS_POPUP | plat::WS_CAPTION | plat::DS_MODALFRAME;
    constexpr std::uint32_t kThinBorder = plat::WS_POPUP | plat::WS_BORDER;
    // The main window: an application window with a system menu.
    writer.Add(plat::RT_DIALOG, plat::MAKEINTRESOURCEW(3000),
        DialogTemplate(kCaptioned | plat::WS_SYSMENU, plat::WS_EX_APPWINDOW, 320, 201));
    // The pop-up settings list: one list box (item 3000) its list component takes over.
    writer.Add(plat::RT_DIALOG, plat::MAKEINTRESOURCEW(3006),
        DialogTemplate(kThinBorder, 0, 100, 85,
            { { L"ListBox", L"", 3000,
                plat::WS_VSCROLL | plat::WS_TABSTOP | plat::LBS_NOTIFY | plat::LBS_OWNERDRAWVARIABLE
                    | plat::LBS_HASSTRINGS | plat::LBS_WANTKEYBOARDINPUT,
                0, 0, 0, 100, 85 } }));
    // The about and settings dialogs.
    writer.Add(plat::RT_DIALOG, plat::MAKEINTRESOURCEW(3009), DialogTemplate(kCaptioned, 0, 316, 184));
    // The tooltip and the information window.
    writer.Add(plat::RT_DIALOG, plat::MAKEINTRESOURCEW(3010), DialogTemplate(kThinBorder, 0, 76, 16));
    // The user-name dialog.
    writer.Add(plat::RT_DIALOG, plat::MAKEINTRESOURCEW(3047),
        DialogTemplate(plat::WS_POPUP | plat::WS_VISIBLE, plat::WS_EX_APPWINDOW, 260, 59,
            { { L"Static", L"Fully name", 3050, 0, 0, 22, 13, 80, 16 },
                { L"Edit", L"", 3048, plat::ES_AUTOHSCROLL | plat::WS_TABSTOP, 0, 105, 12, 115, 12 },
                { L"Button", L"", 3049, plat::BS_OWNERDRAW | plat::WS_TABSTOP, plat::WS_EX_TRANSPARENT, 229, 12, 23,
                    14 },
                { L"Button", L"OK", plat::IDOK, plat::WS_TABSTOP, 0, 152, 38, 50, 14 },
                { L"Button", L"Cancel", plat::IDCANCEL, plat::WS_TABSTOP, 0, 206, 39, 50, 14 } }));
    Gp::GdiplusShutdown(token);
    if (!writer.Write(out)) {
        std::fprintf(stderr, "qelan_make_skin_pack: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return plat::RunProgram(argc, argv, "qelan_make_skin_pack", "qelan_make_skin_pack OUT.res", "",
        [](const plat::Args& args) { return Make(plat::OutputFileArg(args)); });
}
