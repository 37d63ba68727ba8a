// qeldmcaller: plays the data-model library's callers (the driver UI host and the document
// processor). It loads qelkpx2dm.so by path, takes the data-model object of a printer of the
// platform root, creates the printer configuration (asking the printer at its host name when
// told to) and the print settings from a DEVMODE, changes the number of copies, writes the
// DEVMODE back and prints each step.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "device/PrinterStatus.h"
#include "devmode/DevMode.h"
#include "families/IJobSettings.h"
#include "model/DataModel.h"
#include "plat/CommandLine.h"
#include "plat/Root.h"
#include "plat/Spooler.h"
#include "plat/Loader.h"
#include "plat/RemoteStore.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "registry/SharedWriteFailures.h"
#include "roots/IPrintSettings.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"

namespace {

namespace fs = std::filesystem;

using GetClassFn = vexa::IDataModel* (*)(const wchar_t*);
using ConvertFn = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);

// A DEVMODE file is at most this long; the driver's own is 4000 bytes.
constexpr std::uintmax_t kMaximumDevModeFile = 64 * 1024;
constexpr int kFailure = plat::ExitFailed;

struct Options {
    std::wstring printer;
    fs::path library;
    std::optional<fs::path> devModeIn;
    std::optional<fs::path> devModeOut;
    int copies { 2 };
    bool askPrinter { false };
};

const char* const kUsage
    = "qeldmcaller --printer NAME [--ask-printer] --devmode-out FILE [--devmode-in FILE] [--copies N]\n"
      "                   [--library PATH]\n"
      "  Loads qelkpx2dm.so (by default the one beside this program), creates the printer\n"
      "  configuration and the print settings of the printer from the DEVMODE (by default the\n"
      "  driver's default), sets the number of copies (default 2) and writes the DEVMODE.\n"
      "  --ask-printer: the printer configuration asks the printer at its host name (printer data\n"
      "  HostName) and prints its model, each feeder with its media and the size of its media\n"
      "  catalog; --devmode-out is then optional.";

Options Parse(const plat::Args& args)
{
    if (!args.positional.empty())
        throw plat::UsageError("unexpected argument " + args.positional.front());
    Options options;
    const auto self = plat::ModuleFilePath(nullptr);
    options.library = (self ? self->parent_path() : fs::current_path()) / "qelkpx2dm.so";
    options.printer = plat::FromUtf8(args.Required("printer"));
    options.askPrinter = args.Flag("ask-printer");
    if (auto out = args.Option("devmode-out"))
        options.devModeOut = fs::path(*out);
    else if (!options.askPrinter)
        args.Required("devmode-out");
    if (auto library = args.Option("library"))
        options.library = *library;
    if (auto in = args.Option("devmode-in"))
        options.devModeIn = fs::path(*in);
    if (auto copies = args.Option("copies"))
        options.copies = static_cast<int>(plat::ParseNumberArg("--copies", *copies, 0, 9999));
    return options;
}

// The file's bytes when it is a DEVMODE that holds at least what its header declares.
// A DEVMODE file, or why it is none: a missing file and one of other bytes are told apart.
std::optional<std::vector<std::uint8_t>> ReadDevModeFile(const fs::path& path, std::string& why)
{
    std::error_code error;
    if (!fs::exists(path, error)) {
        why = ": no such file";
        return std::nullopt;
    }
    if (fs::is_directory(path, error)) {
        why = ": it is a folder, not a DEVMODE file";
        return std::nullopt;
    }
    const auto size = fs::file_size(path, error);
    if (error || size < devmode::kHeaderSize || size > kMaximumDevModeFile) {
        why = " is no readable DEVMODE ("
            + (error ? error.message() : std::to_string(size) + " bytes, not the size of a DEVMODE") + ")";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        why = ": cannot be read (" + std::string(std::strerror(errno)) + ")";
        return std::nullopt;
    }
    plat::WORD publicSize = 0;
    plat::WORD extra = 0;
    std::memcpy(&publicSize, bytes.data() + offsetof(plat::DEVMODEW, dmSize), sizeof publicSize);
    std::memcpy(&extra, bytes.data() + offsetof(plat::DEVMODEW, dmDriverExtra), sizeof extra);
    if (std::size_t { publicSize } + extra > bytes.size()) {
        why = " is no readable DEVMODE (its sizes, " + std::to_string(publicSize) + " + " + std::to_string(extra)
            + " bytes, exceed the file's " + std::to_string(bytes.size()) + ")";
        return std::nullopt;
    }
    return bytes;
}

// Writes the file, or says why it could not.
std::string WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::error_code error;
    const fs::path folder = path.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error))
        return fs::exists(folder, error) ? folder.string() + " is not a folder"
                                         : "the folder " + folder.string() + " does not exist";
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return errno ? std::strerror(errno) : "it cannot be opened";
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        return errno ? std::strerror(errno) : "it could not be written whole";
    return {};
}

