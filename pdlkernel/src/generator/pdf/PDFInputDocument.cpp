/*
 * Reads the objects of an existing PDF so that they can be carried over into the output of a
 * writer. Opening finds the last cross-reference section from the end of the file and follows the
 * Prev entries back, filling one table of object offsets and keeping the newest trailer. Later
 * resolve looks an object up in that table and parses it, and copyRange passes raw bytes on. All
 * of them share one reader and resolve moves its position, so open has to succeed first and reads
 * cannot be interleaved.
 */
#include "generator/pdf/PDFInputDocument.h"

#include "generator/pdf/PDFCrossReferenceTable.h"
#include "generator/pdf/PDFReader.h"

#include <istream>
#include <set>
#include <typeinfo>

namespace qzpdf {

namespace {
// At most ten digits, the width of an offset in a cross-reference table, keep stoull from
// overflowing. On a number beyond 32 bits the result is false but value is already changed:
// 4294967296 leaves 0 there.
bool digits(const std::string& t, uint32_t& value)
{
    if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const uint64_t v = std::stoull(t);
    value = static_cast<uint32_t>(v);
    return v <= UINT32_MAX;
}

// Incremental updates chain their sections through Prev; more than this is taken for a loop.
constexpr int kMaxSections = 64;
// Bounds objects that resolve one another while being read; resolve compares depth with it but
// does not count it up itself.
constexpr int kMaxDepth = 200;
} // namespace

PDFInputDocument::PDFInputDocument(PDFCrossReferenceTable& writer) : m_writer(writer) { }

PDFInputDocument::~PDFInputDocument() = default;

PDFTrailer* PDFInputDocument::trailer() const
{
    return m_trailer.get();
}

uint32_t PDFInputDocument::open(std::istream& in)
{
    m_reader = std::make_unique<TokenReader>(in);
    const int64_t length = m_reader->length();
    // Offsets are 32-bit: a file stays below 4 GiB.
    if (length < 16 || length > int64_t(UINT32_MAX))
        return kPdfSyntax;
    const uint32_t tailSize = static_cast<uint32_t>(std::min<int64_t>(length, 1024));
    std::string tail(tailSize, '\0');
    if (!m_reader->readAt(length - tailSize, reinterpret_cast<uint8_t*>(tail.data()), tailSize))
        return kPdfSyntax;
    // The last occurrence counts, because each incremental update appends a startxref of its own.
    const size_t at = tail.rfind("startxref");
    if (at == std::string::npos)
        return kPdfSyntax;
    // Seeking makes the keyword the current token, so the next token is the offset.
    m_reader->seek(length - tailSize + static_cast<int64_t>(at));
    uint32_t offset = 0;
    if (!digits(m_reader->nextToken(), offset))
        return kPdfSyntax;
    std::set<int64_t> seen;
    // Signed 64-bit, so that -1 can say there is no earlier section. An offset met twice is a loop
    // and ends in a syntax error.
    for (int64_t section = offset; section >= 0;) {
        if (!seen.insert(section).second || seen.size() > kMaxSections)
            return kPdfSyntax;
        int64_t previous = -1;
        if (const uint32_t r = readSection(section, seen.size() == 1, previous))
            return r;
        section = previous;
    }
    // m_trailer is set here: the loop ran at least once, and the first section either stored its
    // trailer or returned an error.
    if (m_trailer->slots.get("Encrypt"))
        return kPdfMissing; // decrypting an input is not done here
    const auto* size = dynamic_cast<const PDFInteger*>(m_trailer->slots.get("Size").get());
    if (!size || size->value <= 0)
        return kPdfSyntax;
    // Size is one more than the highest object number. The cap bounds the numbers seekObject
    // accepts, whatever the file claims.
    m_size = std::min<uint32_t>(static_cast<uint32_t>(size->value), kMaxObjects + 1);
    return 0;
}

uint32_t PDFInputDocument::readSection(int64_t offset, bool first, int64_t& previous)
{
    TokenReader& r = *m_reader;
    if (offset >= r.length())
        return kPdfSyntax;
    r.seek(offset);
    if (r.token() != "xref")
        return kPdfSyntax; // also a cross-reference stream, which is not read
    r.nextToken();
    uint32_t start = 0, count = 0;
    while (digits(r.token(), start)) {
        // start is checked before it is subtracted, so the difference cannot wrap, and start + k
        // stays within kMaxObjects.
        if (!digits(r.nextToken(), count) || start > kMaxObjects || count > kMaxObjects + 1 - start)
            return kPdfSyntax;
        r.nextToken();
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t entryOffset = 0, generation = 0;
            const bool ok = digits(r.token(), entryOffset) && digits(r.nextToken(), generation) && generation <= 65535;
            const std::string type = r.nextToken();
            if (!ok || (type != "n" && type != "f"))
                return kPdfSyntax;
            // The newest section is read first and wins.
            m_entries.try_emplace(start + k, Entry { entryOffset, type == "n" });
            r.nextToken();
        }
    }
    if (r.token() != "trailer")
        return kPdfSyntax;
    r.nextToken();
    auto trailer = pdfNew<PDFTrailer>();
    if (!trailer)
        return kPdfAlloc;
    uint32_t status = 0;
    parseSlots(r, *trailer, status, &m_writer);
    // A syntax error in an older trailer is tolerated, as only its Prev is used; other errors end
    // the reading, and the newest trailer must have none at all.
    if (status & ~kPdfSyntax)
        return status;
    if (first) {
        if (status)
            return status;
        m_trailer = trailer;
    }
    if (const auto* prev = dynamic_cast<const PDFInteger*>(trailer->slots.get("Prev").get()))
        previous = prev->value >= 0 ? prev->value : INT64_MAX;
    return 0;
}

