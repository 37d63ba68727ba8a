// The stand-in PDL manager: renders the page file (HP-GL/2 with its PJL prologue, as the rendering
// side writes it) with the real PDL kernel at a tenth of the device resolution, and writes the
// inked part of the page as the thumbnail TIFF, tracing every call.
//
// Script keys (see standin/Script.h):
//   pdl.fail_init = 1             Initialize throws InitializationFailed
//   pdl.skip_page = N             nothing is written for the page file that ends in "_N.qelkpx2"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/include/QzLanguages.h"
#include "pdlhost/ScriptedHost.h"
#include "pdlmng/IPdlNqzManager.h"
#include "plat/Imaging.h"
#include "plat/Text.h"
#include "plat/WinTypes.h"
#include "standin/Script.h"

namespace {

// The kernel's section code of HP-GL/2.
constexpr int32_t kHp2Emulation = qz::emulationOf(qz::kHp2);
constexpr double kDeviceDpi = 600.0;
// The media the page is drawn on, in millimetres: at least A4's length, at most 5 m (a page
// beyond is cut, so a wrong box never asks for an unbounded bitmap).
constexpr double kMinimumMediaMm = 297.0;
constexpr double kMaximumMediaMm = 5000.0;
// Page files larger than this are not read for a thumbnail.
constexpr std::streamsize kMaximumPageBytes = std::streamsize(1) << 30;
// The largest side of a white picture, in thumbnail pixels.
constexpr int kMaximumSide = 12000;
// White border around the inked area, in thumbnail pixels.
constexpr int kBorder = 4;

struct Rendered {
    std::vector<uint8_t> bits;
    int32_t width { 0 }, lines { 0 };
    bool any { false };
};

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamsize size = in.tellg();
    if (size < 0 || size > kMaximumPageBytes)
        return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(out.data(), size));
}

// The box is in micrometres; the media holds the box with its offsets on both axes. Without a
// box, the media is as long as the longest standard sheet.
uint32_t MediaMm(std::int32_t width, std::int32_t length, std::int32_t offsetWidth, std::int32_t offsetHeight)
{
    if (width <= 0 || length <= 0)
        return 1189;
    const double w = (double(width) + std::max(0, offsetWidth)) / 1000.0;
    const double l = (double(length) + std::max(0, offsetHeight)) / 1000.0;
    return static_cast<uint32_t>(std::ceil(std::clamp(std::max(w, l), kMinimumMediaMm, kMaximumMediaMm)));
}

// The inked rectangle of a 1-bit page (x0, y0 inclusive, x1, y1 exclusive); false when blank.
bool InkBox(const Rendered& page, int& x0, int& y0, int& x1, int& y1)
{
    const std::size_t lineBytes = std::size_t(page.width) / 8;
    x0 = page.width, y0 = page.lines, x1 = 0, y1 = 0;
    for (int y = 0; y < page.lines; ++y) {
        const uint8_t* line = &page.bits[std::size_t(y) * lineBytes];
        for (std::size_t b = 0; b < lineBytes; ++b) {
            if (!line[b])
                continue;
            for (int bit = 0; bit < 8; ++bit)
                if (line[b] & (0x80 >> bit)) {
                    const int x = int(b * 8) + bit;
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                }
            y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        }
    }
    return x1 > x0 && y1 > y0;
}

class StandinPdlManager final : public pdlmng::IPdlNqzManager {
public:
    StandinPdlManager()
        : m_script(standin::Script::FromEnvironment())
    {
        m_script.Trace("pdl GetClass");
    }

    void Initialize(bool inkedArea, float factor, bool colour) override
    {
        std::ostringstream line;
        line << "pdl Initialize inked=" << inkedArea << " factor=" << factor << " colour=" << colour;
        m_script.Trace(line.str());
        if (m_script.GetNumber("pdl.fail_init").value_or(0) != 0)
            throw pdlmng::InitializationFailed("the script refuses the initialisation");
        // The thumbnail's share of the device resolution.
        m_factor = std::isfinite(factor) && factor > 0.0f ? std::clamp(double(factor), 0.01, 1.0) : 0.1;
    }

