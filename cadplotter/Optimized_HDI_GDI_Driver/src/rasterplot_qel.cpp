// $Workfile: rasterplot_qel.cpp $ $Revision: 3 $
#include "rasterplot_qel.h"

#include "FpuGuard.h"
#include "Module.h"
#include "Optimized_GDI_Plotter_Device.h"
#include "plat/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace qelgdi {

namespace {

// Goes into each HT_Error together with the revision text, to name the place an error comes from.
constexpr char kSourcePath[] = "..\\..\\..\\..\\..\\..\\..\\..\\..\\Optimized_HDI_GDI_Driver\\src\\rasterplot_qel";
constexpr char kRevision[] = "$Workfile: rasterplot_qel.cpp $ $Revision: 3 $";
// Stands for transparent pixels in the direct-colour requests. It differs from white by one and
// two steps, so the two remain distinguishable in the data.
constexpr std::uint8_t kKey[3] = { 255, 254, 253 };
constexpr std::uint8_t kWhite[3] = { 255, 255, 255 };
// Upper bound for one band of pixels; Prepare derives the rows per band from it.
constexpr std::int32_t kBandBytes = 4194304;

// Ends the drawing of the current image: DrawImage catches the error and reports it. The argument
// names what failed.
[[noreturn]] void Raise(const char* argument)
{
    throw HT_Error(GetGDIResourceHandle(), 150, kSourcePath, argument, kRevision);
}

// Bytes per row, padded to a multiple of 4 as DIBs need it: 10 pixels of 24 bits are 30 bytes and
// give (240 + 31) / 8 = 33, cut to 32.
std::int32_t Stride(std::int64_t width, int bits) { return static_cast<std::int32_t>(((width * bits + 31) / 8) & ~3LL); }

int Round(float v) { return v >= 0 ? static_cast<int>(v + 0.5f) : static_cast<int>(v - 0.499999f); }

// ChooseMode yields modes 0, 1 and 7, which means 1, 8 and 24 bits.
int BitsOfMode(int mode)
{
    if (mode == 0)
        return 1;
    if (mode <= 2)
        return 8;
    if (mode <= 6)
        return 32;
    return 24;
}

struct Point {
    int x, y, z;
};

// A buffer of 4 x (size / 4 + 1) bytes; "buffer" is raised when it cannot be had.
std::unique_ptr<std::uint8_t[]> Allocate(std::int64_t size)
{
    // Sizes above 2 GiB are refused before anything is allocated.
    if (size < 0 || size > (std::int64_t { 1 } << 31))
        Raise("buffer");
    // Zero-filled, and at least 4 bytes even for size 0. The nothrow form turns a shortage into
    // the host's own error type.
    std::unique_ptr<std::uint8_t[]> p(new (std::nothrow) std::uint8_t[4 * (size / 4 + 1)]());
    if (!p)
        Raise("buffer");
    return p;
}

// An answer: the host's own (marked with a status, not ours to free) or our copy.
struct Fetched {
    // Points at `copy` after success. With failure or retry set it is the host's object, which
    // DrawBand releases before it asks again. Null means there was no answer.
    ScanLineAnswer* answer { nullptr };
    // Its data pointer leads into the target buffer given to FetchLines, so the pixels last only
    // until the next fetch into that buffer.
    std::unique_ptr<ScanLineAnswer> copy;
};

// Draws one image in horizontal bands. Run calls Prepare once to settle the reduction factor, band
// height and buffers; then each band is fetched from the host, given a mask if it may have
// transparent parts, and sent to the printer by Output. Corner a is the upper left and b the lower
// right, both inclusive, with y growing upwards. Device, request and palette are held by reference
// and must outlive the object.
class Raster_Plot {
public:
    Raster_Plot(Optimized_GDI_Plotter_Device& device, HT_Rendition* rendition, Point a, Point b,
                HT_Image_Request& request, int colourSystem, const HT_Palette& palette)
        : m_device(device)
        , m_rendition(rendition)
        , m_a(a)
        , m_b(b)
        , m_request(request)
        , m_colourSystem(colourSystem)
        , m_palette(palette)
    {
        // Clip points are rounded to whole device units. A region without points counts as no
        // clipping.
        if (rendition && rendition->clip_region && rendition->clip_region->points && rendition->clip_region->count > 0) {
            const HT_Clip_Region& c = *rendition->clip_region;
            m_clip.resize(static_cast<std::size_t>(c.count));
            for (int i = 0; i < c.count; ++i)
                m_clip[i] = { Round(c.points[i][0]), Round(c.points[i][1]) };
            m_clipPointer = c.pointer;
        }
        // Pixels may be missing either because the image is transparent or because clipping cuts
        // some away; both need the mask pass.
        m_maskFlag = request.transparent || !m_clip.empty();
        m_limit = request.ole ? device.fixed_reduction : device.min_reduction;
    }

