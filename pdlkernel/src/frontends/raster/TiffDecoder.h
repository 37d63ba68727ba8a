#pragma once
// The reading engine of the TIFF front-end: header, the chain of directories, their entries
// (decoded through a static table of tag handlers), the strip or tile arrays, the colour map and
// the image data, handed on through virtual operations. Resumable: whenever the bytes it needs
// have not arrived, run() returns with status 0x100 and the next run() goes on in the same state.
#include "frontends/raster/ByteStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace raster {

namespace tiffstatus {
constexpr uint32_t kNotTiff = 0x1;
constexpr uint32_t kMoreData = 0x100;
constexpr uint32_t kPageDone = 0x200;
constexpr uint32_t kFileEnded = 0x400;
constexpr uint32_t kMessage = 0x800;
constexpr uint32_t kImageComplete = 0x1000;
constexpr uint32_t kRejected = 0x2000;
constexpr uint32_t kDecodeError = 0x4000;
constexpr uint32_t kMemory = 0x8000;
constexpr uint32_t kFailed = 0x10000;
constexpr uint32_t kStopped = 0x20000;
} // namespace tiffstatus

namespace tifferror {
constexpr uint32_t kInvalid = 0x1;
constexpr uint32_t kUnsupported = 0x4;
constexpr uint32_t kCombination = 0x10;
constexpr uint32_t kRowTooLarge = 0x40;
constexpr uint32_t kDataLost = 0x100;
constexpr uint32_t kReduced = 0x400;
constexpr uint32_t kColourMapLength = 0x800;
constexpr uint32_t kBandMemory = 0x1000; // band planes refused again after a drain
} // namespace tifferror

// One 12-byte directory entry as decoded.
struct TiffEntry {
    uint16_t tag { 0 };
    uint16_t type { 0 };  // 0 when the code was above 12
    uint32_t count { 0 };
    uint32_t valueOffset { 0 };
    const uint8_t* value { nullptr }; // inline bytes, loaded bytes (at most 32), or null
    bool inlineValue { false };
};

// Size in bytes of a type code (0 for codes above 12).
uint32_t tiffTypeSize(uint16_t type);

class TiffDecoder {
public:
    explicit TiffDecoder(std::unique_ptr<ByteStream> stream);
    virtual ~TiffDecoder();
    TiffDecoder(const TiffDecoder&) = delete;
    TiffDecoder& operator=(const TiffDecoder&) = delete;

    // Clears the status and error words and runs the states while they go on; the caller reads
    // the status word.
    uint32_t run();
    // The next directory read is at this offset instead of the chained one.
    int requestIfd(uint32_t offset)
    {
        m_requestedIfd = int64_t(offset);
        return 1;
    }
    // Leaves the current image (end of section): 1 when its data was cut off there, 2 when a
    // directory was, else 0. What the cut took of the file's own structure ("directory", "strip
    // offsets", "strip byte counts"; null for image data) and where it stood: cutPart, cutOffset.
    int nextImage();
    const char* cutPart() const { return m_cutPart; }
    uint64_t cutOffset() const { return m_cutOffset; }

    uint32_t status() const { return m_status; }
    // The status and error words gathered outside run() (images fed directly); both are cleared.
    uint32_t takeStatus(uint32_t& errors)
    {
        const uint32_t s = m_status;
        errors = m_errors;
        m_status = m_errors = 0;
        return s;
    }
    uint32_t errors() const { return m_errors; }
    uint32_t overRead() const { return m_overRead; }
    // Bytes after a file of the section that start no other (a scanner's padding, a line of
    // text): counted, not read as data. takeIgnoredBytes gives the count once and clears it.
    uint64_t takeIgnoredBytes()
    {
        const uint64_t n = m_ignoredBytes;
        m_ignoredBytes = 0;
        return n;
    }
    ByteStream& stream() { return *m_stream; }

    // Conversions of an entry's first value, as the handlers use them.
    int byteOrder() const { return m_byteOrder; }
    static bool readValue(const TiffEntry& e, int littleEndian, uint32_t& out);
    static bool readRational(const TiffEntry& e, int littleEndian, uint32_t& numerator, uint32_t& denominator);

