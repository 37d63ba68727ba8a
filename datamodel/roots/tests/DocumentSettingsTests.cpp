// The document settings and their pages: a job of three pages written as DEVMODE job files, the
// per-document job family and the per-page families, pages built on demand, the printer's fixed
// values, the Pivtray history, and page files that must be refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <filesystem>
#include <map>
#include <thread>

#include "RootsTestSupport.h"
#include "device/DeviceExceptions.h"
#include "device/PrinterConfig.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/JobDevMode.h"
#include "plat/Administrator.h"
#include "plat/Text.h"
#include "registry/DriverVersionService.h"
#include "registry/RegistryTimestampedList.h"
#include "roots/DocumentSettings.h"
#include "roots/PrintSettings.h"

using namespace vexa;
namespace fs = std::filesystem;

namespace {

// What the printer's settings document says, read with xmllint.
std::string FromDocument(const std::wstring& model, const char* element)
{
    // QEL_SOURCE_DIR fixes the path to the source tree, so the lookup does not depend on the
    // directory the tests are started from.
    const fs::path document = fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (plat::ToUtf8(model) + ".xml");
    // local-name() finds the element whatever namespace the document declares, and string() takes
    // the first match. An element that is not there gives empty text, which std::stoi answers with
    // an exception and EnumIndex with a test failure.
    std::string text = plat::test::CaptureShell(
        "xmllint --xpath 'string(//*[local-name()=\"" + std::string(element) + "\"])' '" + document.string() + "'");
    // The newline that ends the command's output would defeat the exact comparison in EnumIndex.
    // The cast is needed because std::isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

// The position in names is taken as the enum's number, so callers must list the names in the
// enum's numeric order: "USE_orientation" in the list USE_width, USE_orientation, USE_width_length
// gives 1.
int EnumIndex(const std::string& text, const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text)
            return static_cast<int>(i);
    // ADD_FAILURE records the failure and goes on; the fatal FAIL cannot be used in a function
    // that returns a value. The -1 matches no position in the list.
    ADD_FAILURE() << "unknown " << text;
    return -1;
}

class RootsDocumentTest : public rootstest::RootsTest {
protected:
    // Page p of the job: the job family's copies from `copies`, the layout family's alignment the
    // p-th allowed one. Returns the alignment written.
    int WriteJobPage(PrinterConfig& config, const std::wstring& prefix, int page, int copies)
    {
        // The page is made by the driver's own path: print settings are built from the default
        // DEVMODE, changed through their setters and written back over the same bytes, so the file
        // holds whatever ToDevMode produces.
        std::vector<std::byte> devmode = DefaultBytes();
        PrintSettings settings(config, devmode);
        const auto* copiesSetting = settings.GetJobSettings()->getCopies();
        // The wish is clamped into the model's range, so any number may be passed: 4 copies on a
        // model that allows 1 to 2 is written as 2.
        settings.GetJobSettings()->getCopies()->setValue(
            std::min(std::max(copies, copiesSetting->getMinimum()), copiesSetting->getMaximum()));
        auto* alignment = settings.GetLayoutSettings()->getExplicitAlignment();
        const auto& allowed = alignment->getAllowedValues();
        // The modulo wraps the page number round the allowed list, which must not be empty. With
        // three allowed values, pages 1, 2 and 3 take indexes 1, 2 and 0 and so differ; with a
        // single value they share it.
        alignment->setValue(allowed[static_cast<std::size_t>(page) % allowed.size()]);
        // The changed settings reach the byte buffer here, so this step has to come before
        // WritePage; otherwise the file would hold the default DEVMODE.
        settings.ToDevMode(devmode);
        WritePage(prefix, page, devmode);
        // The computed value is returned, not the one asked for, because Alignment reads the
        // computed value when the tests compare a loaded page with this result.
        return alignment->getComputedValue();
    }

