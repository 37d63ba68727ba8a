// The graphics layer drawing into our display list: tables of calls and the elements they give.
#include "displaylist/DisplayListFactory.h"
#include "displaylist/DisplayListOperations.h"
#include "framework/RasterBuffer.h"
#include "frontend/QuorbAutomate.h"
#include "frontends/fonts/LabelRenderer.h"
#include "frontends/fonts/VurnLabelSink.h"
#include "graphics/DeferredAutomates.h"
#include "graphics/FontAbort.h"
#include "graphics/VurnLight.h"
#include "kernel/QzPdlMemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the drain callback needs to do its work, and a count by which a test can tell how often the
// list was full.
struct Drain {
    IDisplayList* list { nullptr };
    int calls { 0 };
};

// Called when the display list has no room for an element. An answer of 0 says that compacting
// freed something and the element may be sent again; 0x80000 says that nothing could be freed, so
// trying again is pointless. The user pointer has to lead to a Drain, as the cast can't check it.
uint32_t drainList(void* user)
{
    auto* d = static_cast<Drain*>(user);
    ++d->calls;
    return d->list->compact() ? 0 : 0x80000;
}

// The host side of requests 39 and 40 (buffers from the C heap); no other request is answered.
uint32_t answerBuffers(void*, HostRequest* r, intptr_t, intptr_t)
{
    // Request 39 asks for a buffer or for a larger one. Word 1 is the wanted size, word 2 the
    // present size, and the old address lies 8 bytes into the answer. When there is an old block,
    // the wanted size must not be smaller than the present one, because the copy takes all the
    // present bytes.
    if (r->code == 39) {
        const int32_t requested = r->word(1), current = r->word(2);
        void* old = nullptr;
        std::memcpy(&old, r->answer + 8, sizeof old);
        void* block = std::calloc(1, size_t(requested));
        if (old)
            std::memcpy(block, old, size_t(current));
        std::free(old);
        // The reply goes into the places the question came from: the new size into word 2 and the
        // new address over the old. The old block is already freed, so the requester has to take
        // up the new address. Memcpy is used because the answer is raw bytes without a pointer
        // type.
        r->setWord(2, requested);
        std::memcpy(r->answer + 8, &block, sizeof block);
        return 0;
    }
    if (r->code == 40) {
        std::free(r->pointer());
        return 0;
    }
    // Anything else counts as unanswered, and the layer falls back on what it has built in, such
    // as the 32-wide halftone matrix that a test below checks.
    return 0x1000000;
}

// The smallest automate a layer can run on: it passes the callbacks to its base and does no work
// of its own. The message record and the drain are handed over by address, so both have to outlive
// it; here they are members of the fixture.
class TestAutomate final : public QuorbAutomate {
public:
    TestAutomate(PtrOf<IMemoryManager> mm, QzMessageRecord& record, Drain& drain)
        : QuorbAutomate(nullptr, std::move(mm), answerBuffers, &record, &drain, drainList)
    {
    }
    uint32_t step() override { return 0; }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 0x400; }
};

class GraphicsLayer : public ::testing::Test {
protected:
    // Builds everything from the bottom up: memory manager, display list, automate, layer. The
    // argument is the list's allowance; 100 leaves room for a single path of two points. The
    // matrices are the identity and the first scaling pair is (1, 1), so the coordinates and
    // widths in the expected texts are those the test passed in.
    void make(int64_t displayListBytes)
    {
        core.reset(QzPdlMemoryManager::create(100000 + displayListBytes, 100000, false));
        ASSERT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()), 1);
        list = DisplayListFactory::create(mm, 32768, 100000, "");
        drain.list = list;
        automate = std::make_unique<TestAutomate>(mm, record, drain);
        layer = std::make_unique<VurnLight>(list, mm, automate.get());
        layer->setDeviceMatrix(AffinMatrix {});
        layer->setPhysicalMatrix(AffinMatrix {});
        layer->setScalingPoint1({ 1, 1 });
        layer->setPen(&pen, 1);
    }
    // The layer goes before the automate and the list because it points to both. Tests also call
    // this between cases and set the list to null themselves; without that, the framework's own
    // call at the end would release the same list a second time.
    void TearDown() override
    {
        layer.reset();
        automate.reset();
        if (list)
            DisplayListFactory::release(list);
    }
    // A new layer over a new list whose pen widths scale by the reference pairs (2, 4) and (6, 2).
    void makeScaled()
    {
        TearDown();
        list = nullptr;
        make(200000);
        layer->setScalingPoint1({ 2, 4 });
        layer->setScalingPoint2({ 6, 2 });
    }

    // Members are destroyed in reverse order, so the memory manager, declared first, is still
    // there when the interface pointer to it is given up.
    std::unique_ptr<QzPdlMemoryManager> core;
    PtrOf<IMemoryManager> mm;
    IDisplayList* list { nullptr };
    QzMessageRecord record;
    Drain drain;
    std::unique_ptr<TestAutomate> automate;
    std::unique_ptr<VurnLight> layer;
    PenState pen;
};

TEST_F(GraphicsLayer, CallsGiveElements)
{
    // One case holds the calls to make and the complete text the list must then have, so a surplus
    // element fails it as well as a missing one.
    struct Row {
        const char* what;
        std::function<void(VurnLight&, PolygonBuffer&)> calls;
        const char* elements;
    };
    // In the expected texts w is the pen width in x and y, c the colour, M a move and D a draw. An
    // untouched PenState gives the width 0.35 and the colour 255,0,0 seen in these cases.
    const Row rows[] = {
        { "solid lines",
            [](VurnLight& v, PolygonBuffer&) {
                v.moveTo({ 0, 0 });
                v.lineTo({ 10, 0 });
                v.lineTo({ 10, 5 });
            },
            "path w=0.35,0.35 c=255,0,0 M 0,0 D 10,0 D 10,5\n" },
        { "dashed line",
            [](VurnLight& v, PolygonBuffer&) {
                LineTypeState lt;
                LineTypePattern p;
                // Three units of ink and one of gap make a period of 4. On a line of 10 the dashes
                // are 0 to 3 and 4 to 7, and the third starts at 8 and is cut at the line's end
                // instead of running on to 11.
                p.count = 2, p.periodLength = 4, p.elements[0] = 3, p.elements[1] = 1;
                lt.setPattern(0, { 1, 1 }, p);
                v.setAttributeRecord(lt);
                v.moveTo({ 0, 0 });
                v.lineTo({ 10, 0 });
            },
            "path w=0.35,0.35 c=255,0,0 M 0,0 D 3,0 M 4,0 D 7,0 M 8,0 D 10,0\n" },
        { "dots at the ends",
            [](VurnLight& v, PolygonBuffer&) {
                LineTypeState lt;
                LineTypePattern p;
                p.count = 2, p.periodLength = 4, p.elements[0] = 3, p.elements[1] = 1;
                // Kind 1 puts a dot on each end of the line and nothing between, so the dash of 3
                // in the pattern leaves no trace in the result.
                lt.setPattern(1, { 1, 1 }, p);
                v.setAttributeRecord(lt);
                v.moveTo({ 0, 0 });
                v.lineTo({ 10, 0 });
            },
            // Each dot a quarter unit on along the line, which gives the dot its direction.
            "dot w=0.35,0.35 c=255,0,0 M 0,0 D 0.25,0\ndot w=0.35,0.35 c=255,0,0 M 10,0 D 10.25,0\n" },
        { "dashes and dots",
            [](VurnLight& v, PolygonBuffer&) {
                LineTypeState lt;
                LineTypePattern p;
                // An element of length 0 is a dot. The first comes after 3 of ink and 1 of gap, at
                // 4, and the next one period of 5 later, at 9.
                p.count = 4, p.periodLength = 5, p.elements[0] = 3, p.elements[1] = 1, p.elements[2] = 0,
                p.elements[3] = 1;
                lt.setPattern(0, { 1, 1 }, p);
                v.setAttributeRecord(lt);
                v.moveTo({ 0, 0 });
                v.lineTo({ 0, 10 });
            },
            // The dots go to the list at once, while the dashes wait in the path; the next
            // period's dash begins at the end.
            "dot w=0.35,0.35 c=255,0,0 M 0,4 D 0,4.25\ndot w=0.35,0.35 c=255,0,0 M 0,9 D 0,9.25\n"
            "dot w=0.35,0.35 c=255,0,0 M 0,10 D 0,10.25\n"
            "path w=0.35,0.35 c=255,0,0 M 0,0 D 0,3 M 0,5 D 0,8 M 0,10\n" },
        { "circle through the deferred stack",
            [](VurnLight& v, PolygonBuffer&) {
                v.moveTo({ 12, 10 });
                // The stack is given the address of the circle and works on it step by step, so
                // the circle has to live until the loop has seen kFinished. The start (12, 10) is
                // the centre plus the radius of 2 at angle 0, and chords of 90 degrees make 360 /
                // 90 = 4 sides.
                StackAutomate stack(&v);
                CircleAutomate circle;
                circle.setup(&v, { 10, 10 }, 2, 0, 360, 90);
                stack.pushAutomate(&circle);
                while (stack.step() != deferred::kFinished) { }
            },
            "path w=0.35,0.35 c=255,0,0 M 12,10 D 10,12 D 8,10 D 10,8 D 12,10\n" },
        { "polygon outline",
            [](VurnLight& v, PolygonBuffer& pb) {
                pb.start();
                for (FloatPoint p : { FloatPoint { 0, 0 }, FloatPoint { 4, 0 }, FloatPoint { 4, 4 }, FloatPoint { 0, 4 } })
                    pb.addVertex(p, true);
                // The automate closes the figure by itself: four vertices give four draws, the
                // last one back to the first vertex.
                PolygonEdgeAutomate edges;
                edges.setup(&v, &pb);
                while (edges.step() != deferred::kFinished) { }
            },
            "path w=0.35,0.35 c=255,0,0 M 0,0 D 4,0 D 4,4 D 0,4 D 0,0\n" },
        { "polygon hatch fill",
            [](VurnLight& v, PolygonBuffer& pb) {
                pb.start();
                for (FloatPoint p : { FloatPoint { 0, 0 }, FloatPoint { 4, 0 }, FloatPoint { 4, 4 }, FloatPoint { 0, 4 } })
                    pb.addVertex(p, true);
                PolygonFillAutomate fill;
                // The hatch runs at angle 0 with a spacing of 2. In a square of height 4 that
                // gives lines at 0 and 2; the upper edge at 4 gets none.
                fill.setup(&v, &pb, LinearPart {}, { 0, 0 }, 0, 2);
                while (fill.step() != deferred::kFinished) { }
            },
            "path w=0.35,0.35 c=255,0,0 M 0,0 D 4,0 M 0,2 D 4,2\n" },
    };
    for (const Row& row : rows) {
        make(200000);
        {
            // The polygon buffer works on storage that belongs to the automate. The inner block
            // makes it go before TearDown destroys that automate.
            PolygonBuffer pb(automate->polygonStorage());
            row.calls(*layer, pb);
            // Lines are gathered in the layer's path and reach the list only on a flush, so
            // leaving this out would make the text lack the last path.
            layer->flushPath();
            EXPECT_EQ(list->elementText(), row.elements) << row.what;
        }
        TearDown();
        list = nullptr;
    }
}

