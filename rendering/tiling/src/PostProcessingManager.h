#pragma once
// Joins a RIP and the bitmap renderer: the RIP's tile consumer and rendering listener on one
// side, the renderer's tiled bitmap input stream on the other, a queue of 50 tiles between them.
#include <cstdint>
#include <mutex>
#include <functional>
#include <vector>

#include "SynchronousQueue.h"
#include "quorb/processing/Rendering.h"

class PostProcessingManager
    : public quorb::extends<quorb::image::io::ITiledBitmapInputStream, quorb::processing::rendering::ITileConsumer> {
public:
    static constexpr std::uint32_t kQueueCapacity = 50;

    // Neither is owned; the client receives the RIP's start, abort and error events.
    PostProcessingManager(quorb::processing::rendering::ITileConsumer* client, dadiz::IBitmapRenderer* renderer);
    ~PostProcessingManager() override;
    PostProcessingManager(const PostProcessingManager&) = delete;
    PostProcessingManager& operator=(const PostProcessingManager&) = delete;

    // Starts the renderer on this stream; the combined control of both stages, or null when the
    // renderer gives no control (the manager is ended then, and the caller keeps the RIP control).
    quorb::processing::rendering::IRenderingControl* StartBitmapRendering(dadiz::IRenderingSettings* settings,
        quorb::processing::rendering::IRenderingControl* ripControl, std::uint64_t hint);
    // Wakes every waiter for good: later tiles are dropped, the renderer's next tiles are null.
    void End();

    const quorb::image::ITiledBitmapInfo* Info() override;
    std::uint32_t TileCount() override { return 0xFFFFFFFFu; }
    quorb::image::ITile* NextTile() override;
    std::uint32_t SkipTiles(std::uint32_t) override { return 0; }
    std::uint32_t Reset() override { return 0; }
    bool IsBad() const override { return false; }
    bool IsEndOfStream() const override;

    void ConsumeTile(quorb::image::ITile* tile) override;
    void RenderingStarted(std::uint64_t hint) override;
    void RenderingCompleted(std::uint64_t hint) override;
    void RenderingAborted(std::uint64_t hint) override;
    void RenderingError(std::int32_t code, const char* text, const char* detail, std::uint64_t hint) override;
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }
    void Discard() override;

private:
    // Marks the RIP's end and queues the held-back tiles behind the full-height ones; false
    // when the end was reported already.
    // Ends the RIP's side once: `beforeEnd` runs first, then the held tiles and the end go to the
    // renderer's queue. False when it had ended already.
    bool EndOfRip(const std::function<void()>& beforeEnd = {});

    quorb::processing::rendering::ITileConsumer* m_client;
    dadiz::IBitmapRenderer* m_renderer;
    quorb::vortel::SynchronousQueue<quorb::image::ITile*> m_queue { kQueueCapacity };
    mutable std::mutex m_lock;
    // The current description is the last; replaced ones stay alive for readers until the end.
    std::vector<quorb::image::TiledBitmapInfo*> m_descriptions;
    // The RIP reported its end; the manager was ended (no tile is taken any more).
    bool m_ended { false };
    bool m_closed { false };
    bool m_endOfStream { false };
    bool m_finalKnown { false };
    quorb::image::ITile* m_final { nullptr };
    std::uint32_t m_accumulatedHeight { 0 };
    std::uint32_t m_tileHeight { 0 };
    bool m_firstTile { true };
    // Tiles shorter than the first one: the last row of the page, queued at the end in order.
    std::vector<quorb::image::ITile*> m_heldBack;
};
