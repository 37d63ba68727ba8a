#pragma once
// The rasterizer's block scaler: holds one scaling algorithm, chosen by the source pixel type and
// the job's method code, and drives it for one block at a time. The raster blocks, the span mask
// and the threshold matrices stay the caller's.
#include "scaling/RasterBlock.h"

#include <cstdint>
#include <memory>
#include <string>

class ScalingAlgorithms;
class SpanMask;

class QZ_Scalor {
public:
    // algorithmCode values
    enum : int32_t { None = 0, SubsampDup = 1, BlackPixel = 2, Hw1b = 3, Sw8b = 4, AreaMap = 5 };

    QZ_Scalor();
    virtual ~QZ_Scalor();
    QZ_Scalor(const QZ_Scalor&) = delete;
    QZ_Scalor& operator=(const QZ_Scalor&) = delete;

    virtual void releaseResources();

    void setDitherMatrices(const DitherMatrixSet& matrices);
    void selectAlgorithm(int pixelType, float verticalFactor, float horizontalFactor, int method, int areaMode,
        uint8_t mergeMode, uint8_t ropCode, int inkReductionMode, SpanMask* spanMask, void* workMemory);
    void setScaleFactors(float verticalFactor, float horizontalFactor);
    void setInputBuffer(RasterBlock* block);
    void setOutputBuffer(RasterBlock* block);
    void setFlag(uint8_t flag);
    void setRurorColour(const uint8_t* colour);
    void setRurorGrey(const uint8_t* grey);
    // An image element's foreground: its grey and its colour, held by the current algorithm as
    // the transparency bytes above.
    void setForegroundGrey(uint8_t grey) { setRurorGrey(&grey); }
    void setForegroundColour(const uint8_t* colour) { setRurorColour(colour); }
    void computeTargetWindow(ScaleWindow& out);
    // The output box of the current algorithm: its target window computed and its four values
    // copied in its order (first line, first pixel, end line, end pixel).
    void computeOutputBox(int32_t box[4]);
    void prepareWindows(ScaleWindow& out);
    void getTargetWindow(ScaleWindow& out) const;
    void getClippedTargetWindow(ScaleWindow& out) const;
    // One run of the held algorithm; `record` is passed along unread. A run the algorithm
    // refuses throws its text (std::runtime_error "Only support mode CD_MONO!") and stops there;
    // the lines already written stay.
    void forwardParameters(void* record);

    // Sizes the bilevel algorithms' scratch lines for strips of up to `pixels` pixels.
    void setMaxStripWidth(int32_t pixels);

    int32_t algorithmCode() const { return m_algorithmCode; }
    ScalingAlgorithms* algorithm() const { return m_algorithm.get(); }

private:
    int32_t m_algorithmCode { None };
    DitherMatrixSet m_ditherMatrices;
    std::unique_ptr<ScalingAlgorithms> m_algorithm;
    int32_t m_maxStripWidth { 0 };
};
