/*
 * Decodes one JPEG through the libjpeg API while its bytes arrive, handing rows out interleaved or
 * split into planes. The calls build on each other: attach, createRecord, readHeader until kDone,
 * setup, start, setOutput, decode until kComplete, then finish. setup computes the sizes start
 * checks, and start brings the arena that plane output takes its row buffer from. The static
 * bodies call the library under armed(), which turns an error exit into a return code. Progress
 * lives in the library record, the m_state flags and m_rowsLeft, so a call that runs out of input
 * can be resumed by the next one.
 */
#include "frontends/jfif/JfifReaders.h"

#include <algorithm>
#include <cstring>
#include <new>

// Functions that arm the jump point hold no object with a destructor: the library's error exit
// and the arena leave them with longjmp.

namespace {

constexpr uint8_t kSignature[8] = { 'Q', 'E', 'L', '-', 'P', 'L', 'T', 0 };

// Moves the library's own read position, so bytes passed here stay consumed even when the
// processor then returns FALSE to suspend. n must not exceed bytes_in_buffer: the count is
// unsigned and would wrap.
void advance(jpeg_source_mgr& s, size_t n)
{
    s.next_input_byte += n;
    s.bytes_in_buffer -= n;
}

// Skips n bytes of the segment through the library's source (a skip past the data at hand is
// taken from the next blocks).
void skipSegment(j_decompress_ptr record, uint32_t n)
{
    if (n)
        (*record->src->skip_input_data)(record, static_cast<long>(n));
}

// Resumable: FALSE suspends the library, which calls the processor again for the same marker.
// markerState 1 means the length field is still to be read, 0 that the body is under way. Both
// processors share that field, so each path that returns TRUE must leave it at 1.
boolean exifProcessor(j_decompress_ptr record)
{
    JpegClient& c = jpegClient(record);
    jpeg_source_mgr& s = *record->src;
    ExifReader& exif = *c.exif;
    if (c.markerState == 1) {
        if (s.bytes_in_buffer < 2)
            return FALSE;
        const uint32_t length = uint32_t(s.next_input_byte[0]) << 8 | s.next_input_byte[1];
        advance(s, 2);
        if (length < 2)
            return TRUE;
        exif.begin(length - 2);
        c.markerState = 0;
    }
    while (exif.bytesLeft() > 0 && !exif.done()) {
        if (s.bytes_in_buffer == 0 && !(*s.fill_input_buffer)(record))
            return FALSE;
        const uint32_t atHand = static_cast<uint32_t>(std::min<size_t>(exif.bytesLeft(), s.bytes_in_buffer));
        const int32_t r = exif.feed(s.next_input_byte, atHand);
        // Either the reader rejects the segment, or it asks for more bytes although it already
        // sees the whole rest of the body. Waiting could not help in the second case, so the
        // remainder is skipped and the density fields stay.
        if (r < 0 || (r == 0 && atHand == exif.bytesLeft())) {
            c.markerState = 1;
            skipSegment(record, exif.bytesLeft());
            return TRUE;
        }
        if (r == 0)
            return FALSE; // the caller hands these bytes over again with more
        advance(s, static_cast<uint32_t>(r));
        exif.consume(static_cast<uint32_t>(r));
    }
    // Starts from the record's present density and writes back only on success, so a JFIF density
    // read earlier survives an EXIF segment without a usable resolution.
    JpegDensity d { record->density_unit, record->X_density, record->Y_density };
    if (exif.apply(d)) {
        record->density_unit = d.unit;
        record->X_density = d.x;
        record->Y_density = d.y;
        c.exifApplied = 1;
    }
    c.markerState = 1;
    skipSegment(record, exif.bytesLeft());
    return TRUE;
}

// Copies the first segment that carries the signature into the caller's buffer, as far as it fits.
// Length and signature are examined together before anything is consumed, so a suspension at this
// point repeats the test from the same bytes.
boolean scanTagProcessor(j_decompress_ptr record)
{
    JpegClient& c = jpegClient(record);
    jpeg_source_mgr& s = *record->src;
    if (c.markerState == 1) {
        if (s.bytes_in_buffer < 11)
            return FALSE;
        const uint32_t length = uint32_t(s.next_input_byte[0]) << 8 | s.next_input_byte[1];
        const uint32_t body = length >= 2 ? length - 2 : 0;
        // A body too short for the signature, a different signature, a second tagged segment or a
        // missing buffer all end here: the segment is passed over whole and markerState stays 1.
        if (body < 8 || std::memcmp(s.next_input_byte + 2, kSignature, 8) != 0 || c.captured || !c.scanTagBuffer) {
            advance(s, 2);
            skipSegment(record, body);
            return TRUE;
        }
        advance(s, 10);
        // With a length field of 30 the body is 28 and 20 bytes follow the signature. A buffer of
        // 16 gives toCopy 16, and the last 4 bytes are skipped once the copy is done.
        c.segmentLeft = static_cast<uint16_t>(body - 8);
        c.toCopy = std::min(c.segmentLeft, c.scanTagSize);
        c.copied = 0;
        c.markerState = 0;
    }
    // copied lives in the client record, not in a local, so a copy interrupted for lack of input
    // goes on at the right offset in the next call.
    while (c.copied < c.toCopy) {
        if (s.bytes_in_buffer == 0 && !(*s.fill_input_buffer)(record))
            return FALSE;
        const size_t n = std::min<size_t>(s.bytes_in_buffer, size_t(c.toCopy - c.copied));
        std::memcpy(c.scanTagBuffer + c.copied, s.next_input_byte, n);
        advance(s, n);
        c.copied = static_cast<uint16_t>(c.copied + n);
    }
    c.captured = 1;
    c.markerState = 1;
    skipSegment(record, uint32_t(c.segmentLeft - c.toCopy));
    return TRUE;
}

// Bodies share one plain function type with a void* argument, so their parameters travel in small
// structs like this one. length points at the caller's variable: bytes offered on entry, bytes
// consumed on return.
struct HeaderArgs {
    const uint8_t* data;
    uint32_t* length;
};

struct DecodeArgs {
    const uint8_t* data;
    uint32_t* length;
    uint32_t* rowsOut;
};

struct CreateArgs {
    jpeg_decompress_struct* record;
    void* arena;
    uint32_t size;
};

} // namespace

