#pragma once
#include "codec/Compressor.h"

#include <cstddef>

struct z_stream_s;

namespace qz {

// Deflate: lines collected in a block buffer, deflated by zlib with its memory taken from the
// work memory; bytes leave through a 4096-byte staging buffer.
class ZLibFlateCompressor : public Compressor {
public:
    ZLibFlateCompressor();
    ~ZLibFlateCompressor() override;

    int finish(std::ostream* out) override;
    int compressLines(std::istream& in, std::ostream& out, uint32_t count) override;
    uint32_t workMemorySize(const CompressorParams& params, const LineGeometry& geometry) override;
    int start() override;
    int checkParams(const CompressorParams& params, const LineGeometry& geometry) override;

    // zlib's memory for one engine with these settings (its own estimate plus its state).
    static uint32_t engineMemory(int memLevel, int windowBits);

protected:
    virtual bool zlibFormat() const { return false; }

    int level() const { return static_cast<int>(m_params.word[0] & 0xFFFF); }
    uint32_t blockSize() const { return m_params.word[1]; }
    int memLevel() const { return static_cast<int>(m_params.word[2] & 0xFFFF); }
    int windowBits() const { return static_cast<int>(m_params.word[2] >> 16); }
    int strategy() const;

    // Writes compressed bytes through the staging buffer.
    bool writeCompressed(std::ostream& out, const uint8_t* data, size_t size);
    // Reads one line into the block buffer; zlib also adds it to its checksum.
    virtual bool readLineToBlock(std::istream& in);
    bool deflateBlock(std::ostream& out, bool final);
    void endEngine();

    struct Arena {
        uint8_t* base { nullptr };
        size_t size { 0 };
        size_t used { 0 };
    };
    static void* arenaAlloc(void* opaque, unsigned items, unsigned size);
    static void arenaFree(void* opaque, void* address);

    z_stream_s* m_stream { nullptr };
    bool m_engineOpen { false };
    Arena m_arena;
    uint8_t* m_block { nullptr };
    uint32_t m_blockFill { 0 };
    uint8_t m_staging[4096] {};
    uint32_t m_stagingFill { 0 };
    bool m_headerPending { false };
    uint32_t m_adler { 1 };
};

// The same data in the zlib format: two header bytes, deflate data, Adler-32 (big-endian).
class ZLibCompressor : public ZLibFlateCompressor {
protected:
    bool zlibFormat() const override { return true; }
};

} // namespace qz
