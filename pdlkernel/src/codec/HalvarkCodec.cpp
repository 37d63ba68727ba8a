#include "codec/HalvarkCodec.h"

#include "codec/HalvarkTables.h"

#include <algorithm>

namespace qz::halvark {

// ---- bit parts

void PartWriter::put(uint32_t value, unsigned bits)
{
    for (unsigned i = bits; i-- > 0;) {
        if (m_bits % 8 == 0)
            m_bytes.push_back(0);
        if (value & (1u << i))
            m_bytes.back() |= static_cast<uint8_t>(0x80u >> (m_bits % 8));
        ++m_bits;
    }
}

void PartWriter::truncate(size_t bits)
{
    m_bits = bits;
    m_bytes.resize((bits + 7) / 8);
    if (bits % 8)
        m_bytes.back() &= static_cast<uint8_t>(0xFF00u >> (bits % 8));
}

namespace {

// MSB-first reader over one part; reading past its end fails.
class PartReader {
public:
    PartReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) { }
    bool read(unsigned bits, uint32_t& value)
    {
        if (!peek(bits, value))
            return false;
        m_pos += bits;
        return true;
    }
    bool peek(unsigned bits, uint32_t& value) const
    {
        if (m_pos + bits > m_size * 8)
            return false;
        value = 0;
        for (unsigned i = 0; i < bits; ++i) {
            const size_t p = m_pos + i;
            value = (value << 1) | ((m_bytes[p / 8] >> (7 - p % 8)) & 1u);
        }
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_pos { 0 };
};

uint32_t byteOf(uint32_t v, int i)
{
    return (v >> (8 * i)) & 0xFF;
}

// 24-bit delta number of z against the prediction f.
uint32_t deltaNumber(uint32_t f, uint32_t z)
{
    const uint32_t f1 = byteOf(f, 1), z1 = byteOf(z, 1);
    const uint32_t r1 = kRanks.rank[f1][z1];
    const uint32_t r0 = kRanks.rank[(byteOf(f, 0) - f1 + 128) & 0xFF][(byteOf(z, 0) - z1 + 128) & 0xFF];
    const uint32_t r2 = kRanks.rank[(byteOf(f, 2) - f1 + 128) & 0xFF][(byteOf(z, 2) - z1 + 128) & 0xFF];
    return kSpreadR1[r1] | kSpreadR0[r0] | kSpreadR2[r2];
}

uint32_t deltaValue(uint32_t f, uint32_t d)
{
    const uint32_t ranks = kUnspread[0][d & 0xFF] | kUnspread[1][(d >> 8) & 0xFF] | kUnspread[2][(d >> 16) & 0xFF];
    const uint32_t f1 = byteOf(f, 1);
    const uint32_t z1 = kRanks.value[f1][byteOf(ranks, 1)];
    const uint32_t z0 = (z1 + kRanks.value[(byteOf(f, 0) - f1 + 128) & 0xFF][byteOf(ranks, 0)] - 128) & 0xFF;
    const uint32_t z2 = (z1 + kRanks.value[(byteOf(f, 2) - f1 + 128) & 0xFF][byteOf(ranks, 2)] - 128) & 0xFF;
    return z0 | (z1 << 8) | (z2 << 16);
}

uint32_t nibbleCount(uint32_t m)
{
    return m < 0x10 ? 1 : m < 0x100 ? 2 : m < 0x1000 ? 3 : m < 0x10000 ? 4 : 5;
}

void appendPart(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, bool wordSwap)
{
    std::vector<uint8_t> part = bytes;
    if (wordSwap && part.size() % 2)
        part.push_back(0);
    while ((part.size() + 2) % 8)
        part.push_back(0);
    if (wordSwap)
        for (size_t i = 0; i + 1 < part.size(); i += 2)
            std::swap(part[i], part[i + 1]);
    const size_t length = (part.size() + 2) / 8;
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), part.begin(), part.end());
}

} // namespace

// ---- encoder

template <bool Rgb>
LineEncoder<Rgb>::LineEncoder(uint32_t width) : m_width(width), m_previous(width), m_current(width)
{
}

