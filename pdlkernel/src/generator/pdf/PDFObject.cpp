/*
 * Writes the object model as PDF syntax and carries objects read from an input document over to
 * the output. Containers write their members through writeReferenceOrValue, which picks "N 0 R"
 * for a numbered object and the direct form otherwise. For an input object, copyToOutput reserves
 * an output number, has loadChildren copy what the object refers to, and then writes it.
 * References are renumbered in place by loadChildren, so it has to run before the value is
 * written. Results are status bits, 0 meaning success.
 */
#include "generator/pdf/PDFObject.h"

#include "generator/pdf/PDFCrossReferenceTable.h"

#include <cstring>

namespace qzpdf {

namespace {
// Stays 0, plain mode, until setPdfStandard is called. PDFDictionary::addName reads it when an
// entry is added, not when the dictionary is written.
int g_standard = 0;

// Bytes a name may hold as they are. The # has to be excluded because it starts an escape;
// PDFName::writeValue writes the excluded bytes as # and two hex digits, a space as #20.
bool plainNameByte(uint8_t c)
{
    return c >= 0x21 && c <= 0x7E && !std::strchr("!#%()/<>[]{}", c);
}
} // namespace

int pdfStandard()
{
    return g_standard;
}

void setPdfStandard(int value)
{
    g_standard = value;
}

bool PDFObject::isArray() const
{
    return dynamic_cast<const PDFArray*>(this) != nullptr;
}

uint32_t PDFObject::loadChildren(PDFCrossReferenceTable&)
{
    return 0;
}

uint32_t PDFObject::copyToOutput(PDFCrossReferenceTable& writer)
{
    // The copy takes its number before its children are copied, so that a child naming it (a
    // cycle) refers to the copy instead of copying it again.
    if (const uint32_t r = writer.reserveCopy(*this))
        return r;
    if (const uint32_t r = loadChildren(writer))
        return writer.abandonCopy(*this, r);
    // An error after the object has begun finds an offset for its number and is returned as it is.
    const uint32_t r = writeIndirect(writer);
    // Refused before it began (a page without Parent): its number still needs an object.
    return r && writer.offsetOf(number) == 0 ? writer.abandonCopy(*this, r) : r;
}

uint32_t PDFObject::compareText(const char*) const
{
    return 0;
}

ObjRef PDFObject::resolve()
{
    return ObjRef::share(this);
}

uint32_t PDFObject::registerObject(PDFCrossReferenceTable& writer, uint32_t offset)
{
    return writer.addObject(*this, offset);
}

// A plain PDFObject is the null value: the parser and PDFArray::append make one where there is
// nothing else to hold.
uint32_t PDFObject::writeValue(PDFCrossReferenceTable& writer)
{
    writer.writeString("null");
    return 0;
}

uint32_t PDFObject::writeIndirect(PDFCrossReferenceTable& writer)
{
    if (const uint32_t r = writer.beginObject(*this))
        return r;
    if (const uint32_t r = writeValue(writer))
        return r;
    // Keeps endobj apart from the value's last token; an integer 12 would otherwise read as
    // 12endobj.
    writer.writeEndOfLine();
    writer.writeString("endobj");
    return writer.writeEndOfLine();
}

uint32_t PDFObject::writeReferenceOrValue(PDFCrossReferenceTable& writer)
{
    // Also true for a copy whose output number happens to equal its input number; looking up by
    // inputNumber serves both cases.
    if (number && number == inputNumber) {
        // Still numbered as in the input document: only its copy has a number here.
        if (const uint32_t copy = writer.copiedNumber(inputNumber))
            return writer.writeReference(copy);
        writer.addInputStatus(kPdfMissing);
        return writer.writeString("null");
    }
    return number ? writer.writeReference(number) : writeValue(writer);
}

uint32_t PDFBoolean::writeValue(PDFCrossReferenceTable& writer)
{
    return writer.writeString(value ? "true" : "false");
}

uint32_t PDFInteger::writeValue(PDFCrossReferenceTable& writer)
{
    return writer.writeSigned(value);
}

uint32_t PDFNumber::writeValue(PDFCrossReferenceTable& writer)
{
    return writer.writeReal(value);
}

// Follows strcmp in answering 0 for a match. A null text matches no name, not even an empty one.
uint32_t PDFName::compareText(const char* text) const
{
    return text && m_text == text ? 0 : 1;
}

uint32_t PDFName::setText(const char* text)
{
    m_text = text ? text : "";
    return 0;
}

uint32_t PDFName::writeValue(PDFCrossReferenceTable& writer)
{
    uint32_t r = writer.writeChar('/');
    const std::string& t = m_text;
    size_t i = 0;
    // The name ends at its first zero byte; what follows is not written.
    const size_t end = t.find('\0') == std::string::npos ? t.size() : t.find('\0');
    while (i < end) {
        size_t j = i;
        while (j < end && plainNameByte(static_cast<uint8_t>(t[j])))
            ++j;
        // A run of plain bytes goes out in one call: "A B" is written as A, then #20, then B.
        if (j > i) {
            r = writer.writeBytes(t.data() + i, static_cast<uint32_t>(j - i));
            i = j;
            continue;
        }
        static const char digits[] = "0123456789abcdef";
        // The cast to an unsigned byte comes first, since a negative char would index before the
        // digit table. 0xE9 gives #e9.
        const auto c = static_cast<uint8_t>(t[i++]);
        const char escaped[3] = { '#', digits[c >> 4], digits[c & 15] };
        r = writer.writeBytes(escaped, 3);
    }
    return r;
}

// Takes a count, so zero bytes are kept, unlike in setText, which stops at the first one.
uint32_t PDFString::setBytes(const void* bytes, uint32_t count)
{
    m_text.assign(static_cast<const char*>(bytes), count);
    return 0;
}

uint32_t PDFString::writeValue(PDFCrossReferenceTable& writer)
{
    // Encryption works on a copy: m_text stays in plain form and the string can be written again.
    std::string bytes = m_text;
    // The cipher is restarted per string, so the result does not depend on what was encrypted
    // before. The length does not change.
    if (writer.isEncrypting() && !bytes.empty()) {
        writer.restartCipher();
        writer.encryptBytes(reinterpret_cast<uint8_t*>(bytes.data()), reinterpret_cast<const uint8_t*>(m_text.data()),
            static_cast<uint32_t>(bytes.size()));
    }
    std::string out(1, m_delimiter);
    if (m_delimiter == '<') {
        static const char digits[] = "0123456789abcdef";
        for (const char ch : bytes) {
            const auto c = static_cast<uint8_t>(ch);
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        out += '>';
    } else {
        // Escaping has to follow encryption, because encrypted bytes can themselves be
        // parentheses, backslashes or carriage returns.
        for (const char c : bytes) {
            // A bare carriage return reads back as a line feed: it is escaped.
            if (c == '\r') {
                out += "\\r";
                continue;
            }
            if (c == '\\' || c == '(' || c == ')')
                out += '\\';
            out += c;
        }
        out += ')';
    }
    return writer.writeBytes(out.data(), static_cast<uint32_t>(out.size()));
}

uint32_t PDFArray::writeValue(PDFCrossReferenceTable& writer)
{
    uint32_t r = writer.writeChar('[');
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i)
            writer.writeChar(' ');
        r = m_items[i]->writeReferenceOrValue(writer);
        // An error on the first item returns at once, without the closing bracket. A later one
        // ends the list but still closes it, and takes precedence over the bracket's own result.
        if (r) {
            if (i == 0)
                return r;
            break;
        }
    }
    const uint32_t close = writer.writeChar(']');
    return r ? r : close;
}

