// qelrenderside: plays the driver's rendering side for one print job. It holds a spool job of its
// own on the printer, starts the document processor with the job's eight arguments, waits until
// the processor says it is ready, finds its window and posts the job's messages, writing each
// page file and its DEVMODE file into the user's temporary folder before announcing the page.
// Faults of a misbehaving rendering side can be asked for on the command line.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devmode/DevMode.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "model/DataModel.h"
#include "plat/Handle.h"
#include "plat/Loader.h"
#include "plat/Process.h"
#include "plat/Spooler.h"
#include "plat/Sync.h"
#include "plat/TempFolder.h"
#include "plat/UiDriver.h"
#include "plat/Text.h"
#include "plat/Window.h"
#include "roots/IPrintSettings.h"
#include "plat/Root.h"
#include "standin/JobFiles.h"
#include "standin/PageKind.h"
#include "plat/CommandLine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFailure = plat::ExitFailed;
constexpr int kLeftovers = 3;

constexpr plat::UINT kOpenMessage = 0x0400 + 1;
constexpr plat::UINT kPageMessage = 0x0400 + 2;
constexpr plat::UINT kCloseMessage = 0x0400 + 3;
constexpr plat::DWORD kComplete = 16;

// A DEVMODE file is at most this long; the driver's own is 4000 bytes.
constexpr std::uintmax_t kMaximumDevModeFile = 64 * 1024;

enum class Fault { None, WrongJobId, PageOutOfOrder, Abort32, Abort64, NoClose, Crash };

struct Options {
    std::wstring printer;
    std::wstring jobName; // default: after the page files
    std::wstring outputFile;
    bool sheetSet { false };
    bool accountingFirst { false };
    std::optional<fs::path> devMode;
    std::optional<int> copies;
    std::optional<bool> collate;
    std::optional<bool> backToFront;
    std::optional<int> softProof; // 0 always, 1 on warning, 2 off
    std::optional<bool> ticketGeneration;
    std::optional<int> cut; // 0 standard, 1 synchro, 2 custom
    std::optional<bool> inkedArea;
    std::optional<int> rotation; // the rotation setting's value, 0 to 8
    std::optional<int> scale; // 0 custom, 1 to the media width, 2 to the media size
    std::optional<int> mediaSource; // 0 any, 1 to 6 a roll, 7 manual feed, 8 to 10 a tray
    std::optional<int> mediaSize; // a format id
    Fault fault { Fault::None };
    std::uint32_t crashAfterPage { 0 };
    int timeoutSeconds { 60 };
    int pageDelayMs { 0 };
    fs::path processor;
    fs::path library;
    std::vector<fs::path> pages;
};

const char* const kUsage
    = "qelrenderside --printer NAME [options] PAGEFILE...\n"
      "  --job-name TEXT          the job's name (default: the first page file's name)\n"
      "  --output FILE            the job's output file (default: none, the printer's port)\n"
      "  --sheet-set              the job is a sheet set\n"
      "  --accounting-first       ask for the accounting window before processing\n"
      "  --devmode FILE           the job's DEVMODE (default: the driver's)\n"
      "  --copies N  --collate yes|no  --page-order front|back\n"
      "  --soft-proof always|onwarning|off  --ticket-generation yes|no\n"
      "  --cut standard|synchro|custom  --print-area full|inked\n"
      "  --rotation 0|90|180|270|auto|short-edge|long-edge|media-saving|productive\n"
      "  --scale custom|media-width|media-size  --media-source any|roll1..roll6|manual|tray1..tray3\n"
      "  --media-size FORMAT-ID\n"
      "                           settings written into the job's DEVMODE; a format by its number\n"
      "                           (3 A0, 4 A1, 5 A2, 6 A3, 7 A4, 8 B0 ...)\n"
      "  --timeout SECONDS        longest wait for the processor (default 60)\n"
      "  --page-delay MS          pause before each page after the first (default 0)\n"
      "  --processor PATH         default: qelkpx2dp beside this program\n"
      "  --library PATH           the data-model library (default: qelkpx2dm.so beside this program)\n"
      "Each step is one line as it ends. The document processor makes the print job from the pages\n"
      "(this program's own spool job, the \"rendering job\", carries no data and is deleted); the last\n"
      "line names the print job, its printer, where its output is and its state:\n"
      "  print job: 12 of printer \"P\", printed to /home/me/my.prn\n"
      "  print job: 12 of printer \"P\", spooled: it waits in the queue, its data in ... (a port that\n"
      "             names no file, such as FILE:; qelplat job extract 12 FILE writes them to a file)\n"
      "  print job: 12 of printer \"P\", in error: it could not be delivered to ... (the reason)\n"
      "  print job: none; nothing of this job reached the queue of printer \"P\"\n"
      "qelplat job list PRINTER lists a printer's jobs.\n"
      "Exit status: 0 the job was printed or spooled, 1 it was not (the reason on standard error), 2 the\n"
      "command line is wrong, 3 the job was printed or spooled but the processor left page files.";