template <bool Rgb> void LineEncoder<Rgb>::base2(uint32_t base, uint32_t n)
{
    uint32_t k = 0;
    while ((2u << k) - 1 <= n) // 2^(k+1) - 1 <= n
        ++k;
    const uint32_t value = n - ((1u << k) - 1);
    for (uint32_t i = k; i-- > 0;)
        command(base + ((value >> i) & 1));
}

template <bool Rgb> void LineEncoder<Rgb>::base4(uint32_t base, uint32_t n)
{
    uint32_t k = 1;
    uint64_t start = 1; // (4^k - 1) / 3
    while (start * 4 + 1 <= n) {
        start = start * 4 + 1;
        ++k;
    }
    const uint64_t value = n - start;
    for (uint32_t i = k; i-- > 0;)
        command(base + static_cast<uint32_t>((value >> (2 * i)) & 3));
}

template <bool Rgb> void LineEncoder<Rgb>::copyRun(uint32_t n)
{
    if constexpr (Rgb)
        base4(8, n);
    else
        base2(4, n);
}

template <bool Rgb> void LineEncoder<Rgb>::runOfF(uint32_t n)
{
    base2(Rgb ? 12 : 6, n);
}

template <bool Rgb> void LineEncoder<Rgb>::escape()
{
    if constexpr (Rgb) {
        command(1);
        m_data.put(0, 4);
    } else {
        command(3);
        m_data.put(0, 4);
    }
}

template <bool Rgb> void LineEncoder<Rgb>::flushLiterals()
{
    const uint32_t n = static_cast<uint32_t>(m_literals.size());
    if (n == 0)
        return;
    if constexpr (Rgb) {
        base2(14, n); // the pixels are in the data part already
    } else {
        uint32_t k = 0;
        while ((2u << k) - 1 <= n)
            ++k;
        const uint32_t value = n - ((1u << k) - 1);
        for (uint32_t i = k; i-- > 0;) {
            command(1);
            m_data.put((value >> i) & 1, 2);
        }
        for (uint32_t p : m_literals)
            m_data.put(p, 8);
    }
    m_literals.clear();
}

template <bool Rgb> void LineEncoder<Rgb>::afterSymbol(Symbol s)
{
    if (m_h == kDelta && s != kRunOfF)
        m_candidate.active = false;
    m_h = s;
}

// A run of f of length g at x, with the repeat detection; returns where coding goes on.
template <bool Rgb> uint32_t LineEncoder<Rgb>::runOfFAt(uint32_t x, uint32_t g)
{
    flushLiterals();
    const uint32_t e = x + g;
    if (m_h == kDelta) {
        Candidate& c = m_candidate;
        if (!c.active || e > c.end + 32) {
            c = { true, m_data.bits(), m_command.bits(), g, g, 1, m_f, m_o, x, e };
        } else {
            c.c = std::min(c.c, g);
            ++c.n;
            if (c.n / 2 > 2 * c.c && m_a < 250) {
                m_data.truncate(c.dataBits);
                m_command.truncate(c.commandBits);
                const uint32_t count = std::min(c.c, 250 - m_a);
                m_a += count;
                for (uint32_t i = 0; i < count; ++i)
                    escape();
                if (c.m > count)
                    runOfF(c.m - count);
                m_f = c.f;
                m_o = c.o;
                c.active = false;
                m_h = kRunOfF;
                return c.start + c.m;
            }
        }
    }
    runOfF(g);
    afterSymbol(kRunOfF);
    return e;
}

template <bool Rgb> void LineEncoder<Rgb>::finishBlock(std::vector<uint8_t>& out)
{
    m_command.put(0, 4); // end mark
    appendPart(out, m_data.bytes(), !Rgb);
    appendPart(out, m_command.bytes(), !Rgb);
}

