// The images of the icon table: every key finds an image of its own block in the pack the
// generator writes, and every image is a sound PNG (pngcheck).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "plat/GdiPlus.h"
#include "plat/Resources.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "resources/IconTable.h"
#include "tools/IconImages.h"

namespace {

namespace fs = std::filesystem;

TEST(IconImages, EveryKeyFindsItsOwnSoundImage)
{
    plat::test::TempRoot root;
    std::uintptr_t token = 0;
    plat::Gdiplus::GdiplusStartupInput input;
    plat::Gdiplus::GdiplusStartup(&token, &input, nullptr);
    plat::ResourcePackWriter writer;
    std::string error;
    ASSERT_TRUE(ui_icons::AddIconImages(writer, root.path() / "scratch.png", error)) << error;
    plat::Gdiplus::GdiplusShutdown(token);
    const fs::path packFile = root.path() / "icons.res";
    ASSERT_TRUE(writer.Write(packFile));

    plat::HMODULE pack = plat::LoadResourcePack(plat::FromUtf8(packFile.string()).c_str());
    ASSERT_NE(pack, nullptr);
    const fs::path images = root.path() / "images";
    fs::create_directories(images);
    std::set<unsigned> written;
    for (const ui_icons::IconRow& row : ui_icons::IconRows()) {
        const std::string key = plat::ToUtf8(row.key);
        plat::HRSRC found = plat::FindResourceExW(pack, L"PNG", plat::MAKEINTRESOURCEW(row.id), 0);
        if (row.offsets == 0) {
            // A block without image: the toolkit shows its own fall-back.
            EXPECT_EQ(found, nullptr) << key;
            continue;
        }
        ASSERT_NE(found, nullptr) << key;
        if (!written.insert(row.id).second)
            continue;
        const auto* data = static_cast<const char*>(plat::LockResource(plat::LoadResource(pack, found)));
        std::ofstream(images / (std::to_string(row.id) + ".png"), std::ios::binary)
            .write(data, plat::SizeofResource(pack, found));
    }
    EXPECT_EQ(plat::FindResourceExW(pack, L"PNG", plat::MAKEINTRESOURCEW(3005), 0), nullptr);
    plat::FreeResourcePack(pack);
    EXPECT_EQ(plat::test::RunShell("cd '" + images.string() + "' && pngcheck -q *.png"), 0);
    EXPECT_GT(written.size(), 500u);
}

// The skin pack the toolkit ships holds every image of the table, not the fall-back.
TEST(IconImages, TheShippedSkinPackHoldsThem)
{
    plat::HMODULE pack = plat::LoadResourcePack((plat::FromUtf8(QEL_SOURCE_DIR) + L"/data/ui/qelkpx2ui.so.res").c_str());
    ASSERT_NE(pack, nullptr);
    for (const ui_icons::IconRow& row : ui_icons::IconRows()) {
        if (row.offsets != 0) {
            EXPECT_NE(plat::FindResourceExW(pack, L"PNG", plat::MAKEINTRESOURCEW(row.id), 0), nullptr)
                << plat::ToUtf8(row.key);
        }
    }
    plat::FreeResourcePack(pack);
}

} // namespace
