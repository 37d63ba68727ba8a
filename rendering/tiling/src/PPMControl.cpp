#include "PPMControl.h"

#include "PostProcessingManager.h"
#include "vortel/FrameworkLog.h"

using namespace quorb::processing::rendering;

PPMControl::PPMControl(
    IRenderingControl* bitmapControl, IRenderingControl* ripControl, std::uint64_t hint, PostProcessingManager* manager)
    : m_hint(hint)
    , m_bitmapControl(bitmapControl)
    , m_ripControl(ripControl)
    , m_manager(manager)
{
    m_manager->duplicate();
}

std::int32_t PPMControl::State()
{
    const std::int32_t rip = m_ripControl->State();
    if (rip == rendering_failed || rip == rendering_aborted || rip == rendering_error)
        return rip;
    return m_bitmapControl->State();
}

bool PPMControl::Abort()
{
    QEL_FRAMEWORK_LOG(100, "PPMControl -- Abort()");
    // The renderer first: the RIP's abort ends its queue, and a renderer not yet told would
    // take that end for a complete page and write it.
    const bool bitmap = m_bitmapControl->Abort();
    const bool rip = m_ripControl->Abort();
    m_aborted = true;
    // A RIP waiting on a full queue and a renderer waiting on an empty one both go on.
    m_manager->End();
    return rip || bitmap;
}

bool PPMControl::Suspend() { throw "NOT IMPLEMENTED"; }

bool PPMControl::Resume() { throw "NOT IMPLEMENTED"; }

bool PPMControl::WaitOne(std::uint32_t timeoutMs)
{
    QEL_FRAMEWORK_LOG(100, "PPMControl -- WaitForRenderingEnded");
    const bool bitmap = m_bitmapControl->WaitOne(timeoutMs);
    const bool rip = m_aborted ? m_ripControl->WaitOne(timeoutMs) : true;
    QEL_FRAMEWORK_LOG(100, "PPMControl -- WaitOne Ended");
    return bitmap && rip;
}

void PPMControl::Discard()
{
    QEL_FRAMEWORK_LOG(100, "PPMControl -- Discard");
    m_manager->End();
    m_ripControl->Discard();
    m_bitmapControl->Discard();
    m_manager->release();
    release();
}
