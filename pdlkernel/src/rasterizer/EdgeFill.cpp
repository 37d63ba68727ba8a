/*
 * Turns outlines into linked edges and fills them line by line with horizontal spans. Contours are
 * clipped, oriented and inserted into one sorted table; filling reads the nodes on the head's
 * line, merges spans into the target, then steps those nodes on and sorts them again. Convex
 * outlines can instead be split into a left and a right chain with one span per line. Nodes come
 * from an EdgePool and return to it when their edge ends, so a list must stay with its pool.
 * Filling stops at a given line and leaves the remaining edges ready for the next call.
 */
#include "rasterizer/EdgeFill.h"

#include "rasterizer/FrameArena.h"
#include "rasterizer/StripTarget.h"

#include <algorithm>
#include <new>

namespace qz::raster {

// The fields are cleared first, so after a failed init the pool is empty and take() answers null.
// Nodes handed out earlier are forgotten, not collected.
bool EdgePool::init(FrameArena& arena, int32_t count)
{
    m_free = nullptr;
    m_freeCount = 0;
    m_fresh = nullptr;
    m_freshLeft = 0;
    if (count < 1)
        return false;
    auto* nodes = static_cast<EdgeNode*>(arena.allocate(sizeof(EdgeNode) * size_t(count)));
    if (!nodes)
        return false;
    // Nodes are made as they are first taken: a pool sized for the largest polygon costs no
    // memory a frame does not use.
    m_fresh = nodes;
    m_freshLeft = count;
    m_freeCount = count;
    return true;
}

EdgeNode* EdgePool::take()
{
    // Returned nodes are used up before fresh ones. Fresh memory is raw, which is why a node is
    // constructed in place there but only reset when it comes from the free list.
    if (!m_free) {
        if (m_freshLeft == 0)
            return nullptr;
        --m_freshLeft;
        --m_freeCount;
        return new (m_fresh++) EdgeNode {};
    }
    EdgeNode* n = m_free;
    m_free = n->next;
    --m_freeCount;
    *n = EdgeNode {};
    return n;
}

// Clears the node's links, so a walk over a list must read `next` before giving the node away.
// Give a node once only: a second time in a row would link it to itself.
void EdgePool::give(EdgeNode* node)
{
    if (!node)
        return;
    *node = EdgeNode {};
    node->next = m_free;
    m_free = node;
    ++m_freeCount;
}

void makeEdge(EdgeNode& e, const Segment& s, int8_t direction)
{
    e.line = s.line0;
    // Cleared here, so callers that need the mark save it before the call and put it back
    // afterwards.
    e.boundary = 0;
    if (s.line0 == s.line1) {
        e.endLine = s.line0;
        e.position = int64_t(std::min(s.pixel0, s.pixel1)) << 15;
        e.step = int64_t(std::max(s.pixel0, s.pixel1)) << 15;
        e.direction = 0;
        return;
    }
    const int64_t d = int64_t(s.line1) - s.line0;
    const int64_t num = (int64_t(s.pixel1) - s.pixel0) * 32768;
    e.endLine = s.line1;
    e.position = int64_t(s.pixel0) << 15;
    // Rounds to the nearest 1/32768 column, halves away from zero, alike for both signs. From
    // pixel 0 to 1 over 3 lines: (32768 + 1) / 3 = 10923; from 1 to 0 it is -10923.
    e.step = num >= 0 ? (num + d / 2) / d : -((-num + d / 2) / d);
    e.direction = direction;
}

namespace {

    // Edge-table order within one line: position, non-flat before flat, then step.
    bool before(const EdgeNode& a, const EdgeNode& b)
    {
        if (a.line != b.line)
            return a.line < b.line;
        if (a.position != b.position)
            return a.position < b.position;
        if (a.flat() != b.flat())
            return !a.flat();
        // Two flat edges at one position compare as equal both ways, whatever their lengths. The
        // order must stay strict, or sortLine would swap equal nodes forever.
        return !a.flat() && a.step < b.step;
    }

    // `head` is taken by reference because the first node may be the one removed. The node's own
    // links are cleared, so read its `next` beforehand.
    void unlink(EdgeNode*& head, EdgeNode* n)
    {
        (n->prev ? n->prev->next : head) = n->next;
        if (n->next)
            n->next->prev = n->prev;
        n->next = n->prev = nullptr;
    }

