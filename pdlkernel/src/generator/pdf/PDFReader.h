#pragma once
// Reading objects of an input document: a token reader over a byte stream with a window of at
// most 2,047 bytes, and the parsing of each kind of object. Syntax errors OR 64 into the status
// and still yield an object.
#include "PDFStream.h"

#include <iosfwd>

namespace qzpdf {

class TokenReader {
public:
    explicit TokenReader(std::istream& in);

    // The next token; empty at the document's end.
    const std::string& nextToken();
    const std::string& token() const { return m_token; }
    int64_t tokenPosition() const { return m_tokenPosition; }
    // Moves to a file position (nothing beyond the end) and scans the token there.
    void seek(int64_t position);
    // The current token and the next two form "N G R"; the position is kept.
    bool isReferenceAhead();
    // The file position of the first data byte after the current token "stream".
    int64_t dataStart();
    std::istream& input() { return *m_in; }

private:
    int peek();
    int get();
    bool refill();

    std::istream* m_in;
    int64_t m_length { 0 };
    char m_window[2048] {};
    int64_t m_windowPosition { 0 };
    size_t m_end { 0 };
    size_t m_scan { 0 };
    std::string m_token;
    int64_t m_tokenPosition { 0 };
};

// Parses the object that starts with the current token and leaves the token after it current.
// A dictionary followed by "stream" becomes a PDFStream whose data can be read.
ObjRef parseObject(TokenReader& reader, uint32_t& status);

// The decoded data of a parsed stream: its Length must be direct. Decoding stops at the first
// filter that has no decoder; the rest is handed out as it is.
uint32_t readStreamData(TokenReader& reader, const PDFStream& stream, std::vector<uint8_t>& out);

} // namespace qzpdf
