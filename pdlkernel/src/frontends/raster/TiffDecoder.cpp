#include "frontends/raster/TiffDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace raster {

using namespace tiffstatus;

namespace {

constexpr uint8_t kTypeSizes[13] = { 1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 };
// A directory with fewer or more entries than these is not read.
constexpr uint32_t kMinEntries = 3;
constexpr uint32_t kMaxEntries = 2048;
// Directories of one file remembered for loop detection.
constexpr size_t kMaxDirectories = 65536;

uint32_t get16(const uint8_t* p, int little) { return little ? p[0] | (uint32_t(p[1]) << 8) : (uint32_t(p[0]) << 8) | p[1]; }
uint32_t get32(const uint8_t* p, int little)
{
    return little ? get16(p, 1) | (get16(p + 2, 1) << 16) : (get16(p, 0) << 16) | get16(p + 2, 0);
}

uint32_t roundedRatio(uint32_t n, uint32_t d)
{
    if (d == 0)
        d = 1;
    return uint32_t((uint64_t(n) + d / 2) / d);
}

} // namespace

uint32_t tiffTypeSize(uint16_t type) { return type <= 12 ? kTypeSizes[type] : 0; }

TiffDecoder::TiffDecoder(std::unique_ptr<ByteStream> stream)
    : m_stream(std::move(stream))
    , m_state(&TiffDecoder::readHeader)
{
}

TiffDecoder::~TiffDecoder() = default;

uint32_t TiffDecoder::u16(const uint8_t* p) const { return get16(p, m_byteOrder); }
uint32_t TiffDecoder::u32(const uint8_t* p) const { return get32(p, m_byteOrder); }

uint32_t TiffDecoder::run()
{
    m_status = 0;
    m_errors = 0;
    if (!m_stream)
        return m_status = kMemory;
    while ((this->*m_state)()) { }
    return m_status;
}

int TiffDecoder::nextImage()
{
    // Still waiting for an image's strips when the section ends: the file was cut off.
    const bool cut = !m_skipData
        && (m_state == &TiffDecoder::readOffsets || m_state == &TiffDecoder::readByteCounts
            || m_state == &TiffDecoder::deliverData);
    // Still waiting for a directory's bytes: the file was cut off before or inside it (a writer
    // that puts the directory last loses it to any cut).
    const bool directoryCut = m_state == &TiffDecoder::readIfd || m_state == &TiffDecoder::readEntries;
    m_cutPart = nullptr;
    if (directoryCut) {
        m_cutPart = "directory";
        m_cutOffset = m_state == &TiffDecoder::readIfd ? m_nextIfd : m_ifdOffset;
    } else if (cut && m_state == &TiffDecoder::readOffsets) {
        m_cutPart = "strip offsets";
        m_cutOffset = m_offsetsAt.position;
    } else if (cut && m_state == &TiffDecoder::readByteCounts) {
        m_cutPart = "strip byte counts";
        m_cutOffset = m_byteCountsAt.position;
    }
    if (m_afterFile && m_state == &TiffDecoder::readHeader) {
        // The last few bytes after a file, fewer than a header's.
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        for (uint64_t at = 0; at < 8 && m_stream->getBlock(at, data, length) && length > 0; at += length)
            m_ignoredBytes += std::min<uint64_t>(length, 8 - at);
    }
    if (m_nextIfd != 0) {
        m_state = &TiffDecoder::readIfd;
    } else {
        m_stream->discardInput();
        m_state = &TiffDecoder::readHeader;
    }
    endImage(m_skipData);
    return cut ? 1 : directoryCut ? 2 : 0;
}

// ---- value conversions

