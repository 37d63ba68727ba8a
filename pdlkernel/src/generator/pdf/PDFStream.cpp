/*
 * Writes PDF stream objects through chains of encoders, reads or copies streams of an input file,
 * and builds images, resources and page contents on top. For output, begin() writes the dictionary
 * and sets up the encoders, writeData() feeds them, and endStream() flushes them and closes the
 * object. Keys and filters must therefore be set before the first write. A Length or Height still
 * unknown at that point becomes an object of its own, written after the data. Images taller than
 * 65535 rows are split into several objects, which PDFResources numbers and
 * PDFPageContents::placeImage() stacks.
 */
#include "generator/pdf/PDFStream.h"

#include "generator/pdf/PDFCrossReferenceTable.h"
#include "generator/pdf/PDFDecodeFilter.h"
#include "generator/pdf/PDFReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

namespace qzpdf {

namespace {
// Keys and readers are matched by position: entry i of a reader table tells how the value of entry
// i of its key table is read. A key added here needs its reader at the same place below.
const char* const kStreamKeys[]
    = { "Length", "Filter", "DecodeParms", "FileSpecification", "FFilter", "FDecodeParms", "N", "Type", "Subtype", "" };
const char* const kImageKeys[] = { "Type", "Subtype", "Name", "Width", "Height", "BitsPerComponent", "ColorSpace",
    "Decode", "Interpolate", "ImageMask", "Intent", "OPI", "Mask", "Alternates", "ID", "PreferredZoom", "" };
const char* const kResourceKeys[]
    = { "ColorSpace", "XObject", "ExtGState", "Font", "Pattern", "ProcSet", "Properties", "Shading", "" };
const char* const kFormKeys[] = { "Type", "Subtype", "BBox", "FormType", "Matrix", "Name", "Resources", "XUID", "OPI",
    "PieceInfo", "Lastmodified", "" };

using K = PDFReadKind;
const K kStreamReaders[] = { K::Integer, K::Any, K::Any, K::Any, K::Any, K::Any, K::Integer, K::Name, K::Name, K::Any };
const K kImageReaders[] = { K::Name, K::Name, K::Name, K::Integer, K::Integer, K::Integer, K::Any, K::Array, K::Boolean,
    K::Boolean, K::Name, K::Dictionary, K::Any, K::Array, K::String, K::Number, K::Any };
const K kResourceReaders[] = { K::Dictionary, K::Dictionary, K::Dictionary, K::Dictionary, K::Dictionary, K::Array,
    K::Dictionary, K::Dictionary, K::Any };
const K kFormReaders[] = { K::Name, K::Name, K::Array, K::Integer, K::Array, K::Name, K::Resources, K::Array,
    K::Dictionary, K::Dictionary, K::String, K::Any };
// These checks compare only the lengths, so two readers in swapped order still compile.
static_assert(std::size(kStreamReaders) == std::size(kStreamKeys));
static_assert(std::size(kImageReaders) == std::size(kImageKeys));
static_assert(std::size(kResourceReaders) == std::size(kResourceKeys));
static_assert(std::size(kFormReaders) == std::size(kFormKeys));

constexpr uint32_t kMaxDecoders = 4;
// Largest row count written as the Height of one image object; taller images go on in a further
// strip.
constexpr uint32_t kStripRows = 65535;

// Gives 0 for a null object and for one that is not an integer, so a caller cannot tell a missing
// value from a stored zero.
int32_t intValue(const ObjRef& o)
{
    const auto* i = dynamic_cast<const PDFInteger*>(o.get());
    return i ? i->value : 0;
}

// Changes an existing integer in place instead of replacing it, so an object number given to it
// earlier stays valid. The cast is unchecked: a filled slot must hold a PDFInteger.
uint32_t setInteger(ObjRef& slot, int32_t value)
{
    if (!slot)
        slot = pdfNew<PDFInteger>(0);
    if (!slot)
        return kPdfAlloc;
    static_cast<PDFInteger*>(slot.get())->value = value;
    return 0;
}
} // namespace

// Fixed notation with five decimals, so 1.5 gives "1.50000" and no exponent appears, which PDF
// number syntax does not allow. The largest float needs 39 digits, a point, 5 decimals and perhaps
// a sign, 46 characters, which fits the buffer.
std::string fmt5(double v)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 5);
    return std::string(buffer, r.ptr);
}

PDFStream::PDFStream() : slots(kStreamKeys, kStreamReaders) { }

PDFStream::~PDFStream() = default;

uint32_t PDFStream::loadChildren(PDFCrossReferenceTable& writer)
{
    if (const uint32_t r = slots.loadChildren(writer))
        return r;
    return PDFDictionary::loadChildren(writer);
}

// Binds the stream to its data in an input file and drops the state of an earlier read. A length
// of -1 means not yet resolved, so the next read() or copyToOutput() looks it up afresh.
void PDFStream::attachInput(TokenReader* reader, int64_t dataStart)
{
    m_source = reader;
    inputDataStart = dataStart;
    m_streamLength = -1;
    m_reading = false;
    m_decoders.reset();
}

// Finds the byte count of the input data once and keeps it in m_streamLength. The bound is tested
// by subtraction, which cannot overflow: data starting at 900 in a file of 1000 bytes may have a
// Length of at most 100.
uint32_t PDFStream::resolveLength(bool keepResolved)
{
    if (m_streamLength >= 0)
        return 0;
    if (!m_source || inputDataStart < 0)
        return kPdfMissing;
    uint32_t status = 0;
    ObjRef length = resolveFully(slots["Length"], status);
    const auto* n = dynamic_cast<const PDFInteger*>(length.get());
    if (!n)
        return status ? status : kPdfMissing;
    // The data must lie inside the file.
    if (n->value < 0 || inputDataStart > m_source->length() || n->value > m_source->length() - inputDataStart)
        return kPdfSyntax;
    m_streamLength = n->value;
    // The pointers differ when Length was reached through a reference. Clearing both numbers turns
    // the integer into a direct value that no longer depends on the input file's numbering.
    if (keepResolved && length.get() != slots["Length"].get()) {
        // Written directly in the copy.
        length->number = 0;
        length->inputNumber = 0;
        slots["Length"] = length;
    }
    return 0;
}

