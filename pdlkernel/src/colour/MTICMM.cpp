#include "colour/MTICMM.h"

#include <lcms2.h>

namespace {

// The kit's intent of the component's code: 1 saturation, 2 relative colorimetric, 3 absolute
// colorimetric, anything else perceptual.
cmsUInt32Number kitIntent(int code)
{
    switch (code) {
    case 1:
        return INTENT_SATURATION;
    case 2:
        return INTENT_RELATIVE_COLORIMETRIC;
    case 3:
        return INTENT_ABSOLUTE_COLORIMETRIC;
    default:
        return INTENT_PERCEPTUAL;
    }
}

// A profile from its file, opened in the context; none for a path longer than the kit takes.
cmsHPROFILE openProfile(cmsContext context, const std::string& path)
{
    if (path.empty() || path.size() > MTICMM::kMaxPath)
        return nullptr;
    return cmsOpenProfileFromFileTHR(context, path.c_str(), "r");
}

// An 8-bit bitmap of the space, with the given number of components a pixel.
cmsUInt32Number bitmapFormat(cmsColorSpaceSignature space, uint32_t components)
{
    return COLORSPACE_SH(_cmsLCMScolorSpace(space)) | CHANNELS_SH(components) | BYTES_SH(1);
}

cmsContext contextOf(void* context) { return static_cast<cmsContext>(context); }

} // namespace

MTICMM::MTICMM() : m_context(cmsCreateContext(nullptr, nullptr)) { }

MTICMM::~MTICMM()
{
    disposeTransform();
    if (m_context)
        cmsDeleteContext(contextOf(m_context));
}

void MTICMM::disposeTransform()
{
    if (m_transformCreated)
        cmsDeleteTransform(m_transform);
    m_transform = nullptr;
    m_transformCreated = false;
}

int MTICMM::createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent, uint8_t)
{
    disposeTransform();
    cmsHPROFILE input = openProfile(contextOf(m_context), inputProfile);
    if (!input)
        return 0;
    const bool link = outputProfile == kDeviceLinkProfile;
    cmsHPROFILE output = link ? nullptr : openProfile(contextOf(m_context), outputProfile);
    if (!link && !output) {
        cmsCloseProfile(input);
        return 0;
    }
    const cmsColorSpaceSignature from = cmsGetColorSpace(input);
    const cmsColorSpaceSignature to = link ? cmsGetPCS(input) : cmsGetColorSpace(output);
    const cmsInt32Number inputComponents = cmsChannelsOfColorSpace(from);
    const cmsInt32Number outputComponents = cmsChannelsOfColorSpace(to);
    // A device link is a profile of the link class; two profiles are none.
    const bool classFits = (cmsGetDeviceClass(input) == cmsSigLinkClass) == link
        && (link || cmsGetDeviceClass(output) != cmsSigLinkClass);
    if (classFits && inputComponents > 0 && inputComponents <= 15 && outputComponents > 0 && outputComponents <= 15) {
        m_transform = cmsCreateTransformTHR(contextOf(m_context), input, bitmapFormat(from, uint32_t(inputComponents)),
            output, bitmapFormat(to, uint32_t(outputComponents)), kitIntent(intent), 0);
        m_transformCreated = m_transform != nullptr;
        m_inputComponents = uint32_t(inputComponents), m_outputComponents = uint32_t(outputComponents);
    }
    cmsCloseProfile(input);
    if (output)
        cmsCloseProfile(output);
    return m_transformCreated ? 1 : 0;
}

int MTICMM::translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination)
{
    if (!m_transformCreated)
        return 0;
    // Each bitmap is described by its components, one byte each, and refused unless it is laid out
    // as the transform's side: the kit would otherwise read or write past the rows.
    IRasterBuffer& s = *source;
    IRasterBuffer& d = *destination;
    if (s.GetBitsPerComponent() != 8 || d.GetBitsPerComponent() != 8 || uint32_t(s.GetComponents()) != m_inputComponents
        || uint32_t(d.GetComponents()) != m_outputComponents || !fits(s, d))
        return 0;
    const int pixels = s.GetPixelsPerLine(), lines = s.GetLines();
    if (pixels == 0 || lines == 0)
        return 1;
    if (uint64_t(pixels) * m_inputComponents > uint64_t(s.GetBytesPerLine())
        || uint64_t(pixels) * m_outputComponents > uint64_t(d.GetBytesPerLine()))
        return 0;
    cmsDoTransformLineStride(m_transform, s.GetData(), d.GetData(), cmsUInt32Number(pixels), cmsUInt32Number(lines),
        cmsUInt32Number(s.GetBytesPerLine()), cmsUInt32Number(d.GetBytesPerLine()), 0, 0);
    return 1;
}
