// Visits for a strip leave out the elements whose answered lines miss it, and only those.
#include "KernelList.h"
#include "VisitedPaths.h"
#include "displaylist/DisplayListFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct Visits {
    std::vector<DlLines> answers; // by element
    std::vector<int32_t> seen;
    std::vector<std::vector<int32_t>> points;
    std::vector<uint8_t> asked; // by element: times the seed asked it (a seed on several threads)
};

DlLines record(void* context, int32_t index, const int32_t* points, const int32_t* counts, int32_t contours, uint8_t,
    uint32_t, const DlStroke&)
{
    auto* v = static_cast<Visits*>(context);
    v->seen.push_back(index);
    int32_t n = 0;
    for (int32_t c = 0; c < contours; ++c)
        n += counts[c];
    v->points.emplace_back(points, points + 2 * n);
    return v->answers[size_t(index)];
}

// A seed's visitor for several threads at once: each call touches only its element's slot.
DlLines answer(
    void* context, int32_t index, const int32_t*, const int32_t*, int32_t, uint8_t, uint32_t, const DlStroke&)
{
    auto* v = static_cast<Visits*>(context);
    ++v->asked[size_t(index)];
    return v->answers[size_t(index)];
}

void addLine(IDisplayList& list, float line0, float line1)
{
    DlPath path {};
    path.count = 2;
    path.kinds[0] = 1, path.kinds[1] = 2;
    path.points[0][0] = line0, path.points[0][1] = 5;
    path.points[1][0] = line1, path.points[1][1] = 9;
    ASSERT_EQ(list.addVectorPath(path, 0), 0u);
}

} // namespace

TEST(DisplayListStripVisit, ElementsWhoseLinesMissTheStripAreLeftOut)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    for (int k = 0; k < 5; ++k)
        addLine(*list, float(100 * k), float(100 * k + 50));
    Visits v;
    // Element 0 never tells its lines; the others do, 4 far below the rest.
    v.answers = { DlLines {}, DlLines { 0, 99 }, DlLines { 100, 199 }, DlLines { 150, 400 }, DlLines { 1000, 1000 } };
    struct Strip {
        const char* name;
        int32_t first, last;
        std::vector<int32_t> want;
    };
    const Strip strips[] = {
        { "first strip: nothing known yet", 0, 99, { 0, 1, 2, 3, 4 } },
        { "second strip", 100, 199, { 0, 2, 3 } },
        { "third strip", 200, 299, { 0, 3 } },
        { "the top again", 0, 99, { 0, 1 } },
        { "a strip touching a last line", 400, 655, { 0, 3 } },
        { "a strip holding a single line", 1000, 1255, { 0, 4 } },
        { "a strip overlapping the one before", 1100, 1355, { 0 } },
    };
    std::vector<std::vector<int32_t>> firstPoints;
    for (const Strip& s : strips) {
        v.seen.clear(), v.points.clear();
        list->visitVectorPathsInLines(record, &v, s.first, s.last);
        EXPECT_EQ(v.seen, s.want) << s.name;
        if (firstPoints.empty())
            firstPoints = v.points;
        for (size_t k = 0; k < v.seen.size(); ++k)
            EXPECT_EQ(v.points[k], firstPoints[size_t(v.seen[k])]) << s.name << ", element " << v.seen[k];
    }
    // The element's points as added (no transformation here).
    EXPECT_EQ(firstPoints[2], (std::vector<int32_t> { 200, 5, 250, 9 }));
    // A new element: the lines answered before are forgotten.
    addLine(*list, 20, 30);
    v.answers.push_back(DlLines { 20, 30 });
    v.seen.clear();
    list->visitVectorPathsInLines(record, &v, 200, 299);
    EXPECT_EQ(v.seen, (std::vector<int32_t> { 0, 1, 2, 3, 4, 5 }));
    // The elements freed after a partial frame: a later strip visits nothing, then the new ones.
    EXPECT_EQ(list->compact(), 1);
    v.seen.clear();
    list->visitVectorPathsInLines(record, &v, 300, 399);
    EXPECT_TRUE(v.seen.empty());
    addLine(*list, 320, 330);
    v.answers = { DlLines { 320, 330 } };
    list->visitVectorPathsInLines(record, &v, 300, 399);
    EXPECT_EQ(v.seen, (std::vector<int32_t> { 0 }));
}

