#include "settings/LegacyCustomPaperFile.h"

#include "plat/Text.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class LegacyCustomPaperFile : public testing::Test {
protected:
    // Writes the text as the old store did: UTF-16LE, scrambled, no byte-order mark.
    std::wstring WriteFile(const std::wstring& plainText, const char* name = "custom.dat")
    {
        std::vector<std::uint8_t> bytes = plat::ToUtf16LeBytes(plainText, false);
        DescrambleBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
        const auto path = m_root.tmp() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return plat::FromUtf8(path.string());
    }

    static std::wstring Entry(const wchar_t* name, const wchar_t* width, const wchar_t* length)
    {
        return std::wstring(L"<CustomPaper><PaperName>") + name + L"</PaperName><WidthMm>" + width
            + L"</WidthMm><LengthMm>" + length + L"</LengthMm></CustomPaper>";
    }

    plat::test::TempRoot m_root;
};

TEST_F(LegacyCustomPaperFile, ScramblingIsItsOwnInverseAndHidesTheText)
{
    const std::vector<std::uint8_t> plain = plat::ToUtf16LeBytes(std::wstring(1500, L'a'), false);
    std::vector<std::uint8_t> bytes = plain;
    DescrambleBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    std::size_t unchanged = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        unchanged += bytes[i] == plain[i];
    EXPECT_LT(unchanged, bytes.size() / 50);
    // The key repeats every 1000 bytes.
    EXPECT_EQ(bytes[1000] ^ plain[1000], bytes[0] ^ plain[0]);
    DescrambleBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(bytes, plain);
}

TEST_F(LegacyCustomPaperFile, ReadsEntriesInFileOrder)
{
    const std::wstring path = WriteFile(L"<CustomPapers>\r\n  " + Entry(L"Banner", L"2100", L"2970") + L"\r\n  "
        + Entry(L"Wide \u00C4", L"914.4", L"1e4") + L"\r\n</CustomPapers>");
    const auto pages = ReadLegacyCustomPaperFile(path);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_STREQ(pages[0].GetName(), L"Banner");
    EXPECT_EQ(pages[0].GetWidth(), 210000.0);
    EXPECT_EQ(pages[0].GetLength(), 297000.0);
    EXPECT_EQ(pages[0].GetFormatId(), 2);
    EXPECT_EQ(pages[0].GetIndex(), 0);
    EXPECT_FALSE(pages[0].IsShared());
    EXPECT_STREQ(pages[1].GetName(), L"Wide \u00C4");
    EXPECT_EQ(pages[1].GetWidth(), 91440.00244140625); // the float nearest 914.4, times 100
    EXPECT_EQ(pages[1].GetLength(), 1000000.0);
}

TEST_F(LegacyCustomPaperFile, MissingOrBadFieldsGiveZeroOrEmpty)
{
    const std::wstring path = WriteFile(L"<CustomPaper><LengthMm>100</LengthMm></CustomPaper>"
                                        L"<CustomPaper><PaperName>Odd</PaperName><WidthMm>1,5</WidthMm>"
                                        L"<LengthMm> 7</LengthMm></CustomPaper>");
    const auto pages = ReadLegacyCustomPaperFile(path);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_STREQ(pages[0].GetName(), L"");
    EXPECT_EQ(pages[0].GetWidth(), 0.0);
    EXPECT_EQ(pages[0].GetLength(), 10000.0);
    EXPECT_STREQ(pages[1].GetName(), L"Odd");
    EXPECT_EQ(pages[1].GetWidth(), 0.0);
    EXPECT_EQ(pages[1].GetLength(), 0.0);
}

TEST_F(LegacyCustomPaperFile, MalformedEntryEndsTheReading)
{
    const std::wstring path = WriteFile(Entry(L"First", L"100", L"200")
        + L"<CustomPaper><PaperName>Broken</PaperName><WidthMm<LengthMm>5</LengthMm></CustomPaper>"
        + Entry(L"Third", L"300", L"400"));
    const auto pages = ReadLegacyCustomPaperFile(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_STREQ(pages[0].GetName(), L"First");

    const std::wstring unclosed
        = WriteFile(Entry(L"First", L"100", L"200") + L"<CustomPaper><PaperName>Open", "unclosed.dat");
    EXPECT_EQ(ReadLegacyCustomPaperFile(unclosed).size(), 1u);

    const std::wstring closeFirst = WriteFile(L"</CustomPaper>" + Entry(L"First", L"100", L"200"), "close.dat");
    EXPECT_TRUE(ReadLegacyCustomPaperFile(closeFirst).empty());
}

TEST_F(LegacyCustomPaperFile, TextEndsAtTheFirstZeroUnit)
{
    std::wstring text = Entry(L"Kept", L"1", L"2");
    text.push_back(L'\0');
    text += Entry(L"Hidden", L"3", L"4");
    EXPECT_EQ(ReadLegacyCustomPaperFile(WriteFile(text)).size(), 1u);
}

TEST_F(LegacyCustomPaperFile, NamesWithControlCharactersAreLeftOut)
{
    const auto pages = ReadLegacyCustomPaperFile(WriteFile(Entry(L"Tab\there", L"1", L"2")
        + Entry(L"Two\r\nlines", L"1", L"2") + Entry(L"Kept", L"3", L"4") + Entry(L"\u0085", L"1", L"2")));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_STREQ(pages[0].GetName(), L"Kept");
}

TEST_F(LegacyCustomPaperFile, UnreadableFilesGiveNothing)
{
    EXPECT_TRUE(ReadLegacyCustomPaperFile(plat::FromUtf8((m_root.tmp() / "missing.dat").string())).empty());
    EXPECT_TRUE(ReadLegacyCustomPaperFile(WriteFile(L"", "empty.dat")).empty());
    EXPECT_TRUE(ReadScrambledTextFile(plat::FromUtf8(m_root.tmp().string())).empty()); // a folder
    EXPECT_TRUE(ReadLegacyCustomPaperFile(WriteFile(L"no entries at all", "plain.dat")).empty());
}

TEST(LegacyCustomPaperText, ElementsAndContents)
{
    const auto elements = SplitTaggedElements(L"x<A>1</A>y<A>2</A>z", L"A");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0], L"<A>1</A");
    EXPECT_EQ(elements[1], L"<A>2</A");
    EXPECT_EQ(GetTaggedContent(L"<W>12</W><L>5</L>", L"L"), L"5");
    EXPECT_EQ(GetTaggedContent(L"<W>12</W>", L"L"), L"");
    EXPECT_EQ(GetTaggedContent(L"<W>12", L"W"), L"");
    EXPECT_THROW(GetTaggedContent(L"<W<L>", L"W"), std::out_of_range);
    float value = -1;
    EXPECT_EQ(GetTaggedFloat(L"<W>2.5</W>", L"W", value), 2.5f);
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(GetTaggedFloat(L"<W>2.5e</W>", L"W", value), 0.0f);
    EXPECT_EQ(value, 0.0f);
}

} // namespace