bool TiffDecoder::readValue(const TiffEntry& e, int little, uint32_t& out)
{
    const uint8_t* p = e.value;
    if (!p)
        return false;
    switch (e.type) {
    case 1: out = p[0]; return true;
    case 3: out = get16(p, little); return true;
    case 4: out = get32(p, little); return true;
    case 5: out = roundedRatio(get32(p, little), get32(p + 4, little)); return true;
    case 6: out = int8_t(p[0]) < 0 ? 0 : p[0]; return true;
    case 8: out = int16_t(get16(p, little)) < 0 ? 0 : get16(p, little); return true;
    case 9: out = int32_t(get32(p, little)) < 0 ? 0 : get32(p, little); return true;
    case 10: {
        int64_t n = int32_t(get32(p, little)), d = int32_t(get32(p + 4, little));
        if (n < 0 && d < 0)
            n = -n, d = -d;
        if (n < 0 || d < 0) {
            out = 0;
            return true;
        }
        out = roundedRatio(uint32_t(n), uint32_t(d));
        return true;
    }
    default: return false;
    }
}

bool TiffDecoder::readRational(const TiffEntry& e, int little, uint32_t& numerator, uint32_t& denominator)
{
    const uint8_t* p = e.value;
    if (!p)
        return false;
    denominator = 1;
    switch (e.type) {
    case 1: case 3: case 4: case 6: case 8: case 9: {
        TiffEntry single = e;
        return readValue(single, little, numerator);
    }
    case 5:
        numerator = get32(p, little);
        denominator = get32(p + 4, little);
        return true;
    case 10: {
        int64_t n = int32_t(get32(p, little)), d = int32_t(get32(p + 4, little));
        if (n < 0 && d < 0)
            n = -n, d = -d;
        if (n < 0 || d < 0)
            n = 0, d = 1;
        numerator = uint32_t(n);
        denominator = uint32_t(d);
        return true;
    }
    default: return false;
    }
}

// ---- reading

const uint8_t* TiffDecoder::bytesAt(uint64_t offset, uint32_t n) { return m_stream->readBytes(offset, n); }

void TiffDecoder::lossCheck()
{
    // Bytes gone because memory ran out, not because they were done with: the image has lost
    // data, and the step ends with it (once an image).
    if (!(m_stream->flags() & ByteStream::kDropping) || m_lossReported)
        return;
    m_skipData = 1;
    m_lossReported = 1;
    m_status |= kRejected;
    m_errors |= tifferror::kDataLost;
    m_endStep = true;
}

int TiffDecoder::positionGone()
{
    const uint32_t f = m_stream->flags();
    if (f & ByteStream::kGone) {
        lossCheck();
        return 1;
    }
    if (m_stream->takeUnreported() || (f & ByteStream::kAllocFailed))
        m_status |= kMemory;
    else
        m_status |= kMoreData;
    return 0;
}

int TiffDecoder::transition(State next)
{
    m_state = next;
    if (m_stream->takeUnreported()) {
        m_status |= kMemory;
        return 0;
    }
    if (m_endStep) {
        m_endStep = false;
        return 0;
    }
    // A message or a finished page reaches the host before anything else happens.
    return (m_status & (kMessage | kPageDone)) ? 0 : 1;
}

// ---- states

int TiffDecoder::readHeader()
{
    m_overRead = 0;
    const uint8_t* p = bytesAt(0, 8);
    if (!p) {
        m_status |= (m_stream->flags() & ByteStream::kAllocFailed) ? kMemory : kMoreData;
        return 0;
    }
    m_fileEnd = 8;
    m_variant = 0;
    m_visited.clear();
    if (p[0] == 'I' && p[1] == 'I' && p[2] == 0x2A && p[3] == 0) {
        m_byteOrder = 1;
    } else if (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 0x2A) {
        m_byteOrder = 0;
    } else if ((p[0] == 'I' || p[0] == 'M') && p[1] == p[0] && p[2] == 'N' && p[3] >= '1' && p[3] <= '5') {
        m_byteOrder = p[0] == 'I' ? 1 : 0;
        m_variant = 1;
    } else if ((p[0] == 'I' && p[1] == 'I' && p[2] == 0x2B && p[3] == 0)
        || (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 0x2B)) {
        // BigTIFF (64-bit offsets) is named, not taken for another kind of data.
        fileRefused("TIFF: BigTIFF files (64-bit offsets) are not supported");
        m_status |= kRejected;
        m_errors |= tifferror::kUnsupported;
        m_state = &TiffDecoder::skipRest;
        return 0;
    } else if (m_afterFile) {
        // After a file, what starts no other is counted in steps of the header's size until a
        // header or the end of the data.
        if (!m_stream->setOrigin(8)) {
            m_status |= kMoreData;
            return 0;
        }
        m_ignoredBytes += 8;
        return 1;
    } else {
        m_status |= m_stream->setOrigin(8) ? kNotTiff : kMoreData;
        return 0;
    }
    m_nextIfd = u32(p + 4);
    m_fileEnd = std::max<uint64_t>(8, m_nextIfd);
    return transition(&TiffDecoder::readIfd);
}

