#pragma once
// A RIP that renders: a page of a known pattern, cut into tiles by the framework's tiled bitmap
// and delivered to a tile consumer from the RIP's own thread, with a control to wait for it,
// abort it and read its state. Shared by the rendering tests and the benchmark.
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "quorb/image/TiledBitmap.h"
#include "quorb/processing/Rendering.h"

namespace testrip {

using namespace quorb;
using processing::rendering::ITileConsumer;

// The pattern every test compares against: 24-bit RGB, a function of the position only.
inline void PatternPixel(std::uint32_t x, std::uint32_t y, std::uint8_t* rgb)
{
    rgb[0] = static_cast<std::uint8_t>(x * 7 + y);
    rgb[1] = static_cast<std::uint8_t>(y * 3);
    rgb[2] = static_cast<std::uint8_t>(x ^ y);
}

class ArrayDeletor : public extends<deletion::IDeletor> {
public:
    void Delete(void* storage) override { delete[] static_cast<std::uint8_t*>(storage); }
};

struct Page {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::uint32_t tileWidth { 0 };
    std::uint32_t tileHeight { 0 };
    int resolution { 300 };
    // False: the page has no bitmap description.
    bool raster { true };
    // True: rendering the page gives no control (the RIP refuses it).
    bool refuses { false };
    // The page's vertical resolution in its own description when not negative (the tiles keep
    // the horizontal one).
    int resolutionY { -1 };
};

// Cuts a page into its tiles, row by row, filled with the pattern.
class TileSource {
public:
    explicit TileSource(const Page& page)
        : m_page(page)
        , m_bitmap(geometry::TSize2DWrapper<unsigned int>(page.width, page.height),
              image::PixelPoint(page.resolution, page.resolution), 3, page.tileWidth * 3,
              image::RasterInfo(image::PixelInfo(nullptr, 24, image::pixel_format_preview_rgb24, nullptr),
                  geometry::TSize2DWrapper<unsigned int>(page.tileWidth, page.tileHeight),
                  image::interleaving_preview))
        , m_deletor(new (true) ArrayDeletor)
    {
    }
    ~TileSource() { m_deletor->release(); }
    TileSource(const TileSource&) = delete;
    TileSource& operator=(const TileSource&) = delete;

    std::uint32_t Count() const
    {
        const std::uint32_t columns = (m_page.width + m_page.tileWidth - 1) / m_page.tileWidth;
        const std::uint32_t rows = (m_page.height + m_page.tileHeight - 1) / m_page.tileHeight;
        return columns * rows;
    }

    const image::ITiledBitmapInfo& Info() const { return m_bitmap.Info(); }
    std::uint32_t Made() const { return m_made; }

    // The next tile with one reference for the caller.
    image::ITile* Next()
    {
        const std::uint32_t columns = (m_page.width + m_page.tileWidth - 1) / m_page.tileWidth;
        const std::uint32_t x0 = (m_made % columns) * m_page.tileWidth;
        const std::uint32_t y0 = (m_made / columns) * m_page.tileHeight;
        const std::uint32_t height = std::min(m_page.tileHeight, m_page.height - y0);
        const std::size_t size = std::size_t(m_page.tileWidth) * 3 * height;
        auto* storage = new std::uint8_t[size];
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < m_page.tileWidth; ++x)
                PatternPixel(x0 + x, y0 + y, storage + (std::size_t(y) * m_page.tileWidth + x) * 3);
        auto* buffer = new (true) nio::ByteBuffer(storage, size, m_deletor);
        ++m_made;
        return m_bitmap.CreateTile(*buffer);
    }

private:
    Page m_page;
    image::TiledBitmap m_bitmap;
    ArrayDeletor* m_deletor;
    std::uint32_t m_made { 0 };
};

// A raster page's tiled bitmap input stream: all tiles of a page, then null.
class TileStream : public extends<image::io::ITiledBitmapInputStream> {
public:
    explicit TileStream(const Page& page) : m_source(page) { }
    const image::ITiledBitmapInfo* Info() override { return &m_source.Info(); }
    std::uint32_t TileCount() override { return m_source.Count(); }
    image::ITile* NextTile() override { return m_source.Made() < m_source.Count() ? m_source.Next() : nullptr; }
    std::uint32_t SkipTiles(std::uint32_t) override { return 0; }
    std::uint32_t Reset() override { return 0; }
    bool IsBad() const override { return false; }
    bool IsEndOfStream() const override { return m_source.Made() == m_source.Count(); }

private:
    TileSource m_source;
};

struct Script {
    // Reports an error instead of this tile (-1: never).
    int failAt { -1 };
    // Waits after this many tiles until aborted (-1: never).
    int stallAfter { -1 };
};

// Renders on its own thread into the consumer, whose reference it takes over and gives back at
// the end; it is its own rendering control.
class TestRip : public extends<processing::rendering::IRenderingControl> {
public:
    TestRip(const Page& page, ITileConsumer* consumer, std::uint64_t hint, Script script = {})
        : m_source(page)
        , m_consumer(consumer)
        , m_hint(hint)
        , m_script(script)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~TestRip() override
    {
        Abort();
        m_thread.join();
    }
    TestRip(const TestRip&) = delete;
    TestRip& operator=(const TestRip&) = delete;

    std::uint64_t Context() override { return m_hint; }
    std::int32_t ErrorCode() override { return 0; }
    const char* ErrorText() override { return nullptr; }
    std::int32_t Progress() override { return 0; }
    std::int32_t State() override
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    bool Abort() override
    {
        std::lock_guard lock(m_mutex);
        m_abort = true;
        m_changed.notify_all();
        return m_state == processing::rendering::rendering_running;
    }
    bool Suspend() override { return false; }
    bool Resume() override { return false; }
    bool WaitOne(std::uint32_t timeoutMs) override
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
            [&] { return m_state != processing::rendering::rendering_running; });
    }
    // Tiles whose ConsumeTile has returned.
    int Delivered()
    {
        std::lock_guard lock(m_mutex);
        return m_delivered;
    }

private:
    void Run()
    {
        m_consumer->RenderingStarted(m_hint);
        std::int32_t state = processing::rendering::rendering_completed;
        for (std::uint32_t index = 0; index < m_source.Count(); ++index) {
            {
                std::unique_lock lock(m_mutex);
                if (m_script.stallAfter == static_cast<int>(index))
                    m_changed.wait(lock, [&] { return m_abort; });
                if (m_abort) {
                    state = processing::rendering::rendering_aborted;
                    break;
                }
            }
            if (m_script.failAt == static_cast<int>(index)) {
                state = processing::rendering::rendering_error;
                break;
            }
            m_consumer->ConsumeTile(m_source.Next());
            std::lock_guard lock(m_mutex);
            ++m_delivered;
            m_changed.notify_all();
        }
        if (state == processing::rendering::rendering_completed)
            m_consumer->RenderingCompleted(m_hint);
        else if (state == processing::rendering::rendering_aborted)
            m_consumer->RenderingAborted(m_hint);
        else
            m_consumer->RenderingError(42, "page broken", "detail", m_hint);
        m_consumer->Discard();
        std::lock_guard lock(m_mutex);
        m_state = state;
        m_changed.notify_all();
    }

    TileSource m_source;
    ITileConsumer* m_consumer;
    const std::uint64_t m_hint;
    const Script m_script;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int32_t m_state { processing::rendering::rendering_running };
    int m_delivered { 0 };
    bool m_abort { false };
    std::thread m_thread;
};

} // namespace testrip
