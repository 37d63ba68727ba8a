#pragma once
// The file writer: output buffer, object numbering, object frames, stream encryption, and the
// cross-reference section with the trailer at close.
#include "generator/pdf/PDFObject.h"

#include <array>
#include <iosfwd>
#include <memory>

namespace qzpdf {

class PDFTrailer;
class PDFStream;
class QZ_CryptoLibrary;
class PDFInputDocument;

class PDFCrossReferenceTable {
public:
    PDFCrossReferenceTable();
    ~PDFCrossReferenceTable();

    uint32_t open(std::ostream* out, const char* lineEnd = nullptr);
    uint32_t close();
    void reset();

    uint32_t writeBytes(const void* data, uint32_t n);
    uint32_t writeString(const char* text);
    uint32_t writeChar(char c) { return writeBytes(&c, 1); }
    uint32_t writeEndOfLine();
    uint32_t writeUnsigned(uint32_t n);
    uint32_t writeSigned(int32_t n);
    uint32_t writeReal(double x);
    uint32_t writeReference(uint32_t n);
    // Lends the output buffer to the filters of a stream: flushes it (status as the flush ends),
    // then gives its start and end as their work area and answers the output stream they write
    // to. Before open the area is empty and the answer null.
    std::ostream* takeBuffer(uint8_t*& start, uint8_t*& end);
    // Bytes the filters wrote to the output stream with the lent buffer: they count in the
    // file's positions.
    void addLentOutput(uint32_t n) { m_written += n; }
    // -1 when the output position is not known.
    int64_t currentPosition() const;
    const std::string& lineEnd() const { return m_lineEnd; }
    uint32_t status() const { return m_status; }

    uint32_t addObject(PDFObject& object, uint32_t offset);
    uint32_t beginObject(PDFObject& object);
    void setCurrentStream(PDFStream* stream);
    uint32_t endCurrentStream();

    uint32_t setEncryption(const std::string& user, const std::string& owner, int32_t permissions);
    bool isEncrypting() const { return m_cipher && !m_suspended; }
    void computeObjectKey(uint32_t number, uint16_t generation);
    void restartCipher();
    void encryptBytes(uint8_t* destination, const uint8_t* source, uint32_t n);
    // Strings and streams go out in clear while suspended (trailer, Encrypt dictionary).
    bool suspendEncryption(bool suspend) { return std::exchange(m_suspended, suspend); }
    const uint8_t* fileKey() const { return m_key.data(); }

    PDFTrailer* trailer() const { return m_trailer.get(); }
    uint32_t highestUsed() const;
    uint32_t offsetOf(uint32_t n) const;

    // Reading an input document, attached after open (reset drops it): its cross-reference
    // sections and trailer are read at once, its objects on demand. 64 for a file that is not
    // read as such, 128 for an encrypted one.
    uint32_t attachInput(std::istream* in);
    bool hasInput() const { return m_input != nullptr; }
    PDFTrailer* inputTrailer() const;
    // Moves the reader to the first token of the value of object n.
    uint32_t seekObject(uint32_t n);
    // Object n parsed by the reader of its kind; it carries n as number and input number.
    ObjRef resolveInput(uint32_t n, PDFReadKind kind, uint32_t& status);
    // Copies input bytes to the output (through the cipher while a stream is current).
    uint32_t copyInputRange(int64_t position, int64_t length);
    // Numbers an object being copied and notes which input object it copies.
    uint32_t reserveCopy(PDFObject& object);
    // A copy that failed after reserveCopy: null is written under its number, so that the
    // cross-reference section names no object that is not there. Returns `result`.
    uint32_t abandonCopy(PDFObject& object, uint32_t result);
    // Reading errors so far, also those met while writing (a reference to an input object
    // that was never copied is written as null).
    uint32_t inputStatus() const;
    void addInputStatus(uint32_t status);
    // The output number of the copy of input object n, 0 when it has none.
    uint32_t copiedNumber(uint32_t n) const;
    // Bounds the nesting of copies and resolutions; false when too deep.
    bool enterNested();
    void leaveNested();

private:
    struct Entry {
        uint32_t offset { 0 };
        uint16_t generation { 0 };
        char type { 'f' };
    };
    Entry* entryFor(uint32_t n);
    uint32_t flush();
    uint32_t writeOut(const uint8_t* data, uint32_t n);
    uint32_t writeCrossReference();

    std::string m_lineEnd { "\n" };
    uint32_t m_status { 0 };
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_fill { 0 };
    // 5 file-key bytes, then the 16-byte object-key area.
    std::array<uint8_t, 21> m_key {};
    std::ostream* m_out { nullptr };
    int64_t m_base { 0 };
    uint64_t m_written { 0 };
    PDFRef<PDFTrailer> m_trailer;
    std::vector<std::unique_ptr<std::array<Entry, 100>>> m_chunks;
    PDFRef<PDFStream> m_current;
    std::unique_ptr<QZ_CryptoLibrary> m_cipher;
    bool m_suspended { false };
    std::unique_ptr<PDFInputDocument> m_input;

    static constexpr uint32_t kBufferSize = 1024;
};

} // namespace qzpdf
