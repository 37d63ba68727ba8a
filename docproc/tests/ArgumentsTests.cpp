// The command line, the logger's message shapes and the exceptions.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocprocTestSupport.h"
#include "docproc/Exceptions.h"
#include "docproc/Logger.h"
#include "docproc/MessagesQueue.h"
#include "docproc/ProcessArgumentsHandler.h"
#include "docproc/Ticket.h"
#include "plat/Text.h"

namespace fs = std::filesystem;

namespace doctest {
namespace {

struct ArgumentRow {
    const char* name;
    std::vector<const wchar_t*> arguments;
    bool accountingBeforeProcessing;
    std::uint32_t jobId;
    bool isSheetSet;
    std::wstring jobName;
};

TEST(DocprocArguments, ParsesEachFieldAsTheCommandLineGivesIt)
{
    const ArgumentRow rows[] = {
        { "plain", { L"P", L"0", L"Job", L"12", L"u", L"", L"/d", L"isSheetSet" }, false, 12, true, L"Job" },
        { "flag 1", { L"P", L"1", L"Job", L"12", L"u", L"", L"/d", L"" }, true, 12, false, L"Job" },
        { "flag 7", { L"P", L"7", L"Job", L"12", L"u", L"", L"/d", L"" }, true, 12, false, L"Job" },
        { "flag word", { L"P", L"yes", L"Job", L"12", L"u", L"", L"/d", L"" }, false, 12, false, L"Job" },
        { "job id -1", { L"P", L"0", L"Job", L"-1", L"u", L"", L"/d", L"" }, false, 4294967295u, false, L"Job" },
        { "job id word", { L"P", L"0", L"Job", L"abc", L"u", L"", L"/d", L"" }, false, 0, false, L"Job" },
        { "capital I", { L"P", L"0", L"Job", L"3", L"u", L"", L"/d", L"IsSheetSet" }, false, 3, false, L"Job" },
        { "trailing blank", { L"P", L"0", L"Job", L"3", L"u", L"", L"/d", L"isSheetSet " }, false, 3, false, L"Job" },
        { "quotes", { L"P", L"0", L"A8c695c5fB8c695c5f", L"3", L"u", L"", L"/d", L"" }, false, 3, false,
            L"A\"B\"" },
        { "seven", { L"P", L"0", L"Job", L"3", L"u", L"", L"/d" }, false, 0, false, L"" },
        { "nine", { L"P", L"0", L"Job", L"3", L"u", L"", L"/d", L"", L"x" }, false, 0, false, L"" },
    };
    for (const ArgumentRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ProcessArgumentsHandler args(static_cast<int>(row.arguments.size()), row.arguments.data());
        EXPECT_EQ(args.accountingBeforeProcessing, row.accountingBeforeProcessing);
        EXPECT_EQ(args.jobId, row.jobId);
        EXPECT_EQ(args.isSheetSet, row.isSheetSet);
        EXPECT_EQ(args.jobName, row.jobName);
    }
}

TEST(DocprocArguments, RefusesAUniqueIdThatCouldNameAnythingButAFileOfTheDataPath)
{
    for (const wchar_t* id : { L"", L".", L"..", L"a/b", L"../x", L"a\\b", L"a\nb", L"a\x7f" })
        EXPECT_FALSE(ProcessArgumentsHandler::IsPlainUniqueId(id)) << plat::ToUtf8(id);
    for (const wchar_t* id : { L"{5A1B}", L"a b", L"...", L"a.b-c" })
        EXPECT_TRUE(ProcessArgumentsHandler::IsPlainUniqueId(id)) << plat::ToUtf8(id);
}

class DocprocValidation : public JobTest {
};

TEST_F(DocprocValidation, ChecksPrinterJobIdUniqueIdOutputFolderAndDataPath)
{
    InstallPrinter();
    const std::wstring data = plat::FromUtf8(DataFolder().string());
    const std::wstring outFile = data + L"/out.prn";
    const std::wstring missingFolder = data + L"/missing/out.prn";
    struct Row {
        const char* name;
        std::wstring printer, jobId, uniqueId, output, dataPath;
        bool valid;
    } rows[] = {
        { "valid", m_printer, L"5", L"u", outFile, data, true },
        { "no output file", m_printer, L"5", L"u", L"", data, true },
        { "job id -1", m_printer, L"-1", L"u", L"", data, true },
        { "unknown printer", L"No such printer", L"5", L"u", L"", data, false },
        { "job id 0", m_printer, L"0", L"u", L"", data, false },
        { "empty unique id", m_printer, L"5", L"", L"", data, false },
        { "unique id with separator", m_printer, L"5", L"../u", L"", data, false },
        { "output folder missing", m_printer, L"5", L"u", missingFolder, data, false },
        { "data path missing", m_printer, L"5", L"u", L"", data + L"/missing", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const wchar_t* argv[] = { row.printer.c_str(), L"0", L"Job", row.jobId.c_str(), row.uniqueId.c_str(),
            row.output.c_str(), row.dataPath.c_str(), L"" };
        EXPECT_EQ(ProcessArgumentsHandler(8, argv).IsValid(), row.valid);
    }
}

TEST_F(DocprocValidation, InvalidArgumentsAreLoggedWithTheFieldsAndTheRunFails)
{
    const wchar_t* argv[] = { L"P", L"0", L"A8c695c5f", L"0", L"uid rest", L"", L"/d", L"" };
    EXPECT_EQ(DocumentProcessorMain(8, argv), 1);
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|Main -> At least one of the process arguments is not valid. "
                           L"Printer name=P Job name=A\" Job identifier=0 Unique identifier=uid Output file= Data "
                           L"path=/d"));
    const wchar_t* seven[] = { L"P", L"0", L"J", L"1", L"u", L"", L"/d" };
    EXPECT_EQ(DocumentProcessorMain(7, seven), 1);
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|Main -> At least one of the process arguments is not valid. "
                           L"Printer name= Job name= Job identifier=0 Unique identifier= Output file= Data path="));
}

