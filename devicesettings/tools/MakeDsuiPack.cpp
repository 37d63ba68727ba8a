// Writes the device-settings library's resource pack: the host-name dialog
// (1001) and the "Editable Settings" dialog (1019) as binary dialog templates
// in dialog units, the list box's button bitmaps 128 to 131 and the info icon
// 132 (16 and 24 pixels, the system's information icon). Usage:
// qel_dsui_make_pack OUT.res
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat/CommandLine.h"
#include "plat/Controls.h"
#include "plat/GdiSurface.h"
#include "plat/Icons.h"
#include "plat/Resources.h"
#include "plat/WinUser.h"

namespace {

using plat::DWORD;
using plat::WORD;

constexpr DWORD SsIcon = 0x3;
constexpr DWORD WsExContextHelp = 0x400;
constexpr WORD ButtonAtom = 0x80, EditAtom = 0x81, StaticAtom = 0x82, ComboAtom = 0x85;

struct Control {
    WORD atom; // 0: the class is `className`
    const wchar_t* className; // for atom 0
    const wchar_t* text; // null with iconId: the icon's ordinal
    int id;
    DWORD style;
    short x, y, cx, cy;
    int iconId { 0 };
};

struct Dialog {
    bool extended;
    DWORD style;
    DWORD exStyle;
    short cx, cy;
    const wchar_t* title;
    std::vector<Control> controls;
};

class Bytes {
public:
    void Word(WORD v) { m_data.insert(m_data.end(), { std::uint8_t(v), std::uint8_t(v >> 8) }); }
    void Dword(DWORD v)
    {
        Word(WORD(v));
        Word(WORD(v >> 16));
    }
    void Text(const wchar_t* text)
    {
        for (const wchar_t* c = text; *c; ++c)
            Word(WORD(*c)); // the templates' texts are all within the first plane
        Word(0);
    }
    void Ordinal(WORD v)
    {
        Word(0xFFFF);
        Word(v);
    }
    void AlignDword()
    {
        while (m_data.size() % 4)
            m_data.push_back(0);
    }
    std::vector<std::uint8_t> Take() { return std::move(m_data); }

private:
    std::vector<std::uint8_t> m_data;
};

std::vector<std::uint8_t> Template(const Dialog& d)
{
    Bytes b;
    const DWORD style = d.style | plat::DS_SETFONT;
    if (d.extended) {
        b.Word(1);
        b.Word(0xFFFF);
        b.Dword(0); // help id
        b.Dword(d.exStyle);
        b.Dword(style);
    } else {
        b.Dword(style);
        b.Dword(d.exStyle);
    }
    b.Word(WORD(d.controls.size()));
    for (short v : { short(0), short(0), d.cx, d.cy })
        b.Word(WORD(v));
    b.Word(0); // no menu
    b.Word(0); // the dialog class
    b.Text(d.title);
    b.Word(8);
    if (d.extended) {
        b.Word(400);
        b.Word(0x0100); // not italic, charset 1
    }
    b.Text(L"MS Shell Dlg");
    for (const Control& c : d.controls) {
        b.AlignDword();
        if (d.extended) {
            b.Dword(0);
            b.Dword(0);
            b.Dword(c.style);
        } else {
            b.Dword(c.style);
            b.Dword(0);
        }
        for (short v : { c.x, c.y, c.cx, c.cy })
            b.Word(WORD(v));
        if (d.extended)
            b.Dword(DWORD(c.id));
        else
            b.Word(WORD(c.id));
        if (c.atom)
            b.Ordinal(c.atom);
        else
            b.Text(c.className);
        if (c.iconId)
            b.Ordinal(WORD(c.iconId));
        else
            b.Text(c.text ? c.text : L"");
        b.Word(0); // no creation data
    }
    return b.Take();
}

constexpr DWORD Visible = plat::WS_VISIBLE;
constexpr DWORD Child = plat::WS_CHILD;
constexpr DWORD Tab = plat::WS_TABSTOP;
constexpr DWORD DialogStyle = plat::WS_POPUP | plat::WS_CAPTION | plat::WS_SYSMENU | plat::DS_MODALFRAME;

Dialog HostNameDialog()
{
    return { false, DialogStyle, 0, 206, 118, L"Dialog",
        {
            { EditAtom, nullptr, L"", 1000, Child | Visible | Tab | plat::WS_BORDER | plat::ES_AUTOHSCROLL, 7, 71, 192,
                14 },
            { ButtonAtom, nullptr, L"Cancel", 2, Child | Visible | Tab | plat::BS_PUSHBUTTON, 149, 97, 50, 14 },
            { ButtonAtom, nullptr, L"OK", 1, Child | Visible | Tab | plat::BS_DEFPUSHBUTTON, 95, 97, 50, 14 },
            { StaticAtom, nullptr, nullptr, 1002, Child | Visible | SsIcon, 7, 7, 20, 20 },
            { StaticAtom, nullptr, L"Enter the hostname or IP address of the printer.", 1003,
                Child | Visible | plat::SS_LEFT, 35, 7, 164, 21 },
            { StaticAtom, nullptr,
                L"To disable the retrieval of information from the printer, "
                L"leave the field empty.",
                1004, Child | Visible | plat::SS_LEFT, 35, 28, 159, 29 },
            { StaticAtom, nullptr, L"Printer hostname", 1005, Child | Visible | plat::SS_LEFT, 7, 58, 186, 8 },
        } };
}

// The nine feeder rows: y, name, type, size, orientation ids and the
// dropped-down heights.
struct Row {
    short y;
    int name, type, size, orientation;
    short typeHeight, sizeHeight, orientationHeight;
};
constexpr Row Rows[] = {
    { 64, 1031, 1029, 1030, 1064, 93, 93, 92 },
    { 79, 1034, 1032, 1033, 1065, 108, 108, 106 },
    { 94, 1037, 1035, 1036, 1066, 123, 123, 107 },
    { 109, 1040, 1038, 1039, 1067, 138, 138, 81 },
    { 124, 1043, 1041, 1042, 1068, 153, 153, 57 },
    { 139, 1046, 1044, 1045, 1069, 168, 168, 57 },
    { 154, 1047, 1048, 1049, 1072, 183, 81, 81 },
    { 169, 1050, 1060, 1061, 1073, 198, 57, 57 },
    { 184, 1062, 1070, 1071, 1074, 213, 57, 57 },
};

Dialog EditableSettingsDialog()
{
    constexpr DWORD Combo = Child | Tab | plat::WS_VSCROLL | plat::CBS_DROPDOWNLIST;
    constexpr DWORD Check = Child | Tab | plat::BS_AUTOCHECKBOX;
    constexpr DWORD Header = Child | plat::SS_CENTER | plat::SS_CENTERIMAGE;
    auto name = [](const Row& r) {
        return Control { StaticAtom, nullptr, L"", r.name, Header | plat::WS_DISABLED, 23, r.y, 40, 12 };
    };
    auto type = [&](const Row& r) {
        return Control { ComboAtom, nullptr, L"", r.type, Combo, 68, r.y, 134, r.typeHeight };
    };
    auto size = [&](const Row& r) {
        return Control { ComboAtom, nullptr, L"", r.size, Combo, 205, r.y, 74, r.sizeHeight };
    };
    auto orientation = [&](const Row& r) {
        return Control { ComboAtom, nullptr, L"", r.orientation, Combo, 282, r.y, 52, r.orientationHeight };
    };

    Dialog d { true, DialogStyle | plat::DS_FIXEDSYS, WsExContextHelp, 535, 257, L"Editable Settings", {} };
    auto& c = d.controls;
    c.push_back({ StaticAtom, nullptr,
        L"Define a source, a type and a size to enable a roll for use "
        L"Define a source, a type and a size to enable a "
        L"roll for use Define a source, a type and a size to enable a "
        L"roll for use",
        1020, Child | Visible | plat::SS_LEFT, 46, 13, 289, 26 });
    c.push_back({ StaticAtom, nullptr, L"Header 1", 1026, Header | Visible, 23, 44, 40, 10 });
    c.push_back({ StaticAtom, nullptr, L"Header 2", 1027, Header | Visible, 68, 44, 134, 10 });
    c.push_back({ StaticAtom, nullptr, L"Header 3", 1028, Header | Visible, 210, 44, 69, 10 });
    for (int r = 0; r < 6; ++r) {
        c.push_back(name(Rows[r]));
        c.push_back(type(Rows[r]));
        c.push_back(size(Rows[r]));
    }
    c.push_back(
        { ButtonAtom, nullptr, L"BTN_OK", 1, Child | Visible | Tab | plat::BS_DEFPUSHBUTTON, 395, 238, 64, 14 });
    c.push_back(
        { ButtonAtom, nullptr, L"BTN_CANCEL", 2, Child | Visible | Tab | plat::BS_PUSHBUTTON, 464, 238, 64, 14 });
    c.push_back({ ButtonAtom, nullptr, L"Media", 1051, Child | Visible | plat::BS_GROUPBOX, 7, 3, 332, 233 });
    c.push_back({ StaticAtom, nullptr, nullptr, 1053, Child | Visible | SsIcon, 21, 15, 20, 20, 132 });
    c.push_back({ ButtonAtom, nullptr, L"Finisher", 1052, Child | plat::BS_GROUPBOX, 344, 3, 184, 131 });
    c.push_back({ ButtonAtom, nullptr, L"Finisher 1", 1054, Check, 350, 36, 110, 10 });
    c.push_back({ ButtonAtom, nullptr, L"Finisher 2", 1055, Check, 350, 50, 110, 10 });
    c.push_back({ 0, L"MfcVSListBox", L"", 1056, Child | Tab, 344, 180, 184, 55 });
    c.push_back({ ButtonAtom, nullptr, L"Fold programs", 1057, Child | plat::BS_GROUPBOX, 343, 134, 186, 103 });
    c.push_back(
        { StaticAtom, nullptr, L"Finisher information\nsecond line", 1021, Child | plat::SS_LEFT, 363, 14, 158, 19 });
    c.push_back({ StaticAtom, nullptr, nullptr, 1058, Child | SsIcon, 347, 16, 11, 10, 132 });
    c.push_back({ StaticAtom, nullptr, L"Fold program information\nsecond line\nthird line", 1022,
        Child | plat::SS_LEFT, 361, 143, 167, 35 });
    c.push_back({ StaticAtom, nullptr, nullptr, 1059, Child | SsIcon, 346, 146, 11, 10, 132 });
    c.push_back({ StaticAtom, nullptr, L"Header 4", 1063, Header, 283, 44, 52, 10 });
    for (int r = 0; r < 6; ++r)
        c.push_back(orientation(Rows[r]));
    for (int r = 6; r < 9; ++r) {
        c.push_back(name(Rows[r]));
        c.push_back(type(Rows[r]));
        c.push_back(size(Rows[r]));
        c.push_back(orientation(Rows[r]));
    }
    c.push_back({ StaticAtom, nullptr, L"Feed preference", 1082, Child | Visible | plat::SS_LEFT, 31, 206, 93, 8 });
    c.push_back({ ComboAtom, nullptr, L"", 1081, Combo | Visible | plat::CBS_SORT, 131, 204, 120, 68 });
    c.push_back({ ButtonAtom, nullptr, L"Finisher 3", 1075, Check, 350, 63, 110, 10 });
    c.push_back({ ButtonAtom, nullptr, L"Fold deposit", 1076, Check, 366, 76, 110, 10 });
    c.push_back({ ButtonAtom, nullptr, L"Binding element", 1077, Check, 366, 105, 110, 10 });
    c.push_back({ ComboAtom, nullptr, L"", 1078, Combo, 366, 90, 70, 57 });
    c.push_back({ ButtonAtom, nullptr, L"Punch element", 1079, Check, 366, 119, 110, 10 });
    return d;
}

// Images: straight (not premultiplied) 0xAARRGGBB pixels, rows top-down.
struct Image {
    int size;
    std::vector<std::uint32_t> argb;
};

// A 32-bit DIB, rows bottom-up; an icon's has twice the height and the AND
// mask (set where the image is clear) after the colour rows.
std::vector<std::uint8_t> Dib(const Image& image, bool icon)
{
    Bytes b;
    const int n = image.size;
    const DWORD maskStride = (DWORD(n) + 31) / 32 * 4;
    b.Dword(40);
    b.Dword(DWORD(n));
    b.Dword(DWORD(icon ? 2 * n : n));
    b.Word(1);
    b.Word(32);
    b.Dword(0); // BI_RGB
    b.Dword(DWORD(n) * n * 4 + (icon ? maskStride * n : 0));
    for (int i = 0; i < 4; ++i)
        b.Dword(0);
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x)
            b.Dword(image.argb[std::size_t(y) * n + x]);
    std::vector<std::uint8_t> data = b.Take();
    if (icon)
        for (int y = n - 1; y >= 0; --y)
            for (DWORD byte = 0; byte < maskStride; ++byte) {
                std::uint8_t bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = int(byte) * 8 + bit;
                    if (x >= n || (image.argb[std::size_t(y) * n + x] >> 24) == 0)
                        bits |= std::uint8_t(0x80 >> bit);
                }
                data.push_back(bits);
            }
    return data;
}

