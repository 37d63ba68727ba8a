// Decimal separators by language and the printer's web addresses; percent-encoding is checked
// against Python's urllib.parse.quote.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "resources/NumberText.h"

namespace {

TEST(DecimalSeparator, ByLanguageIndex)
{
    // Indexes -1 to 20 and one far outside.
    const std::wstring expected = L",,,,,,,,,..,,,,,,....,";
    for (int language = -1; language <= 20; ++language)
        EXPECT_EQ(GetDecimalSeparator(language), expected[language + 1]) << language;
    EXPECT_EQ(GetDecimalSeparator(25), L',');
}

TEST(DecimalSeparator, LocalizeAndNormalizeChangeOnlyTheFirstSeparator)
{
    struct Row {
        const wchar_t* text;
        int language;
        const wchar_t* expected;
    };
    const Row rows[] = {
        { L"12.5", 1, L"12,5" },
        { L"12.5", 17, L"12.5" },
        { L"1,234,5", 17, L"1.234,5" },
        { L"1.234.5", 5, L"1,234.5" },
        { L"", 1, L"" },
        { L"0.5", 25, L"0,5" },
        { L"0.5", -1, L"0,5" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(LocalizeDecimalSeparator(row.text, row.language), row.expected) << row.language;
    EXPECT_EQ(NormalizeDecimalSeparator(L"0,75"), L"0.75");
    EXPECT_EQ(NormalizeDecimalSeparator(L"0.75"), L"0.75");
    EXPECT_EQ(NormalizeDecimalSeparator(L"1,2,3"), L"1.2,3");
}

// Python's quote of each text, with the hexadecimal digits of its escapes in lower case. The texts
// go to Python as hexadecimal, one a line, so no quoting of the shell is involved.
std::vector<std::string> PythonQuote(const std::vector<std::string>& texts)
{
    static const char digits[] = "0123456789abcdef";
    std::string input;
    for (const std::string& text : texts) {
        for (unsigned char c : text) {
            input += digits[c >> 4];
            input += digits[c & 15];
        }
        input += ' ';
    }
    const std::string out = plat::test::CaptureShell("echo '" + input
        + "' | python3 -c \"import re, sys, urllib.parse\n"
          "for h in sys.stdin.read().split(' ')[:-1]:\n"
          "    q = urllib.parse.quote(bytes.fromhex(h).decode('utf-8'), safe='-._~')\n"
          "    print(re.sub('%[0-9A-F]{2}', lambda m: m.group(0).lower(), q))\"");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(PercentEncode, MatchesPythonsQuote)
{
    const std::wstring texts[] = { L"Plans A&B", L"\u00e9", L"caf\u00e9 \u65e5\u672c", L"\U0001F600 x",
        L"a-b.c_d~e", L"100%/?#[]@!$'()*+,;=", L"", L"Tab\tNew\nline", L"\u00ff\u0100\u07ff\u0800\uffff" };
    std::vector<std::string> utf8;
    for (const std::wstring& text : texts)
        utf8.push_back(plat::ToUtf8(text));
    const std::vector<std::string> expected = PythonQuote(utf8);
    ASSERT_EQ(expected.size(), utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        std::wstring encoded = texts[i];
        PercentEncode(encoded);
        EXPECT_EQ(plat::ToUtf8(encoded), expected[i]) << utf8[i];
    }
    std::wstring e = L"\u00e9";
    PercentEncode(e);
    EXPECT_EQ(e, L"%c3%a9");
}

TEST(PrinterAddress, HostsAndHomePage)
{
    struct Row {
        const wchar_t* host;
        const wchar_t* folder; // null: the base address
        bool secure;
        const wchar_t* expected;
    };
    const Row rows[] = {
        { L"plotter1", nullptr, false, L"http://plotter1" },
        { L"fe80::1", nullptr, true, L"https://[fe80::1]" },
        { L"10.0.0.7", L"Plans A&B", false, L"http://10.0.0.7/home.jsp?openPT=Plans%20A%26B" },
        { L"::1", L"", true, L"https://[::1]/home.jsp?openPT=" },
        { L"", nullptr, false, L"http://" },
    };
    for (const Row& row : rows) {
        std::wstring host = row.host;
        if (row.folder)
            BuildPrinterHomePageAddress(host, row.folder, row.secure);
        else
            BuildPrinterAddress(host, row.secure);
        EXPECT_EQ(host, row.expected);
    }
}

} // namespace
