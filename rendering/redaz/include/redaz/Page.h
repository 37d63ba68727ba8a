#pragma once
// The page the RIP hands out for one analysed page file: its extent and inked area in device
// dots, each length with its own metres-per-dot unit. Renders nothing.
#include <cstdint>

#include "dadiz/Rip.h"
#include "quorb/geometry/SimpleLength.h"
#include "redaz/Engine.h"

namespace rip {

using LengthPoint = quorb::geometry::LengthPoint<double>;
using LengthSize = quorb::geometry::LengthSize<double>;
using LengthArea = quorb::geometry::LengthArea<double>;

class Page : public quorb::extends<dadiz::IPage> {
public:
    // Takes ownership of inkedArea (null allowed).
    Page(const LengthPoint& extent, std::uint32_t pageNumber, LengthArea* inkedArea);
    ~Page() override;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    quorb::IObject* RenderingCapabilities() override;
    const quorb::image::IBitmapInfo* RasterPage() const override { return nullptr; }
    quorb::IObject* Render(quorb::IObject* tileConsumer, quorb::IObject* request, quorb::IObject* world,
        std::uint64_t hint) override;

    quorb::IObject* PDLResources() const override { return nullptr; }
    quorb::IObject* PDLFonts() const override { return nullptr; }
    quorb::IObject* PDLImages() const override { return nullptr; }
    bool PDLHasTransparency() const override { return false; }

    std::uint32_t PageNumber() const override { return m_pageNumber; }
    const quorb::image::IRasterInfo* PageRasterInfo() const override { return nullptr; }
    const quorb::udm::LengthPoint& Extent() const override { return m_extent; }
    const quorb::udm::LengthRectangle* PageArea() const override { return m_inkedArea; }

    quorb::udm::INode* ParentNode() const override { return nullptr; }
    quorb::udm::INode* ChildNode() const override { return nullptr; }

private:
    std::uint32_t m_pageNumber;
    LengthArea* m_inkedArea;
    LengthPoint m_extent;
};

// The page of a run's result: page number 1, units 0.0254 / resolution; null when it cannot be
// allocated.
Page* CreatePage(const PageAnalysisResult& result);

} // namespace rip