int TiffDecoder::readIfd()
{
    if (m_requestedIfd != -1) {
        m_nextIfd = uint32_t(m_requestedIfd);
        m_requestedIfd = -1;
    }
    m_ifdOffset = m_nextIfd;
    const uint8_t* p = bytesAt(m_ifdOffset, 2);
    if (!p)
        return positionGone() ? transition(&TiffDecoder::endOfFile) : 0;
    const uint32_t count = u16(p);
    uint32_t* record = nullptr;
    pageRecord(record);
    m_heldPageRecord = record;
    if (record)
        record[0] = m_ifdOffset;
    // A directory seen before in this file closes a loop: the file ends there.
    const bool seen = std::find(m_visited.begin(), m_visited.end(), m_ifdOffset) != m_visited.end();
    if (count < kMinEntries || count > kMaxEntries || seen || m_visited.size() >= kMaxDirectories) {
        // The directory is not read and the file ends here; the rest of the section is dropped.
        m_status |= kFileEnded;
        m_state = &TiffDecoder::skipRest;
        return 0;
    }
    m_visited.push_back(m_ifdOffset);
    m_offsetsAt = Location {};
    m_byteCountsAt = Location {};
    m_colorMapOffset = m_colorMapCount = m_colorMapRead = 0;
    m_layout = 0;
    m_skipData = 0;
    m_xResolution[0] = m_yResolution[0] = 0;
    m_xResolution[1] = m_yResolution[1] = 1;
    m_xResolutionOffset = m_yResolutionOffset = 0;
    m_singleStrip = 0;
    m_dataEnd = 0;
    m_lossReported = 0;
    m_stripsDone = 0;
    m_fileEnd = std::max<uint64_t>(m_fileEnd, uint64_t(m_ifdOffset) + 12 * uint64_t(count) + 6);
    if (m_variant)
        tagCompression(4);
    m_entriesLeft = count;
    m_entryPosition = uint64_t(m_ifdOffset) + 2;
    return transition(&TiffDecoder::readEntries);
}

int TiffDecoder::dispatchEntry(const uint8_t (&raw)[12])
{
    TiffEntry e;
    e.tag = uint16_t(u16(raw));
    const uint32_t type = u16(raw + 2);
    e.type = type > 12 ? 0 : uint16_t(type);
    e.count = u32(raw + 4);
    const uint64_t total = uint64_t(e.count) * tiffTypeSize(e.type);
    if (e.type == 0 || e.count == 0)
        return 1;
    if (total <= 4) {
        std::memcpy(m_inline, raw + 8, 4);
        e.value = m_inline;
        e.inlineValue = true;
    } else {
        e.valueOffset = u32(raw + 8);
        m_fileEnd = std::max(m_fileEnd, e.valueOffset + total);
    }
    const Handler h = handlerFor(e.tag, m_variant != 0);
    return (this->*h)(e) ? 1 : 0;
}

int TiffDecoder::fetchValue(TiffEntry& e)
{
    if (e.value)
        return 1;
    const uint32_t size = tiffTypeSize(e.type);
    const uint32_t n = uint32_t(std::min<uint64_t>(uint64_t(e.count) * size, 32)) / size;
    if (n == 0)
        return -1;
    const uint8_t* p = bytesAt(e.valueOffset, n * size);
    if (!p)
        return positionGone() ? -1 : 0;
    std::memcpy(m_loaded, p, n * size);
    e.value = m_loaded;
    e.count = n;
    return 1;
}