// Must come before createRecord, because the library reports errors through record->err even
// during creation. A record that has no source yet gets it in createBody.
void JFIFReader::attach(jpeg_decompress_struct* record, JpegClient* client)
{
    m_record = record;
    m_client = client;
    JpegErrorAdapter::init(m_errors);
    m_errors.setJumpEnvironment(&m_jumpPoint);
    m_arena.init();
    m_arena.errors = &m_errors;
    m_source.init();
    client->errors = &m_errors;
    client->source = &m_source;
    client->arena = &m_arena;
    record->err = &m_errors.manager;
    if (record->src)
        record->src = &m_source.manager;
}

// setjmp is called here, not in a helper, because its frame must still be live when the library
// jumps. A jump abandons the body at the failing call, so nothing after that call in the body has
// run.
uint32_t JFIFReader::armed(Body body, void* args)
{
    if (const int code = setjmp(m_jumpPoint))
        return static_cast<uint32_t>(code);
    return body(*this, args);
}

uint32_t JFIFReader::createRecord(void* arena, uint32_t size)
{
    CreateArgs args { m_record, arena, size };
    return armed(createBody, &args);
}

uint32_t JFIFReader::createBody(JFIFReader&, void* a)
{
    auto& args = *static_cast<CreateArgs*>(a);
    jpeg_decompress_struct* record = args.record;
    jpeg_CreateDecompress(record, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    JpegClient& c = jpegClient(record);
    c.arena->setArena(args.arena, args.size);
    JpegArena::install(reinterpret_cast<j_common_ptr>(record), args.size);
    // jpeg_CreateDecompress clears the record except for err and client_data, so the source and
    // the marker processors can only be set after it.
    record->src = &c.source->manager;
    jpeg_set_marker_processor(record, JPEG_APP0 + 1, exifProcessor);
    jpeg_set_marker_processor(record, JPEG_APP0 + 15, scanTagProcessor);
    return 0;
}

uint32_t JFIFReader::headerBody(JFIFReader& r, void* a)
{
    auto& args = *static_cast<HeaderArgs*>(a);
    // A nonzero answer from supply ends the call before the library is entered and is passed on
    // unchanged.
    const uint32_t supplied = r.m_source.supply(args.data, *args.length);
    if (supplied != 0) {
        *args.length = r.m_source.consumed();
        r.m_source.clear();
        return supplied;
    }
    const int got = jpeg_read_header(r.m_record, TRUE);
    *args.length = r.m_source.consumed();
    r.m_source.clear();
    return got == JPEG_SUSPENDED ? jpegcode::kMoreInput : jpegcode::kDone;
}

// May be called repeatedly until it answers kDone. scanTagSize is the buffer's capacity on entry
// and becomes the count copied only with kDone. A tag copy begun in one call continues in the
// next, so the same buffer and capacity must be passed each time.
uint32_t JFIFReader::readHeader(const uint8_t* data, uint32_t& length, uint8_t* scanTags, uint32_t& scanTagSize)
{
    m_client->scanTagBuffer = scanTags;
    m_client->scanTagSize = static_cast<uint16_t>(std::min<uint32_t>(scanTagSize, 0xFFFF));
    HeaderArgs args { data, &length };
    const uint32_t r = armed(headerBody, &args);
    if (r == jpegcode::kDone) {
        scanTagSize = m_client->captured ? m_client->copied : 0;
        // Without JFIF or EXIF density the image counts as 72 dots per inch.
        if (!m_record->saw_JFIF_marker && !m_client->exifApplied) {
            m_record->density_unit = 1;
            m_record->X_density = 72;
            m_record->Y_density = 72;
        }
    }
    return r;
}

uint32_t JFIFReader::startBody(JFIFReader& r, void*)
{
    r.m_rowPointers = static_cast<JSAMPROW*>(r.m_arena.allocate(size_t(r.m_rowsPerCall) * sizeof(JSAMPROW)));
    r.m_source.clear();
    // The library's arithmetic decoder cannot wait for input: an arithmetic-coded image (whose
    // scans start decoding as decompression starts when it has several) is started by the first
    // decode, which the caller gives the whole image.
    r.m_state = !r.m_record->arith_code && jpeg_start_decompress(r.m_record) ? 0x211u : 0xA11u;
    // 0x211 is kStartPass, kNewBuffer and kSupply; 0xA11 adds kStartPending. With that bit set,
    // the first decode calls jpeg_start_decompress again before it reads rows.
    if (r.m_state & kStartPending)
        r.m_inputPending = 1;
    return 0;
}

uint32_t JFIFReader::start(void* work, uint32_t size)
{
    // m_workSize comes from setup, which therefore has to succeed first. The row pointer table
    // that startBody allocates is also sized by setup's rowsPerCall.
    if (size < m_workSize || !work)
        return jpegcode::kInvalid;
    m_arena.setArena(work, size);
    m_record->mem->max_memory_to_use = size;
    return armed(startBody, nullptr);
}

uint32_t JFIFReader::setup(int32_t convert, uint16_t extraBytes, int32_t buffered, uint32_t rowsPerCall,
    uint32_t& workSize)
{
    if (rowsPerCall == 0)
        return jpegcode::kInvalid;
    // Buffered mode shows the image pass by pass, which is accepted for progressive files only.
    if (buffered == 1 && !m_record->progressive_mode)
        return jpegcode::kInvalid;
    m_colourConvert = convert;
    m_rowExtra = extraBytes;
    m_rowsPerCall = rowsPerCall;
    m_record->buffered_image = buffered == 1 ? TRUE : FALSE;
    m_bufferedMode = buffered == 1 ? 1 : 0;
    if (convert == 1 && !m_record->saw_Adobe_marker) {
        if (m_record->jpeg_color_space == JCS_YCbCr)
            m_record->out_color_space = JCS_RGB;
        else if (m_record->jpeg_color_space == JCS_YCCK)
            m_record->out_color_space = JCS_CMYK;
    }
    // Must follow the choice of out_color_space, because out_color_components and so the row size
    // depend on it: YCCK turned into CMYK gives 4 bytes per pixel, YCbCr turned into RGB gives 3.
    jpeg_calc_output_dimensions(m_record);
    const uint64_t rowBytes = uint64_t(m_record->out_color_components) * m_record->output_width;
    // Summed in 64 bits so that a huge image is refused instead of wrapping to a small work size.
    // workSizeOfRows is virtual and reads m_rowsPerCall, which is why that field is set before
    // this point.
    const uint64_t need = uint64_t(JpegMemoryEstimate::decompress(*m_record)) + workSizeOfRows();
    const uint32_t estimate = JpegMemoryEstimate::decompress(*m_record);
    if (rowBytes > 0xFFFFFFF0u || estimate == 0 || need > 0xFFFFFFF0u)
        return jpegcode::kArenaExhausted;
    m_rowBytes = static_cast<uint32_t>(rowBytes);
    m_workSize = static_cast<uint32_t>(uint64_t(estimate) + workSizeOfRows());
    workSize = m_workSize;
    return 0;
}

uint32_t JFIFReader::setOutput(uint32_t rows, void* buffer)
{
    if (rows == 0 || !buffer)
        return jpegcode::kInvalid;
    m_outputBuffer = static_cast<uint8_t*>(buffer);
    // The capacity is capped at the image height, so output_height must already be computed by
    // setup.
    m_rowCapacity = m_rowsLeft = std::min<uint32_t>(rows, m_record->output_height);
    return 0;
}

// Room for the table of row pointers at 8 bytes each, plus slack for aligning it: 16 rows per call
// need 128 bytes and one kAlign.
uint32_t JFIFReader::workSizeOfRows() const
{
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_rowsPerCall) * 8 + JpegArena::kAlign, 0xFFFFFFFFu));
}

