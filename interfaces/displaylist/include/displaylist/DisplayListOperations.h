#pragma once
// The display list's operations by the numbers its callers address them with (their position
// in the operation table), the role each has, and the IDisplayList member that serves it here
// (null when this library does not build it; "setOption" for values kept as given).
#include <cstddef>
#include <cstdint>

namespace dlop {

struct Operation {
    uint16_t number;
    const char* name;
    const char* member;
};

constexpr Operation kOperations[] = {
    { 2, "queryInterface", "queryInterface" },
    { 6, "dot", "addDot" },
    { 7, "fillPolygon", "fillPolygon" },
    { 8, "attachImageObject", "attachImageObject" },
    { 10, "forward10", "setOption" },
    { 11, "flushPath", "addPath" },
    { 13, "textRasterBudget", "setOption" }, // drain bit as the path flush
    { 14, "drainedWrite14", "setOption" }, // drain bit as the path flush
    { 15, "imageBandBudget", "setOption" }, // bounds the image bands held
    { 17, "rasterSetupResult", "rasterSetupResult" },
    { 22, "newImageObject", "newImageObject" },
    { 24, "newRasterBuffer", "createImageBuffer" },
    { 26, "repeatBand", "setOption" },
    { 27, "repeatImage", "setOption" },
    { 29, "tilePatternIds", "halftonedTileIds" },
    { 31, "bilevelPatternHeader", "bilevelPatternHeader" },
    { 32, "tileListPlane3", "planeList3" },
    { 33, "colourFrame", "blackPerBand" },
    { 36, "manyElements", "elementMinimum" },
    { 37, "patternBitmap", "patternBitmap" },
    { 38, "tileListPlane0", "planeList0" },
    { 41, "colourQuery41", "holdsColourContent" },
    { 42, "tileCountPlane3", "planeTileCount3" },
    { 43, "patternCount", "patternCount" },
    { 44, "tileCountPlane0", "planeTileCount0" },
    { 45, "tileCountPlane1", "planeTileCount1" },
    { 46, "tileCountPlane2", "planeTileCount2" },
    { 47, "patternFlagByte", "patternScalingFlag" },
    { 48, "patternTransparentByte", "patternTransparent" },
    { 50, "patternTileIndexes", "patternTileIndexes" },
    { 51, "patternComponents", "patternEntry" },
    { 52, "patternTile8", "contoneTileIndex" },
    { 53, "patternTile24", "colourContoneTileIndex" },
    { 54, "deviceResolution", "deviceResolution" },
    { 55, "patternUnscaled", "patternsUnscaled" },
    { 57, "generateBlack", "generatesBlack" },
    { 58, "tiles8", "contoneTiles" },
    { 59, "smallestPenSize", "smallestPenSize" },
    { 60, "tileListPlane1", "planeList1" },
    { 61, "maxElements", "vectorPathCount" },
    { 62, "patternPlaneCount", "patternPlaneCount" },
    { 63, "clipBox", "clipBox" },
    { 64, "blockAllocator", nullptr },
    { 71, "penWidthMap", "penWidthMap" },
    { 74, "patternMode", "patternMode" },
    { 75, "penAspect", nullptr },
    { 76, "patternScaleFactors", nullptr },
    { 77, "tiles24", "colourContoneTiles" },
    { 78, "scratchBuffer", "patternScratch" },
    { 83, "bandLines", nullptr },
    { 87, "tileListMask", "maskList" },
    { 88, "colourTransparentBytes", "colourPatternTransparent" },
    { 89, "bandOffset", nullptr },
    { 91, "tileListPlane2", "planeList2" },
    { 94, "rasterSetup", "takeRasterSetup" },
    { 96, "frameSetup96", "beginRasterFrame" },
    { 102, "nextElement", nullptr },
    { 104, "frameSetup104", "readyRasterPatterns" },
    { 108, "anchorPoint", "setAnchor" },
    { 109, "rasterOperation", "setOption" },
    { 110, "forward110", "setOption" },
    { 111, "colourSetup111", "setFourPlaneColour" },
    { 112, "lineEnd", "setOption" },
    { 113, "placeRaster", "setOption" },
    { 114, "penFill", "setPenColour" },
    { 115, "firstLine", "setBandFirstLine" },
    { 116, "forward116", "setOption" },
    { 117, "pageRectangle", "setPageRect" },
    { 118, "rect118", "setOption" },
    { 119, "halftoneMatrixSize", "setHalftoneMatrixSize" },
    { 121, "fillRule", "setOption" },
    { 122, "textColour", "setOption" },
    { 124, "placeRasterBand", "setOption" },
    { 125, "announceImage", "setOption" }, // closes the image being drawn
    { 128, "lineJoin", "setOption" },
    { 129, "option129", "setOption" },
    { 130, "longMedia", nullptr },
    { 131, "forward131", "setOption" },
    { 133, "imageBandBudget133", "setOption" },
    { 136, "rasterizerAllocator", "setRasterizerMemory" },
    { 137, "drawingMode", "setDrawMode" },
    { 138, "miterLimit", "setOption" },
    { 139, "definePatternKind6", "setOption" },
    { 142, "axesSwapped", "setAxesSwapped" },
    { 143, "patternRotationSupported", "setOption" },
    { 144, "forward144", "setOption" },
    { 145, "forward145", "setOption" },
    { 146, "forward146", "setOption" },
    { 147, "penSize", "setPenWidth" },
    { 148, "pixelPlacement", "setOption" },
    { 150, "bilevelImage", "setOption" },
    { 151, "colourContent", "setOption" },
    { 152, "halftoneMode", "setOption" },
    { 153, "option153", "setOption" },
    { 154, "boundingBoxCallback", "setBoundsComputer" },
    { 157, "rasterizerStart", "startRasterizing" },
    { 158, "renderResult", nullptr },
    { 160, "smallBand", "setOption" },
    { 161, "scalingMode", "setRasterScalingMode" },
    { 162, "transformedRect", "setOption" },
    { 163, "option163", "setOption" },
    { 164, "lineCount", "setBandLineCount" },
    { 167, "option167", "setOption" },
    { 168, "option168", "setOption" },
    { 169, "definePattern", "definePattern" },
    { 170, "lineOffset", "setBandLineOffset" },
    { 171, "sourceResolutionX", nullptr },
    { 172, "forward172", "setOption" },
    { 173, "sourceResolutionY", nullptr },
    { 175, "bandRange", nullptr },
    { 177, "clearRect118", "setOption" },
    { 178, "clearTransformedRect", "setOption" },
    { 179, "bandDone", nullptr },
};

// The image interface (IDlImage, queried through operation 2 of the list or of an image object).
constexpr Operation kImageOperations[] = {
    { 9, "sourceWidth", "IDlImage::setSourceWidth" }, { 11, "sourceHeight", "IDlImage::setSourceHeight" },
    { 12, "destinationRectangle", "IDlImage::setDestination" },
    { 13, "band", "IDlImage::addBand" }, // drain bit as the path flush; 0x2000: the caller keeps the planes
};

template <size_t N>
constexpr const Operation* find(const Operation (&table)[N], uint16_t number)
{
    for (const Operation& op : table)
        if (op.number == number)
            return &op;
    return nullptr;
}

constexpr const char* nameOf(uint16_t number)
{
    const Operation* op = find(kOperations, number);
    return op ? op->name : nullptr;
}

template <size_t N>
constexpr bool ascending(const Operation (&table)[N])
{
    for (size_t i = 1; i < N; ++i)
        if (table[i - 1].number >= table[i].number)
            return false;
    return true;
}

static_assert(ascending(kOperations) && ascending(kImageOperations), "one entry per number");

} // namespace dlop