// Leaves the reader on the first token of the object's value. The number in front of "obj" must
// equal n, which catches a table with wrong offsets; the generation only has to be a number.
uint32_t PDFInputDocument::seekObject(uint32_t n)
{
    const auto entry = m_entries.find(n);
    if (n == 0 || n >= m_size || entry == m_entries.end() || !entry->second.inUse
        || entry->second.offset >= m_reader->length())
        return kPdfSyntax;
    TokenReader& r = *m_reader;
    r.seek(entry->second.offset);
    uint32_t found = 0, generation = 0;
    if (!digits(r.token(), found) || found != n || !digits(r.nextToken(), generation) || r.nextToken() != "obj")
        return kPdfSyntax;
    r.nextToken();
    return 0;
}

ObjRef PDFInputDocument::resolve(uint32_t n, PDFReadKind kind, uint32_t& status)
{
    if (depth >= kMaxDepth) {
        status |= kPdfSyntax;
        return {};
    }
    if (const uint32_t r = seekObject(n)) {
        status |= r;
        return {};
    }
    uint32_t s = 0;
    ObjRef o = readValue(*m_reader, kind, s, &m_writer);
    // A page or a pages node read as a dictionary of any kind is read again as what it is.
    const bool plainDictionary = [&] {
        if (!o)
            return false;
        const auto& object = *o;
        // An exact type test: objects of derived classes already have their type and are not read
        // again.
        return typeid(object) == typeid(PDFDictionary);
    }();
    if (plainDictionary && (kind == PDFReadKind::Dictionary || kind == PDFReadKind::Any)) {
        std::string type;
        for (const auto& [key, value] : static_cast<PDFDictionary*>(o.get())->entries())
            if (const auto* name = dynamic_cast<const PDFName*>(value.get()); key == "Type" && name)
                type = name->text();
        const PDFReadKind typed = type == "Page" ? PDFReadKind::Page
            : type == "Pages"                    ? PDFReadKind::PagesNode
                                                 : kind;
        // The first read moved the reader past the object, so it has to be placed anew. The status
        // starts again too, since the first result is dropped.
        if (typed != kind && seekObject(n) == 0) {
            s = 0;
            o = readValue(*m_reader, typed, s, &m_writer);
        }
    }
    status |= s;
    if (o) {
        o->number = n;
        o->inputNumber = n;
    }
    return o;
}

uint32_t PDFInputDocument::copyRange(int64_t position, int64_t length, PDFCrossReferenceTable& out)
{
    // Comparing with the remaining length avoids adding position and length, which could overflow.
    if (position < 0 || length < 0 || position > m_reader->length() || length > m_reader->length() - position)
        return kPdfSyntax;
    uint8_t piece[1024];
    uint32_t r = 0;
    while (length > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(length, sizeof piece));
        if (!m_reader->readAt(position, piece, n))
            return r | kPdfSyntax;
        // A failed write is remembered and the copying goes on; a failed read stops it, with the
        // earlier pieces already written.
        r |= out.writeBytes(piece, n);
        position += n;
        length -= n;
    }
    return r;
}

} // namespace qzpdf
