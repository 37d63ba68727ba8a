// The stand-in PDL manager: renders a page into a small TIFF whose pixels come from the page
// file's bytes (so different pages give different pictures), tracing every call.
//
// Script keys (see standin/Script.h):
//   pdl.fail_init = 1             Initialize throws InitializationFailed
//   pdl.width = W, pdl.height = H the size of the rendered image (default 400 x 300, at most 4000)
//   pdl.skip_page = N             nothing is written for the page file that ends in "_N.qelkpx2"
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdlmng/IPdlNqzManager.h"
#include "plat/Imaging.h"
#include "plat/Text.h"
#include "plat/WinTypes.h"
#include "standin/Script.h"

namespace {

constexpr std::int64_t kMaximumSide = 4000;
// Bytes of the page file the picture is made of.
constexpr std::size_t kSampledBytes = 4096;

int Side(const standin::Script& script, const char* key, int fallback)
{
    const auto value = script.GetNumber(key);
    if (!value || *value < 1 || *value > kMaximumSide)
        return fallback;
    return static_cast<int>(*value);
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
        m_colour = colour;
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
        std::vector<std::uint8_t> bytes(kSampledBytes);
        std::ifstream in(page, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
        plat::imaging::Image image;
        image.width = Side(m_script, "pdl.width", 400);
        image.height = Side(m_script, "pdl.height", 300);
        image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
                const std::uint8_t v
                    = bytes.empty() ? 255 : bytes[(static_cast<std::size_t>(y) * image.width + x) % bytes.size()];
                p[0] = v;
                p[1] = m_colour ? static_cast<std::uint8_t>(255 - v) : v;
                p[2] = v;
                p[3] = 255;
            }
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
    bool m_colour { true };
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
