#include "FileRender.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <streambuf>

#include "kernel/include/QzLanguages.h"
#include "PageImages.h"
#include "pdlhost/ScriptedHost.h"
#include "standin/PageKind.h"

namespace pdlhost {

namespace {

namespace fs = std::filesystem;

// A PNG at full size is made up to this many pixels; a larger page needs --fit or --scale.
constexpr double kMaximumPngPixels = 64.0 * 1024 * 1024;

bool EndsWith(const std::string& text, const char* end)
{
    const std::string tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The trace as it is written: kept in the trace file when one was asked for, and each rendered
// strip shown on standard error with the page's total ("strip 12 of 92"), on one line of a
// terminal. A page in partial frames renders each strip once a frame: its strips are shown once,
// as its final frame renders them (the earlier frames' strips are drawn over again).
class ProgressBuffer : public std::streambuf {
public:
    ProgressBuffer(std::ostream* trace, std::vector<std::string> files, int stripLines)
        : m_trace(trace), m_files(std::move(files)), m_stripLines(stripLines), m_terminal(::isatty(2) != 0)
    {
    }
    ~ProgressBuffer() override { EndLine(); }

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return 0;
        if (c == '\n') {
            Line(m_line);
            m_line.clear();
        } else {
            m_line += static_cast<char>(c);
        }
        return c;
    }

private:
    void Line(const std::string& line)
    {
        if (m_trace)
            *m_trace << line << '\n';
        unsigned section = 0;
        int id = 0, first = 0, last = 0, lines = 0;
        char kind[16] = {};
        if (std::sscanf(line.c_str(), "section %u", &section) == 1 && section >= 1 && section <= m_files.size()) {
            m_file = m_files[section - 1];
        } else if (std::sscanf(line.c_str(), "schedule %d %15s", &id, kind) == 2) {
            if (std::strcmp(kind, "partial") == 0)
                m_partial.insert(id);
            else
                m_partial.erase(id);
        } else if (std::sscanf(line.c_str(), "rendered %d (lines %d-%d of %d)", &id, &first, &last, &lines) == 4
            && lines > 0 && !m_partial.contains(id)) {
            const int total = (lines + m_stripLines - 1) / m_stripLines;
            const int strip = first / m_stripLines + 1;
            std::fprintf(stderr, "%sqelpdlrender: %s: strip %d of %d%s", m_terminal ? "\r" : "", m_file.c_str(), strip,
                total, m_terminal ? "" : "\n");
            m_open = m_terminal;
        }
    }
    void EndLine()
    {
        if (m_open)
            std::fputc('\n', stderr);
        m_open = false;
    }

public:
    // A message of its own on standard error starts on a line of its own.
    void Interrupt() { EndLine(); }

private:
    std::ostream* m_trace;
    std::vector<std::string> m_files;
    int m_stripLines;
    bool m_terminal;
    bool m_open { false };
    // Frames scheduled as partial frames of a page.
    std::set<int> m_partial;
    std::string m_file;
    std::string m_line;
};

// The name of page `page` of the output: "%d" is its number.
std::string PageName(const std::string& pattern, int page)
{
    std::string name = pattern;
    if (const auto at = name.find("%d"); at != std::string::npos)
        name.replace(at, 2, std::to_string(page));
    return name;
}

// A PBM of the first `width` pixels of each line of a page whose lines are `stride` bytes: lines
// of (width + 7) / 8 bytes, the bits past the width cleared (ink there lies beyond the image),
// written line by line from the page as it is (never copied whole).
bool WritePbm(const std::string& path, const std::vector<std::uint8_t>& bits, std::size_t stride, int lines, int width)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
    const std::uint8_t lastMask = width % 8 ? static_cast<std::uint8_t>(0xFF00 >> (width % 8)) : 0xFF;
    std::vector<std::uint8_t> line(bytes, 0);
    bool written = std::fprintf(file, "P4\n%d %d\n", width, lines) > 0;
    for (std::size_t y = 0; written && y < static_cast<std::size_t>(lines); ++y) {
        std::fill(line.begin(), line.end(), 0);
        if ((y + 1) * stride <= bits.size())
            std::copy_n(bits.begin() + static_cast<std::ptrdiff_t>(y * stride), std::min(bytes, stride), line.begin());
        if (bytes > 0)
            line[bytes - 1] &= lastMask;
        written = std::fwrite(line.data(), 1, bytes, file) == bytes;
    }
    return std::fclose(file) == 0 && written;
}

// "section N: ..." of a run of several files as "section N (FILE): ...".
std::string NamingTheFile(const std::string& line, const std::vector<std::string>& files)
{
    unsigned section = 0;
    int used = 0;
    if (files.size() < 2 || std::sscanf(line.c_str(), "section %u:%n", &section, &used) != 1 || used == 0 || section < 1
        || section > files.size())
        return line;
    return line.substr(0, static_cast<std::size_t>(used) - 1) + " (" + files[section - 1] + ")"
        + line.substr(static_cast<std::size_t>(used) - 1);
}

// The preview of a page (ScaleDown) as a grey PNG, each row written as it is made: the page's
// picture is never held whole beside the page.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& bits, int width, int lines, double scale,
    std::size_t stride)
{
    IPageImages* images = pageImages();
    const PreviewSize size = PreviewSizeOf(width, lines, scale);
    const auto page = images ? images->openGreyPng(path, size.width, size.height) : nullptr;
    return page
        && ScaleDown(bits, width, lines, scale, stride, [&](const std::uint8_t* row) { return page->addRows(row, 1); })
        && page->finish();
}

