#include "standin/PageKind.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>
#include <vector>

namespace standin {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
            [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// After a PJL prologue (the universal exit "ESC %-12345X" and "@PJL" lines), where the page
// language begins.
std::size_t SkipPjl(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    for (;;) {
        const auto rest = bytes.subspan(at);
        if (StartsWith(rest, "\x1b%-12345X")) {
            at += 9;
            continue;
        }
        if (!StartsWith(rest, "@PJL"))
            return at;
        const auto end = std::find(rest.begin(), rest.end(), std::uint8_t('\n'));
        if (end == rest.end())
            return bytes.size();
        at += static_cast<std::size_t>(end - rest.begin()) + 1;
    }
}

// The instructions of HP-GL/2 and HP-GL a plot may begin with (after blanks and semicolons).
bool IsInstruction(std::uint8_t a, std::uint8_t b)
{
    static constexpr std::string_view kInstructions[] = { "AA", "AC", "AD", "AR", "AT", "BL", "BP", "BR", "BZ", "CA",
        "CF", "CI", "CO", "CP", "CR", "CS", "CT", "DF", "DI", "DL", "DR", "DT", "DV", "EA", "EC", "EP", "ER", "ES", "EW",
        "FI", "FN", "FP", "FR", "FT", "IN", "IP", "IR", "IW", "LA", "LB", "LM", "LO", "LT", "MC", "MG", "MT", "NP", "NR",
        "OP", "PA", "PC", "PD", "PE", "PG", "PM", "PP", "PR", "PS", "PU", "PW", "QL", "RA", "RF", "RO", "RP", "RR", "RT",
        "SA", "SB", "SC", "SD", "SI", "SL", "SM", "SP", "SR", "SS", "ST", "SV", "TD", "TR", "UL", "VS", "WG", "WU" };
    const char upper[2] = { static_cast<char>(std::toupper(a)), static_cast<char>(std::toupper(b)) };
    return std::find(std::begin(kInstructions), std::end(kInstructions), std::string_view(upper, 2))
        != std::end(kInstructions);
}

// HP-GL/2 as plotters read it: an escape sequence of the printer command language around it
// (ESC E, ESC %-1B, ESC *..., or a plotter's ESC . device control), or an instruction first ("IN;", "BP", "PS...") followed by its
// parameters, its terminator or the next instruction.
bool LooksLikeHpgl2(std::span<const std::uint8_t> bytes)
{
    // Blanks, separators and a label's end (ETX) left before the first instruction.
    std::size_t at = 0;
    while (at < bytes.size() && (IsBlank(bytes[at]) || bytes[at] == ';' || bytes[at] == 0x03))
        ++at;
    const auto rest = bytes.subspan(at);
    if (rest.size() >= 2 && rest[0] == 0x1b)
        return rest[1] == 'E' || rest[1] == '%' || rest[1] == '*' || rest[1] == '&' || rest[1] == '.';
    if (rest.size() < 2 || !IsInstruction(rest[0], rest[1]))
        return false;
    if (rest.size() == 2)
        return true;
    const std::uint8_t next = rest[2];
    return next == ';' || std::isdigit(next) || next == '-' || next == '+' || next == '.' || IsBlank(next)
        || (next == 0x1b) || (rest.size() >= 4 && IsInstruction(next, rest[3]));
}

// Mostly printable text: no NUL and at most one byte in 20 a control character.
bool LooksLikeText(std::span<const std::uint8_t> bytes)
{
    std::size_t control = 0;
    for (const std::uint8_t c : bytes) {
        if (c == 0)
            return false;
        if (c < 0x20 && !IsBlank(c) && c != 0x1b)
            ++control;
    }
    return control * 20 <= bytes.size();
}

} // namespace

PageKind DetectPageKind(std::span<const std::uint8_t> head)
{
    if (head.empty())
        return { "", "an empty file", true };
    if (StartsWith(head, "II*") || StartsWith(head, std::string_view("MM\0*", 4)))
        return { "tiff", "a TIFF image", false };
    // BigTIFF goes to the TIFF reader too, which says what it does not read.
    if (StartsWith(head, std::string_view("II+\0", 4)) || StartsWith(head, std::string_view("MM\0+", 4)))
        return { "tiff", "a BigTIFF image", false };
    if (StartsWith(head, "\xff\xd8\xff"))
        return { "jfif", "a JPEG image", false };
    if (StartsWith(head, "srcdocid:") || StartsWith(head, "rtype:"))
        return { "cals", "a CALS raster image", false };
    if (StartsWith(head, "(DWF V"))
        return { "dwf", "a DWF drawing", false };
    if (StartsWith(head, "\x89PNG"))
        return { "", "a PNG image", false };
    if (StartsWith(head, "%PDF-"))
        return { "", "a PDF document", false };
    if (StartsWith(head, "%!"))
        return { "", "a PostScript document", false };
    if (StartsWith(head, "GIF8"))
        return { "", "a GIF image", false };
    if (StartsWith(head, "BM") && head.size() >= 14)
        return { "", "a BMP image", false };
    if (StartsWith(head, "PK\x03\x04"))
        return { "", "a ZIP archive", false };
    const std::size_t language = SkipPjl(head);
    if (LooksLikeHpgl2(head.subspan(language)))
        return { "hpgl2", language > 0 ? "an HP-GL/2 plot with a PJL prologue" : "an HP-GL/2 plot", false };
    if (language > 0)
        return { "", "a PJL job of another page language", false };
    return { "", LooksLikeText(head) ? "text" : "binary data", false };
}

PageKind DetectPageKindOfFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return { "", "unreadable", false };
    std::vector<std::uint8_t> head(4096);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return DetectPageKind(head);
}

} // namespace standin