// A list told what rendering its elements takes answers kDlDrain for the element that would leave
// less than that free, keeps what it holds, and takes elements again once the memory is back; the
// first element of an empty list is always taken (a drain could free nothing for it). A set-up
// within the lent memory, or within what the partition holds for it, limits nothing.
TEST(DisplayListStripVisit, ElementsBeyondTheRenderingReserveDrain)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    DlPath path {};
    path.count = 2;
    path.kinds[0] = 1, path.kinds[1] = 2;
    path.points[1][0] = 10;
    const int64_t perElement = 1000;
    auto reserve = [&](int64_t frame, int64_t lent, int64_t held) {
        DlElementReserve r;
        r.perElement = perElement, r.frame = frame, r.lent = lent, r.held = held;
        list->setElementReserve(r);
    };
    // The first element with far more than the partition as its reserve: taken all the same.
    const int64_t partition = kernel.core->available(qz::kDisplayList);
    reserve(2 * partition, 0, 0);
    ASSERT_EQ(list->addVectorPath(path, 0), 0u);
    const int32_t before = kernel.core->available(qz::kDisplayList);
    EXPECT_EQ(list->addVectorPath(path, 0), kDlDrain);
    EXPECT_EQ(kernel.core->available(qz::kDisplayList), before) << "a refused element keeps no memory";
    EXPECT_EQ(list->vectorPathCount(), 1);
    // Room for three elements' rendering next to their own bytes (a few hundred at most).
    reserve(before - 3 * perElement - 500, 0, 0);
    EXPECT_EQ(list->addVectorPath(path, 0), 0u);
    EXPECT_EQ(list->addVectorPath(path, 0), 0u);
    EXPECT_EQ(list->addVectorPath(path, 0), kDlDrain);
    EXPECT_EQ(list->vectorPathCount(), 3);
    // A set-up that the lent memory holds, or the partition once its held bytes are freed.
    const struct {
        const char* name;
        int64_t frame, lent, held;
        uint32_t answer;
    } rows[] = {
        { "lent", 2 * partition, 2 * partition + 10 * perElement, 0, 0 },
        { "just beyond the lent", 2 * partition, 2 * partition + 4 * perElement, 0, kDlDrain },
        { "held", 2 * partition, 0, 2 * partition + 10 * perElement, 0 },
        { "a set-up the partition holds", -1, 0, 0, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        reserve(row.frame, row.lent, row.held);
        const int32_t held = list->vectorPathCount();
        EXPECT_EQ(list->addVectorPath(path, 0), row.answer);
        EXPECT_EQ(list->vectorPathCount(), held + (row.answer == 0 ? 1 : 0));
    }
    list->setElementReserve(DlElementReserve {});
    EXPECT_EQ(list->addVectorPath(path, 0), 0u);
}

namespace {

// Outlines and polygons with fixed answered lines (a few never known), on a page of `lines`
// lines; the polygons are the elements whose number is a multiple of 3.
struct Page {
    dltest::KernelList kernel { 64000000 };
    Visits v;
};

void makePage(Page& page, int32_t elements, int32_t lines, uint32_t seed)
{
    ASSERT_NE(page.kernel.list, nullptr);
    uint32_t x = seed;
    auto next = [&x](uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    for (int32_t i = 0; i < elements; ++i) {
        const auto first = int32_t(next(uint32_t(lines)));
        const int32_t last = std::min(lines - 1, first + int32_t(next(i % 7 == 0 ? 2000u : 120u)));
        DlPath path {};
        const bool polygon = i % 3 == 0;
        path.count = polygon ? 3 : 2;
        path.kinds[0] = 1, path.kinds[1] = 2, path.kinds[2] = 2;
        path.points[0][0] = float(first), path.points[0][1] = 5;
        path.points[1][0] = float(last), path.points[1][1] = 9;
        path.points[2][0] = float(last), path.points[2][1] = 20;
        ASSERT_EQ(page.kernel.list->addVectorPath(path, polygon ? 1 : 0), 0u);
        page.v.answers.push_back(i % 97 == 5 ? DlLines {} : DlLines { first, last });
    }
}

// The elements a strip visit must see: those of lines not known, or that reach the strip.
std::vector<int32_t> reaching(const Visits& v, int32_t first, int32_t last)
{
    std::vector<int32_t> want;
    for (size_t i = 0; i < v.answers.size(); ++i) {
        const DlLines& l = v.answers[i];
        if (l.first > l.last || (l.first <= last && l.last >= first))
            want.push_back(int32_t(i));
    }
    return want;
}

} // namespace

// Passes that start from the elements' lines (seeded) see, strip by strip down the page, the
// elements that reach each strip in drawing order, as a pass from nothing does after its first
// strip, with strips passed over between: those leave out outlines and the polygons that start and
// end in them. Pages of many elements on few lines and of few on many (the two ways of ordering
// elements by line).
TEST(DisplayListStripVisit, SeededPassesVisitTheElementsThatReachEachStrip)
{
    const struct {
        const char* name;
        int32_t elements, lines;
        int threads; // the seed's
    } pages[] = { { "dense", 6000, 10000, 1 }, { "sparse", 700, 400000, 1 },
        { "dense, seeded on four threads", 40000, 10000, 4 } };
    for (const auto& shape : pages) {
        SCOPED_TRACE(shape.name);
        Page page;
        makePage(page, shape.elements, shape.lines, 7);
        IDisplayList& list = *page.kernel.list;
        Visits& v = page.v;
        const auto plain = list.newVisitPass();
        if (shape.threads > 1) {
            v.asked.assign(size_t(shape.elements), 0);
            list.seedVisitPasses(answer, &v, shape.threads);
            EXPECT_EQ(std::count(v.asked.begin(), v.asked.end(), 1), shape.elements)
                << "the seed asks every element once";
        } else {
            list.seedVisitPasses(record, &v);
            std::vector<int32_t> all(size_t(shape.elements));
            std::iota(all.begin(), all.end(), 0);
            EXPECT_EQ(v.seen, all) << "the seed asks every element";
        }
        const auto seeded = list.newVisitPass(), over = list.newVisitPass();
        ASSERT_TRUE(plain && seeded && over);
        // Strips of several heights down the page; `over` draws every third and passes over the rest.
        int32_t first = 0, k = 0;
        while (first < shape.lines) {
            const int32_t height = (k % 4 == 3 ? 1500 : 256) * (shape.lines / 10000);
            const int32_t last = first + height - 1;
            const std::vector<int32_t> want = reaching(v, first, last);
            v.seen.clear();
            list.visitVectorPathsInLines(plain.get(), record, &v, first, last);
            if (k > 0) {
                EXPECT_EQ(v.seen, want) << "lines " << first << "-" << last;
            }
            v.seen.clear();
            list.visitVectorPathsInLines(seeded.get(), record, &v, first, last);
            EXPECT_EQ(v.seen, want) << "seeded, lines " << first << "-" << last;
            v.seen.clear();
            if (k % 3 == 0) {
                list.visitVectorPathsInLines(over.get(), record, &v, first, last);
                EXPECT_EQ(v.seen, want) << "drawn after lines passed over, lines " << first << "-" << last;
            } else {
                list.passOverLines(over.get(), record, &v, first, last);
                std::vector<int32_t> polygons;
                for (const int32_t i : want) {
                    const DlLines& l = v.answers[size_t(i)];
                    if (i % 3 == 0 && (l.first > l.last || l.first < first || l.last > last))
                        polygons.push_back(i);
                }
                EXPECT_EQ(v.seen, polygons) << "passed over, lines " << first << "-" << last;
            }
            first = last + 1, ++k;
        }
        // The list changed: passes made now start from nothing again.
        addLine(list, 10, 20);
        v.answers.push_back(DlLines { 10, 20 });
        const auto again = list.newVisitPass();
        v.seen.clear();
        list.visitVectorPathsInLines(again.get(), record, &v, 0, 255);
        EXPECT_EQ(v.seen.size(), size_t(shape.elements) + 1);
    }
}

// The points each visit hands over: an outline's contours of two points or more, one visit each
// (a lone point left out), a filled path's contours together, a dot's second point on its first;
// the same whichever pass visits, a pass's earlier longer element not showing through.
TEST(DisplayListStripVisit, VisitsHandEachEntrysOwnPoints)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    DlPath outline {};
    const uint8_t outlineKinds[] = { 1, 1, 2, 2, 1, 2 };
    const float outlinePoints[][2] = { { 1, 1 }, { 10, 10 }, { 20, 10 }, { 20, 30 }, { 40, 40 }, { 45, 48 } };
    outline.count = 6;
    std::copy_n(outlineKinds, 6, outline.kinds);
    std::copy_n(&outlinePoints[0][0], 12, &outline.points[0][0]);
    ASSERT_EQ(list->addPath(outline), 0u);
    const uint8_t filledKinds[] = { 1, 2, 2, 1, 2, 2, 2 };
    const float filledPoints[][2] = { { 0, 0 }, { 8, 0 }, { 8, 8 }, { 2, 2 }, { 4, 2 }, { 4, 4 }, { 2, 4 } };
    ASSERT_EQ(list->fillPolygon(filledPoints, filledKinds, 7), 0u);
    DlPath dot {};
    dot.count = 2;
    dot.kinds[0] = 1, dot.kinds[1] = 2;
    // 60.4 and 60.6 are pixels 60 and 61 apart; less than half a pixel apart they make a dot.
    dot.points[0][0] = 60.4f, dot.points[0][1] = 60, dot.points[1][0] = 60.6f, dot.points[1][1] = 60.1f;
    ASSERT_EQ(list->addPath(dot), 0u);

