/*
 * Turns a program's arguments into an Args of options and positional words, and maps failures to
 * messages and exit codes. RunProgram drives it: ParseArgs checks the words against a declared
 * option list, then the program's own function runs with the result. Wrong use is thrown as
 * UsageError by the parser and the argument helpers, so those helpers belong inside the function
 * given to RunProgram, which catches it.
 */
#include "plat/CommandLine.h"

#include <cstdio>
#include <sstream>

#include "plat/Errors.h"

namespace plat {

namespace {

// One word of the option list: "out=" takes a value, "define=*" takes one and may be repeated,
// "quiet" is a flag.
struct OptionSpec {
    std::string name;
    bool takesValue { false };
    bool repeatable { false };
};

std::vector<OptionSpec> ParseOptionList(std::string_view optionList)
{
    std::vector<OptionSpec> options;
    std::istringstream in { std::string(optionList) };
    std::string word;
    while (in >> word) {
        OptionSpec option;
        if (word.ends_with("=*")) {
            option.takesValue = option.repeatable = true;
            word.resize(word.size() - 2);
        } else if (word.ends_with("=")) {
            option.takesValue = true;
            word.pop_back();
        }
        option.name = word;
        options.push_back(option);
    }
    return options;
}

} // namespace

std::optional<std::string> Args::Option(const std::string& name) const
{
    auto it = options.find(name);
    if (it == options.end() || it->second.empty())
        return std::nullopt;
    return it->second.front();
}

// The reference points into this Args or to a shared empty vector, so it must not outlive the
// Args.
const std::vector<std::string>& Args::All(const std::string& name) const
{
    static const std::vector<std::string> none;
    auto it = options.find(name);
    return it == options.end() ? none : it->second;
}

std::string Args::Required(const std::string& name) const
{
    // An empty value, as in "--out=", counts as given.
    auto value = Option(name);
    if (!value)
        throw UsageError("--" + name + " is required");
    return *value;
}

// Walks the words once and keeps the order of positional ones; words with a single dash are
// positional too. The first error throws, even after --help was seen.
Args ParseArgs(const std::vector<std::string>& words, std::string_view options)
{
    const auto declared = ParseOptionList(options);
    Args args;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || !word.starts_with("--")) {
            args.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> value;
        // Split at the first '=' only: "--define=a=b" gives the name "define" and the value "a=b".
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionSpec* option = nullptr;
        for (const auto& s : declared)
            if (s.name == name)
                option = &s;
        // Undeclared --help works as a plain flag only; "--help=x" falls through to the
        // unknown-option error. A declared "help" is treated like other options.
        if (!option && name == "help" && !value) {
            args.help = true;
            continue;
        }
        if (!option)
            throw UsageError("unknown option --" + name);
        if (option->takesValue && !value) {
            if (i + 1 >= words.size())
                throw UsageError("--" + name + " needs a value");
            // The next word is taken as it is, even if it starts with "--", and ++i keeps the loop
            // from reading it again.
            value = words[++i];
        }
        if (!option->takesValue && value)
            throw UsageError("--" + name + " takes no value");
        auto& values = args.options[name];
        if (!values.empty() && !option->repeatable)
            throw UsageError("--" + name + " given twice");
        // A flag stores an empty string, so its list is not empty: Option() then finds it and a
        // second use is noticed.
        values.push_back(value.value_or(""));
    }
    return args;
}

long long ParseNumberArg(const std::string& option, const std::string& text, long long minimum, long long maximum)
{
    const std::string range = " (" + std::to_string(minimum) + " to " + std::to_string(maximum) + ")";
    // Digits only, so no sign or blank. 18 digits stay below the long long limit of about 9.2e18,
    // so stoll cannot overflow; leading zeros count towards the 18.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError(option + " " + text + ": not a number" + range);
    const long long value = std::stoll(text);
    if (value < minimum || value > maximum)
        throw UsageError(option + " " + text + ": out of range" + range);
    return value;
}

int RunProgram(int argc, char** argv, const char* program, const std::string& usage, std::string_view options,
    const std::function<int(const Args&)>& run)
{
    try {
        // argv[0] is skipped, so argc must be at least 1.
        const Args args = ParseArgs(std::vector<std::string>(argv + 1, argv + argc), options);
        if (args.help) {
            std::printf("usage: %s\n", usage.c_str());
            return ExitOk;
        }
        return run(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\nusage: %s\n", program, e.what(), usage.c_str());
        return ExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return ExitFailed;
    }
}

std::string OutputFileArg(const Args& args)
{
    if (args.positional.empty())
        throw UsageError("no output file given");
    if (args.positional.size() > 1)
        throw UsageError("one output file only, not " + std::to_string(args.positional.size()));
    const std::string& path = args.positional.front();
    // Single-dash words, and any word after "--", arrive here as positional. "./-x" still names
    // such a file.
    if (path.starts_with("-"))
        throw UsageError(path + ": an output file named like an option is not written");
    return path;
}

std::string ErrorText(LONG code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_INVALID_HANDLE: return "invalid handle";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory";
    case ERROR_INVALID_PARAMETER: return "invalid parameter";
    case ERROR_BAD_PATHNAME: return "bad key path (empty key name or leading \\)";
    case ERROR_KEY_DELETED: return "the key has been deleted";
    case ERROR_TIMEOUT: return "the store is busy (time-out)";
    case ERROR_REGISTRY_IO_FAILED: return "the store cannot be read or written";
    case ERROR_INVALID_PRINTER_NAME: return "no such printer, or not a valid printer name";
    case ERROR_PRINTER_ALREADY_EXISTS: return "a printer of that name exists";
    case ERROR_UNKNOWN_PRINTER_DRIVER: return "unknown printer driver";
    case ERROR_PATH_NOT_FOUND: return "the folder does not exist";
    case ERROR_INVALID_NAME: return "not a valid file name";
    case ERROR_SHARING_VIOLATION: return "in use";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_WRITE_PROTECT: return "the file system is read-only";
    case ERROR_WRITE_FAULT: return "cannot be written (disk full?)";
    case ERROR_PRINT_CANCELLED: return "the job was deleted";
    case ERROR_INVALID_DATATYPE: return "data type not supported (only RAW)";
    // Codes without a text of their own keep their number in the message.
    default: return "error " + std::to_string(code);
    }
}

} // namespace plat
