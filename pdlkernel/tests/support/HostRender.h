#pragma once
// Host tests: one section rendered by qelpdlrender (the kernel library in the stand-in host) in a
// process of its own, its pages written as PBM files into the test's folder.
#include "plat/test/TempRoot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hostrender {

// Runs qelpdlrender on DIR/script.txt with its trace in DIR/trace.txt and its errors in
// DIR/stderr.txt; answers the process's exit status.
inline int runScript(const std::filesystem::path& dir)
{
    return plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + (dir / "script.txt").string() + " "
        + (dir / "trace.txt").string() + " 2>" + (dir / "stderr.txt").string());
}

// Runs qelpdlrender on DIR/NAME.txt with its trace in DIR/NAME-trace.txt and its errors in
// DIR/NAME-stderr.txt; answers the process's exit status.
inline int runNamed(const std::filesystem::path& dir, const std::string& name)
{
    const auto quoted = [&](const std::string& file) { return "'" + (dir / file).string() + "'"; };
    return plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + quoted(name + ".txt") + " "
        + quoted(name + "-trace.txt") + " 2>" + quoted(name + "-stderr.txt"));
}

// Writes `script` to DIR/script.txt and runs it; `trace` receives DIR/trace.txt. Answers the
// process's exit status.
inline int runScript(const std::filesystem::path& dir, const std::string& script, std::string& trace)
{
    std::ofstream(dir / "script.txt") << script;
    const int status = runScript(dir);
    std::ifstream in(dir / "trace.txt");
    trace.clear();
    for (std::string line; std::getline(in, line);)
        trace += line + "\n";
    return status;
}

// Writes `data` to DIR/dataName and a script giving `strip` lines a strip, pages DIR/page-N.pbm
// and one section with the keys `section`; runs qelpdlrender with its trace in DIR/trace.txt and
// its errors in DIR/stderr.txt. Answers the trace without the "rendered" timing lines; `status`
// is the process's exit status.
inline std::vector<std::string> renderSection(const std::filesystem::path& dir, const std::string& dataName,
    const std::string& data, const std::string& section, int& status, int strip = 256)
{
    const std::filesystem::path file = dir / dataName;
    std::ofstream(file, std::ios::binary) << data;
    const std::filesystem::path script = dir / "script.txt";
    std::ofstream(script) << "strip " << strip << "\noutput " << (dir / "page-%d.pbm").string() << "\nsection "
                          << section << "\ndata-file " << file.string() << "\n";
    status = runScript(dir);
    std::vector<std::string> lines;
    std::ifstream in(dir / "trace.txt");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("rendered", 0) != 0)
            lines.push_back(line);
    return lines;
}

// The bytes a trace's "Please, adds N bytes in PDL heap" asks for: what the heap the kernel was
// started with lacks of its budget for interpretation and rendering; 0 when the heap meets it.
inline long shortfall(const std::string& trace)
{
    const std::string please = "message 1 Please, adds ";
    const size_t at = trace.find(please);
    return at == std::string::npos ? 0 : std::max(std::atol(trace.c_str() + at + please.size()), 1L);
}

// The same over a trace kept line by line.
inline long shortfall(const std::vector<std::string>& trace)
{
    for (const std::string& line : trace)
        if (const long bytes = shortfall(line))
            return bytes;
    return 0;
}

// ImageMagick's `format` of an image file (cropped to "WxH+X+Y" first when given), newlines removed.
inline std::string magick(const std::string& file, const std::string& format, const std::string& crop = "")
{
    std::string out = plat::test::CaptureShell("convert " + file + (crop.empty() ? "" : " -crop " + crop) + " -format '"
        + format + "' info: 2>/dev/null");
    std::erase(out, '\n');
    return out;
}

// The pixel at (x along the line, y the line) of an image file as "R,G,B".
inline std::string pixel(const std::string& file, int x, int y)
{
    const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    return magick(file, "%[fx:round(255*" + p + ".r)],%[fx:round(255*" + p + ".g)],%[fx:round(255*" + p + ".b)]");
}

} // namespace hostrender