// Prepares decoding from the first data byte, adding decoders in the order of the Filter names.
// The entry may be a single name or an array, of which the first kMaxDecoders items are used.
uint32_t PDFStream::startReading()
{
    if (const uint32_t r = resolveLength(false))
        return r;
    m_readPosition = inputDataStart;
    m_work.reset(new (std::nothrow) uint8_t[1024]);
    m_decoders.reset(new (std::nothrow) PDFDecoderChain());
    if (!m_work || !m_decoders)
        return kPdfAlloc;
    uint32_t status = 0;
    const ObjRef filter = resolveFully(slots["Filter"], status);
    std::vector<ObjRef> names;
    if (auto* list = dynamic_cast<PDFArray*>(filter.get())) {
        for (uint32_t i = 0; i < list->itemCount() && i < kMaxDecoders; ++i)
            names.push_back(resolveFully(list->item(i), status));
    } else if (filter) {
        names.push_back(filter);
    }
    // Data from the first filter without a decoder on are read as they are; a decoder that
    // cannot be made fails the read (its data must not pass as decoded).
    for (const ObjRef& name : names) {
        // An entry that is not a name is passed on as kind 7.
        const auto* n = dynamic_cast<const PDFName*>(name.get());
        const uint32_t r = PDFDecodeFilter::makeDecoder(n ? PDFFilter::kindOfName(n->text()) : 7, *m_decoders);
        // Result 32 means out of memory and fails the read. Another nonzero result ends the chain
        // here, and the decoders already made stay in use.
        if (r == 32)
            return kPdfAlloc;
        if (r != 0)
            break;
    }
    // Set last, so that after a failed start the next read() tries again from the beginning.
    m_reading = true;
    return 0;
}

// On entry count is the room in the buffer, on return the bytes delivered. A smaller count with
// status 0 means the end of the data; later calls then deliver 0 bytes until attachInput() is
// called again.
uint32_t PDFStream::read(uint8_t* buffer, uint32_t& count)
{
    if (!m_reading)
        if (const uint32_t r = startReading()) {
            count = 0;
            return r;
        }
    const int64_t end = inputDataStart + m_streamLength;
    uint32_t produced = 0, r = 0;
    // Without decoders the bytes go straight from the file to the caller's buffer, cut off at the
    // end of the stream.
    if (m_decoders->empty()) {
        produced = static_cast<uint32_t>(std::min<int64_t>(count, end - m_readPosition));
        if (produced && !m_source->readAt(m_readPosition, buffer, produced)) {
            count = 0;
            return kPdfSyntax;
        }
        m_readPosition += produced;
        count = produced;
        return 0;
    }
    // Decoded bytes are drained before more input is pushed, so raw data are fed only when the
    // decoders have nothing left to give. A stream of 2500 raw bytes is pushed as 1024, 1024 and
    // 452.
    while (produced < count) {
        uint32_t n = count - produced;
        r |= m_decoders->read(buffer + produced, n);
        produced += n;
        if (n > 0)
            continue;
        const uint32_t raw = static_cast<uint32_t>(std::min<int64_t>(1024, end - m_readPosition));
        // No output and no input left: this is the normal end of the data.
        if (raw == 0)
            break;
        if (!m_source->readAt(m_readPosition, m_work.get(), raw)) {
            r |= kPdfSyntax;
            break;
        }
        m_readPosition += raw;
        r |= m_decoders->pushInput(m_work.get(), raw);
    }
    count = produced;
    return r;
}

// Copies the data still encoded, so Filter and DecodeParms stay valid as they are. Length is
// resolved first because the dictionary goes out before the data and must already hold the final
// value.
uint32_t PDFStream::copyToOutput(PDFCrossReferenceTable& writer)
{
    if (const uint32_t r = resolveLength(true))
        return r;
    if (const uint32_t r = writer.reserveCopy(*this))
        return r;
    if (const uint32_t r = loadChildren(writer))
        return writer.abandonCopy(*this, r);
    if (const uint32_t r = writer.beginObject(*this))
        return writer.abandonCopy(*this, r);
    // From here on part of the object is in the file, so a failure is returned without abandoning
    // the copy.
    if (const uint32_t r = writeHead(writer))
        return r;
    // Current while its data go out, so that they are encrypted with the object's key.
    writer.setCurrentStream(this);
    // The status is kept rather than returned at once, so the object is closed with its end
    // keywords even when copying the data fails.
    uint32_t r = writer.copyInputRange(inputDataStart, m_streamLength);
    writer.setCurrentStream(nullptr);
    writer.writeEndOfLine();
    writer.writeString("endstream");
    writer.writeEndOfLine();
    writer.writeString("endobj");
    writer.writeEndOfLine();
    return r | writer.status();
}

// Clears the object number as well, because a number is valid only within the writer that gave it
// out.
uint32_t PDFStream::attachWriter(PDFCrossReferenceTable* writer)
{
    number = 0;
    m_writer = writer;
    return 0;
}

uint32_t PDFStream::setLength(int32_t n) { return setInteger(slots["Length"], n); }

// Outside pdfaMode() the value is dropped and the call still reports success; setTypeName() and
// setSubtypeName() do the same.
uint32_t PDFStream::setN(int32_t n) { return pdfaMode() ? setInteger(slots["N"], n) : 0; }

uint32_t PDFStream::setTypeName(const char* text)
{
    if (!pdfaMode())
        return 0;
    slots["Type"] = pdfNew<PDFName>(text);
    return slots["Type"] ? 0 : kPdfAlloc;
}

uint32_t PDFStream::setSubtypeName(const char* text)
{
    if (!pdfaMode())
        return 0;
    slots["Subtype"] = pdfNew<PDFName>(text);
    return slots["Subtype"] ? 0 : kPdfAlloc;
}