uint32_t PDFArray::append(const ObjRef& object)
{
    if (!m_items.empty() && object && m_items.back().get() == object.get() && object->number) {
        // The reference copies the number, so it is made before the number is cleared. Object 7
        // appended twice becomes 7 0 R followed by the object itself, now written directly because
        // its number is 0.
        ObjRef reference = referenceTo(*object);
        if (!reference)
            return kPdfAlloc;
        m_items.back() = reference;
        object->number = 0;
    }
    // Items are never null pointers: writeValue and loadChildren use them without a test.
    ObjRef value = object ? object : pdfNew<PDFObject>();
    if (!value)
        return kPdfAlloc;
    m_items.push_back(value);
    return 0;
}

uint32_t PDFArray::appendInteger(int32_t value)
{
    auto v = pdfNew<PDFInteger>(value);
    return v ? append(v) : kPdfAlloc;
}

uint32_t PDFArray::appendNameOnce(const char* text)
{
    for (const ObjRef& item : m_items)
        if (item->compareText(text) == 0)
            return 0;
    auto name = pdfNew<PDFName>(text);
    return name ? append(name) : kPdfAlloc;
}

uint32_t PDFArray::setFourNumbers(float a, float b, float c, float d)
{
    // Replaces the whole content; after a failed allocation the array holds just the numbers made
    // so far.
    m_items.clear();
    for (const float v : { a, b, c, d }) {
        auto n = pdfNew<PDFNumber>(v);
        if (!n)
            return kPdfAlloc;
        m_items.push_back(n);
    }
    return 0;
}

