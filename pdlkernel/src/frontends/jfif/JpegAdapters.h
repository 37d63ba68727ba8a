#pragma once
// The JPEG library inside the kernel's memory discipline: an error manager that jumps back to the
// caller, an arena that serves every image allocation from memory the caller gives, and a source
// fed with the caller's blocks that suspends when they run out. Included only by the JPEG readers.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace jpegcode {
constexpr uint32_t kDone = 0;
constexpr uint32_t kMoreInput = 2;
constexpr uint32_t kBufferFull = 8;
constexpr uint32_t kArenaExhausted = 16;
constexpr uint32_t kInvalid = 32;
constexpr uint32_t kComplete = 256;
constexpr uint32_t kLibraryError = 512;
} // namespace jpegcode

struct JpegErrorAdapter {
    jpeg_error_mgr manager;
    std::jmp_buf* jump { nullptr };
    // The library's first warning that the data is corrupt ("Corrupt JPEG data: bad Huffman
    // code"), in its words; empty while there is none. The library decodes on after it.
    char corruptData[JMSG_LENGTH_MAX] {};

    static void init(JpegErrorAdapter& adapter);
    void setJumpEnvironment(std::jmp_buf* environment) { jump = environment; }
    std::jmp_buf* jumpEnvironment() const { return jump; }
    [[noreturn]] void leave(int code) const;
};

// Allocations are rounded up to kAlign bytes and start on such a boundary (the library's vector
// paths load whole aligned registers).
struct JpegArena {
    static constexpr uint32_t kAlign = 32;
    static constexpr size_t kMaxChunk = 1000000000;

    uint32_t remaining { 0 };
    uint32_t size { 0 };
    uint8_t* start { nullptr };
    uint8_t* cursor { nullptr };
    JpegErrorAdapter* errors { nullptr };

    void init();
    void setArena(void* memory, uint32_t bytes);
    // The cursor, advanced; jumps with 16 when the arena cannot hold the request.
    void* allocate(size_t bytes);
    // Points the record's memory methods at the arena found through the client record.
    static void install(j_common_ptr record, uint32_t arenaSize);
};

// The caller hands over every byte not consumed yet again together with new data; the source
// never copies and never keeps a pointer into a block past the call that supplied it.
struct JpegSourceAdapter {
    jpeg_source_mgr manager;
    uint32_t toSkip { 0 };
    bool skipPending { false };
    const uint8_t* block { nullptr };
    uint32_t blockLength { 0 };

    void init();
    void clear();
    // 0: reading starts in the block; 2: a pending skip took the whole block.
    uint32_t supply(const uint8_t* data, uint32_t length);
    // 0 data available, 2 suspend: the caller's next block continues the data.
    uint32_t fill();
    uint32_t skip(long count);
    // Bytes of the current block the library has taken (skipped bytes included).
    uint32_t consumed() const;
};

// The record every library instance of the readers carries as its client data: the scan-tag
// capture (APP15) and the adapters the method functions use.
class ExifReader;
struct JpegClient {
    uint8_t* scanTagBuffer { nullptr };
    uint16_t scanTagSize { 0 };
    uint16_t toCopy { 0 };
    uint16_t copied { 0 };
    uint16_t segmentLeft { 0 };
    int32_t captured { 0 };
    int32_t markerState { 1 };
    JpegErrorAdapter* errors { nullptr };
    JpegSourceAdapter* source { nullptr };
    JpegArena* arena { nullptr };
    ExifReader* exif { nullptr };
    int32_t exifApplied { 0 };
};

namespace JpegMemoryEstimate {
// Bytes of arena that decompression of the image described by the header needs, 0 when the
// figure does not fit in 32 bits.
uint32_t decompress(const jpeg_decompress_struct& record);
// Bytes of arena that compressing an image needs, the record's tables included (everything after
// creation): colour kind 0 grey, 1 RGB, 2 CMYK, 3 YCbCr, 4 YCCK (from CMYK), each with the
// library's default sampling; optimise: Huffman tables made for the image (two passes over whole
// coefficient arrays). 0 when the figure does not fit in 32 bits.
uint32_t compress(uint32_t width, uint32_t height, int kind, bool optimise);
} // namespace JpegMemoryEstimate

// The client record of a library instance.
inline JpegClient& jpegClient(j_common_ptr record) { return *static_cast<JpegClient*>(record->client_data); }
inline JpegClient& jpegClient(j_decompress_ptr record) { return *static_cast<JpegClient*>(record->client_data); }