// Options that make this program misbehave on purpose, for tests of the document processor.
const char* const kTestUsage = "qelrenderside --printer NAME [options] --fault FAULT PAGEFILE...\n"
                               "  --fault wrong-job-id       messages carry the job id + 1\n"
                               "  --fault page-out-of-order  page 2 is skipped\n"
                               "  --fault abort32 | abort64  the document is closed as aborted\n"
                               "  --fault no-close           no close message; the rendering job is deleted instead\n"
                               "  --fault crash-after-page=K the program kills itself after posting page K";

const char* const kOptions
    = "printer= job-name= output= sheet-set accounting-first devmode= copies= collate= "
      "page-order= soft-proof= ticket-generation= cut= print-area= rotation= scale= media-source= "
      "media-size= fault= timeout= "
      "page-delay= processor= library= help-test";

// The index of the option's value among the words it takes; UsageError naming it otherwise.
std::optional<int> Choice(const plat::Args& args, const std::string& name, std::initializer_list<const char*> words)
{
    const auto value = args.Option(name);
    if (!value)
        return std::nullopt;
    int index = 0;
    for (const char* word : words) {
        if (*value == word)
            return index;
        ++index;
    }
    throw plat::UsageError("--" + name + " " + *value + ": not one of the words it takes");
}

Fault ParseFault(const std::string& text, std::uint32_t& crashAfter)
{
    if (text == "wrong-job-id")
        return Fault::WrongJobId;
    if (text == "page-out-of-order")
        return Fault::PageOutOfOrder;
    if (text == "abort32")
        return Fault::Abort32;
    if (text == "abort64")
        return Fault::Abort64;
    if (text == "no-close")
        return Fault::NoClose;
    const std::string crash = "crash-after-page=";
    if (text.starts_with(crash)) {
        crashAfter = static_cast<std::uint32_t>(plat::ParseNumberArg("--fault crash-after-page", text.substr(crash.size()), 1, 1000000));
        return Fault::Crash;
    }
    throw plat::UsageError("--fault " + text + ": not a fault this program plays");
}

// A job is named after its page file, as an application names it after the document: "my.plt",
// or "my.plt and 2 more".
std::wstring DefaultJobName(const std::vector<fs::path>& pages)
{
    std::wstring name = plat::FromUtf8(pages.front().filename().string());
    if (pages.size() > 1)
        name += L" and " + std::to_wstring(pages.size() - 1) + L" more";
    return name;
}

Options Parse(const plat::Args& args)
{
    Options options;
    const auto self = plat::ModuleFilePath(nullptr);
    const fs::path folder = self ? self->parent_path() : fs::current_path();
    options.processor = args.Option("processor").value_or((folder / "qelkpx2dp").string());
    options.library = args.Option("library").value_or((folder / "qelkpx2dm.so").string());
    options.printer = plat::FromUtf8(args.Required("printer"));
    for (const auto& page : args.positional)
        options.pages.emplace_back(page);
    if (options.pages.empty())
        throw plat::UsageError("no page file given");
    if (auto name = args.Option("job-name"))
        options.jobName = plat::FromUtf8(*name);
    else
        options.jobName = DefaultJobName(options.pages);
    if (auto output = args.Option("output"))
        options.outputFile = plat::FromUtf8(*output);
    if (auto devMode = args.Option("devmode"))
        options.devMode = fs::path(*devMode);
    options.sheetSet = args.Flag("sheet-set");
    options.accountingFirst = args.Flag("accounting-first");
    if (auto copies = args.Option("copies"))
        options.copies = static_cast<int>(plat::ParseNumberArg("--copies", *copies, 0, 9999));
    if (auto yes = Choice(args, "collate", { "no", "yes" }))
        options.collate = *yes == 1;
    if (auto yes = Choice(args, "ticket-generation", { "no", "yes" }))
        options.ticketGeneration = *yes == 1;
    if (auto back = Choice(args, "page-order", { "front", "back" }))
        options.backToFront = *back == 1;
    options.softProof = Choice(args, "soft-proof", { "always", "onwarning", "off" });
    options.cut = Choice(args, "cut", { "standard", "synchro", "custom" });
    if (auto inked = Choice(args, "print-area", { "full", "inked" }))
        options.inkedArea = *inked == 1;
    options.rotation = Choice(
        args, "rotation", { "0", "90", "180", "270", "auto", "short-edge", "long-edge", "media-saving", "productive" });
    options.scale = Choice(args, "scale", { "custom", "media-width", "media-size" });
    options.mediaSource = Choice(args, "media-source",
        { "any", "roll1", "roll2", "roll3", "roll4", "roll5", "roll6", "manual", "tray1", "tray2", "tray3" });
    if (auto size = args.Option("media-size"))
        options.mediaSize = static_cast<int>(plat::ParseNumberArg("--media-size", *size, 0, 200));
    if (auto fault = args.Option("fault"))
        options.fault = ParseFault(*fault, options.crashAfterPage);
    if (auto delay = args.Option("page-delay"))
        options.pageDelayMs = static_cast<int>(plat::ParseNumberArg("--page-delay", *delay, 0, 60000));
    if (auto seconds = args.Option("timeout"))
        options.timeoutSeconds = static_cast<int>(plat::ParseNumberArg("--timeout", *seconds, 1, 3600));
    return options;
}

