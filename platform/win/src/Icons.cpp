// Icons, bitmaps and cursors from packs and of the system (see plat/Icons.h).
#include "plat/Icons.h"

#include "plat/GdiSurface.h"
#include "plat/Loader.h"
#include "plat/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

namespace {

constexpr std::uint32_t InfoBlue = 0x1F63C6; // 0xRRGGBB

// A width × height premultiplied ARGB image, rows top-down.
struct Pixels {
    // Width and height describe `argb`, which holds width × height entries; pixel (x, y) sits at y
    // * width + x with no padding between rows.
    int width { 0 };
    int height { 0 };
    std::vector<std::uint32_t> argb;
};

// Scales each colour channel by the alpha and rounds to nearest: 0x80FF0000 has alpha 128, so red
// becomes (255 * 128 + 127) / 255 = 128 and the result is 0x80800000. Alpha 0 gives 0, so colour
// hidden under a clear pixel is dropped.
std::uint32_t Premultiply(std::uint32_t p)
{
    const std::uint32_t a = p >> 24;
    auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

// The surface is handed over to the new bitmap, so the pixels are copied in before the move.
// Callers also return this handle as an HICON: an icon here is simply a bitmap with alpha.
HBITMAP ToBitmap(const Pixels& px)
{
    auto surface = std::make_shared<gfx::Surface>(px.width, px.height);
    std::copy(px.argb.begin(), px.argb.end(), surface->Pixels());
    return gfx::CreateBitmapOnSurface(std::move(surface));
}

// Copies the pixels out, so later changes to `px` leave the bitmap as it was. On false `px` is
// untouched.
bool FromBitmap(HBITMAP b, Pixels& px)
{
    auto surface = gfx::SurfaceOfBitmap(b);
    if (!surface || surface->Width() <= 0 || surface->Height() <= 0)
        return false;
    px.width = surface->Width();
    px.height = surface->Height();
    px.argb.assign(surface->Pixels(), surface->Pixels() + static_cast<std::size_t>(px.width) * px.height);
    return true;
}

// Area-weighted by 4 × 4 samples per target pixel: shrinks smoothly, grows blockily.
Pixels Resample(const Pixels& src, int width, int height)
{
    if (src.width == width && src.height == height)
        return src;
    Pixels out { width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height) };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Sums are kept per byte of the pixel, alpha included. Averaging works because the
            // input is premultiplied: a clear pixel adds nothing to the colour, where straight
            // ARGB would let its hidden colour bleed into the edges.
            std::uint32_t sum[4] {};
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Maps a quarter-pixel step back to a source column. Shrinking 32 to 16, x = 3
                    // reads columns 6, 6, 7, 7 and blends two; growing 16 to 32, x = 5 reads
                    // column 2 four times and copies it.
                    const int u = std::min(src.width - 1, (x * 4 + sx) * src.width / (width * 4));
                    const int v = std::min(src.height - 1, (y * 4 + sy) * src.height / (height * 4));
                    const std::uint32_t p = src.argb[static_cast<std::size_t>(v) * src.width + u];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (c * 8)) & 0xFF;
                }
            std::uint32_t p = 0;
            // Sixteen samples were added, so adding 8 before the division rounds to nearest; a sum
            // of 16 * 255 gives 255 and cannot spill into the next channel.
            for (int c = 0; c < 4; ++c)
                p |= ((sum[c] + 8) / 16) << (c * 8);
            out.argb[static_cast<std::size_t>(y) * width + x] = p;
        }
    return out;
}

std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Dword(const std::uint8_t* p) { return Word(p) | (static_cast<std::uint32_t>(Word(p + 2)) << 16); }

