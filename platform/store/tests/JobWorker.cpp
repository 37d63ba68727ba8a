// A printing process for the spool job tests. It spools one file as a RAW document:
//
//   qelplat_job_worker MODE PRINTER DOCUMENT PARAMETERS OUTPUT SOURCE CHUNK SYNCDIR
//
// It starts the document (OUTPUT "-": none), sets the job's parameters the way the document
// events do (GetJobW level 2, then SetJobW level 2), writes the first half of SOURCE in writes of
// CHUNK bytes, writes the job id to SYNCDIR/ready-DOCUMENT, waits for SYNCDIR/go and writes the
// rest, then ends the document and closes the printer.
//
// MODE "print": everything must succeed. MODE "die": ends the process after the first half,
// without ending the document. MODE "cancelled": the job is expected to be deleted while the
// process waits, so a later write and the end must fail with ERROR_PRINT_CANCELLED.
//
// Exit codes: 0 as expected, 1 a result other than expected, 2 bad arguments or set-up.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "plat/Spooler.h"
#include "plat/Text.h"

using namespace plat;

namespace {

int Fail(const char* what)
{
    std::fprintf(stderr, "job worker: %s: error %u\n", what, GetLastError());
    return 1;
}

bool SetParameters(HANDLE printer, DWORD jobId, const std::wstring& parameters)
{
    DWORD needed = 0;
    if (GetJobW(printer, jobId, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    std::vector<BYTE> block(needed);
    if (!GetJobW(printer, jobId, 2, block.data(), needed, &needed))
        return false;
    auto* info = reinterpret_cast<JOB_INFO_2W*>(block.data());
    std::wstring text = parameters;
    info->Position = JOB_POSITION_UNSPECIFIED;
    info->pParameters = text.data();
    return SetJobW(printer, jobId, 2, block.data(), 0);
}

bool WaitFor(const std::filesystem::path& file)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 9)
        return 2;
    std::string mode = argv[1];
    std::wstring printerName = FromUtf8(argv[2]), document = FromUtf8(argv[3]), parameters = FromUtf8(argv[4]);
    std::wstring output = std::string(argv[5]) == "-" ? std::wstring() : FromUtf8(argv[5]);
    std::ifstream in(argv[6], std::ios::binary);
    std::vector<char> source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t chunk = std::strtoul(argv[7], nullptr, 10);
    std::filesystem::path sync = argv[8];
    if (!in || chunk == 0 || (mode != "print" && mode != "die" && mode != "cancelled"))
        return 2;

    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.c_str(), &printer, nullptr))
        return Fail("OpenPrinterW");
    std::wstring datatype = L"RAW";
    DOC_INFO_1W doc { document.data(), output.empty() ? nullptr : output.data(), datatype.data() };
    DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc));
    if (jobId == 0)
        return Fail("StartDocPrinterW");
    if (!SetParameters(printer, jobId, parameters))
        return Fail("SetJobW");
    if (!StartPagePrinter(printer))
        return Fail("StartPagePrinter");

    std::size_t half = source.size() / 2, done = 0;
    auto write = [&](std::size_t end) -> bool {
        while (done < end) {
            DWORD size = static_cast<DWORD>(std::min(chunk, end - done)), written = 0;
            if (!WritePrinter(printer, source.data() + done, size, &written) || written != size)
                return false;
            done += size;
        }
        return true;
    };
    if (!write(half))
        return Fail("WritePrinter");
    {
        std::ofstream ready(sync / ("ready-" + std::string(argv[3])));
        ready << jobId << "\n";
    }
    if (mode == "die")
        ::_exit(3);
    if (!WaitFor(sync / "go"))
        return Fail("waiting for go");

    if (mode == "cancelled") {
        bool failed = !write(source.size()) && GetLastError() == static_cast<DWORD>(ERROR_PRINT_CANCELLED);
        if (!failed)
            return Fail("a write after the deletion");
        if (EndDocPrinter(printer) || GetLastError() != static_cast<DWORD>(ERROR_PRINT_CANCELLED))
            return Fail("EndDocPrinter after the deletion");
        DWORD written = 0;
        if (WritePrinter(printer, source.data(), 1, &written)
            || GetLastError() != static_cast<DWORD>(ERROR_SPL_NO_STARTDOC))
            return Fail("a write after the end");
        return ClosePrinter(printer) ? 0 : Fail("ClosePrinter");
    }
    if (!write(source.size()))
        return Fail("WritePrinter");
    if (!EndPagePrinter(printer))
        return Fail("EndPagePrinter");
    if (!EndDocPrinter(printer))
        return Fail("EndDocPrinter");
    if (!ClosePrinter(printer))
        return Fail("ClosePrinter");
    std::printf("%u\n", jobId);
    return 0;
}
