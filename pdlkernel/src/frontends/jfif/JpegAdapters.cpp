#include "frontends/jfif/JpegAdapters.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// The library pads sample rows to twice the alignment: its vector kernels may write up to there.
constexpr size_t kRowPad = 2 * JpegArena::kAlign;

[[noreturn]] void errorExit(j_common_ptr record) { jpegClient(record).errors->leave(static_cast<int>(jpegcode::kLibraryError)); }
void outputMessage(j_common_ptr) { }
// Level -1 is a warning: the library goes on with damaged data. The first that says the data is
// corrupt is kept in the library's words.
void emitMessage(j_common_ptr record, int level)
{
    if (level >= 0 || !record->err->format_message)
        return;
    JpegErrorAdapter& errors = *jpegClient(record).errors;
    if (errors.corruptData[0])
        return;
    char text[JMSG_LENGTH_MAX] {};
    record->err->format_message(record, text);
    if (std::strncmp(text, "Corrupt JPEG data", 17) == 0)
        std::memcpy(errors.corruptData, text, sizeof text);
}
void resetErrors(j_common_ptr) { }

void* allocateSmall(j_common_ptr record, int, size_t bytes) { return jpegClient(record).arena->allocate(bytes); }

JSAMPARRAY allocateSamples(j_common_ptr record, int, JDIMENSION samplesPerRow, JDIMENSION rows)
{
    JpegArena& a = *jpegClient(record).arena;
    auto* array = static_cast<JSAMPARRAY>(a.allocate(sizeof(JSAMPROW) * rows));
    const size_t rowBytes = roundUp(size_t(samplesPerRow) * sizeof(JSAMPLE), kRowPad);
    for (JDIMENSION r = 0; r < rows; ++r)
        array[r] = static_cast<JSAMPROW>(a.allocate(rowBytes));
    return array;
}

JBLOCKARRAY allocateBlocks(j_common_ptr record, int, JDIMENSION blocksPerRow, JDIMENSION rows)
{
    JpegArena& a = *jpegClient(record).arena;
    auto* array = static_cast<JBLOCKARRAY>(a.allocate(sizeof(JBLOCKROW) * rows));
    for (JDIMENSION r = 0; r < rows; ++r)
        array[r] = static_cast<JBLOCKROW>(a.allocate(size_t(blocksPerRow) * sizeof(JBLOCK)));
    return array;
}

// A whole-image array, allocated in full when requested; access hands out its rows in place.
struct VirtualArray {
    void** rows;
    size_t rowBytes;
    JDIMENSION rowCount;
    int preZero;
};

VirtualArray* requestArray(j_common_ptr record, boolean preZero, size_t rowBytes, JDIMENSION rows)
{
    JpegArena& a = *jpegClient(record).arena;
    auto* v = static_cast<VirtualArray*>(a.allocate(sizeof(VirtualArray)));
    v->rows = static_cast<void**>(a.allocate(sizeof(void*) * rows));
    v->rowBytes = rowBytes;
    v->rowCount = rows;
    v->preZero = preZero ? 1 : 0;
    for (JDIMENSION r = 0; r < rows; ++r) {
        v->rows[r] = a.allocate(rowBytes);
        if (preZero)
            std::memset(v->rows[r], 0, rowBytes);
    }
    return v;
}

jvirt_sarray_ptr requestSamples(j_common_ptr record, int, boolean preZero, JDIMENSION samplesPerRow, JDIMENSION rows,
    JDIMENSION)
{
    return reinterpret_cast<jvirt_sarray_ptr>(
        requestArray(record, preZero, roundUp(size_t(samplesPerRow) * sizeof(JSAMPLE), kRowPad), rows));
}

jvirt_barray_ptr requestBlocks(j_common_ptr record, int, boolean preZero, JDIMENSION blocksPerRow, JDIMENSION rows,
    JDIMENSION)
{
    return reinterpret_cast<jvirt_barray_ptr>(requestArray(record, preZero, size_t(blocksPerRow) * sizeof(JBLOCK), rows));
}

void realize(j_common_ptr) { }

JSAMPARRAY accessSamples(j_common_ptr record, jvirt_sarray_ptr array, JDIMENSION first, JDIMENSION count, boolean)
{
    auto* v = reinterpret_cast<VirtualArray*>(array);
    if (first > v->rowCount || count > v->rowCount - first)
        jpegClient(record).errors->leave(static_cast<int>(jpegcode::kLibraryError));
    return reinterpret_cast<JSAMPARRAY>(v->rows + first);
}

JBLOCKARRAY accessBlocks(j_common_ptr record, jvirt_barray_ptr array, JDIMENSION first, JDIMENSION count, boolean)
{
    auto* v = reinterpret_cast<VirtualArray*>(array);
    if (first > v->rowCount || count > v->rowCount - first)
        jpegClient(record).errors->leave(static_cast<int>(jpegcode::kLibraryError));
    return reinterpret_cast<JBLOCKARRAY>(v->rows + first);
}

