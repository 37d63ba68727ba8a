#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "LtXmlLib20/DocumentCheck.h"
#include "plat/Loader.h"
#include "plat/Root.h"
#include "plat/Spooler.h"
#include "plat/Store.h"

namespace qelplat {

using namespace plat;

namespace {

// Where the DEVMODE keeps its own sizes (the fixed public part is at least this long).
constexpr std::size_t DevModeSizeOffset = 68;
constexpr std::size_t DevModeExtraOffset = 70;
constexpr std::size_t DevModeMinimum = 72;
constexpr std::size_t DevModeMaximum = 2 * 0xFFFF;

std::wstring AbsolutePath(const std::string& path)
{
    if (path.empty())
        throw UsageError("empty path");
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec)
        throw UsageError("bad path " + path);
    return absolute.lexically_normal().wstring();
}

// A DEVMODE file must hold exactly the block its own sizes describe.
std::vector<BYTE> ReadDevMode(const std::string& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw Failure("DEVMODE file " + file + ": not a readable file");
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size < DevModeMinimum || size > DevModeMaximum)
        throw Failure("DEVMODE file " + file + ": size " + std::to_string(size) + " is not that of a DEVMODE");
    std::vector<BYTE> data(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        throw Failure("DEVMODE file " + file + ": cannot be read");
    std::size_t dmSize = data[DevModeSizeOffset] | data[DevModeSizeOffset + 1] << 8;
    std::size_t dmDriverExtra = data[DevModeExtraOffset] | data[DevModeExtraOffset + 1] << 8;
    if (dmSize < DevModeMinimum || dmSize + dmDriverExtra != data.size())
        throw Failure("DEVMODE file " + file + ": dmSize " + std::to_string(dmSize) + " + dmDriverExtra "
            + std::to_string(dmDriverExtra) + " differ from the file size " + std::to_string(data.size()));
    return data;
}

std::string Field(const std::wstring& text) { return Narrow(text); }

// A file the printer is installed with must exist: a printer set up with a missing one would
// fail only when used.
std::wstring ExistingFile(const std::string& option, const std::string& path)
{
    std::wstring absolute = AbsolutePath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(absolute), ec))
        throw Failure("--" + option + " " + path + ": no such file");
    return absolute;
}

// The GNU build id of a 64-bit ELF library, empty for any other file. The install rewrites a
// library's run path, so an installed library and the built one differ in bytes while being the
// same build.
std::string BuildId(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header {};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB
        || header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > 64)
        return {};
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment {};
        in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment))
            return {};
        if (segment.p_type != PT_NOTE || segment.p_filesz > 65536)
            continue;
        std::string notes(segment.p_filesz, '\0');
        in.seekg(static_cast<std::streamoff>(segment.p_offset));
        if (!in.read(notes.data(), static_cast<std::streamsize>(notes.size())))
            return {};
        for (std::size_t at = 0; at + sizeof(Elf64_Nhdr) <= notes.size();) {
            Elf64_Nhdr note {};
            std::memcpy(&note, notes.data() + at, sizeof note);
            const std::size_t name = at + sizeof note, desc = name + ((note.n_namesz + 3) & ~3u);
            const std::size_t next = desc + ((note.n_descsz + 3) & ~3u);
            if (next > notes.size())
                break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(notes.data() + name, "GNU", 4) == 0)
                return notes.substr(desc, note.n_descsz);
            at = next;
        }
    }
    return {};
}

// Whether two paths name the same file, files of the same bytes (a model document reached
// through a linked folder, or a copy the install made), or the same build of a library.
bool SameFileContent(const std::wstring& a, const std::wstring& b)
{
    std::error_code ec;
    const std::filesystem::path first(a), second(b);
    if (std::filesystem::equivalent(first, second, ec))
        return true;
    if (const std::string id = BuildId(first); !id.empty() && id == BuildId(second))
        return true;
    if (!std::filesystem::is_regular_file(first, ec) || !std::filesystem::is_regular_file(second, ec))
        return false;
    const auto size = std::filesystem::file_size(first, ec);
    if (ec || size != std::filesystem::file_size(second, ec) || ec)
        return false;
    std::ifstream one(first, std::ios::binary), two(second, std::ios::binary);
    char left[65536], right[65536];
    while (one && two) {
        one.read(left, sizeof left);
        two.read(right, sizeof right);
        if (one.gcount() != two.gcount() || std::memcmp(left, right, static_cast<std::size_t>(one.gcount())) != 0)
            return false;
    }
    return !one.bad() && !two.bad() && one.eof() && two.eof();
}

