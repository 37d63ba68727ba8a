/*
 * Passes tiles from the RIP to the bitmap renderer through a bounded queue. ConsumeTile fills the
 * queue and NextTile empties it, while tiles of a differing height wait aside until EndOfRip
 * queues them last. EndOfRip takes effect once and also adds a description with the summed height.
 * The lock guards flags, descriptions and held tiles, but is never kept while the queue is pushed
 * or popped, since either may block.
 */
#include "PostProcessingManager.h"

#include <functional>

#include "PPMControl.h"
#include "vortel/FrameworkLog.h"

using namespace quorb;
using geometry::TSize2DWrapper;
using image::ITile;
using image::PixelInfo;
using image::PixelPoint;
using image::RasterInfo;
using image::TiledBitmapInfo;

namespace {

// Stands in until the first tile arrives, with both dimensions left unset.
TiledBitmapInfo* DefaultDescription()
{
    const TSize2DWrapper<unsigned int> open(image::kUnsetDimension, image::kUnsetDimension);
    return new (true) TiledBitmapInfo(open, PixelPoint(600, 600),
        RasterInfo(PixelInfo(nullptr, 3, image::pixel_format_undefined, nullptr), open, image::interleaving_preview));
}

std::uint32_t HeightOf(const ITile& tile) { return tile.RasterInfo().SizeInPixels().Height(); }

} // namespace

PostProcessingManager::PostProcessingManager(
    processing::rendering::ITileConsumer* client, dadiz::IBitmapRenderer* renderer)
    : m_client(client)
    , m_renderer(renderer)
{
    // Keeps the list from being empty, so a RIP that ends without a tile still has a description
    // for EndOfRip to copy.
    m_descriptions.push_back(DefaultDescription());
}

PostProcessingManager::~PostProcessingManager()
{
    End();
    ITile* tile = nullptr;
    // Time-out 0 drains what is left without waiting. The queue may contain the null that marks
    // the end, hence the check.
    while (m_queue.PopFront(tile, 0))
        if (tile)
            tile->release();
    // Tiles are still here only if the RIP never reported its end.
    for (ITile* held : m_heldBack)
        held->release();
    for (TiledBitmapInfo* description : m_descriptions)
        description->release();
}

void PostProcessingManager::End()
{
    {
        std::lock_guard lock(m_lock);
        // Set before the queue is closed, so that a tile arriving from now on is turned away in
        // ConsumeTile.
        m_closed = true;
    }
    m_queue.Close();
}

const image::ITiledBitmapInfo* PostProcessingManager::Info()
{
    // The answer changes with the first tile and again at the RIP's end, so the height is only
    // final in a description fetched after that.
    std::lock_guard lock(m_lock);
    return m_descriptions.empty() ? nullptr : m_descriptions.back();
}

bool PostProcessingManager::IsEndOfStream() const
{
    std::lock_guard lock(m_lock);
    return m_endOfStream;
}

ITile* PostProcessingManager::NextTile()
{
    {
        std::lock_guard lock(m_lock);
        // Nothing follows the final element, so another wait on a queue that is still open would
        // not return.
        if (m_endOfStream)
            return nullptr;
    }
    ITile* tile = nullptr;
    // Waits without the lock; ConsumeTile needs it to deliver the very tile awaited here.
    const bool taken = m_queue.PopFront(tile, threading::kInfinite);
    std::lock_guard lock(m_lock);
    // A closed queue ends the stream as the final element would.
    if (!taken || (m_finalKnown && tile == m_final))
        m_endOfStream = true;
    return taken ? tile : nullptr;
}