void JFIFReader::newBuffer(uint32_t& rowsOut)
{
    m_rowsLeft = m_rowCapacity;
    rowsOut = 0;
}

// rowsOut counts all rows in the current buffer, including those of earlier calls. With a capacity
// of 10 and 3 rows already there it starts at 3, and the next row goes to index 3.
uint32_t JFIFReader::readRows(uint32_t& rowsOut)
{
    const size_t stride = size_t(m_rowBytes) + m_rowExtra;
    rowsOut = m_rowCapacity - m_rowsLeft;
    for (;;) {
        // Tested before the full-buffer case, so a last row that also fills the buffer answers
        // kComplete and not kBufferFull.
        if (m_record->output_scanline >= m_record->output_height)
            return jpegcode::kComplete;
        if (m_rowsLeft == 0)
            return jpegcode::kBufferFull;
        // m_rowPointers has m_rowsPerCall entries, so no request may be larger. A capacity of 8
        // with 3 rows per call is asked for as 3, 3 and 2 when input suffices.
        const uint32_t n = std::min(m_rowsPerCall, m_rowsLeft);
        const size_t first = m_rowCapacity - m_rowsLeft;
        for (uint32_t i = 0; i < n; ++i)
            m_rowPointers[i] = m_outputBuffer + (first + i) * stride;
        const JDIMENSION got = jpeg_read_scanlines(m_record, m_rowPointers, n);
        m_rowsLeft -= got;
        rowsOut += got;
        if (m_record->output_scanline >= m_record->output_height)
            return jpegcode::kComplete;
        // jpeg_read_scanlines returns 0 when its input runs dry. Rows already placed stay counted,
        // and the next call goes on behind them.
        if (got == 0) {
            m_inputPending = 1;
            return jpegcode::kMoreInput;
        }
    }
}