// Returns the parameters of the filter added last, since addFilter() appends them at the end of
// the array. A null object counts as no parameters.
ObjRef PDFStream::decodeParms() const
{
    ObjRef d = slots.get("DecodeParms");
    if (d && d->isArray())
        d = static_cast<PDFArray*>(d.get())->last();
    if (d && d->typeName() == "null")
        return {};
    return d;
}

// Stores the encoder settings for begin() and enters the filter in the dictionary. The first
// filter is a plain name; with the second the entry becomes an array. DecodeParms must keep one
// item per filter, in the same order, once it is an array.
uint32_t PDFStream::addFilter(int kind, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg)
{
    ObjRef decode;
    switch (kind) {
    case 0:
    case 1:
    case 3:
        break;
    // PDFImageXObject::addFilter() writes words 0 to 3 as Predictor, Colors, BitsPerComponent and
    // EarlyChange. The default Predictor of 1 needs no DecodeParms there.
    case 2:
        if (params)
            m_params = *params;
        else
            m_params.word[0] = 1, m_params.word[1] = 1, m_params.word[2] = 8, m_params.word[3] = 1,
            m_params.word[4] = 4096;
        m_hasParams = true;
        break;
    case 4:
        decode = pdfNew<PDFDictionary>();
        if (!decode)
            return kPdfAlloc;
        m_params = {};
        m_params.word[0] = static_cast<uint32_t>(-1);
        // Word 0 becomes K, and a set low byte in word 1 becomes EncodedByteAlign. Both are taken
        // from the caller only when K is not -1; words 0 and 1, for example, are stored as 0 and
        // 8.
        if (params && static_cast<int32_t>(params->word[0]) != -1) {
            m_params.word[0] = params->word[0];
            m_params.word[1] = (params->word[1] & 0xFF) ? 8 : 0;
        }
        m_hasParams = true;
        break;
    case 5:
        if (jpeg)
            m_jpeg = *jpeg;
        break;
    case 6:
        if (params) {
            for (int k = 0; k < 4; ++k)
                m_params.word[k] = params->word[k];
        } else {
            m_params.word[0] = 6, m_params.word[1] = 1024, m_params.word[2] = 8 | (12u << 16), m_params.word[3] = 3;
        }
        m_hasParams = true;
        break;
    default:
        return 1;
    }
    auto name = pdfNew<PDFName>(nameOfKind(kind));
    if (!name)
        return kPdfAlloc;
    // Both are references into the slots, so the assignments below change the dictionary itself.
    ObjRef& filter = slots["Filter"];
    ObjRef& parms = slots["DecodeParms"];
    if (!filter) {
        filter = name;
        parms = decode;
        return 0;
    }
    if (!filter->isArray()) {
        auto array = pdfNew<PDFArray>();
        if (!array)
            return kPdfAlloc;
        array->append(filter);
        filter = array;
    }
    auto* filters = static_cast<PDFArray*>(filter.get());
    // Runs before the new name is appended, so the filter count is still the old one. With two
    // filters, no parameters so far and a new dictionary, the list grows from one empty item to
    // two and then takes the dictionary as its third.
    if (parms || decode) {
        if (!parms || !parms->isArray()) {
            auto array = pdfNew<PDFArray>();
            if (!array)
                return kPdfAlloc;
            array->append(parms);
            parms = array;
        }
        auto* list = static_cast<PDFArray*>(parms.get());
        while (list->itemCount() < filters->itemCount())
            list->append(ObjRef());
        list->append(decode);
    }
    return filters->appendNameOnce(nameOfKind(kind));
}

// Writes the dictionary and the stream keyword, leaving the output at the first data byte. Shared
// by begin() and copyToOutput().
uint32_t PDFStream::writeHead(PDFCrossReferenceTable& w)
{
    if (const uint32_t r = writeValue(w))
        return r;
    w.writeEndOfLine();
    w.writeString("stream");
    w.writeEndOfLine();
    // The data always start after a line feed.
    const std::string& end = w.lineEnd();
    // A line end of "\r" gets an extra line feed, while "\n" and "\r\n" do not, their line feed
    // being at position 0 or 1.
    if (end.find('\n') == std::string::npos || end.find('\n') > 1)
        w.writeChar('\n');
    return 0;
}

// Opens the object and links the encoders. With the filters [A B], data go through B, then A, then
// to the file, so a reader undoes A first.
uint32_t PDFStream::begin()
{
    if (!m_writer)
        return kPdfMissing;
    PDFCrossReferenceTable& w = *m_writer;
    if (const uint32_t r = w.beginObject(*this))
        return r;
    // An unset Length gets a placeholder with its own object number, so the head refers to a value
    // that endStream() writes later. A Length set beforehand is written as it is and must already
    // be the encoded size.
    if (!slots["Length"]) {
        slots["Length"] = pdfNew<PDFInteger>(0);
        if (!slots["Length"])
            return kPdfAlloc;
        if (const uint32_t r = slots["Length"]->registerObject(w, 0))
            return r;
    }
    if (const uint32_t r = writeHead(w))
        return r;
    m_dataStart = w.currentPosition();
    // Marked current before the filters start, so that every data byte, a filter's header
    // included, is encrypted.
    w.setCurrentStream(this);
    // Set before the encoders are made, so that after a failure there the object still counts as
    // open and endStream() can close it.
    m_open = true;
    m_ended = false;
    m_filtersFailed = 0;

    // Filter names from the first to the last; the last-named filter takes the data first.
    std::vector<int> kinds;
    const ObjRef& filter = slots["Filter"];
    if (filter && filter->isArray()) {
        auto* names = static_cast<PDFArray*>(filter.get());
        for (uint32_t i = 0; i < names->itemCount(); ++i)
            if (auto* n = dynamic_cast<PDFName*>(names->item(i).get()))
                kinds.push_back(PDFFilter::kindOfName(n->text()));
    } else if (auto* n = dynamic_cast<PDFName*>(filter.get())) {
        kinds.push_back(PDFFilter::kindOfName(n->text()));
    }
    m_chain.clear();
    for (const int kind : kinds) {
        if (const uint32_t r = PDFFilter::makeEncoder(kind, m_chain)) {
            m_chain.clear();
            // The error is remembered, and writeData() returns it for further data.
            return m_filtersFailed = r;
        }
    }
    // Without encoders writeData() hands the bytes directly to the writer.
    if (m_chain.empty())
        return 0;
    // The filter next to the file writes straight to the output stream, with the file writer's
    // buffer as its work area (where the bytes are encrypted while the file is).
    uint8_t* areaStart = nullptr;
    uint8_t* areaEnd = nullptr;
    std::ostream* out = w.takeBuffer(areaStart, areaEnd);
    if (!out || !out->good() || areaStart == areaEnd) {
        m_chain.clear();
        return m_filtersFailed = kPdfOutput;
    }
    // The filter of the first name is next to the file; each later one writes into the one before.
    for (size_t i = 0; i < m_chain.size(); ++i) {
        PDFFilter* next = i == 0 ? nullptr : m_chain[i - 1].get();
        if (const uint32_t r = m_chain[i]->attach(next, out, areaStart, areaEnd, &w, m_hasParams ? &m_params : nullptr,
                &m_jpeg, bitsPerRow(), w.lineEnd().c_str())) {
            m_chain.clear();
            return m_filtersFailed = r;
        }
    }
    return 0;
}

