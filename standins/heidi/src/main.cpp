// qelheidihost PLUGIN [--driver legacy|new|zero|silent] [--ism N] [--ole N] [--mode 0|1|7] [--key]
//              [--png FILE] [--log FILE]
// Plays the CAD program: loads the plug-in, gives its device a plotter definition on the
// scripted printer, starts a document, plots one synthetic image over a grey page and writes
// the page as PNG and every escape as a line "escape CODE in=N out=N result=N [text=T]".
#include "heidi/HostSession.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: qelheidihost PLUGIN [--driver legacy|new|zero|silent] [--ism N] [--ole N] "
                 "[--mode 0|1|7] [--key] [--png FILE] [--log FILE]\n";
    return 2;
}

bool ToInt(const char* text, int& value)
{
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == std::strlen(text);
    } catch (...) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string plugin = argv[1], driver = "new", png, log;
    int ism = 3, ole = 3, mode = 7;
    bool key = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--key")
            key = true;
        else if ((arg == "--driver" || arg == "--png" || arg == "--log") && (v = next()))
            (arg == "--driver" ? driver : arg == "--png" ? png : log) = v;
        else if ((arg == "--ism" || arg == "--ole" || arg == "--mode") && (v = next())
                 && ToInt(v, arg == "--ism" ? ism : arg == "--ole" ? ole : mode))
            continue;
        else
            return Usage();
    }
    if (mode != 0 && mode != 1 && mode != 7)
        return Usage();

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
        return Usage();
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
    if (!host.Load(plugin, error)) {
        std::cerr << "qelheidihost: " << error << "\n";
        return 1;
    }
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
        status = 1;
    }
    std::ofstream logFile;
    if (!log.empty())
        logFile.open(log);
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
