// The raster processor's work on the block scaler's image records: the colourised copy of a
// one-bit image and the colour processing of a record before it is scaled.
#include "graphics/Palette.h"
#include "graphics/RasterProcessor.h"
#include "scaling/RasterBlock.h"

#include <cstddef>

namespace {

// Calls `write`(index, row, column) for every pixel of the one-bit source window, its bit the
// index; false when the records cannot hold the window.
template <class Write>
bool eachSourcePixel(const RasterBlock& source, const RasterBlock& destination, Write write)
{
    if (!source.plane[0] || !destination.plane[0] || source.windowPixels <= 0 || source.windowLines <= 0
        || destination.stride < source.windowPixels)
        return false;
    for (int64_t i = 0; i < source.windowLines; ++i) {
        const uint8_t* row = source.plane[0] + i * int64_t(source.stride);
        for (int64_t j = 0; j < source.windowPixels; ++j) {
            const int64_t bit = int64_t(source.bitOffset) + j;
            write((row[bit >> 3] >> (7 - (bit & 7))) & 1, i, j);
        }
    }
    return true;
}

} // namespace

void RasterProcessor::prepareColourisedRecord(
    int32_t colourSetting, bool secondPlane, const RasterBlock& image, RasterBlock& colourised, int32_t& converted)
{
    uint8_t* memory = colourised.plane[0];
    colourised = image;
    converted = 0;
    const bool grey = colourSetting == 0 || (colourSetting == 1 && !secondPlane);
    colourised.planeLayout = grey ? 1 : 0;
    colourised.stride = image.windowPixels;
    colourised.bitOffset = 0;
    colourised.planeSize = image.windowPixels * image.windowLines;
    const size_t planeBytes = size_t(colourised.planeSize > 0 ? colourised.planeSize : 0);
    for (int k = 0; k < 4; ++k)
        colourised.plane[k] = memory && k < (grey ? 1 : 3) ? memory + size_t(k) * planeBytes : nullptr;
}

void RasterProcessor::colouriseToGrey(
    const Palette& palette, int entries, const RasterBlock& source, RasterBlock& destination)
{
    uint8_t grey[2] {};
    for (int k = 0; k < 2 && k < entries && k < palette.count(); ++k)
        grey[k] = palette.grey(k);
    eachSourcePixel(source, destination,
        [&](int index, int64_t i, int64_t j) { destination.plane[0][i * destination.stride + j] = grey[index]; });
}

void RasterProcessor::colouriseToColour(
    const Palette& palette, int entries, const RasterBlock& source, RasterBlock& destination)
{
    if (!destination.plane[1] || !destination.plane[2])
        return;
    uint8_t ink[2][3] {};
    for (int k = 0; k < 2 && k < entries && k < palette.count(); ++k)
        for (int c = 0; c < 3; ++c)
            ink[k][c] = uint8_t(255 - palette.entry(k)[c]);
    eachSourcePixel(source, destination, [&](int index, int64_t i, int64_t j) {
        for (int c = 0; c < 3; ++c)
            destination.plane[c][i * destination.stride + j] = ink[index][c];
    });
}

void RasterProcessor::processRecord(const RecordColourContext& context, RasterBlock& copy, const RasterBlock& record)
{
    // The scaler thins only four one-bit planes drawn onto four planes.
    const bool fourPlanes = copy.planeLayout == 4 && record.planeLayout == 4 && context.outputType == 2;
    m_processingResult = fourPlanes ? context.inkReductionMode : 0;
}
