// qeluihost: plays the print system around qelkpx2mui (printer, document and capability calls).
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Job.h"
#include "LtXmlLib20/DocumentCheck.h"
#include "SettingsListing.h"
#include "driverevents/DriverEvents.h"
#include "plat/UiDriver.h"
#include "plat/Loader.h"
#include "plat/Spooler.h"
#include "plat/CommandLine.h"
#include "plat/Root.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "registry/SharedWriteFailures.h"

namespace vexa {
struct PrintableArea; // the data model's export fills one; the program passes none
}

namespace {

namespace fs = std::filesystem;

const char* const kUsage
    = "qeluihost COMMAND ...\n"
      "  qeluihost add-printer NAME --data-file F [--port P] [--location T] [--driver-name D] [--replace-driver]\n"
      "  qeluihost print NAME [--output FILE] [--ready-file F --go-file F]\n"
      "  qeluihost caps NAME CODE [--spooler]\n"
      "  qeluihost driver-event init|delete [--config-file F]\n"
      "  qeluihost upgrade NAME [--level N]\n"
      "  qeluihost preferences NAME [--output DEVMODE-FILE] [--no-section] [--verbose] [--script F] [--png F] [--tree "
      "F]\n"
      "      [--language N] [--set NAME=VALUE,...]\n"
      "  qeluihost settings NAME [--language N] [--verbose]\n"
      "  qeluihost job NAME [--mode 0|1|2] [--pages N] [--signal] [--signal-when FILE] [--page-delay MS]\n"
      "      [--timeout S] [--sheet N] [--fold N] [--script F]";

const char* const kOptions = "data-file= driver-name= replace-driver port= location= output= ready-file= go-file= "
                             "language= set= level= config-file= spooler no-section verbose script= png= tree= mode= "
                             "pages= signal page-delay= "
                             "timeout= sheet= fold= signal-when=";

// The command's words do not fit it.
int Usage()
{
    throw plat::UsageError("wrong arguments for this command");
}

struct Args {
    std::vector<std::string> positional;
    std::string configFile;
    std::string level { "2" };
    std::string language { "-1" };
    bool hasConfigFile { false };
    std::string dataFile, port { "FILE:" }, location, output, readyFile, goFile, driverName { "qelkpx2 Driver" };
    std::string script, png, tree;
    std::vector<std::pair<std::wstring, int>> settings; // --set: a setting's name and value number
    JobOptions job;
    bool hasOutput { false }, spooler { false }, noSection { false }, verbose { false }, replaceDriver { false };
};

Args FromCommandLine(const plat::Args& parsed)
{
    Args args;
    args.positional = parsed.positional;
    if (args.positional.empty())
        throw plat::UsageError("no command given");
    const auto take = [&](const char* name, std::string& into) {
        if (auto value = parsed.Option(name)) {
            into = *value;
            return true;
        }
        return false;
    };
    take("data-file", args.dataFile);
    take("driver-name", args.driverName);
    take("port", args.port);
    take("location", args.location);
    args.hasOutput = take("output", args.output);
    take("ready-file", args.readyFile);
    take("go-file", args.goFile);
    take("language", args.language);
    take("script", args.script);
    take("png", args.png);
    take("tree", args.tree);
    take("level", args.level);
    args.hasConfigFile = take("config-file", args.configFile);
    args.replaceDriver = parsed.Flag("replace-driver");
    args.spooler = parsed.Flag("spooler");
    args.noSection = parsed.Flag("no-section");
    args.verbose = parsed.Flag("verbose");
    std::string assignments;
    if (take("set", assignments)) {
        std::size_t at = 0;
        while (at <= assignments.size()) {
            std::size_t end = assignments.find(',', at);
            if (end == std::string::npos)
                end = assignments.size();
            const std::string item = assignments.substr(at, end - at);
            const std::size_t equals = item.find('=');
            char* last = nullptr;
            const long value = equals == std::string::npos ? 0 : std::strtol(item.c_str() + equals + 1, &last, 10);
            if (equals == 0 || equals == std::string::npos || equals + 1 == item.size() || *last
                || value < INT_MIN || value > INT_MAX)
                throw plat::UsageError("--set takes NAME=NUMBER,...");
            args.settings.emplace_back(plat::FromUtf8(item.substr(0, equals)), static_cast<int>(value));
            at = end + 1;
        }
    }
    const auto number = [&](const char* name, int& into, int low, int high) {
        std::string text;
        if (!take(name, text))
            return;
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end || value < low || value > high)
            throw plat::UsageError(std::string("--") + name + " out of range");
        into = static_cast<int>(value);
    };
    number("mode", args.job.mode, 0, 2);
    number("pages", args.job.pages, 1, 999);
    number("page-delay", args.job.pageDelay, 0, 60000);
    number("timeout", args.job.timeout, 1, 3600);
    number("sheet", args.job.sheetPage, 1, 999);
    number("fold", args.job.foldPage, 1, 999);
    args.job.signal = parsed.Flag("signal");
    if (take("signal-when", args.job.signalWhen))
        args.job.signal = true;
    args.job.script = args.script;
    return args;
}

