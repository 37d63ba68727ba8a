/*
 * Builds the bitmap renderer's externs table from the client's request and output world, then
 * forwards the transformation queries to that request, with null as the answer when none was
 * given.
 */
#include "MarbleSettings.h"

namespace quorb::vortel::marble {

using processing::IRasterWorld;
using processing::rendering::IRenderingRequest;

RenderingSettings::RenderingSettings(IRenderingRequest* request, IRasterWorld* output) : m_request(request)
{
    if (m_request) {
        // The matching release is in the destructor, so the forwarding methods can use the request
        // for the whole life of the settings.
        m_request->duplicate();
        rde::SetRequestExterns(*m_request, m_externs);
    }
    if (output)
        rde::SetWorldExterns(*output, true, false, m_externs);
}

RenderingSettings::~RenderingSettings()
{
    if (m_request)
        m_request->release();
}

processing::rendering::IGeometricTransformations* RenderingSettings::GeometricTransformations()
{
    return m_request ? m_request->GeometricTransformations() : nullptr;
}

processing::rendering::IColorTransformations* RenderingSettings::ColorTransformations()
{
    return m_request ? m_request->ColorTransformations() : nullptr;
}

} // namespace quorb::vortel::marble
