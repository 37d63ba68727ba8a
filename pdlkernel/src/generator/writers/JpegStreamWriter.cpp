/*
 * Compresses image lines to a JPEG stream with libjpeg, whose image memory comes from one block of
 * the caller's. JpegStreamWriter::open checks the settings and reports the size of that block,
 * start sets up the library in it, then come an optional marker, the lines and finish. Fatal
 * library errors and an exhausted block jump to the armed function that is running, which returns
 * the code as its result. A height not known at the start is written as a placeholder and
 * corrected in the stream by finish. JpegWriteSequencer wraps the writer and refuses calls out of
 * this order.
 */
#include "generator/writers/JpegStreamWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>

#include <jpeglib.h>

// Functions that arm the recovery point hold no object with a destructor: the library's error
// exit and the workspace's exhaustion jump back to them with longjmp.

namespace {

constexpr uint32_t kPoolAlign = 32; // the library's SIMD paths expect rows aligned this way
constexpr uint32_t kPoolLimit = 1000000000;
constexpr int32_t kMaxDimension = 65500;

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

} // namespace

// What must outlive a jump or a suspended call is kept here, not in locals: a local changed after
// setjmp has no reliable value after longjmp. The recovery point is valid only while the function
// that armed it is still running.
struct JpegStreamWriter::State {
    JpegEncodeSettings settings;
    jmp_buf recovery;
    int heightDeferred { 0 };
    jpeg_compress_struct cinfo;
    bool created { false };
    uint32_t remainingLines { 0 };
    uint32_t memoryNeeded { 0 };
    uint32_t rowsInBatch { 0 };
    JSAMPROW* rowPointers { nullptr };
    int64_t heightFieldOffset { -1 };
    uint16_t linesWritten { 0 };
    uint32_t result { 0 }; // the answer of an armed body
    bool finishing { false }; // the library cannot suspend while it finishes

    // Workspace over the caller's memory.
    uint8_t* pool { nullptr };
    size_t poolLeft { 0 };

    jpeg_error_mgr errors;

    // Destination.
    jpeg_destination_mgr destination;
    uint32_t bufferSize { 0 };
    std::ostream* stream { nullptr };
    JOCTET* buffer { nullptr };
    uint32_t bytesWritten { 0 };

    // Where the image starts in the stream and how many of its bytes have reached the stream; the
    // marker walk over the emitted bytes finds the frame header's height field.
    int64_t streamBase { -1 };
    uint64_t bytesToStream { 0 };
    uint64_t walked { 0 };
    int walkState { 0 };
    uint32_t walkSkip { 0 };
    uint64_t walkMarkerAt { 0 };
    uint8_t walkLengthHigh { 0 };

    void* allocate(size_t bytes);
    void walk(const JOCTET* data, size_t count, uint64_t at);
    bool writeToStream(const JOCTET* data, size_t count);
};

// Takes from the front of the block and frees nothing; start rewinds the whole block. Must run
// under an armed recovery point, as lack of space leaves by longjmp instead of returning null.
void* JpegStreamWriter::State::allocate(size_t bytes)
{
    bytes = roundUp(bytes, kPoolAlign);
    if (bytes > poolLeft)
        longjmp(recovery, kJpegNoMemory);
    void* p = pool;
    pool += bytes;
    poolLeft -= bytes;
    return p;
}

// Follows the segments from SOI until the first frame header; its height field lies five bytes
// after the marker.
void JpegStreamWriter::State::walk(const JOCTET* data, size_t count, uint64_t at)
{
    for (size_t i = 0; i < count && heightFieldOffset < 0; ++i) {
        const uint64_t pos = at + i;
        // walkBuffered shows bytes that later pass through writeToStream again; those are skipped
        // by position.
        if (pos < walked)
            continue;
        walked = pos + 1;
        const uint8_t b = data[i];
        switch (walkState) {
        case 0: // expecting 0xFF
            if (b == 0xFF) {
                walkMarkerAt = pos;
                walkState = 1;
            }
            break;
        case 1: // marker code
            if (b == 0xFF) {
                // Fill bytes may precede the code; the last 0xFF counts as the start of the
                // marker.
                walkMarkerAt = pos;
            } else if (b == 0xD8 || b == 0x01 || (b >= 0xD0 && b <= 0xD7)) {
                // SOI, TEM and the restart markers have no length field to skip.
                walkState = 0;
            } else if ((b >= 0xC0 && b <= 0xCF) && b != 0xC4 && b != 0xC8 && b != 0xCC) {
                // C4, C8 and CC lie in the range but are no frame headers. Two length bytes and
                // one of precision stand between marker and height: with the image at stream
                // position 1000 and the marker at byte 158 of it, the height is at 1163.
                heightFieldOffset = streamBase + static_cast<int64_t>(walkMarkerAt) + 5;
            } else {
                walkState = 2;
            }
            break;
        case 2:
            walkLengthHigh = b;
            walkState = 3;
            break;
        case 3:
            walkSkip = (uint32_t(walkLengthHigh) << 8 | b);
            // The length includes its own two bytes: 16 leaves 14 to skip.
            walkSkip = walkSkip >= 2 ? walkSkip - 2 : 0;
            walkState = walkSkip ? 4 : 0;
            break;
        case 4:
            if (--walkSkip == 0)
                walkState = 0;
            break;
        }
    }
}

