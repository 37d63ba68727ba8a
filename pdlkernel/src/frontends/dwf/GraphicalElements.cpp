#include "frontends/dwf/GraphicalElements.h"

#include "framework/DwfUtilities.h"
#include "framework/Parameter.h"
#include "frontend/QuorbAutomate.h"

#include <cstring>
#include <limits>

Image::Image(int32_t width, int32_t height, uint8_t bitsPerComponent, QuorbAutomate* automate,
    PtrOf<IMemoryManager> memoryManager, int32_t colorMode, int32_t& status, int32_t interleaving,
    int32_t bandingOrientation)
    : m_automate(automate)
    , m_bandingOrientation(bandingOrientation)
    , m_memoryManager(std::move(memoryManager))
{
    RegisterInterface(IRasterBuffer::iid(), static_cast<IRasterBuffer*>(this), "IRasterBuffer");
    RegisterInterface(IGraphicalElt::iid(), static_cast<IGraphicalElt*>(this), "IGraphicalElt");
    status = 1;
    uint8_t components = 0;
    switch (colorMode) {
    case ImageColorModeRGB:
    case ImageColorModeCMY:
        components = 3;
        break;
    case ImageColorModeBGRA:
        components = 4;
        break;
    case ImageColorModeGrey:
        components = 1;
        break;
    default: status = 2; break;
    }
    if (status == 1)
        m_colorMode = colorMode;
    // 64-bit products: a line that does not fit in 32 bits is refused.
    int64_t bytesPerLine = 0;
    if (bitsPerComponent == 1)
        bytesPerLine = (int64_t(width) + 7) / 8 * (interleaving == 1 ? components : 1);
    else if (bitsPerComponent == 8)
        bytesPerLine = interleaving == 1 ? int64_t(width) * components : int64_t(width);
    else
        status = 2;
    if (width < 0 || height < 0 || bytesPerLine > std::numeric_limits<int32_t>::max())
        status = 2;
    if (status == 1) {
        m_components = components;
        m_height = height;
        m_width = width;
        m_bits = bitsPerComponent;
        m_interleaving = interleaving;
        m_bytesPerLine = static_cast<int32_t>(bytesPerLine);
        status = formatCheck();
    }
    if (status == 1 && allocatePixels() != 0)
        status = 2;
}

Image::~Image()
{
    for (uint8_t** p : { &m_pixels, &m_pixelsBgra }) {
        if (*p && m_memoryManager)
            m_memoryManager->deallocate(*p);
        *p = nullptr;
    }
    m_memoryManager.release();
}

int32_t Image::formatCheck() const
{
    if (m_components != 1 && m_components != 3 && m_components != 4)
        return 2;
    if (m_bits != 8)
        return 2;
    if (m_colorMode == ImageColorModeRGB)
        return m_interleaving == 1 ? 1 : 2;
    return (m_colorMode == ImageColorModeGrey || m_interleaving == 3) ? 1 : 2;
}

int64_t Image::bufferSize() const
{
    const int64_t plane = int64_t(m_bytesPerLine) * m_height;
    return m_interleaving == 1 ? plane : int64_t(m_components) * plane;
}

int Image::GetLength()
{
    const int64_t size = bufferSize();
    return size > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int>(size);
}

int32_t Image::allocatePixels()
{
    const int64_t size = bufferSize();
    if (size == 0)
        return 0;
    if (size > std::numeric_limits<int32_t>::max() || !m_memoryManager)
        return 4;
    void* block = m_memoryManager->allocate(static_cast<int32_t>(size));
    while (!block) {
        if (!m_automate || m_automate->invokeCallback() != 0)
            return 4;
        block = m_memoryManager->allocate(static_cast<int32_t>(size));
    }
    (m_colorMode == ImageColorModeBGRA ? m_pixelsBgra : m_pixels) = static_cast<uint8_t*>(block);
    return 0;
}

int Image::SetGeometry(int lines, int components, int bitsPerComponent, int pixelsPerLine, int bytesPerLine,
    int organisation)
{
    // The description only: the pixels stay as they were allocated.
    m_height = lines;
    m_components = static_cast<uint8_t>(components);
    m_bits = static_cast<uint8_t>(bitsPerComponent);
    m_width = pixelsPerLine;
    m_bytesPerLine = bytesPerLine;
    m_interleaving = organisation;
    return formatCheck();
}

void Image::GetPosition(int* x, int* y)
{
    if (x)
        *x = 0;
    if (y)
        *y = 0;
}

void Image::getBoundingBox(DwfRect& out)
{
    out = DwfRect {};
    if (m_pixels)
        out = DwfRect { 0, m_width, 0, m_height };
}

GraphicalEltFactory::GraphicalEltFactory(QuorbAutomate* automate, PtrOf<IMemoryManager> memoryManager)
    : m_automate(automate)
    , m_memoryManager(std::move(memoryManager))
{
    Parameter::create(m_parameter);
}

PtrOf<IGraphicalElt>& GraphicalEltFactory::createGraphicalElt(PtrOf<IGraphicalElt>& out, PtrOf<IParameterSet> parameters)
{
    out.release();
    IParameterSet* set = parameters.get();
    IParameter* p = m_parameter.get();
    auto text = [&](const char* name, const char*& value) {
        if (set->GetParameter(name, m_parameter) != 1 || p->GetType() != 3 || !p->GetString(0))
            return false;
        value = p->GetString(0);
        return true;
    };
    auto integer = [&](const char* name, int32_t& value) { return dwfReadIntegerParameter(parameters, name, value) == 1; };
    const char* type = nullptr;
    if (!text("GraphEltType", type))
        return out;
    const bool isImage = std::strcmp(type, "Image") == 0;
    int32_t width = 0, height = 0, colorMode = 0, bandingOrientation = 0;
    const char* mode = nullptr;
    const char* interleavingName = nullptr;
    if (!integer("GraphEltWidth", width) || !integer("GraphEltHeight", height))
        return out;
    if (!text("BlockOfRasterColorMode", mode) || !dwfColorSpaceCode(mode, colorMode))
        return out;
    if (!text("GraphEltInterleaving", interleavingName))
        return out;
    int32_t interleaving = 0;
    if (std::strcmp(interleavingName, "PIXEL") == 0)
        interleaving = 1;
    else if (std::strcmp(interleavingName, "PLANE") == 0)
        interleaving = 3;
    else
        return out;
    if (!integer("BandingOrientation", bandingOrientation) || !isImage)
        return out;
    int32_t status = 0;
    Image* image = new Image(width, height, 8, m_automate, m_memoryManager, colorMode, status, interleaving,
        bandingOrientation);
    PtrOf<IGraphicalElt> held(static_cast<IGraphicalElt*>(image));
    if (status == 1)
        out = held;
    return out;
}
