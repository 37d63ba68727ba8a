#include "ab/MediaKey.h"

namespace ab {

bool MediaRequest::SetAnyRoll(const MediaKey& k)
{
    if (k.key3 < 1)
        return false;
    rollWidth = sheetWidth = sheetLength = -1;
    key = k;
    kind = kAnyRoll;
    return true;
}

bool MediaRequest::SetRoll(std::int32_t width, const MediaKey& k)
{
    if (width <= 0 || k.key3 <= 0)
        return false;
    rollWidth = width;
    sheetWidth = sheetLength = -1;
    key = k;
    kind = kRoll;
    return true;
}

bool MediaRequest::SetSheet(std::int32_t width, std::int32_t length, const MediaKey& k)
{
    if (width <= 0 || length <= 0 || k.key3 <= 0)
        return false;
    rollWidth = -1;
    sheetWidth = width;
    sheetLength = length;
    key = k;
    kind = kSheet;
    return true;
}

bool MediaEntry::SetLengthRange(std::int32_t low, std::int32_t high)
{
    if (low > high)
        return false;
    minLength = low;
    maxLength = high;
    return true;
}

} // namespace ab