int TiffDecoder::readEntries()
{
    while (m_entriesLeft > 0) {
        const uint8_t* p = bytesAt(m_entryPosition, 12);
        if (!p) {
            if (!positionGone())
                return 0;
            m_entryPosition += 12;
            --m_entriesLeft;
            continue;
        }
        uint8_t raw[12];
        std::memcpy(raw, p, 12);
        if (!dispatchEntry(raw))
            return 0; // the value has not arrived: the same entry is read again
        m_entryPosition += 12;
        --m_entriesLeft;
        if (m_status & kMessage)
            return 0;
    }
    const uint8_t* p = bytesAt(m_entryPosition, 4);
    if (!p) {
        if (!positionGone())
            return 0;
        m_nextIfd = 0;
    } else {
        m_nextIfd = u32(p);
    }
    if (m_offsetsAt.count == 1 && m_byteCountsAt.count == 0) {
        m_stripsLeft = 1;
        m_byteCountsAt.inlineValues = true;
        m_byteCountsAt.count = 1;
        m_byteCountsAt.inlineValue[0] = expectedImageSize();
        m_singleStrip = 1;
    } else {
        m_stripsLeft = std::min(m_offsetsAt.count, m_byteCountsAt.count);
        m_singleStrip = 0;
    }
    m_batchIndex = m_batchSize = m_batchDone = 0;
    if (m_variant) {
        if (m_stripsLeft == 1) {
            tagRowsPerStrip(0xFFFFFFFF);
        } else {
            tagTileWidth(512);
            tagTileLength(512);
        }
    }
    return transition(&TiffDecoder::endOfIfd);
}

int TiffDecoder::endOfIfd()
{
    applyResolution();
    if (m_heldPageRecord)
        fillPageRecord(m_heldPageRecord);
    if (!checkImage())
        return abandonImage();
    if (isIndexPass() || m_skipData) {
        m_skipData = 1;
        if (m_nextIfd != 0) {
            m_state = &TiffDecoder::readIfd;
            endImage(1);
            return transition(&TiffDecoder::readIfd);
        }
        return transition(&TiffDecoder::endOfFile);
    }
    if (m_xResolutionOffset || m_yResolutionOffset)
        return transition(&TiffDecoder::checkResolutionPlacement);
    return transition(&TiffDecoder::startImage);
}

bool TiffDecoder::readArrayValue(uint64_t position, uint16_t type, uint32_t& out, bool& gone)
{
    gone = false;
    const uint8_t* p = bytesAt(position, type == 3 ? 2 : 4);
    if (!p) {
        gone = (m_stream->flags() & ByteStream::kGone) != 0;
        if (gone)
            lossCheck();
        return false;
    }
    out = type == 3 ? u16(p) : u32(p);
    return true;
}

int TiffDecoder::checkResolutionPlacement()
{
    bool inside = false;
    for (uint32_t valueOffset : { m_xResolutionOffset, m_yResolutionOffset }) {
        if (valueOffset == 0 || inside)
            continue;
        uint64_t start = 0, length = 0;
        bool found = false;
        if (m_offsetsAt.inlineValues) {
            start = m_offsetsAt.inlineValue[0];
            length = m_byteCountsAt.inlineValues ? m_byteCountsAt.inlineValue[0] : 0;
            found = true;
        } else if (m_offsetsAt.type == 3 || m_offsetsAt.type == 4) {
            const uint32_t size = m_offsetsAt.type == 3 ? 2 : 4;
            uint32_t best = 0;
            for (uint32_t i = 0; i < m_stripsLeft; ++i) {
                uint32_t o = 0;
                bool gone = false;
                if (!readArrayValue(m_offsetsAt.position + uint64_t(i) * size, m_offsetsAt.type, o, gone)) {
                    if (!gone)
                        return positionGone();
                    m_skipData = 1;
                    m_stripsLeft = 0;
                    return transition(&TiffDecoder::deliverData);
                }
                if (o <= valueOffset && (!found || o >= start)) {
                    start = o;
                    best = i;
                    found = true;
                }
            }
            if (found) {
                uint32_t n = 0;
                bool gone = false;
                if (m_byteCountsAt.inlineValues) {
                    n = best < 2 ? m_byteCountsAt.inlineValue[best] : 0;
                } else if (!readArrayValue(m_byteCountsAt.position + uint64_t(best) * (m_byteCountsAt.type == 3 ? 2 : 4),
                               m_byteCountsAt.type, n, gone)) {
                    if (!gone)
                        return positionGone();
                    n = 0;
                }
                length = n;
            }
        }
        if (found && valueOffset >= start && valueOffset < start + length)
            inside = true;
    }
    if (inside) {
        tagXResolution(0, 1);
        tagYResolution(0, 1);
    }
    return transition(&TiffDecoder::startImage);
}