// The rendering side cannot pass a double quote inside an argument.
std::wstring EscapeJobName(std::wstring_view name)
{
    std::wstring escaped;
    for (const wchar_t c : name) {
        if (c == L'"')
            escaped += L"8c695c5f";
        else
            escaped += c;
    }
    return escaped;
}

// The unique id names files and objects: one file-name component of printable characters.
bool UsableUniqueId(std::wstring_view id)
{
    if (id.empty() || id.size() > 200 || id == L"." || id == L"..")
        return false;
    for (const wchar_t c : id)
        if (c < 0x20 || c == 0x7f || c == L'/' || c == L'\\')
            return false;
    return true;
}

using Library = plat::ScopedLibrary;

struct DataModelReleaser {
    void operator()(vexa::IDataModel* object) const { object->Release(); }
};

// The job's DEVMODE: the given file or the driver's default, with the asked settings written in
// through the data-model library.
std::optional<std::vector<std::uint8_t>> JobDevMode(const Options& options)
{
    using GetClassFn = vexa::IDataModel* (*)(const wchar_t*);
    using ConvertFn = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);
    Library library(options.library);
    const auto getClass = library.Export<GetClassFn>("GetClass");
    const auto convert = library.Export<ConvertFn>("XWBConvertDevMode");
    if (!getClass || !convert) {
        std::cerr << "qelrenderside: cannot use the data-model library " << options.library.string() << "\n";
        return std::nullopt;
    }
    std::vector<std::uint8_t> devMode;
    if (options.devMode) {
        auto read = standin::ReadWholeFile(*options.devMode, kMaximumDevModeFile);
        if (!read || read->size() < devmode::kHeaderSize) {
            std::cerr << "qelrenderside: " << options.devMode->string() << " is no readable DEVMODE\n";
            return std::nullopt;
        }
        devMode = std::move(*read);
    } else {
        devMode.assign(devmode::kTotalSize, 0);
        plat::LONG size = static_cast<plat::LONG>(devMode.size());
        if (!convert(options.printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4)) {
            std::cerr << "qelrenderside: no default DEVMODE for the printer\n";
            return std::nullopt;
        }
    }
    if (!options.copies && !options.collate && !options.backToFront && !options.softProof && !options.ticketGeneration
        && !options.cut && !options.inkedArea && !options.rotation && !options.scale && !options.mediaSource
        && !options.mediaSize)
        return devMode;
    std::unique_ptr<vexa::IDataModel, DataModelReleaser> object(getClass(options.printer.c_str()));
    if (!object) {
        std::cerr << "qelrenderside: no data-model object for the printer\n";
        return std::nullopt;
    }
    object->SetUserData(library.get());
    try {
        using E = vexa::IJobSettings::E;
        // Nothing of the printer is asked: the settings are only written into the DEVMODE.
        object->CreatePrinterConfig(false, false, false, false);
        vexa::IPrintSettings* settings
            = object->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
        vexa::IJobSettings* job = settings->GetJobSettings();
        if (options.copies)
            job->getCopies()->setValue(*options.copies);
        if (options.collate)
            job->getCollate()->setValue(*options.collate);
        if (options.backToFront)
            job->getPageOrder()->setValue(*options.backToFront ? E::PAGEORDER_ENUM_BACK_TO_FRONT : E::PAGEORDER_ENUM_FRONT_TO_BACK);
        if (options.softProof) {
            const E::SOFT_PROOF_MODE_ENUM modes[] = { E::SOFT_PROOF_MODE_ENUM_ALWAYS, E::SOFT_PROOF_MODE_ENUM_ON_WARNING,
                E::SOFT_PROOF_MODE_ENUM_OFF };
            job->getSoftProofMode()->setValue(modes[*options.softProof]);
        }
        if (options.ticketGeneration)
            job->getTicketGeneration()->setValue(*options.ticketGeneration);
        if (options.cut) {
            const E::CUT_METHOD_ENUM methods[]
                = { E::CUT_METHOD_ENUM_STANDARD, E::CUT_METHOD_ENUM_SYNCHRO, E::CUT_METHOD_ENUM_CUSTOM };
            settings->GetLayoutSettings()->getCut()->setValue(methods[*options.cut]);
        }
        if (options.inkedArea)
            settings->GetOriginalSettings()->getPrintArea()->setValue(
                *options.inkedArea ? E::PRINT_AREA_ENUM_INKED_AREA : E::PRINT_AREA_ENUM_FULL_SIZE);
        if (options.rotation)
            settings->GetLayoutSettings()->getRotation()->setValue(static_cast<E::ROTATION_ENUM>(*options.rotation));
        if (options.scale)
            settings->GetLayoutSettings()->getScaleStrategy()->setValue(
                static_cast<E::SCALE_STRATEGY_ENUM>(*options.scale));
        if (options.mediaSource)
            settings->GetMediaSettings()->getMediaSource()->setValue(
                static_cast<E::MEDIA_SOURCE_ENUM>(*options.mediaSource));
        if (options.mediaSize)
            settings->GetMediaSettings()->getMediaSize()->setValue(static_cast<E::FORMAT_ID_ENUM>(*options.mediaSize));
        if (devMode.size() < devmode::kTotalSize)
            devMode.resize(devmode::kTotalSize, 0);
        settings->ToDevMode(std::as_writable_bytes(std::span(devMode)));
    } catch (const std::exception& failure) {
        std::cerr << "qelrenderside: the settings cannot be written: " << failure.what() << "\n";
        return std::nullopt;
    }
    return devMode;
}

