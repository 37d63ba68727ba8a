#include "pdlhost/ScriptedAutomate.h"

#include "displaylist/IDisplayList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace pdlhost {
namespace {

class ScriptedAutomate final : public QuorbAutomate {
public:
    explicit ScriptedAutomate(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain), m_list(a.displayList)
    {
    }

    uint32_t checkIntegrity() override { return (inputStream() && messageRecord()) ? 0 : 2; }
    int32_t hasRasterContent() override { return 0; }
    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        // The rest of an unfinished line is dropped at the end of the section.
        if (event == 70)
            m_line.clear();
        return 0;
    }
    uint32_t setDisplayList(IDisplayList* list) override
    {
        m_list = list;
        return 0;
    }

    uint32_t step() override
    {
        uint8_t b = 0;
        for (;;) {
            if (inputStream()->getByte(b) != 0)
                return qzstep::kMoreInput;
            if (b == '\n')
                break;
            if (m_line.size() < 32768) // a 64 x 64 colour pattern in hex fits
                m_line.push_back(char(b));
        }
        const std::string line = std::move(m_line);
        m_line.clear();
        return execute(line);
    }

private:
    uint32_t execute(const std::string& line)
    {
        int a = 0, b = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, ink = 255;
        if (std::sscanf(line.c_str(), "page %d %d", &a, &b) == 2)
            return postPair(b, a); // width a, length b: the message takes the length first
        if (std::sscanf(line.c_str(), "copies %d", &a) == 1)
            return postValue100(a);
        if (line == "endpage")
            return post(103);
        if (std::sscanf(line.c_str(), "box %d %d %d %d %d", &x0, &y0, &x1, &y1, &ink) >= 4) {
            if (!m_list)
                return qzstep::kDisplayListDenied;
            const DlBox box { x0, y0, x1, y1 };
            for (;;) {
                const uint32_t r = m_list->addBox(box, static_cast<uint8_t>(ink));
                if (!(r & kDlDrain))
                    return 0;
                if (invokeCallback() != 0)
                    return qzstep::kNoMemory;
            }
        }
        if (line.rfind("line ", 0) == 0 || line.rfind("polygon ", 0) == 0)
            return vector(line);
        if (line.rfind("image4 ", 0) == 0)
            return image4(line);
        // "pen W" or "pen W1 W2": the pen's sizes in lines and pixels.
        if (const int n = std::sscanf(line.c_str(), "pen %d %d", &a, &b);
            n >= 1 && a >= 1 && a <= 1000 && (n == 1 || (b >= 1 && b <= 1000))) {
            if (!m_list)
                return qzstep::kDisplayListDenied;
            m_list->setPenWidth(float(a), float(n == 2 ? b : a));
            return 0;
        }
        // "option N WORD": WORD forwarded to the list under number N.
        if (std::sscanf(line.c_str(), "option %d %d", &a, &b) == 2 && a >= 0 && a <= 0xFFFF) {
            if (!m_list)
                return qzstep::kDisplayListDenied;
            DlOption o;
            o.words[0] = b;
            return m_list->setOption(uint16_t(a), o);
        }
        if (line.rfind("colour ", 0) == 0 || line.rfind("grey ", 0) == 0 || line.rfind("fill-pattern ", 0) == 0
            || line.rfind("pattern ", 0) == 0 || line.rfind("byte-pattern ", 0) == 0 || line.rfind("colour-pattern ", 0) == 0
            || line.rfind("pattern-scale ", 0) == 0)
            return colour(line);
        if (line.empty())
            return 0;
        // Unknown command: counted; the line is already read, nothing is pushed back (count 1).
        setStatus(1);
        return 0x20000;
    }