    // Known from construction on, because ChooseMode needs it before Run can be called.
    bool MaskFlag() const { return m_maskFlag; }

    void Run(int mode)
    {
        // A factor of 0 from the negotiation switches this kind of image off; nothing is fetched.
        if (m_limit == 0)
            return;
        m_mode = mode;
        Prepare();
        // The whole image fits into one band.
        if (m_bandHeight > (m_a.y - m_b.y) / m_factor) {
            DrawBand(m_a, m_b);
            return;
        }
        // Bands go from the bottom up and share their boundary row: with b.y = 0, a.y = 250 and a
        // band height of 100 they are 0 to 100, 100 to 200 and 200 to 250. A band thus spans one
        // row more than m_bandHeight, for which Prepare leaves room.
        int y = m_b.y;
        do {
            const int bottom = y;
            y = std::min(y + m_bandHeight, m_a.y);
            DrawBand(Point { m_a.x, y, m_a.z }, Point { m_b.x, bottom, m_b.z });
        } while (y < m_a.y);
    }

private:
    // Settles the factor first, since the band's row length, row count and buffer sizes all follow
    // from it.
    void Prepare()
    {
        const bool ism = !m_request.ole;
        const int caps = plat::GetDeviceCaps(m_device.output_dc, plat::RASTERCAPS);
        if (!ism) {
            // OLE images take the negotiated factor as it is; the image size plays no part.
            m_factor = m_device.fixed_reduction;
        } else if (!(caps & (plat::RC_STRETCHDIB | plat::RC_STRETCHBLT)) || m_mode == 0
                   || (m_request.width <= 1 && m_request.height <= 1) || m_request.width <= 0 || m_request.height <= 0) {
            m_factor = 1.0;
        } else {
            // Device pixels per image pixel, taking the larger direction so that no detail is
            // lost. An image of 600 x 400 on 2400 x 1200 gives 4 and 3, hence 4; with a negotiated
            // range of 2 to 3 it becomes 3. Inside the range the value is cut to three decimals,
            // so 3.45678 becomes 3.456.
            const float w = static_cast<float>(m_b.x - m_a.x + 1), h = static_cast<float>(m_a.y - m_b.y + 1);
            const float m = std::max(w / static_cast<float>(m_request.width), h / static_cast<float>(m_request.height));
            if (m < m_device.min_reduction)
                m_factor = m_device.min_reduction;
            else if (m < m_device.max_reduction)
                m_factor = std::floor(static_cast<double>(m) * 1000.0) / 1000.0;
            else
                m_factor = m_device.max_reduction;
        }
        // Factors below 1, negative ones from the driver included, draw at full resolution.
        if (!(m_factor >= 1.0))
            m_factor = 1.0;
        // Rounded up so that a partial last pixel has room: 1001 device pixels at factor 2 need
        // 501.
        const std::int64_t width = static_cast<std::int64_t>(std::ceil((m_b.x - m_a.x + 1) / m_factor));
        std::int64_t height = static_cast<std::int64_t>(std::ceil((m_a.y - m_b.y + 1) / m_factor));
        if (width <= 0 || height <= 0)
            Raise("buffer");
        const int bandBits = BufferBits();
        const std::int32_t stride = Stride(width, bandBits);
        // At least one row, even if a single row is longer than the limit. A stride of 4000 bytes
        // gives 4194304 / 4000 = 1048 rows.
        const std::int32_t bandRows = std::max<std::int32_t>(kBandBytes / std::max(stride, 1), 1);
        m_bandHeight = bandRows;
        // The extra row is the boundary row shared with the next band.
        if (height > bandRows)
            height = bandRows + 1;
        // The three buffers are made once and used again by each band: the pixels, the mask answer
        // at one byte per pixel, and the one-bit mask built from it.
        m_band = Allocate(stride * height);
        m_maskSource = Allocate(Stride(width, 8) * height);
        m_mask = Allocate(Stride(width, 1) * height);
        m_bandHeight = std::max(m_bandHeight, 1);
        // The factor may not exceed the band height, or a band would hold less than one fetched
        // row.
        const int whole = static_cast<int>(m_factor);
        if (m_bandHeight < whole)
            m_factor = m_bandHeight;
        // Cut to a multiple of the factor's whole part, so that with a whole factor bands meet at
        // fetched-row limits: 1048 rows at factor 3 become 1047.
        m_bandHeight -= m_bandHeight % std::max(static_cast<int>(m_factor), 1);
        m_bandHeight = std::max(m_bandHeight, 1);
    }

