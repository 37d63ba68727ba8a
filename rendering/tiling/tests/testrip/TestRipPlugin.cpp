// A RIP provider plug-in for tests that renders: a page file "width height tileWidth tileHeight
// resolution [pages]" describes raster pages of the test pattern; the analysis reports them from a
// thread of its own, and Render delivers the page's tiles from the RIP's own thread. A page file
// "throw" makes document creation throw; a seventh value is the page's vertical resolution. With
// QEL_TESTRIP_RECORD set, the provider's arguments, the RIPs asked for, each analysis's request and
// what each render is handed are appended to that file, one line each.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../TestRip.h"
#include "dadiz/Rip.h"
#include "quorb/Exceptions.h"
#include "quorb/config/ConfigurationView.h"
#include "quorb/processing/RenderingRequest.h"
#include "vortel/Lengths.h"

namespace {

using namespace quorb;
using processing::analysis::IAnalysisControl;

void Record(const std::string& line)
{
    if (const char* file = std::getenv("QEL_TESTRIP_RECORD"))
        std::ofstream(file, std::ios::app) << line << "\n";
}

std::string Null(const void* pointer) { return pointer ? "set" : "null"; }

// The world's colour space, or the text of the exception it answers with.
std::string Space(processing::IColoredWorld& world)
{
    try {
        const char* space = world.ColorSpace();
        return space ? space : "null";
    } catch (const IException& error) {
        return std::string("(") + error.Message() + ")";
    }
}

// What a page's Render is handed: the request's answers and the world's.
std::string Handed(processing::rendering::IRenderingRequest* request, processing::IRasterWorld* world)
{
    std::string line = "render";
    if (request) {
        line += " interleaving=" + std::to_string(request->Interleaving()) + " areas="
            + std::to_string(request->DeleteAreaCount()) + " area0=" + Null(request->DeleteArea(0)) + " geometry="
            + Null(request->GeometricTransformations()) + " colour=" + Null(request->ColorTransformations());
    } else {
        line += " request=null";
    }
    const image::IBitmapInfo* bitmap = world ? world->BitmapDescription() : nullptr;
    if (bitmap) {
        char format[16];
        std::snprintf(format, sizeof format, "%#x", static_cast<unsigned>(bitmap->PixelFormat()));
        line += std::string(" world format=") + format + " bits=" + std::to_string(bitmap->PixelSize()) + " size="
            + std::to_string(bitmap->SizeInPixels().Width()) + "x" + std::to_string(bitmap->SizeInPixels().Height())
            + " resolution=" + std::to_string(bitmap->Resolution().X()) + "x" + std::to_string(bitmap->Resolution().Y())
            + " interleaving=" + std::to_string(bitmap->Interleaving()) + " halftone=" + Null(world->HalftoneInfo(0))
            + " contone=" + Null(world->ContoneInfo(0)) + " profile=" + Null(world->ColorProfile(0, nullptr))
            + " space=" + Space(*world) + " descriptors=" + Null(world->DescriptorQuery1())
            + Null(world->DescriptorQuery2()) + Null(world->DescriptorQuery3());
    } else {
        line += " world=null";
    }
    return line;
}

class KeyList final : public config::IConfigurationView::IKeyVisitor {
public:
    bool Visit(const char* key, void*) override
    {
        keys += (keys.empty() ? "" : ",") + std::string(key);
        return true;
    }
    std::string keys;
};

class Page : public extends<dadiz::IPage> {
public:
    Page(const testrip::Page& page, std::uint32_t number, std::int32_t failAt, std::int32_t ink)
        : m_page(page)
        , m_number(number)
        , m_failAt(failAt)
        , m_ink(ink)
        , m_bitmap(image::PixelPoint(page.resolution, page.resolutionY < 0 ? page.resolution : page.resolutionY),
              image::RasterInfo(image::PixelInfo(nullptr, 24, image::pixel_format_preview_rgb24, nullptr),
                  geometry::TSize2DWrapper<unsigned int>(page.width, page.height), image::interleaving_preview))
        , m_extent(page.width, page.height, 0.0254 / page.resolution, 0.0254 / page.resolution)
    {
    }
    udm::INode* ParentNode() const override { return nullptr; }
    udm::INode* ChildNode() const override { return nullptr; }
    std::uint32_t PageNumber() const override { return m_number; }
    const image::IRasterInfo* PageRasterInfo() const override { return &m_bitmap; }
    const udm::LengthPoint& Extent() const override { return m_extent; }
    // "ink" 1: 2000 by 1000 pixels at (10, 20), pixels of 0.000127 m; 2: the query throws.
    const udm::LengthRectangle* PageArea() const override
    {
        if (m_ink == 2)
            throw SystemException("the page cannot tell its inked area");
        return m_ink == 1 ? &m_area : nullptr;
    }
    IObject* PDLResources() const override { return nullptr; }
    IObject* PDLFonts() const override { return nullptr; }
    IObject* PDLImages() const override { return nullptr; }
    bool PDLHasTransparency() const override { return false; }
    IObject* RenderingCapabilities() override { return nullptr; }
    const image::IBitmapInfo* RasterPage() const override { return m_page.raster ? &m_bitmap : nullptr; }
    IObject* Render(IObject* tileConsumer, IObject* request, IObject* world, std::uint64_t hint) override
    {
        Record(Handed(dynamic_cast<processing::rendering::IRenderingRequest*>(request),
            dynamic_cast<processing::IRasterWorld*>(world)));
        if (request)
            request->Discard();
        if (world)
            world->Discard();
        auto* consumer = dynamic_cast<processing::rendering::ITileConsumer*>(tileConsumer);
        // A page property "refuse" 1 (set by the facade from its page) refuses as the document's does.
        std::int32_t refuse = m_page.refuses ? 1 : 0;
        GetProperty("refuse", refuse);
        if (!consumer || refuse != 0) {
            if (tileConsumer)
                tileConsumer->Discard();
            return nullptr;
        }
        // A page property "fail" (set by the facade from its page) counts before the document's.
        testrip::Script script;
        script.failAt = m_failAt;
        GetProperty("fail", script.failAt);
        return static_cast<processing::rendering::IRenderingControl*>(new (true) testrip::TestRip(m_page, consumer, hint, script));
    }

private:
    testrip::Page m_page;
    std::uint32_t m_number;
    std::int32_t m_failAt;
    std::int32_t m_ink;
    vortel::LengthArea m_area { vortel::LengthPoint(10, 20, 0.000127, 0.000127),
        vortel::LengthSize(2000, 1000, 0.000127, 0.000127) };
    image::BitmapInfo m_bitmap;
    vortel::LengthPoint m_extent;
};

// Reports the pages from its own thread; joined when the client gives it up.
class Analysis : public extends<IAnalysisControl> {
public:
    Analysis(const testrip::Page& page, int pages, std::int32_t failAt, std::int32_t ink,
        dadiz::IPageConsumer* consumer, std::uint64_t hint)
        : m_hint(hint)
    {
        m_thread = std::thread([=, this] {
            consumer->AnalysisStarted(hint);
            for (int number = 1; number <= pages; ++number)
                consumer->ConsumePage(new (true) Page(page, static_cast<std::uint32_t>(number), failAt, ink), hint);
            consumer->AnalysisCompleted(hint);
            consumer->Discard();
            std::lock_guard lock(m_mutex);
            m_state = processing::analysis::state_completed;
            m_changed.notify_all();
        });
    }
    ~Analysis() override { m_thread.join(); }
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;

