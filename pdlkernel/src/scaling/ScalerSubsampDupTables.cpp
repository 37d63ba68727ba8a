/*
 * Turns a scale factor or a pair of sizes into a reduced whole-number ratio, counted in steps of
 * 1/4000.
 */
#include "scaling/ScalerSubsampDupTables.h"

#include "scaling/AreaMapTables.h"

#include <cmath>

void ScalerSubsampDupTables::reduceFrom4000(uint32_t c)
{
    // A multiple of 4000 is divided by 4000 itself: c = 8000 gives 1 input to 2 output units,
    // while c = 6000 gives 2 to 3.
    const uint32_t g = c % 4000u != 0 ? gcd(c % 4000u, 4000u) : 4000u;
    inputUnits = 4000u / g;
    outputUnits = c / g;
}

void ScalerSubsampDupTables::setFromFactor(float factor)
{
    const float p = factor * 4000.0f;
    const double whole = std::floor(static_cast<double>(p));
    const double fraction = static_cast<double>(p) - whole;
    uint32_t c = static_cast<uint32_t>(whole) + (fraction >= 0.5 ? 1u : 0u);
    // Without this floor a tiny factor would leave outputUnits at 0, a ratio without output.
    if (c < 1)
        c = 1;
    reduceFrom4000(c);
}

bool ScalerSubsampDupTables::setFromSizes(uint32_t inCount, uint32_t outCount)
{
    if (inCount == 0)
        return false;
    reduceFrom4000((outCount / inCount) * 4000u + ((outCount % inCount) * 4000u) / inCount);
    return true;
}