    int BufferBits() const { return m_mode == 1 || m_mode == 2 ? 8 : BitsOfMode(m_mode); }

    // The request for the rectangle P-Q; colour slots white, key, foreground.
    RequestScanLines Request(Point p, Point q, int mode, int bits, const std::uint8_t slots[3][3],
                             const std::uint16_t* indices) const
    {
        RequestScanLines r;
        // The host gets each edge twice, with the same value in both places.
        r.left = r.left2 = p.x;
        r.bottom = r.bottom2 = q.y;
        r.right = r.right2 = q.x;
        r.top = r.top2 = p.y;
        r.direct_draw = m_request.direct_draw;
        r.mode = mode;
        r.passed16 = m_request.passed16;
        r.bits_per_pixel = static_cast<std::uint16_t>(bits);
        for (int i = 0; i < 3; ++i) {
            // In palette mode a slot holds a 16-bit index in its first two bytes, otherwise three
            // colour bytes.
            if (indices)
                std::memcpy(r.colour_slots[i], &indices[i], 2);
            else
                std::memcpy(r.colour_slots[i], slots[i], 3);
        }
        // This and the clip points below lead into members of this object, so a request must not
        // outlive it.
        if (mode == 1)
            r.colour_area = &m_colours[0][0];
        r.reduction = m_factor;
        std::memcpy(r.passed, m_request.passed, sizeof r.passed);
        // ClipPoint is just two 32-bit integers, which is the layout the host reads.
        r.clip_points = m_clip.empty() ? nullptr : reinterpret_cast<const std::int32_t(*)[2]>(m_clip.data());
        r.clip_count = static_cast<std::int32_t>(m_clip.size());
        r.clip_pointer = m_clipPointer;
        return r;
    }

