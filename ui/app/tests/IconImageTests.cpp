// The images of the icon table: every key finds an image of its own block in the pack the
// generator writes, and every image is a sound PNG (pngcheck).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>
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

// The images windows name by id keep clear of the icon table's: a key may sit right beside an
// alignment button's image (the table's own 8130 and 8140 do), not on it, nor in a toolbar
// image's block.
TEST(IconImages, IdImagesCollideWithNoKey)
{
    struct Case {
        ui_icons::IconRow row;
        const char* error; // empty: accepted
    } cases[] = {
        { { L"icon.beside", 8130, 0b1 }, "" },
        { { L"icon.before", 8125, 0b1 }, "" },
        { { L"icon.none", 8126, 0 }, "" },
        { { L"icon.on", 8126, 0b1 }, "the alignment button image 8126 is also the image of icon.on" },
        { { L"icon.faint", 8125, 0b10000 }, "the alignment button image 8129 is also the image of icon.faint" },
        { { L"icon.last", 8174, 0b1000 }, "the alignment button image 8177 is also the image of icon.last" },
        { { L"icon.toolbar", 5794, 0b1 }, "the key's image 5794 lies in the block of a toolbar image" },
    };
    for (const Case& c : cases) {
        std::string error;
        const ui_icons::IconRow rows[] = { { L"icon.first", 5000, 0b1 }, c.row };
        EXPECT_EQ(ui_icons::CheckIdImages(rows, error), std::string(c.error).empty()) << plat::ToUtf8(c.row.key);
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_TRUE(ui_icons::CheckIdImages(ui_icons::IconRows(), error)) << error;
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

namespace {

// The pixels of the image of a resource id in the shipped pack (empty when missing).
std::vector<plat::Gdiplus::ARGB> Pixels(plat::HMODULE pack, unsigned id, const fs::path& scratch)
{
    plat::HRSRC found = plat::FindResourceExW(pack, L"PNG", plat::MAKEINTRESOURCEW(id), 0);
    if (!found)
        return {};
    const auto* data = static_cast<const char*>(plat::LockResource(plat::LoadResource(pack, found)));
    std::ofstream(scratch, std::ios::binary).write(data, plat::SizeofResource(pack, found));
    std::unique_ptr<plat::Gdiplus::Bitmap> image(plat::Gdiplus::Bitmap::FromFile(scratch.wstring().c_str()));
    std::vector<plat::Gdiplus::ARGB> pixels;
    for (unsigned y = 0; image && y < image->GetHeight(); ++y)
        for (unsigned x = 0; x < image->GetWidth(); ++x) {
            plat::Gdiplus::Color c;
            image->GetPixel(static_cast<int>(x), static_cast<int>(y), &c);
            pixels.push_back(c.GetValue());
        }
    return pixels;
}

int Opacity(const std::vector<plat::Gdiplus::ARGB>& pixels)
{
    long sum = 0;
    for (auto p : pixels)
        sum += static_cast<long>(p >> 24);
    return pixels.empty() ? 0 : static_cast<int>(sum / static_cast<long>(pixels.size()));
}

} // namespace

// Settings a person tells apart by their icons: each of these shows a picture of its own, and
// the page navigation buttons have a fainter disabled look (offset 3) beside their arrows.
TEST(IconImages, SettingsAndNavigationAreToldApart)
{
    plat::test::TempRoot root;
    std::uintptr_t token = 0;
    plat::Gdiplus::GdiplusStartupInput input;
    plat::Gdiplus::GdiplusStartup(&token, &input, nullptr);
    plat::HMODULE pack = plat::LoadResourcePack((plat::FromUtf8(QEL_SOURCE_DIR) + L"/data/ui/qelkpx2ui.so.res").c_str());
    ASSERT_NE(pack, nullptr);
    auto idOf = [](const wchar_t* key) {
        for (const ui_icons::IconRow& row : ui_icons::IconRows())
            if (std::wstring(row.key) == key)
                return static_cast<unsigned>(row.id);
        return 0u;
    };
    const wchar_t* settings[] = { L"icon.mediaType.ANY", L"icon.mediaSource.ROLL_1", L"icon.collate.ON",
        L"icon.quality.AUTO", L"icon.colorMode.COLOR", L"icon.rotation", L"icon.scaling.auto", L"icon.folding.1",
        L"icon.stamp.background", L"icon.cutMethod.STANDARD", L"icon.mirror.On", L"icon.docBoxDestination.INBOX_ONLY" };
    std::map<std::vector<plat::Gdiplus::ARGB>, std::string> seen;
    for (const wchar_t* key : settings) {
        const auto pixels = Pixels(pack, idOf(key), root.path() / "image.png");
        ASSERT_FALSE(pixels.empty()) << plat::ToUtf8(key);
        const auto [at, added] = seen.emplace(pixels, plat::ToUtf8(key));
        EXPECT_TRUE(added) << plat::ToUtf8(key) << " looks like " << at->second;
    }
    for (const wchar_t* key : { L"icon.go-first", L"icon.go-previous", L"icon.go-next", L"icon.go-last" }) {
        const auto enabled = Pixels(pack, idOf(key), root.path() / "image.png");
        const auto disabled = Pixels(pack, idOf(key) + 3, root.path() / "image.png");
        ASSERT_FALSE(enabled.empty() || disabled.empty()) << plat::ToUtf8(key);
        EXPECT_LT(Opacity(disabled) * 3, Opacity(enabled) * 2) << plat::ToUtf8(key) << ": the disabled look is fainter";
    }
    plat::FreeResourcePack(pack);
    plat::Gdiplus::GdiplusShutdown(token);
}

// The template and custom page size windows' toolbar buttons name their images by id (share,
// stop sharing, import, export all), and so do their rows' owner marks (shared, locked, own):
// each is a picture of its own in the shipped pack, with its disabled look, and no setting's key
// shows one of them (before, the print qualities' icons sat in those blocks, so the buttons and
// marks showed settings' pictures).
TEST(IconImages, ToolbarImagesAreTheirOwn)
{
    plat::test::TempRoot root;
    std::uintptr_t token = 0;
    plat::Gdiplus::GdiplusStartupInput input;
    plat::Gdiplus::GdiplusStartup(&token, &input, nullptr);
    plat::HMODULE pack
        = plat::LoadResourcePack((plat::FromUtf8(QEL_SOURCE_DIR) + L"/data/ui/qelkpx2ui.so.res").c_str());
    ASSERT_NE(pack, nullptr);
    const unsigned toolbar[] = { 5792, 5798, 5828, 5834, 5804, 5810, 5816 };
    std::set<std::vector<plat::Gdiplus::ARGB>> pictures;
    for (const unsigned id : toolbar) {
        for (const ui_icons::IconRow& row : ui_icons::IconRows()) {
            EXPECT_FALSE(row.id >= id && row.id < id + 6) << plat::ToUtf8(row.key) << " lies in the block " << id;
        }
        const auto pixels = Pixels(pack, id, root.path() / "image.png");
        ASSERT_FALSE(pixels.empty()) << id;
        EXPECT_TRUE(pictures.insert(pixels).second) << id << " looks like another toolbar image";
        EXPECT_FALSE(Pixels(pack, id + 3, root.path() / "image.png").empty()) << id << ": its disabled look";
    }
    for (const ui_icons::IconRow& row : ui_icons::IconRows()) {
        if (row.offsets == 0)
            continue;
        EXPECT_EQ(pictures.count(Pixels(pack, row.id, root.path() / "image.png")), 0u)
            << plat::ToUtf8(row.key) << " shows a toolbar image";
    }
    plat::FreeResourcePack(pack);
    plat::Gdiplus::GdiplusShutdown(token);
}