    struct Seen {
        std::vector<std::vector<int32_t>> points, counts;
    };
    const auto collect = [](void* context, int32_t, const int32_t* points, const int32_t* counts, int32_t contours,
                             uint8_t, uint32_t, const DlStroke&) {
        auto* s = static_cast<Seen*>(context);
        int32_t n = 0;
        for (int32_t c = 0; c < contours; ++c)
            n += counts[c];
        s->points.emplace_back(points, points + 2 * n);
        s->counts.emplace_back(counts, counts + contours);
        return DlLines {};
    };
    const std::vector<std::vector<int32_t>> points = {
        { 10, 10, 20, 10, 20, 30 },
        { 40, 40, 45, 48 },
        { 0, 0, 8, 0, 8, 8, 2, 2, 4, 2, 4, 4, 2, 4 },
        { 60, 60, 60, 60 },
    };
    const std::vector<std::vector<int32_t>> counts = { { 3 }, { 2 }, { 3, 4 }, { 2 } };
    Seen all;
    list->visitVectorPaths(
        [](void* context, int32_t index, const int32_t* p, const int32_t* c, int32_t contours, uint8_t fill,
            uint32_t pen, const DlStroke& stroke) {
            auto* s = static_cast<Seen*>(context);
            int32_t n = 0;
            for (int32_t k = 0; k < contours; ++k)
                n += c[k];
            s->points.emplace_back(p, p + 2 * n);
            s->counts.emplace_back(c, c + contours);
            (void)index, (void)fill, (void)pen, (void)stroke;
        },
        &all);
    EXPECT_EQ(all.points, points);
    EXPECT_EQ(all.counts, counts);
    // Two passes of their own, and the list's, visiting alternately.
    const std::shared_ptr<DlVisitPass> one = list->newVisitPass(), two = list->newVisitPass();
    ASSERT_TRUE(one && two);
    Seen a, b, own;
    list->visitVectorPathsInLines(one.get(), collect, &a, 0, 99);
    list->visitVectorPathsInLines(two.get(), collect, &b, 0, 99);
    list->visitVectorPathsInLines(collect, &own, 0, 99);
    for (const Seen* s : { &a, &b, &own }) {
        EXPECT_EQ(s->points, points);
        EXPECT_EQ(s->counts, counts);
    }
}