// A driver already installed with files of the same content is kept as it is: the printer is
// added with the installed files, so no printer of the driver changes.
void UseInstalledDriverFiles(DriverInfo& driver)
{
    const auto installed = FindPrinterDriver(driver.name, driver.environment);
    if (installed && SameFileContent(installed->driverPath, driver.driverPath)
        && SameFileContent(installed->dataFile, driver.dataFile)
        && SameFileContent(installed->configFile, driver.configFile)) {
        driver.driverPath = installed->driverPath;
        driver.dataFile = installed->dataFile;
        driver.configFile = installed->configFile;
    }
}

// Installing a driver replaces its files for every printer that uses it: said, and done only
// when asked for.
void CheckDriverReplacement(const DriverInfo& driver, bool replace)
{
    std::string users;
    for (const auto& name : PrintersChangedByDriver(driver))
        users += (users.empty() ? "\"" : ", \"") + Field(name) + "\"";
    if (users.empty())
        return;
    const std::string what = "driver \"" + Field(driver.name) + "\" is installed with data file "
        + Field(FindPrinterDriver(driver.name, driver.environment)->dataFile)
        + "; installing it with other files changes every printer of that driver (" + users + ")";
    if (!replace)
        throw Failure(what + "; give --replace-driver to do so, or a driver name of its own");
    std::fprintf(stderr, "qelplat: %s\n", what.c_str());
}

// The driver's data file must be a printer-model document: a printer set up with another file
// would fail only when its settings are first read.
std::wstring ModelDocument(const std::string& option, const std::string& path)
{
    std::wstring absolute = ExistingFile(option, path);
    const std::string problem = LtXmlLib20::PrinterModelProblem(Narrow(absolute));
    if (!problem.empty())
        throw Failure("--" + option + " " + path + " is not a printer-model document: " + problem);
    return absolute;
}

// The files of a printer model by name, found where they are installed: the model document in
// share/qelkpx2/printers beside the program's folder, the driver and its configuration library
// in lib/qelkpx2 (or, in a build tree, beside the program).
struct ModelFiles {
    std::string dataFile;
    std::string driverFile;
    std::string configFile;
};

ModelFiles FindModel(const std::string& name)
{
    if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-")
            != std::string::npos)
        throw UsageError("--model " + name + ": a model name is letters, digits, '-' and '_'");
    const auto self = ModuleFilePath(nullptr);
    if (!self)
        throw Failure("--model: the program's own folder is not known");
    const std::filesystem::path bin = self->parent_path();
    const std::filesystem::path models = bin.parent_path() / "share" / "qelkpx2" / "printers";
    std::error_code ec;
    ModelFiles files;
    files.dataFile = (models / (name + ".xml")).string();
    if (!std::filesystem::is_regular_file(files.dataFile, ec)) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(models, ec))
            if (entry.path().extension() == ".xml")
                names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        std::string known;
        for (const std::string& model : names)
            known += (known.empty() ? "" : ", ") + model;
        throw Failure("--model " + name + ": no model document " + files.dataFile
            + (known.empty() ? " (no models installed there)" : " (models: " + known + ")"));
    }
    for (const std::filesystem::path& folder : { bin.parent_path() / "lib" / "qelkpx2", bin })
        if (std::filesystem::is_regular_file(folder / "qelkpx2.so", ec)
            && std::filesystem::is_regular_file(folder / "qelkpx2mui.so", ec)) {
            files.driverFile = (folder / "qelkpx2.so").string();
            files.configFile = (folder / "qelkpx2mui.so").string();
            return files;
        }
    throw Failure("--model " + name + ": no driver (qelkpx2.so and qelkpx2mui.so) in "
        + (bin.parent_path() / "lib" / "qelkpx2").string() + " or " + bin.string());
}

// The printer's attributes in words, the number in brackets.
std::string AttributeWords(DWORD attributes)
{
    struct Word {
        DWORD bit;
        const char* text;
    };
    static constexpr Word kWords[] = {
        { PRINTER_ATTRIBUTE_QUEUED, "queued" },
        { PRINTER_ATTRIBUTE_DIRECT, "direct" },
        { PRINTER_ATTRIBUTE_DEFAULT, "default" },
        { PRINTER_ATTRIBUTE_SHARED, "shared" },
        { PRINTER_ATTRIBUTE_NETWORK, "network" },
        { PRINTER_ATTRIBUTE_LOCAL, "local" },
    };
    std::string words;
    DWORD named = 0;
    for (const Word& word : kWords)
        if (attributes & word.bit) {
            words += (words.empty() ? "" : ", ") + std::string(word.text);
            named |= word.bit;
        }
    if (attributes & ~named)
        words += (words.empty() ? "" : ", ") + std::string("others");
    char number[16];
    std::snprintf(number, sizeof number, "0x%08x", attributes);
    return (words.empty() ? std::string("none") : words) + " (" + number + ")";
}

