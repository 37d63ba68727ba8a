// The translator statements: words per code, dropped and refused codes with their log lines, the
// fold line, the stamp statement and its wrapping, and the media-type words from the schema.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "DocprocTestSupport.h"
#include "plat/Text.h"
#include "tickets/QjtTranslators.h"

using namespace qjt;

namespace {

// Composed line of a statement made by the function, or "!" + the exception's text.
std::wstring LineOf(const std::function<CStatement()>& make)
{
    // Building the statement and composing its line both happen inside the try, so a refusal from
    // either step ends up as text. Only exceptions derived from std::exception are turned into
    // text; any other type would leave the function and fail the test.
    try {
        return make().GetLine();
    } catch (const std::exception& failure) {
        const std::string what = failure.what();
        // The text is widened byte by byte, which is right only for plain ASCII messages. The "!"
        // keeps a refused statement apart from a dropped one, whose line is simply empty.
        return L"!" + std::wstring(what.begin(), what.end());
    }
}

} // namespace

// Runs one table through three outcomes: a composed line, an empty line for a dropped code, and
// "!" plus text for a refused one. Logging is a separate matter. A media feed value of 4 is
// dropped but logged, a rendering intent of 0 is dropped silently, and a cut length of 0 is
// refused without a log line. Each row therefore states its line and its log entry independently.
TEST(QjtTranslator, WordsDropsAndRefusals)
{
    doctest::LogCapture log;
    struct Row {
        // A factory rather than a finished statement, because some rows throw. Built directly in
        // the table, such a row would end the test before the first comparison, and its log line
        // would arrive before the loop had taken its count.
        std::function<CStatement()> make;
        // The whole composed text including the final line feed, which a dropped statement does
        // not have either.
        const wchar_t* line;
        const wchar_t* logged; // the log line, or null for none
    };
    // Lengths go in as thousandths of a millimetre and come out with at most one decimal: 12500
    // gives 12.5, 3000 gives 3 and 250 gives 0.2. Zoom keeps its decimal, so 25.04 gives 25.0.
    // Negative codes are logged as unsigned 32-bit numbers, so -1 reads 4294967295.
    // CMediaWidthStatement takes a format code when given one argument and two lengths when given
    // two. The blanks and "=" before the logged number differ between statements and are compared
    // exactly.
    const Row rows[] = {
        { [] { return CResolutionStatement(1); }, L"Resolution 200\n", nullptr },
        { [] { return CResolutionStatement(2); }, L"Resolution 300\n", nullptr },
        { [] { return CResolutionStatement(3); }, L"Resolution 400\n", nullptr },
        { [] { return CResolutionStatement(4); }, L"Resolution 600\n", nullptr },
        { [] { return CResolutionStatement(0); }, L"!Insupported resolution value",
            L"Ticket generator|1|An Insupported resolution value as input0" },
        { [] { return CRgbProfileStatement(0); }, L"ColorMode RGB profile none\n", nullptr },
        { [] { return CRgbProfileStatement(1); }, L"ColorMode RGB profile AdobeRGB\n", nullptr },
        { [] { return CRgbProfileStatement(2); }, L"ColorMode RGB profile sRGB\n", nullptr },
        { [] { return CCmykProfileStatement(false); }, L"ColorMode CMYK profile none\n", nullptr },
        { [] { return CColorSimulationStatement(1); }, L"ColorSimulation none\n", nullptr },
        { [] { return CColorSimulationStatement(2); }, L"ColorSimulation none\n", nullptr },
        { [] { return CColorSimulationStatement(4); }, L"ColorSimulation simulation1\n", nullptr },
        { [] { return CColorSimulationStatement(5); }, L"ColorSimulation simulation1\n", nullptr },
        { [] { return CColorSimulationStatement(6); }, L"ColorSimulation simulation1\n", nullptr },
        { [] { return CColorSimulationStatement(7); }, L"ColorSimulation none\n", nullptr },
        { [] { return CRenderingIntentStatement(0); }, L"", nullptr },
        { [] { return CRenderingIntentStatement(1); }, L"ColorRenderingIntent abscolorimetric\n", nullptr },
        { [] { return CRenderingIntentStatement(2); }, L"ColorRenderingIntent relcolorimetric\n", nullptr },
        { [] { return CRenderingIntentStatement(3); }, L"ColorRenderingIntent perceptual\n", nullptr },
        { [] { return CRenderingIntentStatement(4); }, L"ColorRenderingIntent saturation\n", nullptr },
        { [] { return CRenderingIntentStatement(6); }, L"!Insupported color rendering intent value",
            L"Ticket generator|1|An Insupported rendering value as input = 6" },
        { [] { return CColorModeStatement(0); }, L"ColorMode color\n", nullptr },
        { [] { return CColorModeStatement(1); }, L"ColorMode monochrome\n", nullptr },
        { [] { return CQualityCorrectionStatement(); }, L"QualityCorrection DeviceEmulation RMX948\n", nullptr },
        { [] { return CMediaSourceStatement(0); }, L"", nullptr },
        { [] { return CMediaSourceStatement(1); }, L"MediaSource roll 1\n", nullptr },
        { [] { return CMediaSourceStatement(6); }, L"MediaSource roll 6\n", nullptr },
        { [] { return CMediaSourceStatement(7); }, L"MediaSource manual\n", nullptr },
        { [] { return CMediaSourceStatement(8); }, L"MediaSource tray 1\n", nullptr },
        { [] { return CMediaSourceStatement(); }, L"MediaSource auto\n", nullptr },
        { [] { return CMediaFeedStatement(1); }, L"MediaFeed size exact\n", nullptr },
        { [] { return CMediaFeedStatement(2); }, L"MediaFeed material exact\n", nullptr },
        { [] { return CMediaFeedStatement(4); }, L"", L"Ticket generator|1|An Insupported media feed value as input4" },
        { [] { return CContentTypeStatement(0); }, L"", nullptr },
        { [] { return CContentTypeStatement(2); }, L"ContentType standard\n", nullptr },
        { [] { return CContentTypeStatement(3); }, L"ContentType poster\n", nullptr },
        { [] { return CContentTypeStatement(4); }, L"ContentType linestext\n", nullptr },
        { [] { return CContentTypeStatement(5); }, L"ContentType standard\n", nullptr },
        { [] { return CContentTypeStatement(6); }, L"ContentType linestext\n", nullptr },
        { [] { return CContentTypeStatement(8); }, L"!Insupported content method value",
            L"Ticket generator|1|An Insupported content type value as input8" },
        { [] { return CMediaTypeStatement(0); }, L"", nullptr },
        { [] { return CMediaTypeStatement(L"Glossy 90"); }, L"MediaType Glossy 90\n", nullptr },
        { [] { return CMediaSizeStatement(3, 0); }, L"MediaSize A0 portrait\n", nullptr },
        { [] { return CMediaSizeStatement(50, 1); }, L"!Insupported media size value",
            L"Ticket generator|1|An Insupported media size value as input50" },
        { [] { return CRotateStatement(0); }, L"Rotate 0\n", nullptr },
        { [] { return CRotateStatement(1); }, L"Rotate 90\n", nullptr },
        { [] { return CRotateStatement(2); }, L"Rotate 180\n", nullptr },
        { [] { return CRotateStatement(-1); }, L"!Insupported rotation value",
            L"Ticket generator|1|An Insupported rotation value as input4294967295" },
        { [] { return CAlignmentStatement(0); }, L"AdjustShift upperleft\n", nullptr },
        { [] { return CAlignmentStatement(1); }, L"AdjustShift top\n", nullptr },
        { [] { return CAlignmentStatement(2); }, L"AdjustShift upperright\n", nullptr },
        { [] { return CAlignmentStatement(3); }, L"AdjustShift left\n", nullptr },
        { [] { return CAlignmentStatement(4); }, L"AdjustShift center\n", nullptr },
        { [] { return CAlignmentStatement(5); }, L"AdjustShift right\n", nullptr },
        { [] { return CAlignmentStatement(6); }, L"AdjustShift lowerleft\n", nullptr },
        { [] { return CAlignmentStatement(7); }, L"AdjustShift bottom\n", nullptr },
        { [] { return CAlignmentStatement(9); }, L"!Insupported alignment method value",
            L"Ticket generator|1|An Insupported alignment method value as input9" },
        { [] { return CPrintAreaStatement(1); }, L"Size boundingbox\n", nullptr },
        { [] { return CPrintAreaStatement(-1); }, L"Size auto\n", nullptr },
        { [] { return CZoomStatement(50.0, 25.04); }, L"Zoom 50.0 25.0\n", nullptr },
        { [] { return CShiftStatement(-1500, 250); }, L"AdjustShift -1.5 0.2 mm\n", nullptr },
        { [] { return CAddStripLeading(12500); }, L"AddStrip leading 12.5 mm\n", nullptr },
        { [] { return CAddStripTrailing(3000); }, L"AddStrip trailing 3 mm\n", nullptr },
        { [] { return CAddStripStatement(0, 1000); }, L"AddStrip leading 0 mm trailing 1 mm\n", nullptr },
        { [] { return CMirrorStatement(true); }, L"Mirror horizontal\n", nullptr },
        { [] { return CMirrorStatement(false); }, L"Mirror off\n", nullptr },
        { [] { return CResolutionStatement(5); }, L"!Insupported resolution value",
            L"Ticket generator|1|An Insupported resolution value as input5" },
        { [] { return CRgbProfileStatement(3); }, L"ColorMode RGB profile deviceRGB\n", nullptr },
        { [] { return CRgbProfileStatement(4); }, L"",
            L"Ticket generator|1|An Insupported RGB profile value as input4" },
        { [] { return CCmykProfileStatement(true); }, L"ColorMode CMYK profile deviceCMYK\n", nullptr },
        { [] { return CColorSimulationStatement(0); }, L"", nullptr },
        { [] { return CColorSimulationStatement(3); }, L"ColorSimulation rcx517\n", nullptr },
        { [] { return CColorSimulationStatement(8); }, L"!Insupported color simulation value",
            L"Ticket generator|1|An Insupported color simulation value as input = 8" },
        { [] { return CRenderingIntentStatement(-1); }, L"!Insupported color rendering intent value",
            L"Ticket generator|1|An Insupported rendering value as input = 4294967295" },
        { [] { return CColorModeStatement(2); }, L"ColorMode monochrome\n", nullptr },
        { [] { return CQualityStatement(10); }, L"Quality enhanced-\n", nullptr },
        { [] { return CQualityStatement(33); }, L"Quality highspeed\n", nullptr },
        { [] { return CQualityStatement(32); }, L"!unsupported quality mode value",
            L"Ticket generator|1|An unsupported quality mode value as input32" },
        { [] { return CMediaSourceStatement(10); }, L"MediaSource tray 3\n", nullptr },
        { [] { return CMediaSourceStatement(11); }, L"", nullptr },
        { [] { return CMediaFeedStatement(3); }, L"MediaFeed size exact material exact\n", nullptr },
        { [] { return CMediaFeedStatement(0); }, L"", L"Ticket generator|1|An Insupported media feed value as input0" },
        { [] { return CContentTypeStatement(7); }, L"ContentType poster\n", nullptr },
        { [] { return CContentTypeStatement(1); }, L"!Insupported content method value",
            L"Ticket generator|1|An Insupported content type value as input1" },
        { [] { return CMediaTypeStatement(1); }, L"", nullptr },
        { [] { return CMediaTypeStatement(117); }, L"MediaType polyester weight 3.5 mil\n", nullptr },
        { [] { return CMediaTypeStatement(-1); }, L"!Insupported media type value",
            L"Ticket generator|1|An Insupported media type value as input 4294967295" },
        { [] { return CMediaSizeStatement(4, 1); }, L"MediaSize A1 landscape\n", nullptr },
        { [] { return CMediaSizeStatement(2, 0); }, L"", nullptr },
        { [] { return CMediaWidthStatement(44); }, L"MediaSize width 430 mm length 620 mm\n", nullptr },
        { [] { return CMediaWidthStatement(50); }, L"!Insupported media size value",
            L"Ticket generator|1|An Insupported media size value as input50" },
        { [] { return CMediaWidthStatement(841000, 1189500); }, L"MediaSize width 841 mm length 1189.5 mm\n", nullptr },
        { [] { return CRotateStatement(3); }, L"Rotate 270\n", nullptr },
        { [] { return CRotateStatement(4); }, L"!Insupported rotation value",
            L"Ticket generator|1|An Insupported rotation value as input4" },
        { [] { return CAlignmentStatement(8); }, L"AdjustShift lowerright\n", nullptr },
        { [] { return CPrintAreaStatement(2); }, L"Size auto\n", nullptr },
        { [] { return CCutLengthStatement(1); }, L"CutMethod 0 mm\n", nullptr },
        { [] { return CCutLengthStatement(0); }, L"!Cut length value is 0", nullptr },
        { [] { return CMediaDepositStatement(0); }, L"MediaDeposit stacker 1\n", nullptr },
        { [] { return CMediaDepositStatement(1); }, L"MediaDeposit stacker 2\n", nullptr },
        { [] { return CMediaDepositStatement(2); }, L"MediaDeposit stacker 2\n", nullptr },
        { [] { return CMediaDepositStatement(4); }, L"MediaDeposit stacker 2\n", nullptr },
        { [] { return CMediaDepositStatement(5); }, L"MediaDeposit stacker 1\n", nullptr },
        { [] { return CMediaDepositStatement(6); }, L"MediaDeposit stacker 2\n", nullptr },
        { [] { return CMediaDepositStatement(7); }, L"MediaDeposit stacker 2\n", nullptr },
        { [] { return CMediaDepositStatement(3); }, L"!Insupported media deposit value",
            L"Ticket generator|1|An Insupported media deposit value as input 3" },
        { [] { return CMediaDepositStatement(8); }, L"!Insupported media deposit value",
            L"Ticket generator|1|An Insupported media deposit value as input 8" },
        { [] { return CFoldDeliveryStatement(1); }, L"MediaDeposit stacker\n", nullptr },
        { [] { return CFoldDeliveryStatement(2); }, L"MediaDeposit belt 1\n", nullptr },
        { [] { return CFoldDeliveryStatement(3); }, L"MediaDeposit belt 2\n", nullptr },
        { [] { return CFoldDeliveryStatement(4); }, L"MediaDeposit belt\n", nullptr },
        { [] { return CFoldDeliveryStatement(0); }, L"!Insupported fold delivery value",
            L"Ticket generator|1|An Insupported fold delivery value as input 0" },
        { [] { return CPunchStatement(2); }, L"Punch on\n", nullptr },
        { [] { return CFoldNameStatement(L"prog \"7\""); }, L"Fold name \"prog \\\"7\\\"\"\n", nullptr },
        { [] { return CFoldNameStatement(L""); }, L"", nullptr },
        { [] { return CJobTypeStatement(1, L"abc"); }, L"JobType interactive\n", nullptr },
        { [] { return CJobTypeStatement(0, L"abc"); }, L"JobType automatic\n", nullptr },
        { [] { return CJobTypeStatement(2, L"abc"); }, L"JobType automatic\n", nullptr },
        { [] { return CJobTypeStatement(3, L"ab12"); }, L"JobType interactive ab12\n", nullptr },
        { [] { return CJobTypeStatement(3, L""); }, L"JobType interactive\n", nullptr },
        { [] { return CJobTypeStatement(4, L""); }, L"!Insupported destination value",
            L"Ticket generator|1|An Insupported destination value as input = 4" },
        { [] { return CJobTypeStatement(-1, L""); }, L"!Insupported destination value",
            L"Ticket generator|1|An Insupported destination value as input = 4294967295" },
    };
    for (const Row& row : rows) {
        // The capture keeps collecting over all rows, so a row is judged by how much the count
        // grows, not by the total. The count has to be taken before the factory runs in the next
        // statement.
        const auto before = log.Lines().size();
        EXPECT_EQ(LineOf(row.make), row.line);
        const auto lines = log.Lines();
        if (row.logged) {
            // A fatal check, because the next line reads the last entry and may only do so once
            // this row is known to have added one. The expected line serves as the label in the
            // failure message, since the factory itself cannot be printed.
            ASSERT_EQ(lines.size(), before + 1) << plat::ToUtf8(row.line);
            EXPECT_EQ(lines.back(), row.logged);
        } else {
            // Silence is checked as strictly as logging: a code that starts to write a log line
            // while still giving the right words fails here.
            EXPECT_EQ(lines.size(), before) << plat::ToUtf8(row.line);
        }
    }
}

