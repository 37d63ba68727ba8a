/*
 * Turns CCITT-coded bits into painted rows for four codings: group 3 in one or two dimensions,
 * group 4, and byte-aligned Huffman rows. Input is copied to a backlog, and a line decoder reads
 * it from m_bitPos and collects the line's colour changes in m_cur. emitLine() then paints them
 * and swaps the list into m_ref, against which the next two-dimensional line is coded. A line
 * decoder that returns 0 has left m_bitPos at the start of the line, so the same line is tried
 * again once more input has arrived. The decode() methods keep the state between lines, such as an
 * expected EOL or a half-read end marker, in members that resetState() or resetCodec() restores.
 */
#include "codec/CcittDecompressors.h"

#include "codec/CcittLine.h"
#include "codec/CcittTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace qz {

using namespace ccitt;

// A refused allocation leaves the capacity at 0, so push_back() goes to grow() before it would
// write through the null pointer.
RunListBuffer::RunListBuffer() : m_data(new (std::nothrow) uint32_t[kStep]), m_capacity(m_data ? kStep : 0) { }

void RunListBuffer::release()
{
    delete[] m_data;
    m_data = nullptr;
    m_size = m_capacity = 0;
}

// The old storage is freed after the copy, so a refusal leaves the list as it was. The first
// growth takes 3600 entries to 7200.
bool RunListBuffer::grow()
{
    auto* larger = new (std::nothrow) uint32_t[m_capacity + kStep];
    if (!larger)
        return false;
    if (m_size)
        std::memcpy(larger, m_data, m_size * sizeof(uint32_t));
    delete[] m_data;
    m_data = larger;
    m_capacity += kStep;
    return true;
}

// One missing list makes both be released, because a line needs the two together; noRunLists()
// then makes decode() return fatal.
CcittDecoder::CcittDecoder()
{
    if (m_ref.allocated() && m_cur.allocated())
        return;
    std::fputs("ERROR: malloc failed for runListBuffer1 or runListBuffer2\n", stdout);
    std::fflush(stdout);
    m_ref.release();
    m_cur.release();
}

uint32_t CcittDecoder::setInput(const uint8_t* data, uint32_t length)
{
    HwSwDecompressor::setInput(data, length);
    takeInput();
    return m_status;
}

// Sets the input count to 0 after copying, so the repeated call at the start of decode() does not
// append the same bytes twice. The block's count stops at 0: with 100 bytes to come, a piece of
// 150 leaves 0.
void CcittDecoder::takeInput()
{
    // The block's bytes still to come.
    if (m_blockBytes > 0)
        m_blockBytes -= static_cast<int32_t>(std::min<uint32_t>(m_inputCount, static_cast<uint32_t>(m_blockBytes)));
    if (m_in && m_inputCount)
        m_backlog.insert(m_backlog.end(), m_in, m_in + m_inputCount);
    m_in += m_inputCount;
    m_inputCount = 0;
}

void CcittDecoder::resetBits()
{
    m_backlog.clear();
    m_bitPos = 0;
}

// With m_bitPos at 19, two bytes go and the position becomes 3. Bit positions saved earlier and an
// open BitWindow are stale afterwards, so this is called between lines, not inside one.
void CcittDecoder::compact()
{
    const size_t whole = m_bitPos / 8;
    m_backlog.erase(m_backlog.begin(), m_backlog.begin() + static_cast<std::ptrdiff_t>(whole));
    m_bitPos -= whole * 8;
}

// Used by peek() when fewer than eight bytes are left from byte on, which keeps the copy within
// the array. The zeros added look like data, so callers compare code lengths with bitsLeft().
uint64_t CcittDecoder::tailWord(size_t byte) const
{
    // The last bytes of the backlog, zeros after them.
    uint8_t bytes[8] = {};
    if (byte < m_backlog.size())
        std::memcpy(bytes, m_backlog.data() + byte, m_backlog.size() - byte);
    uint64_t v;
    std::memcpy(&v, bytes, sizeof v);
    return __builtin_bswap64(v);
}