// "WxH" of two positive numbers.
bool ParseBox(const std::string& text, double& width, double& height)
{
    char* end = nullptr;
    width = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || (*end != 'x' && *end != 'X'))
        return false;
    const char* second = end + 1;
    height = std::strtod(second, &end);
    return end != second && *end == 0 && width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height);
}

} // namespace

bool ParsePageSize(const std::string& text, int& widthMm, int& lengthMm)
{
    static constexpr struct {
        const char* name;
        int width, length;
    } kSizes[]
        = { { "A0", 841, 1189 }, { "A1", 594, 841 }, { "A2", 420, 594 }, { "A3", 297, 420 }, { "A4", 210, 297 } };
    for (const auto& size : kSizes)
        if (text == size.name || text == std::string(size.name).replace(0, 1, "a")) {
            widthMm = size.width;
            lengthMm = size.length;
            return true;
        }
    double width = 0, length = 0;
    if (!ParseBox(text, width, length) || width > 100000 || length > 100000 || width != std::floor(width)
        || length != std::floor(length))
        return false;
    widthMm = static_cast<int>(width);
    lengthMm = static_cast<int>(length);
    return true;
}

PreviewSize PreviewSizeOf(int width, int lines, double scale)
{
    PreviewSize size;
    if (width <= 0 || lines <= 0 || !(scale > 0))
        return size;
    size.width = std::max(1, static_cast<int>(std::lround(width * std::min(scale, 1.0))));
    size.height = std::max(1, static_cast<int>(std::lround(lines * std::min(scale, 1.0))));
    return size;
}

bool ScaleDown(const std::vector<std::uint8_t>& bits, int width, int lines, double scale, std::size_t stride,
    const std::function<bool(const std::uint8_t*)>& row)
{
    const PreviewSize size = PreviewSizeOf(width, lines, scale);
    if (size.width <= 0)
        return true;
    const std::size_t outWidth = static_cast<std::size_t>(size.width);
    // Each source column and row falls into one output column and row; a box's size is the
    // product of the counts.
    std::vector<std::uint32_t> column(static_cast<std::size_t>(width)), columns(outWidth, 0);
    for (int x = 0; x < width; ++x) {
        column[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(std::int64_t(x) * size.width / width);
        ++columns[column[static_cast<std::size_t>(x)]];
    }
    const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
    if (stride < bytes)
        stride = bytes;
    // The source rows of one output row after the other: one row of counts at a time. The height
    // is at most the lines, so each output row has a source row and they come in order.
    std::vector<std::uint32_t> ink(outWidth, 0);
    std::vector<std::uint8_t> grey(outWidth, 255);
    std::uint32_t rows = 0;
    std::size_t outY = 0;
    const auto emit = [&] {
        for (std::size_t x = 0; x < outWidth; ++x) {
            const double box = double(columns[x]) * double(rows);
            const double share = box > 0 ? ink[x] / box : 0.0;
            grey[x] = static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - share)));
        }
        std::fill(ink.begin(), ink.end(), 0);
        rows = 0;
        return row(grey.data());
    };
    for (int y = 0; y < lines; ++y) {
        const std::size_t rowY = static_cast<std::size_t>(std::int64_t(y) * size.height / lines);
        if (rowY != outY) {
            if (!emit())
                return false;
            outY = rowY;
        }
        ++rows;
        if (bits.size() < static_cast<std::size_t>(y) * stride + bytes)
            continue;
        const std::uint8_t* line = bits.data() + static_cast<std::size_t>(y) * stride;
        for (std::size_t b = 0; b < bytes; ++b) {
            if (!line[b])
                continue;
            for (int bit = 0; bit < 8 && b * 8 + static_cast<std::size_t>(bit) < static_cast<std::size_t>(width); ++bit)
                if (line[b] & (0x80 >> bit))
                    ++ink[column[b * 8 + static_cast<std::size_t>(bit)]];
        }
    }
    return emit();
}