bool JpegStreamWriter::State::writeToStream(const JOCTET* data, size_t count)
{
    // The walk comes before the counters advance, while bytesToStream is still the position of
    // data[0]. A failed write leaves the counters as they are.
    if (heightFieldOffset < 0 && streamBase >= 0)
        walk(data, count, bytesToStream);
    stream->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count));
    if (!stream->good())
        return false;
    bytesToStream += count;
    bytesWritten += static_cast<uint32_t>(count);
    return true;
}

namespace {

using State = JpegStreamWriter::State;

State& stateOf(j_common_ptr cinfo) { return *static_cast<State*>(cinfo->client_data); }

[[noreturn]] void errorExit(j_common_ptr cinfo) { longjmp(stateOf(cinfo).recovery, kJpegLibraryError); }
void emitMessage(j_common_ptr, int) { }
void outputMessage(j_common_ptr) { }
void resetErrors(j_common_ptr) { }

// The pool number is ignored here and in the two array hooks: permanent and per-image objects
// alike last until the next start.
void* allocSmall(j_common_ptr cinfo, int, size_t size) { return stateOf(cinfo).allocate(size); }

JSAMPARRAY allocSampleArray(j_common_ptr cinfo, int, JDIMENSION samplesPerRow, JDIMENSION rows)
{
    State& s = stateOf(cinfo);
    auto* array = static_cast<JSAMPARRAY>(s.allocate(sizeof(JSAMPROW) * rows));
    const size_t rowBytes = roundUp(samplesPerRow * sizeof(JSAMPLE), kPoolAlign);
    for (JDIMENSION r = 0; r < rows; ++r)
        array[r] = static_cast<JSAMPROW>(s.allocate(rowBytes));
    return array;
}

JBLOCKARRAY allocBlockArray(j_common_ptr cinfo, int, JDIMENSION blocksPerRow, JDIMENSION rows)
{
    State& s = stateOf(cinfo);
    auto* array = static_cast<JBLOCKARRAY>(s.allocate(sizeof(JBLOCKROW) * rows));
    for (JDIMENSION r = 0; r < rows; ++r)
        array[r] = static_cast<JBLOCKROW>(s.allocate(blocksPerRow * sizeof(JBLOCK)));
    return array;
}

void initDestination(j_compress_ptr) { }

boolean emptyBuffer(j_compress_ptr cinfo)
{
    // The whole buffer goes out, without regard to free_in_buffer, because the library does not
    // keep its counters up to date for this call.
    State& s = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (!s.writeToStream(s.buffer, s.bufferSize)) {
        if (s.finishing)
            longjmp(s.recovery, kJpegStreamFailed);
        return FALSE; // the library suspends: writeLines answers 1
    }
    s.destination.next_output_byte = s.buffer;
    s.destination.free_in_buffer = s.bufferSize;
    return TRUE;
}

// Writes the filled part of the buffer; false when the stream failed.
bool flushDestination(State& s)
{
    const size_t used = s.bufferSize - s.destination.free_in_buffer;
    if (used && !s.writeToStream(s.buffer, used))
        return false;
    s.destination.next_output_byte = s.buffer;
    s.destination.free_in_buffer = s.bufferSize;
    return true;
}

// Runs inside jpeg_finish_compress and has no return value, so a failed stream can only be
// reported by a jump.
void writeRest(j_compress_ptr cinfo)
{
    State& s = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
    if (!flushDestination(s))
        longjmp(s.recovery, kJpegStreamFailed);
}

// Feeds the bytes still in the buffer to the frame search.
void walkBuffered(State& s)
{
    if (s.heightFieldOffset < 0 && s.streamBase >= 0)
        s.walk(s.buffer, s.bufferSize - s.destination.free_in_buffer, s.bytesToStream);
}

// The order counts. The handlers and client_data are set before the library can fail, and created
// as soon as there is something to destroy. The memory hooks come before jpeg_set_defaults, which
// already allocates, and the defaults before quality and progression, which they would overwrite.
// jpeg_start_compress comes last, as it fixes the parameters.
void configureLibrary(State& s)
{
    s.cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = errorExit;
    s.errors.emit_message = emitMessage;
    s.errors.output_message = outputMessage;
    s.errors.reset_error_mgr = resetErrors;
    s.cinfo.client_data = &s;
    jpeg_CreateCompress(&s.cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    s.created = true;
    // From here the library's image objects come from the caller's working memory.
    s.cinfo.mem->alloc_small = allocSmall;
    s.cinfo.mem->alloc_large = allocSmall;
    s.cinfo.mem->alloc_sarray = allocSampleArray;
    s.cinfo.mem->alloc_barray = allocBlockArray;

    const JpegEncodeSettings& e = s.settings;
    switch (e.colourType) {
    case 0:
        s.cinfo.input_components = 1, s.cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case 1:
        s.cinfo.input_components = 3, s.cinfo.in_color_space = JCS_RGB;
        break;
    case 2:
        s.cinfo.input_components = 4, s.cinfo.in_color_space = JCS_CMYK;
        break;
    case 3:
        s.cinfo.input_components = 3, s.cinfo.in_color_space = JCS_YCbCr;
        break;
    case 4:
        s.cinfo.input_components = 4, s.cinfo.in_color_space = JCS_YCCK;
        break;
    default:
        // input_components stays 0, which jpeg_set_defaults rejects, so an unknown colour type
        // ends as kJpegLibraryError.
        s.cinfo.in_color_space = JCS_UNKNOWN;
        break;
    }
    jpeg_set_defaults(&s.cinfo);
    s.destination.init_destination = initDestination;
    s.destination.empty_output_buffer = emptyBuffer;
    s.destination.term_destination = writeRest;
    s.destination.next_output_byte = s.buffer;
    s.destination.free_in_buffer = s.bufferSize;
    s.cinfo.dest = &s.destination;
    s.cinfo.image_width = static_cast<JDIMENSION>(e.width);
    s.cinfo.image_height = static_cast<JDIMENSION>(e.height);
    s.cinfo.write_JFIF_header = TRUE;
    s.cinfo.density_unit = 1;
    s.cinfo.X_density = static_cast<UINT16>(e.densityX);
    s.cinfo.Y_density = static_cast<UINT16>(e.densityY);
    jpeg_set_quality(&s.cinfo, e.quality, FALSE);
    if (e.progressive == 1)
        jpeg_simple_progression(&s.cinfo);
    jpeg_start_compress(&s.cinfo, TRUE);
}

void initialize(State& s)
{
    s.buffer = static_cast<JOCTET*>(s.allocate(s.bufferSize));
    s.rowPointers = static_cast<JSAMPROW*>(s.allocate(sizeof(JSAMPROW) * uint32_t(s.settings.linesPerBatch)));
    configureLibrary(s);
}

// The armed function stays on the stack while the work runs below it; a jump into a function that
// has already returned would be undefined.
uint32_t armedInitialize(State& s)
{
    if (const int code = setjmp(s.recovery))
        return static_cast<uint32_t>(code);
    initialize(s);
    return kJpegOk;
}

struct MarkerArgs {
    const char* text;
    uint32_t length;
};

uint32_t armedMarker(State& s, const MarkerArgs& m)
{
    if (const int code = setjmp(s.recovery))
        return static_cast<uint32_t>(code);
    // The segment holds the eight identifier bytes and then the text, hence the 8. The library
    // accepts markers only before the first line.
    jpeg_write_m_header(&s.cinfo, JPEG_APP0 + 15, m.length + 8);
    static const char identifier[8] = { 'Q', 'E', 'L', '-', 'P', 'L', 'T', 0 };
    for (char c : identifier)
        jpeg_write_m_byte(&s.cinfo, c);
    for (uint32_t i = 0; i < m.length; ++i)
        jpeg_write_m_byte(&s.cinfo, static_cast<uint8_t>(m.text[i]));
    return kJpegOk;
}

struct LinesArgs {
    const uint8_t* data;
    uint32_t lineCount;
};

void writeBatches(State& s, const LinesArgs& a)
{
    if (s.remainingLines == 0)
        s.remainingLines = a.lineCount;
    const uint32_t perBatch = static_cast<uint32_t>(s.settings.linesPerBatch);
    const size_t stride = static_cast<uint32_t>(s.settings.lineStride);
    for (;;) {
        const uint32_t count = std::min(s.remainingLines, perBatch);
        const uint32_t first = a.lineCount - s.remainingLines;
        // The pointers refer to the caller's memory. With a deferred height finish reads the last
        // line again, so that memory must stay valid until then.
        for (uint32_t i = 0; i < count; ++i)
            s.rowPointers[i] = const_cast<JSAMPROW>(a.data + stride * (first + i));
        s.rowsInBatch = count;
        const JDIMENSION taken = jpeg_write_scanlines(&s.cinfo, s.rowPointers, count);
        s.remainingLines -= taken;
        s.linesWritten = static_cast<uint16_t>(s.linesWritten + taken);
        walkBuffered(s);
        if (taken < count) {
            s.result = kJpegStreamFailed;
            return;
        }
        if (s.remainingLines == 0) {
            s.result = kJpegAllLinesTaken;
            return;
        }
    }
}

uint32_t armedLines(State& s, const LinesArgs& a)
{
    if (const int code = setjmp(s.recovery))
        return static_cast<uint32_t>(code);
    writeBatches(s, a);
    return s.result;
}

// Completes the last row of coding units with copies of the last line, then writes the true
// height into the frame header.
void finishDeferred(State& s)
{
    s.result = kJpegOk;
    int maxV = 1;
    for (int c = 0; c < s.cinfo.num_components; ++c)
        maxV = std::max(maxV, s.cinfo.comp_info[c].v_samp_factor);
    // The library codes a row of units only when all its lines are there, and the placeholder
    // height keeps it from filling up the last row itself. With 2x2 sampling n is 16, so 100 lines
    // get 12 copies to make 112.
    const uint32_t n = 8u * static_cast<uint32_t>(maxV);
    uint32_t padded = s.linesWritten;
    if (s.rowsInBatch > 0) {
        JSAMPROW last = s.rowPointers[s.rowsInBatch - 1];
        while (padded % n != 0) {
            if (jpeg_write_scanlines(&s.cinfo, &last, 1) != 1) {
                s.result = kJpegStreamFailed;
                return;
            }
            ++padded;
        }
    }
    // jpeg_finish_compress refuses an image with fewer lines than image_height, so the placeholder
    // has to go before it runs.
    s.cinfo.image_height = s.linesWritten;
    walkBuffered(s);
    // The header must have left the buffer before it is patched, or a later flush would put the
    // placeholder back. The offset is also still negative when the stream could give no position
    // at the start.
    if (!flushDestination(s) || s.heightFieldOffset < 0) {
        s.result = kJpegStreamFailed;
        return;
    }
    std::ostream& out = *s.stream;
    const std::streampos end = out.tellp();
    // High byte first, as in all JPEG fields: 300 lines give 0x01, 0x2C.
    const char height[2] = { static_cast<char>(s.linesWritten >> 8), static_cast<char>(s.linesWritten & 0xFF) };
    out.seekp(s.heightFieldOffset);
    out.write(height, 2);
    out.seekp(end);
    if (!out.good() || end < 0)
        s.result = kJpegStreamFailed;
}

uint32_t armedFinish(State& s)
{
    if (const int code = setjmp(s.recovery))
        return static_cast<uint32_t>(code);
    if (s.heightDeferred) {
        finishDeferred(s);
        if (s.result != kJpegOk)
            return s.result;
    }
    jpeg_finish_compress(&s.cinfo);
    return kJpegOk;
}

} // namespace

void JpegEncodeSettings::setDefaults(JpegEncodeSettings& s)
{
    const int32_t colourType = s.colourType;
    s = JpegEncodeSettings();
    s.colourType = colourType;
}

uint32_t estimateJpegCompressMemory(const JpegEncodeSettings& settings)
{
    // Measured use of this library (libjpeg-turbo 2.1, the pool hooks above): about 20 KiB of
    // tables and fixed objects, and per pixel of the line 9.5 bytes for each component of an image
    // without vertical subsampling; with 2x2 sampling 19 bytes for each 2x2 component and 6.5 for
    // each 1x1 component. Progressive coding keeps its coefficients in the library's own memory.
    // Counted in half bytes per pixel.
    uint64_t halves = 19;
    switch (settings.colourType) {
    case 1:
    case 3:
        halves = 38 + 13 + 13;
        break;
    case 2:
        halves = 4 * 19;
        break;
    case 4:
        halves = 38 + 13 + 13 + 38;
        break;
    default:
        break;
    }
    // Width 100 with colour type 1 pads to 144, which gives 144 * 64 / 2 + 20480 = 25088 bytes,
    // and 32320 with the margin.
    const uint64_t width = static_cast<uint64_t>(std::max(settings.width, 1));
    const uint64_t padded = (width + 15) / 16 * 16 + 32;
    uint64_t bytes = 20480 + padded * halves / 2;
    bytes += bytes / 8 + 4096; // margin over the measurements
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, kPoolLimit));
}

