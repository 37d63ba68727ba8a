#pragma once
// The input document of a file writer: a token reader over it, the offsets of its objects from
// its cross-reference sections, its trailer, and which of its objects were copied to the output.
#include "generator/pdf/PDFObject.h"

#include <iosfwd>
#include <memory>
#include <unordered_map>

namespace qzpdf {

class PDFTrailer;
class TokenReader;

class PDFInputDocument {
public:
    explicit PDFInputDocument(PDFCrossReferenceTable& writer);
    ~PDFInputDocument();

    // Reads the cross-reference sections from the last one back through Prev, and the trailer.
    uint32_t open(std::istream& in);
    uint32_t seekObject(uint32_t n);
    ObjRef resolve(uint32_t n, PDFReadKind kind, uint32_t& status);
    uint32_t copyRange(int64_t position, int64_t length, PDFCrossReferenceTable& out);

    TokenReader& reader() { return *m_reader; }
    PDFTrailer* trailer() const;
    std::unordered_map<uint32_t, uint32_t>& copies() { return m_copies; }
    int depth { 0 };
    uint32_t status { 0 };

    // Object numbers stay below the limit of the file format.
    static constexpr uint32_t kMaxObjects = 8388607;

private:
    struct Entry {
        uint32_t offset { 0 };
        bool inUse { false };
    };
    uint32_t readSection(int64_t offset, bool first, int64_t& previous);

    PDFCrossReferenceTable& m_writer;
    std::unique_ptr<TokenReader> m_reader;
    std::unordered_map<uint32_t, Entry> m_entries;
    std::unordered_map<uint32_t, uint32_t> m_copies; // input number -> output number
    PDFRef<PDFTrailer> m_trailer;
    uint32_t m_size { 0 };
};

} // namespace qzpdf
