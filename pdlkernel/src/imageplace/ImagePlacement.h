#pragma once
// One-bit image elements drawn into a band of a one-bit strip (one, three or four planes) through
// the block scaler: the element is placed through its matrix, clipped to the clip rectangle and
// the band, its source lines cut down to those the band needs, and the scaler does the drawing
// in one or two passes.
#include "graphics/Palette.h"
#include "graphics/RasterProcessor.h"
#include "rasterizer/ElementAttributes.h"
#include "rasterizer/IRasterizer.h"
#include "scaling/QZ_Scalor.h"
#include "scaling/RasterBlock.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class SpanMask;

namespace qz::raster {

// The box of a transformed image.
struct FloatBox {
    float x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };
    float xMin() const { return x0; }
    float yMin() const { return y0; }
    float xMax() const { return x1; }
    float yMax() const { return y1; }
};

// The integer matrix of an element: row' from c[0] (row), c[1] (column), c[2] (offset) over
// 2^rowShift, column' from c[3], c[4], c[5] over 2^columnShift; the same placement as single
// scale factors and offsets, the quarter-turn code of the element and its transformed box.
struct IntAffinMatrix {
    int32_t c[6] { 1, 0, 0, 0, 1, 0 };
    uint8_t rowShift { 0 }, columnShift { 0 };
    uint16_t quarterTurn { 0 };
    float rowScale { 1.0f }, columnScale { 1.0f }, rowOffset { 0.0f }, columnOffset { 0.0f };
    FloatBox box;

    uint16_t rotationCode() const { return quarterTurn; }
    // |a| (|b| when a is 0) and |e| (|d| when a is 0) over their shifts, taken modulo 32.
    double scaleX() const { return std::fabs(double(c[0] != 0 ? c[0] : c[1])) / double(1ull << (rowShift % 32)); }
    double scaleY() const { return std::fabs(double(c[0] != 0 ? c[4] : c[3])) / double(1ull << (columnShift % 32)); }
};

// An image element: its raster (origin, scale factors, source window, planes; the window's first
// line is the first line the planes hold; its orientation the image's quarter turn), whether it
// has been colourised already and the image's mirror code (0, 0x003F or 0xFC00).
struct ImageRecord {
    RasterBlock raster;
    int32_t converted { 0 };
    uint16_t mirrorCode { 0 };
};

// The band of the strip being drawn: the rasterizer's BandRecord (rows and columns inclusive;
// planes of `stride` bytes a line).

// The frame's settings for image elements.
struct ImageFrameSettings {
    int32_t outputType { 0 }; // 0 one plane, 1 three planes, 2 four planes
    // Clip rectangle: first row and column inclusive, end row and column exclusive.
    int32_t clip[4] { -0x40000000, -0x40000000, 0x40000000, 0x40000000 };
    uint8_t scalingMethod { 1 };
    uint8_t scalingFlag { 0xFF };
    uint8_t enhanceGrey { 0 };
    // Threshold matrices for eight-bit (colourised) sources.
    DitherMatrixSet matrices;
};

// Memory the display list offers for colourised copies of one-bit images (none: images are
// drawn as they are).
struct ColourisedImage {
    uint8_t* data { nullptr };
    int64_t size { 0 };
};

// The raster-operation code and its companion merge mode of a mode byte's first or second pass.
struct PassMode {
    uint8_t rop { 0 }, companion { 0 };
};
PassMode firstPassMode(uint8_t mode);
PassMode secondPassMode(uint8_t mode);

// Source lines of `record` restricted to those a destination window needs, from the scaler's
// source window (s0, s1) and destination window (d0, d1) rows; the record is left alone when it
// needs all of them.
void restrictSourceLines(RasterBlock& record, int32_t s0, int32_t s1, int32_t d0, int32_t d1);

// The element's destination rectangle through its matrix (first row, first column, last row,
// last column), normalised.
void transformRectangle(const IntAffinMatrix& m, const int32_t in[4], int32_t out[4]);

class ImageElementRenderer {
public:
    explicit ImageElementRenderer(QZ_Scalor& scalor) : m_scalor(scalor) { }

    // The frame's raster processor: it colourises one-bit images, processes each element's
    // record (its result is the scaler's ink-reduction method) and takes the special mode of the
    // foreground colour 5, 3, 4. Without one the renderer uses a processor of its own.
    void setRasterProcessor(RasterProcessor* processor) { m_processor = processor ? processor : &m_ownProcessor; }

    void setFrame(const ImageFrameSettings& settings);
    void setColourisedImage(const ColourisedImage& offer) { m_colourised = offer; }
    // The ink-reduction mask the scaler hands its lines to (none: nothing thinned).
    void setSpanMask(SpanMask* mask) { m_spanMask = mask; }
    // True once an element drawn with the foreground colour 5, 3, 4 has asked for the raster
    // processor's special mode (the caller switches the frame's processor's mode on).
    bool specialModeAsked() const { return m_specialModeAsked; }
    // The scaler's ink-reduction method for four-plane images (0 none, 1 checkerboard, 2 the
    // span mask): the colour context the raster processor processes each record with.
    void setInkReductionMode(int mode) { m_colourContext.inkReductionMode = mode; }

    // Draws the element's part in `band`: 0, or 2 when the matrix's quarter turn is not the
    // image's (nothing drawn). An element whose foreground colour is 5, 3, 4 asks for the raster
    // processor's special mode after its first pass.
    int32_t placeImageElement(const BandRecord& band, const ImageRecord& image, const ElementAttributes& attributes,
        const IntAffinMatrix* matrix, int32_t rowOffset);

    // What the last run of the scaler refused (the text it threw), empty when it ran.
    const std::string& lastError() const { return m_lastError; }

private:
    void renderImageInBand(const BandRecord& band, int32_t& result, int32_t rowOffset);
    // The one-bit window of `record` written into the offered memory by the raster processor
    // through a two-entry palette of the element's foreground and background colours (exchanged
    // in the second pass): the pixels of this pass (ink in the first, paper in the second) in the
    // background colour, the others in the foreground colour, the key the scaler leaves out;
    // false (record unchanged) when it does not fit.
    bool colourise(RasterBlock& record, bool secondPlane);

    QZ_Scalor& m_scalor;
    std::string m_lastError;
    ImageFrameSettings m_frame;
    SpanMask* m_spanMask { nullptr };
    bool m_specialModeAsked { false };
    RasterProcessor m_ownProcessor;
    RasterProcessor* m_processor { &m_ownProcessor };
    RecordColourContext m_colourContext;
    ColourisedImage m_colourised;
    const ImageRecord* m_image { nullptr };
    const ElementAttributes* m_attributes { nullptr };
    const IntAffinMatrix* m_matrix { nullptr };
    PassMode m_pass;
    bool m_secondPass { false };
    // The four planes of the window beneath a three-plane copy drawn onto four planes.
    std::vector<uint8_t> m_saved;
};

} // namespace qz::raster
