/*
 * Lends the rasterizer working memory out of one region and records which set-up the next strip
 * may reuse. beginSetup drops the old record and rewinds the region, allocateBlock and
 * releaseBlock then serve requests through the Region passed as userData, and setupDone makes the
 * record valid. A set-up that fails in between leaves nothing for reuses() to match.
 */
#include "kernel/QzPdlRaster.h"

#include <algorithm>

QzPdlRaster::QzPdlRaster() : rasterizer(qz::raster::createRasterizer("QuorbRasterizer")) { }

QzPdlRaster::~QzPdlRaster() = default;

int QzPdlRaster::allocateBlock(
    void* userData, int32_t id, const qz::raster::MemoryRequest& request, qz::raster::MemoryBlock& block)
{
    block = qz::raster::MemoryBlock {};
    auto* region = static_cast<Region*>(userData);
    if (!region)
        return 0;
    if (id == qz::raster::kInkTablesBuffer && region->inkTables && !region->inkTablesLent) {
        region->inkTablesLent = true;
        block = qz::raster::MemoryBlock { qz::raster::kInkTablesBytes, region->inkTables };
        return 1;
    }
    const uint64_t left = region->base && region->used < region->size ? region->size - region->used : 0;
    uint64_t grant = id == 8 ? left : std::min<uint64_t>(request.preferred, left);
    // Whole multiples of 8 bytes keep the next block aligned for the records it holds.
    grant = (grant + 7) / 8 * 8;
    // With 1000 bytes left, a preferred 100 is granted as 104; with only 100 left, 104 does not
    // fit and 96 is granted.
    if (grant > left)
        grant = left / 8 * 8;
    if (grant == 0)
        return 0;
    block = qz::raster::MemoryBlock { grant, region->base + region->used };
    region->used += size_t(grant);
    return 1;
}

void QzPdlRaster::releaseBlock(void* userData, int32_t id, qz::raster::MemoryBlock& block)
{
    auto* region = static_cast<Region*>(userData);
    if (region && id == qz::raster::kInkTablesBuffer && block.memory == region->inkTables)
        region->inkTablesLent = false;
    block = qz::raster::MemoryBlock {};
}

void QzPdlRaster::beginSetup(void* memory, size_t size)
{
    cache = Cache {};
    lent = size;
    region.base = static_cast<uint8_t*>(memory);
    // Null memory makes an empty region, so requests other than the ink tables are answered with
    // 0.
    region.size = memory ? size : 0;
    region.used = 0;
}

void QzPdlRaster::setupDone(
    int32_t frame, const DlBox& clip, int32_t width, int32_t height, int64_t firstLine, int32_t inkMode)
{
    cache.valid = true;
    cache.frame = frame;
    cache.clip = clip;
    cache.width = width;
    cache.height = height;
    cache.nextLine = firstLine;
    cache.inkMode = inkMode;
}