// A state the heap refuses leaves the writer without one: every operation then answers 16.
JpegStreamWriter::JpegStreamWriter() : m_state(new (std::nothrow) State()) { }

JpegStreamWriter::~JpegStreamWriter()
{
    if (m_state && m_state->created)
        jpeg_destroy_compress(&m_state->cinfo);
    delete m_state;
}

uint32_t JpegStreamWriter::memoryNeeded() const { return m_state ? m_state->memoryNeeded : 0; }

uint32_t JpegStreamWriter::open(const JpegEncodeSettings& settings, std::ostream* stream, uint32_t& memoryNeeded)
{
    memoryNeeded = 0;
    if (!m_state)
        return kJpegNoMemory;
    State& s = *m_state;
    s.settings = settings;
    if (!stream)
        return kJpegInvalid;
    s.stream = stream;
    JpegEncodeSettings& e = s.settings;
    s.heightDeferred = 0;
    // Height 0 stands for unknown; the greatest height allowed takes its place until finish.
    if (e.height == 0) {
        e.height = kMaxDimension;
        s.heightDeferred = 1;
    }
    // A deferred height excludes progressive coding, whose scans are made at the end over the
    // number of rows fixed at the start.
    if (e.width <= 0 || e.width > kMaxDimension || e.height < 0 || e.height > kMaxDimension || e.quality < 1
        || e.quality > 100 || e.linesPerBatch <= 0 || e.bufferSize < 1024 || e.lineStride < 0
        || (s.heightDeferred && e.progressive == 1))
        return kJpegInvalid;
    // Alignment can cost up to 31 bytes each at the start of the block, after the buffer and after
    // the row pointers: 93 in all, covered by 30 + 64.
    const uint64_t needed = uint64_t(estimateJpegCompressMemory(e)) + uint32_t(e.bufferSize)
        + 8u * uint32_t(e.linesPerBatch) + 30 + 2 * kPoolAlign;
    if (needed > kPoolLimit)
        return kJpegInvalid;
    s.memoryNeeded = static_cast<uint32_t>(needed);
    s.bufferSize = static_cast<uint32_t>(e.bufferSize);
    memoryNeeded = s.memoryNeeded;
    return kJpegOk;
}

