// The stand-in PDL manager renders page files with the real kernel: the thumbnail shows the inked
// part of the page at a tenth of the device resolution.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pdlmng/IPdlNqzManager.h"
#include "plat/Imaging.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;

pdlmng::IPdlNqzManager* NewManager()
{
    static void* library = ::dlopen((std::string(QEL_BIN_DIR) + "/qelkpx2packaging/qelkpx2pdlmng.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create = library ? reinterpret_cast<pdlmng::IPdlNqzManager* (*)()>(::dlsym(library, "GetClass")) : nullptr;
    return create ? create() : nullptr;
}

bool Dark(const plat::imaging::Image& image, int x, int y)
{
    return image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4] < 128;
}

struct Thumbnail {
    bool written { false };
    plat::imaging::Image image;
};

Thumbnail Render(const fs::path& dir, const std::string& page, std::int32_t width = 100'000,
    std::int32_t length = 100'000)
{
    const fs::path pageFile = dir / "job_1.qelkpx2";
    const fs::path target = dir / "job_1_thumb_bw.qelkpx2";
    std::ofstream(pageFile, std::ios::binary) << page;
    fs::remove(target);
    pdlmng::IPdlNqzManager* manager = NewManager();
    EXPECT_NE(manager, nullptr) << ::dlerror();
    Thumbnail out;
    if (!manager)
        return out;
    manager->Initialize(true, 0.1f, false);
    manager->RenderThumbnail(plat::FromUtf8(pageFile.string()).c_str(), plat::FromUtf8(target.string()).c_str(),
        width, length, 0, 0);
    manager->Release();
    if (auto image = plat::imaging::ReadTiff(target)) {
        out.written = true;
        out.image = std::move(*image);
    }
    return out;
}

TEST(PdlManager, ThumbnailShowsTheInkedPartOfThePage)
{
    plat::test::TempRoot root;
    // A 100 mm square (4000 plotter units) 10 mm from the origin and its diagonal, behind a job
    // prologue.
    const std::string page = "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\n\x1b%-1B"
                             "IN;SP1;PA400,400;PD4400,400,4400,4400,400,4400,400,400;PA400,400;PD4400,4400;\x1b%-12345X";
    const Thumbnail t = Render(root.path(), page);
    ASSERT_TRUE(t.written);
    // 100 mm at 60 dpi is 236 pixels, with a border of 4 on each side.
    EXPECT_NEAR(t.image.width, 244, 3);
    EXPECT_NEAR(t.image.height, 244, 3);
    const int w = t.image.width, h = t.image.height;
    // Two full rows and two full columns: the square's sides.
    int fullRows = 0, fullColumns = 0;
    for (int i = 0; i < h; ++i) {
        int dark = 0;
        for (int x = 0; x < w; ++x)
            dark += Dark(t.image, x, i);
        fullRows += dark > (w - 8) * 9 / 10;
    }
    for (int i = 0; i < w; ++i) {
        int dark = 0;
        for (int y = 0; y < h; ++y)
            dark += Dark(t.image, i, y);
        fullColumns += dark > (h - 8) * 9 / 10;
    }
    EXPECT_EQ(fullRows, 2);
    EXPECT_EQ(fullColumns, 2);
    EXPECT_FALSE(Dark(t.image, 0, 0)) << "white border";
    // The diagonal passes the middle; a point off both diagonals and sides stays white.
    bool middle = false;
    for (int d = -4; d <= 4; ++d)
        middle = middle || Dark(t.image, w / 2 + d, h / 2);
    EXPECT_TRUE(middle);
    EXPECT_FALSE(Dark(t.image, w / 4, h / 2));
}

TEST(PdlManager, BlankAndUnreadablePages)
{
    plat::test::TempRoot root;
    // An empty page gives a white picture of the box (50 mm x 20 mm at 60 dpi).
    const Thumbnail blank = Render(root.path(), "IN;", 50'000, 20'000);
    ASSERT_TRUE(blank.written);
    EXPECT_NEAR(blank.image.width, 118, 1);
    EXPECT_NEAR(blank.image.height, 47, 1);
    for (std::size_t i = 0; i < blank.image.rgba.size(); i += 4)
        ASSERT_EQ(blank.image.rgba[i], 255);

    // A page file that cannot be read gives no thumbnail.
    pdlmng::IPdlNqzManager* manager = NewManager();
    ASSERT_NE(manager, nullptr);
    manager->Initialize(false, 0.1f, true);
    const fs::path target = root.path() / "none.tif";
    manager->RenderThumbnail(plat::FromUtf8((root.path() / "missing.qelkpx2").string()).c_str(),
        plat::FromUtf8(target.string()).c_str(), 10'000, 10'000, 0, 0);
    manager->Release();
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