uint32_t JFIFReader::decodeBody(JFIFReader& r, void* a)
{
    auto& args = *static_cast<DecodeArgs*>(a);
    uint32_t& rowsOut = *args.rowsOut;
    // Only a full buffer is started afresh. After kMoreInput the partly filled one is continued,
    // so the caller must leave its rows in place.
    if (r.m_rowsLeft == 0)
        r.newBuffer(rowsOut);
    const uint32_t supplied = r.m_source.supply(args.data, *args.length);
    r.m_inputPending = 0;
    uint32_t result = jpegcode::kMoreInput;
    if (supplied == 0) {
        if (r.m_state & kStartPending) {
            if (!jpeg_start_decompress(r.m_record)) {
                // Sets kStartPending and kSupply: the start itself lacked input and is tried again
                // with the next bytes.
                r.m_state |= 0x801;
                r.m_inputPending = 1;
                rowsOut = r.m_rowCapacity - r.m_rowsLeft;
                *args.length = r.m_source.consumed();
                r.m_source.clear();
                return jpegcode::kMoreInput;
            }
            r.m_state &= ~kStartPending;
        }
        result = r.readRows(rowsOut);
        if (result == jpegcode::kComplete)
            r.m_state |= kComplete;
    }
    *args.length = r.m_source.consumed();
    r.m_source.clear();
    return result;
}