uint32_t JpegStreamWriter::start(void* memory, uint32_t length)
{
    if (!m_state)
        return kJpegNoMemory;
    State& s = *m_state;
    if (!memory || length < s.memoryNeeded || s.memoryNeeded == 0)
        return kJpegInvalid;
    // Starting again gives up the former image. Only the library's own objects are freed here; the
    // block stays the caller's.
    if (s.created) {
        jpeg_destroy_compress(&s.cinfo);
        s.created = false;
    }
    const auto address = reinterpret_cast<uintptr_t>(memory);
    const size_t skip = roundUp(address, kPoolAlign) - address;
    s.pool = static_cast<uint8_t*>(memory) + skip;
    s.poolLeft = s.memoryNeeded - skip;
    s.remainingLines = 0;
    s.rowsInBatch = 0;
    s.linesWritten = 0;
    s.heightFieldOffset = -1;
    s.bytesToStream = 0;
    s.walked = 0;
    s.walkState = 0;
    s.bytesWritten = 0;
    // The image may begin in the middle of a stream. A stream without a position gives -1, which
    // turns off the frame search; an image of known height is still written.
    s.streamBase = static_cast<int64_t>(s.stream->tellp());
    return armedInitialize(s);
}

uint32_t JpegStreamWriter::writeMarker(const char* text, uint32_t length)
{
    if (!m_state)
        return kJpegNoMemory;
    State& s = *m_state;
    const uint32_t n = length % 65536;
    // A marker segment carries at most 65533 bytes after its length field, which leaves 65525 for
    // the text.
    if (n + 8 > 65533 || (n && !text))
        return kJpegLibraryError;
    return armedMarker(s, MarkerArgs { text, n });
}

