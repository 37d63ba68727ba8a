#pragma once
// JPEG compression into a byte output stream, in working memory the caller gives: a settings
// record, result codes in place of the library's error exits, an application marker for the
// scan-tag text and a deferred-height mode for images whose height is open when the first line
// is written. The sequencer enforces the order of the calls.
#include <cstdint>
#include <iosfwd>

struct JpegEncodeSettings {
    int32_t width { 0 };
    int32_t height { 0 }; // 0: deferred, written at finish
    int32_t colourType { 0 }; // 0 grey, 1 RGB, 2 CMYK, 3 YCbCr, 4 YCCK
    int32_t reserved { 0 };
    int32_t densityX { 0 };
    int32_t densityY { 0 };
    int32_t lineStride { 0 };
    int32_t bufferSize { 4096 };
    int32_t linesPerBatch { 64 };
    int32_t quality { 75 };
    int32_t progressive { 0 };

    // Everything but colourType back to its default.
    static void setDefaults(JpegEncodeSettings& settings);
};

enum JpegResult : uint32_t {
    kJpegOk = 0,
    kJpegStreamFailed = 1,
    kJpegAllLinesTaken = 2,
    kJpegNoMemory = 16,
    kJpegInvalid = 32,
    kJpegWrongState = 128,
    kJpegLibraryError = 512,
};

// Bytes of working memory the library needs for an image of these settings (width, colour type,
// progressive); measured against this library's allocations, with a margin.
uint32_t estimateJpegCompressMemory(const JpegEncodeSettings& settings);

class JpegStreamWriter {
public:
    JpegStreamWriter();
    ~JpegStreamWriter();
    JpegStreamWriter(const JpegStreamWriter&) = delete;
    JpegStreamWriter& operator=(const JpegStreamWriter&) = delete;

    // 0 or 32; memoryNeeded receives the working memory start needs.
    uint32_t open(const JpegEncodeSettings& settings, std::ostream* stream, uint32_t& memoryNeeded);
    // 0, 32 (less memory than needed), 16 or 512. The memory must outlive the image.
    uint32_t start(void* memory, uint32_t length);
    // APP15 with "QEL-PLT", a zero byte and the text; 0 or 512.
    uint32_t writeMarker(const char* text, uint32_t length);
    // 2 all lines taken, 1 the stream refused data, 16 or 512. The data of the last call must stay
    // readable until finish.
    uint32_t writeLines(const uint8_t* data, uint32_t lineCount, uint32_t& bytesWritten);
    uint32_t finish(uint32_t& bytesWritten);

    uint32_t memoryNeeded() const;

    struct State;

private:
    State* m_state;
};

class JpegWriteSequencer {
public:
    enum : uint32_t { kIdle = 1, kOpened = 2, kMarkerAllowed = 4, kLinesAllowed = 8, kFinishAllowed = 16 };

    JpegWriteSequencer() = default;
    ~JpegWriteSequencer();
    JpegWriteSequencer(const JpegWriteSequencer&) = delete;
    JpegWriteSequencer& operator=(const JpegWriteSequencer&) = delete;

    uint32_t open(const JpegEncodeSettings& settings, std::ostream* stream, uint32_t& memoryNeeded);
    uint32_t start(void* memory, uint32_t length);
    uint32_t writeMarker(const char* text, uint32_t length);
    uint32_t writeLines(const uint8_t* data, uint32_t lineCount, uint32_t& bytesWritten);
    uint32_t finish(uint32_t& bytesWritten);

    uint32_t state() const { return m_state; }

private:
    void drop();

    uint32_t m_state { kIdle };
    JpegStreamWriter* m_writer { nullptr };
};

// The JPEG encoder holder the PDF filters drive: one encoding context and its state word, with
// the sequencer's operations (configure, work memory, marker, lines, finish) and answers.
using JpegEncoder = JpegWriteSequencer;
