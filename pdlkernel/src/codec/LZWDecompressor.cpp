#include "codec/LZWDecompressor.h"

#include "codec/CodecHolder.h"
#include "codec/Predictor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace qz {

namespace {
constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfInformation = 257;
} // namespace

uint32_t LZWDecoder::configure(uint32_t rowSize, const LZWParams& p)
{
    if (p.earlyChange > 1 || rowSize == 0)
        return 32;
    if (p.predictor == 2) {
        const uint32_t b = p.bitsPerComponent;
        if (!(b == 1 || b == 2 || b == 4 || b == 8) || p.colors < 1 || p.colors > 4)
            return 32;
    } else if (p.predictor != 1) {
        return 32;
    }
    m_params = p;
    m_rowSize = rowSize;
    return 0;
}

void LZWDecoder::clearTable()
{
    m_width = 9;
    m_next = 258;
    m_previous = -1;
}

void LZWDecoder::start()
{
    for (uint32_t i = 0; i < 256; ++i) {
        m_prefix[i] = 0;
        m_suffix[i] = static_cast<uint8_t>(i);
        m_entry[i] = { i, 1 };
    }
    clearTable();
    m_acc = 0;
    m_accBits = 0;
    m_stackCount = 0;
    m_rowFill = 0;
    m_fill = 0;
    m_windowBase = 0;
    m_end = false;
}

void LZWDecoder::undoRows(uint8_t* out, size_t produced)
{
    const uint64_t total = uint64_t(m_rowFill) + produced;
    uint64_t rows = total / m_rowSize;
    m_rowFill = static_cast<uint32_t>(total % m_rowSize);
    if (m_params.predictor != 2)
        return;
    const uint32_t pixels = m_rowSize * 8 / (m_params.colors * m_params.bitsPerComponent);
    for (uint8_t* rowEnd = out - m_rowFill; rows > 0; --rows, rowEnd -= m_rowSize)
        predictorUndo(rowEnd - m_rowSize, pixels, m_params.colors, m_params.bitsPerComponent);
}

void LZWDecoder::emit(uint8_t*& out, uint8_t* outEnd)
{
    // The stack holds the string's last byte at the bottom.
    const uint32_t n = std::min<uint32_t>(m_stackCount, static_cast<uint32_t>(outEnd - out));
    for (uint32_t i = 0; i < n; ++i)
        out[i] = m_stack[m_stackCount - 1 - i];
    m_stackCount -= n;
    out += n;
}

namespace {
// Copies n bytes that end at or before dst, sixteen at a time: up to fifteen bytes past dst + n
// are written too (the window has room for them, and they are written again before they count).
inline void copyOver(uint8_t* dst, const uint8_t* src, uint32_t n)
{
    uint8_t chunk[16];
    std::memcpy(chunk, src, 16);
    std::memcpy(dst, chunk, 16);
    if (n > 16) [[unlikely]]
        for (uint32_t i = 16; i < n; i += 16) {
            std::memcpy(chunk, src + i, 16);
            std::memcpy(dst + i, chunk, 16);
        }
}

// Writes a string's first eight bytes (as m_head holds them) at dst.
inline void putHead(uint8_t* dst, uint64_t head)
{
    if constexpr (std::endian::native == std::endian::big)
        head = __builtin_bswap64(head);
    std::memcpy(dst, &head, 8);
}

} // namespace

uint32_t LZWDecoder::decode(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength, size_t& consumed,
    size_t& produced)
{
    // Decoded into the window, which keeps what earlier calls wrote, and copied out. A full
    // window keeps its last part and goes on. With predictor 2 the rows completed by a call are
    // undone in place when it returns, so rows must not be split between output buffers; the
    // caller's buffers hold whole rows.
    consumed = 0;
    produced = 0;
    uint32_t result = kOk;
    do {
        if (m_fill == kWindow) {
            std::memmove(m_window, m_window + kWindow - kHistory, kHistory);
            m_windowBase += kWindow - kHistory;
            m_fill = kHistory;
        }
        const size_t room = std::min<size_t>(outLength - produced, kWindow - m_fill);
        size_t taken = 0, made = 0;
        result = decodeChunk(in + consumed, inLength - consumed, m_window + m_fill, room, taken, made);
        std::memcpy(out + produced, m_window + m_fill, made);
        m_fill += made;
        consumed += taken;
        produced += made;
    } while (result == kOutputFull && produced < outLength);
    undoRows(out + produced, produced);
    return result;
}