// Every print quality and every format code: several qualities share a word, and the codes
// without a word (0, 30 to 32, 34; the formats the language has no name for) are refused.
TEST(QjtTranslator, QualityWordsAndSizeNamesForEveryCode)
{
    doctest::LogCapture log;
    // The index is the quality code and a null entry means the code is refused, so inserting or
    // removing an entry shifts the meaning of all that follow. The 36 entries cover codes 0 to 35,
    // and the last two are both null. The table agrees with the single rows of the previous test,
    // for example 10 for "enhanced-" and 33 for "highspeed".
    const wchar_t* const qualities[] = { nullptr, L"auto", L"draft", L"draft", L"normal", L"normal", L"enhanced",
        L"draft", L"draft+", L"normal+", L"enhanced-", L"enhanced", L"normal", L"highspeed", L"draft", L"draft+",
        L"normal", L"normal+", L"enhanced-", L"enhanced", L"highqual", L"highqual+", L"auto", L"draft", L"normal+",
        L"enhanced", L"ips12fine", L"ips12coarse", L"ips6fine", L"ips6coarse", nullptr, nullptr, nullptr, L"highspeed",
        nullptr, nullptr };
    for (int code = 0; code < static_cast<int>(std::size(qualities)); ++code) {
        // The expected text comes from the table alone: code 8 gives "Quality draft+" and a line
        // feed, code 30 gives the refusal text behind the "!" that LineOf adds.
        const std::wstring expected = qualities[code] ? std::wstring(L"Quality ") + qualities[code] + L"\n"
                                                      : std::wstring(L"!unsupported quality mode value");
        EXPECT_EQ(LineOf([code] { return CQualityStatement(code); }), expected) << code;
        if (!qualities[code]) {
            // Only the newest log line is compared. It ends in the code, so a line left over from
            // an earlier refused code would not match.
            EXPECT_EQ(log.Lines().back(),
                L"Ticket generator|1|An unsupported quality mode value as input" + std::to_wstring(code));
        }
    }
    // Again indexed by code, here 0 to 54, with null for refused codes. Some entries hold a width
    // and a length in one string, because the words simply follow "MediaSize width ": code 44
    // becomes "MediaSize width 430 mm length 620 mm". Refusal belongs to the statement, not to the
    // code alone: code 2 is refused here, while CMediaSizeStatement in the previous test drops it
    // silently.
    const wchar_t* const sizes[] = { nullptr, nullptr, nullptr, L"A0", L"A1", L"A2", L"A3", L"A4", L"B0", L"700mm",
        L"B1", L"500mm", L"B2", L"B3", nullptr, nullptr, nullptr, L"E", L"D", L"C", L"B", L"A", L"E+", L"D+", L"C+",
        L"B+", L"A+", L"42inch", L"30inch", L"21inch", L"15inch", nullptr, nullptr, nullptr, nullptr, nullptr, L"900mm",
        L"891mm", L"880mm", L"800mm", L"660mm", L"625mm", L"450mm", L"440mm", L"430 mm length 620 mm",
        L"880 mm length 1210 mm", L"860 mm length 1210 mm", L"620 mm length 880 mm", L"460 mm length 620 mm",
        L"440 mm length 620 mm", nullptr, L"310 mm length 440 mm", nullptr, nullptr, nullptr };
    for (int code = 0; code < static_cast<int>(std::size(sizes)); ++code) {
        const std::wstring expected = sizes[code] ? std::wstring(L"MediaSize width ") + sizes[code] + L"\n"
                                                  : std::wstring(L"!Insupported media size value");
        EXPECT_EQ(LineOf([code] { return CMediaWidthStatement(code); }), expected) << code;
        if (!sizes[code]) {
            // Works like the check in the quality loop: the code at the end of the message ties
            // the log line to this pass.
            EXPECT_EQ(log.Lines().back(),
                L"Ticket generator|1|An Insupported media size value as input" + std::to_wstring(code));
        }
    }
}

