#pragma once
// An image sink that assembles every page in memory (tests, fuzzing, tools): the output planes
// of each page at the image's size, band by band at the bands' positions; a page past its
// budget is refused with a memory answer, as a host refuses one it cannot hold.
#include "frontends/raster/TiffInterpreter.h"

#include <array>
#include <deque>
#include <vector>

namespace raster {

struct MemoryPage {
    uint32_t width { 0 }, length { 0 };
    uint32_t pixelType { 0 };
    uint32_t rowBytes { 0 };
    int32_t x1 { 0 }, y1 { 0 };
    std::vector<std::vector<uint8_t>> planes;
    uint32_t bands { 0 };
    // Bytes of each band's planes, in the order drawn.
    std::vector<uint32_t> planeBytes;
};

class MemorySink final : public ImageSink {
public:
    // Raster processor mode: 0 grey, 1 CMY, 2 CMYK.
    explicit MemorySink(int32_t mode = 0, uint32_t maxPageBytes = 64u << 20);

    RasterProcessor& rasterProcessor() override { return m_processor; }
    uint8_t* allocatePlane(uint32_t bytes) override;
    void freePlane(uint8_t* plane) override;
    uint32_t placeImage(uint32_t width, uint32_t length, int32_t x1, int32_t y1, RasterBand& band) override;
    uint32_t drawBand(RasterBand& band) override;
    int imageSize(int32_t first, int32_t second) override;
    int orientation(uint16_t rotation, uint16_t mirror) override;
    uint32_t* pageRecord() override;
    bool isIndexPass() override { return indexPass; }
    void bandBudget(uint32_t budget) override;
    void bilevelImage() override { notes.emplace_back(150, 1); }
    void announceImage() override { notes.emplace_back(125, 1); }
    void drain() override;
    void imageColour(uint32_t colour) override { notes.emplace_back(151, colour); }
    // The raster processor updated (matrices scaled to 1-, 2- and 4-bit samples) or set up again.
    uint32_t graphicsSetUp(uint32_t bits, bool palette) override;

    std::vector<MemoryPage> pages;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<std::pair<uint16_t, uint16_t>> orientations;
    int32_t planesLive { 0 };
    // An index pass: every directory gets a record of six words.
    bool indexPass { false };
    std::deque<std::array<uint32_t, 6>> records;
    // Plane requests granted before requests are refused (-1: none is), and drains asked for; a
    // drain ends the refusals when `drainFrees`.
    int32_t grant { -1 };
    bool drainFrees { true };
    int32_t drains { 0 };
    // Plane requests asked so far, and the numbers (from 1) of those refused whatever `grant` says.
    int32_t requests { 0 };
    std::vector<int32_t> refused;
    // Graphics set-ups: (bits, palette); the answer they give.
    std::vector<std::pair<uint32_t, bool>> setUps;
    uint32_t setUpAnswer { 0 };
    // Display-list notes: (operation, value).
    std::vector<std::pair<uint16_t, uint32_t>> notes;

private:
    RasterProcessor m_processor;
    HalftoneSet m_set {};
    uint32_t m_maxPageBytes;
};

// Runs the TIFF interpreter over bytes in memory until it has nothing more to do.
uint32_t runTiff(const uint8_t* data, size_t size, MemorySink& sink, const TiffSettings& settings = {});

// The entry of the fuzz target and of the fixed fuzz-smoke run.
int fuzzTiff(const uint8_t* data, size_t size);

} // namespace raster
