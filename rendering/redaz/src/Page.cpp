/*
 * Turns an analysis result counted in dots into a page with physical lengths. The page owns its
 * inked rectangle, which is null when the result has none, and offers no rendering of its own.
 */
#include "redaz/Page.h"

#include <new>

#include "quorb/Exceptions.h"

namespace rip {

Page::Page(const LengthPoint& extent, std::uint32_t pageNumber, LengthArea* inkedArea)
    : m_pageNumber(pageNumber), m_inkedArea(inkedArea), m_extent(extent)
{
}

Page::~Page()
{
    delete m_inkedArea;
}

quorb::IObject* Page::RenderingCapabilities()
{
    throw quorb::NotSupportedException("REDAZ Rendering capabilities not supported");
}

quorb::IObject* Page::Render(quorb::IObject* tileConsumer, quorb::IObject* request, quorb::IObject* world,
    std::uint64_t)
{
    // Nothing is drawn, but the references passed in are still given up here.
    for (quorb::IObject* object : { tileConsumer, request, world })
        if (object)
            object->Discard();
    return nullptr;
}

Page* CreatePage(const PageAnalysisResult& result)
{
    // Length of one dot in metres, an inch being 0.0254 m: at 600 dots per inch about 0.0000423.
    const double unitX = 0.0254 / static_cast<double>(result.resolutionX);
    const double unitY = 0.0254 / static_cast<double>(result.resolutionY);
    LengthArea* inked = nullptr;
    if (result.hasInkedArea != 0) {
        // Wrapping differences, as 32-bit arithmetic gives them; the second corner lies one dot
        // past the last inked dot, so the difference is the inked size.
        const auto width = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(result.inkedX1) - static_cast<std::uint32_t>(result.inkedX0));
        // For example, inkedY0 = 100 and inkedY1 = 350 give 250, covering dots 100 to 349.
        const auto height = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(result.inkedY1) - static_cast<std::uint32_t>(result.inkedY0));
        const LengthPoint origin(result.inkedX0, result.inkedY0, unitX, unitY);
        const LengthSize size(width, height, unitX, unitY);
        try {
            inked = new LengthArea(origin, size);
        } catch (const std::bad_alloc&) {
            // Running out of memory here costs only the inked area; the page is still made.
            inked = nullptr;
        }
    }
    const LengthPoint extent(result.widthInDots, result.heightInDots, unitX, unitY);
    Page* page = nullptr;
    try {
        page = new (true) Page(extent, 1, inked);
    } catch (const std::bad_alloc&) {
        // No page exists to own the rectangle, so it is freed here.
        delete inked;
        return nullptr;
    }
    return page;
}

} // namespace rip