namespace {

// The file form's command line, read and checked.
struct FileOptions {
    std::string output;
    bool png { false }, tiff { false };
    std::string emulation; // empty: each file's language found from its first bytes
    long long resolution { 300 }, stripLines { 256 }, threads { 0 };
    // The kernel's heap; 0: the host's default for the page language (a page of a drawing too big
    // for it is drawn in several frames).
    long long heap { 0 };
    int widthMm { 0 }, lengthMm { 0 };
    double fitWidth { 0 }, fitHeight { 0 }, scale { 0 };
};

FileOptions ReadFileOptions(const plat::Args& args)
{
    if (args.positional.empty())
        throw plat::UsageError("no page file given");
    FileOptions o;
    o.output = args.Required("output");
    const std::string& output = o.output;
    o.png = EndsWith(output, ".png");
    o.tiff = EndsWith(output, ".tif") || EndsWith(output, ".tiff");
    if (!o.png && !o.tiff && !EndsWith(output, ".pbm"))
        throw plat::UsageError("-o " + output + ": the page's name ends in .png, .tif or .pbm");
    if (output.find('\n') != std::string::npos || output.find("%d") != output.rfind("%d"))
        throw plat::UsageError("-o " + output + ": one %d at most, and no line break");
    if (const auto given = args.Option("emulation")) {
        if (!qz::languageByName(*given))
            throw plat::UsageError("--emulation " + *given + ": not one of " + qz::languageNames(", "));
        o.emulation = *given;
    }
    if (args.Option("resolution"))
        o.resolution = plat::ParseNumberArg("--resolution", *args.Option("resolution"), 50, 2400);
    if (args.Option("strip"))
        o.stripLines = plat::ParseNumberArg("--strip", *args.Option("strip"), 1, 4096);
    if (args.Option("threads"))
        o.threads = plat::ParseNumberArg("--threads", *args.Option("threads"), 0, 16);
    if (args.Option("heap"))
        o.heap = plat::ParseNumberArg("--heap", *args.Option("heap"), 1048576, 2147483647);
    if (const auto size = args.Option("page-size"); size && !ParsePageSize(*size, o.widthMm, o.lengthMm))
        throw plat::UsageError("--page-size " + *size + ": A0 to A4, or WIDTHxLENGTH in millimetres");
    if (const auto fit = args.Option("fit")) {
        if (!ParseBox(*fit, o.fitWidth, o.fitHeight))
            throw plat::UsageError("--fit " + *fit + ": WIDTHxHEIGHT in pixels");
    }
    if (const auto factor = args.Option("scale")) {
        char* end = nullptr;
        o.scale = std::strtod(factor->c_str(), &end);
        if (end == factor->c_str() || *end || !(o.scale > 0 && o.scale <= 1))
            throw plat::UsageError("--scale " + *factor + ": a factor above 0, at most 1");
    }
    if ((o.fitWidth > 0 || o.scale > 0) && !o.png)
        throw plat::UsageError("--fit and --scale make a PNG preview: -o NAME.png");
    if (o.fitWidth > 0 && o.scale > 0)
        throw plat::UsageError("--fit or --scale, not both");
    return o;
}

// The folder the pages go to is there before anything is rendered, and the first page can be
// written there: a page that could not be written is found before the rendering, not after it.
bool PagesCanBeWritten(const std::string& output)
{
    const fs::path folder = fs::path(PageName(output, 1)).parent_path();
    std::error_code error;
    if (!folder.empty() && !fs::is_directory(folder, error)) {
        if (fs::exists(folder, error))
            std::fprintf(stderr, "qelpdlrender: cannot write %s: %s is not a folder\n", output.c_str(), folder.c_str());
        else
            std::fprintf(stderr, "qelpdlrender: cannot write %s: the folder %s does not exist\n", output.c_str(),
                folder.c_str());
        return false;
    }
    const std::string first = PageName(output, 1);
    const bool existed = fs::exists(first, error);
    std::FILE* probe = std::fopen(first.c_str(), existed ? "r+b" : "wb");
    if (!probe) {
        std::fprintf(stderr, "qelpdlrender: cannot write %s: %s\n", first.c_str(), std::strerror(errno));
        return false;
    }
    std::fclose(probe);
    if (!existed)
        std::remove(first.c_str());
    return true;
}

// The command line's files as sections of the host's script: the names of those rendered as the
// user typed them (for the messages) and as absolute paths (for the script), and a line for each
// file that cannot be rendered (named and left out; the files after it are rendered).
struct FileSections {
    std::vector<std::string> paths, rendered, skipped;
};

FileSections SectionsOfFiles(const std::vector<std::string>& files, const FileOptions& o, std::ostream& text)
{
    FileSections out;
    for (const std::string& file : files) {
        std::error_code error;
        if (!fs::is_regular_file(file, error) || !std::ifstream(file, std::ios::binary)) {
            const int why = errno;
            out.skipped.push_back("cannot read " + file + ": "
                + (!fs::exists(file, error)                 ? std::string("no such file")
                        : fs::is_directory(file, error)     ? std::string("it is a folder")
                        : !fs::is_regular_file(file, error) ? std::string("not a regular file")
                                                            : std::string(std::strerror(why))));
            continue;
        }
        const standin::PageKind kind = standin::DetectPageKindOfFile(file);
        if (kind.empty) {
            out.skipped.push_back(file + " is empty");
            continue;
        }
        const std::string language = o.emulation.empty() ? kind.emulation : o.emulation;
        if (language.empty()) {
            out.skipped.push_back(file + " seems to be " + kind.what
                + ", no page language the kernel reads (--emulation says which it is)");
            continue;
        }
        text << "section emulation=" << language << " resolution=" << o.resolution << " random-access=1";
        const qz::Language* row = qz::languageByName(language);
        if (row && (row->code == qz::kHp2 || row->code == qz::kHp))
            text << " pens=1";
        // A plot's own line ends and joins (LA) as a plotter that has them draws them.
        if (row && row->code == qz::kHp2)
            text << " line-attributes=1";
        if (o.widthMm > 0)
            text << " width=" << o.widthMm << " length=" << o.lengthMm;
        text << "\n";
        out.paths.push_back(fs::absolute(file).string());
        out.rendered.push_back(file);
    }
    return out;
}

// PNG and PBM pages, written here as the host finishes them (TIFF pages are written by the host,
// a TIFF holds every page).
class FilePages {
public:
    FilePages(const FileOptions& options, ProgressBuffer& progress) : m_options(options), m_progress(progress) { }