    static int Alignment(IPageSettings& page)
    {
        // The alignment serves as a page's fingerprint: WriteJobPage varies it with the page
        // number, so a page loaded from the wrong file shows up wherever the model allows enough
        // values.
        return page.GetLayoutSettings()->getExplicitAlignment()->getComputedValue();
    }
};

// Kept apart from RootsDocumentTest so that the TEST_F tests run once on the model they name,
// while the TEST_P tests run for each model of the suite.
class RootsDocumentModelTest : public RootsDocumentTest, public ::testing::WithParamInterface<std::wstring> {
};

} // namespace

TEST_P(RootsDocumentModelTest, JobOfThreePagesFromTheirOwnFiles)
{
    PrinterConfig& config = OpenModel(GetParam());
    std::map<int, int> alignment;
    // The pages ask for 2, 3 and 4 copies. All three files must be there before their page is
    // first asked for, and page 1's before the document is built.
    for (int page = 1; page <= 3; ++page)
        alignment[page] = WriteJobPage(config, L"7", page, page + 1);
    const std::wstring folder = plat::FromUtf8(DataFolder().string());

    DocumentSettings document(config, L"7", folder.c_str(), L"Drawing 7");
    EXPECT_EQ(document.GetDevModePath(), plat::FromUtf8(PageFile(L"7", 1).string()));
    EXPECT_STREQ(document.GetJobFilePrefix(), L"7");
    IJobSettings* job = document.GetJobSettings();
    // Taken before pages 2 and 3 are loaded; the comparison further down shows that loading them,
    // with their other copies values, leaves the document's job family alone.
    const int firstCopies = job->getCopies()->getComputedValue();
    ASSERT_NE(document.GetDependencyHandler(), nullptr);

    // Page 1 was built with the document: no file is read for it again.
    fs::remove(PageFile(L"7", 1));
    PageSettings* first = document.GetPageSettings(1);
    EXPECT_EQ(first, document.FindPageSettings(1));
    EXPECT_EQ(first->GetPageNumber(), 1);
    EXPECT_EQ(Alignment(*first), alignment[1]);

    // Page 3 is asked for before page 2 on purpose: pages are built by number from their own
    // files, not in sequence.
    PageSettings* third = document.GetPageSettings(3);
    EXPECT_EQ(third->GetDevModePath(), plat::FromUtf8(PageFile(L"7", 3).string()));
    EXPECT_EQ(Alignment(*third), alignment[3]);
    // A second request hands back the page already built, so callers may hold the pointer while
    // the document lives and see the same settings.
    EXPECT_EQ(document.GetPageSettings(3), third);
    PageSettings* second = document.GetPageSettings(2);
    EXPECT_EQ(Alignment(*second), alignment[2]);
    ASSERT_NE(second->GetDependencyHandler(), nullptr);
    EXPECT_NE(second->GetDependencyHandler(), third->GetDependencyHandler());
    // Each root's handler keeps that root's families.
    EXPECT_EQ(document.GetDependencyHandler()->GetSettings(), static_cast<DriverSettings*>(&document));
    EXPECT_EQ(second->GetDependencyHandler()->GetSettings(), static_cast<DriverSettings*>(second));

    // The job family is the document's, from page 1; pages hold none.
    EXPECT_EQ(job->getCopies()->getComputedValue(), firstCopies);
    // The casts choose the base class getters, which look only among the families that root holds
    // and throw when one is absent. The document holds no layout family, just as a page holds no
    // job family.
    EXPECT_THROW(static_cast<DriverSettings*>(second)->GetJobSettings(), ObjectNotFoundInCollection);
    EXPECT_THROW(static_cast<DriverSettings&>(document).GetLayoutSettings(), ObjectNotFoundInCollection);

    // Resetting page 2 resets the shared job family and page 2's own families only.
    second->ResetToDefaults();
    // A reset on a page reaches the document's job family through the sharing, so a change to
    // copies made for the whole job is lost as well.
    EXPECT_EQ(job->getCopies()->getComputedValue(), job->getCopies()->getDefaultValue());
    EXPECT_EQ(Alignment(*second), second->GetLayoutSettings()->getExplicitAlignment()->getDefaultValue());
    EXPECT_EQ(Alignment(*third), alignment[3]);
    EXPECT_EQ(Alignment(*first), alignment[1]);
}

