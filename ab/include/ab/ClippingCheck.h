#pragma once
// Which edges of the medium cut the placed image: the image of the given size is put
// on the medium by the alignment (0 top left ... 8 bottom right) and the shifts, and
// an edge clips when the image passes it by more than the tolerance (half of it for a
// centred side that is larger than the medium by more than the tolerance).

namespace ab {

struct ClippingFlags {
    bool top { false };
    bool bottom { false };
    bool left { false };
    bool right { false };

    bool Any() const { return top || bottom || left || right; }
};

// An alignment outside 0..8 clips nothing.
ClippingFlags ComputeClipping(double mediaWidth, double mediaHeight, double tolerance, double imageWidth,
    double imageHeight, double shiftX, double shiftY, int alignment);

} // namespace ab