    // The handler table: one slot per tag 254..342, then 50218..50221.
    using Handler = int (TiffDecoder::*)(TiffEntry&);
    static Handler handlerFor(uint32_t tag, bool variant);
    static constexpr uint32_t kTableSize = 93;

protected:
    // Tag operations.
    virtual void tagNewSubfileType(uint32_t) { }
    virtual void tagSubfileType(uint32_t) { }
    virtual void tagImageWidth(uint32_t) { }
    virtual void tagImageLength(uint32_t) { }
    virtual void tagBitsPerSample(const uint32_t*, uint32_t) { }
    virtual void tagCompression(uint32_t) { }
    virtual void tagPhotometricInterpretation(uint32_t) { }
    virtual void tagThreshholding(uint32_t) { }
    virtual void tagCellWidth(uint32_t) { }
    virtual void tagCellLength(uint32_t) { }
    virtual void tagOrientation(uint32_t) { }
    virtual void tagSamplesPerPixel(uint32_t) { }
    virtual void tagRowsPerStrip(uint32_t) { }
    virtual void tagXResolution(uint32_t, uint32_t) { }
    virtual void tagYResolution(uint32_t, uint32_t) { }
    virtual void tagPlanarConfiguration(uint32_t) { }
    virtual void tagT4Options(uint32_t) { }
    virtual void tagT6Options(uint32_t) { }
    virtual void tagFillOrder(uint32_t) { }
    virtual void tagModel(const char*) { }
    virtual void tagResolutionUnit(uint32_t) { }
    virtual void tagPredictor(uint32_t) { }
    virtual void tagColorMap(uint32_t) { }
    virtual void tagTileWidth(uint32_t) { }
    virtual void tagTileLength(uint32_t) { }
    virtual void tagExtraSamples(uint32_t) { }
    virtual void tagSampleFormat(uint32_t) { }
    virtual void tagPrivate50218(uint32_t) { }
    virtual void tagPrivate50219(uint32_t) { }
    virtual void tagPrivate50220(const char*) { }
    virtual void tagPrivate50221(uint32_t) { }
    // The slots of the tag table that the dispatch calls, each handing its value to the notification
    // of its tag.
    void newSubfileType(uint32_t v) { tagNewSubfileType(v); }
    void subfileType(uint32_t v) { tagSubfileType(v); }
    void photometricInterpretation(uint32_t v) { tagPhotometricInterpretation(v); }
    void planarConfiguration(uint32_t v) { tagPlanarConfiguration(v); }
    void t6Options(uint32_t v) { tagT6Options(v); }
    void fillOrder(uint32_t v) { tagFillOrder(v); }
    void resolutionUnit(uint32_t v) { tagResolutionUnit(v); }
    void colorMapSize(uint32_t count) { tagColorMap(count); }
    void extraSamples(uint32_t v) { tagExtraSamples(v); }
    void sampleFormat(uint32_t v) { tagSampleFormat(v); }
    void printerProfileTag(uint32_t v) { tagPrivate50218(v); }
    void originalTypeTag(uint32_t v) { tagPrivate50219(v); }
    void mediaMaterialTag(const char* text) { tagPrivate50220(text); }
    void qualityModeTag(uint32_t v) { tagPrivate50221(v); }
    // Image operations.
    virtual int checkImage() { return 1; }
    virtual int beginImage() { return 1; }
    virtual void colorMapValues(const uint16_t*, uint32_t) { }
    virtual void colorMapComplete() { }
    // A piece of the current strip or tile; remaining counts the strip's bytes still to come
    // including this piece. (null, 0, 0) for an empty strip.
    virtual int imageData(const uint8_t*, uint32_t, uint32_t) { return 1; }
    virtual int endImage(int /*skipped*/) { return 0; }
    virtual uint32_t expectedImageSize() { return 0; }
    virtual int isUncompressed() { return 0; }
    virtual uint32_t decodedByteCount() { return 0; }
    virtual uint32_t unconsumedInput() { return 0; }
    virtual void applyResolution() { }
    // Page records of an index pass: the decoder stores the directory's offset in word 0.
    virtual void pageRecord(uint32_t*& record) { record = nullptr; }
    // After the directory's last entry: the record given back is completed (size, resolution).
    virtual void fillPageRecord(uint32_t*) { }
    virtual int isIndexPass() { return 0; }
    // A file of a TIFF form not read (BigTIFF): the rest of the section is dropped.
    virtual void fileRefused(const char* /*reason*/) { }

