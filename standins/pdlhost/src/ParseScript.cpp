// The script of the stand-in host, line by line: each command's words read by a function of its
// own, a section's and a transform's keys from tables.
#include "pdlhost/ScriptedHost.h"

#include "kernel/include/QzLanguages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace pdlhost {

namespace {

// Reads in binary, so that print data keeps its bytes as they are. `out` is left alone when the
// file does not open.
bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    // An empty file sets the fail bit of `s` here, which does no harm: the string is still taken,
    // empty, and the result is true.
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A section's data file joins other data: its bytes are held from then on.
bool holdDataFile(Section& section)
{
    // No file waiting counts as success, so sectionData can call this before each append without
    // asking first.
    if (section.dataFile.empty())
        return true;
    std::string content;
    if (!readFile(section.dataFile, content))
        return false;
    // The file was named before any bytes that follow it, so its content goes in front to keep the
    // script's order.
    section.data = std::move(content) + section.data;
    // The empty name marks the bytes as held; left in place, the next call would put the same
    // content in front a second time.
    section.dataFile.clear();
    return true;
}

// Splits at the first '=' and reads what follows as one whole number. Base 0 takes C notation: 16,
// 0x10 and 020 all give 16. The key is already written when the number turns out bad, so callers
// look at it only after a true result.
bool keyValue(const std::string& word, std::string& key, long long& value)
{
    const size_t eq = word.find('=');
    if (eq == std::string::npos)
        return false;
    key = word.substr(0, eq);
    char* end = nullptr;
    value = std::strtoll(word.c_str() + eq + 1, &end, 0);
    // The number must have at least one digit and run to the end of the word: "tray=" stops where
    // it began and "tray=3x" stops at the x, and both are refused.
    return end && *end == '\0' && end != word.c_str() + eq + 1;
}

// "emulation=NAME" as "emulation=NUMBER" (the emulations by the names a user knows them by, as
// well as by number); other words as they are.
std::string emulationByNumber(const std::string& word)
{
    const std::string prefix = "emulation=";
    if (!word.starts_with(prefix))
        return word;
    const qz::Language* language = qz::languageByName(std::string_view(word).substr(prefix.size()));
    // When the lookup finds nothing, the word goes on unchanged to keyValue, which reads a number
    // and refuses a name.
    return language ? prefix + std::to_string(language->emulation) : word;
}

// What a bad line is told (empty: the line is read).
using Why = std::string;

// A section key, the values it takes (another value leaves the key unknown), and what it sets.
struct SectionKey {
    const char* key;
    long long min, max;
    // Called only after sectionKeys has checked the value against min and max. The setters capture
    // nothing, so they convert to plain function pointers and the table can be constexpr.
    void (*set)(Section&, long long);
};
constexpr long long kLeast = std::numeric_limits<long long>::min(), kMost = std::numeric_limits<long long>::max();
// Two ways to bound a value live side by side here. A row with its own min and max refuses others:
// plot-render=4 ends the script as an unknown key. A row open from kLeast to kMost takes any
// number, and its setter may clamp it: width=200000 is stored as 100000.
constexpr SectionKey kSectionKeys[] = {
    { "emulation", kLeast, kMost, [](Section& s, long long v) { s.emulation = int32_t(v); } },
    { "resolution", kLeast, kMost, [](Section& s, long long v) { s.resolution = int32_t(v); } },
    { "line-resolution", kLeast, kMost, [](Section& s, long long v) { s.lineResolution = int32_t(v); } },
    { "tray", kLeast, kMost, [](Section& s, long long v) { s.inputTray = int32_t(v); } },
    { "plot", kLeast, kMost, [](Section& s, long long v) { s.maximumPlotLength = int32_t(v); } },
    { "color", kLeast, kMost, [](Section& s, long long v) { s.colorMode = int32_t(v); } },
    { "pens", kLeast, kMost, [](Section& s, long long v) { s.penPriority = int32_t(v); } },
    { "line-attributes", kLeast, kMost, [](Section& s, long long v) { s.lineAttributes = int32_t(v); } },
    { "width", kLeast, kMost,
        [](Section& s, long long v) { s.widthMm = int32_t(std::clamp<long long>(v, 0, 100000)); } },
    { "length", kLeast, kMost,
        [](Section& s, long long v) { s.lengthMm = int32_t(std::clamp<long long>(v, 0, 100000)); } },
    { "empty", kLeast, kMost, [](Section& s, long long v) { s.emptyReads = int32_t(v); } },
    { "between", kLeast, kMost, [](Section& s, long long v) { s.emptyReadsBetween = int32_t(v); } },
    { "abort-after", kLeast, kMost, [](Section& s, long long v) { s.abortAfterBlocks = int32_t(v); } },
    { "exit-after", kLeast, kMost, [](Section& s, long long v) { s.exitAfterBlocks = int32_t(v); } },
    { "font-type", kLeast, kMost, [](Section& s, long long v) { s.fontType = int32_t(v); } },
    { "eol", kLeast, kMost, [](Section& s, long long v) { s.endOfLine = int32_t(v); } },
    { "align", kLeast, kMost, [](Section& s, long long v) { s.textAlignment = int32_t(v); } },
    { "text-size", kLeast, kMost,
        [](Section& s, long long v) { s.textSize = int32_t(std::clamp<long long>(v, 1, 1000)); } },
    { "text-orientation", kLeast, kMost, [](Section& s, long long v) { s.textOrientation = int32_t(v); } },
    { "text-rotation", kLeast, kMost,
        [](Section& s, long long v) { s.textRotation = uint16_t(std::clamp<long long>(v, 0, 65535)); } },
    { "japanese", kLeast, kMost, [](Section& s, long long v) { s.font3Japanese = int32_t(v); } },
    { "text-rgb", kLeast, kMost, [](Section& s, long long v) { s.textRgb = uint32_t(v); } },
    { "dither", kLeast, kMost, [](Section& s, long long v) { s.ditherAtInterpretation = int32_t(v); } },
    { "halftone", kLeast, kMost, [](Section& s, long long v) { s.ditheringMethod = int32_t(v); } },
    { "plot-render", 0, 3, [](Section& s, long long v) { s.plotRender = int32_t(v); } },
    { "palette", kLeast, kMost, [](Section& s, long long v) { s.sharedPalette = int32_t(v); } },
    { "pattern-rotation", kLeast, kMost, [](Section& s, long long v) { s.patternRotation = int32_t(v); } },
    { "ps-type", 0, 255, [](Section& s, long long v) { s.psType = int32_t(v); } },
    { "fusion", kLeast, kMost, [](Section& s, long long v) { s.fusion = int32_t(v); } },
    { "orientation", kLeast, kMost, [](Section& s, long long v) { s.supportOrientation = int32_t(v); } },
    { "photometric", 0, 2, [](Section& s, long long v) { s.tiffPhotometric = int32_t(v); } },
    { "strip", 1, 4096, [](Section& s, long long v) { s.stripLines = int32_t(v); } },
    { "random-access", 0, 1, [](Section& s, long long v) { s.randomAccess = int32_t(v); } },
};

// "section key=value...".
Why sectionKeys(std::istringstream& args, Section& section)
{
    std::string word, key;
    long long v = 0;
    // Keys apply from left to right, so a key given twice keeps its last value. A bad word stops
    // the line, with the keys before it already set in the section.
    while (args >> word) {
        if (!keyValue(emulationByNumber(word), key, v))
            return "section wants key=value (emulation by number or as " + qz::languageNames(" or ") + ")";
        const auto row = std::find_if(
            std::begin(kSectionKeys), std::end(kSectionKeys), [&](const SectionKey& k) { return key == k.key; });
        // The end test must come first, since there is no row to read min and max from when the
        // key was not found.
        if (row == std::end(kSectionKeys) || v < row->min || v > row->max)
            return "unknown section key";
        row->set(section, v);
    }
    return {};
}

// "data TEXT", "data-file PATH" and "boxes COUNT STEP": a section's data.
Why sectionData(const std::string& command, const std::string& rest, std::istringstream& args,
    const std::string& baseDir, Section& section)
{
    // `rest` is the whole remainder of the line, so a path may hold spaces. A relative one is
    // joined to the base directory: "a.prn" under "/jobs" gives "/jobs/a.prn". The other two
    // commands leave `path` unused.
    const std::string path = (!rest.empty() && rest[0] != '/') ? baseDir + "/" + rest : rest;
    std::error_code notRegular;
    // Only the first data of a section can stay in its file, and only if that is a regular file;
    // anything else, a pipe for instance, is read into memory below. The error code form keeps a
    // failed lookup from throwing: it counts as not regular, and readFile then reports it.
    if (command == "data-file" && section.data.empty() && section.dataFile.empty()
        && std::filesystem::is_regular_file(path, notRegular)) {
        // Read from the file when the section runs.
        if (!std::ifstream(path, std::ios::binary))
            return "cannot read the data file";
        // From here the section has a file name and no bytes, until another data command calls
        // holdDataFile.
        section.dataFile = path;
        return {};
    }
    // Everything below appends to section.data, so a file still waiting must be loaded first.
    // "data-file a" and then "data x" gives the bytes of a followed by "x" and a newline.
    if (!holdDataFile(section))
        return "cannot read the data file";
    if (command == "data") {
        // Each "data" line ends in a newline, so one without text adds an empty line.
        section.data += rest + "\n";
        return {};
    }
    if (command == "data-file") {
        std::string content;
        if (!readFile(path, content))
            return "cannot read the data file";
        // The file's bytes are joined as they are, with no newline added, so text that follows may
        // continue the file's last line.
        section.data += content;
        return {};
    }
    long long count = 0, step = 0;
    // A step of at least 2 keeps step / 2 at 1 or more, so no box has zero width. With both
    // numbers held to a million, i * step stays below 10^12, well within a long long.
    if (!(args >> count >> step) || count < 0 || count > 1000000 || step < 2 || step > 1000000)
        return "boxes COUNT STEP";
    // "boxes 2 10" writes "box 0 0 5 31" and "box 10 0 15 31": each box is half a step wide and
    // the gap after it is the other half.
    for (long long i = 0; i < count; ++i)
        section.data += "box " + std::to_string(i * step) + " 0 " + std::to_string(i * step + step / 2) + " 31\n";
    return {};
}

// Unlike a section key, a transform key has no range: any whole number reaches the setter.
struct TransformKey {
    const char* key;
    void (*set)(Transformation&, long long);
};
constexpr TransformKey kTransformKeys[] = {
    { "reset", [](Transformation& t, long long v) { t.record.reset = int32_t(v); } },
    { "symmetry", [](Transformation& t, long long v) { t.record.symmetry = int32_t(v); } },
    { "rotation", [](Transformation& t, long long v) { t.record.rotation = int32_t(v); } },
    { "auto_shift", [](Transformation& t, long long v) { t.record.auto_shift = int32_t(v); } },
    { "shift_x", [](Transformation& t, long long v) { t.record.shift.x = int32_t(v); } },
    { "shift_y", [](Transformation& t, long long v) { t.record.shift.y = int32_t(v); } },
    { "scaling_method", [](Transformation& t, long long v) { t.record.scaling_method = int32_t(v); } },
    { "line_width_scaling", [](Transformation& t, long long v) { t.record.lineWidthScaling = int32_t(v); } },
    { "halftoning", [](Transformation& t, long long v) { t.record.halftoning_method = int32_t(v); } },
    { "width", [](Transformation& t, long long v) { t.width = int32_t(v); } },
};

// "transform key=value..." (or "section-transform"): sx, sy the frame's scale, rx, ry its
// resolution conversion, the other keys whole numbers.
Why transformKeys(std::istringstream& args, Transformation& t)
{
    // Each line starts again from these defaults, so a second "transform" replaces the first whole
    // instead of adding to it. `set` becomes true even when no key follows, which makes a bare
    // "transform" the defaults chosen on purpose.
    t.set = true;
    t.record = tagQZ_PDL_TRANSFORMATION {};
    t.record.scaling = { 1.0f, 1.0f };
    t.record.resolutionConversion = { 1.0f, 1.0f };
    t.record.halftoning_method = 2;
    std::string word, key;
    long long v = 0;
    while (args >> word) {
        const size_t eq = word.find('=');
        // A word without '=' gets an empty name, passes by the scale branch and is refused by
        // keyValue below. Inside that branch `eq` is therefore a real position.
        const std::string name = eq == std::string::npos ? std::string() : word.substr(0, eq);
        // These four are fractions and need strtof; keyValue would refuse sx=0.5 at the point.
        if (name == "sx" || name == "sy" || name == "rx" || name == "ry") {
            char* end = nullptr;
            const float f = std::strtof(word.c_str() + eq + 1, &end);
            if (!end || *end)
                return "bad scale";
            float& target = name == "sx" ? t.record.scaling.x
                : name == "sy"           ? t.record.scaling.y
                : name == "rx"           ? t.record.resolutionConversion.x
                                         : t.record.resolutionConversion.y;
            target = f;
            continue;
        }
        if (!keyValue(word, key, v))
            return "transform wants key=value";
        const auto row = std::find_if(
            std::begin(kTransformKeys), std::end(kTransformKeys), [&](const TransformKey& k) { return key == k.key; });
        if (row == std::end(kTransformKeys))
            return "unknown transform key";
        row->set(t, v);
    }
    return {};
}

// "cmm SCOPE key=value...": in-rgb, in-cmyk, out-rgb, out-cmyk paths; module, intent, quality.
Why cmmLine(std::istringstream& args, const std::string& baseDir, Script& out)
{
    // Filled here and added to the script only after the whole line is read, so a bad line leaves
    // no half-filled entry.
    CmmEntry e;
    std::string word;
    if (!(args >> e.scope))
        return "cmm SCOPE key=value...";
    while (args >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos)
            return "cmm wants key=value";
        // Only the first '=' splits the word, so a path may contain others: "in-rgb=a=b" names the
        // file "a=b". Words end at white space, so a path on this line cannot hold a space.
        const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        std::string* path = key == "in-rgb" ? &e.inputRgb
            : key == "in-cmyk"              ? &e.inputCmyk
            : key == "out-rgb"              ? &e.outputRgb
            : key == "out-cmyk"             ? &e.outputCmyk
                                            : nullptr;
        // An empty value clears the path and is not joined to the base directory, which would
        // otherwise name the directory itself.
        if (path) {
            *path = (!value.empty() && value[0] != '/') ? baseDir + "/" + value : value;
            continue;
        }
        std::string k;
        long long v = 0;
        if (!keyValue(word, k, v))
            return "cmm wants key=value";
        if (k == "module")
            e.module = int32_t(v);
        else if (k == "intent")
            e.intent = int32_t(v);
        else if (k == "quality")
            e.quality = int32_t(v);
        else
            return "unknown cmm key";
    }
    out.cmms.push_back(e);
    return {};
}

