/*
 * Holds what the scaler implementations share: storing the configuration, unpacking a band's
 * arguments into members, and creating scalers by numeric kind. The storing functions record
 * without checking, so validation is left to the implementation that calls them.
 */
#include "scaling/ScalerInterface.h"

#include "scaling/ScalerAreaMap.h"
#include "scaling/ScalerSubsamplingDuplication.h"

#include <new>

void ScalerImplementation::setFormat(int32_t p, int32_t bits, int32_t l, int32_t kind)
{
    planes = p;
    bitsPerPixel = bits;
    layout = l;
    contentKind = kind;
}

void ScalerImplementation::storeWindows(const ImageWindow& source, const ImageWindow& destination)
{
    sourceSize = source;
    destinationSize = destination;
    mode = 0;
}

void ScalerImplementation::storeFactors(float line, float pixel)
{
    lineFactor = line;
    pixelFactor = pixel;
    mode = 1;
}

void ScalerImplementation::prepareBand(int32_t bandFlags, const ImageWindow& in, const ImageWindow& out,
    const uint8_t* inData, uint8_t* outData, const ImageWindow& outAgain, int32_t inStride, int32_t outStride)
{
    inputWindow = in;
    outputWindow = out;
    outputWindowAgain = outAgain;
    inputData = inData;
    outputData = outData;
    inputStride = inStride;
    outputStride = outStride;
    // Planar lines split the stride evenly: 3 planes in 3072 bytes are 1024 bytes apart. The test
    // on planes also keeps a format not yet set from dividing by it.
    if (layout == 2 && planes > 0) {
        inputPlaneStride = inStride / planes;
        outputPlaneStride = outStride / planes;
    } else {
        inputPlaneStride = inStride;
        outputPlaneStride = outStride;
    }
    inputPixelStep = bitsPerPixel == 8 && layout == 1 ? planes : 1;
    // Holds 0 or 4, not 0 or 1, so test it for nonzero only.
    lastBand = bandFlags & 4;
}

std::unique_ptr<ScalerInterface> ScalerFactoryGeneric::createAreaMap()
{
    // With nothrow, exhausted memory yields an empty pointer instead of an exception.
    return std::unique_ptr<ScalerInterface>(new (std::nothrow) ScalerAreaMap());
}

std::unique_ptr<ScalerInterface> ScalerFactoryGeneric::createSubsamplingDuplication()
{
    return std::unique_ptr<ScalerInterface>(new (std::nothrow) ScalerSubsamplingDuplication());
}

std::unique_ptr<ScalerInterface> ScalerFactoryCPUSpecific::create(int32_t kind, const void*)
{
    if (kind == 0)
        return m_generic->createAreaMap();
    if (kind == 1)
        return m_generic->createSubsamplingDuplication();
    // Callers must test for null, which also stands for an unknown kind.
    return nullptr;
}