    void setStatus(uint32_t s) { m_status |= s; }
    void setError(uint32_t e) { m_errors |= e; }
    void clearStatus(uint32_t s) { m_status &= ~s; }

private:
    using State = int (TiffDecoder::*)();
    int readHeader();
    int readIfd();
    int readEntries();
    int endOfIfd();
    int checkResolutionPlacement();
    int startImage();
    int readColorMap();
    int readOffsets();
    int readByteCounts();
    int deliverData();
    int endOfFile();
    int skipRest();

    // Reading at an offset: the bytes, or null with the step's outcome decided (see failed()).
    const uint8_t* bytesAt(uint64_t offset, uint32_t n);
    // After a failed read: 1 when the position is gone (the state recovers), else 0 with the
    // status set (more data or memory).
    int positionGone();
    // After a position found gone: the loss report when the stream dropped it for memory.
    void lossCheck();
    int transition(State next);
    int abandonImage();
    void releaseBehind(uint64_t done);
    // Loads a value that is not in the entry (at most 32 bytes): 1 loaded, -1 gone (no value),
    // 0 not arrived.
    int fetchValue(TiffEntry& e);
    // One directory entry (12 bytes in the file's byte order): decoded, its value found inline or
    // at its offset, and handed to the tag's handler; 0 when the value has not arrived yet.
    int dispatchEntry(const uint8_t (&raw)[12]);
    bool readArrayValue(uint64_t position, uint16_t type, uint32_t& out, bool& gone);
    uint32_t u16(const uint8_t* p) const;
    uint32_t u32(const uint8_t* p) const;

public:
    // Tag handlers (the table's entries).
    // 1 handled (also when the value cannot be read), 0 when its value has not arrived yet.
    int hSkip(TiffEntry&) { return 1; }
    int hValue(TiffEntry& e);
    int hBits(TiffEntry& e);
    // Tags 272 and 50220: at most 10 characters, to the first zero byte or the value's end.
    int readString(TiffEntry& e);
    int hResolution(TiffEntry& e);
    int hStripLocation(TiffEntry& e);
    int hTileLocation(TiffEntry& e);
    int hRowsPerStrip(TiffEntry& e);
    int hTileSize(TiffEntry& e);
    int hColorMap(TiffEntry& e);

private:
    struct Location {
        uint32_t count { 0 };
        uint16_t type { 0 };
        bool inlineValues { false };
        uint32_t inlineValue[2] {};
        uint64_t position { 0 };
    };
    void noteLocation(const TiffEntry& e, Location& where);

    std::unique_ptr<ByteStream> m_stream;
    State m_state;
    int m_skipData { 0 };
    int m_byteOrder { 1 };
    uint64_t m_fileEnd { 0 };
    uint32_t m_overRead { 0 };
    bool m_afterFile { false }; // a file of the section has ended
    uint64_t m_ignoredBytes { 0 };
    const char* m_cutPart { nullptr };
    uint64_t m_cutOffset { 0 };
    int m_layout { 0 };
    int m_variant { 0 };
    uint32_t m_entriesLeft { 0 };
    uint32_t m_ifdOffset { 0 };
    uint64_t m_entryPosition { 0 };
    uint32_t m_nextIfd { 0 };
    int m_lossReported { 0 };
    bool m_endStep { false }; // the loss was reported: the step ends at the next state
    int m_singleStrip { 0 };
    uint64_t m_dataEnd { 0 };
    uint32_t m_offsets[32] {};
    uint32_t m_byteCounts[32] {};
    uint32_t m_batchIndex { 0 };
    uint32_t m_batchSize { 0 };
    uint32_t m_batchDone { 0 }; // bytes of the current strip already delivered
    uint32_t m_colorMapOffset { 0 };
    uint32_t m_colorMapCount { 0 };
    uint32_t m_colorMapRead { 0 };
    uint32_t m_stripsLeft { 0 };
    uint32_t m_stripsDone { 0 };
    Location m_offsetsAt;
    Location m_byteCountsAt;
    uint32_t m_xResolution[2] { 0, 1 };
    uint32_t m_yResolution[2] { 0, 1 };
    uint32_t m_xResolutionOffset { 0 };
    uint32_t m_yResolutionOffset { 0 };
    uint32_t* m_heldPageRecord { nullptr };
    int64_t m_requestedIfd { -1 };
    uint32_t m_status { 0 };
    uint32_t m_errors { 0 };
    uint8_t m_loaded[32] {};
    uint8_t m_inline[4] {};
    std::vector<uint32_t> m_visited; // directories of the current file
};

} // namespace raster