int TiffDecoder::startImage()
{
    m_state = m_colorMapCount ? &TiffDecoder::readColorMap
                              : (m_stripsLeft ? &TiffDecoder::readOffsets : &TiffDecoder::deliverData);
    if (!beginImage())
        return abandonImage();
    return transition(m_state);
}

int TiffDecoder::abandonImage()
{
    // Given up for memory while the stream drops data: reported as the image's lost data.
    if ((m_status & kMemory) && (m_stream->flags() & ByteStream::kDropping) && !m_lossReported) {
        m_status = (m_status & ~(kMemory | kFailed)) | kRejected;
        m_errors |= tifferror::kDataLost;
        m_lossReported = 1;
    }
    m_skipData = 1;
    if (m_status & kDecodeError) {
        // A decoding error earlier in this run: the file is given up from here. The rest of the
        // section goes with it (a file's end at 0 with the bytes kept would read the same file
        // again from its header).
        m_nextIfd = 0;
        nextImage();
        m_fileEnd = 0;
        m_state = &TiffDecoder::endOfFile;
        return 0;
    }
    m_state = m_colorMapCount ? &TiffDecoder::readColorMap
                              : (m_stripsLeft ? &TiffDecoder::readOffsets : &TiffDecoder::deliverData);
    if (m_errors & tifferror::kReduced) {
        m_status = 0;
        m_errors = 0;
        return 1;
    }
    return 0;
}

int TiffDecoder::readColorMap()
{
    State next = m_stripsLeft ? &TiffDecoder::readOffsets : &TiffDecoder::deliverData;
    if (m_skipData) {
        // The image is given up: its values are not read, but the map ends all the same.
        colorMapComplete();
        return transition(next);
    }
    uint16_t values[128];
    while (m_colorMapRead < m_colorMapCount) {
        const uint32_t chunk = std::min<uint32_t>(128, m_colorMapCount - m_colorMapRead);
        for (uint32_t i = 0; i < chunk; ++i) {
            const uint8_t* p = bytesAt(uint64_t(m_colorMapOffset) + 2 * uint64_t(m_colorMapRead + i), 2);
            if (!p) {
                if (!positionGone())
                    return 0;
                m_skipData = 1;
                colorMapComplete();
                return transition(next);
            }
            values[i] = uint16_t(u16(p));
        }
        colorMapValues(values, chunk);
        m_colorMapRead += chunk;
    }
    colorMapComplete();
    return transition(next);
}

int TiffDecoder::readOffsets()
{
    m_batchSize = std::min<uint32_t>(m_stripsLeft, 32);
    for (uint32_t i = 0; i < m_batchSize; ++i) {
        const uint32_t k = m_stripsDone + i;
        if (m_offsetsAt.inlineValues) {
            m_offsets[i] = k < 2 ? m_offsetsAt.inlineValue[k] : 0;
            continue;
        }
        bool gone = false;
        const uint64_t at = m_offsetsAt.position + uint64_t(k) * (m_offsetsAt.type == 3 ? 2 : 4);
        if (!readArrayValue(at, m_offsetsAt.type, m_offsets[i], gone)) {
            if (!gone)
                return positionGone();
            m_skipData = 1;
            m_stripsLeft = 0;
            return transition(&TiffDecoder::deliverData);
        }
    }
    m_batchIndex = 0;
    return transition(&TiffDecoder::readByteCounts);
}

