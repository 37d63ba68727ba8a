#pragma once
// The document model that documents and pages of every rendering component answer.
#include <cstdint>

#include "quorb/IObject.h"
#include "quorb/geometry/Geometry.h"

namespace quorb::image {
class IRasterInfo;
}

namespace quorb::udm {

using Length = geometry::ITLength<double>;
using LengthPoint = geometry::ITPoint2D<Length>;
using LengthRectangle = geometry::ortho::ITRectangle2D<Length>;

class INode : public extends<IObject> {
public:
    virtual INode* ParentNode() const = 0;
    virtual INode* ChildNode() const = 0;
};

class ICapabilities : public extends<IObject> {
public:
    virtual std::uint32_t Capabilities() const = 0;
};

class IDocumentCaps : public extends<ICapabilities> {
public:
    virtual std::uint32_t DocumentCapabilityFlags() const = 0;
};

class IDocument : public extends<INode> {
public:
    // Null when the document has no PDL.
    virtual const char* DocumentPdlName() const = 0;
    virtual IDocumentCaps* DocumentCapabilities() = 0;
};

class IPage : public extends<INode> {
public:
    virtual std::uint32_t PageNumber() const = 0;
    // The page's raster view, or null.
    virtual const image::IRasterInfo* PageRasterInfo() const = 0;
    // The page as a node of the document model: the page itself unless it stands for another.
    virtual INode* PageNode() const { return const_cast<IPage*>(this); }
    // The page area: the rectangle that carries ink, or null; valid while the page lives.
    virtual const LengthRectangle* PageArea() const = 0;
    // X = width, Y = height; valid while the page lives.
    virtual const LengthPoint& Extent() const = 0;

    // The same as PageArea.
    const LengthRectangle* InkedArea() const { return PageArea(); }
};

class IPDLPage : public extends<IPage> {
public:
    virtual IObject* PDLResources() const = 0;
    virtual IObject* PDLFonts() const = 0;
    virtual IObject* PDLImages() const = 0;
    virtual bool PDLHasTransparency() const = 0;
};

} // namespace quorb::udm