uint32_t LZWDecoder::decodeChunk(
    const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength, size_t& consumed, size_t& produced)
{
    const uint8_t* const inStart = in;
    const uint8_t* const inEnd = in + inLength;
    uint8_t* const outStart = out;
    uint8_t* const outEnd = out + outLength;
    // The output lies in the window: a code whose string is in the window is copied from there,
    // sixteen bytes at a time (the window has room past its end); other strings are walked
    // through the table. Positions count the bytes produced since start; origin + position is
    // the address of a position within the window, which begins at position base.
    const uint64_t base = m_windowBase;
    const uintptr_t origin = reinterpret_cast<uintptr_t>(m_window) - base;
    if (m_stackCount) {
        emit(out, outEnd);
        if (m_stackCount) {
            consumed = 0;
            produced = static_cast<size_t>(out - outStart);
            return kOutputFull;
        }
    }
    if (m_end) {
        consumed = 0;
        produced = static_cast<size_t>(out - outStart);
        return kEnd;
    }
    // The state lives in locals while decoding: the output is written through a byte pointer,
    // which could otherwise alias every member. The code bits wait at the top of a 64-bit word,
    // refilled from eight bytes at a time when they run short; the bytes not needed for the
    // codes read are given back when the call returns.
    uint32_t accBits = m_accBits, width = m_width, next = m_next;
    uint64_t acc = accBits ? uint64_t(m_acc) << (64 - accBits) : 0;
    int32_t previous = m_previous;
    uint32_t previousLength = previous >= 0 ? lengthOf(m_entry[previous]) : 0;
    uint64_t previousHead = previous >= 0 ? m_entry[previous].head : 0;
    const uint32_t earlyChange = m_params.earlyChange;
    uint32_t widen = (1u << width) - 1 - earlyChange; // the entry after which codes widen
    uint32_t result = kOk;
    if (out == outEnd) {
        consumed = 0;
        produced = static_cast<size_t>(out - outStart);
        return kOutputFull;
    }
    // out stays before outEnd through the loop: a string that fills the output ends it.
    while (true) {
        if (accBits < width) {
            // Refilled only when the code's bits are not all there: four or five codes a word.
            if (inEnd - in >= 8) {
                uint64_t word;
                std::memcpy(&word, in, 8);
                acc |= __builtin_bswap64(word) >> accBits;
                in += (63 - accBits) >> 3;
                accBits |= 56;
            } else {
                while (accBits < width && in != inEnd) {
                    acc |= uint64_t(*in++) << (56 - accBits);
                    accBits += 8;
                }
                if (accBits < width) {
                    result = kNeedInput;
                    break;
                }
            }
        }
        const uint32_t code = static_cast<uint32_t>(acc >> (64 - width));
        acc <<= width;
        accBits -= width;
        if (code - kClear < 2) [[unlikely]] {
            if (code == kEndOfInformation) {
                m_end = true;
                result = kEnd;
                break;
            }
            width = 9;
            next = 258;
            widen = (1u << width) - 1 - earlyChange;
            previous = -1;
            continue;
        }
        if (previous < 0) [[unlikely]] {
            // First code after Clear (or at the start, which decodes as after a Clear).
            if (code > 255) {
                result = kFormatError;
                break;
            }
            *out++ = static_cast<uint8_t>(code);
            previous = static_cast<int32_t>(code);
            previousLength = 1;
            previousHead = code;
            if (out == outEnd) {
                result = kOutputFull;
                break;
            }
            continue;
        }
        if (code > next) [[unlikely]] {
            result = kFormatError;
            break;
        }
        // A code not yet in the table (the next one) is the previous string followed by its own
        // first byte.
        const bool unknown = code == next;
        uint32_t c = unknown ? static_cast<uint32_t>(previous) : code;
        const Entry& entry = m_entry[code]; // an unknown code's is an older string's, not used
        const uint32_t known = unknown ? previousLength : lengthOf(entry), length = known + unsigned(unknown);
        // The entry made by this code: the previous string and this one's first byte. An
        // unknown code's string is that entry.
        uint64_t head = unknown ? previousHead : entry.head;
        const uint8_t first = static_cast<uint8_t>(head);
        const uint64_t entryHead
            = previousLength < 8 ? previousHead | uint64_t(first) << (8 * previousLength) : previousHead;
        if (unknown)
            head = entryHead;
        if (next < kTableSize - 1) {
            // The previous string ends where this one begins, followed in the output by this
            // string's first byte. (Codes below next are read below; next is written here.)
            const uint64_t previousAt = reinterpret_cast<uintptr_t>(out) - origin - previousLength;
            m_prefix[next] = static_cast<uint16_t>(previous);
            m_suffix[next] = first;
            m_entry[next] = { entryHead, previousAt << 16 | (previousLength + 1u) };
            if (next == widen && width < 12) {
                ++width;
                widen = (1u << width) - 1 - earlyChange;
            }
            ++next;
        }
        previous = static_cast<int32_t>(code);
        previousLength = length;
        previousHead = head;
        const size_t room = static_cast<size_t>(outEnd - out);
        if (length <= room) [[likely]] {
            // Up to eight bytes come from the head alone: no read of output written moments ago,
            // which the processor could not yet hand on. Past a shorter string the bytes land in
            // the window's room and are written again by the next string.
            putHead(out, head);
            if (length > 8) [[unlikely]] {
                const uint64_t from = atOf(m_entry[c]);
                if (from >= base) {
                    // A string written earlier in this window: the rest copied from there. The
                    // string's first copy stays its source: a later one may have been written
                    // moments ago and not be ready to read.
                    copyOver(out + 8, reinterpret_cast<const uint8_t*>(origin + from) + 8, known - 8);
                } else {
                    uint8_t* p = out + known - 1;
                    for (uint32_t k = known; k > 8; --k) {
                        *p-- = m_suffix[c];
                        c = m_prefix[c];
                    }
                }
                // The unknown code's last byte.
                out[known] = first;
            }
            out += length;
            if (length == room) [[unlikely]] {
                result = kOutputFull;
                break;
            }
        } else {
            // What does not fit waits in the stack for the next call.
            uint32_t count = 0;
            if (unknown)
                m_stack[count++] = first;
            while (c > 255) {
                m_stack[count++] = m_suffix[c];
                c = m_prefix[c];
            }
            m_stack[count++] = static_cast<uint8_t>(c);
            m_stackCount = count;
            emit(out, outEnd);
            result = kOutputFull;
            break;
        }
    }
    if (result != kNeedInput) {
        // Whole bytes read ahead go back (only bytes of this call's input).
        const uint32_t back = std::min<uint32_t>(accBits >> 3, static_cast<uint32_t>(in - inStart));
        in -= back;
        accBits -= 8 * back;
    }
    m_acc = accBits ? static_cast<uint32_t>(acc >> (64 - accBits)) : 0;
    m_accBits = accBits;
    m_width = width;
    m_next = next;
    m_previous = previous;
    consumed = static_cast<size_t>(in - inStart);
    produced = static_cast<size_t>(out - outStart);
    return result;
}