TEST_P(RootsDocumentModelTest, PrinterValuesComeFromItsDocument)
{
    const std::wstring model = GetParam();
    PrinterConfig& config = OpenModel(model);
    WriteJobPage(config, L"job", 1, 1);
    const std::wstring folder = plat::FromUtf8(DataFolder().string());
    // A null document text is accepted here; the last check of this test reads it back as an empty
    // string.
    DocumentSettings document(config, L"job", folder.c_str(), nullptr);

    // The expected numbers are read by xmllint from the same document, independently of the
    // library's own parser, so a value the library misreads cannot agree with itself.
    EXPECT_EQ(document.GetQJTMajorTicketVersion(), std::stoi(FromDocument(model, "QJTMajorTicketVersion")));
    EXPECT_EQ(document.GetQJTMinorTicketVersion(), std::stoi(FromDocument(model, "QJTMinorTicketVersion")));
    // The document returns a number while the XML holds a name, so EnumIndex converts the name
    // first.
    EXPECT_EQ(document.GetQJTMediaSizeSubKeywordEncoding(),
        EnumIndex(FromDocument(model, "QJTMediaSizeSubKeywordEncoding"),
            { "USE_width", "USE_orientation", "USE_width_length" }));
    EXPECT_EQ(document.GetQJTUserNameConvention(),
        EnumIndex(FromDocument(model, "QJTUserNameConvention"), { "STANDARD", "FULLY_QUALIFIED" }));
    EXPECT_EQ(document.GetPivtrayNaming(),
        EnumIndex(FromDocument(model, "pivtrayNaming"), { "NOT_APPLICABLE", "LOGGED_USER", "CUSTOM" }));
    EXPECT_EQ(document.GetBottomMargin(), config.GetBottomMargin());
    // This test stores no driver version, so this is the value answered without one;
    // StoredDriverVersionAndDocumentText covers a stored version.
    EXPECT_STREQ(document.GetDriverVersion(), L"2.90");
    EXPECT_STREQ(document.GetDocumentText(), L"");
}

// Test names may hold only ASCII letters, digits and underscores, and copying the characters one
// by one narrows exactly such names without loss.
INSTANTIATE_TEST_SUITE_P(Models, RootsDocumentModelTest, ::testing::ValuesIn(rootstest::ShippedModels()),
    [](const ::testing::TestParamInfo<std::wstring>& info) {
        return std::string(info.param.begin(), info.param.end());
    });

TEST_F(RootsDocumentTest, StoredDriverVersionAndDocumentText)
{
    PrinterConfig& config = OpenModel(L"QW4000");
    // The override is on only while the version is written and is withdrawn with nullopt before
    // the document is built, so reading the stored version is tested without it.
    plat::SetAdministratorOverride(true);
    DriverVersionService(m_printerName.c_str()).setDriverVersion(L"2.21.0");
    plat::SetAdministratorOverride(std::nullopt);
    WriteJobPage(config, L"j", 1, 1);
    const std::wstring folder = plat::FromUtf8(DataFolder().string());
    // The prefix lives in a variable that is reassigned once the document exists. A document that
    // kept the pointer instead of its own copy would no longer report "j".
    std::wstring prefix = L"j";
    DocumentSettings document(config, prefix.c_str(), folder.c_str(), L"Plan A");
    prefix = L"changed";

    EXPECT_STREQ(document.GetDriverVersion(), L"2.21.0");
    EXPECT_STREQ(document.GetJobFilePrefix(), L"j");
    EXPECT_STREQ(document.GetDocumentText(), L"Plan A");
    document.SetDocumentText(L"Plan B");
    EXPECT_STREQ(document.GetDocumentText(), L"Plan B");
    // Null clears the text instead of being refused, in line with what the constructor does with a
    // null text.
    document.SetDocumentText(nullptr);
    EXPECT_STREQ(document.GetDocumentText(), L"");
}

