#include "codec/LZWDecompressor.h"

#include "codec/CodecHolder.h"
#include "codec/Predictor.h"
#include "frontend/QuorbAutomate.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <new>

namespace qz {

namespace {
constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfInformation = 257;
constexpr uint32_t kFirstFree = 258;
constexpr uint32_t kTableEntries = 4096;
} // namespace

// ---- LZWDecompressor

uint32_t LZWDecompressor::acceptParameters(const LZWParams* params)
{
    const LZWParams& p = params ? *params : m_params;
    if (p.earlyChange > 1 || m_rowSize == 0)
        return 0;
    if (p.predictor == 1)
        return 1;
    if (p.predictor != 2)
        return 0;
    const uint32_t b = p.bitsPerComponent;
    return (b == 1 || b == 2 || b == 4 || b == 8) && p.colors >= 1 && p.colors <= 4;
}

uint32_t LZWDecompressor::getWorkSize()
{
    const uint64_t size = uint64_t(m_rowSize) + kExtraWork;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

uint32_t LZWDecompressor::setOutput(uint8_t* buffer, uint32_t length)
{
    const uint32_t r = Decompressor::setOutput(buffer, length);
    if (r != kOk)
        return r;
    m_remaining = 0;
    if (const uint64_t padded = uint64_t(m_rowSize) + m_rowPadding)
        m_outputLength = static_cast<uint32_t>(m_outputLength - m_outputLength % padded);
    return kOk;
}

uint32_t LZWDecompressor::start()
{
    if (!m_work || m_rowSize == 0)
        return kNoMemory;
    // Input area (a row and 2 bytes), suffixes, the stack, then the prefixes on a 4-byte boundary:
    // at most 3 bytes of the work size go to the alignment.
    m_input = m_work;
    m_suffix = m_input + uint64_t(m_rowSize) + 2;
    m_stack = m_suffix + kTableEntries;
    uint8_t* prefix = m_stack + kTableEntries;
    prefix += (4 - reinterpret_cast<uintptr_t>(prefix) % 4) % 4;
    m_prefix = reinterpret_cast<uint16_t*>(prefix);
    m_read = m_input;
    m_available = 0;
    m_code = kClear; // decoding begins as after a Clear code
    m_previous = -1;
    m_bitByte = m_bitCount = 0;
    m_endOfInformation = false;
    m_stackCount = 0;
    m_outPtr = m_output;
    m_remaining = 0;
    if (const uint64_t padded = uint64_t(m_rowSize) + m_rowPadding)
        m_outputLength = static_cast<uint32_t>(m_outputLength - m_outputLength % padded);
    m_wanted = m_rowSize;
    m_predictor = m_params.predictor == 2 ? &predictorUndo : nullptr;
    m_firstCall = true;
    m_blockRead = 0;
    clearTable();
    return kOk;
}

void LZWDecompressor::clearTable()
{
    m_width = 9;
    m_next = kFirstFree;
    nextThreshold();
    m_previous = -1;
}

uint32_t LZWDecompressor::readCode()
{
    uint32_t code = m_bitByte & ((1u << m_bitCount) - 1);
    uint32_t have = m_bitCount;
    while (have + 8 <= m_width) {
        code = (code << 8) | *m_read++;
        --m_available;
        have += 8;
    }
    if (have < m_width) {
        const uint32_t b = *m_read++;
        --m_available;
        const uint32_t take = m_width - have;
        code = (code << take) | (b >> (8 - take));
        m_bitByte = b;
        m_bitCount = 8 - take;
    } else {
        m_bitCount = 0;
    }
    return code;
}

void LZWDecompressor::keepUnread()
{
    if (m_available == 1)
        m_input[0] = *m_read;
    m_read = m_input;
}

uint32_t LZWDecompressor::decodeBytes()
{
    if (m_endOfInformation)
        return kOk;
    const auto emit = [this] {
        while (m_stackCount && m_wanted) {
            *m_outPtr++ = m_stack[--m_stackCount];
            --m_wanted;
        }
    };
    const auto awaitInput = [this] {
        keepUnread();
        return m_wanted ? uint32_t(kInputUsedUp) : uint32_t(kInputUsedUp | kOutputFull);
    };
    if (m_stackCount) {
        emit();
        if (m_stackCount)
            return kOutputFull;
    }
    for (;;) {
        if (m_code < 0) {
            if (m_available < 2)
                return awaitInput();
            m_code = static_cast<int32_t>(readCode());
        }
        const auto code = static_cast<uint32_t>(m_code);
        m_code = -1;
        if (code == kClear) {
            clearTable();
        } else if (code == kEndOfInformation) {
            m_endOfInformation = true;
            return kOk;
        } else {
            if (code >= kFirstFree && m_previous < 0)
                return kFormatError; // no string to build a table entry from
            // The string, last byte first; a code not in the table yet is the previous string
            // followed by its first byte.
            uint32_t sp = 0;
            // A code beyond the next free entry is taken as that entry (its string is defined
            // by the previous one); only entries below it are ever followed.
            const uint32_t entry = code > m_next ? m_next : code;
            uint32_t at = entry;
            if (entry >= m_next) {
                m_stack[sp++] = m_firstByte;
                at = static_cast<uint32_t>(m_previous);
            }
            while (at >= kFirstFree) {
                m_stack[sp++] = m_suffix[at];
                at = m_prefix[at];
            }
            const auto first = static_cast<uint8_t>(at);
            m_stack[sp++] = first;
            if (m_previous >= 0 && m_next < kTableEntries) {
                m_prefix[m_next] = static_cast<uint16_t>(m_previous);
                m_suffix[m_next] = first;
                if (m_next >= m_threshold && m_width < 12) {
                    ++m_width;
                    nextThreshold();
                }
                ++m_next;
            }
            m_stackCount = sp;
            emit();
            m_previous = static_cast<int32_t>(entry);
            m_firstByte = first;
        }
        if (m_available < 2)
            return awaitInput();
        m_code = static_cast<int32_t>(readCode());
        if (m_wanted == 0)
            return kOutputFull;
    }
}

uint32_t LZWDecompressor::decodeOutput()
{
    const uint32_t pixels = m_params.colors * m_params.bitsPerComponent
        ? m_rowSize * 8 / (m_params.colors * m_params.bitsPerComponent)
        : 0;
    for (;;) {
        const uint32_t r = decodeBytes();
        if (m_wanted != 0)
            return r;
        uint8_t* row = m_outPtr - m_rowSize;
        if (m_predictor)
            m_predictor(row, pixels, m_params.colors, m_params.bitsPerComponent);
        std::memset(m_outPtr, 0, m_rowPadding);
        m_outPtr += m_rowPadding;
        m_remaining -= m_rowSize + m_rowPadding;
        m_wanted = m_rowSize;
        if (m_remaining == 0)
            return kOutputFull;
        if (r != kOutputFull)
            return r & ~uint32_t(kOutputFull);
    }
}

uint32_t LZWRawDataDecompressor::decodeOutput()
{
    m_wanted = m_remaining;
    const uint32_t r = decodeBytes();
    m_remaining = m_wanted;
    if (m_remaining == 0)
        return kOutputFull;
    return r & ~uint32_t(kOutputFull);
}

uint32_t LZWDecompressor::finish(uint32_t& produced)
{
    produced = 0;
    if (!m_input || !m_output)
        return kBadArgument;
    if (m_firstCall) {
        // The final code may end inside the last byte read: one more byte counts as available.
        m_firstCall = false;
        m_read[m_available] = 0;
        ++m_available;
    }
    if (m_remaining == 0) {
        m_remaining = m_outputLength;
        m_outPtr = m_output;
    }
    const uint32_t r = decodeOutput();
    produced = this->produced();
    return r;
}

uint32_t LZWDecompressor::decodeStream(std::istream& in, uint32_t blockBytes, uint32_t& consumed, uint32_t& produced)
{
    consumed = produced = 0;
    if (!m_input || !m_output)
        return kBadArgument;
    if (m_remaining == 0) {
        m_remaining = m_outputLength;
        m_outPtr = m_output;
        const uint32_t r = decodeOutput();
        if (r == kOutputFull || r == kOk || r == kFormatError) {
            consumed = m_blockRead;
            produced = this->produced();
            return r;
        }
    }
    for (;;) {
        const uint32_t left = blockBytes > m_blockRead ? blockBytes - m_blockRead : 0;
        const bool last = left <= m_portion;
        const uint32_t n = last ? left : m_portion;
        // Input is read only once fewer than 2 bytes are buffered, kept at the area's start.
        in.read(reinterpret_cast<char*>(m_input + m_available), n);
        const auto got = static_cast<uint32_t>(in.gcount());
        m_available += got;
        m_blockRead += got;
        if (got != n) {
            consumed = m_blockRead;
            produced = this->produced();
            return kReadFailed;
        }
        if (last) {
            consumed = blockBytes;
            m_blockRead = 0;
        }
        const uint32_t r = decodeOutput();
        if (last || r != kInputUsedUp) {
            if (!last)
                consumed = m_blockRead;
            produced = this->produced();
            return last ? r | kInputUsedUp : r;
        }
    }
}

// ---- SW_ImageDecompressor

SW_ImageDecompressor::SW_ImageDecompressor() : m_holder(new (std::nothrow) CodecHolder()) { m_params = { 1, 1, 1, 1 }; }

SW_ImageDecompressor::~SW_ImageDecompressor()
{
    releaseWork();
    m_stream.reset();
    m_piece.reset();
    m_holder.reset();
}

void SW_ImageDecompressor::releaseWork()
{
    if (m_workBlock) {
        if (m_automate)
            m_automate->deallocate(m_workBlock);
        else
            delete[] static_cast<uint8_t*>(m_workBlock);
    }
    m_workBlock = nullptr;
    m_active = false;
}

uint32_t SW_ImageDecompressor::setParameters(
    uint32_t predictor, uint32_t colors, uint32_t bitsPerComponent, uint32_t earlyChange)
{
    if (m_type == 1)
        m_params = { predictor, colors, bitsPerComponent, earlyChange };
    return m_status;
}

uint32_t SW_ImageDecompressor::reset()
{
    releaseWork();
    return HwSwDecompressor::reset();
}

void SW_ImageDecompressor::bindDecodeBuffer()
{
    m_outputLength = m_room;
    if (m_holder)
        m_holder->setDecodeBuffer(m_out, m_room);
}

uint32_t SW_ImageDecompressor::startBlock(int32_t blockBytes, int32_t blockLines)
{
    HwSwDecompressor::startBlock(blockBytes, blockLines);
    releaseWork();
    if (!m_holder) {
        m_status |= kFatal;
        return m_status;
    }
    uint32_t size = 0;
    const uint32_t r = m_holder->createLZWDecoder(bytesPerLine(), 0, static_cast<int>(m_type), m_params, size);
    if (r != 0) {
        // 16: no memory for the decompressor; else parameters it does not take.
        m_status |= r == 16 ? kFatal : kDataError;
        return m_status;
    }
    m_workSize = size;
    if (size > 0x7FFFFFFFu) {
        m_workBlock = nullptr;
    } else if (m_automate) {
        m_workBlock = m_automate->allocate(static_cast<int32_t>(size));
    } else {
        m_workBlock = new (std::nothrow) uint8_t[size];
    }
    if (!m_workBlock) {
        m_status |= kFatal;
        m_workSize = 0;
        return m_status;
    }
    m_holder->setDecodeWorkMemory(static_cast<uint8_t*>(m_workBlock), m_workSize);
    m_active = true;
    if (m_image && m_image->buffer)
        m_out = m_image->buffer + uint64_t(m_capacity) * bytesPerLine() - m_room;
    bindDecodeBuffer();
    return m_status;
}

uint32_t SW_ImageDecompressor::setInput(const uint8_t* data, uint32_t length)
{
    HwSwDecompressor::setInput(data, length);
    if (data) {
        m_stream.reset();
        m_piece.reset(new (std::nothrow) PieceBuffer(data, length));
        if (m_piece)
            m_stream.reset(new (std::nothrow) std::istream(m_piece.get()));
        if (!m_stream)
            m_status |= kFatal;
    }
    return m_status;
}

uint32_t SW_ImageDecompressor::setOutput(ImageDescriptor* image, uint32_t lines)
{
    HwSwDecompressor::setOutput(image, lines);
    if (m_active)
        bindDecodeBuffer();
    return m_status;
}

uint32_t SW_ImageDecompressor::decode()
{
    m_status &= ~uint32_t(kLineOpen);
    if (!m_active)
        return m_status;
    uint32_t result = 0, consumed = 0, produced = 0;
    if (m_blockBytes > 0) {
        if (!m_stream) {
            m_status |= kInputUsedUp;
            return m_status;
        }
        result = m_holder->decodeLines(*m_stream, m_inputCount, consumed, produced);
        if (result == 0 || (result & Decompressor::kInputUsedUp)) {
            m_inputCount = 0;
            m_blockBytes -= static_cast<int32_t>(std::min<uint32_t>(consumed, 0x7FFFFFFF));
            m_status |= kInputUsedUp;
        }
    }
    if (m_blockBytes <= 0 && !(result & ~uint32_t(Decompressor::kInputUsedUp))) {
        // The block's bytes are all read: the decompressor finishes what it holds.
        result = m_holder->finishDecoding(produced);
        if (result != 0 && result != Decompressor::kOutputFull) {
            result |= Decompressor::kFormatError;
            if (result & Decompressor::kInputUsedUp) {
                m_inputCount = 0;
                m_status |= kInputUsedUp;
            }
        }
        if (result == 0) {
            releaseWork();
            m_status |= kInputUsedUp;
        }
    }
    const uint32_t bpl = bytesPerLine();
    if (bpl && m_image) {
        m_image->linesDone = static_cast<uint32_t>((m_out + produced - m_image->buffer) / bpl);
        if (m_image->linesDone)
            m_seedRow = m_image->buffer + uint64_t(m_image->linesDone - 1) * bpl;
    }
    if (m_blockBytes <= 0 && bpl) {
        // The block ends: a partly decoded last line is given back.
        const uint32_t whole = produced / bpl * bpl;
        m_out += whole;
        m_outputLength -= whole;
        if (m_active)
            m_holder->setDecodeBuffer(m_out, m_outputLength);
        produced = 0;
    }
    m_room = m_outputLength - produced;
    if (bpl && m_room % bpl)
        m_status |= kLineOpen;
    if (result & (Decompressor::kReadFailed | Decompressor::kFormatError | 0x10 | 0x20 | 0x80))
        releaseWork();
    if (result & Decompressor::kFormatError)
        m_status |= kDataError;
    if (result & Decompressor::kOutputFull)
        m_status |= kOutputFull;
    if (result & Decompressor::kReadFailed)
        m_status |= kEndOfData;
    if (result & (0x10 | 0x20 | 0x80))
        m_status |= kFatal;
    return m_status;
}

} // namespace qz
