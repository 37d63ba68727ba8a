#include "scaling/AreaMapTables.h"

#include <cmath>

uint32_t gcd(uint32_t a, uint32_t b)
{
    for (;;) {
        const uint32_t r = b % a;
        if (r == 0)
            return a;
        b = a;
        a = r;
    }
}

bool AreaMapTables::setFromSizes(uint32_t inLength, uint32_t outLength)
{
    if (inLength == 0)
        return false;
    inputUnits = 4000;
    outputUnits = static_cast<int32_t>((outLength / inLength) * 4000u + ((outLength % inLength) * 4000u) / inLength);
    reduce();
    return true;
}

void AreaMapTables::setFromFactor(float factor)
{
    const double scaled = static_cast<double>(factor) * 4000.0;
    const double whole = std::floor(scaled);
    outputUnits = static_cast<int32_t>(whole) + (scaled - whole >= 0.5 ? 1 : 0);
    inputUnits = 4000;
    reduce();
}

void AreaMapTables::setExact(uint32_t d, int32_t n)
{
    inputUnits = d;
    outputUnits = n;
}

void AreaMapTables::reduce()
{
    const uint32_t r = static_cast<uint32_t>(outputUnits) % inputUnits;
    const uint32_t g = r != 0 ? gcd(r, inputUnits) : inputUnits;
    inputUnits /= g;
    outputUnits = static_cast<int32_t>(static_cast<uint32_t>(outputUnits) / g);
}

int AreaMapTables::direction() const
{
    const uint32_t n = static_cast<uint32_t>(outputUnits);
    return inputUnits < n ? 2 : inputUnits == n ? 5 : 1;
}

AreaMapTables::OutputRange AreaMapTables::outputRangeOf(uint32_t i) const
{
    const uint32_t n = static_cast<uint32_t>(outputUnits), d = inputUnits;
    OutputRange r {};
    r.first = i * n / d;
    r.firstExact = (i * n) % d == 0 ? 1 : 0;
    const uint32_t t = (i + 1) * n;
    r.lastExact = t % d == 0 ? 1 : 0;
    r.last = t / d - (r.lastExact ? 1 : 0);
    return r;
}

AreaMapTables::InputRange AreaMapTables::inputRangeOf(uint32_t i) const
{
    const uint32_t n = static_cast<uint32_t>(outputUnits), d = inputUnits;
    InputRange r {};
    r.first = i * d / n;
    const uint32_t t = (i + 1) * d;
    r.last = t / n - (t % n == 0 ? 1 : 0);
    return r;
}

void AreaMapTables::startPhases(uint32_t inputStart, uint32_t outputStart)
{
    const uint32_t n = static_cast<uint32_t>(outputUnits), d = inputUnits;
    if (d < n) {
        startPhase = phase = outputStart == 0 ? 0 : static_cast<int32_t>((d * outputStart) % n);
    } else if (d > n) {
        startPhase = phase = static_cast<int32_t>(((inputStart + 1) * n) % d - n);
    } else {
        phase = startPhase;
    }
}

namespace {

struct FastRatio {
    float factor;
    int32_t in, out;
};
constexpr FastRatio kFast[19] = { { -1.0f, -1, -1 }, { 1.2f, 5, 6 }, { 1.25f, 4, 5 }, { 1.3333334f, 3, 4 },
    { 1.5f, 2, 3 }, { 2.0f, 1, 2 }, { 2.5f, 2, 5 }, { 2.6666667f, 3, 8 }, { 3.0f, 1, 3 }, { 4.0f, 1, 4 },
    { 0.2f, 5, 1 }, { 0.25f, 4, 1 }, { 0.33333334f, 3, 1 }, { 0.4f, 5, 2 }, { 0.5f, 2, 1 }, { 0.6f, 5, 3 },
    { 0.6666667f, 3, 2 }, { 0.75f, 4, 3 }, { 0.8f, 5, 4 } };

bool valid(int index) { return index >= 1 && index <= 18; }

} // namespace

float AreaMapFastRatio::factorOf(int index) { return valid(index) ? kFast[index].factor : -1.0f; }

bool AreaMapFastRatio::countsOf(int index, int32_t& inputCount, int32_t& outputCount)
{
    inputCount = valid(index) ? kFast[index].in : -1;
    outputCount = valid(index) ? kFast[index].out : -1;
    return valid(index);
}

bool AreaMapFastRatio::matchesFactors(float lineFactor, float pixelFactor, int index)
{
    const float x = factorOf(index);
    return std::fabs(x - lineFactor) < 1e-6f && std::fabs(x - pixelFactor) < 1e-6f;
}

bool AreaMapFastRatio::matchesSizes(int32_t srcLines, int32_t dstLines, int32_t srcPixels, int32_t dstPixels, int index)
{
    const float x = factorOf(index);
    return std::fabs(static_cast<float>(srcLines) * x - static_cast<float>(dstLines)) < 1.0f
        && std::fabs(static_cast<float>(srcPixels) * x - static_cast<float>(dstPixels)) < 1.0f;
}

int AreaMapFastRatio::findByFactors(float lineFactor, float pixelFactor)
{
    for (int i = 1; i <= 18; ++i)
        if (matchesFactors(lineFactor, pixelFactor, i))
            return i;
    ratioIndex = 0;
    return 0;
}

int AreaMapFastRatio::findBySizes(int32_t srcLines, int32_t dstLines, int32_t srcPixels, int32_t dstPixels)
{
    for (int i = 1; i <= 18; ++i)
        if (matchesSizes(srcLines, dstLines, srcPixels, dstPixels, i))
            return i;
    return 0;
}

bool AreaMapFastRatio::apply(int index, AreaMapTables& lineTable, AreaMapTables& pixelTable)
{
    if (!valid(index))
        return false;
    ratioIndex = index;
    if (index == 3 || index == 7 || index == 12 || index == 16) {
        lineTable.setExact(static_cast<uint32_t>(kFast[index].in), kFast[index].out);
        pixelTable.setExact(static_cast<uint32_t>(kFast[index].in), kFast[index].out);
    } else {
        lineTable.setFromFactor(kFast[index].factor);
        pixelTable.setFromFactor(kFast[index].factor);
    }
    inputCount = kFast[index].in;
    outputCount = kFast[index].out;
    return true;
}