    std::uint64_t Hint() const override { return m_hint; }
    std::int32_t ErrorCode() override { return 0; }
    const char* ErrorMessage() override { return nullptr; }
    std::int32_t Progress() override { return 0; }
    std::int32_t State() override
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    bool Abort() override { return false; }
    bool Suspend() override { return false; }
    bool Resume() override { return false; }
    bool WaitOne(std::uint32_t timeoutMs) override
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
            [&] { return m_state == processing::analysis::state_completed; });
    }

private:
    const std::uint64_t m_hint;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int32_t m_state { processing::analysis::state_running };
    std::thread m_thread;
};

class Document : public extends<dadiz::IDocument> {
public:
    Document(const testrip::Page& page, int pages) : m_page(page), m_pages(pages) { }
    udm::INode* ParentNode() const override { return nullptr; }
    udm::INode* ChildNode() const override { return nullptr; }
    const char* DocumentPdlName() const override { return "TEST-RASTER"; }
    udm::IDocumentCaps* DocumentCapabilities() override { return nullptr; }
    IAnalysisControl* Analyze(
        dadiz::IPageConsumer* consumer, processing::analysis::IAnalysisRequest* request, std::uint64_t hint) override
    {
        Record(std::string("analyze request=") + (request ? (request->IsValid() ? "true" : "false") : "null"));
        // Document properties set by the client before the analysis: "pages" (how many), "fail"
        // (the tile at which every page's rendering reports an error), "raster".
        std::int32_t pages = m_pages;
        GetProperty("pages", pages);
        std::int32_t failAt = -1;
        GetProperty("fail", failAt);
        // "raster" 0: pages without a bitmap description; "refuse" 1: pages the RIP will not render;
        // "ink": the pages' inked area (see Page).
        testrip::Page page = m_page;
        std::int32_t raster = 1, refuse = 0, ink = 0;
        GetProperty("raster", raster);
        GetProperty("refuse", refuse);
        GetProperty("ink", ink);
        page.raster = raster != 0;
        page.refuses = refuse != 0;
        return new (true) Analysis(page, pages, failAt, ink, consumer, hint);
    }

private:
    testrip::Page m_page;
    int m_pages;
};