TEST_F(RootsDocumentTest, MissingPageIsRefusedAndTriedAgain)
{
    PrinterConfig& config = OpenModel(L"TC52");
    WriteJobPage(config, L"7", 1, 1);
    const std::wstring folder = plat::FromUtf8(DataFolder().string());
    DocumentSettings document(config, L"7", folder.c_str(), L"");

    // FindPageSettings only looks among the pages already built, whereas GetPageSettings goes on
    // to read the file. Their exceptions differ accordingly.
    EXPECT_THROW(document.FindPageSettings(4), ObjectNotFoundInCollection);
    EXPECT_THROW(document.GetPageSettings(4), PageSettingsConstructionFailure);
    // The failed build must leave no entry behind. If it did, the request after the file is
    // written would find that entry instead of reading the new file.
    EXPECT_THROW(document.FindPageSettings(4), ObjectNotFoundInCollection);
    const int alignment = WriteJobPage(config, L"7", 4, 1);
    PageSettings* page = document.GetPageSettings(4);
    EXPECT_EQ(Alignment(*page), alignment);
    EXPECT_EQ(document.FindPageSettings(4), page);
}

TEST_F(RootsDocumentTest, FreshPageHasNoResultsYet)
{
    PrinterConfig& config = OpenModel(L"QW7000");
    WriteJobPage(config, L"p", 1, 1);
    const std::wstring folder = plat::FromUtf8(DataFolder().string());
    DocumentSettings document(config, L"p", folder.c_str(), L"");
    IPageSettings& page = *document.GetPageSettings(1);

    // These are results filled in later, not settings from the DEVMODE, so a page just loaded has
    // to report none of them.
    EXPECT_FALSE(page.GetWarnings()->hasAny());
    const IBoundingBox& box = *page.GetBoundingBox();
    EXPECT_EQ(box.GetWidth(), 0);
    EXPECT_EQ(box.GetLength(), 0);
    EXPECT_EQ(box.GetOffsetWidth(), 0);
    EXPECT_EQ(box.GetOffsetHeight(), 0);
    const IClippingInformation& clip = *page.GetClippingInformation();
    EXPECT_FALSE(clip.GetClipTop() || clip.GetClipBottom() || clip.GetClipLeft() || clip.GetClipRight());
    EXPECT_EQ(page.GetPageValue(), 0);
    EXPECT_FALSE(page.HasPageOrientation());
    EXPECT_EQ(page.GetPageOrientation(), 0);

    // Each value is kept as given, independently of the others.
    page.GetBoundingBox()->SetWidth(210000);
    page.GetBoundingBox()->SetOffsetWidth(1500);
    // One edge alone is set, so that a setter or getter that mixes up the four edges is noticed.
    page.GetClippingInformation()->SetClipLeft(true);
    page.SetPageValue(2);
    page.SetHasPageOrientation(true);
    page.SetPageOrientation(1);
    page.GetWarnings()->setFlags(2);
    // Reading back through a second lookup and the const interface shows that the values are kept
    // in the page itself and not in a temporary the getters hand out.
    const IPageSettings& same = *document.FindPageSettings(1);
    EXPECT_EQ(same.GetBoundingBox()->GetWidth(), 210000);
    EXPECT_EQ(same.GetBoundingBox()->GetLength(), 0);
    EXPECT_EQ(same.GetBoundingBox()->GetOffsetWidth(), 1500);
    EXPECT_TRUE(same.GetClippingInformation()->GetClipLeft());
    EXPECT_FALSE(same.GetClippingInformation()->GetClipTop() || same.GetClippingInformation()->GetClipRight()
        || same.GetClippingInformation()->GetClipBottom());
    EXPECT_EQ(same.GetPageValue(), 2);
    EXPECT_TRUE(same.HasPageOrientation());
    EXPECT_EQ(same.GetPageOrientation(), 1);
    EXPECT_TRUE(same.GetWarnings()->hasAll(2));
}