int TiffDecoder::readByteCounts()
{
    for (uint32_t i = 0; i < m_batchSize; ++i) {
        const uint32_t k = m_stripsDone + i;
        if (m_byteCountsAt.inlineValues) {
            m_byteCounts[i] = k < 2 ? m_byteCountsAt.inlineValue[k] : 0;
        } else {
            bool gone = false;
            const uint64_t at = m_byteCountsAt.position + uint64_t(k) * (m_byteCountsAt.type == 3 ? 2 : 4);
            if (!readArrayValue(at, m_byteCountsAt.type, m_byteCounts[i], gone)) {
                if (!gone)
                    return positionGone();
                m_skipData = 1;
                m_stripsLeft = 0;
                return transition(&TiffDecoder::deliverData);
            }
        }
    }
    if (m_stripsLeft == 1 && !m_singleStrip && isUncompressed())
        m_byteCounts[0] = std::min(m_byteCounts[0], expectedImageSize());
    m_batchIndex = 0;
    m_batchDone = 0;
    return transition(&TiffDecoder::deliverData);
}

int TiffDecoder::deliverData()
{
    const uint32_t batch = std::min(m_batchSize, m_stripsLeft);
    while (m_batchIndex < batch) {
        const uint32_t offset = m_offsets[m_batchIndex];
        uint32_t count = m_byteCounts[m_batchIndex];
        if (m_batchDone == 0) {
            m_dataEnd = offset;
            if (!m_singleStrip)
                m_fileEnd = std::max<uint64_t>(m_fileEnd, uint64_t(offset) + count);
            if (!m_skipData && count == 0)
                imageData(nullptr, 0, 0);
        }
        while (!m_skipData && m_batchDone < count) {
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            if (!m_stream->getBlock(uint64_t(offset) + m_batchDone, data, length)) {
                if (!positionGone())
                    return 0;
                m_skipData = 1;
                break;
            }
            const uint32_t n = std::min(length, count - m_batchDone);
            const int r = imageData(data, n, count - m_batchDone);
            m_batchDone += n;
            m_dataEnd = uint64_t(offset) + m_batchDone;
            if (m_singleStrip && decodedByteCount() >= expectedImageSize()) {
                const uint64_t unused = unconsumedInput();
                const uint64_t end = m_dataEnd > unused ? m_dataEnd - unused : 0;
                m_fileEnd = std::max(m_fileEnd, end);
                if (m_dataEnd > m_fileEnd)
                    m_overRead = uint32_t(std::min<uint64_t>(m_dataEnd - m_fileEnd + 1, 0xFFFFFFFF));
                count = m_byteCounts[m_batchIndex] = m_batchDone;
            }
            releaseBehind(m_dataEnd);
            if (r == 0 && (m_status & (kMemory | kFailed | kStopped)))
                return 0;
            if (m_status & kMessage)
                return 0;
        }
        ++m_batchIndex;
        ++m_stripsDone;
        m_batchDone = 0;
        releaseBehind(uint64_t(offset) + count);
    }
    m_stripsLeft -= batch;
    if (m_stripsLeft > 0)
        return transition(&TiffDecoder::readOffsets);
    if (m_nextIfd != 0) {
        m_state = &TiffDecoder::readIfd;
        endImage(m_skipData);
        return transition(&TiffDecoder::readIfd);
    }
    return transition(&TiffDecoder::endOfFile);
}

void TiffDecoder::releaseBehind(uint64_t done)
{
    // Only a large file gives up bytes before the file's end: what lies before the data just
    // delivered, the next directory and the arrays still to be read.
    if (m_stream->heldBytes() <= m_stream->keepLimit())
        return;
    uint64_t low = done;
    if (m_nextIfd != 0)
        low = std::min<uint64_t>(low, m_nextIfd);
    if (!m_offsetsAt.inlineValues && m_offsetsAt.count)
        low = std::min(low, m_offsetsAt.position);
    if (!m_byteCountsAt.inlineValues && m_byteCountsAt.count)
        low = std::min(low, m_byteCountsAt.position);
    m_stream->releaseBefore(low);
}

int TiffDecoder::endOfFile()
{
    if (!m_stream->setOrigin(m_fileEnd)) {
        m_status |= (m_stream->flags() & ByteStream::kAllocFailed) ? kMemory : kMoreData;
        return 0;
    }
    m_state = &TiffDecoder::readHeader;
    endImage(m_skipData);
    m_status |= kFileEnded;
    m_afterFile = true;
    return 0;
}