    // "image4 LINE PIXEL LINES PIXELS W H C M Y K": a one-bit image of four planes, W x H source
    // pixels on LINES x PIXELS from (LINE, PIXEL), each plane's bytes all the given byte (hex).
    uint32_t image4(const std::string& line)
    {
        int x = 0, y = 0, lines = 0, pixels = 0, w = 0, h = 0;
        unsigned bytes[4] {};
        const int read = std::sscanf(line.c_str(), "image4 %d %d %d %d %d %d %x %x %x %x", &x, &y, &lines, &pixels, &w,
            &h, &bytes[0], &bytes[1], &bytes[2], &bytes[3]);
        if (read != 10 || lines < 1 || pixels < 1 || w < 1 || h < 1 || w > 65536 || h > 65536) {
            setStatus(1);
            return 0x20000;
        }
        if (!m_list)
            return qzstep::kDisplayListDenied;
        auto drained = [&](auto call) -> uint32_t {
            for (;;) {
                const uint32_t r = call();
                if (!(r & kDlDrain))
                    return r;
                if (invokeCallback() != 0)
                    return qzstep::kNoMemory;
            }
        };
        if (drained([&] { return m_list->placeImage(w, h, x, y, lines, pixels); }) != 0)
            return qzstep::kNoMemory;
        PtrOf<IRasterBuffer> band;
        const int rowBytes = (w + 7) / 8;
        if (m_list->createImageBuffer(band) != 0 || !band || band->SetGeometry(h, 4, 1, w, rowBytes * 4, 3) != 1)
            return qzstep::kNoMemory;
        band->SetFormatCode(4);
        band->SetPosition(0, 0);
        const size_t plane = size_t(rowBytes) * size_t(h);
        if (size_t(band->GetLength()) < 4 * plane)
            return qzstep::kNoMemory;
        for (int k = 0; k < 4; ++k)
            std::memset(band->GetData() + size_t(k) * plane, int(bytes[k] & 0xFF), plane);
        return drained([&] { return m_list->addImageBand(band); }) & ~uint32_t(kDlDrain);
    }

