#pragma once
// What an enamel page renders through: starts the bitmap renderer on the page's tiles and then
// answers every control call with the renderer's control.
#include <cstdint>

#include "quorb/processing/Rendering.h"

namespace quorb::rde {

class RenderingController : public extends<processing::rendering::IRenderingControl> {
public:
    // This controller as the rendering's control, or null when the renderer gave none.
    virtual processing::rendering::IRenderingControl* StartRendering(
        processing::rendering::ITileConsumer* consumer, std::uint64_t hint)
        = 0;
};

class BitmapRenderingController : public RenderingController {
public:
    // Takes one reference to the stream and takes over the caller's reference to the settings.
    BitmapRenderingController(image::io::ITiledBitmapInputStream* stream, dadiz::IBitmapRenderer* renderer,
        dadiz::IRenderingSettings* settings);
    ~BitmapRenderingController() override;
    BitmapRenderingController(const BitmapRenderingController&) = delete;
    BitmapRenderingController& operator=(const BitmapRenderingController&) = delete;

    processing::rendering::IRenderingControl* StartRendering(
        processing::rendering::ITileConsumer* consumer, std::uint64_t hint) override;

    // Without a started rendering: null, 1, null, 0, 0, false, false, false, false.
    std::uint64_t Context() override { return m_control ? m_control->Context() : 0; }
    std::int32_t ErrorCode() override { return m_control ? m_control->ErrorCode() : 1; }
    const char* ErrorText() override { return m_control ? m_control->ErrorText() : nullptr; }
    std::int32_t Progress() override { return m_control ? m_control->Progress() : 0; }
    std::int32_t State() override { return m_control ? m_control->State() : 0; }
    bool Abort() override { return m_control ? m_control->Abort() : false; }
    bool Suspend() override { return m_control ? m_control->Suspend() : false; }
    bool Resume() override { return m_control ? m_control->Resume() : false; }
    bool WaitOne(std::uint32_t timeoutMs) override { return m_control ? m_control->WaitOne(timeoutMs) : false; }

private:
    image::io::ITiledBitmapInputStream* m_stream;
    dadiz::IBitmapRenderer* m_renderer;
    processing::rendering::IRenderingControl* m_control { nullptr };
    dadiz::IRenderingSettings* m_settings;
};

} // namespace quorb::rde
