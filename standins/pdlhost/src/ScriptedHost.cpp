#include "pdlhost/ScriptedHost.h"

#include "BandStore.h"
#include "G4Tiff.h"
#include "HeapSizing.h"
#include "PageImages.h"
#include "StripFold.h"
#include "StripRing.h"
#include "ThreadedStrips.h"
#include "kernel/include/QzErrorClasses.h"
#include "kernel/include/QzLanguages.h"

#include <algorithm>
#include <utility>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pdlhost {

namespace {
// The polygon buffer the host asks for: the most vertices the kernel's buffer sizing gives (its
// largest display-list buffer, 424,960 bytes, holds 52,400), all of them within a display-list
// path (65,535 points).
constexpr int32_t kPolygonVertices = 52400;
constexpr int32_t kDisplayListPathPoints = 65535;
// The heap that fills a polygon of kPolygonVertices on an empty page: the kernel's own budget of
// about 5.9 MB (colour mode 0); the rasterizer's 2 x vertices + 1 edge nodes of 64 bytes, taken
// at the start; the display-list buffer (424,960 bytes); the polygon buffer (53 bytes a vertex)
// twice, its old and new block while it grows; and a megabyte for the display list beside them.
// About 19.6 MB; the kernel's sizing wants a 26th of the display list's memory to hold the
// buffer, which this leaves.
constexpr int64_t kPolygonHeap = 5900000 + 64 * (2 * int64_t(kPolygonVertices) + 1) + 424960
    + 2 * 53 * int64_t(kPolygonVertices) + (int64_t(1) << 20);
static_assert(kPolygonHeap - 5900000 >= 26 * (8 * int64_t(kPolygonVertices) + 5000));

// The most a frame's paths take in the display list up to kFramePathResolution, in proportion
// beyond (the kernel's bound, three quarters of it for each of two frames while one renders on the
// threads and the kernel interprets the next).
constexpr int64_t kFramePathBytes = int64_t(9) << 19;
constexpr int64_t kFramePathResolution = 600;

// Sections whose graphics layer collects polygons (polygon mode, filled figures): HP-GL/2 and CC,
// unless the scripted automate serves the language.
bool fillsPolygons(const Script& script, const Section& s)
{
    const qz::Language* row = qz::languageByEmulation(s.emulation);
    const auto& scripted = script.scriptedLanguages;
    return row && (row->code == qz::kHp2 || row->code == qz::kCc)
        && std::find(scripted.begin(), scripted.end(), row->code) == scripted.end();
}

// A read-write file under $TMPDIR that disappears when closed.
std::unique_ptr<std::iostream> openSwapFile()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/qelpdlswap-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return nullptr;
    close(fd);
    auto file = std::make_unique<std::fstream>(path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    unlink(path.c_str());
    if (!*file)
        return nullptr;
    return file;
}

// The sheet of an HP-GL or HP-GL/2 section in millimetres, across and along: the `width` and
// `length` it gives, A4 when it gives neither; a width without a length is a roll, whose length
// stays 0.
void vectorSheet(const Section& s, uint32_t& across, uint32_t& along)
{
    const bool none = s.widthMm <= 0 && s.lengthMm <= 0;
    across = none ? 210u : uint32_t(std::max(s.widthMm, 0));
    along = none ? 297u : uint32_t(std::max(s.lengthMm, 0));
}

// An HP-GL section's parameters: its sheet, the rest at the kernel's defaults after reset.
void hpglParameters(const Section& s, QZ_HP_PARAMS& hp)
{
    hp.origin = 0;
    vectorSheet(s, hp.default_limits_x, hp.default_limits_y);
    hp.merge = 1;
    hp.sp0_type = 0;
    hp.pattern_rotation_supported = s.patternRotation;
}
} // namespace

ScriptedHost::ScriptedHost(Script script) : m_script(std::move(script)) { }

ScriptedHost::~ScriptedHost()
{
    // The renderers' threads read the kernel's frame: done before the kernel goes.
    if (m_ahead)
        finishAhead(true);
    closeSectionFile();
}

void ScriptedHost::closeSectionFile()
{
    if (m_sectionFile >= 0)
        ::close(m_sectionFile);
    m_sectionFile = -1;
    m_readAheadAt = 0;
    m_readAheadLength = 0;
}

void ScriptedHost::note(const char* format, ...)
{
    const std::lock_guard<std::recursive_mutex> hold(m_hostLock);
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_trace.emplace_back(buffer);
    if (m_traceSink)
        *m_traceSink << buffer << std::endl;
}

void ScriptedHost::fail(const char* format, ...)
{
    const std::lock_guard<std::recursive_mutex> hold(m_hostLock);
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_failures.emplace_back(buffer);
    m_sectionFailed = true;
    if (m_section && !sectionFailed(m_next))
        m_failedSections.push_back(m_next);
}

void ScriptedHost::removeOldOutput()
{
    // A run that writes fewer pages (or none) must not leave an earlier run's pages looking like
    // its own.
    if (m_script.output.empty())
        return;
    if (m_script.output.find("%d") == std::string::npos) {
        std::remove(m_script.output.c_str());
        return;
    }
    for (int n = 1; std::remove(pagePath(n).c_str()) == 0; ++n) { }
}

namespace {

// The error classes that spoil a section, in words.
std::string failedClasses(uint32_t errors)
{
    std::string words;
    uint32_t rest = errors & ~qz::kCommandErrorClasses;
    for (const qz::ErrorClassRow& row : qz::kErrorClasses)
        if (row.kind == qz::ErrorKind::Spoiling && (rest & row.bit)) {
            words += (words.empty() ? "" : "; ") + std::string(row.words);
            rest &= ~row.bit;
        }
    if (rest) {
        char other[64];
        std::snprintf(other, sizeof other, "%sthe kernel's error class 0x%x", words.empty() ? "" : "; ", rest);
        words += other;
    }
    return words;
}

// A kernel message as a reason a user reads: without the kernel's prefix, and in words where the
// kernel's own text is terse.
std::string plainReason(std::string text)
{
    for (const char* prefix : { "QZ_PDL : ", "QZ_PDL: ", "QZ PDL: ", "QZ_PDL " })
        if (text.starts_with(prefix)) {
            text.erase(0, std::strlen(prefix));
            break;
        }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    static constexpr std::pair<const char*, const char*> kPlain[] = {
        { "Pb with interpreter integrity", "the reader of this language could not be set up: section not read" },
        { "wrong input stream", "the data cannot be read as this language: section not read" },
        { "Image corrupted", "the image data is damaged: section cut short" },
        { "inputstream error", "the section's data could not be read: section cut short" },
    };
    for (const auto& [kernel, plain] : kPlain)
        if (text.find(kernel) != std::string::npos)
            return plain;
    return text;
}

} // namespace