uint32_t PDFArray::loadChildren(PDFCrossReferenceTable& writer)
{
    uint32_t r = 0;
    for (const ObjRef& item : m_items)
        r = item->loadChildren(writer);
    return r;
}

// Restarts the cursor that next advances. Null marks the end, but an item that cannot be read also
// gives null, as the status is dropped here; itemCount and item tell the two apart.
ObjRef PDFArray::first()
{
    m_cursor = 0;
    uint32_t status = 0;
    return resolveFully(item(0), status);
}

ObjRef PDFArray::next()
{
    uint32_t status = 0;
    return resolveFully(item(static_cast<uint32_t>(++m_cursor)), status);
}

ObjRef PDFArray::last() const
{
    uint32_t status = 0;
    return m_items.empty() ? ObjRef() : resolveFully(m_items.back(), status);
}

ObjRef PDFArray::item(uint32_t i) const
{
    return i < m_items.size() ? m_items[i] : ObjRef();
}

// Both tables are held by pointer and must outlive the slots. With n keys, readers needs n + 1
// rows, as generalReader takes row n.
PDFSlots::PDFSlots(const char* const* keys, const PDFReadKind* readers) : m_keys(keys), m_readers(readers)
{
    size_t n = 0;
    while (keys[n][0])
        ++n;
    m_values.resize(n);
}

int PDFSlots::index(const char* key) const
{
    for (size_t i = 0; i < m_values.size(); ++i)
        if (std::strcmp(m_keys[i], key) == 0)
            return static_cast<int>(i);
    return -1;
}

// A key outside the table throws, so a key taken from a file has to go through index or has first,
// as the parser does.
ObjRef& PDFSlots::operator[](const char* key)
{
    const int i = index(key);
    if (i < 0)
        throw std::logic_error(std::string("PDFSlots: no slot ") + key);
    return m_values[static_cast<size_t>(i)];
}

const ObjRef& PDFSlots::get(const char* key) const
{
    // The cast is needed just to share the search; nothing is changed.
    return const_cast<PDFSlots*>(this)->operator[](key);
}

uint32_t PDFSlots::write(PDFCrossReferenceTable& writer)
{
    for (size_t i = 0; i < m_values.size(); ++i) {
        // Empty slots are left out of the output; the others keep the table's order.
        if (!m_values[i])
            continue;
        writer.writeChar('/');
        writer.writeString(m_keys[i]);
        writer.writeChar(' ');
        if (const uint32_t r = m_values[i]->writeReferenceOrValue(writer))
            return r;
        writer.writeEndOfLine();
    }
    return writer.status();
}

// With five slots, from 2 and skip 3 visit slots 2 and 4. The default skip of -1 matches no index.
uint32_t PDFSlots::loadChildren(PDFCrossReferenceTable& writer, int from, int skip)
{
    for (size_t i = static_cast<size_t>(from); i < m_values.size(); ++i)
        if (m_values[i] && static_cast<int>(i) != skip)
            if (const uint32_t r = m_values[i]->loadChildren(writer))
                return r;
    return 0;
}

void PDFSlots::releaseAll()
{
    for (ObjRef& v : m_values)
        v.reset();
}

std::string PDFDictionary::typeName() const
{
    const ObjRef t = lookup("Type");
    const auto* name = dynamic_cast<const PDFName*>(t.get());
    return name ? name->text() : "Dictionary";
}

std::string PDFDictionary::subtypeName() const
{
    const ObjRef t = lookup("Subtype");
    const auto* name = dynamic_cast<const PDFName*>(t.get());
    return name ? name->text() : "";
}

// The first entry with the key wins, since add does not check for duplicates. An absent key and a
// value that cannot be read both give null.
ObjRef PDFDictionary::lookup(const char* key) const
{
    uint32_t status = 0;
    for (const auto& [k, v] : m_entries)
        if (k == key)
            return resolveFully(v, status);
    return {};
}

uint32_t PDFDictionary::loadChildren(PDFCrossReferenceTable& writer)
{
    for (auto& entry : m_entries)
        if (const uint32_t r = entry.second->loadChildren(writer))
            return r;
    return 0;
}

uint32_t PDFDictionary::writeEntries(PDFCrossReferenceTable& writer)
{
    // There are no fixed entries at this level, so just an output failure already recorded is
    // passed on.
    return writer.status() == kPdfOutput ? kPdfOutput : 0;
}

uint32_t PDFDictionary::writeValue(PDFCrossReferenceTable& writer)
{
    writer.writeString("<<");
    writer.writeEndOfLine();
    const uint32_t fixed = writeEntries(writer);
    uint32_t general = 0;
    for (auto& [key, value] : m_entries) {
        writer.writeChar('/');
        writer.writeString(key.c_str());
        writer.writeChar(' ');
        general = value->writeReferenceOrValue(writer);
        if (general)
            break;
        writer.writeChar(' ');
    }
    writer.writeString(">>");
    // The codes are bits: an output failure (16) together with a missing part (128) gives 144.
    return fixed | general | writer.status();
}

