#pragma once
// Runs one language automate in this process over our display list with a scripted host, and
// draws the display list's paths as one-pixel lines into a page bitmap (a PBM a person can look
// at; the kernel's strips do not rasterize graphics-layer paths yet).
#include "displaylist/DisplayListFactory.h"
#include "frontend/QuorbAutomate.h"
#include "frontends/cc/tests/BlockInput.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/include/QzAutomateRegistry.h"
#include "kernel/include/QzPdlApi.h"
#include "support/AutomateSection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// What the host answers; the page is A4 at 100 dpi.
struct HostSettings {
    float pixelSize { 0.254f };
    float widthPixels { 826 }, lengthPixels { 1169 };
    int32_t endOfLine { 1 }, lineWrap { 1 }, tabSize { 8 }, fontSize { 10 };
    float margins[4] { 10, 10, 10, 10 };
    float penWidth { 0.25f };
    float ccStep { 1016 };
    int32_t ccOrigin { 3 };
    int32_t rotation { 0 }; // request 11
    int32_t mirror { -1 }; // request 12; -1: not answered
    int32_t penPriority { -1 }; // request 29; -1: not answered
    const void* penTable { nullptr }; // request 15 when the pen priority is 0
    const void* halftone { nullptr }; // request 32 (a HalftoneSet) when given
    // Request 8 as the kernel answers it: along, then across for the vector languages and outline
    // text; across, then along for ASCII and stroke text.
    bool acrossFirst { false };
    // Request 8's first corner (words 1 and 2), in the same order.
    float limitsFrom[2] { 0, 0 };
    float scale[2] { 1, 1 }; // request 10
    // One-word answers of the other requests (16 merge mode, 47, 49, 50, 52, ...); a request
    // not listed is not answered.
    std::map<int32_t, int32_t> words;
    // The request codes asked, in order.
    std::vector<int32_t> asked;
};

using InputBytes = testinput::Blocks;

struct Run {
    std::vector<int32_t> messages; // message codes posted, in order, without page sizes
    std::vector<std::vector<std::pair<float, float>>> strokes; // polylines of the paths (moves start one)
    std::string elements;
};

inline uint32_t answer(void* user, HostRequest* r, intptr_t, intptr_t)
{
    HostSettings& s = *static_cast<HostSettings*>(user);
    s.asked.push_back(r->code);
    switch (r->code) {
    case 0: r->setWord(1, 1); return 0;
    case 2: r->setFloatWord(1, s.pixelSize), r->setFloatWord(2, s.pixelSize); return 0;
    case 4: r->setFloatWord(1, s.ccStep); return 0;
    case 8:
        r->setFloatWord(1, s.limitsFrom[0]);
        r->setFloatWord(2, s.limitsFrom[1]);
        r->setFloatWord(3, s.acrossFirst ? s.widthPixels : s.lengthPixels);
        r->setFloatWord(4, s.acrossFirst ? s.lengthPixels : s.widthPixels);
        return 0;
    case 10:
        r->setFloatWord(1, s.scale[0]), r->setFloatWord(2, s.scale[1]);
        return 0;
    case 11: r->setWord(1, s.rotation); return 0;
    case 12:
        if (s.mirror < 0)
            return 0x1000000;
        r->setWord(1, s.mirror);
        return 0;
    case 13: r->setWord(1, s.ccOrigin); return 0;
    case 15:
        if (s.penPriority != 0)
            return 0x1000000;
        r->setPointer(s.penTable);
        return 0;
    case 29:
        if (s.penPriority < 0)
            return 0x1000000;
        r->setWord(1, s.penPriority);
        return 0;
    case 27: r->setWord(1, 2 | (1 << 16)), r->setWord(2, 3), r->setWord(3, 0); return 0;
    case 32:
        if (!s.halftone)
            return 0x1000000;
        r->setPointer(s.halftone);
        return 0;
    case 28:
        r->setWord(1, s.tabSize | (s.fontSize << 16)), r->setWord(2, s.endOfLine), r->setWord(3, s.lineWrap);
        r->setFloatWord(4, s.penWidth);
        for (int i = 0; i < 4; ++i)
            r->setFloatWord(5 + i, s.margins[i]);
        return 0;
    case 54: {
        QZ_TEXT_PARAMS t {};
        t.top_margin = s.margins[0], t.bottom_margin = s.margins[1], t.left_margin = s.margins[2];
        t.right_margin = s.margins[3];
        t.line_wrap = s.lineWrap, t.tab_size = uint32_t(s.tabSize), t.eol_type = s.endOfLine;
        t.pen_width = s.penWidth, t.font_size = uint16_t(s.fontSize), t.font_type = 1;
        std::memcpy(r->answer, &t, sizeof t);
        return 0;
    }
    case 39: {
        // Polygon storage from the C heap.
        const int32_t requested = r->word(1), current = r->word(2);
        void* old = nullptr;
        std::memcpy(&old, r->answer + 8, sizeof old);
        void* block = std::calloc(1, size_t(requested));
        if (old && block)
            std::memcpy(block, old, size_t(current));
        std::free(old);
        r->setWord(2, requested);
        std::memcpy(r->answer + 8, &block, sizeof block);
        return 0;
    }
    case 40: std::free(r->pointer()); return 0;
    default:
        if (const auto w = s.words.find(r->code); w != s.words.end()) {
            r->setWord(1, w->second);
            return 0;
        }
        return 0x1000000;
    }
}

