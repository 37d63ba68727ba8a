/*
 * Takes one JPEG at a time from its header to its last row by handing the work to an owned
 * JFIFReader, with m_state checked before each step. The libjpeg record belongs to the holder and
 * not to the reader, so startDecoding can put another reader in place without losing the parsed
 * header. The header is read in the fixed m_headerArena; decoding gets a block whose size the
 * reader's setup gives. Errors that end an image pass through drop or release, after which a new
 * header can be read.
 */
#include "jfifholder/JfifReaderHolder.h"

#include <cstdio>
#include <cstring>
#include <new>

JfifReaderHolder::JfifReaderHolder()
{
    std::memset(&m_record, 0, sizeof m_record);
    std::memset(m_headerArena, 0, sizeof m_headerArena);
}

JfifReaderHolder::~JfifReaderHolder() { drop(); }

void JfifReaderHolder::drop()
{
    // The record is destroyed first, while the reader attached to it and the work block still
    // exist, then zeroed so that no stale pointer stays in it. m_state is not touched here;
    // release sets it.
    if (m_created)
        jpeg_destroy_decompress(&m_record);
    m_created = false;
    std::memset(&m_record, 0, sizeof m_record);
    delete m_reader;
    m_reader = nullptr;
    m_work.reset();
}

void JfifReaderHolder::release()
{
    drop();
    m_state = kIdle;
}

void JfifReaderHolder::noteCorruptData()
{
    // The text is copied because the reader that supplies it is deleted by drop, so feed and
    // finish call this before any release.
    if (m_reader && !*m_corrupt)
        std::snprintf(m_corrupt, sizeof m_corrupt, "%s", m_reader->corruptData());
}

uint32_t JfifReaderHolder::bind(JFIFReader* reader)
{
    // A failed nothrow new arrives here as null and becomes an error answer; the reader already
    // held stays in place.
    if (!reader)
        return jpegcode::kArenaExhausted;
    // startDecoding may pass the reader already held; deleting it then would free the object
    // attached just below.
    if (reader != m_reader) {
        delete m_reader;
        m_reader = reader;
    }
    m_reader->attach(&m_record, &m_client);
    return 0;
}

uint32_t JfifReaderHolder::readHeader(const uint8_t* data, uint32_t& length, uint8_t* scanTags, uint32_t& scanTagSize)
{
    if (!(m_state & kIdle))
        return kOutOfOrder;
    uint32_t r = 0;
    // A reader still present means that an earlier call ran out of data, so parsing goes on with
    // the same record.
    if (!m_reader) {
        *m_corrupt = 0;
        m_client = JpegClient();
        m_client.exif = &m_exif;
        std::memset(&m_record, 0, sizeof m_record);
        m_record.client_data = &m_client;
        r = bind(new (std::nothrow) JFIFReader());
        if (r == 0) {
            r = m_reader->createRecord(m_headerArena, sizeof m_headerArena);
            // createRecord can fail after the library has built its memory manager. A non-null mem
            // then still calls for jpeg_destroy_decompress in drop.
            m_created = r == 0 || m_record.mem != nullptr;
        }
    }
    if (r == 0)
        r = m_reader->readHeader(data, length, scanTags, scanTagSize);
    else
        length = 0;
    if (r == jpegcode::kDone)
        m_state = kHeaderRead;
    else if (r == 4 || r == jpegcode::kArenaExhausted || r == jpegcode::kLibraryError)
        drop(); // the state stays idle: the next header starts afresh
    return r;
}

