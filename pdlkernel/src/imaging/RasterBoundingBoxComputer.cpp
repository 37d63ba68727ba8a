#include "imaging/RasterBoundingBoxComputer.h"

#include "imaging/ComponentFactories.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "imaging/RasterizerImageSetUp.h"

RasterBoundingBoxComputer::RasterBoundingBoxComputer()
{
    PtrOf<CBA_IBase> part;
    if (createComponent(QZ_C_ImageProcessor::classId(), QZ_I_ImageProcessor::iid(), part) == 1)
        m_processor = interfaceCast<QZ_I_ImageProcessor>(part);
}

RasterBoundingBoxComputer::~RasterBoundingBoxComputer()
{
    m_rasterProcessor = nullptr;
    m_processor.release();
}

int RasterBoundingBoxComputer::imageBox(PtrOf<QZ_I_ImageElement> image, int32_t& firstPixel, int32_t& firstLine,
    int32_t& endPixel, int32_t& endLine, const char* algorithm)
{
    if (!image)
        return 2;
    int result = 0x1000;
    if (m_processor && m_processor->computeImageArea(image, algorithm, firstPixel, firstLine, endPixel, endLine) == 1)
        result = 0;
    image.release();
    return result;
}

int attachDisplayList(RasterizerImageSetUp& setUp, RasterBoundingBoxComputer& computer, ImageDisplayList* displayList)
{
    if (!displayList)
        return 2;
    setUp.displayList = displayList;
    displayList->registerBoxComputer(&computer);
    return 0;
}
