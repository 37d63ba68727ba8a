#pragma once
// The JPEG reader of a JFIF section with a state word that lets its operations run only in their
// order: readHeader, imageInfo, startDecoding, requestLines, feed (until it answers 256), finish.
// Any operation out of order answers 128 and changes nothing.
#include "frontends/jfif/JfifReaders.h"

#include <cstdint>
#include <functional>
#include <memory>

class JfifReaderHolder {
public:
    enum State : int32_t { kIdle = 1, kHeaderRead = 4, kDecoding = 8, kLinesRequested = 0x20, kAllData = 0x40 };
    static constexpr uint32_t kOutOfOrder = 128;

    struct ImageInfo {
        int32_t width { 0 }, height { 0 };
        int32_t colourCode { 0 }; // 0 grey, 1 RGB, 2 CMYK, 3 YCbCr, 4 YCCK
        int32_t transform { 0 }; // the Adobe transform: 1, 2, else 0
        int32_t xDensity { 0 }, yDensity { 0 };
        int32_t densityUnit { 0 }; // 0 none (an aspect ratio), 1 inches, 2 centimetres
        int32_t bytesPerLine { 0 };
        int32_t components { 0 };
        int32_t arithmetic { 0 }; // 1: arithmetic entropy coding (the library cannot wait for data in it)
    };
    // How rows are decoded (the reader's set-up values).
    struct DecodeOptions {
        int32_t convert { 1 }; // 1: YCbCr to RGB, YCCK to CMYK without an Adobe marker; 0: the library's defaults
        uint16_t extraBytes { 0 }; // bytes after each row
        int32_t buffered { 0 }; // 1: progressive files pass by pass
        uint32_t rowsPerCall { 1 };
    };

    JfifReaderHolder();
    ~JfifReaderHolder();
    JfifReaderHolder(const JfifReaderHolder&) = delete;
    JfifReaderHolder& operator=(const JfifReaderHolder&) = delete;

    // Reads the header from all bytes not consumed yet (length: in the count, out the count
    // consumed); scan tags are copied into scanTags (scanTagSize: in its size, out the bytes
    // copied). 0 (state 4), 2 more data, 4, 16 or 512 (the reader is dropped).
    uint32_t readHeader(const uint8_t* data, uint32_t& length, uint8_t* scanTags, uint32_t& scanTagSize);
    // 0, or 4 for a colour space outside the table (the rest is filled in); needs the header.
    uint32_t imageInfo(ImageInfo& out, int32_t& progressive);
    // The reader's work memory: a block of the size asked for that stays valid until the image
    // ends, or null when it cannot be had.
    using WorkMemory = std::function<void*(uint32_t size)>;
    // With progressiveRequest a progressive file is read by the progressive reader (a baseline
    // one keeps the header's reader); without it by the reader that hands one plane per
    // component. The work memory comes from `work` when given (its owner frees it after the
    // image), else from the heap. 0 (state 8); 4, 16, 512 reset; 16 also when `work` gives none.
    uint32_t startDecoding(const DecodeOptions& options, bool progressiveRequest, const WorkMemory& work = {});
    // Where the next rows go: `rows` rows of the image's row size (plus the extra bytes), or for
    // the plane reader an array of one plane pointer per component. 0 (state 0x20, or 0x40 kept
    // for the rows finish hands); 16, 512 reset. Asked again for each new band.
    uint32_t requestLines(uint32_t rows, void* buffer);
    // Decodes from the bytes given; rowsOut the rows in the buffer. 256 when the image is
    // complete (state 0x40); 4, 16, 512 reset.
    uint32_t feed(const uint8_t* data, uint32_t& length, uint32_t& rowsOut);
    // Ends the image: 0 (and 4, 16, 512) drop the reader and go back to state 1; 8 hands more
    // rows (call again).
    uint32_t finish(uint32_t& rowsOut);
    // The same with the bytes not consumed yet (length: in the count, out the count consumed):
    // the library reads what follows the last rows up to the end marker, and warns of any data
    // there (corruptData), as it does reading a whole file.
    uint32_t finish(const uint8_t* data, uint32_t& length, uint32_t& rowsOut);
    // Drops the reader; the holder is idle again (a holder without a reader in a later state
    // could only refuse).
    void release();

    int32_t state() const { return m_state; }
    bool hasReader() const { return m_reader != nullptr; }
    // Components of a decoded row, once decoding has started (0 before).
    int32_t outputComponents() const
    {
        return m_state & (kDecoding | kLinesRequested | kAllData) ? m_record.out_color_components : 0;
    }
    // The library's first corrupt-data warning for the image, kept when the reader is dropped;
    // empty while there is none.
    const char* corruptData() const { return m_corrupt; }

private:
    void drop();
    uint32_t bind(JFIFReader* reader);
    void noteCorruptData();

    int32_t m_state { kIdle };
    JFIFReader* m_reader { nullptr };
    jpeg_decompress_struct m_record;
    bool m_created { false };
    JpegClient m_client;
    ExifReader m_exif;
    alignas(JpegArena::kAlign) uint8_t m_headerArena[16384];
    std::unique_ptr<uint8_t[]> m_work;
    char m_corrupt[JMSG_LENGTH_MAX] {};
};