// "ink-generation RATE [USAGE0 ... USAGE255]": without the usage bytes every grey to black.
Why inkGenerationLine(std::istringstream& args, Script& out)
{
    long long rate = 0, v = 0;
    if (!(args >> rate) || rate < 0 || rate > 255)
        return "ink-generation RATE [256 usage values]";
    std::vector<uint8_t> table;
    while (args >> v) {
        if (v < 0 || v > 255)
            return "ink-generation: usage values 0..255";
        table.push_back(uint8_t(v));
    }
    // Usage i for grey i, the full 0 to 255 ramp.
    if (table.empty())
        for (int i = 0; i < 256; ++i)
            table.push_back(uint8_t(i));
    // Checked before the rate is added, while the table holds usage values alone.
    if (table.size() != 256)
        return "ink-generation: 256 usage values";
    // The rate rides as the last byte of one table: 257 bytes, usage at 0 to 255 and the rate at
    // 256. A later ink-generation line replaces the whole table.
    table.push_back(uint8_t(rate));
    out.inkGeneration = std::move(table);
    return {};
}

// "halftone-cell W H ORDER...": a cell in its dot order.
Why halftoneCellLine(std::istringstream& args, Script& out)
{
    HalftoneCellScript cell;
    long long w = 0, h = 0, v = 0;
    // Each side is bounded before the product is taken, so w * h cannot overflow. The limit of
    // 65536 places makes 65535 the highest number, the largest a uint16_t holds: a 256 x 256 cell
    // just fits.
    if (!(args >> w >> h) || w < 1 || h < 1 || w > 0xFFFF || h > 0xFFFF || w * h > 65536)
        return "halftone-cell W H ORDER... (W x H up to 65536)";
    cell.width = uint16_t(w), cell.height = uint16_t(h);
    std::vector<bool> seen(size_t(w * h), false);
    while (args >> v) {
        // The range tests come first because they guard the index into `seen`.
        if (v < 0 || v >= w * h || seen[size_t(v)])
            return "halftone-cell: each place 0..W x H - 1 once";
        seen[size_t(v)] = true;
        cell.order.push_back(uint16_t(v));
    }
    // No place repeats and none is out of range, so the right count proves that every place is
    // there. For a 2 x 2 cell "2 0 3 1" passes, "0 1 1 2" fails at the second 1, and "0 1 2" fails
    // here.
    if (cell.order.size() != size_t(w * h))
        return "halftone-cell: W x H places";
    out.halftoneCells.push_back(std::move(cell));
    return {};
}