    // Bubble passes over the nodes on `line` from the head, by payload exchange: linear when the
    // order barely changes between lines.
    void sortLine(EdgeNode* head, int32_t line)
    {
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (EdgeNode* n = head; n && n->next && n->next->line == line && n->line == line; n = n->next) {
                if (before(*n->next, *n)) {
                    // `line` needs no exchange, being equal in both nodes. The nodes keep their
                    // places, so a pointer held across a sort may afterwards stand for another
                    // edge.
                    std::swap(n->position, n->next->position);
                    std::swap(n->endLine, n->next->endLine);
                    std::swap(n->step, n->next->step);
                    std::swap(n->direction, n->next->direction);
                    std::swap(n->boundary, n->next->boundary);
                    swapped = true;
                }
            }
        }
    }

    // State for one line: `next` is the first column not yet covered. Spans have to arrive from
    // left to right, and columns below 0 are cut off because it starts at 0.
    struct LineFill {
        StripTarget& target;
        const FillModes& modes;
        int64_t row;
        int64_t next { 0 };

        void span(const EdgeNode& l, const EdgeNode& r)
        {
            // Shallow edges cover the columns they cross within the line. With the left edge at 10
            // and the right at 12 stepping by -5, the start is min(10, 12 - 5 + 1) = 8; a left
            // step of +6 moves the end to 10 + 6 - 1 = 15. Adding 0x4000 rounds to the nearest
            // column.
            int64_t start = (std::min(l.position, r.position + r.step + 0x8000) + 0x4000) >> 15;
            const int64_t end = (std::max(r.position, l.position + l.step - 0x8000) + 0x4000) >> 15;
            if (end < next)
                return;
            // Trimming to `next` keeps a column shared by neighbouring spans from being merged
            // twice.
            start = std::max(start, next);
            // For vertical edges at 3 and 7, inclusive spans take columns 3 to 7 and set `next` to
            // 8; exclusive ones take 3 to 6 and set it to 7. A single column between two clip-side
            // edges, or two identical edges in exclusive mode, encloses no area and is skipped.
            if (modes.spanEndExclusive == 0) {
                if (start == end && l.step == 0 && r.step == 0 && l.boundary && r.boundary)
                    return;
                target.mergeSpan(row, start, end - start + 1);
                next = end + 1;
            } else {
                if (l.line == r.line && l.position == r.position && l.step == r.step && l.endLine == r.endLine)
                    return;
                target.mergeSpan(row, start, end - start);
                next = end;
            }
        }

        // A flat edge from `first` (17.15) to its last column.
        void flat(const EdgeNode& e, int64_t first)
        {
            if ((e.step >> 15) < next)
                return;
            EdgeNode l, r;
            l.line = r.line = e.line;
            l.endLine = r.endLine = e.line + 1;
            l.position = std::max(first, next << 15);
            r.position = e.step;
            l.boundary = r.boundary = e.boundary;
            span(l, r);
        }
    };

} // namespace

EdgeNode* linkEdge(EdgeNode* head, EdgeNode* prev, EdgeNode* next, EdgeNode* e, EdgePool& pool, EdgeNode** kept)
{
    e->prev = prev;
    e->next = next;
    (prev ? prev->next : head) = e;
    if (next)
        next->prev = e;
    if (kept)
        *kept = e;
    // Looking only at `next` is enough for insertEdge, since its slot search stops in front of a
    // flat edge at the same position.
    if (next && e->flat() && next->flat() && next->line == e->line && next->position == e->position) {
        // Keep the longer flat edge; on a tie the one that was there.
        EdgeNode* drop = e->step > next->step ? next : e;
        // Set to the survivor, because insertEdge keeps this pointer as its cursor and must not be
        // left with a node that went back to the pool.
        if (kept)
            *kept = drop == e ? next : e;
        unlink(head, drop);
        pool.give(drop);
    }
    return head;
}

void findEdgeSlot(EdgeNode* head, EdgeNode*& prev, EdgeNode*& cursor, const EdgeNode& key, int mode)
{
    switch (mode) {
    case 1:
        // Back while the cursor's line is at least the key's (from the head when it runs off the
        // front), then on while it is smaller.
        if (!cursor && prev) {
            // The cursor had run past the tail; resume from the last node.
            cursor = prev;
            prev = cursor->prev;
        }
        while (cursor && cursor->line >= key.line) {
            cursor = cursor->prev;
            if (!cursor) {
                cursor = head;
                break;
            }
        }
        prev = cursor ? cursor->prev : nullptr;
        while (cursor && cursor->line < key.line)
            prev = cursor, cursor = cursor->next;
        break;
    case 2:
        while (cursor && cursor->line == key.line && cursor->position < key.position)
            prev = cursor, cursor = cursor->next;
        break;
    default:
        // A flat key passes all the non-flat edges here; a non-flat key stops before an equal or
        // larger step, and so lands in front of its equals.
        while (cursor && !cursor->flat() && cursor->line == key.line && cursor->position == key.position
            && (key.flat() || cursor->step < key.step))
            prev = cursor, cursor = cursor->next;
        break;
    }
}