    // A page of the host's, 1-bit lines of `stripWidth` pixels; the page is `width` of them.
    void Take(const std::vector<std::uint8_t>& strips, std::int32_t stripWidth, std::int32_t lines, std::int32_t width)
    {
        const FileOptions& o = m_options;
        ++m_pages;
        m_progress.Interrupt();
        const std::string name = PageName(o.output, m_pages);
        if (m_pages > 1 && o.output.find("%d") == std::string::npos) {
            m_failures.push_back("page " + std::to_string(m_pages) + " not written: a " + (o.png ? "PNG" : "PBM")
                + " holds one page (%d in the name gives one file per page)");
            return;
        }
        // The page is the image's width; the strips' padding is not part of it. Both kinds are
        // made from the host's page as it is and written line by line.
        const std::size_t stride = static_cast<std::size_t>(stripWidth) / 8;
        if (!o.png) {
            if (!WritePbm(name, strips, stride, lines, width))
                m_failures.push_back("page " + std::to_string(m_pages) + " could not be written to " + name);
            else
                m_lines.emplace_back(name,
                    "page " + std::to_string(m_pages) + " written to " + name + " (" + std::to_string(width) + " x "
                        + std::to_string(lines) + " pixels)");
            return;
        }
        double factor = o.scale > 0 ? o.scale : 1.0;
        if (o.fitWidth > 0)
            factor = std::min({ 1.0, o.fitWidth / width, o.fitHeight / lines });
        if (double(width) * factor * double(lines) * factor > kMaximumPngPixels) {
            m_failures.push_back("page " + std::to_string(m_pages) + " (" + std::to_string(width) + " x "
                + std::to_string(lines)
                + " pixels) not written: too large for a PNG at this size; --fit WxH or "
                  "--scale F makes a preview");
            return;
        }
        const PreviewSize image = PreviewSizeOf(width, lines, factor);
        if (!WritePng(name, strips, width, lines, factor, stride)) {
            m_failures.push_back("page " + std::to_string(m_pages) + " could not be written to " + name);
            return;
        }
        m_lines.emplace_back(name,
            "page " + std::to_string(m_pages) + " written to " + name + " (" + std::to_string(image.width) + " x "
                + std::to_string(image.height) + " pixels)");
    }