// Expects an open stream. The last encoder in the chain is the entry point, as the first one
// stands next to the file.
uint32_t PDFStream::writeData(const uint8_t* data, uint32_t n)
{
    if (n == 0)
        return 0;
    // Without the filters its dictionary names the data would reach the file unencoded.
    if (m_filtersFailed)
        return m_filtersFailed;
    if (!m_chain.empty())
        return m_chain.back()->write(data, n);
    return m_writer->writeBytes(data, n);
}

// Opens the object on first use, even when n is 0, so an empty stream can be made with one empty
// write.
uint32_t PDFStream::write(const uint8_t* data, uint32_t n)
{
    if (!m_open)
        if (const uint32_t r = begin())
            return r;
    return writeData(data, n);
}

// Does nothing unless the stream is open, so a second call is harmless.
uint32_t PDFStream::endStream()
{
    if (!m_open)
        return 0;
    // Holds a reference of its own, so the stream cannot be destroyed in the middle of this call
    // if another holder lets go of it.
    PDFRef<PDFStream> keep = PDFRef<PDFStream>::share(this);
    PDFCrossReferenceTable& w = *m_writer;
    uint32_t r = 0;
    // Flushes from the data side towards the file. Finishing an encoder may still push bytes into
    // the one before it, which must not be finished yet.
    for (size_t i = m_chain.size(); i-- > 0;)
        r |= m_chain[i]->finish();
    m_chain.clear();
    // Taken after the flush, so that the length covers the encoders' last bytes. With m_dataStart
    // at 1200 and a position of 1500, Length becomes 300.
    const int64_t p = w.currentPosition();
    m_open = false;
    m_ended = true;
    // Cleared before the end keywords, which do not belong to the encrypted data.
    w.setCurrentStream(nullptr);
    if (p < 0)
        return 256;
    w.writeEndOfLine();
    w.writeString("endstream");
    w.writeEndOfLine();
    w.writeString("endobj");
    w.writeEndOfLine();
    ObjRef length = slots["Length"];
    // A Length with an object number is filled in and written now that the stream object is
    // closed. The slot is emptied, so a later begin() makes a new one. A direct Length is already
    // in the file and is left alone.
    if (length && length->number) {
        static_cast<PDFInteger*>(length.get())->value = static_cast<int32_t>(p - m_dataStart);
        slots["Length"].reset();
        r |= length->writeIndirect(w);
    }
    return r | w.status();
}

PDFImageXObject::PDFImageXObject() : imageSlots(kImageKeys, kImageReaders)
{
    imageSlots["Type"] = pdfNew<PDFName>("XObject");
    imageSlots["Subtype"] = pdfNew<PDFName>("Image");
}

uint32_t PDFImageXObject::loadChildren(PDFCrossReferenceTable& writer)
{
    if (const uint32_t r = imageSlots.loadChildren(writer))
        return r;
    return PDFStream::loadChildren(writer);
}

PDFFormXObject::PDFFormXObject() : formSlots(kFormKeys, kFormReaders) { }

uint32_t PDFFormXObject::writeEntries(PDFCrossReferenceTable& writer)
{
    if (const uint32_t r = slots.write(writer))
        return r;
    return formSlots.write(writer);
}

uint32_t PDFFormXObject::loadChildren(PDFCrossReferenceTable& writer)
{
    if (const uint32_t r = formSlots.loadChildren(writer))
        return r;
    return PDFStream::loadChildren(writer);
}

uint32_t PDFImageXObject::writeEntries(PDFCrossReferenceTable& writer)
{
    if (const uint32_t r = slots.write(writer))
        return r;
    return imageSlots.write(writer);
}

uint32_t PDFImageXObject::width() const { return static_cast<uint32_t>(intValue(imageSlots.get("Width"))); }

// Components times bits times width: an RGB image with 8 bits and 100 pixels has 2400 bits per
// row. Without a width or a bit depth the result is 8, one byte.
uint32_t PDFImageXObject::bitsPerRow() const
{
    const ObjRef& bits = imageSlots.get("BitsPerComponent");
    if (!imageSlots.get("Width") || !bits)
        return 8;
    return m_components * static_cast<uint32_t>(intValue(bits)) * width();
}

// Rows are padded to whole bytes, so 10 one-bit grey pixels take 2 bytes. Without a bit depth one
// byte per pixel is assumed. write() counts rows with this value.
uint32_t PDFImageXObject::bytesPerRow() const
{
    if (!imageSlots.get("BitsPerComponent"))
        return width();
    return (bitsPerRow() + 7) / 8;
}

