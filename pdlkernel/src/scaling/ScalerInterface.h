/*
 * Separates the process context from the scaling algorithms. A caller obtains a scaler from the
 * factory, configures it by windows or by factors, negotiates the format, and then passes bands to
 * scaleBand; the mapping calls tell it which lines and pixels belong together. The shared base
 * keeps the configuration and the current band in protected members that the algorithms read
 * directly.
 */
#pragma once
// The scaler contract the scaler process context works against, the shared base of the scaler
// implementations, and the factories that make them by numeric kind.
#include "image/ImageWindow.h"

#include <cstdint>
#include <memory>

class ScalerInterface {
public:
    virtual int configureWindows(const ImageWindow& sourceSize, const ImageWindow& destinationSize) = 0;
    virtual int configureFactors(float lineFactor, float pixelFactor) = 0;
    // The area scaler returns 1 for an accepted format and other codes for refusals, so test for 1
    // and not for nonzero.
    virtual int negotiateFormat(int32_t planes, int32_t bitsPerPixel, int32_t layout, int32_t contentKind,
        int32_t& outPlanes, int32_t& outBitsPerPixel, int32_t& outLayout, int32_t& outContentKind) = 0;
    // Both strides are bytes per line over all planes. Bit 4 of bandFlags marks the last band, and
    // complete tells whether the band's input is used up.
    virtual int scaleBand(int32_t bandFlags, uint64_t inputOrigin, uint64_t outputOrigin, const ImageWindow& inputWindow,
        const ImageWindow& outputWindow, const uint8_t* inputData, uint8_t* outputData,
        const ImageWindow& outputWindowAgain, int32_t& complete, const void* unused1, const void* unused2,
        int32_t inputStride, int32_t outputStride) = 0;
    // Axis 1 is lines, 0 pixels. An exact flag of 0 at the end makes the process context hold that
    // output line back until more input arrives.
    virtual int mapForward(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast,
        int32_t& firstExact, int32_t& lastExact) = 0;
    virtual int mapInverse(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast) = 0;
    virtual int memoryRequirement(int32_t lines, int32_t pixelsPerLine, int32_t inks) = 0;
    virtual int referencePoint(int32_t& outLine, int32_t& outPixel, const void* passed) = 0;
    virtual int isUnitScale() = 0;
    virtual ~ScalerInterface() = default;
    virtual void setFormat(int32_t planes, int32_t bitsPerPixel, int32_t layout, int32_t contentKind) = 0;
};

class ScalerImplementation : public ScalerInterface {
public:
    void setFormat(int32_t planes, int32_t bitsPerPixel, int32_t layout, int32_t contentKind) override;
    // Reports success without writing the outputs, so the caller must set them beforehand.
    int referencePoint(int32_t&, int32_t&, const void*) override { return 1; }

protected:
    void storeWindows(const ImageWindow& sourceSize, const ImageWindow& destinationSize);
    void storeFactors(float line, float pixel);
    void prepareBand(int32_t bandFlags, const ImageWindow& inputWindow, const ImageWindow& outputWindow,
        const uint8_t* inputData, uint8_t* outputData, const ImageWindow& outputWindowAgain, int32_t inputStride,
        int32_t outputStride);

    // 1 when factors were stored, 0 when windows were.
    int32_t mode { 1 };
    ImageWindow sourceSize, destinationSize;
    float lineFactor { 1.0f }, pixelFactor { 1.0f };
    int32_t planes { -1 }, bitsPerPixel { -1 }, layout { 0 }, contentKind { 0 };
    ImageWindow inputWindow, outputWindow, outputWindowAgain;
    const uint8_t* inputData { nullptr };
    uint8_t* outputData { nullptr };
    // The strides have placeholder values until prepareBand sets them for the first band.
    int32_t inputStride { -1000 }, outputStride { -1000 };
    int32_t inputPlaneStride { -1000 }, outputPlaneStride { -1000 };
    int32_t inputPixelStep { -1000 };
    // Nonzero until the first band has been scaled; start phases are taken only then.
    int32_t fresh { 1 };
    int32_t lastBand { 0 };
    float effectiveLineFactor { 0.0f }, effectivePixelFactor { 0.0f };
};

// Makes the implementations: kind 0 area mapping, kind 1 subsampling-duplication; none for any
// other kind or when memory is exhausted.
class ScalerFactoryGeneric {
public:
    virtual ~ScalerFactoryGeneric() = default;
    virtual std::unique_ptr<ScalerInterface> createAreaMap();
    virtual std::unique_ptr<ScalerInterface> createSubsamplingDuplication();
};

class ScalerFactoryCPUSpecific {
public:
    virtual ~ScalerFactoryCPUSpecific() = default;
    // Does not use the passed pointer; the kind alone selects the scaler.
    std::unique_ptr<ScalerInterface> create(int32_t kind, const void* passed = nullptr);

private:
    std::unique_ptr<ScalerFactoryGeneric> m_generic { std::make_unique<ScalerFactoryGeneric>() };
};