uint32_t JFIFReader::decode(const uint8_t* data, uint32_t& length, uint32_t& rowsOut)
{
    if (!m_outputBuffer)
        return jpegcode::kInvalid;
    DecodeArgs args { data, &length, &rowsOut };
    return armed(decodeBody, &args);
}

uint32_t JFIFReader::finishWithFinalInput()
{
    // Without the end marker at hand the library suspends: the caller hands more bytes, or skips
    // to the marker itself. What lies before the marker the library counts and warns of.
    const auto taken = [this] {
        const uint32_t n = m_source.consumed();
        m_source.clear();
        // Moves the window past what the library took, so a repeated finish goes on from there. Of
        // 100 bytes with 40 taken, 60 remain and m_finalTaken grows by 40 until setFinalInput
        // resets it.
        m_finalData = m_finalData ? m_finalData + n : nullptr;
        m_finalLength -= std::min(n, m_finalLength);
        m_finalTaken += n;
    };
    if (m_source.supply(m_finalData, m_finalLength) != 0) {
        taken();
        return jpegcode::kMoreInput;
    }
    const bool done = jpeg_finish_decompress(m_record) != 0;
    taken();
    return done ? jpegcode::kDone : jpegcode::kMoreInput;
}

uint32_t JFIFReader::finishBody(JFIFReader& r, void*)
{
    r.m_state |= kFinished;
    return r.finishWithFinalInput();
}

uint32_t JFIFReader::finish(uint32_t& rowsOut)
{
    rowsOut = 0;
    return armed(finishBody, nullptr);
}

