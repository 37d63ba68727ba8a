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

    // The bodies, each over every line of the clipped target window: enlarge* sample along the
    // line as an enlargement, reduce* as a reduction, whatever the factor. One-plane bodies take
    // source plane `source` into target plane `target` with the current matrix: OR, replace,
    // keyed replace (a source value equal to rurorGrey leaves its bit), the raster operation of
    // the blitter over the span, and that operation where the source is not the key.
    void enlargeOr(int source, int target);
    void enlargeReplace(int source, int target);
    void enlargeKeyed(int source, int target);
    void reduceOr(int source, int target);
    void reduceReplace(int source, int target);
    void reduceKeyed(int source, int target);
    void enlargeRop(int source, int target);
    void reduceRop(int source, int target);
    void enlargeKeyedRop(int source, int target);
    void reduceKeyedRop(int source, int target);
    // Three planes into three, keyed on the complement of rurorColour over all three, with
    // matrices 1, 2, 3 (matrix 1 for all when the set is shared): replaced, or through the
    // raster operation.
    void enlargeKeyed3();
    void reduceKeyed3();
    void enlargeKeyedRop3();
    void reduceKeyedRop3();
    // Four planes into four, keyed on rurorColour and no black, with matrices 1, 2, 3 and 0
    // (matrix 0 for all when shared).
    void enlargeKeyed4();
    void reduceKeyed4();
    // Grey onto the black plane of four with the current matrix, the other three cleared where
    // the source is not rurorGrey.
    void enlargeKeyedBlack();
    void reduceKeyedBlack();
    // Clears the span of every window line in one target plane.
    void clearTargetSpan(int targetPlane);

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
    enum class Direction : uint8_t { Enlarge, Reduce };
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
        Direction direction = Direction::Enlarge;
    };

    Matrix matrixAt(int index) const;
    void loadMatrix(int index);
    Matrix current() const { return { currentThresholds, currentMatrixWidth, currentMatrixHeight }; }
    // A single plane from `source` into `target` with the current matrix.
    Body onePlane(int source, int target, Write write, Key key, Start start, Direction direction) const;
    Body keyedPlanes(int planes, Write write, Direction direction) const;
    Body keyedBlack(Direction direction) const;
    Direction byFactor() const { return horizontalWhole > 0 ? Direction::Enlarge : Direction::Reduce; }
    void run(const Body& body);

    std::vector<uint8_t> m_bits[4];
    std::vector<uint8_t> m_change;
};
