/*
 * Reads XML into a tree of elements with expat and writes XML text from a stream of calls. The
 * load functions all end in one parse, where a builder turns expat's callbacks into nodes and
 * keeps the first failure, which is thrown once expat has returned. The writer keeps a stack of
 * open elements and a list of prefix bindings. It leaves a start tag unclosed until content or the
 * end arrives, so attributes and namespace declarations must be written before text or children.
 */
#include "LtXmlLib20/Xml.h"

#include <expat.h>

#include <climits>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include "plat/Text.h"

namespace LtXmlLib20 {

namespace {

// The check runs before the new element is pushed, so 256 open levels are accepted and the start
// of a 257th is refused.
constexpr int kMaxDepth = 256;

// Expat reports a name in a namespace as "uri<Sep>local<Sep>prefix" (prefix only when written).
constexpr char kNameSeparator = '\t';

// For a name in no namespace, uri is empty and both other names are equal.
struct ExpandedName {
    std::wstring uri;
    std::wstring localName;
    std::wstring qualifiedName;
};

// With the tab shown as a bar, "urn:x|item|p" gives uri "urn:x", local name "item" and qualified
// name "p:item". "urn:x|item", from a default namespace, gives "item" for both names, and a plain
// "item" has no uri at all.
ExpandedName SplitName(const XML_Char* name)
{
    ExpandedName out;
    const std::string_view text(name);
    const std::size_t first = text.find(kNameSeparator);
    if (first == std::string_view::npos) {
        out.localName = plat::FromUtf8(text);
        out.qualifiedName = out.localName;
        return out;
    }
    out.uri = plat::FromUtf8(text.substr(0, first));
    const std::string_view rest = text.substr(first + 1);
    const std::size_t second = rest.find(kNameSeparator);
    // Without a prefix, second is npos and substr takes the whole rest.
    out.localName = plat::FromUtf8(rest.substr(0, second));
    out.qualifiedName = second == std::string_view::npos
        ? out.localName
        : plat::FromUtf8(rest.substr(second + 1)) + L":" + out.localName;
    return out;
}

std::wstring SizeText(std::size_t bytes)
{
    return std::to_wstring(bytes) + L" bytes";
}

[[noreturn]] void TooLarge(std::size_t limit)
{
    throw CLtXmlParseException(L"Failed to parse the XML document: the document is larger than " + SizeText(limit));
}

} // namespace

// Both parts must match exactly. An attribute written without a prefix is in no namespace, so it
// is found with an empty uri, even under a default namespace. The pointer leads into this
// element's own list.
const CXmlAttribute* CXmlElement::FindAttribute(const std::wstring& namespaceUri, const std::wstring& localName) const
{
    for (const CXmlAttribute& a : m_attributes) {
        if (a.localName == localName && a.namespaceUri == namespaceUri)
            return &a;
    }
    return nullptr;
}

// Walks outward from this element, so the nearest declaration wins. The prefix "xml" is bound
// without being declared. On false, uri is left as it was.
bool CXmlElement::LookupNamespaceUri(const std::wstring& prefix, std::wstring& uri) const
{
    if (prefix == L"xml") {
        uri = XML_NAMESPACE;
        return true;
    }
    for (const CXmlElement* e = this; e; e = e->m_parent) {
        for (const auto& decl : e->m_namespaceDecls) {
            if (decl.first == prefix) {
                uri = decl.second;
                return true;
            }
        }
    }
    // An undeclared empty prefix is no error: it means that no default namespace is in force.
    if (prefix.empty()) {
        uri.clear();
        return true;
    }
    return false;
}

// Puts each ancestor's name in front, giving for example "/book/note/para". Only local names are
// used, so siblings of the same name share one path.
std::wstring CXmlElement::GetPath() const
{
    std::wstring path;
    for (const CXmlElement* e = this; e; e = e->m_parent)
        path = L"/" + e->m_localName + path;
    return path;
}

// Builds the element tree from expat's events and refuses document type declarations. Nothing
// thrown here may cross expat's C frames: a failure is kept and the parser stopped.
class CXmlDocumentBuilder {
public:
    // Expat gets the address of this object as its user data, so the builder has to stay in place
    // until the parse is over.
    CXmlDocumentBuilder(CXmlDocument& document, XML_Parser parser) : m_document(document), m_parser(parser)
    {
        XML_SetUserData(parser, this);
        // Without this, expat would leave the prefix out of its names and the qualified names
        // would lose it.
        XML_SetReturnNSTriplet(parser, XML_TRUE);
        XML_SetElementHandler(parser, &Call<&CXmlDocumentBuilder::StartElement, const XML_Char*, const XML_Char**>,
            &Call<&CXmlDocumentBuilder::EndElement, const XML_Char*>);
        XML_SetCharacterDataHandler(parser, &Call<&CXmlDocumentBuilder::Characters, const XML_Char*, int>);
        XML_SetNamespaceDeclHandler(parser,
            &Call<&CXmlDocumentBuilder::StartNamespace, const XML_Char*, const XML_Char*>, nullptr);
        XML_SetStartDoctypeDeclHandler(parser,
            &Call<&CXmlDocumentBuilder::Doctype, const XML_Char*, const XML_Char*, const XML_Char*, int>);
        XML_SetEntityDeclHandler(parser, &Refuse<const XML_Char*, int, const XML_Char*, int, const XML_Char*,
            const XML_Char*, const XML_Char*, const XML_Char*>);
        XML_SetNotationDeclHandler(parser,
            &Refuse<const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*>);
        XML_SetSkippedEntityHandler(parser, &Call<&CXmlDocumentBuilder::SkippedEntity, const XML_Char*, int>);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    // The parse's own failure, or an empty text when expat's error says it.
    std::wstring Failure() const { return m_failure; }
    // To be called after XML_Parse has returned, when no C frame is left for the exception to
    // cross.
    void Rethrow() const
    {
        if (m_exception)
            std::rethrow_exception(m_exception);
    }

private:
    // Adapts a member function to expat's C callback. Expat may still deliver events after it was
    // told to stop. They are dropped here, since the end of a refused element, for example, would
    // otherwise pop its parent from the stack.
    template <auto Method, class... Args>
    static void XMLCALL Call(void* self, Args... args)
    {
        auto* builder = static_cast<CXmlDocumentBuilder*>(self);
        if (builder->Stopped())
            return;
        try {
            (builder->*Method)(args...);
        } catch (...) {
            builder->m_exception = std::current_exception();
            XML_StopParser(builder->m_parser, XML_FALSE);
        }
    }

    template <class... Args>
    static void XMLCALL Refuse(void* self, Args...)
    {
        static_cast<CXmlDocumentBuilder*>(self)->Stop(L"entity and notation declarations are not accepted");
    }

    bool Stopped() const { return m_exception || !m_failure.empty(); }

    // The first reason wins. Expat itself would only say that parsing was aborted, so the text is
    // kept here; it must not be empty, because Stopped tests for that.
    void Stop(std::wstring why)
    {
        if (Stopped())
            return;
        m_failure = std::move(why);
        XML_StopParser(m_parser, XML_FALSE);
    }

    // Expat reports the declarations before the start of the element that carries them, so they
    // wait here until StartElement takes them. A null prefix stands for the default namespace, and
    // a null uri for xmlns="".
    void StartNamespace(const XML_Char* prefix, const XML_Char* uri)
    {
        m_pendingDecls.emplace_back(plat::FromUtf8(prefix ? prefix : ""), plat::FromUtf8(uri ? uri : ""));
    }

    void StartElement(const XML_Char* name, const XML_Char** attributes)
    {
        if (static_cast<int>(m_stack.size()) >= kMaxDepth)
            return Stop(L"elements nested too deeply");
        auto element = std::make_unique<CXmlElement>();
        ExpandedName expanded = SplitName(name);
        element->m_localName = std::move(expanded.localName);
        element->m_namespaceUri = std::move(expanded.uri);
        element->m_qualifiedName = std::move(expanded.qualifiedName);
        element->m_line = static_cast<int>(XML_GetCurrentLineNumber(m_parser));
        element->m_namespaceDecls = std::move(m_pendingDecls);
        // A vector that was moved from has no guaranteed content; clearing it keeps these bindings
        // from reaching the next element.
        m_pendingDecls.clear();
        // Namespace declarations are not reported as attributes: they are kept as prefix bindings.
        for (const XML_Char** a = attributes; a && a[0]; a += 2) {
            // The array alternates names and values and ends with a null name, hence the step of
            // two.
            ExpandedName attributeName = SplitName(a[0]);
            CXmlAttribute attribute;
            attribute.qualifiedName = std::move(attributeName.qualifiedName);
            attribute.namespaceUri = std::move(attributeName.uri);
            attribute.localName = std::move(attributeName.localName);
            attribute.value = plat::FromUtf8(a[1]);
            element->m_attributes.push_back(std::move(attribute));
        }
        // Moving the unique_ptr does not move the element, so this pointer stays good for the
        // stack, the parent link and the sibling link.
        CXmlElement* raw = element.get();
        if (m_stack.empty()) {
            m_document.m_root = std::move(element);
        } else {
            CXmlElement* parent = m_stack.back();
            raw->m_parent = parent;
            if (!parent->m_children.empty())
                parent->m_children.back()->m_next = raw;
            // Has to follow the sibling link above, which needs back() to be still the previous
            // child.
            parent->m_children.push_back(std::move(element));
        }
        m_stack.push_back(raw);
    }

    // Expat has matched the tags already, so the innermost open element is the one that ends.
    void EndElement(const XML_Char*) { m_stack.pop_back(); }

    // The text has no terminator and one run may come in several calls, so pieces are appended.
    // Text around children is joined: "a<b/>c" leaves "ac" in the outer element.
    void Characters(const XML_Char* text, int length)
    {
        if (!m_stack.empty())
            m_stack.back()->m_text += plat::FromUtf8(std::string_view(text, static_cast<std::size_t>(length)));
    }

    void SkippedEntity(const XML_Char* name, int) { Stop(L"undefined entity " + plat::FromUtf8(name)); }

    // A DOCTYPE ends the parse before any entity is declared.
    void Doctype(const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        Stop(L"document type declarations are not accepted");
    }

    CXmlDocument& m_document;
    XML_Parser m_parser;
    // The open elements, outermost first. The pointers own nothing: the document owns the root and
    // each parent its children.
    std::vector<CXmlElement*> m_stack;
    std::vector<std::pair<std::wstring, std::wstring>> m_pendingDecls;
    std::wstring m_failure;
    std::exception_ptr m_exception;
};

CXmlDocument::~CXmlDocument()
{
    // Tear the tree down from the leaves so that no destructor recurses deeply.
    std::vector<std::unique_ptr<CXmlElement>> pending;
    if (m_root)
        pending.push_back(std::move(m_root));
    while (!pending.empty()) {
        // Its child pointers are emptied below before it dies at the end of the round, so its
        // destructor finds nothing to descend into.
        std::unique_ptr<CXmlElement> e = std::move(pending.back());
        pending.pop_back();
        for (auto& child : e->m_children)
            pending.push_back(std::move(child));
    }
}

// The size is checked first, then the builder's own failures are reported before expat's, because
// a stop by the builder also makes expat's status an error, with a less useful message.
std::unique_ptr<CXmlDocument> CXmlDocument::Parse(
    const char* data, std::size_t length, bool forceUtf8, const CSerializationContext& context)
{
    if (length > context.GetMaxDocumentBytes())
        TooLarge(context.GetMaxDocumentBytes());
    // XML_Parse takes the length as an int, so a larger value would not survive the cast.
    if (length > static_cast<std::size_t>(INT_MAX))
        TooLarge(static_cast<std::size_t>(INT_MAX));
    std::unique_ptr<CXmlDocument> document(new CXmlDocument());
    // A forced encoding overrides the one named in the XML declaration; with null, expat goes by
    // the byte order mark or the declaration. The parser is freed on each way out, exceptions
    // included.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(forceUtf8 ? "UTF-8" : nullptr, kNameSeparator), &XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    CXmlDocumentBuilder builder(*document, parser.get());
    // The whole document in one call: fed in pieces, expat would scan a token that spans
    // many pieces again at each one, and a long token would cost the square of its length.
    const XML_Status status = XML_Parse(parser.get(), data ? data : "", static_cast<int>(length), XML_TRUE);
    builder.Rethrow();
    if (!builder.Failure().empty())
        throw CLtXmlParseException(L"Failed to parse the XML document: " + builder.Failure());
    if (status != XML_STATUS_OK) {
        const XML_Error error = XML_GetErrorCode(parser.get());
        throw CLtXmlParseException(L"Failed to parse the XML document: "
            + plat::FromUtf8(XML_ErrorString(error) ? XML_ErrorString(error) : "error") + L" (line "
            + std::to_wstring(XML_GetCurrentLineNumber(parser.get())) + L", column "
            + std::to_wstring(XML_GetCurrentColumnNumber(parser.get())) + L")");
    }
    if (!document->m_root)
        throw CLtXmlParseException(L"Failed to parse the XML document: no document element");
    return document;
}

// The text is encoded as UTF-8 here, so whatever encoding its declaration names no longer holds
// and is overridden. The size limit counts the encoded bytes, not the characters.
std::unique_ptr<CXmlDocument> CXmlDocument::LoadXml(const std::wstring& text, const CSerializationContext& context)
{
    const std::string utf8 = plat::ToUtf8(text);
    return Parse(utf8.data(), utf8.size(), true, context);
}

std::unique_ptr<CXmlDocument> CXmlDocument::LoadBytes(
    const void* data, std::size_t length, const CSerializationContext& context)
{
    return Parse(static_cast<const char*>(data), length, false, context);
}

std::unique_ptr<CXmlDocument> CXmlDocument::LoadFile(const std::wstring& path, const CSerializationContext& context)
{
    std::ifstream in(plat::ToUtf8(path), std::ios::binary);
    if (!in)
        throw CLtXmlParseException(L"Failed to open the file [" + path + L"]");
    // Read at most one byte past the limit: a larger file is refused without being read whole.
    const std::size_t limit = context.GetMaxDocumentBytes();
    std::string bytes;
    // The buffer starts at 1 MiB and doubles up to the limit plus one. A limit of 3 MiB gives 1
    // MiB, 2 MiB, then 3 MiB and one byte. The test against SIZE_MAX keeps the addition from
    // wrapping to 0.
    std::size_t capacity = std::min<std::size_t>(limit < SIZE_MAX ? limit + 1 : limit, std::size_t(1) << 20);
    for (;;) {
        const std::size_t start = bytes.size();
        bytes.resize(capacity);
        in.read(bytes.data() + start, static_cast<std::streamsize>(capacity - start));
        // A short read leaves unused room at the end, which is cut off so that size() is the
        // number of bytes read so far.
        bytes.resize(start + static_cast<std::size_t>(in.gcount()));
        // Tested before the end of file, since a device error also ends the reading and a cut-off
        // file would otherwise be parsed as if whole.
        if (in.bad())
            throw CLtXmlParseException(L"Failed to read the file [" + path + L"]");
        if (bytes.size() > limit)
            TooLarge(limit);
        // Asking for more than is left sets the stream's fail state. A file of exactly 1 MiB
        // therefore takes a second round that reads nothing.
        if (!in)
            break;
        capacity = std::min(limit < SIZE_MAX ? limit + 1 : limit, capacity * 2);
    }
    return LoadBytes(bytes.data(), bytes.size(), context);
}

// Built on the first call and shared by all later callers until the program ends.
const CSerializationContext& CSerializationContext::GetDefaultContext()
{
    static const CSerializationContext context;
    return context;
}

namespace {

// A parser turns literal tabs and line breaks in an attribute value into blanks, so there they are
// written as references, as is the quote that would end the value. In element text these three
// stay as they are.
void AppendEscaped(std::wstring& out, const std::wstring& text, bool attribute)
{
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"':
            if (attribute) out += L"&quot;"; else out += c;
            break;
        // Escaped in text too, because a parser changes a literal carriage return into a line
        // feed.
        case L'\r': out += L"&#xD;"; break;
        case L'\t':
            if (attribute) out += L"&#x9;"; else out += c;
            break;
        case L'\n':
            if (attribute) out += L"&#xA;"; else out += c;
            break;
        default:
            out += c;
        }
    }
}

} // namespace