// BitsPerComponent must be set before the colour space, because setColourSpace() reads it to
// decide whether a Decode array is needed.
uint32_t PDFImageXObject::describe(
    uint32_t width, uint32_t height, uint16_t bits, int colourCode, uint32_t count, const uint8_t* table)
{
    if (!imageSlots["Type"])
        imageSlots["Type"] = pdfNew<PDFName>("XObject");
    if (!imageSlots["Subtype"])
        imageSlots["Subtype"] = pdfNew<PDFName>("Image");
    if (uint32_t r = setInteger(imageSlots["Width"], static_cast<int32_t>(width)))
        return r;
    if (uint32_t r = setHeight(height))
        return r;
    if (uint32_t r = setInteger(imageSlots["BitsPerComponent"], bits))
        return r;
    return setColourSpace(colourCode, count, table);
}

// Keeps the full height in m_announced and caps the Height entry at one strip: 100000 rows are
// announced in full but written as 65535.
uint32_t PDFImageXObject::setHeight(uint32_t h)
{
    m_announced = h;
    if (uint32_t r = setInteger(imageSlots["Height"], static_cast<int32_t>(std::min(h, kStripRows))))
        return r;
    // Height 0 means not known yet. Height then becomes an object of its own, which needs a
    // writer, and endStream() fills in the rows really written.
    if (h == 0) {
        if (!m_writer)
            return kPdfMissing;
        return imageSlots["Height"]->registerObject(*m_writer, 0);
    }
    return 0;
}

// With a table the space is an array, otherwise a plain name. For the ICC codes the table is a
// profile of count bytes. For the others it is an RGB palette whose highest index is count, so 255
// means 256 colours and 768 bytes.
uint32_t PDFImageXObject::setColourSpace(int code, uint32_t count, const uint8_t* table)
{
    static const char* const names[] = { "", "DeviceGray", "DeviceRGB", "DeviceCMYK", "CalGray", "CalRGB", "CalCMYK",
        "Lab", "ICCBased", "ICCBased", "ICCBased", "Indexed" };
    const bool icc = code == kICCBasedGray || code == kICCBasedRGB;
    if (code < 1 || code > kIndexed || code == 8 || (icc && !pdfaMode()))
        return 1;
    auto name = pdfNew<PDFName>(names[code]);
    if (!name)
        return kPdfAlloc;
    ObjRef space = name;
    if (count && table) {
        auto array = pdfNew<PDFArray>();
        auto stream = pdfNew<PDFStream>();
        if (!array || !stream)
            return kPdfAlloc;
        // The table's bytes go out during this call, so the image must have a writer by now and
        // must not have begun its own data.
        stream->attachWriter(m_writer);
        uint32_t r = 0;
        if (icc) {
            // The size is known in advance, so Length is written directly and no separate object
            // is needed.
            r |= stream->setLength(static_cast<int32_t>(count));
            r |= stream->setN(code == kICCBasedGray ? 1 : 3);
            r |= stream->write(table, count);
            r |= array->append(name);
        } else {
            const uint32_t bytes = 3 * count + 3;
            r |= stream->setLength(static_cast<int32_t>(bytes));
            r |= stream->write(table, bytes);
            r |= array->append(name);
            auto base = pdfNew<PDFName>("DeviceRGB");
            r |= base ? array->append(base) : kPdfAlloc;
            r |= array->appendInteger(static_cast<int32_t>(count));
        }
        r |= array->append(stream);
        if (r)
            return r;
        space = array;
    }
    // Reached only when the table was written without error, so until here a failure leaves the
    // image's former colour space in place.
    m_colourCode = code;
    imageSlots["ColorSpace"] = space;
    // Drops an inversion left over from an earlier colour space.
    imageSlots["Decode"].reset();
    const bool oneBitGrey = intValue(imageSlots["BitsPerComponent"]) == 1;
    switch (code) {
    case kDeviceGray:
    case kICCBasedGray:
        m_components = 1;
        // One-bit grey data get Decode [1 0], which shows a 0 bit as white and a 1 bit as black.
        if (oneBitGrey) {
            auto decode = pdfNew<PDFArray>();
            if (!decode)
                return kPdfAlloc;
            decode->appendInteger(1);
            decode->appendInteger(0);
            imageSlots["Decode"] = decode;
        }
        break;
    case kDeviceCMYK:
    case 6:
        m_components = 4;
        break;
    case 4:
    case kIndexed:
        m_components = 1;
        break;
    default:
        m_components = 3;
        break;
    }
    return 0;
}

// The base method runs first because it fills m_params, from which the entries below are taken.
uint32_t PDFImageXObject::addFilter(int kind, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg)
{
    if (const uint32_t r = PDFStream::addFilter(kind, params, jpeg))
        return r;
    if (kind == 2 && m_params.word[0] == 2) {
        // Predictor 2 needs its parameters in the file, or readers cannot undo it.
        auto d = pdfNew<PDFDictionary>();
        if (!d)
            return kPdfAlloc;
        uint32_t r = d->addInteger("Predictor", 2);
        r |= d->addInteger("Colors", static_cast<int32_t>(m_params.word[1]));
        r |= d->addInteger("BitsPerComponent", static_cast<int32_t>(m_params.word[2]));
        // A width not set yet is entered as 0, so describe() belongs before this call.
        r |= d->add("Columns", imageSlots["Width"] ? imageSlots["Width"] : ObjRef(pdfNew<PDFInteger>(0)));
        r |= d->addInteger("EarlyChange", static_cast<int32_t>(m_params.word[3]));
        if (r)
            return r;
        slots["DecodeParms"] = d;
        return 0;
    }
    if (kind != 4)
        return 0;
    // Width and Height must exist before they are entered as Columns and Rows below.
    if (uint32_t r = imageSlots["Width"] ? 0 : setInteger(imageSlots["Width"], 0))
        return r;
    if (uint32_t r = imageSlots["Height"] ? 0 : setInteger(imageSlots["Height"], 0))
        return r;
    // This is the dictionary the base method has just added for kind 4.
    ObjRef parms = decodeParms();
    if (auto* d = dynamic_cast<PDFDictionary*>(parms.get())) {
        uint32_t r = d->addInteger("K", static_cast<int32_t>(m_params.word[0]));
        if (m_params.word[1] & 0xFF)
            r |= d->addBoolean("EncodedByteAlign", 1);
        r |= d->add("Columns", imageSlots["Width"]);
        r |= d->add("Rows", imageSlots["Height"]);
        if (r)
            return r;
    }
    // Removes the [1 0] that setColourSpace() gives one-bit grey. The colour space must be set
    // before the filter, since a later call would put the array back.
    imageSlots["Decode"].reset();
    return 0;
}

