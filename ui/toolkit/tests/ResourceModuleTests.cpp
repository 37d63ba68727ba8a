// Files of other programs as the toolkit meets them: an icon file written by ImageMagick packed
// as a resource module's icon group, and pictures shown by the image control.
#include "ToolkitTestSupport.h"

#include "toolkit/controls/PassiveControls.h"
#include "toolkit/graphics/DoubleBuffer.h"

#include "plat/GdiSurface.h"
#include "plat/Icons.h"
#include "plat/Resources.h"
#include "plat/Text.h"

#include <fstream>
#include <iterator>
#include <thread>

using namespace qelan;
using namespace qelan::test;

namespace {

unsigned Word(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
unsigned Dword(const std::string& b, std::size_t at) { return Word(b, at) | Word(b, at + 2) << 16; }

// The images of an .ico file as RT_ICON ids 1, 2, ... and their group as RT_GROUP_ICON `id`.
bool PackIconFile(const std::string& ico, int id, plat::ResourcePackWriter& pack)
{
    std::ifstream in(ico, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 6 || Word(b, 2) != 1)
        return false;
    const unsigned count = Word(b, 4);
    std::vector<std::uint8_t> group(b.begin(), b.begin() + 6);
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        if (entry + 16 > b.size())
            return false;
        const unsigned size = Dword(b, entry + 8), offset = Dword(b, entry + 12);
        if (offset + size > b.size())
            return false;
        group.insert(group.end(), b.begin() + entry, b.begin() + entry + 12);
        group.push_back(static_cast<std::uint8_t>(i + 1));
        group.push_back(0);
        pack.Add(plat::RT_ICON, plat::MAKEINTRESOURCEW(int(i + 1)),
                 std::vector<std::uint8_t>(b.begin() + offset, b.begin() + offset + size));
    }
    pack.Add(plat::RT_GROUP_ICON, plat::MAKEINTRESOURCEW(id), group);
    return true;
}

class ToolkitResourceModule : public ToolkitTest {};

// The module's icon comes before the PNG block of the same id; an id the module has no icon for
// still gives the converted PNG.
TEST_F(ToolkitResourceModule, IconsComeFromTheModulesIconGroup)
{
    const std::string ico = (m_root.tmp() / "mark.ico").string();
    ASSERT_EQ(plat::test::RunShell("convert -size 32x32 xc:'#2080C0' -alpha set -define icon:auto-resize=32,16 '" + ico
                                   + "'"),
              0);
    plat::ResourcePackWriter pack;
    ASSERT_TRUE(PackIconFile(ico, 3100, pack));
    const std::filesystem::path module = m_root.tmp() / "module.res";
    ASSERT_TRUE(pack.Write(module));

    std::thread([&] {
        CGraphicalResourceManager* m = CGraphicalResourceManager::Create(module.wstring().c_str());
        ASSERT_NE(m, nullptr);
        m->SetColorMode(1);
        for (int size : { 16, 32 }) {
            plat::HICON icon = m->GetIcon(3100, size, 1, 2);
            ASSERT_NE(icon, nullptr) << size;
            auto surface = plat::gfx::SurfaceOfBitmap(reinterpret_cast<plat::HBITMAP>(icon));
            ASSERT_NE(surface, nullptr) << size;
            EXPECT_EQ(surface->Width(), size);
            EXPECT_EQ(surface->Pixel(size / 2, size / 2), 0xFF2080C0u) << size;
            plat::DestroyIcon(icon);
        }
        plat::HICON fallback = m->GetIcon(3200, 32, 1, 2); // no icon, no PNG: the fall-back image
        ASSERT_NE(fallback, nullptr);
        auto surface = plat::gfx::SurfaceOfBitmap(reinterpret_cast<plat::HBITMAP>(fallback));
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->Width(), 16);
        plat::DestroyIcon(fallback);
        CGraphicalResourceManager::Release();
    }).join();
}

} // namespace

namespace {

class ToolkitImageControlFiles : public ToolkitTest {};

// Pictures written by ImageMagick, cjpeg and tiffcp reach the back buffer fitted into the image
// control's area: 400 x 300 in a 330 x 250 control is drawn 300 x 225 from (15, 10), over the
// background that fills the rest of the area.
TEST_F(ToolkitImageControlFiles, ImageControlDrawsOtherToolsFiles)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    const std::filesystem::path dir = m_root.tmp();
    auto at = [&](const char* name) { return "'" + (dir / name).string() + "'"; };
    ASSERT_EQ(plat::test::RunShell("convert -size 400x300 xc:'#FF8000' " + at("o.ppm") + " && convert " + at("o.ppm")
                                   + " PNG8:" + at("o8.png") + " && convert " + at("o.ppm") + " -alpha set PNG32:"
                                   + at("o32.png") + " && cjpeg -quality 95 " + at("o.ppm") + " > " + at("o.jpg")
                                   + " && convert " + at("o.ppm") + " " + at("o0.tif") + " && tiffcp -c lzw "
                                   + at("o0.tif") + " " + at("o.tif") + " && convert " + at("o.ppm") + " BMP3:"
                                   + at("o.bmp")),
              0);
    const std::string background = Hex(CGraphicalResourceManager::GetInstance()->GetColor(0x80000002, 1, 2));
    plat::HWND window = Plain(0, 0, 330, 250);
    CGraphicsManager manager(window);
    DoubleBuffer* buffer = manager.GetDoubleBuffer();
    for (const char* name : { "o8.png", "o32.png", "o.jpg", "o.tif", "o.bmp" }) {
        ImageControl image(buffer, nullptr, (dir / name).wstring());
        image.SetRect(RECT { 0, 0, 330, 250 });
        image.Draw();
        const std::string png = (dir / "shown.png").string();
        buffer->SaveToPng(plat::FromUtf8(png));
        struct Probe {
            int x, y;
            std::string colour;
        } probes[] = {
            { 16, 11, "#FF8000" }, { 313, 233, "#FF8000" }, { 165, 120, "#FF8000" }, // corners and centre
            { 165, 237, background }, { 16, 248, background }, // below the picture, inside the area
        };
        for (const Probe& p : probes) {
            const std::string got = PixelOf(png, p.x, p.y);
            if (p.colour == "#FF8000" && std::string(name) == "o.jpg") {
                EXPECT_NEAR(std::stoi(got.substr(3, 2), nullptr, 16), 0x80, 6) << name << " " << p.x << "," << p.y;
                EXPECT_EQ(got.substr(1, 2), "FF") << name;
            } else {
                EXPECT_EQ(got, p.colour) << name << " at " << p.x << "," << p.y;
            }
        }
    }
}

} // namespace
