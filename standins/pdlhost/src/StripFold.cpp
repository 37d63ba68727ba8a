#include "StripFold.h"

#include <algorithm>
#include <cstring>

namespace pdlhost {

namespace {

// out |= in over n bytes, eight at a time.
void orLine(uint8_t* out, const uint8_t* in, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, out + i, 8);
        std::memcpy(&b, in + i, 8);
        a |= b;
        std::memcpy(out + i, &a, 8);
    }
    for (; i < n; ++i)
        out[i] |= in[i];
}

} // namespace

void foldStripLine(const StripLines& shape, const std::vector<std::vector<uint8_t>>& strip, size_t at, uint8_t* out,
    uint8_t* colourLine, bool streamedColour)
{
    const int32_t mode = shape.mode, width = shape.width;
    const int planes = shape.planes;
    if (mode == 0) {
        if (out)
            orLine(out, strip[0].data() + at, size_t(shape.lineBytes));
        return;
    }
    // A streamed RGB strip starts white and nothing else darkens it: its lines are the rendered
    // RGB lines.
    if (mode == 4 && !out && streamedColour) {
        std::copy_n(strip[0].begin() + long(at), size_t(width) * 3, colourLine);
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        // Eight pixels without ink in any bit plane change nothing.
        if ((mode == 1 || mode == 2) && (x & 7) == 0) {
            bool any = false;
            for (int p = 0; p < planes; ++p)
                any = any || strip[size_t(p)][at + size_t(x >> 3)] != 0;
            if (!any) {
                x += 7;
                continue;
            }
        }
        bool ink = false;
        if (mode == 3)
            ink = strip[0][at + size_t(x)] < 128;
        else if (mode == 4)
            ink = int(strip[0][at + 3 * size_t(x)]) + strip[0][at + 3 * size_t(x) + 1]
                    + strip[0][at + 3 * size_t(x) + 2]
                < 384;
        else
            for (int p = 0; p < planes; ++p)
                ink = ink || ((strip[size_t(p)][at + size_t(x >> 3)] >> (7 - (x & 7))) & 1);
        if (ink && out)
            out[x >> 3] |= uint8_t(0x80 >> (x & 7));
        if (!colourLine)
            continue; // no colour page is written
        // The colour page: C, M, Y take away red, green, blue; K and 1-bit ink all three.
        uint8_t rgb[3] { 255, 255, 255 };
        auto bit = [&](int p) { return (strip[size_t(p)][at + size_t(x >> 3)] >> (7 - (x & 7))) & 1; };
        if (mode == 3) {
            rgb[0] = rgb[1] = rgb[2] = strip[0][at + size_t(x)];
        } else if (mode == 4) {
            for (int k = 0; k < 3; ++k)
                rgb[k] = strip[0][at + 3 * size_t(x) + size_t(k)];
        } else if (mode == 0 || (mode == 2 && bit(3))) {
            if (bit(mode == 0 ? 0 : 3))
                rgb[0] = rgb[1] = rgb[2] = 0;
        } else {
            for (int k = 0; k < 3; ++k)
                if (bit(k))
                    rgb[k] = 0;
        }
        uint8_t* px = colourLine + size_t(x) * 3;
        for (int k = 0; k < 3; ++k)
            px[k] = std::min(px[k], rgb[k]);
    }
}

} // namespace pdlhost
