#pragma once
// The rendering settings the marble facade hands the bitmap renderer with a page prepared for
// post processing.
#include <cstdint>

#include "RenderingRequest.h"

namespace quorb::vortel::marble {

// The client's request and output world as an externs table for the bitmap renderer.
class RenderingSettings : public extends<dadiz::IRenderingSettings> {
public:
    // Takes a reference of its own to the request; reads the world only here.
    RenderingSettings(processing::rendering::IRenderingRequest* request, processing::IRasterWorld* output);
    ~RenderingSettings() override;
    RenderingSettings(const RenderingSettings&) = delete;
    RenderingSettings& operator=(const RenderingSettings&) = delete;

    std::uint32_t Interleaving() override { return m_request ? m_request->Interleaving() : 0; }
    processing::rendering::IGeometricTransformations* GeometricTransformations() override;
    processing::rendering::IColorTransformations* ColorTransformations() override;
    std::uint32_t DeleteAreaCount() override { return m_request ? m_request->DeleteAreaCount() : 0; }
    // Always the first delete area, whatever the index.
    processing::rendering::IDeleteArea* DeleteArea(std::uint32_t) override
    {
        return m_request ? m_request->DeleteArea(0) : nullptr;
    }
    std::uint32_t SettingsCount() override { return static_cast<std::uint32_t>(m_externs.size()); }
    std::uint32_t EnumerateRenderingSettings(
        dadiz::IRenderingSettingsVisitor& visitor, void* context, std::int32_t selector) override
    {
        return rde::EnumerateExterns(m_externs, visitor, context, selector);
    }

private:
    processing::rendering::IRenderingRequest* m_request;
    externs_map m_externs;
};

} // namespace quorb::vortel::marble
