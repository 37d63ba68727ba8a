#pragma once
// Base of the line codecs: whole lines from an input byte stream, compressed bytes to an output
// byte stream. Results: 1 success, 2 output failed, 3 input failed (short read), 4 no memory or
// work memory too small, 5 invalid argument, 6 not available in this state.
#include <cstdint>
#include <iosfwd>

namespace qz {

enum CompressionType : int {
    kCompressionG3 = 2,
    kCompressionG4 = 3,
    kCompressionPackBits = 4,
    kCompressionDeflate = 5,
    kCompressionZLib = 6,
    kCompressionSeedrow = 7,
    kCompressionLZW = 8,
    kCompressionCCITTRLE = 9,
    kCompressionHalvark = 10,
};

enum CodecResult : int {
    kCodecOk = 1,
    kCodecOutputFailed = 2,
    kCodecInputFailed = 3,
    kCodecNoMemory = 4,
    kCodecInvalid = 5,
    kCodecWrongState = 6,
};

struct LineGeometry {
    uint32_t bitsPerLine { 0 };
    uint32_t trailingBytes { 0 };

    uint32_t dataBytes() const { return static_cast<uint32_t>((uint64_t(bitsPerLine) + 7) / 8); }
};

struct CompressorParams {
    uint32_t word[5] {};
};

class Compressor {
public:
    virtual ~Compressor() = default;

    virtual int finish(std::ostream* out) = 0;
    virtual int compressLines(std::istream& in, std::ostream& out, uint32_t count) = 0;
    virtual int init(const CompressorParams& params, const LineGeometry& geometry, uint32_t& workSize);
    virtual int initOwnBuffers(const CompressorParams& params, const LineGeometry& geometry);
    virtual int setWorkMemory(void* memory, uint32_t size);
    virtual uint32_t workMemorySize(const CompressorParams& params, const LineGeometry& geometry);
    virtual int start();
    virtual int checkParams(const CompressorParams& params, const LineGeometry& geometry);

    // The codec of a compression type code (2-9); null for any other code.
    static Compressor* create(int type);

protected:
    // Reads one line's data bytes into line and drops its trailing bytes; false on a short read.
    bool readLine(std::istream& in, uint8_t* line);
    static bool writeBytes(std::ostream& out, const void* data, size_t size);

    LineGeometry m_geometry;
    CompressorParams m_params;
    uint32_t m_workSize { 0 };
    uint8_t* m_work { nullptr };
};

} // namespace qz
