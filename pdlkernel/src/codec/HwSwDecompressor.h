#pragma once
// Resumable line decoders writing straight into an image: input in pieces of any size, output as
// long as the bound image has room, one status word.
#include <cstdint>

namespace qz {

// The graphics layer's image record as far as the decoders use it.
struct ImageDescriptor {
    uint32_t lineWidthBits { 0 };
    uint32_t linesDone { 0 };
    uint32_t bytesPerLine { 0 };
    uint8_t* buffer { nullptr };
};

enum DecoderStatus : uint32_t {
    kInputUsedUp = 0x01,
    kOutputFull = 0x02,
    kDataError = 0x04,
    kLineOpen = 0x08,
    kEndOfData = 0x20,
    kFatal = 0x40,
};

class HwSwDecompressor {
public:
    virtual uint32_t resetCodec();
    virtual ~HwSwDecompressor() = default;
    virtual uint32_t decode() = 0;
    // Clears the member's coding state, unbinds input and output and clears the counts; the seed
    // row stays. Returns 9.
    virtual uint32_t reset();
    virtual uint32_t startBlock(int32_t blockBytes, int32_t blockLines);
    virtual uint32_t setInput(const uint8_t* data, uint32_t length);
    virtual uint32_t setOutput(ImageDescriptor* image, uint32_t lines);
    virtual uint32_t setParameters(uint32_t, uint32_t, uint32_t, uint32_t) { return m_status; }

    uint32_t setRowInput(const uint8_t* data, uint32_t length, int32_t rowBytes);
    uint32_t skipLines(uint32_t n);

    // The member for a decompression code (0-7, 9); null for any other code.
    static HwSwDecompressor* create(int code);

    // What a stream has reached, carried over when another member takes the stream on: the
    // bound output and its line count, the input pointer and the bytes it holds, the positions
    // in the row, the block and the output, and the seed row.
    struct StreamState {
        ImageDescriptor* image { nullptr };
        uint32_t lines { 0 };
        const uint8_t* in { nullptr };
        uint32_t inputCount { 0 };
        uint32_t room { 0 };
        int32_t rowByteCount { 0 };
        uint8_t* out { nullptr };
        int64_t expectedBytes { 0 };
        int32_t blockBytes { 0 }, blockLines { 0 };
        const uint8_t* seedRow { nullptr };
    };
    StreamState streamState() const;
    // Takes a stream on where another member left it (its output only when it had one).
    void continueStream(const StreamState& state);

    uint32_t status() const { return m_status; }
    uint32_t room() const { return m_room; }
    uint32_t inputCount() const { return m_inputCount; }
    const uint8_t* seedRow() const { return m_seedRow; }
    void setSeedRow(const uint8_t* row) { m_seedRow = row; }

protected:
    uint32_t bytesPerLine() const { return m_image ? m_image->bytesPerLine : 0; }
    // Bytes left in the line the output pointer is in.
    uint32_t bytesLeftInLine() const;
    // Marks the line that ends at the output pointer complete.
    void completeLine();
    void updateLinesDone();
    // No output bound or room left (output full), or an empty transfer (a zero line): true when the
    // call is answered by it.
    bool emptyTransfer();
    // Drops the rest of a row transfer whose line is complete; input used up.
    void dropRowRest();

    uint8_t* m_out { nullptr };
    const uint8_t* m_in { nullptr };
    const uint8_t* m_seedRow { nullptr };
    ImageDescriptor* m_image { nullptr };
    // The block's decoded bytes (lines x bytes a line, past 2^31 for large strips).
    int64_t m_expectedBytes { 0 };
    uint32_t m_inputCount { 0 };
    uint32_t m_room { 0 };
    int32_t m_rowByteCount { 0 };
    uint32_t m_status { kInputUsedUp | kLineOpen };
    uint32_t m_capacity { 0 };
    int32_t m_blockBytes { 0 };
    int32_t m_blockLines { 0 };
};

class SW_UnDecompress : public HwSwDecompressor {
public:
    uint32_t decode() override;
};

class SW_RtlRle : public HwSwDecompressor {
public:
    uint32_t resetCodec() override;
    uint32_t decode() override;

private:
    uint16_t m_pending { 0 };
};

class SW_PackBit : public HwSwDecompressor {
public:
    uint32_t resetCodec() override;
    uint32_t decode() override;

private:
    int64_t m_pending { 0 };
};

class SW_SeedRow : public HwSwDecompressor {
public:
    uint32_t resetCodec() override;
    uint32_t decode() override;

private:
    int m_phase { 0 };
    uint32_t m_count { 0 };
    uint32_t m_offset { 0 };
};

} // namespace qz