class Capabilities : public extends<dadiz::IRipCapabilities> {
public:
    bool DoesSupportInputStream() const override { return false; }
    bool DoesSupportInputFileStream() const override { return false; }
    bool DoesSupportFileURL() const override { return true; }
    dadiz::qel_size MaximumDocumentCount() const override { return 0; }
    bool DoesSupportParallelization() const override { return true; }
};

class Rip : public extends<dadiz::IRip> {
public:
    dadiz::pdl_name_type PDLName() const override { return "TEST-RASTER"; }
    const dadiz::IRipCapabilities& Capabilities() const override { return m_capabilities; }
    dadiz::IDocument* CreateDocument(const char* path) override
    {
        std::ifstream file(path ? path : "");
        if (file.peek() == 't')
            throw SystemException("the page file says throw");
        testrip::Page page;
        int pages = 0;
        if (!(file >> page.width >> page.height >> page.tileWidth >> page.tileHeight >> page.resolution)
            || page.tileWidth == 0 || page.tileHeight == 0 || page.resolution < 0)
            return nullptr;
        if (!(file >> pages))
            pages = 1;
        else if (!(file >> page.resolutionY))
            page.resolutionY = -1;
        return new (true) Document(page, pages);
    }
    dadiz::IDocument* CreateDocument(io::IInputFileStream&) override { return nullptr; }
    dadiz::IDocument* CreateDocument(io::IInputStream&) override { return nullptr; }

private:
    ::Capabilities m_capabilities;
};

class Provider : public extends<dadiz::IRipProvider> {
public:
    dadiz::qel_size PDLSupportedCount() const override { return 1; }
    dadiz::pdl_name_type GetSupportedPDL(std::uint32_t index) const override { return index == 0 ? "test-raster" : nullptr; }
    dadiz::IRip* CreateRip(dadiz::pdl_name_type name) override
    {
        Record(std::string("rip ") + (name ? name : "(null)"));
        return new (true) Rip;
    }
};

} // namespace

// Records: the configuration path (or "(null)"), whether the reserved argument is null, and the
// client view's top-level keys with its "directories.temp" and "config.ripproviders.testrip.path".
extern "C" __attribute__((visibility("default"))) dadiz::IRipProvider* CreateRipProvider(
    const char* configPath, void* reserved, const config::IConfigurationView* view)
{
    std::string line = std::string("provider config=") + (configPath ? configPath : "(null)")
        + " reserved=" + (reserved ? "set" : "null");
    if (view) {
        KeyList keys;
        view->EnumKeys(keys, nullptr);
        line += " keys=" + keys.keys + " temp=" + view->GetString("directories.temp", "").chars()
            + " path=" + view->GetString("config.ripproviders.testrip.path", "").chars();
    } else {
        line += " view=null";
    }
    Record(line);
    return new (true) Provider;
}