bool ScriptedHost::takeSkipMessage(const std::string& text)
{
    // "QZ_PDL : skipped CA at byte 212: unknown command", "QZ_PDL : skipped 12 more commands"
    const std::string prefix = "QZ_PDL : skipped ";
    if (!text.starts_with(prefix))
        return false;
    const std::string rest = text.substr(prefix.size());
    int more = 0;
    char tail[32] {};
    if (std::sscanf(rest.c_str(), "%d more command%31s", &more, tail) >= 1 && rest.find(" at byte ") == std::string::npos) {
        m_sectionUnlisted += more;
        return true;
    }
    const size_t at = rest.find(" at byte ");
    if (at == std::string::npos)
        return false;
    const size_t colon = rest.find(": ", at);
    const std::string what = rest.substr(0, at);
    const std::string offset = rest.substr(at + 9, colon == std::string::npos ? std::string::npos : colon - at - 9);
    const std::string why = colon == std::string::npos ? "" : rest.substr(colon + 2);
    m_sectionSkips.push_back(what + " (byte " + offset + (why.empty() ? "" : ": " + why) + ")");
    return true;
}

void ScriptedHost::warnOfSection()
{
    // The pages drawn partly off the sheet; "page N: " only when the section has several.
    const bool onePage = m_pages - m_sectionFirstPage <= 1;
    for (const std::string& page : m_sectionOffSheet)
        m_warnings.push_back(
            "section " + std::to_string(m_next) + ": " + (onePage ? page.substr(page.find(": ") + 2) : page));
    for (const std::string& text : m_sectionWarnings)
        m_warnings.push_back("section " + std::to_string(m_next) + ": " + text);
    for (const qz::ErrorClassRow& row : qz::kErrorClasses)
        if (row.kind == qz::ErrorKind::Warning && (m_sectionErrors & row.bit))
            m_warnings.push_back("section " + std::to_string(m_next) + ": " + row.words);
    const size_t listed = m_sectionSkips.size();
    const size_t count = listed + size_t(m_sectionUnlisted);
    if (count == 0 && (m_sectionErrors & qz::kCommandErrorClasses) == 0)
        return;
    std::string line = "section " + std::to_string(m_next) + ": ";
    if (count == 0) {
        // Classes without the kernel's names for them.
        line += "commands skipped:";
        const char* sep = " ";
        for (const qz::ErrorClassRow& row : qz::kErrorClasses)
            if (row.kind == qz::ErrorKind::Command && (m_sectionErrors & row.bit)) {
                line += sep + std::string(row.words);
                sep = ", ";
            }
    } else {
        line += std::to_string(count) + (count == 1 ? " command skipped: " : " commands skipped: ");
        // The first few name the commands; the rest are counted.
        constexpr size_t kShown = 8;
        for (size_t i = 0; i < std::min(listed, kShown); ++i)
            line += (i ? ", " : "") + m_sectionSkips[i];
        if (count > std::min(listed, kShown))
            line += ", and " + std::to_string(count - std::min(listed, kShown)) + " more";
    }
    m_warnings.push_back(line);
}

void ScriptedHost::endOfSection()
{
    if (!m_section)
        return;
    // A section the script stopped (abort, exit) may end without a page; any other must draw.
    // Commands the kernel stepped over, and a figure cut to the polygon buffer, are warnings: the
    // page is the file's. A section fails when its page is missing, cut short or wrong: no page,
    // or an error class of another kind.
    const bool nothing = m_pages == m_sectionFirstPage && !m_sectionStopped;
    const uint32_t spoiling = m_sectionErrors & ~(qz::kCommandErrorClasses | qz::kWarningErrorClasses);
    if (!m_sectionFailed && (spoiling != 0 || nothing)) {
        std::string why = m_sectionReason.empty() ? std::string() : plainReason(m_sectionReason);
        if (why.empty())
            why = spoiling ? failedClasses(spoiling) : "no page was drawn";
        fail("section %zu: %s", m_next, why.c_str());
    }
    // A failed section's line says what went wrong; what was skipped on the way adds nothing.
    if (!m_sectionFailed)
        warnOfSection();
    // Its pages are not the file's: the files of their own go (pages in a shared TIFF stay).
    if (m_sectionFailed && !m_script.output.empty()
        && (!tiffOutput() || m_script.output.find("%d") != std::string::npos))
        for (int page = m_sectionFirstPage + 1; page <= m_pages; ++page)
            if (std::remove(pagePath(page).c_str()) == 0)
                note("page %d removed", page);
}

void ScriptedHost::run()
{
    removeOldOutput();
    tagQZ_PDL_INITIALIZATION init {};
    init.colorModeSupported = m_script.colorModeSupported;
    init.max_strip_width = 23622;
    init.max_strip_height = 355;
    init.max_image_width_with_rotation = 35000;
    init.max_number_of_vertices_in_polygons = -1;
    // A drawing's filled polygons come whole up to the largest buffer, in a heap that holds it (a
    // smaller heap keeps the kernel's own sizing: a minimum it cannot reach would size the
    // buffer beyond what the heap leaves for drawing).
    const int32_t heap = heapSize();
    const bool drawing = std::any_of(m_script.sections.begin(), m_script.sections.end(),
        [&](const Section& s) { return fillsPolygons(m_script, s); });
    if (heap >= kPolygonHeap && drawing) {
        init.min_number_of_vertices_in_polygons = kPolygonVertices;
        init.max_number_of_vertices_in_polygons = kDisplayListPathPoints;
    }
    init.dl_storage_path = "";
    const size_t methods = makeDitheringMethods();
    init.dithering_max_methods = int16_t(methods);
    init.dithering_method_info = methods ? m_ditheringMethods.data() : nullptr;
    init.dithering_permanent_data = 1;
    init.inks_generation_infos = m_script.inkGeneration.empty() ? nullptr : m_script.inkGeneration.data();
    for (const CmmEntry& e : m_script.cmms) {
        auto path = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        m_cmmEntries.push_back({ e.scope,
            { path(e.inputRgb), path(e.inputCmyk), path(e.outputRgb), path(e.outputCmyk), e.intent, e.quality,
                e.module } });
    }
    m_kernel.quorbInit(heap, 64, &init, this, this);
    // Several threads render a partial frame while the kernel interprets the next.
    m_kernel.pdlRenderWhileInterpreting(renderThreads() > 1 && !m_script.basicRenderCall ? 1 : 0);
    const auto start = std::chrono::steady_clock::now();
    m_kernel.quorbStart();
    if (m_ahead)
        finishAhead(true);
    if (m_script.timing) {
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        note("seconds total=%.3f rasterize=%.3f encode=%.3f", total, m_rasterizeSeconds, m_encodeSeconds);
    }
    note("stopped");
}

// The script's dithering methods: each cell in its dot order, the levels spread evenly.
size_t ScriptedHost::makeDitheringMethods()
{
    const size_t methods = m_script.halftoneCells.size();
    m_levelTables.assign(methods, std::vector<uint16_t>(255, 0));
    m_cellPositions.assign(methods, {});
    m_ditheringInfos.assign(methods, QZ_DITHERING_INFO {});
    m_ditheringMethods.assign(methods, QZ_DITHERING_METHOD {});
    for (size_t i = 0; i < methods; ++i) {
        const HalftoneCellScript& c = m_script.halftoneCells[i];
        const size_t n = c.order.size();
        std::vector<uint16_t>& positions = m_cellPositions[i];
        positions.assign(2 * n, 0);
        for (size_t at = 0; at < n; ++at) {
            const size_t k = c.order[at];
            positions[2 * k] = uint16_t(at / c.width); // row, then column
            positions[2 * k + 1] = uint16_t(at % c.width);
            // Levels spread evenly over the cell, or one more pixel per level up to `inked`.
            const size_t level = c.inked > 0 ? (k < size_t(c.inked) ? k : 255) : k * 255 / n;
            if (level < 255)
                ++m_levelTables[i][level];
        }
        QZ_DITHERING_INFO& info = m_ditheringInfos[i];
        info.masterDitheringMatrixWidth = c.width;
        info.masterDitheringMatrixHeight = c.height;
        info.ditheringLevelTable = reinterpret_cast<const uint8_t*>(m_levelTables[i].data());
        info.masterDitheringMatrixCoordinates = positions.data();
        info.numberOfDitheringLevels = uint16_t(c.inked > 0 ? 256 : std::min<size_t>(n + 1, 256));
        QZ_DITHERING_METHOD& m = m_ditheringMethods[i];
        m.useSameDitheringInfoForAllPlanes = 1;
        m.monoDitheringInfo = m.cyanDitheringInfoInCMY = m.magentaDitheringInfoInCMY = m.yellowDitheringInfoInCMY
            = m.cyanDitheringInfo = m.magentaDitheringInfo = m.yellowDitheringInfo = m.blackDitheringInfo = &info;
    }
    return methods;
}