uint32_t JpegStreamWriter::writeLines(const uint8_t* data, uint32_t lineCount, uint32_t& bytesWritten)
{
    // Counts what reached the stream during this call: 0 while the output still fits in the
    // buffer, and given after a failure too.
    bytesWritten = 0;
    if (!m_state)
        return kJpegNoMemory;
    State& s = *m_state;
    s.bytesWritten = 0;
    const uint32_t r = armedLines(s, LinesArgs { data, lineCount });
    bytesWritten = s.bytesWritten;
    s.bytesWritten = 0;
    return r;
}

uint32_t JpegStreamWriter::finish(uint32_t& bytesWritten)
{
    bytesWritten = 0;
    if (!m_state)
        return kJpegNoMemory;
    State& s = *m_state;
    s.bytesWritten = 0;
    s.finishing = true;
    const uint32_t r = armedFinish(s);
    s.finishing = false;
    bytesWritten = s.bytesWritten;
    s.bytesWritten = 0;
    return r;
}

JpegWriteSequencer::~JpegWriteSequencer() { delete m_writer; }

void JpegWriteSequencer::drop()
{
    delete m_writer;
    m_writer = nullptr;
    m_state = kIdle;
}

uint32_t JpegWriteSequencer::open(const JpegEncodeSettings& settings, std::ostream* stream, uint32_t& memoryNeeded)
{
    if (!(m_state & kIdle))
        return kJpegWrongState;
    if (!m_writer) {
        m_writer = new (std::nothrow) JpegStreamWriter();
        if (!m_writer)
            return kJpegNoMemory;
    }
    const uint32_t r = m_writer->open(settings, stream, memoryNeeded);
    if (r == kJpegOk)
        m_state = kOpened;
    else if (r == kJpegNoMemory)
        drop(); // a writer without its state: made again next time
    return r;
}