CXmlWriter::CXmlWriter(const CSerializationContext& context) : m_context(context) {}

void CXmlWriter::Indent(size_t depth)
{
    if (!m_context.GetFormatted())
        return;
    // The line break goes before an element, not after it, so the output does not begin with an
    // empty line.
    if (!m_out.empty())
        m_out += m_context.GetNewLine();
    for (size_t i = 0; i < depth; ++i)
        m_out += m_context.GetIndent();
}

void CXmlWriter::CloseStartTag()
{
    if (!m_stack.empty() && m_stack.back().startOpen) {
        m_out += L'>';
        m_stack.back().startOpen = false;
    }
}

// Looks for a usable prefix from the newest binding to the oldest and makes a new one only if
// asked. When declared comes back true, the caller must write the xmlns attribute itself, in the
// start tag that is still open.
std::wstring CXmlWriter::PrefixFor(const std::wstring& namespaceUri, bool declareIfMissing, bool& declared,
    std::wstring& prefix)
{
    declared = false;
    for (auto it = m_prefixes.rbegin(); it != m_prefixes.rend(); ++it) {
        if (it->second == namespaceUri) {
            // The prefix must not be shadowed by a later binding.
            bool shadowed = false;
            for (auto jt = m_prefixes.rbegin(); jt != it; ++jt)
                shadowed = shadowed || jt->first == it->first;
            if (!shadowed) {
                prefix = it->first;
                return prefix;
            }
        }
    }
    if (!declareIfMissing)
        return prefix = std::wstring();
    // The counter only rises, so a number given to one namespace is not given to another later:
    // the names run ns1, ns2 and so on.
    prefix = namespaceUri == XSI_NAMESPACE ? L"xsi" : L"ns" + std::to_wstring(++m_generatedPrefixes);
    m_prefixes.emplace_back(prefix, namespaceUri);
    // Lets WriteEndElement drop this binding when the element that declares it ends.
    if (!m_stack.empty())
        ++m_stack.back().prefixCount;
    declared = true;
    return prefix;
}

