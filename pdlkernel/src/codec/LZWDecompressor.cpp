#include "codec/LZWDecompressor.h"

#include "codec/CodecHolder.h"
#include "codec/Predictor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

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
    m_next = 257;
    m_previous = -1;
}

void LZWDecoder::start()
{
    for (uint32_t i = 0; i < 256; ++i) {
        m_prefix[i] = 0;
        m_suffix[i] = static_cast<uint8_t>(i);
        m_entry[i] = { i, 1, 1u << 8 };
        m_first[i] = static_cast<uint8_t>(i);
    }
    m_entry[kClear] = { 0, kControl, 0 };
    m_entry[kEndOfInformation] = { 0, kControl, 0 };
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

struct LZWDecoder::Cursor {
    uint64_t acc; // code bits waiting at the top
    uint32_t accBits;
    uint32_t width;
    uint32_t next;
    uint32_t previous;
    uint32_t previousLength; // kControl after a Clear
    uint64_t previousHead;
    uint64_t previousAppend;
    const uint8_t* in;
    const uint8_t* inEnd;
    uint64_t pos; // position of the next byte out
    uint64_t posEnd; // where the output ends: a string that reaches it stops decoding
    uintptr_t origin; // origin + position: a position's address in the window
    uint64_t base; // the window's first position
};

namespace {
constexpr uint32_t kWidthChange = 0x10000; // decodeCodes' answer: go on at s.width
} // namespace

template <uint32_t kWidth, uint32_t kEarlyChange>
uint32_t LZWDecoder::decodeCodes(Cursor& s)
{
    // The state lives in locals: the output is written through a byte pointer, which could
    // otherwise alias every member. The width is a constant here, so are the shifts, the codes
    // a refill gives and the entry after which codes widen.
    constexpr uint32_t widen = (1u << kWidth) - 1 - kEarlyChange;
    constexpr uint32_t kGroup = 56 / kWidth;
    uint64_t acc = s.acc, previousHead = s.previousHead, previousAppend = s.previousAppend, pos = s.pos;
    uint32_t accBits = s.accBits, next = s.next, previous = s.previous, previousLength = s.previousLength;
    const uint8_t* in = s.in;
    const uint8_t* const inEnd = s.inEnd;
    const uint64_t posEnd = s.posEnd;
    const uintptr_t origin = s.origin;
    uint32_t result = kOk;

    // Writes a string that fits: up to eight bytes from the head alone, with no read of output
    // written moments ago, which the processor could not yet hand on. Past a shorter string the
    // bytes land in the window's room and are written again by the next string. prior: the
    // string before this one.
    const auto write = [&](uint8_t * out, uint32_t code, uint32_t prior, uint32_t length, uint64_t head)
        __attribute__((always_inline))
    {
        putHead(out, head);
        if (length > 8) [[unlikely]] {
            // A code not yet in the table before this one (its entry the last made, next - 1 but
            // for a full table) is the prior string followed by its first byte: the prior
            // string is copied from where it was first written, not from moments ago.
            const bool unknown = code + 1 == next;
            uint32_t c = unknown ? prior : code;
            const uint32_t known = length - unsigned(unknown);
            const uint64_t from = atOf(m_entry[c]);
            if (from >= s.base) {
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
            // An unknown code's last byte, its first (else the string's own, written again).
            out[known] = static_cast<uint8_t>(head);
        }
    };

    // One code; false when decoding stops (result says why) or the width changes.
    const auto step = [&]<uint32_t kI>() __attribute__((always_inline))->bool
    {
        const uint32_t code = static_cast<uint32_t>(acc >> (64 - kWidth));
        acc <<= kWidth;
        // accBits counts the group's codes when it stops or ends.
        const auto stop = [&](uint32_t why) {
            result = why;
            accBits -= kWidth * (kI + 1);
            return false;
        };
        // After a Clear next is 257, so the first code must be a byte or a control code.
        if (code > next) [[unlikely]] {
            return stop(kFormatError);
        }
        // The entry made by this code: the previous string and this one's first byte. A code
        // not yet in the table (the next one) is that entry, so it is read after it is made.
        // (After a Clear the entry goes to 257, never read as a string.)
        const uint8_t first = m_first[code];
        const uint32_t prior = previous;
        if (kWidth < 12 || next < kTableSize - 1) {
            // The previous string ends where this one begins, followed in the output by this
            // string's first byte, which also begins the next code's.
            m_prefix[next] = static_cast<uint16_t>(previous);
            m_suffix[next] = first;
            m_entry[next] = { previousHead | first * previousAppend,
                (pos - previousLength) << kLengthBits | (previousLength + 1u), previousAppend << 8 };
            m_first[++next] = first;
        }
        const Entry& entry = m_entry[code];
        const uint32_t length = lengthOf(entry);
        const uint64_t head = entry.head;
        previous = code;
        previousLength = length;
        previousHead = head;
        previousAppend = entry.append;
        uint8_t* const out = reinterpret_cast<uint8_t*>(origin + pos);
        // Control codes have a length past any output, so one test finds them and the string
        // that reaches the end of the output.
        if (pos + length >= posEnd) [[unlikely]] {
            if (length >= kControl) {
                if (code == kEndOfInformation) {
                    m_end = true;
                    return stop(kEnd);
                }
                // Clear: the entry just made is dropped with the others.
                next = 257;
                previous = 0;
                previousLength = kControl;
                previousHead = 0;
                previousAppend = 0;
                if constexpr (kWidth != 9) {
                    s.width = 9;
                    return stop(kWidthChange);
                }
                return true;
            }
            if (pos + length == posEnd) {
                write(out, code, prior, length, head);
                pos += length;
                return stop(kOutputFull);
            }
            // What does not fit waits in the stack for the next call.
            uint32_t count = 0;
            uint32_t k = code;
            while (k > 255) {
                m_stack[count++] = m_suffix[k];
                k = m_prefix[k];
            }
            m_stack[count++] = static_cast<uint8_t>(k);
            m_stackCount = count;
            uint8_t* o = out;
            emit(o, reinterpret_cast<uint8_t*>(origin + posEnd));
            pos = posEnd;
            return stop(kOutputFull);
        }
        write(out, code, prior, length, head);
        pos += length;
        if (kWidth < 12 && next == widen + 1) [[unlikely]]
            return stop(kWidthChange);
        return true;
    };
    const auto group = [&]<size_t... kI>(std::index_sequence<kI...>) __attribute__((always_inline))
    {
        if (!(step.template operator()<kI>() && ...))
            return false;
        accBits -= kWidth * sizeof...(kI);
        return true;
    };

    while (true) {
        if (inEnd - in >= 8) [[likely]] {
            // Eight bytes give at least 56 bits, the codes of a group: no code tests whether its
            // bits are there.
            uint64_t word;
            std::memcpy(&word, in, 8);
            acc |= __builtin_bswap64(word) >> accBits;
            in += (63 - accBits) >> 3;
            accBits |= 56;
            if (!group(std::make_index_sequence<kGroup> {}))
                break;
        } else {
            // Near the end of the input one code at a time.
            while (accBits < kWidth && in != inEnd) {
                acc |= uint64_t(*in++) << (56 - accBits);
                accBits += 8;
            }
            if (accBits < kWidth) {
                result = kNeedInput;
                break;
            }
            if (!step.template operator()<0>())
                break;
            accBits -= kWidth;
        }
    }
    // The entry after which codes widen may have been made by a code whose string stopped
    // decoding: the width changes all the same.
    if (kWidth < 12 && next == widen + 1)
        s.width = kWidth + 1;
    s.acc = acc;
    s.accBits = accBits;
    s.next = next;
    s.previous = previous;
    s.previousLength = previousLength;
    s.previousHead = previousHead;
    s.previousAppend = previousAppend;
    s.in = in;
    s.pos = pos;
    return result;
}

uint32_t LZWDecoder::decodeChunk(
    const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength, size_t& consumed, size_t& produced)
{
    const uint8_t* const inStart = in;
    uint8_t* const outStart = out;
    uint8_t* const outEnd = out + outLength;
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
    if (out == outEnd) {
        consumed = 0;
        produced = static_cast<size_t>(out - outStart);
        return kOutputFull;
    }
    // The output lies in the window: a code whose string is in the window is copied from there,
    // sixteen bytes at a time (the window has room past its end); other strings are walked
    // through the table. Positions count the bytes produced since start; origin + position is
    // the address of a position within the window, which begins at position base. The code
    // bits wait at the top of a 64-bit word, refilled from eight bytes at a time; the bytes not
    // needed for the codes read are given back when the call returns.
    Cursor s;
    s.accBits = m_accBits;
    s.acc = s.accBits ? uint64_t(m_acc) << (64 - s.accBits) : 0;
    s.width = m_width;
    s.next = m_next;
    s.previous = m_previous >= 0 ? static_cast<uint32_t>(m_previous) : 0;
    s.previousLength = m_previous >= 0 ? lengthOf(m_entry[m_previous]) : kControl;
    s.previousHead = m_previous >= 0 ? m_entry[m_previous].head : 0;
    s.previousAppend = m_previous >= 0 ? m_entry[m_previous].append : 0;
    s.in = in;
    s.inEnd = in + inLength;
    s.base = m_windowBase;
    s.origin = reinterpret_cast<uintptr_t>(m_window) - s.base;
    s.pos = reinterpret_cast<uintptr_t>(out) - s.origin;
    s.posEnd = reinterpret_cast<uintptr_t>(outEnd) - s.origin; // after what the stack gave
    const bool early = m_params.earlyChange != 0;
    uint32_t result;
    do {
        switch (s.width) {
        case 9:
            result = early ? decodeCodes<9, 1>(s) : decodeCodes<9, 0>(s);
            break;
        case 10:
            result = early ? decodeCodes<10, 1>(s) : decodeCodes<10, 0>(s);
            break;
        case 11:
            result = early ? decodeCodes<11, 1>(s) : decodeCodes<11, 0>(s);
            break;
        default:
            result = early ? decodeCodes<12, 1>(s) : decodeCodes<12, 0>(s);
            break;
        }
    } while (result == kWidthChange);
    in = s.in;
    uint32_t accBits = s.accBits;
    if (result != kNeedInput) {
        // Whole bytes read ahead go back (only bytes of this call's input).
        const uint32_t back = std::min<uint32_t>(accBits >> 3, static_cast<uint32_t>(in - inStart));
        in -= back;
        accBits -= 8 * back;
    }
    m_acc = accBits ? static_cast<uint32_t>(s.acc >> (64 - accBits)) : 0;
    m_accBits = accBits;
    m_width = s.width;
    m_next = s.next;
    m_previous = s.previousLength < kControl ? static_cast<int32_t>(s.previous) : -1;
    consumed = static_cast<size_t>(in - inStart);
    produced = static_cast<size_t>(
        s.pos + reinterpret_cast<uintptr_t>(m_window) - s.base - reinterpret_cast<uintptr_t>(outStart));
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