TEST(QjtTranslator, MediaTypeWordsComeFromTheSchema)
{
    // Words exist for codes 2 to 248, and these three checks pin the codes just outside that
    // range. Callers have to expect null here. The first test shows CMediaTypeStatement dropping 0
    // and 1 without a log line, but refusing -1.
    EXPECT_EQ(MediaTypeWord(0), nullptr);
    EXPECT_EQ(MediaTypeWord(1), nullptr);
    EXPECT_EQ(MediaTypeWord(249), nullptr);
    // The function returns a plain pointer, so the contents are compared with EXPECT_STREQ;
    // EXPECT_EQ would compare addresses.
    EXPECT_STREQ(MediaTypeWord(2), L"paper weight 64 gm2");
    EXPECT_STREQ(MediaTypeWord(116), L"paper weight 75 gm2");
    // Different codes may share a word, so a word cannot be turned back into one code: 9 and 117
    // are the same polyester, as are 10 and 118, and code 3 has the words of code 116 above.
    const std::pair<int, const wchar_t*> generic[] = { { 3, L"paper weight 75 gm2" }, { 4, L"paper weight 110 gm2" },
        { 5, L"transparent weight 75 gm2" }, { 6, L"transparent weight 90 gm2" }, { 7, L"transparent weight 110 gm2" },
        { 8, L"vellum" }, { 9, L"polyester weight 3.5 mil" }, { 117, L"polyester weight 3.5 mil" },
        { 10, L"polyester weight 4.5 mil" }, { 118, L"polyester weight 4.5 mil" }, { 11, L"translucent" } };
    for (const auto& [code, word] : generic)
        EXPECT_STREQ(MediaTypeWord(code), word) << code;
    // Code 12 is the first one after the generic block that ends at 11, and 248 is the last with a
    // word, so a table shifted by one entry shows up at either end.
    EXPECT_STREQ(MediaTypeWord(12), L"qel_vornel_60gr");
    EXPECT_STREQ(MediaTypeWord(248), L"rvn348_bresko_recycled_paper_100um");
    for (int code = 2; code <= 248; ++code) {
        // Building the string needs a non-null pointer, so this line relies on the range having no
        // gaps. A null between 2 and 248 would break the test here and not be reported as an empty
        // word.
        const std::wstring word = MediaTypeWord(code);
        EXPECT_FALSE(word.empty()) << code;
        // Only the letters A to Z are ruled out. Digits, blanks, dots and underscores all occur in
        // the words, as in "polyester weight 3.5 mil".
        for (const wchar_t c : word)
            EXPECT_FALSE(c >= L'A' && c <= L'Z') << code;
    }
}