template <bool Rgb>
void LineEncoder<Rgb>::compressLine(const uint8_t* line, std::vector<uint8_t>& out, uint32_t pixelStep,
    uint32_t componentDistance)
{
    const uint32_t w = m_width;
    for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = line + size_t(x) * pixelStep;
        m_current[x] = Rgb ? p[0] | (uint32_t(p[componentDistance]) << 8) | (uint32_t(p[2 * componentDistance]) << 16)
                           : p[0];
    }
    m_data.clear();
    m_command.clear();
    m_literals.clear();
    m_f = white();
    m_o = 0;
    m_h = kLiteral;
    m_candidate.active = false;
    const bool first = m_lineCounter == 0;
    uint32_t x = 0;
    while (x < w) {
        const uint32_t z = m_current[x];
        if (first && z == white()) {
            uint32_t n = 1;
            while (x + n < w && m_current[x + n] == white())
                ++n;
            flushLiterals();
            if (m_f != white()) {
                m_o = m_f;
                m_f = white();
            }
            copyRun(n);
            afterSymbol(kOther);
            x += n;
            continue;
        }
        if (!first && z == m_previous[x]) {
            uint32_t n = 0;
            flushLiterals();
            while (x + n < w && m_current[x + n] == m_previous[x + n]) {
                const uint32_t v = m_current[x + n];
                if (v != m_f) {
                    m_o = m_f;
                    m_f = v;
                }
                ++n;
            }
            copyRun(n);
            afterSymbol(kOther);
            x += n;
            continue;
        }
        if (z == m_f) {
            uint32_t g = 1;
            while (x + g < w && m_current[x + g] == m_f)
                ++g;
            x = runOfFAt(x, g);
            continue;
        }
        if (z == m_o) {
            flushLiterals();
            command(0);
            if constexpr (!Rgb)
                m_data.put(0, 1);
            std::swap(m_o, m_f);
            afterSymbol(kOther);
            ++x;
            continue;
        }
        if constexpr (Rgb) {
            if (!first && ((x > 0 && z == m_previous[x - 1]) || (x + 1 < w && z == m_previous[x + 1]))) {
                flushLiterals();
                command(x > 0 && z == m_previous[x - 1] ? 6 : 7);
                m_o = m_f;
                m_f = z;
                afterSymbol(kOther);
                ++x;
                continue;
            }
        }
        uint32_t i = 0;
        if (m_a > 1) {
            if (x + m_a - 1 >= w)
                i = 1;
            else
                for (uint32_t k = 1; k < m_a && !i; ++k)
                    i = m_current[x + k] != z;
        }
        const uint32_t r = Rgb ? deltaNumber(m_f, z) : kRanks.rank[m_f][z];
        const bool delta = Rgb ? ((r < 0x100000 && i == 0) || r < 0x10000) : ((r <= 15 && i == 0) || r <= 7);
        m_o = m_f;
        m_f = z;
        if (delta) {
            const bool single = i != 0 || (!Rgb && m_h == kLiteral && (r == 2 || r == 3));
            flushLiterals();
            if constexpr (Rgb) {
                const uint32_t n = nibbleCount(single ? 16 * r : r);
                command(n);
                m_data.put(r, 4 * n);
            } else {
                const uint32_t m = single ? (r <= 1 ? 4 * r : 2 * r) : r;
                const uint32_t code = m <= 1 ? 0 : m <= 3 ? 1 : m <= 7 ? 2 : 3;
                command(code);
                m_data.put(r, code + 1);
            }
            if (single) {
                m_a = 1;
                m_candidate.active = false;
                x += 1;
            } else {
                x += m_a;
            }
            afterSymbol(kDelta);
            continue;
        }
        // Literal.
        m_literals.push_back(z);
        if constexpr (Rgb)
            m_data.put(z, 24);
        ++x;
        if (i != 0) {
            m_candidate.active = false;
            if (m_literals.size() == 1 && x < w) {
                const uint32_t next = m_current[x];
                m_literals.push_back(next);
                if constexpr (Rgb)
                    m_data.put(next, 24);
                if (next != m_f) {
                    m_o = m_f;
                    m_f = next;
                }
                ++x;
            }
        }
        if (m_literals.size() >= 2) {
            m_a = 1;
            m_candidate.active = false;
        }
        afterSymbol(kLiteral);
    }
    flushLiterals();
    finishBlock(out);
    ++m_lineCounter;
    m_previous.swap(m_current);
}

// ---- decoder

template <bool Rgb>
LineDecoder<Rgb>::LineDecoder(uint32_t width) : m_width(width), m_previous(width), m_current(width)
{
}

