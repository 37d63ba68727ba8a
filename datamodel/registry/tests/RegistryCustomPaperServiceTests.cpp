/*
 * Covers custom papers in their two stores: one value per paper in the user's CustomPaper subkey,
 * named after the paper, and a numbered run CustomPaper_0, CustomPaper_1 and so on in the
 * printer's shared data. PaperBytes builds the stored form by hand, both to plant papers and to
 * check what the service wrote, while Names reduces a list to its names so that order and count
 * are compared at once. The number parser behind the sizes and the page-size filter of a printer
 * are tested here as well.
 */
#include "RegistryTestSupport.h"
#include "plat/Text.h"
#include "settings/RegistryCustomPaperService.h"
#include "registry/TaggedRegistryValue.h"
#include "units/PageSizeFiltering.h"

using namespace plat;
using namespace regtest;

namespace {

class CustomPaperTest : public PrinterTest { };

// The stored data of a paper from its three texts.
Bytes PaperBytes(const std::wstring& width, const std::wstring& length, const std::wstring& name)
{
    // Each text ends with its own terminator, and two more zero bytes separate it from the next.
    // For "1", "2" and an empty name this gives 14 bytes: 2 for each digit, 2 for each of the
    // three terminators and 2 for each of the two separators.
    Bytes data = Utf16(width, true);
    data.insert(data.end(), { 0, 0 });
    Bytes lengthBytes = Utf16(length, true);
    data.insert(data.end(), lengthBytes.begin(), lengthBytes.end());
    data.insert(data.end(), { 0, 0 });
    Bytes nameBytes = Utf16(name, true);
    data.insert(data.end(), nameBytes.begin(), nameBytes.end());
    return data;
}

std::vector<std::wstring> Names(const RegistryCustomPaperService::PaperList& papers)
{
    std::vector<std::wstring> names;
    for (const auto& paper : papers)
        names.push_back(paper->GetName());
    return names;
}

} // namespace

TEST(CustomPaper, ParseDecimal)
{
    struct Row {
        const wchar_t* text;
        double value;
    };
    // The whole text has to be a number. A valid beginning does not count, so "12x" gives 0.0 and
    // not 12, and an exponent without digits spoils the text too. A result of 0.0 therefore does
    // not tell a stored "0" from unreadable text.
    const Row rows[] = {
        { L"215.9", 215.9 }, { L"1.23457e+06", 1234570.0 }, { L"-3", -3.0 }, { L"+2.5E-1", 0.25 }, { L"0", 0.0 },
        { L"abc", 0.0 }, { L"12x", 0.0 }, { L"1e", 0.0 }, { L"1e+", 0.0 }, { L"-", 0.0 }, { L"", 0.0 },
        { L" 1", 0.0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.text));
        EXPECT_DOUBLE_EQ(ParseDecimal(row.text), row.value);
    }
}

TEST_F(CustomPaperTest, LocalPapersRoundTrip)
{
    std::wstring printer = AddPrinter();
    RegistryCustomPaperService service(printer.c_str(), nullptr);
    // Without a CustomPaper subkey the listing raises instead of returning an empty list.
    EXPECT_THROW(service.GetLocalCustomPapers(), RegistryOperationFailure);

    // Seven digits are chosen on purpose: formatted with six significant digits the width would be
    // stored as 1.23457e+06 and come back as 1234570.
    vexa::CustomPageSize wide(L"Banner", 1234567, 215.9);
    vexa::CustomPageSize small(L"Card", 100000, 150000);
    service.WriteLocalCustomPapers({ &wide, &small });
    EXPECT_EQ(User(L"{A}", L"Banner", L"CustomPaper")->data, PaperBytes(L"1234567", L"215.9", L"Banner"));
    EXPECT_EQ(User(L"{A}", L"Banner", L"CustomPaper")->type, REG_BINARY);

    const auto& papers = service.GetLocalCustomPapers();
    ASSERT_EQ(Names(papers), std::vector<std::wstring>({ L"Banner", L"Card" }));
    EXPECT_DOUBLE_EQ(papers[0]->GetWidth(), 1234567.0); // no digits lost
    EXPECT_DOUBLE_EQ(papers[0]->GetLength(), 215.9);
    EXPECT_FALSE(papers[0]->IsShared());
    EXPECT_EQ(service.CountLocalCustomPapers(), 2);
    // The result is the position in the list, counted from 0, and -1 when nothing matches. Upper
    // and lower case differ, so "card" does not find "Card".
    EXPECT_EQ(RegistryCustomPaperService::FindCustomPaperByName(service.GetLocalCustomPapers(), small), 1);
    EXPECT_EQ(RegistryCustomPaperService::FindCustomPaperByName(service.GetLocalCustomPapers(),
                  vexa::CustomPageSize(L"card", 1, 1)),
        -1);

    // The value name is the paper's name; the name inside the data does not count.
    SetUser(L"{A}", L"Renamed", PaperBytes(L"1", L"2", L"Inside"), REG_BINARY, L"CustomPaper");
    // A value without data is left out of the list, whereas unreadable sizes are not a reason to
    // drop a paper.
    SetUser(L"{A}", L"Empty", {}, REG_BINARY, L"CustomPaper");
    SetUser(L"{A}", L"Bad", PaperBytes(L"wide", L"3e", L"x"), REG_BINARY, L"CustomPaper");
    const auto& again = service.GetLocalCustomPapers();
    // Papers come in the order their values were created. "Empty" is missing, which puts "Bad" at
    // index 3.
    ASSERT_EQ(Names(again), std::vector<std::wstring>({ L"Banner", L"Card", L"Renamed", L"Bad" }));
    // Neither "wide" nor "3e" is a number, so both sizes fall back to 0.0.
    EXPECT_DOUBLE_EQ(again[3]->GetWidth(), 0.0);
    EXPECT_DOUBLE_EQ(again[3]->GetLength(), 0.0);

    // A name that is not stored is passed over and does not stop the deletion of the others.
    service.DeleteLocalCustomPapers({ L"Card", L"Missing" });
    EXPECT_EQ(Names(service.GetLocalCustomPapers()), std::vector<std::wstring>({ L"Banner", L"Renamed", L"Bad" }));
}