std::string FormName(const std::vector<std::uint8_t>& devMode)
{
    char16_t name[32] = {};
    std::memcpy(name, devMode.data() + offsetof(plat::DEVMODEW, dmFormName), sizeof name);
    name[31] = 0;
    return plat::ToUtf8(plat::FromUtf16(name));
}

int Copies(const std::vector<std::uint8_t>& devMode)
{
    plat::SHORT copies = 0;
    std::memcpy(&copies, devMode.data() + offsetof(plat::DEVMODEW, dmCopies), sizeof copies);
    return copies;
}

using Library = plat::ScopedLibrary;

const char* FeederKind(std::int32_t kind)
{
    return kind == 0 ? "roll" : kind == 1 ? "cut sheet" : "manual feed";
}

// What the connection brought: false (saying why) when the printer was not reached.
bool ShowPrinter(vexa::IPrinterConfig& config)
{
    vexa::IDynamicDeviceConfig* device = config.GetDynamicDeviceConfig();
    const vexa::IPrinterStatus* status = config.GetPrinterStatus();
    const std::string host = device ? plat::ToUtf8(device->getHostName()) : std::string();
    if (host.empty()) {
        std::cerr << "qeldmcaller: the printer has no host name to ask (printer data HostName)\n";
        return false;
    }
    if (!status || status->getConnectionState() != 0) {
        std::cerr << "qeldmcaller: the printer at " << host << " did not answer (connection state "
                  << (status ? status->getConnectionState() : -1) << ")\n";
        return false;
    }
    std::cout << "asked the printer at " << host << "\n";
    std::cout << "model: " << plat::ToUtf8(config.GetPrinterModelName()) << "\n";
    for (const auto& feeder : device->getFeeders()) {
        std::cout << "feeder " << feeder->getMediaSource() << " (" << FeederKind(feeder->getKind())
                  << "): " << plat::ToUtf8(feeder->getMediaTypeText());
        const std::string size = plat::ToUtf8(feeder->getMediaSizeQjtName());
        if (!size.empty())
            std::cout << ", " << size;
        if (feeder->getMediaSizeWidth() > 0)
            std::cout << ", " << feeder->getMediaSizeWidth() / 1000.0 << " mm wide";
        std::cout << "\n";
    }
    std::cout << "media catalog: " << config.GetMediaCatalogSize() << " media\n";
    return true;
}

// Why a printer could not be opened, named after its print server for a shared printer
// ("\\server\printer"); empty for a reason the platform does not give.
std::string OpenFailure(const std::wstring& printer, plat::DWORD error)
{
    std::string server;
    if (printer.size() > 2 && printer.compare(0, 2, L"\\\\") == 0)
        server = plat::ToUtf8(printer.substr(2, printer.find(L'\\', 2) - 2));
    const std::string who = server.empty() ? "the printer" : "the print server " + server;
    switch (static_cast<plat::LONG>(error)) {
    case plat::ERROR_SEM_TIMEOUT:
        return ": " + who + " did not answer in time";
    case plat::ERROR_UNEXP_NET_ERR:
        return ": " + who + " broke off or garbled its answer";
    case plat::ERROR_BAD_NETPATH:
        return ": " + who + " cannot be reached";
    case plat::ERROR_INVALID_PRINTER_NAME:
        return server.empty() ? ": no such printer" : ": " + who + " cannot be reached or does not share the printer";
    case plat::ERROR_ACCESS_DENIED:
        return ": " + who + " refused access";
    default:
        return "";
    }
}

// Why the printer failed the data model, asked after the fact: its open, then, for a shared
// printer, its driver information from the print server. Empty when both answer.
std::string PrinterFailure(const std::wstring& printer)
{
    plat::PrinterHandle probe;
    if (const plat::LONG opened = probe.Open(printer.c_str()); opened != plat::ERROR_SUCCESS)
        return OpenFailure(printer, static_cast<plat::DWORD>(opened));
    if (printer.compare(0, 2, L"\\\\") != 0)
        return "";
    plat::DWORD needed = 0;
    if (plat::GetPrinterDriverW(probe.get(), nullptr, 2, nullptr, 0, &needed))
        return "";
    const plat::DWORD error = plat::GetLastError();
    return error == static_cast<plat::DWORD>(plat::ERROR_INSUFFICIENT_BUFFER) ? "" : OpenFailure(printer, error);
}

// The printer data the library could not write (its writers report nothing), one line per
// printer and reason. Empty when all arrived.
std::string UnwrittenPrinterData()
{
    std::string lines;
    for (const std::string& line : SharedWriteFailures::Instance().Lines())
        lines += "qeldmcaller: " + line + "\n";
    return lines;
}

struct Releaser {
    void operator()(vexa::IDataModel* object) const { object->Release(); }
};

