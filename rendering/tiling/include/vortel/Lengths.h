#pragma once
// The engine's lengths: the framework's length templates at double. A length is Value() units
// of MetersPerUnit() metres; nothing converts.
#include "quorb/geometry/SimpleLength.h"

namespace quorb::vortel {

using Length = geometry::SimpleLength<double>;
using LengthPoint = geometry::LengthPoint<double>;
using LengthSize = geometry::LengthSize<double>;
using LengthArea = geometry::LengthArea<double>;

} // namespace quorb::vortel