std::string PDFImageXObject::nameText() const
{
    const auto* n = dynamic_cast<const PDFName*>(imageSlots.get("Name").get());
    return n ? n->text() : std::string();
}

uint32_t PDFImageXObject::setName(const char* text)
{
    imageSlots["Name"] = pdfNew<PDFName>(text);
    return imageSlots["Name"] ? 0 : kPdfAlloc;
}

// Splits the data into strips of at most 65535 rows, wherever the caller's blocks happen to end.
// Finished strips are collected in m_strips, while this object goes on as the next strip under a
// new number. Calls with n equal to 0 do not open the object.
uint32_t PDFImageXObject::write(const uint8_t* data, uint32_t n)
{
    while (n > 0) {
        const uint32_t bpr = bytesPerRow();
        if (bpr == 0)
            return kPdfMissing; // an image without width cannot be split into strips
        if (!m_open) {
            m_rows = 0;
            m_partial = 0;
            if (const uint32_t r = begin())
                return r;
        }
        // Bytes left in this strip. With 100 bytes per row, 65534 full rows and 30 bytes of the
        // next, 70 remain. The product needs 64 bits: 100000 bytes per row times 65535 rows
        // exceeds 32 bits.
        const uint64_t room = uint64_t(bpr) * (kStripRows - m_rows) - m_partial;
        // Data that exactly fill the strip leave it open. It is closed when more data arrive, so
        // no empty strip follows the last row.
        if (n <= room) {
            m_rows += (m_partial + n) / bpr;
            m_partial = (m_partial + n) % bpr;
            return writeData(data, n);
        }
        if (room > 0) {
            if (const uint32_t r = writeData(data, static_cast<uint32_t>(room)))
                return r;
            m_rows = kStripRows;
            m_partial = 0;
            data += room;
            n -= static_cast<uint32_t>(room);
        }
        if (!imageSlots["Height"])
            return kPdfMissing;
        // Of 100000 announced rows, 34465 remain for the next strip. An announced height below the
        // limit, 0 included, is passed on unchanged.
        const uint32_t remaining = m_announced >= kStripRows ? m_announced - kStripRows : m_announced;
        if (const uint32_t r = endStream())
            return r;
        if (!m_strips)
            m_strips = pdfNew<PDFArray>();
        // Must be made before the number is cleared below, as it has to point to the strip just
        // finished.
        ObjRef reference = referenceTo(*this);
        if (!m_strips || !reference)
            return kPdfAlloc;
        if (const uint32_t r = m_strips->append(reference))
            return r;
        // Without their old numbers the next strip becomes a new object, and Height becomes a
        // direct value again unless setHeight() registers it for an unknown height.
        number = 0;
        imageSlots["Height"]->number = 0;
        if (const uint32_t r = setHeight(remaining))
            return r;
    }
    return 0;
}

// Puts the count of complete rows into Height; a partly filled last row is not counted. A direct
// Height is already in the file, but placeImage() still reads the corrected value.
uint32_t PDFImageXObject::endStream()
{
    if (!m_open)
        return 0;
    ObjRef height = imageSlots["Height"];
    if (height)
        static_cast<PDFInteger*>(height.get())->value = static_cast<int32_t>(m_rows);
    m_lastStripRows = m_rows;
    m_rows = 0;
    m_partial = 0;
    uint32_t r = PDFStream::endStream();
    // Written after the base method has closed the stream, because one object cannot be written
    // inside another.
    if (r == 0 && height && height->number)
        r = height->writeIndirect(*m_writer);
    return r;
}

// The position in the table is the colour code, and 0 means unknown. Codes 9 and 10 tell grey from
// RGB profiles and are accepted only in pdfaMode().
int colourKindOfName(const std::string& text)
{
    static const char* const names[] = { "", "DeviceGray", "DeviceRGB", "DeviceCMYK", "CalGray", "CalRGB", "CalCMYK",
        "Lab", "ICCBased", "ICCBasedGray", "ICCBasedRGB", "Indexed", "Pattern", "Separation", "DeviceN" };
    for (int kind = 1; kind < 15; ++kind)
        if (text == names[kind])
            return (kind == 9 || kind == 10) && !pdfaMode() ? 0 : kind;
    return 0;
}

