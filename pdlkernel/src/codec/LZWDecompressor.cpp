#include "codec/LZWDecompressor.h"

#include "codec/CodecHolder.h"
#include "codec/Predictor.h"
#include "frontend/QuorbAutomate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <new>
#include <utility>

namespace qz {

namespace {
constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfInformation = 257;
constexpr uint32_t kTableEntries = 4096;
constexpr uint32_t kLengthBits = 20, kControl = 1u << 19;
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
    const uint64_t size = uint64_t(m_rowSize) + kExtraWork + kFastWork;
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
    // The input area (a row and 2 bytes), then on an 8-byte boundary (at most 7 bytes) the
    // suffixes, the stack, the prefixes, the code entries, the first bytes and the window.
    m_input = m_work;
    uint8_t* at = m_input + uint64_t(m_rowSize) + 2;
    at += (8 - reinterpret_cast<uintptr_t>(at) % 8) % 8;
    m_tables = reinterpret_cast<Tables*>(at);
    Tables& t = *m_tables;
    for (uint32_t i = 0; i < 256; ++i) {
        t.prefix[i] = 0;
        t.suffix[i] = static_cast<uint8_t>(i);
        t.entry[i] = { i, 1, 1u << 8 };
        t.first[i] = static_cast<uint8_t>(i);
    }
    t.entry[kClear] = { 0, kControl, 0 };
    t.entry[kEndOfInformation] = { 0, kControl, 0 };
    m_read = m_input;
    m_available = 0;
    m_acc = m_accBits = 0;
    m_endOfInformation = false;
    m_formatError = false;
    m_stackCount = 0;
    m_windowBase = 0;
    m_fill = 0;
    m_outPtr = m_output;
    m_remaining = 0;
    if (const uint64_t padded = uint64_t(m_rowSize) + m_rowPadding)
        m_outputLength = static_cast<uint32_t>(m_outputLength - m_outputLength % padded);
    m_wanted = m_rowSize;
    m_predictor = m_params.predictor == 2 ? &predictorUndo : nullptr;
    m_blockRead = 0;
    clearTable(); // decoding begins as after a Clear code
    return kOk;
}

void LZWDecompressor::clearTable()
{
    m_width = 9;
    m_next = 257;
    m_previous = -1;
}

void LZWDecompressor::emit(uint8_t*& out, uint8_t* outEnd)
{
    // The stack holds the string's last byte at the bottom.
    const uint32_t n = std::min<uint32_t>(m_stackCount, static_cast<uint32_t>(outEnd - out));
    for (uint32_t i = 0; i < n; ++i)
        out[i] = m_tables->stack[m_stackCount - 1 - i];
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

// Writes a string's first eight bytes (as an entry's head holds them) at dst.
inline void putHead(uint8_t* dst, uint64_t head)
{
    if constexpr (std::endian::native == std::endian::big)
        head = __builtin_bswap64(head);
    std::memcpy(dst, &head, 8);
}

uint32_t lengthOf(const LZWDecompressor::Entry& e)
{
    return static_cast<uint32_t>(e.atLength & ((1u << kLengthBits) - 1));
}
uint64_t atOf(const LZWDecompressor::Entry& e) { return e.atLength >> kLengthBits; }
} // namespace

uint32_t LZWDecompressor::decodeBytes()
{
    if (m_endOfInformation && !m_stackCount)
        return kOk;
    // Past a format error nothing more is decoded.
    if (m_formatError)
        return kFormatError;
    // Decoded into the window, which keeps what earlier calls wrote, and copied to the output. A
    // full window keeps its last part and goes on.
    uint32_t result;
    do {
        if (m_fill == kWindow) {
            std::memmove(m_tables->window, m_tables->window + kWindow - kHistory, kHistory);
            m_windowBase += kWindow - kHistory;
            m_fill = kHistory;
        }
        const uint32_t room = std::min<uint32_t>(m_wanted, kWindow - m_fill);
        uint32_t taken = 0, made = 0;
        result = decodeChunk(m_read, m_available, m_tables->window + m_fill, room, taken, made);
        std::memcpy(m_outPtr, m_tables->window + m_fill, made);
        m_fill += made;
        m_read += taken;
        m_available -= taken;
        m_outPtr += made;
        m_wanted -= made;
    } while (result == kFull && m_wanted);
    switch (result) {
    case kEnd:
        return kOk;
    case kFormatError:
        m_formatError = true;
        return kFormatError;
    case kNeedInput:
        // Every byte went to the bit buffer: the next portion goes to the input area's start.
        m_read = m_input;
        m_available = 0;
        return m_wanted ? uint32_t(kInputUsedUp) : uint32_t(kInputUsedUp | kOutputFull);
    default:
        return result;
    }
}

struct LZWDecompressor::Cursor {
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

template <uint32_t kWidth, uint32_t kEarlyChange>
uint32_t LZWDecompressor::decodeCodes(Cursor& s)
{
    // The state and the tables' addresses live in locals: the output is written through a byte
    // pointer, which could otherwise alias every member. The width is a constant here, so are the
    // shifts, the codes a refill gives and the entry after which codes widen.
    constexpr uint32_t widen = (1u << kWidth) - 1 - kEarlyChange;
    constexpr uint32_t kGroup = 56 / kWidth;
    uint64_t acc = s.acc, previousHead = s.previousHead, previousAppend = s.previousAppend, pos = s.pos;
    uint32_t accBits = s.accBits, next = s.next, previous = s.previous, previousLength = s.previousLength;
    const uint8_t* in = s.in;
    const uint8_t* const inEnd = s.inEnd;
    const uint64_t posEnd = s.posEnd;
    const uintptr_t origin = s.origin;
    Tables& t = *m_tables;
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
            const uint64_t from = atOf(t.entry[c]);
            if (from >= s.base) {
                // A string written earlier in this window: the rest copied from there. The
                // string's first copy stays its source: a later one may have been written
                // moments ago and not be ready to read.
                copyOver(out + 8, reinterpret_cast<const uint8_t*>(origin + from) + 8, known - 8);
            } else {
                uint8_t* p = out + known - 1;
                for (uint32_t k = known; k > 8; --k) {
                    *p-- = t.suffix[c];
                    c = t.prefix[c];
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
        // A code past the next free entry: decodeChunk decides.
        if (code > next) [[unlikely]] {
            return stop(kPastTable);
        }
        // The entry made by this code: the previous string and this one's first byte. A code
        // not yet in the table (the next one) is that entry, so it is read after it is made.
        // (After a Clear the entry goes to 257, never read as a string.)
        const uint8_t first = t.first[code];
        const uint32_t prior = previous;
        if (kWidth < 12 || next < kEntries - 1) {
            // The previous string ends where this one begins, followed in the output by this
            // string's first byte, which also begins the next code's. Entry 4096 (never a code)
            // only keeps the last real entry from reading as a code not yet in the table.
            if (kWidth < 12 || next < kTableEntries) {
                t.prefix[next] = static_cast<uint16_t>(previous);
                t.suffix[next] = first;
            }
            t.entry[next] = { previousHead | first * previousAppend,
                (pos - previousLength) << kLengthBits | (previousLength + 1u), previousAppend << 8 };
            t.first[++next] = first;
        }
        const Entry& entry = t.entry[code];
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
                    m_endOfInformation = true;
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
                return stop(kFull);
            }
            // What does not fit waits in the stack for the next call.
            uint32_t count = 0;
            uint32_t k = code;
            while (k > 255) {
                t.stack[count++] = t.suffix[k];
                k = t.prefix[k];
            }
            t.stack[count++] = static_cast<uint8_t>(k);
            m_stackCount = count;
            uint8_t* o = out;
            emit(o, reinterpret_cast<uint8_t*>(origin + posEnd));
            pos = posEnd;
            return stop(kFull);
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

uint32_t LZWDecompressor::decodeChunk(
    const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, uint32_t& consumed, uint32_t& made)
{
    const uint8_t* const inStart = in;
    uint8_t* const outStart = out;
    uint8_t* const outEnd = out + outLength;
    consumed = 0;
    if (m_stackCount) {
        emit(out, outEnd);
        if (m_stackCount) {
            made = static_cast<uint32_t>(out - outStart);
            return kFull;
        }
    }
    if (m_endOfInformation || out == outEnd) {
        made = static_cast<uint32_t>(out - outStart);
        return m_endOfInformation ? kEnd : kFull;
    }
    // The output lies in the window: a code whose string is in the window is copied from there,
    // sixteen bytes at a time (the window has room past its end); other strings are walked
    // through the table. Positions count the bytes decoded since start; origin + position is the
    // address of a position within the window, which begins at position base. The code bits
    // wait at the top of a 64-bit word, refilled from eight bytes at a time; the bytes not needed
    // for the codes read are given back when the call returns.
    Cursor s;
    s.accBits = m_accBits;
    s.acc = s.accBits ? uint64_t(m_acc) << (64 - s.accBits) : 0;
    s.width = m_width;
    s.next = m_next;
    s.previous = m_previous >= 0 ? static_cast<uint32_t>(m_previous) : 0;
    s.previousLength = m_previous >= 0 ? lengthOf(m_tables->entry[m_previous]) : kControl;
    s.previousHead = m_previous >= 0 ? m_tables->entry[m_previous].head : 0;
    s.previousAppend = m_previous >= 0 ? m_tables->entry[m_previous].append : 0;
    s.in = in;
    s.inEnd = in + inLength;
    s.base = m_windowBase;
    s.origin = reinterpret_cast<uintptr_t>(m_tables->window) - s.base;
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
        if (result == kPastTable) {
            // After a Clear next is 257: a string code with no string before it is an error.
            // Beyond that, a code past the next free entry is taken as that entry, the previous
            // string followed by its first byte (its own entry holds nothing yet): the code goes
            // back to the bit buffer as that entry and is read again.
            if (s.next == 257) {
                result = kFormatError;
            } else {
                s.acc = (s.acc >> s.width) | uint64_t(s.next) << (64 - s.width);
                s.accBits += s.width;
                result = kWidthChange;
            }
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
    consumed = static_cast<uint32_t>(in - inStart);
    made = static_cast<uint32_t>(
        s.pos + reinterpret_cast<uintptr_t>(m_tables->window) - s.base - reinterpret_cast<uintptr_t>(outStart));
    return result;
}

uint32_t LZWDecompressor::decodeOutput()
{
    const uint32_t bitsPerPixel = m_params.colors * m_params.bitsPerComponent;
    const uint32_t pixels = bitsPerPixel != 0 ? m_rowSize * 8 / bitsPerPixel : 0;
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
    // Codes are taken from the bit buffer as soon as their bits are there, so the final code is
    // decoded even when it ends inside the last byte read: no byte is added for it.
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
    const auto answer = [&](uint32_t r) {
        if (consumed == 0)
            consumed = m_blockRead;
        produced = this->produced();
        return r;
    };
    if (m_remaining == 0 || m_available != 0) {
        // A new output pass, or bytes read but not yet decoded: what is buffered comes first.
        if (m_remaining == 0) {
            m_remaining = m_outputLength;
            m_outPtr = m_output;
        }
        const uint32_t r = decodeOutput();
        if (r != kInputUsedUp)
            return answer(r);
    }
    for (;;) {
        // Every byte buffered went to the bit buffer: the portion fills the input area (copied
        // there, the bytes are decoded faster than where they lie).
        const uint32_t left = blockBytes > m_blockRead ? blockBytes - m_blockRead : 0;
        const bool last = left <= m_portion;
        const uint32_t n = last ? left : m_portion;
        in.read(reinterpret_cast<char*>(m_input), n);
        const auto got = static_cast<uint32_t>(std::max<std::streamsize>(in.gcount(), 0));
        m_read = m_input;
        m_available = got;
        m_blockRead += got;
        if (got != n)
            return answer(kReadFailed);
        if (last) {
            consumed = blockBytes;
            m_blockRead = 0;
        }
        const uint32_t r = decodeOutput();
        if (last || r != kInputUsedUp)
            return answer(last ? r | kInputUsedUp : r);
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
        // The stream over the last piece is opened over this one (a stream made for every piece
        // costs more than decoding a small piece).
        if (m_stream) {
            m_piece->over(data, length);
            m_stream->clear();
        } else {
            m_piece.reset(new (std::nothrow) MemoryStreamBuffer(data, length));
            if (m_piece)
                m_stream.reset(new (std::nothrow) std::istream(m_piece.get()));
            if (!m_stream)
                m_status |= kFatal;
        }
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