int32_t ScriptedHost::heapSize() const
{
    if (m_script.heapSet)
        return m_script.heap;
    // The largest need of a section beyond the default heap: the heap of the largest polygon
    // buffer for a drawing; for a JPEG its work memory, of which the kernel keeps about a tenth
    // of a larger heap for itself, and a megabyte goes to the section's bands; for a TIFF on a
    // one-bit page the bands of its first image, so that the page is drawn in one frame, not
    // drawn again over the band store for what the default heap did not hold. An image whose
    // bands do not fit in a drawing's heap is drawn in partial frames in the default heap: a
    // larger one would hold more of it at once for no fewer passes over the page. A drawing whose
    // partial frames render on the threads while the kernel interprets the next frame has room for
    // that frame beside the one in flight: the polygon heap holds both up to 600 dpi, beyond it the
    // heap grows by what a frame's paths grow by (else the kernel waits for each frame at the next
    // one's first elements, and the threads wait for it in turn).
    int64_t need = 0;
    const bool ahead = renderThreads() > 1 && !m_script.basicRenderCall;
    for (const Section& s : m_script.sections) {
        if (fillsPolygons(m_script, s))
            need = std::max<int64_t>(need, kPolygonHeap - m_script.heap + (ahead ? nextFrameGrowth(s) : 0));
        if (s.emulation == qz::emulationOf(qz::kTiff) && s.colorMode == 0) {
            const int64_t bands = tiffBandBytes(s);
            if (bands > 0 && m_script.heap + bands <= kPolygonHeap)
                need = std::max(need, bands);
        }
        if (s.emulation != qz::emulationOf(qz::kJfif))
            continue;
        std::string head = s.data.substr(0, kHeadBytes);
        if (head.empty() && !s.dataFile.empty()) {
            std::ifstream in(s.dataFile, std::ios::binary);
            head.resize(kHeadBytes);
            in.read(head.data(), std::streamsize(head.size()));
            head.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
        }
        const int64_t work = pdlhost::jpegWorkMemory(head);
        if (work > 0)
            need = std::max(need, work + work / 8 + (int64_t(1) << 20));
    }
    return int32_t(std::clamp<int64_t>(int64_t(m_script.heap) + need, m_script.heap,
        std::max<int64_t>(m_script.heap, m_script.heapLimit)));
}

int64_t ScriptedHost::nextFrameGrowth(const Section& s)
{
    const int64_t resolution = std::max<int64_t>({ s.resolution, s.lineResolution, kFramePathResolution });
    return kFramePathBytes / 4 * 3 * (resolution - kFramePathResolution) / kFramePathResolution;
}

int64_t ScriptedHost::tiffBandBytes(const Section& s)
{
    pdlhost::TiffImage image;
    bool found = false;
    if (!s.dataFile.empty()) {
        std::ifstream in(s.dataFile, std::ios::binary);
        found = in
            && pdlhost::tiffFirstImage(
                [&in](uint64_t offset, void* to, size_t size) -> size_t {
                    in.clear();
                    if (offset > uint64_t(std::numeric_limits<std::streamoff>::max())
                        || !in.seekg(std::streamoff(offset)))
                        return 0;
                    in.read(static_cast<char*>(to), std::streamsize(size));
                    return size_t(std::max<std::streamsize>(in.gcount(), 0));
                },
                image);
    } else {
        found = pdlhost::tiffFirstImage(
            [&s](uint64_t offset, void* to, size_t size) -> size_t {
                if (offset >= s.data.size())
                    return 0;
                const size_t n = std::min<size_t>(size, s.data.size() - size_t(offset));
                std::memcpy(to, s.data.data() + offset, n);
                return n;
            },
            image);
    }
    return found ? pdlhost::tiffBandBytes(image, s.ditherAtInterpretation != 0) : 0;
}

namespace {

// The TIFF block as the kernel resets it: CCITT images keep their photometric interpretation.
QZ_TIFF_PARAMS tiffResetDefaults() { return QZ_TIFF_PARAMS { 1, 0 }; }

// The section's language block: the usual settings of the CC (unless the scripted automate serves
// it), ASCII and text languages, and the script's keys for the others. `dwfDirectory` is the DWF
// library's work directory (the kernel keeps a copy).
void languageParameters(
    const Script& script, const Section& s, const std::string& dwfDirectory, QZ_PDL_SECTION_CONTEXT& context)
{
    const auto& scripted = script.scriptedLanguages;
    const qz::Language* row = qz::languageByEmulation(s.emulation);
    const qz::LanguageParams block = row ? row->params : qz::LanguageParams::kNone;
    if (block == qz::LanguageParams::kCc && std::find(scripted.begin(), scripted.end(), row->code) == scripted.end()) {
        QZ_CC_PARAMS& cc = context.language.cc;
        cc.origin = 3, cc.synchro_character = 2, cc.synchro_type = 0, cc.end_of_message = 3, cc.step = 1016;
        cc.pen_priority = 1, cc.merge_mode = 1;
        cc.fontNumber3IsJapanese = s.font3Japanese;
        // The medium across and along in device pixels; without one the reader's A4.
        if (s.widthMm > 0 && s.lengthMm > 0) {
            cc.default_limits_x = uint32_t(s.widthMm / 25.4 * s.resolution);
            cc.default_limits_y = uint32_t(s.lengthMm / 25.4 * s.resolution);
        }
    }
    // Text pages are A4 in device pixels.
    const uint32_t a4Width = uint32_t(210 / 25.4 * s.resolution), a4Length = uint32_t(297 / 25.4 * s.resolution);
    if (block == qz::LanguageParams::kAscii)
        context.language.ascii = QZ_ASCII_PARAMS { 8, 10, s.endOfLine, 1, 0.25f, 10, 10, 10, 10, a4Width, a4Length };
    if (block == qz::LanguageParams::kText) {
        QZ_TEXT_PARAMS& t = context.language.text;
        t.top_margin = t.bottom_margin = t.left_margin = t.right_margin = 10;
        t.line_wrap = 1, t.tab_size = 8, t.eol_type = s.endOfLine, t.pen_width = 0.25f, t.merge_mode = 1;
        t.font_size = s.textSize, t.font_type = s.fontType, t.alignment = s.textAlignment,
        t.orientation = s.textOrientation;
        t.rotation = s.textRotation;
        t.red = uint8_t(s.textRgb >> 16), t.green = uint8_t(s.textRgb >> 8), t.blue = uint8_t(s.textRgb);
        t.font_file_path_name = s.fontFile.empty() ? nullptr : s.fontFile.c_str();
        t.default_limits_x = a4Width, t.default_limits_y = a4Length;
    }
    if (block == qz::LanguageParams::kTiff) {
        context.language.tiff = tiffResetDefaults();
        context.language.tiff.supportOrientation = s.supportOrientation;
        if (s.tiffPhotometric >= 0)
            context.language.tiff.tiffPhotometricInterpretation = s.tiffPhotometric;
    }
    if (block == qz::LanguageParams::kCals)
        context.language.cals.supportOrientation = s.supportOrientation;
    if (block == qz::LanguageParams::kDwf)
        context.language.dwf.tmpDirPath = dwfDirectory.c_str();
    if (block == qz::LanguageParams::kHp2) {
        context.language.hp2.pen_priority = s.penPriority;
        context.language.hp2.lineAttributesSupported = s.lineAttributes;
        vectorSheet(s, context.language.hp2.default_limits_x, context.language.hp2.default_limits_y);
        context.language.hp2.shared_hp2_rtl_palette = s.sharedPalette;
        context.language.hp2.pattern_rotation_supported = s.patternRotation;
        context.language.hp2.ps_type = uint8_t(s.psType);
        context.language.hp2.fusion = s.fusion;
    }
    if (block == qz::LanguageParams::kHp)
        hpglParameters(s, context.language.hp);
}

} // namespace

