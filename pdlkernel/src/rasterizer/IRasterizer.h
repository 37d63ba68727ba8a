#pragma once
// The rasterizer as its caller sees it: six virtual operations, the frame records it reads and
// writes, and the memory callbacks through which it is lent every buffer of a frame.
#include <cstdint>

class IDisplayList;
struct HalftoneSet;
namespace qz::imaging {
struct ProfileEntry;
}

namespace qz::raster {

// A block of frame memory: the size granted and the address; both zero when nothing is held.
struct MemoryBlock {
    uint64_t size { 0 };
    void* memory { nullptr };
};

// What a buffer request asks for: the preferred and the smallest size that will do.
struct MemoryRequest {
    uint64_t preferred { 0 };
    uint64_t minimum { 0 };
};

// The caller's memory callbacks. allocate fills `block` with the grant (a grant below the
// request's minimum is a refusal) and answers non-zero, or 0 with `block` zero when it has
// nothing left; release takes a block back (the rasterizer then zeroes it).
using AllocateBlock = int (*)(void* userData, int32_t id, const MemoryRequest& request, MemoryBlock& block);
using ReleaseBlock = void (*)(void* userData, int32_t id, MemoryBlock& block);

// The buffers a frame asks for, by id.
enum FrameBuffer : int32_t {
    kElementNodesBuffer = 0,
    kLevelBitmaps0Buffer = 1, // plane 0's level bitmaps
    kLevelBitmaps1Buffer = 9, // planes 1, 2, 3 with cells of their own
    kLevelBitmaps2Buffer = 10,
    kLevelBitmaps3Buffer = 11,
    kPatternPlane0Buffer = 12, // pattern planes 12 to 15
    kErrorLinesBuffer = 16, // ink-reduction error lines
    kInkTablesBuffer = 17,
    kBlackMask0Buffer = 18, // black-removal masks of planes 0, 1, 2: 18 to 20
};
// Bytes of the fixed-size buffers.
constexpr uint64_t kErrorLinesBytes = 172816; // 4 components x (21,600 + 2) x 2 bytes
constexpr uint64_t kInkTablesBytes = 2048; // four tables of 256 16-bit entries

// Result bits of beginFrame and rasterizeBand.
constexpr uint32_t kFrameMemoryRefused = 2; // a buffer was not granted; an element failed
constexpr uint32_t kColourManagementRefused = 0x400;
// Band endings answered by the band's source (rasterizeBand passes them on).
constexpr uint32_t kFrameEnded = 0x10;
constexpr uint32_t kBandComplete = 0x20;
constexpr uint32_t kFrameEndedAbort = 0x40;
// FrameStatus::flags: an area element of the band could not be drawn.
constexpr uint8_t kAreaElementFailed = 2;

// The caller's record of a frame.
struct FrameStatus {
    int32_t frameComplete { 0 }; // 0 after beginFrame, 1 once the frame's end was reported
    uint8_t flags { 0 }; // cleared by beginFrame; kAreaElementFailed
    int32_t firstLine { 0 }; // the band's first line (set by beginFrame, then by the caller)
    int32_t unused[2] {};
    int32_t lineWidth { 0 }; // pixels
    int32_t bytesPerLine { 0 }; // the caller's stride of one plane line, written after beginFrame
};

// The band being rasterized, as the rasterizer's routines and the image placement read it: its
// lines and line width in pixels, the bytes of one plane line (`stride`), its first and last row
// (line), its first and last column (0 and width - 1, inclusive) and the four plane pointers.
struct BandRecord {
    int32_t lines { 0 };
    int32_t lineWidth { 0 };
    int32_t stride { 0 };
    int32_t firstRow { 0 }, lastRow { -1 };
    int32_t firstColumn { 0 }, lastColumn { -1 };
    uint8_t* planes[4] { nullptr, nullptr, nullptr, nullptr };
};

// The section's pixel translation: 256 bytes handed on to the colour converter, then the part
// (0 to 100) of the colour under generated black that is removed.
struct PixelTranslationTable {
    uint8_t table[256];
    uint8_t percentage;
};
static_assert(sizeof(PixelTranslationTable) == 257);

class IRasterizer {
public:
    virtual ~IRasterizer() = default;

    // Sets up a frame of bands of `lineCount` lines, `lineWidth` pixels wide, from `firstLine`.
    // `rasterDescription` is the caller's raster description: its fourth word is the smallest
    // number of element nodes it wants (null: none). Every buffer is asked for through
    // `allocate` and handed back through `release`; those of the previous frame go back first.
    // 0 when the frame is ready; kFrameMemoryRefused when a grant fell short of its minimum,
    // kColourManagementRefused when the colour converter refused its settings. The caller
    // rasterizes only after 0.
    virtual uint32_t beginFrame(FrameStatus& status, const HalftoneSet* halftoneSet,
        const PixelTranslationTable* pixelTranslation, const int32_t* rasterDescription, AllocateBlock allocate,
        ReleaseBlock release, void* userData, int32_t firstLine, int32_t lineCount, int32_t lineWidth, int32_t inkMode,
        int32_t scaleMode, int32_t halftoneMethod, int32_t profileMode, int32_t profileCount,
        const qz::imaging::ProfileEntry* const* profiles, uint8_t convertMonochrome)
        = 0;
    // Rasterizes the band at the status record's first line into the planes the output type
    // uses (the others null). 0 when the band is complete; kFrameMemoryRefused when an element
    // failed; the source's end word (kFrameEnded, kFrameEndedAbort) when the frame ended, its
    // buffers then released.
    virtual uint32_t rasterizeBand(
        uint8_t* plane0, uint8_t* plane1, uint8_t* plane2, uint8_t* plane3, FrameStatus& status)
        = 0;
    // Bytes of `count` 48-byte element nodes (count x 48). Touches no member: the caller asks a
    // rasterizer made for the purpose before any display list exists.
    virtual uint64_t elementListBytes(int32_t count) = 0;
    // Bytes of `levels` one-bit bitmaps of a width x height cell with their 16-byte headers:
    // levels x (width x height / 8 + 16), width and height taken as 16-bit unsigned. Touches no
    // member.
    virtual uint64_t levelBitmapBytes(int32_t levels, int32_t width, int32_t height) = 0;
    // The same entry under the name the pattern callers use: `count` one-bit patterns of
    // width x height with their headers.
    uint64_t patternMemorySize(int32_t count, int32_t width, int32_t height)
    {
        return levelBitmapBytes(count, width, height);
    }
    // Keeps the display list (not owned) and registers the bounds computer with it: 0, or 2 for
    // a null list (nothing changes).
    virtual uint32_t attachDisplayList(IDisplayList* displayList) = 0;
};

} // namespace qz::raster