void PostProcessingManager::ConsumeTile(ITile* tile)
{
    if (!tile)
        return;
    std::unique_lock lock(m_lock);
    // After the RIP's end or End() the tile is not queued but given up at once, outside the lock.
    if (m_ended || m_closed) {
        lock.unlock();
        tile->Discard();
        return;
    }
    const std::uint32_t height = HeightOf(*tile);
    // The first tile sets the height that later ones are compared with, and its width, height and
    // pixel format make up the new description.
    if (m_firstTile) {
        m_firstTile = false;
        m_tileHeight = height;
        const image::ITiledBitmapInfo& bitmap = tile->TiledBitmapInfo();
        const RasterInfo raster(PixelInfo(nullptr, bitmap.PixelSize(), bitmap.PixelFormat(), nullptr),
            TSize2DWrapper<unsigned int>(tile->RasterInfo().SizeInPixels().Width(), height), bitmap.Interleaving());
        m_descriptions.push_back(new (true) TiledBitmapInfo(bitmap.SizeInPixels(), bitmap.Resolution(), raster));
    }
    // Held tiles count too: heights of 256, 256 and 100 add up to 612.
    m_accumulatedHeight += height;
    if (height != m_tileHeight) {
        m_heldBack.push_back(tile);
        return;
    }
    // A push can wait on a full queue, and NextTile needs the lock to make room, so keeping it
    // here would block both sides.
    lock.unlock();
    if (!m_queue.PushBack(tile))
        tile->release();
}

bool PostProcessingManager::EndOfRip(const std::function<void()>& beforeEnd)
{
    std::vector<ITile*> held;
    {
        std::lock_guard lock(m_lock);
        // A second report changes nothing, and its caller learns that from the false.
        if (m_ended)
            return false;
        m_ended = true;
        // The height is known only now (a description whose height is set keeps it). A copy
        // takes it: the renderer may be reading the current one on its thread.
        auto* final = new (true) TiledBitmapInfo(*m_descriptions.back());
        final->UpdateBitmapHeight(static_cast<int>(m_accumulatedHeight));
        m_descriptions.push_back(final);
        // Taken out under the lock so that the pushes below can run without it.
        held.swap(m_heldBack);
        // Must be set before the pushes, so that NextTile recognises the end: the last held tile,
        // which is still delivered, or null if none was held.
        m_final = held.empty() ? nullptr : held.back();
        m_finalKnown = true;
    }
    // The client hears why the RIP ended before the renderer can see the end and complete.
    if (beforeEnd)
        beforeEnd();
    // With no tile to carry the end, a null element does.
    if (held.empty())
        held.push_back(nullptr);
    for (ITile* tile : held)
        if (!m_queue.PushBack(tile) && tile)
            tile->release();
    return true;
}

void PostProcessingManager::RenderingStarted(std::uint64_t hint)
{
    QEL_FRAMEWORK_LOG(100, "PostProcessingManager::RenderingStarted");
    m_client->RenderingStarted(hint);
}

void PostProcessingManager::RenderingCompleted(std::uint64_t)
{
    QEL_FRAMEWORK_LOG(100, "PostProcessingManager::RenderingCompleted");
    // The client is not told here, as the renderer may still have queued tiles to take.
    EndOfRip();
}

void PostProcessingManager::RenderingAborted(std::uint64_t hint)
{
    QEL_FRAMEWORK_LOG(100, "PostProcessingManager::Rip RenderingAborted");
    // Only the first end reported reaches the client, so an abort after completion stays silent.
    if (EndOfRip())
        m_client->RenderingAborted(hint);
}

void PostProcessingManager::RenderingError(std::int32_t, const char*, const char*, std::uint64_t hint)
{
    QEL_FRAMEWORK_LOG(100, "PostProcessingManager::Rip RenderingError");
    // The client gets a fixed code and text instead of the RIP's, and only if no end was reported
    // before.
    EndOfRip([&] { m_client->RenderingError(1, "rendering error", nullptr, hint); });
}

void PostProcessingManager::Discard()
{
    QEL_FRAMEWORK_LOG(100, "PostProcessingManager is released");
    release();
}

processing::rendering::IRenderingControl* PostProcessingManager::StartBitmapRendering(
    dadiz::IRenderingSettings* settings, processing::rendering::IRenderingControl* ripControl, std::uint64_t hint)
{
    duplicate(); // the renderer's
    // This object is the renderer's input, while its output goes directly to the client.
    processing::rendering::IRenderingControl* bitmapControl = m_renderer->Render(this, settings, m_client, hint);
    if (!bitmapControl) {
        QEL_FRAMEWORK_LOG(400, "[PostProcessingManager::StartBitmapRendering] The bitmap renderer gave no control");
        // With no renderer to empty the queue, a RIP waiting on a full one would be stuck; ending
        // the manager wakes it.
        End();
        return nullptr;
    }
    return new (true) PPMControl(bitmapControl, ripControl, hint, this);
}
