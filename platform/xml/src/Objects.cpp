/*
 * Reads XML elements into typed objects and writes them back, driven by null-terminated tables
 * that describe the attributes and child elements of a class. Reading from text, bytes or a file
 * goes through ReadDocument, which checks the root element and then calls FromXml_Int; that hands
 * attributes, text and children to ReadAttributes, ReadText and ReadChild, which store values
 * through AccessProperty. Writing starts in ToXml and recurses through ToXml_Int, with
 * AccessProperty as the getter. A cursor over sibling elements carries the reading position: a
 * reader consumes what it recognises and returns the first element it left alone. Lists hold
 * reference-counted objects or plain values and write their items directly into the parent, with
 * no wrapper element.
 */
#include "LtXmlLib20/Objects.h"

#include <algorithm>
#include <fstream>

#include "plat/Text.h"

namespace LtXmlLib20 {

using namespace LtXmlLib20Data;

namespace {

// These attributes steer the parser or name a type, so they never map to a property. The xsi:nil
// attribute is deliberately not among them: ReadAttributes tests for it afterwards and rejects it.
bool IsIgnoredXsiAttribute(const CXmlAttribute& a)
{
    return a.namespaceUri == XSI_NAMESPACE
        && (a.localName == L"type" || a.localName == L"schemaLocation" || a.localName == L"noNamespaceSchemaLocation");
}

std::wstring ChildPath(const CXmlElement& parent, const std::wstring& name)
{
    return parent.GetPath() + L"/" + name;
}

[[noreturn]] void ThrowUnexpectedElement(const CXmlElement& element)
{
    throw CLtValidationException(FormatString(L"Unexpected element [%s] found.", element.GetPath().c_str()));
}

[[noreturn]] void ThrowMissing(const CXmlElement& parent, const std::wstring& name)
{
    throw CLtValidationException(
        FormatString(L"Failed to find the required child element [%s].", ChildPath(parent, name).c_str()));
}

// Shared by attributes, element text, defaults and primitive lists, so a value converts the same
// way wherever it appears. Item types other than i4 and boolean are kept as strings, changed only
// by the whitespace rule.
void SetValueFromText(LtVariant& v, ItemType type, const std::wstring& text, WhitespaceRule rule)
{
    switch (type) {
    case ItemType_i4:
        v.SetI4(CConversions::i4FromString(text, rule));
        break;
    case ItemType_boolean:
        v.SetBoolean(CConversions::booleanFromString(text, rule));
        break;
    default:
        v.SetString(CWhitespaceUtils::ApplyRule(text, rule));
        break;
    }
}

// Counterpart of SetValueFromText for writing. Enumerations must not come through here: they are
// held as I4 and would be written as a number, so callers use the m_toString of the table entry
// for them.
std::wstring TextFromValue(const LtVariant& v)
{
    switch (v.GetType()) {
    case LtVariant::I4:
        return CConversions::i4ToString(v.GetI4());
    case LtVariant::Boolean:
        return CConversions::booleanToString(v.GetBoolean());
    case LtVariant::String:
        return v.GetString();
    default:
        throw CLtInvalidStateException(L"The property does not hold a primitive value");
    }
}

// Accepts a null element and answers false, which lets ReadChild treat the end of the children and
// a different element alike. Both the local name and the namespace must agree; the prefix plays no
// part.
bool Matches(const CXmlElement* e, const CElementInfo& info)
{
    return e && e->GetLocalName() == info.m_name && e->GetNamespaceUri() == info.m_namespace;
}

} // namespace

// Guards elements that hold a bare value. The schema location hints are tolerated, but unlike in
// ReadAttributes an xsi:type is refused here, because a plain value has no class to select.
void CheckValueElement(const CXmlElement& element)
{
    for (const CXmlAttribute& a : element.GetAttributes()) {
        if (a.namespaceUri == XSI_NAMESPACE && a.localName == L"nil")
            throw CLtValidationException(FormatString(L"The element [%s] is not nillable.", element.GetPath().c_str()));
        if (a.namespaceUri == XSI_NAMESPACE && (a.localName == L"schemaLocation" || a.localName == L"noNamespaceSchemaLocation"))
            continue;
        throw CLtValidationException(FormatString(L"Unexpected attribute [%s] found in element [%s].",
            a.qualifiedName.c_str(), element.GetPath().c_str()));
    }
    if (element.GetFirstChildElement())
        throw CLtValidationException(FormatString(L"The element [%s] may not contain child elements.",
            element.GetPath().c_str()));
}

// ---- CXmlObjectBase ----

CXmlObjectBase::CXmlObjectBase(const CXmlObjectBase& other) : m_refCount(0), m_elementName(other.m_elementName) {}

// Leaves m_refCount alone: the count belongs to the pointers that refer to this object, not to its
// content. Copying it would make Release delete too early or not at all.
CXmlObjectBase& CXmlObjectBase::operator=(const CXmlObjectBase& other)
{
    m_elementName = other.m_elementName;
    return *this;
}

CXmlObjectBase::~CXmlObjectBase() = default;

// Relaxed order is enough, since adding a reference publishes no data; the ordering that matters
// is in Release.
void CXmlObjectBase::AddRef() const
{
    m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void CXmlObjectBase::Release() const
{
    // fetch_sub returns the count before the subtraction, so 1 means the last reference has just
    // gone. The acquire-release order makes writes done by other threads before their Release
    // visible to the thread that runs the destructor. Because of the delete, an object managed
    // this way must live on the heap.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void CXmlObjectBase::Throw_IfPropertyIsNull(const CXmlObjectBase*, const CXmlObjectBase* child, const wchar_t* elementName)
{
    if (!child)
        throw CLtInvalidParamException(
            FormatString(L"The Property [%s] is mandatory, it may node be NULL", elementName ? elementName : L""));
}

void CXmlObjectBase::AttributesToXml_Int(CXmlWriter&, const CSerializationContext&) const {}

// The object is written as the root under its own element name and namespace. Nested objects are
// written under the name from their parent's table instead.
std::wstring CXmlObjectBase::ToXml(const CSerializationContext& context) const
{
    CXmlWriter writer(context);
    ToXml_Int(writer, true, GetElementName(), GetNamespace(), context, false);
    return writer.GetXml(true);
}

CBinaryData CXmlObjectBase::ToXmlStream(const CSerializationContext& context) const
{
    const std::string bytes = plat::ToUtf8(ToXml(context));
    return CBinaryData(bytes.data(), bytes.size());
}

void CXmlObjectBase::ToXmlFile(const std::wstring& path, const CSerializationContext& context) const
{
    // The whole text is built before the file is opened. Opening truncates, so an object that
    // fails validation throws here and leaves an existing file as it was.
    const std::string bytes = plat::ToUtf8(ToXml(context));
    std::ofstream out(plat::ToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out)
        throw CLtException(L"Failed to open the file [" + path + L"] for writing");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes and can itself fail, for instance on a full disk. The
    // stream is therefore tested after the close, not just after the write.
    out.close();
    if (!out)
        throw CLtException(L"Failed to write the file [" + path + L"]");
}

// Common end of the loading methods that start from a whole document. The root is checked first,
// so a document of the wrong kind is refused before FromXml_Int touches any property.
void CXmlObjectBase::ReadDocument(const CXmlDocument& document, const CSerializationContext& context)
{
    const CXmlElement* root = document.GetDocumentElement();
    CheckDocumentElement(*root);
    FromXml_Int(nullptr, root, context, false);
}

void CXmlObjectBase::FromXmlFile(const std::wstring& path, const CSerializationContext& context)
{
    ReadDocument(*CXmlDocument::LoadFile(path, context), context);
}

void CXmlObjectBase::FromXml(const std::wstring& text, const CSerializationContext& context)
{
    ReadDocument(*CXmlDocument::LoadXml(text, context), context);
}

void CXmlObjectBase::FromXml(const std::string& utf8Text, const CSerializationContext& context)
{
    ReadDocument(*CXmlDocument::LoadBytes(utf8Text.data(), utf8Text.size(), context), context);
}

void CXmlObjectBase::FromXmlStream(const CBinaryData& data, const CSerializationContext& context)
{
    ReadDocument(*CXmlDocument::LoadBytes(data.GetData(), data.GetLength(), context), context);
}

void CXmlObjectBase::FromXmlStream(const unsigned char* data, std::size_t length, const CSerializationContext& context)
{
    ReadDocument(*CXmlDocument::LoadBytes(data, length, context), context);
}

// Skips the check of the element name that ReadDocument makes, so the caller decides which element
// is suitable. A generated class still checks xsi:type in FromXml_Int and takes over the name of
// the element.
void CXmlObjectBase::FromXmlElement(const CXmlElement& element, const CSerializationContext& context)
{
    FromXml_Int(nullptr, &element, context, false);
}

void CXmlObjectBase::CheckDocumentElement(const CXmlElement& element) const
{
    if (element.GetLocalName() != GetElementName() || element.GetNamespaceUri() != GetNamespace())
        throw CLtValidationException(FormatString(L"The document element [%s:%s] does not match the expected element [%s:%s].",
            element.GetNamespaceUri().c_str(), element.GetLocalName().c_str(), GetNamespace().c_str(),
            GetElementName().c_str()));
}

// ---- CXmlGeneratedClass ----

CLTCriticalSection CXmlGeneratedClass::m_csInit;

// Frees the tables of one class. Each pointer is swapped for null before its table is freed, so a
// second call finds nothing to delete. Both arrays end with a null entry, which is what stops the
// loops; the entries and the array are separate allocations and are deleted separately.
void CXmlGeneratedClass::CleanMetaData(std::atomic<CParentElementInfo*>& parentInfo,
    std::atomic<CElementInfo**>& elementInfo, std::atomic<CAttributeInfo**>& attributeInfo)
{
    m_csInit.Enter();
    delete parentInfo.exchange(nullptr);
    if (CElementInfo** elements = elementInfo.exchange(nullptr)) {
        for (CElementInfo** p = elements; *p; ++p)
            delete *p;
        delete[] elements;
    }
    if (CAttributeInfo** attributes = attributeInfo.exchange(nullptr)) {
        for (CAttributeInfo** p = attributes; *p; ++p)
            delete *p;
        delete[] attributes;
    }
    m_csInit.Leave();
}

// Accepts a root under any element name as long as its xsi:type names this class, in both name and
// namespace. For example, a root called Order with a type equal to m_name passes. Without such a
// type the ordinary comparison of element names decides.
void CXmlGeneratedClass::CheckDocumentElement(const CXmlElement& element) const
{
    const CParentElementInfo* info = GetClassInfoW();
    const std::wstring type = CClassfactoryBase::GetElementType(element);
    if (!type.empty() && type == info->m_name && CClassfactoryBase::GetElementTypeNamespaceUri(element) == info->m_namespace)
        return; // the element names this class's type
    CXmlObjectBase::CheckDocumentElement(element);
}

void CXmlGeneratedClass::ReadAttributes(const CXmlElement& element, const CSerializationContext& context)
{
    const CParentElementInfo* parentInfo = GetClassInfoW();
    CAttributeInfo** infos = GetClassAttributeInfo();
    // Holds one flag per entry of infos, in the same order. The second loop uses it to find
    // attributes that were absent from the element.
    std::vector<bool> seen;
    for (CAttributeInfo** p = infos; p && *p; ++p)
        seen.push_back(false);
    for (const CXmlAttribute& a : element.GetAttributes()) {
        if (IsIgnoredXsiAttribute(a))
            continue;
        if (a.namespaceUri == XSI_NAMESPACE && a.localName == L"nil")
            throw CLtValidationException(FormatString(L"The element [%s] is not nillable.", element.GetPath().c_str()));
        const CAttributeInfo* info = nullptr;
        size_t index = 0;
        for (CAttributeInfo** p = infos; p && *p; ++p, ++index) {
            if ((*p)->m_name == a.localName && (*p)->m_namespace == a.namespaceUri) {
                info = *p;
                break;
            }
        }
        // An unknown attribute is an error only if the class is strict and the context does not
        // ask to ignore such attributes. Otherwise it is dropped and its value is not kept.
        if (!info) {
            if (parentInfo->m_strictAttributes && !context.GetIgnoreUnknownAttributes())
                throw CLtValidationException(FormatString(L"Unexpected attribute [%s] found in element [%s].",
                    a.qualifiedName.c_str(), element.GetPath().c_str()));
            continue;
        }
        seen[index] = true;
        LtVariant v;
        // Enumerations travel through AccessProperty as I4, converted by the function in the
        // table; other types use the shared text conversion.
        if (info->m_isEnum)
            v.SetI4(info->m_fromString(a.value.c_str()));
        else
            SetValueFromText(v, info->m_itemType, a.value, info->m_whitespace);
        AccessProperty(info->m_propertyIndex, false, v);
    }
    // Second pass, over attributes that did not occur. A required one throws even if it has a
    // default, because that test comes first. An optional one with a default is set as if the
    // default text had been in the document, and one without a default is left untouched.
    size_t index = 0;
    for (CAttributeInfo** p = infos; p && *p; ++p, ++index) {
        if (seen[index])
            continue;
        if (!(*p)->m_optional)
            throw CLtValidationException(FormatString(L"Failed to find the required attribute [%s] in element [%s].",
                (*p)->m_name.c_str(), element.GetPath().c_str()));
        if ((*p)->m_hasDefault) {
            LtVariant v;
            if ((*p)->m_isEnum)
                v.SetI4((*p)->m_fromString((*p)->m_default.c_str()));
            else
                SetValueFromText(v, (*p)->m_itemType, (*p)->m_default, (*p)->m_whitespace);
            AccessProperty((*p)->m_propertyIndex, false, v);
        }
    }
}

void CXmlGeneratedClass::ReadText(const CXmlElement& element)
{
    const CParentElementInfo* info = GetClassInfoW();
    // A negative index means the class has no text property. Spaces, tabs and line breaks are then
    // accepted, as they are normally just indentation between child elements; any other character
    // is an error.
    if (info->m_textPropertyIndex < 0) {
        for (wchar_t c : element.GetText()) {
            if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n')
                throw CLtValidationException(
                    FormatString(L"Unexpected text found in element [%s].", element.GetPath().c_str()));
        }
        return;
    }
    std::wstring text = element.GetText();
    // The default replaces only text that is completely empty. Text made of blanks counts as given
    // and goes through the whitespace rule.
    if (text.empty() && info->m_hasTextDefault)
        text = info->m_textDefault;
    LtVariant v;
    SetValueFromText(v, info->m_textType, text, info->m_textWhitespace);
    AccessProperty(info->m_textPropertyIndex, false, v);
}

namespace {

// Fetches the list through the property getter, so the object must already hold its collection
// before reading starts. A missing one is reported as an invalid state, not as an error in the
// document.
CXmlCollectionBase* CollectionAt(CXmlGeneratedClass& owner, const CElementInfo& info)
{
    LtVariant v;
    CGeneratedClassInspector::AccessProperty(owner, info.m_propertyIndex, true, v);
    CXmlCollectionBase* collection = v.GetXmlCollection();
    if (!collection)
        throw CLtInvalidStateException(FormatString(L"The collection [%s] is missing", info.m_name.c_str()));
    return collection;
}

} // namespace

// Asks the collection itself for list entries, since a list can accept elements that do not carry
// the name in the table entry. Other entries are compared by name and namespace.
bool CXmlGeneratedClass::TakesElement(const CElementInfo& info, const CXmlElement& element)
{
    if (info.IsCollection())
        return CollectionAt(*this, info)->TakesElement(element);
    return Matches(&element, info);
}

// Moves forward to the first element that some entry from the given position onward can take.
// Entries before that position are not consulted, so an element that belongs to an earlier entry
// is skipped like an unknown one. Returns null if nothing usable is left.
const CXmlElement* CXmlGeneratedClass::SkipUnknownElements(CElementInfo* const* from, const CXmlElement* cursor)
{
    for (; cursor; cursor = cursor->GetNextSiblingElement()) {
        for (CElementInfo* const* q = from; *q; ++q) {
            if (TakesElement(**q, *cursor))
                return cursor;
        }
    }
    return nullptr;
}

// Reads what one table entry can take at the cursor and returns the next unread element. An
// unchanged cursor means nothing was consumed, which is normal for an absent optional entry. The
// last argument is non-null only when unknown elements are to be skipped, and then points at this
// entry in the table.
const CXmlElement* CXmlGeneratedClass::ReadChild(const CElementInfo& info, const CXmlElement& parent,
    const CXmlElement* cursor, const CSerializationContext& context, CElementInfo* const* later)
{
    switch (info.m_kind) {
    case CElementInfo::PrimMnd:
    case CElementInfo::PrimOpt:
    case CElementInfo::EnumMnd:
    case CElementInfo::EnumOpt: {
        if (!Matches(cursor, info)) {
            if (info.IsMandatory() && !context.GetIgnoreMissingMandatoryElements())
                ThrowMissing(parent, info.m_name);
            return cursor;
        }
        CheckValueElement(*cursor);
        std::wstring text = cursor->GetText();
        // An empty element stands for the default value: with a default of 5, an empty element is
        // read as 5. An absent element gets no default here, because the method has already
        // returned above.
        if (text.empty() && info.m_hasDefault)
            text = info.m_default;
        LtVariant v;
        if (info.m_kind == CElementInfo::EnumMnd || info.m_kind == CElementInfo::EnumOpt)
            v.SetI4(info.m_fromString(text.c_str()));
        else
            SetValueFromText(v, info.m_itemType, text, info.m_whitespace);
        AccessProperty(info.m_propertyIndex, false, v);
        return cursor->GetNextSiblingElement();
    }
    case CElementInfo::ClsMnd:
    case CElementInfo::ClsOpt: {
        if (!Matches(cursor, info)) {
            if (info.IsMandatory() && !context.GetIgnoreMissingMandatoryElements())
                ThrowMissing(parent, info.m_name);
            return cursor;
        }
        CSmartPtr<CXmlObjectBase> child;
        // An xsi:type on the element selects the concrete class, if the entry has a factory for
        // that. When the factory yields nothing, the ordinary object is used, and its own
        // FromXml_Int rejects a type that does not match.
        if (info.m_typeFactory && !CClassfactoryBase::GetElementType(*cursor).empty())
            child = info.m_typeFactory(*cursor);
        // A mandatory child may already exist in the property and is then filled in place, so
        // pointers to it stay valid. An optional child is not reused; a new object replaces it.
        if (!child && info.m_kind == CElementInfo::ClsMnd) {
            LtVariant current;
            AccessProperty(info.m_propertyIndex, true, current);
            child = current.GetXmlObject();
        }
        if (!child) {
            if (!info.m_factory)
                throw CLtException(FormatString(L"No class factory for the element [%s]", info.m_name.c_str()));
            child = info.m_factory(info.m_classId, info.m_name);
        }
        // The child is read before it is stored. If reading throws, a newly created child has not
        // been attached to the property.
        child->FromXml_Int(&parent, cursor, context, info.m_kind == CElementInfo::ClsOpt);
        LtVariant v;
        v.SetXmlObject(child.Ptr());
        AccessProperty(info.m_propertyIndex, false, v);
        return cursor->GetNextSiblingElement();
    }
    case CElementInfo::PrimCol:
    case CElementInfo::EnumCol:
    case CElementInfo::ClsCol: {
        CXmlCollectionBase* collection = CollectionAt(*this, info);
        const CXmlElement* next = collection->FromXml_Int(&parent, cursor, context, false);
        // Skipped unknown elements between the items do not end the run.
        while (later && next) {
            const CXmlElement* known = SkipUnknownElements(later, next);
            if (!known || known == next || !collection->TakesElement(*known))
                break;
            const CXmlElement* after = collection->FromXml_Int(&parent, known, context, false);
            // Guards against an endless loop if the collection claims an element in TakesElement
            // but then does not consume it.
            if (after == known)
                break;
            next = after;
        }
        // The count is checked once the last run has been read. Checking inside the collection's
        // reader would wrongly fail a minimum of 2 when the items are split into two runs of one.
        collection->ValidateCount(context);
        return next;
    }
    }
    return cursor;
}

// Reads one element into this object and returns its next sibling. An object that throws halfway
// keeps the properties set so far.
const CXmlElement* CXmlGeneratedClass::FromXml_Int(const CXmlElement*, const CXmlElement* element,
    const CSerializationContext& context, bool)
{
    if (!element)
        throw CLtInvalidParamException(L"No element to read");
    const CParentElementInfo* parentInfo = GetClassInfoW();
    const std::wstring type = CClassfactoryBase::GetElementType(*element);
    // Checked before Init, so an element of the wrong type leaves the object unchanged.
    if (!type.empty()
        && (type != parentInfo->m_name || CClassfactoryBase::GetElementTypeNamespaceUri(*element) != parentInfo->m_namespace))
        throw CLtValidationException(FormatString(L"The type [%s] given for the element [%s] is not allowed here.",
            type.c_str(), element->GetPath().c_str()));

    Init();
    SetElementName(element->GetLocalName());
    ReadAttributes(*element, context);
    ReadText(*element);

    CElementInfo** infos = GetClassElementInfo();
    const CXmlElement* cursor = element->GetFirstChildElement();
    // In a choice at most one entry may be read. The first entry that matches the cursor and
    // consumes something wins; whatever follows it is left to the check for unexpected elements
    // below.
    if (parentInfo->m_groupType == GroupType_Choice) {
        bool chosen = false;
        for (CElementInfo** p = infos; cursor && p && *p; ++p) {
            if (Matches(cursor, **p)) {
                const CXmlElement* next = ReadChild(**p, *element, cursor, context, nullptr);
                if (next != cursor) {
                    cursor = next;
                    chosen = true;
                    break;
                }
            }
        }
        if (!chosen && !context.GetIgnoreMissingMandatoryElements()) {
            // The error lists the alternatives joined by a bar, such as a|b, because no single one
            // of them is the missing element.
            std::wstring names;
            for (CElementInfo** p = infos; p && *p; ++p)
                names += (names.empty() ? L"" : L"|") + (*p)->m_name;
            ThrowMissing(*element, names);
        }
    } else {
        const bool skipUnknown = context.GetIgnoreUnknownElements();
        // In a sequence the table order is the required document order. With entries a (optional)
        // and b, the single child b is passed over by a and taken by b. With the children b, a,
        // the entry a has already been passed when that element comes up, so it remains at the
        // cursor as unexpected.
        for (CElementInfo** p = infos; p && *p; ++p) {
            // Skip elements that no position from here on takes (a list asks its collection).
            if (skipUnknown)
                cursor = SkipUnknownElements(p, cursor);
            cursor = ReadChild(**p, *element, cursor, context, skipUnknown ? p : nullptr);
        }
    }
    // The cursor should have run off the end. An element still standing here was not taken by any
    // entry, and is tolerated only when unknown elements are ignored.
    if (cursor && !context.GetIgnoreUnknownElements())
        ThrowUnexpectedElement(*cursor);
    return element->GetNextSiblingElement();
}

// Attributes whose property holds no value are left out.
void CXmlGeneratedClass::AttributesToXml_Int(CXmlWriter& writer, const CSerializationContext&) const
{
    CXmlGeneratedClass& self = const_cast<CXmlGeneratedClass&>(*this);
    for (CAttributeInfo** p = GetClassAttributeInfo(); p && *p; ++p) {
        LtVariant v;
        self.AccessProperty((*p)->m_propertyIndex, true, v);
        if (!v.IsValid())
            continue;
        const std::wstring text = (*p)->m_isEnum ? std::wstring((*p)->m_toString(v.GetI4())) : TextFromValue(v);
        writer.WriteAttribute((*p)->m_name, (*p)->m_namespace, text);
    }
}

void CXmlGeneratedClass::ToXml_Int(CXmlWriter& writer, bool, const std::wstring& elementName,
    const std::wstring& elementNamespace, const CSerializationContext& context, bool) const
{
    // AccessProperty only reads when asked to get.
    CXmlGeneratedClass& self = const_cast<CXmlGeneratedClass&>(*this);
    const CParentElementInfo* parentInfo = GetClassInfoW();
    writer.WriteStartElement(elementName, elementNamespace);
    // The type is written only for a named type whose element name differs from the type name.
    // When the two are equal, the element name already identifies the type.
    if (context.GetWriteXsiType() && parentInfo->m_namedType && elementName != parentInfo->m_name)
        writer.WriteAttribute(L"type", XSI_NAMESPACE, writer.QualifyName(parentInfo->m_name, parentInfo->m_namespace));
    // Attributes belong to the start tag, so they have to be written before any text or child
    // element.
    AttributesToXml_Int(writer, context);
    if (parentInfo->m_textPropertyIndex >= 0) {
        // Text with child elements: formatting would add to the text.
        writer.SetMixedContent();
        LtVariant v;
        self.AccessProperty(parentInfo->m_textPropertyIndex, true, v);
        if (v.IsValid()) {
            std::wstring text = TextFromValue(v);
            // A value equal to its default is shortened to empty text, which ReadText turns back
            // into the default. The element itself remains in the output.
            if (!context.GetWriteDefaultValues() && parentInfo->m_hasTextDefault && text == parentInfo->m_textDefault)
                text.clear();
            writer.WriteElementText(text, parentInfo->m_textType, false);
        }
    }
    for (CElementInfo** p = GetClassElementInfo(); p && *p; ++p) {
        const CElementInfo& info = **p;
        LtVariant v;
        self.AccessProperty(info.m_propertyIndex, true, v);
        switch (info.m_kind) {
        case CElementInfo::PrimMnd:
        case CElementInfo::PrimOpt:
        case CElementInfo::EnumMnd:
        case CElementInfo::EnumOpt: {
            if (!v.IsValid())
                break;
            std::wstring text = (info.m_kind == CElementInfo::EnumMnd || info.m_kind == CElementInfo::EnumOpt)
                ? std::wstring(info.m_toString(v.GetI4()))
                : TextFromValue(v);
            // Works together with the default in ReadChild: if the default is 5, a value of 5 is
            // written as an empty element and read back as 5. The comparison is made on the text
            // form, not on the value.
            if (!context.GetWriteDefaultValues() && info.m_hasDefault && text == info.m_default)
                text.clear();
            writer.WriteStartElement(info.m_name, info.m_namespace);
            writer.WriteElementText(text, info.m_kind == CElementInfo::PrimMnd || info.m_kind == CElementInfo::PrimOpt
                    ? info.m_itemType : ItemType_string,
                !info.IsMandatory());
            writer.WriteEndElement();
            break;
        }
        case CElementInfo::ClsMnd:
        case CElementInfo::ClsOpt: {
            CXmlObjectBase* child = v.IsValid() ? v.GetXmlObject() : nullptr;
            if (!child) {
                // An absent optional child is simply not written, while an absent mandatory one
                // stops the whole serialization with an exception.
                if (info.IsMandatory())
                    Throw_IfPropertyIsNull(this, child, info.m_name.c_str());
                break;
            }
            child->ToXml_Int(writer, false, info.m_name, info.m_namespace, context, !info.IsMandatory());
            break;
        }
        case CElementInfo::PrimCol:
        case CElementInfo::EnumCol:
        case CElementInfo::ClsCol: {
            CXmlCollectionBase* collection = v.IsValid() ? v.GetXmlCollection() : nullptr;
            if (!collection)
                break;
            // Validation comes before the test for an empty list. Otherwise a list with a minimum
            // of 1 and no items would be silently omitted.
            collection->ValidateCount(context);
            if (collection->GetCount() > 0)
                collection->ToXml_Int(writer, false, info.m_name, info.m_namespace, context, false);
            break;
        }
        }
    }
    writer.WriteEndElement();
}

// ---- Collections ----

CXmlCollectionBase::CXmlCollectionBase(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs,
    int maxOccurs)
    : m_namespace(namespaceUri), m_minOccurs(minOccurs), m_maxOccurs(maxOccurs)
{
    SetElementName(elementName);
}

CXmlCollectionBase::CXmlCollectionBase(const CXmlCollectionBase& other)
    : CXmlObjectBase(other), IEventSink(other), m_namespace(other.m_namespace), m_minOccurs(other.m_minOccurs),
      m_maxOccurs(other.m_maxOccurs)
{
}

CXmlCollectionBase& CXmlCollectionBase::operator=(const CXmlCollectionBase& other)
{
    CXmlObjectBase::operator=(other);
    m_namespace = other.m_namespace;
    m_minOccurs = other.m_minOccurs;
    m_maxOccurs = other.m_maxOccurs;
    return *this;
}

// Same rules as ValidateCount, but answers instead of throwing. A maximum of -1 means no upper
// limit: with a minimum of 1 and a maximum of -1, a count of 0 is invalid and 500 is valid.
bool CXmlCollectionBase::IsValidCount(const CSerializationContext& context) const
{
    if (context.GetIgnoreInvalidCollectionCounts())
        return true;
    const int count = GetCount();
    return !(m_maxOccurs != -1 && count > m_maxOccurs) && count >= m_minOccurs;
}

void CXmlCollectionBase::ValidateCount(const CSerializationContext& context) const
{
    if (context.GetIgnoreInvalidCollectionCounts())
        return;
    const int count = GetCount();
    if (m_maxOccurs != -1 && count > m_maxOccurs)
        throw CLtValidationException(FormatString(L"The Maximum number of [%s] elements allowed in this collection is %d",
            GetElementName().c_str(), m_maxOccurs));
    if (count < m_minOccurs)
        throw CLtValidationException(FormatString(L"The Minimum number of [%s] elements allowed in this collection is %d",
            GetElementName().c_str(), m_minOccurs));
}

void CXmlCollectionBase::FireOnCollectionChange()
{
    // Iterates over a copy, so a sink that registers or removes sinks during the event does not
    // invalidate the loop.
    const std::vector<IEventSink*> sinks = m_sinks;
    for (IEventSink* sink : sinks)
        sink->OnEvent(this, MsgType_CollectionChanged, nullptr);
}

// A document has exactly one root, while a list is a run of sibling elements without one of its
// own, so loading a list as a document is refused outright.
void CXmlCollectionBase::CheckDocumentElement(const CXmlElement&) const
{
    throw CLtException(L"A collection can not be read as a document");
}

bool CXmlCollectionBase::DoesElementMatch(const CXmlElement& element) const
{
    return element.GetLocalName() == GetElementName() && element.GetNamespaceUri() == m_namespace;
}

void CXmlCollectionBase::ReadItem(CXmlObjectBase& item, const CXmlElement& element, const CSerializationContext& context)
{
    item.FromXml_Int(nullptr, &element, context, false);
}

// The item is written under the element name and namespace of the list, whatever name the item
// itself carries.
void CXmlCollectionBase::WriteItem(const CXmlObjectBase& item, CXmlWriter& writer, const CSerializationContext& context) const
{
    item.ToXml_Int(writer, false, GetElementName(), m_namespace, context, false);
}

CXmlCollection::CXmlCollection(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs,
    int maxOccurs)
    : CXmlCollectionBase(elementName, namespaceUri, minOccurs, maxOccurs)
{
}

// The copy is shallow: both lists refer to the same objects, so a change to an item shows in both.
// Each list holds its own reference, which Clear gives back.
CXmlCollection::CXmlCollection(const CXmlCollection& other) : CXmlCollectionBase(other), m_nodes(other.m_nodes)
{
    for (CXmlObjectBase* node : m_nodes)
        node->AddRef();
}

CXmlCollection& CXmlCollection::operator=(const CXmlCollection& other)
{
    if (this != &other) {
        // References to the new items are taken before the old ones are released. An item present
        // in both lists therefore cannot drop to zero in between.
        for (CXmlObjectBase* node : other.m_nodes)
            node->AddRef();
        Clear();
        CXmlCollectionBase::operator=(other);
        m_nodes = other.m_nodes;
    }
    return *this;
}

CXmlCollection::~CXmlCollection()
{
    Clear();
}

void CXmlCollection::Clear()
{
    std::vector<CXmlObjectBase*> nodes;
    // The list is emptied before the references are released, so a destructor that looks at this
    // collection sees no items that are about to disappear.
    nodes.swap(m_nodes);
    for (CXmlObjectBase* node : nodes)
        node->Release();
}

void CXmlCollection::CheckIndex(int index) const
{
    // For an empty list the upper bound is -1, so every index is refused.
    if (index < 0 || index > GetCount() - 1)
        throw CLtInvalidParamException(FormatString(L"Index %d is out of range, use 0 - %d", index, GetCount()));
}

void CXmlCollection::Remove(int index)
{
    CheckIndex(index);
    CXmlObjectBase* node = m_nodes[static_cast<size_t>(index)];
    m_nodes.erase(m_nodes.begin() + index);
    // Released after the erase, so the list never holds a pointer to a deleted object. The event
    // comes last and shows the sinks the shortened list.
    node->Release();
    FireOnCollectionChange();
}

void CXmlCollection::AppendNode(CXmlObjectBase* node)
{
    InsertNodeAt(GetCount(), node);
}

// An index equal to the count is allowed and appends, which is how AppendNode uses it. The list
// adds its own reference, and the caller keeps and must release any reference it already had.
void CXmlCollection::InsertNodeAt(int index, CXmlObjectBase* node)
{
    if (!node)
        throw CLtInvalidParamException(L"A collection can not hold a NULL item");
    if (index < 0 || index > GetCount())
        throw CLtInvalidParamException(L"Index out of range");
    m_nodes.insert(m_nodes.begin() + index, node);
    node->AddRef();
}

// Returns a borrowed pointer without adding a reference. A caller that keeps it beyond the item's
// stay in the list must call AddRef.
CXmlObjectBase* CXmlCollection::GetNodeAt(int index) const
{
    CheckIndex(index);
    return m_nodes[static_cast<size_t>(index)];
}

// Compares addresses, not content, and removes only the first occurrence. An object that was added
// twice stays in the list once, with one reference.
void CXmlCollection::RemoveNode(const CXmlObjectBase* node)
{
    auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (it == m_nodes.end())
        throw CLtInvalidParamException(L"The object was not found in the collection");
    CXmlObjectBase* held = *it;
    m_nodes.erase(it);
    held->Release();
}

void CXmlCollection::ToXml_Int(CXmlWriter& writer, bool, const std::wstring&, const std::wstring&,
    const CSerializationContext& context, bool) const
{
    ValidateCount(context);
    for (CXmlObjectBase* node : m_nodes)
        WriteItem(*node, writer, context);
}

// ---- Primitive collections ----

template <class T>
CXmlPrimitiveCollection<T>::CXmlPrimitiveCollection(const std::wstring& elementName, const std::wstring& namespaceUri,
    int minOccurs, int maxOccurs, ItemType type, const CPrimitiveRestrictions& restrictions, WhitespaceRule whitespace,
    const wchar_t* defaultText)
    : CXmlCollectionBase(elementName, namespaceUri, minOccurs, maxOccurs), m_type(type), m_restrictions(restrictions),
      m_whitespace(whitespace)
{
    // A null pointer means no default, which differs from a default of empty text; m_hasDefault
    // keeps the two apart. The whitespace rule is applied here so that the stored default can be
    // compared directly with formatted values when writing.
    if (defaultText) {
        m_hasDefault = true;
        m_default = CWhitespaceUtils::ApplyRule(defaultText, whitespace);
    }
}

template <class T>
void CXmlPrimitiveCollection<T>::AddAt(int index, const T& value)
{
    if (index < 0 || index > GetCount())
        throw CLtInvalidParamException(L"Index out of range");
    m_values.insert(m_values.begin() + index, value);
    FireOnCollectionChange();
}

// Returns by value, which also suits the bool list: std::vector<bool> packs its elements and has
// no real bool to refer to.
template <class T>
T CXmlPrimitiveCollection<T>::Item(int index) const
{
    if (index < 0 || index > GetCount() - 1)
        throw CLtInvalidParamException(FormatString(L"Index %d is out of range, use 0 - %d", index, GetCount()));
    return m_values[static_cast<size_t>(index)];
}

template <class T>
void CXmlPrimitiveCollection<T>::Remove(int index)
{
    if (index < 0 || index > GetCount() - 1)
        throw CLtInvalidParamException(FormatString(L"Index %d is out of range, use 0 - %d", index, GetCount()));
    m_values.erase(m_values.begin() + index);
    FireOnCollectionChange();
}

template <class T>
T CXmlPrimitiveCollection<T>::Parse(const std::wstring& text) const
{
    LtVariant v;
    SetValueFromText(v, m_type, text, m_whitespace);
    // The branches must be chosen at compile time. With an ordinary if, each instantiation would
    // have to compile all three returns, and a string does not convert to bool or int.
    if constexpr (std::is_same_v<T, bool>)
        return v.GetBoolean();
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return v.GetI4();
    else
        return v.GetString();
}

template <class T>
std::wstring CXmlPrimitiveCollection<T>::Format(const T& value) const
{
    if constexpr (std::is_same_v<T, bool>)
        return CConversions::booleanToString(value);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return CConversions::i4ToString(value);
    else
        return value;
}

template <class T>
const CXmlElement* CXmlPrimitiveCollection<T>::FromXml_Int(const CXmlElement*, const CXmlElement* element,
    const CSerializationContext&, bool)
{
    // Takes the unbroken run of matching elements and stops at the first other one, or at null.
    // Values are appended to those already present, which lets ReadChild call this again for a
    // later run. The count is not checked here, because the list may still be incomplete.
    while (element && DoesElementMatch(*element)) {
        CheckValueElement(*element);
        std::wstring text = element->GetText();
        if (text.empty() && m_hasDefault)
            text = m_default;
        m_values.push_back(Parse(text));
        element = element->GetNextSiblingElement();
    }
    return element;
}

template <class T>
void CXmlPrimitiveCollection<T>::ToXml_Int(CXmlWriter& writer, bool, const std::wstring&, const std::wstring&,
    const CSerializationContext& context, bool) const
{
    ValidateCount(context);
    for (const T& value : m_values) {
        std::wstring text = Format(value);
        // Only the text is dropped, not the element: each value must keep its place so that the
        // count and order survive a round trip.
        if (!context.GetWriteDefaultValues() && m_hasDefault && text == m_default)
            text.clear();
        writer.WriteStartElement(GetElementName(), GetNamespace());
        writer.WriteElementText(text, m_type, false);
        writer.WriteEndElement();
    }
}

// The template bodies are in this source file, so other sources can link only to the
// instantiations made here. A list of another value type needs its own line.
template class CXmlPrimitiveCollection<bool>;
template class CXmlPrimitiveCollection<std::int32_t>;
template class CXmlPrimitiveCollection<std::wstring>;

// Defines the constructor of a concrete list class. The macro fixes the pairing of C++ type and
// item type, which Parse relies on: it stores by item type and fetches by C++ type, so the two
// must agree.
#define LTXML_PRIMITIVE_COL_IMPL(NAME, TYPE, ITEMTYPE)                                                         \
    NAME::NAME(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs, int maxOccurs, \
        const CPrimitiveRestrictions& restrictions, WhitespaceRule whitespace, const wchar_t* defaultText)      \
        : CXmlPrimitiveCollection<TYPE>(elementName, namespaceUri, minOccurs, maxOccurs, ITEMTYPE, restrictions, \
            whitespace, defaultText)                                                                           \
    {                                                                                                          \
    }

LTXML_PRIMITIVE_COL_IMPL(CbooleanCol, bool, ItemType_boolean)
LTXML_PRIMITIVE_COL_IMPL(Ci4Col, std::int32_t, ItemType_i4)
LTXML_PRIMITIVE_COL_IMPL(CstringCol, std::wstring, ItemType_string)

// ---- Class factory base ----

namespace {
// Splits the xsi:type value at its first colon: p:Foo gives the prefix p and the local name Foo,
// and Foo alone gives an empty prefix. Surrounding blanks are removed first. A missing attribute
// or an empty local part, as in p:, counts as no type.
bool SplitType(const CXmlElement& element, std::wstring& prefix, std::wstring& local)
{
    const CXmlAttribute* a = element.FindAttribute(XSI_NAMESPACE, L"type");
    if (!a)
        return false;
    const std::wstring value = CWhitespaceUtils::Collapse(a->value);
    const size_t colon = value.find(L':');
    if (colon == std::wstring::npos) {
        prefix.clear();
        local = value;
    } else {
        prefix = value.substr(0, colon);
        local = value.substr(colon + 1);
    }
    return !local.empty();
}
} // namespace

// An empty result means that no usable type was given. Callers test for that before they compare
// names or ask for the namespace.
std::wstring CClassfactoryBase::GetElementType(const CXmlElement& element)
{
    std::wstring prefix, local;
    return SplitType(element, prefix, local) ? local : std::wstring();
}

std::wstring CClassfactoryBase::GetElementTypeNamespaceUri(const CXmlElement& element)
{
    std::wstring prefix, local, uri;
    if (!SplitType(element, prefix, local))
        return std::wstring();
    // Prefixes are resolved at the element itself, since the same prefix can be bound to different
    // namespaces in different parts of a document. An unprefixed type is looked up with the empty
    // prefix, and a failed lookup is an error, not an empty namespace.
    if (!element.LookupNamespaceUri(prefix, uri))
        throw CLtValidationException(FormatString(L"The prefix [%s] of the type [%s] is not declared.", prefix.c_str(),
            local.c_str()));
    return uri;
}

} // namespace LtXmlLib20
