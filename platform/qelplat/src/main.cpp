// qelplat: sets up and inspects the platform root as a user would with the printer
// control panel: the store, printers and their drivers, printer data, registry values and
// spool jobs.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "Commands.h"
#include "plat/Text.h"

using namespace qelplat;

namespace {

// One row ties a command's words to its help text, its options and its function. The three strings
// may be empty but not null, since Find and PrintUsage read them without a test.
struct Command {
    const char* words;   // the command's own words
    const char* usage;   // what follows them
    const char* options; // see ParseArgs
    int (*run)(const Args&);
};

constexpr const char* ValueOptions = "type=";

// Find takes the first row that matches, so a command whose words begin those of another would
// have to stand after it. In `options` a name with "=" takes a value and one without, such as
// "verbose", is a flag. A new row is enough for both dispatch and usage.
constexpr Command Commands[] = {
    { "init", "", "", RunInit },
    { "printer add",
        "NAME --model M | --driver-name D --driver-file F --data-file F --config-file F [--port P] "
        "[--devmode FILE] [--comment T] [--location T] [--share S] [--help-file F] [--dependent-file F]... "
        "[--replace-driver]",
        "model= driver-name= driver-file= data-file= config-file= port= devmode= comment= location= share= help-file= "
        "dependent-file=* replace-driver",
        RunPrinterAdd },
    { "printer remove", "NAME", "", RunPrinterRemove },
    { "printer list", "", "", RunPrinterList },
    { "printer show", "NAME [--verbose]", "verbose", RunPrinterShow },
    { "reg get", "HKCU|HKLM\\KEY NAME", "", RunRegGet },
    { "reg set", "HKCU|HKLM\\KEY NAME VALUE... [--type sz|expand_sz|dword|qword|binary|multi_sz]", ValueOptions,
        RunRegSet },
    { "reg delete", "HKCU|HKLM\\KEY [NAME]", "", RunRegDelete },
    { "reg list", "HKCU|HKLM\\KEY [--verbose]", "verbose", RunRegList },
    { "data get", "PRINTER NAME [--key SUB]", "key=", RunDataGet },
    { "data set", "PRINTER NAME VALUE... [--key SUB] [--type sz|expand_sz|dword|qword|binary|multi_sz]",
        "key= type=", RunDataSet },
    { "data delete", "PRINTER NAME [--key SUB]", "key=", RunDataDelete },
    { "data list", "PRINTER [--key SUB] [--verbose]", "key= verbose", RunDataList },
    { "job list", "[PRINTER]", "", RunJobList },
    { "job show", "ID", "", RunJobShow },
    { "job extract", "ID FILE|-", "", RunJobExtract },
    { "job delete", "ID", "", RunJobDelete },
};

// Cuts at single spaces: "printer add" gives "printer" and "add". The views point into the given
// text, so it has to outlive them; here it is a string literal of the table.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    while (!text.empty()) {
        std::size_t space = text.find(' ');
        words.push_back(text.substr(0, space));
        if (space == std::string_view::npos)
            break;
        text.remove_prefix(space + 1);
    }
    return words;
}

void PrintUsage(std::FILE* out)
{
    std::fprintf(out, "usage:\n");
    // The space before the usage is printed only if there is one, so `init` leaves none at the end
    // of its line.
    for (const auto& command : Commands)
        std::fprintf(out, "  qelplat %s%s%s\n", command.words, *command.usage ? " " : "", command.usage);
    std::fprintf(out, "Binary values are hex digits; HKLM and printer data need the administrator right.\n");
}

const Command* Find(const std::vector<std::string>& argv, std::size_t& used)
{
    for (const auto& command : Commands) {
        auto words = Words(command.words);
        // Keeps argv[i] below in range: "printer" alone is shorter than "printer add" and is
        // passed over.
        if (argv.size() < words.size())
            continue;
        bool match = true;
        for (std::size_t i = 0; i < words.size(); ++i)
            match = match && argv[i] == words[i];
        if (match) {
            // Set only on a match. The caller drops that many words, so ParseArgs sees just what
            // follows the command.
            used = words.size();
            return &command;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    // A byte that is not UTF-8 would become U+FFFD and name something else: refuse it.
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Checked before a command is even looked up, so nothing has been read or written when a
        // word is refused. The number printed counts from 1, the program's own name left out.
        if (!plat::IsValidUtf8(words[i])) {
            std::fprintf(stderr, "qelplat: argument %zu is not valid UTF-8\n", i + 1);
            return ExitUsage;
        }
    }
    // Asked-for help goes to standard output and succeeds; the same text after a wrong command
    // goes to standard error with ExitUsage.
    if (words.size() == 1 && (words[0] == "help" || words[0] == "--help" || words[0] == "-h")) {
        PrintUsage(stdout);
        return ExitOk;
    }
    std::size_t used = 0;
    const Command* command = Find(words, used);
    if (!command) {
        // Without any words there is no command to name, and words[0] would not exist.
        if (!words.empty())
            std::fprintf(stderr, "qelplat: unknown command: %s\n", words[0].c_str());
        PrintUsage(stderr);
        return ExitUsage;
    }
    try {
        // Parsing stands inside the try block so that a UsageError from it is answered with this
        // command's usage line, like one thrown by the command itself.
        Args args = ParseArgs(std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(used), words.end()),
            command->options);
        // Tested before `run`, so a command line that asks for help carries nothing out.
        if (args.help) {
            std::printf("usage: qelplat %s %s\n", command->words, command->usage);
            return ExitOk;
        }
        return command->run(args);
    } catch (const UsageError& e) {
        // Wrong usage has its own exit code and repeats the usage line. The two handlers below
        // print only the message, since the command was understood but failed.
        std::fprintf(stderr, "qelplat: %s\nusage: qelplat %s %s\n", e.what(), command->words, command->usage);
        return ExitUsage;
    } catch (const Failure& e) {
        std::fprintf(stderr, "qelplat: %s\n", e.what());
        return ExitFailed;
    } catch (const std::exception& e) {
        // The handler for everything else comes last, as it would also take any exception derived
        // from std::exception. It turns, say, a failed allocation into a message and an exit code.
        std::fprintf(stderr, "qelplat: %s\n", e.what());
        return ExitFailed;
    }
}