TEST_F(GraphicsLayer, FullDisplayListIsDrainedAndThePathSentAgain)
{
    // Room for one path of two points only.
    make(100);
    layer->moveTo({ 0, 0 });
    layer->lineTo({ 1, 1 });
    EXPECT_EQ(layer->flushPath(), 0u);
    // A flush keeps the last point, so this line starts at (1, 1) without a move. The list is
    // still full with the first path; the second is refused, the drain frees the first, and the
    // second is sent again. That is why one drain is counted and one path is left.
    layer->lineTo({ 2, 2 });
    EXPECT_EQ(layer->flushPath(), 0u);
    EXPECT_EQ(drain.calls, 1);
    EXPECT_EQ(list->elementText(), "path w=0.35,0.35 c=255,0,0 M 1,1 D 2,2\n");

    // A path that never fits: nothing can be freed, bit 4, and the path is dropped.
    for (int i = 0; i < 100; ++i)
        layer->lineTo({ float(i), 0 });
    // The status may carry other bits besides this one, so it is masked. The count of 1 afterwards
    // is the kept last point, from which drawing can go on.
    EXPECT_EQ(layer->flushPath() & VurnLight::kNotDrained, VurnLight::kNotDrained);
    EXPECT_EQ(layer->pathCount(), 1);
}

TEST_F(GraphicsLayer, DashesAreBoundedByTheLineLength)
{
    // Lines of 100 device units whose patterns would cut a thousand dashes or more, or never end:
    // at most a few dashes a unit, ink along the whole line where the pattern has a length, and
    // the pen at the line's end.
    struct Row {
        const char* what;
        int32_t kind;
        uint16_t count;
        // The ink and gap lengths, whose sum is used as the period. Rows with a count of 0 leave
        // them at 0.
        float elements[2];
        bool inked;
    } rows[] = {
        { "continuous, period of 1/1000 unit", 0, 2, { 0.0005f, 0.0005f }, true },
        { "fitted, period of 1/1000 unit", 2, 2, { 0.0005f, 0.0005f }, true },
        { "continuous, period of 1e-30 units", 0, 2, { 5e-31f, 5e-31f }, true },
        { "elements of no length", 0, 2, { 0, 0 }, false },
        { "no elements", 0, 0, { 0, 0 }, false },
        { "continuous, 10 dashes a unit", 0, 2, { 0.05f, 0.05f }, true },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The list is made large so the limit on the number of elements is met by the dash cutting
        // itself and not by a list that ran full.
        make(4000000);
        LineTypeState lt;
        LineTypePattern p;
        p.count = r.count, p.periodLength = r.elements[0] + r.elements[1];
        p.elements[0] = r.elements[0], p.elements[1] = r.elements[1];
        lt.setPattern(r.kind, { 1, 1 }, p);
        layer->setAttributeRecord(lt);
        layer->moveTo({ 0, 0 });
        layer->lineTo({ 100, 0 });
        // A drain that could free nothing is tolerated here; any other bit in the status fails the
        // case.
        EXPECT_EQ(layer->flushPath() & ~VurnLight::kNotDrained, 0u);
        EXPECT_EQ(layer->devicePoint().x, 100.0f);
        // The limit follows the line's length and not the pattern: for two elements it is 4 * 4 *
        // 102 = 1632. Cut literally, a period of 1/1000 on 100 units would give 100,000 dashes.
        EXPECT_LE(list->elementCount(), 4 * (r.count + 2) * 102);
        const DlBox box = list->boundingBox();
        if (r.inked) {
            // The box has to reach within a unit of both ends. A pattern cut short after a fixed
            // number of dashes would keep to the limit above but fail here.
            EXPECT_LE(box.x0, 1);
            EXPECT_GE(box.x1, 99);
        } else {
            EXPECT_EQ(list->elementText().find(" D "), std::string::npos) << list->elementText();
        }
        TearDown();
        list = nullptr;
    }
}

TEST_F(GraphicsLayer, WhitePenInDrawMode2IsDiscardedAndDefaultsAfterReset)
{
    make(200000);
    PenState white;
    white.colorModel = 0;
    white.color[0] = white.color[1] = white.color[2] = 255;
    layer->setPen(&white, 2);
    layer->setDrawMode(2);
    layer->moveTo({ 0, 0 });
    layer->lineTo({ 5, 5 });
    // Dropping the path counts as success: the status is 0 although the list stays empty, so a
    // caller can't tell from the answer that nothing was drawn.
    EXPECT_EQ(layer->flushPath(), 0u);
    EXPECT_EQ(list->elementText(), "");
    EXPECT_EQ(layer->rasterProcessor().matrixK().width, 32); // built-in matrix: no halftone answer
    layer->reset();
    EXPECT_EQ(layer->pageBlank(), 1u);
    EXPECT_NEAR(layer->userUnitLength(), 1.0f, 1e-6f);
}

} // namespace

#include "graphics/Vurn.h"

