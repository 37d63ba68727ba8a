#pragma once
// The rasterizer's side of image elements drawn through image processors: the parameter set
// built from the rasterizer's settings, and the band-by-band hand-over through the pool.
#include "colour/QZ_I_ColorConverter.h"
#include "imaging/ImagingInterfaces.h"
#include "scaling/ImageProcessorPool.h"

#include <cstdint>

class ParameterSet;
class IRasterBoundingBoxComputer;

// Settings of the rasterizer that image set-up reads (defaults as a new rasterizer has them).
struct RasterizerImageSettings {
    int32_t outputType { 0 }; // 0 B&W, 1 CMY3, 2 CMYK4, 3 GREY_MIN_IS_BLACK, 4 RGB24
    int32_t halftoningMethod { 2 }; // 0 Floyd-Steinberg, 2 masking, other random error diffusion
    uint8_t enhanceGrey { 0 };
    int32_t cmmModule { 0 };
    int32_t intent { 4 };
    int32_t quality { 3 };
    const char* inputRgbProfile { nullptr };
    const char* inputCmykProfile { nullptr };
    const char* outputRgbProfile { nullptr };
    const char* outputCmykProfile { nullptr };
};

// The raster processor's current threshold-matrix set.
struct ThresholdMatrixSet {
    int32_t kind { 0 }; // 0, 1, 2: 1, 3, 4 matrices
    uint16_t height { 0 }, width { 0 };
    const void* table { nullptr };
    int32_t count() const { return kind == 0 ? 1 : kind == 1 ? 3 : 4; }
};

// One band of the frame: its geometry and plane buffers.
struct ImageBandRecord {
    int32_t lines { 0 }, pixelsPerLine { 0 }, bytesPerLine { 0 };
    int32_t firstLine { 0 }, lastLine { 0 }, firstPixel { 0 }, lastPixel { 0 };
    uint8_t* planes[4] {};
};

// What an image element carries besides its image.
struct ImageElementAttributes {
    uint8_t transparencyKind { 0 };
    uint8_t ropByte { 12 };
    int32_t firstLine { 0 }, firstPixel { 0 }, lastLine { 0 }, lastPixel { 0 };
    uint8_t colour[3] {};
};

// The display list's queries used for images.
class ImageDisplayList {
public:
    virtual ~ImageDisplayList() = default;
    virtual int32_t scalingMode() = 0;
    // Non-zero when the element's rectangle must be mapped through its matrix.
    virtual int32_t transformQuery(const ImageElementAttributes& attributes, int32_t firstLine) = 0;
    // Maps (first line, first pixel, last line, last pixel) through the matrix.
    virtual void mapRectangle(const void* matrix, int32_t rect[4]) = 0;
    // The clip rectangle (first line, first pixel, last line, last pixel) for the matrix.
    virtual void clipRectangle(const void* matrix, int32_t rect[4]) = 0;
    virtual void registerBoxComputer(IRasterBoundingBoxComputer* computer) = 0;
};

// Planes, bits per pixel and colour mode of the bands for an output type.
struct OutputFormat {
    uint8_t planes { 0 }, bitsPerPixel { 0 }, colourMode { 0 };
};
// False for an output type outside 0-4.
bool outputFormatOf(int32_t outputType, OutputFormat& out);
// The image scaler's "Scaling_algorithm" text for a display list's scaling mode.
const char* scalingAlgorithmName(int32_t scalingMode);

class RasterizerImageSetUp {
public:
    RasterizerImageSettings settings;
    ThresholdMatrixSet thresholds;
    // The rasterizer's own colour converter, whose ink tables images use.
    PtrOf<QZ_I_ColorConverter> colourConverter;
    ImageDisplayList* displayList { nullptr };
    ImageProcessorPool pool;

    // 1 done, 0 the parameter object could not be made, 4 unsupported output type.
    int buildImageParameters(const ImageElementAttributes& attributes, ParameterSet& set);
    // 0, 0x800 when the last processing status was 3, 0x40000 when it was 4.
    uint32_t drawProcessedImage(const ImageBandRecord& band, PtrOf<QZ_I_ImageElement> image, int32_t& configured,
        const ImageElementAttributes& attributes, const void* matrix, int32_t lineOffset);
};