bool WriteWhole(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

bool CopyPage(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return !error;
}

// The job's files in the data path, in the names the processor builds.
struct PageFiles {
    fs::path data;
    fs::path settings;
};

PageFiles FilesOfPage(const fs::path& dataPath, const std::wstring& uniqueId, std::uint32_t page)
{
    const std::string stem = plat::ToUtf8(uniqueId) + "_" + std::to_string(page);
    return { dataPath / (stem + ".qelkpx2"), dataPath / (stem + "_dm.qelkpx2") };
}

class Printer {
public:
    explicit Printer(const std::wstring& name)
    {
        if (!plat::OpenPrinterW(name.c_str(), &m_handle, nullptr))
            m_handle = nullptr;
    }
    ~Printer()
    {
        if (m_handle)
            plat::ClosePrinter(m_handle);
    }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    plat::HANDLE get() const { return m_handle; }

private:
    plat::HANDLE m_handle { nullptr };
};

// A failed step's error in words: a full disk is the platform root (every object and spool file of
// a job lives there), anything else the system's text and its number.
std::string Because(plat::DWORD error)
{
    if (error == static_cast<plat::DWORD>(plat::ERROR_DISK_FULL)) {
        const std::string full = plat::FullRootMessage(plat::kJobRoomBytes);
        return full.empty() ? "no space left on the platform root " + plat::PlatformRootPath().string() : full;
    }
    return plat::ErrorText(static_cast<plat::LONG>(error)) + " (error " + std::to_string(error) + ")";
}

// Waits for the processor to end, at most the time-out; kills it after that.
bool AwaitProcessor(plat::HANDLE process, int timeoutSeconds, plat::DWORD& exitCode)
{
    if (plat::WaitForSingleObject(process, static_cast<plat::DWORD>(timeoutSeconds) * 1000) != plat::WAIT_OBJECT_0) {
        plat::TerminateProcess(process, 1);
        plat::WaitForSingleObject(process, 10000);
        plat::GetExitCodeProcess(process, &exitCode);
        return false;
    }
    plat::GetExitCodeProcess(process, &exitCode);
    return true;
}

// Deletes this side's spool job; says so only when it is gone, else names the error.
bool DeleteRenderingJob(plat::HANDLE printer, plat::DWORD jobId)
{
    if (!plat::AbortPrinter(printer)) {
        std::cout << "rendering job: cannot be deleted: " << Because(plat::GetLastError()) << "\n";
        return false;
    }
    if (plat::FindJob(jobId)) {
        std::cout << "rendering job: still in the queue after its deletion\n";
        return false;
    }
    return true;
}

// Whether this side's spool job is still in the queue. A shared printer's jobs are not served
// here: its job cannot be looked at, and so it is never taken for deleted.
enum class JobLook { Present, Deleted, NotServed };

JobLook LookAtJob(plat::HANDLE printer, plat::DWORD jobId)
{
    plat::DWORD needed = 0;
    if (plat::GetJobW(printer, jobId, 1, nullptr, 0, &needed)
        || plat::GetLastError() == static_cast<plat::DWORD>(plat::ERROR_INSUFFICIENT_BUFFER))
        return plat::FindJob(jobId) ? JobLook::Present : JobLook::Deleted;
    if (plat::GetLastError() == static_cast<plat::DWORD>(plat::ERROR_NOT_SUPPORTED))
        return JobLook::NotServed;
    return JobLook::Deleted;
}

// Whether the processor's job reached the printer whole: it made at least one print job and
// each of them is printed or waits complete in the queue. A shared printer's queue cannot be
// asked: nothing is known there.
bool Delivered(const std::wstring& printer, plat::DWORD processorId)
{
    int count = 0;
    for (const plat::JobInfo& job : plat::ListJobs(printer)) {
        if (job.writer != processorId)
            continue;
        if (job.state != plat::JobState::Printed && job.state != plat::JobState::Spooled)
            return false;
        ++count;
    }
    return count > 0;
}

// Where the job went, as a print command names the request it made: the jobs the processor wrote
// for the user, each with its printer, where its output is and its state in words.
void ReportUserJobs(const std::wstring& printer, plat::DWORD processorId, JobLook look, bool printed)
{
    const std::string name = "\"" + plat::ToUtf8(printer) + "\"";
    // The processor sends a shared printer's job when it ends it: a job that failed was not sent.
    if (look == JobLook::NotServed && !printed) {
        std::cout << "print job: none; the job was not printed, and was not sent whole to the print server of "
                     "printer "
                  << name << "\n";
        return;
    }
    if (look == JobLook::NotServed) {
        std::cout << "print job: sent to the print server of printer " << name
                  << "; its queue there says how it went (this side cannot ask for it)\n";
        return;
    }
    int count = 0;
    for (const plat::JobInfo& job : plat::ListJobs(printer)) {
        if (job.writer != processorId)
            continue;
        ++count;
        const std::string id = std::to_string(job.id);
        std::cout << "print job: " << id << " of printer " << name << ", ";
        switch (job.state) {
        case plat::JobState::Printed:
            std::cout << "printed to " << plat::ToUtf8(job.deliveredTo);
            break;
        case plat::JobState::Spooled: {
            const auto info = plat::FindPrinter(printer);
            const std::string port = info ? plat::ToUtf8(info->portName) : std::string("?");
            std::cout << "spooled: it waits in the queue, its data in " << job.dataFile.string()
                      << ", as the printer's port " << port << " names no file to print to (qelplat job extract " << id
                      << " FILE writes them to a file)";
            break;
        }
        case plat::JobState::Error:
            std::cout << "in error: it could not be delivered"
                      << (job.outputFile.empty() ? std::string() : " to " + plat::ToUtf8(job.outputFile)) << " ("
                      << plat::ErrorText(job.error) << "); its data stay in the queue, in " << job.dataFile.string()
                      << " (qelplat job extract " << id << " FILE writes them to a file)";
            break;
        case plat::JobState::Incomplete: {
            // Its writer ended before the job was whole; the queue drops it at its next look, unless
            // there was no room to write that down.
            const std::string full = plat::FullRootMessage(plat::kJobRoomBytes);
            std::cout << "incomplete: the processor ended before the job was whole; it is not printed and leaves "
                         "the queue"
                      << (full.empty() ? std::string() : " once there is room (" + full + ")");
            break;
        }
        default:
            std::cout << plat::ToUtf8(plat::JobStateName(job.state));
            break;
        }
        std::cout << "\n";
    }
    if (count == 0)
        std::cout << "print job: none; nothing of this job reached the queue of printer " << name << "\n";
}

// The checks before anything is made: a root to work in that can be written, page files of the
// job's language (HP-GL/2, as its ticket says; an empty page passes), and a folder for the output
// file. Each failure is one line on standard error.
bool Ready(const Options& options)
{
    // A job takes about kJobRoomBytes there; on a fuller root its steps would fail one by one.
    for (const std::string& problem :
        { plat::MissingRootMessage(), plat::UnwritableRootMessage(), plat::FullRootMessage(plat::kJobRoomBytes) })
        if (!problem.empty()) {
            std::cerr << "qelrenderside: " << problem << (problem.find("does not exist") == std::string::npos ? ": a job "
                "makes its spool files and named objects there" : "") << "\n";
            return false;
        }
    for (const fs::path& page : options.pages) {
        std::error_code error;
        if (!fs::is_regular_file(page, error)) {
            std::cerr << "qelrenderside: no page file " << page.string() << "\n";
            return false;
        }
        const standin::PageKind kind = standin::DetectPageKindOfFile(page);
        if (!kind.empty && kind.emulation != "hpgl2") {
            std::cerr << "qelrenderside: " << page.string() << " seems to be " << kind.what
                      << ", not the HP-GL/2 the job's ticket announces (Emulation HPGL2): not sent\n";
            return false;
        }
    }
    if (!options.outputFile.empty()) {
        const fs::path output(plat::ToUtf8(options.outputFile));
        const fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            std::cerr << "qelrenderside: the output file's folder " << folder.string() << " does not exist: "
                      << output.string() << "\n";
            return false;
        }
    }
    return true;
}