// Elements are written without a prefix, their namespace being the default one. xmlns appears only
// where it differs from the parent's: a child in no namespace under a parent in "urn:x" gets
// xmlns="".
void CXmlWriter::WriteStartElement(const std::wstring& localName, const std::wstring& namespaceUri)
{
    CloseStartTag();
    Open open;
    if (!m_stack.empty()) {
        Open& parent = m_stack.back();
        parent.hasChildren = true;
        // Blanks before a child of an element with text would join that text.
        open.mixed = parent.mixed || parent.hasText;
    }
    // The mixed flag passes down from the parent, so nothing below an element with text is
    // indented, at whatever depth.
    if (!open.mixed)
        Indent(m_stack.size());
    open.qname = localName;
    open.defaultNs = m_stack.empty() ? std::wstring() : m_stack.back().defaultNs;
    m_out += L'<';
    m_out += localName;
    if (namespaceUri != open.defaultNs) {
        m_out += L" xmlns=\"";
        AppendEscaped(m_out, namespaceUri, true);
        m_out += L'"';
        open.defaultNs = namespaceUri;
    }
    m_stack.push_back(open);
}

void CXmlWriter::WriteAttribute(const std::wstring& localName, const std::wstring& namespaceUri, const std::wstring& value)
{
    if (m_stack.empty() || !m_stack.back().startOpen)
        throw CLtInvalidStateException(L"An attribute can only be written in a start tag");
    std::wstring name = localName;
    // A default namespace does not apply to attributes, so one with a namespace needs a prefix. A
    // first use writes both, as in xmlns:ns1="urn:x" ns1:id="1".
    if (!namespaceUri.empty()) {
        bool declared = false;
        std::wstring prefix;
        PrefixFor(namespaceUri, true, declared, prefix);
        if (declared) {
            m_out += L" xmlns:" + prefix + L"=\"";
            AppendEscaped(m_out, namespaceUri, true);
            m_out += L'"';
        }
        name = prefix + L":" + localName;
    }
    m_out += L' ';
    m_out += name;
    m_out += L"=\"";
    AppendEscaped(m_out, value, true);
    m_out += L'"';
}

