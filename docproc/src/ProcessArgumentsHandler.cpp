#include "docproc/ProcessArgumentsHandler.h"

#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "docproc/Exceptions.h"
#include "docproc/JobOutcome.h"
#include "docproc/Logger.h"
#include "docproc/MessagesHandler.h"
#include "plat/Handle.h"
#include "plat/Root.h"
#include "plat/Spooler.h"
#include "plat/Sync.h"
#include "plat/Text.h"

namespace {

// The run-time library's _wtoi: leading blanks, an optional sign, digits; 0 without digits.
std::int32_t WideToInt(const wchar_t* text)
{
    return static_cast<std::int32_t>(std::wcstol(text, nullptr, 10));
}

bool EntryExists(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(plat::ToUtf8(path)), error) && !error;
}

} // namespace

std::wstring ProcessArgumentsHandler::UnescapeJobName(const std::wstring& text)
{
    static const std::wstring token = L"8c695c5f";
    std::wstring result = text;
    for (std::size_t at = result.find(token); at != std::wstring::npos; at = result.find(token))
        result.replace(at, token.size(), L"\"");
    return result;
}

bool ProcessArgumentsHandler::IsPlainUniqueId(const std::wstring& uniqueId)
{
    if (uniqueId.empty() || uniqueId == L"." || uniqueId == L"..")
        return false;
    for (const wchar_t c : uniqueId) {
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

ProcessArgumentsHandler::ProcessArgumentsHandler(int argumentCount, const wchar_t* const* arguments)
{
    if (argumentCount != 8 || !arguments)
        return;
    for (int i = 0; i < 7; ++i) {
        if (!arguments[i])
            return;
    }
    printerName = arguments[0];
    accountingBeforeProcessing = WideToInt(arguments[1]) != 0;
    jobName = UnescapeJobName(arguments[2]);
    jobId = static_cast<std::uint32_t>(WideToInt(arguments[3]));
    uniqueId = arguments[4];
    outputFile = arguments[5];
    dataPath = arguments[6];
    isSheetSet = arguments[7] && std::wcscmp(arguments[7], L"isSheetSet") == 0;
}

bool ProcessArgumentsHandler::IsValid() const
{
    plat::HANDLE printer = nullptr;
    if (plat::OpenPrinterW(printerName.c_str(), &printer, nullptr) != 1)
        return false;
    if (plat::ClosePrinter(printer) != 1)
        return false;
    if (jobId == 0)
        return false;
    if (!IsPlainUniqueId(uniqueId))
        return false;
    if (!outputFile.empty()) {
        const std::size_t slash = outputFile.find_last_of(L'/');
        if (!EntryExists(slash == std::wstring::npos ? outputFile : outputFile.substr(0, slash)))
            return false;
    }
    return EntryExists(dataPath);
}

namespace {

// How long a processor waits for the one before it on the printer: that one ends within seconds
// once its rendering side is gone.
constexpr plat::DWORD PredecessorWaitMilliseconds = 120000;

// The job's end on standard error when it was not delivered, and the exit code.
int EndOfRun(std::uint32_t jobId)
{
    const docproc::JobOutcome outcome = docproc::CurrentJobOutcome();
    const int code = docproc::ExitCodeOf(outcome);
    if (code == 0)
        return code;
    std::string reason = outcome.reason.empty() ? std::string("the job was not submitted") : outcome.reason;
    // On a root without room for a job every step may fail its own way: the full root is named.
    if (const std::string full = plat::FullRootMessage(plat::kJobRoomBytes);
        !full.empty() && reason.find("platform root") == std::string::npos)
        reason += " (" + full + ")";
    // The id is the rendering side's spool job's, the one on this process's command line; the print job
    // this process makes has its own.
    std::cerr << "qelkpx2dp: job of rendering job " << jobId << " was not printed: " << reason << "\n";
    return code;
}

} // namespace

int DocumentProcessorMain(int argumentCount, const wchar_t* const* arguments)
{
    docproc::ResetJobOutcome();
    const ProcessArgumentsHandler args(argumentCount, arguments);
    const docproc::Logger& log = docproc::GetLogger();
    if (!args.IsValid()) {
        docproc::NoteFailure("the processor's arguments are not valid");
        try {
            const std::wstring line = L"Main -> At least one of the process arguments is not valid. Printer name="
                + args.printerName + L" Job name=" + args.jobName + L" Job identifier=" + std::to_wstring(args.jobId)
                + L" Unique identifier=" + args.uniqueId.substr(0, args.uniqueId.find(L' ')) + L" Output file="
                + args.outputFile + L" Data path=" + args.dataPath;
            log.Log(docproc::SourceDocProcSpaced, line.c_str(), 1);
        } catch (...) {
        }
        return EndOfRun(args.jobId);
    }
    // The window, the semaphore and the page files of a job carry only the printer's unique id:
    // a processor whose rendering side died may still be ending its job (deleting its pages), so
    // the next one starts only after it. The mutex is held until the process ends.
    plat::UniqueHandle running(plat::CreateMutexW(0, (L"Global\\QelDocProcessorRun" + args.uniqueId).c_str()));
    if (!running.get()
        || (plat::WaitForSingleObject(running.get(), PredecessorWaitMilliseconds) & ~plat::WAIT_ABANDONED)
            != plat::WAIT_OBJECT_0) {
        docproc::NoteFailure("the processor of the printer's previous job did not end");
        log.Log(docproc::SourceDocProcSpaced, L"Main -> The processor of the printer's previous job did not end.", 1);
        return EndOfRun(args.jobId);
    }
    struct Release {
        plat::HANDLE mutex;
        ~Release() { plat::ReleaseMutex(mutex); }
    } release { running.get() };
    try {
        MessagesHandler handler(args.printerName, args.jobName, args.jobId, args.uniqueId, args.outputFile,
            args.dataPath, args.isSheetSet, args.accountingBeforeProcessing);
        handler.HandleMessages();
    } catch (const docproc::ConstructionFailure&) {
        docproc::NoteFailure("the data model could not be created");
        log.Log(docproc::SourceDocProcSpaced, L"Main -> Ticket Generator  or Data Model creation failed.", 1);
    } catch (const std::exception&) {
        docproc::NoteFailure("the job ended on an unexpected failure");
        log.Log(docproc::SourceDocProcSpaced, L"Main -> The job ended on an unexpected failure.", 1);
    }
    return EndOfRun(args.jobId);
}