std::wstring Wide(const std::string& text)
{
    return plat::FromUtf8(text);
}

// The driver library beside this program.
plat::HMODULE LoadDriver()
{
    const auto self = plat::ModuleFilePath(plat::GetModuleHandleW(nullptr));
    if (!self)
        return nullptr;
    const std::wstring path = Wide((self->parent_path() / "qelkpx2mui.so").string());
    return plat::LoadLibraryExW(path.c_str(), 0);
}

// An application asks a printer's capabilities through the configuration library of the
// printer's installed driver, wherever that library is; a printer without one installed at a
// full path is asked through the library beside this program.
plat::HMODULE LoadPrinterDriver(const std::wstring& printerName)
{
    plat::PrinterHandle printer;
    if (printer.Open(printerName) == plat::ERROR_SUCCESS) {
        if (const auto driver = plat::GetPrinterDriverInfo(printer.get())) {
            std::error_code error;
            const std::filesystem::path config(plat::ToUtf8(driver->configFile));
            if (config.is_absolute() && std::filesystem::is_regular_file(config, error))
                return plat::LoadLibraryExW(driver->configFile.c_str(), 0);
        }
    }
    return LoadDriver();
}

template <class F>
F Export(plat::HMODULE driver, const char* name)
{
    return reinterpret_cast<F>(plat::GetProcAddress(driver, name));
}