    // Asks the host for the request's rectangle and copies the rows into `target`, so that the
    // host's buffer can be released at once. `target` must hold the rows for the request's current
    // reduction.
    Fetched FetchLines(RequestScanLines& request, std::uint8_t* target)
    {
        Fetched f;
        // Row length follows the mode: the mask pass asks with bits_per_pixel 2, but its answer
        // still has one byte per pixel.
        const int bits = request.mode == 1 || request.mode == 2 ? 8 : request.bits_per_pixel;
        if (!m_request.ole)
            GDI_Device::tweak_transform_for_ie_scanlines(request);
        // Without a callback the answer stays null and DrawBand leaves the band out.
        if (!m_request.get_lines)
            return f;
        m_request.busy = 1;
        ScanLineAnswer* answer = m_request.get_lines(&request, m_request.user_data, &m_request.context);
        if (!answer)
            return f;
        // Handed back as it is, with no copy made, so that the caller can see the status and
        // release it.
        if (answer->failure || answer->retry) {
            f.answer = answer;
            return f;
        }
        const auto rows = static_cast<std::int64_t>(std::ceil((request.top - request.bottom + 1) / request.reduction));
        const std::int32_t stride =
            Stride(static_cast<std::int64_t>(std::ceil((request.right - request.left + 1) / request.reduction)), bits);
        f.copy.reset(new (std::nothrow) ScanLineAnswer(*answer));
        if (!f.copy)
            Raise("pClone");
        // The copy keeps the host's other fields but describes our buffer and our row length.
        f.copy->data = target;
        f.copy->stride = stride;
        if (answer->data) {
            // A host row shorter than ours is copied as far as it goes.
            const std::int32_t bytes = std::min(stride, std::abs(answer->stride));
            for (std::int64_t row = 0; row < rows; ++row)
                std::memcpy(target + row * stride, answer->data + row * answer->stride, static_cast<std::size_t>(bytes));
        } else {
            // An answer without pixels is passed on as such; DrawBand then skips the band, and
            // MaskedBand goes on without a mask.
            f.copy->data = nullptr;
        }
        m_request.busy = 0;
        // Only after the copy, because the rows belong to the host until then.
        if (m_request.release_lines)
            m_request.release_lines(answer, m_request.user_data, m_request.context);
        f.answer = f.copy.get();
        return f;
    }

    // Fetches one band, retrying with a coarser factor where the host asks for it, and sends it on
    // with or without a mask.
    void DrawBand(Point p, Point q)
    {
        std::uint8_t slots[3][3] {}; // white, key, foreground
        std::uint16_t indices[3] {};
        bool whiteIndex = false;
        std::uint16_t white = 0;
        const std::uint8_t fg[3] = { static_cast<std::uint8_t>(m_request.foreground[0]),
                                     static_cast<std::uint8_t>(m_request.foreground[1]),
                                     static_cast<std::uint8_t>(m_request.foreground[2]) };
        if (m_mode == 1) {
            for (int i = 0; i < 256; ++i) {
                const HT_Color& c = m_palette.entries[i];
                m_colours[i][0] = c.r;
                m_colours[i][1] = c.g;
                m_colours[i][2] = c.b;
                // The first pure white entry wins; FillPalette puts one at index 0.
                if (!whiteIndex && c.r == 255 && c.g == 255 && c.b == 255) {
                    whiteIndex = true;
                    white = static_cast<std::uint16_t>(i);
                }
            }
            // These values hold only for a palette without white. Otherwise white and key share
            // the white index, so transparent pixels arrive as white here and only the mask pass
            // tells them apart.
            indices[0] = m_maskFlag ? 0 : 1;
            indices[1] = 4;
            indices[2] = m_maskFlag ? 1 : 2;
            if (whiteIndex)
                indices[0] = indices[1] = white;
        } else {
            // Outside palette mode the first three entries are key, white and foreground, while
            // the slots want white first. Output reads the foreground from entry 2 again.
            std::memcpy(m_colours[0], kKey, 3);
            std::memcpy(m_colours[1], kWhite, 3);
            std::memcpy(m_colours[2], fg, 3);
            // Under colour system 2 a one-bit image is drawn in black, whatever foreground the
            // request names.
            if (m_mode == 0 && m_colourSystem == 2)
                std::memset(m_colours[2], 0, 3);
            std::memcpy(slots[0], m_colours[1], 3);
            std::memcpy(slots[1], m_colours[0], 3);
            std::memcpy(slots[2], m_colours[2], 3);
        }
        RequestScanLines request = Request(p, q, m_mode, BitsOfMode(m_mode), slots, m_mode == 1 ? indices : nullptr);
        if (m_mode == 1 && !request.colour_area)
            Raise("pPalette");
        Fetched f = FetchLines(request, m_band.get());
        static constexpr double kSteps[3] = { 0.001, 0.01, 0.1 };
        // Up to four new tries, each with a larger factor: 3.456 goes to 3.457, 3.467, 3.567 and
        // then 4. A larger factor means fewer pixels, so the buffers still suffice. The raised
        // factor stays in force for the bands that follow.
        for (int retry = 0; retry < 4 && f.answer && f.answer->data && f.answer->retry && !f.answer->failure; ++retry) {
            m_factor = retry < 3 ? m_factor + kSteps[retry] : std::floor(m_factor) + 1.0;
            if (m_request.release_lines)
                m_request.release_lines(f.answer, m_request.user_data, m_request.context);
            request.reduction = m_factor;
            f = FetchLines(request, m_band.get());
        }
        // The band is left out without an error and the next one is tried.
        if (!f.answer || !f.answer->data || f.answer->failure || f.answer->retry)
            return;
        const int w = q.x - p.x + 1, h = p.y - q.y + 1;
        // Computed after the retries, so that the size fits the factor the pixels were really
        // fetched with.
        const int sw = std::max(1, static_cast<int>(std::ceil(w / m_factor)));
        const int sh = std::max(1, static_cast<int>(std::ceil(h / m_factor)));
        if (!m_maskFlag)
            Output(p.x, p.y, w, h, sw, sh, f.answer->data, nullptr, false);
        else
            MaskedBand(p, q, w, h, sw, sh, f.answer->data);
    }