// Starts at the byte holding m_pos and shifts out the bits already used, which leaves 57 to 64
// fresh ones. At position 13 that is byte 1, a shift of 5 and 59 fresh bits. skip() reloads below
// 32, so a peek of up to 32 bits is covered.
void CcittDecoder::BitWindow::load()
{
    const size_t byte = m_pos / 8;
    uint64_t v;
    if (byte + 8 <= m_size) {
        std::memcpy(&v, m_data + byte, sizeof v);
    } else {
        uint8_t bytes[8] = {};
        if (byte < m_size)
            std::memcpy(bytes, m_data + byte, m_size - byte);
        std::memcpy(&v, bytes, sizeof v);
    }
    const auto offset = static_cast<uint32_t>(m_pos % 8);
    m_word = __builtin_bswap64(v) << offset;
    m_fresh = 64 - offset;
}

// Zeros are summed over windows of 24 bits, so fill may be of any length: 30 zeros and a one give
// 24, then 6, and count as an EOL. The bits looked at are consumed whatever the result, so a
// caller that wants to retry must restore m_bitPos itself.
int CcittDecoder::findEol()
{
    // Fill zeros then the EOL 0000 0000 0001: eleven or more zeros followed by a one.
    uint64_t zeros = 0;
    while (true) {
        const size_t left = bitsLeft();
        if (left == 0)
            return 0;
        const uint32_t look = left < 24 ? static_cast<uint32_t>(left) : 24;
        const uint32_t v = peek(24);
        const uint32_t lead = v ? static_cast<uint32_t>(__builtin_clz(v)) - 8 : 24;
        // The zeros that peek() adds past the backlog must not count as fill, so no more than the
        // bits really present are added.
        if (lead >= look) {
            zeros += look;
            skip(look);
            continue;
        }
        skip(lead + 1);
        zeros += lead;
        return zeros >= 11 ? 1 : -1;
    }
}

// An EOL whose tag bit has not arrived is given back whole, so that the next call finds the two
// together. After -1 the position is not restored.
int CcittDecoder::findEolTag(int& tag)
{
    const size_t saved = m_bitPos;
    const int r = findEol();
    if (r != 1) {
        if (r == 0)
            m_bitPos = saved;
        return r;
    }
    if (bitsLeft() == 0) {
        m_bitPos = saved;
        return 0;
    }
    tag = static_cast<int>(peek(1));
    skip(1);
    return 1;
}

// Adds up codes until one below 64 ends the run: 200 comes as 192 and then 8, and a run of exactly
// 64 still needs a closing 0. Bits are taken from the window alone; the caller decides whether
// m_bitPos follows.
int CcittDecoder::decodeRun(BitWindow& bits, bool black, uint32_t& run)
{
    run = 0;
    while (true) {
        const RunEntry e = (black ? kBlackRuns : kWhiteRuns)[bits.peek(kLookBits)];
        if (e.run == -2) {
            // Eleven zeros and a one: an EOL where a run code was expected.
            if (bits.left() < 12)
                return 0;
            return bits.peek(12) == 1 ? 2 : 3;
        }
        // With fewer than kLookBits real bits, the lookup included added zeros, so a miss may be a
        // code still incomplete.
        if (e.run < 0)
            return bits.left() < kLookBits ? 0 : -1;
        if (e.length > bits.left())
            return 0;
        bits.skip(e.length);
        run += static_cast<uint32_t>(e.run);
        if (e.run < 64)
            return 1;
    }
}

// Two entries equal to the width and no change before them describe a white line.
void CcittDecoder::resetLines()
{
    m_ref.assign(2, width());
    m_cur.clear();
}

// Runs alternate from white, and their ends are stored: at width 100, runs of 40, 10 and 50 give
// 40, 50, 100, 100. A line that begins black has a white run of 0 first, stored as 0, so even
// entries start black runs and odd ones end them. After a 0 result m_cur keeps the runs read so
// far, which finishCutRow() uses.
int CcittDecoder::decode1DLine()
{
    BitWindow bits(m_backlog, m_bitPos);
    const uint32_t w = width();
    m_cur.clear();
    uint32_t pos = 0;
    bool black = false;
    while (pos < w || (m_cur.empty() && w == 0)) {
        uint32_t run = 0;
        const int r = decodeRun(bits, black, run);
        if (r != 1) {
            if (r != 0)
                m_bitPos = bits.position();
            return r;
        }
        pos += run;
        if (pos > w) {
            m_bitPos = bits.position();
            return -5;
        }
        if (pos < w)
            m_cur.push_back(pos);
        black = !black;
        if (w == 0)
            break;
    }
    m_bitPos = bits.position();
    // The two sentinels let decode2DLine() read the entry after a change without a bounds test
    // when this line is the reference.
    m_cur.push_back(w);
    m_cur.push_back(w);
    return m_cur.failed() ? -6 : 1;
}

