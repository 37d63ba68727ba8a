#include "codec/HwSwDecompressor.h"

#include "codec/CcittDecompressors.h"
#include "codec/LZWDecompressor.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qz {

namespace {
constexpr uint32_t kBlockFlags = kOutputFull | kDataError | kEndOfData;
} // namespace

uint32_t HwSwDecompressor::resetCodec()
{
    m_status = (m_status & ~kBlockFlags) | kInputUsedUp | kLineOpen;
    return m_status;
}

uint32_t HwSwDecompressor::reset()
{
    resetCodec(); // the member's own coding state first
    m_status = kInputUsedUp | kLineOpen;
    m_out = nullptr;
    m_in = nullptr;
    m_image = nullptr;
    m_expectedBytes = 0;
    m_inputCount = 0;
    m_room = 0;
    m_rowByteCount = 0;
    m_capacity = 0;
    m_blockBytes = 0;
    m_blockLines = 0;
    return m_status;
}

uint32_t HwSwDecompressor::startBlock(int32_t blockBytes, int32_t blockLines)
{
    m_blockBytes = blockBytes;
    m_blockLines = blockLines;
    m_expectedBytes = m_image ? int64_t(blockLines) * m_image->bytesPerLine : 0;
    m_status = (m_status & ~kBlockFlags) | kInputUsedUp | kLineOpen;
    return m_status;
}

uint32_t HwSwDecompressor::setInput(const uint8_t* data, uint32_t length)
{
    m_status &= ~(kDataError | kEndOfData);
    m_in = data;
    m_rowByteCount = 0;
    m_inputCount = length;
    if (length == 0)
        m_status |= kInputUsedUp;
    else
        m_status &= ~kInputUsedUp;
    return m_status;
}

uint32_t HwSwDecompressor::setRowInput(const uint8_t* data, uint32_t length, int32_t rowBytes)
{
    setInput(data, length);
    m_rowByteCount = rowBytes;
    return m_status;
}

uint32_t HwSwDecompressor::setOutput(ImageDescriptor* image, uint32_t lines)
{
    m_image = image;
    m_out = image ? image->buffer : nullptr;
    m_capacity = lines;
    m_status &= ~(kDataError | kEndOfData);
    m_status |= kLineOpen;
    // Room is counted in 32 bits: an output of more lines than that holds is bound as far as it
    // goes.
    if (image && image->bytesPerLine > 0)
        m_capacity = lines = std::min<uint32_t>(lines, UINT32_MAX / image->bytesPerLine);
    m_room = image ? lines * image->bytesPerLine : 0;
    if (m_room == 0)
        m_status |= kOutputFull;
    else
        m_status &= ~kOutputFull;
    if (m_expectedBytes == 0)
        m_expectedBytes = int64_t(m_blockLines) * bytesPerLine();
    return m_status;
}

uint32_t HwSwDecompressor::bytesLeftInLine() const
{
    const uint32_t bpl = bytesPerLine();
    if (bpl == 0 || m_room == 0)
        return 0;
    return ((m_room - 1) % bpl) + 1;
}

void HwSwDecompressor::updateLinesDone()
{
    const uint32_t bpl = bytesPerLine();
    if (m_image && bpl)
        m_image->linesDone = m_capacity - m_room / bpl;
}

void HwSwDecompressor::completeLine()
{
    m_status &= ~kLineOpen;
    const uint32_t bpl = bytesPerLine();
    if (bpl)
        m_seedRow = m_out - bpl;
    updateLinesDone();
    if (m_room == 0)
        m_status |= kOutputFull;
}

bool HwSwDecompressor::emptyTransfer()
{
    if (!m_image || bytesPerLine() == 0 || m_room == 0) {
        m_status |= kOutputFull;
        return true;
    }
    if (m_inputCount != 0 || m_rowByteCount != 0)
        return false;
    // An empty row transfer is one line of zero bytes.
    const uint32_t n = bytesLeftInLine();
    std::memset(m_out, 0, n);
    m_out += n;
    m_room -= n;
    completeLine();
    return true;
}