void ScriptedHost::startSection()
{
    const Section& s = m_script.sections[m_next++];
    const bool regularFile = openSection(s);
    note("section %zu", m_next);
    tagQZ_PDL_SETTINGS settings = sectionSettings(s, regularFile);
    m_kernel.pdlHandleSettings(&settings, sizeof settings);
    QZ_PDL_SECTION_CONTEXT context {};
    context.global.colorMode = s.colorMode;
    context.global.processRasterDitheringAtInterpretation = s.ditherAtInterpretation;
    context.global.dithering_method = int16_t(s.ditheringMethod != 0 ? s.ditheringMethod : m_script.ditherCellMethod);
    const char* tmp = std::getenv("TMPDIR");
    const std::string dwfDirectory = tmp && *tmp ? tmp : "/tmp";
    languageParameters(m_script, s, dwfDirectory, context);
    if (s.plotRender != 0) {
        SECTION_CONTEXT_EXTENSIONS extensions {};
        extensions.color_plot_render = s.plotRender;
        m_kernel.pdlSetQuorbLanguageEx(s.emulation, &context, extensions);
    } else {
        m_kernel.pdlSetQuorbLanguage(s.emulation, &context);
    }
    m_running = true;
    m_kernel.pdlHandleData();
}

bool ScriptedHost::openSection(const Section& s)
{
    struct stat status { };
    m_section = &s;
    m_position = 0;
    closeSectionFile();
    m_sectionSize = s.data.size();
    if (!s.dataFile.empty()) {
        // A file that cannot be read now gives an empty section.
        m_sectionFile = ::open(s.dataFile.c_str(), O_RDONLY | O_CLOEXEC);
        m_sectionSize = m_sectionFile >= 0 && ::fstat(m_sectionFile, &status) == 0 ? size_t(status.st_size) : 0;
    }
    m_emptyLeft = s.emptyReads;
    m_blocks = 0;
    m_abortSent = false;
    m_pageRefused = false;
    m_sectionFirstPage = m_pages;
    m_sectionErrors = 0;
    m_sectionReason.clear();
    m_sectionSkips.clear();
    m_sectionUnlisted = 0;
    m_sectionOffSheet.clear();
    m_sectionWarnings.clear();
    m_pageOffSheet.clear();
    m_pageAllOffSheet = false;
    m_sectionStopped = false;
    m_sectionFailed = false;
    return S_ISREG(status.st_mode);
}

tagQZ_PDL_SETTINGS ScriptedHost::sectionSettings(const Section& s, bool regularFile)
{
    tagQZ_PDL_SETTINGS settings {};
    settings.resolution_x = settings.resolution_y = s.resolution;
    if (s.lineResolution > 0)
        settings.resolution_y = s.lineResolution;
    m_resolution = s.resolution > 0 ? s.resolution : 300;
    settings.inputtray = s.inputTray;
    settings.maximumPlotLength = s.maximumPlotLength;
    // A TIFF section read from one regular file is seekable unless the script says otherwise (or
    // asks for "no data yet" answers, which a seekable section never gets): the reader then seeks
    // to a directory after the data rather than holding the file.
    const qz::Language* language = qz::languageByEmulation(s.emulation);
    m_randomAccess = s.randomAccess == 1
        || (s.randomAccess < 0 && language && language->code == qz::kTiff && m_sectionFile >= 0 && regularFile
            && s.emptyReads == 0 && s.emptyReadsBetween == 0);
    if (m_randomAccess) {
        settings.is_random_access = 1;
        std::snprintf(settings.section_name, sizeof settings.section_name, "%s", s.dataFile.c_str());
    }
    return settings;
}

void ScriptedHost::pilPoll(int block)
{
    ++m_polls;
    // The frame rendered while the kernel interprets is secured once its strips are done, at once
    // when the kernel waits (or asks for anything else).
    if (m_ahead && (block == 0 || !m_offered.empty() || !m_toSecure.empty() || m_ahead->done())) {
        finishAhead(block == 0);
        return;
    }
    if (!m_offered.empty()) {
        for (const Offered& o : m_offered) {
            note("accept %d", o.id);
            m_listed.push_back(o);
            m_kernel.pdlFrameScheduled(o.id);
        }
        m_offered.clear();
        return;
    }
    if (!m_toSecure.empty()) {
        const std::vector<int32_t> ids = std::move(m_toSecure);
        m_toSecure.clear();
        for (int32_t id : ids)
            renderAndSecure(id);
        if (m_pageRefused && !m_abortSent && m_running) {
            m_abortSent = true;
            note("abort (page refused)");
            m_kernel.pdlAbortSection();
        }
        return;
    }
    if (m_running && m_section) {
        const bool aborting
            = !m_abortSent && m_section->abortAfterBlocks >= 0 && m_blocks >= m_section->abortAfterBlocks;
        const bool exiting = !m_exitSent && m_section->exitAfterBlocks >= 0 && m_blocks >= m_section->exitAfterBlocks;
        // The trace says when the section is stopped with a frame rendering on the threads.
        if (m_ahead && (aborting || exiting))
            note("frame %d renders since block %d", m_aheadId, m_aheadBlocks);
        if (aborting) {
            m_abortSent = true;
            m_sectionStopped = true;
            note("abort");
            m_kernel.pdlAbortSection();
        }
        if (exiting) {
            m_exitSent = true;
            m_sectionStopped = true;
            note("exit");
            m_kernel.quorbExit();
        }
        return;
    }
    if (!m_running && m_next < m_script.sections.size()) {
        startSection();
        return;
    }
    if (!m_running && m_script.exitWhenDone && !m_exitSent) {
        m_exitSent = true;
        note("exit");
        m_kernel.quorbExit();
    }
}

