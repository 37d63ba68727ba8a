#include "tools/IconImages.h"

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "plat/GdiPlus.h"
#include "resources/IconTable.h"

namespace Gp = plat::Gdiplus;

namespace ui_icons {

namespace {

constexpr int kSize = 32;

// A picture of its own for each block: a frame and a fill whose colours and marks come from
// the block id, and a mark per image offset, so that every image is told apart at a glance.
void Paint(Gp::Graphics& g, unsigned id, int offset)
{
    const unsigned hue = id * 2654435761u;
    const Gp::Color fill(0xFF000000u | (hue & 0x00FFFFFFu) | 0x00404040u);
    const Gp::Color ink(0xFF003B5Fu);
    g.Clear(Gp::Color(0x00000000u));
    Gp::SolidBrush fillBrush(fill), inkBrush(ink);
    Gp::Pen pen(ink, 2);
    g.FillRectangle(&fillBrush, 2, 2, kSize - 4, kSize - 4);
    g.DrawRectangle(&pen, 2, 2, kSize - 5, kSize - 5);
    // The block id as a 3 x 4 grid of dots (its low twelve bits).
    for (int bit = 0; bit < 12; ++bit)
        if ((id >> bit) & 1u)
            g.FillRectangle(&inkBrush, 6 + (bit % 4) * 5, 6 + (bit / 4) * 5, 3, 3);
    for (int i = 0; i <= offset; ++i)
        g.FillRectangle(&inkBrush, 6 + i * 4, kSize - 9, 3, 3);
}

std::vector<std::uint8_t> Encode(unsigned id, int offset, const std::filesystem::path& scratch, const Gp::CLSID& png)
{
    Gp::Bitmap bitmap(kSize, kSize, Gp::PixelFormat32bppARGB);
    {
        Gp::Graphics g(static_cast<Gp::Image*>(&bitmap));
        Paint(g, id, offset);
    }
    if (bitmap.Save(scratch.wstring().c_str(), &png) != Gp::Ok)
        return {};
    std::ifstream in(scratch, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool PngEncoder(Gp::CLSID& clsid)
{
    plat::UINT count = 0, bytes = 0;
    Gp::GetImageEncodersSize(&count, &bytes);
    std::vector<Gp::ImageCodecInfo> encoders(count);
    if (count == 0 || Gp::GetImageEncoders(count, bytes, encoders.data()) != Gp::Ok)
        return false;
    for (const auto& encoder : encoders)
        if (encoder.MimeType && std::wstring(encoder.MimeType) == L"image/png") {
            clsid = encoder.Clsid;
            return true;
        }
    return false;
}

} // namespace

bool AddIconImages(plat::ResourcePackWriter& writer, const std::filesystem::path& scratch, std::string& error)
{
    Gp::CLSID png {};
    if (!PngEncoder(png)) {
        error = "no PNG encoder";
        return false;
    }
    // Resource ids already written: a key may name an image inside another key's block.
    std::set<unsigned> done;
    for (const IconRow& row : IconRows())
        for (int offset = 0; offset < 6; ++offset) {
            const unsigned resource = row.id + static_cast<unsigned>(offset);
            if (!(row.offsets & (1u << offset)) || !done.insert(resource).second)
                continue;
            auto data = Encode(row.id, offset, scratch, png);
            if (data.empty()) {
                error = "cannot encode image " + std::to_string(resource);
                return false;
            }
            writer.Add(L"PNG", plat::MAKEINTRESOURCEW(static_cast<int>(resource)), std::move(data));
        }
    std::filesystem::remove(scratch);
    return true;
}

} // namespace ui_icons
