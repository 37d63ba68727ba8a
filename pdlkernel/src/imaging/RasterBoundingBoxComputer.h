#pragma once
// The device boxes of scaled rasters and images, computed with the same machinery that later
// renders them, for the display list to sort elements into bands.
#include "imaging/ImagingInterfaces.h"

#include <cstdint>

class QZ_Scalor;
struct RasterBlock;
class ImageDisplayList;
class RasterizerImageSetUp;

class IRasterBoundingBoxComputer {
public:
    virtual ~IRasterBoundingBoxComputer() = default;
    // 0 done, 2 without display list, source, box or (before the frame sets it) selector.
    virtual int scaledRasterBox(int32_t pixelType, float horizontalScale, float verticalScale, int32_t optionA,
        uint8_t optionB, uint8_t optionC, int32_t optionD, void* optionE, uint64_t optionF, RasterBlock* source,
        int32_t box[4], ImageDisplayList* displayList)
        = 0;
    // 0 done, 2 without image, 0x1000 when no processor computes the area.
    virtual int imageBox(PtrOf<QZ_I_ImageElement> image, int32_t& firstPixel, int32_t& firstLine, int32_t& endPixel,
        int32_t& endLine, const char* algorithm)
        = 0;
};

class RasterBoundingBoxComputer : public IRasterBoundingBoxComputer {
public:
    RasterBoundingBoxComputer();
    ~RasterBoundingBoxComputer() override;

    void setScalor(QZ_Scalor* scalor) { m_scalor = scalor; }
    void setRasterProcessor(void* processor) { m_rasterProcessor = processor; }

    int scaledRasterBox(int32_t pixelType, float horizontalScale, float verticalScale, int32_t optionA, uint8_t optionB,
        uint8_t optionC, int32_t optionD, void* optionE, uint64_t optionF, RasterBlock* source, int32_t box[4],
        ImageDisplayList* displayList) override;
    int imageBox(PtrOf<QZ_I_ImageElement> image, int32_t& firstPixel, int32_t& firstLine, int32_t& endPixel,
        int32_t& endLine, const char* algorithm) override;

private:
    QZ_Scalor* m_scalor { nullptr };
    void* m_rasterProcessor { nullptr };
    PtrOf<QZ_I_ImageProcessor> m_processor;
};

// Stores the display list with the set-up and registers the computer with it: 2 when the list is
// null (nothing changed), else 0.
int attachDisplayList(RasterizerImageSetUp& setUp, RasterBoundingBoxComputer& computer, ImageDisplayList* displayList);