// "dither-cell SIZE INKED": a cell whose levels ink one pixel more each, selected in every section
// without its own.
Why ditherCellLine(std::istringstream& args, Script& out)
{
    HalftoneCellScript cell;
    int32_t size = 0;
    // The size is bounded before it is squared. Size 4 allows up to 16 inked pixels; size 16 has
    // 256 places but stops at 255.
    if (!(args >> size >> cell.inked) || size < 1 || size > 16 || cell.inked < 1
        || cell.inked > std::min(255, size * size))
        return "dither-cell SIZE (1..16) INKED (1..min(255, SIZE x SIZE))";
    cell.width = cell.height = uint16_t(size);
    // The order is simply 0, 1, 2 and on, row after row, so it needs none of the checks of
    // halftoneCellLine.
    for (int32_t k = 0; k < size * size; ++k)
        cell.order.push_back(uint16_t(k));
    out.halftoneCells.push_back(std::move(cell));
    // Taken after the push, so it counts cells from 1: with one halftone-cell line before it, this
    // cell is number 2. A later dither-cell takes over the selection, and the earlier cells keep
    // their numbers.
    out.ditherCellMethod = int32_t(out.halftoneCells.size());
    return {};
}

// "output PATTERN": one "%d" numbers the pages' files; a TIFF name without one takes every page.
Why outputLine(const std::string& rest, Script& out)
{
    const bool tiff = rest.ends_with(".tif") || rest.ends_with(".tiff");
    const auto percents = std::count(rest.begin(), rest.end(), '%');
    // Exactly one '%', and it must be that of "%d": "p%d.pbm" passes, while "p%03d.pbm" and
    // "50%-%d.pbm" are refused. No other conversion can then reach code that formats the name.
    const bool numbered = percents == 1 && rest.find("%d") != std::string::npos;
    if (rest.empty() || !(numbered || (tiff && percents == 0)))
        return "output PATTERN with one %d (or a .tif name)";
    // Kept as written; unlike the data and cmm paths, it is not joined to the base directory.
    out.output = rest;
    return {};
}