// As the print system does once a printer is added: the driver's configuration library is told
// (its DrvPrtEvent, PRINTER_EVENT_INITIALIZE), so that it gives the printer the data a print needs.
// A library that cannot be loaded or has no such export is named; the printer stays added.
bool InitializePrinter(const std::wstring& printer, const std::wstring& configFile)
{
    constexpr int PrinterEventInitialize = 3;
    using PrinterEvent = BOOL (*)(const wchar_t* printerName, int event, DWORD flags, LPARAM param);
    const ScopedLibrary library { std::filesystem::path(configFile) };
    const auto event = library.Export<PrinterEvent>("DrvPrtEvent");
    if (!event) {
        std::fprintf(stderr,
            "qelplat: printer %s added, but its driver's configuration library %s %s: the printer has no "
            "printer data\n",
            Field(printer).c_str(), Field(configFile).c_str(),
            library.get() ? "has no printer event" : "could not be loaded");
        return false;
    }
    return event(printer.c_str(), PrinterEventInitialize, 0, 0) != 0;
}

// What the printer's queue holds, in words: "idle", or its jobs being printed, waiting in the
// queue and in error.
std::string PrinterState(const std::wstring& printer)
{
    int printing = 0, waiting = 0, failed = 0;
    for (const auto& job : ListJobs(std::wstring_view(printer))) {
        if (job.state == JobState::Spooling || job.state == JobState::Printing)
            ++printing;
        else if (job.state == JobState::Spooled)
            ++waiting;
        else if (job.state == JobState::Error)
            ++failed;
    }
    const auto jobs = [](int count) { return std::to_string(count) + (count == 1 ? " job" : " jobs"); };
    std::string words;
    const auto add = [&](const std::string& part) { words += (words.empty() ? "" : ", ") + part; };
    if (printing)
        add("printing " + jobs(printing));
    if (waiting)
        add(jobs(waiting) + " waiting");
    if (failed)
        add(jobs(failed) + " in error");
    return words.empty() ? "idle" : words;
}

// The location's tags (<O>HOSTNAME=host<) in words first, the text itself in brackets.
std::string LocationWords(const std::wstring& location)
{
    static constexpr std::pair<const wchar_t*, const char*> kTags[] = {
        { L"HOSTNAME=", "host name " },
        { L"LANGUAGE=", "language " },
    };
    std::string words;
    for (const auto& [tag, text] : kTags) {
        const std::size_t at = location.find(tag);
        if (at == std::wstring::npos)
            continue;
        const std::size_t from = at + std::wcslen(tag);
        const std::size_t end = location.find(L'<', from);
        words += (words.empty() ? "" : ", ") + std::string(text)
            + Field(location.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from));
    }
    return words.empty() ? Field(location) : words + " [" + Field(location) + "]";
}

} // namespace

int RunInit(const Args& args)
{
    if (!args.positional.empty())
        throw UsageError("init takes no arguments");
    if (const std::string problem = RootNotAFolderMessage(); !problem.empty())
        throw Failure(problem);
    Check(InitStore(), "store " + StorePath().string());
    std::printf("store: %s\n", StorePath().c_str());
    return ExitOk;
}

