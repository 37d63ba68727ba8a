#pragma once
// The kernel's 2 x 3 float affine transformation: (x, y) -> (a x + b y + c, d x + e y + f).
#include <cmath>
#include <cstdint>

struct FloatPoint {
    float x { 0 }, y { 0 };
};
struct AffinMatrix;

// A segment (or a rectangle by two corners).
struct FloatSegment {
    float x1 { 0 }, y1 { 0 }, x2 { 0 }, y2 { 0 };

    // The points at fractions t0 and t1 along the segment.
    FloatSegment subSegment(float t0, float t1) const
    {
        return { x1 + (x2 - x1) * t0, y1 + (y2 - y1) * t0, x1 + (x2 - x1) * t1, y1 + (y2 - y1) * t1 };
    }
    FloatPoint delta() const { return { x2 - x1, y2 - y1 }; }
    float length() const;
    void swapEnds();
    // Minimum corner first.
    void normalize();
    void scale(float sx, float sy) { x1 *= sx, x2 *= sx, y1 *= sy, y2 *= sy; }
    void transform(const AffinMatrix& m);
    // Both ends moved by -p.
    void subtract(const FloatPoint& p) { x1 -= p.x, x2 -= p.x, y1 -= p.y, y2 -= p.y; }
};

// A 2 x 2 matrix a, b, c, d: (x, y) -> (a x + b y, c x + d y); the linear part of an affine one.
struct TextMatrix {
    float m[4] { 1, 0, 0, 1 }; // a, b, c, d

    TextMatrix& setIdentity() { return *this = TextMatrix {}; }
    // a, b, d, e of the affine matrix.
    TextMatrix& fromAffine(const AffinMatrix& affine);
    FloatPoint& transformPoint(const FloatPoint& in, FloatPoint& out) const;
    // this x other: other applied first.
    TextMatrix multiply(const TextMatrix& other) const;
    TextMatrix& multiplyInto(const TextMatrix& other, TextMatrix& out) const { return out = multiply(other); }
    TextMatrix& multiplyInPlace(const TextMatrix& other) { return *this = multiply(other); }
};
using LinearPart = TextMatrix;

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
    // In the header: the graphics layer maps every point of a path through it, and the result
    // stays in registers.
    FloatPoint& transformPoint(const FloatPoint& in, FloatPoint& out) const
    {
        const float x = in.x, y = in.y;
        out.x = (positiveZero(b) ? a * x : a * x + b * y) + c;
        out.y = (positiveZero(d) ? e * y : d * x + e * y) + f;
        return out;
    }
    FloatSegment& transformSegment(const FloatSegment& in, FloatSegment& out) const;
    AffinMatrix& multiplyLinear(const LinearPart& p, AffinMatrix& out) const;
    // out = this after m (m applied first).
    AffinMatrix& compose(const AffinMatrix& m, AffinMatrix& out) const;
    // Division by 0 leaves the matrix as it is.
    AffinMatrix& divide(float s);

private:
    static bool positiveZero(float v) { return v == 0.0f && !std::signbit(v); }
};
static_assert(sizeof(AffinMatrix) == 24);
