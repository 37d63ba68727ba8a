#pragma once
// The frame raster: what drives the rasterizer over a frame's display list strip by strip and
// keeps its set-up between the strips of one frame that follow each other. The kernel's strip
// renderer and each of the host's threads' renderers are one.
#include "displaylist/IDisplayList.h"
#include "rasterizer/Rasterizer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class QzPdlRaster {
public:
    QzPdlRaster();
    virtual ~QzPdlRaster();
    QzPdlRaster(const QzPdlRaster&) = delete;
    QzPdlRaster& operator=(const QzPdlRaster&) = delete;

    // The set-up kept between strips: valid once the rasterizer prepared, for `frame` (-1: none),
    // its clip box, the strip's width and height and the first line the next strip is expected at.
    struct Cache {
        bool valid { false };
        int32_t frame { -1 };
        DlBox clip {};
        int32_t width { 0 }, height { 0 };
        int64_t nextLine { 0 };
        int32_t inkMode { 0 };
        // Elements of the frame left out of a strip (too few edge nodes for an outline).
        bool leftOut { false };
        bool leftOutReported { false };
    };
    // The part of the working buffer the rasterizer's frame is handed out of, from its start.
    struct Region {
        uint8_t* base { nullptr };
        size_t size { 0 };
        size_t used { 0 };
        uint16_t* inkTables { nullptr }; // 2,048 bytes
        bool inkTablesLent { false };
    };

    // The memory callbacks of the rasterizer's frames (the bump allocator over the working
    // buffer). `userData` is the raster's Region: each grant is the next part of it from the
    // start (the preferred size at most, for id 8 the whole rest), raised to a multiple of 8 bytes
    // within the region; nothing left gives a zero block and 0. The ink tables (id 17) are the
    // raster's own 2,048 bytes. Releasing clears the block; the region is used from its start
    // again by the next set-up (`beginSetup`).
    static int allocateBlock(
        void* userData, int32_t id, const qz::raster::MemoryRequest& request, qz::raster::MemoryBlock& block);
    static void releaseBlock(void* userData, int32_t id, qz::raster::MemoryBlock& block);

    // True when the kept set-up serves a strip of `frame`, `width` pixels wide, starting at
    // `firstLine`: the same frame and width and the line the last strip ended before. A change
    // of strip height alone (a page's shorter last strip) keeps it.
    bool reuses(int32_t frame, int32_t width, int64_t firstLine) const
    {
        return cache.valid && cache.frame == frame && cache.width == width && cache.nextLine == firstLine;
    }
    // A strip rendered with the kept set-up: the next one is expected below it.
    void advance(int64_t firstLine, int32_t height)
    {
        if (cache.valid && cache.nextLine == firstLine)
            cache.nextLine += height;
    }
    // The kept set-up was made for `frame`'s display list: dropped when that frame goes.
    void forget(int32_t frame)
    {
        if (cache.frame == frame)
            cache = Cache {};
    }
    // Starts a set-up over `bytes` of `memory` (the bump allocator from its start; nothing kept).
    void beginSetup(void* memory, size_t bytes);
    // The set-up succeeded for this strip.
    void setupDone(int32_t frame, const DlBox& clip, int32_t width, int32_t height, int64_t firstLine, int32_t inkMode);

    Cache cache;
    // Made by name; the frame's buffers come from `region` through the memory callbacks.
    std::unique_ptr<qz::raster::Rasterizer> rasterizer;
    // The rasterizer's parameter block of the frame.
    qz::raster::FrameStatus status;
    Region region;
    // The working buffer of a renderer of its own (the kernel's is the kernel heap's), its size,
    // and what the last set-up was lent.
    std::unique_ptr<std::max_align_t[]> memory;
    size_t bytes { 0 };
    size_t lent { 0 };
};
