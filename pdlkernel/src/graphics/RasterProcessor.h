#pragma once
// Turns image rows into the planes of the page's output type and holds the threshold matrices
// that halftone them. Ink values run 0 (paper) to 255 (full ink); an output bit 1 is a dot.
#include "framework/CBA_IBase.h"

#include <cstddef>
#include <cstdint>

// The band descriptor the kernels read and write (fixed 128-byte layout).
struct RasterBand {
    uint32_t yOrigin { 0 };
    uint32_t xOrigin { 0 };
    float scaleY { 0 };
    float scaleX { 0 };
    uint32_t imageWidth { 0 };
    uint32_t yOffset { 0 };
    uint32_t xOffset { 0 };
    uint32_t width { 0 };
    uint32_t rows { 0 };
    uint32_t sizedBySource { 0 };
    uint32_t bytesPerRow { 0 };
    uint32_t colorCoded { 0 };
    uint8_t reserved[36] {};
    uint32_t planeBytes { 0 };
    uint32_t pixelType { 0 };
    uint32_t pad { 0 };
    uint8_t* planes[4] {};
};
static_assert(offsetof(RasterBand, yOffset) == 20);
static_assert(offsetof(RasterBand, bytesPerRow) == 40);
static_assert(offsetof(RasterBand, planeBytes) == 84);
static_assert(offsetof(RasterBand, planes) == 96);
static_assert(sizeof(RasterBand) == 128);

struct HalftonePosition {
    uint16_t row;
    uint16_t column;
};

struct HalftoneCell {
    uint16_t width;
    uint16_t height;
    uint16_t counts[256];
    const HalftonePosition* positions;
    uint16_t levels;
};
static_assert(offsetof(HalftoneCell, positions) == 520);
static_assert(offsetof(HalftoneCell, levels) == 528);

struct HalftoneSet {
    int32_t sharedCells;
    int32_t outputType;
    uint8_t reserved[8];
    const HalftoneCell* cells[8];
};
static_assert(offsetof(HalftoneSet, cells) == 16);

struct DitherMatrix {
    uint16_t width { 0 };
    uint16_t height { 0 };
    uint8_t* cells { nullptr };

    // 1 when the cell at (row mod height, column mod width) is below the value.
    int isBelowThreshold(uint16_t row, uint16_t column, uint8_t value) const;
};

// The palette of the indexed kernels: RGB triples at 3i, grey ink of entry i at 768 + i.
struct ColourTable {
    uint8_t bytes[1024];
};

// The sharing flag and the four threshold matrices of a raster processor: headers only, the
// cells stay the processor's (valid until it is configured again or destroyed).
struct HalftoneMatrices {
    uint32_t shared { 1 };
    DitherMatrix k, c, m, y;
};

// What the colour processing of an element's record reads of the frame: the output type (0 one
// plane, 1 three planes, 2 four planes) and the ink-reduction method of four-plane images (0
// none, 1 checkerboard, 2 the frame's span mask).
struct RecordColourContext {
    int32_t outputType { 0 };
    int32_t inkReductionMode { 0 };
};

class Palette;
struct RasterBlock;

class RasterProcessor {
public:
    enum Mode : int32_t { Grey = 0, Cmy = 1, Cmyk = 2 };

    RasterProcessor() = default;
    virtual ~RasterProcessor();
    RasterProcessor(const RasterProcessor&) = delete;
    RasterProcessor& operator=(const RasterProcessor&) = delete;

    // 0 done, 2 out of memory. A missing or incomplete set is replaced by the built-in one.
    // The converter (a colour-conversion component, or empty) serves convertBand.
    int32_t configure(const HalftoneSet* set, const void* pixelTranslation, int32_t inkMode, uint8_t monochrome,
        PtrOf<CBA_IBase> colorConverter = {});
    // Configure, then reduce the matrices to 4-bit thresholds and flag a rebuild.
    int32_t update(const HalftoneSet* set, const void* pixelTranslation);
    uint8_t setExtraSamples(uint8_t extra)
    {
        m_extraSamples = extra;
        return 0;
    }
    void setCmmBypass(int32_t bypass) { m_cmmBypass = bypass; }
    // The special mode an image element switches on with the foreground colour 5, 3, 4; it stays
    // on until the processor's owner switches it off (0).
    void setSpecialMode(int32_t on) { m_specialMode = on; }
    int32_t specialMode() const { return m_specialMode; }
    int32_t cmmBypass() const { return m_cmmBypass; }
    // 1 when the next configure builds the matrices again.
    uint32_t rebuildMatrices() const { return m_rebuild; }