int TiffDecoder::skipRest()
{
    m_stream->discardInput();
    m_status |= kMoreData;
    return 0;
}

// ---- tag handlers

void TiffDecoder::noteLocation(const TiffEntry& e, Location& where)
{
    if (e.type != 3 && e.type != 4)
        return;
    where = Location {};
    where.count = e.count;
    where.type = e.type;
    if (e.inlineValue) {
        where.inlineValues = true;
        if (e.type == 3) {
            where.inlineValue[0] = u16(e.value);
            where.inlineValue[1] = e.count > 1 ? u16(e.value + 2) : 0;
        } else {
            where.inlineValue[0] = u32(e.value);
        }
    } else {
        where.position = e.valueOffset;
    }
}

int TiffDecoder::hValue(TiffEntry& e)
{
    const int loaded = fetchValue(e);
    if (loaded == 0)
        return 0;
    uint32_t v = 0;
    if (loaded < 0 || !readValue(e, m_byteOrder, v))
        return 1;
    switch (e.tag) {
    case 254:
        newSubfileType(v);
        break;
    case 255:
        subfileType(v);
        break;
    case 256:
        tagImageWidth(v);
        break;
    case 257:
        tagImageLength(v);
        break;
    case 259:
    case 33466:
        tagCompression(v);
        break;
    case 262:
        photometricInterpretation(v);
        break;
    case 263:
        tagThreshholding(v);
        break;
    case 264:
        tagCellWidth(v);
        break;
    case 265:
        tagCellLength(v);
        break;
    case 266:
        fillOrder(v);
        break;
    case 274:
        tagOrientation(v);
        break;
    case 277:
        tagSamplesPerPixel(v);
        break;
    case 284:
        planarConfiguration(v);
        break;
    case 292:
        tagT4Options(v);
        break;
    case 293:
        t6Options(v);
        break;
    case 296:
        resolutionUnit(v);
        break;
    case 317:
        tagPredictor(v);
        break;
    case 338:
        extraSamples(v);
        break;
    case 339:
        sampleFormat(v);
        break;
    case 50218:
        printerProfileTag(v);
        break;
    case 50219:
        originalTypeTag(v);
        break;
    case 50221:
        qualityModeTag(v);
        break;
    default: break;
    }
    return 1;
}

int TiffDecoder::hBits(TiffEntry& e)
{
    const int loaded = fetchValue(e);
    if (loaded <= 0)
        return loaded == 0 ? 0 : 1;
    const uint32_t n = std::min<uint32_t>(e.count, 4);
    const uint32_t size = tiffTypeSize(e.type);
    uint32_t values[4] = {};
    TiffEntry one = e;
    for (uint32_t i = 0; i < n; ++i) {
        one.value = e.value + i * size;
        if (!readValue(one, m_byteOrder, values[i]))
            return 1;
    }
    tagBitsPerSample(values, n);
    return 1;
}

int TiffDecoder::readString(TiffEntry& e)
{
    const int loaded = fetchValue(e);
    if (loaded <= 0)
        return loaded == 0 ? 0 : 1;
    char text[11] = {};
    const uint32_t n = std::min<uint32_t>(std::min<uint32_t>(e.count * tiffTypeSize(e.type), 32), 10);
    for (uint32_t i = 0; i < n && e.value[i]; ++i)
        text[i] = char(e.value[i]);
    if (e.tag == 272)
        tagModel(text);
    else
        mediaMaterialTag(text);
    return 1;
}

