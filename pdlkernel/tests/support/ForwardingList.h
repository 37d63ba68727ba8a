#pragma once
// A display list for tests that passes every operation on to another list, as it is: a test's list
// derives from it and overrides only the operations it answers itself. The operations stand in the
// order of the display list's table; the reserved slots do nothing and are not passed on. Image
// objects made through it (the interface query, newImageObject) are the wrapped list's, so its
// attachImageObject takes them.
#include "displaylist/IDisplayList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace qeltest {

class ForwardingList : public IDisplayList {
public:
    explicit ForwardingList(IDisplayList& list) : m_list(list) { }
    ForwardingList(const ForwardingList&) = delete;
    ForwardingList& operator=(const ForwardingList&) = delete;

    void resetTransformations() override { m_list.resetTransformations(); }
    int hasRasterContent() override { return m_list.hasRasterContent(); }
    int queryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override { return m_list.queryInterface(id, out); }
    int hasOverflowed() override { return m_list.hasOverflowed(); }
    int autoShiftBox(const DlBox& box) override { return m_list.autoShiftBox(box); }
    int information(DlInformation& out) override { return m_list.information(out); }
    uint32_t addDot(const float (&point)[2], const float (&segment)[4]) override
    {
        return m_list.addDot(point, segment);
    }
    uint32_t fillPolygon(const float (*points)[2], const uint8_t* kinds, int32_t count) override
    {
        return m_list.fillPolygon(points, kinds, count);
    }
    uint32_t attachImageObject(PtrOf<CBA_IBase> object) override { return m_list.attachImageObject(std::move(object)); }
    void containsColorData(int32_t& flag) override { m_list.containsColorData(flag); }
    uint32_t addPath(const DlPath& path) override { return m_list.addPath(path); }
    int errorDiffusionPossible() override { return m_list.errorDiffusionPossible(); }
    int32_t size() override { return m_list.size(); }
    uint32_t rasterSetupResult() override { return m_list.rasterSetupResult(); }
    void contains1BitData(int32_t& flag) override { m_list.contains1BitData(flag); }
    int areaMappingPossible(DlInformation& info) override { return m_list.areaMappingPossible(info); }
    void setLineWidth(uint8_t width) override { m_list.setLineWidth(width); }
    uint32_t mirror(int code) override { return m_list.mirror(code); }
    uint32_t newImageObject(PtrOf<CBA_IBase>& out) override { return m_list.newImageObject(out); }
    int compact() override { return m_list.compact(); }
    uint32_t createImageBuffer(PtrOf<IRasterBuffer>& out) override { return m_list.createImageBuffer(out); }
    uint32_t undo() override { return m_list.undo(); }
    uint32_t rotate(int quarterTurns) override { return m_list.rotate(quarterTurns); }
    bool halftonedTileIds(int32_t index, uint16_t (&ids)[4]) override { return m_list.halftonedTileIds(index, ids); }
    uint32_t scale(float x, float y, int lineWidthScaling) override { return m_list.scale(x, y, lineWidthScaling); }
    bool bilevelPatternHeader(uint16_t id, DlPatternBitmap& out) override
    {
        return m_list.bilevelPatternHeader(id, out);
    }
    DlTile* planeList3() override { return m_list.planeList3(); }
    int blackPerBand() override { return m_list.blackPerBand(); }
    uint32_t anisotropicScale(float x, float y, int quarterTurns) override
    {
        return m_list.anisotropicScale(x, y, quarterTurns);
    }
    void enable(int on) override { m_list.enable(on); }
    int elementMinimum() override { return m_list.elementMinimum(); }
    bool patternBitmap(uint16_t id, DlPatternBitmap& out) override { return m_list.patternBitmap(id, out); }
    DlTile* planeList0() override { return m_list.planeList0(); }
    void setFrameNumber(uint8_t counter) override { m_list.setFrameNumber(counter); }
    void setResolution(int32_t x, int32_t y) override { m_list.setResolution(x, y); }
    int holdsColourContent() override { return m_list.holdsColourContent(); }
    int32_t planeTileCount3() override { return m_list.planeTileCount3(); }
    int32_t patternCount() override { return m_list.patternCount(); }
    int32_t planeTileCount0() override { return m_list.planeTileCount0(); }
    int32_t planeTileCount1() override { return m_list.planeTileCount1(); }
    int32_t planeTileCount2() override { return m_list.planeTileCount2(); }
    uint8_t patternScalingFlag() override { return m_list.patternScalingFlag(); }
    uint8_t patternTransparent(uint16_t id) override { return m_list.patternTransparent(id); }
    void markFinal(int on) override { m_list.markFinal(on); }
    bool patternTileIndexes(int32_t index, uint16_t (&tiles)[5]) override
    {
        return m_list.patternTileIndexes(index, tiles);
    }
    bool patternEntry(int32_t index, uint16_t (&words)[4]) override { return m_list.patternEntry(index, words); }
    uint16_t contoneTileIndex(int32_t index) override { return m_list.contoneTileIndex(index); }
    uint16_t colourContoneTileIndex(int32_t index) override { return m_list.colourContoneTileIndex(index); }
    void deviceResolution(float& x, float& y) override { m_list.deviceResolution(x, y); }
    int patternsUnscaled() override { return m_list.patternsUnscaled(); }
    void setMaximumPlotLength(int32_t length) override { m_list.setMaximumPlotLength(length); }
    int generatesBlack() override { return m_list.generatesBlack(); }
    DlTile* contoneTiles() override { return m_list.contoneTiles(); }
    uint16_t smallestPenSize() override { return m_list.smallestPenSize(); }
    DlTile* planeList1() override { return m_list.planeList1(); }
    int32_t vectorPathCount() override { return m_list.vectorPathCount(); }
    int32_t patternPlaneCount() override { return m_list.patternPlaneCount(); }
    DlBox clipBox(DlBox& out) override { return m_list.clipBox(out); }
    void setClip(const DlBox& box) override { m_list.setClip(box); }
    void setAllocator(DlAllocate allocate, DlFree free, int reserved) override
    {
        m_list.setAllocator(allocate, free, reserved);
    }
    void setPixelTranslationTable(const uint8_t* table) override { m_list.setPixelTranslationTable(table); }
    void setColorMode(int32_t mode) override { m_list.setColorMode(mode); }
    void setLineWidthFactor(float factor) override { m_list.setLineWidthFactor(factor); }
    void setScaleFactors(float x, float y) override { m_list.setScaleFactors(x, y); }
    const uint8_t* penWidthMap() override { return m_list.penWidthMap(); }
    void setScalingMethod(uint8_t method) override { m_list.setScalingMethod(method); }
    uint32_t translate(int32_t x, int32_t y) override { return m_list.translate(x, y); }
    int32_t patternMode() override { return m_list.patternMode(); }
    DlTile* colourContoneTiles() override { return m_list.colourContoneTiles(); }
    uint8_t* patternScratch() override { return m_list.patternScratch(); }
    float aspectRatio() override { return m_list.aspectRatio(); }
    uint8_t* colourisedImage() override { return m_list.colourisedImage(); }
    DlBox clipRectangle(DlBox& out) override { return m_list.clipRectangle(out); }
    uint8_t scalingMethod() override { return m_list.scalingMethod(); }
    uint8_t scalingFlag() override { return m_list.scalingFlag(); }
    int64_t colourisedImageSize() override { return m_list.colourisedImageSize(); }
    bool reserveColourisedImage(int64_t bytes) override { return m_list.reserveColourisedImage(bytes); }
    uint32_t addBox(const DlBox& box, uint8_t ink) override { return m_list.addBox(box, ink); }
    uint32_t defineBytePattern(const uint8_t* pixels, uint16_t width, uint16_t height, int components,
        const uint8_t (&transparent)[3], uint16_t number) override
    {
        return m_list.defineBytePattern(pixels, width, height, components, transparent, number);
    }
    uint32_t setOption(uint16_t number, const DlOption& args) override { return m_list.setOption(number, args); }
    DlTile* maskList() override { return m_list.maskList(); }
    bool colourPatternTransparent(uint16_t id, uint8_t (&rgb)[3]) override
    {
        return m_list.colourPatternTransparent(id, rgb);
    }
    bool lastOption(uint16_t number, DlOption& out) override { return m_list.lastOption(number, out); }
    DlTile* planeList2() override { return m_list.planeList2(); }
    uint32_t addVectorPath(const DlPath& path, uint8_t fill) override { return m_list.addVectorPath(path, fill); }
    void setElementReserve(const DlElementReserve& reserve) override { m_list.setElementReserve(reserve); }
    uint32_t takeRasterSetup(const HalftoneSet* set, int32_t levelCount,
        const qz::raster::LevelBitmap* const (&levelTables)[4], RasterProcessor* processor, PtrOf<CBA_IBase> converter,
        uint8_t convertMonochrome) override
    {
        return m_list.takeRasterSetup(set, levelCount, levelTables, processor, std::move(converter), convertMonochrome);
    }
    void visitVectorPaths(DlVectorVisitor visit, void* context) override { m_list.visitVectorPaths(visit, context); }
    void beginRasterFrame() override { m_list.beginRasterFrame(); }
    void visitVectorPathsInLines(DlStripVisitor visit, void* context, int32_t first, int32_t last) override
    {
        m_list.visitVectorPathsInLines(visit, context, first, last);
    }
    std::shared_ptr<DlVisitPass> newVisitPass() override { return m_list.newVisitPass(); }
    void visitVectorPathsInLines(
        DlVisitPass* pass, DlStripVisitor visit, void* context, int32_t first, int32_t last) override
    {
        m_list.visitVectorPathsInLines(pass, visit, context, first, last);
    }
    int64_t visitBytes() override { return m_list.visitBytes(); }
    void seedVisitPasses(DlStripVisitor visit, void* context) override { m_list.seedVisitPasses(visit, context); }
    void seedVisitPasses(DlStripVisitor visit, void* context, int threads) override
    {
        m_list.seedVisitPasses(visit, context, threads);
    }
    void readyRasterPatterns() override { m_list.readyRasterPatterns(); }
    void passOverLines(DlVisitPass* pass, DlStripVisitor visit, void* context, int32_t first, int32_t last) override
    {
        m_list.passOverLines(pass, visit, context, first, last);
    }
    uint32_t placeImage(
        int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        return m_list.placeImage(srcWidth, srcHeight, x, y, width, height);
    }
    uint32_t addImageBand(PtrOf<IRasterBuffer> band) override { return m_list.addImageBand(std::move(band)); }
    uint32_t setAnchor(float x, float y) override { return m_list.setAnchor(x, y); }
    uint32_t setFourPlaneColour(int on) override { return m_list.setFourPlaneColour(on); }
    uint32_t setPenColour(const uint8_t (&record)[12]) override { return m_list.setPenColour(record); }
    void setBandFirstLine(int32_t line) override { m_list.setBandFirstLine(line); }
    uint32_t setPageRect(float x0, float y0, float x1, float y1) override { return m_list.setPageRect(x0, y0, x1, y1); }
    uint32_t setHalftoneMatrixSize(uint16_t width, uint16_t height) override
    {
        return m_list.setHalftoneMatrixSize(width, height);
    }
    void visitImageBands(DlImageVisitor visit, void* context) override { m_list.visitImageBands(visit, context); }
    std::string elementText() override { return m_list.elementText(); }
    DlBox boundingBox() override { return m_list.boundingBox(); }
    int32_t elementCount() override { return m_list.elementCount(); }
    int renderStrip(
        uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine, int32_t lines, int bitsPerPixel) override
    {
        return m_list.renderStrip(plane, lineBytes, width, firstLine, lines, bitsPerPixel);
    }
    void setRasterizerMemory(DlRasterAllocate allocate, DlRasterRelease release, void* userData) override
    {
        m_list.setRasterizerMemory(allocate, release, userData);
    }
    uint32_t setDrawMode(uint8_t mode) override { return m_list.setDrawMode(mode); }
    uint32_t setAxesSwapped(uint16_t swapped) override { return m_list.setAxesSwapped(swapped); }
    uint32_t setPenWidth(float x, float y) override { return m_list.setPenWidth(x, y); }
    void setBoundsComputer(IRasterBoundingBoxComputer* computer) override { m_list.setBoundsComputer(computer); }
    void startRasterizing(int32_t value) override { m_list.startRasterizing(value); }
    void setRasterScalingMode(int32_t mode) override { m_list.setRasterScalingMode(mode); }
    void setBandLineCount(int32_t lines) override { m_list.setBandLineCount(lines); }
    uint32_t definePattern(const uint8_t* rows, uint16_t width, uint16_t height, uint16_t number) override
    {
        return m_list.definePattern(rows, width, height, number);
    }
    void setBandLineOffset(int32_t offset) override { m_list.setBandLineOffset(offset); }
    bool penRatios(float& smallest, float& largest) override { return m_list.penRatios(smallest, largest); }
    bool vectorInkBox(DlBox& out) override { return m_list.vectorInkBox(out); }

protected:
    ~ForwardingList() = default;

private:
    IDisplayList& m_list;
};

} // namespace qeltest
