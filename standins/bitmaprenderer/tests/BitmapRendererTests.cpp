// The stand-in renderer on its own: configuration files, a page read from a stream on the
// renderer's thread and written as TIFF, waits with a time-out, abort and refused tiles.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "../../../rendering/tiling/tests/TestRip.h"
#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace quorb;
using processing::rendering::IRenderingControl;

// Loads the plug-in as a client would and returns null if the library or its factory is not found.
dadiz::IBitmapRenderer* NewRenderer()
{
    // Opened once and never closed, because the code of the renderers it made has to stay mapped.
    // RTLD_NOW makes an unresolved function fail here rather than in the middle of a test.
    static void* library = ::dlopen((std::string(QEL_BIN_DIR) + "/qelplt_bitmaprenderer.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create = library ? reinterpret_cast<dadiz::CreateBitmapRendererFunction>(::dlsym(library, "CreateBitmapRenderer"))
                          : nullptr;
    return create ? create("anything", nullptr) : nullptr;
}

TEST(BitmapRenderer, ConfigurationFiles)
{
    plat::test::TempRoot root;
    dadiz::IBitmapRenderer* renderer = NewRenderer();
    ASSERT_NE(renderer, nullptr) << ::dlerror();
    struct Row {
        const char* name;
        const char* text; // null: no file
        bool accepted;
    };
    // "outputs" shows that the key is compared whole and not as a prefix. The accepted row comes
    // first, so the later ones also run on a renderer that already had a path.
    const Row rows[] = {
        { "output named", "# comment\noutput=page.tif\n", true },
        { "no file", nullptr, false },
        { "no output key", "outputs=page.tif\n", false },
        { "empty output", "output=\n", false },
    };
    for (const Row& row : rows) {
        const fs::path path = root.path() / (std::string(row.name) + ".datapath");
        if (row.text)
            std::ofstream(path) << row.text;
        EXPECT_EQ(renderer->Configure(path.c_str()), row.accepted) << row.name;
    }
    // This refusal, like the rows before it, leaves the renderer without an output path, which the
    // Render call below depends on.
    EXPECT_FALSE(renderer->Configure(nullptr));
    // Not configured: the stream reference is given back and no control made.
    auto* stream = new (true) testrip::TileStream({ 8, 8, 8, 8, 72 });
    // The extra reference keeps the stream alive after Render has given back its own; the release
    // returning 0 then proves that the test's was the only one left.
    stream->duplicate();
    EXPECT_EQ(renderer->Render(stream, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(stream->release(), 0);
    renderer->release();
}

// A stream that hands out its tiles only when the test lets it.
class GatedStream : public extends<image::io::ITiledBitmapInputStream> {
public:
    explicit GatedStream(const testrip::Page& page) : m_source(page) { }
    // The gate stays open from then on, so one call lets all the tiles through.
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Not gated, and the renderer asks for it only once it has a tile.
    const image::ITiledBitmapInfo* Info() override { return &m_source.Info(); }
    std::uint32_t TileCount() override { return m_source.Count(); }
    // Blocks the rendering's thread until Open, which keeps the rendering in its running state for
    // as long as the test needs.
    image::ITile* NextTile() override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open; });
        return m_source.Made() < m_source.Count() ? m_source.Next() : nullptr;
    }
    // The renderer uses only Info, NextTile and the reference count, so this and the queries below
    // are fixed answers.
    std::uint32_t SkipTiles(std::uint32_t) override { return 0; }
    std::uint32_t Reset() override { return 0; }
    bool IsBad() const override { return false; }
    bool IsEndOfStream() const override { return false; }

private:
    testrip::TileSource m_source;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
};

TEST(BitmapRenderer, WaitsAbortsAndWritesThePage)
{
    plat::test::TempRoot root;
    dadiz::IBitmapRenderer* renderer = NewRenderer();
    ASSERT_NE(renderer, nullptr);
    std::ofstream(root.path() / "out.datapath") << "output=out.tif\n";
    ASSERT_TRUE(renderer->Configure((root.path() / "out.datapath").c_str()));

    // The aborted round has to come first: it checks that no file exists, and the completed round
    // creates it.
    for (const bool abort : { true, false }) {
        SCOPED_TRACE(abort ? "aborted" : "completed");
        auto* stream = new (true) GatedStream({ 50, 40, 16, 16, 200 });
        // Must be taken before Render, whose thread releases the stream it was handed when it
        // finishes.
        stream->duplicate(); // the test's, to open the gate
        IRenderingControl* control = renderer->Render(stream, nullptr, nullptr, 77);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Context(), 77u);
        // The gate is closed, so the thread sits in its first NextTile and the 20 ms have to run
        // out.
        EXPECT_FALSE(control->WaitOne(20));
        EXPECT_EQ(control->State(), processing::rendering::rendering_running);
        // Requested before the gate opens, so the flag is already set when the first tile arrives
        // and the outcome does not depend on timing.
        if (abort) {
            EXPECT_TRUE(control->Abort());
        }
        // Needed in the aborted round as well: the abort does not wake a thread waiting in
        // NextTile, and the stream is still read to its end.
        stream->Open();
        EXPECT_TRUE(control->WaitOne(threading::kInfinite));
        EXPECT_EQ(control->State(), abort ? processing::rendering::rendering_aborted : processing::rendering::rendering_completed);
        EXPECT_EQ(fs::exists(root.path() / "out.tif"), !abort);
        EXPECT_FALSE(control->Abort()); // ended
        // Comes after the last query, as the control may be gone afterwards.
        control->Discard();
        stream->release();
    }
    // The expected page is built without the renderer: 50 * 40 * 3 = 6000 bytes of the pattern,
    // wrapped as a TIFF by raw2tiff and compared by tiffcmp. Both tools must be installed.
    const fs::path raw = root.path() / "out.rgb";
    {
        std::ofstream out(raw, std::ios::binary);
        for (std::uint32_t y = 0; y < 40; ++y)
            for (std::uint32_t x = 0; x < 50; ++x) {
                std::uint8_t rgb[3];
                testrip::PatternPixel(x, y, rgb);
                out.write(reinterpret_cast<const char*>(rgb), 3);
            }
    }
    // An assertion that ends the test, since there is nothing to compare without the reference
    // file.
    ASSERT_EQ(plat::test::RunShell("raw2tiff -w 50 -l 40 -d byte -b 3 -p rgb -c none '" + raw.string() + "' '"
                  + (root.path() / "ref.tif").string() + "'"),
        0);
    EXPECT_EQ(plat::test::RunShell("tiffcmp '" + (root.path() / "ref.tif").string() + "' '" + (root.path() / "out.tif").string() + "'"), 0);
    renderer->release();
}