int TiffDecoder::hResolution(TiffEntry& e)
{
    const bool x = e.tag == 282;
    uint32_t* mine = x ? m_xResolution : m_yResolution;
    uint32_t& myOffset = x ? m_xResolutionOffset : m_yResolutionOffset;
    const uint32_t* other = x ? m_yResolution : m_xResolution;
    const uint32_t otherOffset = x ? m_yResolutionOffset : m_xResolutionOffset;
    if (!e.inlineValue && e.valueOffset != 0 && e.valueOffset == otherOffset) {
        myOffset = e.valueOffset;
        if (other[0] != 0) {
            mine[0] = other[0], mine[1] = other[1];
            x ? tagXResolution(mine[0], mine[1]) : tagYResolution(mine[0], mine[1]);
        }
        return 1;
    }
    const int loaded = fetchValue(e);
    if (loaded <= 0)
        return loaded == 0 ? 0 : 1;
    uint32_t n = 0, d = 1;
    if (!readRational(e, m_byteOrder, n, d))
        return 1;
    mine[0] = n, mine[1] = d;
    if (!e.inlineValue)
        myOffset = e.valueOffset;
    x ? tagXResolution(n, d) : tagYResolution(n, d);
    return 1;
}

int TiffDecoder::hStripLocation(TiffEntry& e)
{
    if (m_layout == 2)
        return 1;
    m_layout = 1;
    noteLocation(e, e.tag == 273 ? m_offsetsAt : m_byteCountsAt);
    return 1;
}

int TiffDecoder::hTileLocation(TiffEntry& e)
{
    if (m_layout == 1)
        return 1;
    m_layout = 2;
    noteLocation(e, e.tag == 324 ? m_offsetsAt : m_byteCountsAt);
    return 1;
}

int TiffDecoder::hRowsPerStrip(TiffEntry& e)
{
    if (m_layout == 2)
        return 1;
    m_layout = 1;
    const int loaded = fetchValue(e);
    uint32_t v = 0;
    if (loaded == 0)
        return 0;
    if (loaded > 0 && readValue(e, m_byteOrder, v))
        tagRowsPerStrip(v);
    return 1;
}

int TiffDecoder::hTileSize(TiffEntry& e)
{
    if (m_layout == 1)
        return 1;
    m_layout = 2;
    const int loaded = fetchValue(e);
    uint32_t v = 0;
    if (loaded == 0)
        return 0;
    if (loaded > 0 && readValue(e, m_byteOrder, v))
        e.tag == 322 ? tagTileWidth(v) : tagTileLength(v);
    return 1;
}

int TiffDecoder::hColorMap(TiffEntry& e)
{
    if (e.inlineValue)
        return 1;
    m_colorMapOffset = e.valueOffset;
    m_colorMapCount = e.count;
    m_colorMapRead = 0;
    colorMapSize(e.count);
    return 1;
}

namespace {
using Table = std::array<TiffDecoder::Handler, TiffDecoder::kTableSize>;

Table buildTable()
{
    Table t;
    t.fill(&TiffDecoder::hSkip);
    auto set = [&t](uint32_t tag, TiffDecoder::Handler h) {
        t[tag >= 50218 ? 89 + (tag - 50218) : tag - 254] = h;
    };
    for (uint32_t tag : { 254u, 255u, 256u, 257u, 259u, 262u, 263u, 264u, 265u, 266u, 274u, 277u, 284u, 292u, 293u,
             296u, 317u, 338u, 339u, 50218u, 50219u, 50221u })
        set(tag, &TiffDecoder::hValue);
    set(258, &TiffDecoder::hBits);
    set(272, &TiffDecoder::readString);
    set(50220, &TiffDecoder::readString);
    set(282, &TiffDecoder::hResolution);
    set(283, &TiffDecoder::hResolution);
    set(273, &TiffDecoder::hStripLocation);
    set(279, &TiffDecoder::hStripLocation);
    set(278, &TiffDecoder::hRowsPerStrip);
    set(324, &TiffDecoder::hTileLocation);
    set(325, &TiffDecoder::hTileLocation);
    set(322, &TiffDecoder::hTileSize);
    set(323, &TiffDecoder::hTileSize);
    set(320, &TiffDecoder::hColorMap);
    return t;
}

const Table kHandlers = buildTable();
} // namespace

TiffDecoder::Handler TiffDecoder::handlerFor(uint32_t tag, bool variant)
{
    if (tag >= 254 && tag <= 342)
        return kHandlers[tag - 254];
    if (tag >= 50218 && tag <= 50221)
        return kHandlers[89 + (tag - 50218)];
    if (tag == 33466 && variant)
        return &TiffDecoder::hValue;
    return &TiffDecoder::hSkip;
}

} // namespace raster
