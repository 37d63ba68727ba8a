/*
 * Adds quarter turns to a stored orientation code and creates the object that holds it.
 */
#include "toolkit/graphics/DisplayProperties.h"

#include <new>

namespace qelan {
namespace {

// Codes outside 1 to 3 count as 0 degrees.
int Degrees(int code)
{
    switch (code) {
    case 1:
        return 90;
    case 2:
        return 180;
    case 3:
        return 270;
    default:
        return 0;
    }
}

} // namespace

// Orientation 3 turned by code 2: 270 + 180 = 450, which wraps to 90 and is stored as 1.
void DisplayProperties::Rotate(int angleCode)
{
    int sum = (Degrees(m_orientation) + Degrees(angleCode)) % 360;
    m_orientation = sum / 90; // 0, 90, 180, 270 only
}

// Gives null when memory runs out; the caller owns the result.
DisplayProperties* CreateDisplayProperties(int orientation) { return new (std::nothrow) DisplayProperties(orientation); }

} // namespace qelan