inline uint32_t drainList(void* user) { return static_cast<IDisplayList*>(user)->compact() ? 0 : 0x80000; }

// Feeds the data in blocks of the given size (0: all at once), steps until the automate wants
// more, and ends the section with event 70.
inline Run run(QzAutomateFactory factory, const std::string& data, const HostSettings& settings = {}, size_t block = 0)
{
    automatetest::ListHeap heap(64 << 20, 8 << 20, 1000000);
    IDisplayList* list = heap.list;
    Run out;
    {
        HostSettings s = settings;
        InputBytes in;
        in.data = data;
        QzMessageRecord record;
        std::unique_ptr<QuorbAutomate> automate(factory(heap.args(&in, answer, &record, &s, nullptr)));
        automate->setHostCallback(answer);
        automate->setDisplayList(list);
        auto note = [&](uint32_t r) {
            // Page sizes (158) announce every page; the others are kept.
            if ((r & 0x100) && record.code != 158)
                out.messages.push_back(record.code);
        };
        const size_t step = block ? block : std::max<size_t>(data.size(), 1);
        do {
            in.limit = std::min(data.size(), in.limit + step);
            for (int guard = 0; guard < 10000000; ++guard) {
                const uint32_t r = automate->step();
                note(r);
                if (r & 1)
                    break;
            }
        } while (in.limit < data.size());
        note(automate->notify(70, 0, 0));
    }
    out.elements = list->elementText();
    std::istringstream lines(out.elements);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("path", 0) != 0 && line.rfind("polygon", 0) != 0)
            continue;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            if (w != "M" && w != "D")
                continue;
            std::string xy;
            words >> xy;
            const auto comma = xy.find(',');
            const std::pair<float, float> p { std::strtof(xy.c_str(), nullptr),
                std::strtof(xy.c_str() + comma + 1, nullptr) };
            if (w == "M" || out.strokes.empty())
                out.strokes.emplace_back();
            out.strokes.back().push_back(p);
        }
    }
    return out;
}

// The drawn strokes (polylines of two points or more) as one-pixel lines.
struct Bitmap {
    int width, height;
    std::vector<uint8_t> ink;
    Bitmap(int w, int h) : width(w), height(h), ink(size_t(w) * size_t(h), 0) { }
    void set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            ink[size_t(y) * size_t(width) + size_t(x)] = 1;
    }
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * size_t(width) + size_t(x)]; }
    void writePbm(const std::string& file) const
    {
        std::ofstream out(file);
        out << "P1\n" << width << " " << height << "\n";
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                out << (at(x, y) ? '1' : '0');
            out << "\n";
        }
    }
};

inline Bitmap draw(const Run& r, int width = 826, int height = 1169)
{
    Bitmap b(width, height);
    for (const auto& s : r.strokes)
        for (size_t i = 1; i < s.size(); ++i) {
            const float x0 = s[i - 1].first, y0 = s[i - 1].second, x1 = s[i].first, y1 = s[i].second;
            const int n = int(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
            for (int k = 0; k <= n; ++k) {
                const float t = float(k) / float(n);
                b.set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)));
            }
        }
    return b;
}

// The page as a person sees it: display-list points are (row, column).
inline Bitmap drawPage(Run r, int width = 826, int height = 1169)
{
    for (auto& stroke : r.strokes)
        for (auto& point : stroke)
            std::swap(point.first, point.second);
    return draw(r, width, height);
}

// Keeps a PNG of the bitmap when QELPK_PAGE_PNG names a folder.
inline void keepPng(const Bitmap& b, const std::string& name)
{
    const char* folder = std::getenv("QELPK_PAGE_PNG");
    if (!folder)
        return;
    const std::string pbm = std::string(folder) + "/" + name + ".pbm";
    b.writePbm(pbm);
    std::system(("convert " + pbm + " " + std::string(folder) + "/" + name + ".png && rm " + pbm).c_str());
}

} // namespace harness