int ScriptedHost::pilReadSectionData(void* buffer, int size)
{
    if (!m_section || !buffer || size <= 0)
        return -1;
    if (m_emptyLeft > 0 && !m_randomAccess) {
        --m_emptyLeft;
        note("read none");
        return 0;
    }
    if (m_position >= m_sectionSize)
        return -1;
    size_t n = std::min<size_t>({ size_t(size), size_t(4092), m_sectionSize - m_position });
    if (m_sectionFile >= 0) {
        // Blocks come from a read-ahead of the file: one read for many blocks.
        if (m_position < m_readAheadAt || m_position >= m_readAheadAt + m_readAheadLength) {
            m_readAhead.resize(kReadAhead);
            m_readAheadAt = m_position;
            m_readAheadLength = 0;
            const ssize_t got = ::pread(m_sectionFile, m_readAhead.data(),
                std::min<size_t>(kReadAhead, m_sectionSize - m_position), off_t(m_position));
            if (got <= 0)
                return -1;
            m_readAheadLength = size_t(got);
        }
        n = std::min(n, m_readAheadAt + m_readAheadLength - m_position);
        std::memcpy(buffer, m_readAhead.data() + (m_position - m_readAheadAt), n);
    } else {
        std::memcpy(buffer, m_section->data.data() + m_position, n);
    }
    m_position += n;
    ++m_blocks;
    m_emptyLeft = m_section->emptyReadsBetween;
    return static_cast<int>(n);
}

int ScriptedHost::pilSeekSectionData(long long offset, int origin)
{
    if (!m_section)
        return 1;
    const long long base = origin == 0 ? 0 : (origin == 1 ? (long long)m_position : (long long)m_sectionSize);
    const long long to = base + offset;
    if (to < 0 || to > (long long)m_sectionSize)
        return 1;
    m_position = size_t(to);
    return 0;
}

long long ScriptedHost::pilTellSectionData() { return (long long)m_position; }

int ScriptedHost::pilReadData(void** buffer)
{
    if (buffer)
        *buffer = nullptr;
    return 0;
}

int ScriptedHost::pilIsEndOfSectionReached() { return !m_section || m_position >= m_sectionSize; }

void ScriptedHost::pilReportError(uint32_t error)
{
    const std::lock_guard<std::recursive_mutex> hold(m_hostLock);
    note("error 0x%x", error);
    m_sectionErrors |= error;
    ++m_errorReports;
}

void ScriptedHost::pilScheduleFrame(const QZ_FRAME_TAG* t, int completionState, int)
{
    if (!t) {
        note("schedule null");
        return;
    }
    const int32_t id = m_nextId++;
    note("schedule %d %s box=%d,%d,%d,%d image=%ux%u copies=%d", id, completionState ? "partial" : "final",
        t->frame_min_x, t->frame_min_y, t->frame_max_x, t->frame_max_y, t->image_width, t->image_height, t->num_copies);
    m_offered.push_back(Offered { id, *t, completionState != 0 });
}

void ScriptedHost::pilFrameTransformed(double scale, int id, int minX, int minY, int maxX, int maxY)
{
    note("transformed %d scale=%.2f box=%d,%d,%d,%d", id, scale, minX, minY, maxX, maxY);
}

void ScriptedHost::pilFrameRendered(int id, int, int, int, int)
{
    // The strip being rendered, so a long page shows its progress line by line.
    if (m_strip.count > 0)
        note("rendered %d (lines %d-%d of %d)", id, m_strip.first, m_strip.first + m_strip.count - 1, m_strip.lines);
    else
        note("rendered %d", id);
}

void ScriptedHost::pilSecureFrame(int id)
{
    note("secure %d", id);
    m_toSecure.push_back(id);
}

void ScriptedHost::pilEndOfSection()
{
    note("end of section");
    endOfSection();
    m_running = false;
    m_section = nullptr;
    closeSectionFile();
}

void ScriptedHost::pilSectionAborted() { note("aborted"); }

void ScriptedHost::log(int severity, int, const char* text, const void*, int)
{
    const std::lock_guard<std::recursive_mutex> hold(m_hostLock);
    note("message %d %s", severity, text ? text : "");
    if (text && std::string_view(text) == "QZ_PDL : scaling is not allowed for this frame")
        m_scalingRefused = true;
    if (m_section && severity == 2 && text && takeSkipMessage(text))
        return;
    // "QZ_PDL : off the page: 38% of the drawing (5.0 mm beyond the left edge)", or "all of the
    // drawing": about the page offered next.
    const std::string offSheet = "QZ_PDL : off the page: ";
    if (m_section && severity == 2 && text && std::string_view(text).starts_with(offSheet)) {
        const std::string what = text + offSheet.size();
        m_pageAllOffSheet = what.starts_with("all of");
        m_pageOffSheet = what.substr(0, what.find(" (")) + " lies off the page"
            + (what.find(" (") == std::string::npos ? "" : what.substr(what.find(" (")));
        return;
    }
    // "QZ_PDL : warning: TIFF: ...": what a reader stepped over on a page that is drawn.
    const std::string warning = "QZ_PDL : warning: ";
    if (m_section && severity == 2 && text && std::string_view(text).starts_with(warning)) {
        m_sectionWarnings.push_back(text + warning.size());
        return;
    }
    // The first failure the kernel names in a section is the reason given for it.
    if (m_section && severity <= 1 && text && *text && m_sectionReason.empty())
        m_sectionReason = text;
}

namespace {

// A page that grows between its frames (a frame advance) keeps what the earlier frames drew: each
// line stays where it was, widened on the right.
std::vector<uint8_t> regrown(const std::vector<uint8_t>& old, size_t oldLine, size_t oldLines, size_t line, size_t lines,
    uint8_t blank)
{
    std::vector<uint8_t> page(line * lines, blank);
    for (size_t l = 0; l < std::min(oldLines, lines) && (l + 1) * oldLine <= old.size(); ++l)
        std::copy_n(old.begin() + long(l * oldLine), std::min(oldLine, line), page.begin() + long(l * line));
    return page;
}

} // namespace

int32_t ScriptedHost::renderThreads() const
{
    if (m_script.threads > 0)
        return std::min(m_script.threads, Script::kMaxThreads);
    int cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cores = CPU_COUNT(&set);
    if (cores <= 0)
        cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, int(Script::kMaxThreads));
}

void ScriptedHost::renderAndSecure(int32_t id)
{
    auto it = std::find_if(m_listed.begin(), m_listed.end(), [&](const Offered& o) { return o.id == id; });
    if (it == m_listed.end()) {
        note("secured %d (unknown)", id);
        m_kernel.pdlFrameSecured(id);
        return;
    }
    Offered frame = *it;
    m_listed.erase(it);
    const Transformation& transformation
        = m_section && m_section->transformation.set ? m_section->transformation : m_script.transformation;
    if (transformation.set)
        transformFrame(frame, transformation);
    if (securedOffSheet(frame, transformation))
        return;
    m_pageAllOffSheet = false;
    keepEarlierFrames(frame);
    const FrameStrips strips = stripsOf(frame);
    if (refusedAsTooLarge(frame, strips))
        return;
    m_pagePartial = frame.partial;
    openPageOutput(strips, frame.tag.image_width);
    holdPage(strips, frame.tag.image_width);
    const int renderers = openStripRenderers(strips);
    if (renderers >= 2) {
        auto threaded = std::make_unique<ThreadedStrips>(*this, strips, renderers);
        // A partial frame kept in the band store goes on rendering while the kernel interprets.
        if (frame.partial && strips.kept && threaded->start()) {
            m_ahead = std::move(threaded);
            m_aheadId = id;
            m_aheadBlocks = m_blocks;
            return;
        }
        threaded->run();
    } else {
        renderStripsInTurn(strips);
    }
    secureRendered(id, frame.partial);
}