// Progressive images: all input is taken first (or pass by pass in buffered mode), then rows.
uint32_t JFIFProgressiveReader::decodeBody(JFIFReader& base, void* a)
{
    auto& r = static_cast<JFIFProgressiveReader&>(base);
    auto& args = *static_cast<DecodeArgs*>(a);
    uint32_t& rowsOut = *args.rowsOut;
    // Set before any early return, so a call that suspends still reports the rows standing in the
    // current buffer.
    rowsOut = r.m_rowCapacity - r.m_rowsLeft;
    const uint32_t supplied = r.m_source.supply(args.data, *args.length);
    r.m_state &= ~kSupply;
    r.m_inputPending = 0;
    auto done = [&](uint32_t result) {
        *args.length = r.m_source.consumed();
        r.m_source.clear();
        return result;
    };
    if (supplied != 0)
        return done(jpegcode::kMoreInput);
    if (r.m_state & kStartPending) {
        if (!jpeg_start_decompress(r.m_record)) {
            r.m_state |= 0x801;
            r.m_inputPending = 1;
            return done(jpegcode::kMoreInput);
        }
        // Without buffered mode jpeg_start_decompress has absorbed the entire file by now. decode
        // hands out no rows in that case: it answers kComplete and finish delivers them.
        if (!r.m_bufferedMode) {
            r.m_state = kComplete;
            return done(jpegcode::kComplete);
        }
        r.m_state = (r.m_state & ~kStartPending) | kStartPass;
    }
    if (!r.m_bufferedMode)
        return done(jpegcode::kComplete);
    if (r.m_state & kNewBuffer) {
        r.newBuffer(rowsOut);
        r.m_state &= ~kNewBuffer;
    }
    for (;;) {
        // Ends a pass, possibly in a later call than its last row if jpeg_finish_output has to
        // wait for input. kPassEnded stays set until that succeeds.
        if (r.m_state & kPassEnded) {
            if (!jpeg_finish_output(r.m_record)) {
                r.m_state |= 0x401;
                return done(jpegcode::kMoreInput);
            }
            r.m_state &= ~kPassEnded;
            // rowsOut is left alone, so the pass's last rows are still reported. For 20 lines and
            // a capacity of 8, the answer comes with 4 rows while the next pass begins with 8
            // free.
            r.m_rowsLeft = r.m_rowCapacity;
            // kDone here means that one pass is finished and more scans are to come; kComplete
            // further down means all input is in.
            if (!jpeg_input_complete(r.m_record)) {
                r.m_state |= kStartPass;
                return done(jpegcode::kDone);
            }
            // With all scans read, one more output pass is opened on the last scan. Its rows are
            // left for finish, so each pixel there has its full quality.
            if (!jpeg_start_output(r.m_record, r.m_record->input_scan_number)) {
                r.m_state |= 0x201;
                return done(jpegcode::kMoreInput);
            }
            r.m_state = kComplete | kNewBuffer;
            return done(jpegcode::kComplete);
        }
        if (r.m_state & kStartPass) {
            if (!jpeg_start_output(r.m_record, r.m_record->input_scan_number)) {
                r.m_state |= 0x201;
                return done(jpegcode::kMoreInput);
            }
            r.m_state &= ~kStartPass;
        }
        const uint32_t got = r.readRows(rowsOut);
        if (got == jpegcode::kMoreInput) {
            // kNewBuffer is not set here, so the next call continues the partly filled buffer.
            r.m_state |= kSupply;
            return done(jpegcode::kMoreInput);
        }
        if (got == jpegcode::kComplete) {
            r.m_state |= kPassEnded;
            continue;
        }
        r.m_state |= kNewBuffer;
        return done(jpegcode::kBufferFull);
    }
}

uint32_t JFIFProgressiveReader::decode(const uint8_t* data, uint32_t& length, uint32_t& rowsOut)
{
    if (!m_outputBuffer)
        return jpegcode::kInvalid;
    DecodeArgs args { data, &length, &rowsOut };
    return armed(decodeBody, &args);
}

// Delivers the rows of the completed image, one buffer per call, and closes the decompression
// after the last of them. rowsOut is therefore valid with the closing answer as well.
uint32_t JFIFProgressiveReader::finishBody(JFIFReader& base, void* a)
{
    auto& r = static_cast<JFIFProgressiveReader&>(base);
    uint32_t& rowsOut = *static_cast<uint32_t*>(a);
    r.m_source.clear();
    r.m_rowsLeft = r.m_rowCapacity;
    r.m_state &= ~kNewBuffer;
    const uint32_t got = r.readRows(rowsOut);
    // Every call starts at the top of the buffer, so rows already written must go out now, even if
    // input ran short before the buffer was full. The caller sees kBufferFull and calls again.
    if (got == jpegcode::kBufferFull || (got == jpegcode::kMoreInput && rowsOut > 0)) {
        r.m_state |= kNewBuffer;
        return jpegcode::kBufferFull;
    }
    if (got == jpegcode::kMoreInput)
        return jpegcode::kMoreInput;
    r.m_state |= kFinished;
    if (r.m_bufferedMode && !jpeg_finish_output(r.m_record))
        return jpegcode::kMoreInput;
    return r.finishWithFinalInput();
}

