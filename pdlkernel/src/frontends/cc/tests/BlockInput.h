#pragma once
// The section's bytes for decoder tests: readable up to a limit the test moves block by block.
#include "frontend/QuorbAutomate.h"

#include <algorithm>
#include <string>

namespace testinput {

class Blocks final : public QzInputStream {
public:
    std::string data;
    size_t limit { 0 }, pos { 0 };
    int getByte(uint8_t& b) override
    {
        if (pos >= limit)
            return 1;
        b = uint8_t(data[pos++]);
        return 0;
    }
    int32_t available(int32_t n) override { return int32_t(std::min<size_t>(limit - pos, size_t(n))); }
    int pushBack(int32_t) override { return 1; }
};

} // namespace testinput