template <bool Rgb>
typename LineDecoder<Rgb>::Result LineDecoder<Rgb>::decodeLine(const uint8_t* data, size_t available, size_t& used,
    uint8_t* line, uint32_t pixelStep, uint32_t componentDistance)
{
    used = 0;
    if (available < 2)
        return kNeedInput;
    const size_t la = size_t((data[0] << 8) | data[1]) * 8;
    if (la < 2)
        return kCorrupt; // no length: the block cannot be passed over either
    if (available < la + 2)
        return kNeedInput;
    const size_t lb = size_t((data[la] << 8) | data[la + 1]) * 8;
    if (lb < 2)
        return kCorrupt;
    if (available < la + lb)
        return kNeedInput;
    used = la + lb;
    if (!decodeCommands(data, la, lb))
        return kCorrupt;
    for (uint32_t x = 0; x < m_width; ++x) {
        uint8_t* p = line + size_t(x) * pixelStep;
        const uint32_t v = m_current[x];
        p[0] = static_cast<uint8_t>(v);
        if constexpr (Rgb) {
            p[componentDistance] = static_cast<uint8_t>(v >> 8);
            p[2 * componentDistance] = static_cast<uint8_t>(v >> 16);
        }
    }
    ++m_lineCounter;
    m_previous.swap(m_current);
    return kDone;
}

