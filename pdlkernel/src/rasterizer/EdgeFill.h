#pragma once
// Edge lists of filled outlines and their scan conversion row by row into a strip. Positions
// are 17.15 fixed point held in 64 bits, so columns past 65,535 stay exact.
#include "rasterizer/SegmentClip.h"

#include <cstdint>

namespace qz::raster {

class FrameArena;
class StripTarget;

struct EdgeNode {
    int32_t line { 0 }; // current line (first line, advanced while filling)
    int64_t position { 0 }; // column on `line` in 17.15; a flat edge: its smaller column << 15
    int32_t endLine { 0 }; // lines [line, endLine); a flat edge has endLine == line
    int64_t step { 0 }; // column change per line in 17.15; a flat edge: its larger column << 15
    int8_t direction { 0 }; // +1 ran toward smaller lines, -1 toward larger, 0 flat
    uint8_t boundary { 0 }; // lies in one column on the clip rectangle's left or right side
    EdgeNode* next { nullptr };
    EdgeNode* prev { nullptr };

    bool flat() const { return direction == 0; }
};

// The frame's edge nodes: taken from the lent memory once, then passed around a free list.
class EdgePool {
public:
    bool init(FrameArena& arena, int32_t count);
    // Null when empty.
    EdgeNode* take();
    void give(EdgeNode* node);
    int32_t freeCount() const { return m_freeCount; }

private:
    EdgeNode* m_free { nullptr };
    int32_t m_freeCount { 0 }; // the free list and the nodes not yet taken
    EdgeNode* m_fresh { nullptr };
    int32_t m_freshLeft { 0 };
};

struct FillModes {
    uint8_t spanEndExclusive { 0 }; // 0: spans include both boundary columns
    uint8_t fillRule { 0 }; // 1 nonzero winding, else even-odd
};

// A raw segment (line0 <= line1 after orientation) made into an edge with the given direction.
void makeEdge(EdgeNode& e, const Segment& s, int8_t direction);

// Links e between prev and next (either may be null); returns the head. When e and next are flat
// edges on the same line and position only the longer stays (next on a tie), the other goes back
// to the pool; `kept` (if given) is set to the one that stays.
EdgeNode* linkEdge(
    EdgeNode* head, EdgeNode* prev, EdgeNode* next, EdgeNode* e, EdgePool& pool, EdgeNode** kept = nullptr);
// Moves `cursor` (and `prev`, the node before it) to the key's slot in edge-table order. Mode 1
// (line): back while the cursor's line is at least the key's, then on while it is smaller; mode
// 2 (position): on while the line is equal and the position smaller; mode 3: on over non-flat
// nodes of equal line and position (for a non-flat key only those of a smaller step).
void findEdgeSlot(EdgeNode* head, EdgeNode*& prev, EdgeNode*& cursor, const EdgeNode& key, int mode);
// Inserts into a list kept in edge-table order, searching from `cursor` (an edge of the list, or
// null for the head); returns the head. Two flat edges on the same line and position keep only
// the longer (the one following on a tie). `cursor` becomes the inserted edge (or the one kept
// in its place), the hint for the next insertion.
EdgeNode* insertEdge(EdgeNode* head, EdgeNode* e, EdgeNode*& cursor, EdgePool& pool);
// Turns a contour's raw segments (nodes holding line0, pixel0, line1, pixel1 in line, position,
// endLine and step, linked by next) into edges of the table at `head`, each insertion starting
// from the previous one; returns the hint for the next contour.
EdgeNode* buildEdgeTable(EdgeNode* raw, EdgeNode* hint, EdgeNode*& head, EdgePool& pool);
// Hands every node of a list (linked by next) back to the pool.
void freeEdgeList(EdgeNode* list, EdgePool& pool);

// Steps the edges through `lastLine` as fillEdgeTable does, filling nothing.
EdgeNode* skipEdgeTable(EdgeNode* head, int64_t lastLine, EdgePool& pool);

// Fills from the first edge's line through `lastLine`; returns the edges still to be filled,
// stepped to the first unfilled line.
EdgeNode* fillEdgeTable(EdgeNode* head, int64_t lastLine, const FillModes& modes, StripTarget& target,
    EdgePool& pool);

// Splits the raw segments of a closed convex outline into its left and right boundary, each a
// chain of edges from the top to the bottom (flat segments go back to the pool). Both null when
// nothing is left to fill.
void splitConvexChains(EdgeNode* raw, EdgeNode*& left, EdgeNode*& right, EdgePool& pool);
// Fills from the chains' first line through `lastLine`, one span per line between the left and
// the right chain (both ends included), and leaves the chains at the first line not filled.
void fillConvexChains(EdgeNode*& left, EdgeNode*& right, int64_t lastLine, StripTarget& target, EdgePool& pool);

// Builds the clipped outline of closed contours into an edge table. Points are (line, pixel)
// pairs; `counts` gives each contour's point count. Returns false (nothing kept) when the pool
// is too small.
bool buildPolygonEdges(const int32_t* points, const int32_t* counts, int32_t contours, const ClipRect& clip,
    EdgePool& pool, EdgeNode*& head);

} // namespace qz::raster