// Follows a0, the position reached, against b1 and b2, the next changes of the reference line.
// With width 100 and reference 40, 50, 100, 100, vertical codes of 0, +1 and 0 give 40, 51 and the
// line's end. a0 starts at -1, left of the first pixel, so that a change at pixel 0 still lies to
// its right.
int CcittDecoder::decode2DLine()
{
    const size_t start = m_bitPos;
    const int64_t w = width();
    // Every reference line ends with the width twice; one of another width (output bound anew
    // since) would be read past its end, and is taken as a white line.
    if (m_ref.size() < 2 || m_ref.back() != w)
        resetLines();
    m_cur.clear();
    int64_t a0 = -1;
    bool black = false;
    size_t ib = 0;
    BitWindow bits(m_backlog, m_bitPos);
    // Input that ends inside the line leaves the position at the line's start, anything else
    // where it was met.
    auto fail = [&](int r) {
        m_bitPos = r == 0 ? start : bits.position();
        return r;
    };
    const uint32_t* ref = m_ref.data(); // not changed while the line is decoded
    while (a0 < w) {
        // A vertical code with a negative offset can put a0 before changes already passed, so the
        // index steps back before it searches forward.
        while (ib > 0 && static_cast<int64_t>(ref[ib - 1]) > a0)
            --ib;
        const size_t parity = black ? 1 : 0;
        // b1 must lie right of a0 and have the parity of the current colour, even for white. The
        // search stops at the first sentinel, so it stays inside the list.
        while (static_cast<int64_t>(ref[ib]) < w && (static_cast<int64_t>(ref[ib]) <= a0 || (ib & 1) != parity))
            ++ib;
        const int64_t b1 = ref[ib];
        const int64_t b2 = b1 < w ? ref[ib + 1] : w;
        const ModeEntry mode = kModes[bits.peek(7)];
        if (mode.mode != kModeZero && mode.length > bits.left())
            return fail(0);
        switch (mode.mode) {
        case kModePass:
            bits.skip(mode.length);
            // Nothing is stored and the colour stays: the run continues below b2.
            a0 = b2;
            break;
        case kModeVertical: {
            bits.skip(mode.length);
            const int64_t a1 = b1 + mode.delta;
            if (a1 < 0 || a1 > w || a1 < a0)
                return fail(-5);
            if (a1 < w)
                m_cur.push_back(static_cast<uint32_t>(a1));
            a0 = a1;
            black = !black;
            break;
        }
        case kModeHorizontal: {
            bits.skip(mode.length);
            uint32_t r1 = 0, r2 = 0;
            int r = decodeRun(bits, black, r1);
            if (r == 1)
                r = decodeRun(bits, !black, r2);
            if (r != 1)
                return fail(r);
            // The first run counts from pixel 0 although a0 is -1: runs of 10 and 5 end at 10 and
            // 15. Two runs bring the colour back to what it was, so black is not flipped.
            const int64_t a1 = (a0 < 0 ? 0 : a0) + r1;
            const int64_t a2 = a1 + r2;
            if (a2 > w)
                return fail(-5);
            if (a1 < w)
                m_cur.push_back(static_cast<uint32_t>(a1));
            if (a2 < w)
                m_cur.push_back(static_cast<uint32_t>(a2));
            a0 = a2;
            break;
        }
        case kModeExtension: {
            if (bits.left() < 10)
                return fail(0);
            if ((bits.peek(10) & 7u) != 7u)
                return fail(-3);
            bits.skip(10);
            // decodeUncompressed() reads through m_bitPos, not the window, so the position is
            // handed over here and the window is rebuilt from it afterwards.
            m_bitPos = bits.position();
            const int r = decodeUncompressed(a0, black);
            if (r != 1) {
                if (r == 0)
                    m_bitPos = start;
                return r;
            }
            bits = BitWindow(m_backlog, m_bitPos);
            break;
        }
        case kModeZero:
            if (bits.left() < 12)
                return fail(0);
            return fail(bits.peek(12) == 1 ? 2 : 3);
        default:
            return fail(bits.left() < 7 ? 0 : -2);
        }
    }
    m_bitPos = bits.position();
    m_cur.push_back(static_cast<uint32_t>(w));
    m_cur.push_back(static_cast<uint32_t>(w));
    return m_cur.failed() ? -6 : 1;
}

