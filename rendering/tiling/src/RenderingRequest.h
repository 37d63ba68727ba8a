#pragma once
// The rendering settings of one page: the externs table the selector program decides on, filled
// from the client's request and the input and output raster worlds, and handed to the bitmap
// renderer afterwards.
#include <cstdint>
#include <string>

#include "quorb/processing/Rendering.h"
#include "quorb/processing/RenderingRequest.h"
#include "rzmu/OperandValues.h"

namespace quorb::rde {

// The decision engine's configuration: keys "resourcepath", "selectorfile" and
// "bitmapRendererConfig" below "rde.config".
struct RdeConfig {
    std::string resourcePath;
    std::string selectorFile;
    std::string bitmapRendererConfig;
};

// The parts of the table every settings object fills alike.
void SetRequestExterns(processing::rendering::IRenderingRequest& request, externs_map& externs);
// "input" or "output" externs of a world; the output's halftone, contone and profile externs too.
void SetWorldExterns(processing::IRasterWorld& world, bool output, bool sizes, externs_map& externs);
// The values of the table for a visitor; the selector picks one kind (any other value: all).
std::uint32_t EnumerateExterns(
    const externs_map& externs, dadiz::IRenderingSettingsVisitor& visitor, void* context, std::int32_t selector);

class RenderingRequest : public extends<dadiz::IRenderingSettings>, public IStringProperties::IPropertyVisitor {
public:
    // Takes over the caller's reference to the source (which may be null); reads the worlds
    // only here.
    RenderingRequest(processing::rendering::IRenderingRequest* source, processing::IRasterWorld& input,
        processing::IRasterWorld& output, const RdeConfig& configuration);
    ~RenderingRequest() override;
    RenderingRequest(const RenderingRequest&) = delete;
    RenderingRequest& operator=(const RenderingRequest&) = delete;

    processing::rendering::IGeometricTransformations* GeometricTransformations() override;
    processing::rendering::IColorTransformations* ColorTransformations() override;
    std::uint32_t Interleaving() override { return m_source ? m_source->Interleaving() : 0; }
    std::uint32_t DeleteAreaCount() override;
    processing::rendering::IDeleteArea* DeleteArea(std::uint32_t index) override;
    std::uint32_t SettingsCount() override { return static_cast<std::uint32_t>(m_externs.size()); }
    std::uint32_t EnumerateRenderingSettings(
        dadiz::IRenderingSettingsVisitor& visitor, void* context, std::int32_t selector) override
    {
        return EnumerateExterns(m_externs, visitor, context, selector);
    }
    bool Visit(const char* name, const char* value, void* context) override;

    // Complete once constructed; the selector run may add to it (extern stores).
    externs_map& Externs() { return m_externs; }

private:
    processing::rendering::IRenderingRequest* m_source;
    externs_map m_externs;
};

} // namespace quorb::rde
