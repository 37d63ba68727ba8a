#pragma once
// What a client asks of a raster rendering (geometric and colour transformations, delete areas,
// string properties) and the raster worlds that describe the input and the output. Objects a
// getter answers stay owned by the one asked; every getter may answer null.
#include <cstdint>

#include "quorb/geometry/Geometry.h"
#include "quorb/image/Image.h"
#include "quorb/processing/Rendering.h"

namespace quorb::processing {

class IColorProfile : public extends<IObject> {
public:
    virtual const char* URL() = 0;
};

class IHalftoneInfo : public extends<IObject> {
public:
    virtual const char* TransferCurves() = 0;
    virtual const char* Matrices() = 0;
};

class IContoneInfo : public extends<IObject> {
public:
    virtual const char* BlackGenerationCurves() = 0;
};

// A world: what a rendering reads from or writes into. Its three descriptor queries are answered
// with null by every world of this system; no caller reads them.
class IWorldDescriptor : public extends<IObject> {
public:
    virtual IObject* DescriptorQuery1() = 0;
    virtual IObject* DescriptorQuery2() = 0;
    virtual IObject* DescriptorQuery3() = 0;
};

// A world with colour: its colour space (a name), profiles and contone information.
class IColoredWorld : public extends<IWorldDescriptor> {
public:
    virtual const char* ColorSpace() = 0;
    virtual IColorProfile* ColorProfile(std::int32_t kind, void* reserved) = 0;
    virtual IContoneInfo* ContoneInfo(std::int32_t index) = 0;
};

// A raster world: a coloured world of one bitmap description and its halftones.
class IRasterWorld : public extends<IColoredWorld> {
public:
    virtual const image::IBitmapInfo* BitmapDescription() = 0;
    virtual IHalftoneInfo* HalftoneInfo(std::int32_t index) = 0;
};

} // namespace quorb::processing

namespace quorb::processing::rendering {

using ILength = geometry::ITLength<double>;

class IGeometricTransformationChain : public extends<IObject> {
public:
    virtual std::uint32_t Count() = 0;
    // False when the entry has no transformation.
    virtual bool Get(std::uint32_t index, std::int32_t& type, double& value) = 0;
    virtual double ShiftFactor() = 0;
};

class IGeometricTransformations : public extends<IObject> {
public:
    virtual IGeometricTransformationChain* Chain() = 0;
};

class IColorTransformations : public extends<IObject> {
public:
    virtual std::int32_t RenderingIntent() = 0;
    virtual IColorProfile* ColorProfile(std::int32_t kind, void* reserved) = 0;
    virtual bool BlackPointCompensation() = 0;
    virtual bool InvertColors() = 0;
};

class IDeleteArea : public extends<IObject> {
public:
    virtual const geometry::ITPoint2D<ILength>& Position() = 0;
    virtual const geometry::ITSize2D<ILength>& Size() = 0;
};

} // namespace quorb::processing::rendering
