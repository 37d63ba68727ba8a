// Affine matrices, integer rectangles and the polygon buffer.
#include "graphics/AffinMatrix.h"
#include "graphics/IntRect.h"
#include "graphics/PolygonBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Lists a matrix row by row: a, b, c, then d, e, f. Comparing the vectors uses float equality, so
// -0 and 0 count as equal; a sign of zero has to be checked with signbit instead.
std::vector<float> entries(const AffinMatrix& m) { return { m.a, m.b, m.c, m.d, m.e, m.f }; }

TEST(AffinMatrix, OrientationOfTurnsAndMirrors)
{
    // A mirror code describes the flip that comes before the turn. Turn 1 is (0 -1; 1 0); flipping
    // y first with 0xFC00 and then turning gives (0 1; 1 0), the "turn and mirror" row. Flipping x
    // first with 0x003F gives (0 -1; -1 0), the row after it.
    struct Row {
        const char* what;
        AffinMatrix m;
        QuarterTurnCode turn;
        MirrorCode mirror;
    };
    // The last row has uneven scales and a translation, neither of which may affect the answer:
    // orientation depends on which entries are nonzero and on their signs.
    const Row rows[] = {
        { "identity", { 1, 0, 0, 0, 1, 0 }, 0, 0 },
        { "mirror first row", { -1, 0, 0, 0, 1, 0 }, 0, 0x003F },
        { "mirror second row", { 1, 0, 0, 0, -1, 0 }, 0, 0xFC00 },
        { "half turn", { -1, 0, 0, 0, -1, 0 }, 2, 0 },
        { "turn 1", { 0, -1, 0, 1, 0, 0 }, 1, 0 },
        { "turn 3", { 0, 1, 0, -1, 0, 0 }, 3, 0 },
        { "turn and mirror", { 0, 1, 0, 1, 0, 0 }, 1, 0xFC00 },
        { "other turn and mirror", { 0, -1, 0, -1, 0, 0 }, 1, 0x003F },
        { "scaled", { 3, 0, 7, 0, 2, -1 }, 0, 0 },
    };
    for (const Row& r : rows) {
        // 99 is no expected answer, so an output that orientation leaves unwritten fails the
        // comparison.
        QuarterTurnCode t = 99;
        MirrorCode m = 99;
        r.m.orientation(t, m);
        EXPECT_EQ(t, r.turn) << r.what;
        EXPECT_EQ(m, r.mirror) << r.what;
        // The odd turns, 1 and 3, exchange x and y; a mirror alone does not.
        EXPECT_EQ(r.m.swapsAxes(), (r.turn % 2) ? 1 : 0) << r.what;
    }
}

// A product maps a point as the two matrices one after the other; segments cut, order and move.
TEST(TextMatrix, ProductsAndSegments)
{
    TextMatrix turn, scale;
    turn.fromAffine(AffinMatrix { 0, -1, 7, 1, 0, 9 }); // translation dropped
    // Sets the diagonal of a fresh matrix, which starts as the identity, so the other two entries
    // are 0.
    scale.m[0] = 2, scale.m[3] = 3;
    const FloatPoint p { 1, 2 };
    FloatPoint viaBoth, once, twice;
    // The argument of multiply acts on the point first: (1, 2) is scaled to (2, 6) and then turned
    // to (-6, 2). With the order exchanged the result would be (-4, 3).
    turn.multiply(scale).transformPoint(p, viaBoth);
    scale.transformPoint(p, once);
    turn.transformPoint(once, twice);
    EXPECT_EQ(viaBoth.x, twice.x);
    EXPECT_EQ(viaBoth.y, twice.y);
    EXPECT_EQ(twice.x, -6.0f);
    EXPECT_EQ(twice.y, 2.0f);
    TextMatrix into;
    // The same product in its two other forms: written to a separate matrix, and over the left
    // operand. A copy of turn is used for the second so that the first operand stays intact.
    turn.multiplyInto(scale, into);
    TextMatrix inPlace = turn;
    inPlace.multiplyInPlace(scale);
    EXPECT_EQ(std::vector<float>(into.m, into.m + 4), std::vector<float>(inPlace.m, inPlace.m + 4));
    // The product held a nonzero m[1] until here, so this notices a reset that does nothing.
    // setIdentity returns the matrix itself, which allows the chained access.
    EXPECT_EQ(inPlace.setIdentity().m[1], 0.0f);

    FloatSegment s { 4, 8, 0, 0 };
    // The fractions count from the first end: a quarter of the way from (4, 8) to (0, 0) is (3,
    // 6), three quarters is (1, 2).
    const FloatSegment half = s.subSegment(0.25f, 0.75f);
    EXPECT_EQ(std::vector<float>({ half.x1, half.y1, half.x2, half.y2 }), std::vector<float>({ 3, 6, 1, 2 }));
    EXPECT_EQ(s.length(), std::sqrt(80.0f));
    EXPECT_EQ(s.delta().x, -4.0f);
    s.swapEnds();
    EXPECT_EQ(s.x1, 0.0f);
    FloatSegment box { 5, 1, 2, 7 };
    // Each axis is sorted on its own, so only x changes: (5, 1, 2, 7) becomes (2, 1, 5, 7).
    // Scaling then gives (4, 10, 10, 70), and the subtraction (3, 9, 9, 69).
    box.normalize();
    box.scale(2, 10);
    box.subtract({ 1, 1 });
    EXPECT_EQ(std::vector<float>({ box.x1, box.y1, box.x2, box.y2 }), std::vector<float>({ 3, 9, 9, 69 }));
    box.transform(AffinMatrix { 1, 0, 5, 0, 1, -9 });
    EXPECT_EQ(std::vector<float>({ box.x1, box.y1, box.x2, box.y2 }), std::vector<float>({ 8, 0, 14, 60 }));
}

