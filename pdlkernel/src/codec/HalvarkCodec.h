#pragma once
// Halvark: lossless line blocks for 8-bit grey and 24-bit colour lines, each line coded against a
// small state (current value f, other value o, repeat count a) and the line above.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz {

namespace halvark {

// MSB-first bit sequence that can be cut back to an earlier length.
class PartWriter {
public:
    void put(uint32_t value, unsigned bits);
    size_t bits() const { return m_bits; }
    void truncate(size_t bits);
    void clear() { truncate(0); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_bits { 0 };
};

// Line coder shared by both depths; Rgb selects the 24-bit commands.
template <bool Rgb> class LineEncoder {
public:
    explicit LineEncoder(uint32_t width);
    // Appends the line's block to out. 8-bit: one byte per pixel; 24-bit: three channel bytes per
    // pixel, pixelStep bytes apart (channel c at c * componentDistance).
    void compressLine(const uint8_t* line, std::vector<uint8_t>& out, uint32_t pixelStep = Rgb ? 3 : 1,
        uint32_t componentDistance = 1);
    uint32_t repeatCount() const { return m_a; }
    uint32_t lineCounter() const { return m_lineCounter; }

private:
    enum Symbol { kLiteral, kDelta, kRunOfF, kOther };
    struct Candidate {
        bool active { false };
        size_t dataBits { 0 }, commandBits { 0 };
        uint32_t m { 0 }, c { 0 }, n { 0 };
        uint32_t f { 0 }, o { 0 };
        uint32_t start { 0 }, end { 0 };
    };

    static constexpr uint32_t white() { return Rgb ? 0xFFFFFFu : 0xFFu; }
    void command(uint32_t code) { m_command.put(code, Rgb ? 4 : 3); }
    void base2(uint32_t base, uint32_t n);
    void base4(uint32_t base, uint32_t n);
    void copyRun(uint32_t n);
    void runOfF(uint32_t n);
    void flushLiterals();
    void escape();
    void afterSymbol(Symbol s);
    uint32_t runOfFAt(uint32_t x, uint32_t g);
    void finishBlock(std::vector<uint8_t>& out);

    uint32_t m_width;
    uint32_t m_a { 1 };
    uint32_t m_lineCounter { 0 };
    std::vector<uint32_t> m_previous;
    std::vector<uint32_t> m_current;
    // Pending literal pixels: unbounded, since a literal run must never be split.
    std::vector<uint32_t> m_literals;
    PartWriter m_data;
    PartWriter m_command;
    uint32_t m_f { 0 }, m_o { 0 };
    Symbol m_h { kLiteral };
    Candidate m_candidate;
};

template <bool Rgb> class LineDecoder {
public:
    enum Result { kDone = 0, kNeedInput = 1, kCorrupt = 512 };

    explicit LineDecoder(uint32_t width);
    // Decodes the block at data (available bytes) into one line (layout as the encoder's input).
    // used: the block's length when it is complete (also for a corrupt block, which counts as read).
    Result decodeLine(const uint8_t* data, size_t available, size_t& used, uint8_t* line,
        uint32_t pixelStep = Rgb ? 3 : 1, uint32_t componentDistance = 1);
    uint32_t repeatCount() const { return m_a; }

private:
    bool decodeCommands(const uint8_t* block, size_t la, size_t lb);

    uint32_t m_width;
    uint32_t m_a { 1 };
    uint32_t m_lineCounter { 0 };
    std::vector<uint32_t> m_previous;
    std::vector<uint32_t> m_current;
};

} // namespace halvark

using Halvark8bCompressor = halvark::LineEncoder<false>;
using Halvark24bCompressor = halvark::LineEncoder<true>;
using Halvark8bDecompressor = halvark::LineDecoder<false>;
using Halvark24bDecompressor = halvark::LineDecoder<true>;

} // namespace qz
