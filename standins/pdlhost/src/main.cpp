// qelpdlrender SCRIPT [TRACE]: runs the PDL kernel over the sections of the script, writes each
// page as PBM where the script says "output", and the host's trace to TRACE (or standard output).
// A section refused, ended in an error or without a page, and a page not written, give a line on
// standard error each and exit status 1; commands skipped on a delivered page give a warning line
// and leave the status 0.
#include "pdlhost/ScriptedAutomate.h"
#include "pdlhost/ScriptedHost.h"
#include "plat/CommandLine.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

const char* const kUsage
    = "qelpdlrender SCRIPT [TRACE]\n"
      "  Renders the sections of the script with the PDL kernel; the trace goes to TRACE (or standard\n"
      "  output) as the rendering goes. A section names its reader by number or as cc, cals, ascii, c4,\n"
      "  cals2, hpgl2, hpgl, tiff, text, jfif or dwf (section emulation=hpgl2 ...).";

int Render(const plat::Args& args)
{
    if (args.positional.empty() || args.positional.size() > 2)
        throw plat::UsageError(args.positional.empty() ? "no script given" : "unexpected argument " + args.positional[2]);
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
        std::fprintf(stderr, "qelpdlrender: %s: %s\n", scriptFile.c_str(), error.c_str());
        return plat::ExitUsage;
    }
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
    return plat::RunProgram(argc, argv, "qelpdlrender", kUsage, "", Render);
}