TEST(DocprocLogger, WritesNumbersUnsignedAndMapsUnknownLevelsToZero)
{
    LogCapture log;
    const docproc::Logger& logger = docproc::GetLogger();
    logger.LogNumber(L"S", L"n: ", 4294967295u, 1);
    logger.LogTwoNumbers(L"S", L"two: ", 7, 3, 2);
    logger.LogText(L"S", L"t: ", L"/a/b", 3);
    logger.Log(L"S", L"five", 5);
    const std::vector<std::wstring> expected { L"S|1|n: 4294967295", L"S|2|two: 7, 3", L"S|3|t: /a/b", L"S|0|five" };
    EXPECT_EQ(log.Lines(), expected);
}

TEST(DocprocExceptions, CarryTheirTexts)
{
    EXPECT_STREQ(docproc::ConstructionFailure().what(), "Object creation failure.");
    EXPECT_STREQ(docproc::ConstructionFailure("Tessel component construction failed").what(),
        "Tessel component construction failed");
    EXPECT_STREQ(docproc::InvalidOperation().what(), "Invalid operation.");
    EXPECT_STREQ(docproc::InvalidOperation("Null pointer").what(), "Null pointer");
}

} // namespace
} // namespace doctest

namespace doctest {
namespace {

TEST(DocprocWindow, TheWindowNameFitsTwoHundredSixtyCharactersWithItsEnd)
{
    EXPECT_EQ(MessagesQueue::BuildWindowName(std::wstring(242, L'u')).size(), 259u);
    EXPECT_TRUE(MessagesQueue::BuildWindowName(std::wstring(243, L'u')).empty());
    LogCapture log;
    {
        MessagesQueue queue(1, std::wstring(243, L'u'), L"P");
        JobMessage message;
        EXPECT_FALSE(queue.GetAMessage(message));
    }
    EXPECT_TRUE(log.Has(L"Document Processor|1|MessagesQueue::MessagesQueue -> Cannot create the window name."));
    EXPECT_TRUE(log.Has(L"Document Processor|1|MessagesQueue::GetAMessage -> The pointer to the window is null."));
}

class DocprocDocument : public DocumentTest {
};

TEST_F(DocprocDocument, APageOutOfOrderIsRefusedAndItsFilesDeleted)
{
    OpenDocument({}, L"", false);
    WritePage(2, "<2>");
    try {
        m_document->AddPage(2);
        FAIL() << "accepted";
    } catch (const docproc::InvalidOperation& failure) {
        EXPECT_STREQ(failure.what(), "Invalid page number.");
    }
    EXPECT_FALSE(fs::exists(PagePath(2, page_file::Data)));
    EXPECT_FALSE(fs::exists(PagePath(2, page_file::Settings)));
    EXPECT_EQ(m_document->GetPageCount(), 0u);
    EXPECT_THROW(m_document->GetDocumentSettings(), docproc::InvalidOperation);
    EXPECT_THROW(m_document->GetPage(1), docproc::InvalidOperation);
}

TEST_F(DocprocDocument, PagesDeleteTheirFilesAndLogTheMissingOnes)
{
    OpenDocument({ "<1>", "<2>" }, L"", false);
    EXPECT_STREQ(m_document->GetPage(2)->GetPageFile(), plat::FromUtf8(PagePath(2, page_file::Data).string()).c_str());
    EXPECT_THROW(m_document->GetPage(3), docproc::InvalidOperation);
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|Document::GetPage -> Invalid number of page: 3"));
    m_document->Dump();
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|Document::Dump -> The number of copies is: 1"));
    m_document.reset();
    EXPECT_TRUE(LeftoverFiles().empty());
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|Page::~Page -> File does not exist: "
        + plat::FromUtf8(PagePath(1, page_file::ThumbnailBw).string())));
}

} // namespace
} // namespace doctest

namespace doctest {
namespace {

TEST(DocprocTickets, TheModelChoosesTheLanguageAndTheEmptyBufferHasNoData)
{
    for (const int model : { 47, 51, 52, 53, 70, 0, -1 })
        EXPECT_EQ(TicketGeneratorCode(model), 0) << model;
    for (const int model : { 48, 50, 54, 69 })
        EXPECT_EQ(TicketGeneratorCode(model), 1) << model;
    for (const int code : { 2, -1 })
        EXPECT_EQ(CreateTicketGenerator(code), nullptr) << code;
    ReleaseTicketGenerator(nullptr);
    LogCapture log;
    EXPECT_EQ(EmptyBuffer().GetSize(), 0u);
    try {
        EmptyBuffer().GetData();
        FAIL() << "data from the empty buffer";
    } catch (const std::exception& failure) {
        EXPECT_STREQ(failure.what(), "Invalid Data Buffer");
    }
    EXPECT_TRUE(log.Has(L"Ticket generator|1|Invalid Data Buffer"));
}

} // namespace
} // namespace doctest