// A shape in one colour, 4 x 4 samples a pixel; `inside` takes a point in
// pixel units of a 16-pixel square.
Image Shape(std::uint32_t rgb, const std::function<bool(double, double)>& inside)
{
    Image image { 16, std::vector<std::uint32_t>(256) };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int hits = 0;
            for (int s = 0; s < 16; ++s)
                hits += inside(x + (s % 4 + 0.5) / 4, y + (s / 4 + 0.5) / 4);
            image.argb[std::size_t(y) * 16 + x] = hits ? ((DWORD(hits) * 255 / 16) << 24) | rgb : 0;
        }
    return image;
}

bool Arrow(double x, double y) // pointing up
{
    const bool head = y >= 2 && y < 9 && std::fabs(x - 8) <= (y - 2) + 0.5;
    const bool stem = x >= 6 && x < 10 && y >= 9 && y < 14;
    return head || stem;
}

// The system's information icon at `size` pixels, un-premultiplied.
Image InformationIcon(int size)
{
    Image image { size, std::vector<std::uint32_t>(std::size_t(size) * size) };
    auto icon = static_cast<plat::HICON>(plat::LoadImageW(nullptr, plat::IDI_ASTERISK, plat::IMAGE_ICON, size, size, 0));
    auto surface = plat::gfx::SurfaceOfBitmap(icon);
    if (!surface)
        return image;
    for (std::size_t i = 0; i < image.argb.size(); ++i) {
        const std::uint32_t p = surface->Pixels()[i], a = p >> 24;
        auto ch = [&](int shift) { return a ? ((((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift : 0; };
        image.argb[i] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return image;
}

// RT_GROUP_ICON over the RT_ICON images `firstId`, `firstId` + 1, ...
std::vector<std::uint8_t> IconGroup(const std::vector<Image>& images, WORD firstId)
{
    Bytes b;
    b.Word(0);
    b.Word(1);
    b.Word(WORD(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int n = images[i].size;
        b.Word(WORD(n | (n << 8))); // width, height
        b.Word(0); // colours, reserved
        b.Word(1);
        b.Word(32);
        b.Dword(DWORD(Dib(images[i], true).size()));
        b.Word(WORD(firstId + i));
    }
    return b.Take();
}

int Make(const std::filesystem::path& out)
{
    std::error_code noFolder;
    if (!std::filesystem::is_directory(out.parent_path().empty() ? "." : out.parent_path(), noFolder)) {
        std::fprintf(stderr, "qel_dsui_make_pack: cannot write %s: the folder does not exist\n", out.c_str());
        return 1;
    }
    plat::ResourcePackWriter pack;
    pack.Add(plat::RT_DIALOG, plat::MAKEINTRESOURCEW(1001), Template(HostNameDialog()));
    pack.Add(plat::RT_DIALOG, plat::MAKEINTRESOURCEW(1019), Template(EditableSettingsDialog()));
    // The list box's buttons: new 130, remove 129, move up 131, move down 128.
    const Image plus = Shape(0x2E8B3A, [](double x, double y) {
        return (x >= 6 && x < 10 && y >= 2 && y < 14) || (x >= 2 && x < 14 && y >= 6 && y < 10);
    });
    const Image cross = Shape(0xC8322D, [](double x, double y) {
        const bool band = std::fabs(x - y) < 1.5 || std::fabs(x + y - 16) < 1.5;
        return band && x >= 3 && x < 13 && y >= 3 && y < 13;
    });
    const Image up = Shape(0x3A5A8C, Arrow);
    const Image down = Shape(0x3A5A8C, [](double x, double y) { return Arrow(x, 16 - y); });
    pack.Add(plat::RT_BITMAP, plat::MAKEINTRESOURCEW(128), Dib(down, false));
    pack.Add(plat::RT_BITMAP, plat::MAKEINTRESOURCEW(129), Dib(cross, false));
    pack.Add(plat::RT_BITMAP, plat::MAKEINTRESOURCEW(130), Dib(plus, false));
    pack.Add(plat::RT_BITMAP, plat::MAKEINTRESOURCEW(131), Dib(up, false));
    const std::vector<Image> info { InformationIcon(16), InformationIcon(24) };
    pack.Add(plat::RT_GROUP_ICON, plat::MAKEINTRESOURCEW(132), IconGroup(info, 1));
    for (std::size_t i = 0; i < info.size(); ++i)
        pack.Add(plat::RT_ICON, plat::MAKEINTRESOURCEW(int(1 + i)), Dib(info[i], true));
    if (!pack.Write(out)) {
        std::fprintf(stderr, "qel_dsui_make_pack: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return plat::RunProgram(argc, argv, "qel_dsui_make_pack", "qel_dsui_make_pack OUT.res", "",
        [](const plat::Args& args) { return Make(plat::OutputFileArg(args)); });
}