namespace {

class Figures : public GraphicsLayer {
protected:
    void makeVurn()
    {
        make(200000);
        // The simple layer built by make is dropped so that the Vurn is the one layer over this
        // list. The base's TearDown copes with the empty pointer.
        layer.reset();
        vurn = std::make_unique<Vurn>(list, mm, automate.get());
        vurn->setDeviceMatrix(AffinMatrix {});
        vurn->setPhysicalMatrix(AffinMatrix {});
        vurn->setScalingPoint1({ 1, 1 });
        pen.width = 0.025f; // hatch lines no closer than 1 unit (unit 0.025 mm)
        vurn->setPen(&pen, 1);
    }
    void TearDown() override
    {
        // The Vurn points to the list and the automate, so it has to go before the base destroys
        // them.
        vurn.reset();
        GraphicsLayer::TearDown();
    }
    std::unique_ptr<Vurn> vurn;
};

TEST_F(Figures, QueuedFiguresGiveElements)
{
    struct Row {
        const char* what;
        std::function<uint32_t(Vurn&)> calls;
        const char* elements;
    };
    // Moves are kept in the path even when they lead nowhere new, so the texts show the moves a
    // figure makes to its start and back. The final move returns the pen to where the figure was
    // asked for, which lets figures follow one another without being placed again.
    const Row rows[] = {
        { "edged rectangle",
            [](Vurn& v) {
                v.moveTo({ 1, 1 });
                // The argument is the opposite corner, and the edge runs up first: (1, 1), (1, 2),
                // (3, 2), (3, 1) and back. The relative case below passes (2, 1) from the same
                // start, meets the same corner (3, 2) and so expects the same text.
                return v.edgeRectangle({ 3, 2 });
            },
            "path w=0.025,0.025 c=255,0,0 M 1,1 M 1,1 M 1,1 D 1,2 D 3,2 D 3,1 D 1,1 M 1,1\n" },
        { "circle",
            [](Vurn& v) {
                v.moveTo({ 10, 10 });
                return v.circle(2, 90);
            },
            "path w=0.025,0.025 c=255,0,0 M 10,10 M 12,10 D 10,12 D 8,10 D 10,8 D 12,10 M 10,10\n" },
        { "circle at the kept chord tolerance",
            [](Vurn& v) {
                // The chord of 90 is kept, and the refused 0 and -3 don't disturb it. The circle
                // then passes 0 as its own chord, which means the kept one, and comes out with
                // four sides like the circle above.
                EXPECT_EQ(v.setChord(1, 90), 0u);
                EXPECT_EQ(v.setChord(1, 0), 0x40000u);
                EXPECT_EQ(v.setChord(1, -3), 0x40000u);
                v.moveTo({ 10, 10 });
                return v.circle(2, 0);
            },
            "path w=0.025,0.025 c=255,0,0 M 10,10 M 12,10 D 10,12 D 8,10 D 10,8 D 12,10 M 10,10\n" },
        { "arc with the pen down",
            [](Vurn& v) {
                v.moveTo({ 12, 10 });
                v.lowerPen();
                // The arc starts at the current point, so the radius of 2 follows from its
                // distance to the centre. The negative sweep runs clockwise: -180 in steps of 90
                // passes (10, 8) and ends at (8, 10).
                return v.arc({ 10, 10 }, -180, 90);
            },
            "path w=0.025,0.025 c=255,0,0 M 12,10 D 10,8 D 8,10\n" },
        { "hatched square",
            [](Vurn& v) {
                v.moveTo({ 0, 0 });
                // The current point counts as the first vertex, so these draws go on from (0, 0).
                // They are collected for the fill instead of being drawn; the square's outline
                // doesn't appear in the result.
                v.enterPolygonMode();
                for (FloatPoint p : { FloatPoint { 4, 0 }, FloatPoint { 4, 4 }, FloatPoint { 0, 4 }, FloatPoint { 0, 0 } })
                    v.lineTo(p);
                v.exitPolygonMode();
                v.fillRecord().type = 3;
                v.fillRecord().spacing = 2;
                return v.fillFigure();
            },
            "path w=0.025,0.025 c=255,0,0 M 0,0 M 0,0 M 0,0 D 4,0 M 0,2 D 4,2 M 0,0\n" },
        { "filled rectangle",
            [](Vurn& v) {
                v.moveTo({ 1, 1 });
                // The polygon is sent to the list at once while the moves wait in the path, so it
                // comes first in the text although the first move was made before it.
                return v.fillRectangle({ 3, 2 });
            },
            "polygon k=1 c=255,0,0 M 1,1 D 1,2 D 3,2 D 3,1 D 1,1\npath w=0.025,0.025 c=255,0,0 M 1,1 M 1,1\n" },
        { "relative edged rectangle",
            [](Vurn& v) {
                v.moveTo({ 1, 1 });
                return v.edgeRectangleRelative({ 2, 1 });
            },
            "path w=0.025,0.025 c=255,0,0 M 1,1 M 1,1 M 1,1 D 1,2 D 3,2 D 3,1 D 1,1 M 1,1\n" },
        { "edged wedge",
            [](Vurn& v) {
                v.moveTo({ 10, 10 });
                // Radius, start angle, sweep and chord. The outline goes from the centre out along
                // the first radius to (12, 10), over the arc to (10, 12) and back in.
                return v.edgeWedge(2, 0, 90, 90);
            },
            "path w=0.025,0.025 c=255,0,0 M 10,10 M 10,10 M 10,10 D 12,10 D 10,12 D 10,10 M 10,10\n" },
        { "wedge of 400 degrees: a full circle without radius lines",
            [](Vurn& v) {
                v.moveTo({ 10, 10 });
                return v.fillWedge(2, 0, 400, 90);
            },
            "polygon k=1 c=255,0,0 M 10,10 M 12,10 D 10,12 D 8,10 D 10,8 D 12,10 M 10,10\npath w=0.025,0.025 c=255,0,0 "
            "M 10,10 M 10,10\n" },
        { "three-point arc, counter-clockwise",
            [](Vurn& v) {
                v.moveTo({ 12, 10 });
                v.lowerPen();
                // The three points (12, 10), (10, 12) and (8, 10) lie on one circle about (10, 10)
                // with radius 2. The middle point decides the side, here the upper half, which
                // takes two chords of 90 degrees.
                return v.arcThreePoint({ 10, 12 }, { 8, 10 }, 90);
            },
            "path w=0.025,0.025 c=255,0,0 M 12,10 D 10,12 D 8,10\n" },
        { "relative filled rectangle",
            [](Vurn& v) {
                v.moveTo({ 1, 1 });
                return v.fillRectangleRelative({ 2, 1 });
            },
            "polygon k=1 c=255,0,0 M 1,1 D 1,2 D 3,2 D 3,1 D 1,1\npath w=0.025,0.025 c=255,0,0 M 1,1 M 1,1\n" },
        { "relative arc: the centre from the current point",
            [](Vurn& v) {
                v.moveTo({ 12, 10 });
                v.lowerPen();
                // The centre is (12 - 2, 10) = (10, 10), so this is the half circle of the
                // three-point case above.
                return v.arcRelative({ -2, 0 }, 180, 90);
            },
            "path w=0.025,0.025 c=255,0,0 M 12,10 D 10,12 D 8,10\n" },
        { "three-point arc, clockwise and relative",
            [](Vurn& v) {
                v.moveTo({ 12, 10 });
                v.lowerPen();
                // Both points are taken from the start, not one from the other: (12 - 2, 10 - 2) =
                // (10, 8) and (12 - 4, 10) = (8, 10). The middle one lies below, so the arc runs
                // clockwise.
                return v.arcThreePointRelative({ -2, -2 }, { -4, 0 }, 90);
            },
            "path w=0.025,0.025 c=255,0,0 M 12,10 D 10,8 D 8,10\n" },
        { "three points collinear, the end on the start: a circle about the middle",
            [](Vurn& v) {
                v.moveTo({ 10, 10 });
                v.lowerPen();
                // Start and end coincide, so the three points fix no single circle. The one drawn
                // has the line from (10, 10) to (14, 10) as its diameter: centre (12, 10), radius
                // 2, beginning and ending at the start.
                return v.arcThreePoint({ 14, 10 }, { 10, 10 }, 90);
            },
            "path w=0.025,0.025 c=255,0,0 M 10,10 D 12,8 D 14,10 D 12,12 D 10,10\n" },
        { "opaque hatch: the area is cleared first",
            [](Vurn& v) {
                v.moveTo({ 0, 0 });
                // Draw mode 1 is opaque, so the gaps between the hatch lines must cover what lies
                // beneath. The pattern and the polygon for this reach the list before the path
                // with the two hatch lines.
                v.setDrawMode(1);
                v.enterPolygonMode();
                for (FloatPoint p : { FloatPoint { 4, 0 }, FloatPoint { 4, 4 }, FloatPoint { 0, 4 } })
                    v.lineTo(p);
                v.exitPolygonMode();
                v.fillRecord().type = 3;
                v.fillRecord().spacing = 2;
                return v.fillFigure();
            },
            "pattern 0 8x8\npolygon k=2 c=0,0,0 M 0,0 D 4,0 D 4,4 D 0,4\npath w=0.025,0.025 c=255,0,0 M 0,0 M 0,0 M "
            "0,0 D 4,0 M 0,2 D 4,2 M 0,0\n" },
    };
    for (const Row& row : rows) {
        makeVurn();
        // Being pending means that the figure is queued and not yet drawn. Without runDeferred,
        // the flush after it would find just the moves.
        EXPECT_EQ(row.calls(*vurn), deferred::kPending) << row.what;
        EXPECT_EQ(vurn->runDeferred(), 0u) << row.what;
        vurn->flushPath();
        EXPECT_EQ(list->elementText(), row.elements) << row.what;
        TearDown();
        list = nullptr;
    }
}

TEST_F(Figures, ImmediateFiguresGiveElements)
{
    struct Row {
        const char* what;
        std::function<uint32_t(Vurn&)> calls;
        uint32_t answer;
        const char* elements;
    };
    // Leaves a closed-off triangle and a fill type ready for the fill call under test. The start
    // (0, 0) and two draws make its three vertices.
    auto triangle = [](Vurn& v, int32_t type) {
        v.moveTo({ 0, 0 });
        v.enterPolygonMode();
        v.lineTo({ 4, 0 });
        v.lineTo({ 0, 4 });
        v.exitPolygonMode();
        v.fillRecord().type = type;
        // An RGB fill colour: the display-list fills send the record's colour words.
        v.fillRecord().colorModel = 0;
        v.fillRecord().color[0] = 0, v.fillRecord().color[1] = 128, v.fillRecord().color[2] = 0;
    };
    const Row rows[] = {
        { "curve: three segments by the device bend",
            [](Vurn& v) {
                v.moveTo({ 0, 0 });
                v.lowerPen();
                // The bend is cut into three segments, at 1/3 and 2/3 of the parameter. At 1/3 x
                // is 3 * (2/3) * (1/9) * 3 + 3/27 = 0.7778 and y is 3 * (4/9) * (1/3) * 3 + 3 *
                // (2/3) * (1/9) * 3 = 2; the second point mirrors the first.
                return v.curve({ 0, 3 }, { 3, 3 }, { 3, 0 });
            },
            0, "path w=0.025,0.025 c=255,0,0 M 0,0 D 0.777778,2 D 2.22222,2 D 3,0\n" },
        { "relative curve",
            [](Vurn& v) {
                v.moveTo({ 10, 10 });
                v.lowerPen();
                // All three offsets count from the start (10, 10), so the result is the curve
                // above moved by 10 in both directions.
                return v.curveRelative({ 0, 3 }, { 3, 3 }, { 3, 0 });
            },
            0, "path w=0.025,0.025 c=255,0,0 M 10,10 D 10.7778,12 D 12.2222,12 D 13,10\n" },
        { "three points collinear, middle inside: two draws",
            [](Vurn& v) {
                v.moveTo({ 0, 0 });
                v.lowerPen();
                return v.arcThreePoint({ 1, 0 }, { 3, 0 }, 0);
            },
            0, "path w=0.025,0.025 c=255,0,0 M 0,0 D 1,0 D 3,0\n" },
        { "three points collinear, middle outside: out to the edge, in from the other",
            [](Vurn& v) {
                v.moveTo({ 5, 0 });
                v.lowerPen();
                // No finite arc runs from 5 to 8 by way of 4. The path follows the straight line
                // instead: from 5 through 4 down to the edge at 0, then from the far edge back to
                // 8.
                return v.arcThreePoint({ 4, 0 }, { 8, 0 }, 0);
            },
            0, "path w=0.025,0.025 c=255,0,0 M 5,0 D 0,0 M 1.07374e+09,0 D 8,0\n" },
        { "solid fill with the pen's colour",
            [&](Vurn& v) {
                // Type 1 takes the pen's colour, so the 0,128,0 placed in the fill record must not
                // show. Type 10 in the next case sends the record's colour and model for the same
                // triangle.
                triangle(v, 1);
                return v.fillFigure();
            },
            0, "polygon k=1 c=255,0,0 M 0,0 D 4,0 D 0,4\npath w=0.025,0.025 c=255,0,0 M 0,0 M 0,0\n" },
        { "display-list fill with the fill record",
            [&](Vurn& v) {
                triangle(v, 10);
                return v.fillFigure();
            },
            0, "polygon k=0 c=0,128,0 M 0,0 D 4,0 D 0,4\npath w=0.025,0.025 c=255,0,0 M 0,0 M 0,0\n" },
        { "fill type 21 only through the polygon fill",
            [&](Vurn& v) {
                triangle(v, 21);
                // The two fill calls accept different types. This one turns type 21 away with
                // 0x400 and sends nothing, while fillPolygon in the next case draws the same
                // triangle.
                return v.fillFigure();
            },
            0x400, "" },
        { "fill type 21 through the polygon fill",
            [&](Vurn& v) {
                triangle(v, 21);
                return v.fillPolygon();
            },
            0, "polygon k=0 c=0,128,0 M 0,0 D 4,0 D 0,4\npath w=0.025,0.025 c=255,0,0 M 0,0 M 0,0\n" },
        { "hatch of two vertices: nothing",
            [](Vurn& v) {
                v.moveTo({ 0, 0 });
                v.enterPolygonMode();
                v.lineTo({ 4, 0 });
                v.exitPolygonMode();
                v.fillRecord().type = 3;
                return v.fillFigure();
            },
            0, "path w=0.025,0.025 c=255,0,0 M 0,0 M 0,0\n" },
    };
    for (const Row& row : rows) {
        makeVurn();
        EXPECT_EQ(row.calls(*vurn), row.answer) << row.what;
        // These figures are finished when the call returns. A depth other than 0 would mean that
        // something was queued and would wait for a runDeferred that nobody makes.
        EXPECT_EQ(vurn->stack().depth(), 0) << row.what;
        vurn->flushPath();
        EXPECT_EQ(list->elementText(), row.elements) << row.what;
        TearDown();
        list = nullptr;
    }
}

TEST_F(Figures, PenUpArcsStacksAndChords)
{
    makeVurn();
    vurn->moveTo({ 2, 0 });
    EXPECT_EQ(vurn->arc({ 0, 0 }, 90, 0), 0u); // pen up: the point only turns
    // The point is turned by sine and cosine, so its x is close to 0 but need not be exactly 0.
    EXPECT_NEAR(vurn->userPoint().x, 0.0f, 1e-5f);
    EXPECT_NEAR(vurn->userPoint().y, 2.0f, 1e-5f);
    // Fills the point stack to its last place and empties it again. One more in either direction
    // is refused with the same code, so the code alone doesn't tell a full stack from an empty
    // one.
    for (int i = 0; i < Vurn::kPoints; ++i)
        ASSERT_EQ(vurn->addPoint({ 0, 0 }), 0u);
    EXPECT_EQ(vurn->addPoint({ 0, 0 }), deferred::kOutOfRange);
    for (int i = 0; i < Vurn::kPoints; ++i)
        ASSERT_EQ(vurn->moveToPopped(), 0u);
    EXPECT_EQ(vurn->moveToPopped(), deferred::kOutOfRange);
    ASSERT_EQ(vurn->addPoint({ 5, 7 }), 0u);
    ASSERT_EQ(vurn->moveToPopped(), 0u);
    EXPECT_EQ(vurn->userPoint().x, 5.0f);
    EXPECT_EQ(vurn->userPoint().y, 7.0f);
    vurn->moveTo({ 0, 0 });
    LineTypeState dashed;
    LineTypePattern p;
    p.count = 2, p.periodLength = 2, p.elements[0] = 1, p.elements[1] = 1;
    dashed.setPattern(0, { 1, 1 }, p);
    for (int i = 0; i < Vurn::kAttributeRecords; ++i)
        ASSERT_EQ(vurn->pushAttributes(dashed), 0u);
    EXPECT_EQ(vurn->pushAttributes(dashed), deferred::kOutOfRange);
    // Pushing stores the given record without making it the current one, so the line is still
    // solid here. The pop then puts the dashed record in force and the mode changes to 1.
    EXPECT_EQ(vurn->attributeRecord()->mode, 0);
    EXPECT_EQ(vurn->popAttributes(), 0u);
    EXPECT_EQ(vurn->attributeRecord()->mode, 1);
    vurn->resetAttributeRecord(); // solid, the pattern kept
    EXPECT_EQ(vurn->attributeRecord()->mode, 0);
    // The reset only switched the mode to solid. Because the pattern with its two elements is
    // still there, this call can switch back to it.
    vurn->ensureAttributeSet();
    EXPECT_EQ(vurn->attributeRecord()->mode, 1);
    EXPECT_EQ(vurn->attributeRecord()->elementCount, 2);
    // These pops and the one above have to use up what the loop pushed before the last can be
    // refused. A change of kAttributeRecords needs a change here.
    vurn->popAttributes();
    vurn->popAttributes();
    EXPECT_EQ(vurn->popAttributes(), deferred::kOutOfRange);
    // Deviation chords: a deviation larger than the radius is refused.
    vurn->setChord(0, 5);
    vurn->lowerPen();
    // The pen stands on (0, 0), which is also the centre, so the radius is 0 and no deviation of 5
    // fits.
    EXPECT_EQ(vurn->arc({ 0, 0 }, 90, 0), deferred::kOutOfRange);
    EXPECT_EQ(vurn->closeSubpolygon(), 0x800u);
    // Fewer than three vertices: nothing to fill.
    EXPECT_EQ(vurn->fillFigure(), 0u);
    EXPECT_EQ(vurn->stack().depth(), 0);
    // Wedges refuse a negative chord and a deviation beyond the radius.
    EXPECT_EQ(vurn->edgeWedge(2, 0, 90, -1), deferred::kOutOfRange);
    vurn->setChord(0, 1);
    // In mode 0 the last argument is a deviation, and 3 is more than the radius of 2. A refused
    // wedge leaves nothing on the stack, so no later run could draw half of it.
    EXPECT_EQ(vurn->edgeWedge(2, 0, 90, 3), deferred::kOutOfRange);
    EXPECT_EQ(vurn->stack().depth(), 0);
    // A pen-up curve only moves: the current point ends on the end point.
    vurn->liftPen();
    vurn->moveTo({ 0, 0 });
    EXPECT_EQ(vurn->curve({ 0, 3 }, { 3, 3 }, { 3, 0 }), 0u);
    EXPECT_EQ(vurn->userPoint().x, 3.0f);
}

} // namespace