uint32_t JFIFProgressiveReader::finish(uint32_t& rowsOut)
{
    // Unlike the base version, this finish decodes rows and so needs an output buffer.
    if (!m_outputBuffer)
        return jpegcode::kInvalid;
    rowsOut = 0;
    return armed(finishBody, &rowsOut);
}

uint32_t JFIFNonInterleavedReader::setup(int32_t convert, uint16_t extraBytes, int32_t buffered,
    uint32_t rowsPerCall, uint32_t& workSize)
{
    if (buffered == 1)
        return jpegcode::kInvalid;
    // The extra bytes belong to the plane rows. The base gets 0, which keeps its interleaved rows
    // tightly packed, as split expects when it steps by m_rowBytes.
    m_planeExtra = extraBytes;
    return JFIFReader::setup(convert, 0, buffered, rowsPerCall, workSize);
}

// Adds two interleaved rows and a second alignment allowance to the pointer table, rounded up to a
// multiple of 4. For 100 pixels of 3 components and 2 rows per call that is 16 + 600 bytes plus
// twice kAlign.
uint32_t JFIFNonInterleavedReader::workSizeOfRows() const
{
    const uint64_t rowBytes = uint64_t(std::max(m_record->out_color_components, 1)) * m_record->output_width;
    const uint64_t n = uint64_t(m_rowsPerCall) * 8 + 2 * rowBytes + 2 * JpegArena::kAlign;
    return static_cast<uint32_t>(std::min<uint64_t>((n + 3) / 4 * 4, 0xFFFFFFFFu));
}


// Must follow start, because the internal rows are cut from the arena given there. Later calls
// only exchange the planes: the internal buffer and any rows waiting in it are kept.
uint32_t JFIFNonInterleavedReader::setOutput(uint32_t rows, void* planes)
{
    if (rows == 0 || !planes)
        return jpegcode::kInvalid;
    m_planes = static_cast<uint8_t* const*>(planes);
    m_planeCapacity = m_planeRowsLeft = std::min<uint32_t>(rows, m_record->output_height);
    if (!m_internal) {
        const size_t bytes = 2 * size_t(m_rowBytes);
        if (bytes > m_arena.remaining)
            return jpegcode::kArenaExhausted;
        // Taken straight from the arena: no library call, so no jump is armed.
        m_internal = m_arena.cursor;
        const size_t rounded = (bytes + JpegArena::kAlign - 1) / JpegArena::kAlign * JpegArena::kAlign;
        const size_t taken = std::min<size_t>(rounded, m_arena.remaining);
        m_arena.cursor += taken;
        m_arena.remaining -= static_cast<uint32_t>(taken);
        // The qualified call points the base at the internal buffer. The virtual one would come
        // back to this method.
        JFIFReader::setOutput(2, m_internal);
        m_internalRows = m_internalCopied = 0;
        m_haveInternal = false;
    }
    m_planeStride = m_record->output_width + m_planeExtra;
    return 0;
}

// Moves internal rows into the caller's planes: 8 when the planes are full.
uint32_t JFIFNonInterleavedReader::split(uint32_t& rowsOut)
{
    const int comps = m_record->out_color_components;
    const uint32_t width = m_record->output_width;
    // Stops when the planes are full. m_internalCopied then marks the first row still waiting,
    // which goes to the top of the next planes.
    while (m_haveInternal && m_internalCopied < m_internalRows && m_planeRowsLeft > 0) {
        const uint8_t* src = m_internal + size_t(m_internalCopied) * m_rowBytes;
        const size_t row = m_planeCapacity - m_planeRowsLeft;
        for (int j = 0; j < comps; ++j) {
            uint8_t* dst = m_planes[j] + row * m_planeStride;
            for (uint32_t x = 0; x < width; ++x)
                dst[x] = src[size_t(x) * comps + size_t(j)];
        }
        ++m_internalCopied;
        --m_planeRowsLeft;
        ++rowsOut;
    }
    if (m_internalCopied >= m_internalRows)
        m_haveInternal = false;
    return m_planeRowsLeft == 0 ? jpegcode::kBufferFull : 0;
}

