// qelpdlrender SCRIPT [TRACE]: runs the PDL kernel over the sections of the script, writes each
// page as PBM where the script says "output", and the host's trace to TRACE (or standard output).
// A section refused, ended in an error or without a page, and a page not written, give a line on
// standard error each and exit status 1; commands skipped on a delivered page give a warning line
// and leave the status 0.
// qelpdlrender [options] -o PAGE FILE...: the files rendered without a script (FileRender.h).
#include "FileRender.h"
#include "kernel/include/QzLanguages.h"
#include "pdlhost/ScriptedAutomate.h"
#include "pdlhost/ScriptedHost.h"
#include "plat/CommandLine.h"
#include "standin/PageKind.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

const std::string kUsage
    = "qelpdlrender [options] -o PAGE.png|PAGE.tif|PAGE.pbm FILE...\n"
      "       qelpdlrender SCRIPT [TRACE]\n"
      "  The first form renders the files with the PDL kernel, each in its page language (found from\n"
      "  its first bytes unless --emulation says it), one page after the other; a %d in PAGE numbers\n"
      "  the pages' files. Progress goes to standard error.\n"
      "  -o, --output PAGE        .png (a picture to look at), .tif (group 4) or .pbm\n"
      "  --emulation E            "
    + qz::languageNames(" or ")
    + "\n"
      "  --resolution DPI         dots per inch (default 300)\n"
      "  --page-size A0..A4|WxL   the default page size of HP-GL/2 plots, in millimetres\n"
      "  --fit WxH                the PNG scaled down to fit W x H pixels\n"
      "  --scale F                the PNG scaled by F (above 0, at most 1)\n"
      "  --strip LINES            lines rendered at a time (default 256)\n"
      "  --threads N              threads rendering a page's strips (default 0: one per core, at\n"
      "                           most 16; 1 renders them one after the other)\n"
      "  --heap BYTES             the kernel's heap (default: the page language's; a drawing\n"
      "                           too big for it is drawn in several frames)\n"
      "  --trace FILE             the host's trace of the rendering\n"
      "  The second form renders the sections of the script; the trace goes to TRACE (or standard\n"
      "  output) as the rendering goes. A section names its reader by number or as\n"
      "  "
    + qz::languageNames(" or ")
    + " (section emulation=hpgl2 ...); --threads N there\n"
      "  overrides the script's threads line.";

int Render(const plat::Args& args)
{
    if (args.Option("output"))
        return pdlhost::RenderFiles(args);
    for (const char* option : { "emulation", "resolution", "page-size", "fit", "scale", "strip", "heap", "trace" })
        if (args.Option(option))
            throw plat::UsageError(std::string("--") + option + " renders files: give -o PAGE");
    if (args.positional.empty() || args.positional.size() > 2)
        throw plat::UsageError(args.positional.empty() ? "no script given" : "unexpected argument " + args.positional[2]);
    const long long threads
        = args.Option("threads") ? plat::ParseNumberArg("--threads", *args.Option("threads"), 0, 16) : -1;
    const std::string scriptFile = args.positional[0];
    std::ifstream in(scriptFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qelpdlrender: cannot read %s\n", scriptFile.c_str());
        return plat::ExitFailed;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string dir = scriptFile;
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    pdlhost::Script script;
    std::string error;
    if (!pdlhost::parseScript(text.str(), dir, script, error)) {
        // Without -o the one file is a script of host commands: a page file given so is said to be one.
        const standin::PageKind kind = standin::DetectPageKindOfFile(scriptFile);
        if (!kind.emulation.empty())
            std::fprintf(stderr,
                "qelpdlrender: %s seems to be %s, not a script of host commands (without -o the one file "
                "given is such a script); qelpdlrender -o page.png %s renders it\n",
                scriptFile.c_str(), kind.what.c_str(), scriptFile.c_str());
        else
            std::fprintf(stderr,
                "qelpdlrender: %s: %s (without -o the one file given is a script of host commands; a page file "
                "is rendered by qelpdlrender -o page.png %s)\n",
                scriptFile.c_str(), error.c_str(), scriptFile.c_str());
        return plat::ExitUsage;
    }
    if (threads >= 0)
        script.threads = static_cast<int32_t>(threads);
    std::ofstream traceFile;
    if (args.positional.size() == 2) {
        traceFile.open(args.positional[1], std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::fprintf(stderr, "qelpdlrender: cannot write %s\n", args.positional[1].c_str());
            return plat::ExitFailed;
        }
    }
    for (int32_t code : script.scriptedLanguages)
        pdlhost::registerScriptedAutomate(code);
    pdlhost::ScriptedHost host(std::move(script));
    host.setTraceSink(traceFile.is_open() ? static_cast<std::ostream*>(&traceFile) : &std::cout);
    host.run();
    for (const std::string& line : host.warnings())
        std::fprintf(stderr, "qelpdlrender: warning: %s\n", line.c_str());
    for (const std::string& line : host.failures())
        std::fprintf(stderr, "qelpdlrender: %s\n", line.c_str());
    return host.failures().empty() ? plat::ExitOk : plat::ExitFailed;
}

} // namespace

int main(int argc, char** argv)
{
    // The strip renderers' threads allocate from the one heap arena: their blocks are few and
    // large, taken once a frame, and an arena of its own for each kept megabytes of a page's
    // memory resident after the blocks were freed.
    mallopt(M_ARENA_MAX, 1);
    // "-o" is the short name of --output.
    std::vector<std::string> words(argv, argv + argc);
    for (std::size_t i = 1; i < words.size() && words[i] != "--"; ++i)
        if (words[i] == "-o")
            words[i] = "--output";
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    return plat::RunProgram(static_cast<int>(pointers.size()), pointers.data(), "qelpdlrender", kUsage,
        pdlhost::kFileOptions, Render);
}
