// Affine matrices, integer rectangles and the polygon buffer.
#include "AffinMatrix.h"
#include "IntRect.h"
#include "PolygonBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<float> entries(const AffinMatrix& m) { return { m.a, m.b, m.c, m.d, m.e, m.f }; }

TEST(AffinMatrix, OrientationOfTurnsAndMirrors)
{
    struct Row {
        const char* what;
        AffinMatrix m;
        QuarterTurnCode turn;
        MirrorCode mirror;
    };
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
        QuarterTurnCode t = 99;
        MirrorCode m = 99;
        r.m.orientation(t, m);
        EXPECT_EQ(t, r.turn) << r.what;
        EXPECT_EQ(m, r.mirror) << r.what;
        EXPECT_EQ(r.m.swapsAxes(), (r.turn % 2) ? 1 : 0) << r.what;
    }
}

TEST(AffinMatrix, ComposeInverseAndTurns)
{
    AffinMatrix m { 2, 0, 5, 0, 4, -3 };
    AffinMatrix inv, id;
    m.inverse(inv);
    m.compose(inv, id);
    EXPECT_EQ(entries(id), entries(AffinMatrix {}));
    FloatPoint p;
    m.transformPoint({ 1, 1 }, p);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.y, 1.0f);

    AffinMatrix singular { 1, 2, 3, 2, 4, 6 };
    singular.inverse(inv);
    EXPECT_EQ(entries(inv), entries(AffinMatrix {})); // no division by a zero determinant

    AffinMatrix r { 1, 2, 3, 4, 5, 6 };
    r.rotateQuarterTurn(1);
    EXPECT_EQ(entries(r), (std::vector<float> { -4, -5, -6, 1, 2, 3 }));
    r.rotateQuarterTurn(3);
    EXPECT_EQ(entries(r), (std::vector<float> { 1, 2, 3, 4, 5, 6 }));
    AffinMatrix zero { 0, 0, 0, 0, 0, 0 };
    zero.rotateQuarterTurn(2);
    EXPECT_TRUE(std::signbit(zero.a)); // a sign flip: 0 becomes -0
    AffinMatrix q;
    q.setQuarterTurn(1);
    EXPECT_EQ(entries(q), (std::vector<float> { 0, -1, 0, 1, 0, 0 }));
    q.mirror(0xFC3F);
    EXPECT_EQ(entries(q), (std::vector<float> { 0, 1, 0, -1, 0, 0 }));
    AffinMatrix d { 2, 4, 6, 8, 10, 12 };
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
    const Row rows[] = {
        { { -20, 10, -5, 40 }, 0, {} },
        { { 10, 10, 20, 20 }, 1, { 10, 10, 20, 20 } },
        { { -50, 25, 150, 25 }, 1, { 0, 25, 100, 25 } },
        { { 50, -50, 50, 100 }, 1, { 50, 0, 50, 50 } },
        { { -2147483647, 0, 2147483647, 50 }, 1, { 0, 25, 100, 25 } },
    };
    for (const Row& r : rows) {
        IntRect s = r.segment;
        ASSERT_EQ(intrect::clipSegment(s.x0, s.y0, s.x1, s.y1, box), r.kept);
        if (r.kept) {
            EXPECT_EQ((std::vector<int> { s.x0, s.y0, s.x1, s.y1 }),
                (std::vector<int> { r.clipped.x0, r.clipped.y0, r.clipped.x1, r.clipped.y1 }));
        }
    }
    IntRect out;
    EXPECT_EQ(intrect::intersect(box, { 200, 0, 300, 10 }, out), 0);
    EXPECT_EQ((std::vector<uint32_t> { uint32_t(out.x0), uint32_t(out.y0), uint32_t(out.x1), uint32_t(out.y1) }),
        (std::vector<uint32_t> { 0x40000000, 0x40000000, 0xC0000000, 0xC0000000 }));
    EXPECT_EQ(intrect::intersect(box, { 90, 40, 300, 60 }, out), 1);
    EXPECT_EQ((std::vector<int> { out.x0, out.y0, out.x1, out.y1 }), (std::vector<int> { 90, 40, 100, 50 }));
    EXPECT_EQ(intrect::outcode(-1, 60, box), 4 | 2);
    AffinMatrix turn;
    turn.setQuarterTurn(1);
    const IntRect t = intrect::transform({ 1, 2, 3, 4 }, turn);
    EXPECT_EQ((std::vector<int> { t.x0, t.y0, t.x1, t.y1 }), (std::vector<int> { 1, -2, 3, -4 }));
}

// Storage that grows up to a limit, like the kernel's request 39.
struct Storage {
    int32_t limit;
    int grows { 0 };
    std::vector<void*> live {};
    static uint32_t grow(void* owner, GrowableBuffer& d)
    {
        auto* s = static_cast<Storage*>(owner);
        ++s->grows;
        const int32_t size = std::min(s->limit, d.requested);
        if (size <= d.current)
            return 0;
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
    static uint32_t release(void* owner, void* block)
    {
        auto* s = static_cast<Storage*>(owner);
        std::erase(s->live, block);
        std::free(block);
        return 0;
    }
    PolygonStorage view() { return PolygonStorage { this, grow, release }; }
};

TEST(PolygonBuffer, GrowsKeepingFlagsAndAnswersFull)
{
    Storage storage { 1100 * 53 + 54272 };
    {
        PolygonBuffer pb(storage.view());
        pb.start();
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
        pb.setMatrix(AffinMatrix { 2, 0, 1, 0, 1, 0 });
        s.vertex(p, 10);
        EXPECT_EQ(p.x, 21.0f);
        pb.close();
        EXPECT_EQ(pb.storedPoint(1100).x, 0.0f);
        EXPECT_EQ(pb.flag(1100), 0);
        EXPECT_EQ(pb.vertexCount(), 1100u);
        uint32_t r = 0;
        while ((r = pb.addVertex({ 1, 1 }, false)) == 0) { }
        EXPECT_EQ(r, PolygonBuffer::kFull); // the storage's limit: 112572 / 53 vertices
        EXPECT_EQ(pb.capacity(), 2124);
        EXPECT_EQ(pb.vertexCount(), 2124u);
        EXPECT_FALSE(pb.canGrow());
    }
    EXPECT_TRUE(storage.live.empty()); // the buffer goes back on destruction

    Storage roomy { 1 << 22 };
    PolygonBuffer pb(roomy.view());
    pb.start();
    for (int i = 0; i < PolygonBuffer::kMaxSubPaths; ++i)
        ASSERT_EQ(pb.newSubPath(), 0u);
    EXPECT_EQ(pb.newSubPath(), PolygonBuffer::kTooManySubPaths);
    EXPECT_FALSE(pb.carveA(1u << 20).first);
    EXPECT_TRUE(pb.carveA(100).first);
}

} // namespace
