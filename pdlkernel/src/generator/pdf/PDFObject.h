#pragma once
// The PDF object model: counted objects that write themselves through the file writer.
// Result codes, combinable by OR: 0 ok, 16 output failed, 32 allocation failed, 128 part missing.
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace qzpdf {

class PDFCrossReferenceTable;

constexpr uint32_t kPdfOk = 0, kPdfOutput = 16, kPdfAlloc = 32, kPdfSyntax = 64, kPdfMissing = 128;

// How a value of an input document is read: the class it becomes. Dictionary reads a dictionary
// of any kind, typed by its Type and Subtype when it is an indirect object.
enum class PDFReadKind : uint8_t {
    Name,
    Array,
    Integer,
    Number,
    Boolean,
    String,
    Stream,
    Dictionary,
    Resources,
    PagesNode,
    Page,
    Catalog,
    Info,
    Any,
};

template <class T> class PDFRef;

class PDFObject {
public:
    PDFObject() = default;
    PDFObject(const PDFObject&) = delete;
    PDFObject& operator=(const PDFObject&) = delete;
    virtual ~PDFObject() = default;

    PDFObject* retain()
    {
        ++m_refs;
        return this;
    }
    void release()
    {
        if (--m_refs == 0)
            delete this;
    }

    // 0 when equal; the base (and every non-text object) answers 0.
    // The copy path of an input document: copies what the object refers to into the output.
    virtual uint32_t loadChildren(PDFCrossReferenceTable& writer);
    // loadChildren, then the object is written as a new indirect object.
    virtual uint32_t copyToOutput(PDFCrossReferenceTable& writer);
    virtual uint32_t compareText(const char* text) const;
    // The object itself; a reference into an input document gives the object it names.
    virtual PDFRef<PDFObject> resolve();
    virtual uint32_t registerObject(PDFCrossReferenceTable& writer, uint32_t offset);
    // The colour kind of this object as a colour space (the codes of colourKindOfName): a name
    // by its text, an array by its first item; in plain mode an ICC-based space by its profile's
    // component count N (1 grey, 3 RGB, 4 CMYK, else 0). Any other object: 0.
    int colourKind();
    virtual std::string subtypeName() const { return {}; }
    virtual std::string typeName() const { return "null"; }
    virtual uint32_t writeValue(PDFCrossReferenceTable& writer);
    virtual uint32_t writeIndirect(PDFCrossReferenceTable& writer);

    // N 0 R for a numbered object, else the direct form.
    virtual uint32_t writeReferenceOrValue(PDFCrossReferenceTable& writer);
    bool hasTypeName(const char* text) const { return typeName() == text; }
    // By class: a dictionary read with the Type "Array" is no array.
    bool isArray() const;
    bool isPage() const { return hasTypeName("Page"); }
    bool isPages() const { return hasTypeName("Pages"); }

    uint32_t number { 0 };
    // The number of the input document's object this one was read from; 0 when made here.
    uint32_t inputNumber { 0 };

private:
    int32_t m_refs { 1 };
};

// A counted reference: adopts a new object's count, retains on copy, releases at the end.
template <class T> class PDFRef {
public:
    PDFRef() = default;
    static PDFRef adopt(T* p)
    {
        PDFRef r;
        r.m_p = p;
        return r;
    }
    static PDFRef share(T* p)
    {
        if (p)
            p->retain();
        return adopt(p);
    }
    PDFRef(const PDFRef& o) : m_p(o.m_p)
    {
        if (m_p)
            m_p->retain();
    }
    PDFRef(PDFRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) { }
    template <class U> PDFRef(const PDFRef<U>& o) : m_p(o.get())
    {
        if (m_p)
            m_p->retain();
    }
    PDFRef& operator=(PDFRef o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~PDFRef()
    {
        if (m_p)
            m_p->release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { *this = PDFRef(); }

private:
    T* m_p { nullptr };
};

template <class T, class... A> PDFRef<T> pdfNew(A&&... args)
{
    return PDFRef<T>::adopt(new (std::nothrow) T(std::forward<A>(args)...));
}

using ObjRef = PDFRef<PDFObject>;

class PDFBoolean : public PDFObject {
public:
    explicit PDFBoolean(int32_t v = 0) : value(v) { }
    std::string typeName() const override { return "Boolean"; }
    uint32_t writeValue(PDFCrossReferenceTable& writer) override;
    int32_t value;
};

class PDFInteger : public PDFObject {
public:
    explicit PDFInteger(int32_t v = 0) : value(v) { }
    std::string typeName() const override { return "Integer"; }
    uint32_t writeValue(PDFCrossReferenceTable& writer) override;
    int32_t value;
};

class PDFNumber : public PDFObject {
public:
    explicit PDFNumber(float v = 0) : value(v) { }
    std::string typeName() const override { return "Number"; }
    uint32_t writeValue(PDFCrossReferenceTable& writer) override;
    float value;
};

class PDFName : public PDFObject {
public:
    PDFName() = default;
    explicit PDFName(const char* text) { setText(text); }
    uint32_t compareText(const char* text) const override;
    std::string typeName() const override { return "Name"; }
    uint32_t writeValue(PDFCrossReferenceTable& writer) override;
    uint32_t setText(const char* text);
    const std::string& text() const { return m_text; }

protected:
    std::string m_text; // without the leading "/"; for strings any bytes
};

class PDFString : public PDFName {
public:
    PDFString() = default;
    explicit PDFString(const std::string& bytes) { m_text = bytes; }
    std::string typeName() const override { return "String"; }
    uint32_t writeValue(PDFCrossReferenceTable& writer) override;
    uint32_t setBytes(const void* bytes, uint32_t count);
    void setHexForm(int flag) { m_delimiter = flag ? '<' : '('; }

private:
    char m_delimiter { '(' };
};

class PDFArray : public PDFObject {
public:
    std::string typeName() const override { return "Array"; }
    uint32_t writeValue(PDFCrossReferenceTable& writer) override;
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;

    // A numbered object appended right after itself leaves a reference to its old number behind.
    uint32_t append(const ObjRef& object);
    uint32_t appendInteger(int32_t value);
    uint32_t appendNameOnce(const char* text);
    uint32_t setFourNumbers(float a, float b, float c, float d);
    // first, next and last give the items resolved; item gives an item as it is held.
    ObjRef first();
    ObjRef next();
    ObjRef last() const;
    uint32_t itemCount() const { return static_cast<uint32_t>(m_items.size()); }
    ObjRef item(uint32_t i) const;

private:
    std::vector<ObjRef> m_items;
    size_t m_cursor { 0 };
};

// Fixed slots of a dictionary class of known type: a key table ended by an empty name, and a
// parallel table of readers whose last row reads the general entries.
class PDFSlots {
public:
    PDFSlots(const char* const* keys, const PDFReadKind* readers);
    ObjRef& operator[](const char* key);
    const ObjRef& get(const char* key) const;
    bool has(const char* key) const { return index(key) >= 0; }
    int index(const char* key) const;
    ObjRef& at(int i) { return m_values[static_cast<size_t>(i)]; }
    size_t size() const { return m_values.size(); }
    PDFReadKind readerAt(int i) const { return m_readers[i]; }
    PDFReadKind generalReader() const { return m_readers[m_values.size()]; }
    uint32_t write(PDFCrossReferenceTable& writer);
    // loadChildren on every filled slot in table order from `from`, skipping `skip`.
    uint32_t loadChildren(PDFCrossReferenceTable& writer, int from = 0, int skip = -1);
    void releaseAll();

private:
    const char* const* m_keys;
    const PDFReadKind* m_readers;
    std::vector<ObjRef> m_values;
};

class PDFDictionary : public PDFObject {
public:
    std::string typeName() const override;
    std::string subtypeName() const override;
    uint32_t writeValue(PDFCrossReferenceTable& writer) override;
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;
    // The value of a general entry, resolved.
    virtual ObjRef lookup(const char* key) const;
    virtual uint32_t writeEntries(PDFCrossReferenceTable& writer);

    uint32_t add(const char* key, const ObjRef& object);
    uint32_t addInteger(const char* key, int32_t value);
    uint32_t addBoolean(const char* key, int32_t value);
    // PDF/A mode only; plain mode adds nothing.
    uint32_t addName(const char* key, const char* text);
    // The key of the first entry whose value has this object number; empty when none.
    std::string findKeyOfObject(uint32_t number) const;
    std::string findKeyWithPrefix(const char* prefix) const;
    const std::vector<std::pair<std::string, ObjRef>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<std::string, ObjRef>> m_entries;
};

class PDFIndirectReference : public PDFObject {
public:
    explicit PDFIndirectReference(uint32_t n) { number = n; }
    // A reference of an input document, resolved with the reader of the key it stands under.
    PDFIndirectReference(uint32_t n, PDFReadKind reader, PDFCrossReferenceTable* input)
        : m_reader(reader), m_input(input)
    {
        number = n;
    }
    std::string typeName() const override { return "Reference"; }
    uint32_t writeValue(PDFCrossReferenceTable& writer) override;
    uint32_t writeReferenceOrValue(PDFCrossReferenceTable& writer) override { return writeValue(writer); }
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;
    PDFRef<PDFObject> resolve() override;
    // The named object; 0 or the reading error in status. Null when it cannot be read.
    PDFRef<PDFObject> resolveChecked(uint32_t& status);
    bool isInput() const { return m_input != nullptr; }
    // The file writer whose input document the reference names; null when made for writing.
    PDFCrossReferenceTable* input() const { return m_input; }

private:
    PDFReadKind m_reader { PDFReadKind::Any };
    PDFCrossReferenceTable* m_input { nullptr };
};

// Follows references of an input document until an object that is not one (a few steps at
// most: a chain of references to references ends with null and 64).
ObjRef resolveFully(const ObjRef& object, uint32_t& status);

// A new reference naming the object's number.
ObjRef referenceTo(const PDFObject& object);

// The process-wide PDF/A switch (1: PDF/A-1b), set at every document start.
int pdfStandard();
void setPdfStandard(int value);
inline bool pdfaMode() { return pdfStandard() == 1; }

} // namespace qzpdf