    // Fetches the same rectangle a second time with index colours, to learn which pixels are
    // transparent, then chooses the cheapest way of drawing that respects them.
    void MaskedBand(Point p, Point q, int w, int h, int sw, int sh, const std::uint8_t* pixels)
    {
        const std::uint8_t none[3][3] {};
        // Here white and key have different indices, unlike in the colour pass.
        const std::uint16_t indices[3] = { 0, 4, 1 }; // white, key, foreground
        RequestScanLines request = Request(p, q, 1, 2, none, indices);
        Fetched f = FetchLines(request, m_maskSource.get());
        // If the mask fetch fails, the flag stays set and the mask null, and Output combines the
        // pixels with the page by AND.
        bool maskFlag = true;
        const std::uint8_t* mask = nullptr;
        if (f.answer && f.answer->data && !f.answer->failure && !f.answer->retry) {
            const std::int32_t sourceStride = Stride(sw, 8), maskStride = Stride(sw, 1);
            bool clear = false, zero = false;
            // The buffer still holds the previous band's bits, and the loop below only sets bits.
            std::memset(m_mask.get(), 0, static_cast<std::size_t>(maskStride) * sh);
            for (int row = 0; row < sh; ++row)
                for (int col = 0; col < sw; ++col) {
                    const std::uint8_t v = f.answer->data[row * sourceStride + col];
                    zero |= v == 0;
                    // A key pixel leaves its bit at 0, any other sets it to 1. Column 10 is bit
                    // 0x80 >> 2 = 0x20 of byte 1.
                    if (v == 4)
                        clear = true;
                    else
                        m_mask[row * maskStride + col / 8] |= static_cast<std::uint8_t>(0x80 >> (col % 8));
                }
            // With no transparent pixel the band is drawn as an opaque one. A one-bit band without
            // white needs no mask either: it has only foreground and key pixels, and AND leaves
            // the page alone under the latter. All others get the mask.
            if (!clear)
                maskFlag = false;
            else if (!(m_mode == 0 && !zero))
                mask = m_mask.get();
        }
        Output(p.x, p.y, w, h, sw, sh, pixels, mask, maskFlag);
    }

    // The colour table must follow the header directly, since the struct is passed to GDI as a
    // BITMAPINFO.
    struct Info {
        plat::BITMAPINFOHEADER header;
        std::uint32_t colours[256];
    };