// Narrows the slot by line, then position, then kind and step, each pass starting where the last
// one stopped. Later passes are skipped once the slot lies on another line or position. Starting
// at the cursor keeps runs of nearby edges cheap.
EdgeNode* insertEdge(EdgeNode* head, EdgeNode* e, EdgeNode*& cursor, EdgePool& pool)
{
    EdgeNode* prev = nullptr;
    EdgeNode* at = cursor ? cursor : head;
    findEdgeSlot(head, prev, at, *e, 1);
    if (at && at->line == e->line) {
        findEdgeSlot(head, prev, at, *e, 2);
        if (at && at->line == e->line && at->position == e->position)
            findEdgeSlot(head, prev, at, *e, 3);
    }
    return linkEdge(head, prev, at, e, pool, &cursor);
}

namespace {
// Steps the edges of line i to the next line and drops the finished ones.
EdgeNode* stepLine(EdgeNode* head, int32_t i, EdgePool& pool)
{
    for (EdgeNode* n = head; n && n->line == i;) {
        EdgeNode* next = n->next;
        if (n->flat() || n->endLine <= i + 1) {
            unlink(head, n);
            pool.give(n);
        } else {
            n->line = i + 1;
            n->position += n->step;
        }
        n = next;
    }
    // Edges that begin on line i + 1 directly follow the stepped ones, so this sort also merges
    // the two groups.
    sortLine(head, i + 1);
    return head;
}
} // namespace

EdgeNode* fillEdgeTable(EdgeNode* head, int64_t lastLine, const FillModes& modes, StripTarget& target, EdgePool& pool)
{
    while (head) {
        // Taken from the head each time, so lines without edges are jumped over.
        const int32_t i = head->line;
        if (i > lastLine)
            break;
        LineFill fill { target, modes, i };
        if (modes.fillRule == 1) {
            const EdgeNode* left = nullptr;
            int winding = 0;
            bool inside = false;
            for (EdgeNode* n = head; n && n->line == i; n = n->next) {
                if (!n->flat()) {
                    // Tested before n is counted, so `winding` belongs to the gap between left and
                    // n. Directions -1, -1, +1, +1 at columns 2, 5, 9, 12 fill all three gaps; the
                    // even-odd branch fills only 2 to 5 and 9 to 12.
                    if (left && winding != 0)
                        fill.span(*left, *n);
                    winding += n->direction;
                    left = n;
                    inside = !inside;
                } else if (modes.spanEndExclusive == 0 || inside) {
                    fill.flat(*n, inside && left ? left->position : n->position);
                }
            }
        } else {
            const EdgeNode* open = nullptr;
            for (EdgeNode* n = head; n && n->line == i; n = n->next) {
                if (!n->flat()) {
                    // Edges pair up from left to right; an odd one left over at the end yields no
                    // span.
                    if (!open) {
                        open = n;
                    } else {
                        fill.span(*open, *n);
                        open = nullptr;
                    }
                } else if (modes.spanEndExclusive == 0 || open) {
                    // Inside an open pair the fill runs from the pair's left edge to the end of
                    // the flat one, and the closing span adds only what lies beyond. In exclusive
                    // mode a flat edge outside any pair is ignored.
                    fill.flat(*n, open ? open->position : n->position);
                }
            }
        }
        // The old head may just have gone back to the pool, so only the returned one is valid.
        head = stepLine(head, i, pool);
    }
    return head;
}

EdgeNode* skipEdgeTable(EdgeNode* head, int64_t lastLine, EdgePool& pool)
{
    while (head && head->line <= lastLine)
        head = stepLine(head, head->line, pool);
    return head;
}

