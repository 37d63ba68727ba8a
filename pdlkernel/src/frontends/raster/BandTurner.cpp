#include "frontends/raster/BandTurner.h"

#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "image/QZ_C_RotatorMirror.h"

#include <cstring>

namespace raster {

namespace {
PtrOf<IParameter> parameter(const char* name, uint32_t number, const char* text = nullptr)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    if (text)
        p->SetString(0, text);
    else
        p->SetUnsigned(0, number);
    return p;
}

// Planes and bits per sample of the band's pixel type.
bool planeLayout(uint32_t pixelType, int& planes, int& bits)
{
    static constexpr int kPlanes[6] = { 3, 1, 1, 3, 4, 4 }, kBits[6] = { 8, 8, 1, 1, 1, 8 };
    if (pixelType > 5)
        return false;
    planes = kPlanes[pixelType], bits = kBits[pixelType];
    return true;
}
} // namespace

BandTurner::BandTurner(Allocate allocate, Free free)
    : m_allocate(std::move(allocate))
    , m_free(std::move(free))
{
}

BandTurner::~BandTurner() = default;

bool BandTurner::begin(uint16_t rotation, uint16_t mirror, uint32_t width, uint32_t length)
{
    m_active = false;
    if ((rotation == 0 && mirror == 0) || width == 0 || length == 0 || width > 0x7FFFFFFF || length > 0x7FFFFFFF)
        return false;
    PtrOf<CBA_IBase> part;
    if (QZ_C_RotatorMirror::CreateInstance(QZ_C_RotatorMirror::classId(), IProcessing::iid(), part) != 1 || !part)
        return false;
    m_component = interfaceCast<IProcessing>(part);
    PtrOf<IParameterSet> settings;
    if (!m_component || !queryAs(*m_component, IParameterSet::iid(), settings) || !settings)
        return false;
    // The component mirrors after turning: the mirror code names the axis of the unturned image.
    m_degrees = uint32_t(rotation % 4) * 90;
    const bool odd = rotation % 2 == 1;
    const char* axis = mirror == 63 ? (odd ? "Vertical" : "Horizontal") : (mirror == 0xFC00 ? (odd ? "Horizontal" : "Vertical") : "None");
    if (settings->SetParameter(parameter("Rotation", m_degrees)) != 1
        || settings->SetParameter(parameter("Mirror", 0, axis)) != 1
        || settings->SetParameter(parameter("ImageWidth", width)) != 1
        || settings->SetParameter(parameter("ImageHeight", length)) != 1)
        return false;
    m_active = true;
    return true;
}

void BandTurner::freePlanes(RasterBand& band)
{
    for (uint8_t*& p : band.planes) {
        if (p)
            m_free(p);
        p = nullptr;
    }
}

uint32_t BandTurner::turn(RasterBand& band)
{
    int planes = 0, bits = 0;
    if (!m_active || band.rows == 0 || band.width == 0 || !planeLayout(band.pixelType, planes, bits)) {
        if (!m_active)
            return 0;
        freePlanes(band);
        return band.rows == 0 || band.width == 0 ? 0 : 4;
    }
    const int code = bits == 1 ? 12 : 11;
    const uint32_t alignedIn = (uint32_t(bits) * band.width + 31) / 32 * 4;
    RasterBand out = band;
    for (uint8_t*& p : out.planes)
        p = nullptr;
    uint32_t result = 0;
    for (int k = 0; k < planes && result == 0; ++k) {
        PtrOf<IRasterBuffer> in, turned;
        RasterBuffer::create(in, code, int(band.rows), 1, bits, int(band.width), int(alignedIn), 3);
        if (!in || !band.planes[k]) {
            result = 4;
            break;
        }
        for (uint32_t r = 0; r < band.rows; ++r)
            std::memcpy(in->GetData() + size_t(r) * alignedIn, band.planes[k] + size_t(r) * band.bytesPerRow,
                std::min(alignedIn, band.bytesPerRow));
        in->SetPosition(int(band.xOffset), int(band.yOffset));
        in->SetState(5);
        try {
            if (m_component->process(in, turned, {}) != 1 || !turned) {
                result = 4;
                break;
            }
        } catch (...) {
            result = 4;
            break;
        }
        const uint32_t pixels = uint32_t(turned->GetPixelsPerLine()), rows = uint32_t(turned->GetLines());
        const uint32_t rowBytes = bits == 1 ? (pixels + 7) / 8 : pixels;
        const uint64_t bytes = uint64_t(rowBytes) * rows;
        if (bytes == 0 || bytes > 0x7FFFFFFF || !(out.planes[k] = m_allocate(uint32_t(bytes)))) {
            result = 4;
            break;
        }
        const uint32_t stride = uint32_t(turned->GetBytesPerLine());
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(out.planes[k] + size_t(r) * rowBytes, turned->GetData() + size_t(r) * stride, rowBytes);
        int x = 0, y = 0;
        turned->GetPosition(&x, &y);
        out.width = pixels, out.rows = rows, out.bytesPerRow = rowBytes;
        out.xOffset = uint32_t(x), out.yOffset = uint32_t(y);
        out.planeBytes = uint32_t(bytes);
    }
    freePlanes(band);
    if (result != 0) {
        freePlanes(out);
        return result;
    }
    band = out;
    return 0;
}

} // namespace raster