    // Sends one band to the page. The size w x h is in device pixels and sw x sh in fetched
    // pixels; when they are equal nothing is stretched. A set maskFlag with a null mask means AND
    // drawing, with a mask it means masked copying. Failure raises an error.
    void Output(int x, int y, int w, int h, int sw, int sh, const std::uint8_t* pixels, const std::uint8_t* mask,
                bool maskFlag)
    {
        FpuGuard guard;
        // Drawing that the device still has buffered must reach the page before the image does, or
        // the order would change.
        m_device.flush_buffer();
        m_device.buffer().reset();
        if (!m_device.using_dc_rendition(m_rendition))
            m_device.use_dc_rendition(m_rendition);
        plat::HDC dc = m_device.output_dc;
        Info info {};
        info.header.biWidth = sw;
        // A positive height means that the rows start with the bottom one.
        info.header.biHeight = sh;
        info.header.biBitCount = static_cast<plat::WORD>(m_mode == 0 ? 1 : m_mode == 1 ? 8 : m_mode == 4 ? 32 : 24);
        info.header.biXPelsPerMeter = m_device.horizontal_resolution;
        info.header.biYPelsPerMeter = m_device.vertical_resolution;
        // Builds the blue, green, red, reserved byte order of a DIB colour table: 255, 254, 253
        // with reserved 0 becomes 0x00FFFEFD.
        auto rgb = [](const std::uint8_t* c, std::uint8_t reserved) {
            return static_cast<std::uint32_t>(c[2]) | (c[1] << 8) | (c[0] << 16) | (static_cast<std::uint32_t>(reserved) << 24);
        };
        if (m_mode == 0) {
            info.colours[0] = rgb(kWhite, 0);
            info.colours[1] = rgb(m_colours[2], 0);
        } else if (m_mode == 1) {
            for (int i = 0; i < 256; ++i)
                info.colours[i] = rgb(m_colours[i], 255);
        }
        const auto* bmi = reinterpret_cast<const plat::BITMAPINFO*>(&info);
        // GDI counts y downwards from the top of the page: on a page of 1000 rows, y = 900 becomes
        // 100.
        const int top = m_device.page_height - y;
        const std::size_t bytes = static_cast<std::size_t>(Stride(sw, info.header.biBitCount)) * sh;
        const bool blackForeground = m_colours[2][0] == 0 && m_colours[2][1] == 0 && m_colours[2][2] == 0;

        // Every DC and bitmap made here is released on the way out.
        struct Scratch {
            plat::HDC dc { nullptr };
            plat::HGDIOBJ old { nullptr };
            plat::HBITMAP bitmap { nullptr };
            ~Scratch()
            {
                // A bitmap cannot be deleted while it is selected into a DC, so the old one goes
                // back first.
                if (dc && old)
                    plat::SelectObject(dc, old);
                if (bitmap)
                    plat::DeleteObject(bitmap);
                if (dc)
                    plat::DeleteDC(dc);
            }
            // Makes a memory DC with a bitmap holding a copy of the data. On failure it returns
            // false and the destructor frees whatever was made. `size` must not exceed the
            // bitmap's own bytes.
            bool Make(plat::HDC target, const plat::BITMAPINFO* info, const void* data, std::size_t size)
            {
                void* bits = nullptr;
                dc = plat::CreateCompatibleDC(target);
                bitmap = plat::CreateDIBSection(dc, info, plat::DIB_RGB_COLORS, &bits, nullptr, 0);
                if (!dc || !bitmap || !bits)
                    return false;
                std::memcpy(bits, data, size);
                old = plat::SelectObject(dc, bitmap);
                return old != nullptr;
            }
        };
        Scratch image, second, maskBits;
        // Bit 1 is white and means draw, bit 0 is black and means keep the page, which is also how
        // PlgBlt reads its mask.
        auto makeMask = [&]() {
            Info mi {};
            mi.header.biWidth = sw;
            mi.header.biHeight = sh;
            mi.header.biBitCount = 1;
            mi.colours[0] = 0x000000;
            mi.colours[1] = 0xFFFFFF;
            return maskBits.Make(dc, reinterpret_cast<const plat::BITMAPINFO*>(&mi), mask,
                                 static_cast<std::size_t>(Stride(sw, 1)) * sh);
        };
        // Upper left, upper right and lower left corner; PlgBlt works out the fourth, and here the
        // shape is a plain rectangle.
        const plat::POINT parallelogram[3] = { { x, top }, { x + w, top }, { x, top + h } };
        // Stays 0 when a bitmap cannot be made, so that case ends in the error below as well.
        int result = 0;
        if (w == sw && h == sh) {
            if (!maskFlag) {
                result = plat::SetDIBitsToDevice(dc, x, top, sw, sh, 0, 0, 0, sh, pixels, bmi, plat::DIB_RGB_COLORS);
            } else if (!mask) {
                if (image.Make(dc, bmi, pixels, bytes)) {
                    // AND with black gives black on any page, but another colour would mix with
                    // what lies below. So the foreground pixels are first painted white with OR,
                    // and the AND that follows leaves the pure colour.
                    if (m_mode == 0 && !blackForeground) {
                        Info inverse = info;
                        inverse.colours[0] = 0x000000;
                        inverse.colours[1] = 0xFFFFFF;
                        if (second.Make(dc, reinterpret_cast<const plat::BITMAPINFO*>(&inverse), pixels, bytes))
                            plat::BitBlt(dc, x, top, w, h, second.dc, 0, 0, plat::SRCPAINT);
                    }
                    // White pixels leave the page as it is under AND.
                    result = plat::BitBlt(dc, x, top, w, h, image.dc, 0, 0, plat::SRCAND);
                }
            } else if (image.Make(dc, bmi, pixels, bytes) && makeMask()) {
                if (m_mode == 0) {
                    // The mask first whitens every pixel to be drawn; the AND then puts the image
                    // there.
                    plat::BitBlt(dc, x, top, w, h, maskBits.dc, 0, 0, plat::SRCPAINT);
                    result = plat::BitBlt(dc, x, top, w, h, image.dc, 0, 0, plat::SRCAND);
                } else {
                    result = plat::PlgBlt(dc, parallelogram, image.dc, 0, 0, sw, sh, maskBits.bitmap, 0, 0);
                }
            }
        } else {
            // One-bit images keep their black pixels if rows or columns are dropped, while colour
            // images simply lose the dropped ones. The earlier mode is put back below.
            const int previous = plat::SetStretchBltMode(dc, m_mode == 0 ? plat::BLACKONWHITE : plat::COLORONCOLOR);
            if (!maskFlag)
                result = plat::StretchDIBits(dc, x, top, w, h, 0, 0, sw, sh, pixels, bmi, plat::DIB_RGB_COLORS,
                                             plat::SRCCOPY);
            else if (!mask) {
                if (image.Make(dc, bmi, pixels, bytes))
                    result = plat::StretchBlt(dc, x, top, w, h, image.dc, 0, 0, sw, sh, plat::SRCAND);
            } else if (image.Make(dc, bmi, pixels, bytes) && makeMask()) {
                result = plat::PlgBlt(dc, parallelogram, image.dc, 0, 0, sw, sh, maskBits.bitmap, 0, 0);
            }
            if (previous)
                plat::SetStretchBltMode(dc, previous);
        }
        // The user sees the message first; the error raised afterwards also stops the remaining
        // bands.
        if (result == 0) {
            if (m_device.error_handler) {
                const std::wstring text = L"The image could not be sent to the printer (error "
                    + std::to_wstring(plat::GetLastError()) + L").";
                m_device.error_handler->message(HT_String(text.c_str()), loadGDIPrnStringResource(602), 0x40);
            }
            Raise("gdi_plotter_draw_dci_ism_image");
        }
    }