// A 32-bit BI_RGB DIB of `rows` rows (the image's height; an icon's DIB has twice as many,
// the mask after the colour). Alpha is used when any pixel has some, else the mask, else
// everything is opaque.
bool ReadDib(const std::uint8_t* data, std::size_t size, bool icon, Pixels& px)
{
    // The header states its own length in its first field. Holding that to at most `size` is also
    // what keeps `size - header` below from wrapping round.
    if (size < 40 || Dword(data) < 40 || Dword(data) > size)
        return false;
    const auto width = static_cast<std::int32_t>(Dword(data + 4));
    auto height = static_cast<std::int32_t>(Dword(data + 8));
    const std::uint16_t bpp = Word(data + 14);
    // The limits come before any arithmetic on the sizes: they keep the products small and rule
    // out the one negative height that std::abs cannot represent. Height may reach 2048 because an
    // icon's counts colour and mask together.
    if (bpp != 32 || Dword(data + 16) != BI_RGB || width <= 0 || width > 1024 || height == 0 || height < -2048
        || height > 2048)
        return false;
    // A positive height means the rows are stored from the bottom up, a negative one from the top
    // down.
    const bool bottomUp = height > 0;
    height = std::abs(height);
    if (icon) {
        if (height % 2)
            return false;
        height /= 2;
    }
    const std::size_t header = Dword(data);
    const std::size_t colour = static_cast<std::size_t>(width) * 4 * height;
    // Mask rows hold one bit a pixel, padded to whole 4-byte units: a width of 48 gives (48 + 31)
    // / 32 * 4 = 8 bytes.
    const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    if (size - header < colour + (icon ? maskStride * height : 0))
        return false;
    const std::uint8_t* bits = data + header;
    // For a plain bitmap this may point just past the data; it is read only when `icon` is set,
    // the case in which the size check counted the mask.
    const std::uint8_t* mask = bits + colour;
    px = Pixels { width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height) };
    bool anyAlpha = false;
    // The whole image has to be scanned before any pixel is converted, since one pixel with alpha
    // changes how the zero alpha of the others is read: as clear, not as unset.
    for (std::size_t i = 0; i < px.argb.size(); ++i)
        anyAlpha = anyAlpha || bits[i * 4 + 3] != 0;
    for (int y = 0; y < height; ++y) {
        // Turns the stored order into top-down rows: in a bottom-up image of height 32, y = 0
        // reads row 31. The mask is stored in the same order, so it shares this index.
        const int row = bottomUp ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = Dword(bits + (static_cast<std::size_t>(row) * width + x) * 4);
            if (!anyAlpha) {
                // The leftmost pixel is the highest bit of its mask byte, so x = 10 tests bit 0x20
                // of byte 1. A set bit makes the pixel clear.
                const bool clear = icon && (mask[row * maskStride + x / 8] & (0x80 >> (x % 8)));
                p = clear ? 0 : (p | 0xFF000000u);
            }
            px.argb[static_cast<std::size_t>(y) * width + x] = Premultiply(p);
        }
    }
    return true;
}

// The pointer leads into the module's own resource data, so callers read it and do not free it.
// `size` is written only when the resource is found.
const std::uint8_t* Resource(HINSTANCE module, const wchar_t* type, const wchar_t* name, std::size_t& size)
{
    auto* m = static_cast<HMODULE>(module);
    HRSRC found = FindResourceExW(m, type, name, LANG_NEUTRAL_DEFAULT);
    if (!found)
        return nullptr;
    size = SizeofResource(m, found);
    return static_cast<const std::uint8_t*>(LockResource(LoadResource(m, found)));
}

// The group's image nearest `want` pixels wide (ties: the larger; `want` 0: the first), read.
bool ReadGroupIcon(HINSTANCE module, const wchar_t* name, int want, Pixels& px)
{
    std::size_t size = 0;
    const std::uint8_t* group = Resource(module, RT_GROUP_ICON, name, size);
    // A group is a 6-byte header (type 1 for icons at offset 2, count at offset 4) followed by
    // 14-byte entries.
    if (!group || size < 6 || Word(group + 2) != 1)
        return false;
    const std::size_t count = Word(group + 4);
    if (count == 0 || size < 6 + count * 14)
        return false;
    // An entry stores its width in one byte, where 0 stands for 256.
    auto width = [&](std::size_t i) { return group[6 + i * 14] ? group[6 + i * 14] : 256; };
    std::size_t best = 0;
    // With widths 32 and 48 and `want` 40 both are 8 away, so the larger wins. Among entries of
    // equal width the first is kept. With `want` 0 the loop does not run and entry 0 stays chosen.
    for (std::size_t i = 1; i < count && want > 0; ++i) {
        const int distance = std::abs(width(i) - want), bestDistance = std::abs(width(best) - want);
        if (distance < bestDistance || (distance == bestDistance && width(i) > width(best)))
            best = i;
    }
    // The last two bytes of an entry are the id of the RT_ICON resource that holds the image.
    // `size` is reused from here on for that image.
    const WORD id = Word(group + 6 + best * 14 + 12);
    const std::uint8_t* image = Resource(module, RT_ICON, MAKEINTRESOURCEW(id), size);
    return image && ReadDib(image, size, true, px);
}