uint32_t HwSwDecompressor::skipLines(uint32_t n)
{
    if (n == 0 || !m_image)
        return m_status;
    const uint32_t bpl = bytesPerLine();
    const uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(n) * bpl, m_room));
    // Written from where the room says the output stands: a member may have moved its pointer
    // inside a line it has not completed.
    m_out = m_image->buffer + (size_t(m_capacity) * bpl - m_room);
    std::memset(m_out, 0, bytes);
    m_out += bytes;
    m_room -= bytes;
    m_image->linesDone = bpl ? (m_capacity * bpl - m_room) / bpl : 0;
    if (bytes >= bpl && bpl)
        m_seedRow = m_out - bpl;
    if (m_room == 0)
        m_status |= kOutputFull;
    else
        m_status &= ~kOutputFull;
    return m_status;
}

HwSwDecompressor::StreamState HwSwDecompressor::streamState() const
{
    return StreamState { m_image, m_capacity, m_in, m_inputCount, m_room, m_rowByteCount, m_out, m_expectedBytes,
        m_blockBytes, m_blockLines, m_seedRow };
}

void HwSwDecompressor::continueStream(const StreamState& state)
{
    m_blockBytes = state.blockBytes, m_blockLines = state.blockLines;
    m_expectedBytes = state.expectedBytes;
    if (state.image) {
        setOutput(state.image, state.lines);
        m_out = state.out, m_room = state.room;
        m_status = m_room == 0 ? (m_status | kOutputFull) : (m_status & ~kOutputFull);
    }
    setRowInput(state.in, state.inputCount, state.rowByteCount);
    m_seedRow = state.seedRow;
}

HwSwDecompressor* HwSwDecompressor::create(int code)
{
    switch (code) {
    case 0: return new (std::nothrow) SW_UnDecompress();
    case 1: return new (std::nothrow) SW_TiffRle();
    case 2: return new (std::nothrow) SW_RtlRle();
    case 3: return new (std::nothrow) SW_PackBit();
    case 4: return new (std::nothrow) SW_SeedRow();
    case 5: return new (std::nothrow) SW_CcittG31d();
    case 6: return new (std::nothrow) SW_CcittG32d();
    case 7: return new (std::nothrow) SW_CcittG4();
    case 9: return new (std::nothrow) SW_ImageDecompressor();
    default: return nullptr;
    }
}

// A row transfer whose line is complete: what it still holds belongs to that row (an encoder's
// no-op header, surplus runs) and is dropped rather than started as the next line.
void HwSwDecompressor::dropRowRest()
{
    m_in = nullptr;
    m_inputCount = 0;
    m_rowByteCount = 0;
    m_status |= kInputUsedUp;
}

// ---- uncompressed rows

uint32_t SW_UnDecompress::decode()
{
    const uint32_t bpl = bytesPerLine();
    if (emptyTransfer())
        return m_status;
    uint32_t n = m_rowByteCount > 0 ? bytesLeftInLine() : m_room;
    const uint32_t copy = std::min(n, m_inputCount);
    std::memcpy(m_out, m_in, copy);
    m_out += copy;
    m_room -= copy;
    m_in += copy;
    m_inputCount -= copy;
    m_rowByteCount -= static_cast<int32_t>(copy);
    n -= copy;
    if (m_inputCount == 0)
        m_status |= kInputUsedUp;
    if (m_rowByteCount == 0) {
        std::memset(m_out, 0, n);
        m_out += n;
        m_room -= n;
        completeLine();
    } else if (m_rowByteCount < 0) {
        if (m_room % bpl != 0) {
            m_status |= kLineOpen;
        } else {
            completeLine();
        }
    } else if (n == 0) {
        dropRowRest();
        completeLine();
    } else {
        m_status |= kLineOpen;
    }
    updateLinesDone();
    if (m_room == 0)
        m_status |= kOutputFull;
    return m_status;
}