void initSource(j_decompress_ptr record) { record->src = &jpegClient(record).source->manager; }
boolean fillSource(j_decompress_ptr record) { return jpegClient(record).source->fill() == 0 ? TRUE : FALSE; }
void skipSource(j_decompress_ptr record, long count) { jpegClient(record).source->skip(count); }
void termSource(j_decompress_ptr) { }

} // namespace

void JpegErrorAdapter::init(JpegErrorAdapter& a)
{
    std::memset(&a.manager, 0, sizeof a.manager);
    a.manager.error_exit = errorExit;
    a.manager.emit_message = emitMessage;
    a.manager.output_message = outputMessage;
    // The library's own messages and formatter, for the words of its warnings.
    jpeg_error_mgr standard;
    jpeg_std_error(&standard);
    a.manager.format_message = standard.format_message;
    a.manager.reset_error_mgr = resetErrors;
    a.manager.msg_code = 0;
    a.manager.jpeg_message_table = standard.jpeg_message_table;
    a.manager.last_jpeg_message = standard.last_jpeg_message;
    a.manager.addon_message_table = nullptr;
    a.jump = nullptr;
    a.corruptData[0] = '\0';
}

void JpegErrorAdapter::leave(int code) const { std::longjmp(*jump, code); }

void JpegArena::init()
{
    remaining = 0;
    size = 0;
    start = cursor = nullptr;
}

void JpegArena::setArena(void* memory, uint32_t bytes)
{
    start = static_cast<uint8_t*>(memory);
    size = bytes;
    const uintptr_t at = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t aligned = (at + kAlign - 1) / kAlign * kAlign;
    const uint32_t lost = static_cast<uint32_t>(aligned - at);
    cursor = start + std::min(lost, bytes);
    remaining = bytes > lost ? bytes - lost : 0;
}

void* JpegArena::allocate(size_t bytes)
{
    if (bytes > kMaxChunk)
        errors->leave(static_cast<int>(jpegcode::kArenaExhausted));
    bytes = roundUp(std::max<size_t>(bytes, 1), kAlign);
    if (bytes > remaining)
        errors->leave(static_cast<int>(jpegcode::kArenaExhausted));
    void* p = cursor;
    cursor += bytes;
    remaining -= static_cast<uint32_t>(bytes);
    return p;
}

void JpegArena::install(j_common_ptr record, uint32_t arenaSize)
{
    // The library's own bookkeeping object stays (it frees what it made itself at creation);
    // every allocation from here on comes from the arena.
    jpeg_memory_mgr* m = record->mem;
    m->alloc_small = allocateSmall;
    m->alloc_large = allocateSmall;
    m->alloc_sarray = allocateSamples;
    m->alloc_barray = allocateBlocks;
    m->request_virt_sarray = requestSamples;
    m->request_virt_barray = requestBlocks;
    m->realize_virt_arrays = realize;
    m->access_virt_sarray = accessSamples;
    m->access_virt_barray = accessBlocks;
    m->max_memory_to_use = arenaSize;
    m->max_alloc_chunk = kMaxChunk;
}

void JpegSourceAdapter::init()
{
    std::memset(&manager, 0, sizeof manager);
    manager.init_source = initSource;
    manager.fill_input_buffer = fillSource;
    manager.skip_input_data = skipSource;
    manager.resync_to_restart = jpeg_resync_to_restart;
    manager.term_source = termSource;
    toSkip = 0;
    skipPending = false;
    block = nullptr;
    blockLength = 0;
}

void JpegSourceAdapter::clear()
{
    block = nullptr;
    blockLength = 0;
    manager.next_input_byte = nullptr;
    manager.bytes_in_buffer = 0;
}

uint32_t JpegSourceAdapter::supply(const uint8_t* data, uint32_t length)
{
    block = data;
    blockLength = length;
    manager.next_input_byte = data;
    manager.bytes_in_buffer = length;
    if (!skipPending)
        return 0;
    if (toSkip >= length) {
        toSkip -= length;
        manager.next_input_byte = data + length;
        manager.bytes_in_buffer = 0;
        return 2;
    }
    manager.next_input_byte = data + toSkip;
    manager.bytes_in_buffer = length - toSkip;
    toSkip = 0;
    skipPending = false;
    return 0;
}

// The library asks when its own copy of the count has run out (the record's may lag behind):
// everything at hand was handed over with the block, so it always suspends.
uint32_t JpegSourceAdapter::fill() { return 2; }

uint32_t JpegSourceAdapter::skip(long count)
{
    if (count <= 0)
        return 0;
    const size_t n = static_cast<size_t>(count);
    if (manager.bytes_in_buffer >= n) {
        manager.next_input_byte += n;
        manager.bytes_in_buffer -= n;
        return 0;
    }
    const size_t rest = n - manager.bytes_in_buffer;
    manager.next_input_byte += manager.bytes_in_buffer;
    manager.bytes_in_buffer = 0;
    toSkip = static_cast<uint32_t>(std::min<size_t>(uint64_t(toSkip) + rest, std::numeric_limits<uint32_t>::max()));
    skipPending = true;
    return 2;
}