    void RenderThumbnail(const wchar_t* pageFile, const wchar_t* thumbnailFile, std::int32_t width,
        std::int32_t length, std::int32_t offsetWidth, std::int32_t offsetHeight) override
    {
        const std::string page = pageFile ? plat::ToUtf8(pageFile) : std::string();
        const std::string target = thumbnailFile ? plat::ToUtf8(thumbnailFile) : std::string();
        std::ostringstream line;
        line << "pdl RenderThumbnail page=" << page << " thumbnail=" << target << " box=" << width << "," << length
             << "," << offsetWidth << "," << offsetHeight;
        if (const auto skip = m_script.Get("pdl.skip_page"); skip && page.ends_with("_" + *skip + ".qelkpx2")) {
            m_script.Trace(line.str() + " skipped");
            return;
        }
        if (target.empty()) {
            m_script.Trace(line.str() + " no target");
            return;
        }
        std::string data;
        if (!ReadFile(page, data)) {
            m_script.Trace(line.str() + " unreadable page");
            return;
        }
        Rendered rendered;
        const int dpi = std::max(1, static_cast<int>(std::lround(kDeviceDpi * m_factor)));
        {
            pdlhost::Script script;
            script.heap = 16'000'000;
            pdlhost::Section section;
            section.emulation = kHp2Emulation;
            section.resolution = dpi;
            section.widthMm = section.lengthMm = int32_t(MediaMm(width, length, offsetWidth, offsetHeight));
            section.data = std::move(data);
            script.sections.push_back(std::move(section));
            script.pageSink = [&rendered](const std::vector<uint8_t>& bits, int32_t w, int32_t lines, int32_t) {
                // The first page of the file is the thumbnail.
                if (rendered.width == 0)
                    rendered.bits = bits, rendered.width = w, rendered.lines = lines;
            };
            pdlhost::ScriptedHost host(std::move(script));
            host.run();
        }
        const bool hasPage = rendered.width > 0 && rendered.lines > 0
            && rendered.bits.size() >= std::size_t(rendered.width / 8) * std::size_t(rendered.lines);
        // The inked area with a white border; a page without ink (or no page at all) gives a white
        // picture of the box, or of a sheet when there is no box.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const bool inked = hasPage && InkBox(rendered, x0, y0, x1, y1);
        if (inked) {
            x0 = std::max(0, x0 - kBorder), y0 = std::max(0, y0 - kBorder);
            x1 = std::min(rendered.width, x1 + kBorder), y1 = std::min(rendered.lines, y1 + kBorder);
        } else {
            const bool box = width > 0 && length > 0;
            const double pixelsPerMicrometre = dpi / 25400.0;
            x0 = y0 = 0;
            x1 = std::clamp(int(std::lround((box ? width : 210'000) * pixelsPerMicrometre)), 1, kMaximumSide);
            y1 = std::clamp(int(std::lround((box ? length : 297'000) * pixelsPerMicrometre)), 1, kMaximumSide);
        }
        plat::imaging::Image image;
        image.width = x1 - x0;
        image.height = y1 - y0;
        image.rgba.assign(std::size_t(image.width) * std::size_t(image.height) * 4, 255);
        const std::size_t lineBytes = std::size_t(rendered.width) / 8;
        for (int y = y0; inked && y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (rendered.bits[std::size_t(y) * lineBytes + std::size_t(x) / 8] & (0x80 >> (x % 8)))
                    std::fill_n(&image.rgba[(std::size_t(y - y0) * std::size_t(image.width) + std::size_t(x - x0)) * 4],
                        3, 0);
        line << " size=" << image.width << "x" << image.height << (inked ? "" : hasPage ? " blank" : " no page");
        const bool written = plat::imaging::WriteTiff(target, image);
        m_script.Trace(line.str() + (written ? " written" : " not written"));
    }

    void SetModuleHandle(plat::HMODULE module) override { m_module = module; }
    plat::HMODULE GetModuleHandle() override { return m_module; }

    void Release() override
    {
        m_script.Trace("pdl Release");
        delete this;
    }

private:
    standin::Script m_script;
    plat::HMODULE m_module { nullptr };
    double m_factor { 0.1 };
};

} // namespace

extern "C" QEL_EXPORT pdlmng::IPdlNqzManager* GetClass()
{
    try {
        return new StandinPdlManager;
    } catch (...) {
        return nullptr;
    }
}