TEST_F(CustomPaperTest, SharedPapers)
{
    std::wstring printer = AddPrinter();
    RegistryCustomPaperService service(printer.c_str(), nullptr);
    // Listing raises when there is no shared paper, but counting answers 0.
    EXPECT_THROW(service.GetSharedCustomPapers(), RegistryOperationFailure);
    EXPECT_EQ(service.CountSharedCustomPapers(), 0);

    vexa::CustomPageSize a(L"Same", 1000, 2000);
    vexa::CustomPageSize b(L"Other", 3000, 4000);
    // Same name as the first paper with other sizes. The shared store allows this because its
    // values are named by number, not by paper.
    vexa::CustomPageSize c(L"Same", 5000, 6000);
    service.AppendSharedCustomPapers({ &a, &b });
    // The second call continues the numbering: the first one used 0 and 1, so this paper becomes
    // CustomPaper_2.
    service.AppendSharedCustomPapers({ &c });
    EXPECT_EQ(Shared(printer, L"CustomPaper_2")->data, PaperBytes(L"5000", L"6000", L"Same"));

    const auto& papers = service.GetSharedCustomPapers();
    ASSERT_EQ(Names(papers), std::vector<std::wstring>({ L"Same", L"Other", L"Same" }));
    EXPECT_TRUE(papers[0]->IsShared());
    EXPECT_DOUBLE_EQ(papers[2]->GetLength(), 6000.0);

    // Reading the local papers discards the shared list.
    SetUser(L"{A}", L"Mine", PaperBytes(L"1", L"2", L""), REG_BINARY, L"CustomPaper");
    service.GetLocalCustomPapers();
    // The shared papers are read again from the registry, so the count is neither 0 nor mixed with
    // the local paper.
    EXPECT_EQ(service.GetSharedCustomPapers().size(), 3u);

    // Deletion goes by name, so both papers called "Same" disappear although only the first was
    // passed.
    service.DeleteSharedCustomPapers({ &a });
    EXPECT_EQ(Names(service.GetSharedCustomPapers()), std::vector<std::wstring>({ L"Other" }));
    // The remaining paper was number 1 and has moved to number 0. Left at 1 it would sit behind a
    // gap and no longer be listed.
    EXPECT_FALSE(Shared(printer, L"CustomPaper_1"));

    // A gap hides every paper after it.
    SetShared(printer, L"CustomPaper_2", PaperBytes(L"1", L"1", L"Hidden"));
    // Number 0 exists and number 1 does not, so reading ends there and number 2 is never reached.
    EXPECT_EQ(Names(service.GetSharedCustomPapers()), std::vector<std::wstring>({ L"Other" }));

    // A paper marked shared is saved to the shared list, another one per user.
    const auto& shared = service.GetSharedCustomPapers();
    // The copy carries the shared mark along with the sizes, and this mark decides where
    // SaveCustomPaper puts it.
    vexa::CustomPageSize copy(*shared[0]);
    copy.SetName(L"Copy");
    ASSERT_TRUE(copy.IsShared());
    service.SaveCustomPaper(copy);
    service.SaveCustomPaper(vexa::CustomPageSize(L"Own", 7, 8));
    // The new paper takes the first free number, 1. Its sizes come from "Other", only the name was
    // changed.
    EXPECT_EQ(Shared(printer, L"CustomPaper_1")->data, PaperBytes(L"3000", L"4000", L"Copy"));
    EXPECT_TRUE(User(L"{A}", L"Own", L"CustomPaper"));
}