// Checks the combined fold line and then the statements for its single parts. A bad part makes the
// combined statement refuse as a whole, with one log line; no partial line is produced.
TEST(QjtTranslator, FoldLines)
{
    doctest::LogCapture log;
    struct Row {
        std::function<CStatement()> make;
        const wchar_t* line;
        // The default lets rows that expect no log entry leave out the third value.
        const wchar_t* logged = nullptr; // the refusal's log line
    };
    // In the second row 2, 2, 2 become afnor, landscape and second, 20000 becomes edge 20 mm, and
    // 210500 with 297000 becomes size 210.5 297 mm. An orientation of 0 adds no words, and a
    // second size of 0 is left out, while an edge of 0 is still written. With 1 and 4 in the
    // seventh and eighth places, size and edge both disappear. Method 4 gives the fixed "Fold On"
    // text and accepts orientation 3 and direction 0, which method 1 refuses; CFoldMethodStatement
    // alone refuses 4.
    const Row rows[] = {
        { [] { return CFoldLineStatement(1, 0, 1, 0, 210000, 0, 0, 0, 0); },
            L"Fold method standard size 210 mm edge 0 mm type first\n" },
        { [] { return CFoldLineStatement(2, 2, 2, 20000, 210500, 297000, 0, 1, 0); },
            L"Fold method afnor size 210.5 297 mm orientation landscape edge 20 mm type second\n" },
        { [] { return CFoldLineStatement(3, 1, 1, 0, 210000, 0, 1, 4, 0); },
            L"Fold method ericsson orientation portrait type first\n" },
        { [] { return CFoldLineStatement(4, 3, 0, 0, 0, 0, 0, 0, 9); }, L"Fold On\nAdjustRotate auto\n" },
        { [] { return CFoldLineStatement(1, 3, 1, 0, 210000, 0, 0, 0, 0); },
            L"!Insupported fold orientation method value",
            L"Ticket generator|1|An Insupported fold orientation value as input 3" },
        { [] { return CFoldLineStatement(0, 1, 1, 0, 210000, 0, 0, 0, 0); }, L"!unsupported fold method value",
            L"Ticket generator|1|An unsupported fold method value as input 0" },
        { [] { return CFoldLineStatement(1, 0, 0, 0, 210000, 0, 0, 0, 0); }, L"!Insupported fold direction value",
            L"Ticket generator|1|An Insupported fold direction value as input 0" },
        // The pieces on their own.
        { [] { return CFoldMethodStatement(2); }, L"Fold method afnor\n" },
        { [] { return CFoldMethodStatement(4); }, L"!unsupported fold method value",
            L"Ticket generator|1|An unsupported fold method value as input 4" },
        { [] { return CFoldOrientationStatement(1); }, L"orientation portrait\n" },
        { [] { return CFoldTypeStatement(2); }, L"type second\n" },
        { [] { return CFoldEdgeStatement(12500); }, L"edge 12.5 mm\n" },
        { [] { return CFoldSizeStatement(210000); }, L"size 210 mm\n" },
        { [] { return CFoldSizeStatement(210000, 297000); }, L"size 210 297 mm\n" },
    };
    for (const Row& row : rows) {
        const auto before = log.Lines().size();
        EXPECT_EQ(LineOf(row.make), row.line);
        const auto lines = log.Lines();
        // One check covers both kinds of row: the count must grow by exactly one for a refusal and
        // stay the same otherwise. It is fatal because the last entry is read next.
        ASSERT_EQ(lines.size(), before + (row.logged ? 1 : 0)) << plat::ToUtf8(row.line);
        if (row.logged) {
            EXPECT_EQ(lines.back(), row.logged);
        }
    }
}

