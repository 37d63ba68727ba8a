#pragma once
// One raster handed over strip by strip; validated once per strip.
#include "generator/AttributeTable.h"
#include "generator/PDLG_Writer.h"

#include <array>
#include <memory>
#include <vector>

// A colour profile handed along with the image (bytes owned by the caller).
struct QZ_ColorData {
    const uint8_t* data { nullptr };
    uint32_t size { 0 };
};

class MirrorSelector;

struct QZ_Palette {
    uint32_t count { 256 };
    uint8_t entries[256][3] {};

    // The count (at most 256), and entry bytes copied from `source` when one is given.
    void setCount(uint32_t n, const uint8_t* source = nullptr, uint32_t bytes = 0);
    void setEntry(uint32_t index, uint8_t red, uint8_t green, uint8_t blue);
};

class QZ_Image : public QZ_Serializable {
public:
    QZ_Image();
    ~QZ_Image() override;

    uint32_t getAttribute(QZ_Attribute& attribute) override { return m_attributes.get(attribute); }
    uint32_t setAttribute(QZ_Attribute& attribute) override { return m_attributes.set(attribute); }

    uint32_t setLines(uint32_t rows, uint32_t bufferLength, uint8_t* plane0, uint8_t* plane1, uint8_t* plane2,
        uint8_t* plane3);
    uint32_t validate();
    int isValid();
    // The error bits of the strip's validation (isValid validates a strip not yet validated).
    uint32_t validationBits()
    {
        isValid();
        return m_bits;
    }
    // Mirrors the rows of the current strip left to right in place: 0, 1 (no memory) or 0xff000
    // (invalid image, a layout without a mirror, a plane of the layout missing).
    uint32_t mirrorLines();
    uint8_t* getPlane(int index) const { return index >= 0 && index < 4 ? m_planes[index] : nullptr; }
    // Images refer to one process-wide table: setPalette overwrites it for every image, and
    // getPalette answers a copy taken under the table's lock.
    QZ_Palette getPalette() const;
    void setPalette(const QZ_Palette& palette);
    const QZ_ColorData& getColorData() const { return m_colorData; }
    void setColorData(const uint8_t* data, uint32_t size) { m_colorData = { data, size }; }

    const AttributeTable& attributes() const { return m_attributes; }
    // The record the image writer receives: compression attributes and the derived components.
    QZ_CompressionSettings compressionSettings() const;
    uint32_t rowSlack() const { return m_rowSlack; }
    uint32_t rowsDelivered { 0 };

private:
    uint32_t convertYCbCr();
    // Row pitch of planar YCbCr input (`RowPitch`, or `Width` when it is 0); the converted RGB
    // rows lie three times as far apart.
    uint32_t convertedPitch() const;

    AttributeTable m_attributes;
    std::array<uint8_t*, 4> m_planes {};
    std::vector<uint8_t> m_converted;
    std::unique_ptr<MirrorSelector> m_mirror;
    uint32_t m_rowSlack { 0 };
    uint32_t m_components { 0 };
    uint32_t m_bitsPerComponent { 0 };
    int m_valid { 0 };
    uint32_t m_bits { 0 };
    bool m_validated { false };
    QZ_Palette* m_palette;
    QZ_ColorData m_colorData;
};