void CXmlWriter::WriteElementText(const std::wstring& text, ItemType, bool)
{
    if (m_stack.empty())
        throw CLtInvalidStateException(L"Text can only be written inside an element");
    // Empty text leaves the start tag open, so the element can still end as "/>" and its children
    // can still be indented.
    if (text.empty())
        return;
    CloseStartTag();
    AppendEscaped(m_out, text, false);
    m_stack.back().hasText = true;
}

void CXmlWriter::WriteEndElement()
{
    if (m_stack.empty())
        throw CLtInvalidStateException(L"No element is open");
    Open open = m_stack.back();
    m_stack.pop_back();
    // Bindings are added and removed as a stack, so the last prefixCount entries are those of this
    // element.
    for (size_t i = 0; i < open.prefixCount; ++i)
        m_prefixes.pop_back();
    if (open.startOpen) {
        m_out += L"/>";
        return;
    }
    // The element is already popped, so the stack size is its own depth and the end tag lines up
    // with its start tag.
    if (open.hasChildren && !open.hasText && !open.mixed)
        Indent(m_stack.size());
    m_out += L"</" + open.qname + L">";
}

// Call it before the first child is started, since a child copies the flag at its start. It covers
// elements that may hold text but have none, where added blanks would be read back as text.
void CXmlWriter::SetMixedContent()
{
    if (m_stack.empty())
        throw CLtInvalidStateException(L"No element is open");
    m_stack.back().mixed = true;
}