// Accepts a name, an array or a reference to either. In an array the first item names the space,
// and the second is kept as the possible ICC profile.
int PDFObject::colourKind()
{
    uint32_t status = 0;
    ObjRef space = resolveFully(ObjRef::share(this), status);
    ObjRef profile;
    if (space && space->isArray()) {
        auto* array = static_cast<PDFArray*>(space.get());
        profile = resolveFully(array->item(1), status);
        space = resolveFully(array->item(0), status);
    }
    if (!space || space->typeName() != "Name")
        return 0;
    const int kind = colourKindOfName(static_cast<const PDFName*>(space.get())->text());
    if (kind != 8 || pdfaMode())
        return kind;
    // Plain mode: an ICC-based space is the device space of its profile's component count.
    auto* stream = dynamic_cast<PDFStream*>(profile.get());
    const ObjRef n = stream ? resolveFully(stream->slots.get("N"), status) : ObjRef();
    double components = 0;
    if (n && n->typeName() == "Integer")
        components = static_cast<const PDFInteger*>(n.get())->value;
    else if (n && n->typeName() == "Number")
        components = static_cast<const PDFNumber*>(n.get())->value;
    else
        return 0;
    // N may be a real number, so it is rounded first: 2.9999 counts as 3 and gives code 2,
    // DeviceRGB. Other component counts give 0.
    switch (static_cast<long>(std::floor(components + 0.5))) {
    case 1:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

// An image without a colour space counts as grey. Both ICC codes are written as "ICCBased" and
// read back as 8, so in pdfaMode() the stored code tells which one it was.
int PDFImageXObject::colourKind()
{
    const ObjRef& space = imageSlots.get("ColorSpace");
    if (!space)
        return 1;
    const int kind = space->colourKind();
    return kind == 8 && pdfaMode() ? m_colourCode : kind;
}

PDFResources::PDFResources() : slots(kResourceKeys, kResourceReaders) { }

// The page's own colour spaces are searched first, so a resource may take the name of a built-in
// space. Names not found there are tried as built-in ones.
int PDFResources::colourKindOf(const std::string& name)
{
    uint32_t status = 0;
    const ObjRef spaces = resolveFully(slots.get("ColorSpace"), status);
    if (auto* d = dynamic_cast<PDFDictionary*>(spaces.get()))
        if (const ObjRef value = d->lookup(name.c_str()))
            return value->colourKind();
    return colourKindOfName(name);
}

uint32_t PDFResources::loadChildren(PDFCrossReferenceTable& writer)
{
    if (const uint32_t r = slots.loadChildren(writer))
        return r;
    return PDFDictionary::loadChildren(writer);
}

uint32_t PDFResources::addProcSet(const char* name)
{
    if (!slots["ProcSet"])
        slots["ProcSet"] = pdfNew<PDFArray>();
    if (!slots["ProcSet"])
        return kPdfAlloc;
    return static_cast<PDFArray*>(slots["ProcSet"].get())->appendNameOnce(name);
}

// The name is the key in the Font dictionary, not the typeface: a new entry is Helvetica with
// WinAnsiEncoding whatever the key. An existing entry is kept.
uint32_t PDFResources::addStandardFont(const char* name)
{
    if (!slots["Font"])
        slots["Font"] = pdfNew<PDFDictionary>();
    auto* fonts = static_cast<PDFDictionary*>(slots["Font"].get());
    if (!fonts)
        return kPdfAlloc;
    if (fonts->lookup(name))
        return 0;
    auto font = pdfNew<PDFDictionary>();
    if (!font)
        return kPdfAlloc;
    uint32_t r = font->add("Type", pdfNew<PDFName>("Font"));
    r |= font->add("Subtype", pdfNew<PDFName>("Type1"));
    r |= font->add("BaseFont", pdfNew<PDFName>("Helvetica"));
    r |= font->add("Encoding", pdfNew<PDFName>("WinAnsiEncoding"));
    return r ? r : fonts->add(name, font);
}

// Enters an image and its strips under consecutive names and returns the range of their numbers.
// The finished strips come first, and the image object itself, holding the last strip, gets the
// highest number. The image must already have an object number.
uint32_t PDFResources::registerXObject(PDFImageXObject& image, int& firstNumber, int& lastNumber)
{
    if (image.number == 0)
        return kPdfMissing;
    firstNumber = lastNumber = 0;
    const std::string prefix = image.nameText().empty() ? "Im" : image.nameText();
    auto* xobjects = dynamic_cast<PDFDictionary*>(slots["XObject"].get());
    const int strips = static_cast<int>(image.stripCount());
    // An image entered before keeps its names. Found as "Im7" with two finished strips, it covers
    // the numbers 5 to 7.
    if (slots["ProcSet"] && xobjects && !image.nameText().empty()) {
        const std::string key = xobjects->findKeyOfObject(image.number);
        if (!key.empty() && key.rfind(prefix, 0) == 0 && key.size() > prefix.size()) {
            lastNumber = std::atoi(key.c_str() + prefix.size());
            firstNumber = lastNumber - strips;
            return 0;
        }
    }
    if (!slots["ProcSet"])
        slots["ProcSet"] = pdfNew<PDFArray>();
    if (!xobjects) {
        slots["XObject"] = pdfNew<PDFDictionary>();
        xobjects = static_cast<PDFDictionary*>(slots["XObject"].get());
    }
    if (!slots["ProcSet"] || !xobjects)
        return kPdfAlloc;
    if (const uint32_t r = addProcSet("PDF"))
        return r;
    const int kind = image.colourKind();
    uint32_t r = 0;
    // Grey spaces need ImageB, indexed ones ImageI and the other known ones ImageC. An unknown
    // space adds no entry.
    if (kind == 1 || kind == 4 || kind == 9)
        r = addProcSet("ImageB");
    else if (kind == 11)
        r = addProcSet("ImageI");
    else if (kind != 0)
        r = addProcSet("ImageC");
    if (r)
        return r;
    int first = 0;
    // Starts after the highest number in use with this prefix: with Im0 and Im3 present, the next
    // name is Im4.
    for (const auto& [key, value] : xobjects->entries())
        if (key.rfind(prefix, 0) == 0)
            first = std::max(first, std::atoi(key.c_str() + prefix.size()) + 1);
    // Stored so that placeImage() and a later registration build the same names.
    image.setName(prefix.c_str());
    int n = first;
    for (uint32_t i = 0; i < image.stripCount(); ++i, ++n)
        if (const uint32_t e = xobjects->add((prefix + std::to_string(n)).c_str(), image.stripReferences()->item(i)))
            return e;
    ObjRef reference = referenceTo(image);
    if (!reference)
        return kPdfAlloc;
    if (const uint32_t e = xobjects->add((prefix + std::to_string(n)).c_str(), reference))
        return e;
    firstNumber = first;
    lastNumber = n;
    return 0;
}

PDFPageContents::~PDFPageContents() = default;

// Gives the stream its number at once, so the page can refer to it before any data are written.
// Without a page or a writer nothing is registered.
uint32_t PDFPageContents::attach(PDFCrossReferenceTable* writer, const PDFRef<PDFPage>& page)
{
    attachWriter(writer);
    m_page = page;
    if (!m_page || !writer)
        return 0;
    if (const uint32_t r = registerObject(*writer, 0))
        return r;
    ObjRef reference = referenceTo(*this);
    return reference ? m_page->addContents(reference) : kPdfAlloc;
}

uint32_t PDFPageContents::write(const uint8_t* data, uint32_t n)
{
    // Writing after endStream() starts another content stream, with a new number and a further
    // entry in the page's contents.
    if (m_ended && !m_open) {
        // A further content stream of the same page.
        if (m_page && m_writer) {
            number = 0;
            if (const uint32_t r = registerObject(*m_writer, 0))
                return r;
            ObjRef reference = referenceTo(*this);
            if (!reference)
                return kPdfAlloc;
            if (const uint32_t r = m_page->addContents(reference))
                return r;
        }
        // The old length belongs to the finished stream; with the slot empty, begin() makes a new
        // placeholder.
        slots["Length"].reset();
        m_ended = false;
    }
    return PDFStream::write(data, n);
}

uint32_t PDFPageContents::endStream() { return PDFStream::endStream(); }

uint32_t PDFPageContents::writeLine(const std::string& text)
{
    uint32_t r = writeText(text);
    const std::string& end = m_writer ? m_writer->lineEnd() : std::string("\n");
    // A line end of two or more characters becomes its first character and a line feed, so "\r\n"
    // stays as it is. Shorter ones are used unchanged.
    std::string eol = end.size() >= 2 ? std::string { end[0], '\n' } : end;
    return r | writeText(eol);
}

// Escapes backslashes and both parentheses, so that text such as a(b is written as (a\(b) and
// cannot end the string early. A null pointer gives the empty string ().
uint32_t PDFPageContents::writeLiteral(const char* text)
{
    std::string out = "(";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\\' || *p == '(' || *p == ')')
            out += '\\';
        out += *p;
    }
    out += ')';
    return writeText(out);
}

// Prefers the resources the page already has or inherits, and puts a new dictionary on the page
// only when there are none of this type.
PDFRef<PDFResources> PDFPageContents::resources()
{
    if (!m_page)
        return {};
    ObjRef existing = m_page->inheritedResources();
    if (auto* r = dynamic_cast<PDFResources*>(existing.get()))
        return PDFRef<PDFResources>::share(r);
    auto made = pdfNew<PDFResources>();
    if (made)
        m_page->slots["Resources"] = made;
    return made;
}

// Registers the font with the page before naming it in the content. Without a page only the
// operator is written, for example "/F1 12.00000 Tf".
uint32_t PDFPageContents::selectFont(const char* name, float size)
{
    if (m_page) {
        PDFRef<PDFResources> res = resources();
        if (!res)
            return kPdfAlloc;
        if (const uint32_t r = res->addProcSet("Text"))
            return r;
        if (const uint32_t r = res->addStandardFont(name))
            return r;
    }
    return writeLine("/" + std::string(name) + " " + fmt5(size) + " Tf");
}

// Draws the image with its lower left corner at x, y, scaled from pixels to points by the two
// resolutions, which must not be zero. Finish the image first if its height was unknown, since
// Height holds the real row count only after endStream().
uint32_t PDFPageContents::placeImage(float x, float y, double xResolution, double yResolution, PDFImageXObject& image)
{
    int k0 = 0, k1 = 0;
    if (m_page) {
        PDFRef<PDFResources> res = resources();
        if (!res)
            return kPdfAlloc;
        if (const uint32_t r = res->registerXObject(image, k0, k1))
            return r;
    }
    if (!image.imageSlots.get("Width") || !image.imageSlots.get("Height") || !image.imageSlots.get("BitsPerComponent")
        || !image.imageSlots.get("ColorSpace"))
        return kPdfMissing;
    const std::string prefix = image.nameText().empty() ? "Im" : image.nameText();
    const auto f = [](double v) { return fmt5(static_cast<float>(v)); };
    // Height describes the last strip, and the ones before it have 65535 rows each. For 100000
    // rows at 600 per inch, H is 34465 and T is 100000; the first strip is 7864.2 points high and
    // starts 4135.8 points above y.
    const double H = intValue(image.imageSlots.get("Height"));
    const double T = H + double(k1 - k0) * kStripRows;
    const double W = image.width() * 72.0 / xResolution;
    const double h0 = k1 > k0 ? kStripRows : H;
    const double S = h0 * 72.0 / yResolution;
    std::string text = "q\n" + f(W) + " 0 0 " + f(S) + " " + f(x) + " " + f(y + (T - h0) * 72.0 / yResolution)
        + " cm\n/" + prefix + std::to_string(k0) + " Do\n";
    // The matrix is already scaled to one full strip, so a shift by -1 moves down by exactly one
    // strip. A shorter last strip is left out here because it needs another scale.
    for (int i = k0 + 1; i <= k1; ++i)
        if (i < k1 || H == kStripRows)
            text += "1 0 0 1 0 -1 cm\n/" + prefix + std::to_string(i) + " Do\n";
    text += "Q\n";
    // The short last strip is placed at x, y itself with its own height, after Q has restored the
    // unscaled coordinates.
    if (k1 > k0 && H < kStripRows)
        text += "q\n" + f(W) + " 0 0 " + f(H * 72.0 / yResolution) + " " + f(x) + " " + f(y) + " cm\n/" + prefix
            + std::to_string(k1) + " Do\nQ\n";
    return writeText(text);
}

} // namespace qzpdf