// Each element keeps the raster operation, fill rule, pixel placement, cap, join and miter limit
// in force when it was added; an option set later changes only the elements after it, and one
// not given again keeps its last value.
TEST(DisplayListStripVisit, ElementsKeepTheOptionsInForceWhenTheyWereAdded)
{
    struct Step {
        const char* name;
        std::vector<std::pair<uint16_t, intptr_t>> words; // operation, first word
        float miter; // operation 138 when not 0
        uint8_t fill, rasterOperation, pixelPlacement, cap, join;
        float miterLimit;
    } steps[] = {
        { "none given", {}, 0, 1, 252, 1, DlStroke {}.cap, DlStroke {}.join, DlStroke {}.miterLimit },
        { "each given", { { 121, 1 }, { 109, 136 }, { 148, 0 }, { 112, 3 }, { 128, 2 } }, 9.5f, 2, 136, 0, 3, 2, 9.5f },
        { "some given again", { { 121, 0 }, { 148, 7 }, { 112, 300 }, { 128, -4 } }, 0, 1, 136, 1, 255, 0, 9.5f },
        { "an unrelated option", { { 150, 1 } }, 0, 1, 136, 1, 255, 0, 9.5f },
    };
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    IDisplayList& list = *kernel.list;
    const uint8_t kinds[] = { 1, 2, 2 };
    const float points[][2] = { { 0, 0 }, { 8, 0 }, { 8, 8 } };
    for (const Step& step : steps) {
        for (const auto& [number, word] : step.words) {
            DlOption option;
            option.words[0] = word;
            ASSERT_EQ(list.setOption(number, option), 0u) << number;
        }
        if (step.miter != 0) {
            DlOption option;
            option.values[0] = step.miter;
            ASSERT_EQ(list.setOption(138, option), 0u);
        }
        ASSERT_EQ(list.fillPolygon(points, kinds, 3), 0u);
        DlPath outline {};
        outline.count = 3;
        std::copy_n(kinds, 3, outline.kinds);
        std::copy_n(&points[0][0], 6, &outline.points[0][0]);
        ASSERT_EQ(list.addPath(outline), 0u);
    }
    struct Element {
        uint8_t fill;
        DlStroke stroke;
    };
    std::vector<Element> seen;
    list.visitVectorPaths(
        [](void* context, int32_t, const int32_t*, const int32_t*, int32_t, uint8_t fill, uint32_t,
            const DlStroke& stroke) {
            static_cast<std::vector<Element>*>(context)->push_back({ fill, stroke });
        },
        &seen);
    ASSERT_EQ(seen.size(), 2 * std::size(steps));
    for (size_t k = 0; k < std::size(steps); ++k) {
        const Step& step = steps[k];
        SCOPED_TRACE(step.name);
        EXPECT_EQ(int(seen[2 * k].fill), int(step.fill)); // the polygon: 1 even-odd, 2 nonzero winding
        EXPECT_EQ(int(seen[2 * k + 1].fill), 0); // the outline
        for (const Element& e : { seen[2 * k], seen[2 * k + 1] }) {
            EXPECT_EQ(int(e.stroke.rasterOperation), int(step.rasterOperation));
            EXPECT_EQ(int(e.stroke.pixelPlacement), int(step.pixelPlacement));
            EXPECT_EQ(int(e.stroke.cap), int(step.cap));
            EXPECT_EQ(int(e.stroke.join), int(step.join));
            EXPECT_EQ(e.stroke.miterLimit, step.miterLimit);
        }
    }
}

// What the list holds for strip visits follows its entries, not their points, and goes back when
// the frame's elements are freed: long outlines (every other one of two contours) and polygons.
TEST(DisplayListStripVisit, VisitMemoryFollowsTheEntriesAndIsGivenBack)
{
    dltest::KernelList kernel(64000000);
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    constexpr int kElements = 300, kPoints = 400;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame == 0 ? "first frame" : "the frame after a compaction");
        Visits v;
        for (int i = 0; i < kElements; ++i) {
            DlPath path {};
            path.count = kPoints;
            for (int k = 0; k < kPoints; ++k) {
                path.kinds[k] = (k == 0 || (i % 2 == 0 && k == kPoints / 2)) ? 1 : 2;
                path.points[k][0] = float(10 * i + k % 7), path.points[k][1] = float(k);
            }
            ASSERT_EQ(list->addVectorPath(path, i % 2 == 0 ? 0 : 1), 0u);
        }
        // A vector path is one entry, however many contours it has.
        const int64_t entries = kElements;
        const int64_t points = int64_t(kElements) * kPoints * 2 * int64_t(sizeof(int32_t));
        v.answers.assign(size_t(entries), DlLines {});
        v.asked.assign(size_t(entries), 0);
        list->seedVisitPasses(answer, &v, 1);
        list->visitVectorPathsInLines(record, &v, 0, 255);
        list->visitVectorPathsInLines(record, &v, 256, 511);
        ASSERT_EQ(v.seen.size(), size_t(2 * entries)); // every entry in both strips
        const int64_t held = list->visitBytes();
        // The entry, its lines in the pass and the seed, its places in the pass's lists, and one
        // entry's points as visited.
        EXPECT_GT(held, 0);
        EXPECT_LE(held, entries * 64 + 4096 + 2 * kPoints * int64_t(sizeof(int32_t))) << "points " << points;
        EXPECT_EQ(list->compact(), 1);
        EXPECT_EQ(list->visitBytes(), 0);
    }
}

