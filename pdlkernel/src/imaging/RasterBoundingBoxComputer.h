#pragma once
// The device boxes of scaled rasters and images, computed with the same machinery that later
// renders them, for the display list to sort elements into bands.
#include "imaging/ImagingInterfaces.h"

#include <cstdint>

class ImageDisplayList;
class RasterizerImageSetUp;

class IRasterBoundingBoxComputer {
public:
    virtual ~IRasterBoundingBoxComputer() = default;
    // 0 done, 2 without image, 0x1000 when no processor computes the area.
    virtual int imageBox(PtrOf<QZ_I_ImageElement> image, int32_t& firstPixel, int32_t& firstLine, int32_t& endPixel,
        int32_t& endLine, const char* algorithm)
        = 0;
};

class RasterBoundingBoxComputer : public IRasterBoundingBoxComputer {
public:
    RasterBoundingBoxComputer();
    ~RasterBoundingBoxComputer() override;

    void setRasterProcessor(void* processor) { m_rasterProcessor = processor; }

    int imageBox(PtrOf<QZ_I_ImageElement> image, int32_t& firstPixel, int32_t& firstLine, int32_t& endPixel,
        int32_t& endLine, const char* algorithm) override;

private:
    void* m_rasterProcessor { nullptr };
    PtrOf<QZ_I_ImageProcessor> m_processor;
};

// Stores the display list with the set-up and registers the computer with it: 2 when the list is
// null (nothing changed), else 0.
int attachDisplayList(RasterizerImageSetUp& setUp, RasterBoundingBoxComputer& computer, ImageDisplayList* displayList);