TEST(AffinMatrix, ComposeInverseAndTurns)
{
    AffinMatrix m { 2, 0, 5, 0, 4, -3 };
    AffinMatrix inv, id;
    m.inverse(inv);
    // A matrix composed with its inverse must give the identity exactly. The scales 2 and 4 are
    // powers of two, so their reciprocals and the products carry no rounding error and exact
    // comparison works.
    m.compose(inv, id);
    EXPECT_EQ(entries(id), entries(AffinMatrix {}));
    FloatPoint p;
    m.transformPoint({ 1, 1 }, p);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 1.0f);

    // The determinant is 1 * 4 - 2 * 2 = 0. The answer is then the identity, and it has to be
    // written: inv still holds the inverse of m from above.
    AffinMatrix singular { 1, 2, 3, 2, 4, 6 };
    singular.inverse(inv);
    EXPECT_EQ(entries(inv), entries(AffinMatrix {})); // no division by a zero determinant

    AffinMatrix r { 1, 2, 3, 4, 5, 6 };
    // The turn is applied after the matrix, so the translation turns with it: the new first row is
    // the negated second, and the new second row is the old first. Turn 3 undoes this.
    r.rotateQuarterTurn(1);
    EXPECT_EQ(entries(r), (std::vector<float> { -4, -5, -6, 1, 2, 3 }));
    r.rotateQuarterTurn(3);
    EXPECT_EQ(entries(r), (std::vector<float> { 1, 2, 3, 4, 5, 6 }));
    AffinMatrix zero { 0, 0, 0, 0, 0, 0 };
    // The half turn must negate the entries rather than leave zeros alone; the entries helper
    // could not see the difference.
    zero.rotateQuarterTurn(2);
    EXPECT_TRUE(std::signbit(zero.a)); // a sign flip: 0 becomes -0
    AffinMatrix q;
    q.setQuarterTurn(1);
    EXPECT_EQ(entries(q), (std::vector<float> { 0, -1, 0, 1, 0, 0 }));
    // Both mirror codes together negate both axes, which is a half turn: turn 1 becomes the matrix
    // of turn 3.
    q.mirror(0xFC3F);
    EXPECT_EQ(entries(q), (std::vector<float> { 0, 1, 0, -1, 0, 0 }));
    // A matrix from a linear part and a translation, and a linear part applied after this one's.
    AffinMatrix parts;
    // The linear part fills a, b, d, e and the point fills c and f, so the six values come out in
    // row order.
    parts.setFromParts(LinearPart { { 1, 2, 4, 5 } }, FloatPoint { 3, 6 });
    EXPECT_EQ(entries(parts), (std::vector<float> { 1, 2, 3, 4, 5, 6 }));
    AffinMatrix product;
    // The argument stands on the right of the product, so a point meets it first: the first row is
    // 1 * 0 + 2 * 1 = 2 and 1 * -1 + 2 * 0 = -1. The translation 3, 6 is carried over unchanged.
    parts.multiplyLinear(LinearPart { { 0, -1, 1, 0 } }, product);
    EXPECT_EQ(entries(product), (std::vector<float> { 2, -1, 3, 5, -4, 6 }));
    AffinMatrix d { 2, 4, 6, 8, 10, 12 };
    // Dividing by zero leaves the matrix as it was, which the next division relies on: it must
    // still start from 2, 4, 6 to reach 1, 2, 3.
    d.divide(0);
    EXPECT_EQ(d.a, 2.0f);
    d.divide(2);
    EXPECT_EQ(entries(d), (std::vector<float> { 1, 2, 3, 4, 5, 6 }));
}

TEST(IntRect, ClipIntersectTransform)
{
    const IntRect box { 0, 0, 100, 50 };
    struct Row {
        IntRect segment;
        int kept;
        IntRect clipped;
    };
    // In order: wholly left of the box, wholly inside, crossing both vertical sides, crossing both
    // horizontal sides, and a width of 4294967294, which does not fit in 32 bits. In that last row
    // y rises by 50 over the whole width, so it is 25 throughout the box.
    const Row rows[] = {
        { { -20, 10, -5, 40 }, 0, {} },
        { { 10, 10, 20, 20 }, 1, { 10, 10, 20, 20 } },
        { { -50, 25, 150, 25 }, 1, { 0, 25, 100, 25 } },
        { { 50, -50, 50, 100 }, 1, { 50, 0, 50, 50 } },
        { { -2147483647, 0, 2147483647, 50 }, 1, { 0, 25, 100, 25 } },
    };
    for (const Row& r : rows) {
        // clipSegment moves the end points in place, so it works on a copy of the row.
        IntRect s = r.segment;
        ASSERT_EQ(intrect::clipSegment(s.x0, s.y0, s.x1, s.y1, box), r.kept);
        // For a dropped segment the return value is the whole answer; the end points are not
        // compared.
        if (r.kept) {
            EXPECT_EQ((std::vector<int> { s.x0, s.y0, s.x1, s.y1 }),
                (std::vector<int> { r.clipped.x0, r.clipped.y0, r.clipped.x1, r.clipped.y1 }));
        }
    }
    IntRect out;
    // Without an overlap the output is still written, with a minimum far above the maximum
    // (0x40000000 against 0xC0000000, negative as a signed value). A caller that ignores the
    // return value therefore gets an inverted rectangle.
    EXPECT_EQ(intrect::intersect(box, { 200, 0, 300, 10 }, out), 0);
    EXPECT_EQ((std::vector<uint32_t> { uint32_t(out.x0), uint32_t(out.y0), uint32_t(out.x1), uint32_t(out.y1) }),
        (std::vector<uint32_t> { 0x40000000, 0x40000000, 0xC0000000, 0xC0000000 }));
    EXPECT_EQ(intrect::intersect(box, { 90, 40, 300, 60 }, out), 1);
    EXPECT_EQ((std::vector<int> { out.x0, out.y0, out.x1, out.y1 }), (std::vector<int> { 90, 40, 100, 50 }));
    // The point is left of x0 and past y1, so two side bits are combined into 6.
    EXPECT_EQ(intrect::outcode(-1, 60, box), 4 | 2);
    AffinMatrix turn;
    turn.setQuarterTurn(1);
    // transform does not sort its result: y0 is -2 and y1 is -4. Putting the corners in order is
    // the separate job of normalise.
    const IntRect t = intrect::transform({ 1, 2, 3, 4 }, turn);
    EXPECT_EQ((std::vector<int> { t.x0, t.y0, t.x1, t.y1 }), (std::vector<int> { 1, -2, 3, -4 }));
    const IntRect n = intrect::normalise({ 5, 1, 2, 7 });
    EXPECT_EQ((std::vector<int> { n.x0, n.y0, n.x1, n.y1 }), (std::vector<int> { 2, 1, 5, 7 }));
}