int AddPrinter(const Args& args, plat::HMODULE driver)
{
    if (args.positional.size() != 2 || args.dataFile.empty())
        return Usage();
    const auto self = plat::ModuleFilePath(plat::GetModuleHandleW(nullptr));
    plat::DriverInfo info;
    info.name = Wide(args.driverName);
    info.driverPath = Wide((self->parent_path() / "qelkpx2.so").string());
    info.dataFile = Wide(fs::absolute(args.dataFile).string());
    info.configFile = Wide((self->parent_path() / "qelkpx2mui.so").string());
    for (const std::wstring& file : { info.driverPath, info.dataFile, info.configFile }) {
        std::error_code error;
        if (!fs::is_regular_file(fs::path(file), error)) {
            std::fprintf(stderr, "qeluihost: printer not added: %s: no such file\n", plat::ToUtf8(file).c_str());
            return 1;
        }
    }
    if (const std::string problem = LtXmlLib20::PrinterModelProblem(plat::ToUtf8(info.dataFile)); !problem.empty()) {
        std::fprintf(stderr, "qeluihost: printer not added: --data-file is not a printer-model document: %s\n",
            problem.c_str());
        return 1;
    }
    if (plat::InitStore() == plat::ERROR_SUCCESS) {
        std::string users;
        for (const auto& name : plat::PrintersChangedByDriver(info))
            users += (users.empty() ? "\"" : ", \"") + plat::ToUtf8(name) + "\"";
        if (!users.empty()) {
            std::fprintf(stderr, "qeluihost: driver \"%s\" is installed with other files; installing it changes every "
                                 "printer of that driver (%s)%s\n",
                args.driverName.c_str(), users.c_str(),
                args.replaceDriver ? "" : ": not added; give --replace-driver to do so, or a driver name of its own");
            if (!args.replaceDriver)
                return 1;
        }
    }
    plat::PrinterInfo printer;
    printer.name = Wide(args.positional[1]);
    printer.portName = Wide(args.port);
    printer.location = Wide(args.location);
    printer.driverName = info.name;
    if (const plat::LONG error = plat::InstallPrinter(printer, info); error != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "qeluihost: printer not added: %s\n", plat::ErrorText(error).c_str());
        return plat::ExitFailed;
    }
    auto event = Export<PFN_DrvPrtEvent>(driver, "DrvPrtEvent");
    if (!event)
        return plat::ExitFailed;
    const int answer = static_cast<int>(event(printer.name.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0));
    if (!answer) {
        std::fprintf(stderr,
            "qeluihost: printer %s added, but the driver could not set it up [DrvPrtEvent INITIALIZE: 0]\n",
            args.positional[1].c_str());
        return plat::ExitFailed;
    }
    std::printf(
        "printer added: %s, set up by the driver [DrvPrtEvent INITIALIZE: %d]\n", args.positional[1].c_str(), answer);
    return 0;
}

