#pragma once
// JPEG readers over the adapters: one image decoded while its bytes arrive, rows handed out
// interleaved (one row holds every component) or as one plane per component.
//
// Every operation that takes data is handed all bytes not consumed yet, followed by the new ones;
// `length` comes back as the count consumed.
#include "frontends/jfif/ExifReader.h"
#include "frontends/jfif/JpegAdapters.h"

#include <cstdint>

class JFIFReader {
public:
    enum : uint32_t {
        kSupply = 0x1,
        kNewBuffer = 0x10,
        kStartPass = 0x200,
        kPassEnded = 0x400,
        kStartPending = 0x800,
        kComplete = 0x2000,
        kFinished = 0x4000,
    };

    JFIFReader() = default;
    virtual ~JFIFReader() = default;
    JFIFReader(const JFIFReader&) = delete;
    JFIFReader& operator=(const JFIFReader&) = delete;

    // Points the record at this reader's adapters (the record and its client record exist).
    void attach(jpeg_decompress_struct* record, JpegClient* client);
    // Creates the attached library record with the arena of its header phase.
    uint32_t createRecord(void* arena, uint32_t size);
    uint32_t readHeader(const uint8_t* data, uint32_t& length, uint8_t* scanTags, uint32_t& scanTagSize);
    uint32_t start(void* work, uint32_t size);

    virtual uint32_t finish(uint32_t& rowsOut);
    virtual uint32_t decode(const uint8_t* data, uint32_t& length, uint32_t& rowsOut);
    virtual uint32_t setup(int32_t convert, uint16_t extraBytes, int32_t buffered, uint32_t rowsPerCall,
        uint32_t& workSize);
    virtual uint32_t setOutput(uint32_t rows, void* buffer);
    virtual uint32_t workSizeOfRows() const;

    // The bytes not consumed yet that the next finish may read up to the end marker (the data
    // between the last rows and the marker are the image's too: the library checks them);
    // finalConsumed is the count it took.
    void setFinalInput(const uint8_t* data, uint32_t length)
    {
        m_finalData = data;
        m_finalLength = length;
        m_finalTaken = 0;
    }
    uint32_t finalConsumed() const { return m_finalTaken; }

    uint32_t state() const { return m_state; }
    // The library's first corrupt-data warning for this image; empty while there is none.
    const char* corruptData() const { return m_errors.corruptData; }
    const jpeg_decompress_struct& record() const { return *m_record; }

protected:
    // The body runs with the jump point armed: a library error answers 512, the arena 16.
    using Body = uint32_t (*)(JFIFReader& reader, void* args);
    uint32_t armed(Body body, void* args);
    // Rows into the caller's buffer until it is full, the image ends or input runs out.
    uint32_t readRows(uint32_t& rowsOut);
    void newBuffer(uint32_t& rowsOut);

    int32_t m_colourConvert { 0 };
    std::jmp_buf m_jumpPoint;
    uint32_t m_rowsPerCall { 0 };
    uint32_t m_state { 0 };
    uint32_t m_rowBytes { 0 };
    uint32_t m_rowsLeft { 0 };
    uint32_t m_rowCapacity { 0 };
    uint32_t m_workSize { 0 };
    uint16_t m_rowExtra { 0 };
    jpeg_decompress_struct* m_record { nullptr };
    JpegClient* m_client { nullptr };
    JSAMPROW* m_rowPointers { nullptr };
    uint8_t* m_outputBuffer { nullptr };
    int32_t m_bufferedMode { 0 };
    int32_t m_inputPending { 0 };
    JpegArena m_arena;
    JpegErrorAdapter m_errors;
    JpegSourceAdapter m_source;
    const uint8_t* m_finalData { nullptr };
    uint32_t m_finalLength { 0 };
    uint32_t m_finalTaken { 0 };

    // Ends decompression with the final input supplied: the library reads on to the end marker.
    uint32_t finishWithFinalInput();

private:
    static uint32_t createBody(JFIFReader& r, void* args);
    static uint32_t headerBody(JFIFReader& r, void* args);
    static uint32_t startBody(JFIFReader& r, void* args);
    static uint32_t decodeBody(JFIFReader& r, void* args);
    static uint32_t finishBody(JFIFReader& r, void* args);
};

class JFIFProgressiveReader : public JFIFReader {
public:
    uint32_t finish(uint32_t& rowsOut) override;
    uint32_t decode(const uint8_t* data, uint32_t& length, uint32_t& rowsOut) override;

private:
    static uint32_t decodeBody(JFIFReader& r, void* args);
    static uint32_t finishBody(JFIFReader& r, void* args);
};

// One plane per component: rows are decoded two at a time into a buffer of its own and split.
class JFIFNonInterleavedReader : public JFIFProgressiveReader {
public:
    explicit JFIFNonInterleavedReader(bool progressive) : m_progressive(progressive) { }

    uint32_t finish(uint32_t& rowsOut) override;
    uint32_t decode(const uint8_t* data, uint32_t& length, uint32_t& rowsOut) override;
    uint32_t setup(int32_t convert, uint16_t extraBytes, int32_t buffered, uint32_t rowsPerCall,
        uint32_t& workSize) override;
    // buffer: an array of one plane pointer per component.
    uint32_t setOutput(uint32_t rows, void* planes) override;
    uint32_t workSizeOfRows() const override;

private:
    uint32_t split(uint32_t& rowsOut);
    uint32_t run(bool finishing, const uint8_t* data, uint32_t& length, uint32_t& rowsOut);

    bool m_progressive;
    uint8_t* m_internal { nullptr };
    uint32_t m_internalRows { 0 };
    uint32_t m_internalCopied { 0 };
    uint32_t m_savedResult { 8 };
    uint32_t m_planeRowsLeft { 0 };
    uint32_t m_planeCapacity { 0 };
    uint16_t m_planeExtra { 0 };
    uint32_t m_planeStride { 0 };
    uint8_t* const* m_planes { nullptr };
    bool m_haveInternal { false };
    bool m_planesHandedOut { false };
};

// What the front-end needs of an image after its header.
struct JpegImageInfo {
    uint32_t lines { 0 };
    uint32_t width { 0 };
    int32_t colourSpace { 0 }; // 0 grey, 1 RGB, 2 CMYK, 3 YCbCr, 4 YCCK
    JpegDensity density;
    int32_t components { 0 };
    bool progressive { false };
    bool arithmetic { false }; // arithmetic entropy coding: the library cannot suspend inside it
};
