// qelheidihost PLUGIN [--driver legacy|new|zero|silent] [--ism N] [--ole N] [--mode 0|1|7] [--key]
//              [--png FILE] [--log FILE]
// Plays the CAD program: loads the plug-in, gives its device a plotter definition on the
// scripted printer, starts a document, plots one synthetic image over a grey page and writes
// the page as PNG and every escape as a line "escape CODE in=N out=N result=N [text=T]".
// Exit status: 0 done, 1 a failure (plug-in, files), 2 a wrong command line.
#include "heidi/HostSession.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "plat/CommandLine.h"

namespace {

const char* const kUsage
    = "qelheidihost PLUGIN [--driver legacy|new|zero|silent] [--ism N] [--ole N] [--mode 0|1|7] [--key]\n"
      "                    [--png FILE] [--log FILE]\n"
      "  Plots one synthetic image through the plug-in on a scripted printer; writes the page as PNG\n"
      "  and one line per escape (standard output without --log).";

int Run(const plat::Args& args)
{
    if (args.positional.empty())
        throw plat::UsageError("no plug-in given");
    if (args.positional.size() > 1)
        throw plat::UsageError("unexpected argument " + args.positional[1]);
    const std::string plugin = args.positional[0];
    const std::string driver = args.Option("driver").value_or("new");
    const std::string png = args.Option("png").value_or(""), log = args.Option("log").value_or("");
    const auto number = [&](const char* name, int otherwise) {
        const auto text = args.Option(name);
        return text ? static_cast<int>(plat::ParseNumberArg(std::string("--") + name, *text, 0, 127)) : otherwise;
    };
    const int ism = number("ism", 3), ole = number("ole", 3), mode = number("mode", 7);
    const bool key = args.Flag("key");
    if (mode != 0 && mode != 1 && mode != 7)
        throw plat::UsageError("--mode " + std::to_string(mode) + ": not 0, 1 or 7");

    auto printer = std::make_shared<heidi::ScriptedPrinter>();
    if (driver == "legacy")
        printer->kind = heidi::ScriptedPrinter::Kind::Legacy;
    else if (driver == "new")
        printer->kind = heidi::ScriptedPrinter::Kind::NewProtocol;
    else if (driver == "zero")
        printer->kind = heidi::ScriptedPrinter::Kind::NewZero;
    else if (driver == "silent")
        printer->kind = heidi::ScriptedPrinter::Kind::Silent;
    else
        throw plat::UsageError("--driver " + driver + ": not legacy, new, zero or silent");
    for (int level = 0; level < 6; ++level) {
        printer->ismRange[level][0] = 1 + level / 2;
        printer->ismRange[level][1] = 8;
        printer->oleReduction[level] = 1 + level;
    }
    printer->quality[0] = 2;
    printer->quality[1] = 6;
    printer->quality[2] = 2;
    printer->page = { 600, 400, 300 };

    heidi::HostSession host(printer);
    std::string error;
    if (!host.Load(plugin, error))
        throw std::runtime_error(error);
    host.device->ism_quality = static_cast<std::int8_t>(ism);
    host.device->ole_quality = static_cast<std::int8_t>(ole);
    host.device->current_renderer_options().m_color_system = 1;
    host.Define({});
    host.StartDocument();
    host.Fill(plat::RGB(200, 200, 200));

    heidi::SyntheticImage image(60, 40, 60, 300, 240, 160);
    image.request.pixel_type = mode == 0 ? 0 : mode == 1 ? 1 : 3;
    image.request.foreground[0] = 200;
    image.request.transparent = key;
    if (key) {
        image.keyLeft = 20;
        image.keyRight = 30;
    }
    host.Draw(image, 60, 300, false);
    host.device->end_document();

    int status = 0;
    if (!png.empty() && !host.SavePng(png)) {
        std::cerr << "qelheidihost: cannot write " << png << "\n";
        status = plat::ExitFailed;
    }
    std::ofstream logFile;
    if (!log.empty()) {
        logFile.open(log);
        if (!logFile)
            throw std::runtime_error("cannot write " + log);
    }
    std::ostream& out = log.empty() ? std::cout : logFile;
    for (const auto& e : printer->Log()) {
        out << "escape " << e.code << " in=" << e.input.size() << " out=" << e.outSize << " result=" << e.result;
        if (!e.input.empty())
            out << " text=" << std::string(reinterpret_cast<const char*>(e.input.data()),
                                             strnlen(reinterpret_cast<const char*>(e.input.data()), e.input.size()));
        out << "\n";
    }
    for (const auto& r : host.handler->reports)
        out << "error " << r.argument() << "\n";
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    return plat::RunProgram(argc, argv, "qelheidihost", kUsage, "driver= ism= ole= mode= key png= log=", Run);
}
