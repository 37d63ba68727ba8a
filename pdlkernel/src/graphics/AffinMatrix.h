#pragma once
// The kernel's 2 x 3 float affine transformation: (x, y) -> (a x + b y + c, d x + e y + f).
#include <cstdint>

struct FloatPoint {
    float x { 0 }, y { 0 };
};
struct FloatSegment {
    float x1 { 0 }, y1 { 0 }, x2 { 0 }, y2 { 0 };
};
struct LinearPart {
    float m[4] { 1, 0, 0, 1 }; // a, b, d, e
};

// 0 none; 1, 2, 3 quarter turns.
using QuarterTurnCode = uint16_t;
// 0x003F negates the first row, 0xFC00 the second.
using MirrorCode = uint16_t;

struct AffinMatrix {
    float a { 1 }, b { 0 }, c { 0 }, d { 0 }, e { 1 }, f { 0 };

    AffinMatrix& setIdentity();
    void reset() { setIdentity(); }
    AffinMatrix& set(float a, float b, float c, float d, float e, float f);
    AffinMatrix& setFromParts(const LinearPart& linear, const FloatPoint& translation);
    void setQuarterTurn(QuarterTurnCode code);
    // A singular matrix has no inverse: the output becomes the identity.
    AffinMatrix& inverse(AffinMatrix& out) const;
    void orientation(QuarterTurnCode& turn, MirrorCode& mirror) const;
    uint16_t swapsAxes() const;
    void scale(const FloatPoint& s);
    void rotateQuarterTurn(QuarterTurnCode code);
    void mirror(MirrorCode code);
    FloatPoint& transformPoint(const FloatPoint& in, FloatPoint& out) const;
    FloatSegment& transformSegment(const FloatSegment& in, FloatSegment& out) const;
    AffinMatrix& multiplyLinear(const LinearPart& p, AffinMatrix& out) const;
    // out = this after m (m applied first).
    AffinMatrix& compose(const AffinMatrix& m, AffinMatrix& out) const;
    // Division by 0 leaves the matrix as it is.
    AffinMatrix& divide(float s);
};
static_assert(sizeof(AffinMatrix) == 24);
