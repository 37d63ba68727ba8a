// qelpdlrender SCRIPT [TRACE]: runs the PDL kernel over the sections of the script, writes each
// page as PBM where the script says "output", and the host's trace to TRACE (or standard output).
// A section refused, ended in an error or without a page, and a page not written, give a line on
// standard error each and exit status 1.
#include "pdlhost/ScriptedAutomate.h"
#include "pdlhost/ScriptedHost.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: qelpdlrender SCRIPT [TRACE]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qelpdlrender: cannot read %s\n", argv[1]);
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string dir = argv[1];
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    pdlhost::Script script;
    std::string error;
    if (!pdlhost::parseScript(text.str(), dir, script, error)) {
        std::fprintf(stderr, "qelpdlrender: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    for (int32_t code : script.scriptedLanguages)
        pdlhost::registerScriptedAutomate(code);
    pdlhost::ScriptedHost host(std::move(script));
    host.run();
    std::ofstream traceFile;
    if (argc == 3) {
        traceFile.open(argv[2], std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::fprintf(stderr, "qelpdlrender: cannot write %s\n", argv[2]);
            return 2;
        }
    }
    std::ostream& out = argc == 3 ? static_cast<std::ostream&>(traceFile) : std::cout;
    for (const std::string& line : host.trace())
        out << line << '\n';
    for (const std::string& line : host.failures())
        std::fprintf(stderr, "qelpdlrender: %s\n", line.c_str());
    return host.failures().empty() ? 0 : 1;
}