void WaitForFile(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string JobParameters(plat::HANDLE printer, plat::DWORD jobId)
{
    plat::DWORD needed = 0;
    plat::GetJobW(printer, jobId, 2, nullptr, 0, &needed);
    std::vector<plat::BYTE> buffer(needed);
    if (needed == 0 || !plat::GetJobW(printer, jobId, 2, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const plat::JOB_INFO_2W*>(buffer.data());
    return info->pParameters ? plat::ToUtf8(info->pParameters) : std::string();
}

int Print(const Args& args, plat::HMODULE driver)
{
    if (args.positional.size() != 2)
        return Usage();
    auto event = Export<PFN_DrvDocumentEvent>(driver, "DrvDocumentEvent");
    const std::wstring name = Wide(args.positional[1]);
    plat::PrinterHandle printer;
    if (!event) {
        std::fputs("qeluihost: qelkpx2mui.so has no DrvDocumentEvent\n", stderr);
        return plat::ExitFailed;
    }
    if (const plat::LONG error = printer.Open(name); error != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "qeluihost: cannot open the printer %s: %s\n", args.positional[1].c_str(),
            plat::ErrorText(error).c_str());
        return plat::ExitFailed;
    }
    const std::wstring output = Wide(args.output);
    const std::wstring docName = L"qeluihost document";
    DOCINFOW docInfo { sizeof(DOCINFOW), docName.c_str(), args.hasOutput ? output.c_str() : nullptr, nullptr, 0 };
    DOCINFOW* docInfoPointer = &docInfo;
    event(printer.get(), nullptr, DOCUMENTEVENT_STARTDOC, sizeof docInfoPointer, &docInfoPointer, 0, nullptr);
    std::puts("startdoc: done");
    std::fflush(stdout);
    if (!args.readyFile.empty())
        std::ofstream(args.readyFile) << "ready\n";
    if (!args.goFile.empty())
        WaitForFile(args.goFile);

    std::wstring dataType = L"RAW";
    plat::DOC_INFO_1W spoolDoc { const_cast<wchar_t*>(docName.c_str()), nullptr, dataType.data() };
    plat::DWORD jobId = plat::StartDocPrinterW(printer.get(), 1, reinterpret_cast<plat::BYTE*>(&spoolDoc));
    if (jobId == 0) {
        const std::string readOnly = plat::UnwritableRootMessage();
        std::fprintf(stderr, "qeluihost: job not started: %s\n",
            readOnly.empty() ? plat::ErrorText(static_cast<plat::LONG>(plat::GetLastError())).c_str() : readOnly.c_str());
        return plat::ExitFailed;
    }
    event(printer.get(), nullptr, DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId, 0, nullptr);
    std::printf("job: %u\nparameters: %s\n", jobId, JobParameters(printer.get(), jobId).c_str());
    plat::AbortPrinter(printer.get());
    return 0;
}

int Caps(const Args& args, plat::HMODULE driver)
{
    if (args.positional.size() != 3)
        return Usage();
    plat::PrinterHandle printer;
    if (printer.Open(Wide(args.positional[1])) != plat::ERROR_SUCCESS)
        return plat::ExitFailed;
    // The capability's number, in decimal or 0x hexadecimal, and nothing else.
    const std::string& word = args.positional[2];
    char* end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(word.c_str(), &end, 0);
    if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0])) || *end != '\0' || errno != 0
        || number > 0xFFFF)
        throw plat::UsageError("the capability " + word + " is no number (decimal or 0x hexadecimal, at most 0xFFFF)");
    const auto code = static_cast<plat::WORD>(number);
    plat::DWORD count = 0;
    std::vector<wchar_t> names;
    if (args.spooler) {
        auto caps = Export<PFN_DrvSplDeviceCapsEx>(driver, "DrvSplDeviceCapsEx");
        count = caps(printer.get(), nullptr, code, nullptr, 0, nullptr);
        if (count != static_cast<plat::DWORD>(GDI_ERROR)) {
            names.resize(std::size_t(count) * PaperNameSlot);
            caps(printer.get(), nullptr, code, names.data(), static_cast<plat::DWORD>(names.size()), nullptr);
        }
    } else if (code == 0x5048) {
        auto caps = Export<PFN_DrvDeviceCapabilitiesEx>(driver, "DrvDeviceCapabilitiesEx");
        std::printf("without output: %d\n", static_cast<int>(caps(printer.get(), nullptr, code, nullptr, nullptr)));
        unsigned char record[20] {};
        count = caps(printer.get(), nullptr, code, record, nullptr);
        plat::WORD tag = 0;
        std::memcpy(&tag, record, sizeof tag);
        std::printf("answer: 0x%04x %s\n", tag, reinterpret_cast<const char*>(record + 2));
    } else {
        auto caps = Export<PFN_DrvDeviceCapabilitiesEx>(driver, "DrvDeviceCapabilitiesEx");
        count = caps(printer.get(), nullptr, code, nullptr, nullptr);
        if ((code == DC_PAPERNAMES || code == DC_MEDIAREADY) && count != static_cast<plat::DWORD>(GDI_ERROR)) {
            names.resize(std::size_t(count) * PaperNameSlot);
            caps(printer.get(), nullptr, code, names.data(), nullptr);
        }
    }
    std::printf("result: %d\n", static_cast<int>(count));
    for (std::size_t i = 0; i < names.size() / PaperNameSlot; ++i)
        std::printf("%s\n", plat::ToUtf8(names.data() + i * PaperNameSlot).c_str());
    return 0;
}

int DriverEvent(const Args& args, plat::HMODULE driver)
{
    if (args.positional.size() != 2)
        return Usage();
    auto event = Export<PFN_DrvDriverEvent>(driver, "DrvDriverEvent");
    if (!event)
        return plat::ExitFailed;
    plat::DWORD code = 0;
    if (args.positional[1] == "init")
        code = 1;
    else if (args.positional[1] == "delete")
        code = 2;
    else
        return Usage();
    std::wstring configFile = Wide(args.configFile);
    plat::DRIVER_INFO_3W info {};
    info.pConfigFile = configFile.data();
    plat::BYTE* infoBytes = code == 2 && args.hasConfigFile ? reinterpret_cast<plat::BYTE*>(&info) : nullptr;
    std::printf("driver event: %d\n", static_cast<int>(event(code, 3, infoBytes, 0)));
    return 0;
}

