#pragma once
// A size or value cut to an integer field: toward zero, held to the field's range, 0 for a value
// that is not a number.
#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa::dm_detail {

template <class T>
T Truncate(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(std::trunc(value), low, high));
}

} // namespace vexa::dm_detail
