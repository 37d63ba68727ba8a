// The statement layer: composition, number formats, escaping and the continuation of long lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docproc/Logger.h"
#include "tickets/QjtStatement.h"
#include "tickets/QjtTranslators.h"

using namespace qjt;

namespace {

// The pieces of a wrapped line, split at the continuation.
std::vector<std::wstring> Pieces(const std::wstring& line)
{
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (auto at = line.find(Continuation); at != std::wstring::npos; at = line.find(Continuation, start)) {
        pieces.push_back(line.substr(start, at - start));
        // The continuation is five characters: a closing quote, a line feed, a plus, a space and
        // an opening quote. Skipping exactly those keeps the pieces free of it, so joining them
        // gives back the unwrapped line.
        start = at + 5;
    }
    pieces.push_back(line.substr(start));
    return pieces;
}

// Whether a quoted line reads back: every quote is either escaped or delimits, quotes balance.
bool WellFormedQuotes(const std::wstring& line)
{
    bool inside = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Inside quotes a backslash takes the next character with it, so an escaped quote does not
        // end the value. Outside quotes a backslash is an ordinary character.
        if (line[i] == L'\\' && inside) {
            ++i;
            continue;
        }
        if (line[i] == L'"')
            inside = !inside;
        // A break within quotes fails the line; a wrapped line passes because the continuation
        // closes the quote before its line feed and opens a new one after it.
        if ((line[i] == L'\n' || line[i] == L'\r') && inside)
            return false;
    }
    return !inside;
}

} // namespace

TEST(QjtStatement, ComposesEachForm)
{
    struct Row {
        CStatement statement;
        const wchar_t* line;
    };
    const Row rows[] = {
        { CStatement(L"EndTicket"), L"EndTicket\n" },
        { CStatement(L"JobCopies", L"2"), L"JobCopies 2\n" },
        { CStatement(L"JobName", L"a b", L"\""), L"JobName \"a b\"\n" },
        { CStatement(L"Fold", L"name", L"", L"x", L"\""), L"Fold name \"x\"\n" },
        { CStatement::Length(L"CutMethod", 420000, L"mm"), L"CutMethod 420 mm\n" },
        { CStatement::Length(L"IncludedMargins", 0, L"mm"), L"IncludedMargins 0 mm\n" },
        { CStatement::TwoSubLengths(L"AddStrip", L"leading", 12500, L"trailing", 3000, L"mm"),
            L"AddStrip leading 12.5 mm trailing 3 mm\n" },
        { CStatement::TwoNumbers(L"Zoom", 100, 50), L"Zoom 100.0 50.0\n" },
        { CStatement::TwoLengths(L"AdjustShift", -1500, 2000, L"mm"), L"AdjustShift -1.5 2 mm\n" },
        { CStatement::SubLength(L"AddStrip", L"trailing", 999, L"mm"), L"AddStrip trailing 0.9 mm\n" },
    };
    for (Row row : rows)
        EXPECT_EQ(row.statement.GetLine(), row.line);

    // A second value without a first one is dropped, so the line holds the key alone. A cleared
    // statement gives empty text, without even a line feed.
    CStatement onlySecond(L"Key");
    onlySecond.secondValue = L"v";
    EXPECT_EQ(onlySecond.GetLine(), L"Key\n");
    CStatement cleared(L"Key", L"v");
    cleared.Clear();
    EXPECT_EQ(cleared.GetLine(), L"");
    EXPECT_EQ(CStatement(L"Key", L"v").GetLineCrLf(), L"Key v\r\n");
}

TEST(QjtStatement, FormatsTenthsCuttingHundredths)
{
    const std::pair<int, const wchar_t*> rows[] = { { 420000, L"420" }, { 12500, L"12.5" }, { 12550, L"12.5" },
        { 999, L"0.9" }, { 50, L"0" }, { -1500, L"-1.5" }, { -500, L"-0.5" }, { -50, L"0" }, { -1000, L"-1" },
        { 0, L"0" } };
    // The input is in thousandths: 12550 is 12.55 and is cut to 12.5, not rounded up. -500 keeps
    // its sign as -0.5, whereas -50 has no tenth left and becomes plain 0.
    for (const auto& [value, text] : rows)
        EXPECT_EQ(FormatTenths(value), text) << value;
    EXPECT_EQ(FormatFixed(100, 1), L"100.0");
    EXPECT_EQ(FormatInteger(-42), L"-42");
}

TEST(QjtStatement, EscapesByMode)
{
    EXPECT_EQ(EscapeQuotedText(L"a\\b%c\"d\ne"), L"a\\\\b\\%c\\\"d\ne");
    // With false the breaks are dropped and the markup characters stay; with true the quote, the
    // breaks and the markup characters become entities, while backslash and percent still get a
    // backslash in front.
    EXPECT_EQ(EscapeText(L"a\"b\r\nc<&>'", false), L"a\\\"bc<&>'");
    EXPECT_EQ(EscapeText(L"a\"b\r\nc<&>'\\%", true), L"a&quot;b&#xD;&#xA;c&lt;&amp;&gt;&apos;\\\\\\%");
}