int RunPrinterAdd(const Args& args)
{
    if (args.positional.size() != 1)
        throw UsageError("printer add needs one printer name");
    DriverInfo driver;
    // A model by name gives the files and the driver name; each can still be given.
    std::optional<ModelFiles> model;
    if (auto name = args.Option("model"))
        model = FindModel(*name);
    const auto given = [&](const char* option, const std::string ModelFiles::*fallback) {
        if (auto value = args.Option(option); value || !model)
            return args.Required(option);
        return (*model).*fallback;
    };
    driver.name = Wide(model && !args.Option("driver-name") ? "qelkpx2 Driver " + *args.Option("model")
                                                            : args.Required("driver-name"));
    driver.driverPath = ExistingFile("driver-file", given("driver-file", &ModelFiles::driverFile));
    driver.dataFile = ModelDocument("data-file", given("data-file", &ModelFiles::dataFile));
    driver.configFile = ExistingFile("config-file", given("config-file", &ModelFiles::configFile));
    if (auto help = args.Option("help-file"))
        driver.helpFile = ExistingFile("help-file", *help);
    for (const auto& file : args.All("dependent-file"))
        driver.dependentFiles.push_back(ExistingFile("dependent-file", file));

    PrinterInfo printer;
    printer.name = Wide(args.positional[0]);
    if (!IsValidPrinterName(printer.name))
        throw UsageError("not a valid printer name: " + args.positional[0]);
    printer.driverName = driver.name;
    std::string port = args.Option("port").value_or("FILE:");
    // A port with a "/" is a file the printer's jobs go to.
    printer.portName = port.find('/') != std::string::npos ? AbsolutePath(port) : Wide(port);
    printer.comment = Wide(args.Option("comment").value_or(""));
    printer.location = Wide(args.Option("location").value_or(""));
    printer.shareName = Wide(args.Option("share").value_or(""));
    if (!printer.shareName.empty())
        printer.attributes |= PRINTER_ATTRIBUTE_SHARED;
    if (auto file = args.Option("devmode"))
        printer.devMode = ReadDevMode(*file);

    Check(InitStore(), "store " + StorePath().string());
    UseInstalledDriverFiles(driver);
    CheckDriverReplacement(driver, args.Option("replace-driver").has_value());
    Check(InstallPrinter(printer, driver), "printer " + args.positional[0]);
    // A printer of a model of ours, with the model's own driver, prints only once that driver has
    // set it up. A printer added with files of its own is set up by whoever gave them.
    if (model && !args.Option("config-file") && !InitializePrinter(printer.name, driver.configFile))
        return ExitFailed;
    return ExitOk;
}

int RunPrinterRemove(const Args& args)
{
    if (args.positional.size() != 1)
        throw UsageError("printer remove needs one printer name");
    Check(RemovePrinter(Wide(args.positional[0])), "printer " + args.positional[0]);
    return ExitOk;
}

int RunPrinterList(const Args& args)
{
    if (!args.positional.empty())
        throw UsageError("printer list takes no arguments");
    OpenExistingStore(); // an empty list must mean no printers
    for (const auto& printer : ListPrinters())
        std::printf("%s\t%s\t%s\t%s\n", Field(printer.name).c_str(), Field(printer.driverName).c_str(),
            Field(printer.portName).c_str(), PrinterState(printer.name).c_str());
    return ExitOk;
}

int RunPrinterShow(const Args& args)
{
    if (args.positional.size() != 1)
        throw UsageError("printer show needs one printer name");
    OpenExistingStore();
    auto printer = FindPrinter(Wide(args.positional[0]));
    if (!printer)
        throw Failure("printer " + args.positional[0] + ": " + ErrorText(ERROR_INVALID_PRINTER_NAME));
    std::printf("Name: %s\n", Field(printer->name).c_str());
    std::printf("Share: %s\n", Field(printer->shareName).c_str());
    std::printf("Port: %s\n", Field(printer->portName).c_str());
    std::printf("Driver: %s\n", Field(printer->driverName).c_str());
    std::printf("Comment: %s\n", Field(printer->comment).c_str());
    std::printf("Location: %s\n", LocationWords(printer->location).c_str());
    std::printf("Attributes: %s\n", AttributeWords(printer->attributes).c_str());
    if (printer->devMode)
        std::printf("DEVMODE: %zu bytes\n", printer->devMode->size());
    else
        std::printf("DEVMODE: none\n");
    if (auto driver = FindPrinterDriver(printer->driverName)) {
        if (args.Flag("verbose"))
            std::printf("Environment: %s\n", Field(driver->environment).c_str());
        std::printf("Driver file: %s\n", Field(driver->driverPath).c_str());
        std::printf("Data file: %s\n", Field(driver->dataFile).c_str());
        std::printf("Config file: %s\n", Field(driver->configFile).c_str());
        std::printf("Help file: %s\n", Field(driver->helpFile).c_str());
        for (const auto& file : driver->dependentFiles)
            std::printf("Dependent file: %s\n", Field(file).c_str());
    }
    if (args.Flag("verbose"))
        std::printf("Data key: HKLM\\%s\n", Field(PrinterDataKeyPath(printer->name)).c_str());
    return ExitOk;
}

} // namespace qelplat
