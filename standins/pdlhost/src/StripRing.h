#pragma once
// The buffers a frame's strips are rendered into, and the renderers' ring of them that a page's
// frames keep while their strips stay the same.
#include "BandStore.h"
#include "FrameStrips.h"
#include "G4Tiff.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pdlhost {

// A strip's planes, and what becomes of it: the one-bit lines of a streamed page (and their group
// 4 codes when several threads render), the RGB lines of a streamed colour page.
struct StripBuffers {
    std::vector<std::vector<uint8_t>> planes;
    std::vector<uint8_t> folded, colour;
    G4Lines coded;
};

// A strip's planes in `out`.
inline void planePointers(StripBuffers& b, int planes, uint8_t* out[4])
{
    for (int p = 0; p < planes; ++p)
        out[p] = b.planes[size_t(p)].data();
}

// Paper on a strip's planes in colour mode `mode` (white grey and RGB lines, bit planes without
// ink), the planes in `out`: a frame is drawn over what the earlier frames of its page left.
inline void paperPlanes(StripBuffers& b, int planes, int32_t mode, uint8_t* out[4])
{
    for (int p = 0; p < planes; ++p) {
        std::fill(
            b.planes[size_t(p)].begin(), b.planes[size_t(p)].end(), p == 0 && (mode == 3 || mode == 4) ? 0xFF : 0);
        out[p] = b.planes[size_t(p)].data();
    }
}

// What the earlier frames of a page in partial frames drew on a strip's lines, read back into its
// planes over paper (no paper first when the store holds every byte of them); the page's last
// frame reads a strip once. False when the strip cannot be read back.
inline bool loadEarlierFrames(const FrameStrips& f, StripBuffers& b, int32_t first, int32_t count)
{
    uint8_t* stripPlanes[4] {};
    if (f.bands->holdsWhole(first, f.planes, count, f.stripBytes))
        planePointers(b, f.planes, stripPlanes);
    else
        paperPlanes(b, f.planes, f.mode, stripPlanes);
    if (!f.bands->load(first, stripPlanes, f.planes, count, f.stripBytes))
        return false;
    if (!f.kept)
        f.bands->drop(first);
    return true;
}

// A strip of a partial frame kept for the page's next frame. False when it cannot be kept.
inline bool keepForNextFrame(const FrameStrips& f, StripBuffers& b, int32_t first, int32_t count)
{
    uint8_t* stripPlanes[4] {};
    planePointers(b, f.planes, stripPlanes);
    return f.bands->put(first, stripPlanes, f.planes, count, f.stripBytes);
}

// The renderers' strip buffers of a page and the strips they were made for.
struct StripRing {
    // What stays of a strip of a streamed page until it is written, once its planes are given
    // back: the group 4 codes of its lines below its first (coded against its first line), its
    // first one-bit line (coded when written, against the strip above's last) and its last (the
    // reference line of the strip below).
    struct Coded {
        G4Lines coded;
        std::vector<uint8_t> first, last;
    };
    struct Shape {
        int32_t slots { 0 }, buffers { 0 };
        int planes { 0 };
        int32_t stripBytes { 0 }, stripLines { 0 };
        bool ownLines { false }, colour { false };
        int32_t lineBytes { 0 }, width { 0 };
        bool operator==(const Shape&) const = default;
    };
    Shape shape;
    // The strips in flight, a strip s in slot s % slots; the strip buffers, fewer (each taken by
    // a strip for its rendering, and given back once its lines are coded, folded or kept).
    std::vector<Coded> slots;
    std::vector<StripBuffers> buffers;
    std::vector<int32_t> free;
};

} // namespace pdlhost