// ---- HP RTL run length (count byte, data byte)

uint32_t SW_RtlRle::resetCodec()
{
    m_pending = 0;
    return HwSwDecompressor::resetCodec();
}

uint32_t SW_RtlRle::decode()
{
    if (!m_image || bytesPerLine() == 0 || m_room == 0) {
        m_status |= kOutputFull;
        return m_status;
    }
    uint32_t n = bytesLeftInLine();
    auto take = [this]() {
        const uint8_t b = *m_in++;
        --m_inputCount;
        --m_rowByteCount;
        return b;
    };
    auto write = [this, &n](uint8_t value, uint32_t count) {
        std::memset(m_out, value, count);
        m_out += count;
        m_room -= count;
        n -= count;
    };
    auto finishLine = [this]() {
        m_pending = 0;
        if (m_rowByteCount > 0)
            dropRowRest();
        completeLine();
        if (m_inputCount == 0)
            m_status |= kInputUsedUp;
        else
            m_status &= ~kInputUsedUp;
        return m_status;
    };
    if (m_pending) {
        if (m_inputCount == 0) {
            m_status |= kInputUsedUp;
            return m_status;
        }
        const uint8_t value = take();
        if (m_pending >= n) {
            write(value, n);
            return finishLine();
        }
        write(value, m_pending);
        m_pending = 0;
    }
    while (m_inputCount > 0) {
        m_pending = static_cast<uint16_t>(take() + 1);
        if (m_inputCount == 0) {
            m_status |= kInputUsedUp | kLineOpen;
            return m_status;
        }
        const uint8_t value = take();
        if (m_pending >= n) {
            write(value, n);
            return finishLine();
        }
        write(value, m_pending);
        m_pending = 0;
    }
    m_pending = 0;
    if (m_rowByteCount == 0) {
        write(0, n);
        finishLine();
    } else {
        m_status |= kLineOpen;
    }
    m_status |= kInputUsedUp;
    return m_status;
}

// ---- PackBits

uint32_t SW_PackBit::resetCodec()
{
    m_pending = 0;
    return HwSwDecompressor::resetCodec();
}

uint32_t SW_PackBit::decode()
{
    const uint32_t bpl = bytesPerLine();
    if (emptyTransfer())
        return m_status;
    uint8_t* const limit = m_rowByteCount > 0 ? m_out + bytesLeftInLine() : m_out + m_room;
    uint8_t* const start = m_out;
    auto consume = [this](uint32_t k) {
        m_in += k;
        m_inputCount -= k;
        m_rowByteCount -= static_cast<int32_t>(k);
    };
    bool error = false;
    while (!error && m_out < limit) {
        if (m_pending > 0) {
            const uint64_t want = static_cast<uint64_t>(m_pending);
            const uint64_t space = static_cast<uint64_t>(limit - m_out);
            const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>({ want, space, m_inputCount }));
            std::memcpy(m_out, m_in, k);
            m_out += k;
            consume(k);
            m_pending -= k;
            if (m_pending > 0 && m_out == limit && want > space)
                error = true;
            if (m_pending > 0)
                break;
            continue;
        }
        if (m_pending < 0) {
            if (m_inputCount == 0)
                break;
            const uint64_t want = static_cast<uint64_t>(-m_pending);
            const uint64_t space = static_cast<uint64_t>(limit - m_out);
            const uint32_t k = static_cast<uint32_t>(std::min(want, space));
            std::memset(m_out, *m_in, k);
            m_out += k;
            consume(1);
            m_pending = 0;
            if (want > space)
                error = true;
            continue;
        }
        if (m_inputCount == 0)
            break;
        const int8_t header = static_cast<int8_t>(*m_in);
        consume(1);
        if (header >= 0)
            m_pending = header + 1;
        else if (header != -128)
            m_pending = -(1 - static_cast<int64_t>(header));
    }
    m_room -= static_cast<uint32_t>(m_out - start);
    if (error) {
        m_status |= kDataError;
        m_pending = 0;
    }
    if (m_rowByteCount > 0) {
        if (m_out == limit) {
            m_pending = 0;
            dropRowRest();
            completeLine();
        } else {
            m_status |= kLineOpen;
        }
    } else if (m_rowByteCount == 0) {
        m_pending = 0;
        const uint32_t n = m_room % bpl == 0 && m_out != start ? 0 : bytesLeftInLine();
        std::memset(m_out, 0, n);
        m_out += n;
        m_room -= n;
        completeLine();
    } else if (m_room % bpl != 0) {
        m_status |= kLineOpen;
    } else {
        completeLine();
    }
    updateLinesDone();
    if (m_inputCount == 0)
        m_status |= kInputUsedUp;
    if (m_room == 0)
        m_status |= kOutputFull;
    return m_status;
}