void ScriptedHost::finishAhead(bool waited)
{
    const std::unique_ptr<ThreadedStrips> threaded = std::move(m_ahead);
    threaded->finish();
    // The kernel went on meanwhile: it polls between its steps, or it read data.
    if (!waited || m_blocks > m_aheadBlocks)
        ++m_framesAhead;
    secureRendered(m_aheadId, true);
    m_aheadId = -1;
}

void ScriptedHost::secureRendered(int32_t id, bool partial)
{
    note("secured %d", id);
    m_kernel.pdlFrameSecured(id);
    if (!partial) {
        m_swap.reset();
        m_bands.reset();
        writePage();
    }
}

void ScriptedHost::transformFrame(Offered& frame, const Transformation& transformation)
{
    tagQZ_PDL_TRANSFORMATION tr = transformation.record;
    // A page in several frames gets the swap area, so the kernel can turn it whole.
    std::iostream* swap = nullptr;
    if (frame.partial || m_pagePartial || frame.tag.swap_area_required) {
        if (!m_swap)
            m_swap = openSwapFile();
        swap = m_swap.get();
    }
    const int32_t reports = m_errorReports;
    m_scalingRefused = false;
    m_kernel.pdlTransformFrame(frame.id, &tr, transformation.width, swap);
    // A page the display list turned a quarter is as wide as it was long. Only a raster page the
    // kernel asks the swap area for is turned there, and offered at its turned size; a vector page
    // is turned by its display list however many frames it takes, and so is a raster page the swap
    // area cannot hold.
    const bool swapTurned = swap && frame.tag.swap_area_required && m_errorReports == reports;
    if (swapTurned)
        return;
    // The page grows or shrinks with the drawing: its lines by the x factors, its columns by the
    // y ones (a scaling the kernel refused leaves it), so the strips' image box holds the whole
    // scaled drawing.
    const auto factor = [](float f) { return std::isfinite(f) && f > 0 ? double(f) : 1.0; };
    const bool refused = m_scalingRefused;
    const double lines = (refused ? 1.0 : factor(tr.scaling.x)) * factor(tr.resolutionConversion.x);
    const double columns = (refused ? 1.0 : factor(tr.scaling.y)) * factor(tr.resolutionConversion.y);
    frame.tag.image_height = uint32_t(std::clamp(std::lround(double(frame.tag.image_height) * lines), 1L, 0x7FFFFFFFL));
    frame.tag.image_width = uint32_t(std::clamp(std::lround(double(frame.tag.image_width) * columns), 1L, 0x7FFFFFFFL));
    if ((((tr.rotation % 4) + 4) % 4) % 2 == 1)
        std::swap(frame.tag.image_width, frame.tag.image_height);
}

bool ScriptedHost::securedOffSheet(const Offered& frame, const Transformation& transformation)
{
    // The kernel's word on the drawing off the page, unless the transformation moved the drawing
    // onto it: a page with nothing on it is not written, part of it off is a warning.
    if (frame.partial || m_pageOffSheet.empty())
        return false;
    const std::string offSheet = std::exchange(m_pageOffSheet, std::string());
    const bool shifted = transformation.set && transformation.record.auto_shift == 1;
    if (!shifted && std::exchange(m_pageAllOffSheet, false)) {
        note("secured %d (nothing on the page)", frame.id);
        fail("section %zu: nothing drawn: %s", m_next, offSheet.c_str());
        m_kernel.pdlFrameSecured(frame.id);
        m_pagePartial = false;
        dropPage();
        return true;
    }
    if (!shifted)
        m_sectionOffSheet.push_back("page " + std::to_string(m_pages + 1) + ": " + offSheet);
    return false;
}

void ScriptedHost::dropPage()
{
    m_swap.reset();
    m_bands.reset();
    m_page.clear();
    m_colourPage.clear();
    m_pageWidth = m_pageLines = 0;
}

void ScriptedHost::keepEarlierFrames(const Offered& frame)
{
    // A page in partial frames keeps what its frames drew as strips in a band store, every plane
    // as rendered; each later frame is drawn over them strip by strip (its strips are not
    // cleared), so what it draws opaque replaces what lay under it, as in one frame, and the page
    // is assembled only from the strips of its final frame.
    if (m_pagePartial)
        return;
    m_bands.reset();
    if (!frame.partial)
        return;
    m_bands = std::make_unique<BandStore>();
    if (!m_bands->open()) {
        m_bands.reset();
        fail("section %zu: no temporary file for the frames of a page: they are added up", m_next);
    }
}

FrameStrips ScriptedHost::stripsOf(const Offered& frame) const
{
    FrameStrips f;
    f.id = frame.id;
    f.stripLines = m_section && m_section->stripLines > 0 ? m_section->stripLines : m_script.stripLines;
    f.bands = m_bands.get();
    f.kept = m_bands && frame.partial; // strips go to the band store, not the page
    f.width = int32_t((frame.tag.image_width + 31) / 32 * 32);
    f.lines = int32_t(frame.tag.image_height);
    f.lineBytes = f.width / 8;
    f.colourTiff = m_script.colorMode != 0 && tiffOutput();
    // A TIFF page with nothing of it held from earlier frames goes to its file strip by strip from
    // its final frame: one-bit pages as group 4, colour pages as RGB.
    f.streamable = !frame.partial && !f.kept && tiffOutput() && !m_script.pageSink && m_page.empty()
        && m_colourPage.empty() && f.lines > 0 && f.width > 0;
    // Strips in the scripted colour mode; any ink (a set bit, grey or RGB darker than the middle)
    // becomes a black pixel of the 1-bit page.
    f.mode = m_script.colorMode;
    f.planes = f.mode == 1 ? 3 : (f.mode == 2 ? 4 : 1);
    f.stripBytes = f.mode == 3 ? (f.width + 3) / 4 * 4 : (f.mode == 4 ? (3 * f.width + 3) / 4 * 4 : f.lineBytes);
    return f;
}

bool ScriptedHost::refusedAsTooLarge(const Offered& frame, const FrameStrips& f)
{
    // What the frame would take in the host: the page unless it is streamed or kept in the band
    // store (1-bit, and RGB for a colour TIFF), and a strip of every plane. A frame past the
    // script's maxBufferBytes is not rendered.
    const uint64_t w = (uint64_t(frame.tag.image_width) + 31) / 32 * 32, h = frame.tag.image_height;
    const bool held = !f.kept && !f.streamable;
    const uint64_t page = held && !f.colourTiff ? w / 8 * h : 0;
    const uint64_t colour = held && f.colourTiff ? w * h * 3 : 0;
    const uint64_t strip = w * 4 * uint64_t(f.stripLines);
    const uint64_t most = std::min(m_script.maxBufferBytes, kMaxBufferBytes);
    if (w <= 0x7FFFFFFF && h <= 0x7FFFFFFF && page <= most && colour <= most && strip <= most)
        return false;
    note("secured %d (page of %llux%llu pixels refused)", frame.id, (unsigned long long)frame.tag.image_width,
        (unsigned long long)h);
    // The section cannot come to a page: it is aborted, once, rather than rendered frame by frame
    // into refusals.
    if (!m_pageRefused)
        fail("section %zu: a page of %llu x %llu pixels is more than the host holds", m_next,
            (unsigned long long)frame.tag.image_width, (unsigned long long)h);
    m_pageRefused = true;
    m_pagePartial = frame.partial;
    m_kernel.pdlFrameSecured(frame.id);
    if (!frame.partial)
        dropPage();
    return true;
}