uint32_t JpegWriteSequencer::start(void* memory, uint32_t length)
{
    if (!(m_state & kOpened))
        return kJpegWrongState;
    const uint32_t r = m_writer->start(memory, length);
    // A failed start leaves kOpened, so it can be tried again, for instance with a larger block.
    if (r == kJpegOk)
        m_state = kMarkerAllowed | kLinesAllowed;
    return r;
}

uint32_t JpegWriteSequencer::writeMarker(const char* text, uint32_t length)
{
    if (!(m_state & kMarkerAllowed))
        return kJpegWrongState;
    const uint32_t r = m_writer->writeMarker(text, length);
    if (r == kJpegOk)
        m_state = kLinesAllowed;
    return r;
}

uint32_t JpegWriteSequencer::writeLines(const uint8_t* data, uint32_t lineCount, uint32_t& bytesWritten)
{
    if (!(m_state & kLinesAllowed))
        return kJpegWrongState;
    // No marker may follow lines, and finish is allowed only after a call that kept its writer.
    m_state = kLinesAllowed;
    const uint32_t r = m_writer->writeLines(data, lineCount, bytesWritten);
    // kJpegStreamFailed keeps the writer, so the caller may repeat the call or go on to finish.
    if (r == kJpegLibraryError || r == kJpegNoMemory)
        drop();
    else
        m_state |= kFinishAllowed;
    return r;
}

uint32_t JpegWriteSequencer::finish(uint32_t& bytesWritten)
{
    if (!(m_state & kFinishAllowed))
        return kJpegWrongState;
    // After success the writer is kept for the next image. A failed stream leaves the state
    // unchanged, so finish may be called again.
    const uint32_t r = m_writer->finish(bytesWritten);
    if (r == kJpegLibraryError || r == kJpegNoMemory)
        drop();
    else if (r == kJpegOk)
        m_state = kIdle;
    return r;
}