// Whether the job's settings show the soft proof whatever its pages give.
bool SoftProofAlways(const std::vector<std::uint8_t>& devMode)
{
    plat::DWORD mode = 0;
    if (devMode.size() < offsetof(PlotDevMode, softProofMode) + sizeof mode)
        return false;
    std::memcpy(&mode, devMode.data() + offsetof(PlotDevMode, softProofMode), sizeof mode);
    return mode == vexa::IJobSettings::E::SOFT_PROOF_MODE_ENUM_ALWAYS;
}

int Run(const Options& options)
{
    if (!Ready(options))
        return kFailure;
    const std::string printerName = plat::ToUtf8(options.printer);
    std::cout << "printer: " << printerName << "\n";
    Printer printer(options.printer);
    if (!printer.get()) {
        const plat::LONG error = static_cast<plat::LONG>(plat::GetLastError());
        if (const std::string problem = plat::PrinterNotOpenedMessage(options.printer); !problem.empty())
            std::cerr << "qelrenderside: " << problem << "\n";
        else
            std::cerr << "qelrenderside: cannot open the printer " << printerName << ": " << plat::ErrorText(error)
                      << "\n";
        return kFailure;
    }
    const auto uniqueId = standin::PrinterUniqueId(options.printer);
    if (!uniqueId || !UsableUniqueId(*uniqueId)) {
        std::cerr << "qelrenderside: the printer has no usable unique id (its printer data UniqueID, one file-name part "
                     "without \"/\" or \"..\"); give it one with: qelplat data set \""
                  << plat::ToUtf8(options.printer) << "\" UniqueID $(uuidgen)\n";
        return kFailure;
    }
    std::cout << "unique id: " << plat::ToUtf8(*uniqueId) << "\n";

    // The processor reads the printer's settings from its model document: one that does not parse
    // is named with its line here, before a job is made that would go nowhere.
    if (const std::string problem = standin::ModelDocumentProblem(options.printer); !problem.empty()) {
        std::cerr << "qelrenderside: " << problem << "\n";
        return kFailure;
    }
    const auto devMode = JobDevMode(options);
    if (!devMode)
        return kFailure;
    // A job whose soft proof is always shown needs someone to answer it: headless, without a
    // script, the processor would wait its whole time-out. Said before anything is made.
    std::string unseen;
    if (SoftProofAlways(*devMode) && !std::getenv("QEL_UI_SCRIPT") && !std::getenv("QEL_STANDIN_SCRIPT")
        && !plat::ui::WindowsAreSeen(&unseen)) {
        std::cerr << "qelrenderside: " << unseen
                  << ", nobody can answer the soft proof: give QEL_UI_SCRIPT, or show it with QEL_UI_BACKEND=x11\n";
        return kFailure;
    }

    const auto temp = plat::TempFolderPath();
    if (!temp) {
        std::cerr << "qelrenderside: no temporary folder\n";
        return kFailure;
    }
    fs::path dataPath = plat::ToUtf8(*temp);
    dataPath = dataPath.parent_path(); // without the trailing '/'
    std::cout << "data path: " << dataPath.string() << "\n";

    // The objects and files of a job carry only the printer's unique id: one job per printer at
    // a time.
    plat::UniqueHandle serial(plat::CreateMutexW(0, (L"Global\\QelRenderSide" + *uniqueId).c_str()));
    if (!serial.get()) {
        std::cerr << "qelrenderside: the printer's job mutex cannot be made: " << Because(plat::GetLastError()) << "\n";
        return kFailure;
    }
    if ((plat::WaitForSingleObject(serial.get(), static_cast<plat::DWORD>(options.timeoutSeconds) * 1000)
            & ~plat::WAIT_ABANDONED)
        != plat::WAIT_OBJECT_0) {
        std::cerr << "qelrenderside: another job of the printer is still running\n";
        return kFailure;
    }
    struct MutexRelease {
        plat::HANDLE mutex;
        ~MutexRelease() { plat::ReleaseMutex(mutex); }
    } releaseSerial { serial.get() };

    // A job whose rendering side died leaves its processor ending the job, and the pages it
    // deletes then carry the names of this job's pages: this job starts after it.
    {
        plat::UniqueHandle previous(plat::CreateMutexW(0, (L"Global\\QelDocProcessorRun" + *uniqueId).c_str()));
        if (previous.get()
            && plat::WaitForSingleObject(previous.get(), 0) == static_cast<plat::DWORD>(plat::WAIT_TIMEOUT)) {
            std::cout << "processor of the printer's previous job: still running, waiting\n";
            if ((plat::WaitForSingleObject(previous.get(), static_cast<plat::DWORD>(options.timeoutSeconds) * 1000)
                    & ~plat::WAIT_ABANDONED)
                != plat::WAIT_OBJECT_0) {
                std::cerr << "qelrenderside: the processor of the printer's previous job is still running\n";
                return kFailure;
            }
        }
        if (previous.get())
            plat::ReleaseMutex(previous.get());
    }
    // No processor of the printer runs now: page files of its unique id are an earlier job's,
    // left by a job that died with its processor. They go before this job writes its own, so
    // what its processor leaves is its own.
    if (const auto earlier = standin::PageFilesIn(dataPath, *uniqueId); !earlier.empty()) {
        std::size_t removed = 0;
        for (const fs::path& file : earlier) {
            std::error_code error;
            removed += fs::remove(file, error) ? 1 : 0;
        }
        std::cout << "page files left by an earlier job of the printer: " << earlier.size() << ", " << removed
                  << " removed\n";
    }

    // The rendering side's own spool job: the processor is told its id.
    plat::DOC_INFO_1W docInfo {};
    std::wstring docName = options.jobName;
    std::wstring raw = L"RAW";
    docInfo.pDocName = docName.data();
    docInfo.pDatatype = raw.data();
    const plat::DWORD jobId = plat::StartDocPrinterW(printer.get(), 1, reinterpret_cast<plat::BYTE*>(&docInfo));
    if (jobId == 0) {
        std::cerr << "qelrenderside: cannot start the rendering job: " << Because(plat::GetLastError()) << "\n";
        return kFailure;
    }
    std::cout << "rendering job: " << jobId
              << " (this program's own spool job: it carries no data, the processor makes the print job)\n";

    const std::wstring semaphoreName = L"Global\\DocProcessor" + *uniqueId;
    plat::UniqueHandle ready(plat::CreateSemaphoreW(0, 1, semaphoreName.c_str()));
    if (!ready.get()) {
        std::cerr << "qelrenderside: cannot create the ready semaphore: " << Because(plat::GetLastError()) << "\n";
        plat::AbortPrinter(printer.get());
        return kFailure;
    }
    // A release an earlier processor made for a rendering side that is gone is not this job's.
    while (plat::WaitForSingleObject(ready.get(), 0) == plat::WAIT_OBJECT_0) { }

    const std::vector<std::wstring> arguments {
        options.printer,
        options.accountingFirst ? L"1" : L"0",
        EscapeJobName(options.jobName),
        std::to_wstring(jobId),
        *uniqueId,
        options.outputFile,
        plat::FromUtf8(dataPath.string()),
        options.sheetSet ? L"isSheetSet" : L"",
    };
    plat::PROCESS_INFORMATION process {};
    if (!plat::CreateProcessW(plat::FromUtf8(options.processor.string()).c_str(), arguments, 0, nullptr, &process)) {
        std::cerr << "qelrenderside: cannot start " << options.processor.string() << " (error "
                  << plat::GetLastError() << ")\n";
        plat::AbortPrinter(printer.get());
        return kFailure;
    }
    plat::UniqueHandle processHandle(process.hProcess);
    plat::UniqueHandle threadHandle(process.hThread);
    std::cout << "processor: started (pid " << process.dwProcessId << ")\n";

    int result = 0;
    const plat::HANDLE waits[] = { ready.get(), processHandle.get() };
    const plat::DWORD waited
        = plat::WaitForMultipleObjects(2, waits, 0, static_cast<plat::DWORD>(options.timeoutSeconds) * 1000);
    plat::HWND window = nullptr;
    if (waited == plat::WAIT_OBJECT_0) {
        std::cout << "processor: ready\n";
        window = plat::FindWindowW(L"DocProcClass", (L"DocumentProcessor" + *uniqueId).c_str());
    } else if (waited == plat::WAIT_OBJECT_0 + 1) {
        std::cout << "processor: ended before it was ready\n";
        result = kFailure;
    } else {
        std::cout << "processor: not ready in time\n";
        result = kFailure;
    }
    if (waited == plat::WAIT_OBJECT_0 && !window) {
        std::cout << "window: not found\n";
        result = kFailure;
    }

    bool conversation = window != nullptr;
    auto post = [&](plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, const std::string& what) {
        if (!conversation)
            return false;
        if (!plat::PostMessageW(window, message, wParam, lParam)) {
            std::cout << "to the processor: " << what << " not delivered (error " << plat::GetLastError() << ")\n";
            conversation = false;
            return false;
        }
        std::cout << "to the processor: " << what << "\n";
        return true;
    };

    const std::uint32_t announcedJobId = options.fault == Fault::WrongJobId ? jobId + 1 : jobId;
    post(kOpenMessage, announcedJobId, 0,
        "job " + std::to_string(announcedJobId) + " begins [open " + std::to_string(announcedJobId) + "]");
    bool cancelled = false;
    bool pageFailed = false;
    // A shared printer's jobs are not served: this side's job there is not watched.
    const JobLook watched = LookAtJob(printer.get(), jobId);
    for (std::size_t i = 0; i < options.pages.size() && conversation; ++i) {
        if (i > 0 && options.pageDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pageDelayMs));
        // A job deleted from the queue (the processor cancels it when the user aborts) gets no
        // further pages.
        if (watched != JobLook::NotServed && LookAtJob(printer.get(), jobId) == JobLook::Deleted) {
            std::cout << "rendering job: deleted while sending\n";
            cancelled = true;
            break;
        }
        std::uint32_t page = static_cast<std::uint32_t>(i + 1);
        if (options.fault == Fault::PageOutOfOrder && page >= 2)
            page += 1; // page 2 never comes
        const PageFiles files = FilesOfPage(dataPath, *uniqueId, page);
        if (!CopyPage(options.pages[i], files.data) || !WriteWhole(files.settings, *devMode)) {
            std::cerr << "qelrenderside: cannot write the files of page " << page << ": the job is aborted\n";
            result = kFailure;
            pageFailed = true;
            break;
        }
        std::error_code error;
        const auto size = fs::file_size(files.data, error);
        post(kPageMessage, announcedJobId, page,
            "page " + std::to_string(page) + " (" + std::to_string(size) + " bytes) [page " + std::to_string(page)
                + "]");
        if (options.fault == Fault::Crash && page == options.crashAfterPage) {
            std::cout << "crash: after page " << page << std::endl;
            ::kill(::getpid(), SIGKILL);
        }
    }
    switch (options.fault) {
    case Fault::NoClose:
        // The job is cancelled in the queue instead: the rendering job goes.
        if (DeleteRenderingJob(printer.get(), jobId))
            std::cout << "close: not posted; the rendering job is deleted\n";
        else
            result = kFailure;
        break;
    case Fault::Abort32:
        post(kCloseMessage, announcedJobId, 32, "the job is aborted [close 32]");
        break;
    case Fault::Abort64:
        post(kCloseMessage, announcedJobId, 64, "the job is aborted [close 64]");
        break;
    default:
        // A job that lost a page is aborted: the printer gets nothing of it.
        if (cancelled || pageFailed)
            post(kCloseMessage, announcedJobId, 32, "the job is aborted: the printer gets nothing of it [close 32]");
        else
            post(kCloseMessage, announcedJobId, kComplete, "the job is complete: it goes to the printer [close 16]");
        break;
    }

    plat::DWORD exitCode = 0;
    bool diedAfterDelivery = false;
    if (AwaitProcessor(processHandle.get(), options.timeoutSeconds, exitCode)) {
        std::cout << "processor: ended (exit code " << exitCode << ")\n";
        // A processor that died (a signal: 128 + its number) said nothing of its job: what reached
        // the printer decides. A job it delivered is printed, and nobody should print it again.
        const bool died = exitCode > 128;
        if (died && watched != JobLook::NotServed && Delivered(options.printer, process.dwProcessId)) {
            diedAfterDelivery = true;
            std::cerr << "qelrenderside: warning: the processor ended abnormally (exit code " << exitCode
                      << ") after the job was delivered: the job is printed\n";
        } else if (exitCode != 0) {
            // The processor says on standard error why the job was not printed.
            std::cerr << "qelrenderside: the job was not printed"
                      << (exitCode == 2 ? " (it was aborted)" : " (the processor failed)") << "\n";
            result = kFailure;
        }
    } else {
        std::cout << "processor: still running after " << options.timeoutSeconds << " s, killed\n";
        result = kFailure;
    }

    // The processor cancels the rendering job when the user aborts; otherwise it is this side's
    // to take away (it carries no data: the processor delivers the pages).
    if (watched == JobLook::NotServed) {
        // Ended here, never sent: the print server gets no empty job.
        plat::AbortPrinter(printer.get());
        std::cout << "rendering job: deleted by the rendering side\n";
    } else if (plat::FindJob(jobId)) {
        if (DeleteRenderingJob(printer.get(), jobId))
            std::cout << "rendering job: deleted by the rendering side\n";
        else
            result = kFailure;
    } else if (options.fault != Fault::NoClose)
        std::cout << "rendering job: deleted by the processor\n";
    // What the processor left of the files this side wrote; they are removed here.
    const auto left = standin::PageFilesIn(dataPath, *uniqueId);
    std::cout << "page files left by the processor: " << left.size() << "\n";
    for (const fs::path& file : left) {
        std::cout << "  " << file.filename().string() << "\n";
        std::error_code error;
        fs::remove(file, error);
    }
    // The last line says where the job went.
    ReportUserJobs(options.printer, process.dwProcessId, watched, result == 0);
    // A processor that died leaves its pages; they are no fault of a processor that ran its course.
    if (result == 0 && !left.empty() && !diedAfterDelivery)
        result = kLeftovers;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // Each step's line is out when the step is done, also into a file or a pipe.
    std::cout.setf(std::ios::unitbuf);
    return plat::RunProgram(argc, argv, "qelrenderside", kUsage, kOptions, [](const plat::Args& args) {
        if (args.Flag("help-test")) {
            std::cout << "usage: " << kTestUsage << "\n";
            return 0;
        }
        return Run(Parse(args));
    });
}