    // "line X Y X Y ..." (a one-pixel outline) or "polygon evenodd|nonzero X Y ... [/ X Y ...]".
    uint32_t vector(const std::string& line)
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        uint8_t fill = 0;
        if (word == "polygon") {
            in >> word;
            if (word != "evenodd" && word != "nonzero") {
                setStatus(1);
                return 0x20000;
            }
            fill = word == "evenodd" ? 1 : 2;
        }
        m_path.count = 0;
        bool start = true;
        while (in >> word) {
            if (word == "/") {
                start = true;
                continue;
            }
            float y = 0;
            char* end = nullptr;
            const float x = std::strtof(word.c_str(), &end);
            if (m_path.count >= 1024 || *end != '\0' || !(in >> y)) {
                setStatus(1);
                return 0x20000;
            }
            m_path.kinds[m_path.count] = start ? 1 : 0;
            m_path.points[m_path.count][0] = x;
            m_path.points[m_path.count][1] = y;
            ++m_path.count;
            start = false;
        }
        if (!m_list)
            return qzstep::kDisplayListDenied;
        for (;;) {
            const uint32_t r = m_list->addVectorPath(m_path, fill);
            if (!(r & kDlDrain))
                return 0;
            if (invokeCallback() != 0)
                return qzstep::kNoMemory;
        }
    }

    // The fill of the following elements: "colour R G B", "grey LEVEL" (ink 0..255), "fill-pattern N";
    // "pattern N W H HEX" defines pattern N (W a multiple of 8, rows of W / 8 bytes in hex).
    uint32_t colour(const std::string& line)
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        uint8_t record[12] {};
        int v[3] {};
        if (!m_list)
            return qzstep::kDisplayListDenied;
        auto drained = [&](auto call) -> uint32_t {
            for (;;) {
                const uint32_t r = call();
                if (!(r & kDlDrain))
                    return 0;
                if (invokeCallback() != 0)
                    return qzstep::kNoMemory;
            }
        };
        if (word == "pattern") {
            int number = 0, w = 0, h = 0;
            std::string hex;
            if (!(in >> number >> w >> h >> hex) || number < 0 || number > 0xFFFF || w <= 0 || w % 8 || w > 64 || h <= 0
                || h > 64 || hex.size() != size_t(w / 8 * h * 2)) {
                setStatus(1);
                return 0x20000;
            }
            std::vector<uint8_t> rows(hex.size() / 2);
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i] = uint8_t(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
            return drained([&] { return m_list->definePattern(rows.data(), uint16_t(w), uint16_t(h), uint16_t(number)); });
        }
        if (word == "byte-pattern" || word == "colour-pattern") {
            // "byte-pattern N W H T HEX": ink bytes, T the transparent ink; "colour-pattern N W H R G B
            // HEX": R, G, B bytes per pixel, (R, G, B) the transparent colour; kept as C, M, Y inks.
            const bool rgb = word == "colour-pattern";
            int number = 0, w = 0, h = 0, t[3] {};
            std::string hex;
            in >> number >> w >> h >> t[0];
            if (rgb)
                in >> t[1] >> t[2];
            const int per = rgb ? 3 : 1;
            if (!(in >> hex) || number < 0 || number > 0xFFFF || w <= 0 || w > 64 || h <= 0 || h > 64
                || hex.size() != size_t(w * h * per * 2) || std::any_of(t, t + 3, [](int x) { return x < 0 || x > 255; })) {
                setStatus(1);
                return 0x20000;
            }
            // A pattern narrower than a byte is handed over repeated across to the least width of
            // whole bytes, as the front-ends hand theirs: the kernel masks whole bytes of a
            // pattern's row, so a narrower one would fill nothing.
            const int wide = w < 8 ? std::lcm(w, 8) : w;
            const size_t pixels = size_t(wide) * size_t(h);
            std::vector<uint8_t> data(pixels * size_t(per));
            for (size_t i = 0; i < pixels; ++i) {
                const size_t from = (i / size_t(wide)) * size_t(w) + (i % size_t(wide)) % size_t(w);
                for (int q = 0; q < per; ++q) {
                    const auto v = uint8_t(
                        std::strtoul(hex.substr(2 * (from * size_t(per) + size_t(q)), 2).c_str(), nullptr, 16));
                    data[size_t(q) * pixels + i] = rgb ? uint8_t(255 - v) : v;
                }
            }
            const uint8_t transparent[3] = { uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]) };
            return drained([&] {
                return m_list->defineBytePattern(
                    data.data(), uint16_t(wide), uint16_t(h), per, transparent, uint16_t(number));
            });
        }
        if (word == "pattern-scale") {
            // "pattern-scale A B MODE": the pattern factors (heights, widths) and the pattern mode.
            DlOption factors, mode;
            if (!(in >> factors.values[0] >> factors.values[1] >> mode.words[0])) {
                setStatus(1);
                return 0x20000;
            }
            m_list->setOption(76, factors);
            m_list->setOption(74, mode);
            return 0;
        }
        const int want = word == "colour" ? 3 : 1;
        for (int i = 0; i < want; ++i)
            if (!(in >> v[i]) || v[i] < 0 || v[i] > (word == "fill-pattern" ? 0xFFFF : 255)) {
                setStatus(1);
                return 0x20000;
            }
        const int32_t kind = word == "colour" ? 0 : (word == "grey" ? 1 : 2);
        // Pattern fills are transparent (draw mode 2: their transparent pixels leave the page as it
        // is); colour and grey fills paint every pixel of the element (draw mode 0).
        // A pattern fill sets its mode each time (a new page may have reset the list's).
        if (const uint8_t drawMode = kind == 2 ? 2 : 0; drawMode == 2 || drawMode != m_drawMode) {
            if (const uint32_t r = drained([&] { return m_list->setDrawMode(drawMode); }); r != 0)
                return r;
            m_drawMode = drawMode;
        }
        std::memcpy(record, &kind, 4);
        if (kind == 2) {
            const uint16_t number = uint16_t(v[0]);
            std::memcpy(record + 4, &number, 2);
        } else {
            for (int i = 0; i < want; ++i)
                record[4 + i] = uint8_t(v[i]);
        }
        return drained([&] { return m_list->setPenColour(record); });
    }

    IDisplayList* m_list;
    uint8_t m_drawMode = 0; // the draw mode last set: 0 until a pattern fill
    std::string m_line;
    DlPath m_path {};
};

QuorbAutomate* create(const QzAutomateArgs& args) { return new (std::nothrow) ScriptedAutomate(args); }
} // namespace

int registerScriptedAutomate(int32_t languageCode) { return qzRegisterAutomate(languageCode, create); }
} // namespace pdlhost
