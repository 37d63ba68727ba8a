/*
 * Turns the bytes of an input document into the object model. TokenReader cuts the stream into
 * tokens through a sliding window and holds one current token; Parser builds objects from these,
 * recursing into arrays and dictionaries. References are not followed here: they become
 * PDFIndirectReference objects that carry the kind expected under their key, to be resolved later.
 * Malformed input does not stop the parse, but adds kPdfSyntax to the caller's status and yields a
 * substitute value, often null. Position and token belong to the reader, so a seek between calls
 * changes what is parsed next.
 */
#include "generator/pdf/PDFReader.h"

#include "generator/pdf/PDFInputDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>

namespace qzpdf {

namespace {
// Byte 0 is not white space here. Neither is the -1 that peek gives at the end, which lets the
// skipping loop in nextToken stop.
bool isWhite(int c)
{
    return c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

bool endsName(int c)
{
    // The end marker -1 has to end a token, or the loops in nextToken would not stop at the end of
    // the input.
    return c < 0 || std::strchr("\n\r %()/<>[]{}", c) != nullptr || c == 0;
}

// Unlike in a name, # ends the token here; in a name it starts an escape.
bool endsRegular(int c)
{
    return c < 0 || c == 0 || std::strchr("\t\n\f\r %()<>[]{}/#", c) != nullptr;
}

bool allDigits(const std::string& t)
{
    return !t.empty() && t.find_first_not_of("1234567890") == std::string::npos;
}

int hexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes the escapes of PDFName::writeValue, starting after the slash: /A#20B gives "A B". A #
// without two hex digits behind it stays as it is.
std::string decodeName(const std::string& token)
{
    std::string text;
    for (size_t i = 1; i < token.size(); ++i) {
        if (token[i] == '#' && i + 2 < token.size() + 0 && hexValue(token[i + 1]) >= 0 && hexValue(token[i + 2]) >= 0) {
            text += static_cast<char>(hexValue(token[i + 1]) << 4 | hexValue(token[i + 2]));
            i += 2;
        } else {
            text += token[i];
        }
    }
    return text;
}

// Takes the text between the outer parentheses. A backslash at the very end has nothing to escape
// and is kept.
std::string decodeLiteral(const std::string& body)
{
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        // A backslash before a line end continues the string on the next line: both disappear, and
        // CR LF counts as one line end.
        case '\r':
            if (i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            break;
        case '\n': break;
        default:
            // Up to three octal digits form a byte: \101 gives 65, and \0053 gives byte 5 followed
            // by the character 3. The mask cuts \777, which is 511, to 255.
            if (c >= '0' && c <= '7') {
                int v = c - '0';
                for (int k = 0; k < 2 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7'; ++k)
                    v = v * 8 + (body[++i] - '0');
                out += static_cast<char>(v & 0xFF);
            } else {
                // Drops just the backslash, which also handles escaped parentheses and the escaped
                // backslash.
                out += c;
            }
        }
    }
    return out;
}

ObjRef parseString(const std::string& token, uint32_t& status)
{
    auto s = pdfNew<PDFString>();
    if (!s)
        return s;
    const std::string body = token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string();
    if (token[0] == '<') {
        // Remembers the form, so the string is written back in hex as it was read.
        s->setHexForm(1);
        std::string bytes;
        int high = -1;
        for (const char c : body) {
            if (isWhite(static_cast<uint8_t>(c)))
                continue;
            const int v = hexValue(static_cast<uint8_t>(c));
            if (v < 0) {
                status |= kPdfSyntax;
                continue;
            }
            if (high < 0) {
                high = v;
            } else {
                bytes += static_cast<char>(high << 4 | v);
                high = -1;
            }
        }
        // An odd last digit counts as if followed by 0: <4F5> gives the bytes 4F and 50.
        if (high >= 0)
            bytes += static_cast<char>(high << 4);
        s->setBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else if (token[0] == '(') {
        const std::string bytes = decodeLiteral(body);
        s->setBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } else {
        status |= kPdfSyntax;
    }
    return s;
}

ObjRef parseInteger(const std::string& t, uint32_t& status)
{
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    int64_t v = 0;
    const size_t first = i;
    // Clamping at each digit keeps the 64-bit product from overflowing however long the number is.
    // 3000000000 becomes 2147483647, and the clamping itself sets no status.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (t[i] - '0'), INT32_MAX);
    // Text after the digits is reported but the digits count: 4.7 gives 4 with kPdfSyntax.
    if (i != t.size() || i == first)
        status |= kPdfSyntax;
    return pdfNew<PDFInteger>(static_cast<int32_t>(negative ? -v : v));
}

// Only the PDF form (sign, digits, one point): strtof would also take "inf", "nan" and
// exponents, which would be written back as no PDF number.
ObjRef parseReal(const std::string& t, uint32_t& status)
{
    const size_t body = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    const bool form = t.size() > body && t.find_first_not_of("0123456789.", body) == std::string::npos
        && std::count(t.begin(), t.end(), '.') <= 1 && t.find_first_of("0123456789") != std::string::npos;
    float v = form ? std::strtof(t.c_str(), nullptr) : 0.0f;
    // A well-formed run of digits can still exceed the range of a float; the infinite result is
    // replaced by 0 and reported.
    if (!form || !std::isfinite(v)) {
        status |= kPdfSyntax;
        v = 0;
    }
    return pdfNew<PDFNumber>(v);
}

// A decimal number of digits only, at most `limit`; false otherwise.
bool smallNumber(const std::string& t, uint32_t limit, uint32_t& value)
{
    // Ten digits at most, so stoull cannot throw.
    if (!allDigits(t) || t.size() > 10)
        return false;
    const uint64_t v = std::stoull(t);
    value = static_cast<uint32_t>(v);
    // Compared in 64 bits: 4294967301 would pass as 5 once narrowed. The output value is set even
    // when the answer is false, so use it after true alone.
    return v <= limit;
}

// Looks at the first character alone; parseInteger and parseReal check the rest.
bool startsNumber(const std::string& t)
{
    return !t.empty() && std::strchr("+-.0123456789", t[0]) != nullptr;
}

bool startsDictionary(PDFReadKind kind)
{
    switch (kind) {
    case PDFReadKind::Stream:
    case PDFReadKind::Dictionary:
    case PDFReadKind::Resources:
    case PDFReadKind::PagesNode:
    case PDFReadKind::Page:
    case PDFReadKind::Catalog:
    case PDFReadKind::Info: return true;
    default: return false;
    }
}

// The fixed slots of a class read from an input document: the class's own table first, then
// (image and form XObjects) the stream's.
void slotsOf(PDFDictionary& d, PDFSlots*& first, PDFSlots*& second)
{
    // Image and form have to be tested before PDFStream, which would match them too and hide their
    // own table. A plain dictionary leaves both pointers null, and its keys all become general
    // entries.
    first = second = nullptr;
    if (auto* image = dynamic_cast<PDFImageXObject*>(&d)) {
        first = &image->imageSlots;
        second = &image->slots;
    } else if (auto* form = dynamic_cast<PDFFormXObject*>(&d)) {
        first = &form->formSlots;
        second = &form->slots;
    } else if (auto* stream = dynamic_cast<PDFStream*>(&d)) {
        first = &stream->slots;
    } else if (auto* page = dynamic_cast<PDFPage*>(&d)) {
        first = &page->slots;
    } else if (auto* node = dynamic_cast<PDFPagesTree*>(&d)) {
        first = &node->slots;
    } else if (auto* catalog = dynamic_cast<PDFCatalog*>(&d)) {
        first = &catalog->slots;
    } else if (auto* info = dynamic_cast<PDFInfo*>(&d)) {
        first = &info->slots;
    } else if (auto* trailer = dynamic_cast<PDFTrailer*>(&d)) {
        first = &trailer->slots;
    } else if (auto* resources = dynamic_cast<PDFResources*>(&d)) {
        first = &resources->slots;
    }
}

// The direct Type or Subtype name of a dictionary as read, without resolving anything.
std::string rawName(const PDFDictionary& d, const char* key)
{
    // Using lookup instead could call back into the input document in the middle of a parse.
    // Strings are ruled out by hand because PDFString derives from PDFName.
    for (const auto& [k, v] : d.entries())
        if (k == key)
            if (const auto* name = dynamic_cast<const PDFName*>(v.get()); name && !dynamic_cast<const PDFString*>(name))
                return name->text();
    return {};
}

// Recursive descent over the reader's current token, which must be the first of the value when a
// method starts. Errors collect in the caller's status through the reference. One instance serves
// one top-level read, so the nesting depth starts at 0.
class Parser {
public:
    Parser(TokenReader& reader, uint32_t& status, PDFCrossReferenceTable* input)
        : m_reader(reader), m_status(status), m_input(input)
    {
        // parseSlots calls slots directly, which expects a real token and not a comment.
        skipComments();
    }

    ObjRef value(PDFReadKind kind)
    {
        skipComments();
        if (token().empty()) {
            m_status |= kPdfSyntax;
            return pdfNew<PDFObject>();
        }
        // Tested before the direct forms, because 12 0 R starts just like the integer 12.
        if (m_reader.isReferenceAhead())
            return reference(kind);
        return direct(kind);
    }

    void slots(PDFDictionary& target)
    {
        if (token() != "<<") {
            m_status |= kPdfSyntax;
            return;
        }
        // When refused, enter has already moved on and undone its count, so leave must not be
        // called.
        if (!enter())
            return;
        PDFSlots *first = nullptr, *second = nullptr;
        slotsOf(target, first, second);
        // The file's values fill the slots, those set by the constructors (Type) included.
        if (first)
            first->releaseAll();
        if (second)
            second->releaseAll();
        advance();
        while (!token().empty() && token()[0] == '/') {
            const std::string key = decodeName(token());
            advance();
            ObjRef* slot = nullptr;
            PDFReadKind kind = PDFReadKind::Any;
            for (PDFSlots* table : { first, second }) {
                const int i = table ? table->index(key.c_str()) : -1;
                // A filled slot is not taken again: the first value of a repeated key keeps it. A
                // later one goes to the second table if that has the key free, else to the general
                // entries.
                if (i >= 0 && !table->at(i) && !slot) {
                    slot = &table->at(i);
                    kind = table->readerAt(i);
                }
            }
            if (!slot && first)
                kind = first->generalReader();
            ObjRef v = value(kind);
            // Null here means a failed allocation; the entry is dropped and parsing goes on.
            if (!v)
                continue;
            if (slot)
                *slot = v;
            else
                target.add(key.c_str(), v);
        }
        // A token that is neither a key nor >> also ends the dictionary. It is left unread for the
        // enclosing level.
        if (token() == ">>")
            advance();
        else
            m_status |= kPdfSyntax;
        leave();
    }

private:
    const std::string& token() const { return m_reader.token(); }

    void skipComments()
    {
        while (!token().empty() && token()[0] == '%')
            m_reader.nextToken();
    }

    void advance()
    {
        m_reader.nextToken();
        skipComments();
    }

    // Nesting of arrays and dictionaries is bounded, so a file of brackets cannot exhaust the
    // stack; a too deep value reads as null.
    bool enter()
    {
        // Level 64 is still accepted. A refusal consumes the opening token, so the caller's loop
        // makes progress.
        if (++m_depth <= kMaxNesting)
            return true;
        --m_depth;
        m_status |= kPdfSyntax;
        advance();
        return false;
    }
    void leave() { --m_depth; }

    ObjRef reference(PDFReadKind kind)
    {
        uint32_t n = 0, generation = 0;
        // Number 0 is refused as well: 0 0 R reads as null with kPdfSyntax. The three tokens are
        // consumed before the checks decide, so parsing resumes after the R.
        const bool numberOk = smallNumber(token(), PDFInputDocument::kMaxObjects, n) && n > 0;
        m_reader.nextToken();
        // The generation is checked for its range but not kept.
        const bool generationOk = smallNumber(token(), 65535, generation);
        m_reader.nextToken();
        advance(); // "R"
        if (!numberOk || !generationOk) {
            m_status |= kPdfSyntax;
            return pdfNew<PDFObject>();
        }
        return pdfNew<PDFIndirectReference>(n, kind, m_input);
    }

    ObjRef direct(PDFReadKind kind)
    {
        // A copy is needed, as token() refers to the reader's buffer, which advance overwrites.
        const std::string t = token();
        if (t == "null") {
            advance();
            return pdfNew<PDFObject>();
        }
        bool fits = false;
        switch (kind) {
        case PDFReadKind::Name: fits = t[0] == '/'; break;
        case PDFReadKind::Array: fits = t == "["; break;
        case PDFReadKind::Integer:
        case PDFReadKind::Number: fits = startsNumber(t); break;
        case PDFReadKind::Boolean: fits = t == "true" || t == "false"; break;
        case PDFReadKind::String: fits = t[0] == '(' || (t[0] == '<' && t != "<<"); break;
        case PDFReadKind::Any: return any();
        default: fits = t == "<<"; break;
        }
        if (!fits) {
            // A value of another kind than its key asks for: read as what it is.
            m_status |= kPdfSyntax;
            return any();
        }
        // The key's kind decides the class: 12 becomes a PDFNumber under a Number key, and 12.5
        // under an Integer key gives 12 with kPdfSyntax.
        if (kind == PDFReadKind::Integer) {
            advance();
            return parseInteger(t, m_status);
        }
        if (kind == PDFReadKind::Number) {
            advance();
            return parseReal(t, m_status);
        }
        if (startsDictionary(kind))
            return dictionary(kind);
        return any();
    }

    // Chooses the class by the token's form alone, for values whose key asks for no kind or for
    // another one.
    ObjRef any()
    {
        const std::string t = token();
        if (t == "null") {
            advance();
            return pdfNew<PDFObject>();
        }
        if (t == "true" || t == "false") {
            advance();
            return pdfNew<PDFBoolean>(t == "true");
        }
        if (t[0] == '/') {
            advance();
            return pdfNew<PDFName>(decodeName(t).c_str());
        }
        if (t[0] == '(' || (t[0] == '<' && t != "<<")) {
            advance();
            return parseString(t, m_status);
        }
        if (t == "[")
            return array();
        if (t == "<<")
            return dictionary(PDFReadKind::Dictionary);
        // Whatever is left is consumed as a number. An unknown word gives 0 with kPdfSyntax, and
        // the calling loops still move forward.
        advance();
        return t.find('.') != std::string::npos ? parseReal(t, m_status) : parseInteger(t, m_status);
    }

    ObjRef array()
    {
        if (!enter())
            return pdfNew<PDFObject>();
        auto a = pdfNew<PDFArray>();
        advance();
        while (!token().empty() && token() != "]") {
            ObjRef item = value(PDFReadKind::Any);
            // Items are parsed even when the array could not be allocated, so the reader still
            // ends up behind the closing bracket.
            if (a)
                a->append(item);
        }
        if (token() == "]")
            advance();
        else
            m_status |= kPdfSyntax;
        leave();
        return a ? ObjRef(a) : pdfNew<PDFObject>();
    }

    static ObjRef make(PDFReadKind kind)
    {
        switch (kind) {
        case PDFReadKind::Stream: return pdfNew<PDFStream>();
        case PDFReadKind::Resources: return pdfNew<PDFResources>();
        case PDFReadKind::PagesNode: return pdfNew<PDFPagesTree>();
        case PDFReadKind::Page: return pdfNew<PDFPage>();
        case PDFReadKind::Catalog: return pdfNew<PDFCatalog>();
        case PDFReadKind::Info: return pdfNew<PDFInfo>();
        default: return pdfNew<PDFDictionary>();
        }
    }

    ObjRef dictionary(PDFReadKind kind)
    {
        // Kept for a second pass, in case the dictionary turns out to belong to a stream.
        const int64_t start = m_reader.tokenPosition();
        ObjRef made = make(kind);
        auto* d = static_cast<PDFDictionary*>(made.get());
        if (!d) {
            m_status |= kPdfAlloc;
            return pdfNew<PDFObject>();
        }
        slots(*d);
        const bool stream = token() == "stream";
        if (!stream) {
            // The keyword is missing after a dictionary that should be a stream; the object is
            // still returned, without data.
            if (kind == PDFReadKind::Stream)
                m_status |= kPdfSyntax;
            return made;
        }
        if (m_depth > 0) {
            m_status |= kPdfSyntax; // a stream is never a direct value
            return made;
        }
        if (!dynamic_cast<PDFStream*>(d)) {
            // Read again as the stream its Type and Subtype make it.
            const std::string type = rawName(*d, "Type"), subtype = rawName(*d, "Subtype");
            if (subtype == "Image" && (type.empty() || type == "XObject"))
                made = pdfNew<PDFImageXObject>();
            else if (subtype == "Form" && (type.empty() || type == "XObject"))
                made = pdfNew<PDFFormXObject>();
            else
                made = pdfNew<PDFStream>();
            d = static_cast<PDFDictionary*>(made.get());
            if (!d) {
                m_status |= kPdfAlloc;
                return pdfNew<PDFObject>();
            }
            // Seeking makes << the current token again. The second pass fills the tables of the
            // new class and ends on the stream keyword as before, which dataStart relies on.
            m_reader.seek(start);
            slots(*d);
        }
        auto* s = static_cast<PDFStream*>(d);
        // Has to come before another token is read, as dataStart measures from the current one.
        s->attachInput(&m_reader, m_reader.dataStart());
        // Just a direct integer is used. With Length given as a reference, the reader stays on the
        // stream keyword and the data is not skipped.
        const auto* length = dynamic_cast<const PDFInteger*>(s->slots["Length"].get());
        // The end is checked against the file first: data at 1000 with Length 500 does not fit in
        // 1400 bytes, so no seek takes place.
        if (length && length->value >= 0 && s->inputDataStart + length->value <= m_reader.length()) {
            m_reader.seek(s->inputDataStart + length->value);
            if (token() == "endstream")
                advance();
            else
                m_status |= kPdfSyntax;
        }
        return made;
    }

    static constexpr int kMaxNesting = 64;

    TokenReader& m_reader;
    uint32_t& m_status;
    PDFCrossReferenceTable* m_input;
    // Count of open arrays and dictionaries. It is back at 0 when dictionary looks for the stream
    // keyword of a top-level object.
    int m_depth { 0 };
};
} // namespace

// Keeps a pointer to the stream, which must outlive the reader. The final seek loads the first
// token, so token() can be used right away.
TokenReader::TokenReader(std::istream& in) : m_in(&in)
{
    // On a stream left in a failed state tellg would give -1, and the length would become 0.
    in.clear();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    m_length = end < 0 ? 0 : static_cast<int64_t>(end);
    seek(0);
}

bool TokenReader::refill()
{
    // Moves past the bytes held so far: a window at 1000 with 200 bytes is followed by one at
    // 1200. After a seek m_end is 0, so loading starts exactly at the new position.
    m_windowPosition += static_cast<int64_t>(m_end);
    m_scan = m_end = 0;
    if (m_windowPosition >= m_length)
        return false;
    // A read that reached the end of the file leaves error flags set, which would make the next
    // seek or read fail.
    if (!m_in->good())
        m_in->clear();
    m_in->seekg(m_windowPosition);
    // One byte is left free for the zero set below.
    m_in->read(m_window, static_cast<std::streamsize>(sizeof m_window - 1));
    m_end = static_cast<size_t>(std::max<std::streamsize>(m_in->gcount(), 0));
    m_window[m_end] = 0;
    return m_end > 0;
}

int TokenReader::peek()
{
    if (m_scan == m_end && !refill())
        return -1;
    // The cast keeps bytes from 128 up positive; byte 255 would otherwise look like the end
    // marker.
    return static_cast<uint8_t>(m_window[m_scan]);
}

int TokenReader::get()
{
    const int c = peek();
    if (c >= 0)
        ++m_scan;
    return c;
}

void TokenReader::add(int c)
{
    if (m_token.size() < kMaxToken)
        m_token += static_cast<char>(c);
    else
        m_status |= kPdfSyntax;
}

// Drops the window and reads the token at the position, so calling nextToken afterwards gives the
// second one. A position outside the file changes nothing; the end itself is allowed and gives an
// empty token.
void TokenReader::seek(int64_t position)
{
    if (position < 0 || position > m_length)
        return;
    m_windowPosition = position;
    m_end = m_scan = 0;
    refill();
    nextToken();
}

bool TokenReader::readAt(int64_t position, uint8_t* out, uint32_t count)
{
    // Written as a subtraction so that a large position plus count cannot overflow.
    if (position < 0 || position > m_length || int64_t(count) > m_length - position)
        return false;
    m_in->clear();
    // The stream position is put back afterwards; window and current token are not touched, so
    // tokenizing can go on.
    const auto keep = m_in->tellg();
    m_in->seekg(position);
    m_in->read(reinterpret_cast<char*>(out), count);
    const bool ok = m_in->gcount() == static_cast<std::streamsize>(count);
    m_in->clear();
    m_in->seekg(keep);
    return ok;
}

// An empty token means the end of the input. Otherwise the first byte is taken whatever it is, so
// repeated calls move forward even over a stray closing parenthesis.
const std::string& TokenReader::nextToken()
{
    m_token.clear();
    while (isWhite(peek()))
        get();
    // Taken after the white space, so seeking back to it gives the same token again.
    m_tokenPosition = m_windowPosition + static_cast<int64_t>(m_scan);
    const int first = get();
    if (first < 0)
        return m_token;
    m_token += static_cast<char>(first);
    const size_t cut = kMaxToken;
    switch (first) {
    case '%':
        while (peek() >= 0 && peek() != '\r' && peek() != '\n' && m_token.size() < cut)
            add(get());
        break;
    case '(': {
        // Balanced inner parentheses belong to the string: (a(b)c) is one token.
        int depth = 1;
        while (depth > 0 && peek() >= 0 && m_token.size() < cut) {
            const int c = get();
            add(c);
            // The byte after a backslash is added without being counted, so \) does not close the
            // string.
            if (c == '\\' && peek() >= 0)
                add(get());
            else if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
        break;
    }
    case '/':
        while (!endsName(peek()) && m_token.size() < cut)
            add(get());
        break;
    case '<':
        // A second < opens a dictionary; otherwise the token is a hex string and runs to the next
        // >.
        if (peek() == '<') {
            add(get());
            break;
        }
        while (peek() >= 0 && m_token.size() < cut) {
            const int c = get();
            add(c);
            if (c == '>')
                break;
        }
        break;
    case '>':
        if (peek() == '>')
            add(get());
        break;
    case '[':
    case ']':
    case '{':
    case '}': break;
    default:
        while (!endsRegular(peek()) && m_token.size() < cut)
            add(get());
    }
    // A token that fills the limit exactly is reported too, since it may have been cut short.
    if (m_token.size() >= cut)
        m_status |= kPdfSyntax;
    return m_token;
}

bool TokenReader::isReferenceAhead()
{
    if (!allDigits(m_token))
        return false;
    // Saved before the lookahead changes it. The seek below restores the first token for either
    // answer: 12 0 R gives true, 12 0 13 gives false.
    const int64_t at = m_tokenPosition;
    bool reference = false;
    if (allDigits(nextToken()))
        reference = nextToken() == "R";
    seek(at);
    return reference;
}

int64_t TokenReader::dataStart()
{
    const int64_t after = m_tokenPosition + static_cast<int64_t>(m_token.size());
    uint8_t c = 0;
    const bool got = readAt(after, &c, 1);
    // With the keyword at 100 the data is looked for from 106: a line feed there puts it at 107,
    // while any other byte counts as the start of a two-byte line end and puts it at 108.
    return after + (got && c == '\n' ? 1 : 2);
}

ObjRef parseObject(TokenReader& reader, uint32_t& status)
{
    // Without an input document the references keep their numbers and resolve to themselves.
    return readValue(reader, PDFReadKind::Any, status, nullptr);
}

ObjRef readValue(TokenReader& reader, PDFReadKind kind, uint32_t& status, PDFCrossReferenceTable* input)
{
    Parser parser(reader, status, input);
    ObjRef o = parser.value(kind);
    // Errors of the tokenizer, such as an overlong token, are kept in the reader and are merged in
    // here.
    status |= reader.status();
    return o;
}

// Fills an object the caller has already made. A trailer has to be read this way, as no
// PDFReadKind creates one. The reader must stand on the opening <<.
void parseSlots(TokenReader& reader, PDFDictionary& target, uint32_t& status, PDFCrossReferenceTable* input)
{
    Parser parser(reader, status, input);
    parser.slots(target);
    status |= reader.status();
}

} // namespace qzpdf