// `hint` must be null or an edge still in this table; once the table has been stepped, an old hint
// may point to a returned node.
EdgeNode* buildEdgeTable(EdgeNode* raw, EdgeNode* hint, EdgeNode*& head, EdgePool& pool)
{
    EdgeNode* cursor = hint;
    while (raw) {
        EdgeNode* e = raw;
        raw = raw->next;
        // A raw node holds (line0, pixel0, line1, pixel1) in its first four fields.
        Segment s { e->line, int32_t(e->position), e->endLine, int32_t(e->step) };
        const bool swap = s.line1 < s.line0;
        if (swap)
            s = Segment { s.line1, s.pixel1, s.line0, s.pixel0 };
        const uint8_t boundary = e->boundary;
        // +1 marks a segment that ran toward smaller lines before the swap. Flat segments are not
        // swapped; makeEdge orders their columns itself.
        makeEdge(*e, s, int8_t(swap ? 1 : -1));
        e->boundary = boundary;
        e->next = e->prev = nullptr;
        head = insertEdge(head, e, cursor, pool);
    }
    return cursor ? cursor : head;
}

void freeEdgeList(EdgeNode* list, EdgePool& pool)
{
    while (list) {
        EdgeNode* next = list->next;
        pool.give(list);
        list = next;
    }
}

// Expects one convex outline with its segments in drawing order: the ring is cut at the top and at
// the bottom, which is sound only if each side runs steadily downward.
void splitConvexChains(EdgeNode* raw, EdgeNode*& left, EdgeNode*& right, EdgePool& pool)
{
    left = right = nullptr;
    // Flat segments go; the others run towards larger lines, closed into a ring in list order.
    EdgeNode *first = nullptr, *last = nullptr;
    while (raw) {
        EdgeNode* n = raw;
        raw = raw->next;
        n->next = n->prev = nullptr;
        if (n->line == n->endLine) {
            pool.give(n);
            continue;
        }
        n->direction = -1;
        if (n->endLine < n->line) {
            std::swap(n->line, n->endLine);
            std::swap(n->position, n->step);
            n->direction = 1;
        }
        (last ? last->next : first) = n;
        last = n;
    }
    if (!first)
        return;
    last->next = first;
    EdgeNode *top = first, *bottom = first;
    for (EdgeNode* n = first->next; n != first; n = n->next) {
        if (n->line < top->line)
            top = n;
        if (n->endLine > bottom->endLine)
            bottom = n;
    }
    // Of two neighbours meeting at the top or bottom, the second begins the new chain. For the
    // diamond (0,4), (4,8), (8,4), (4,0), chain A is the first two segments and chain B the last
    // two.
    EdgeNode* start = top->next->line == top->line ? top->next : top;
    EdgeNode* stop = bottom->next->endLine == bottom->endLine ? bottom->next : bottom;
    if (start == stop)
        stop = stop->next;
    // Chain A runs from start up to stop, chain B from stop around to start (reversed below).
    EdgeNode *lastA = start, *lastB = stop;
    while (lastA->next != stop && lastA->next != start)
        lastA = lastA->next;
    while (lastB->next != start && lastB->next != stop)
        lastB = lastB->next;
    const bool noA = start == stop;
    // The ring is opened only after both ends are found, because both walks above follow its
    // links.
    lastA->next = nullptr;
    lastB->next = nullptr;
    auto convert = [](EdgeNode* n) {
        const int8_t direction = n->direction;
        const uint8_t boundary = n->boundary;
        makeEdge(*n, Segment { n->line, int32_t(n->position), n->endLine, int32_t(n->step) }, direction);
        n->boundary = boundary;
    };
    EdgeNode* a = noA ? nullptr : start;
    for (EdgeNode *n = a, *prev = nullptr; n; prev = n, n = n->next) {
        convert(n);
        n->prev = prev;
    }
    EdgeNode* b = nullptr;
    // Chain B was walked from bottom to top, so each node is put in front of the previous ones to
    // make it run from the top down.
    for (EdgeNode* n = stop; n;) {
        EdgeNode* next = n->next;
        convert(n);
        n->prev = nullptr;
        n->next = b;
        if (b)
            b->prev = n;
        b = n;
        n = next;
    }
    // One side alone encloses nothing; its nodes go back and both results stay null.
    if (!a || !b) {
        freeEdgeList(a, pool);
        freeEdgeList(b, pool);
        return;
    }
    // Convex sides do not cross, so their first edges settle the matter for the whole height. If
    // both start in the same column, the smaller step is the left one; in the diamond that is
    // chain B with -1 against +1.
    const bool aLeft = a->position < b->position || (a->position == b->position && a->step < b->step);
    left = aLeft ? a : b;
    right = aLeft ? b : a;
}