int CcittDecoder::decodeUncompressed(int64_t& a0, bool& black)
{
    // Pixels coded one by one from a0 on: n zeros and a one (n < 5) are n white pixels and a
    // black one; six bits 000001 are five white pixels; 6 + n zeros, a one and a tag bit are n
    // white pixels (n < 5) and the way out, the tag giving the colour of the run that follows.
    const int64_t w = width();
    int64_t pos = a0 < 0 ? 0 : a0;
    bool colour = black;
    // Stores a change where the colour differs from that of the pixels before, so 0001 after white
    // pixels adds one entry, three pixels on. Returns false before passing the width.
    auto paint = [&](int64_t count, bool ink) {
        if (pos + count > w)
            return false;
        if (count > 0 && ink != colour) {
            m_cur.push_back(static_cast<uint32_t>(pos));
            colour = ink;
        }
        pos += count;
        return true;
    };
    while (true) {
        const size_t available = bitsLeft();
        const uint32_t look = peek(12);
        int zeros = 0;
        while (zeros < 12 && !(look & (0x800u >> zeros)))
            ++zeros;
        // Eleven or more zeros are no code, but they may be the ones peek() added, so the answer
        // is final only with 12 real bits.
        if (zeros > 10)
            return available < 12 ? 0 : -1;
        if (zeros <= 5) {
            if (available < static_cast<size_t>(zeros) + 1)
                return 0;
            skip(static_cast<uint32_t>(zeros) + 1);
            if (!paint(zeros, false) || (zeros < 5 && !paint(1, true)))
                return -5;
            continue;
        }
        if (available < static_cast<size_t>(zeros) + 2)
            return 0;
        // The one sits at bit 11 - zeros of the 12 bits and the tag just below it: after 6 zeros
        // that is bit 4, after 10 it is bit 0.
        const bool tag = (look >> (10 - zeros)) & 1u;
        skip(static_cast<uint32_t>(zeros) + 2);
        if (!paint(zeros - 6, false))
            return -5;
        // Leaving: the run from pos on has the tag's colour.
        if (tag != colour && pos < w)
            m_cur.push_back(static_cast<uint32_t>(pos));
        black = tag;
        // With no pixel coded a0 keeps its value, since -1 and 0 differ for the search of b1.
        if (pos > 0)
            a0 = pos;
        return 1;
    }
}

// count belongs to the caller and survives a 0 result, so a marker split over several inputs goes
// on from the EOLs already counted. The one cut short is given back and read again.
int CcittDecoder::countEols(int& count, int needed, bool tagged)
{
    while (true) {
        const size_t saved = m_bitPos;
        int tag = 0;
        const int e = tagged ? findEolTag(tag) : findEol();
        if (e == 0) {
            m_bitPos = saved;
            return 0;
        }
        if (e < 0)
            return -1;
        if (++count >= needed)
            return 1;
    }
}

uint32_t CcittDecoder::waitOrFull()
{
    compact();
    m_status |= m_room == 0 ? kOutputFull : kInputUsedUp;
    return m_status;
}

// Needs room for a full line, which the decode() loops test first. Painting comes before the swap
// because it reads m_cur; the old reference list becomes the next m_cur, which the line decoders
// clear before use.
void CcittDecoder::emitLine()
{
    const uint32_t bpl = bytesPerLine();
    paintChanges(m_cur.data(), m_cur.size(), width(), m_out);
    m_out += bpl;
    m_room -= bpl;
    completeLine();
    m_ref.swap(m_cur);
}

// ---- group 3, one-dimensional

void SW_CcittG31d::resetState()
{
    m_expectEol = true;
    m_eolCount = 0;
    resetBits();
}

uint32_t SW_CcittG31d::resetCodec()
{
    resetState();
    return HwSwDecompressor::resetCodec();
}

