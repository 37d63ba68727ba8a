/*
 * Answers box queries by two routes: a plain raster goes through the frame's scaling selector, an
 * image through one image processor that is created with the computer and reused for each query.
 * The selector is borrowed and has to be set before scaledRasterBox can give a box.
 * attachDisplayList links a computer to the display list, which can then ask it for boxes.
 */
#include "imaging/RasterBoundingBoxComputer.h"

#include "imaging/ComponentFactories.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "imaging/RasterizerImageSetUp.h"
#include "scaling/QZ_Scalor.h"

RasterBoundingBoxComputer::RasterBoundingBoxComputer()
{
    PtrOf<CBA_IBase> part;
    // A failed creation leaves m_processor null; construction still succeeds and imageBox then
    // answers 0x1000.
    if (createComponent(QZ_C_ImageProcessor::classId(), QZ_I_ImageProcessor::iid(), part) == 1)
        m_processor = interfaceCast<QZ_I_ImageProcessor>(part);
}

RasterBoundingBoxComputer::~RasterBoundingBoxComputer()
{
    m_scalor = nullptr;
    m_rasterProcessor = nullptr;
    m_processor.release();
}

int RasterBoundingBoxComputer::scaledRasterBox(int32_t pixelType, float horizontalScale, float verticalScale,
    int32_t optionA, uint8_t optionB, uint8_t optionC, int32_t optionD, void* optionE, uint64_t optionF,
    RasterBlock* source, int32_t box[4], ImageDisplayList* displayList)
{
    // Without the frame's selector (set at frame start) there is no box to compute either.
    if (!displayList || !source || !m_scalor || !box)
        return 2;
    const int32_t mode = displayList->scalingMode();
    // The selector takes the line (vertical) factor first.
    m_scalor->selectAlgorithm(pixelType, verticalScale, horizontalScale, mode, optionA, optionB, optionC, optionD,
        static_cast<SpanMask*>(optionE), reinterpret_cast<void*>(static_cast<uintptr_t>(optionF)));
    // The order matters: computeOutputBox gets only the result array, so it depends on the
    // algorithm and source set just before.
    m_scalor->setInputBuffer(source);
    m_scalor->computeOutputBox(box);
    return 0;
}

int RasterBoundingBoxComputer::imageBox(PtrOf<QZ_I_ImageElement> image, int32_t& firstPixel, int32_t& firstLine,
    int32_t& endPixel, int32_t& endLine, const char* algorithm)
{
    if (!image)
        return 2;
    int result = 0x1000;
    // The processor reports success as 1, callers here expect 0.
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
