// The print and accounting tickets of a real document of a shipped text-language model: bytes of
// the framing, the ticket text decoded by iconv, the job lines, page and output blocks per setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "DocprocTestSupport.h"
#include "accounting/AccountingExceptions.h"
#include "accounting/IField.h"
#include "accounting/TicketEncoding.h"
#include "device/IUserConfig.h"
#include "device/Media.h"
#include "docproc/DocumentSubmitter.h"
#include "docproc/PageOrderStrategy.h"
#include "docproc/Ticket.h"
#include "plat/Spooler.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "plat/Text.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/FoldDetails.h"
#include "tickets/QjtPageSettingsView.h"
#include "tickets/QjtTicket.h"

namespace fs = std::filesystem;

namespace doctest {
namespace {

using E = dm::CEnumerations;

std::string Bytes(IBuffer* buffer)
{
    // The data pointer of an empty buffer is not asked for. Otherwise the bytes are copied, so the
    // result stays valid after the ticket that owns the buffer is gone, as it is when
    // PrintTicketText returns.
    if (buffer->GetSize() == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
}

// UTF-16LE bytes decoded by iconv.
std::string Iconv(const std::string& utf16, const fs::path& folder)
{
    // Both file names are fixed, so a second call in the same folder overwrites the files of the
    // first; the text is returned by value and does not depend on them afterwards.
    const fs::path in = folder / "ticket.utf16";
    const fs::path out = folder / "ticket.utf8";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command below reads it. A named stream still open at that point could leave
    // iconv with a short file.
    std::ofstream(in, std::ios::binary) << utf16;
    const std::string command = "iconv -f UTF-16LE -t UTF-8 '" + in.string() + "' > '" + out.string() + "'";
    // A failed conversion is recorded but does not stop the function: it returns whatever the
    // output file holds, and the caller's own comparison then fails as well.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream result(out, std::ios::binary);
    std::ostringstream text;
    text << result.rdbuf();
    return text.str();
}

std::string Utf8(const wchar_t* text)
{
    // A null pointer is read as empty text, so expected values can be built from a setting that
    // returns null.
    return plat::Utf16ToUtf8(plat::ToUtf16(text ? text : L""));
}

// A field with a fixed value and a flag that says whether it is a list. The flag decides where the
// value can be read: a list gives it through GetCurrentValueId, a plain field through
// GetCurrentValue.
class FakeField : public vexa::IField {
public:
    FakeField(std::wstring id, std::wstring value, bool list) : m_id(std::move(id)), m_value(std::move(value)), m_list(list)
    {
    }
    const wchar_t* GetCaption() const override { return m_id.c_str(); }
    const wchar_t* GetId() const override { return m_id.c_str(); }
    int GetType() const override { return m_list ? TypeEnum : TypeText; }
    int GetMetadataType() const override { return 0; }
    int GetRequired() const override { return 0; }
    const std::vector<std::wstring>& GetEnumValues() const override { return m_none; }
    bool HasDependsField() const override { return false; }
    const wchar_t* GetDependsField() const override { return L""; }
    void SetCurrentValue(const wchar_t*) override {}
    // A list field answers with a fixed caption instead of its value. The expected tickets hold
    // p<7> or p1, so a ticket that took the caption of a list field would not match them.
    const wchar_t* GetCurrentValue() const override { return m_list ? L"Shown text" : m_value.c_str(); }
    const wchar_t* GetCurrentValueId() const override
    {
        // A plain text field has no value id and throws. The Note field of the accounting test
        // still reaches the ticket, so its writer has to cope with this and use GetCurrentValue.
        if (!m_list)
            throw vexa::InvalidCurrentValueID();
        return m_value.c_str();
    }
    bool IsEmpty() const override { return m_value.empty(); }
    bool HasClear() const override { return false; }
    const std::vector<std::wstring>& GetDependentFields() const override { return m_none; }
    void Reset() override {}

private:
    std::wstring m_id;
    std::wstring m_value;
    bool m_list;
    std::vector<std::wstring> m_none;
};

// Always-required fields first, then the others; GetField of an unknown id throws.
class FieldAccounting : public FakeAccounting {
public:
    // GetField hands out pointers into this vector, so assigning new fields makes the earlier
    // pointers invalid. Assign them before the ticket is created.
    std::vector<FakeField> fields;
    std::vector<const wchar_t*> required;
    // The id lists are independent of the fields: an id may stand in both lists, or have no field
    // behind it. The pointers are not owned; the tests fill them with string literals.
    std::vector<const wchar_t*> all;

    vexa::IField* GetField(const wchar_t* id) const override
    {
        // The ids are compared by content, since the caller's pointer need not be the one stored
        // in the field. With equal ids the first field wins. The const_cast is needed because the
        // interface returns a mutable field from a const method.
        for (const FakeField& f : fields)
            if (std::wstring(f.GetId()) == id)
                return const_cast<FakeField*>(&f);
        throw vexa::InvalidCurrentValueID();
    }
    const std::vector<const wchar_t*>& GetFieldIds() const override { return all; }
    const std::vector<const wchar_t*>& GetAlwaysRequiredFieldIds() const override { return required; }
};

// Sets a setting's current value, first adding the value to the allowed ones when the model
// does not offer it (the ticket writers are tested on every code, not only the model's).
template <class S, class T>
void Force(S* setting, T value)
{
    using V = std::remove_cv_t<std::remove_reference_t<decltype(setting->getComputedValue())>>;
    // V is the plain value type of the setting, without reference and const. The cast to it lets
    // callers pass nullptr, a literal or an enumerator, and an enumerator the model offers is
    // stored without touching the list of allowed values.
    try {
        setting->setComputedValue(static_cast<V>(value));
    } catch (const std::exception&) {
        // Enums, flags, strings and object pointers are tried as settings with a list of allowed
        // values, which can be extended. Numbers and plain character pointers are not, so their
        // exception goes on to the caller, where ASSERT_NO_THROW reports it.
        if constexpr (std::is_enum_v<V> || std::is_same_v<V, bool> || std::is_same_v<V, std::wstring> || (std::is_pointer_v<V> && !std::is_same_v<V, const wchar_t*>)) {
            auto* discrete = dynamic_cast<vexa::DiscreteSetting<V>*>(setting);
            // A fatal assertion in a helper returns from the helper alone. The test is marked as
            // failed but carries on with the setting unchanged, so look for this message first
            // when a later comparison fails too.
            ASSERT_NE(discrete, nullptr);
            std::vector<V> allowed = discrete->getAllowedValues();
            allowed.push_back(static_cast<V>(value));
            // The present default is passed along with the longer list, so that allowing one more
            // value does not change what the setting falls back to. The second attempt below is
            // outside the try block: if it throws as well, the caller sees it.
            discrete->setAllowedValues(allowed, discrete->getDefaultValue());
            setting->setComputedValue(static_cast<V>(value));
        } else {
            throw;
        }
    }
}

// The fixture of the ticket tests. A test opens a document with Open or Reopen, changes settings
// through Settings and Page, and then has the ticket made. The order matters because a ticket
// writes its text while it is being constructed, so later changes do not reach it.
class QjtTicket : public DocumentTest {
protected:
    void Open(int pages, const std::wstring& model = L"QW4000")
    {
        // The model goes into the fixture's member before OpenDocument, which is not given it as
        // an argument.
        m_model = model;
        std::vector<std::string> files;
        // The data of page n is its number in angle brackets, so page 2 holds <2>. The submission
        // test finds its pages in the spool jobs by these bytes.
        for (int i = 1; i <= pages; ++i)
            files.push_back("<" + std::to_string(i) + ">");
        OpenDocument(files, L"", false);
        // The layout decisions compute a concrete rotation per page; no decision runs here.
        for (int i = 1; i <= pages; ++i)
            Force(Page(i)->GetLayoutSettings()->getRotation(), E::ROTATION_ENUM_RO_0);
    }
    void Reopen(int pages, const std::wstring& model)
    {
        // A full teardown and setup gives each row of a table a fresh document, so settings forced
        // for one row do not leak into the next. Pointers taken from Settings or Page earlier
        // belong to the closed document and have to be fetched again.
        TearDown();
        SetUp();
        Open(pages, model);
    }
    vexa::IDocumentSettings* Settings() { return m_document->GetDocumentSettings(); }
    // Pages are counted from 1, as in Open, where the first one asked for is page 1.
    vexa::IPageSettings* Page(int page) { return Settings()->GetPageSettings(static_cast<unsigned>(page)); }

    std::string PrintTicketText(vexa::IAccountingConfig* accounting = nullptr)
    {
        // The whole ticket is built by this constructor. A null accounting configuration gives a
        // print ticket without account information.
        qjt::CTicket ticket(m_document.get(), accounting);
        const std::string header = Bytes(ticket.GetDocumentHeader());
        // The frame is 12 characters of keyword, a line feed, a carriage return and the two bytes
        // FF FE, 16 in all. FF FE is the byte order mark of UTF-16LE; it is cut off with the
        // frame, so the decoded text begins with BeginTicket.
        EXPECT_EQ(header.substr(0, 16), std::string("*QelJobBegin\x0A\x0D\xFF\xFE", 16));
        // The frame has an even length, so an even total means the text behind it consists of
        // whole two-byte units, which iconv needs.
        EXPECT_EQ(header.size() % 2, 0u);
        return Iconv(header.substr(16), m_root->tmp());
    }
    // The job lines: between the first and the second empty line.
    static std::string JobLines(const std::string& text)
    {
        // The first empty line follows the BeginTicket line, and adding 2 steps over both of its
        // line feeds. The + 1 in the length below keeps the line feed that ends the last job line,
        // so the result is made of complete lines.
        const auto start = text.find("\n\n") + 2;
        return text.substr(start, text.find("\n\n", start) - start + 1);
    }
    // The expected name is read from the same setting the ticket uses, so the tests give the same
    // result whoever runs them. The version below is taken from the settings for the same reason.
    std::string User() { return Utf8(Settings()->GetJobSettings()->getLoggedUser()->getComputedValue()); }
    std::string Version() { return Utf8(Settings()->GetDriverVersion()); }
};

// Used as a format string by PageBlock, which puts the page number in place of %d. Another percent
// sign in this text would have to be doubled.
const char* const PageBlockTail = "Type segment\nSegment %d\nEmulation HPGL2\nHPGL2 origin lowerright\n";

std::string PageBlock(int n, const char* resolution)
{
    // The filled-in text is well under 200 characters, even with the longest int. If the lines
    // above grow, this size has to grow too, since snprintf cuts silently and the comparison would
    // then fail on a shortened block.
    char middle[200];
    std::snprintf(middle, sizeof middle, PageBlockTail, n);
    return "BeginBlock BlockPage" + std::to_string(n) + "\n" + middle + "Resolution " + resolution
        + "\nPens off\nEndBlock\n\n";
}

std::string DefaultOutputBlock(int n)
{
    // The block a page of unchanged settings gets on the default model. It has no size, type,
    // feed, margin or stamp line, because those appear when a test sets something that calls for
    // them. Unlike a page block it ends without an empty line, so output blocks follow one another
    // directly.
    const std::string number = std::to_string(n);
    return "BeginOutput Page" + number + "\nIncludeBlock BlockPage" + number
        + "\nColorMode monochrome\nMediaSource auto\nMediaDeposit stacker 1\nFold off\nReinforce off\nPunch off\n"
          "Zoom 100.0 100.0\nCutMethod 594 mm\nRotate 0\nAdjustShift upperleft\nAdjustShift 0 0 mm\n"
          "AddStrip leading 0 mm trailing 0 mm\nMirror off\nSize auto\nEndOutput\n";
}

} // namespace

TEST_F(QjtTicket, TwoPageJobOfDefaultSettingsMatchesTheGolden)
{
    // The full text is compared here, so this is the test that fixes the order of the parts: job
    // lines, then the page blocks of both pages, then both output blocks, then EndTicket with an
    // empty line.
    Open(2);
    const std::string expected = "BeginTicket 2.0\n\nJobName \"Job\"\nJobType automatic\nUserName \"" + User()
        + "\"\nCreationAppl \"Qel Kpx " + Version() + "\"\nJobCopies 1\n\n" + PageBlock(1, "600") + PageBlock(2, "600")
        + DefaultOutputBlock(1) + DefaultOutputBlock(2) + "EndTicket\n\n";
    EXPECT_EQ(PrintTicketText(), expected);

    qjt::CTicket ticket(m_document.get());
    EXPECT_EQ(Bytes(ticket.GetDocumentTrailer()), "*QelJobEnd\r\n");
    EXPECT_EQ(Bytes(ticket.GetPageHeader(1)), "*QelJobData\n");
    // The pointers are compared, not the bytes: the same buffer serves page 1 and page 7, although
    // the document has two pages. The page header therefore does not depend on the page number.
    EXPECT_EQ(ticket.GetPageHeader(7), ticket.GetPageHeader(1));
    EXPECT_EQ(Bytes(ticket.GetPageTrailer(7)), "\n");

    // A ticket of kind 2 is the last one the generator made: none at first, then the print ticket.
    qjt::CQJTTicketGenerator generator;
    EXPECT_EQ(generator.CreateTicket(m_document.get(), 2, nullptr, false), nullptr);
    ITicket* print = generator.CreateTicket(m_document.get());
    ASSERT_NE(print, nullptr);
    // The very same ticket comes back, not a copy. The generator holds on to what it made, and the
    // test does not delete the pointer it was given.
    EXPECT_EQ(generator.CreateTicket(m_document.get(), 2, nullptr, false), print);
}

TEST_F(QjtTicket, BackToFrontBlocksCarryTheSettingsOfTheirPage)
{
    Open(3);
    // With three pages in reverse order, block n stands for page 4 - n. The settings below are
    // changed on page 3, so they have to show up in block 1, while block 2 still belongs to page
    // 2.
    Settings()->GetJobSettings()->getPageOrder()->setValue(E::PAGEORDER_ENUM_BACK_TO_FRONT);
    Force(Page(3)->GetImageSettings()->getResolution(), E::RES_ENUM_RES_300dpi);
    Force(Page(3)->GetMediaSettings()->getMediaSource(), E::MEDIA_SOURCE_ENUM_ROLL_2);
    const std::string text = PrintTicketText();
    EXPECT_NE(text.find(PageBlock(1, "300") + PageBlock(2, "600") + PageBlock(3, "600")), std::string::npos) << text;
    const auto block1 = text.find("BeginOutput Page1");
    // The first roll 2 in the text has to be the first source line after the start of block 1. If
    // the line were missing, or stood in a later block, the two positions would differ.
    EXPECT_EQ(text.find("MediaSource roll 2"), text.find("MediaSource", block1));
    EXPECT_LT(text.find("BeginOutput Page1"), text.find("BeginOutput Page2"));
}

TEST_F(QjtTicket, ARefusedResolutionEndsThePageBlocksOnly)
{
    Open(3);
    // Only the middle page is refused, so the test can tell stopping from skipping: page 3 has a
    // valid resolution of its own and would still get a page block if the writer went on.
    Force(Page(2)->GetImageSettings()->getResolution(), E::RES_ENUM_RES_NOT_APPLICABLE);
    const std::string text = PrintTicketText();
    // The first output block follows page block 1 at once, so neither page 2 nor page 3 has a page
    // block. Nothing is thrown; the output blocks are written up to page 3 and the failure shows
    // in the log alone.
    EXPECT_NE(text.find(PageBlock(1, "600") + DefaultOutputBlock(1)), std::string::npos) << text;
    EXPECT_EQ(text.find("BeginBlock BlockPage2"), std::string::npos);
    EXPECT_NE(text.find(DefaultOutputBlock(3) + "EndTicket\n\n"), std::string::npos);
    EXPECT_TRUE(m_log->Has(L"Ticket generator|1|An Insupported resolution value as input5"));
    EXPECT_TRUE(m_log->Has(L"Ticket generator|1|Error, when translate the page number"));
}

struct JobLineRow {
    const char* name;
    const wchar_t* model;
    // Run after the document of the row is opened, with its settings and printer configuration. A
    // row changes just what it is about; the rest of its expected lines come from the defaults.
    std::function<void(vexa::IDocumentSettings*, vexa::IPrinterConfig*)> set;
    // "%U" stands for the logged user, "%V" for the version.
    std::string lines;
};

TEST_F(QjtTicket, JobLinesFollowTheirSettings)
{
    // The map sign lies outside the basic plane, so it takes a surrogate pair in UTF-16 and the
    // four bytes F0 9F 97 BA in UTF-8. A writer that handled it as one 16-bit unit would lose it.
    const std::wstring nonBmp = L"Plan \U0001F5FA";
    const JobLineRow rows[] = {
        { "copies 2 without collation", L"QW4000",
            [](auto* s, auto*) {
                // One copy gives no collate line, as the rows with JobCopies 1 show; from two
                // copies on, the line is written for both answers, off here and on in the next
                // row.
                s->GetJobSettings()->getCopies()->setValue(2);
                s->GetJobSettings()->getCollate()->setValue(false);
            },
            "JobName \"Job\"\nJobType automatic\nUserName \"%U\"\nCreationAppl \"Qel Kpx %V\"\nJobCopies 2\nJobCollate "
            "off\n" },
        { "copies 3 collated", L"QW4000",
            [](auto* s, auto*) {
                s->GetJobSettings()->getCopies()->setValue(3);
                s->GetJobSettings()->getCollate()->setValue(true);
            },
            "JobName \"Job\"\nJobType automatic\nUserName \"%U\"\nCreationAppl \"Qel Kpx %V\"\nJobCopies 3\nJobCollate "
            "on\n" },
        { "inbox only: no digest even when there is one", L"QW4000",
            [](auto* s, auto* c) {
                // The job is interactive either way; the digest is set here to show that the
                // destination, not the presence of a digest, decides whether it is written.
                Force(s->GetJobSettings()->getDestination(), E::DESTINATION_ENUM_INBOX_ONLY);
                c->GetUserConfig()->SetPasswordDigest(std::wstring(128, L'f'));
            },
            "JobName \"Job\"\nJobType interactive\nUserName \"%U\"\nCreationAppl \"Qel Kpx %V\"\nJobCopies 1\n" },
        { "password print", L"QW4000",
            [](auto* s, auto* c) {
                // The digest stands on the JobType line after the word interactive, without quotes
                // and in its full length of 128 characters. It comes from the user configuration,
                // not from the job settings.
                Force(s->GetJobSettings()->getDestination(), E::DESTINATION_ENUM_PASSWORD_PRINT);
                c->GetUserConfig()->SetPasswordDigest(std::wstring(128, L'f'));
            },
            "JobName \"Job\"\nJobType interactive " + std::string(128, 'f')
                + "\nUserName \"%U\"\nCreationAppl \"Qel Kpx %V\"\nJobCopies 1\n" },
        { "path name: backslashes doubled", L"QW4000", [](auto* s, auto*) { s->SetDocumentText(L"C:\\dir\\a.plt"); },
            "JobName \"C:\\\\dir\\\\a.plt\"\nJobType automatic\nUserName \"%U\"\nCreationAppl \"Qel Kpx "
            "%V\"\nJobCopies 1\n" },
        { "quote, percent and line breaks in the name", L"QW4000",
            [](auto* s, auto*) { s->SetDocumentText(L"a\"b%c\r\nJobCopies 99"); },
            "JobName \"a\\\"b%cJobCopies 99\"\nJobType automatic\nUserName \"%U\"\nCreationAppl \"Qel Kpx "
            "%V\"\nJobCopies 1\n" },
        { "non-BMP characters", L"QW4000", [&](auto* s, auto*) { s->SetDocumentText(nonBmp.c_str()); },
            "JobName \"Plan \xF0\x9F\x97\xBA\"\nJobType automatic\nUserName \"%U\"\nCreationAppl \"Qel Kpx "
            "%V\"\nJobCopies 1\n" },
        { "Pivtray box name with a quote", L"RMX1050",
            [](auto* s, auto*) { Force(s->GetJobSettings()->getPivtraySetting(), L"box \"1\""); },
            "JobName \"Job\"\nJobType automatic\nJobStore boxname \"box \\\"1\\\"\"\nCreationAppl \"Qel Kpx "
            "%V\"\nJobCopies 1\n" },
        { "Pivtray box name empty", L"RMX1050",
            [](auto* s, auto*) { Force(s->GetJobSettings()->getPivtraySetting(), L""); },
            "JobName \"Job\"\nJobType automatic\nCreationAppl \"Qel Kpx %V\"\nJobCopies 1\n" },
    };
    for (const JobLineRow& row : rows) {
        SCOPED_TRACE(row.name);
        Reopen(1, row.model);
        // The setters of a row are run under this check because Force passes on what it cannot
        // store. A row that could not be set up ends the test here and does not go on to compare a
        // ticket of other settings.
        ASSERT_NO_THROW(row.set(Settings(), m_document->GetPrinterConfig()));
        std::string expected = row.lines;
        // The search starts again from the beginning after each replacement, which relies on the
        // inserted name not containing the placeholder itself. The %c in one of the expected job
        // names is left alone, since just %U and %V are replaced.
        for (auto at = expected.find("%U"); at != std::string::npos; at = expected.find("%U"))
            expected.replace(at, 2, User());
        for (auto at = expected.find("%V"); at != std::string::npos; at = expected.find("%V"))
            expected.replace(at, 2, Version());
        EXPECT_EQ(JobLines(PrintTicketText()), expected);
    }
}

TEST_F(QjtTicket, LongNamesAreContinuedInWellFormedLines)
{
    Open(1);
    // 300 characters with a backslash where the first break falls.
    std::wstring name = std::wstring(190, L'n') + L"\\" + std::wstring(109, L'm');
    // The backslash is doubled when the name is written. The opening of 9 characters and 190
    // letters make 199, so the pair would take characters 200 and 201 and be torn apart by a break
    // after 200.
    Settings()->SetDocumentText(name.c_str());
    const std::string lines = JobLines(PrintTicketText());
    const std::string first = lines.substr(0, lines.find('\n'));
    // The break moves back by one, and the whole pair opens the second line. The first line is 199
    // characters of text and the quote that the continuation adds.
    EXPECT_EQ(first, "JobName \"" + std::string(190, 'n') + "\"");
    EXPECT_EQ(lines.substr(first.size() + 1, 8), "+ \"\\\\mmm");
}

struct BlockRow {
    const char* name;
    const wchar_t* model;
    // Gets the settings of page 1 and those of the document. It runs after Reopen, so it works on
    // the document whose ticket is compared.
    std::function<void(vexa::IPageSettings*, vexa::IDocumentSettings*)> set;
    // The test looks for a line feed and then the run, so a run has to begin at the start of a
    // line. It may stop inside its last line: ending a run with Zoom proves that nothing stands
    // between the lines named and the zoom line.
    std::vector<std::string> present; // each a run of whole lines of output block 1
    // These are looked for anywhere in the text from the output block on, also inside a line. The
    // word edge, for example, must not occur in the fold line either.
    std::vector<std::string> absent;
};

// The folder with fold details and no program: method, option and binding, a binding edge of
// 20 mm.
void FoldDetails(vexa::IPageSettings* p, E::DRAWING_METHOD_ENUM method, E::FOLD_DIRECTION_ENUM option,
    E::BINDING_ENUM binding)
{
    auto* finishing = p->GetFinishingSettings();
    // The deposit has to be the folder and the program empty for the fold details to decide the
    // lines. The program is cleared here, so a row that wants one must select it after calling
    // this function.
    Force(finishing->getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
    Force(finishing->getFoldProgram(), nullptr);
    vexa::IFoldDetails* details = finishing->getFoldDetails();
    // Returns from this function when the model has no fold details; the rows that use it run on
    // QW7000, which has them.
    ASSERT_NE(details, nullptr);
    Force(&details->getFoldMethod(), method);
    Force(&details->getFoldOption(), option);
    Force(&details->getBinding(), binding);
    Force(&details->getUseDefaultPackageSize(), true);
    // 20000 thousandths are written as edge 20 mm. Rows that expect edge 0 mm or the punching edge
    // would show it at once if this value were taken by mistake.
    Force(&details->getBindingEdge(), 20000);
    // The edge for punching keeps the model's value (its range is empty without a punch unit);
    // it only has to differ from the binding edge.
    ASSERT_NE(details->getBindingEdgeForPunch().getComputedValue(), 20000);
}

TEST_F(QjtTicket, OutputBlockLinesFollowThePageSettings)
{
    using M = E::DRAWING_METHOD_ENUM;
    using O = E::FOLD_DIRECTION_ENUM;
    using B = E::BINDING_ENUM;
    const BlockRow rows[] = {
        { "roll, media type and size", L"QW4000",
            [](auto* p, auto*) {
                // Size and type both have a line here, so the feed line names both, size exact and
                // material exact. With one of them missing it names just the other.
                Force(p->GetMediaSettings()->getMediaSource(), E::MEDIA_SOURCE_ENUM_ROLL_1);
                Force(p->GetMediaSettings()->getMediaType(), E::MEDIA_TYPE_ENUM_PLAINPAPER_75_80G);
                Force(p->GetMediaSettings()->getMediaSize(), E::FORMAT_ID_ENUM_A1);
            },
            { "MediaSource roll 1\nMediaSize width A1\nMediaType paper weight 75 gm2\nMediaFeed size exact material "
              "exact\n" },
            {} },
        { "manual feed", L"QW4000",
            [](auto* p, auto*) {
                // A sheet fed by hand is not cut from a roll: the feed, cut and strip lines are
                // left out, while the type is still written.
                Force(p->GetMediaSettings()->getMediaSource(), E::MEDIA_SOURCE_ENUM_MANUAL_FEED);
                Force(p->GetMediaSettings()->getMediaType(), E::MEDIA_TYPE_ENUM_VELLUM);
            },
            { "MediaSource manual\nMediaType vellum\nMediaDeposit" }, { "MediaFeed", "CutMethod", "AddStrip" } },
        { "layout", L"QW4000",
            [](auto* p, auto*) {
                auto* l = p->GetLayoutSettings();
                // The numbers go through the same formatting as in the statement tests: a shift of
                // -1500 is written -1.5, and 12550 is cut to 12.5. Scales keep one decimal, so 50
                // becomes 50.0.
                Force(l->getRotation(), E::ROTATION_ENUM_RO_270);
                Force(l->getScaleX(), 50.f);
                Force(l->getScaleY(), 25.f);
                Force(l->getExplicitAlignment(), E::ALIGNMENT_ENUM_BOTTOM_RIGHT);
                Force(l->getHorizontalShift(), -1500);
                Force(l->getVerticalShift(), 12550);
                Force(l->getLeadingEdge(), 12500);
                Force(l->getTrailingEdge(), 3000);
                Force(p->GetImageSettings()->getMirror(), true);
            },
            { "Zoom 50.0 25.0\nCutMethod 594 mm\nRotate 270\nAdjustShift lowerright\nAdjustShift -1.5 12.5 mm\n"
              "AddStrip leading 12.5 mm trailing 3 mm\nMirror horizontal\n" },
            {} },
        { "printer defaults", L"QW4000",
            [](auto* p, auto* s) {
                Force(s->GetJobSettings()->getUsePrinterDefaults(), true);
                auto* l = p->GetLayoutSettings();
                Force(l->getScaleStrategy(), E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH);
                Force(l->getCut(), E::CUT_METHOD_ENUM_SYNCHRO);
                Force(l->getRotation(), E::ROTATION_ENUM_RO_MEDIA_SAVING);
                // Force sets the computed rotation, this sets the stored one. With printer
                // defaults the rotation line is written from the stored value, so a test that set
                // the computed one alone would read something else.
                l->getRotation()->setValue(E::ROTATION_ENUM_RO_MEDIA_SAVING);
                // Switching off both alignment and shift removes both AdjustShift lines. Of the
                // two edges only the leading one is on, so the strip line names it alone.
                Force(l->getAlignmentEnabled(), false);
                Force(l->getShiftEnabled(), false);
                Force(l->getLeadingEdgeEnabled(), true);
                Force(l->getTrailingEdgeEnabled(), false);
            },
            { "MediaSource auto\nMediaSize auto\nMediaFeed size any\n",
                "Zoom auto\nCutmethod synchro\nAdjustRotate mediasaving\nAddStrip leading 0 mm\nMirror off\n" },
            { "AdjustShift" } },
        { "colour feel match screen", L"RCX700",
            [](auto* p, auto*) {
                Force(p->GetImageSettings()->getColorFeel(), 
                    E::COLOR_FEEL_ENUM_QEL_SIMULATED_DEVICE_MATCH_SCREEN_COLOR);
                // The page asks for saturation, yet the ticket says perceptual, because this
                // colour feel brings its own intent. The fine raster content below adds the
                // QualityCorrection line next to the content line.
                Force(p->GetImageSettings()->getRenderingIntent(), E::RENDERING_INTENT_ENUM_SATURATION);
                Force(p->GetImageSettings()->getPrintContent(), E::PRINT_CONTENT_ENUM_STANDARD_FINE_RASTER);
                Force(p->GetImageSettings()->getQualityMode(), E::PRINT_QUALITY_ENUM_QUALITY);
            },
            { "ColorMode color\nColorSimulation simulation1\nColorMode RGB profile sRGB\nColorMode CMYK profile "
              "deviceCMYK\n"
              "ColorRenderingIntent perceptual\nContentType standard\nQualityCorrection DeviceEmulation RMX948\n"
              "Quality enhanced-\n" },
            {} },
        { "printer's default deposit", L"QW4000",
            [](auto* p, auto*) {
                // Leaving the deposit to the printer drops the whole finishing section: the source
                // line is followed directly by the zoom line.
                Force(p->GetFinishingSettings()->getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM_PRINTER_DEFAULT);
            },
            { "MediaSource auto\nZoom 100.0 100.0\n" }, { "MediaDeposit", "Fold", "Reinforce", "Punch" } },
        { "folder without a program", L"RMX1050",
            [](auto* p, auto* s) {
                Force(p->GetFinishingSettings()->getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
                Force(p->GetFinishingSettings()->getFoldProgram(), nullptr);
                // The assistant turns the page itself, so the rotation, alignment and shift lines
                // are missing and the strip line comes right after the cut line. The deposit has
                // to be the folder for that; the assistant alone changes nothing.
                Force(s->GetJobSettings()->getFolderAssistant(), E::YES_NO_NA_ENUM_YES);
            },
            { "MediaSource auto\nFold on\nReinforce off\nPunch off\nZoom 100.0 100.0\nCutMethod 1189 mm\nAddStrip" },
            { "Rotate", "AdjustShift" } },
        // Fold details: the reinforcement strip only on a cross fold, punching only on a cross fold
        // that is not Ericsson's; the edge of the binding strip or of punching; a printer default
        // method or binding leaves both switches out.
        { "cross fold with reinforcement strip", L"QW7000",
            [](auto* p, auto*) {
                // The fold line says edge 0 mm although the binding edge is 20 mm: a reinforcement
                // strip has no edge of its own. The cross fold is written as type second.
                FoldDetails(
                    p, M::DRAWING_METHOD_ENUM_DIN, O::FOLD_DIRECTION_ENUM_CROSS_FOLD, B::BINDING_ENUM_REINFORCE_STRIP);
            },
            { "Fold method standard edge 0 mm type second\nMediaDeposit stacker\nReinforce on\nPunch off\n" }, {} },
        { "fan fold with reinforcement strip", L"QW7000",
            [](auto* p, auto*) {
                // The same details as the row before except for the direction. The fan fold is
                // type first, and the reinforcement that the strip asked for stays off.
                FoldDetails(
                    p, M::DRAWING_METHOD_ENUM_DIN, O::FOLD_DIRECTION_ENUM_FAN_FOLD, B::BINDING_ENUM_REINFORCE_STRIP);
            },
            { "Fold method standard edge 0 mm type first\nMediaDeposit stacker\nReinforce off\nPunch off\n" }, {} },
        { "cross fold with binding strip", L"QW7000",
            [](auto* p, auto*) {
                // This is the binding that takes the binding edge of 20 mm. Both switches are
                // written, and both are off, even though the fold is a cross fold.
                FoldDetails(
                    p, M::DRAWING_METHOD_ENUM_AFNOR, O::FOLD_DIRECTION_ENUM_CROSS_FOLD, B::BINDING_ENUM_BINDING_STRIP);
            },
            { "Fold method afnor edge 20 mm type second\nMediaDeposit stacker\nReinforce off\nPunch off\n" }, {} },
        { "cross fold with punching", L"QW7000",
            [](auto* p, auto*) {
                // Punching reads the edge from its own setting, not from the binding edge. The
                // test fills that edge in for %P when it compares.
                FoldDetails(p, M::DRAWING_METHOD_ENUM_DIN, O::FOLD_DIRECTION_ENUM_CROSS_FOLD, B::BINDING_ENUM_PUNCHING);
            },
            { "Fold method standard %P type second\nMediaDeposit stacker\nReinforce off\nPunch on\n" }, {} },
        { "Ericsson cross fold with punching", L"QW7000",
            [](auto* p, auto*) {
                // Compared with the row before, the method alone differs: the edge is still
                // written, but the punch switch stays off.
                FoldDetails(
                    p, M::DRAWING_METHOD_ENUM_ERICSSON, O::FOLD_DIRECTION_ENUM_CROSS_FOLD, B::BINDING_ENUM_PUNCHING);
            },
            { "Fold method ericsson %P type second\nMediaDeposit stacker\nReinforce off\nPunch off\n" }, {} },
        { "fan fold with punching", L"QW7000",
            [](auto* p, auto*) {
                FoldDetails(p, M::DRAWING_METHOD_ENUM_DIN, O::FOLD_DIRECTION_ENUM_FAN_FOLD, B::BINDING_ENUM_PUNCHING);
            },
            { "Fold method standard %P type first\nMediaDeposit stacker\nReinforce off\nPunch off\n" }, {} },
        { "printer default binding", L"QW7000",
            [](auto* p, auto*) {
                // Without a binding of its own the fold line has no edge part, and the zoom line
                // follows the deposit directly, with no switch between them.
                FoldDetails(
                    p, M::DRAWING_METHOD_ENUM_DIN, O::FOLD_DIRECTION_ENUM_CROSS_FOLD, B::BINDING_ENUM_PRINTER_DEFAULT);
            },
            { "Fold method standard type second\nMediaDeposit stacker\nZoom" }, { "edge", "Reinforce", "Punch" } },
        { "printer default method", L"QW7000",
            [](auto* p, auto*) {
                // The method left to the printer shortens the fold line to Fold On, without edge
                // or type, so nothing of the punching binding remains in the ticket.
                FoldDetails(p, M::DRAWING_METHOD_ENUM_PRINTER_DEFAULT, O::FOLD_DIRECTION_ENUM_CROSS_FOLD,
                    B::BINDING_ENUM_PUNCHING);
            },
            { "Fold On\nMediaDeposit stacker\nZoom" }, { "Reinforce", "Punch" } },
        // A selected program, the built-in default included, leaves both switches out.
        { "folder with the default program", L"RMX1050",
            [](auto* p, auto*) {
                // The setting keeps a pointer to the program, and the ticket is written after this
                // function has returned. The static object is still there then; a local one would
                // not be.
                static vexa::FoldProgram standard(L"95a162ff-4aef-4655-8ae6-4b749851cc5d");
                Force(p->GetFinishingSettings()->getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
                Force(p->GetFinishingSettings()->getFoldProgram(), &standard);
            },
            { "MediaSource auto\nFold on\nZoom" }, { "Reinforce", "Punch", "Fold name" } },
        { "folder with a program of the printer", L"RMX1050",
            [](auto* p, auto*) {
                // The name is put between quotes in the fold line, so its own quotes have to be
                // escaped to keep them from ending the value.
                static vexa::FoldProgram program(L"Packet \"A4\"");
                Force(p->GetFinishingSettings()->getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
                Force(p->GetFinishingSettings()->getFoldProgram(), &program);
            },
            { "MediaSource auto\nFold name \"Packet \\\"A4\\\"\"\nZoom" }, { "Reinforce", "Punch" } },
        { "fold details with a selected program", L"QW7000",
            [](auto* p, auto*) {
                static vexa::FoldProgram program(L"Packet");
                FoldDetails(
                    p, M::DRAWING_METHOD_ENUM_DIN, O::FOLD_DIRECTION_ENUM_CROSS_FOLD, B::BINDING_ENUM_REINFORCE_STRIP);
                // This has to come after FoldDetails, which clears the program. The fold line is
                // then still written from the details and the name of the program is not, but the
                // selection is enough to leave out both switches.
                Force(p->GetFinishingSettings()->getFoldProgram(), &program);
            },
            { "Fold method standard edge 0 mm type second\nMediaDeposit stacker\nZoom" },
            { "Reinforce", "Punch", "Fold name" } },
        { "back output", L"QW7000",
            [](auto* p, auto*) {
                // The back output is the second stacker. The finishing lines are the ones of a
                // page without folding, all three off.
                Force(p->GetFinishingSettings()->getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
            },
            { "MediaDeposit stacker 2\nFold off\nReinforce off\nPunch off\nZoom" }, {} },
        { "grey scale", L"RCX700",
            [](auto* p, auto*) { Force(p->GetImageSettings()->getColorMode(), E::COLOR_MODE_ENUM_GRAYSCALE); },
            { "ColorMode monochrome\n" }, { "ColorSimulation", "RGB profile" } },
        { "stamp", L"QW4000",
            [](auto* p, auto* s) {
                auto* i = p->GetImageSettings();
                // The stamp line appears when the page has a stamp and page 1 a stamp behaviour,
                // so both are set before the details of the text matter.
                Force(i->getStampBehavior(), E::STAMP_BEHAVIOR_ENUM_MANDATORY);
                Force(i->getStamp(), true);
                // The placeholders become the user's name and the path and file of the document
                // text set below. Quotes and the backslash are escaped both in the fixed part and
                // in what was filled in, as in the file name "x".plt.
                Force(i->getStampText(), L"%User% a\\b\"c %DocPath%/%DocFile%");
                Force(i->getStampPosition(), E::STAMP_POSITION_ENUM_BOTTOM_RIGHT);
                // Size, colour and font are given as plain codes here: 8 is written as 18 pt, 2 as
                // darkgray and 0 as arial. The size is a code, not a number of points.
                Force(i->getStampFontSize(), static_cast<E::STAMP_FONT_SIZE_ENUM>(8));
                Force(i->getStampFontColor(), static_cast<E::STAMP_FONT_COLOR_ENUM>(2));
                Force(i->getStampFontName(), static_cast<E::FONT_NAME_ENUM>(0));
                s->SetDocumentText(L"/plans/\"x\".plt");
            },
            { "Size auto\nstamp text \n + \" %U  a\\\\b\\\"c  /plans/\\\"x\\\".plt \"\n+ fontname \"arial\" size 18 pt "
              "color darkgray fontstyle regular rotate 0 position lr shift -%M -%M mm\r\nEndOutput\n" },
            {} },
    };
    for (const BlockRow& row : rows) {
        SCOPED_TRACE(row.name);
        Reopen(1, row.model);
        ASSERT_NO_THROW(row.set(Page(1), Settings()));
        const std::string text = PrintTicketText();
        // The document has one page, so from here to the end there is one output block and the
        // closing line. Earlier parts, such as the page block, cannot satisfy or break the
        // searches below.
        const std::string block = text.substr(text.find("BeginOutput Page1"));
        // The run is copied, because the placeholders are replaced in it while the table of rows
        // is const.
        for (std::string lines : row.present) {
            for (auto at = lines.find("%U"); at != std::string::npos; at = lines.find("%U"))
                lines.replace(at, 2, User());
            // The margin is read from the page after the row has been set up, so the test does not
            // fix its value. It is put in twice, as both shifts of the stamp are expected to be
            // this margin.
            const std::string margin = std::to_string(Page(1)->GetImageSettings()->getStampMargin());
            for (auto at = lines.find("%M"); at != std::string::npos; at = lines.find("%M"))
                lines.replace(at, 2, margin);
            // %P: the edge of punching, in the fold line's words.
            for (auto at = lines.find("%P"); at != std::string::npos; at = lines.find("%P")) {
                const int edge = Page(1)->GetFinishingSettings()->getFoldDetails()->getBindingEdgeForPunch().getComputedValue();
                // The edge is cut to tenths like the lengths in the ticket: 20000 gives 20, 12500
                // gives 12 and a remainder of 500, hence 12.5.
                const std::string mm = std::to_string(edge / 1000)
                    + (edge % 1000 ? "." + std::to_string(edge % 1000 / 100) : std::string());
                lines.replace(at, 2, "edge " + mm + " mm");
            }
            // The line feed in front ties the run to the start of a line, so Rotate 270 is not
            // found inside an AdjustRotate line.
            EXPECT_NE(block.find("\n" + lines), std::string::npos) << lines << "\nin\n" << block;
        }
        for (const std::string& line : row.absent)
            EXPECT_EQ(block.find(line), std::string::npos) << line;
    }
}

// The media group of output block 1: the lines from the source line up to the finishing section.
std::string MediaGroup(const std::string& text)
{
    const std::string block = text.substr(text.find("BeginOutput Page1"));
    std::string group;
    // The position is that of the line feed before the line being looked at. The loop takes lines
    // as long as they begin with Media, and stops at MediaDeposit, which belongs to finishing, or
    // at another line such as Zoom.
    for (auto at = block.find("\nMediaSource"); at != std::string::npos && block.compare(at + 1, 5, "Media") == 0
         && block.compare(at + 1, 12, "MediaDeposit") != 0;) {
        const auto end = block.find('\n', at + 1);
        // The piece starts after the line feed in front and runs to its own line feed inclusive,
        // which is why its length is end - at. The line feed just taken then serves as the one
        // before the next line.
        group += block.substr(at + 1, end - at);
        at = end;
    }
    return group;
}

// Media sizes by the model's size encoding (QW4000 by width, TC76 by orientation, QW7000 by width
// and length), custom sizes and types from the printer's media, and the feed word from the lines
// written.
TEST_F(QjtTicket, MediaLinesFollowTheModelsSizeEncoding)
{
    // The widths and the lists of lengths are in thousandths of a millimetre, so 595000 is 595 mm.
    // The page settings are given pointers to these objects, and being static they outlast the
    // documents opened for the rows.
    static vexa::DynamicMediaSizeDescription roll595(L"r595", L"r595", 595000, {});
    static vexa::DynamicMediaSizeDescription roll1000(L"r1000", L"r1000", 1000000, {});
    static vexa::DynamicMediaSizeDescription roll500(L"r500", L"r500", 500000, { 707000 });
    static vexa::DynamicMediaSizeDescription roll914(L"r914", L"r914", 914000, { 1200000 });
    static vexa::Media glossy(L"Glossy 90", L"glossy", false, false, {});
    // A custom size needs both parts: the code that says custom, and the size the printer
    // reported. A null size stands for one it did not report, and then neither a size nor a feed
    // line is written.
    auto custom = [](vexa::IPageSettings* p, vexa::IDynamicMediaSizeDescription* size) {
        Force(p->GetMediaSettings()->getMediaSize(), E::FORMAT_ID_ENUM_CUSTOM);
        Force(p->GetMediaSettings()->getDynamicMediaSize(), size);
    };
    // TC76 writes command documents; its automatic content and quality have no word in the text
    // language.
    auto standard = [](vexa::IPageSettings* p) {
        Force(p->GetImageSettings()->getPrintContent(), E::PRINT_CONTENT_ENUM_STANDARD);
        Force(p->GetImageSettings()->getQualityMode(), E::PRINT_QUALITY_ENUM_QUALITY);
    };
    auto tray = [](vexa::IPageSettings* p, int landscape) {
        // This flag marks the page as a sheet from a tray. The orientation counts as soon as the
        // flag is set; 1 is written as landscape.
        p->SetHasPageOrientation(true);
        p->SetPageOrientation(landscape);
    };
    struct Row {
        const char* name;
        const wchar_t* model;
        std::function<void(vexa::IPageSettings*, vexa::IDocumentSettings*)> set;
        const char* group;
    };
    const Row rows[] = {
        { "custom size named by the format of its width", L"QW4000", [&](auto* p, auto*) { custom(p, &roll595); },
            "MediaSource auto\nMediaSize width A1\nMediaFeed size exact\n" },
        { "custom size of no supported format", L"QW4000", [&](auto* p, auto*) { custom(p, &roll1000); },
            "MediaSource auto\nMediaSize width A0\nMediaFeed size exact\n" },
        { "500 mm roll cut to 707 mm on a printer without B2", L"QW4000", [&](auto* p, auto*) { custom(p, &roll500); },
            "MediaSource auto\nMediaSize width A0\nMediaFeed size exact\n" },
        // B2_700 needs 700 mm among the lengths; B2 matches the width when no other format does.
        { "500 mm roll cut to 707 mm on a printer with B2", L"QW4000",
            [&](auto* p, auto*) {
                // The formats offered now include both B2 variants. The roll lists a length of 707
                // mm and none of 700, so B2_700 is passed over although it comes first, and B2 is
                // written in place of A0.
                m_config->mediaSizes = vexa::IPrinterConfig::IntList { E::FORMAT_ID_ENUM_A0, E::FORMAT_ID_ENUM_B2_700,
                    E::FORMAT_ID_ENUM_B2 };
                custom(p, &roll500);
            },
            "MediaSource auto\nMediaSize width B2\nMediaFeed size exact\n" },
        { "custom size the printer did not report", L"QW4000", [&](auto* p, auto*) { custom(p, nullptr); },
            "MediaSource auto\n" },
        { "custom type by its reported name", L"QW4000",
            [&](auto* p, auto*) {
                // A custom type is written by the name the printer reported, Glossy 90, not by the
                // id glossy. No size is set, so the feed line speaks of the material alone.
                Force(p->GetMediaSettings()->getMediaType(), E::MEDIA_TYPE_ENUM_CUSTOM);
                Force(p->GetMediaSettings()->getDynamicMediaType(), &glossy);
            },
            "MediaSource auto\nMediaType Glossy 90\nMediaFeed material exact\n" },
        { "manual feed with size and type", L"QW4000",
            [&](auto* p, auto*) {
                // Size and type are both written for manual feed, yet no feed line follows, unlike
                // for the other sources.
                Force(p->GetMediaSettings()->getMediaSource(), E::MEDIA_SOURCE_ENUM_MANUAL_FEED);
                Force(p->GetMediaSettings()->getMediaSize(), E::FORMAT_ID_ENUM_A2);
                Force(p->GetMediaSettings()->getMediaType(), E::MEDIA_TYPE_ENUM_VELLUM);
            },
            "MediaSource manual\nMediaSize width A2\nMediaType vellum\n" },
        { "printer defaults with a type", L"QW4000",
            [&](auto* p, auto* s) {
                // The size left to the printer is written first with its own feed line. The type
                // the page does choose then adds a second feed line, so the two are not joined
                // into one.
                Force(s->GetJobSettings()->getUsePrinterDefaults(), true);
                Force(p->GetMediaSettings()->getMediaType(), E::MEDIA_TYPE_ENUM_VELLUM);
            },
            "MediaSource auto\nMediaSize auto\nMediaFeed size any\nMediaType vellum\nMediaFeed material exact\n" },
        { "tray sheet in landscape", L"TC76",
            [&](auto* p, auto*) {
                Force(p->GetMediaSettings()->getMediaSize(), E::FORMAT_ID_ENUM_A3);
                standard(p);
                // On this model the size line carries the orientation, landscape here because the
                // page is marked as a tray sheet.
                tray(p, 1);
            },
            "MediaSource auto\nMediaSize A3 landscape\nMediaFeed size exact\n" },
        { "roll page passes portrait", L"TC76",
            [&](auto* p, auto*) {
                Force(p->GetMediaSettings()->getMediaSize(), E::FORMAT_ID_ENUM_A3);
                standard(p);
                // The orientation is the same as in the row before, but the page is not marked as
                // a tray sheet. It is taken for a page from the roll, and those are written as
                // portrait.
                p->SetPageOrientation(1);
            },
            "MediaSource auto\nMediaSize A3 portrait\nMediaFeed size exact\n" },
        { "custom size by width and cut length", L"QW7000",
            [&](auto* p, auto*) {
                custom(p, &roll914);
                // On this model the size line gives width and length: 914000 is written as 914 mm
                // and 1200000 as 1200 mm. The cut length set here is also the one length the roll
                // reports.
                Force(p->GetLayoutSettings()->getCut()->getCutLength(), 1200000);
            },
            "MediaSource auto\nMediaSize width 914 mm length 1200 mm\nMediaFeed size exact\n" },
        { "custom size on a tray of a chosen source", L"QW7000",
            [&](auto* p, auto*) {
                custom(p, &roll914);
                // With a tray sheet and a definite source the custom size is left out, and the
                // feed line names the material alone. The next row keeps the source automatic and
                // gets its size line back.
                Force(p->GetMediaSettings()->getMediaSource(), E::MEDIA_SOURCE_ENUM_ROLL_1);
                Force(p->GetMediaSettings()->getMediaType(), E::MEDIA_TYPE_ENUM_VELLUM);
                tray(p, 0);
            },
            "MediaSource roll 1\nMediaType vellum\nMediaFeed material exact\n" },
        { "custom size on a tray of any source", L"QW7000",
            [&](auto* p, auto*) {
                custom(p, &roll914);
                Force(p->GetLayoutSettings()->getCut()->getCutLength(), 1200000);
                tray(p, 0);
            },
            "MediaSource auto\nMediaSize width 914 mm length 1200 mm\nMediaFeed size exact\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reopen(1, row.model);
        ASSERT_NO_THROW(row.set(Page(1), Settings()));
        // The whole group is compared, so a feed line too many fails as well as a missing one.
        EXPECT_EQ(MediaGroup(PrintTicketText()), row.group);
    }
}

// The colour group of output block 1: the lines after the block reference up to the media group.
std::string ColourGroup(const std::string& text)
{
    const std::string block = text.substr(text.find("BeginOutput Page1"));
    // The + 1 steps over the line feed, so the group starts with ColorMode. In the length below
    // the + 1 takes in the line feed that ends the last line before the media source.
    const auto start = block.find("\nColorMode") + 1;
    return block.substr(start, block.find("\nMediaSource") + 1 - start);
}

// The colour lines of a colour page by its colour feel: the feel decides profile, CMYK and intent
// except for enhanced colour, which takes the page's own; content and quality lines after them.
TEST_F(QjtTicket, ColourLinesFollowTheColourFeel)
{
    using F = E::COLOR_FEEL_ENUM;
    struct Row {
        const char* name;
        F feel;
        E::RGB_PROFILE_ENUM profile;
        E::RENDERING_INTENT_ENUM intent;
        // Set together with the content and quality that are left to the printer. In that row the
        // group shrinks to the ColorMode line, as the colour feel, content and quality then write
        // nothing.
        bool printerDefaults;
        E::PRINT_CONTENT_ENUM content;
        E::PRINT_QUALITY_ENUM quality;
        const char* group;
    };
    const auto standard = E::PRINT_CONTENT_ENUM_STANDARD;
    const auto quality = E::PRINT_QUALITY_ENUM_QUALITY;
    // Several rows give the page a profile or intent that differs from what the feel brings. CAD
    // colours get AdobeRGB and perceptual from the page but write deviceRGB and saturation; if the
    // page's own values came through, these rows would fail.
    const Row rows[] = {
        { "no colour feel", F::COLOR_FEEL_ENUM_NONE, E::RGB_PROFILE_ENUM_SRGB, E::RENDERING_INTENT_ENUM_PERCEPTUAL,
            false, standard, quality,
            "ColorMode color\nColorSimulation none\nColorMode RGB profile none\nColorMode CMYK profile none\n"
            "ContentType standard\nQuality enhanced-\n" },
        { "CAD colours", F::COLOR_FEEL_ENUM_QEL_CAD, E::RGB_PROFILE_ENUM_ADOBE_RGB, E::RENDERING_INTENT_ENUM_PERCEPTUAL,
            false, standard, quality,
            "ColorMode color\nColorSimulation none\nColorMode RGB profile deviceRGB\n"
            "ColorMode CMYK profile deviceCMYK\nColorRenderingIntent saturation\nContentType standard\n"
            "Quality enhanced-\n" },
        { "vivid colours", F::COLOR_FEEL_ENUM_QEL_SIMULATED_DEVICE_VIVID_COLORS, E::RGB_PROFILE_ENUM_ADOBE_RGB,
            E::RENDERING_INTENT_ENUM_PERCEPTUAL, false, standard, quality,
            "ColorMode color\nColorSimulation simulation1\nColorMode RGB profile sRGB\n"
            "ColorMode CMYK profile deviceCMYK\nColorRenderingIntent saturation\nContentType standard\n"
            "Quality enhanced-\n" },
        { "enhanced colour takes the page's profile and intent", F::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR,
            E::RGB_PROFILE_ENUM_ADOBE_RGB, E::RENDERING_INTENT_ENUM_REL_COLORIMETRIC, false,
            E::PRINT_CONTENT_ENUM_LINES_TEXT_FINE_RASTER, quality,
            "ColorMode color\nColorSimulation none\nColorMode RGB profile AdobeRGB\nColorMode CMYK profile none\n"
            "ColorRenderingIntent relcolorimetric\nContentType linestext\n"
            "QualityCorrection DeviceEmulation RMX948\nQuality enhanced-\n" },
        { "enhanced colour without a profile", F::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR,
            E::RGB_PROFILE_ENUM_NOT_APPLICABLE, E::RENDERING_INTENT_ENUM_NOT_APPLICABLE, false, standard, quality,
            "ColorMode color\nColorSimulation none\nColorMode RGB profile none\nColorMode CMYK profile none\n"
            "ContentType standard\nQuality enhanced-\n" },
        { "printer's colour feel, content and quality", F::COLOR_FEEL_ENUM_PRINTER_DEFAULT, E::RGB_PROFILE_ENUM_SRGB,
            E::RENDERING_INTENT_ENUM_PERCEPTUAL, true, E::PRINT_CONTENT_ENUM_PRINTER_DEFAULT,
            E::PRINT_QUALITY_ENUM_PRINTER_DEFAULT, "ColorMode color\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reopen(1, L"RCX700");
        // Fetched after Reopen in each round, since the pointer of the round before belongs to a
        // document that is closed by now.
        vexa::IImageSettings* image = Page(1)->GetImageSettings();
        ASSERT_NO_THROW({
            Force(Settings()->GetJobSettings()->getUsePrinterDefaults(), row.printerDefaults);
            // With printer defaults the rotation line reads the stored rotation.
            Page(1)->GetLayoutSettings()->getRotation()->setValue(E::ROTATION_ENUM_RO_0);
            Force(image->getColorMode(), E::COLOR_MODE_ENUM_COLOR);
            Force(image->getColorFeel(), row.feel);
            Force(image->getRgbProfile(), row.profile);
            Force(image->getRenderingIntent(), row.intent);
            Force(image->getPrintContent(), row.content);
            Force(image->getQualityMode(), row.quality);
        });
        EXPECT_EQ(ColourGroup(PrintTicketText()), row.group);
    }
}

// The stamp line needs both the page's stamp and a stamp behaviour of page 1.
TEST_F(QjtTicket, TheStampLineNeedsThePagesStampAndAStampBehaviour)
{
    struct Row {
        E::STAMP_BEHAVIOR_ENUM behaviour;
        bool stamp;
        bool written;
    };
    // The first two rows have one of the two conditions each and expect no line. The third has
    // both, with the stamp merely optional: a behaviour other than none is enough, it need not be
    // mandatory.
    for (const Row& row : { Row { E::STAMP_BEHAVIOR_ENUM_MANDATORY, false, false },
             Row { E::STAMP_BEHAVIOR_ENUM_NONE, true, false }, Row { E::STAMP_BEHAVIOR_ENUM_OPTIONAL, true, true } }) {
        SCOPED_TRACE(testing::Message() << row.behaviour << " " << row.stamp);
        Reopen(1, L"QW4000");
        ASSERT_NO_THROW({
            Force(Page(1)->GetImageSettings()->getStampBehavior(), row.behaviour);
            Force(Page(1)->GetImageSettings()->getStamp(), row.stamp);
            Force(Page(1)->GetImageSettings()->getStampText(), L"approved");
        });
        const std::string text = PrintTicketText();
        EXPECT_EQ(text.find("stamp text") != std::string::npos, row.written);
        // The line that ends with a carriage return is the stamp line; the others of this ticket
        // end with a line feed alone. Its presence therefore goes together with the stamp.
        EXPECT_EQ(text.find('\r') != std::string::npos, row.written);
    }
}

// The layout lines a job with printer defaults gets, those a tray page goes without, and the
// margins included in the image.
TEST_F(QjtTicket, LayoutLinesFollowThePrinterDefaultsAndTheSheet)
{
    // Sets the computed and the stored rotation to the same value, after turning printer defaults
    // on, because in that mode the rotation line is written from the stored one.
    auto defaults = [](vexa::IPageSettings* p, vexa::IDocumentSettings* s, E::ROTATION_ENUM stored) {
        Force(s->GetJobSettings()->getUsePrinterDefaults(), true);
        Force(p->GetLayoutSettings()->getRotation(), stored);
        p->GetLayoutSettings()->getRotation()->setValue(stored);
    };
    // The margins line depends on the three settings together. With the first at NO it says 0 mm
    // when margins are applied and the area is full size, and 5 mm when either of these changes.
    // YES gives 0 mm, and NOT_APPLICABLE leaves the line out.
    auto margins = [](vexa::IPageSettings* p, E::YES_NO_NA_ENUM preserve, bool applied, E::PRINT_AREA_ENUM area) {
        Force(p->GetOriginalSettings()->getPreserveBorder(), preserve);
        Force(p->GetOriginalSettings()->getApplyMarginsInApplication(), applied);
        Force(p->GetOriginalSettings()->getPrintArea(), area);
    };
    static vexa::DynamicMediaSizeDescription roll914(L"r914", L"r914", 914000, {});
    const BlockRow rows[] = {
        { "defaults: standard cut, short edge first, fitted size", L"QW4000",
            [&](auto* p, auto* s) {
                defaults(p, s, E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST);
                // With printer defaults, fitting to the media size is written as a zoom of 100
                // percent, whereas fitting to the width is written as auto in the block test. The
                // stored rotation becomes Rotate portrait.
                Force(p->GetLayoutSettings()->getScaleStrategy(), E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE);
                Force(p->GetLayoutSettings()->getCut(), E::CUT_METHOD_ENUM_STANDARD);
                // The leading edge is off and the trailing one on, so the strip line names the
                // trailing edge alone, the mirror image of the case in the block test.
                Force(p->GetLayoutSettings()->getLeadingEdgeEnabled(), false);
                Force(p->GetLayoutSettings()->getTrailingEdgeEnabled(), true);
            },
            { "Zoom 100.0 100.0\nCutmethod standard\nRotate portrait\n", "AddStrip trailing 0 mm\nMirror off\n" }, {} },
        { "defaults: the printer's scale, cut and rotation, no strips", L"QW4000",
            [&](auto* p, auto* s) {
                defaults(p, s, E::ROTATION_ENUM_RO_PRINTER_DEFAULT);
                Force(p->GetLayoutSettings()->getScaleStrategy(), E::SCALE_STRATEGY_ENUM_SCALE_PRINTER_DEFAULT);
                // Scale, cut and rotation each have a value that means leave it to the printer,
                // and each then writes no line. With both edges off the strip line goes too.
                Force(p->GetLayoutSettings()->getCut(), E::CUT_METHOD_ENUM_CUT_METHOD_PRINTER_DEFAULT);
                Force(p->GetLayoutSettings()->getLeadingEdgeEnabled(), false);
                Force(p->GetLayoutSettings()->getTrailingEdgeEnabled(), false);
            },
            {}, { "Zoom", "Cut", "Rotate", "AddStrip" } },
        { "defaults: productive rotation, custom cut", L"QW4000",
            [&](auto* p, auto* s) {
                defaults(p, s, E::ROTATION_ENUM_RO_PRODUCTIVE);
                // A custom cut is written with its length even though printer defaults are on; the
                // standard cut of the first row is written as a word.
                Force(p->GetLayoutSettings()->getCut(), E::CUT_METHOD_ENUM_CUSTOM);
            },
            { "CutMethod 594 mm\nAdjustRotate productive\n" }, {} },
        { "tray page", L"QW4000", [](auto* p, auto*) { p->SetHasPageOrientation(true); },
            { "Zoom 100.0 100.0\nRotate 0\n", "AdjustShift 0 0 mm\nMirror off\n" }, { "CutMethod", "AddStrip" } },
        { "custom size by width and length", L"QW7000",
            [](auto* p, auto*) {
                // This model writes custom sizes by width and length, so the length is the size
                // line's business and there is no cut line.
                Force(p->GetMediaSettings()->getMediaSize(), E::FORMAT_ID_ENUM_CUSTOM);
                Force(p->GetMediaSettings()->getDynamicMediaSize(), &roll914);
            },
            { "Zoom 100.0 100.0\nRotate 0\n" }, { "CutMethod" } },
        { "border kept, margins applied, full size", L"QW4000",
            [&](auto* p, auto*) { margins(p, E::YES_NO_NA_ENUM_NO, true, E::PRINT_AREA_ENUM_FULL_SIZE); },
            { "Mirror off\nIncludedMargins 0 mm\nSize auto\n" }, {} },
        { "border kept, margins not applied", L"QW4000",
            [&](auto* p, auto*) { margins(p, E::YES_NO_NA_ENUM_NO, false, E::PRINT_AREA_ENUM_FULL_SIZE); },
            { "Mirror off\nIncludedMargins 5 mm\nSize auto\n" }, {} },
        { "border kept, inked area", L"QW4000",
            [&](auto* p, auto*) { margins(p, E::YES_NO_NA_ENUM_NO, true, E::PRINT_AREA_ENUM_INKED_AREA); },
            { "Mirror off\nIncludedMargins 5 mm\nSize boundingbox\n" }, {} },
        { "border not kept", L"QW4000",
            [&](auto* p, auto*) { margins(p, E::YES_NO_NA_ENUM_YES, false, E::PRINT_AREA_ENUM_INKED_AREA); },
            { "Mirror off\nIncludedMargins 0 mm\nSize boundingbox\n" }, {} },
        { "border not applicable", L"QW4000",
            [&](auto* p, auto*) { margins(p, E::YES_NO_NA_ENUM_NOT_APPLICABLE, false, E::PRINT_AREA_ENUM_FULL_SIZE); },
            { "Mirror off\nSize auto\n" }, { "IncludedMargins" } },
    };
    for (const BlockRow& row : rows) {
        SCOPED_TRACE(row.name);
        Reopen(1, row.model);
        ASSERT_NO_THROW(row.set(Page(1), Settings()));
        const std::string text = PrintTicketText();
        const std::string block = text.substr(text.find("BeginOutput Page1"));
        for (const std::string& lines : row.present)
            EXPECT_NE(block.find("\n" + lines), std::string::npos) << lines << "\nin\n" << block;
        // Here the line feed is part of the search, so Rotate means a line that begins with it. An
        // AdjustRotate line would not count as a match.
        for (const std::string& line : row.absent)
            EXPECT_EQ(block.find("\n" + line), std::string::npos) << line << "\nin\n" << block;
    }
}

// A deposit the text language has no word for fails the ticket.
TEST_F(QjtTicket, ARefusedDepositFailsTheTicket)
{
    for (const E::MEDIA_DEPOSIT_ENUM deposit : { E::MEDIA_DEPOSIT_ENUM_FDT, E::MEDIA_DEPOSIT_ENUM_AUTO }) {
        SCOPED_TRACE(deposit);
        // Both deposits go through the same steps on a fresh document. The generator is also new
        // in each round, so it has no ticket left from the round before.
        Reopen(1, L"QW4000");
        ASSERT_NO_THROW(Force(Page(1)->GetFinishingSettings()->getMediaDeposit(), deposit));
        qjt::CQJTTicketGenerator generator;
        // Unlike a refused resolution, which just ends the page blocks, a refused deposit is
        // thrown out of CreateTicket and no ticket is returned.
        EXPECT_THROW(generator.CreateTicket(m_document.get()), std::exception);
        EXPECT_TRUE(m_log->Has(L"Ticket generator|1|Can't generate media deposit setting"));
    }
}

// Whether any block has a stamp line is the first page's stamp behaviour; the block's own page
// then says whether it carries the stamp.
TEST_F(QjtTicket, TheFirstPagesStampBehaviourDecidesForEveryBlock)
{
    struct Row {
        E::STAMP_BEHAVIOR_ENUM first;
        bool stamped;
    };
    // The two rows differ in the behaviour of page 1 alone. Page 2 is mandatory and stamped in
    // both, so if its own behaviour counted, the first row would have a stamp too.
    const Row rows[] = { { E::STAMP_BEHAVIOR_ENUM_NONE, false }, { E::STAMP_BEHAVIOR_ENUM_MANDATORY, true } };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.first));
        Reopen(2, L"QW4000");
        Force(Page(1)->GetImageSettings()->getStampBehavior(), row.first);
        // Page 1 has no stamp itself. In the second row its behaviour opens the way for page 2
        // while its own block must stay without a stamp line.
        Force(Page(1)->GetImageSettings()->getStamp(), false);
        Force(Page(2)->GetImageSettings()->getStampBehavior(), E::STAMP_BEHAVIOR_ENUM_MANDATORY);
        Force(Page(2)->GetImageSettings()->getStamp(), true);
        Force(Page(2)->GetImageSettings()->getStampText(), L"two");
        const std::string text = PrintTicketText();
        const std::size_t second = text.find("BeginOutput Page2");
        ASSERT_NE(second, std::string::npos);
        // The first stamp line of the whole text has to be the first one of block 2, which rules
        // out one in block 1. Its position in the shortened text is moved by the start of the
        // block to make the two comparable.
        EXPECT_EQ(
            text.find("stamp text"), row.stamped ? second + text.substr(second).find("stamp text") : std::string::npos);
        EXPECT_EQ(text.substr(second).find("two") != std::string::npos, row.stamped);
    }
}

TEST_F(QjtTicket, ARefusedCodeFailsTheTicketWithItsLogLines)
{
    Open(1, L"RCX700");
    Force(Page(1)->GetImageSettings()->getRenderingIntent(), E::RENDERING_INTENT_ENUM_AUTO);
    // The enhanced colour feel is needed to reach the refused value: it takes the intent of the
    // page, while feels with an intent of their own would not look at it.
    Force(Page(1)->GetImageSettings()->getColorFeel(), E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR);
    qjt::CQJTTicketGenerator generator;
    EXPECT_THROW(generator.CreateTicket(m_document.get()), std::exception);
    // A ticket that failed is not kept: asking for the last one still gives null, as on a new
    // generator.
    EXPECT_EQ(generator.CreateTicket(m_document.get(), 2, nullptr, false), nullptr);
    // The lines come from the inside out: the refused value, the block's settings, the output
    // block, the header, and the generator last. The loop checks that they are there, not their
    // order.
    for (const wchar_t* line : { L"Ticket generator|1|An Insupported rendering value as input = 5",
             L"Ticket generator|1|Can't generate output block setting",
             L"Ticket generator|1|Error, when generate output block", L"Ticket generator|1|Can't get generate settings",
             L"Ticket generator|1|Can't create the ticket" })
        EXPECT_TRUE(m_log->Has(line)) << plat::ToUtf8(line);
}

// A code the text language refuses fails the ticket: the statement's log line, then the line
// writer's own, then the output block's.
TEST_F(QjtTicket, ARefusedCodeIsLoggedByItsLineWriter)
{
    struct Row {
        const char* name;
        const wchar_t* model;
        std::function<void(vexa::IPageSettings*, vexa::IDocumentSettings*)> set;
        const wchar_t* statement; // the statement's log line, or null when it logs none
        // Logged after the statement's line by the code that was writing that line of the ticket.
        // It tells which setting was being read when the refusal came.
        const wchar_t* writer;
    };
    // The number at the end of the first message is the refused code itself. Where a row casts a
    // plain number, as with alignment 9 or stamp colour 4, that number comes back in the text.
    const Row rows[] = {
        { "size without a name", L"QW4000",
            [](auto* p, auto*) { Force(p->GetMediaSettings()->getMediaSize(), E::FORMAT_ID_ENUM_440x594mm); },
            L"An Insupported media size value as input50", L"Can't get current media size value from data model" },
        { "type without a word", L"QW4000",
            [](auto* p, auto*) { Force(p->GetMediaSettings()->getMediaType(), E::MEDIA_TYPE_ENUM_PLAIN_PAPER); },
            L"An Insupported media type value as input 249", L"Can't get current media type value from data model" },
        { "automatic content", L"QW4000",
            [](auto* p, auto*) { Force(p->GetImageSettings()->getPrintContent(), E::PRINT_CONTENT_ENUM_AUTO); },
            L"An Insupported content type value as input1", L"Can't get current content mode value from data model" },
        { "fast quality", L"QW4000",
            [](auto* p, auto*) { Force(p->GetImageSettings()->getQualityMode(), E::PRINT_QUALITY_ENUM_FAST); },
            L"An unsupported quality mode value as input32", L"Can't get current quality mode value from data model" },
        { "automatic rotation", L"QW4000",
            [](auto* p, auto*) { Force(p->GetLayoutSettings()->getRotation(), E::ROTATION_ENUM_RO_AUTO); },
            L"An Insupported rotation value as input4", L"Can't get current rotation value from data model" },
        { "automatic rotation stored, printer defaults", L"QW4000",
            [](auto* p, auto* s) {
                Force(s->GetJobSettings()->getUsePrinterDefaults(), true);
                Force(p->GetLayoutSettings()->getRotation(), E::ROTATION_ENUM_RO_AUTO);
                // The refusal is the same as in the row before, but it comes from the stored
                // rotation. Both values are set, since the computed one is not read for this line
                // when printer defaults are on.
                p->GetLayoutSettings()->getRotation()->setValue(E::ROTATION_ENUM_RO_AUTO);
            },
            L"An Insupported rotation value as input4", L"Can't get current rotation value from data model" },
        { "alignment out of range", L"QW4000",
            [](auto* p, auto*) {
                // 9 is not an enumerator of the alignment. Force adds it to the allowed values, so
                // the setting takes it and the refusal comes from the ticket writer and not from
                // the setting.
                Force(p->GetLayoutSettings()->getExplicitAlignment(), static_cast<E::ALIGNMENT_ENUM>(9));
            },
            L"An Insupported alignment method value as input9",
            L"Can't get current alignment method value from data model" },
        { "stamp colour out of range", L"QW4000",
            [](auto* p, auto*) {
                // The stamp has to be due for its colour to be looked at. Without the behaviour
                // and the stamp itself the line would be skipped and the ticket would succeed.
                Force(p->GetImageSettings()->getStampBehavior(), E::STAMP_BEHAVIOR_ENUM_MANDATORY);
                Force(p->GetImageSettings()->getStamp(), true);
                Force(p->GetImageSettings()->getStampFontColor(), static_cast<E::STAMP_FONT_COLOR_ENUM>(4));
            },
            L"An unsupported font color value as input4", L"Can't get current stamp value from data model" },
        { "colour feel out of range", L"RCX700",
            [](auto* p, auto*) {
                // The page has to be in colour for the feel to be read; a monochrome page writes
                // no simulation line and would not meet the bad code.
                Force(p->GetImageSettings()->getColorMode(), E::COLOR_MODE_ENUM_COLOR);
                Force(p->GetImageSettings()->getColorFeel(), static_cast<E::COLOR_FEEL_ENUM>(9));
            },
            L"An Insupported color simulation value as input = 9", L"Can't generate output block setting" },
    };
    const std::wstring source = L"Ticket generator|1|";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reopen(1, row.model);
        ASSERT_NO_THROW(row.set(Page(1), Settings()));
        // Counted before the ticket is made, so that lines logged while the document was opened or
        // set up are left out of the comparison.
        const auto before = m_log->Lines().size();
        qjt::CQJTTicketGenerator generator;
        EXPECT_THROW(generator.CreateTicket(m_document.get()), std::exception);
        const auto all = m_log->Lines();
        std::vector<std::wstring> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        std::vector<std::wstring> expected;
        // The expected run has three lines, or two for a row without a message from the statement.
        // The search below starts at whichever comes first.
        if (row.statement)
            expected.push_back(source + row.statement);
        expected.push_back(source + row.writer);
        expected.push_back(source + L"Error, when generate output block");
        // Lines before it are those of the lines written before (a media feed of nothing logs one).
        const auto first = std::find(lines.begin(), lines.end(), expected.front());
        // Checked before the comparison takes that many lines from the log. If the first expected
        // line is not there, the distance is 0 and the test ends here, and nothing beyond the end
        // of the list is read.
        ASSERT_GE(lines.end() - first, static_cast<std::ptrdiff_t>(expected.size())) << plat::ToUtf8(expected.front());
        EXPECT_EQ(std::vector<std::wstring>(first, first + static_cast<std::ptrdiff_t>(expected.size())), expected);
    }
}

TEST_F(QjtTicket, AccountingTicketsFrameTheFieldsAsMarkup)
{
    Open(1);
    Settings()->SetDocumentText(L"Plan\\1");
    // The path gives the two tags around the fields, Acct and Info, and the next text is written
    // unchanged as the second line of the ticket. The prefix ACC does not appear in the expected
    // text.
    vexa::TicketEncoding encoding(0, 30, L"/Acct/Info", L"HeaderLine x=1", L"ACC");
    FieldAccounting accounting;
    accounting.fields = { FakeField(L"Project", L"p<7>", true), FakeField(L"Note", L"say \"hi\"\n", false),
        FakeField(L"Empty", L"", false) };
    // Project is in both lists but is expected once, ahead of Note, which comes first in the other
    // list. The id Gone has no field, so GetField throws for it, and the ticket is written without
    // it.
    accounting.required = { L"Project" };
    accounting.all = { L"Note", L"Project", L"Empty", L"Gone" };
    // A pointer to the local object is kept, so the encoding has to live as long as tickets are
    // made from this configuration.
    accounting.encoding = &encoding;

    qjt::CQJTTicketGenerator generator;
    // Values are escaped for markup: < and > become entities, and so do the quotes and the line
    // feed of the note. An empty field keeps its pair of tags. Line ends are mixed, a line feed
    // alone after the fields and a carriage return with it elsewhere.
    const std::string body = "BeginTicket 2.1\r\nHeaderLine x=1\r\n+ \"<Acct><Info>\"\r\n+ \"<Project>p&lt;7&gt;</Project>\"\n"
                             "+ \"<Note>say &quot;hi&quot;&#xA;</Note>\"\n+ \"<Empty></Empty>\"\n+ \"</Info></Acct>\"\r\n"
                             "JobType automatic\r\nJobName \"Plan\\\\1\"\r\nBeginBlock Input\r\nInputType segment\r\n"
                             "InputSegment 1\r\nInputEmulation ASCII\r\nEndBlock\r\nBeginOutput\r\nIncludeBlock Input\r\n"
                             "EndOutput\r\nEndTicket\r\n";
    struct Row {
        bool sheetSet;
        // The parts around the text, as plain bytes. The head ends with the byte order mark, and
        // the tail already closes the job, so one buffer holds the complete accounting job.
        std::string head;
        std::string tail;
    };
    const Row rows[] = {
        { true, "*QelJobBegin\n\n\xFF\xFE", "*QelJobData\r\n*QelJobEnd\r\n" },
        { false, "%!*QelJobBegin%!\n\n\xFF\xFE", "%!*QelJobData%!\r\n%!*QelJobEnd%!\r\n" },
    };
    for (const Row& row : rows) {
        ITicket* ticket = generator.CreateTicket(m_document.get(), ticket_kind::Accounting, &accounting, row.sheetSet);
        const std::string bytes = Bytes(ticket->GetDocumentHeader());
        // The sizes are unsigned, so the subtractions below would wrap around for a buffer that is
        // too short. The fatal check stops the test before that can happen.
        ASSERT_GT(bytes.size(), row.head.size() + row.tail.size());
        EXPECT_EQ(bytes.substr(0, row.head.size()), row.head);
        EXPECT_EQ(bytes.substr(bytes.size() - row.tail.size()), row.tail);
        // What lies between head and tail has to be text in UTF-16 and nothing else. Both frames
        // carry the same text, so one expected body serves both rows.
        EXPECT_EQ(Iconv(bytes.substr(row.head.size(), bytes.size() - row.head.size() - row.tail.size()), m_root->tmp()),
            body);
        // The trailer and both page parts share one buffer holding a single line feed. The job is
        // already closed in the header, so nothing that belongs to a frame may follow.
        EXPECT_EQ(ticket->GetDocumentTrailer(), ticket->GetPageHeader(1));
        EXPECT_EQ(ticket->GetPageTrailer(2), ticket->GetPageHeader(1));
        EXPECT_EQ(Bytes(ticket->GetPageTrailer(2)), "\n");
        // Asking for the last ticket works for accounting tickets too, and the configuration and
        // flag passed with the request make no difference to which one is returned.
        EXPECT_EQ(generator.CreateTicket(m_document.get(), ticket_kind::Last, &accounting, false), ticket);
    }

    // Embedded in the print ticket after the job name: key and value quoted, line breaks gone.
    ITicket* print = generator.CreateTicket(m_document.get(), ticket_kind::EmbeddedAccounting, &accounting, false);
    const std::string header = Bytes(print->GetDocumentHeader());
    // The same fields are written by other rules here: < and > stay as they are, quotes get a
    // backslash, and the line feed of the note is dropped. The empty field has no item. A carriage
    // return ends the last item.
    const std::string embedded = "JobName \"Plan\\\\1\"\nAccountInformation\n + accountKey \"Project\" accountValue "
                                 "\"p<7>\"\n + accountKey \"Note\" accountValue \"say \\\"hi\\\"\"\r\nJobType automatic\n";
    const std::string lines = JobLines(Iconv(header.substr(16), m_root->tmp()));
    EXPECT_EQ(lines.substr(0, embedded.size()), embedded);

    // A path without an inner slash names no tags; an empty job name is still written, quoted.
    Settings()->SetDocumentText(L"");
    vexa::TicketEncoding flat(0, 30, L"/Acct", L"HeaderLine x=1", L"ACC");
    accounting.encoding = &flat;
    // Just Project has a field from now on. The ids Note, Empty and Gone are still listed, but
    // GetField throws for them and the expected text has no item for them.
    accounting.fields = { FakeField(L"Project", L"p1", true) };
    ITicket* unnamed = generator.CreateTicket(m_document.get(), ticket_kind::Accounting, &accounting, true);
    const std::string bytes = Bytes(unnamed->GetDocumentHeader());
    const std::string head = "*QelJobBegin\n\n\xFF\xFE";
    const std::string tail = "*QelJobData\r\n*QelJobEnd\r\n";
    ASSERT_GT(bytes.size(), head.size() + tail.size());
    EXPECT_EQ(Iconv(bytes.substr(head.size(), bytes.size() - head.size() - tail.size()), m_root->tmp()),
        "BeginTicket 2.1\r\nHeaderLine x=1\r\n+ \"<><>\"\r\n+ \"<Project>p1</Project>\"\n+ \"</></>\"\r\n"
        "JobType automatic\r\nJobName \"\"\r\nBeginBlock Input\r\nInputType segment\r\nInputSegment 1\r\n"
        "InputEmulation ASCII\r\nEndBlock\r\nBeginOutput\r\nIncludeBlock Input\r\nEndOutput\r\nEndTicket\r\n");
}

// A field without a name keeps its value item; an item over the line length is continued after its
// 200th character.
TEST_F(QjtTicket, EmbeddedAccountingItemsWithoutNameOrOverLongAreKept)
{
    Open(1);
    FieldAccounting accounting;
    // Not counting the space and plus in front, the item has 33 characters before its value: the
    // key word, the name and the value word with their spaces and quotes. So 167 letters reach
    // 200, and 83 of the 250 go on the next line.
    accounting.fields = { FakeField(L"", L"x", false), FakeField(L"Long", std::wstring(250, L'v'), false) };
    accounting.all = { L"", L"Long" };
    qjt::CQJTTicketGenerator generator;
    ITicket* print = generator.CreateTicket(m_document.get(), ticket_kind::EmbeddedAccounting, &accounting, false);
    ASSERT_NE(print, nullptr);
    const std::string lines = JobLines(Iconv(Bytes(print->GetDocumentHeader()).substr(16), m_root->tmp()));
    const std::string expected = "AccountInformation\n + accountValue \"x\"\n + accountKey \"Long\" accountValue \""
        + std::string(167, 'v') + "\"\n+ \"" + std::string(83, 'v') + "\"\r\n";
    // The line feed in front ties the text to the start of a line, and the carriage return at its
    // end shows that the long item is the last one and that its continuation is complete.
    EXPECT_NE(lines.find("\n" + expected), std::string::npos) << lines;
}

// A field the accounting configuration cannot give fails the print ticket, logged by the header.
TEST_F(QjtTicket, AnAccountingFieldThatCannotBeFoundFailsTheEmbeddedTicket)
{
    Open(1);
    class Missing : public FieldAccounting {
    public:
        // Throws another type than FieldAccounting does for an id it does not know. In the
        // accounting test an unknown id from the list of all fields was passed over; here a
        // required id cannot be found, and the ticket fails.
        vexa::IField* GetField(const wchar_t*) const override { throw vexa::FieldNotFound(); }
    } accounting;
    accounting.required = { L"Project" };
    qjt::CQJTTicketGenerator generator;
    // The exception arrives with its own type, so the code between the field and the caller logs
    // and passes it on without wrapping it.
    EXPECT_THROW(generator.CreateTicket(m_document.get(), ticket_kind::EmbeddedAccounting, &accounting, false),
        vexa::FieldNotFound);
    EXPECT_TRUE(m_log->Has(L"Ticket generator|1|Can't get generate settings"));
    EXPECT_TRUE(m_log->Has(L"Ticket generator|1|Can't create the ticket"));
}

// A fixed encoding for the submission test. That test recognises jobs by their frames and by the
// account lines of the print ticket, so the texts returned here are not compared.
class QjtEncoding : public vexa::ITicketEncoding {
public:
    int GetSettingMaxLength() const override { return 0; }
    int GetJobNameMaxLength() const override { return 100; }
    const wchar_t* GetSettingXPath() const override { return L"/A/B"; }
    const wchar_t* GetSettingName() const override { return L"Head"; }
    const wchar_t* GetAccountPrefix() const override { return L"ACC"; }
};

// The submission with the real generator: the spool jobs of each accounting type, with and without
// output file and sheet set. "P" is a framed print job with its two pages, "A" the %!-framed
// accounting job, "S" the bare accounting job of a sheet set, "-" an empty job.
TEST_F(QjtTicket, AccountingTypesGiveTheirSpoolJobs)
{
    struct Row {
        const char* name;
        int type;
        // When set, the document prints to a file. Types 2 and 3 are tried both ways; for type 3
        // the accounting job then disappears and its place stays empty.
        bool outputFile;
        bool sheetSet;
        // One entry for each spool job, in the order the spooler lists them. An entry has more
        // than one letter when a job holds several framed parts, as PS does for a print job with
        // the accounting job behind it.
        std::vector<std::string> jobs;
        bool embedded;
    };
    const Row rows[] = {
        // Without an accounting ticket the first of the two spool jobs stays empty.
        { "none", 0, false, false, { "-", "P" }, false },
        { "basic", 1, false, false, { "-", "P" }, false },
        { "advanced in the job", 2, false, false, { "-", "P" }, false },
        { "advanced in the job, output file", 2, true, false, { "-", "P" }, false },
        { "two jobs", 3, false, false, { "A", "P" }, false },
        { "two jobs, output file", 3, true, false, { "-", "P" }, false },
        { "two jobs in one, sheet set", 3, false, true, { "PS" }, false },
        { "embedded", 4, false, false, { "-", "P" }, true },
    };
    // Built from the parts the print ticket gives: page header, the page's data and page trailer
    // for each page, then the document trailer. The text of the ticket stands before it.
    const std::string pages = "*QelJobData\n<1>\n*QelJobData\n<2>\n*QelJobEnd\r\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        m_model = L"QW7000";
        // The document is opened directly, because Open passes neither an output file nor a sheet
        // set. An empty path means no output file. The rotations that Open would set are set by
        // hand below.
        OpenDocument({ "<1>", "<2>" }, row.outputFile ? plat::FromUtf8((DataFolder() / "out.prn").string()) : L"",
            row.sheetSet);
        Page(1)->GetLayoutSettings()->getRotation()->setComputedValue(E::ROTATION_ENUM_RO_0);
        Page(2)->GetLayoutSettings()->getRotation()->setComputedValue(E::ROTATION_ENUM_RO_0);
        QjtEncoding encoding;
        FieldAccounting accounting;
        accounting.fields = { FakeField(L"Project", L"p1", true) };
        accounting.required = { L"Project" };
        accounting.all = { L"Project" };
        accounting.encoding = &encoding;
        accounting.type = row.type;
        // Turned on for all rows alike, so the jobs differ by the accounting type, the output file
        // and the sheet set alone.
        Settings()->GetJobSettings()->getTicketGeneration()->setValue(true);
        {
            // The submitter lives in a block of its own, so it is destroyed before the spool jobs
            // are listed and whatever it still had to finish by then is done.
            DocumentSubmitter submitter(CreateTicketGenerator);
            FrontToBackStrategy order;
            submitter.Submit(m_document.get(), &order, &accounting);
        }
        std::vector<std::string> kinds;
        for (const plat::JobInfo& info : plat::ListJobs(m_printer)) {
            std::string data;
            // A job that has been printed is read from the file it was delivered to, and one of
            // size 0 is taken as empty without reading. A job not printed yet is copied out of the
            // spooler under its id.
            if (info.state == plat::JobState::Printed) {
                if (info.size > 0)
                    data = ReadFile(plat::ToUtf8(info.deliveredTo));
            } else {
                const fs::path copy = m_root->tmp() / ("job" + std::to_string(info.id));
                EXPECT_EQ(plat::ExtractJobData(info.id, copy), plat::ERROR_SUCCESS);
                data = ReadFile(copy);
            }
            std::string kind;
            std::size_t at = 0;
            // Walks over the data part by part and adds a letter for each. An accounting part has
            // to reach to the end of the data, so it ends the loop; behind a print part the loop
            // looks for another.
            while (at < data.size()) {
                const std::string rest = data.substr(at);
                if (rest.starts_with("%!*QelJobBegin%!\n\n\xFF\xFE")) {
                    kind += rest.ends_with("%!*QelJobData%!\r\n%!*QelJobEnd%!\r\n") ? "A" : "?";
                    break;
                }
                // The accounting head has two line feeds after the keyword, while the print head
                // has a line feed and a carriage return. This is how the two are told apart, as
                // the keyword is the same.
                if (rest.starts_with("*QelJobBegin\n\n\xFF\xFE")) {
                    kind += rest.ends_with("*QelJobData\r\n*QelJobEnd\r\n") ? "S" : "?";
                    break;
                }
                const std::size_t end = rest.find(pages);
                // Both checks must hold, because the position moves on just for a recognised print
                // part. Stopping at anything else keeps the loop from running on the same bytes
                // again.
                if (!rest.starts_with(std::string("*QelJobBegin\x0A\x0D\xFF\xFE", 16)) || end == std::string::npos) {
                    kind += "?";
                    break;
                }
                kind += "P";
                // The 16 bytes of the frame are skipped, and the pages begin at end, so what lies
                // between is the ticket text. The account lines have to be in it for the embedded
                // type and for no other row.
                const std::string text = Iconv(rest.substr(16, end - 16), m_root->tmp());
                EXPECT_EQ(text.find("AccountInformation\n + accountKey \"Project\" accountValue \"p1\"\r\n")
                        != std::string::npos,
                    row.embedded)
                    << text;
                // Moves past the pages and the closing line. If nothing follows, the loop ends
                // with P; in the sheet set row the accounting job starts here.
                at += end + pages.size();
            }
            kinds.push_back(kind.empty() ? "-" : kind);
        }
        EXPECT_EQ(kinds, row.jobs);
    }
}

namespace {

// The document's settings with values of the printer's of the test's choosing; a value left
// unset is the real one, a failure set makes the reading throw.
class ChosenSettings : public vexa::IDocumentSettings {
public:
    explicit ChosenSettings(vexa::IDocumentSettings* real) : m_real(real) { }
    // Optional, because 0 is a real naming and could not also stand for unset. The same holds for
    // the convention, and for the version, where empty text is a choice of its own.
    std::optional<int> naming;
    std::optional<int> convention;
    std::optional<std::wstring> version;
    bool failNaming { false };
    bool failVersion { false };
    bool failTicketVersion { false };

    vexa::IPageSettings* GetPageSettings(unsigned page) override { return m_real->GetPageSettings(page); }
    vexa::IPageSettings* FindPageSettings(unsigned page) override { return m_real->FindPageSettings(page); }
    vexa::IJobSettings* GetJobSettings() override { return m_real->GetJobSettings(); }
    void SetDocumentText(const wchar_t* text) override { m_real->SetDocumentText(text); }
    const wchar_t* GetDocumentText() const override { return m_real->GetDocumentText(); }
    const wchar_t* GetJobFilePrefix() const override { return m_real->GetJobFilePrefix(); }
    int GetQJTMajorTicketVersion() const override
    {
        // The failure is looked at before the value, so a flag wins over a chosen or real one. The
        // exception is an ordinary std::runtime_error, as the writers are meant to meet a failure
        // they do not know.
        if (failTicketVersion)
            throw std::runtime_error("no version");
        return m_real->GetQJTMajorTicketVersion();
    }
    int GetQJTMinorTicketVersion() const override { return m_real->GetQJTMinorTicketVersion(); }
    int GetQJTMediaSizeSubKeywordEncoding() const override { return m_real->GetQJTMediaSizeSubKeywordEncoding(); }
    int GetQJTUserNameConvention() const override
    {
        return convention ? *convention : m_real->GetQJTUserNameConvention();
    }
    int GetPivtrayNaming() override
    {
        if (failNaming)
            throw std::runtime_error("no naming");
        return naming ? *naming : m_real->GetPivtrayNaming();
    }
    int GetBottomMargin() const override { return m_real->GetBottomMargin(); }
    vexa::DependencyHandler* GetDependencyHandler() const override { return m_real->GetDependencyHandler(); }
    void RefreshPivtrayName() override { m_real->RefreshPivtrayName(); }
    void StorePivtraySetting() override { m_real->StorePivtraySetting(); }
    const wchar_t* GetDriverVersion() const override
    {
        if (failVersion)
            throw std::runtime_error("no version");
        // The pointer leads into the string held here, so it is valid until the version is changed
        // or this object goes away.
        return version ? version->c_str() : m_real->GetDriverVersion();
    }

private:
    vexa::IDocumentSettings* m_real;
};

// The real document with the chosen settings and, when set, another page count.
class ChosenDocument : public IDocument {
public:
    // The settings wrap those of the real document, so the object has to be created after Reopen
    // and must not outlive that document. Settings forced on the real document later are still
    // seen through it.
    ChosenDocument(IDocument* real) : m_real(real), settings(real->GetDocumentSettings()) { }
    std::optional<std::uint32_t> pages;

    void AddPage(std::uint32_t page) override { m_real->AddPage(page); }
    // A chosen count of 0 counts as set, which is how a test gets a document without pages. The
    // pages themselves stay reachable through the real document.
    std::uint32_t GetPageCount() override { return pages ? *pages : m_real->GetPageCount(); }
    std::uint32_t GetFirstPageNumber() override { return m_real->GetFirstPageNumber(); }
    // The cast to const picks the const version of the real document's method, to match the one
    // called here; without it the mutable version would be chosen.
    IPage* GetPage(std::uint32_t page) const override { return static_cast<const IDocument*>(m_real)->GetPage(page); }
    IPage* GetPage(std::uint32_t page) override { return m_real->GetPage(page); }
    const JobInformation* GetJobInformation() override { return m_real->GetJobInformation(); }
    vexa::IDocumentSettings* GetDocumentSettings() override { return &settings; }
    vexa::IDocumentSettings* CreateDocumentSettings() override { return m_real->CreateDocumentSettings(); }
    // The interface gives out mutable settings even for a const document. The object returned is
    // the same as in the version above, so both see the chosen values.
    vexa::IDocumentSettings* GetDocumentSettings() const override { return const_cast<ChosenSettings*>(&settings); }
    void Dump() override { m_real->Dump(); }
    const std::vector<IPage*>* GetPages() override { return m_real->GetPages(); }
    const wchar_t* GetUniqueId() override { return m_real->GetUniqueId(); }
    const wchar_t* GetDataPath() override { return m_real->GetDataPath(); }
    vexa::IPrinterConfig* GetPrinterConfig() override { return m_real->GetPrinterConfig(); }

private:
    IDocument* m_real;

public:
    // Public, so tests can set values and failures on it directly, before the ticket is
    // constructed from the document.
    ChosenSettings settings;
};

std::string HeaderText(IDocument* document, const fs::path& folder)
{
    // Takes a document of any kind, unlike PrintTicketText, which uses the one of the fixture. The
    // 16 bytes of the frame are cut off here without being checked.
    qjt::CTicket ticket(document);
    return Iconv(Bytes(ticket.GetDocumentHeader()).substr(16), folder);
}

} // namespace

namespace {

// A fold method that reads as the real one a number of times, then fails.
class FailingFoldMethod : public vexa::IDiscreteSetting<E::DRAWING_METHOD_ENUM> {
public:
    FailingFoldMethod(vexa::IDiscreteSetting<E::DRAWING_METHOD_ENUM>& real, int goodReads)
        : m_real(real), m_goodReads(goodReads)
    {
    }
    E::DRAWING_METHOD_ENUM getComputedValue() const override
    {
        // The count is compared first and lowered afterwards. Starting at 1, the first read finds
        // 1 and succeeds, the second finds 0 and throws, as do those after it. The other methods
        // do not count.
        if (m_goodReads-- <= 0)
            throw std::runtime_error("fold method");
        return m_real.getComputedValue();
    }
    E::DRAWING_METHOD_ENUM getPreviousValue() const override { return m_real.getPreviousValue(); }
    E::DRAWING_METHOD_ENUM getValue() const override { return m_real.getValue(); }
    void setValue(E::DRAWING_METHOD_ENUM value) override { m_real.setValue(value); }
    void setComputedValue(E::DRAWING_METHOD_ENUM value) override { m_real.setComputedValue(value); }
    E::DRAWING_METHOD_ENUM getDefaultValue() const override { return m_real.getDefaultValue(); }
    void resetToDefault() override { m_real.resetToDefault(); }
    void restorePrevious() override { m_real.restorePrevious(); }
    const std::vector<E::DRAWING_METHOD_ENUM>& getAllowedValues() const override { return m_real.getAllowedValues(); }

private:
    vexa::IDiscreteSetting<E::DRAWING_METHOD_ENUM>& m_real;
    // Mutable, because reading is const in the interface and still has to use up one of the reads.
    mutable int m_goodReads;
};

// The real fold details with that fold method.
class FoldDetailsWithMethod : public vexa::IFoldDetails {
public:
    FoldDetailsWithMethod(vexa::IFoldDetails& real, int goodReads)
        : m_real(real), m_method(real.getFoldMethod(), goodReads)
    {
    }
    // Both versions return the same object, so const and mutable readers use up the same count of
    // reads.
    const vexa::IDiscreteSetting<E::DRAWING_METHOD_ENUM>& getFoldMethod() const override { return m_method; }
    vexa::IDiscreteSetting<E::DRAWING_METHOD_ENUM>& getFoldMethod() override { return m_method; }
    const vexa::IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& getFoldOption() const override
    {
        // The stored reference is mutable, and would select the mutable version; as_const keeps a
        // const call const on the way to the real details.
        return std::as_const(m_real).getFoldOption();
    }
    vexa::IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& getFoldOption() override { return m_real.getFoldOption(); }
    const vexa::IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& getFoldDeposit() const override
    {
        return std::as_const(m_real).getFoldDeposit();
    }
    vexa::IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& getFoldDeposit() override { return m_real.getFoldDeposit(); }
    const vexa::IDiscreteSetting<E::BINDING_ENUM>& getBinding() const override
    {
        return std::as_const(m_real).getBinding();
    }
    vexa::IDiscreteSetting<E::BINDING_ENUM>& getBinding() override { return m_real.getBinding(); }
    const vexa::INumericSetting<int>& getBindingEdge() const override { return std::as_const(m_real).getBindingEdge(); }
    vexa::INumericSetting<int>& getBindingEdge() override { return m_real.getBindingEdge(); }
    const vexa::INumericSetting<int>& getBindingEdgeForPunch() const override
    {
        return std::as_const(m_real).getBindingEdgeForPunch();
    }
    vexa::INumericSetting<int>& getBindingEdgeForPunch() override { return m_real.getBindingEdgeForPunch(); }
    const vexa::INumericSetting<int>& getFoldPacketWidth() const override
    {
        return std::as_const(m_real).getFoldPacketWidth();
    }
    vexa::INumericSetting<int>& getFoldPacketWidth() override { return m_real.getFoldPacketWidth(); }
    const vexa::INumericSetting<int>& getFoldPacketLength() const override
    {
        return std::as_const(m_real).getFoldPacketLength();
    }
    vexa::INumericSetting<int>& getFoldPacketLength() override { return m_real.getFoldPacketLength(); }
    const vexa::IDiscreteSetting<bool>& getUseDefaultPackageSize() const override
    {
        return std::as_const(m_real).getUseDefaultPackageSize();
    }
    vexa::IDiscreteSetting<bool>& getUseDefaultPackageSize() override { return m_real.getUseDefaultPackageSize(); }

private:
    vexa::IFoldDetails& m_real;
    FailingFoldMethod m_method;
};

// Replaces the fold details and passes the rest on. Deposit and program still come from the real
// page, so whatever a test forced there stays in effect.
class FinishingWithFoldDetails : public vexa::IFinishingSettings {
public:
    FinishingWithFoldDetails(vexa::IFinishingSettings& real, vexa::IFoldDetails& details)
        : m_real(real), m_details(details)
    {
    }
    const vexa::IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() const override
    {
        return std::as_const(m_real).getMediaDeposit();
    }
    vexa::IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() override { return m_real.getMediaDeposit(); }
    const vexa::IPresetSetting<E::FINISHING_PRESET_ENUM>* getFinishingPreset() const override
    {
        return std::as_const(m_real).getFinishingPreset();
    }
    vexa::IPresetSetting<E::FINISHING_PRESET_ENUM>* getFinishingPreset() override
    {
        return m_real.getFinishingPreset();
    }
    const vexa::IFoldProgramSetting* getFoldProgram() const override { return std::as_const(m_real).getFoldProgram(); }
    vexa::IFoldProgramSetting* getFoldProgram() override { return m_real.getFoldProgram(); }
    // Returns the address of the details given at construction, so this is not null, and those
    // details have to live as long as this object is used.
    const vexa::IFoldDetails* getFoldDetails() const override { return &m_details; }
    vexa::IFoldDetails* getFoldDetails() override { return &m_details; }
    vexa::ISetting<vexa::IFoldProgram*>* getFoldProgramSetting() override { return m_real.getFoldProgramSetting(); }
    bool getFoldProgramsSupport() const override { return m_real.getFoldProgramsSupport(); }
    void resetToDefaults() override { m_real.resetToDefaults(); }

private:
    vexa::IFinishingSettings& m_real;
    vexa::IFoldDetails& m_details;
};

// The real page with those finishing settings.
class PageWithFinishing : public vexa::IPageSettings {
public:
    PageWithFinishing(vexa::IPageSettings& real, vexa::IFinishingSettings& finishing)
        : m_real(real), m_finishing(finishing)
    {
    }
    vexa::ILayoutSettings* GetLayoutSettings() override { return m_real.GetLayoutSettings(); }
    vexa::ILayoutSettings* GetLayoutSettings() const override { return std::as_const(m_real).GetLayoutSettings(); }
    vexa::IMediaSettings* GetMediaSettings() override { return m_real.GetMediaSettings(); }
    vexa::IMediaSettings* GetMediaSettings() const override { return std::as_const(m_real).GetMediaSettings(); }
    vexa::IOriginalSettings* GetOriginalSettings() override { return m_real.GetOriginalSettings(); }
    vexa::IOriginalSettings* GetOriginalSettings() const override
    {
        return std::as_const(m_real).GetOriginalSettings();
    }
    vexa::IImageSettings* GetImageSettings() override { return m_real.GetImageSettings(); }
    vexa::IImageSettings* GetImageSettings() const override { return std::as_const(m_real).GetImageSettings(); }
    // The one part that differs from the real page: both versions give the replaced finishing
    // settings. The references are not owned, so page, finishing and details must outlive the use
    // of this object.
    vexa::IFinishingSettings* GetFinishingSettings() override { return &m_finishing; }
    vexa::IFinishingSettings* GetFinishingSettings() const override { return &m_finishing; }
    vexa::IWarning* GetWarnings() override { return m_real.GetWarnings(); }
    const vexa::IWarning* GetWarnings() const override { return std::as_const(m_real).GetWarnings(); }
    vexa::IBoundingBox* GetBoundingBox() override { return m_real.GetBoundingBox(); }
    const vexa::IBoundingBox* GetBoundingBox() const override { return std::as_const(m_real).GetBoundingBox(); }
    vexa::IClippingInformation* GetClippingInformation() override { return m_real.GetClippingInformation(); }
    const vexa::IClippingInformation* GetClippingInformation() const override
    {
        return std::as_const(m_real).GetClippingInformation();
    }
    void ResetToDefaults() override { m_real.ResetToDefaults(); }
    vexa::DependencyHandler* GetDependencyHandler() const override { return m_real.GetDependencyHandler(); }
    int GetPageValue() const override { return m_real.GetPageValue(); }
    void SetPageValue(int value) override { m_real.SetPageValue(value); }
    bool HasPageOrientation() const override { return m_real.HasPageOrientation(); }
    void SetHasPageOrientation(bool has) override { m_real.SetHasPageOrientation(has); }
    int GetPageOrientation() const override { return m_real.GetPageOrientation(); }
    void SetPageOrientation(int orientation) override { m_real.SetPageOrientation(orientation); }

private:
    vexa::IPageSettings& m_real;
    vexa::IFinishingSettings& m_finishing;
};

} // namespace

// The switches read the fold details in their order and keep what they found before a read that
// fails: a cross fold with a reinforcement strip still asks for the strip when the fold method
// can no longer be read.
TEST_F(QjtTicket, AFoldDetailsReadThatFailsLeavesTheSwitchesAsFoundSoFar)
{
    Reopen(1, L"QW7000");
    // Done on the real page before it is wrapped. Afterwards the fold method is reached through
    // the counting wrapper, whose single good read has to be left for the fold line.
    FoldDetails(
        Page(1), E::DRAWING_METHOD_ENUM_DIN, E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_REINFORCE_STRIP);
    vexa::IPageSettings* real = Page(1);
    // The fold line reads the method once; the switches' reads fail.
    FoldDetailsWithMethod details(*real->GetFinishingSettings()->getFoldDetails(), 1);
    FinishingWithFoldDetails finishing(*real->GetFinishingSettings(), details);
    PageWithFinishing page(*real, finishing);
    // The section is written straight from the wrapped page, without a ticket around it, so the
    // text starts with the fold line.
    const std::wstring text = qjt::CFinishingSection(&page).Text();
    const std::wstring tail = L"\nMediaDeposit stacker\nReinforce on\nPunch off\n";
    ASSERT_GE(text.size(), tail.size()) << plat::ToUtf8(text);
    // Reinforce on was settled before the failing read, and Punch off is what remains for the part
    // not reached. The failure itself does not leave the section: the text comes back complete.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << plat::ToUtf8(text);
    // Searching backwards from position 0 can match at the start alone, so this checks how the
    // text begins.
    EXPECT_EQ(text.rfind(L"Fold method standard", 0), 0u) << plat::ToUtf8(text);
}

// The user lines by the printer's Pivtray naming (0 none, 1 logged user, 2 custom) and user-name
// convention (0 standard, 1 fully qualified); a fully qualified name only when the user has to
// authenticate, the given name before the logged-in one.
TEST_F(QjtTicket, UserLinesFollowTheNamingAndTheConvention)
{
    struct Row {
        const char* name;
        int naming;
        int convention;
        bool authenticate;
        const wchar_t* logged;
        const wchar_t* given;
        const wchar_t* box;
        std::string lines; // between the JobType and the CreationAppl lines
    };
    // The logged name dom\ann is expected with its single backslash, whereas the job line test
    // doubles the backslashes of a path as job name. The box line needs a custom naming and a box
    // that is not empty, and does not depend on the authentication.
    const Row rows[] = {
        { "custom, qualified, authenticated: the given name", 2, 1, true, L"dom\\ann", L"Ann Lee", L"box",
            "JobStore boxname \"box\"\nUserName \"Ann Lee\"\n" },
        { "custom, qualified, authenticated, no given name: the logged-in name", 2, 1, true, L"dom\\ann", L"", L"box",
            "JobStore boxname \"box\"\nUserName \"dom\\ann\"\n" },
        { "custom, qualified, no authentication", 2, 1, false, L"dom\\ann", L"Ann Lee", L"box",
            "JobStore boxname \"box\"\n" },
        { "custom, standard, authenticated", 2, 0, true, L"dom\\ann", L"Ann Lee", L"", "" },
        { "custom, qualified, empty box", 2, 1, true, L"dom\\ann", L"", L"", "UserName \"dom\\ann\"\n" },
        { "logged user", 1, 1, true, L"dom\\ann", L"Ann Lee", L"box", "UserName \"%U\"\n" },
        { "not applicable", 0, 0, false, L"dom\\ann", L"", L"box", "UserName \"%U\"\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reopen(1, L"RMX1050");
        vexa::IJobSettings* job = Settings()->GetJobSettings();
        ASSERT_NO_THROW(Force(job->getFullyQualifiedLoggedUser(), row.logged));
        ASSERT_NO_THROW(Force(job->getFullyQualifiedGivenName(), row.given));
        ASSERT_NO_THROW(Force(job->getPivtraySetting(), row.box));
        // Set on the real printer configuration, which the wrapped document passes through. Naming
        // and convention are not set there but on the wrapper below.
        m_document->GetPrinterConfig()->GetUserConfig()->SetRequireUserAuthentication(row.authenticate);
        ChosenDocument document(m_document.get());
        document.settings.naming = row.naming;
        document.settings.convention = row.convention;
        const std::string lines = JobLines(HeaderText(&document, m_root->tmp()));
        // The line JobType automatic has 18 characters with its line feed, so the comparison
        // starts right behind it and ends where CreationAppl begins. An empty expectation thus
        // means that the two lines are neighbours.
        const auto from = lines.find("JobType automatic\n") + 18;
        std::string expected = row.lines;
        // One replacement is enough, as no row has the placeholder twice.
        if (const auto at = expected.find("%U"); at != std::string::npos)
            expected.replace(at, 2, User());
        EXPECT_EQ(lines.substr(from, lines.find("CreationAppl") - from), expected) << lines;
    }

    // A naming without a custom box and no logged-in user: no user line at all.
    Reopen(1, L"QW4000");
    ASSERT_NO_THROW(Force(Settings()->GetJobSettings()->getLoggedUser(), L""));
    const std::string lines = JobLines(PrintTicketText());
    EXPECT_EQ(lines.find("UserName"), std::string::npos) << lines;
}

// An empty job name or driver version leaves its line out; a document without pages has neither
// page nor output blocks.
TEST_F(QjtTicket, EmptyValuesLeaveTheirLinesOut)
{
    Open(2);
    Settings()->SetDocumentText(L"");
    ChosenDocument document(m_document.get());
    document.settings.version = L"";
    // This affects the blocks alone: the job lines are still written, without JobName and
    // CreationAppl, since both of their values are empty.
    document.pages = 0;
    // The text is compared in full, so a leftover line or an additional empty one would be
    // noticed. EndTicket comes right after the empty line that closes the job lines.
    EXPECT_EQ(HeaderText(&document, m_root->tmp()),
        "BeginTicket 2.0\n\nJobType automatic\nUserName \"" + User() + "\"\nJobCopies 1\n\nEndTicket\n\n");
}

// A job line that cannot be read fails the ticket with the line's own log line, then the
// header's; a ticket version that cannot be read is logged and the version is 2.9.
TEST_F(QjtTicket, JobLinesThatCannotBeReadFailTheTicket)
{
    struct Row {
        const char* name;
        std::function<void(ChosenSettings&)> set;
        const wchar_t* logged;
    };
    const Row rows[] = {
        { "driver version", [](ChosenSettings& s) { s.failVersion = true; },
            L"Can't get submitter version from the data model" },
        { "Pivtray naming", [](ChosenSettings& s) { s.failNaming = true; },
            L"Can't get current user name or destination from the data model" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reopen(1, L"QW4000");
        ChosenDocument document(m_document.get());
        row.set(document.settings);
        const auto before = m_log->Lines().size();
        // The exception leaves the constructor, so no ticket object comes into being. This also
        // shows that the text is made at construction and not on the first call.
        EXPECT_THROW(qjt::CTicket ticket(&document), std::exception);
        const auto all = m_log->Lines();
        // The list is compared as a whole from the marked position on: exactly these two lines, in
        // this order, with nothing logged between or after them.
        EXPECT_EQ(std::vector<std::wstring>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            (std::vector<std::wstring> { std::wstring(L"Ticket generator|1|") + row.logged,
                L"Ticket generator|1|Can't get generate settings" }));
    }

    Reopen(1, L"QW4000");
    ChosenDocument document(m_document.get());
    // This failure is handled differently from the two above: the constructor does not throw, and
    // the ticket is written with 2.9 in its first line in place of the printer's version.
    document.settings.failTicketVersion = true;
    const std::string text = HeaderText(&document, m_root->tmp());
    EXPECT_EQ(text.substr(0, text.find('\n')), "BeginTicket 2.9");
    EXPECT_TRUE(m_log->Has(L"Ticket generator|1|Can't get ticket version from data model"));
}

// Rotation, alignment and shift are left to the folder only when the folder assistant is on and
// the page goes to the folder.
TEST_F(QjtTicket, TheFolderAssistantLeavesTheTurnToTheFolder)
{
    struct Row {
        E::YES_NO_NA_ENUM assistant;
        E::MEDIA_DEPOSIT_ENUM deposit;
        bool turned;
    };
    // The last two rows each take away one of the two conditions, and the turning lines return in
    // both. Neither the assistant nor the folder is enough by itself.
    const Row rows[] = {
        { E::YES_NO_NA_ENUM_YES, E::MEDIA_DEPOSIT_ENUM_FOLDER, false },
        { E::YES_NO_NA_ENUM_YES, E::MEDIA_DEPOSIT_ENUM_TDT, true },
        { E::YES_NO_NA_ENUM_NO, E::MEDIA_DEPOSIT_ENUM_FOLDER, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.assistant) + "/" + std::to_string(row.deposit));
        Reopen(1, L"RMX1050");
        ASSERT_NO_THROW(Force(Page(1)->GetFinishingSettings()->getMediaDeposit(), row.deposit));
        ASSERT_NO_THROW(Force(Page(1)->GetFinishingSettings()->getFoldProgram(), nullptr));
        ASSERT_NO_THROW(Force(Settings()->GetJobSettings()->getFolderAssistant(), row.assistant));
        const std::string text = PrintTicketText();
        const std::string block = text.substr(text.find("BeginOutput Page1"));
        // The alignment and the shift are both AdjustShift lines.
        std::size_t shifts = 0;
        // The line feed and the blank tie the count to whole keywords at the start of a line. A
        // default page has AdjustShift upperleft and AdjustShift 0 0 mm, so two are expected or
        // none.
        for (auto at = block.find("\nAdjustShift "); at != std::string::npos; at = block.find("\nAdjustShift ", at + 1))
            ++shifts;
        EXPECT_EQ(shifts, row.turned ? 2u : 0u) << block;
        EXPECT_EQ(block.find("\nRotate 0\n") != std::string::npos, row.turned) << block;
    }
}

// A page the document has no settings for fails its output block: the page's line, then the block's.
TEST_F(QjtTicket, AnOutputBlockOfAPageWithoutSettingsFails)
{
    Open(3);
    // The writer is used directly, because a ticket would ask for the document's own pages. It is
    // created before the log lines are counted, so the count covers the one call.
    qjt::COutputBlockWriter writer(m_document.get());
    const auto before = m_log->Lines().size();
    EXPECT_THROW(writer.WriteBlock(4, 4), std::exception);
    const auto all = m_log->Lines();
    // The first line names the missing page by its number and the second is the general one of the
    // block. There is no line of a single setting, as the writer does not get that far.
    EXPECT_EQ(std::vector<std::wstring>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
        (std::vector<std::wstring> { L"Ticket generator|1|Can't get settings for page 4",
            L"Ticket generator|1|Error, when generate output block" }));
}

TEST(QjtGenerator, TheFactoryGivesTheTextGeneratorForCodeZero)
{
    ITicketGenerator* text = CreateTicketGenerator(0);
    // The dynamic_cast checks the class of the object behind the interface and gives null both for
    // another class and for a null pointer, so this covers a failed creation as well.
    EXPECT_NE(dynamic_cast<qjt::CQJTTicketGenerator*>(text), nullptr);
    // An object from the factory goes back through its matching release function and is not
    // deleted by the test.
    ReleaseTicketGenerator(text);
    // An unknown code gives null and does not throw, so a caller has to check the result before
    // using it.
    EXPECT_EQ(CreateTicketGenerator(2), nullptr);
    EXPECT_EQ(CreateTicketGenerator(-1), nullptr);
    // Each of these model numbers leads to code 0, the one that CreateTicketGenerator turns into
    // the text generator above.
    for (const int model : { 3, 6, 22, 32, 47, 51, 53, 70 })
        EXPECT_EQ(TicketGeneratorCode(model), 0) << model;
}

} // namespace doctest
