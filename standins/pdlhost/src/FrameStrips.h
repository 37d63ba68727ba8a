#pragma once
// The strips of a frame being rendered: their shape, and where they go.
#include <cstdint>

namespace pdlhost {

class BandStore;

struct FrameStrips {
    int32_t id { 0 }; // the frame
    // The page's lines of `width` pixels (the image width rounded up to 32), `lineBytes` a
    // one-bit line.
    int32_t width { 0 }, lines { 0 }, lineBytes { 0 };
    int32_t stripLines { 0 };
    // The strips' colour mode, their planes and the bytes of a plane's line.
    int32_t mode { 0 };
    int planes { 1 };
    int32_t stripBytes { 0 };
    // Colour strips for a TIFF file: the page is written in colour.
    bool colourTiff { false };
    // A TIFF page with nothing of it held from earlier frames: written strip by strip.
    bool streamable { false };
    // The strips a page in partial frames keeps of its earlier frames (null: none); `kept`: this
    // frame's strips go there, not to the page.
    BandStore* bands { nullptr };
    bool kept { false };

    int32_t strips() const { return width > 0 && lines > 0 ? (lines + stripLines - 1) / stripLines : 0; }
    int32_t countAt(int32_t first) const { return lines - first < stripLines ? lines - first : stripLines; }
};

} // namespace pdlhost