namespace {

TEST_F(GraphicsLayer, RelativeAndPhysicalMovesAndDraws)
{
    make(200000);
    AffinMatrix physical;
    // The physical scale is 2 while the device matrix stays the identity, so the test can see
    // which matrix a call goes through: a step of 1 becomes 2 by the physical matrix and stays 1
    // by the device matrix.
    physical.set(2, 0, 0, 0, 2, 0);
    layer->setPhysicalMatrix(physical);
    layer->moveTo({ 1, 1 });
    layer->lowerPen();
    layer->drawRelative({ 1, 0 }); // through the physical matrix: 2 device units
    EXPECT_EQ(layer->userPoint().x, 3.0f);
    // The trace goes on from (3, 1). This move of 1 becomes 2 and leads to (3, 3), the line goes
    // to the absolute (4, 3), the relative plot adds one user unit to reach (5, 3), and the
    // physical (1, 1) is device (2, 2). The offset segment then runs from (1, 2) to (2, 3) around
    // that point and returns to it.
    layer->moveRelative({ 0, 1 });
    layer->lineToRelative({ 4, 3 }); // relative flag off: absolute
    layer->setRelative(1);
    layer->plot({ 1, 0 });
    layer->moveToPhysical({ 1, 1 });
    layer->drawOffsetSegment({ 1, 0 }, { 0, 1 });
    layer->flushPath();
    EXPECT_EQ(
        list->elementText(), "path w=0.35,0.35 c=255,0,0 M 1,1 D 3,1 M 3,3 D 4,3 D 5,3 M 2,2 M 1,2 D 2,3 M 2,2\n");
    // Equal matrices: a relative move is a move by user units.
    layer->setPhysicalMatrix(AffinMatrix {});
    // From (2, 2) one user unit in each direction gives (3, 3), with no physical scaling in
    // between.
    layer->moveRelative({ 1, 1 });
    EXPECT_EQ(layer->userPoint().x, 3.0f);
    EXPECT_EQ(layer->userPoint().y, 3.0f);
}

// The pen record operation 114 receives: the colour model, the four colour bytes, the extra word.
TEST(PenState, RecordOfModelColourAndExtra)
{
    PenState pen;
    pen.setWidth(0.7f);
    pen.setColor(10, 20, 30);
    pen.color[3] = 40;
    pen.colorExtra = 0x01020304;
    uint8_t record[12] {};
    pen.getColor(record);
    // The record is 12 bytes: the model in bytes 0 to 3, the colour in 4 to 7 and the extra word
    // in 8 to 11. It is read by memcpy because a byte array promises no alignment for an int. The
    // two words are in the machine's own byte order.
    int32_t model = 0;
    uint32_t extra = 0;
    std::memcpy(&model, record, 4);
    std::memcpy(&extra, record + 8, 4);
    EXPECT_EQ(pen.width, 0.7f);
    EXPECT_EQ(model, 1);
    EXPECT_EQ(std::vector<uint8_t>(record + 4, record + 8), (std::vector<uint8_t> { 10, 20, 30, 40 }));
    EXPECT_EQ(extra, 0x01020304u);
}

TEST_F(GraphicsLayer, OffsetMovesDotsAndAnchors)
{
    make(200000);
    AffinMatrix device;
    device.set(2, 0, 0, 0, 2, 0);
    layer->setDeviceMatrix(device);
    layer->setPhysicalMatrix(device);
    layer->lowerPen();
    // Traced in user units, with twice the value in the list: the move to (1, 1), relative to (2,
    // 1), line to (2, 2), offset to (3, 3) and a dot there. That reads as 2,2 then 4,2 then 4,4
    // then 6,6 in the text below.
    layer->moveTo({ 1, 1 });
    layer->setRelative(1);
    layer->moveToRelative({ 1, 0 }); // relative flag on: from the current point
    layer->lineToRelative({ 0, 1 });
    layer->setRelative(0);
    layer->moveToOffset({ 1, 1 }); // always from the current point
    layer->drawToCurrentPoint(); // a dot
    // This point is given in device units, so the user point has to be worked back through the
    // inverse matrix: 10 / 2 = 5 and 20 / 2 = 10. Without that step the next relative move would
    // start from a stale place.
    layer->moveToDevicePoint({ 10, 20 });
    EXPECT_EQ(layer->userPoint().x, 5.0f);
    EXPECT_EQ(layer->userPoint().y, 10.0f);
    EXPECT_EQ(layer->savedPoint().x, 10.0f);
    layer->flushPath();
    EXPECT_EQ(list->elementText(), "path w=0.35,0.35 c=255,0,0 M 2,2 M 4,2 D 4,4 M 6,6 D 6,6 M 10,20\n");
    // Anchors: through the device matrix while the matrices agree, through the physical
    // matrix's linear part once they differ.
    layer->resetAnchorPoint({ 3, 4 });
    EXPECT_EQ(layer->anchorDevice().x, 6.0f);
    EXPECT_EQ(layer->anchorDevice().y, 8.0f);
    AffinMatrix physical;
    // The arguments are two rows, each ending in its shift, so x becomes 3x + 7. The anchor (3, 4)
    // must come out as (9, 12); with the shift it would be (16, 19).
    physical.set(3, 0, 7, 0, 3, 7);
    layer->setPhysicalMatrix(physical);
    layer->resetAnchorPoint({ 3, 4 });
    EXPECT_EQ(layer->anchorDevice().x, 9.0f);
    EXPECT_EQ(layer->anchorDevice().y, 12.0f);
    // Options 163 and 167 pass their value on.
    static const int kValue = 0;
    layer->setDlOption163(3);
    layer->setDlOption167(&kValue);
    DlOption o;
    ASSERT_TRUE(list->lastOption(163, o));
    EXPECT_EQ(o.words[0], 3);
    ASSERT_TRUE(list->lastOption(167, o));
    EXPECT_EQ(o.words[0], reinterpret_cast<intptr_t>(&kValue));
}

TEST_F(GraphicsLayer, OptionsReachTheDisplayList)
{
    // The first half is checked by the compiler: number 7 has a name and number 1 has none. The
    // operation table can therefore be used in constant expressions.
    static_assert(std::string_view(dlop::nameOf(7)) == "fillPolygon" && dlop::nameOf(1) == nullptr);
    EXPECT_STREQ(dlop::find(dlop::kOperations, 162)->member, "setOption");
    make(200000);
    AffinMatrix device;
    // The y axis is turned over: y becomes 100 - 2y. The rectangle from (1, 1) to (3, 4) gives x
    // from 2 to 6 and y of 98 and 92, so its corners swap and have to be sorted before they are
    // sent.
    device.set(2, 0, 0, 0, -2, 100);
    layer->setDeviceMatrix(device);
    layer->setDlOption109(12);
    layer->setDlOption128(4);
    // The layer keeps the first value for itself and answers it in dlOption129, and the whole
    // triple goes to the list. After the reset the layer's own value is back at 0.
    layer->setDlOption129(7, 1, 2);
    layer->setMiterLimit(5);
    layer->setTransformedRect(1, 1, 3, 4);
    layer->setDlRect118(1, 2, 3, 4);
    DlOption o;
    ASSERT_TRUE(list->lastOption(109, o));
    EXPECT_EQ(o.words[0], 12);
    ASSERT_TRUE(list->lastOption(128, o));
    EXPECT_EQ(o.words[0], 4);
    ASSERT_TRUE(list->lastOption(129, o));
    EXPECT_EQ(o.words[1], 1);
    EXPECT_EQ(layer->dlOption129(), 7);
    ASSERT_TRUE(list->lastOption(138, o));
    EXPECT_EQ(o.values[0], 5.0f);
    ASSERT_TRUE(list->lastOption(162, o)); // device corners, smallest first
    EXPECT_EQ((std::vector<float>(o.values, o.values + 4)), (std::vector<float> { 2, 92, 6, 98 }));
    EXPECT_FALSE(list->lastOption(178, o));
    layer->clearTransformedRect();
    EXPECT_TRUE(list->lastOption(178, o));
    FontRecord font;
    // The font and the character mode are set away from their defaults first, since otherwise the
    // reset could do nothing and still pass.
    font.typeface = 5;
    layer->setFont(font);
    layer->setUndefinedCharMode(1);
    layer->reset();
    EXPECT_EQ(layer->dlOption129(), 0);
    EXPECT_EQ(layer->font().typeface, 48);
    EXPECT_EQ(layer->undefinedCharMode(), 0);
    EXPECT_EQ(layer->labelLayout().lineFeedDirection, -1);
}

TEST_F(GraphicsLayer, ImagesAndTheirBands)
{
    make(200000);
    struct Row {
        uint32_t pixelType;
        int32_t colorCoded;
        const char* band;
    };
    const Row rows[] = {
        { 2, 1, "band 2 lines 16 pixels 1x1 bits code 12 at 3,4 bytes 4 sum 10\n" },
        { 1, 1, "band 2 lines 16 pixels 1x8 bits code 11 at 3,4 bytes 4 sum 10\n" },
        { 0, 0, "band 2 lines 16 pixels 3x8 bits code 13 at 3,4 bytes 12 sum 30\n" },
    };
    std::string expected;
    for (const Row& row : rows) {
        RasterBand band;
        band.width = 16, band.rows = 2, band.bytesPerRow = 2, band.pixelType = row.pixelType;
        band.colorCoded = uint32_t(row.colorCoded), band.xOffset = 3, band.yOffset = 4;
        for (int k = 0; k < (row.pixelType == 0 ? 3 : 1); ++k) {
            // The planes have to come from this memory manager, because drawImageBand gives them
            // back to it and sets the pointers to null. Stack memory would not do here.
            band.planes[k] = static_cast<uint8_t*>(mm->allocate(4));
            const uint8_t bytes[4] = { 1, 2, 3, 4 };
            std::memcpy(band.planes[k], bytes, 4);
        }
        ASSERT_EQ(layer->placeImage(16, 2, 100, 200, 116, 202, band), 0u);
        ASSERT_EQ(layer->drawImageBand(band), 0u);
        EXPECT_EQ(band.planes[0], nullptr); // given back
        expected += "image 16x2 at 100,200 size 16x2\n";
        expected += row.band;
    }
    EXPECT_EQ(list->elementText(), expected);
    EXPECT_EQ(layer->pageBlank(), 0u);
    RasterBand odd;
    // Pixel type 9 is not one of those the buffer can be filled with. It shows that drawImageBand
    // answers with a code of its own and does not hand on the inner one.
    odd.width = 8, odd.rows = 1, odd.bytesPerRow = 1, odd.pixelType = 9;
    EXPECT_EQ(layer->drawImageBand(odd), 4u); // refused by the buffer's filling with 0x400
    RasterBand empty;
    EXPECT_EQ(layer->drawImageBand(empty), 0u);
}

TEST_F(GraphicsLayer, ImageBuffersTakeTheBandsOffsetMode)
{
    make(200000);
    struct Row {
        uint32_t x, y;
        int mode;
    } rows[] = { { 0, 0, 1 }, { 3, 0, 2 }, { 0, 4, 2 }, { 3, 4, 2 } };
    // The offset mode is 1 when a band starts at the origin and 2 as soon as either coordinate
    // differs from 0. The position itself is set in both cases.
    for (const Row& r : rows) {
        PtrOf<IRasterBuffer> buffer;
        RasterBuffer::create(buffer, 12, 1, 1, 1, 8, 1, 3);
        ASSERT_TRUE(buffer);
        RasterBand band;
        band.width = 16, band.rows = 2, band.bytesPerRow = 2, band.pixelType = 2, band.xOffset = r.x,
        band.yOffset = r.y;
        // A local array is enough here, since filling a buffer doesn't return the planes to the
        // memory manager as drawImageBand does.
        uint8_t plane[4] = { 1, 2, 3, 4 };
        band.planes[0] = plane;
        ASSERT_EQ(layer->fillImageBuffer(band, *buffer), 0u);
        EXPECT_EQ(buffer->GetOffsetMode(), r.mode) << r.x << "," << r.y;
        int x = -1, y = -1;
        buffer->GetPosition(&x, &y);
        EXPECT_EQ(x, int(r.x));
        EXPECT_EQ(y, int(r.y));
        band.pixelType = 6;
        // Called directly, the filling shows its own 0x400, the code that drawImageBand turns into
        // 4.
        EXPECT_EQ(layer->fillImageBuffer(band, *buffer), 0x400u);
    }
}

// Image bands held by the display list are bounded by the band budget: past it a band drains the
// list, and the image being drawn survives the drain so its later bands land on it; a new image
// announced closes it.
TEST_F(GraphicsLayer, ImageBandsBeyondTheBudgetDrainAndKeepTheirImage)
{
    make(400000);
    DlOption budget;
    budget.words[0] = 20; // 512 budgets: 10,240 bytes of bands
    list->setOption(15, budget);
    auto band = [&](uint32_t row) {
        RasterBand b;
        // A band is 2 rows of 16000 bits, so 2 * 2000 = 4000 bytes. Two make 8000 and fit the
        // budget of 10,240; a third would make 12,000, and the list is drained first.
        b.width = 16000, b.rows = 2, b.bytesPerRow = 2000, b.pixelType = 2, b.yOffset = row;
        b.planes[0] = static_cast<uint8_t*>(mm->allocate(4000));
        std::memset(b.planes[0], 0xFF, 4000);
        return b;
    };
    RasterBand none;
    ASSERT_EQ(layer->placeImage(16000, 8, 0, 0, 8, 16000, none), 0u);
    for (uint32_t row = 0; row < 8; row += 2) {
        RasterBand b = band(row);
        ASSERT_EQ(layer->drawImageBand(b), 0u) << row;
    }
    EXPECT_EQ(drain.calls, 1); // the third band found two held
    struct Seen {
        std::vector<int32_t> rows;
        std::vector<const void*> elements;
    } seen;
    list->visitImageBands(
        [](void* c, const DlImageBand& b) {
            static_cast<Seen*>(c)->rows.push_back(b.firstRow);
            static_cast<Seen*>(c)->elements.push_back(b.element);
        },
        &seen);
    // The bands of rows 0 and 2 went with the drain, and those of rows 4 and 6 came after it. Both
    // name the same element, which shows that they belong to the image placed before the drain and
    // not to a new one.
    EXPECT_EQ(seen.rows, (std::vector<int32_t> { 4, 6 }));
    ASSERT_EQ(seen.elements.size(), 2u);
    EXPECT_TRUE(seen.elements[0] != nullptr && seen.elements[0] == seen.elements[1]);
    EXPECT_EQ(list->elementCount(), 2);
    DlOption announce;
    // Announcing a new image without placing it closes the old one, so the band that follows has
    // nowhere to go and must be refused instead of landing on the finished image.
    announce.words[0] = 1;
    list->setOption(125, announce);
    RasterBand late = band(8);
    EXPECT_NE(layer->drawImageBand(late), 0u); // no image to belong to
}

} // namespace