SW_ImageDecompressor::SW_ImageDecompressor() : m_holder(new (std::nothrow) CodecHolder()) { m_params = { 1, 1, 1, 1 }; }

SW_ImageDecompressor::~SW_ImageDecompressor() = default;

uint32_t SW_ImageDecompressor::setParameters(uint32_t predictor, uint32_t colors, uint32_t bitsPerComponent,
    uint32_t earlyChange)
{
    m_params = { predictor, colors, bitsPerComponent, earlyChange };
    return m_status;
}

uint32_t SW_ImageDecompressor::reset()
{
    if (m_holder)
        m_holder->release();
    m_active = false;
    return HwSwDecompressor::reset();
}

uint32_t SW_ImageDecompressor::startBlock(int32_t blockBytes, int32_t blockLines)
{
    HwSwDecompressor::startBlock(blockBytes, blockLines);
    // The holder configures and starts the decoder of type 1 (LZW).
    const uint32_t r = m_holder ? m_holder->createLZWDecoder(bytesPerLine(), 0, 1, m_params) : 16;
    m_active = r == 0;
    // 16: no memory for the decoder; else parameters it does not take.
    if (!m_active)
        m_status |= r == 16 ? kFatal : kDataError;
    return m_status;
}

uint32_t SW_ImageDecompressor::decode()
{
    m_status &= ~kLineOpen;
    if (!m_active)
        return m_status;
    size_t consumed = 0, produced = 0;
    const uint32_t r = m_holder->decoder()->decode(m_in, m_inputCount, m_out, m_room, consumed, produced);
    m_in += consumed;
    m_inputCount -= static_cast<uint32_t>(consumed);
    m_blockBytes -= static_cast<int32_t>(consumed);
    m_out += produced;
    m_room -= static_cast<uint32_t>(produced);
    updateLinesDone();
    const uint32_t bpl = bytesPerLine();
    if (produced >= bpl && bpl)
        m_seedRow = m_out - bpl - (m_room % bpl ? bpl - m_room % bpl : 0);
    if (bpl && m_room % bpl)
        m_status |= kLineOpen;
    if (m_inputCount == 0)
        m_status |= kInputUsedUp;
    if (m_room == 0)
        m_status |= kOutputFull;
    switch (r) {
    case LZWDecoder::kFormatError:
        m_status |= kDataError;
        m_active = false;
        break;
    case LZWDecoder::kEnd:
        m_status |= kEndOfData;
        m_active = false;
        break;
    default: break;
    }
    return m_status;
}

} // namespace qz