// The declaration names UTF-8 while the result is a wide string, so the text has to be encoded as
// UTF-8 when it is stored or sent.
std::wstring CXmlWriter::GetXml(bool withDeclaration) const
{
    std::wstring out;
    if (withDeclaration) {
        out = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        if (m_context.GetFormatted())
            out += m_context.GetNewLine();
    }
    out += m_out;
    if (m_context.GetFormatted())
        out += m_context.GetNewLine();
    return out;
}

} // namespace LtXmlLib20

namespace LtXmlLib20 {

// For names that stand inside a value. It may add an xmlns attribute to the open tag, so it must
// run before the attribute that holds the name is begun.
std::wstring CXmlWriter::QualifyName(const std::wstring& localName, const std::wstring& namespaceUri)
{
    if (m_stack.empty() || !m_stack.back().startOpen)
        throw CLtInvalidStateException(L"A qualified name can only be declared in a start tag");
    if (namespaceUri == m_stack.back().defaultNs)
        return localName;
    // No prefix can stand for "no namespace", and a bare name would be read as one in the default
    // namespace.
    if (namespaceUri.empty())
        throw CLtInvalidStateException(L"A name in no namespace can not be written under a default namespace");
    bool declared = false;
    std::wstring prefix;
    PrefixFor(namespaceUri, true, declared, prefix);
    if (declared) {
        m_out += L" xmlns:" + prefix + L"=\"";
        AppendEscaped(m_out, namespaceUri, true);
        m_out += L'"';
    }
    return prefix + L":" + localName;
}

} // namespace LtXmlLib20