namespace {

// One user pointer serves both callbacks: answerTables reads it as a Tables, drainList as a Drain.
// The second cast holds only while the Drain is the first member and so has the address of the
// whole struct.
struct Tables {
    Drain drain; // first: the drain callback reads it
    int32_t mode { 0 };
    const PenTableEntry* pens { nullptr };
    const PatternTableEntry* patterns { nullptr };
};

uint32_t answerTables(void* user, HostRequest* r, intptr_t, intptr_t)
{
    const auto* t = static_cast<const Tables*>(user);
    switch (r->code) {
    // Requests 29, 15 and 30 ask for the pen mode, the pen table and the pattern table. The tables
    // are answered by address, so they have to stay in place as long as the layer lives. Buffer
    // requests fall through to the plain answers.
    case 29: r->setWord(1, t->mode); return 0;
    case 15: r->setPointer(t->pens); return 0;
    case 30: r->setPointer(t->patterns); return 0;
    default: return answerBuffers(user, r, 0, 0);
    }
}

class TableAutomate final : public QuorbAutomate {
public:
    TableAutomate(PtrOf<IMemoryManager> mm, QzMessageRecord& record, Tables& tables)
        : QuorbAutomate(nullptr, std::move(mm), answerTables, &record, &tables, drainList)
    {
    }
    uint32_t step() override { return 0; }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 0x400; }
};