    Optimized_GDI_Plotter_Device& m_device;
    HT_Rendition* m_rendition;
    Point m_a, m_b;
    HT_Image_Request& m_request;
    int m_colourSystem;
    const HT_Palette& m_palette;
    int m_mode { 0 };
    // Sized in Prepare for the largest band.
    std::unique_ptr<std::uint8_t[]> m_band, m_maskSource, m_mask;
    // Device pixels per fetched pixel in both directions, at least 1 once Prepare has run.
    // DrawBand may raise it.
    double m_factor { 1.0 };
    // Counted in device rows and never below 1, so the loop in Run makes progress.
    int m_bandHeight { 1 };
    std::int32_t m_limit { 0 };
    // The whole palette in mode 1; otherwise key, white and foreground in the first three entries.
    std::uint8_t m_colours[256][3] {};
    struct ClipPoint {
        std::int32_t x, y;
    };
    std::vector<ClipPoint> m_clip;
    void* m_clipPointer { nullptr };
    bool m_maskFlag { false };
};

void FillPalette(HT_Palette& palette)
{
    static constexpr HT_Color kBasic[8] = { { 255, 255, 255, 255 }, { 0, 0, 0, 255 },     { 255, 0, 0, 255 },
                                            { 0, 255, 0, 255 },     { 255, 255, 0, 255 }, { 0, 0, 255, 255 },
                                            { 255, 0, 255, 255 },   { 0, 255, 255, 255 } };
    std::copy(std::begin(kBasic), std::end(kBasic), palette.entries);
    // Six levels for each of three colours make 216 entries. From index 8 they reach up to 223,
    // and the loop below fills the rest with black.
    HT_Color_Cube cube(2, 1.0, 0.0);
    cube.set_levels(6, 6, 6);
    cube.validate();
    palette.install(cube, 8);
    for (int i = 224; i < 256; ++i)
        palette.entries[i] = HT_Color { 0, 0, 0, 255 };
}

// Mode 0 is one bit, 1 is palette and 7 is 24-bit colour. Colour system 2 forces one bit for every
// image. Pixel types 1 and 2 use the palette, unless second_mode is 2 and a mask is needed.
int ChooseMode(int colourSystem, const HT_Image_Request& request, bool maskFlag)
{
    if (colourSystem == 2 || request.pixel_type == 0)
        return 0;
    if (request.pixel_type == 1 || request.pixel_type == 2)
        return request.second_mode == 2 && maskFlag ? 0 : 1;
    return colourSystem == 1 ? 7 : 1;
}

} // namespace