// Alternates between emptying the internal rows into the planes and asking the base for more.
// m_savedResult holds the base's answer until its rows are out; kBufferFull there means that no
// answer is waiting.
uint32_t JFIFNonInterleavedReader::run(bool finishing, const uint8_t* data, uint32_t& length, uint32_t& rowsOut)
{
    if (!m_planes)
        return jpegcode::kInvalid;
    // Rows handed out with any answer but 2 belong to the caller: a new buffer starts.
    if (m_planeRowsLeft == 0 || m_planesHandedOut)
        m_planeRowsLeft = m_planeCapacity;
    m_planesHandedOut = true;
    rowsOut = m_planeCapacity - m_planeRowsLeft;
    uint32_t taken = 0;
    for (;;) {
        split(rowsOut);
        // If the planes are full but the base's closing answer waits with no rows left, this is
        // passed by, so that answer arrives together with the last rows.
        if (m_planeRowsLeft == 0 && (m_haveInternal || m_savedResult == jpegcode::kBufferFull)) {
            length = taken;
            return jpegcode::kBufferFull;
        }
        if (m_savedResult != jpegcode::kBufferFull) {
            // The base's last answer, once its rows are all out.
            const uint32_t result = m_savedResult;
            m_savedResult = jpegcode::kBufferFull;
            m_planesHandedOut = result != jpegcode::kMoreInput;
            length = taken;
            return result;
        }
        // The sequential base continues a buffer it could not fill for lack of input.
        const bool continuing = !finishing && !m_progressive && m_rowsLeft > 0 && m_rowsLeft < m_rowCapacity;
        uint32_t got = 0;
        uint32_t len = finishing ? 0 : length - taken;
        uint32_t result;
        if (finishing)
            result = m_progressive ? JFIFProgressiveReader::finish(got) : JFIFReader::finish(got);
        else
            result = m_progressive ? JFIFProgressiveReader::decode(data + taken, len, got)
                                   : JFIFReader::decode(data + taken, len, got);
        // One call may run the base several times, each time on the input behind what was taken
        // before; the sum is what the caller gets as length.
        taken += len;
        if (result == jpegcode::kArenaExhausted || result == jpegcode::kLibraryError || result == jpegcode::kInvalid) {
            length = taken;
            return result;
        }
        // When continuing, the base counts got from the top of its buffer. If row 0 went out
        // earlier and row 1 arrives now, got is 2 and m_internalCopied must stay 1, or row 0 would
        // be copied twice.
        if (!continuing)
            m_internalCopied = 0;
        m_internalRows = got;
        m_haveInternal = got > m_internalCopied;
        m_savedResult = result;
        // No new row came with the request for input, so it is answered at once and the planes
        // remain open for the next call to fill further.
        if (result == jpegcode::kMoreInput && !m_haveInternal) {
            m_savedResult = jpegcode::kBufferFull;
            m_planesHandedOut = false;
            length = taken;
            return jpegcode::kMoreInput;
        }
    }
}

uint32_t JFIFNonInterleavedReader::decode(const uint8_t* data, uint32_t& length, uint32_t& rowsOut)
{
    return run(false, data, length, rowsOut);
}

uint32_t JFIFNonInterleavedReader::finish(uint32_t& rowsOut)
{
    // A finish takes no bytes through run; input up to the end marker comes from setFinalInput.
    uint32_t none = 0;
    return run(true, nullptr, none, rowsOut);
}