TEST_F(CustomPaperTest, SharedPaperDataAreReadWithinTheirLength)
{
    std::wstring printer = AddPrinter();
    // Width only, no terminator; then width and length without a name.
    SetShared(printer, L"CustomPaper_0", Utf16(L"12", false));
    // Ends right after the terminator of the length, with neither a separator nor a name behind
    // it.
    Bytes noName = Utf16(L"5", true);
    noName.insert(noName.end(), { 0, 0 });
    Bytes length = Utf16(L"6", true);
    noName.insert(noName.end(), length.begin(), length.end());
    SetShared(printer, L"CustomPaper_1", noName);
    // The name alone takes 18000 bytes and has to come back whole.
    SetShared(printer, L"CustomPaper_2", PaperBytes(L"1", L"2", std::wstring(9000, L'n')));
    RegistryCustomPaperService service(printer.c_str(), nullptr);
    const auto& papers = service.GetSharedCustomPapers();
    // Incomplete data still make a paper, with 0.0 or an empty text for what is missing. Dropping
    // one would also change the positions checked below.
    ASSERT_EQ(papers.size(), 3u);
    EXPECT_DOUBLE_EQ(papers[0]->GetWidth(), 12.0);
    EXPECT_DOUBLE_EQ(papers[0]->GetLength(), 0.0);
    EXPECT_EQ(std::wstring(papers[1]->GetName()), L"");
    EXPECT_DOUBLE_EQ(papers[1]->GetLength(), 6.0);
    EXPECT_EQ(std::wstring(papers[2]->GetName()), std::wstring(9000, L'n'));
}

TEST_F(CustomPaperTest, SharedPapersStayWithoutTheRight)
{
    std::wstring printer = AddPrinter();
    SetShared(printer, L"CustomPaper_0", PaperBytes(L"1", L"2", L"Kept"));
    // In place before the service is first used, because the answer about the right is kept for
    // each printer.
    SetAdministratorOverride(false);
    RegistryCustomPaperService service(printer.c_str(), nullptr);
    vexa::CustomPageSize kept(L"Kept", 1, 2);
    // Both calls return quietly: a missing right is not reported as a failure.
    service.DeleteSharedCustomPapers({ &kept });
    service.AppendSharedCustomPapers({ &kept });
    SetAdministratorOverride(std::nullopt);
    EXPECT_EQ(Names(service.GetSharedCustomPapers()), std::vector<std::wstring>({ L"Kept" }));
}

// The page-size filter of a printer, read through the registry services.
TEST_F(CustomPaperTest, PageSizeFilterFromThePrinter)
{
    // The numbers in admitted are the groups the filter lets through, in rising order.
    struct Row {
        const char* what;
        std::optional<std::wstring> stored;
        std::vector<std::int32_t> admitted;
    };
    // A group's number is the position of its field: PSF_ANSI is the third field and gives 2,
    // PSF_POSTER the eleventh and gives 10. Missing fields count as off. If no group is left on,
    // or the first field is not a flag, the filter falls back to groups 0 and 1. In the "yes" row
    // the later PSF_ANSI of 1 is therefore ignored.
    const Row rows[] = {
        { "no value", std::nullopt, { 0, 1 } },
        { "all off", L"<PSF_ISOA>0</PSF_ISOA><PSF_ISOB>0</PSF_ISOB><PSF_ANSI>0</PSF_ANSI>", { 0, 1 } },
        { "ISO B only, then missing", L"<PSF_ISOA>0</PSF_ISOA><PSF_ISOB>1</PSF_ISOB>", { 1 } },
        { "first field no flag", L"<PSF_ISOA>yes</PSF_ISOA><PSF_ANSI>1</PSF_ANSI>", { 0, 1 } },
        { "ANSI and poster",
            L"<PSF_ISOA>0</PSF_ISOA><PSF_ISOB>0</PSF_ISOB><PSF_ANSI>1</PSF_ANSI><PSF_ARCHITECTURAL>0</PSF_ARCHITECTURAL>"
            L"<PSF_JIS>0</PSF_JIS><PSF_JAPAN>0</PSF_JAPAN><PSF_ADDASIAN>0</PSF_ADDASIAN><PSF_DIN>0</PSF_DIN>"
            L"<PSF_PHOTO>0</PSF_PHOTO><PSF_OTHER>0</PSF_OTHER><PSF_POSTER>1</PSF_POSTER>",
            { 2, 10 } },
    };
    int printers = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::wstring id = L"{" + std::to_wstring(++printers) + L"}";
        std::wstring printer = AddPrinter(id.c_str());
        if (row.stored)
            SetUser(id, L"PageSizeFilter", Utf16(*row.stored, false));
        PrinterHandle handle;
        ASSERT_EQ(handle.Open(printer), ERROR_SUCCESS);
        vexa::PageSizeFiltering filter(handle.get());
        std::vector<std::int32_t> admitted;
        // Runs far beyond the highest group, 10, so that a number outside the table being admitted
        // would show up in the result.
        for (std::int32_t group = 0; group <= 110; ++group)
            if (filter.IsAdmitted(group))
                admitted.push_back(group);
        EXPECT_EQ(admitted, row.admitted);
    }
}
