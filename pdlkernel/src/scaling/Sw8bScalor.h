#pragma once
// Scaling of 8-bit sources (grey, three or four planes) into 1-bit planes: point sampling
// along and across lines, screened against the threshold matrices, then merged into the target
// by the merge mode (OR, replace, transparent key, raster operation).
#include "scaling/ScalingAlgorithms.h"

#include <cstdint>
#include <vector>

class Sw8bScalor : public ScalingAlgorithms {
public:
    void setScaleFactors(float vertical, float horizontal) override;
    // Keeps the set (not owned) and loads matrix 0.
    void setDitherMatrices(const DitherMatrixSet* matrices) override;
    void computeTargetWindow() override;
    void computeSourceWindow() override;
    void scaleWindows() override;
    void adaptPixelTypes() override;

    // Chooses and runs the bodies for the clipped target window.
    void screenWindow();

    const uint8_t* currentThresholds { nullptr };
    int32_t horizontalWhole { 1 };
    int32_t screenOriginLine { 0 };
    int32_t screenOriginPixel { 0 };
    uint32_t currentMatrixWidth { 0 };
    uint32_t currentMatrixHeight { 0 };
    const DitherMatrixSet* ditherMatrices { nullptr };

private:
    // Which source value makes a pixel transparent.
    enum class Key : uint8_t { None, Grey, Colour3, Colour4 };
    enum class Write : uint8_t { Or, Replace, Rop, Black };
    // Where the reduction's 16.16 position starts: the integer part of the first position only,
    // or with its fraction.
    enum class Start : uint8_t { Whole, Fraction };
    struct Matrix {
        const uint8_t* thresholds = nullptr;
        uint32_t width = 0, height = 0;
    };
    struct Body {
        int planes = 1;
        int source[4] {};
        int target[4] {};
        Matrix matrix[4];
        Key key = Key::None;
        Write write = Write::Replace;
        Start start = Start::Fraction;
    };

    Matrix matrixAt(int index) const;
    void loadMatrix(int index);
    Matrix current() const { return { currentThresholds, currentMatrixWidth, currentMatrixHeight }; }
    // A single plane from `source` into `target` with the current matrix.
    Body onePlane(int source, int target, Write write, Key key, Start start) const;
    void run(const Body& body);
    void clearTargetSpan(int targetPlane);

    std::vector<uint8_t> m_bits[4];
    std::vector<uint8_t> m_change;
};