TEST_F(RootsDocumentTest, UntrustedPageFilesAreRefused)
{
    PrinterConfig& config = OpenModel(L"QW4000");
    // Page 1 stays valid throughout the loop because each document reads it while being built; the
    // damaged files take the place of page 2.
    WriteJobPage(config, L"7", 1, 1);
    // The lambda is called at once so that good can be const. The stream delivers char, hence the
    // copy into std::byte, and the extra parentheses keep the vector from being parsed as a
    // function declaration.
    const std::vector<std::byte> good = [&] {
        std::ifstream in(PageFile(L"7", 1), std::ios::binary);
        std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::byte> bytes(raw.size());
        std::memcpy(bytes.data(), raw.data(), raw.size());
        return bytes;
    }();
    // The starting bytes must be acceptable, or the refusals below would prove nothing about the
    // single change each entry makes.
    ASSERT_TRUE(isReadableDevMode(good));
    // The link's target holds valid bytes, so refusing the link cannot be put down to its
    // contents.
    const fs::path outside = m_root->tmp() / "outside_2_dm.qelkpx2";
    rootstest::WriteFile(outside, good);

    // The structure is copied out, changed and copied back with memcpy, which avoids alignment and
    // aliasing trouble; bytes beyond the structure stay as they were.
    auto withField = [&](auto change) {
        std::vector<std::byte> bytes = good;
        PlotDevMode dm;
        std::memcpy(&dm, bytes.data(), sizeof dm);
        change(dm);
        std::memcpy(bytes.data(), &dm, sizeof dm);
        return bytes;
    };
    std::vector<std::byte> huge = good;
    // The result is 307200 bytes: a valid DEVMODE followed by zeros, so the size alone is left as
    // the reason to refuse it.
    huge.resize(300 * 1024);

    const fs::path page2 = PageFile(L"7", 2);
    // The closure owns its bytes and writes them only when called, since all entries share one
    // path. It refers to page2, which therefore has to outlive the table.
    auto write = [&page2](std::vector<std::byte> bytes) {
        return [&page2, bytes = std::move(bytes)] { rootstest::WriteFile(page2, bytes); };
    };
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Each entry spoils one thing. The pipe matters because a plain open for reading on a pipe
    // without a writer blocks, so a reader that does not rule it out would hang the test.
    const std::vector<Case> cases {
        { "empty", write({}) },
        { "short", write(std::vector<std::byte>(good.begin(), good.begin() + 600)) },
        { "private part cut", write(std::vector<std::byte>(good.begin(), good.begin() + 2000)) },
        { "foreign signature", write(withField([](PlotDevMode& dm) { dm.signature = 0x41424344; })) },
        { "announced beyond the file", write(withField([](PlotDevMode& dm) { dm.dmPublic.dmDriverExtra = 30000; })) },
        { "public size wrong", write(withField([](PlotDevMode& dm) { dm.dmPublic.dmSize = 156; })) },
        { "larger than any DEVMODE", write(huge) },
        { "link to a file outside", [&] { fs::create_symlink(outside, page2); } },
        { "folder", [&] { fs::create_directory(page2); } },
        { "pipe", [&] { ASSERT_EQ(::mkfifo(page2.c_str(), 0600), 0); } },
    };
    const std::wstring folder = plat::FromUtf8(DataFolder().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous entry may have left a file, link, folder or pipe, and remove_all clears
        // each of them. It removes a link itself and not its target, so the outside file survives.
        fs::remove_all(page2);
        c.make();
        DocumentSettings document(config, L"7", folder.c_str(), L"");
        EXPECT_THROW(document.GetPageSettings(2), PageSettingsConstructionFailure);
        EXPECT_THROW(document.FindPageSettings(2), ObjectNotFoundInCollection);
    }
    // As a counter-check, the valid bytes at the same path are accepted, so the refusals came from
    // what was there and not from the page number or name.
    fs::remove_all(page2);
    rootstest::WriteFile(page2, good);
    EXPECT_NE(DocumentSettings(config, L"7", folder.c_str(), L"").GetPageSettings(2), nullptr);

    // Page numbers beyond an int name no page of the job, not even page 0's file; 0 names its own.
    DocumentSettings document(config, L"7", folder.c_str(), L"");
    // With a valid file for page 0 in place, an oversized number that was turned into 0 would be
    // accepted and so be noticed.
    rootstest::WriteFile(PageFile(L"7", 0), good);
    // 2147483648 and 4294967295 are the first number past INT_MAX and the largest unsigned one;
    // converted to a 32-bit int they would become -2147483648 and -1.
    for (const unsigned page : { unsigned(INT_MAX) + 1u, UINT_MAX }) {
        SCOPED_TRACE(page);
        EXPECT_THROW(document.GetPageSettings(page), PageSettingsConstructionFailure);
    }
    EXPECT_NE(document.GetPageSettings(0), nullptr);

    // Prefixes that would leave the data folder, even to a file that is there.
    const fs::path sub = DataFolder() / "sub";
    fs::create_directories(sub);
    // Valid files are placed exactly where "sub/x" and "../x" would lead for page 1, so these
    // prefixes are refused for their form and not because a file is missing.
    rootstest::WriteFile(sub / "x_1_dm.qelkpx2", good);
    rootstest::WriteFile(DataFolder().parent_path() / "x_1_dm.qelkpx2", good);
    for (const wchar_t* prefix : { L"../x", L"sub/x", L"sub\\x", L"", L"x\n" }) {
        SCOPED_TRACE(plat::ToUtf8(prefix));
        EXPECT_THROW(DocumentSettings(config, prefix, folder.c_str(), L""), ConversionFileToDevModeFailure);
    }
    EXPECT_THROW(DocumentSettings(config, nullptr, folder.c_str(), L""), ConversionFileToDevModeFailure);
    EXPECT_THROW(DocumentSettings(config, L"7", nullptr, L""), ConversionFileToDevModeFailure);
    // The same checks apply to page 1, which the document reads itself.
    fs::remove(PageFile(L"7", 1));
    fs::create_symlink(outside, PageFile(L"7", 1));
    EXPECT_THROW(DocumentSettings(config, L"7", folder.c_str(), L""), ConversionFileToDevModeFailure);
}

