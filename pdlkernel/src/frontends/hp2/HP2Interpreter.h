#pragma once
// Executes decoded HP-GL/2 commands by table slot and the RTL escapes of the same page, drawing
// through HP2Graphics. Coordinates are plotter units; scaling (IP/SC) is not applied here.
#include "HP2Graphics.h"
#include "HP2Target.h"
#include "RtlRaster.h"
#include "TokenBuffer.h"

#include <cstdint>
#include <vector>

// Page events for the automate's messages to the host.
class HP2PageEvents {
public:
    virtual uint32_t pageEnded() = 0;
    virtual uint32_t pageBoundary(uint32_t bytesSinceCommand) = 0;
    // A reply or page message to the host: code, values (integers where the message takes them), text.
    virtual uint32_t reply(int32_t code, const float* values, int count, const TokenBuffer* text) = 0;

protected:
    ~HP2PageEvents() = default;
};

class HP2Interpreter : public HP2Target {
public:
    explicit HP2Interpreter(HP2Graphics& graphics, HP2LabelDrawer* labels = nullptr);

    uint32_t execute(ParameterList& parameters) override;
    uint32_t resetByEscapeE() override;
    bool relative() const override { return m_relative; }
    void setRelative(bool on) override { m_relative = on; }
    bool pageBlank() const override { return m_pageBlank; }
    void setPenUp() override { m_penDown = false; }
    bool twoByteLabels() const override { return m_twoByteLabels; }
    uint8_t labelTerminator() const override { return m_labelTerminator; }
    int terminatorMode() const override { return m_terminatorMode; }
    void noteError(uint32_t status) override;
    uint32_t pageBoundary(uint32_t bytes) override { return m_events ? m_events->pageBoundary(bytes) : 0; }
    void setPageEvents(HP2PageEvents* events) { m_events = events; }
    uint32_t escape(const HP2Escape& command) override;
    uint32_t escapeData(const uint8_t* data, size_t size, bool last) override;
    uint32_t escapeFinish() override;

    uint32_t initialize(const ParameterList& parameters);
    // The hard-clip limits in plotter units; P1/P2 return to them.
    void setHardClip(float x0, float y0, float x1, float y1);
    uint32_t defaults(const ParameterList& parameters);

    float x() const { return m_x; }
    float y() const { return m_y; }
    int pen() const { return m_pen; }
    int errorNumber() const { return m_errorNumber; }
    uint8_t statusByte() const { return m_statusByte; }
    // The 18 bytes of the last image data configuration (escape * v W).
    const uint8_t* imageConfiguration() const { return m_configuration; }

    // RTL palette: entries as red, green, blue (0..255 after the colour range).
    struct PaletteEntry {
        int32_t c[3];
    };
    int paletteSize() const { return m_paletteSize; }
    PaletteEntry paletteEntry(int i) const { return m_palette[i & 255]; }
    int encoding() const { return m_encoding; }
    int bitsPerIndex() const { return m_bitsPerIndex; }
    int colourIndex() const { return m_colourIndex; }
    int compression() const { return m_compression; }
    bool simpleColour() const { return m_simpleColour; }
    const RtlRaster& rtl() const { return m_rtl; }
    const RtlPatterns& patterns() const { return m_rtl.patterns(); }

    static constexpr float kCoordinateLimit = 536870912.0f;
    static constexpr size_t kMaxRow = 1u << 20;

private:
    uint32_t plot(const ParameterList& p, bool absolute, int penMode);
    uint32_t rectangle(const ParameterList& p, bool relativeCorner, bool filled);
    uint32_t arc(const ParameterList& p, bool relativeCentre);
    uint32_t reply(int32_t code, const float* values, int count, const TokenBuffer* text, bool extra);
    uint32_t inputP1P2(const ParameterList& p);
    uint32_t scale(const ParameterList& p);
    void updateScale();
    uint32_t penColour(const ParameterList& p);
    void defaultColour(int pen);

    HP2Graphics& m_graphics;
    HP2LabelDrawer* m_labels;
    HP2PageEvents* m_events { nullptr };
    float m_x { 0 };
    float m_y { 0 };
    bool m_penDown { false };
    bool m_relative { false };
    bool m_pageBlank { true };
    bool m_inPolygon { false };
    bool m_emptyAtPG { true };
    float m_hardClip[4] { 0, 0, 40000, 40000 };
    float m_p1p2[4] { 0, 0, 40000, 40000 };
    int m_scaleType { -1 };
    float m_scale[7] {};
    float m_sx { 1 }, m_sy { 1 }, m_ox { 0 }, m_oy { 0 };
    float m_polygonStart[2] {};
    int m_pen { -1 };
    int m_pens { 8 };
    int m_colourMode { 2 };
    int m_lineType { 0 };
    int m_lineTypeSaved { 0 };
    float m_lineLength { 4.0f };
    float m_range[6] { 0, 255, 0, 255, 0, 255 };
    bool m_twoByteLabels { false };
    uint8_t m_labelTerminator { 3 };
    int m_terminatorMode { 1 };
    int m_errorNumber { 0 };
    uint8_t m_statusByte { 0 };

    // RTL.
    enum DataKind { kNoData, kRow, kConfiguration, kDiscard, kPattern };
    DataKind m_dataKind { kNoData };
    bool m_rasterActive { false };
    int m_compression { 0 };
    std::vector<uint8_t> m_row;
    bool m_rowTooLong { false };
    uint8_t m_configuration[18] {};
    size_t m_configurationBytes { 0 };
    size_t m_configurationWanted { 0 };
    void applyConfiguration();
    void exchangeCursor(bool toRtl);
    void simplePalette(int kind);
    void resetPalette();
    struct PaletteRecord {
        PaletteEntry entries[256];
        int size;
        int encoding;
        int bits;
    };
    PaletteEntry m_palette[256] {};
    int m_paletteSize { 2 };
    int m_encoding { 0 };
    int m_bitsPerIndex { 1 };
    int m_colourIndex { 0 };
    bool m_simpleColour { false };
    int32_t m_component[3] {};
    int32_t m_white[3] { 255, 255, 255 };
    int32_t m_black[3] {};
    std::vector<PaletteRecord> m_paletteStack;
    RtlRaster m_rtl { m_graphics };
    bool m_rowLastPlane { true };
    size_t m_patternAnnounced { 0 };
};
