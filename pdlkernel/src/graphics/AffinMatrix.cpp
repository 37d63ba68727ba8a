#include "graphics/AffinMatrix.h"

#include <cmath>
#include <utility>

namespace {
// Sign flip only: 0 becomes -0.
float neg(float v) { return std::copysign(std::fabs(v), std::signbit(v) ? 1.0f : -1.0f); }
} // namespace

AffinMatrix& AffinMatrix::setIdentity() { return set(1, 0, 0, 0, 1, 0); }

AffinMatrix& AffinMatrix::set(float na, float nb, float nc, float nd, float ne, float nf)
{
    a = na, b = nb, c = nc, d = nd, e = ne, f = nf;
    return *this;
}

AffinMatrix& AffinMatrix::setFromParts(const LinearPart& l, const FloatPoint& t)
{
    return set(l.m[0], l.m[1], t.x, l.m[2], l.m[3], t.y);
}

void AffinMatrix::setQuarterTurn(QuarterTurnCode code)
{
    switch (code) {
    case 1: set(0, -1, 0, 1, 0, 0); break;
    case 2: set(-1, 0, 0, 0, -1, 0); break;
    case 3: set(0, 1, 0, -1, 0, 0); break;
    default: set(1, 0, 0, 0, 1, 0); break;
    }
}

AffinMatrix& AffinMatrix::inverse(AffinMatrix& out) const
{
    const float det = a * e - b * d;
    if (det == 0.0f || !std::isfinite(det))
        return out.setIdentity();
    const AffinMatrix m = *this;
    return out.set(m.e / det, -m.b / det, (m.b * m.f - m.e * m.c) / det, -m.d / det, m.a / det, (m.d * m.c - m.a * m.f) / det);
}

void AffinMatrix::orientation(QuarterTurnCode& turn, MirrorCode& mirror) const
{
    FloatSegment u, v;
    transformSegment(FloatSegment { 0, 0, 0, 1 }, u);
    transformSegment(FloatSegment { 0, 0, 1, 0 }, v);
    if (u.x1 == u.x2) {
        if (u.y2 > u.y1) {
            turn = 0;
            mirror = v.x2 > v.x1 ? 0 : 0x003F;
        } else {
            turn = v.x2 > v.x1 ? 0 : 2;
            mirror = v.x2 > v.x1 ? 0xFC00 : 0;
        }
    } else if (u.x2 > u.x1) {
        turn = v.y2 > v.y1 ? 1 : 3;
        mirror = v.y2 > v.y1 ? 0xFC00 : 0;
    } else {
        turn = 1;
        mirror = v.y2 > v.y1 ? 0 : 0x003F;
    }
}

uint16_t AffinMatrix::swapsAxes() const
{
    QuarterTurnCode t = 0;
    MirrorCode m = 0;
    orientation(t, m);
    return (t == 1 || t == 3) ? 1 : 0;
}

void AffinMatrix::scale(const FloatPoint& s)
{
    a *= s.x, b *= s.x, c *= s.x;
    d *= s.y, e *= s.y, f *= s.y;
}

void AffinMatrix::rotateQuarterTurn(QuarterTurnCode code)
{
    const AffinMatrix o = *this;
    switch (code) {
    case 1: set(neg(o.d), neg(o.e), neg(o.f), o.a, o.b, o.c); break;
    case 2: set(neg(o.a), neg(o.b), neg(o.c), neg(o.d), neg(o.e), neg(o.f)); break;
    case 3: set(o.d, o.e, o.f, neg(o.a), neg(o.b), neg(o.c)); break;
    default: break;
    }
}

void AffinMatrix::mirror(MirrorCode code)
{
    if (code & 0x003F)
        a = neg(a), b = neg(b), c = neg(c);
    if (code & 0xFC00)
        d = neg(d), e = neg(e), f = neg(f);
}

FloatSegment& AffinMatrix::transformSegment(const FloatSegment& in, FloatSegment& out) const
{
    FloatPoint p1, p2;
    transformPoint(FloatPoint { in.x1, in.y1 }, p1);
    transformPoint(FloatPoint { in.x2, in.y2 }, p2);
    out = FloatSegment { p1.x, p1.y, p2.x, p2.y };
    return out;
}

AffinMatrix& AffinMatrix::multiplyLinear(const LinearPart& p, AffinMatrix& out) const
{
    const AffinMatrix m = *this;
    return out.set(m.a * p.m[0] + m.b * p.m[2], m.a * p.m[1] + m.b * p.m[3], m.c, m.d * p.m[0] + m.e * p.m[2],
        m.d * p.m[1] + m.e * p.m[3], m.f);
}

AffinMatrix& AffinMatrix::compose(const AffinMatrix& n, AffinMatrix& out) const
{
    const AffinMatrix m = *this;
    return out.set(m.a * n.a + m.b * n.d, m.a * n.b + m.b * n.e, m.a * n.c + m.b * n.f + m.c, m.d * n.a + m.e * n.d,
        m.d * n.b + m.e * n.e, m.d * n.c + m.e * n.f + m.f);
}

AffinMatrix& AffinMatrix::divide(float s)
{
    if (s != 0.0f)
        a /= s, b /= s, c /= s, d /= s, e /= s, f /= s;
    return *this;
}

float FloatSegment::length() const { return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)); }

void FloatSegment::swapEnds()
{
    std::swap(x1, x2);
    std::swap(y1, y2);
}

void FloatSegment::normalize()
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
}

void FloatSegment::transform(const AffinMatrix& m)
{
    FloatSegment out;
    m.transformSegment(*this, out);
    *this = out;
}

TextMatrix& TextMatrix::fromAffine(const AffinMatrix& affine)
{
    m[0] = affine.a, m[1] = affine.b, m[2] = affine.d, m[3] = affine.e;
    return *this;
}

FloatPoint& TextMatrix::transformPoint(const FloatPoint& in, FloatPoint& out) const
{
    // The fast paths give what the general formula gives.
    const float x = in.x, y = in.y;
    if (m[1] == 0.0f && m[2] == 0.0f)
        out = { m[0] * x, m[3] * y };
    else
        out = { m[0] * x + m[1] * y, m[2] * x + m[3] * y };
    return out;
}

TextMatrix TextMatrix::multiply(const TextMatrix& o) const
{
    TextMatrix r;
    r.m[0] = m[0] * o.m[0] + m[1] * o.m[2];
    r.m[1] = m[0] * o.m[1] + m[1] * o.m[3];
    r.m[2] = m[2] * o.m[0] + m[3] * o.m[2];
    r.m[3] = m[2] * o.m[1] + m[3] * o.m[3];
    return r;
}