    void matrixGeometry(uint8_t& count, uint16_t& height, uint16_t& width, int32_t mode) const;
    uint8_t* const* thresholdPlanes() const { return m_thresholdPlanes; }
    const DitherMatrix& matrixK() const { return m_k; }
    const DitherMatrix& matrixC() const { return m_c; }
    const DitherMatrix& matrixM() const { return m_m; }
    const DitherMatrix& matrixY() const { return m_y; }
    uint32_t sharedMatrix() const { return m_shared; }
    HalftoneMatrices halftoneMatrices() const { return HalftoneMatrices { m_shared, m_k, m_c, m_m, m_y }; }
    // The ink mode, monochrome conversion and mode that the last configure stored.
    int32_t inkMode() const { return m_inkMode; }
    uint8_t convertMonochrome() const { return m_convertMonochrome; }
    int32_t mode() const { return m_mode; }
    uint32_t kernelConverted() const { return m_kernelConverted; }

    // Interleaved RGB rows (8- or 16-bit samples, 0 to 2 extra samples).
    uint32_t interleavedToCmy8(uint8_t bitsPerPixel, int32_t byteOrder, const RasterBand& src, RasterBand& dst);
    uint32_t interleavedToGrey8(uint8_t bitsPerPixel, int32_t byteOrder, const RasterBand& src, RasterBand& dst);
    // The same with 16-bit samples least significant byte first.
    uint32_t interleavedToCmy8Lsb(uint8_t bitsPerPixel, const RasterBand& src, RasterBand& dst)
    {
        return interleavedToCmy8(bitsPerPixel, 1, src, dst);
    }
    uint32_t interleavedToGrey8Lsb(uint8_t bitsPerPixel, const RasterBand& src, RasterBand& dst)
    {
        return interleavedToGrey8(bitsPerPixel, 1, src, dst);
    }
    uint32_t halftoneRgbToCmy1(uint8_t sampleBits, int32_t lsbFirst, const RasterBand& src, RasterBand& dst);
    uint32_t halftoneRgbToGrey1(uint8_t sampleBits, int32_t lsbFirst, const RasterBand& src, RasterBand& dst);
    // Grey rows of 4 or 8 bits.
    uint32_t halftoneGrey(uint8_t bits, const RasterBand& src, RasterBand& dst);
    uint32_t halftoneGreyInverted(uint8_t bits, const RasterBand& src, RasterBand& dst);
    uint32_t expandGrey(uint8_t bits, const RasterBand& src, RasterBand& dst);
    uint32_t expandGreyInverted(uint8_t bits, const RasterBand& src, RasterBand& dst);
    // CMYK rows, 4 bytes per pixel.
    uint32_t halftoneCmykToCmy1(const RasterBand& src, RasterBand& dst);
    uint32_t halftoneCmykToGrey1(const RasterBand& src, RasterBand& dst);
    uint32_t cmykToCmy8(const RasterBand& src, RasterBand& dst);
    uint32_t invertedCmykToCmy8(const RasterBand& src, RasterBand& dst);
    uint32_t cmykToPlanes(const RasterBand& src, RasterBand& dst);
    uint32_t cmykToGrey8(const RasterBand& src, RasterBand& dst);
    uint32_t invertedCmykToGrey8(const RasterBand& src, RasterBand& dst);
    // Line-interleaved 1-bit planes.
    uint32_t invertRgbBitPlanes(uint8_t planesPerRow, const RasterBand& src, RasterBand& dst);
    uint32_t copyBitPlanes(uint8_t planesPerRow, const RasterBand& src, RasterBand& dst);
    uint32_t foldBlackBitPlanes(uint8_t planesPerRow, const RasterBand& src, RasterBand& dst);
    uint32_t reorderBitPlanes(uint8_t planesPerRow, const RasterBand& src, RasterBand& dst);
    // Palette indexes as bit planes or packed pixels.
    uint32_t indexedPlanesToCmy8(const ColourTable& table, uint8_t indexBits, const RasterBand& src, RasterBand& dst);
    uint32_t indexedPlanesToCmy1(const ColourTable& table, uint8_t indexBits, const RasterBand& src, RasterBand& dst);
    uint32_t indexedPlanesToGrey8(const ColourTable& table, uint8_t indexBits, const RasterBand& src, RasterBand& dst);
    uint32_t indexedPlanesToGrey1(const ColourTable& table, uint8_t indexBits, const RasterBand& src, RasterBand& dst);
    uint32_t packedIndexToCmy8(const ColourTable& table, uint8_t indexBits, const RasterBand& src, RasterBand& dst);
    uint32_t packedIndexToCmy1(const ColourTable& table, uint8_t indexBits, const RasterBand& src, RasterBand& dst);
    uint32_t packedIndexToGrey8(const ColourTable& table, uint8_t indexBits, const RasterBand& src, RasterBand& dst);
    uint32_t packedIndexToGrey1(const ColourTable& table, uint8_t indexBits, const RasterBand& src, RasterBand& dst);

    // Converts a whole band through the colour converter into the planes of the mode: 0 done or
    // nothing to do (destination untouched), 1024 when a converter step fails. The destination
    // takes its plane references from planeSource.
    int32_t convertBand(const RasterBand& src, RasterBand& dst, const RasterBand& planeSource);

