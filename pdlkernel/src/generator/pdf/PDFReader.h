#pragma once
// Reading objects of an input document: a token reader over a byte stream with a window of at
// most 2,047 bytes, and the readers of each kind of object. Syntax errors OR 64 into the status
// and still yield an object.
#include "generator/pdf/PDFStream.h"

#include <iosfwd>

namespace qzpdf {

class TokenReader {
public:
    explicit TokenReader(std::istream& in);

    // The next token; empty at the document's end. Comments are tokens too.
    const std::string& nextToken();
    const std::string& token() const { return m_token; }
    int64_t tokenPosition() const { return m_tokenPosition; }
    int64_t length() const { return m_length; }
    // Moves to a file position (nothing beyond the end) and scans the token there.
    void seek(int64_t position);
    // The current token and the next two form "N G R"; the position is kept.
    bool isReferenceAhead();
    // The file position of the first data byte after the current token "stream".
    int64_t dataStart();
    std::istream& input() { return *m_in; }
    // Reads count bytes at a position without moving the scan; false when they are not there.
    bool readAt(int64_t position, uint8_t* out, uint32_t count);
    // 64 once a token was cut at the longest token kept.
    uint32_t status() const { return m_status; }

    // Longer tokens (a string of megabytes) are cut; the rest is scanned as further tokens.
    static constexpr size_t kMaxToken = 1 << 20;

private:
    int peek();
    int get();
    bool refill();
    void add(int c);

    std::istream* m_in;
    int64_t m_length { 0 };
    char m_window[2048] {};
    int64_t m_windowPosition { 0 };
    size_t m_end { 0 };
    size_t m_scan { 0 };
    std::string m_token;
    int64_t m_tokenPosition { 0 };
    uint32_t m_status { 0 };
};

// Parses the object that starts with the current token and leaves the token after it current.
// References keep no input document and resolve to themselves; a dictionary followed by
// "stream" becomes a stream whose data can be read.
ObjRef parseObject(TokenReader& reader, uint32_t& status);

// The reader of a kind (a reference first when one follows), for the input document of
// `input` (may be null): references made here resolve through it.
ObjRef readValue(TokenReader& reader, PDFReadKind kind, uint32_t& status, PDFCrossReferenceTable* input);

// A dictionary into the fixed slots of `target` and its general entries.
void parseSlots(TokenReader& reader, PDFDictionary& target, uint32_t& status, PDFCrossReferenceTable* input);

} // namespace qzpdf