uint32_t PDFDictionary::add(const char* key, const ObjRef& object)
{
    // A null object counts as a failed allocation, so the result of pdfNew can be passed in
    // unchecked.
    if (!object)
        return kPdfAlloc;
    m_entries.emplace_back(key, object);
    return 0;
}

uint32_t PDFDictionary::addInteger(const char* key, int32_t value)
{
    auto v = pdfNew<PDFInteger>(value);
    return v ? add(key, v) : kPdfAlloc;
}

uint32_t PDFDictionary::addBoolean(const char* key, int32_t value)
{
    auto v = pdfNew<PDFBoolean>(value);
    return v ? add(key, v) : kPdfAlloc;
}

uint32_t PDFDictionary::addName(const char* key, const char* text)
{
    if (!pdfaMode())
        return 0;
    auto v = pdfNew<PDFName>(text);
    return v ? add(key, v) : kPdfAlloc;
}

std::string PDFDictionary::findKeyOfObject(uint32_t n) const
{
    // Number 0 marks a direct object and is never matched. A reference holds its target's number
    // in the same field, so it is found as well.
    for (const auto& [k, v] : m_entries)
        if (n && v->number == n)
            return k;
    return {};
}

std::string PDFDictionary::findKeyWithPrefix(const char* prefix) const
{
    if (m_entries.empty())
        return {};
    // Without a prefix the answer is the key added last.
    if (!prefix)
        return m_entries.back().first;
    for (const auto& [k, v] : m_entries)
        if (k.rfind(prefix, 0) == 0)
            return k;
    return {};
}

uint32_t PDFIndirectReference::writeValue(PDFCrossReferenceTable& writer)
{
    if (!m_input)
        return writer.writeReference(number);
    // Still a number of the input document: it names the copy when there is one. Any other
    // output number would name an unrelated object, so an object never copied is written as null.
    if (const uint32_t copy = m_input->copiedNumber(number))
        return writer.writeReference(copy);
    m_input->addInputStatus(kPdfMissing);
    return writer.writeString("null");
}

ObjRef PDFIndirectReference::resolve()
{
    uint32_t status = 0;
    return resolveChecked(status);
}

ObjRef PDFIndirectReference::resolveChecked(uint32_t& status)
{
    if (!m_input || !m_input->hasInput())
        return ObjRef::share(this);
    return m_input->resolveInput(number, m_reader, status);
}

uint32_t PDFIndirectReference::loadChildren(PDFCrossReferenceTable& writer)
{
    if (!m_input)
        return 0;
    // Reached also while the target is still being copied, since its number is reserved first;
    // this is what ends a cycle. Clearing m_input marks the number as one of the output.
    if (const uint32_t copy = m_input->copiedNumber(number)) {
        number = copy;
        m_input = nullptr;
        return 0;
    }
    // Bounds the recursion through copyToOutput. From here on there must be no return before
    // leaveNested.
    if (!writer.enterNested())
        return kPdfSyntax;
    uint32_t status = 0;
    // Uses share, not adopt: the temporary releases one count at its end, and that count must not
    // be the owner's.
    const ObjRef target = resolveFully(ObjRef::share(this), status);
    uint32_t r = status ? status : (target ? 0 : kPdfSyntax);
    if (r == 0 && target.get() != this) {
        r = target->copyToOutput(writer);
        if (r == 0) {
            // Copying has given the target its output number. After an error the reference keeps
            // its input number, and writeValue looks for a copy again.
            number = target->number;
            m_input = nullptr;
        }
    }
    writer.leaveNested();
    return r;
}

ObjRef resolveFully(const ObjRef& object, uint32_t& status)
{
    ObjRef o = object;
    // Bounds loops such as object 4 holding 5 0 R while 5 holds 4 0 R. Seven references in a row
    // still reach their object; an eighth gives null and kPdfSyntax.
    for (int step = 0; step < 8; ++step) {
        auto* reference = dynamic_cast<PDFIndirectReference*>(o.get());
        if (!reference || !reference->isInput())
            return o;
        o = reference->resolveChecked(status);
        if (!o)
            return o;
    }
    status |= kPdfSyntax;
    return {};
}

// Copies the number as it is now, so the object must be numbered already; a later renumbering does
// not reach the reference.
ObjRef referenceTo(const PDFObject& object)
{
    return pdfNew<PDFIndirectReference>(object.number);
}

} // namespace qzpdf