// Once the EOL is consumed m_expectEol is false, so a line that runs out of input is resumed at
// its first run code without looking for the EOL again.
uint32_t SW_CcittG31d::decode()
{
    if (noRunLists())
        return m_status;
    takeInput();
    while (m_room >= bytesPerLine() && bytesPerLine() > 0) {
        if (m_expectEol) {
            const size_t saved = m_bitPos;
            const int r = findEol();
            if (r == 0) {
                m_bitPos = saved;
                break;
            }
            if (r < 0)
                m_bitPos = saved; // the EOL before a line is optional here
            m_expectEol = false;
        }
        const int r = decode1DLine();
        if (r == 1) {
            m_eolCount = 0;
            emitLine();
            m_expectEol = true;
            continue;
        }
        if (r == 0)
            break;
        if (r == 2 || r == 3) {
            // Return to control: after the EOL that ended the last line, five more.
            const int e = countEols(m_eolCount, 5, false);
            if (e == 0) {
                // The next call must go straight to decode1DLine(), which meets the following EOL
                // and leads back here with m_eolCount kept.
                m_expectEol = false;
                compact();
                m_status |= kInputUsedUp;
                return m_status;
            }
            resetState();
            m_status |= e > 0 ? kEndOfData | kInputUsedUp : kDataError;
            return m_status;
        }
        resetState();
        m_status |= failureBit(r);
        return m_status;
    }
    return waitOrFull();
}

// ---- group 3, two-dimensional

void SW_CcittG32d::resetState()
{
    m_expectEol = true;
    m_inRtc = false;
    m_eolCount = 0;
    m_tag = 1;
    m_firstLine = true;
    resetBits();
}

uint32_t SW_CcittG32d::resetCodec()
{
    resetState();
    return HwSwDecompressor::resetCodec();
}

// The tag after each EOL selects the coding of the line: 1 for one-dimensional, 0 for coding
// against the previous line. Unlike in the one-dimensional decoder the EOL is required, as the tag
// comes with it.
uint32_t SW_CcittG32d::decode()
{
    if (noRunLists())
        return m_status;
    takeInput();
    if (m_firstLine && bytesPerLine() > 0) {
        resetLines();
        m_firstLine = false;
    }
    m_status &= ~kLineOpen;
    while (m_room >= bytesPerLine() && bytesPerLine() > 0) {
        // While a return to control is being counted, this value takes the loop past the line
        // decoding and straight to the count.
        int r = 2;
        if (!m_inRtc) {
            if (m_expectEol) {
                const int e = findEolTag(m_tag);
                if (e == 0)
                    break;
                if (e < 0) {
                    resetState();
                    m_status |= kDataError;
                    return m_status;
                }
                m_expectEol = false;
            }
            r = m_tag ? decode1DLine() : decode2DLine();
            if (r == 1) {
                m_eolCount = 0;
                emitLine();
                m_expectEol = true;
                continue;
            }
            if (r == 0)
                break;
            if (r != 2 && r != 3) {
                resetState();
                m_status |= failureBit(r);
                return m_status;
            }
            m_eolCount = 1; // the EOL before this empty line
        }
        // Return to control: EOL + tag, six in a row.
        const int e = countEols(m_eolCount, 6, true);
        if (e == 0) {
            // Remembered so that the next call counts on from m_eolCount and does not take the
            // remaining EOLs for lines.
            m_inRtc = true;
            compact();
            m_status |= kInputUsedUp;
            return m_status;
        }
        resetState();
        m_status |= e > 0 ? kEndOfData | kInputUsedUp : kDataError;
        return m_status;
    }
    return waitOrFull();
}

// ---- group 4

void SW_CcittG4::resetState()
{
    m_firstLine = true;
    m_inEofb = false;
    resetBits();
}

uint32_t SW_CcittG4::resetCodec()
{
    resetState();
    return HwSwDecompressor::resetCodec();
}

// A new block is coded against a white line, so the reference is reset at the next decode(). The
// backlog is left as it is.
uint32_t SW_CcittG4::startBlock(int32_t blockBytes, int32_t blockLines)
{
    m_firstLine = true;
    return HwSwDecompressor::startBlock(blockBytes, blockLines);
}