template <bool Rgb> bool LineDecoder<Rgb>::decodeCommands(const uint8_t* block, size_t la, size_t lb)
{
    // 8-bit parts are 16-bit words stored low byte first; turn them into one bit sequence.
    std::vector<uint8_t> dataPart(block + 2, block + la);
    std::vector<uint8_t> commandPart(block + la + 2, block + la + lb);
    if (!Rgb) {
        for (auto* part : { &dataPart, &commandPart }) {
            if (part->size() % 2)
                return false;
            for (size_t i = 0; i + 1 < part->size(); i += 2)
                std::swap((*part)[i], (*part)[i + 1]);
        }
    }
    PartReader data(dataPart.data(), dataPart.size());
    PartReader commands(commandPart.data(), commandPart.size());
    const unsigned commandBits = Rgb ? 4 : 3;
    const uint32_t white = Rgb ? 0xFFFFFFu : 0xFFu;
    const bool first = m_lineCounter == 0;
    uint32_t f = white, o = 0;
    uint32_t x = 0;
    const uint32_t w = m_width;

    auto produce = [&](uint32_t v) {
        if (v != f) {
            o = f;
            f = v;
        }
    };
    auto fill = [&](uint32_t v, uint32_t n) {
        if (n > w - x)
            return false;
        for (uint32_t k = 0; k < n; ++k)
            m_current[x++] = v;
        return true;
    };
    // Digits of a length: the first digit is given; more follow while the next command has the base.
    auto digits = [&](uint32_t base, uint32_t radix, uint32_t firstDigit, uint32_t& n) {
        uint64_t value = firstDigit;
        uint32_t k = 1;
        uint32_t next;
        while (commands.peek(commandBits, next) && next >= base && next < base + radix) {
            commands.read(commandBits, next);
            value = value * radix + (next - base);
            if (++k > (radix == 2 ? 16u : 9u))
                return false;
        }
        uint64_t offset = 0; // (radix^k - 1) / (radix - 1)
        for (uint32_t i = 0; i < k; ++i)
            offset = offset * radix + 1;
        const uint64_t total = offset + value;
        if (total > w)
            return false;
        n = static_cast<uint32_t>(total);
        return true;
    };
    auto copyRun = [&](uint32_t n) {
        if (n > w - x)
            return false;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t v = first ? white : m_previous[x];
            produce(v);
            m_current[x++] = v;
        }
        return true;
    };

    while (x < w) {
        uint32_t c;
        if (!commands.read(commandBits, c))
            return false;
        if constexpr (Rgb) {
            if (c == 0) {
                const uint32_t v = o;
                produce(v);
                if (!fill(v, 1))
                    return false;
            } else if (c <= 5) {
                uint32_t d;
                if (!data.read(4 * c, d))
                    return false;
                const bool leadingZero = (d >> (4 * (c - 1))) == 0;
                if (c == 1 && d == 0) {
                    if (!fill(f, 1))
                        return false;
                    ++m_a;
                } else {
                    const uint32_t v = deltaValue(f, d);
                    produce(v);
                    if (leadingZero) {
                        if (!fill(v, 1))
                            return false;
                        m_a = 1;
                    } else if (!fill(v, m_a)) {
                        return false;
                    }
                }
            } else if (c == 6 || c == 7) {
                uint32_t v = white;
                if (!first) {
                    if (c == 6 && x > 0)
                        v = m_previous[x - 1];
                    else if (c == 7 && x + 1 < w)
                        v = m_previous[x + 1];
                }
                produce(v);
                if (!fill(v, 1))
                    return false;
            } else if (c <= 11) {
                uint32_t n;
                if (!digits(8, 4, c - 8, n) || !copyRun(n))
                    return false;
            } else if (c <= 13) {
                uint32_t n;
                if (!digits(12, 2, c - 12, n) || !fill(f, n))
                    return false;
            } else {
                uint32_t n;
                if (!digits(14, 2, c - 14, n) || n > w - x)
                    return false;
                for (uint32_t k = 0; k < n; ++k) {
                    uint32_t p;
                    if (!data.read(24, p))
                        return false;
                    const uint32_t v = p; // ch2, ch1, ch0 from the high nibble down
                    produce(v);
                    m_current[x++] = v;
                }
                if (n >= 2)
                    m_a = 1;
            }
        } else {
            uint32_t d;
            switch (c) {
            case 0:
                if (!data.read(1, d))
                    return false;
                if (d == 0) {
                    const uint32_t v = o;
                    produce(v);
                    if (!fill(v, 1))
                        return false;
                } else {
                    const uint32_t v = kRanks.value[f][1];
                    produce(v);
                    if (!fill(v, m_a))
                        return false;
                }
                break;
            case 1: {
                if (!data.read(2, d))
                    return false;
                if (d >= 2) {
                    const uint32_t v = kRanks.value[f][d];
                    produce(v);
                    if (!fill(v, m_a))
                        return false;
                    break;
                }
                // Literal count: code 1 with a data item 0x, while the next ones are too.
                uint64_t value = d;
                uint32_t k = 1;
                uint32_t nextCommand, nextBit;
                while (commands.peek(3, nextCommand) && nextCommand == 1 && data.peek(1, nextBit) && nextBit == 0) {
                    commands.read(3, nextCommand);
                    data.read(2, d);
                    value = value * 2 + d;
                    if (++k > 16)
                        return false;
                }
                const uint64_t n = ((uint64_t(1) << k) - 1) + value;
                if (n > w - x)
                    return false;
                for (uint64_t i = 0; i < n; ++i) {
                    if (!data.read(8, d))
                        return false;
                    produce(d);
                    m_current[x++] = d;
                }
                if (n >= 2)
                    m_a = 1;
                break;
            }
            case 2:
            case 3: {
                const unsigned bits = c + 1;
                if (!data.read(bits, d))
                    return false;
                const uint32_t half = 1u << (bits - 1);
                if (c == 3 && d == 0) {
                    if (!fill(f, 1))
                        return false;
                    ++m_a;
                } else if (d == 0) {
                    return false;
                } else {
                    const uint32_t v = kRanks.value[f][d];
                    produce(v);
                    if (d >= half) {
                        if (!fill(v, m_a))
                            return false;
                    } else {
                        if (!fill(v, 1))
                            return false;
                        m_a = 1;
                    }
                }
                break;
            }
            case 4:
            case 5: {
                uint32_t n;
                if (!digits(4, 2, c - 4, n) || !copyRun(n))
                    return false;
                break;
            }
            default: {
                uint32_t n;
                if (!digits(6, 2, c - 6, n) || !fill(f, n))
                    return false;
                break;
            }
            }
        }
    }
    uint32_t endMark;
    return commands.read(Rgb ? 4 : 4, endMark) && endMark == 0;
}

template class LineEncoder<false>;
template class LineEncoder<true>;
template class LineDecoder<false>;
template class LineDecoder<true>;

} // namespace qz::halvark
