#pragma once
// Interfaces of the image pipeline: the image element a processor draws, and the processor.
#include "framework/IParameterSet.h"
#include "rasterfile/QZ_C_RasterFile.h"

#include <cstdint>

// The image object attached to an image element. It also answers IBitmapRead for its pixels.
class QZ_I_ImageElement : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    // Corners of the image on the page in device pixels; their order tells the quarter turn.
    virtual void getDestinationCorners(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) = 0;
    virtual void getImageSize(int32_t& width, int32_t& height) = 0;
    // The part of the source that is drawn (x1 and y1 exclusive).
    virtual void getSourceWindow(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) = 0;
    // Four values; the third and fourth both 0 mean nothing to draw.
    virtual void getExtent(int32_t extent[4]) = 0;
    // 1 when every line of the image has arrived.
    virtual int isComplete() = 0;

protected:
    ~QZ_I_ImageElement() = default;
};

// A source's colour mode and component count: the first and the sixth operation of IBitmapRead.
inline int sourceColourMode(IBitmapRead& r) { return r.GetPixelType(); }
inline int sourceComponents(IBitmapRead& r) { return r.GetColorMode(); }

class QZ_I_ImageProcessor : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual int32_t endImage() = 0;
    virtual int32_t computeImageArea(PtrOf<QZ_I_ImageElement> image, const char* algorithm, int32_t& firstPixel,
        int32_t& firstLine, int32_t& endPixel, int32_t& endLine)
        = 0;
    virtual int32_t getCounters(int32_t& a, int32_t& b, int32_t& c, int32_t& d) = 0;
    virtual const char* getVersion() = 0;
    virtual int32_t initialize(PtrOf<QZ_I_ImageElement> image, PtrOf<IParameterSet> parameters) = 0;
    // Clip right and bottom are exclusive. 6 the image is done, 7 continue in a later band,
    // 8 nothing of the image in this band, 1 band done, other values failures.
    virtual int32_t processBand(uint8_t* const* planes, uint8_t planeCount, uint8_t bitsPerPixel, int32_t format,
        int32_t bandWidth, int32_t bandLines, int32_t bytesPerLine, int32_t bandFirstPixel, int32_t bandFirstLine,
        uint8_t lastBandOfPage, int32_t clipLeft, int32_t clipTop, int32_t clipRight, int32_t clipBottom)
        = 0;
    virtual int32_t resume(PtrOf<QZ_I_ImageElement> image) = 0;
    virtual int32_t suspend() = 0;

protected:
    ~QZ_I_ImageProcessor() = default;
};