// The information icon: a blue disc with a white "i", 4 × 4 samples a pixel.
// The system's icons: a shape in its colour with a glyph in white (black on the warning's
// yellow), 16 samples a pixel.
enum class Glyph { Information, Error, Warning, Question };

// `u` and `v` run from 0 to 1 across the icon, and the distance is scaled back to pixels. The
// radius stops half a pixel short of the edge: 15.5 at size 32.
bool InDisc(double u, double v, int size) { return std::hypot(u - 0.5, v - 0.5) * size <= size / 2.0 - 0.5; }

bool InTriangle(double u, double v)
{
    // Apex (0.5, 0.06), base from (0.03, 0.94) to (0.97, 0.94).
    if (v > 0.94 || v < 0.06)
        return false;
    // The half width grows evenly from 0 at the apex to 0.47 at the base; at v = 0.5 it is 0.44 /
    // 0.88 * 0.47 = 0.235.
    const double half = (v - 0.06) / 0.88 * 0.47;
    return std::abs(u - 0.5) <= half;
}

bool InGlyph(Glyph glyph, double u, double v)
{
    switch (glyph) {
    case Glyph::Information:
        return std::hypot(u - 0.5, v - 0.28) < 0.085 || (u > 0.43 && u < 0.57 && v > 0.42 && v < 0.78);
    case Glyph::Error: {
        // A cross of two bars within 0.22 of the centre.
        if (std::abs(u - 0.5) > 0.22 || std::abs(v - 0.5) > 0.22)
            return false;
        return std::abs(u - v) < 0.075 || std::abs(u + v - 1.0) < 0.075;
    }
    case Glyph::Warning:
        return (u > 0.45 && u < 0.55 && v > 0.34 && v < 0.68) || std::hypot(u - 0.5, v - 0.80) < 0.06;
    case Glyph::Question: {
        const double d = std::hypot(u - 0.5, v - 0.37);
        // A ring with its lower left quarter cut away; the stem and the dot below complete the
        // question mark.
        const bool arc = d > 0.09 && d < 0.18 && !(u < 0.5 && v > 0.37);
        const bool stem = u > 0.44 && u < 0.56 && v > 0.47 && v < 0.62;
        return arc || stem || std::hypot(u - 0.5, v - 0.75) < 0.075;
    }
    }
    return false;
}

Pixels SystemIconPixels(Glyph glyph, int size)
{
    std::uint32_t colour = InfoBlue, mark = 0xFFFFFF;
    if (glyph == Glyph::Error)
        colour = 0xC42B1C;
    else if (glyph == Glyph::Warning)
        colour = 0xF4C20D, mark = 0x000000;
    Pixels px { size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size) };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int shape = 0, marked = 0;
            for (int s = 0; s < 16; ++s) {
                // Samples sit at the centres of a 4 × 4 grid in the pixel, at offsets 0.125,
                // 0.375, 0.625 and 0.875.
                const double u = (x + (s % 4 + 0.5) / 4) / size, v = (y + (s / 4 + 0.5) / 4) / size;
                if (!(glyph == Glyph::Warning ? InTriangle(u, v) : InDisc(u, v, size)))
                    continue;
                ++shape;
                // Counted only for samples inside the shape, so `marked` cannot exceed `shape` and
                // the subtraction below cannot wrap.
                marked += InGlyph(glyph, u, v);
            }
            const std::uint32_t plain = static_cast<std::uint32_t>(shape - marked);
            auto ch = [&](int shift) {
                // Dividing by all 16 samples, not by `shape`, makes the colour premultiplied: with
                // 8 samples covered, a channel of 196 becomes 98 beside an alpha of 127.
                return (((colour >> shift) & 0xFF) * plain + ((mark >> shift) & 0xFF) * static_cast<std::uint32_t>(marked)) / 16;
            };
            const std::uint32_t a = static_cast<std::uint32_t>(shape) * 255u / 16;
            px.argb[static_cast<std::size_t>(y) * size + x] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
    return px;
}

bool SystemGlyph(const wchar_t* name, Glyph& glyph)
{
    // These names are numeric ids cast to pointers, not strings, so the pointers themselves are
    // compared. On false `glyph` stays unset.
    if (name == IDI_ASTERISK)
        glyph = Glyph::Information;
    else if (name == IDI_HAND)
        glyph = Glyph::Error;
    else if (name == IDI_EXCLAMATION)
        glyph = Glyph::Warning;
    else if (name == IDI_QUESTION)
        glyph = Glyph::Question;
    else
        return false;
    return true;
}

