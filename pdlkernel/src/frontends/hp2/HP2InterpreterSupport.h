#pragma once
// Helpers the HP-GL/2 interpreter's command groups share.
#include "frontend/ParameterList.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HPKernel.h"

#include <cmath>
#include <cstdint>

namespace hp2interp {

constexpr uint32_t kSyntax = HPKernel::kSyntax;

inline bool inRange(float v)
{
    return std::isfinite(v) && v >= -HPKernel::kCoordinateLimit && v <= HPKernel::kCoordinateLimit;
}

// Reads value i as a float; the getter's status when it is missing or no number.
inline uint32_t number(const ParameterList& p, uint16_t i, float& out)
{
    const uint32_t status = p.getFloat(i, out);
    return status ? kSyntax : 0;
}

// An empty parameter list for the command of a mnemonic.
struct Empty {
    explicit Empty(const char* m)
    {
        list.command = static_cast<int16_t>(hp2::lookup(static_cast<uint8_t>(m[0]), static_cast<uint8_t>(m[1])));
    }
    ParameterList list;
};

} // namespace hp2interp
