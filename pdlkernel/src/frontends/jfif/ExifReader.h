#pragma once
// The resolution of an EXIF APP1 segment: XResolution, YResolution and ResolutionUnit of IFD0,
// read from the bytes as they arrive, written into the JPEG record's density fields.
#include <cstddef>
#include <cstdint>

struct JpegDensity {
    uint8_t unit { 1 };
    uint16_t x { 72 };
    uint16_t y { 72 };
};

class ExifReader {
public:
    static constexpr int kMaxDeferred = 8;

    // A reader for a segment body of `length` bytes (the length field excluded).
    void begin(uint32_t length);
    // Takes bytes of the body from the start of what was not consumed yet: the bytes consumed
    // (0: more are needed first), or -1 when the segment is not usable.
    int32_t feed(const uint8_t* data, uint32_t count);
    bool done() const { return m_directoryDone && m_nextDeferred >= m_deferredCount; }
    uint32_t bytesLeft() const { return m_bytesLeft; }
    void consume(uint32_t n) { m_bytesLeft -= n; }
    // Writes the values found, in whole dots per inch (unit 1); false when the segment gave
    // nothing that means a density (the fields stay).
    bool apply(JpegDensity& density) const;

private:
    enum class Step { Signature, Header, Directory, Deferred };
    struct Deferred {
        uint32_t offset; // of the rational, in the TIFF structure
        int axis; // 0 x, 1 y
    };

    uint32_t read32(const uint8_t* p) const;
    uint16_t read16(const uint8_t* p) const;
    int32_t signature(const uint8_t* data, uint32_t count);
    int32_t header(const uint8_t* data, uint32_t count);
    int32_t directory(const uint8_t* data, uint32_t count);
    int32_t deferred(const uint8_t* data, uint32_t count);

    uint32_t m_bytesLeft { 0 };
    uint32_t m_tiffLength { 0 }; // bytes of the TIFF structure in the segment
    uint8_t m_littleEndian { 1 };
    uint8_t m_directoryDone { 0 };
    bool m_hasX { false };
    bool m_hasY { false };
    bool m_hasUnit { false };
    float m_resolutionX { 0 };
    float m_resolutionY { 0 };
    uint8_t m_unitCode { 0 };
    int m_nextDeferred { 0 };
    int m_deferredCount { 0 };
    uint32_t m_position { 0 }; // TIFF offset of the first byte handed over next
    Step m_step { Step::Signature };
    Deferred m_deferred[kMaxDeferred] {};
};

// Runs a whole segment body through a reader in pieces of the given sizes (cycled); answers
// whether it changed the density. For tests and the fuzz target.
bool exifDensityOfSegment(const uint8_t* body, uint32_t length, const uint32_t* pieces, int pieceCount,
    JpegDensity& density);

// The fuzz entry: the first byte chooses the piece size, the rest is a segment body.
void exifFuzzEntry(const uint8_t* data, size_t size);