// The script's settings of one value (or none); "unknown command" for any other command.
Why scriptSetting(const std::string& command, std::istringstream& args, Script& out)
{
    // Values are read straight into the script and checked afterwards, so a refused line may
    // already have changed its field. That is why a script whose parsing failed must not be run.
    if (command == "heap") {
        if (!(args >> out.heap) || out.heap <= 0)
            return "heap BYTES";
        // Tells a heap the script asked for from the field's default value.
        out.heapSet = true;
    } else if (command == "heap-limit") {
        if (!(args >> out.heapLimit) || out.heapLimit <= 0 || out.heapLimit > INT32_MAX)
            return "heap-limit BYTES (up to 2147483647)";
    } else if (command == "color-supported") {
        if (!(args >> out.colorModeSupported))
            return "color-supported MODE";
    } else if (command == "strip") {
        if (!(args >> out.stripLines) || out.stripLines < 1 || out.stripLines > 4096)
            return "strip LINES (1..4096)";
    } else if (command == "color-mode") {
        if (!(args >> out.colorMode) || out.colorMode < 0 || out.colorMode > 4)
            return "color-mode MODE (0..4)";
    } else if (command == "ink-reduction") {
        if (!(args >> out.inkReduction) || out.inkReduction < 0 || out.inkReduction > 3)
            return "ink-reduction MODE (0..3)";
    } else if (command == "threads") {
        if (!(args >> out.threads) || out.threads < 0 || out.threads > Script::kMaxThreads)
            return "threads N (0..16; 0: one per core)";
    } else if (command == "render-call") {
        std::string form;
        if (!(args >> form) || (form != "basic" && form != "extended"))
            return "render-call basic|extended";
        out.basicRenderCall = form == "basic";
    } else if (command == "strip-width") {
        if (!(args >> out.stripWidth) || out.stripWidth < 1 || out.stripWidth > 284000)
            return "strip-width PIXELS (1..284000)";
    } else if (command == "scripted") {
        int32_t code = 0;
        if (!(args >> code) || code < 0 || code > 63)
            return "scripted CODE (0..63)";
        // Codes add up, one a line; the other settings here keep only their last value.
        out.scriptedLanguages.push_back(code);
    } else if (command == "cmm-strategy") {
        if (!(args >> out.cmmStrategy))
            return "cmm-strategy MODE";
    } else if (command == "timing") {
        out.timing = true;
    } else if (command == "no-exit") {
        out.exitWhenDone = false;
    } else {
        // scriptLine hands over whatever it does not know, so a misspelt command of any kind ends
        // here.
        return "unknown command";
    }
    return {};
}