// Lines follow one another without EOLs, so zero bits in place of a mode lead to the end marker. A
// block with an expected size stops after its last line: 30 bytes at 10 per line end the call
// after three lines.
uint32_t SW_CcittG4::decode()
{
    if (noRunLists())
        return m_status;
    takeInput();
    const uint32_t bpl = bytesPerLine();
    if (m_firstLine) {
        resetLines();
        m_firstLine = false;
    }
    while (!m_inEofb && m_room >= bpl && bpl > 0) {
        const bool bounded = m_expectedBytes > 0;
        const int r = decode2DLine();
        if (r == 1) {
            emitLine();
            if (bounded) {
                m_expectedBytes -= bpl;
                if (m_expectedBytes <= 0) {
                    // The block's lines are done; a trailing EOFB is still recognised later.
                    m_expectedBytes = 0;
                    compact();
                    m_status |= m_room == 0 ? kOutputFull : kInputUsedUp;
                    return m_status;
                }
            }
            continue;
        }
        if (r == 0) {
            compact();
            m_status |= kInputUsedUp;
            return m_status;
        }
        if (r == 2 || r == 3) {
            // Kept over calls, so that a marker cut off by the end of the input is continued and
            // not decoded as a line.
            m_inEofb = true;
            break;
        }
        resetState();
        m_status |= failureBit(r);
        return m_status;
    }
    if (m_inEofb) {
        const size_t saved = m_bitPos;
        // One EOL is enough to end the data. Eight zeros and a one also lead here from the mode
        // table, but are too short for an EOL and give a data error.
        int e = findEol();
        if (e == 1) {
            const size_t afterFirst = m_bitPos;
            if (findEol() != 1)
                m_bitPos = afterFirst;
            resetState();
            m_status |= kEndOfData | kInputUsedUp;
            return m_status;
        }
        if (e == 0) {
            m_bitPos = saved;
            compact();
            m_status |= kInputUsedUp;
            return m_status;
        }
        resetState();
        m_status |= kDataError;
        return m_status;
    }
    compact();
    m_status |= m_room == 0 ? kOutputFull : kInputUsedUp;
    return m_status;
}

// ---- modified Huffman rows

uint32_t SW_TiffRle::resetCodec()
{
    resetBits();
    m_counted = false;
    return HwSwDecompressor::resetCodec();
}

uint32_t SW_TiffRle::startBlock(int32_t blockBytes, int32_t blockLines)
{
    m_counted = blockBytes > 0;
    return HwSwDecompressor::startBlock(blockBytes, blockLines);
}

void SW_TiffRle::finishCutRow()
{
    // What was decoded is kept; the rest of the line is white, also when a black run was cut.
    if (m_cur.size() % 2 != 0)
        m_cur.push_back(m_cur.back());
    m_cur.push_back(width());
    m_cur.push_back(width());
    emitLine();
    resetBits();
}

// Rows have no EOL, so one met in a row is a data error like other bad codes. The damaged row is
// still painted as far as it was read, and the remaining backlog is dropped.
uint32_t SW_TiffRle::decode()
{
    if (noRunLists())
        return m_status;
    takeInput();
    // Input that ends inside a row means waiting, unless the block's size is known and its last
    // byte has arrived.
    const bool blockRead = m_counted && m_blockBytes == 0;
    const uint32_t bpl = bytesPerLine();
    bool any = false;
    while (m_room >= bpl && bpl > 0) {
        const int r = decode1DLine();
        if (r == 0) {
            // The block's bytes are all here: a row they cut short is finished as far as it goes.
            if (blockRead && !m_cur.empty()) {
                finishCutRow();
                any = true;
            }
            break;
        }
        if (r == -6) {
            resetBits();
            m_status |= kFatal;
            return m_status;
        }
        if (r != 1) {
            finishCutRow();
            m_status |= kDataError;
            return m_status;
        }
        emitLine();
        any = true;
        // Position 13 moves to 16, and 16 stays. The result cannot pass the backlog's end, which
        // is itself a whole number of bytes.
        m_bitPos = (m_bitPos + 7) / 8 * 8; // the next row starts at a byte boundary
    }
    compact();
    if (m_room == 0)
        m_status |= kOutputFull;
    // A call that starts with no room decodes nothing and reports both bits; one that fills the
    // output with rows reports output full alone.
    if (m_room != 0 || !any)
        m_status |= kInputUsedUp;
    return m_status;
}

} // namespace qz