void ScriptedHost::openPageOutput(const FrameStrips& f, uint32_t imageWidth)
{
    m_streamed = f.streamable && !f.colourTiff && openTiffFor(m_pages + 1)
        && m_tiff->beginPage(int32_t(imageWidth), f.lines, m_resolution);
    // A colour page whose file cannot be made is rendered, not held, and reported unwritten.
    m_streamedColour = f.streamable && f.colourTiff;
    m_rgbTiff.reset();
    if (!m_streamedColour)
        return;
    IPageImages* images = pageImages();
    // As wide as the image, as the one-bit page is, not as the strips.
    const int32_t image = int32_t(imageWidth);
    if (images)
        m_rgbTiff
            = images->openRgbTiff(pagePath(m_pages + 1), image > 0 && image <= f.width ? image : f.width, f.lines);
}

void ScriptedHost::holdPage(const FrameStrips& f, uint32_t imageWidth)
{
    // Other pages are assembled first (colour strips also as a colour page, only when a TIFF file
    // is written).
    const int32_t width = f.width, lines = f.lines;
    if (!f.kept && !m_streamedColour && f.colourTiff
        && m_colourPage.size() != size_t(width) * size_t(std::max(lines, 0)) * 3)
        m_colourPage = regrown(m_colourPage, size_t(m_pageWidth) * 3, size_t(m_pageLines), size_t(width) * 3,
            size_t(std::max(lines, 0)), 255);
    // (A one-bit page whose file cannot be made is not held either: it is reported unwritten.)
    if (!f.kept && !f.streamable && (m_page.empty() || m_pageWidth != width || m_pageLines != lines))
        m_page = regrown(
            m_page, size_t(m_pageWidth / 8), size_t(m_pageLines), size_t(f.lineBytes), size_t(std::max(lines, 0)), 0);
    m_pageWidth = width;
    m_pageLines = lines;
    m_imageWidth = int32_t(imageWidth);
}

void ScriptedHost::makeStripBuffers(const FrameStrips& f, StripBuffers& b) const
{
    b.planes.assign(size_t(f.planes), std::vector<uint8_t>(size_t(f.stripBytes) * size_t(f.stripLines)));
    // (A one-plane strip of a streamed page is coded from its plane.)
    b.folded.assign(m_streamed && f.mode != 0 ? size_t(f.lineBytes) * size_t(f.stripLines) : 0, 0);
    b.colour.assign(m_streamedColour ? size_t(f.width) * 3 * size_t(f.stripLines) : 0, 0);
}

QZ_PDL_RENDER_FRAME_PARMS_EXTENDED ScriptedHost::stripParms(
    const FrameStrips& f, StripBuffers& b, int32_t first, int32_t count) const
{
    QZ_PDL_RENDER_FRAME_PARMS_EXTENDED rp {};
    rp.frame_id = f.id;
    for (int p = 0; p < f.planes; ++p)
        rp.render_parms.bitmap.address[p] = b.planes[size_t(p)].data();
    rp.render_parms.color_mode = f.mode;
    rp.render_parms.ink_reduction = m_script.inkReduction;
    rp.render_parms.pa_x_size = m_script.stripWidth > 0 ? std::min(m_script.stripWidth, f.width) : f.width;
    rp.render_parms.pa_y_size = count;
    rp.render_parms.pa_org_y = first;
    rp.render_parms.image_max_x = f.width - 1;
    rp.render_parms.image_max_y = f.lines - 1;
    rp.render_parms.state = 1;
    rp.colorManagementStrategy = m_script.cmmStrategy;
    rp.nbCmms = int32_t(m_cmmEntries.size());
    rp.cmms = m_cmmEntries.empty() ? nullptr : m_cmmEntries.data();
    return rp;
}

void ScriptedHost::foldStrip(const FrameStrips& f, StripBuffers& b, int32_t first, int32_t count)
{
    // The strip's one-bit lines (none for a streamed colour page) and colour lines (none unless a
    // colour TIFF is written): into the page held, or the strip's own lines of a streamed page.
    // Strips of different lines may be folded at once.
    uint8_t* const target = m_streamed ? b.folded.data()
        : m_page.empty()               ? nullptr
                                       : m_page.data() + size_t(first) * size_t(f.lineBytes);
    uint8_t* const colourTarget = m_streamedColour ? b.colour.data()
        : m_colourPage.empty()                     ? nullptr
                                                   : m_colourPage.data() + size_t(first) * size_t(f.width) * 3;
    if (m_streamed)
        std::fill(b.folded.begin(), b.folded.end(), 0);
    if (m_streamedColour)
        std::fill(b.colour.begin(), b.colour.end(), 255);
    const StripLines lines { f.mode, f.planes, f.width, f.lineBytes };
    for (int32_t l = 0; l < count; ++l)
        foldStripLine(lines, b.planes, size_t(l) * size_t(f.stripBytes),
            target ? target + size_t(l) * size_t(f.lineBytes) : nullptr,
            colourTarget ? colourTarget + size_t(l) * size_t(f.width) * 3 : nullptr, m_streamedColour);
}

int ScriptedHost::openStripRenderers(const FrameStrips& f)
{
    // Several threads render a page of more than one strip, when the kernel can render the frame
    // so; a frame of a page in partial frames too, each strip drawn over what the earlier frames
    // left of it in the band store.
    const int32_t strips = f.strips();
    if (renderThreads() <= 1 || strips <= 1 || m_script.basicRenderCall)
        return 0;
    // The first strip's parameters without its planes (the renderers' set-up reads none).
    StripBuffers first;
    first.planes.resize(size_t(f.planes));
    const int renderers = m_kernel.pdlOpenStripRenderers(
        stripParms(f, first, 0, std::min(f.stripLines, f.lines)), std::min(renderThreads(), strips));
    if (renderers < 2) {
        m_kernel.pdlCloseStripRenderers();
        return 0;
    }
    return renderers;
}

void ScriptedHost::renderStripsInTurn(const FrameStrips& f)
{
    // One strip's buffers, made only when this thread renders the strips; a one-plane strip of a
    // streamed page is coded from its plane.
    StripBuffers one;
    makeStripBuffers(f, one);
    for (int32_t first = 0; first < f.lines && f.width > 0; first += f.stripLines) {
        const int32_t count = f.countAt(first);
        QZ_PDL_RENDER_FRAME_PARMS_EXTENDED rp = stripParms(f, one, first, count);
        if (f.bands) {
            // Paper, then what the earlier frames drew on these lines (no paper first when that
            // is every byte of them).
            rp.render_parms.state = 0;
            if (!loadEarlierFrames(f, one, first, count))
                fail("section %zu: the strip at line %d of an earlier frame cannot be read back", m_next, first);
        }
        const auto rasterStart = std::chrono::steady_clock::now();
        renderStripInTurn(f, one, rp, first, count);
        const auto encodeStart = std::chrono::steady_clock::now();
        m_rasterizeSeconds += std::chrono::duration<double>(encodeStart - rasterStart).count();
        writeStripInTurn(f, one, first, count);
        m_encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - encodeStart).count();
    }
}

