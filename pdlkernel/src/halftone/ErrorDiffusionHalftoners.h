#pragma once
// Error-diffusion halftoners in 16.16 fixed point: Floyd-Steinberg weights, and a random split of
// each error between the pixel below and the next one. Lines alternate direction (even device
// lines forward).
#include "halftone/HalftonerBase.h"
#include "scaling/MotherGenerator.h"

#include <array>
#include <vector>

// The first 16,384 bytes of the byte stream of a generator seeded with 0.
const std::array<uint8_t, 16384>& randomByteTable();

class ErrorDiffusionBasedHalftoner : public HalftonerBase {
public:
    int processBand(IRasterBuffer& band, IRasterBuffer& output) override;

protected:
    // Rewrites pixel-interleaved lines of n planes so that each line holds plane after plane.
    void deinterleave(uint8_t* data, int32_t lineLength, int32_t lines, int n);
    virtual void processLines8(Addressing& a) = 0;
    virtual void processLines1(Addressing& a) = 0;

    std::vector<uint8_t> m_conversion;
};

class LinearBasedHalftoner : public ErrorDiffusionBasedHalftoner {
public:
    static constexpr int32_t FullDot = 0xFF0000;
    static constexpr int32_t InitialError = static_cast<int32_t>(0xFFE00000u);

    LinearBasedHalftoner();

    int initialise(int mode, const uint16_t* const* inkingTables, uint8_t inkingInkCount, uint16_t sampleCount,
        const uint8_t* const* matrices, uint8_t matrixInks, uint16_t matrixHeight, uint16_t matrixWidth) override;
    int setUp(IParameterSet& parameters, IRasterBuffer& band) override;
    void reset() override;

    int32_t fullInk(int ink) const { return m_fullInk[ink]; }
    int32_t lut(int ink, int level) const { return m_lut[ink][level]; }

protected:
    // Per-plane pass over one line; e is the plane's error row (pixel i uses cell i + 1).
    struct Pass {
        const uint8_t* in;
        uint32_t* out;
        int32_t* e;
        const int32_t* lut;
        int32_t fullInk;
        int32_t threshold;
    };
    void processLines8(Addressing& a) override;
    void processLines1(Addressing& a) override;
    virtual void forwardLine8(const Pass& p) = 0;
    virtual void backwardLine8(const Pass& p) = 0;
    virtual void forwardLine1(const Pass& p) = 0;
    virtual void backwardLine1(const Pass& p) = 0;
    virtual void pageReset() { }
    void initErrorRows();
    // Clears the output words that the window touches.
    void clearWindowWords(uint32_t* out) const;
    // Copies the window's words unchanged (full-ink ink reduction).
    void copyWindowWords(const uint8_t* in, uint32_t* out) const;
    // Input bit of window pixel k of a 1-bit line.
    bool inputBit(const uint8_t* in, int32_t k) const
    {
        const int64_t b = outputBit(k);
        return (in[b >> 3] & (0x80u >> (b & 7))) != 0;
    }
    Pass pass(const Addressing& a, int plane) const;

    std::vector<std::array<int32_t, 256>> m_luts;
    const int32_t* m_lut[MaxPlanes] {};
    int32_t m_fullInk[MaxPlanes] {};
    std::vector<int32_t> m_errorRows;
    MotherGenerator m_generator;
    std::array<int32_t, 256> m_identity {};
};

class FloydSteinbergHalftoner : public LinearBasedHalftoner {
public:
    FloydSteinbergHalftoner() { m_kind = 1; }

protected:
    void forwardLine8(const Pass& p) override;
    void backwardLine8(const Pass& p) override;
    void forwardLine1(const Pass& p) override;
    void backwardLine1(const Pass& p) override;

private:
    template <class Level> void line(const Pass& p, bool forward, Level level);
};

class RandomEDHalftoner : public LinearBasedHalftoner {
public:
    RandomEDHalftoner() { m_kind = 2; }

protected:
    void forwardLine8(const Pass& p) override;
    void backwardLine8(const Pass& p) override;
    void forwardLine1(const Pass& p) override;
    void backwardLine1(const Pass& p) override;
    void pageReset() override { m_generator.emptyStream(); }

private:
    // One split step of window pixel k with random byte r.
    void split(const Pass& p, int32_t k, int32_t level, uint8_t r, int32_t& carry, int32_t next);
    // A group of 32 pixels from k0 (forward) or down to k0 (backward), table bytes from m_index.
    void group(const Pass& p, int32_t k0, bool forward, int32_t& carry);
    void line1(const Pass& p, bool forward);

    uint32_t m_index { 0 };
};