// Storage that grows up to a limit, like the kernel's request 39.
struct Storage {
    // Upper bound in bytes for a block. Requests above it are cut to it rather than refused.
    int32_t limit;
    int grows { 0 };
    // The blocks handed out and not yet released; empty after the buffer is gone means nothing
    // leaked.
    std::vector<void*> live {};
    // Raises d.current towards d.requested, keeping the old contents. The answer is 0 even when
    // the limit allows no growth, so the caller has to tell success from d.current, not from the
    // return value.
    static uint32_t grow(void* owner, GrowableBuffer& d)
    {
        auto* s = static_cast<Storage*>(owner);
        ++s->grows;
        const int32_t size = std::min(s->limit, d.requested);
        if (size <= d.current)
            return 0;
        // The new block starts zeroed, and just the old d.current bytes are copied, since the old
        // block is no longer than that. It goes back through release so that the live list stays
        // correct.
        void* block = std::calloc(1, size_t(size));
        if (d.buffer) {
            std::memcpy(block, d.buffer, size_t(d.current));
            release(owner, d.buffer);
        }
        s->live.push_back(block);
        d.buffer = block;
        d.current = size;
        return 0;
    }
    // Forgets the block before freeing it, so live does not keep a dangling pointer.
    static uint32_t release(void* owner, void* block)
    {
        auto* s = static_cast<Storage*>(owner);
        std::erase(s->live, block);
        std::free(block);
        return 0;
    }
    // The view holds a pointer to this object, so the Storage must outlive the buffers made from
    // it and stay at the same address.
    PolygonStorage view() { return PolygonStorage { this, grow, release }; }
};

TEST(PolygonBuffer, GrowsKeepingFlagsAndAnswersFull)
{
    // The limit is 112572 bytes, exactly 2124 vertices at 53 bytes. It lies between two and three
    // times 54272, so the third growth step is cut short by the limit.
    Storage storage { 1100 * 53 + 54272 };
    {
        // The inner scope destroys the buffer while storage still exists, so that the live list
        // can be checked afterwards.
        PolygonBuffer pb(storage.view());
        pb.start();
        // 1100 vertices exceed the first 1024 (54272 / 53), which forces one growth while flags
        // and points are already stored. Flags are set at multiples of 3, so 999 has one and 1000
        // has none.
        for (int i = 0; i < 1100; ++i)
            ASSERT_EQ(pb.addVertex({ float(i), float(-i) }, i % 3 == 0), 0u) << i;
        EXPECT_EQ(pb.capacity(), 2048); // 54272 / 53 first, then the limit
        const PolygonSubPath& s = pb.subPath(0);
        EXPECT_EQ(s.count, 1100);
        EXPECT_EQ(s.penFlag(999), 1); // flags moved with the growth
        EXPECT_EQ(s.penFlag(1000), 0);
        FloatPoint p;
        s.vertex(p, 1099);
        EXPECT_EQ(p.x, 1099.0f);
        s.vertex(p, 1100); // past the count: the first vertex again
        EXPECT_EQ(p.x, 0.0f);
        // The matrix is applied when a vertex is read, even through the sub-path reference taken
        // earlier: 2 * 10 + 1 = 21. The stored points are not changed.
        pb.setMatrix(AffinMatrix { 2, 0, 1, 0, 1, 0 });
        s.vertex(p, 10);
        EXPECT_EQ(p.x, 21.0f);
        pb.close();
        // Closing stores a copy of the first point behind the last one. It reads 0 and not 2 * 0 +
        // 1 = 1, because storedPoint leaves out the matrix. Its flag is 0 although the first
        // vertex has one, and it is not included in vertexCount.
        EXPECT_EQ(pb.storedPoint(1100).x, 0.0f);
        EXPECT_EQ(pb.flag(1100), 0);
        EXPECT_EQ(pb.vertexCount(), 1100u);
        uint32_t r = 0;
        // Adds until refused, so the loop depends on the buffer reporting that it is full.
        // Vertices go on being accepted after close.
        while ((r = pb.addVertex({ 1, 1 }, false)) == 0) { }
        EXPECT_EQ(r, PolygonBuffer::kFull); // the storage's limit: 112572 / 53 vertices
        EXPECT_EQ(pb.capacity(), 2124);
        EXPECT_EQ(pb.vertexCount(), 2124u);
        EXPECT_FALSE(pb.canGrow());
    }
    EXPECT_TRUE(storage.live.empty()); // the buffer goes back on destruction

    // 4 MiB is enough for the small carves but not for 1 << 20 entries, which would need at least
    // 24 MiB in layout B.
    Storage roomy { 1 << 22 };
    PolygonBuffer pb(roomy.view());
    pb.start();
    for (int i = 0; i < PolygonBuffer::kMaxSubPaths; ++i)
        ASSERT_EQ(pb.newSubPath(), 0u);
    EXPECT_EQ(pb.newSubPath(), PolygonBuffer::kTooManySubPaths);
    EXPECT_FALSE(pb.carveA(1u << 20).first);
    EXPECT_TRUE(pb.carveA(100).first);
    // Layout B: n x 20 bytes after n x 24, then n x 6.
    const PolygonBuffer::CarveA a = pb.carveA(100);
    const PolygonBuffer::CarveB b = pb.carveB(100);
    ASSERT_TRUE(b.first && b.second);
    // The first block of layout A lies 800 behind the common start, so stepping back 800 gives the
    // start that the 2400 (100 x 24) is measured from. Both layouts begin at the same place, so a
    // later carve overlays an earlier one.
    EXPECT_EQ(b.first - (a.first - 800), 2400);
    EXPECT_EQ(b.second - b.first, 2000);
    EXPECT_FALSE(pb.carveB(1u << 20).first);
}

} // namespace

