/*
 * Reads version strings back from files that carry them as a block of text marks. Query goes
 * through the Win32 sequence of size, block, translation and string, and returns a bracketed word
 * naming the step that failed, so a test can tell a file without marks from a missing key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plat/Text.h"
#include "plat/VersionInfo.h"
#include "plat/test/TempRoot.h"

namespace {

std::wstring Query(const std::filesystem::path& file, const std::wstring& key)
{
    const std::wstring path = plat::FromUtf8(file.string());
    plat::DWORD handle = 0;
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return L"(none)";
    std::vector<unsigned char> block(size);
    if (!plat::GetFileVersionInfoW(path.c_str(), handle, size, block.data()))
        return L"(unread)";
    void* pairs = nullptr;
    plat::UINT length = 0;
    // One language and code page pair takes two WORDs, so fewer than 4 bytes cannot be used.
    if (!plat::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &pairs, &length) || length < 4)
        return L"(no translation)";
    const auto* words = static_cast<const plat::WORD*>(pairs);
    wchar_t sub[128];
    // For the words 0x0409 and 0x04b0 this gives "\StringFileInfo\040904b0\FileVersion". The hex
    // digits are lower case, yet the test file writes FileVersion under 040904B0, so the lookup
    // has to ignore case.
    std::swprintf(sub, 128, L"\\StringFileInfo\\%04x%04x\\%ls", words[0], words[1], key.c_str());
    void* text = nullptr;
    if (!plat::VerQueryValueW(block.data(), sub, &text, &length))
        return L"(no key)";
    // The text is copied into the returned string before the block is freed.
    return static_cast<const wchar_t*>(text);
}

TEST(VersionInfoTest, MarksInFilesAndLibraries)
{
    plat::test::TempRoot root;
    const auto file = root.path() / "plugin.hdi";
    // The explicit length of 10 keeps the two zero bytes; without it the string would end after
    // "ELF". The marks therefore start in the middle of binary data.
    std::ofstream(file, std::ios::binary) << std::string("\x7f" "ELF\0\0junk", 10)
                                          << "QELVERSIONMARKS\nTranslation=040904b0\n040904B0/FileVersion=7.0.1.0\n"
                                             "040904b0/SpecialBuild=Build 0101\nEND\n" << std::string(3, '\0');
    EXPECT_EQ(Query(file, L"FileVersion"), L"7.0.1.0");
    EXPECT_EQ(Query(file, L"SpecialBuild"), L"Build 0101");
    EXPECT_EQ(Query(file, L"CompanyName"), L"(no key)");
    const auto plain = root.path() / "plain.txt";
    std::ofstream(plain) << "no marks here\n";
    EXPECT_EQ(Query(plain, L"FileVersion"), L"(none)");
    EXPECT_EQ(Query(root.path() / "missing", L"FileVersion"), L"(none)");
}

} // namespace