TEST_F(RootsDocumentTest, RefreshPivtrayNameMovesAKnownNameToTheNewestPlace)
{
    // The first open only sets up the printer, so that the history can be filled before the
    // configuration under test is created.
    OpenModel(L"QW7000");
    {
        RegistryTimestampedList history(m_printerName.c_str(), nullptr, L"Pivtray");
        for (const wchar_t* name : { L"Alpha", L"Beta", L"Gamma" }) {
            ASSERT_TRUE(history.Add(name));
            // The list is ordered by time stamp, so the pause gives each name a stamp of its own
            // and makes the order certain.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }
    PrinterConfig& config = ReopenModel();
    WriteJobPage(config, L"7", 1, 1);
    const std::wstring folder = plat::FromUtf8(DataFolder().string());
    DocumentSettings document(config, L"7", folder.c_str(), L"");
    auto* pivtray = document.GetJobSettings()->getPivtraySetting();
    RegistryTimestampedList history(m_printerName.c_str(), nullptr, L"Pivtray");

    pivtray->setValue(L"Alpha");
    // Without this pause Alpha's new stamp could equal Gamma's, and the order checked next would
    // be left to chance.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    document.RefreshPivtrayName();
    // Alpha moves from the oldest place to the newest and appears once: the entry is stamped
    // again, not added a second time.
    EXPECT_EQ(history.ReadAll(), (std::vector<std::wstring> { L"Beta", L"Gamma", L"Alpha" }));

    // A name the history does not hold changes nothing.
    const std::wstring user = pivtray->getAllowedValues().front();
    // The rest of the test needs an allowed name that is not in the history, so it stops here if
    // the first one happens to be.
    ASSERT_TRUE(user != L"Alpha" && user != L"Beta" && user != L"Gamma");
    pivtray->setValue(user);
    document.RefreshPivtrayName();
    EXPECT_EQ(history.ReadAll(), (std::vector<std::wstring> { L"Beta", L"Gamma", L"Alpha" }));
}
