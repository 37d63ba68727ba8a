#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <vector>
#include "bccom/Tables.h"

using namespace bccom;

TEST(BccomTables, IPv4TextCheck)
{
    struct Row { const char16_t* text; int expected; };
    const Row rows[] = {
        { u"192.168.0.1", 1 }, { u"0.0.0.0", 1 }, { u"255.255.255.255", 1 }, { u"010.001.000.255", 1 },
        { u"256.1.1.1", 0 }, { u"1.2.3.300", 0 }, { u"1.2.3", 0 }, { u"1.2.3.", 0 }, { u".1.2.3", 0 },
        { u"1..2.3", 0 }, { u"1.2.3.4.5", 0 }, { u"1234.1.1.1", 0 }, { u"1.2.3.4 ", 0 }, { u"a.b.c.d", 0 },
        { u"-1.2.3.4", 0 }, { u"", 0 }, { u"printer.floor.one.local", 0 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsIPv4Address(row.text), row.expected) << std::u16string(row.text).size();
    EXPECT_EQ(IsIPv4Address(nullptr), 0);
}

TEST(BccomTables, LookupsAreExactWithTheirDefaults)
{
    EXPECT_EQ(TruxErrorCodes.at(L"100A"), 11);
    EXPECT_FALSE(TruxErrorCodes.contains(L"100a"));
    EXPECT_EQ(TruxWarningCodes.at(L"1500"), 2);
    EXPECT_EQ(TruxErrorCodes.size(), 16u);
    EXPECT_EQ(TruxWarningCodes.size(), 183u);
    for (const auto& [key, value] : TruxErrorCodes)
        EXPECT_FALSE(TruxWarningCodes.contains(key)) << value;
    EXPECT_EQ(TruxLanguageWord(6), L"EN");
    EXPECT_EQ(TruxLanguageWord(17), L"EN");
    EXPECT_EQ(TruxLanguageWord(20), L"");
    EXPECT_EQ(TruxLanguageWord(-1), L"");
    EXPECT_EQ(FenzLocale(6), "hu");
    EXPECT_EQ(FenzLocale(20), "en-GB");
    struct Roll { const wchar_t* name; std::int32_t index; };
    for (const Roll& row : { Roll { L"iso-a3-roll", 4 }, Roll { L"poster-a0-roll", 39 }, Roll { L"no-roll", 0 }, Roll { L"", 31 } })
        EXPECT_EQ(RollSizeIndexByName(row.name), row.index) << row.index;
    for (int model : { 0, 1, 3, 5, 7, 10, 11, 12, 15, 29, 78 })
        EXPECT_FALSE(IsSupportedModel(model)) << model;
    int supported = 0;
    for (int model = 0; model < 100; ++model)
        supported += IsSupportedModel(model);
    EXPECT_EQ(supported, 68);
    EXPECT_EQ(FenzStateReasons.size(), 20u);
}

// The model names are the data model's: every printer document names a model the tables know,
// and the command-protocol family holds the 22 codes 56 to 77.
// The reply readers' keys, in the order of the shared header.
TEST(BccomTables, TruxKeysAreTheReplyTexts)
{
    const TruxKeyTexts& k = TruxKeys;
    const std::vector<std::wstring> keys { k.medium, k.borderlessPrint, k.availablePrintPurpose, k.printPurpose,
        k.printQualityRgb, k.photo, k.cad, k.all, k.mediaName, k.mediaNameItem, k.outputBinP1, k.outputBinP2, k.autoBin,
        k.delimiter, k.color, k.level, k.physicalInputBin };
    const std::vector<std::wstring> texts { L"medium", L"borderlessprint", L"availableprint_purpose", L"print_purpose",
        L"printquality_rgb", L"photo", L"cad", L"all", L"medianame", L"medianame_item", L"outputbin_p1",
        L"outputbin_p2", L"auto", L",", L"trux:color", L"trux:level", L"<xmlattr>.physicalinputbin" };
    EXPECT_EQ(keys, texts);
}

TEST(BccomTables, ModelNamesAgreeWithThePrinterDocuments)
{
    ASSERT_EQ(TruxModelCodes.size(), 22u);
    ASSERT_EQ(FenzModelCodes.size(), 33u);
    for (std::int32_t code = 56; code <= 77; ++code)
        EXPECT_TRUE(std::any_of(TruxModelCodes.begin(), TruxModelCodes.end(), [&](const auto& row) { return row.second == code; })) << code;
    const std::regex model("<printerModel>([^<]+)</printerModel>");
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QEL_SOURCE_DIR) / "data/printers")) {
        if (entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, model)) << entry.path();
        const std::string name = match[1];
        const std::wstring wide(name.begin(), name.end());
        EXPECT_TRUE(TruxModelCodes.count(wide) || FenzModelCodes.count(wide) || VrtModelCodeForName(wide) != 0) << name;
        ++documents;
    }
    EXPECT_GT(documents, 0);
}

// The controller's 49 names: codes 1 to 9, 13 to 20, 22, 23, 25 to 28 and 30 to 55, 6 on two
// rows (the two-variant model's among them), every other code on one; names of other families
// are not the controller's.
TEST(BccomTables, ControllerModelNames)
{
    std::map<std::int32_t, int> rows;
    std::set<std::wstring> names;
    for (const VrtModelName& model : VrtModelNames) {
        ++rows[model.code];
        names.insert(model.name);
    }
    EXPECT_EQ(names.size(), 49u);
    std::map<std::int32_t, int> expected;
    for (std::int32_t code = 1; code <= 55; ++code)
        if (!(code >= 10 && code <= 12) && code != 21 && code != 24 && code != 29)
            expected[code] = code == 6 ? 2 : 1;
    expected.erase(5); // the two-variant model's second variant has no row of its own
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(VrtModelCodeForName(TwoVariantControllerModel), 6);
    EXPECT_EQ(VrtModelCodeForName(L"TVX30"), 18);
    EXPECT_EQ(VrtModelCodeForName(L"QW7000"), 35);
    for (const wchar_t* other : { L"TVX100", L"TVX200", L"TC52", L"qw7000", L"" })
        EXPECT_EQ(VrtModelCodeForName(other), 0) << std::wstring(other).size();
}