TEST(QjtStatement, QuotedNamesCannotEndTheirQuotes)
{
    struct Row {
        const wchar_t* name;
        bool doubleAll;
        bool trailing;
        const wchar_t* out;
    };
    const Row rows[] = {
        { L"C:\\dir\\a.plt", true, true, L"C:\\\\dir\\\\a.plt" },
        { L"C:\\dir\\a.plt", false, true, L"C:\\dir\\a.plt" },
        { L"a\"b", false, false, L"a\\\"b" },
        { L"a\\\"b", false, false, L"a\\\\\\\"b" },
        { L"a\\\"b", true, false, L"a\\\\\\\"b" },
        { L"bob\\", false, true, L"bob\\\\" },
        { L"bob\\", false, false, L"bob\\" },
        { L"x\r\ny\n", false, true, L"xy" },
        { L"50%", false, true, L"50%" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QuoteSafe(row.name, row.doubleAll, row.trailing), row.out) << row.name;
        if (row.trailing) {
            EXPECT_TRUE(WellFormedQuotes(CStatement(L"UserName", QuoteSafe(row.name, row.doubleAll, true), L"\"")
                                             .GetLine()))
                << row.name;
        }
    }
}

TEST(QjtStatement, WrapsLongLinesEvery201CharactersAfterTheFirst200)
{
    struct Row {
        std::size_t length;
        std::vector<std::size_t> pieces;
    };
    // Lengths include the line feed. The breaks stop once the line is at most 245 characters
    // longer than 206 per break made: 451 gets one break and a tail of 251.
    const Row rows[] = {
        { 245, { 245 } },
        { 246, { 200, 46 } },
        { 451, { 200, 251 } },
        { 452, { 200, 201, 51 } },
        { 657, { 200, 201, 256 } },
        { 700, { 200, 201, 201, 98 } },
    };
    for (const Row& row : rows) {
        // The last character is the line feed, hence one x fewer than the row's length. 657 is 245
        // + 2 * 206 and so stops at two breaks, while 700 goes over it and takes a third.
        const std::wstring line = std::wstring(row.length - 1, L'x') + L"\n";
        const auto pieces = Pieces(WrapLongLine(line));
        std::vector<std::size_t> sizes;
        for (const auto& piece : pieces)
            sizes.push_back(piece.size());
        EXPECT_EQ(sizes, row.pieces) << row.length;
    }
}

TEST(QjtStatement, NeverBreaksAnEscapePairOrEntity)
{
    // A quoted value whose 200th character is the backslash of an escape pair, or inside an entity.
    struct Row {
        std::wstring value;
        std::size_t firstPiece;
    };
    const std::wstring head = L"JobName \"";
    // The head is 9 characters. In the first row 190 letters put the backslash at character 200,
    // so the break moves back to 199; in the third 188 letters start the entity at 198 and the
    // break falls at 197. The pair of the second row ends exactly at 200 and needs no move.
    const Row rows[] = {
        { std::wstring(200 - head.size() - 1, L'a') + L"\\\"" + std::wstring(100, L'b'), 199 },
        { std::wstring(200 - head.size() - 2, L'a') + L"\\\\" + std::wstring(100, L'b'), 200 },
        { std::wstring(200 - head.size() - 3, L'a') + L"&quot;" + std::wstring(100, L'b'), 197 },
        { std::wstring(200 - head.size(), L'a') + L"\\\"" + std::wstring(100, L'b'), 200 },
    };
    for (const Row& row : rows) {
        const std::wstring wrapped = CStatement(L"JobName", row.value, L"\"").GetLine();
        const auto pieces = Pieces(wrapped);
        ASSERT_GE(pieces.size(), 2u);
        EXPECT_EQ(pieces[0].size(), row.firstPiece);
        EXPECT_TRUE(WellFormedQuotes(wrapped));
        std::wstring joined;
        for (const auto& piece : pieces)
            joined += piece;
        EXPECT_EQ(joined, L"JobName \"" + row.value + L"\"\n");
    }
}

TEST(QjtStatement, LongJobNameOf300CharactersWrapsOnce)
{
    const std::wstring line = CJobNameStatement(std::wstring(300, L'n')).GetLine();
    // The head's 9 characters and 191 of the name make 200. The whole line is 9 + 300 + 2 = 311
    // characters, under the 451 that one break allows.
    EXPECT_EQ(line.substr(0, 200), L"JobName \"" + std::wstring(191, L'n'));
    EXPECT_EQ(Pieces(line).size(), 2u);
    EXPECT_TRUE(WellFormedQuotes(line));
}