int Run(const Options& options)
{
    // The printer is looked for in an existing root; none is made.
    if (const std::string missing = plat::MissingRootMessage(); !missing.empty()) {
        std::cerr << "qeldmcaller: " << missing << "\n";
        return kFailure;
    }
    // A printer of this machine is looked up first; a shared printer's failure is told below,
    // with its server's reason.
    const bool shared = options.printer.compare(0, 2, L"\\\\") == 0;
    if (const std::string problem = shared ? std::string() : plat::PrinterNotOpenedMessage(options.printer);
        !problem.empty()) {
        std::cerr << "qeldmcaller: " << problem << "\n";
        return kFailure;
    }
    const std::string printer = plat::ToUtf8(options.printer);
    Library library(options.library);
    if (!library.get()) {
        std::cerr << "qeldmcaller: cannot load " << options.library.string() << "\n";
        return kFailure;
    }
    std::cout << "library: " << options.library.string() << "\n";
    const auto getClass = library.Export<GetClassFn>("GetClass");
    const auto convert = library.Export<ConvertFn>("XWBConvertDevMode");
    if (!getClass || !convert) {
        std::cerr << "qeldmcaller: the library lacks GetClass or XWBConvertDevMode\n";
        return kFailure;
    }

    // Without a DEVMODE to write, only the printer is asked.
    std::vector<std::uint8_t> devMode;
    if (options.devModeOut && options.devModeIn) {
        std::string why;
        auto read = ReadDevModeFile(*options.devModeIn, why);
        if (!read) {
            std::cerr << "qeldmcaller: " << options.devModeIn->string() << why << "\n";
            return kFailure;
        }
        devMode = std::move(*read);
        std::cout << "devmode: " << options.devModeIn->string() << " (" << devMode.size() << " bytes)\n";
    } else if (options.devModeOut) {
        devMode.assign(devmode::kTotalSize, 0);
        plat::LONG size = static_cast<plat::LONG>(devMode.size());
        const auto asked = std::chrono::steady_clock::now();
        if (!convert(options.printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4)) {
            // The export tells only that the default could not be had; the printer says why,
            // within the time-out the default was asked in: a server that did not answer the
            // default is not waited for a second time.
            const plat::remote::CallsEndBy oneWait(asked + plat::remote::CallTimeout());
            std::cerr << "qeldmcaller: no default DEVMODE for \"" << printer << "\"" << PrinterFailure(options.printer)
                      << "\n";
            return kFailure;
        }
        std::cout << "devmode: the driver's default (" << devMode.size() << " bytes)\n";
    }

    std::unique_ptr<vexa::IDataModel, Releaser> object(getClass(options.printer.c_str()));
    if (!object) {
        std::cerr << "qeldmcaller: no data-model object for \"" << printer << "\"\n";
        return kFailure;
    }
    object->SetUserData(library.get());
    std::cout << "printer: " << printer << "\n";
    try {
        // As the driver UI library does outside the preferences dialog; asking the printer as
        // the device settings do.
        vexa::IPrinterConfig* config = object->CreatePrinterConfig(options.askPrinter, false, true, true);
        std::cout << "printer configuration: created\n";
        if (options.askPrinter && !ShowPrinter(*config))
            return kFailure;
        if (!options.devModeOut) {
            const std::string unwritten = UnwrittenPrinterData();
            std::cerr << unwritten;
            return unwritten.empty() ? 0 : kFailure;
        }
        vexa::IPrintSettings* settings
            = object->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
        std::cout << "print settings: created, form \"" << FormName(devMode) << "\"\n";
        auto* copies = settings->GetJobSettings()->getCopies();
        const int before = copies->getValue();
        copies->setValue(options.copies);
        std::cout << "copies: " << before << " -> " << copies->getValue() << "\n";

        // The settings are written into a buffer of the driver's size.
        std::vector<std::uint8_t> written = devMode;
        if (written.size() < devmode::kTotalSize)
            written.resize(devmode::kTotalSize, 0);
        settings->ToDevMode(std::as_writable_bytes(std::span(written)));
        // Settings that belong to the printer's data and did not reach it fail the run: nothing
        // is written that says they were set.
        if (const std::string unwritten = UnwrittenPrinterData(); !unwritten.empty()) {
            std::cerr << unwritten;
            return kFailure;
        }
        if (const std::string why = WriteFile(*options.devModeOut, written); !why.empty()) {
            std::cerr << "qeldmcaller: cannot write " << options.devModeOut->string() << ": " << why << "\n";
            return kFailure;
        }
        std::cout << "devmode written: " << options.devModeOut->string() << " (" << written.size()
                  << " bytes, copies " << Copies(written) << ", form \"" << FormName(written) << "\")\n";
    } catch (const vexa::InvalidValue&) {
        std::cerr << "qeldmcaller: the printer does not allow " << options.copies << " copies\n";
        return kFailure;
    } catch (const std::exception& failure) {
        std::cerr << "qeldmcaller: " << failure.what() << PrinterFailure(options.printer) << "\n";
        return kFailure;
    }
    if (object->GetUserData() != library.get()) {
        std::cerr << "qeldmcaller: the object lost its user data\n";
        return kFailure;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return plat::RunProgram(argc, argv, "qeldmcaller", kUsage, "printer= library= devmode-in= devmode-out= copies= ask-printer",
        [](const plat::Args& args) { return Run(Parse(args)); });
}