class PenTables : public GraphicsLayer {
protected:
    void makeTables(int32_t mode)
    {
        make(200000);
        layer.reset();
        // Each entry carries its own index as the extra colour word, so a test can read from the
        // selected pen which entry it came from. The width of 0.5 differs from the 0.35 of a pen
        // record that was left alone.
        for (int i = 0; i < Vurn::kPenTableEntries; ++i)
            pens[i] = PenTableEntry { 0.5f, 1, 0, 0, 0, i };
        tables.drain.list = list;
        tables.mode = mode, tables.pens = pens.data(), tables.patterns = patterns;
        tableAutomate = std::make_unique<TableAutomate>(mm, record, tables);
        // This layer gets no device matrix here, so a test that draws or fills sets one itself.
        vurn = std::make_unique<Vurn>(list, mm, tableAutomate.get());
    }
    void TearDown() override
    {
        // The layer goes first, then the automate whose callbacks read the tables, and the base
        // removes the list last.
        vurn.reset();
        tableAutomate.reset();
        GraphicsLayer::TearDown();
    }
    Tables tables;
    std::vector<PenTableEntry> pens = std::vector<PenTableEntry>(Vurn::kPenTableEntries);
    PatternTableEntry patterns[Vurn::kPatternTableEntries] {};
    std::unique_ptr<TableAutomate> tableAutomate;
    std::unique_ptr<Vurn> vurn;
};

TEST_F(PenTables, PenNumbersSelectEntries)
{
    struct Row {
        bool penZero;
        uint16_t pen;
        int32_t entry; // -1: the pen record is applied
    };
    // Without pen zero the numbers start at 1, so pen 1 is entry 0 and pen 999 is entry 998, while
    // 0 means the pen record itself. With it, number and entry agree. In both countings pen 1000
    // is past the end and lands on entry 0.
    const Row rows[] = { { false, 1, 0 }, { false, 999, 998 }, { false, 1000, 0 }, { false, 0, -1 }, { true, 0, 0 },
        { true, 1000, 0 }, { true, 7, 7 } };
    for (const Row& row : rows) {
        makeTables(0);
        if (row.penZero)
            vurn->enablePenZero();
        PenState record;
        // The marker 777 is still there afterwards when the record was applied as it stood, and is
        // overwritten by the index when an entry was taken.
        record.colorExtra = 777;
        EXPECT_EQ(vurn->selectPen(&record, row.pen), 0u);
        EXPECT_EQ(record.colorExtra, uint32_t(row.entry < 0 ? 777 : row.entry)) << row.pen;
        EXPECT_EQ(record.width, row.entry < 0 ? 0.35f : 0.5f) << row.pen;
        TearDown();
        list = nullptr;
    }
}

TEST_F(PenTables, PatternPensAndUnsupportedModes)
{
    makeTables(0);
    const uint8_t rows[2] = { 0xA0, 0x01 };
    patterns[5] = PatternTableEntry { 8, 2, {}, rows };
    pens[0] = PenTableEntry { 0.5f, 2, 45, 9, 0, 3 }; // pattern 45: entry 5, not below 16
    pens[1] = PenTableEntry { 0.5f, 2, 6, 9, 0, 3 }; // entry 6 is empty
    PenState record;
    EXPECT_EQ(vurn->selectPen(&record, 1), 0u);
    EXPECT_EQ(list->elementText(), "pattern 45 8x2\n");
    EXPECT_EQ(record.colorModel, 2);
    // With the flag set, the same pen gives colour model 6 instead of 2 and is announced through
    // option 139, whose third word is the pattern number.
    vurn->setPatternFlag(1);
    EXPECT_EQ(vurn->selectPen(&record, 1), 0u);
    EXPECT_EQ(record.colorModel, 6);
    DlOption o;
    ASSERT_TRUE(list->lastOption(139, o));
    EXPECT_EQ(o.words[1], 0);
    EXPECT_EQ(o.words[2], 45);
    // Entry 6 holds no rows. The pen is still selected without an error and falls back to model 0
    // with all colour bytes 0.
    EXPECT_EQ(vurn->selectPen(&record, 2), 0u);
    EXPECT_EQ(record.colorModel, 0);
    EXPECT_EQ(record.color[0] | record.color[1] | record.color[2], 0);

    uint8_t out[16] {};
    // Width and height go in and out. Told of 8 x 1, the first call answers 2 and corrects the
    // height to 2; with the right size the second answers 0. The array of 16 bytes has a place for
    // each of the 8 * 2 pixels.
    uint16_t w = 8, h = 1;
    EXPECT_EQ(Vurn::expandPattern(patterns[5], w, h, out, 255), 2u);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(Vurn::expandPattern(patterns[5], w, h, out, 255), 0u);
    // One byte per pixel, highest bit first: 0xA0 sets pixels 0 and 2 of the first row, and 0x01
    // sets the last pixel of the second.
    const uint8_t expected[16] = { 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255 };
    EXPECT_EQ(std::memcmp(out, expected, 16), 0);
    TearDown();
    list = nullptr;

    makeTables(2);
    EXPECT_EQ(vurn->refreshPenTables(), 0x40000u);
    EXPECT_EQ(vurn->selectPen(&record, 1), 0x40000u);
    // Pen 0 still works in the unsupported mode because it applies the record and needs no table.
    EXPECT_EQ(vurn->selectPen(&record, 0), 0u);
}