// Takes an image from the device's callbacks through to the printer. No exception leaves it: an
// HT_Error goes to the hook and the error handler, anything else ends the drawing quietly.
void DrawImage(Optimized_GDI_Plotter_Device& device, HT_Rendition* rendition, const int* a, const int* b,
               HT_Image* image) noexcept
{
    // Declared outside the try block, so the drop at the end also runs after an exception.
    HT_Palette* palette = nullptr;
    try {
        if (!image || !image->request)
            return;
        HT_Image_Request& request = *image->request;
        const int colourSystem = device.current_renderer_options().color_system();
        palette = ht_hold(new HT_Palette);
        // Done before the direct routine too, since that draws on the DC itself.
        device.flush_buffer();
        device.buffer().reset();
        const int H = device.page_height;
        // An OLE image without a clip region may be drawn by the host's own routine, with y turned
        // into page rows counted from the top. A zero result means it did not draw, and the usual
        // path goes on.
        if (request.ole && !(rendition && rendition->clip_region) && request.direct_draw
            && std::memcmp(&request.direct_draw->tag, "ELOH", 4) == 0 && request.direct_draw->routine
            && request.direct_draw->routine(device.output_dc, a[0], H - a[1], b[0], H - b[1], H,
                                            request.direct_draw->user_data)) {
            // This return bypasses the drop at the end, so the palette is dropped here.
            ht_drop(palette);
            return;
        }
        if (!device.using_dc_rendition(rendition))
            device.use_dc_rendition(rendition);
        if (!palette)
            Raise("buffer");
        FillPalette(*palette);
        try {
            Raster_Plot plot(device, rendition, Point { a[0], a[1], a[2] }, Point { b[0], b[1], b[2] }, request,
                             colourSystem, *palette);
            plot.Run(ChooseMode(colourSystem, request, plot.MaskFlag()));
        } catch (const HT_Error& error) {
            // The hook hears of the failure with code 2, before the error itself is reported.
            if (device.image_hook)
                device.image_hook->notify(2, a, image);
            if (device.error_handler)
                device.error_handler->report(error);
        }
    } catch (...) {
        // Nothing leaves an image action.
    }
    ht_drop(palette);
}

} // namespace qelgdi