// A visit maps each point to its nearest pixel (halves up, below zero too), the same whether
// every point of the list lies in the range mapped two coordinates at a time or one of them lies
// far beyond it (then each coordinate is mapped alone), under each matrix that keeps or exchanges
// the axes and one that does neither.
TEST(DisplayListStripVisit, PointsMapToTheirNearestPixelWhereverTheListsPointsLie)
{
    const std::vector<float> coordinates { 0.5f, 1.5f, 2.5f, -0.5f, -1.5f, -2.49f, 0.49999997f, -0.50000006f,
        1e6f + 0.5f, -123456.5f, 7.25f, 3.75f };
    struct Case {
        const char* name;
        std::function<void(IDisplayList&)> transform;
    } cases[] = {
        { "none", [](IDisplayList&) {} },
        { "translated", [](IDisplayList& l) { l.translate(-7, 5); } },
        { "halved", [](IDisplayList& l) { l.scale(0.5f, 0.5f, 0); } },
        { "a quarter turn", [](IDisplayList& l) { l.rotate(1); } },
        { "three quarter turns, mirrored", [](IDisplayList& l) { l.rotate(3), l.mirror(1); } },
        { "scaled unevenly, turned", [](IDisplayList& l) { l.scale(3.0f, 0.25f, 0), l.rotate(1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int32_t>> seen[2];
        for (int far = 0; far < 2; ++far) {
            dltest::KernelList kernel;
            ASSERT_NE(kernel.list, nullptr);
            IDisplayList& list = *kernel.list;
            c.transform(list);
            for (size_t k = 0; k + 1 < coordinates.size(); ++k) {
                DlPath path {};
                path.count = 2;
                path.kinds[0] = 1, path.kinds[1] = 2;
                path.points[0][0] = coordinates[k], path.points[0][1] = coordinates[k + 1];
                path.points[1][0] = coordinates[coordinates.size() - 1 - k], path.points[1][1] = coordinates[k];
                ASSERT_EQ(list.addVectorPath(path, 0), 0u);
            }
            if (far) {
                DlPath path {};
                path.count = 2;
                path.kinds[0] = 1, path.kinds[1] = 2;
                path.points[0][0] = 4e12f, path.points[0][1] = 1, path.points[1][0] = 2, path.points[1][1] = -4e12f;
                ASSERT_EQ(list.addVectorPath(path, 0), 0u);
            }
            list.visitVectorPaths(dltest::collectPathPoints, &seen[far]);
        }
        ASSERT_EQ(seen[0].size(), coordinates.size() - 1);
        ASSERT_EQ(seen[1].size(), coordinates.size());
        for (size_t k = 0; k < seen[0].size(); ++k)
            EXPECT_EQ(seen[0][k], seen[1][k]) << k;
        if (std::string(c.name) == "none") {
            // floor(v + 0.5) of each coordinate.
            for (size_t k = 0; k < seen[0].size(); ++k) {
                const float x = coordinates[k], y = coordinates[k + 1];
                EXPECT_EQ(seen[0][k][0], int32_t(std::floor(double(x) + 0.5))) << x;
                EXPECT_EQ(seen[0][k][1], int32_t(std::floor(double(y) + 0.5))) << y;
            }
            EXPECT_EQ(seen[1].back()[0], 1000000000);
            EXPECT_EQ(seen[1].back()[3], -1000000000);
        }
    }
}

// Each element's pen goes to the rasterizer as one whole size and, where that size is not the pen
// as drawn, a transform record whose factors carry it to the widths it was added with times what
// the frame's scales do to pens; a scaled frame's pens that the scales leave alone take the list's
// factors (scale flag 0).
TEST(DisplayListStripVisit, PensGoAsTheirSizeAndTheirTransformRecord)
{
    struct Row {
        const char* what;
        float widths[2];
        void (*frame)(IDisplayList&);
        uint16_t size;
        bool transformed;
        uint8_t scaleFlag;
        float drawn[2]; // size x factors
    };
    const Row rows[] = {
        { "a whole pen", { 3, 3 }, [](IDisplayList&) {}, 3, false, 0, { 3, 3 } },
        { "a fraction", { 2.4f, 2.4f }, [](IDisplayList&) {}, 2, true, 1, { 2.4f, 2.4f } },
        { "two sizes", { 3, 5 }, [](IDisplayList&) {}, 3, true, 1, { 3, 5 } },
        { "below a pixel", { 0.2f, 0.2f }, [](IDisplayList&) {}, 1, true, 1, { 0.2f, 0.2f } },
        { "scaled with the pens", { 3, 3 }, [](IDisplayList& l) { l.scale(2, 3, 1); }, 3, true, 1, { 6, 9 } },
        { "scaled, then turned", { 3, 3 }, [](IDisplayList& l) { l.scale(2, 3, 1), l.rotate(1); }, 3, true, 1,
            { 9, 6 } },
        { "scaled without the pens", { 3, 3 }, [](IDisplayList& l) { l.scale(2, 3, 0); }, 3, true, 0, { 3, 3 } },
        { "converted", { 4, 4 }, [](IDisplayList& l) { l.setLineWidthFactor(2); }, 4, true, 1, { 8, 4 } },
        { "scaled, then undone", { 3, 3 }, [](IDisplayList& l) { l.scale(2, 2, 1), l.undo(); }, 3, false, 0, { 3, 3 } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        dltest::KernelList kernel;
        auto& list = *kernel.list;
        list.setPenWidth(r.widths[0], r.widths[1]);
        addLine(list, 10, 20);
        r.frame(list);
        DlStroke seen;
        list.visitVectorPaths([](void* context, int32_t, const int32_t*, const int32_t*, int32_t, uint8_t, uint32_t,
                                  const DlStroke& stroke) { *static_cast<DlStroke*>(context) = stroke; },
            &seen);
        EXPECT_EQ(seen.penSizes[0], r.size);
        EXPECT_EQ(seen.penSizes[1], r.size);
        EXPECT_EQ(seen.transformed, r.transformed);
        EXPECT_EQ(seen.scaleFlag, r.scaleFlag);
        EXPECT_NEAR(seen.penSizes[0] * seen.penFactors[0], r.drawn[0], 1e-5);
        EXPECT_NEAR(seen.penSizes[1] * seen.penFactors[1], r.drawn[1], 1e-5);
        // The list's range of ratios is that of the records it hands.
        float smallest = 0, largest = 0;
        ASSERT_EQ(list.penRatios(smallest, largest), r.scaleFlag == 1);
        if (r.scaleFlag == 1) {
            EXPECT_NEAR(smallest, r.drawn[1] / r.drawn[0], 1e-5);
            EXPECT_NEAR(largest, r.drawn[1] / r.drawn[0], 1e-5);
        }
    }
    {
        // Of several records: the smallest and the largest.
        dltest::KernelList kernel;
        auto& list = *kernel.list;
        for (const float w : { 4.0f, 1.0f, 2.0f }) {
            list.setPenWidth(2, w);
            addLine(list, 10, 20);
        }
        float smallest = 0, largest = 0;
        ASSERT_TRUE(list.penRatios(smallest, largest));
        EXPECT_FLOAT_EQ(smallest, 0.5f);
        EXPECT_FLOAT_EQ(largest, 2.0f);
    }
    {
        // The range follows the elements and the transformations whether or not they were visited
        // since (a visit's strokes give it, else the elements' records).
        dltest::KernelList kernel;
        auto& list = *kernel.list;
        auto visit = [&list] {
            list.visitVectorPaths(
                [](void*, int32_t, const int32_t*, const int32_t*, int32_t, uint8_t, uint32_t, const DlStroke&) {},
                nullptr);
        };
        auto range = [&list](float expectSmallest, float expectLargest) {
            float smallest = 0, largest = 0;
            ASSERT_TRUE(list.penRatios(smallest, largest));
            EXPECT_FLOAT_EQ(smallest, expectSmallest);
            EXPECT_FLOAT_EQ(largest, expectLargest);
        };
        for (const float w : { 4.0f, 1.0f, 4.0f, 2.0f }) {
            list.setPenWidth(2, w);
            addLine(list, 10, 20);
        }
        range(0.5f, 2.0f);
        visit();
        range(0.5f, 2.0f);
        list.setPenWidth(2, 8);
        addLine(list, 30, 40);
        range(0.5f, 4.0f);
        visit();
        range(0.5f, 4.0f);
        list.scale(1, 3, 1);
        range(1.5f, 12.0f);
        visit();
        range(1.5f, 12.0f);
        list.setLineWidthFactor(3);
        range(0.5f, 4.0f);
        visit();
        range(0.5f, 4.0f);
    }
    // The smallest pen size is a pixel, or the transformation's line width (0 for none), and there
    // is no pen-width map, unless front-ends forward them.
    dltest::KernelList kernel;
    auto& list = *kernel.list;
    EXPECT_EQ(list.smallestPenSize(), 1);
    EXPECT_EQ(list.penWidthMap(), nullptr);
    list.setLineWidth(5);
    EXPECT_EQ(list.smallestPenSize(), 5);
    list.setLineWidth(0);
    EXPECT_EQ(list.smallestPenSize(), 1);
    list.setLineWidth(5);
    static const uint8_t map[] = { 2, 1, 3 };
    DlOption smallest, mapOption;
    smallest.words[0] = 4, mapOption.words[0] = reinterpret_cast<intptr_t>(map);
    list.setOption(59, smallest);
    list.setOption(71, mapOption);
    EXPECT_EQ(list.smallestPenSize(), 4);
    EXPECT_EQ(list.penWidthMap(), map);
}

namespace {
// The box of the points a visit of the vector elements hands out, as the kernel measures a
// frame's ink: contours of fewer than two points (three when filled) left out.
DlBox visitedInk(IDisplayList& list)
{
    DlBox box { 0x40000000, 0x40000000, -0x40000000, -0x40000000 };
    list.visitVectorPaths(
        [](void* context, int32_t, const int32_t* points, const int32_t* counts, int32_t contours, uint8_t fill,
            uint32_t, const DlStroke&) {
            DlBox& b = *static_cast<DlBox*>(context);
            for (int32_t c = 0, at = 0; c < contours; at += counts[c++]) {
                if (counts[c] < (fill == 0 ? 2 : 3))
                    continue;
                for (int32_t i = at; i < at + counts[c]; ++i) {
                    b.x0 = std::min(b.x0, points[2 * i]), b.x1 = std::max(b.x1, points[2 * i]);
                    b.y0 = std::min(b.y0, points[2 * i + 1]), b.y1 = std::max(b.y1, points[2 * i + 1]);
                }
            }
        },
        &box);
    return box;
}

void addPoints(IDisplayList& list, std::initializer_list<std::array<float, 3>> points, int how)
{
    DlPath path {};
    path.count = 0;
    for (const auto& p : points) {
        path.kinds[path.count] = uint8_t(p[0]);
        path.points[path.count][0] = p[1], path.points[path.count][1] = p[2];
        ++path.count;
    }
    if (how == 0) {
        ASSERT_EQ(list.addPath(path), 0u);
    } else if (how == 1) {
        ASSERT_EQ(list.fillPolygon(path.points, path.kinds, path.count), 0u);
    } else {
        ASSERT_EQ(list.addVectorPath(path, uint8_t(how - 2)), 0u);
    }
}
} // namespace

// The list tells the box of the points a visit draws without visiting them, or says it cannot:
// pen moves, a polygon's two-point contours, white paths and dots' second points are no ink,
// and a two-point line is a dot only under a matrix that brings its points within half a pixel.
TEST(DisplayListStripVisit, TheInkBoxToldIsTheBoxOfThePointsAVisitDraws)
{
    const uint8_t white[12] { 0, 0, 0, 0, 255, 255, 255 }, black[12] {};
    struct Case {
        const char* name;
        std::function<void(IDisplayList&)> add;
        bool told; // under a matrix that keeps or exchanges the axes
    } cases[] = {
        { "nothing", [](IDisplayList&) {}, true },
        { "outlines with pen moves",
            [](IDisplayList& l) {
                addPoints(
                    l, { { 1, -900, -900 }, { 1, 10, 20 }, { 2, 40.4f, 25.6f }, { 2, 30, 70 }, { 1, 800, 900 } }, 0);
                addPoints(l, { { 1, 3000, 3000 } }, 0);
                addPoints(l, { { 1, -3000, -3000 }, { 1, 5000, 5000 } }, 0); // two moves
            },
            true },
        { "a polygon's two-point contour",
            [](IDisplayList& l) {
                addPoints(l, { { 1, 5, 5 }, { 2, 50, 5 }, { 2, 5, 60.5f }, { 1, -400, 7 }, { 2, 700, 7 } }, 1);
                addPoints(l, { { 1, 100, 100 }, { 2, 120, 100 } }, 3);
            },
            true },
        { "a white path",
            [&](IDisplayList& l) {
                addPoints(l, { { 1, 10, 10 }, { 2, 20, 30 } }, 0);
                l.setPenColour(white);
                addPoints(l, { { 1, -5000, -5000 }, { 2, 5000, 5000 }, { 2, 0, 9000 } }, 0);
                l.setPenColour(black);
                addPoints(l, { { 1, 60, 10 }, { 2, 70, 11 }, { 2, 65, 12 } }, 0);
            },
            true },
        { "a dot",
            [](IDisplayList& l) {
                addPoints(l, { { 1, 10, 10 }, { 2, 20, 30 }, { 2, 25, 30 } }, 0);
                const float point[2] { 400, -300 }, segment[4] { 0, 0, 1000, 0 };
                ASSERT_EQ(l.addDot(point, segment), 0u);
            },
            true },
        { "two-point lines, some of them dots",
            [](IDisplayList& l) {
                addPoints(l, { { 1, 10, 10 }, { 2, 20.4f, 30 } }, 0);
                addPoints(l, { { 1, 500.4f, 500.4f }, { 2, 500.8f, 500.8f } }, 0);
                addPoints(l, { { 1, 100, 100 }, { 2, 100.3f, 100.2f } }, 2); // a vector path: no dot
                addPoints(l, { { 1, -200.8f, 7 }, { 2, -201.6f, 7 } }, 0);
                addPoints(l, { { 1, 0, -300.8f }, { 2, 0, -301.7f } }, 0);
            },
            true },
        { "more two-point lines than are kept",
            [](IDisplayList& l) {
                for (int k = 0; k < 40; ++k)
                    addPoints(l, { { 1, float(k), 0 }, { 2, float(k) + 0.25f, 0.25f } }, 0);
            },
            false },
        { "under a window",
            [](IDisplayList& l) {
                DlOption window {};
                window.values[0] = 0, window.values[1] = 0, window.values[2] = 50, window.values[3] = 50;
                ASSERT_EQ(l.setOption(162, window), 0u);
                addPoints(l, { { 1, 10, 10 }, { 2, 200, 30 }, { 2, 25, 30 } }, 0);
            },
            false },
        { "a point not finite",
            [](IDisplayList& l) {
                addPoints(l, { { 1, 10, 10 }, { 2, INFINITY, 30 }, { 2, 25, 30 } }, 0);
            },
            false },
    };
    struct Matrix {
        const char* name;
        std::function<void(IDisplayList&)> transform;
    } matrices[] = {
        { "none", [](IDisplayList&) {} },
        { "translated", [](IDisplayList& l) { l.translate(-7, 5); } },
        { "halved", [](IDisplayList& l) { l.scale(0.5f, 0.5f, 0); } },
        { "tripled", [](IDisplayList& l) { l.scale(3, 3, 0); } },
        { "a quarter turn", [](IDisplayList& l) { l.rotate(1); } },
        { "three quarter turns, mirrored", [](IDisplayList& l) { l.rotate(3), l.mirror(1); } },
        { "scaled unevenly, turned", [](IDisplayList& l) { l.scale(3.0f, 0.25f, 0), l.rotate(1); } },
    };
    for (const Case& c : cases) {
        for (const Matrix& m : matrices) {
            SCOPED_TRACE(std::string(c.name) + ", " + m.name);
            dltest::KernelList kernel;
            ASSERT_NE(kernel.list, nullptr);
            IDisplayList& list = *kernel.list;
            c.add(list);
            // Added before and after the matrix: the box is the one under the matrix now.
            m.transform(list);
            DlBox told {};
            ASSERT_EQ(list.vectorInkBox(told), c.told);
            if (!c.told)
                continue;
            const DlBox visited = visitedInk(list);
            EXPECT_EQ(told.x0, visited.x0);
            EXPECT_EQ(told.y0, visited.y0);
            EXPECT_EQ(told.x1, visited.x1);
            EXPECT_EQ(told.y1, visited.y1);
            // Asked again once the visit has made its entries, and after the list is emptied.
            DlBox again {};
            ASSERT_TRUE(list.vectorInkBox(again));
            EXPECT_EQ(again.x0, visited.x0);
            EXPECT_EQ(again.x1, visited.x1);
        }
    }
    // A frame's elements given back start the box anew.
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    for (int k = 0; k < 40; ++k)
        addPoints(*kernel.list, { { 1, float(k), 0 }, { 2, float(k) + 0.25f, 0.25f } }, 0);
    DlBox box {};
    ASSERT_FALSE(kernel.list->vectorInkBox(box));
    ASSERT_EQ(kernel.list->compact(), 1);
    addPoints(*kernel.list, { { 1, 3, 4 }, { 2, 9, 2 }, { 2, 5, 8 } }, 0);
    ASSERT_TRUE(kernel.list->vectorInkBox(box));
    EXPECT_EQ(box.x0, 3);
    EXPECT_EQ(box.y0, 2);
    EXPECT_EQ(box.x1, 9);
    EXPECT_EQ(box.y1, 8);
}

// An element added after another under the same pen, colour and options shares its stroke and pen;
// one thing changed between them gives the later element its own, whatever the change.
TEST(DisplayListStripVisit, ElementsOneAfterAnotherKeepTheirOwnStrokesAndPens)
{
    struct Seen {
        uint32_t pen;
        DlStroke stroke;
    };
    auto option = [](IDisplayList& l, uint16_t number, intptr_t word, float value = 0) {
        DlOption o;
        o.words[0] = word;
        o.values[0] = value, o.values[1] = value, o.values[2] = value + 40, o.values[3] = value + 40;
        ASSERT_EQ(l.setOption(number, o), 0u);
    };
    const uint8_t red[12] { 0, 0, 0, 0, 200, 10, 10 };
    struct Case {
        const char* name;
        std::function<void(IDisplayList&)> change;
        std::function<bool(const Seen&, const Seen&)> differ;
    } cases[] = {
        { "pen width", [](IDisplayList& l) { l.setPenWidth(6, 6); },
            [](const Seen& a, const Seen& b) {
                return a.pen != b.pen && a.stroke.penSizes[0] != b.stroke.penSizes[0];
            } },
        { "pen width across", [](IDisplayList& l) { l.setPenWidth(1, 3); },
            [](const Seen& a, const Seen& b) {
                return a.pen != b.pen && a.stroke.penFactors[1] != b.stroke.penFactors[1];
            } },
        { "colour", [&](IDisplayList& l) { l.setPenColour(red); },
            [](const Seen& a, const Seen& b) { return a.stroke.fill[4] != b.stroke.fill[4]; } },
        { "draw mode", [](IDisplayList& l) { l.setDrawMode(2); },
            [](const Seen& a, const Seen& b) { return a.stroke.drawMode != b.stroke.drawMode; } },
        { "raster operation", [&](IDisplayList& l) { option(l, 109, 136); },
            [](const Seen& a, const Seen& b) { return a.stroke.rasterOperation != b.stroke.rasterOperation; } },
        { "pixel placement", [&](IDisplayList& l) { option(l, 148, 0); },
            [](const Seen& a, const Seen& b) { return a.stroke.pixelPlacement != b.stroke.pixelPlacement; } },
        { "cap", [&](IDisplayList& l) { option(l, 112, 3); },
            [](const Seen& a, const Seen& b) { return a.stroke.cap != b.stroke.cap; } },
        { "join", [&](IDisplayList& l) { option(l, 128, 2); },
            [](const Seen& a, const Seen& b) { return a.stroke.join != b.stroke.join; } },
        { "miter limit", [&](IDisplayList& l) { option(l, 138, 0, 9.5f); },
            [](const Seen& a, const Seen& b) { return a.stroke.miterLimit != b.stroke.miterLimit; } },
        { "a window", [&](IDisplayList& l) { option(l, 162, 0, 10); },
            [](const Seen& a, const Seen& b) { return a.stroke.windowed != b.stroke.windowed; } },
        { "another window", [&](IDisplayList& l) { option(l, 162, 0, 10), option(l, 162, 0, 20); },
            [](const Seen& a, const Seen& b) { return a.stroke.window.x0 != b.stroke.window.x0; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dltest::KernelList kernel;
        ASSERT_NE(kernel.list, nullptr);
        IDisplayList& list = *kernel.list;
        // "another window" starts under the first window: the first element is windowed too.
        if (std::string(c.name) == "another window")
            option(list, 162, 0, 10);
        addPoints(list, { { 1, 0, 0 }, { 2, 30, 0 }, { 2, 30, 30 } }, 0);
        addPoints(list, { { 1, 5, 5 }, { 2, 35, 5 }, { 2, 35, 35 } }, 0);
        if (std::string(c.name) == "another window")
            option(list, 162, 0, 20);
        else
            c.change(list);
        addPoints(list, { { 1, 0, 0 }, { 2, 30, 0 }, { 2, 30, 30 } }, 0);
        addPoints(list, { { 1, 5, 5 }, { 2, 35, 5 }, { 2, 35, 35 } }, 1);
        std::vector<Seen> seen;
        list.visitVectorPaths(
            [](void* context, int32_t, const int32_t*, const int32_t*, int32_t, uint8_t, uint32_t pen,
                const DlStroke& stroke) {
                static_cast<std::vector<Seen>*>(context)->push_back({ pen, stroke });
            },
            &seen);
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_FALSE(c.differ(seen[0], seen[1])) << "the same pen and options";
        EXPECT_TRUE(c.differ(seen[1], seen[2])) << "the change";
        EXPECT_FALSE(c.differ(seen[2], seen[3])) << "the same pen and options after the change";
    }
}