// On grey and RGB pages (raster processor modes 3 and 4) a table pen's pattern is expanded to full
// ink bytes and placed through operation 124 as the raster record of its number (fill kind 8); the
// list keeps it as that number's byte pattern.
TEST_F(PenTables, ContonePagesPlaceTheTablePatternAsARaster)
{
    for (const int32_t mode : { 3, 4 }) {
        SCOPED_TRACE(mode);
        makeTables(0);
        HalftoneSet set {};
        set.outputType = mode;
        // The output type has to be configured before the pen is selected, because it decides
        // whether the pattern goes out as bits or as ink bytes.
        ASSERT_EQ(vurn->rasterProcessor().configure(&set, nullptr, 0, 0), 0);
        const uint8_t rows[2] = { 0xA0, 0x01 };
        patterns[5] = PatternTableEntry { 8, 2, {}, rows };
        pens[0] = PenTableEntry { 0.5f, 2, 45, 9, 0, 3 };
        PenState record;
        EXPECT_EQ(vurn->selectPen(&record, 1), 0u);
        EXPECT_EQ(record.colorModel, 8);
        DlOption o;
        ASSERT_TRUE(list->lastOption(124, o));
        EXPECT_EQ((std::vector<intptr_t>(o.words + 1, o.words + 4)), (std::vector<intptr_t> { 0, 1, 45 }));
        // The first word of the option is the address of a raster record. It is read here while
        // the layer that placed it is still alive.
        const auto* raster = reinterpret_cast<const DlRaster*>(o.words[0]);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->width, 8);
        EXPECT_EQ(raster->height, 2);
        const uint8_t expected[16] = { 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255 };
        ASSERT_NE(raster->pixels, nullptr);
        EXPECT_EQ(std::memcmp(raster->pixels, expected, 16), 0);
        EXPECT_EQ(list->elementText(), "pattern 45 8x2 bytes 1\n");
        TearDown();
        list = nullptr;
    }
}

TEST_F(PenTables, HostPenTableFillsWithTheFillColour)
{
    makeTables(0);
    vurn->setDeviceMatrix(AffinMatrix {});
    vurn->enablePenZero();
    PenState record;
    vurn->selectPen(&record, 3);
    vurn->enterPolygonMode();
    vurn->lineTo({ 4, 0 });
    vurn->lineTo({ 0, 4 });
    vurn->exitPolygonMode();
    // With the host's pen table in use, a plain fill takes the fill record's colour, here model 5
    // and 9,0,0, and not the one of pen 3. The first line of the text alone is compared, as what
    // follows it is not the subject here.
    vurn->fillRecord().colorModel = 5;
    vurn->fillRecord().color[0] = 9;
    EXPECT_EQ(vurn->fillFigure(), 0u);
    const std::string text = list->elementText();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "polygon k=5 c=9,0,0 M 0,0 D 4,0 D 0,4\n");
}

TEST_F(PenTables, PolygonModeKeepsDrawsInTheBuffer)
{
    makeTables(1);
    vurn->enterPolygonMode();
    // A draw to where the pen already is would be a dot outside polygon mode. Here it becomes the
    // first vertex, the line adds the second, and the path stays empty.
    EXPECT_EQ(vurn->drawToCurrentPoint(), 0u);
    EXPECT_EQ(vurn->polygonBuffer().vertexCount(), 1u);
    vurn->lineTo({ 3, 3 });
    EXPECT_EQ(vurn->polygonBuffer().vertexCount(), 2u);
    EXPECT_EQ(vurn->pathCount(), 0);
}

// The point stack, the chord tolerance, the three-pattern definition and the raster placements
// of the layer's non-virtual entry points.
TEST_F(Figures, StackChordPatternsAndRasterPlacement)
{
    makeVurn();
    // Its raster processor set up, the layer has its colour converter.
    ASSERT_EQ(vurn->rasterSetUpResult(), 0u);
    ASSERT_NE(vurn->colourConverter(), nullptr);
    EXPECT_NE(vurn->colourConverter()->getVersion(), nullptr);
    vurn->lowerPen();
    vurn->moveTo({ 1, 1 });
    ASSERT_EQ(vurn->addPoint({ 4, 1 }), 0u);
    ASSERT_EQ(vurn->addCurrentPoint(), 0u); // (1, 1) on top
    ASSERT_EQ(vurn->addPoint({ 4, 4 }), 0u);
    EXPECT_EQ(vurn->popLineTo(), 0u); // to (4, 4)
    EXPECT_EQ(vurn->popMoveTo(), 0u); // to (1, 1)
    EXPECT_EQ(vurn->lineToPopped(), 0u); // to (4, 1)
    EXPECT_EQ(vurn->popLineTo(), deferred::kOutOfRange);
    EXPECT_EQ(vurn->popMoveTo(), deferred::kOutOfRange);
    EXPECT_EQ(vurn->moveToPopped(), deferred::kOutOfRange);
    // The pen already stands on (4, 1), so the text ends with the same draw twice; the second is
    // the dot.
    EXPECT_EQ(vurn->drawToCurrentPoint(), 0u); // a dot where the pen is
    vurn->flushPath();
    EXPECT_EQ(list->elementText(), "path w=0.025,0.025 c=255,0,0 M 1,1 D 4,4 M 1,1 D 4,1 D 4,1\n");

    // The tolerance keeps its old value when refused: a 90 degree chord gives four sides.
    EXPECT_EQ(vurn->setChordTolerance(90), 0u);
    // NaN is in the list because it fails every comparison: a check written as value <= 0 would
    // let it through. The arc below passes 0 as its chord and still gets four sides, so the 90 has
    // survived all three refusals.
    for (float refused : { 0.0f, -1.0f, std::nanf("") })
        EXPECT_EQ(vurn->setChordTolerance(refused), deferred::kOutOfRange) << refused;
    EXPECT_EQ(vurn->setChordToleranceMode(1), 0u);
    vurn->moveTo({ 12, 10 });
    EXPECT_EQ(vurn->arc({ 10, 10 }, 360, 0), deferred::kPending);
    EXPECT_EQ(vurn->runDeferred(), 0u);
    vurn->flushPath();
    const std::string arcs = list->elementText();
    EXPECT_NE(arcs.find("M 12,10 D 10,12 D 8,10 D 10,8 D 12,10\n"), std::string::npos) << arcs;

    const uint8_t rows[2] = { 0xF0, 0x0F };
    const PatternTableEntry a { 8, 2, {}, rows }, b { 8, 1, {}, rows };
    // The null entry in the middle is passed over without an error, and its number 8 is not used
    // for the next one: the third pattern keeps its 9.
    const PatternTableEntry* const three[3] = { &a, nullptr, &b };
    EXPECT_EQ(vurn->definePatterns3(three, { 7, 8, 9 }), 0u);
    const std::string defined = list->elementText();
    EXPECT_NE(defined.find("pattern 7 8x2\npattern 9 8x1\n"), std::string::npos) << defined;
    EXPECT_EQ(defined.find("pattern 8 "), std::string::npos) << defined;

    DlOption o;
    // The rasters are records the list reads: their addresses are passed on as they are.
    const uint8_t inks[4] { 0, 9, 9, 0 };
    const DlRaster rasters[3] { { 2, 2, inks }, { 2, 2, inks }, { 2, 2, inks } };
    const intptr_t c = reinterpret_cast<intptr_t>(&rasters[0]), m = reinterpret_cast<intptr_t>(&rasters[1]),
                   y = reinterpret_cast<intptr_t>(&rasters[2]);
    EXPECT_EQ(vurn->placeRaster(c, m, y, 4, 1, 6), 0u);
    ASSERT_TRUE(list->lastOption(113, o));
    EXPECT_EQ((std::vector<intptr_t>(o.words, o.words + 6)), (std::vector<intptr_t> { c, m, y, 4, 1, 6 }));
    EXPECT_EQ(vurn->placeRasterBand(c, 6, 0, 8), 0u);
    ASSERT_TRUE(list->lastOption(124, o));
    EXPECT_EQ((std::vector<intptr_t>(o.words, o.words + 4)), (std::vector<intptr_t> { c, 6, 0, 8 }));
    // Nothing was refused, so neither of the repeat's companions was sent.
    EXPECT_FALSE(list->lastOption(26, o));
    EXPECT_FALSE(list->lastOption(27, o));
}

} // namespace