TEST(QjtTranslator, StampStatementEscapesAndPlaces)
{
    struct Row {
        std::wstring text;
        std::wstring document;
        std::wstring user;
        int position;
        int margin;
        std::wstring framedText;
        std::wstring placement;
    };
    // Quotes and backslashes from the text or from inserted values get a backslash in front, and a
    // lone percent sign stays. In the third row /dir/a.plt supplies "/dir" and "a.plt", and the
    // %Time% part comes out as "%Time" and a blank. In the last row the user's name itself
    // contains %User%, which is not expanded a second time, and its line break does not reach the
    // output. Position 9 has no word, which leaves two blanks after "rotate 0", and its margin of
    // 5 is ignored.
    const Row rows[] = {
        { L"", L"a.plt", L"jdoe", 7, 5, L"\"\"", L"rotate 90 position left shift 5 0 mm" },
        { L"a\\b\"c 50%", L"a.plt", L"jdoe", 2, 12, L"\"a\\\\b\\\"c 50%\"", L"rotate 0 position lr shift -12 -12 mm" },
        { L"%DocPath%\\%DocFile% %Time%", L"/dir/a.plt", L"x", 4, 0, L"\" /dir\\\\a.plt   %Time \"",
            L"rotate 0 position center shift 0 0 mm" },
        { L"%User%", L"a", L"%User% \"q\"\r\n", 9, 5, L"\" %User% \\\"q\\\" \"", L"rotate 0  shift 0 0 mm" },
    };
    for (const Row& row : rows) {
        // Size 8, colour 2 and font 1 are fixed for all rows and give 18 pt, darkgray and MS
        // Gothic, so only the text and the placement vary.
        const std::wstring line
            = CStampStatement(row.text, row.document, row.user, 8, 2, row.position, 1, row.margin).GetLineCrLf();
        // Only the end of the statement becomes a carriage return and line feed; the breaks inside
        // it remain single line feeds.
        EXPECT_EQ(line, L"stamp text \n + " + row.framedText + L"\n+ fontname \"MS Gothic\" size 18 pt color darkgray "
                + L"fontstyle regular " + row.placement + L"\r\n");
    }
    // Created after the loop, so the count of one below belongs to the refused statement alone.
    doctest::LogCapture log;
    // Size and colour are both 9, yet only the size is reported: the first refusal ends the
    // statement and nothing further is logged.
    EXPECT_EQ(LineOf([] { return CStampStatement(L"", L"", L"", 9, 9, 0, 0, 5); }), L"!unsupported font size value");
    EXPECT_TRUE(log.Has(L"Ticket generator|1|An unsupported font size value as input9"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

// The words after the stamp text: font, size and colour by their tables, rotation, position and
// shift by the position, the shift in whole margins.
TEST(QjtTranslator, StampFontAndPlacementWords)
{
    // Takes the position before the font, in the constructor's own order; both are plain ints, so
    // swapping them would still compile. The stamp text is empty, which makes the part before the
    // font words constant.
    const auto tail = [](int size, int color, int position, int font, int margin) {
        const std::wstring line = CStampStatement(L"", L"a", L"u", size, color, position, font, margin).GetLineCrLf();
        const std::wstring head = L"stamp text \n + \"\"\n+ ";
        // A non-fatal check, because the ASSERT macros cannot be used in a lambda that returns a
        // value. If the line is shorter than the head, the substr below throws and ends the test.
        EXPECT_EQ(line.substr(0, head.size()), head);
        return line.substr(head.size());
    };
    struct Row {
        int position;
        int margin;
        const wchar_t* placement;
    };
    // The sign of the shift follows the edge: top gives 0 7, bottom 0 -7 and right -7 0, and a
    // corner combines two of them. The rows with margin 0 make sure that a negated zero is printed
    // as 0 and not as -0. The unknown position -1 ignores its margin of 7. Positions 2, 4, 7 and 9
    // are covered by the previous test.
    const Row positions[] = { { 0, 7, L"rotate 0 position ll shift 7 -7 mm" },
        { 1, 7, L"rotate 0 position ul shift 7 7 mm" }, { 3, 7, L"rotate 0 position ur shift -7 7 mm" },
        { 5, 7, L"rotate 0 position top shift 0 7 mm" }, { 6, 7, L"rotate 0 position bottom shift 0 -7 mm" },
        { 8, 7, L"rotate 270 position right shift -7 0 mm" }, { 0, 0, L"rotate 0 position ll shift 0 0 mm" },
        { 8, 0, L"rotate 270 position right shift 0 0 mm" }, { -1, 7, L"rotate 0  shift 0 0 mm" } };
    for (const Row& row : positions)
        EXPECT_EQ(tail(0, 0, row.position, 0, row.margin),
            std::wstring(L"fontname \"arial\" size 10 pt color black fontstyle regular ") + row.placement + L"\r\n")
            << row.position;
    const wchar_t* const fonts[] = { L"arial", L"MS Gothic", L"simsun", L"gulim", L"Arial_WGL", L"Heisei_Kaku_Gothic",
        L"Sung_Light_GB_18030", L"Hangul_Round_Gothic_Medium" };
    for (int font = 0; font < 8; ++font) {
        // One counter drives both font and size. The size code is the last digit of the point
        // size, so code 0 gives 10 pt and code 7 gives 17 pt; the leading 1 is part of the
        // literal.
        const std::wstring words
            = std::wstring(L"fontname \"") + fonts[font] + L"\" size 1" + std::to_wstring(font) + L" pt ";
        // Only the beginning is compared, so the colour, position and margin passed here do not
        // affect the result.
        EXPECT_EQ(tail(font, 3, 4, font, 5).substr(0, words.size()), words) << font;
    }
    // The search below includes the words on both sides of the colour, otherwise "gray" would also
    // be found inside "darkgray" and "lightgray".
    const wchar_t* const colors[] = { L"black", L"gray", L"darkgray", L"lightgray" };
    for (int color = 0; color < 4; ++color)
        EXPECT_NE(tail(8, color, 4, 0, 5).find(std::wstring(L" pt color ") + colors[color] + L" fontstyle"),
            std::wstring::npos)
            << color;

    // Starts empty after the loops, so the final comparison can demand exactly two lines in this
    // order. Font 8 and colour 4 are the first codes past the ends of the two tables above.
    doctest::LogCapture log;
    EXPECT_EQ(LineOf([] { return CStampStatement(L"", L"", L"", 0, 0, 0, 8, 5); }), L"!unsupported font name value");
    EXPECT_EQ(LineOf([] { return CStampStatement(L"", L"", L"", 0, 4, 0, 0, 5); }), L"!unsupported font color value");
    EXPECT_EQ(log.Lines(),
        (std::vector<std::wstring> { L"Ticket generator|1|An unsupported font name value as input8",
            L"Ticket generator|1|An unsupported font color value as input4" }));
}

// Covers the three cases of a cut at 200 characters, where the framing counts towards the length.
// In the first case 5 + 192 + 4 makes 201, so only the final blank would be left over and the text
// must come back unchanged.
TEST(QjtTranslator, StampTextIsWrappedOutsideEscapesAndFraming)
{
    // Framed: line feed, blank, plus, blank, quote (5) + text + quote, line feed, plus, blank (4).
    const auto framed = [](const std::wstring& text) { return L"\n + \"" + text + L"\"\n+ "; };
    // 201 characters: the cut would fall inside the closing framing, so there is none.
    EXPECT_EQ(WrapText(framed(std::wstring(192, L'a'))), framed(std::wstring(192, L'a')));
    // The 200th character is the backslash of an escape pair: the pair moves to the next piece.
    const std::wstring text = std::wstring(194, L'a') + L"\\\"" + std::wstring(50, L'b');
    // The opening framing and the 194 letters fill 199 places, so a plain cut after 200 would part
    // the backslash from the quote it escapes.
    const std::wstring wrapped = WrapText(framed(text));
    // The first piece is therefore 199 characters long, one short of the limit. The remaining 56
    // characters, closing framing included, need no further cut.
    EXPECT_EQ(wrapped, L"\n + \"" + std::wstring(194, L'a') + Continuation + L"\\\"" + std::wstring(50, L'b') + L"\"\n+ ");
    // Long texts: pieces of 200 characters.
    const std::wstring longText(450, L'c');
    // The framed input has 459 characters and is cut into 200, 200 and 59. The first piece holds
    // only 195 letters, because the opening framing takes 5 places.
    const std::wstring pieces = WrapText(framed(longText));
    EXPECT_EQ(pieces.substr(0, 200), framed(longText).substr(0, 200));
    // The inserted text is five characters long and does not count towards the 200 of the piece
    // that follows it.
    EXPECT_EQ(pieces.substr(200, 5), Continuation);
    // The second cut lies at 200 + 5 + 200 = 405 in the wrapped text, which is position 400 of the
    // input.
    EXPECT_EQ(pieces.substr(405, 5), Continuation);
}
