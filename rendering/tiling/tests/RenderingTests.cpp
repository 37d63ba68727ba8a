// The document model, the post-processing manager with its control, and the preview road end to
// end: test RIP -> manager -> stand-in bitmap renderer, each on its own thread.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DocumentModel.h"
#include "PPMControl.h"
#include "PostProcessingManager.h"
#include "SynchronousQueue.h"
#include "TestRip.h"
#include "plat/test/TempRoot.h"

namespace {

using namespace quorb;
using processing::rendering::IRenderingControl;
using testrip::Page;
using testrip::TestRip;

// --- document model --------------------------------------------------------------------------

class CountedObject : public extends<IObject> {
public:
    // Only the address of the caller's counter is kept, so several objects can add to one count;
    // the counter must outlive them all.
    explicit CountedObject(int* discards) : m_discards(discards) { }
    void Discard() override
    {
        // Counted before the base call, because the base Discard may end the object and m_discards
        // with it.
        ++*m_discards;
        IObject::Discard();
    }

private:
    int* m_discards;
};

// Each Add gets the next number even when a lower entry has been removed, so an index that a
// caller still holds cannot come to mean another object. Remove discards the object and its value
// together, and releasing the model does the same for the entries still in it.
TEST(DocumentModel, IndexesAreNeverReusedAndEntriesAreDiscardedOnce)
{
    int discards = 0;
    auto* model = new (true) documentmodel::DocumentModel;
    EXPECT_EQ(model->GetStream(), nullptr);
    auto* object = new (true) CountedObject(&discards);
    auto* value = new (true) CountedObject(&discards);
    EXPECT_EQ(model->Add(object, value), 0u);
    EXPECT_EQ(model->GetObject(0), object);
    // GetValue answers the address of the value's slot, not the value: a null address means there
    // is no such entry, while an address that holds null means an entry added without a value,
    // like entry 1 further down.
    ASSERT_NE(model->GetValue(0), nullptr);
    EXPECT_EQ(*model->GetValue(0), value);
    EXPECT_TRUE(model->Remove(0));
    EXPECT_EQ(discards, 2);
    EXPECT_FALSE(model->Remove(0));
    EXPECT_EQ(model->GetObject(0), nullptr);
    EXPECT_EQ(model->GetValue(0), nullptr);
    EXPECT_EQ(model->Add(new (true) CountedObject(&discards), nullptr), 1u);
    EXPECT_EQ(model->GetObject(2), nullptr);
    EXPECT_EQ(model->GetValue(2), nullptr);
    EXPECT_EQ(*model->GetValue(1), nullptr);
    model->release(); // removes what is left
    // Two from the removed pair and one for the object of entry 1; its null value adds nothing,
    // and the refused second Remove added nothing either.
    EXPECT_EQ(discards, 3);
}

// --- post-processing manager -----------------------------------------------------------------

// The client: records the events it is told about.
class RecordingConsumer : public extends<processing::rendering::ITileConsumer> {
public:
    void ConsumeTile(image::ITile* tile) override { tile->release(); }
    void RenderingStarted(std::uint64_t) override { Add("started"); }
    void RenderingCompleted(std::uint64_t) override { Add("completed"); }
    void RenderingAborted(std::uint64_t) override { Add("aborted"); }
    void RenderingError(std::int32_t code, const char* text, const char* detail, std::uint64_t) override
    {
        // Code 1 with "rendering error" and a null detail reads "error 1 rendering error". A
        // detail that came through would show as a suffix, so the expected lists also prove that
        // the manager passes none on.
        Add("error " + std::to_string(code) + " " + text + (detail ? " with detail" : ""));
    }
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }
    // Answers a copy made under the lock, since the threads of the RIP and the renderer may still
    // be adding events.
    std::vector<std::string> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void Add(const std::string& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

struct Pulled {
    std::uint32_t x, y, width, height;
    bool endAfter; // IsEndOfStream once it was taken
};

// Pulls until the first null element, then once more.
std::vector<Pulled> PullAll(PostProcessingManager& manager)
{
    std::vector<Pulled> pulled;
    while (image::ITile* tile = manager.NextTile()) {
        // Position and size are copied before the release, after which the tile may be gone.
        // IsEndOfStream is asked between this pull and the next, so it records whether the manager
        // already knew that this tile was the last.
        pulled.push_back({ static_cast<std::uint32_t>(tile->Position().X()), static_cast<std::uint32_t>(tile->Position().Y()),
            tile->RasterInfo().SizeInPixels().Width(), tile->RasterInfo().SizeInPixels().Height(),
            manager.IsEndOfStream() });
        tile->release();
    }
    // Once the end has been seen, a further pull must answer null at once and not wait for a tile
    // that cannot come.
    EXPECT_TRUE(manager.IsEndOfStream());
    EXPECT_EQ(manager.NextTile(), nullptr);
    return pulled;
}

// A tile's shape can give the end away early. Seven full strips of 2 rows (14 / 2) do not, so the
// end shows with the null pull. Seven rows in strips of 3 give heights 3, 3 and 1, and the strip
// of 1 ends the stream. In the grid the third tile is already shorter, but its neighbour in the
// same row is still to come, so the fourth ends it.
TEST(PostProcessingManager, TilesReachTheRendererInOrderWithShorterOnesLast)
{
    struct Row {
        const char* name;
        Page page;
        std::vector<Pulled> expected;
    };
    const Row rows[] = {
        { "seven full strips and a null end", { 10, 14, 10, 2 },
            { { 0, 0, 10, 2, false }, { 0, 2, 10, 2, false }, { 0, 4, 10, 2, false }, { 0, 6, 10, 2, false },
                { 0, 8, 10, 2, false }, { 0, 10, 10, 2, false }, { 0, 12, 10, 2, false } } },
        { "a shorter last strip ends the stream", { 10, 7, 10, 3 },
            { { 0, 0, 10, 3, false }, { 0, 3, 10, 3, false }, { 0, 6, 10, 1, true } } },
        // Every tile of a shorter last row arrives, in order, the last one ending the stream.
        { "a grid with a shorter last row", { 8, 6, 4, 4 },
            { { 0, 0, 4, 4, false }, { 4, 0, 4, 4, false }, { 0, 4, 4, 2, false }, { 4, 4, 4, 2, true } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingConsumer client;
        // No renderer is needed, because the test pulls the tiles itself and does not call
        // StartBitmapRendering.
        auto* manager = new (true) PostProcessingManager(&client, nullptr);
        manager->duplicate(); // the RIP's
        { TestRip rip(row.page, manager, 7); ASSERT_TRUE(rip.WaitOne(threading::kInfinite)); }
        // The RIP has finished before the first pull. That works without a reader because no row
        // has more than 7 tiles, well below the 50 that can wait in the queue.
        const std::vector<Pulled> pulled = PullAll(*manager);
        ASSERT_EQ(pulled.size(), row.expected.size());
        for (std::size_t i = 0; i < pulled.size(); ++i) {
            EXPECT_EQ(pulled[i].x, row.expected[i].x) << i;
            EXPECT_EQ(pulled[i].y, row.expected[i].y) << i;
            EXPECT_EQ(pulled[i].height, row.expected[i].height) << i;
            EXPECT_EQ(pulled[i].endAfter, row.expected[i].endAfter) << i;
        }
        // The description comes from the first tile; the height is known at the end.
        const image::ITiledBitmapInfo* info = manager->Info();
        EXPECT_EQ(info->SizeInPixels().Width(), row.page.width);
        EXPECT_EQ(info->SizeInPixels().Height(), row.page.height);
        EXPECT_EQ(info->TileSize().Height(), row.page.tileHeight);
        EXPECT_EQ(info->PixelSize(), 24u);
        EXPECT_EQ(info->Resolution().X(), 300);
        // The RIP has reported its completion too, but the manager does not pass that on: tiles
        // may still be waiting, and in the preview tests "completed" reaches the client once the
        // renderer is done.
        EXPECT_EQ(client.Events(), std::vector<std::string>({ "started" }));
        manager->Discard();
    }
}

// Sixty tiles of one row each meet a queue of fifty. The ConsumeTile call for the 51st does not
// return until a tile is taken, which keeps a fast RIP from running far ahead of a slow renderer.
TEST(PostProcessingManager, FiftyTilesWaitAndTheNextOneBlocksTheRip)
{
    RecordingConsumer client;
    auto* manager = new (true) PostProcessingManager(&client, nullptr);
    manager->duplicate();
    TestRip rip({ 4, 60, 4, 1 }, manager, 0);
    while (rip.Delivered() < 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The 51st tile cannot be queued until the renderer takes one.
    EXPECT_FALSE(rip.WaitOne(100));
    // Delivered counts calls that have returned, so the 51st, entered but still waiting, is not in
    // it.
    EXPECT_EQ(rip.Delivered(), 50);
    image::ITile* first = manager->NextTile();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Position().Y(), 0);
    first->release();
    while (rip.Delivered() < 51)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One of the 60 was taken above, which leaves 59. These pulls also make the room in which the
    // RIP brings its last nine tiles.
    EXPECT_EQ(PullAll(*manager).size(), 59u);
    EXPECT_TRUE(rip.WaitOne(threading::kInfinite));
    manager->Discard();
}

// Both ends of the queue, and a pop that waits: for its time-out on an empty queue (the element
// stays as it was), or until another thread pushes.
TEST(SynchronousQueue, BothEndsAndWaitingPops)
{
    vortel::SynchronousQueue<int> queue(3);
    // The three pushes leave 1, 2, 3 from front to back, so the pops below meet 3 at the back, 1
    // at the front and then 2.
    ASSERT_TRUE(queue.PushBack(2));
    ASSERT_TRUE(queue.PushFront(1));
    ASSERT_TRUE(queue.PushBack(3));
    EXPECT_EQ(queue.Size(), 3u);
    const struct {
        bool back;
        int expected;
    } pops[] = { { true, 3 }, { false, 1 }, { true, 2 } };
    for (const auto& pop : pops) {
        int element = 0;
        ASSERT_TRUE(pop.back ? queue.PopBack(element, 0) : queue.PopFront(element, 0));
        EXPECT_EQ(element, pop.expected);
    }
    EXPECT_EQ(queue.Size(), 0u);

    // The 7 is a marker: a pop that times out must leave the caller's variable alone.
    int element = 7;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.PopFront(element, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(queue.PopBack(element, 0));
    EXPECT_EQ(element, 7);

    // Pushed at the front and popped from the back: with one element both ends are the same. The
    // pop starts on an empty queue and may wait 5 seconds for a push due after 20 milliseconds, so
    // a slow machine does not fail it.
    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.PushFront(9);
    });
    EXPECT_TRUE(queue.PopBack(element, 5000));
    EXPECT_EQ(element, 9);
    pusher.join();
}

// The tiles are fed by hand on this thread, so it is certain which one comes before the end and
// which after. However the RIP ends, the renderer gets the one queued tile and then null.
TEST(PostProcessingManager, RipEndsReachTheClientOnceAndLateTilesAreDropped)
{
    struct Row {
        const char* name;
        void (*end)(PostProcessingManager&);
        std::vector<std::string> events;
    };
    // An abort is passed on as it is, an error with a fixed code and text in place of 42 and "page
    // broken", and a completion not at all.
    const Row rows[] = {
        { "abort", [](PostProcessingManager& m) { m.RenderingAborted(3); }, { "aborted" } },
        { "error", [](PostProcessingManager& m) { m.RenderingError(42, "page broken", "x", 3); },
            { "error 1 rendering error" } },
        { "completion", [](PostProcessingManager& m) { m.RenderingCompleted(3); }, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingConsumer client;
        auto* manager = new (true) PostProcessingManager(&client, nullptr);
        testrip::TileSource source({ 4, 8, 4, 2 });
        manager->ConsumeTile(source.Next());
        row.end(*manager);
        row.end(*manager); // a second end report changes nothing
        manager->ConsumeTile(source.Next()); // released, never queued
        const std::vector<Pulled> pulled = PullAll(*manager);
        ASSERT_EQ(pulled.size(), 1u);
        EXPECT_EQ(pulled[0].y, 0u);
        // There is no "started" in these lists because RenderingStarted was not called on the
        // manager.
        EXPECT_EQ(client.Events(), row.events);
        manager->Discard();
    }
    // A page without tiles: the renderer gets the end at once.
    RecordingConsumer client;
    auto* empty = new (true) PostProcessingManager(&client, nullptr);
    empty->RenderingCompleted(0);
    EXPECT_TRUE(PullAll(*empty).empty());
    EXPECT_NE(empty->Info(), nullptr);
    empty->Discard();
}

// A control whose answers are set by the test and whose waits are counted.
class FakeControl : public extends<IRenderingControl> {
public:
    std::int32_t state { processing::rendering::rendering_running };
    bool aborts { true };
    int waits { 0 };
    int aborted { 0 };
    int* discards { nullptr };
    std::uint64_t Context() override { return 0; }
    std::int32_t ErrorCode() override { return 0; }
    const char* ErrorText() override { return nullptr; }
    std::int32_t Progress() override { return 0; }
    std::int32_t State() override { return state; }
    bool Abort() override { return ++aborted, aborts; }
    bool Suspend() override { return false; }
    bool Resume() override { return false; }
    bool WaitOne(std::uint32_t) override { return ++waits, true; }
    // Counts and does not call the base class, because the fakes live on the test's stack and must
    // not be deleted.
    void Discard() override { ++*discards; }
};

// A renderer that answers a prepared control.
class FakeRenderer : public extends<dadiz::IBitmapRenderer> {
public:
    IRenderingControl* control { nullptr };
    IRenderingControl* Render(image::io::ITiledBitmapInputStream* stream, dadiz::IRenderingSettings*,
        processing::rendering::ITileConsumer*, std::uint64_t) override
    {
        // The stream handed to Render is the renderer's to release, even if nothing was pulled
        // from it.
        stream->release();
        return control;
    }
    bool Configure(const char*) override { return true; }
};

TEST(PPMControl, CombinesTheTwoControls)
{
    int discards = 0;
    FakeControl bitmap, rip;
    bitmap.discards = rip.discards = &discards;
    FakeRenderer renderer;
    renderer.control = &bitmap;
    RecordingConsumer client;
    auto* manager = new (true) PostProcessingManager(&client, &renderer);
    IRenderingControl* control = manager->StartBitmapRendering(nullptr, &rip, 99);
    ASSERT_NE(control, nullptr);
    // The 99 is the hint given to StartBitmapRendering; both fakes answer 0. In the same way "No
    // error" stands where the fakes have a null text.
    EXPECT_EQ(control->Context(), 99u);
    EXPECT_EQ(control->ErrorCode(), 0);
    EXPECT_STREQ(control->ErrorText(), "No error");

    // The RIP's state counts while it is failed, aborted or in error.
    const struct {
        std::int32_t rip, bitmap, expected;
    } states[] = { { 0, 5, 0 }, { 6, 5, 6 }, { 7, 2, 7 }, { 2, 5, 5 }, { 5, 2, 2 }, { 1, 1, 1 } };
    // RIP 0, 6 and 7 win over the renderer's state (0/5 gives 0, 7/2 gives 7). With any other RIP
    // state in the table the renderer's counts: 2/5 gives 5 and 5/2 gives 2.
    for (const auto& row : states) {
        rip.state = row.rip;
        bitmap.state = row.bitmap;
        EXPECT_EQ(control->State(), row.expected) << row.rip << "/" << row.bitmap;
    }

    // Before an abort the wait goes to the renderer's control alone. After Abort the same call
    // waits for the RIP as well, which is why the second round raises both counters.
    EXPECT_TRUE(control->WaitOne(10));
    EXPECT_EQ(bitmap.waits, 1);
    EXPECT_EQ(rip.waits, 0);
    rip.aborts = false;
    EXPECT_TRUE(control->Abort()); // either answer counts; both are asked
    EXPECT_EQ(rip.aborted, 1);
    EXPECT_EQ(bitmap.aborted, 1);
    EXPECT_TRUE(control->WaitOne(10));
    EXPECT_EQ(bitmap.waits, 2);
    EXPECT_EQ(rip.waits, 1);

    // What is thrown is a plain C string, not an exception object, so it has to be caught as const
    // char*.
    for (bool suspend : { true, false }) {
        try {
            suspend ? control->Suspend() : control->Resume();
            ADD_FAILURE();
        } catch (const char* text) {
            EXPECT_STREQ(text, "NOT IMPLEMENTED");
        }
    }
    control->Discard();
    EXPECT_EQ(discards, 2);
    manager->Discard();
}

// --- the preview road with the stand-in renderer ---------------------------------------------

class StandInRenderer {
public:
    // A library or entry point that cannot be found leaves m_renderer null. Tests must check get()
    // first, since the arrow operator does not.
    StandInRenderer()
    {
        m_library = ::dlopen((std::string(QEL_BIN_DIR) + "/qelplt_bitmaprenderer.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_library)
            return;
        auto create = reinterpret_cast<dadiz::CreateBitmapRendererFunction>(::dlsym(m_library, "CreateBitmapRenderer"));
        m_renderer = create ? create("", nullptr) : nullptr;
    }
    // The library stays loaded: its threads have ended, but the test process may still hold
    // objects it made until exit.
    ~StandInRenderer()
    {
        if (m_renderer)
            m_renderer->release();
    }
    dadiz::IBitmapRenderer* operator->() const { return m_renderer; }
    dadiz::IBitmapRenderer* get() const { return m_renderer; }

private:
    void* m_library { nullptr };
    dadiz::IBitmapRenderer* m_renderer { nullptr };
};

// Settings handed to the renderer, one value of each kind.
class FixedSettings : public extends<dadiz::IRenderingSettings> {
public:
    processing::rendering::IGeometricTransformations* GeometricTransformations() override { return nullptr; }
    processing::rendering::IColorTransformations* ColorTransformations() override { return nullptr; }
    std::uint32_t Interleaving() override { return 0; }
    std::uint32_t DeleteAreaCount() override { return 0; }
    processing::rendering::IDeleteArea* DeleteArea(std::uint32_t) override { return nullptr; }
    std::uint32_t SettingsCount() override { return 4; }
    // The four values differ in type: bool, 32-bit integer, double and C string. The answer of 4
    // agrees with SettingsCount.
    std::uint32_t EnumerateRenderingSettings(dadiz::IRenderingSettingsVisitor& visitor, void* context, std::int32_t) override
    {
        visitor.Visit("colortransfo.invertcolors", false, context);
        visitor.Visit("output.resolution.X", std::int32_t { 300 }, context);
        visitor.Visit("geometrictransfo.rotation", 90.0, context);
        visitor.Visit("resourcepath", "/res", context);
        return 4;
    }
};

std::filesystem::path WriteDatapath(const std::filesystem::path& folder, const std::string& output)
{
    const std::filesystem::path path = folder / "preview.datapath";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is given out. The name is fixed, so a second call in one folder replaces the first
    // file.
    std::ofstream(path) << "# stand-in renderer\noutput=" << output << "\n";
    return path;
}

// The same pattern written as raw RGB and made a TIFF by raw2tiff.
std::filesystem::path ReferenceTiff(const std::filesystem::path& folder, std::uint32_t width, std::uint32_t height)
{
    const std::filesystem::path raw = folder / "reference.rgb";
    {
        // The inner block closes the stream, so that raw2tiff finds all the bytes on disk.
        std::ofstream out(raw, std::ios::binary);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t rgb[3];
                testrip::PatternPixel(x, y, rgb);
                out.write(reinterpret_cast<const char*>(rgb), 3);
            }
    }
    const std::filesystem::path tiff = folder / "reference.tif";
    const std::string command = "raw2tiff -w " + std::to_string(width) + " -l " + std::to_string(height)
        + " -d byte -b 3 -p rgb -c none '" + raw.string() + "' '" + tiff.string() + "'";
    EXPECT_EQ(plat::test::RunShell(command), 0) << command;
    return tiff;
}

// One preview page: the RIP renders into the manager, the renderer pulls from it.
struct Preview {
    RecordingConsumer client;
    PostProcessingManager* manager { nullptr };
    TestRip* rip { nullptr };
    IRenderingControl* control { nullptr };

    // The manager's first reference belongs to the page and the duplicate to the RIP, which
    // discards it when it ends. The RIP starts filling the queue as soon as it is made, before the
    // renderer is asked.
    Preview(dadiz::IBitmapRenderer* renderer, const Page& page, testrip::Script script = {})
    {
        manager = new (true) PostProcessingManager(&client, renderer);
        manager->duplicate(); // the RIP's
        rip = new (true) TestRip(page, manager, 5, script);
        control = manager->StartBitmapRendering(new (true) FixedSettings, rip, 5);
        // Without a control nobody else has taken the RIP over, so it is given up here. With one,
        // discarding the control discards the RIP as well, so rip may be used only until then.
        if (!control)
            rip->Discard();
        manager->Discard(); // the page's
    }
};

TEST(PreviewRoad, RenderedPageMatchesTheIndependentTiff)
{
    plat::test::TempRoot root;
    StandInRenderer renderer;
    ASSERT_NE(renderer.get(), nullptr) << ::dlerror();
    struct Row {
        const char* name;
        Page page;
    };
    // 200 by 300 in tiles of 64 makes 4 columns and 5 rows, with the last column and row reaching
    // past the page or cut short. The last page is smaller than its single tile, so the output
    // must be trimmed to 33 by 17 for tiffcmp to agree.
    const Row rows[] = {
        { "strips of the page width", { 200, 300, 200, 64, 300 } },
        { "a grid of square tiles", { 200, 300, 64, 64, 150 } },
        { "one tile", { 33, 17, 64, 64, 72 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path output = root.path() / (std::string("page-") + std::to_string(row.page.tileWidth) + ".tif");
        // The renderer learns its output file from the datapath, so it must be configured before
        // the page is started.
        ASSERT_TRUE(renderer->Configure(WriteDatapath(root.path(), output.filename().string()).c_str()));
        Preview preview(renderer.get(), row.page);
        ASSERT_NE(preview.control, nullptr);
        EXPECT_TRUE(preview.control->WaitOne(threading::kInfinite));
        EXPECT_EQ(preview.control->State(), processing::rendering::rendering_completed);
        EXPECT_EQ(preview.client.Events(), std::vector<std::string>({ "started", "completed" }));
        preview.control->Discard();

        const std::filesystem::path reference = ReferenceTiff(root.path(), row.page.width, row.page.height);
        EXPECT_EQ(plat::test::RunShell("tiffcmp '" + reference.string() + "' '" + output.string() + "'"), 0);
        const std::string info = plat::test::CaptureShell("tiffinfo '" + output.string() + "' 2>&1");
        EXPECT_NE(info.find("Image Width: " + std::to_string(row.page.width) + " Image Length: "
                      + std::to_string(row.page.height)),
            std::string::npos)
            << info;
        const std::string resolution = std::to_string(row.page.resolution);
        EXPECT_NE(info.find("Resolution: " + resolution + ", " + resolution + " pixels/inch"), std::string::npos) << info;
        EXPECT_NE(info.find("output.resolution.X=300"), std::string::npos) << info;
        EXPECT_NE(info.find("resourcepath=/res"), std::string::npos) << info;
        EXPECT_NE(info.find("colortransfo.invertcolors=0"), std::string::npos) << info;
    }
}

TEST(PreviewRoad, AbortRipErrorAndRefusal)
{
    plat::test::TempRoot root;
    StandInRenderer renderer;
    ASSERT_NE(renderer.get(), nullptr) << ::dlerror();
    const std::filesystem::path output = root.path() / "page.tif";
    const std::filesystem::path datapath = WriteDatapath(root.path(), "page.tif");

    {
        SCOPED_TRACE("abort mid-page: both stages end, nothing is written");
        ASSERT_TRUE(renderer->Configure(datapath.c_str()));
        // 4000 rows in strips of 4 are 1000 tiles. The script stalls the RIP after 80, more than
        // the queue's 50, so the renderer must have taken at least 30 when the abort comes.
        Preview preview(renderer.get(), { 64, 4000, 64, 4 }, { -1, 80 });
        ASSERT_NE(preview.control, nullptr);
        while (preview.rip->Delivered() < 80)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(preview.control->Abort());
        EXPECT_TRUE(preview.control->WaitOne(threading::kInfinite));
        EXPECT_EQ(preview.control->State(), processing::rendering::rendering_aborted);
        EXPECT_EQ(preview.client.Events(), std::vector<std::string>({ "started", "aborted" }));
        preview.control->Discard();
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    {
        SCOPED_TRACE("RIP error: the client hears it, the renderer ends on what came");
        // The renderer keeps its configuration from the block above. The error replaces tile 60,
        // so 60 strips of 4 rows arrive, which is the image length of 240 checked below.
        Preview preview(renderer.get(), { 64, 400, 64, 4 }, { 60, -1 });
        ASSERT_NE(preview.control, nullptr);
        EXPECT_TRUE(preview.control->WaitOne(threading::kInfinite));
        EXPECT_TRUE(preview.rip->WaitOne(threading::kInfinite));
        // The renderer itself ends normally and the client hears "completed", but the combined
        // state is the RIP's error.
        EXPECT_EQ(preview.control->State(), processing::rendering::rendering_error);
        const std::vector<std::string> events = preview.client.Events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1], "error 1 rendering error");
        EXPECT_EQ(events[2], "completed");
        preview.control->Discard();
        const std::string info = plat::test::CaptureShell("tiffinfo '" + output.string() + "' 2>&1");
        EXPECT_NE(info.find("Image Length: 240"), std::string::npos) << info;
        // Removed so that the next block's check for a missing file is not misled by this one.
        std::filesystem::remove(output);
    }
    {
        SCOPED_TRACE("renderer refusal: no control, the RIP's tiles are released");
        EXPECT_FALSE(renderer->Configure((root.path() / "missing.datapath").c_str()));
        Preview preview(renderer.get(), { 64, 400, 64, 4 });
        EXPECT_EQ(preview.control, nullptr);
        // The RIP was already running when the renderer refused, so its start has been reported
        // although no rendering came of it.
        EXPECT_EQ(preview.client.Events().front(), "started");
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

} // namespace
