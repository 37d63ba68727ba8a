/*
 * Keeps one reference to the tile stream and one to the settings for the controller's whole life,
 * gives the renderer a further one of each per start, and holds the latest control for the inline
 * calls to forward to.
 */
#include "RenderingController.h"

namespace quorb::rde {

using processing::rendering::IRenderingControl;

BitmapRenderingController::BitmapRenderingController(
    image::io::ITiledBitmapInputStream* stream, dadiz::IBitmapRenderer* renderer, dadiz::IRenderingSettings* settings)
    : m_stream(stream)
    , m_renderer(renderer)
    , m_settings(settings)
{
    m_stream->duplicate();
}

BitmapRenderingController::~BitmapRenderingController()
{
    if (m_control)
        m_control->Discard();
    m_settings->Discard();
    m_stream->release();
}

IRenderingControl* BitmapRenderingController::StartRendering(
    processing::rendering::ITileConsumer* consumer, std::uint64_t hint)
{
    // The renderer takes over one reference to each.
    m_stream->duplicate();
    m_settings->duplicate();
    IRenderingControl* control = m_renderer->Render(m_stream, m_settings, consumer, hint);
    // The old control goes only after the renderer has answered; a null answer clears it too.
    if (m_control)
        m_control->Discard();
    m_control = control;
    return m_control ? this : nullptr;
}

} // namespace quorb::rde
