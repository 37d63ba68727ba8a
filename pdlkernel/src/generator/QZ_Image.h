#pragma once
// One raster handed over strip by strip; validated once per strip.
#include "AttributeTable.h"
#include "PDLG_Writer.h"

#include <array>
#include <memory>
#include <vector>

// A colour profile handed along with the image (bytes owned by the caller).
struct QZ_ColorData {
    const uint8_t* data { nullptr };
    uint32_t size { 0 };
};

struct QZ_Palette {
    uint32_t count { 256 };
    uint8_t entries[256][3] {};
};

class QZ_Image : public QZ_Serializable {
public:
    QZ_Image();

    uint32_t getAttribute(QZ_Attribute& attribute) override { return m_attributes.get(attribute); }
    uint32_t setAttribute(QZ_Attribute& attribute) override { return m_attributes.set(attribute); }

    uint32_t setLines(uint32_t rows, uint32_t bufferLength, uint8_t* plane0, uint8_t* plane1, uint8_t* plane2,
        uint8_t* plane3);
    uint32_t validate();
    int isValid();
    uint8_t* getPlane(int index) const { return index >= 0 && index < 4 ? m_planes[index] : nullptr; }
    const QZ_Palette& getPalette() const { return m_palette; }
    void setPalette(const QZ_Palette& palette) { m_palette = palette; }
    const QZ_ColorData& getColorData() const { return m_colorData; }
    void setColorData(const uint8_t* data, uint32_t size) { m_colorData = { data, size }; }

    const AttributeTable& attributes() const { return m_attributes; }
    // The record the image writer receives: compression attributes and the derived components.
    QZ_CompressionSettings compressionSettings() const;
    uint32_t rowSlack() const { return m_rowSlack; }
    uint32_t rowsDelivered { 0 };

private:
    uint32_t convertYCbCr();

    AttributeTable m_attributes;
    std::array<uint8_t*, 4> m_planes {};
    std::vector<uint8_t> m_converted;
    uint32_t m_rowSlack { 0 };
    uint32_t m_components { 0 };
    uint32_t m_bitsPerComponent { 0 };
    int m_valid { 0 };
    bool m_validated { false };
    QZ_Palette m_palette;
    QZ_ColorData m_colorData;
};
