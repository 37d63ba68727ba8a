// Resource packs: keys by ordinal and by name, language fall-back, resource modules opened
// by path, and packs that are cut short or lie about their sizes.
#include "plat/Controls.h"
#include "plat/Resources.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace plat;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

TEST(WinResources, PacksAnswerByOrdinalAndNameAndRefuseDamage)
{
    plat::test::TempRoot root;
    auto path = root.tmp() / "skin.res";
    ResourcePackWriter writer;
    writer.Add(L"PNG", MAKEINTRESOURCEW(3005), Bytes("fallback image"));
    writer.Add(L"PNG", MAKEINTRESOURCEW(3006), Bytes("german"), 0x0407);
    writer.Add(RT_DIALOG, MAKEINTRESOURCEW(3000), Bytes("template"));
    writer.Add(RT_RCDATA, L"Settings", Bytes("named"));
    ASSERT_TRUE(writer.Write(path));

    HMODULE pack = LoadResourcePack(path.wstring().c_str());
    ASSERT_NE(pack, nullptr);
    struct Row {
        const char* what;
        const wchar_t* type;
        const wchar_t* name;
        WORD language;
        const char* expected; // null: not found
    } rows[] = {
        { "png by ordinal", L"png", MAKEINTRESOURCEW(3005), 0, "fallback image" },
        { "other language falls back", L"PNG", MAKEINTRESOURCEW(3006), 0x0409, "german" },
        { "dialog", RT_DIALOG, MAKEINTRESOURCEW(3000), 0, "template" },
        { "name without case", RT_RCDATA, L"SETTINGS", 0, "named" },
        { "ordinal is not a name", RT_RCDATA, MAKEINTRESOURCEW(1), 0, nullptr },
        { "wrong type", RT_BITMAP, MAKEINTRESOURCEW(3005), 0, nullptr },
    };
    for (const auto& r : rows) {
        HRSRC found = FindResourceExW(pack, r.type, r.name, r.language);
        if (!r.expected) {
            EXPECT_EQ(found, nullptr) << r.what;
            continue;
        }
        ASSERT_NE(found, nullptr) << r.what;
        const auto* data = static_cast<const char*>(LockResource(LoadResource(pack, found)));
        EXPECT_EQ(std::string(data, SizeofResource(pack, found)), r.expected) << r.what;
    }
    // A resource of one pack is no resource of another module.
    HRSRC png = FindResourceW(pack, MAKEINTRESOURCEW(3005), L"PNG");
    EXPECT_EQ(LoadResource(nullptr, png), nullptr);
    EXPECT_TRUE(FreeResourcePack(pack));
    EXPECT_FALSE(FreeResourcePack(pack));

    // Every truncation and a data size past the end are refused.
    std::ifstream in(path, std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto damaged = root.tmp() / "damaged.res";
    for (std::size_t n = 0; n < whole.size(); n += 7) {
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << whole.substr(0, n);
        EXPECT_EQ(LoadResourcePack(damaged.wstring().c_str()), nullptr) << n;
    }
    std::string lying = whole;
    lying[16 + 28] = '\xff'; // first block's size
    lying[16 + 31] = '\x7f';
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << lying;
    EXPECT_EQ(LoadResourcePack(damaged.wstring().c_str()), nullptr);
}

} // namespace