namespace {

// A label drawn through the layer: its own stroke width, strokes relative to the current point,
// the pen restored after it.
TEST_F(GraphicsLayer, LabelStrokesThroughTheLayer)
{
    make(200000);
    LabelRenderer fonts;
    FontRecord font;
    const float unit[4] { 1, 0, 0, 1 };
    std::memcpy(font.cell, unit, sizeof unit);
    font.strokeWidth = 0.5f;
    font.characterSet = 5; // entry 124: the 30 x 24 box
    fonts.setFont(font);
    LabelLayout layout;
    std::memcpy(layout.matrix, unit, sizeof unit);
    layout.advanceUnit = 1;
    fonts.setLabelLayout(layout);
    layer->moveTo({ 10, 10 });
    VurnLabelSink sink(*layer);
    // The function is called on the spot to make the token buffer, a temporary that lasts until
    // drawLabel has returned.
    fonts.drawLabel(sink, [] {
        TokenBuffer t;
        t.push('|');
        return t;
    }());
    layer->flushPath();
    // The box of 30 x 24 starts at the current point (10, 10), so its far corner is (40, 34). The
    // width of 0.5 is the font's stroke width, not the pen's 0.35. The last move goes to 10 + 48 =
    // 58, where a following character would begin.
    EXPECT_EQ(list->elementText(), "path w=0.5,0.5 c=255,0,0 M 10,10 D 40,10 D 40,34 D 10,34 D 10,10 M 58,10\n");
    EXPECT_EQ(layer->userPoint().x, 58.0f); // one fixed cell of 48
}

} // namespace

namespace {

// One refusal of font memory does not outlive its section: the next section's layer clears it.
TEST_F(GraphicsLayer, NewSectionLayerClearsTheFontAbortFlag)
{
    make(200000);
    // Building a layer clears the flag, so it has to be set after make, or there would be nothing
    // left for the second layer to clear.
    fontabort::set(fontabort::kMemoryRefused);
    EXPECT_EQ(fontabort::flag(), 4u);
    VurnLight next(list, mm, automate.get());
    EXPECT_EQ(fontabort::flag(), 0u);
}

} // namespace

TEST_F(Figures, BytePatternsShareTheFillPatternNumbers)
{
    makeVurn();
    uint32_t status = 0;
    // Six bytes can be read as 2 x 1 pixels of 3 components or as 2 x 3 pixels of 1. The bytes
    // alone therefore don't identify a pattern; its shape and transparent colour belong to the
    // comparison.
    const uint8_t inks[2 * 3] = { 0, 255, 10, 20, 30, 40 };
    const uint8_t white[3] = { 255, 255, 255 }, black[3] = {};
    const uint8_t rows[1] = { 0x00 };
    const uint16_t a = vurn->fillBytePatternNumber(inks, 2, 1, 3, white, status);
    // The same pixels and transparent colour keep their number; another colour, another component
    // count or a one-bit pattern get new ones.
    EXPECT_EQ(vurn->fillBytePatternNumber(inks, 2, 1, 3, white, status), a);
    const uint16_t b = vurn->fillBytePatternNumber(inks, 2, 1, 3, black, status);
    const uint16_t c = vurn->fillBytePatternNumber(inks, 2, 3, 1, white, status);
    const uint16_t d = vurn->fillPatternNumber(rows, 8, 1, status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(a, Vurn::kFirstFillPattern);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(d, a + 3);
    // Two components are not supported. The answer is number 0, which is no pattern, and the
    // reason is put into the status.
    EXPECT_EQ(vurn->fillBytePatternNumber(inks, 2, 1, 2, white, status), 0);
    EXPECT_EQ(status, deferred::kOutOfRange);
    const std::string defined = "pattern 1000 2x1 bytes 3\npattern 1001 2x1 bytes 3\npattern 1002 2x3 bytes 1\n"
                                "pattern 1003 8x1\n";
    EXPECT_EQ(list->elementText(), defined);
    // A newly attached display list gets them all again, under their numbers.
    IDisplayList* next = DisplayListFactory::create(mm, 32768, 100000, "");
    ASSERT_NE(next, nullptr);
    vurn->attachDisplayList(next);
    const std::string text = next->elementText();
    // The layer points to the attached list, so the old one is put back before the new one is
    // released. Otherwise the layer would be left with a pointer to a list that no longer exists.
    vurn->attachDisplayList(list);
    DisplayListFactory::release(next);
    for (const char* line : { "pattern 1000 2x1 bytes 3\n", "pattern 1001 2x1 bytes 3\n", "pattern 1002 2x3 bytes 1\n",
             "pattern 1003 8x1\n" })
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

namespace {

// Paths at their limits: a full path, a lone move, a coloured pen in modes 2 and 6.
// The pen width sent with a path: scaled by the first reference pair alone, or in mode 1 by the
// second over the first; a pen of width 0 is sent as (1, 1).
TEST_F(GraphicsLayer, PenWidthsFollowTheScalingPoints)
{
    struct Row {
        int32_t mode;
        float width;
        const char* expected;
    } rows[] = {
        { 0, 0.5f, "w=0.25,0.125 " },
        { 1, 0.5f, "w=1.5,0.25 " },
        { 0, 0.0f, "w=1,1 " },
        { 1, 0.0f, "w=1,1 " },
    };
    // The layer reads its pen through the pointer it was given until another is set: one pen
    // serves every case below and the reset after them.
    PenState p;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        SCOPED_TRACE(row.width);
        makeScaled();
        layer->setWidthScaleMode(row.mode);
        p.width = row.width;
        layer->setPen(&p, 1);
        layer->moveTo({ 0, 0 });
        layer->lineTo({ 5, 5 });
        layer->flushPath();
        EXPECT_NE(list->elementText().find(row.expected), std::string::npos) << list->elementText();
    }
    // A reset keeps the first pair and takes the second back to (1, 1): mode 1 then scales as 0.
    layer->reset();
    layer->setWidthScaleMode(1);
    p.width = 0.5f;
    layer->setPen(&p, 1);
    layer->moveTo({ 0, 0 });
    layer->lineTo({ 5, 5 });
    layer->flushPath();
    EXPECT_NE(list->elementText().find("w=0.25,0.125 "), std::string::npos) << list->elementText();
}

// A scale change flushes the path drawn so far with its width and sends the width last sent
// again at the new scale: the pen's, or a stroke width set after it.
TEST_F(GraphicsLayer, AScaleChangeSendsTheWidthLastSentAtTheNewScale)
{
    // The stroke of 1 is scaled like a pen: 1 / 2 and 1 / 4 before the change, 1 * 6 / 2 and 1 * 2
    // / 4 after it. The second path starts at (5, 5), the point the flush kept, so the line has no
    // gap where the width changes.
    struct Row {
        float stroke; // 0: no stroke width set
        const char* before;
        const char* after;
    } rows[] = {
        { 0.0f, "w=0.25,0.125 c=255,0,0 M 0,0 D 5,5\n", "w=1.5,0.25 c=255,0,0 M 5,5 D 9,9\n" },
        { 1.0f, "w=0.5,0.25 c=255,0,0 M 0,0 D 5,5\n", "w=3,0.5 c=255,0,0 M 5,5 D 9,9\n" },
    };
    PenState p;
    p.width = 0.5f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stroke);
        makeScaled();
        layer->setPen(&p, 1);
        if (row.stroke != 0.0f)
            layer->setStrokeWidth(row.stroke);
        layer->moveTo({ 0, 0 });
        layer->lineTo({ 5, 5 });
        layer->setWidthScaleMode(1);
        layer->lineTo({ 9, 9 });
        layer->flushPath();
        const std::string text = list->elementText();
        EXPECT_NE(text.find(row.before), std::string::npos) << text;
        EXPECT_NE(text.find(row.after), std::string::npos) << text;
    }
    // A change that leaves the width as it was (the second pair in mode 0, a mode other than 1)
    // keeps the path whole.
    TearDown();
    list = nullptr;
    make(200000);
    layer->setScalingPoint1({ 2, 4 });
    layer->setPen(&p, 1);
    layer->moveTo({ 0, 0 });
    layer->lineTo({ 5, 5 });
    layer->setScalingPoint2({ 6, 2 });
    layer->setWidthScaleMode(2);
    layer->lineTo({ 9, 9 });
    layer->flushPath();
    // One path with both draws is the proof: had either call flushed, the second draw would stand
    // in a path of its own.
    EXPECT_NE(list->elementText().find("w=0.25,0.125 c=255,0,0 M 0,0 D 5,5 D 9,9\n"), std::string::npos)
        << list->elementText();
}

TEST_F(GraphicsLayer, PathLimitsAndDrawModes)
{
    make(400000);
    // The 1,024th point flushes first: 1,023 go out, the new one follows the kept last point.
    layer->moveTo({ 0, 0 });
    for (int i = 1; i < 1024; ++i)
        layer->lineTo({ float(i), 0 });
    layer->flushPath();
    const std::string full = list->elementText();
    // One line of text per path: the first runs from 0 to 1022, and the second starts at 1022
    // again so that the line stays joined, and holds the single draw to 1023.
    EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 2) << full.substr(0, 200);
    EXPECT_NE(full.find("\npath w=0.35,0.35 c=255,0,0 M 1022,0 D 1023,0\n"), std::string::npos) << full.substr(full.size() - 200);
    // A lone move is never sent.
    TearDown();
    list = nullptr;
    make(200000);
    layer->moveTo({ 5, 5 });
    layer->flushPath();
    EXPECT_EQ(list->elementText(), "");
    // A non-white pen in modes 2 and 6 is drawn (a white one is not, test above).
    for (int mode : { 2, 6 }) {
        TearDown();
        list = nullptr;
        make(200000);
        // The colour differs from white in two bytes, and the pen uses the same colour model 0 as
        // the white pen of the earlier test, so the colour itself is what decides.
        PenState red;
        red.colorModel = 0;
        red.color[0] = 255, red.color[1] = red.color[2] = 0;
        layer->setPen(&red, 1);
        layer->setDrawMode(uint8_t(mode));
        layer->moveTo({ 0, 0 });
        layer->lineTo({ 5, 5 });
        layer->flushPath();
        EXPECT_NE(list->elementText(), "") << mode;
    }
}

} // namespace