// ---- delta row

uint32_t SW_SeedRow::resetCodec()
{
    m_phase = 0;
    m_count = 0;
    m_offset = 0;
    return HwSwDecompressor::resetCodec();
}

uint32_t SW_SeedRow::decode()
{
    const uint32_t bpl = bytesPerLine();
    if (!m_image || bpl == 0 || m_room == 0) {
        m_status |= kOutputFull;
        return m_status;
    }
    uint8_t* const lineStart = m_image->buffer + size_t(m_capacity * bpl - m_room - (bpl - bytesLeftInLine()));
    uint8_t* const lineEnd = lineStart + bpl;
    auto copySeed = [&]() {
        if (m_seedRow && m_seedRow != lineStart)
            std::memmove(lineStart, m_seedRow, bpl);
        else if (!m_seedRow)
            std::memset(lineStart, 0, bpl);
    };
    auto complete = [&]() {
        m_phase = 0;
        m_out = lineEnd;
        m_room = static_cast<uint32_t>(m_image->buffer + size_t(m_capacity) * bpl - lineEnd);
        completeLine();
    };
    if (m_inputCount == 0 && m_rowByteCount == 0) {
        copySeed();
        complete();
        return m_status;
    }
    if (m_phase == 0) {
        copySeed();
        m_out = lineStart;
        m_phase = 5; // between commands
    }
    const uint32_t before = m_inputCount;
    while (m_inputCount > 0) {
        if (m_phase == 5 || m_phase == 1) {
            const uint8_t command = *m_in++;
            --m_inputCount;
            m_count = (command >> 5) + 1u;
            m_offset = command & 0x1F;
            m_phase = m_offset == 31 ? 2 : 3;
            continue;
        }
        if (m_phase == 2) {
            const uint8_t extra = *m_in++;
            --m_inputCount;
            m_offset += extra;
            if (extra != 255)
                m_phase = 3;
            continue;
        }
        if (m_phase == 3) {
            const uint64_t target = uint64_t(m_out - lineStart) + m_offset;
            m_out = target >= bpl ? lineEnd : lineStart + target;
            m_phase = 4;
            continue;
        }
        // Phase 4: replacement bytes.
        if (m_count == 0) {
            m_phase = 5;
            continue;
        }
        const uint8_t value = *m_in++;
        --m_inputCount;
        if (m_out < lineEnd)
            *m_out++ = value;
        if (--m_count == 0)
            m_phase = 5;
    }
    if (m_phase == 3) {
        const uint64_t target = uint64_t(m_out - lineStart) + m_offset;
        m_out = target >= bpl ? lineEnd : lineStart + target;
        m_phase = 4;
    }
    m_rowByteCount -= static_cast<int32_t>(before - m_inputCount);
    if (m_rowByteCount == 0 || m_out == lineEnd)
        complete();
    else
        m_status |= kLineOpen;
    m_status |= kInputUsedUp;
    if (m_room == 0)
        m_status |= kOutputFull;
    return m_status;
}

} // namespace qz