// One line's command: what it tells the script, or why it cannot. `section` is the section the
// lines since the last "section" line belong to (null before the first).
Why scriptLine(const std::string& command, const std::string& rest, std::istringstream& args,
    const std::string& baseDir, Script& out, Section*& section)
{
    if (command == "section") {
        out.sections.emplace_back();
        // Adding a section may move the earlier ones in memory, so the pointer is taken afresh
        // from the new last element and the old one is not used again.
        section = &out.sections.back();
        return sectionKeys(args, *section);
    }
    if (command == "font-file") {
        if (!section)
            return "font-file outside a section";
        section->fontFile = rest;
        return {};
    }
    if (command == "data" || command == "data-file" || command == "boxes")
        return section ? sectionData(command, rest, args, baseDir, *section) : "data outside a section";
    // Belongs to the whole script, so it may stand before the first section or between the lines
    // of one.
    if (command == "transform")
        return transformKeys(args, out.transformation);
    // This section's frames only (instead of the script's transform).
    if (command == "section-transform")
        return section ? transformKeys(args, section->transformation) : "section-transform outside a section";
    if (command == "cmm")
        return cmmLine(args, baseDir, out);
    if (command == "ink-generation")
        return inkGenerationLine(args, out);
    if (command == "halftone-cell")
        return halftoneCellLine(args, out);
    if (command == "dither-cell")
        return ditherCellLine(args, out);
    if (command == "output")
        return outputLine(rest, out);
    return scriptSetting(command, args, out);
}

} // namespace

// Stops at the first bad line. `out` is not reset at the start, so lines add to what it holds, and
// on failure it keeps the effect of the lines before. `error` is written only on failure.
bool parseScript(const std::string& text, const std::string& baseDir, Script& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    Section* section = nullptr;
    while (std::getline(lines, line)) {
        // Counted before blank lines and remarks are skipped, so the number in a message is the
        // line's place in the text.
        ++number;
        // A '#' starts a remark only in the first column; later in a line it is part of the
        // command or its text.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        std::getline(words, rest);
        // Only the one space after the command goes, so that further spaces stay in the data:
        // "data", three spaces and "x" gives two spaces and "x".
        if (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        // The same text twice: `rest` for commands that take the line whole, `args` for those that
        // read word by word.
        std::istringstream args(rest);
        // `section` goes by reference and outlives the loop's turn, which is how a "data" line
        // finds the section opened lines earlier.
        const Why why = scriptLine(command, rest, args, baseDir, out, section);
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace pdlhost