    const std::vector<std::string>& Failures() const { return m_failures; }
    // "page N written to NAME (W x H pixels)", with the page's file.
    const std::vector<std::pair<std::string, std::string>>& Lines() const { return m_lines; }

private:
    const FileOptions& m_options;
    ProgressBuffer& m_progress;
    int m_pages { 0 };
    std::vector<std::string> m_failures;
    std::vector<std::pair<std::string, std::string>> m_lines; // name, line
};

// What came of the run, on standard error: each page written (the pages of a failed section are
// not the file's: their files go), the host's warnings and failures, the pages not written; the
// exit code.
int ReportRun(const ScriptedHost& host, const FileOptions& o, const FilePages& pages, const FileSections& sections)
{
    const std::string& output = o.output;
    const std::vector<std::string>& rendered = sections.rendered;
    // In a run of several files each page says which file it came from.
    const auto from = [&](int page) {
        const std::size_t section = host.sectionOfPage(page);
        return rendered.size() > 1 && section >= 1 && section <= rendered.size() ? " from " + rendered[section - 1]
                                                                                 : std::string();
    };
    if (o.tiff) {
        for (int page = 1; page <= host.pagesWritten(); ++page)
            if (!host.sectionFailed(host.sectionOfPage(page)) || output.find("%d") == std::string::npos)
                std::fprintf(stderr, "qelpdlrender: page %d written to %s%s\n", page,
                    output.find("%d") != std::string::npos ? PageName(output, page).c_str() : output.c_str(),
                    from(page).c_str());
    } else {
        for (const auto& [name, line] : pages.Lines()) {
            const int page = std::stoi(line.substr(5));
            if (host.sectionFailed(host.sectionOfPage(page)))
                std::remove(name.c_str());
            else
                std::fprintf(stderr, "qelpdlrender: %s%s\n", line.c_str(), from(page).c_str());
        }
    }
    for (const std::string& line : host.warnings())
        std::fprintf(stderr, "qelpdlrender: warning: %s\n", NamingTheFile(line, rendered).c_str());
    for (const std::string& line : host.failures())
        std::fprintf(stderr, "qelpdlrender: %s\n", NamingTheFile(line, rendered).c_str());
    for (const std::string& line : pages.Failures())
        std::fprintf(stderr, "qelpdlrender: %s\n", line.c_str());
    if (host.pagesWritten() == 0 && host.failures().empty() && pages.Failures().empty()) {
        std::fputs("qelpdlrender: no page came out of the files\n", stderr);
        return plat::ExitFailed;
    }
    return host.failures().empty() && pages.Failures().empty() && sections.skipped.empty() ? plat::ExitOk
                                                                                           : plat::ExitFailed;
}

} // namespace

int RenderFiles(const plat::Args& args)
{
    const FileOptions o = ReadFileOptions(args);
    // Each file as a section of the host's script, in its page language.
    std::ostringstream text;
    text << "strip " << o.stripLines << "\n";
    text << "threads " << o.threads << "\n";
    if (o.heap > 0)
        text << "heap " << o.heap << "\n";
    if (o.tiff)
        text << "output " << o.output << "\n";
    if (!PagesCanBeWritten(o.output))
        return plat::ExitFailed;
    const FileSections sections = SectionsOfFiles(args.positional, o, text);
    for (const std::string& line : sections.skipped)
        std::fprintf(stderr, "qelpdlrender: %s\n", line.c_str());
    if (sections.paths.empty())
        return plat::ExitFailed;
    Script script;
    std::string error;
    if (!parseScript(text.str(), ".", script, error)) {
        std::fprintf(stderr, "qelpdlrender: %s\n", error.c_str());
        return plat::ExitUsage;
    }
    for (std::size_t i = 0; i < sections.paths.size(); ++i)
        script.sections[i].dataFile = sections.paths[i];

    std::ofstream traceFile;
    if (const auto trace = args.Option("trace")) {
        traceFile.open(*trace, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::fprintf(stderr, "qelpdlrender: cannot write %s\n", trace->c_str());
            return plat::ExitFailed;
        }
    }
    ProgressBuffer progress(
        traceFile.is_open() ? &traceFile : nullptr, sections.rendered, static_cast<int>(o.stripLines));
    std::ostream progressStream(&progress);
    FilePages pages(o, progress);
    if (!o.tiff)
        script.pageSink = [&pages](const std::vector<std::uint8_t>& strips, std::int32_t stripWidth, std::int32_t lines,
                              std::int32_t width) { pages.Take(strips, stripWidth, lines, width); };
    ScriptedHost host(std::move(script));
    host.setTraceSink(&progressStream);
    host.run();
    progressStream.flush();
    progress.Interrupt();
    return ReportRun(host, o, pages, sections);
}

} // namespace pdlhost