uint32_t JpegSourceAdapter::consumed() const
{
    if (!block || !manager.next_input_byte)
        return 0;
    return static_cast<uint32_t>(manager.next_input_byte - block);
}

uint32_t JpegMemoryEstimate::decompress(const jpeg_decompress_struct& r)
{
    // Generous bounds over this library's allocations: fixed tables and objects, per component
    // the line buffers of the main, upsampling and colour stages (context rows included), and the
    // whole-image coefficient arrays when the image has several scans.
    const int comps = std::max(r.num_components, 1);
    const uint64_t maxV = uint64_t(std::max(r.max_v_samp_factor, 1));
    const uint64_t maxH = uint64_t(std::max(r.max_h_samp_factor, 1));
    const uint64_t width = uint64_t(r.image_width);
    const uint64_t height = uint64_t(r.image_height);
    const uint64_t row = roundUp(size_t(width + maxH * 16), kRowPad) + kRowPad;
    uint64_t bytes = 96 * 1024;
    bytes += uint64_t(comps) * (8 * maxV * 8) * (row + 16);
    bytes += uint64_t(comps) * 2048; // per-component tables and controllers
    if (r.progressive_mode || r.buffered_image) {
        const uint64_t widthBlocks = (width + 8 * maxH - 1) / (8 * maxH) * maxH;
        const uint64_t heightBlocks = (height + 8 * maxV - 1) / (8 * maxV) * maxV;
        bytes += uint64_t(comps) * (widthBlocks * sizeof(JBLOCK) + JpegArena::kAlign + 8) * heightBlocks;
    }
    if (bytes > std::numeric_limits<uint32_t>::max() - 4096)
        return 0;
    return static_cast<uint32_t>(bytes);
}

uint32_t JpegMemoryEstimate::compress(uint32_t width, uint32_t height, int kind, bool optimise)
{
    // Sampling factors (h, v) per component: luminance (and black of YCCK) 2 x 2 where the
    // library converts to a luminance-chrominance space, 1 x 1 otherwise.
    struct Sampling {
        int components;
        int h[4], v[4];
    };
    static constexpr Sampling kKinds[5] = {
        { 1, { 1 }, { 1 } },
        { 3, { 2, 1, 1 }, { 2, 1, 1 } },
        { 4, { 1, 1, 1, 1 }, { 1, 1, 1, 1 } },
        { 3, { 2, 1, 1 }, { 2, 1, 1 } },
        { 4, { 2, 1, 1, 2 }, { 2, 1, 1, 2 } },
    };
    const Sampling& k = kKinds[(kind >= 0 && kind <= 4) ? kind : 0];
    const uint64_t maxH = uint64_t(*std::max_element(k.h, k.h + k.components));
    const uint64_t maxV = uint64_t(*std::max_element(k.v, k.v + k.components));
    // Colour-conversion tables and the modules' objects by kind, the record's quantisation and
    // Huffman tables, and a margin for the arena's rounding of every small object.
    uint64_t bytes = kind == 1 ? 17264 : kind == 4 ? 9072 : 6256;
    bytes += 4 * 1024 + 16 * 1024;
    bytes += optimise ? 1952 + 24 + 8 * 257 * sizeof(long) : 1584;
    const uint64_t mcuWidth = (uint64_t(width) + 8 * maxH - 1) / (8 * maxH);
    const uint64_t mcuHeight = (uint64_t(height) + 8 * maxV - 1) / (8 * maxV);
    for (int c = 0; c < k.components; ++c) {
        const uint64_t h = uint64_t(k.h[c]), v = uint64_t(k.v[c]);
        // Line buffers of the preparation (full width, max-v rows; no smoothing) and of
        // the main controller (the component's width, v blocks of 8 rows).
        const uint64_t fullRow = roundUp(size_t(mcuWidth * 8 * maxH), kRowPad) + kRowPad;
        const uint64_t ownRow = roundUp(size_t(mcuWidth * 8 * h), kRowPad) + kRowPad;
        bytes += maxV * (fullRow + sizeof(JSAMPROW)) + v * 8 * (ownRow + sizeof(JSAMPROW));
        // With optimisation the whole image's coefficient blocks (one pass gathers the statistics,
        // the next codes them); else one MCU's (below).
        const uint64_t blockRow = mcuWidth * h * sizeof(JBLOCK) + JpegArena::kAlign + sizeof(JBLOCKROW);
        bytes += (optimise ? mcuHeight * v * blockRow : 0) + 1152 + 256;
        if (bytes > std::numeric_limits<uint32_t>::max())
            return 0;
    }
    if (!optimise)
        bytes += C_MAX_BLOCKS_IN_MCU * sizeof(JBLOCK) + JpegArena::kAlign;
    if (!optimise)
        bytes += C_MAX_BLOCKS_IN_MCU * sizeof(JBLOCK) + JpegArena::kAlign;
    if (bytes > std::numeric_limits<uint32_t>::max() - 4096)
        return 0;
    return static_cast<uint32_t>(bytes);
}
