/*
 * Plays the client's side of a rendering: small classes answer the request and world interfaces
 * from public fields that a test fills in. Pointer fields start null, so a part that is not set
 * reads as absent, while a part that is set but left empty is a case of its own. A request or
 * world holds its parts as plain pointers and never frees them, so they have to outlive whatever
 * reads them. On the receiving side a collector turns typed settings into strings that can be
 * compared.
 */
#pragma once
// Requests, raster worlds and a recording renderer for the decision tests.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "quorb/geometry/SimpleLength.h"
#include "quorb/processing/RenderingRequest.h"

namespace rendering_test {

using namespace quorb;
using namespace quorb::processing;
using namespace quorb::processing::rendering;

class Profile : public extends<IColorProfile> {
public:
    // Null stands for a profile that exists but names no file, as opposed to a world without a
    // profile.
    const char* url { nullptr };
    const char* URL() override { return url; }
};

class Halftone : public extends<IHalftoneInfo> {
public:
    const char* curves { nullptr };
    const char* matrices { nullptr };
    const char* TransferCurves() override { return curves; }
    const char* Matrices() override { return matrices; }
};

class Contone : public extends<IContoneInfo> {
public:
    const char* curves { nullptr };
    const char* BlackGenerationCurves() override { return curves; }
};

class World : public extends<IRasterWorld> {
public:
    // One resolution serves both axes, so X and Y externs come out equal. The 24, the null
    // arguments and the interleaving are the same for each world.
    World(int resolution, image::predef_pixel_format_type format, unsigned int width, unsigned int height)
        : m_bitmap(image::PixelPoint(resolution, resolution),
              image::RasterInfo(image::PixelInfo(nullptr, 24, format, nullptr),
                  geometry::TSize2DWrapper<unsigned int>(width, height), image::interleaving_preview))
    {
    }
    Halftone* halftone { nullptr };
    Contone* contone { nullptr };
    Profile* profile { nullptr };
    IObject* DescriptorQuery1() override { return nullptr; }
    IObject* DescriptorQuery2() override { return nullptr; }
    IObject* DescriptorQuery3() override { return nullptr; }
    const char* ColorSpace() override { return "RGB"; }
    const image::IBitmapInfo* BitmapDescription() override { return &m_bitmap; }
    // The argument is ignored here and in the two getters below: whatever is asked for, the same
    // part is returned.
    IHalftoneInfo* HalftoneInfo(std::int32_t) override { return halftone; }
    IContoneInfo* ContoneInfo(std::int32_t) override { return contone; }
    IColorProfile* ColorProfile(std::int32_t, void*) override { return profile; }

private:
    image::BitmapInfo m_bitmap;
};

class TestChain : public extends<IGeometricTransformationChain> {
public:
    struct Entry {
        // False makes Get fail for this entry while Count still includes it, which plays a gap in
        // the chain.
        bool present;
        std::int32_t type;
        double value;
    };
    std::vector<Entry> entries;
    double shift { 1.0 };
    std::uint32_t Count() override { return static_cast<std::uint32_t>(entries.size()); }
    bool Get(std::uint32_t index, std::int32_t& type, double& value) override
    {
        // The index is not checked, so callers have to stay below Count. On false, type and value
        // are left as they were.
        if (!entries[index].present)
            return false;
        type = entries[index].type;
        value = entries[index].value;
        return true;
    }
    double ShiftFactor() override { return shift; }
};

class Geometry : public extends<IGeometricTransformations> {
public:
    TestChain* chain { nullptr };
    IGeometricTransformationChain* Chain() override { return chain; }
};

class Colour : public extends<IColorTransformations> {
public:
    std::int32_t intent { 0 };
    bool bpc { false };
    bool invert { false };
    Profile* profile { nullptr };
    std::int32_t RenderingIntent() override { return intent; }
    IColorProfile* ColorProfile(std::int32_t, void*) override { return profile; }
    bool BlackPointCompensation() override { return bpc; }
    bool InvertColors() override { return invert; }
};

class Area : public extends<IDeleteArea> {
public:
    // One coefficient is used for both axes of the position and of the size.
    Area(double x, double y, double width, double height, double coefficient)
        : m_position(x, y, coefficient, coefficient)
        , m_size(width, height, coefficient, coefficient)
    {
    }
    const geometry::ITPoint2D<ILength>& Position() override { return m_position; }
    const geometry::ITSize2D<ILength>& Size() override { return m_size; }

private:
    geometry::LengthPoint<double> m_position;
    geometry::LengthSize<double> m_size;
};

// A client request on the heap; its parts are the test's.
class Request : public extends<IRenderingRequest> {
public:
    Geometry* geometry { nullptr };
    Colour* colour { nullptr };
    // Independent of area: a count of 3 with one area, or of 1 with none, is allowed and used by
    // the tests.
    std::uint32_t areaCount { 0 };
    Area* area { nullptr };
    IGeometricTransformations* GeometricTransformations() override { return geometry; }
    IColorTransformations* ColorTransformations() override { return colour; }
    std::uint32_t interleaving { 1 };
    std::uint32_t Interleaving() override { return interleaving; }
    std::uint32_t DeleteAreaCount() override { return areaCount; }
    // Index 0 alone has an area, whatever areaCount says.
    IDeleteArea* DeleteArea(std::uint32_t index) override { return index == 0 ? area : nullptr; }
};

// Collects every value it is handed as "name=value" and the kind.
class SettingsCollector : public dadiz::IRenderingSettingsVisitor {
public:
    std::vector<std::string> values;
    // A negative value means no limit. With 1, the first visit already answers false.
    int stopAfter { -1 };
    // The value must not be null, as it is appended to a string. The prefix keeps the kinds apart,
    // so a text "1" and an integer 1 do not compare equal.
    bool Visit(const char* name, const char* value, void*) override { return Add(name, std::string("s:") + value); }
    // std::to_string writes six decimals, so 2.5 is collected as d:2.500000.
    bool Visit(const char* name, double value, void*) override { return Add(name, "d:" + std::to_string(value)); }
    bool Visit(const char* name, std::int32_t value, void*) override { return Add(name, "i:" + std::to_string(value)); }
    bool Visit(const char* name, bool value, void*) override { return Add(name, value ? "b:1" : "b:0"); }

private:
    bool Add(const char* name, const std::string& value)
    {
        // Stored before the limit is looked at, so values delivered after a stop was asked for are
        // still recorded.
        values.push_back(std::string(name) + "=" + value);
        return stopAfter < 0 || static_cast<int>(values.size()) < stopAfter;
    }
};

} // namespace rendering_test