void fillConvexChains(EdgeNode*& left, EdgeNode*& right, int64_t lastLine, StripTarget& target, EdgePool& pool)
{
    if (!left || !right)
        return;
    const FillModes modes { 0, 0 };
    auto step = [&](EdgeNode*& chain) {
        if (!chain)
            return;
        chain->line += 1;
        chain->position += chain->step;
        // At endLine the next edge of the chain takes over on that same line, the shared corner,
        // so its position is not stepped yet.
        if (chain->line >= chain->endLine) {
            EdgeNode* next = chain->next;
            pool.give(chain);
            chain = next;
            if (chain)
                chain->prev = nullptr;
        }
    };
    // Both chains advance on each pass, even without a span, so that a later call can resume on
    // the line after lastLine.
    for (int64_t i = left->line; i <= lastLine && (left || right); ++i) {
        if (left && right && left->line == i && right->line == i) {
            LineFill fill { target, modes, i };
            fill.span(*left, *right);
        }
        step(left);
        step(right);
    }
}

// `head` is written only on success and then replaced, not extended, so a list already held there
// must be dealt with first. It may become null when no piece is left after clipping.
bool buildPolygonEdges(const int32_t* points, const int32_t* counts, int32_t contours, const ClipRect& clip,
    EdgePool& pool, EdgeNode*& head)
{
    // Nodes are taken as the pieces come (clipping adds corner pieces, most segments make one);
    // when the pool runs dry every node taken goes back and the outline is not kept.
    EdgeNode* built = nullptr;
    EdgeNode *raw = nullptr, *rawLast = nullptr, *hint = nullptr;
    bool dry = false;
    auto addPiece = [&](int32_t l0, int32_t p0, int32_t l1, int32_t p1, uint8_t code) {
        // Once the pool is dry further pieces are ignored; the loop over the contours then ends
        // after the current one.
        if (dry || (l0 == l1 && p0 == p1))
            return;
        // Pieces along the top or bottom bound made by clipping carry no fill.
        if (l0 == l1 && (code & 0x33))
            return;
        EdgeNode* e = pool.take();
        if (!e) {
            dry = true;
            return;
        }
        e->line = l0, e->position = p0, e->endLine = l1, e->step = p1;
        if (p0 == p1 && (code & 0xCC) && (p0 == clip.minPixel || p0 == clip.maxPixel))
            e->boundary = 1;
        // The contour's raw segments in order.
        (rawLast ? rawLast->next : raw) = e;
        rawLast = e;
    };
    const int32_t* p = points;
    for (int32_t c = 0; c < contours; ++c) {
        const int32_t n = counts[c];
        if (n < 2) {
            // Points of all contours lie back to back, so a skipped contour must still move p on;
            // a negative count moves it by nothing.
            p += 2 * std::max(n, 0);
            continue;
        }
        bool haveFirst = false;
        int32_t first[2] {}, last[2] {};
        uint8_t firstCode = 0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t* a = p + 2 * k;
            // The modulo joins the last point to the first, closing the contour.
            const int32_t* b = p + 2 * ((k + 1) % n);
            const Segment s { a[0], a[1], b[0], b[1] };
            Segment clipped;
            uint8_t code = 0;
            const int visible = clipSegment(s, clipped, code, clip);
            int32_t turn[3][2];
            const int count = clipTurnPoints(visible, code, s, clipped, clip, turn);
            for (int t = 0; t < count; ++t) {
                // The first point only opens the outline. It is kept with its code, so that the
                // piece back to it can be added after the loop.
                if (!haveFirst) {
                    first[0] = last[0] = turn[t][0], first[1] = last[1] = turn[t][1];
                    firstCode = code;
                    haveFirst = true;
                    continue;
                }
                addPiece(last[0], last[1], turn[t][0], turn[t][1], code);
                last[0] = turn[t][0], last[1] = turn[t][1];
            }
        }
        if (haveFirst)
            addPiece(last[0], last[1], first[0], first[1], firstCode);
        if (dry)
            break;
        // Each contour enters the table before the next is read, and its last edge serves as the
        // starting point for the next search.
        hint = buildEdgeTable(raw, hint, built, pool);
        raw = rawLast = nullptr;
        p += 2 * n;
    }
    if (dry) {
        // The unfinished contour's nodes are not in the table yet, so both lists have to be
        // returned.
        freeEdgeList(raw, pool);
        freeEdgeList(built, pool);
        return false;
    }
    head = built;
    return true;
}

} // namespace qz::raster