int SystemIconSize() { return GetSystemMetrics(SM_CXICON); }

HICON SharedSystemIcon(const wchar_t* name, int size)
{
    Glyph glyph;
    if (!SystemGlyph(name, glyph) || size <= 0 || size > 256)
        return nullptr;
    static std::mutex lock;
    static std::map<std::pair<int, int>, HICON> made;
    std::lock_guard guard(lock);
    // Equal requests share one handle, so a caller that destroyed it would take it from the
    // others. If drawing throws, the entry stays null and the next call tries again.
    HICON& icon = made[{ static_cast<int>(glyph), size }];
    if (!icon)
        icon = ToBitmap(SystemIconPixels(glyph, size));
    return icon;
}

struct SystemCursor {
    const wchar_t* name;
    char tag;
};
// The address of `tag` is the cursor's handle, so the entries must keep their place for as long as
// the program runs.
SystemCursor g_cursors[] = { { IDC_ARROW, 'a' }, { IDC_WAIT, 'w' } };

} // namespace

HICON CreateIconIndirect(const ICONINFO* info) noexcept
{
    try {
        Pixels colour, mask;
        if (!info || !FromBitmap(info->hbmColor, colour))
            return nullptr;
        // The same rule as in ReadDib: once any colour pixel has alpha the mask is not consulted,
        // and the colours are taken as already premultiplied.
        const bool anyAlpha = std::any_of(colour.argb.begin(), colour.argb.end(), [](std::uint32_t p) { return p >> 24; });
        if (!anyAlpha) {
            if (info->hbmMask && (!FromBitmap(info->hbmMask, mask) || mask.width != colour.width || mask.height != colour.height))
                return nullptr;
            for (std::size_t i = 0; i < colour.argb.size(); ++i) {
                // A mask pixel with any colour in it makes the icon clear there, a black one makes
                // it opaque. Without a mask the whole icon is opaque.
                const bool clear = !mask.argb.empty() && (mask.argb[i] & 0xFFFFFF);
                colour.argb[i] = clear ? 0 : (colour.argb[i] | 0xFF000000u);
            }
        }
        return ToBitmap(colour);
    } catch (...) {
        return nullptr;
    }
}

HANDLE LoadImageW(HINSTANCE module, const wchar_t* name, UINT type, int cx, int cy, UINT flags) noexcept
{
    try {
        if (cx < 0 || cy < 0 || cx > 1024 || cy > 1024)
            return nullptr;
        if (type == IMAGE_ICON) {
            if ((flags & LR_DEFAULTSIZE) && cx == 0)
                cx = SystemIconSize();
            if ((flags & LR_DEFAULTSIZE) && cy == 0)
                cy = SystemIconSize();
            if (!module) {
                const int size = cx ? cx : SystemIconSize();
                // System icons are square. A height that differs from the width is turned into
                // size 0, which SharedSystemIcon refuses: 16 × 0 gives the 16-pixel icon, 16 × 32
                // gives null.
                return SharedSystemIcon(name, cy && cy != size ? 0 : size);
            }
            Pixels px;
            if (!ReadGroupIcon(module, name, cx, px))
                return nullptr;
            // The width alone picked the image; a side still 0 here keeps that image's own
            // measure, so 0 × 0 returns it unscaled.
            return ToBitmap(Resample(px, cx ? cx : px.width, cy ? cy : px.height));
        }
        if (type == IMAGE_BITMAP && module) {
            std::size_t size = 0;
            const std::uint8_t* dib = Resource(module, RT_BITMAP, name, size);
            Pixels px;
            if (!dib || !ReadDib(dib, size, false, px))
                return nullptr;
            return ToBitmap(Resample(px, cx ? cx : px.width, cy ? cy : px.height));
        }
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

HICON LoadIconW(HINSTANCE module, const wchar_t* name) noexcept
{
    return static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

HCURSOR LoadCursorW(HINSTANCE module, const wchar_t* name) noexcept
{
    // Cursors are offered from the system's list alone; one asked of a module yields null.
    if (module)
        return nullptr;
    for (SystemCursor& c : g_cursors)
        if (c.name == name)
            return &c.tag;
    return nullptr;
}

} // namespace plat
