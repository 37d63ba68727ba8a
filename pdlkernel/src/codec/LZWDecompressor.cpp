#include "codec/LZWDecompressor.h"

#include "codec/CodecHolder.h"
#include "codec/Predictor.h"

#include <algorithm>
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
    }
    clearTable();
    m_acc = 0;
    m_accBits = 0;
    m_stackCount = 0;
    m_rowFill = 0;
    m_end = false;
}

bool LZWDecoder::readCode(const uint8_t*& in, const uint8_t* end, uint32_t& code)
{
    while (m_accBits < m_width) {
        if (in == end)
            return false;
        m_acc = (m_acc << 8) | *in++;
        m_accBits += 8;
    }
    m_accBits -= m_width;
    code = (m_acc >> m_accBits) & ((1u << m_width) - 1);
    m_acc &= (1u << m_accBits) - 1;
    return true;
}

void LZWDecoder::emit(uint8_t*& out, uint8_t* outEnd, uint8_t* outStart)
{
    (void)outStart;
    while (m_stackCount > 0 && out < outEnd) {
        *out++ = m_stack[--m_stackCount];
        if (++m_rowFill == m_rowSize) {
            if (m_params.predictor == 2)
                predictorUndo(out - m_rowSize, m_rowSize * 8 / (m_params.colors * m_params.bitsPerComponent),
                    m_params.colors, m_params.bitsPerComponent);
            m_rowFill = 0;
        }
    }
}

uint32_t LZWDecoder::decode(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength, size_t& consumed,
    size_t& produced)
{
    const uint8_t* const inStart = in;
    const uint8_t* const inEnd = in + inLength;
    uint8_t* const outStart = out;
    uint8_t* const outEnd = out + outLength;
    // With predictor 2 a row is undone in place when it completes, so rows must not be split
    // between output buffers; the caller's buffers hold whole rows.
    uint32_t result = kOk;
    while (true) {
        if (m_stackCount) {
            emit(out, outEnd, outStart);
            if (m_stackCount) {
                result = kOutputFull;
                break;
            }
        }
        if (m_end) {
            result = kEnd;
            break;
        }
        if (out == outEnd) {
            result = kOutputFull;
            break;
        }
        uint32_t code;
        if (!readCode(in, inEnd, code)) {
            result = kNeedInput;
            break;
        }
        if (code == kClear) {
            clearTable();
            continue;
        }
        if (code == kEndOfInformation) {
            m_end = true;
            continue;
        }
        if (m_previous < 0) {
            // First code after Clear (or at the start, which decodes as after a Clear).
            if (code > 255) {
                result = kFormatError;
                break;
            }
            m_stack[m_stackCount++] = static_cast<uint8_t>(code);
            m_previous = static_cast<int32_t>(code);
            m_previousFirst = static_cast<uint8_t>(code);
            continue;
        }
        uint32_t c = code;
        uint8_t tail = 0;
        bool unknown = false;
        if (code >= m_next) {
            if (code > m_next) {
                result = kFormatError;
                break;
            }
            // The previous string followed by its own first byte.
            unknown = true;
            tail = m_previousFirst;
            c = static_cast<uint32_t>(m_previous);
        }
        uint32_t count = 0;
        if (unknown)
            m_stack[count++] = tail;
        while (c > 255) {
            m_stack[count++] = m_suffix[c];
            c = m_prefix[c];
        }
        m_stack[count++] = static_cast<uint8_t>(c);
        const uint8_t first = static_cast<uint8_t>(c);
        m_stackCount = count;
        if (m_next < kTableSize - 1) {
            m_prefix[m_next] = static_cast<uint16_t>(m_previous);
            m_suffix[m_next] = first;
            const uint32_t threshold = (1u << m_width) - 1 - m_params.earlyChange;
            if (m_next == threshold && m_width < 12)
                ++m_width;
            ++m_next;
        }
        m_previous = static_cast<int32_t>(code);
        m_previousFirst = first;
    }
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
