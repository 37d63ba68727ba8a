#pragma once
// A display list that passes every call on to another one, except that one option answers 0x200
// (memory short) a given number of times before it reaches the list: what a list does whose
// memory runs out while a front-end sets an option.
#include "displaylist/IDisplayList.h"

#include <cstdint>
#include <string>
#include <utility>

namespace outlinetest {

class ShortOptionList final : public IDisplayList {
public:
    explicit ShortOptionList(IDisplayList& list) : m_list(list) { }
    // The next `times` settings of option `number` answer 0x200 and are not stored.
    void refuse(uint16_t number, int times) { m_number = number, m_short = times, m_refused = 0; }
    int refused() const { return m_refused; }

    void resetTransformations() override { m_list.resetTransformations(); }

    int hasRasterContent() override { return m_list.hasRasterContent(); }

    int hasOverflowed() override { return m_list.hasOverflowed(); }

    int autoShiftBox(const DlBox& box) override { return m_list.autoShiftBox(box); }

    int information(DlInformation& out) override { return m_list.information(out); }

    void containsColorData(int32_t& flag) override { m_list.containsColorData(flag); }

    int errorDiffusionPossible() override { return m_list.errorDiffusionPossible(); }

    DlBox clipBox(DlBox& out) override { return m_list.clipBox(out); }

    int32_t size() override { return m_list.size(); }

    void contains1BitData(int32_t& flag) override { m_list.contains1BitData(flag); }

    int areaMappingPossible(DlInformation& info) override { return m_list.areaMappingPossible(info); }

    void setLineWidth(uint8_t width) override { m_list.setLineWidth(width); }

    uint32_t mirror(int code) override { return m_list.mirror(code); }

    int compact() override { return m_list.compact(); }

    uint32_t undo() override { return m_list.undo(); }

    uint32_t rotate(int quarterTurns) override { return m_list.rotate(quarterTurns); }

    uint32_t scale(float x, float y, int lineWidthScaling) override { return m_list.scale(x, y, lineWidthScaling); }

    uint32_t anisotropicScale(float x, float y, int quarterTurns) override
    {
        return m_list.anisotropicScale(x, y, quarterTurns);
    }

    void enable(int on) override { m_list.enable(on); }

    void setFrameNumber(uint8_t counter) override { m_list.setFrameNumber(counter); }

    void setResolution(int32_t x, int32_t y) override { m_list.setResolution(x, y); }

    void markFinal(int on) override { m_list.markFinal(on); }

    void setMaximumPlotLength(int32_t length) override { m_list.setMaximumPlotLength(length); }

    void setClip(const DlBox& box) override { m_list.setClip(box); }

    void setAllocator(DlAllocate allocate, DlFree free, int reserved) override
    {
        m_list.setAllocator(allocate, free, reserved);
    }

    void setPixelTranslationTable(const uint8_t* table) override { m_list.setPixelTranslationTable(table); }

    void setColorMode(int32_t mode) override { m_list.setColorMode(mode); }

    void setLineWidthFactor(float factor) override { m_list.setLineWidthFactor(factor); }

    void setScaleFactors(float x, float y) override { m_list.setScaleFactors(x, y); }

    void setScalingMethod(uint8_t method) override { m_list.setScalingMethod(method); }

    uint32_t translate(int32_t x, int32_t y) override { return m_list.translate(x, y); }

    uint32_t addBox(const DlBox& box, uint8_t ink) override { return m_list.addBox(box, ink); }

    uint32_t addPath(const DlPath& path) override { return m_list.addPath(path); }

    uint32_t setPenWidth(float x, float y) override { return m_list.setPenWidth(x, y); }

    uint32_t setPenColour(const uint8_t (&record)[12]) override { return m_list.setPenColour(record); }

    uint32_t setDrawMode(uint8_t mode) override { return m_list.setDrawMode(mode); }

    uint32_t setPageRect(float x0, float y0, float x1, float y1) override { return m_list.setPageRect(x0, y0, x1, y1); }

    uint32_t setAnchor(float x, float y) override { return m_list.setAnchor(x, y); }

    uint32_t setHalftoneMatrixSize(uint16_t width, uint16_t height) override
    {
        return m_list.setHalftoneMatrixSize(width, height);
    }

    uint32_t setAxesSwapped(uint16_t swapped) override { return m_list.setAxesSwapped(swapped); }

    uint32_t fillPolygon(const float (*points)[2], const uint8_t* kinds, int32_t count) override
    {
        return m_list.fillPolygon(points, kinds, count);
    }

    uint32_t definePattern(const uint8_t* rows, uint16_t width, uint16_t height, uint16_t number) override
    {
        return m_list.definePattern(rows, width, height, number);
    }

    uint32_t setOption(uint16_t number, const DlOption& args) override
    {
        if ((number == m_number) && m_short > 0) {
            --m_short;
            ++m_refused;
            return 0x200;
        }
        return m_list.setOption(number, args);
    }

    bool lastOption(uint16_t number, DlOption& out) override { return m_list.lastOption(number, out); }

    uint32_t addVectorPath(const DlPath& path, uint8_t fill) override { return m_list.addVectorPath(path, fill); }

    int32_t vectorPathCount() override { return m_list.vectorPathCount(); }

    void visitVectorPaths(DlVectorVisitor visit, void* context) override { m_list.visitVectorPaths(visit, context); }

    uint32_t placeImage(
        int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        return m_list.placeImage(srcWidth, srcHeight, x, y, width, height);
    }

    uint32_t createImageBuffer(PtrOf<IRasterBuffer>& out) override { return m_list.createImageBuffer(out); }

    uint32_t addImageBand(PtrOf<IRasterBuffer> band) override { return m_list.addImageBand(std::move(band)); }

    void visitImageBands(DlImageVisitor visit, void* context) override { m_list.visitImageBands(visit, context); }

    std::string elementText() override { return m_list.elementText(); }

    DlBox boundingBox() override { return m_list.boundingBox(); }

    int32_t elementCount() override { return m_list.elementCount(); }

    int renderStrip(
        uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine, int32_t lines, int bitsPerPixel) override
    {
        return m_list.renderStrip(plane, lineBytes, width, firstLine, lines, bitsPerPixel);
    }

private:
    IDisplayList& m_list;
    uint16_t m_number { 0 };
    int m_short { 0 };
    int m_refused { 0 };
};

} // namespace outlinetest