int Upgrade(const Args& args, plat::HMODULE driver)
{
    if (args.positional.size() != 2)
        return Usage();
    auto upgrade = Export<PFN_DrvUpgradePrinter>(driver, "DrvUpgradePrinter");
    if (!upgrade)
        return plat::ExitFailed;
    std::wstring name = Wide(args.positional[1]);
    // Levels 1 and 2 start with the printer name.
    wchar_t* info[2] = {name.data(), nullptr};
    const auto level = static_cast<plat::DWORD>(std::strtoul(args.level.c_str(), nullptr, 10));
    std::printf("upgrade: %d\n", static_cast<int>(upgrade(level, reinterpret_cast<plat::BYTE*>(info))));
    return 0;
}

// The application's side of the preferences: a DEVMODE of the driver's layout, a critical
// section held around the call. Prints the result, whether the DEVMODE changed, how often the
// section is still entered and whether another thread can take it.
// -1 (the printer's own language) or a language index of one or two digits.
bool ValidLanguage(const std::string& text)
{
    if (text == "-1")
        return true;
    return !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The driver script handed to the dialog, in a file of memory that has no name in any folder:
// a script that fails ends the process at once (the driver's exit), which leaves no copy behind.
// The driver reads it through this process's descriptor.
class ScriptFile {
public:
    explicit ScriptFile(const std::string& text)
    {
        m_fd = ::memfd_create("qeluihost-script", 0);
        if (m_fd < 0)
            return;
        if (::write(m_fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()))
            m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~ScriptFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    int m_fd { -1 };
    std::string m_path;
};

// The dialog's answer as its button says it: "OK" (IDOK), "Cancel" (IDCANCEL), else the
// failure's number.
std::string DialogResult(int result)
{
    if (result == 1)
        return "OK";
    if (result == 2)
        return "Cancel";
    return "failed (" + std::to_string(result) + ")";
}

// How long the readings of the preferences wait for a printer's answer to its device query
// before they take its stored device: a printer that answers at all answers in well under
// this, and a silent one is waited for once, by the dialog, not once more by this program.
constexpr std::chrono::seconds kAnswerWait { 8 };
// How long the question's process may take to load the data model and build the printer's
// configuration before it asks (not the printer's time: a sanitizer's build is slow to start).
constexpr std::chrono::seconds kReadyWait { 120 };

// The printer's device as this program's readings see it: asked when the printer has no host
// (nothing to wait for) or answers within kAnswerWait of being asked; else the stored device,
// the printer noted unanswered. The question runs in a process of its own ("answers", which
// writes "asking" as it asks), ended when the printer takes longer: the data model's own wait
// is the dialog's.
DeviceView DeviceForReadings(const std::string& name, plat::HANDLE printer)
{
    DeviceView device;
    plat::DWORD type = 0, needed = 0;
    const auto found = static_cast<plat::LONG>(plat::GetPrinterDataW(printer, L"HostName", &type, nullptr, 0, &needed));
    if ((found != plat::ERROR_SUCCESS && found != plat::ERROR_MORE_DATA) || needed <= 2)
        return device;
    const auto self = plat::ModuleFilePath(plat::GetModuleHandleW(nullptr));
    int out[2];
    if (!self || ::pipe2(out, O_CLOEXEC) != 0)
        return device;
    std::string program = self->string(), command = "answers", printerName = name;
    char* argv[] = { program.data(), command.data(), printerName.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return device;
    }
    // First the child's "asking" (or its end), then its answer within kAnswerWait.
    auto end = std::chrono::steady_clock::now() + kReadyWait;
    bool asking = false;
    std::string said;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
        pollfd ready { out[0], POLLIN, 0 };
        if (asking || ::poll(&ready, 1, 20) != 1) {
            if (asking)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        char buffer[64];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got > 0)
            said.append(buffer, static_cast<std::size_t>(got));
        if (said.find("asking\n") != std::string::npos) {
            asking = true;
            end = std::chrono::steady_clock::now() + kAnswerWait;
        } else if (got <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ::close(out[0]);
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        device.ask = false;
        device.unanswered = true;
    }
    return device;
}

int Preferences(const Args& args, plat::HMODULE driver)
{
    if (args.positional.size() != 2)
        return Usage();
    auto show = Export<PFN_ShowRealPreferencies>(driver, "ShowRealPreferencies");
    plat::PrinterHandle printer;
    if (!show || printer.Open(Wide(args.positional[1])) != plat::ERROR_SUCCESS)
        return plat::ExitFailed;
    // The printer's default DEVMODE, and the check of the one written back, from the data model's
    // library beside this program.
    using Validate = plat::DWORD (*)(plat::HANDLE, const plat::DEVMODEW*, plat::DEVMODEW*, vexa::PrintableArea*);
    const auto self = plat::ModuleFilePath(plat::GetModuleHandleW(nullptr));
    plat::HMODULE dm = self ? plat::LoadLibraryExW(Wide((self->parent_path() / "qelkpx2dm.so").string()).c_str(), 0)
                            : nullptr;
    auto validate = dm ? reinterpret_cast<Validate>(plat::GetProcAddress(dm, "ValidateDevMode")) : nullptr;
    std::vector<plat::BYTE> bytes(4000, 0);
    // The dialog asks the printer once, at most for its time-out; the readings of this program
    // ask it only where it answers at once, else they take the stored device, as the dialog
    // then does.
    DeviceView device = DeviceForReadings(args.positional[1], printer.get());
    if (validate)
        validate(printer.get(), nullptr, reinterpret_cast<plat::DEVMODEW*>(bytes.data()), nullptr);
    // The settings of --set, put into the DEVMODE the dialog opens with; each as the data model
    // reads it back.
    if (!args.settings.empty()) {
        if (!SetSettings(Wide(args.positional[1]), args.settings, bytes, device)) {
            std::fputs("qeluihost: the settings could not be set\n", stderr);
            return plat::ExitFailed;
        }
        const auto values = SettingValues(Wide(args.positional[1]), bytes, device);
        for (const auto& [name, value] : args.settings) {
            const auto found = values.find(name);
            std::printf("set: %s %s\n", plat::ToUtf8(name).c_str(),
                found == values.end() ? "(no setting)" : plat::ToUtf8(found->second).c_str());
        }
    }
    const std::vector<plat::BYTE> before = bytes;
    // What the data model reads from the DEVMODE now, while the store holds what it held before
    // the dialog (the given user name is kept there, not in the DEVMODE).
    const auto atOpening = SettingValues(Wide(args.positional[1]), before, device);
    if (args.language != "-1" && !StoreUserLanguage(Wide(args.positional[1]), std::atoi(args.language.c_str()))) {
        std::fputs("qeluihost: the language could not be stored\n", stderr);
        return plat::ExitFailed;
    }
    // The dialog runs the driver script of QEL_UI_SCRIPT once it is up: the picture and the
    // tree first, then the given script (which ends the dialog with OK or Cancel).
    std::optional<ScriptFile> combined;
    if (!args.script.empty() || !args.png.empty() || !args.tree.empty()) {
        std::string text;
        if (!args.png.empty())
            text += "png " + args.png + "\n";
        if (!args.tree.empty())
            text += "dump " + args.tree + "\n";
        if (!args.script.empty()) {
            std::ifstream in(args.script, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "qeluihost: %s: no such script\n", args.script.c_str());
                return plat::ExitFailed;
            }
            text += std::string(std::istreambuf_iterator<char>(in), {});
        }
        combined.emplace(text);
        if (combined->path().empty()) {
            std::fputs("qeluihost: the script could not be written\n", stderr);
            return plat::ExitFailed;
        }
        ::setenv("QEL_UI_SCRIPT", combined->path().c_str(), 1);
    }
    // Headless, a dialog without a script has nobody to answer it: say so rather than wait (the
    // scripted stand-in of the UI library answers from its own script).
    std::string unseen;
    if (!std::getenv("QEL_UI_SCRIPT") && !std::getenv("QEL_STANDIN_SCRIPT") && !plat::ui::WindowsAreSeen(&unseen)) {
        std::fprintf(stderr,
            "qeluihost: %s, nobody can answer the dialog: give --script F (or QEL_UI_SCRIPT), or show it with "
            "QEL_UI_BACKEND=x11 on a display\n",
            unseen.c_str());
        return plat::ExitUsage;
    }
    plat::CRITICAL_SECTION section;
    plat::InitializeCriticalSection(&section);
    plat::EnterCriticalSection(&section);
    const int result = show(printer.get(), reinterpret_cast<plat::DEVMODEW*>(bytes.data()), nullptr,
        args.noSection ? nullptr : &section);
    const int held = section.RecursionCount;
    bool otherEnters = false;
    std::thread([&] {
        otherEnters = plat::TryEnterCriticalSection(&section) != 0;
        if (otherEnters)
            plat::LeaveCriticalSection(&section);
    }).join();
    // The settings that the dialog changed, as the data model reads both DEVMODEs; and those it
    // changed in the store, which the DEVMODE it opened with gives differently now.
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> changes;
    // A printer that left the reading before the dialog unanswered is not waited for again: the
    // readings after it take the stored device, as that reading did.
    device.ask = !device.unanswered;
    const auto kept = SettingValues(Wide(args.positional[1]), before, device);
    if (bytes != before)
        for (const auto& [name, value] : SettingValues(Wide(args.positional[1]), bytes, device)) {
            const auto found = kept.find(name);
            if (found != kept.end() && found->second != value)
                changes.emplace(name, std::make_pair(found->second, value));
        }
    for (const auto& [name, value] : kept) {
        const auto found = atOpening.find(name);
        if (found != atOpening.end() && found->second != value)
            changes.emplace(name, std::make_pair(found->second, value));
    }
    // New bytes without a setting of another value: said, so that no change is looked for.
    std::printf("result: %s\ndevmode changed by the dialog: %s\n", DialogResult(result).c_str(),
        bytes == before       ? "no"
            : changes.empty() ? "yes, no setting changed (the dialog wrote the DEVMODE anew)"
                              : "yes");
    // The caller's section and the driver's check of the new DEVMODE are the host's own
    // checks: shown with --verbose, a refusal always.
    if (args.verbose)
        std::printf("section held: %d\nother thread enters: %s\n", held, otherEnters ? "yes" : "no");
    if (held > 0)
        plat::LeaveCriticalSection(&section);
    plat::DeleteCriticalSection(&section);
    if (validate && bytes != before) {
        std::vector<plat::BYTE> checked(4000, 0);
        const auto refused
            = static_cast<unsigned>(validate(printer.get(), reinterpret_cast<const plat::DEVMODEW*>(bytes.data()),
                reinterpret_cast<plat::DEVMODEW*>(checked.data()), nullptr));
        if (args.verbose)
            std::printf("refused fields: 0x%x\n", refused);
        else if (refused != 0)
            std::printf("the driver refuses fields of the new DEVMODE [refused fields: 0x%x]\n", refused);
    }
    if (dm)
        plat::FreeLibrary(dm);
    for (const std::string& line : DescribeChanges(Wide(args.positional[1]), bytes, changes, device))
        std::printf("changed: %s\n", line.c_str());
    // Settings the dialog stored in the printer's data that did not arrive there (the data
    // model's writers report nothing) fail the run, before any DEVMODE is saved.
    if (const std::vector<std::string> unwritten = SharedWriteFailures::Instance().Lines(); !unwritten.empty()) {
        std::fflush(stdout);
        for (const std::string& line : unwritten)
            std::fprintf(stderr, "qeluihost: %s\n", line.c_str());
        return plat::ExitFailed;
    }
    if (args.hasOutput) {
        std::ofstream out(args.output, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "qeluihost: the DEVMODE could not be written to %s\n", args.output.c_str());
            return plat::ExitFailed;
        }
        std::printf("devmode written: %s (%zu bytes)\n", args.output.c_str(), bytes.size());
    }
    return 0;
}

