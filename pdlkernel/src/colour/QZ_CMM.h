#pragma once
// Colour-management modules: one ICC transform per image, applied band by band to 8-bit
// pixel-interleaved rasters; windowsCMM on the system's colour-management library, MTICMM on the kit.
#include "framework/IRasterBuffer.h"

#include <memory>
#include <string>

class I_QZ_CMM {
public:
    virtual ~I_QZ_CMM() = default;
    // 1 when a transform is ready. An output profile of "device_link_profile" means that the
    // input profile is a device link.
    virtual int createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent,
        uint8_t quality) = 0;
    // 1 when the pixels of source were transformed into destination (already described).
    virtual int translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination) = 0;
    virtual bool acceptsRaster(PtrOf<IRasterBuffer> raster) = 0;
};

class QZ_CMM : public I_QZ_CMM {
public:
    // 8 bits per component and colour mode RGB, CMY or CMYK.
    bool acceptsRaster(PtrOf<IRasterBuffer> raster) override;

protected:
    // Both rasters' areas hold their lines, and the destination at least the source's lines and
    // pixels.
    static bool fits(IRasterBuffer& source, IRasterBuffer& destination);
};

// The literal output profile that names a device-link input profile.
inline constexpr const char* kDeviceLinkProfile = "device_link_profile";