    // The built-in 32 x 32 cell of 256 levels.
    static const HalftoneCell& builtInCell();
    static void buildThresholdMatrix(uint16_t width, uint16_t height, const HalftonePosition* positions,
        const uint16_t* counts, uint8_t* cells, bool startAtLevelOne);

    using InterleavedKernel = void (*)(RasterProcessor&, const RasterBand&, RasterBand&);

    // The interleaved-pixel kernels the selectors above choose from: 8-bit samples in 3, 4 or 5
    // bytes a pixel, 16-bit ones in 6, 8 or 10 with the least (Lsb) or most (Msb) significant byte
    // first; R, G, B become C, M, Y or grey ink, at 8 bits or halftoned to one bit.
    static void rgb24ToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb32ToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb40ToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb48LsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb48MsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb64LsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb64MsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb80LsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb80MsbToCmy8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb24ToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb32ToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb40ToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb48LsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb48MsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb64LsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb64MsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb80LsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb80MsbToGrey8(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb24ToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb32ToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb40ToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb48LsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb48MsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb64LsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb64MsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb80LsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb80MsbToCmy1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb24ToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb32ToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb40ToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb48LsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb48MsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb64LsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb64MsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb80LsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    static void rgb80MsbToGrey1(RasterProcessor& rp, const RasterBand& src, RasterBand& dst);
    // The kernels the selectors chose last (null before the first call).
    InterleavedKernel cmyKernel() const { return m_cmyKernel; }
    InterleavedKernel greyKernel() const { return m_greyKernel; }
    InterleavedKernel halftoneKernelA() const { return m_halftoneKernelA; }
    InterleavedKernel halftoneKernelB() const { return m_halftoneKernelB; }

private:
    friend struct RasterProcessorAccess;

    void freeMatrices();
    void freeThresholdPlanes();
    void createThresholdPlanes();
    // Copies the matrices into the threshold planes, each `bytes` long (the first matrix's size).
    void copyMatricesToPlanes(size_t bytes);
    // The matrix of a halftoned plane (0..2 colour, 3 grey/K).
    const DitherMatrix& planeMatrix(int plane) const;
    template <class Ink> void halftoneRows(const RasterBand& src, RasterBand& dst, int planeCount, uint32_t pixels,
        Ink ink, bool cmy);
    // Halftones plane-indexed rows one by one; `ink`(row, x, inks) gives the inks of a pixel.
    template <class Ink> void halftoneIndexedRows(uint8_t indexBits, const RasterBand& src, RasterBand& dst,
        int planeCount, Ink ink, bool cmy);

    uint32_t m_kernelConverted { 0 };
    int32_t m_mode { Grey };
    uint32_t m_shared { 1 };
    DitherMatrix m_k, m_c, m_m, m_y;
    uint8_t** m_thresholdPlanes { nullptr };
    int m_thresholdPlaneCount { 0 };
    int32_t m_inkMode { 0 };
    uint32_t m_rebuild { 1 };
    uint64_t m_cellsFingerprint { 0 }; // of the set the matrices were last built from
    uint8_t m_extraSamples { 0 };
    int32_t m_cmmBypass { 0 };
    int32_t m_specialMode { 0 };
    uint8_t m_convertMonochrome { 0 };
    PtrOf<CBA_IBase> m_colorConverter;
    InterleavedKernel m_cmyKernel { nullptr };
    InterleavedKernel m_greyKernel { nullptr };
    InterleavedKernel m_halftoneKernelA { nullptr };
    InterleavedKernel m_halftoneKernelB { nullptr };

public:
    // Image records of the block scaler's elements (RasterBlock): the colourised copy of a
    // one-bit image and the colour processing of a record before it is scaled.

    // The colourised record of `image` in the memory `colourised.plane[0]` points at: the image's
    // geometry (origin, factors, window, orientation), one byte a pixel (bytes per line = pixels
    // per line, plane size = lines x pixels), grey (pixel type 1) when the colour setting is 0, or
    // 1 without a second plane, else three planes (pixel type 0) one after the other. `converted`
    // (the colourised record's converted flag) is cleared.
    static void prepareColourisedRecord(
        int32_t colourSetting, bool secondPlane, const RasterBlock& image, RasterBlock& colourised, int32_t& converted);
    // The one-bit source window written into the destination through the first `entries`
    // entries of the palette (a pixel's bit is its index; an index past them stays 0): the
    // entry's grey ink into one plane, or the entry's ink (255 minus R, G, B) into three.
    static void colouriseToGrey(
        const Palette& palette, int entries, const RasterBlock& source, RasterBlock& destination);
    static void colouriseToColour(
        const Palette& palette, int entries, const RasterBlock& source, RasterBlock& destination);
    // Processes an element's record copy for the colour context: the result (processingResult)
    // is the ink-reduction method the scaler thins the copy with, the context's for an element of
    // four one-bit planes drawn on four planes, else 0.
    void processRecord(const RecordColourContext& context, RasterBlock& copy, const RasterBlock& record);
    int32_t processingResult() const { return m_processingResult; }

private:
    int32_t m_processingResult { 0 };
};