int Dispatch(const plat::Args& parsed)
{
    const Args args = FromCommandLine(parsed);
    const std::string& command = args.positional[0];
    static const char* const commands[]
        = { "add-printer", "print", "upgrade", "driver-event", "caps", "preferences", "settings", "job", "answers" };
    if (std::find(std::begin(commands), std::end(commands), command) == std::end(commands))
        throw plat::UsageError("unknown command " + command);
    if (command == "settings" && (args.positional.size() != 2 || !ValidLanguage(args.language)))
        throw plat::UsageError("settings needs a printer name and --language a language index");
    // The printer is looked for, and added, in an existing root; none is made.
    if (const std::string missing = plat::MissingRootMessage(); !missing.empty())
        throw std::runtime_error(missing);
    // These commands name an existing printer (upgrade hands any name to the driver, as the
    // print system does).
    if (command != "add-printer" && command != "driver-event" && command != "upgrade" && args.positional.size() >= 2)
        if (const std::string problem = plat::PrinterNotOpenedMessage(Wide(args.positional[1])); !problem.empty())
            throw std::runtime_error(problem);
    // The question of DeviceForReadings, in a process of its own: 0 when the printer answers.
    if (command == "answers") {
        if (args.positional.size() != 2)
            throw plat::UsageError("answers needs a printer name");
        const bool answers = PrinterAnswers(Wide(args.positional[1]), [] {
            std::fputs("asking\n", stdout);
            std::fflush(stdout);
        });
        std::printf("%s\n", answers ? "answered" : "not answered");
        return answers ? 0 : plat::ExitFailed;
    }
    if (command == "job") {
        if (args.positional.size() != 2)
            throw plat::UsageError("job needs a printer name");
        // Headless, the job's window without a script has nobody to answer it: say so rather
        // than wait the whole time-out (the scripted stand-in of the UI library answers from its
        // own script).
        std::string unseen;
        if (args.job.script.empty() && !std::getenv("QEL_UI_SCRIPT") && !std::getenv("QEL_STANDIN_SCRIPT")
            && !plat::ui::WindowsAreSeen(&unseen)) {
            std::fprintf(stderr,
                "qeluihost: %s, nobody can answer the %s: give QEL_UI_SCRIPT, or show it with QEL_UI_BACKEND=x11\n",
                unseen.c_str(), args.job.mode == 0 ? "accounting window" : "soft proof");
            return plat::ExitUsage;
        }
        return RunJob(Wide(args.positional[1]), args.job);
    }
    plat::HMODULE driver
        = command == "caps" && args.positional.size() >= 2 ? LoadPrinterDriver(Wide(args.positional[1])) : LoadDriver();
    if (!driver) {
        std::fputs("qeluihost: qelkpx2mui.so not loaded\n", stderr);
        return plat::ExitFailed;
    }
    struct Release {
        plat::HMODULE driver;
        ~Release() { plat::FreeLibrary(driver); }
    } release { driver };
    if (command == "add-printer")
        return AddPrinter(args, driver);
    if (command == "print")
        return Print(args, driver);
    if (command == "upgrade")
        return Upgrade(args, driver);
    if (command == "driver-event")
        return DriverEvent(args, driver);
    if (command == "caps")
        return Caps(args, driver);
    if (command == "preferences")
        return Preferences(args, driver);
    return ListSettings(Wide(args.positional[1]), std::atoi(args.language.c_str()), args.verbose);
}

} // namespace

int main(int argc, char** argv)
{
    return plat::RunProgram(argc, argv, "qeluihost", kUsage, kOptions, Dispatch);
}
