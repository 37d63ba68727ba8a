#pragma once
// Colour-management modules: one ICC transform per image, applied band by band to 8-bit
// pixel-interleaved rasters. Both modules run on the platform's colour management.
#include "IRasterBuffer.h"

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
};

// The first module: rasters are described by their colour modes (RGB as R, G, B; CMYK as
// C, M, Y, K); the input profile is opened as the source colour space; intent codes 0
// perceptual, 1 saturation, 2 relative colorimetric, 3 absolute colorimetric; quality 1 proof,
// 2 normal, 3 best. Paths up to 260 characters.
class windowsCMM : public QZ_CMM {
public:
    windowsCMM();
    ~windowsCMM() override;
    int createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent,
        uint8_t quality) override;
    int translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The second module: bitmaps are described by component count, laid out as the profiles'
// spaces; the quality is not used. Paths up to 256 characters.
class MTICMM : public QZ_CMM {
public:
    MTICMM();
    ~MTICMM() override;
    int createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent,
        uint8_t quality) override;
    int translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The literal output profile that names a device-link input profile.
inline constexpr const char* kDeviceLinkProfile = "device_link_profile";