void ScriptedHost::renderStripInTurn(
    const FrameStrips& f, StripBuffers& one, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& rp, int32_t first, int32_t count)
{
    m_strip = { first, count, f.lines };
    if (m_script.basicRenderCall) {
        tagQZ_PDL_RENDER_FRAME_PARMS basic {};
        basic.frame_id = rp.frame_id;
        basic.render_parms = rp.render_parms;
        if (!m_cmmEntries.empty())
            basic.cmmParms = m_cmmEntries.front().cmmParms;
        m_kernel.pdlRenderFrame(&basic);
    } else {
        m_kernel.pdlRenderFrameExtended(rp);
    }
    m_strip = {};
    if (m_script.stripSink) {
        uint8_t* stripPlanes[4] {};
        planePointers(one, f.planes, stripPlanes);
        m_script.stripSink(first, count, f.planes, size_t(f.stripBytes), stripPlanes);
    }
}

void ScriptedHost::writeStripInTurn(const FrameStrips& f, StripBuffers& one, int32_t first, int32_t count)
{
    if (f.kept) {
        if (!keepForNextFrame(f, one, first, count))
            fail("section %zu: the strip at line %d cannot be kept for the next frame", m_next, first);
        return;
    }
    if (m_streamed && f.mode == 0) {
        m_tiff->addLines(one.planes[0].data(), count, f.lineBytes);
    } else {
        foldStrip(f, one, first, count);
        if (m_streamed)
            m_tiff->addLines(one.folded.data(), count, f.lineBytes);
    }
    if (m_rgbTiff)
        addColourLines(one.colour.data(), count);
}

bool ScriptedHost::writePbm(const std::string& name) const
{
    // The image's width, not the strips' (padded to 32 pixels): each line's bytes up to it.
    const int32_t width = m_imageWidth > 0 && m_imageWidth <= m_pageWidth ? m_imageWidth : m_pageWidth;
    const size_t lineBytes = size_t(m_pageWidth / 8), outBytes = (size_t(width) + 7) / 8;
    if (m_page.size() < lineBytes * size_t(m_pageLines))
        return false;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fprintf(f, "P4\n%d %d\n", width, m_pageLines) > 0;
    for (int32_t l = 0; l < m_pageLines && ok; ++l)
        ok = std::fwrite(m_page.data() + size_t(l) * lineBytes, 1, outBytes, f) == outBytes;
    return std::fclose(f) == 0 && ok;
}

bool ScriptedHost::tiffOutput() const
{
    const std::string& o = m_script.output;
    return o.ends_with(".tif") || o.ends_with(".tiff");
}

std::string ScriptedHost::pagePath(int page) const
{
    char path[1024];
    std::snprintf(path, sizeof path, m_script.output.c_str(), page);
    return path;
}

bool ScriptedHost::openTiffFor(int page)
{
    // One file per page when the name numbers them, else every page in the first file.
    const bool perPage = m_script.output.find("%d") != std::string::npos;
    if (!m_tiff)
        m_tiff = std::make_unique<G4Tiff>();
    if (perPage || !m_tiff->isOpen())
        return m_tiff->open(pagePath(page));
    return true;
}

int32_t ScriptedHost::imageWidthOfPage() const
{
    return m_imageWidth > 0 && m_imageWidth <= m_pageWidth ? m_imageWidth : m_pageWidth;
}

void ScriptedHost::addColourLines(const uint8_t* rows, int32_t count)
{
    const int32_t width = imageWidthOfPage();
    if (width >= m_pageWidth) {
        m_rgbTiff->addLines(rows, count);
        return;
    }
    // The strips are as wide as the page's words: each row is cut to the image's width.
    m_croppedColour.resize(size_t(width) * 3 * size_t(std::max(count, 0)));
    for (int32_t l = 0; l < count; ++l)
        std::memcpy(m_croppedColour.data() + size_t(l) * size_t(width) * 3, rows + size_t(l) * size_t(m_pageWidth) * 3,
            size_t(width) * 3);
    m_rgbTiff->addLines(m_croppedColour.data(), count);
}

void ScriptedHost::writePage()
{
    const auto encodeStart = std::chrono::steady_clock::now();
    ++m_pages;
    m_pageSections.push_back(m_next);
    if (m_script.pageSink && m_pageWidth > 0 && m_pageLines > 0)
        m_script.pageSink(m_page, m_pageWidth, m_pageLines,
            m_imageWidth > 0 && m_imageWidth <= m_pageWidth ? m_imageWidth : m_pageWidth);
    if (!m_script.output.empty() && m_pageWidth > 0 && m_pageLines > 0) {
        const std::string name = pagePath(m_pages);
        bool written = false;
        if (m_streamedColour) {
            written = m_rgbTiff && m_rgbTiff->finish();
        } else if (tiffOutput() && m_script.colorMode != 0) {
            // Colour strips: an RGB page (C, M, Y take away red, green, blue; K all three).
            const size_t pixels = size_t(m_pageWidth) * size_t(m_pageLines);
            if (m_colourPage.size() != pixels * 3)
                m_colourPage.assign(pixels * 3, 255);
            // As wide as the image: the rows close up in place.
            const int32_t width = imageWidthOfPage();
            for (size_t l = 1; width < m_pageWidth && l < size_t(m_pageLines); ++l)
                std::memmove(m_colourPage.data() + l * size_t(width) * 3,
                    m_colourPage.data() + l * size_t(m_pageWidth) * 3, size_t(width) * 3);
            IPageImages* images = pageImages();
            written = images && images->writeRgbTiff(name, m_colourPage.data(), width, m_pageLines);
        } else if (tiffOutput()) {
            bool ok = m_streamed;
            if (!m_streamed) {
                // (A banded page whose final frame could not be streamed has no lines here.)
                ok = m_page.size() >= size_t(m_pageWidth / 8) * size_t(m_pageLines) && openTiffFor(m_pages) && m_tiff->beginPage(m_imageWidth, m_pageLines, m_resolution)
                    && m_tiff->addLines(m_page.data(), m_pageLines, m_pageWidth / 8);
            }
            ok = ok && m_tiff->endPage();
            if (m_script.output.find("%d") != std::string::npos)
                ok = m_tiff->close() && ok;
            written = ok;
        } else {
            written = writePbm(name);
        }
        note(written ? "page %d written" : "page %d not written", m_pages);
        if (!written)
            fail("section %zu: page %d could not be written to %s", m_next, m_pages, name.c_str());
    }
    m_streamed = false;
    m_streamedColour = false;
    m_rgbTiff.reset();
    m_croppedColour.clear();
    m_croppedColour.shrink_to_fit();
    m_page.clear();
    m_page.shrink_to_fit();
    m_encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - encodeStart).count();
    m_colourPage.clear();
}

} // namespace pdlhost