#include "graphics/InkReductionHalftoner.h"

#include <random>

namespace {

// Error diffusion with two error lines (this one and the next), as a slow model.
struct DiffusionModel {
    // Pixel k uses slot k + 1. The spare slot at each end takes the error that the outermost
    // pixels push sideways, so the loop needs no bounds checks.
    std::vector<int32_t> cur, next;
    // Amount added for a set input pixel: the level times 64. Level 255 would give 16320, the
    // amount an output pixel takes away.
    int32_t a;
    explicit DiffusionModel(int width, uint8_t level)
        : cur(size_t(width) + 2, -2048), next(size_t(width) + 2, 0), a(level * 64)
    {
    }
    // Replaces the pixels of one line by their halftoned values. With level 128, a = 8192: a set
    // first pixel has c = -2048 + 8192 = 6144, above 4096, so it stays set and leaves c = 6144 -
    // 16320 = -10176.
    void line(std::vector<bool>& px, bool rtl)
    {
        const int w = int(px.size());
        std::fill(next.begin(), next.end(), 0);
        int32_t c = cur[size_t(rtl ? w : 1)];
        for (int n = 0; n < w; ++n) {
            const int k = rtl ? w - 1 - n : n;
            if (px[size_t(k)])
                c += a;
            px[size_t(k)] = c > a / 2;
            if (px[size_t(k)])
                c -= 16320;
            // One sixteenth of the error, rounded down. The next line gets 1 part ahead, 5 below
            // and 3 behind. What remains, c - 9 * e, is the 7 parts for the next pixel plus the
            // rounding remainder, so no error is lost. For c = -10176, e is -636 and -4452 goes
            // on.
            const int32_t e = c >> 4;
            // Ahead and behind depend on the direction: going left, the slot ahead of pixel k is k
            // and the one behind is k + 2. The slot ahead is also where the next pixel's stored
            // error is read.
            const int f = rtl ? k : k + 2, p = rtl ? k + 2 : k;
            next[size_t(f)] += e;
            next[size_t(k + 1)] += 5 * e;
            next[size_t(p)] += 3 * e;
            // The last pixel has no successor in the line, so its 7 parts are dropped.
            if (n < w - 1)
                c = c - 9 * e + cur[size_t(f)];
        }
        cur = next;
    }
};

TEST(InkReductionHalftoner, DiffusionMatchesTheModelBothWays)
{
    for (uint8_t level : { 64, 128, 200 }) {
        // A start at bit 5 and a width of 70 put both ends inside a byte, so partial bytes are
        // covered at either side.
        const int x0 = 5, width = 70;
        std::vector<int16_t> errors(InkReductionHalftoner::errorLineMemory(2, 100) / 2);
        InkReductionHalftoner h;
        // The second plane has the full level, which must leave it untouched while the first is
        // thinned.
        const uint8_t levels[2] = { level, 255 };
        EXPECT_EQ(h.configure(2, levels, 2, errors.data(), uint32_t(errors.size() * 2)), 0u);
        EXPECT_EQ(h.largestLine(), 100);
        DiffusionModel model(width, level);
        // Seeding with the level makes the pixels repeat from run to run.
        std::mt19937 rng(level);
        // Four lines in a row, because errors pass from one to the next both in the halftoner and
        // in the model. Odd lines run right to left.
        for (uint32_t line = 0; line < 4; ++line) {
            std::vector<uint8_t> plane0(12), plane1(12);
            for (auto& b : plane0)
                b = uint8_t(rng());
            plane1 = plane0;
            std::vector<bool> px(width);
            // The most significant bit is the leftmost pixel.
            for (int k = 0; k < width; ++k)
                px[size_t(k)] = plane0[size_t((x0 + k) / 8)] & (0x80 >> ((x0 + k) % 8));
            const std::vector<uint8_t> before = plane0;
            ASSERT_EQ(h.startLine(x0, width, line, -1, line > 0), 0u);
            uint8_t* planes[2] = { plane0.data(), plane1.data() };
            ASSERT_EQ(h.apply(planes, 12), 0u);
            model.line(px, line % 2 == 1);
            // Runs over all 96 pixels of the planes, so the 5 before the span and the 21 after it
            // are checked to be unchanged too.
            for (int x = 0; x < 96; ++x) {
                const bool got = plane0[size_t(x / 8)] & (0x80 >> (x % 8));
                const bool want = (x >= x0 && x < x0 + width) ? bool(px[size_t(x - x0)])
                                                              : bool(before[size_t(x / 8)] & (0x80 >> (x % 8)));
                ASSERT_EQ(got, want) << "level " << int(level) << " line " << line << " x " << x;
            }
            EXPECT_EQ(plane1, before); // level 255 stays as it was
        }
    }
}

TEST(InkReductionHalftoner, MaskModeAndFlags)
{
    InkReductionHalftoner h;
    const uint8_t levels[9] = { 10, 255, 128, 255, 255, 255, 255, 255, 255 };
    // 36 values for three components are 12 each. Two of them are spare end slots, which leaves
    // the largest line of 10 seen below.
    std::vector<int16_t> errors(3 * 12);
    // The answer is a set of flags, and the call still takes effect: nine components are cut to 7,
    // and the level of 10 is raised to 64.
    EXPECT_EQ(h.configure(9, levels, 2, errors.data(), uint32_t(errors.size() * 2)),
        InkReductionHalftoner::kTooManyComponents | InkReductionHalftoner::kLevelRaised);
    EXPECT_EQ(h.level(0), 64);
    EXPECT_EQ(h.count(), 7);
    h.configure(3, levels, 2, errors.data(), uint32_t(errors.size() * 2));
    EXPECT_EQ(h.largestLine(), 10);
    // Wider than the error lines: mask mode for this line.
    EXPECT_EQ(h.startLine(4, 40, 1), InkReductionHalftoner::kMaskFallback);
    EXPECT_EQ(h.mode(), 1);
    std::vector<uint8_t> p0(8, 0xFF), p1(8, 0xFF), p2(8, 0xFF);
    uint8_t* planes[3] = { p0.data(), p1.data(), p2.data() };
    // Pixels 4 to 43 reach into the sixth byte, so planes of 4 bytes are refused. This refusal and
    // the next one must not change a plane or advance the line, as the results further down show.
    EXPECT_EQ(h.apply(planes, 4), InkReductionHalftoner::kPlanesShort);
    // A missing plane is refused even though its level of 255 means that nothing would be written
    // to it.
    uint8_t* missing[3] = { p0.data(), nullptr, p2.data() };
    EXPECT_EQ(h.apply(missing, 8), InkReductionHalftoner::kPlaneMissing);
    ASSERT_EQ(h.apply(planes, 8), 0u);
    // Odd line: the inverted pattern 0x55555555 over pixels 4..43; bits outside stay.
    EXPECT_EQ(p0, (std::vector<uint8_t> { 0xF5, 0x55, 0x55, 0x55, 0x55, 0x5F, 0xFF, 0xFF }));
    EXPECT_EQ(p1, std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(h.lineIndex(), 2u);
    // Off: every level full, nothing changes.
    EXPECT_EQ(h.configure(3, levels, 0, nullptr, 0) & InkReductionHalftoner::kOff, InkReductionHalftoner::kOff);
    EXPECT_EQ(h.level(0), 255);
}

} // namespace

#include "graphics/LineTypeState.h"

namespace {

// Collects the dashes of one segment while state is 0, which means that another dash is due. The
// pattern position stays in lt for a following segment. The limit of 50 ends the loop if the state
// does not change.
std::vector<std::vector<float>> dashes(LineTypeState& lt, const FloatSegment& s, bool continuing = false)
{
    std::vector<std::vector<float>> out;
    continuing ? lt.beginSegmentContinuing(s) : lt.beginSegment(s);
    while (lt.state == 0 && out.size() < 50) {
        const FloatSegment d = lt.nextDash();
        out.push_back({ d.x1, d.y1, d.x2, d.y2 });
    }
    return out;
}

TEST(LineTypeState, CutsSegmentsIntoDashes)
{
    LineTypePattern p;
    p.count = 2;
    p.periodLength = 4;
    // A dash of 3 and a gap of 1, which together make the period of 4.
    p.elements[0] = 3, p.elements[1] = 1;
    LineTypeState lt;
    lt.init();
    lt.setPattern(0, { 1, 1 }, p);
    // 10 units: dashes 0-3, 4-7, 8-10 (the last runs past the end and carries on).
    EXPECT_EQ(dashes(lt, { 0, 0, 10, 0 }), (std::vector<std::vector<float>> { { 0, 0, 3, 0 }, { 4, 0, 7, 0 }, { 8, 0, 10, 0 } }));
    // Joined: the dash goes on for 1 unit, then the gap, then 2-5.
    EXPECT_EQ(dashes(lt, { 10, 0, 15, 0 }), (std::vector<std::vector<float>> { { 10, 0, 11, 0 }, { 12, 0, 15, 0 } }));
    // Apart: the pattern starts again.
    EXPECT_EQ(dashes(lt, { 0, 5, 2, 5 }), (std::vector<std::vector<float>> { { 0, 5, 2, 5 } }));
    // Zero length: nothing, state 2.
    EXPECT_TRUE(dashes(lt, { 1, 1, 1, 1 }).empty());
    EXPECT_EQ(lt.state, 2);

    lt.setPattern(1, { 1, 1 }, p);
    // In mode 1 just the two end points come out, as dashes of zero length.
    EXPECT_EQ(dashes(lt, { 0, 0, 10, 0 }), (std::vector<std::vector<float>> { { 0, 0, 0, 0 }, { 10, 0, 10, 0 } }));

    lt.setPattern(2, { 1, 1 }, p);
    // 10 units = 2.5 periods: 3 periods of 10/3 each, dashes of 2.5 units.
    const auto fitted = dashes(lt, { 0, 0, 10, 0 });
    // Stops the test on a wrong count, since the loop below indexes three entries.
    ASSERT_EQ(fitted.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(fitted[size_t(i)][0], i * 10.0f / 3, 1e-4) << i;
        EXPECT_NEAR(fitted[size_t(i)][2], i * 10.0f / 3 + 2.5f, 1e-4) << i;
    }

    lt.setPattern(0, { 1, 1 }, p);
    // Returns the length left in the current element, with its position in index: 1 unit into a
    // dash of 3 leaves 2. Below, 0.5 into the gap of 1 leaves 0.5.
    EXPECT_FLOAT_EQ(lt.setPhase({ 0, 0, 5, 0 }, 0, 1), 2.0f); // 5 mod 4 = 1 into the first dash of 3
    EXPECT_EQ(lt.index, 0);
    EXPECT_FLOAT_EQ(lt.setPhase({ 0, 0, 7.5f, 0 }, 0, 1), 0.5f); // 3.5: 0.5 into the gap
    EXPECT_EQ(lt.index, 1);
    LineTypePattern empty;
    lt.setPattern(0, { 1, 1 }, empty);
    EXPECT_FLOAT_EQ(lt.setPhase({ 0, 0, 5, 0 }, 1, 1), 0.0f); // no period: no division by zero
}

} // namespace

#include "graphics/DeferredAutomates.h"

#include <sstream>

namespace {

// Records each drawing call as text.
struct Recorder final : DeferredTarget {
    std::vector<std::string> calls;
    // Answer given by lineTo alone; the device calls return 0.
    uint32_t answer { 0 };
    static std::string pt(const FloatPoint& p)
    {
        // Rounds to three decimals, so the expected texts do not depend on the last bits of a
        // float.
        std::ostringstream s;
        // + 0.0f: a negative zero prints as 0.
        s << std::round(p.x * 1000) / 1000 + 0.0f << "," << std::round(p.y * 1000) / 1000 + 0.0f;
        return s.str();
    }
    // The comma operator records the call first and then returns the answer, so refused calls
    // appear in the list too.
    uint32_t lineTo(const FloatPoint& p) override { return calls.push_back("line " + pt(p)), answer; }
    uint32_t moveToDevice(const FloatPoint& p) override { return calls.push_back("move " + pt(p)), 0; }
    uint32_t lineToDeviceContinuing(const FloatPoint& p) override { return calls.push_back("draw " + pt(p)), 0; }
    uint32_t moveToDeviceRestartingPattern(const FloatPoint& p, const FloatPoint&, bool odd, bool) override
    {
        return calls.push_back("start " + pt(p) + (odd ? " odd" : " even")), 0;
    }
    // The return value says whether the clip applies. With the default false, the fills run over
    // the whole figure.
    bool deviceClip(float (&rect)[4]) const override
    {
        std::copy(std::begin(clip), std::end(clip), std::begin(rect));
        return clipped;
    }
    bool clipped { false };
    float clip[4] {};
};

TEST(DeferredAutomates, StackRunsLastPushedFirstAndRefusesOverflow)
{
    Recorder rec;
    StackAutomate stack(&rec);
    EXPECT_EQ(stack.step(), deferred::kFinished);
    // The second argument carries the number given at the push into the x coordinate, which shows
    // the order of execution. Or-ing in 7 gives an answer that step must pass on unchanged.
    auto call = [](DeferredTarget& t, int64_t extra) { return t.moveToDevice({ float(extra), 0 }) | 7u; };
    for (int i = 0; i < StackAutomate::kEntries; ++i)
        ASSERT_EQ(stack.pushCall(call, i), 0u);
    // The refused call must leave the stack as it was: the first call executed is number 9, not
    // 99.
    EXPECT_EQ(stack.pushCall(call, 99), deferred::kOutOfRange);
    EXPECT_EQ(stack.depth(), StackAutomate::kEntries);
    for (int i = 0; i < StackAutomate::kEntries; ++i)
        EXPECT_EQ(stack.step(), 7u);
    EXPECT_EQ(stack.step(), deferred::kFinished);
    EXPECT_EQ(rec.calls.front(), "move 9,0");
    EXPECT_EQ(rec.calls.back(), "move 0,0");
}

TEST(DeferredAutomates, CircleChords)
{
    struct Row {
        float sweep, chord;
        uint16_t steps;
    };
    // The count is the size of the sweep divided by the chord, whatever the sign: 360 / 5 = 72 and
    // 90 / 45 = 2. A chord of 0.1 would need 3600, but the count stops at 720.
    for (const Row& r : { Row { 360, 5, 72 }, Row { 360, 0.1f, 720 }, Row { 360, 270, 4 }, Row { -90, 45, 2 } }) {
        CircleAutomate c;
        // No step is taken here, so the null target is not drawn to.
        c.setup(nullptr, { 0, 0 }, 1, 0, r.sweep, r.chord);
        EXPECT_EQ(c.steps(), r.steps) << r.sweep << " " << r.chord;
    }
    // A chord of 270 degrees counts as 90: a full circle in 4 chords.
    Recorder rec;
    StackAutomate stack(&rec);
    CircleAutomate arc;
    // The starting point (12, 20) is not drawn; the first line ends one chord further on, at 10 +
    // 2 cos 45 = 11.414.
    arc.setup(&rec, { 10, 20 }, 2, 0, -90, 45);
    stack.pushAutomate(&arc);
    while (stack.step() != deferred::kFinished) { }
    EXPECT_EQ(rec.calls, (std::vector<std::string> { "line 11.414,18.586", "line 10,18" }));
    // A refused chord is answered and the next step goes on with the next one.
    Recorder busy;
    busy.answer = 0x200;
    CircleAutomate circle;
    circle.setup(&busy, { 0, 0 }, 1, 0, 360, 90);
    EXPECT_EQ(circle.step(), 0x200u);
    EXPECT_EQ(circle.step(), 0x200u);
    EXPECT_EQ(busy.calls, (std::vector<std::string> { "line 0,1", "line -1,0" }));
}

// One automate draws circle after circle and keeps the unit points of the last angles: each
// circle's points are those of a fresh automate, also after one stopped half-way and after
// others of other angles.
TEST(DeferredAutomates, CirclesInTurnMatchFreshOnes)
{
    struct Row {
        FloatPoint centre;
        float radius, start, sweep, chord;
        int stopAfter; // chords drawn before the next setup, -1 all
    };
    // The rows repeat the angles after a stop at 4 of 12 chords, change the chord, change the
    // start, reverse the sweep, and go back to the first angles. Kept points that are incomplete
    // or belong to other angles would show up as wrong coordinates.
    const Row rows[] = { { { 0, 0 }, 1, 0, 360, 30, 4 }, { { 10, 20 }, 2, 0, 360, 30, -1 }, { { 5, 5 }, 3, 0, 360, 45, -1 },
        { { 5, 5 }, 3, 30, 360, 45, -1 }, { { -4, 7 }, 0.5f, 30, -180, 45, -1 }, { { 1, 1 }, 7, 0, 360, 30, -1 } };
    Recorder reused;
    CircleAutomate turn;
    for (const Row& r : rows) {
        reused.calls.clear();
        reused.answer = r.stopAfter < 0 ? 0 : 0x200; // a refused chord ends the step
        turn.setup(&reused, r.centre, r.radius, r.start, r.sweep, r.chord);
        // With stopAfter -1 only kFinished ends the loop. Otherwise a step stands for one chord,
        // because the nonzero answer ends it after drawing.
        for (int k = 0; r.stopAfter < 0 || k < r.stopAfter; ++k)
            if (turn.step() == deferred::kFinished)
                break;
        Recorder fresh;
        fresh.answer = reused.answer;
        CircleAutomate once;
        once.setup(&fresh, r.centre, r.radius, r.start, r.sweep, r.chord);
        for (int k = 0; r.stopAfter < 0 || k < r.stopAfter; ++k)
            if (once.step() == deferred::kFinished)
                break;
        EXPECT_EQ(reused.calls, fresh.calls) << r.start << " " << r.sweep << " " << r.chord;
    }
}

TEST(DeferredAutomates, PolygonOutlineAndHatchFills)
{
    Storage storage { 1 << 20 };
    PolygonBuffer square(storage.view());
    square.start();
    // The repeated vertex (1, 0) makes an edge of zero length, which the outline has to skip. The
    // edge back to (0, 0) is drawn without the vertex being added again.
    for (FloatPoint p : { FloatPoint { 0, 0 }, FloatPoint { 1, 0 }, FloatPoint { 1, 0 }, FloatPoint { 1, 1 }, FloatPoint { 0, 1 } })
        square.addVertex(p, true);
    Recorder rec;
    PolygonEdgeAutomate edges;
    edges.setup(&rec, &square);
    while (edges.step() != deferred::kFinished) { }
    EXPECT_EQ(rec.calls, (std::vector<std::string> { "move 0,0", "draw 1,0", "draw 1,1", "draw 0,1", "draw 0,0" }));

    rec.calls.clear();
    PolygonFillAutomate fill;
    // Spacing 0.25 gives lines at 0, 0.25, 0.5 and 0.75. The bottom edge gets a line but the top
    // edge at 1 does not, and odd and even alternate from line to line.
    fill.setup(&rec, &square, LinearPart {}, { 0, 0 }, 0, 0.25f);
    while (fill.step() != deferred::kFinished) { }
    EXPECT_EQ(rec.calls, (std::vector<std::string> { "start 0,0 even", "draw 1,0", "start 0,0.25 odd", "draw 1,0.25",
                             "start 0,0.5 even", "draw 1,0.5", "start 0,0.75 odd", "draw 1,0.75" }));

    rec.calls.clear();
    PolygonFillWithGapsAutomate gaps;
    // The gaps are proportions of the spacing: 1 and 3 add up to 4, so the second line lies 0.5 *
    // 1 / 4 = 0.125 above the first and the group repeats at 0.5. Both lines of a group share the
    // same odd or even value.
    const float list[2] = { 1, 3 };
    gaps.setup(&rec, &square, LinearPart {}, { 0, 0 }, 0, 0.5f, 2, list);
    while (gaps.step() != deferred::kFinished) { }
    EXPECT_EQ(rec.calls, (std::vector<std::string> { "start 0,0 even", "draw 1,0", "start 0,0.125 even", "draw 1,0.125",
                             "start 0,0.5 odd", "draw 1,0.5", "start 0,0.625 odd", "draw 1,0.625" }));

    // A zero spacing has no hatch frame: nothing is drawn.
    rec.calls.clear();
    fill.setup(&rec, &square, LinearPart {}, { 0, 0 }, 0, 0);
    EXPECT_EQ(fill.step(), deferred::kFinished);
    EXPECT_TRUE(rec.calls.empty());
}

TEST(DeferredAutomates, HatchFillsStopAtTheTargetsArea)
{
    // A rectangle 450 million units tall hatched every 10 units on a page 1,000 units tall: only
    // the lines that can reach the page are drawn (two more each side), however large the figure.
    Storage storage { 1 << 20 };
    PolygonBuffer tall(storage.view());
    tall.start();
    for (FloatPoint p : { FloatPoint { 0, 0 }, FloatPoint { 300, 0 }, FloatPoint { 300, 4.5e8f }, FloatPoint { 0, 4.5e8f } })
        tall.addVertex(p, true);
    Recorder rec;
    rec.clipped = true;
    const float page[4] = { 0, 0, 1000, 1000 };
    std::copy(std::begin(page), std::end(page), std::begin(rec.clip));
    for (bool gapped : { false, true }) {
        SCOPED_TRACE(gapped ? "with gaps" : "plain");
        rec.calls.clear();
        PolygonFillAutomate fill;
        PolygonFillWithGapsAutomate gaps;
        Automate* automate = &fill;
        if (gapped) {
            gaps.setup(&rec, &tall, LinearPart {}, { 0, 0 }, 0, 10, 0, nullptr);
            automate = &gaps;
        } else
            fill.setup(&rec, &tall, LinearPart {}, { 0, 0 }, 0, 10);
        // The step limit makes a fill that ignores the clip fail quickly instead of running
        // through 45 million lines.
        int steps = 0;
        while (automate->step() != deferred::kFinished && ++steps < 1000) { }
        ASSERT_LT(steps, 1000);
        ASSERT_FALSE(rec.calls.empty());
        EXPECT_EQ(rec.calls.front(), "start 0,0 even");
        // Each line is a start and a draw, so the last start is the entry before the last. Lines
        // from 0 to 1020 in steps of 10 are 103.
        EXPECT_EQ(rec.calls[rec.calls.size() - 2], "start 0,1020 even") << "the last line two past the page";
        EXPECT_EQ(rec.calls.size(), 2u * 103);
    }
    // A page the figure does not reach: nothing.
    const float away[4] = { 0, -5000, 1000, -4000 };
    std::copy(std::begin(away), std::end(away), std::begin(rec.clip));
    rec.calls.clear();
    PolygonFillAutomate fill;
    fill.setup(&rec, &tall, LinearPart {}, { 0, 0 }, 0, 10);
    EXPECT_EQ(fill.step(), deferred::kFinished);
    EXPECT_TRUE(rec.calls.empty());
}

// Gathers the extent of the hatch segments drawn, each segment's box cut to the clip as a
// measuring display list cuts it, and how many segments were drawn.
struct ExtentRecorder final : DeferredTarget {
    // Starts inverted, so the first visible segment sets all four sides and a target that received
    // nothing is recognisable.
    float box[4] { HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF };
    int lines { 0 };
    // Makes the same recorder serve as the reference, which gets every line near the clip, and as
    // the measuring target.
    bool measuring { false };
    float clip[4] {};
    FloatPoint start;
    uint32_t lineTo(const FloatPoint&) override { return 0; }
    uint32_t moveToDevice(const FloatPoint& p) override { return start = p, 0; }
    uint32_t lineToDeviceContinuing(const FloatPoint& p) override
    {
        // Cuts the box of the segment, not the segment itself. For a slanted line this can be
        // larger than the visible part, so leaving out lines must not change this larger extent
        // either.
        const float x0 = std::max(std::min(start.x, p.x), clip[0]), y0 = std::max(std::min(start.y, p.y), clip[1]);
        const float x1 = std::min(std::max(start.x, p.x), clip[2]), y1 = std::min(std::max(start.y, p.y), clip[3]);
        if (x0 <= x1 && y0 <= y1) {
            box[0] = std::min(box[0], x0), box[1] = std::min(box[1], y0);
            box[2] = std::max(box[2], x1), box[3] = std::max(box[3], y1);
        }
        start = p;
        return 0;
    }
    uint32_t moveToDeviceRestartingPattern(const FloatPoint& p, const FloatPoint&, bool, bool) override
    {
        // Counts line starts, so a hatch line broken into several segments counts several times.
        ++lines;
        return start = p, 0;
    }
    bool deviceClip(float (&rect)[4]) const override
    {
        std::copy(std::begin(clip), std::end(clip), std::begin(rect));
        return true;
    }
    // Tells the automates that just the extent matters, which lets them leave out lines that
    // cannot change it.
    bool extentOnly() const override { return measuring; }
};

TEST(DeferredAutomates, MeasuringTargetGetsTheSameExtentFromFewLines)
{
    struct Row {
        const char* name;
        std::vector<FloatPoint> vertices;
        float angle, spacing;
        float clip[4];
    };
    const Row rows[] = {
        { "square, level lines", { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 0, 3, { -50, -50, 500, 500 } },
        { "triangle, slanted lines", { { 0, 0 }, { 200, 30 }, { 60, 170 } }, 37, 2.5f, { -50, -50, 500, 500 } },
        { "concave arrow", { { 0, 0 }, { 100, 50 }, { 0, 100 }, { 30, 50 } }, 71, 1.7f, { -50, -50, 500, 500 } },
        { "level lines reaching the page from a slanted edge", { { 0, 0 }, { 100, 0 }, { 200, 100 }, { 100, 100 } }, 0, 3,
            { 150, -50, 300, 500 } },
        { "slanted lines over a page that cuts the square", { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 30, 3,
            { 20, 35, 70, 60 } },
        { "star reaching past a page corner", { { 50, -40 }, { 70, 30 }, { 140, 40 }, { 80, 70 }, { 100, 140 }, { 50, 90 },
                                                 { 0, 140 }, { 20, 70 }, { -40, 40 }, { 30, 30 } },
            -25, 2, { 0, 0, 90, 90 } },
        { "far taller than the page", { { 0, 0 }, { 300, 0 }, { 300, 4.5e8f }, { 0, 4.5e8f } }, 0, 10, { 0, 0, 1000, 1e6f } },
    };
    // Lines without gaps take the same way in the gap automate (the second pass of a cross-hatch).
    for (bool gapped : { false, true })
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (gapped ? ", gap automate" : ""));
            Storage storage { 1 << 20 };
            PolygonBuffer polygon(storage.view());
            polygon.start();
            for (const FloatPoint& p : r.vertices)
                polygon.addVertex(p, true);
            ExtentRecorder all, measured;
            measured.measuring = true;
            // Both targets get the same polygon, angle, spacing and clip; the measuring answer is
            // the sole difference.
            for (ExtentRecorder* target : { &all, &measured }) {
                std::copy(std::begin(r.clip), std::end(r.clip), std::begin(target->clip));
                PolygonFillAutomate fill;
                PolygonFillWithGapsAutomate gaps;
                Automate* automate = &fill;
                if (gapped) {
                    gaps.setup(target, &polygon, LinearPart {}, { 0, 0 }, r.angle, r.spacing, 0, nullptr);
                    automate = &gaps;
                } else
                    fill.setup(target, &polygon, LinearPart {}, { 0, 0 }, r.angle, r.spacing);
                while (automate->step() != deferred::kFinished) { }
            }
            // If nothing were drawn, both boxes would keep their starting values and the
            // comparison would prove nothing.
            ASSERT_GT(all.lines, 0);
            for (int i = 0; i < 4; ++i)
                EXPECT_FLOAT_EQ(measured.box[i], all.box[i]) << i;
            // Four lines around each edge end, clip corner and edge-side crossing, and the last;
            // at most one segment per edge on a line.
            const int n = int(r.vertices.size());
            // Per edge there are 2 ends and 4 possible crossings with the clip sides, and the clip
            // has 4 corners: 6n + 4 places. For n = 4 the bound is 4 * 4 * 28 + 1 = 449, where the
            // tall figure takes about 100,000 lines in full.
            EXPECT_LE(measured.lines, n * 4 * (6 * n + 4) + 1) << all.lines;
        }
}

} // namespace