uint32_t JfifReaderHolder::imageInfo(ImageInfo& out, int32_t& progressive)
{
    if (!(m_state & kHeaderRead) || !m_created)
        return kOutOfOrder;
    // Indexed by libjpeg's J_COLOR_SPACE. CMYK is 4 there and gives code 2; YCCK is 5 and gives 4;
    // unknown is 0 and gives -1.
    static const int32_t codes[6] = { -1, 0, 1, 3, 2, 4 };
    const int space = int(m_record.jpeg_color_space);
    out.width = int32_t(m_record.image_width);
    out.height = int32_t(m_record.image_height);
    out.colourCode = space >= 1 && space <= 5 ? codes[space] : -1;
    const int transform = m_record.saw_Adobe_marker ? m_record.Adobe_transform : 0;
    out.transform = transform == 1 || transform == 2 ? transform : 0;
    out.xDensity = m_record.X_density;
    out.yDensity = m_record.Y_density;
    out.densityUnit = m_record.density_unit;
    // Multiplied in 64 bits and capped at INT32_MAX; 3 components of 61 pixels give 183.
    const int64_t bytes = int64_t(m_record.num_components) * int64_t(m_record.image_width);
    out.bytesPerLine = bytes > INT32_MAX ? INT32_MAX : int32_t(bytes);
    out.components = m_record.num_components;
    out.arithmetic = m_record.arith_code ? 1 : 0;
    progressive = m_record.progressive_mode ? 1 : 0;
    return out.colourCode < 0 ? 4 : 0;
}

uint32_t JfifReaderHolder::startDecoding(const DecodeOptions& o, bool progressiveRequest, const WorkMemory& work)
{
    if (!(m_state & kHeaderRead) || !m_reader)
        return kOutOfOrder;
    const bool progressiveFile = m_record.progressive_mode != 0;
    JFIFReader* next = m_reader;
    if (!progressiveRequest)
        next = new (std::nothrow) JFIFNonInterleavedReader(progressiveFile);
    else if (progressiveFile)
        next = new (std::nothrow) JFIFProgressiveReader();
    uint32_t r = bind(next);
    uint32_t workSize = 0;
    // setup must come before the allocation because it fills in workSize.
    if (r == 0)
        r = m_reader->setup(o.convert, o.extraBytes, o.buffered, o.rowsPerCall, workSize);
    if (r == 0) {
        void* block = nullptr;
        if (work) {
            block = work(workSize);
        } else {
            m_work.reset(new (std::nothrow) uint8_t[workSize]);
            block = m_work.get();
        }
        r = block ? m_reader->start(block, workSize) : jpegcode::kArenaExhausted;
    }
    if (r == 0)
        m_state = kDecoding;
    else
        release();
    return r;
}

uint32_t JfifReaderHolder::requestLines(uint32_t rows, void* buffer)
{
    if (!(m_state & (kDecoding | kLinesRequested | kAllData)) || !m_reader)
        return kOutOfOrder;
    const uint32_t r = m_reader->setOutput(rows, buffer);
    // kAllData has to stay, since finish accepts no other state.
    if (r == 0 && m_state != kAllData)
        m_state = kLinesRequested;
    else if (r == jpegcode::kArenaExhausted || r == jpegcode::kLibraryError)
        release();
    return r;
}

uint32_t JfifReaderHolder::feed(const uint8_t* data, uint32_t& length, uint32_t& rowsOut)
{
    if (!(m_state & kLinesRequested) || !m_reader)
        return kOutOfOrder;
    const uint32_t r = m_reader->decode(data, length, rowsOut);
    noteCorruptData();
    if (r == 4 || r == jpegcode::kArenaExhausted || r == jpegcode::kLibraryError)
        release();
    else if (r == jpegcode::kComplete)
        m_state = kAllData;
    return r;
}

uint32_t JfifReaderHolder::finish(uint32_t& rowsOut)
{
    uint32_t none = 0;
    return finish(nullptr, none, rowsOut);
}

uint32_t JfifReaderHolder::finish(const uint8_t* data, uint32_t& length, uint32_t& rowsOut)
{
    rowsOut = 0;
    if (!(m_state & kAllData) || !m_reader) {
        length = 0;
        return kOutOfOrder;
    }
    m_reader->setFinalInput(data, length);
    const uint32_t r = m_reader->finish(rowsOut);
    // The count is read before release can delete the reader, and the input is then cleared so
    // that no pointer to the caller's bytes is kept.
    length = m_reader->finalConsumed();
    m_reader->setFinalInput(nullptr, 0);
    noteCorruptData();
    if (r == jpegcode::kDone || r == 4 || r == jpegcode::kArenaExhausted || r == jpegcode::kLibraryError)
        release();
    return r;
}
