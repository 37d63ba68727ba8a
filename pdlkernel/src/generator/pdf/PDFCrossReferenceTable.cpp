/*
 * Numbers the objects of a PDF, counts the bytes sent out and encrypts stream data on the way.
 * Text collects in one buffer, and writeOut passes it to the output stream, through the cipher
 * while a PDF stream is current. open has to come first; beginObject then records where each
 * object starts, and close turns these records into the cross-reference section and trailer. An
 * attached input document supplies objects to copy, with a map from their old numbers to the new
 * ones.
 */
#include "generator/pdf/PDFCrossReferenceTable.h"

#include "generator/pdf/PDFDocumentStructure.h"
#include "generator/pdf/PDFInputDocument.h"
#include "generator/pdf/PDFSecurity.h"
#include "generator/pdf/PDFStream.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>

namespace qzpdf {

PDFCrossReferenceTable::PDFCrossReferenceTable() = default;

PDFCrossReferenceTable::~PDFCrossReferenceTable() { reset(); }

// Drops buffered bytes without writing them, so close has to run first if the output is to be
// complete. The line end is kept for a later open.
void PDFCrossReferenceTable::reset()
{
    m_input.reset();
    m_chunks.clear();
    m_cipher.reset();
    m_current.reset();
    m_trailer.reset();
    m_status = 0;
    m_out = nullptr;
    m_buffer.reset();
    m_fill = 0;
    m_written = 0;
    m_suspended = false;
}

uint32_t PDFCrossReferenceTable::open(std::ostream* out, const char* lineEnd)
{
    reset();
    m_out = out;
    if (!out)
        return kPdfOutput;
    // At most three characters are kept; null leaves the previous line end in force.
    if (lineEnd)
        m_lineEnd = std::string(lineEnd).substr(0, 3);
    const auto start = out->tellp();
    // Offsets count from the stream's position at open; a stream that can't tell its position
    // counts from 0.
    m_base = start < 0 ? 0 : static_cast<int64_t>(start);
    m_buffer.reset(new (std::nothrow) uint8_t[kBufferSize]);
    m_trailer = pdfNew<PDFTrailer>();
    // entryFor(0) creates the first block of entries, without which addObject and close refuse to
    // work.
    if (!m_buffer || !m_trailer || !entryFor(0))
        return kPdfAlloc;
    writeString(pdfaMode() ? "%PDF-1.4" : "%PDF-1.3");
    writeEndOfLine();
    // Four bytes above 127 in a comment line tell transfer programs that the file is binary.
    const uint8_t binary[] = { '%', 0xE2, 0xE3, 0xCF, 0xD3 };
    writeBytes(binary, sizeof binary);
    writeEndOfLine();
    if (m_status)
        return m_status;
    return m_trailer->prepare(100);
}

uint32_t PDFCrossReferenceTable::writeOut(const uint8_t* data, uint32_t n)
{
    if (!m_out)
        return m_status = kPdfOutput;
    if (n == 0)
        return 0;
    // Only data of a current stream are encrypted here; object headers and dictionaries pass
    // unchanged.
    if (m_current && isEncrypting()) {
        // In pieces of a fixed size: large stream data are not copied whole.
        uint8_t piece[kBufferSize];
        for (uint32_t at = 0; at < n;) {
            const uint32_t k = std::min<uint32_t>(n - at, kBufferSize);
            m_cipher->encryptMore(data + at, k, piece);
            m_out->write(reinterpret_cast<const char*>(piece), k);
            at += k;
        }
    } else {
        m_out->write(reinterpret_cast<const char*>(data), n);
    }
    m_written += n;
    return m_out->good() ? 0 : kPdfOutput;
}

uint32_t PDFCrossReferenceTable::flush()
{
    const uint32_t n = m_fill;
    m_fill = 0;
    return writeOut(m_buffer.get(), n);
}

uint32_t PDFCrossReferenceTable::writeBytes(const void* data, uint32_t n)
{
    m_status = 0;
    if (!m_buffer)
        return m_status = kPdfOutput;
    // Data that exactly fill the buffer still go in. Anything larger first pushes out the older
    // bytes, to keep the order, and then bypasses the buffer.
    if (m_fill + n <= kBufferSize) {
        std::memcpy(m_buffer.get() + m_fill, data, n);
        m_fill += n;
        return 0;
    }
    m_status = flush();
    m_status |= writeOut(static_cast<const uint8_t*>(data), n);
    return m_status;
}

std::ostream* PDFCrossReferenceTable::takeBuffer(uint8_t*& start, uint8_t*& end)
{
    start = end = nullptr;
    if (!m_buffer) {
        m_status = m_out ? 0 : kPdfOutput;
        return m_out;
    }
    // After the flush the whole buffer is free for the caller to use, until the next writeBytes
    // puts data there.
    m_status = flush();
    start = m_buffer.get();
    end = start + kBufferSize;
    return m_out;
}

uint32_t PDFCrossReferenceTable::writeString(const char* text)
{
    return writeBytes(text, static_cast<uint32_t>(std::strlen(text)));
}

uint32_t PDFCrossReferenceTable::writeEndOfLine()
{
    // With two or more characters, the first one and a line feed are written, whatever the second
    // is.
    if (m_lineEnd.size() >= 2) {
        const char crlf[2] = { m_lineEnd[0], '\n' };
        return writeBytes(crlf, 2);
    }
    return writeBytes(m_lineEnd.data(), static_cast<uint32_t>(m_lineEnd.size()));
}

uint32_t PDFCrossReferenceTable::writeUnsigned(uint32_t n) { return writeString(std::to_string(n).c_str()); }

uint32_t PDFCrossReferenceTable::writeSigned(int32_t n) { return writeString(std::to_string(n).c_str()); }

uint32_t PDFCrossReferenceTable::writeReal(double x)
{
    std::string s = fmt5(x);
    // Cuts "12.50000" to "12.5" and "3.00000" to "3". fmt5 has to deliver a decimal point, as a
    // plain "100" would shrink to "1".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return writeString(s.c_str());
}

uint32_t PDFCrossReferenceTable::writeReference(uint32_t n)
{
    writeUnsigned(n);
    return writeString(" 0 R");
}

int64_t PDFCrossReferenceTable::currentPosition() const
{
    if (!m_out)
        return -1;
    // Bytes still in the buffer count too: base 0, 4096 written and 10 buffered give 4106.
    return m_base + static_cast<int64_t>(m_written) + m_fill;
}

// Grows the table in blocks of 100 until n fits; null means no memory. The blocks are allocated
// one by one, so entry pointers stay valid as the table grows. In a free entry (type 'f') offset
// holds the number of the next free object, in a used one ('n') the file position.
PDFCrossReferenceTable::Entry* PDFCrossReferenceTable::entryFor(uint32_t n)
{
    while (n >= m_chunks.size() * 100) {
        auto chunk = std::unique_ptr<std::array<Entry, 100>>(new (std::nothrow) std::array<Entry, 100>());
        if (!chunk)
            return nullptr;
        const uint32_t first = static_cast<uint32_t>(m_chunks.size() * 100);
        for (uint32_t i = 0; i < 100; ++i)
            (*chunk)[i].offset = i == 99 ? 0 : first + i + 1; // free list in ascending order
        // Entry 0 heads the free list and carries generation 65535, as the PDF format requires.
        if (first == 0)
            (*chunk)[0].generation = 65535;
        else if (Entry* previousLast = &(*m_chunks.back())[99]; previousLast->type == 'f' && previousLast->offset == 0)
            previousLast->offset = first;
        m_chunks.push_back(std::move(chunk));
    }
    return &(*m_chunks[n / 100])[n % 100];
}

uint32_t PDFCrossReferenceTable::highestUsed() const
{
    for (size_t i = m_chunks.size() * 100; i-- > 0;)
        if ((*m_chunks[i / 100])[i % 100].type == 'n')
            return static_cast<uint32_t>(i);
    return 0;
}

uint32_t PDFCrossReferenceTable::offsetOf(uint32_t n) const
{
    // Unlike entryFor this never grows the table; a number beyond it gives 0.
    return n < m_chunks.size() * 100 ? (*m_chunks[n / 100])[n % 100].offset : 0;
}

// Number 0 asks for a new number, and any other number is claimed as it stands. A number already
// in use just gets the new offset, so an object can be registered first and placed later.
uint32_t PDFCrossReferenceTable::addObject(PDFObject& object, uint32_t offset)
{
    if (m_chunks.empty())
        return kPdfMissing;
    Entry* zero = entryFor(0);
    Entry* entry = nullptr;
    if (object.number == 0) {
        // The head of the free list is taken and its successor moves up: in a new table the first
        // object gets 1 and entry 0 then points to 2. With an empty list the number after the
        // highest used one serves.
        uint32_t n = zero->offset;
        if (n == 0)
            n = highestUsed() + 1;
        entry = entryFor(n);
        if (!entry)
            return kPdfAlloc;
        zero = entryFor(0);
        if (zero->offset == n)
            zero->offset = entry->offset;
        object.number = n;
        entry->type = 'n';
    } else {
        entry = entryFor(object.number);
        if (!entry)
            return kPdfAlloc;
        if (entry->type == 'f') {
            // Unlinks the claimed entry: the nearest free entry below it takes over its successor.
            // Claiming 4 in a new table makes 3 point to 5.
            for (uint32_t below = object.number; below-- > 0;) {
                Entry* e = entryFor(below);
                if (e->type == 'f') {
                    e->offset = entry->offset;
                    break;
                }
            }
            entry->type = 'n';
        }
    }
    entry->offset = offset;
    return 0;
}

uint32_t PDFCrossReferenceTable::endCurrentStream()
{
    if (!m_current)
        return 0;
    // The extra reference keeps the stream alive should m_current be cleared while endStream runs.
    PDFRef<PDFStream> stream = m_current;
    return stream->endStream();
}

uint32_t PDFCrossReferenceTable::beginObject(PDFObject& object)
{
    // An open stream has to be finished first, since its remaining bytes belong before the new
    // object's offset.
    if (const uint32_t r = endCurrentStream())
        return m_status = r;
    const int64_t offset = currentPosition();
    if (const uint32_t r = object.registerObject(*this, static_cast<uint32_t>(offset < 0 ? 0 : offset)))
        return m_status = r;
    // The key depends on the object number, which may have been assigned only by the registration
    // above.
    if (m_cipher)
        computeObjectKey(object.number, 0);
    writeUnsigned(object.number);
    writeString(" 0 obj");
    return writeEndOfLine();
}

void PDFCrossReferenceTable::setCurrentStream(PDFStream* stream)
{
    if (stream) {
        if (m_buffer)
            m_status |= flush(); // the dictionary and the "stream" line stay in clear
        m_current = PDFRef<PDFStream>::share(stream);
        // encryptBytes uses the same cipher, so it is keyed afresh here for the stream data to
        // begin at its initial state.
        if (isEncrypting())
            restartCipher();
    } else {
        if (m_buffer)
            m_status |= flush(); // stream data still in the buffer go out through the cipher
        m_current.reset();
    }
}

// m_key holds the 5-byte file key followed by the object's part. Number and generation go in low
// byte first (258 gives 2, 1, 0), and the MD5 of these 10 bytes replaces the object's part. The
// file key in front stays intact for the next object.
void PDFCrossReferenceTable::computeObjectKey(uint32_t n, uint16_t generation)
{
    uint8_t* area = m_key.data() + 5;
    area[0] = static_cast<uint8_t>(n);
    area[1] = static_cast<uint8_t>(n >> 8);
    area[2] = static_cast<uint8_t>(n >> 16);
    area[3] = static_cast<uint8_t>(generation);
    area[4] = static_cast<uint8_t>(generation >> 8);
    MD5Algorithm md5;
    uint8_t digest[16];
    md5.hash(m_key.data(), 10, digest);
    std::memcpy(area, digest, 16);
}

void PDFCrossReferenceTable::restartCipher()
{
    // The key length of 10 is the 5 bytes of the file key plus 5 for number and generation.
    if (m_cipher)
        m_cipher->setCipherKey(0, m_key.data() + 5, 10);
}

void PDFCrossReferenceTable::encryptBytes(uint8_t* destination, const uint8_t* source, uint32_t n)
{
    if (isEncrypting())
        m_cipher->encryptMore(source, n, destination);
    else if (destination != source)
        std::memmove(destination, source, n);
}

uint32_t PDFCrossReferenceTable::setEncryption(const std::string& user, const std::string& owner, int32_t permissions)
{
    m_cipher.reset();
    if (!m_trailer)
        return kPdfMissing;
    uint8_t digest[16] {};
    if (const uint32_t r = m_trailer->setupEncryption(digest, user, owner, permissions))
        return r;
    // Without an encryption dictionary in the trailer no cipher is created, and output stays in
    // clear.
    if (!m_trailer->encrypt())
        return 0;
    std::memcpy(m_key.data(), digest, 5);
    m_cipher.reset(new (std::nothrow) QZ_CryptoLibrary());
    return m_cipher ? 0 : kPdfAlloc;
}

uint32_t PDFCrossReferenceTable::writeCrossReference()
{
    uint32_t c = highestUsed() + 1;
    Entry* zero = entryFor(0);
    const uint32_t head = zero->offset;
    uint32_t shownHeadOfLast = 0;
    bool extra = false;
    // Free numbers below the highest used one need an end to their chain, so one more free entry
    // with offset 0 is added. With 1, 2 and 4 used, entry 0 points to 3, 3 to 5, and the added
    // entry 5 back to 0.
    if (head != 0 && head < c) {
        extra = true;
        ++c;
    }
    // Growing the table now means that entryFor can't return null in the loop below.
    if (!entryFor(c))
        return kPdfAlloc;
    // Entries have a fixed length of 20 bytes, by which readers find them: 18 characters of text
    // and two for the end. A line end of one character is therefore preceded by a space.
    const std::string entryEnd = m_lineEnd.size() >= 2 ? std::string { m_lineEnd[0], '\n' } : " " + m_lineEnd;
    std::string header
        = "0 " + std::to_string(c) + (m_lineEnd.size() >= 2 ? std::string { m_lineEnd[0], '\n' } : m_lineEnd);
    writeString(header.c_str());
    for (uint32_t n = 0; n < c; ++n) {
        const Entry& e = *entryFor(n);
        uint32_t offset = e.offset;
        if (!extra && n == 0)
            offset = 0;
        if (extra && n == c - 1)
            offset = shownHeadOfLast;
        char line[24];
        std::snprintf(line, sizeof line, "%010u %05u %c", offset, unsigned(e.generation), e.type);
        writeString(line);
        writeString(entryEnd.c_str());
    }
    return m_status;
}

uint32_t PDFCrossReferenceTable::close()
{
    if (const uint32_t r = endCurrentStream())
        return r;
    if (m_chunks.empty() || !m_trailer)
        return kPdfMissing;
    // Objects the trailer refers to but that have no number yet are written now, before the
    // table's position is taken and its entries are listed.
    for (const char* key : { "Root", "Info", "Encrypt" }) {
        const ObjRef& o = m_trailer->slots.get(key);
        if (o && o->number == 0)
            o->writeIndirect(*this);
    }
    const int64_t xref = currentPosition();
    writeString("xref");
    writeEndOfLine();
    if (const uint32_t r = writeCrossReference())
        return r;
    writeString("trailer");
    writeEndOfLine();
    if (const uint32_t r = m_trailer->setSize(highestUsed() + 1))
        return r;
    // The trailer's strings stay in clear; the earlier state is restored afterwards.
    const bool was = suspendEncryption(true);
    m_trailer->writeValue(*this);
    suspendEncryption(was);
    writeEndOfLine();
    writeString("startxref");
    writeEndOfLine();
    writeUnsigned(static_cast<uint32_t>(xref));
    writeEndOfLine();
    writeString("%%EOF");
    writeEndOfLine();
    uint32_t r = flush();
    m_out->flush();
    if (!m_out->good())
        r = kPdfOutput;
    return m_status = r;
}

uint32_t PDFCrossReferenceTable::attachInput(std::istream* in)
{
    // The previous input is gone even if the new one fails to open; a new one is kept only after a
    // successful open.
    m_input.reset();
    if (!in)
        return 4;
    auto input = std::make_unique<PDFInputDocument>(*this);
    if (const uint32_t r = input->open(*in))
        return r;
    m_input = std::move(input);
    return 0;
}

PDFTrailer* PDFCrossReferenceTable::inputTrailer() const { return m_input ? m_input->trailer() : nullptr; }

uint32_t PDFCrossReferenceTable::seekObject(uint32_t n)
{
    const uint32_t r = m_input ? m_input->seekObject(n) : kPdfMissing;
    m_status |= r;
    return r;
}

ObjRef PDFCrossReferenceTable::resolveInput(uint32_t n, PDFReadKind kind, uint32_t& status)
{
    if (!m_input) {
        status |= kPdfMissing;
        return {};
    }
    // A separate status keeps errors the caller had already collected out of the table's and the
    // input's status.
    uint32_t s = 0;
    ObjRef o = m_input->resolve(n, kind, s);
    m_status |= s;
    m_input->status |= s;
    status |= s;
    return o;
}

uint32_t PDFCrossReferenceTable::copyInputRange(int64_t position, int64_t length)
{
    if (!m_out || !m_buffer)
        return kPdfOutput;
    if (!m_input)
        return 4;
    return m_input->copyRange(position, length, *this);
}

uint32_t PDFCrossReferenceTable::reserveCopy(PDFObject& object)
{
    // Clearing the number forces a new one. It is registered with offset 0 and entered in the map
    // before the content is written, so that further references to the same input object, even
    // from within itself, can find it through copiedNumber.
    object.number = 0;
    if (const uint32_t r = object.registerObject(*this, 0))
        return r;
    if (m_input && object.inputNumber)
        m_input->copies()[object.inputNumber] = object.number;
    return 0;
}

uint32_t PDFCrossReferenceTable::abandonCopy(PDFObject& object, uint32_t result)
{
    // A plain object takes up the reserved number, so references already written still lead to an
    // object. The caller's result is handed back unchanged.
    PDFObject placeholder;
    placeholder.number = object.number;
    placeholder.writeIndirect(*this);
    return result;
}

uint32_t PDFCrossReferenceTable::inputStatus() const { return m_input ? m_input->status : 0; }

void PDFCrossReferenceTable::addInputStatus(uint32_t status)
{
    if (m_input)
        m_input->status |= status;
}

uint32_t PDFCrossReferenceTable::copiedNumber(uint32_t n) const
{
    if (!m_input)
        return 0;
    const auto it = m_input->copies().find(n);
    // 0 stands for "not copied yet", as no copied object can have the number of the free list's
    // head.
    return it == m_input->copies().end() ? 0 : it->second;
}

bool PDFCrossReferenceTable::enterNested()
{
    // Limits recursion to 200 levels. A refused call doesn't count, so leaveNested belongs only
    // after a call that returned true.
    if (!m_input || m_input->depth >= 200)
        return false;
    ++m_input->depth;
    return true;
}

void PDFCrossReferenceTable::leaveNested()
{
    if (m_input && m_input->depth > 0)
        --m_input->depth;
}

} // namespace qzpdf