// Tiles that cannot be placed end the rendering in error, with the reason.
class ShortTile : public extends<image::ITile> {
public:
    // Keeps a reference to the description owned by the stream, so the tile must not outlive it;
    // the renderer releases each tile before the stream.
    explicit ShortTile(const image::ITiledBitmapInfo& info) : m_info(info) { }
    const image::ITiledBitmapInfo& TiledBitmapInfo() const override { return m_info; }
    const IIndexPoint& GridIndex() const override { return m_index; }
    const geometry::ITPoint2D<int>& Position() const override { return m_position; }
    const image::IRasterInfo& RasterInfo() const override { return m_info; }
    unsigned int PixelStride() const override { return 3; }
    // 16 pixels of 3 bytes. With 16 rows the renderer expects 15 * 48 + 48 = 768 bytes, far more
    // than the 10 in the buffer, while position and stride pass the earlier check.
    unsigned int RowPitch() const override { return 48; }
    const nio::IConstLiteBuffer& ConstDataBuffer() const override { return m_buffer; }
    const char* CompressionType() const override { return nullptr; }

private:
    const image::ITiledBitmapInfo& m_info;
    IndexPoint m_index;
    geometry::TPoint2DWrapper<int> m_position { 0, 0 };
    std::uint8_t m_bytes[10] {};
    nio::ByteBuffer m_buffer { m_bytes, sizeof m_bytes };
};

// Gives one short tile and then ends, so the error is the only thing the rendering can report.
class OneTileStream : public extends<image::io::ITiledBitmapInputStream> {
public:
    OneTileStream() : m_source({ 16, 16, 16, 16, 100 }) { }
    const image::ITiledBitmapInfo* Info() override { return &m_source.Info(); }
    std::uint32_t TileCount() override { return 1; }
    // The counter is read before it is raised: the first call sees 0 and makes the tile, later
    // ones answer null.
    image::ITile* NextTile() override { return m_given++ ? nullptr : new (true) ShortTile(m_source.Info()); }
    std::uint32_t SkipTiles(std::uint32_t) override { return 0; }
    std::uint32_t Reset() override { return 0; }
    bool IsBad() const override { return false; }
    bool IsEndOfStream() const override { return m_given > 0; }

private:
    testrip::TileSource m_source;
    int m_given { 0 };
};

TEST(BitmapRenderer, TileDataTooShortIsAnError)
{
    plat::test::TempRoot root;
    dadiz::IBitmapRenderer* renderer = NewRenderer();
    ASSERT_NE(renderer, nullptr);
    std::ofstream(root.path() / "out.datapath") << "output=out.tif\n";
    ASSERT_TRUE(renderer->Configure((root.path() / "out.datapath").c_str()));
    // No extra reference here, as the test does not touch the stream again; the rendering releases
    // the one it is given.
    IRenderingControl* control = renderer->Render(new (true) OneTileStream, nullptr, nullptr, 0);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->WaitOne(threading::kInfinite));
    EXPECT_EQ(control->State(), processing::rendering::rendering_error);
    EXPECT_EQ(control->ErrorCode(), 1);
    // Read before Discard, because the text lives in the control.
    EXPECT_STREQ(control->ErrorText(), "tile data too short");
    // The output is created only after all tiles were placed, so a refused tile leaves no file
    // behind.
    EXPECT_FALSE(fs::exists(root.path() / "out.tif"));
    control->Discard();
    renderer->release();
}

} // namespace
