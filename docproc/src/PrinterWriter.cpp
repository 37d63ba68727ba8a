#include "docproc/PrinterWriter.h"

#include <filesystem>
#include <system_error>

#include "docproc/JobOutcome.h"
#include "docproc/Logger.h"
#include "plat/Errors.h"
#include "plat/Root.h"
#include "plat/Spooler.h"
#include "plat/Text.h"

namespace {

void LogError(const wchar_t* message)
{
    docproc::GetLogger().LogNumber(docproc::SourceDocProcSpaced, message, plat::GetLastError(), 1);
}

// What failed and why, for the job's outcome; the spooler's error is read before anything else
// can change it.
// A full disk on a step of the spool file (under the platform root) names the root when it is
// the root that is full: the job's data did not fit there.
void NoteSpoolerFailure(const std::string& what, const std::string& after = {}, bool spoolFile = true)
{
    const plat::DWORD error = plat::GetLastError();
    if (error == static_cast<plat::DWORD>(plat::ERROR_PRINT_CANCELLED)) {
        docproc::NoteAborted("the spool job was deleted while it was written");
        return;
    }
    std::string words = docproc::SpoolerErrorWords(error);
    if (spoolFile && error == static_cast<plat::DWORD>(plat::ERROR_DISK_FULL))
        if (const std::string full = plat::FullRootMessage(plat::kJobRoomBytes); !full.empty())
            words = full + ": the job's data did not fit";
    docproc::NoteFailure(what + ": " + words + after);
}

// What an output file that is there but no regular file is, in words ("a pipe"); empty for a
// regular file or none. The spooler delivers only into regular files.
std::string NotAFile(const std::wstring& outputFile)
{
    if (outputFile.empty())
        return {};
    std::error_code error;
    switch (std::filesystem::status(plat::ToUtf8(outputFile), error).type()) {
    case std::filesystem::file_type::none:
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
        return {};
    case std::filesystem::file_type::fifo:
        return "a pipe";
    case std::filesystem::file_type::directory:
        return "a folder";
    case std::filesystem::file_type::socket:
        return "a socket";
    default:
        return "a device";
    }
}

} // namespace

bool PrinterWriter::Initialize(const wchar_t* printerName)
{
    if (plat::OpenPrinterW(printerName, &m_printerHandle, nullptr) == 1)
        return true;
    NoteSpoolerFailure("the printer could not be opened");
    LogError(L"PrinterWriter::Initialize -> Cannot open the specified printer: ");
    return false;
}

bool PrinterWriter::StartDocument(const wchar_t* documentName, const wchar_t* outputFile)
{
    plat::DOC_INFO_1W info {};
    info.pDocName = const_cast<wchar_t*>(documentName);
    info.pOutputFile = (outputFile && *outputFile) ? const_cast<wchar_t*>(outputFile) : nullptr;
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    m_outputFile = info.pOutputFile ? std::wstring(info.pOutputFile) : std::wstring();
    if (plat::StartDocPrinterW(m_printerHandle, 1, reinterpret_cast<plat::BYTE*>(&info)) == 0) {
        NoteSpoolerFailure("the spool job could not be started");
        LogError(L"PrinterWriter::StartDocument -> Cannot start the document on the printer: ");
        return false;
    }
    m_documentOpen = true;
    if (plat::StartPagePrinter(m_printerHandle) != 1) {
        NoteSpoolerFailure("the spool job could not be started");
        LogError(L"PrinterWriter::StartDocument -> Cannot start the page of the document: ");
        return false;
    }
    return true;
}

plat::BOOL PrinterWriter::SpoolerWrite(const void* data, std::uint32_t size, plat::DWORD* written)
{
    return plat::WritePrinter(m_printerHandle, data, size, written);
}

bool PrinterWriter::Write(const void* data, std::uint32_t size)
{
    plat::DWORD written = 0;
    const plat::BOOL result = SpoolerWrite(data, size, &written);
    if (result && written == size)
        return true;
    if (result) {
        docproc::NoteFailure("the spool file could not be written: the spooler took fewer bytes than written");
        docproc::GetLogger().LogTwoNumbers(docproc::SourceDocProcSpaced,
            L"PrinterWriter::Write -> The print spooler took fewer bytes than written: ", written, size, 1);
        return false;
    }
    NoteSpoolerFailure("the spool file could not be written");
    LogError(L"PrinterWriter::Write -> Cannot notify the print spooler that data should be written to the specified "
             L"printer: ");
    return false;
}

bool PrinterWriter::EndDocument()
{
    bool ended = true;
    if (!plat::EndPagePrinter(m_printerHandle)) {
        NoteSpoolerFailure("the spool job's page could not be ended");
        LogError(L"PrinterWriter::EndDocument -> Cannot end the page of the document: ");
        ended = false;
    }
    m_documentOpen = false;
    if (!plat::EndDocPrinter(m_printerHandle)) {
        // The spooler keeps a job whose delivery failed in the queue, in error.
        const plat::DWORD error = plat::GetLastError();
        const std::string kind = NotAFile(m_outputFile);
        if (!kind.empty() && error != static_cast<plat::DWORD>(plat::ERROR_PRINT_CANCELLED))
            docproc::NoteFailure("the output could not be written: " + plat::ToUtf8(m_outputFile) + " is " + kind
                + ", not a file; the job stays in the queue in error");
        plat::SetLastError(error);
        NoteSpoolerFailure("the output could not be written", "; the job stays in the queue in error", false);
        LogError(L"PrinterWriter::EndDocument -> Cannot end the document: ");
        ended = false;
    }
    return ended;
}

void PrinterWriter::AbortDocument()
{
    if (!m_documentOpen)
        return;
    m_documentOpen = false;
    if (!plat::AbortPrinter(m_printerHandle))
        LogError(L"PrinterWriter::AbortDocument -> Cannot abort the document: ");
    else
        docproc::GetLogger().Log(docproc::SourceDocProcSpaced,
            L"PrinterWriter::AbortDocument -> The incomplete document was deleted.", 1);
}

void PrinterWriter::Close()
{
    AbortDocument();
    if (!plat::ClosePrinter(m_printerHandle))
        LogError(L"PrinterWriter::Close -> Cannot close the printer: ");
}

void PrinterWriter::Cancel(const wchar_t* printerName, std::uint32_t jobId)
{
    plat::HANDLE printer = nullptr;
    if (plat::OpenPrinterW(printerName, &printer, nullptr) != 1) {
        LogError(L"PrinterWriter::Cancel -> Cannot open the specified printer: ");
        return;
    }
    if (!plat::SetJobW(printer, jobId, 0, nullptr, plat::JOB_CONTROL_DELETE))
        LogError(L"PrinterWriter::Cancel -> Cannot delete the job: ");
    if (!plat::ClosePrinter(printer))
        LogError(L"PrinterWriter::Cancel -> Cannot close the specified printer: ");
}
