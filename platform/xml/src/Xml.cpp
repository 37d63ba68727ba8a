#include "LtXmlLib20/Xml.h"

#include <Poco/Exception.h>
#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/ContentHandler.h>
#include <Poco/SAX/DTDHandler.h>
#include <Poco/SAX/EntityResolver.h>
#include <Poco/SAX/ErrorHandler.h>
#include <Poco/SAX/LexicalHandler.h>
#include <Poco/SAX/Locator.h>
#include <Poco/SAX/SAXException.h>
#include <Poco/SAX/SAXParser.h>

#include <fstream>
#include <sstream>

#include "plat/Text.h"

namespace LtXmlLib20 {

namespace {

constexpr int kMaxDepth = 256;

std::wstring W(const Poco::XML::XMLString& s)
{
    return plat::FromUtf8(s);
}

} // namespace

const CXmlAttribute* CXmlElement::FindAttribute(const std::wstring& namespaceUri, const std::wstring& localName) const
{
    for (const CXmlAttribute& a : m_attributes) {
        if (a.localName == localName && a.namespaceUri == namespaceUri)
            return &a;
    }
    return nullptr;
}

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
    if (prefix.empty()) {
        uri.clear();
        return true;
    }
    return false;
}

std::wstring CXmlElement::GetPath() const
{
    std::wstring path;
    for (const CXmlElement* e = this; e; e = e->m_parent)
        path = L"/" + e->m_localName + path;
    return path;
}

// Builds the element tree from SAX events and refuses document type declarations.
class CXmlDocumentBuilder : public Poco::XML::ContentHandler,
                            public Poco::XML::LexicalHandler,
                            public Poco::XML::DTDHandler,
                            public Poco::XML::EntityResolver,
                            public Poco::XML::ErrorHandler {
public:
    explicit CXmlDocumentBuilder(CXmlDocument& document) : m_document(document) {}

    void setDocumentLocator(const Poco::XML::Locator* loc) override { m_locator = loc; }
    void startDocument() override {}
    void endDocument() override {}
    void startPrefixMapping(const Poco::XML::XMLString& prefix, const Poco::XML::XMLString& uri) override
    {
        m_pendingDecls.emplace_back(W(prefix), W(uri));
    }
    void endPrefixMapping(const Poco::XML::XMLString&) override {}

    void startElement(const Poco::XML::XMLString& uri, const Poco::XML::XMLString& localName,
        const Poco::XML::XMLString& qname, const Poco::XML::Attributes& attributes) override
    {
        if (static_cast<int>(m_stack.size()) >= kMaxDepth)
            throw Poco::XML::SAXException("elements nested too deeply");
        auto element = std::make_unique<CXmlElement>();
        element->m_localName = W(localName);
        element->m_namespaceUri = W(uri);
        element->m_qualifiedName = W(qname);
        element->m_line = m_locator ? m_locator->getLineNumber() : 0;
        element->m_namespaceDecls = std::move(m_pendingDecls);
        m_pendingDecls.clear();
        for (int i = 0; i < attributes.getLength(); ++i) {
            CXmlAttribute a;
            a.qualifiedName = W(attributes.getQName(i));
            a.namespaceUri = W(attributes.getURI(i));
            a.localName = W(attributes.getLocalName(i));
            a.value = W(attributes.getValue(i));
            if (a.qualifiedName == L"xmlns" || a.qualifiedName.rfind(L"xmlns:", 0) == 0)
                continue; // declarations are kept as prefix bindings
            if (a.localName.empty())
                a.localName = a.qualifiedName;
            element->m_attributes.push_back(std::move(a));
        }
        CXmlElement* raw = element.get();
        if (m_stack.empty()) {
            m_document.m_root = std::move(element);
        } else {
            CXmlElement* parent = m_stack.back();
            raw->m_parent = parent;
            if (!parent->m_children.empty())
                parent->m_children.back()->m_next = raw;
            parent->m_children.push_back(std::move(element));
        }
        m_stack.push_back(raw);
    }

    void endElement(const Poco::XML::XMLString&, const Poco::XML::XMLString&, const Poco::XML::XMLString&) override
    {
        m_stack.pop_back();
    }

    void characters(const Poco::XML::XMLChar ch[], int start, int length) override
    {
        if (!m_stack.empty())
            m_stack.back()->m_text += plat::FromUtf8(std::string_view(ch + start, static_cast<size_t>(length)));
    }
    void ignorableWhitespace(const Poco::XML::XMLChar ch[], int start, int length) override
    {
        characters(ch, start, length);
    }
    void processingInstruction(const Poco::XML::XMLString&, const Poco::XML::XMLString&) override {}
    void skippedEntity(const Poco::XML::XMLString& name) override
    {
        throw Poco::XML::SAXException("undefined entity " + name);
    }

    // Lexical events: a DOCTYPE ends the parse before any entity is declared.
    void startDTD(const Poco::XML::XMLString&, const Poco::XML::XMLString&, const Poco::XML::XMLString&) override
    {
        m_sawDtd = true;
        throw Poco::XML::SAXException("document type declarations are not accepted");
    }
    void endDTD() override {}
    void startEntity(const Poco::XML::XMLString&) override {}
    void endEntity(const Poco::XML::XMLString&) override {}
    void startCDATA() override {}
    void endCDATA() override {}
    void comment(const Poco::XML::XMLChar[], int, int) override {}

    void notationDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString*, const Poco::XML::XMLString*) override
    {
        throw Poco::XML::SAXException("notations are not accepted");
    }
    void unparsedEntityDecl(const Poco::XML::XMLString&, const Poco::XML::XMLString*, const Poco::XML::XMLString&,
        const Poco::XML::XMLString&) override
    {
        throw Poco::XML::SAXException("entity declarations are not accepted");
    }

    Poco::XML::InputSource* resolveEntity(const Poco::XML::XMLString*, const Poco::XML::XMLString&) override
    {
        throw Poco::XML::SAXException("external entities are not accepted");
    }
    void releaseInputSource(Poco::XML::InputSource*) override {}

    void warning(const Poco::XML::SAXException&) override {}
    void error(const Poco::XML::SAXException& e) override { throw e; }
    void fatalError(const Poco::XML::SAXException& e) override { throw e; }

    bool m_sawDtd { false };

private:
    CXmlDocument& m_document;
    const Poco::XML::Locator* m_locator { nullptr };
    std::vector<CXmlElement*> m_stack;
    std::vector<std::pair<std::wstring, std::wstring>> m_pendingDecls;
};

CXmlDocument::~CXmlDocument()
{
    // Tear the tree down from the leaves so that no destructor recurses deeply.
    std::vector<std::unique_ptr<CXmlElement>> pending;
    if (m_root)
        pending.push_back(std::move(m_root));
    while (!pending.empty()) {
        std::unique_ptr<CXmlElement> e = std::move(pending.back());
        pending.pop_back();
        for (auto& child : e->m_children)
            pending.push_back(std::move(child));
    }
}

std::unique_ptr<CXmlDocument> CXmlDocument::Parse(const char* data, std::size_t length, bool forceUtf8)
{
    std::unique_ptr<CXmlDocument> document(new CXmlDocument());
    CXmlDocumentBuilder builder(*document);
    Poco::XML::SAXParser parser;
    if (forceUtf8)
        parser.setEncoding("UTF-8");
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACES, true);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_NAMESPACE_PREFIXES, true);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
    parser.setContentHandler(&builder);
    parser.setDTDHandler(&builder);
    parser.setEntityResolver(&builder);
    parser.setErrorHandler(&builder);
    parser.setProperty(Poco::XML::XMLReader::PROPERTY_LEXICAL_HANDLER,
        static_cast<Poco::XML::LexicalHandler*>(&builder));
    try {
        parser.parseMemoryNP(data, length);
    } catch (const Poco::Exception& e) {
        if (builder.m_sawDtd)
            throw CLtXmlParseException(L"Failed to parse the XML document: document type declarations are not accepted");
        throw CLtXmlParseException(L"Failed to parse the XML document: " + plat::FromUtf8(e.displayText()));
    }
    if (!document->m_root)
        throw CLtXmlParseException(L"Failed to parse the XML document: no document element");
    return document;
}

std::unique_ptr<CXmlDocument> CXmlDocument::LoadXml(const std::wstring& text, const CSerializationContext&)
{
    const std::string utf8 = plat::ToUtf8(text);
    return Parse(utf8.data(), utf8.size(), true);
}

std::unique_ptr<CXmlDocument> CXmlDocument::LoadBytes(const void* data, std::size_t length, const CSerializationContext&)
{
    return Parse(static_cast<const char*>(data), length, false);
}

std::unique_ptr<CXmlDocument> CXmlDocument::LoadFile(const std::wstring& path, const CSerializationContext& context)
{
    std::ifstream in(plat::ToUtf8(path), std::ios::binary);
    if (!in)
        throw CLtXmlParseException(L"Failed to open the file [" + path + L"]");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        throw CLtXmlParseException(L"Failed to read the file [" + path + L"]");
    const std::string bytes = buffer.str();
    return LoadBytes(bytes.data(), bytes.size(), context);
}

const CSerializationContext& CSerializationContext::GetDefaultContext()
{
    static const CSerializationContext context;
    return context;
}

namespace {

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
    prefix = namespaceUri == XSI_NAMESPACE ? L"xsi" : L"ns" + std::to_wstring(++m_generatedPrefixes);
    m_prefixes.emplace_back(prefix, namespaceUri);
    if (!m_stack.empty())
        ++m_stack.back().prefixCount;
    declared = true;
    return prefix;
}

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
    for (size_t i = 0; i < open.prefixCount; ++i)
        m_prefixes.pop_back();
    if (open.startOpen) {
        m_out += L"/>";
        return;
    }
    if (open.hasChildren && !open.hasText && !open.mixed)
        Indent(m_stack.size());
    m_out += L"</" + open.qname + L">";
}

void CXmlWriter::SetMixedContent()
{
    if (m_stack.empty())
        throw CLtInvalidStateException(L"No element is open");
    m_stack.back().mixed = true;
}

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

std::wstring CXmlWriter::QualifyName(const std::wstring& localName, const std::wstring& namespaceUri)
{
    if (m_stack.empty() || !m_stack.back().startOpen)
        throw CLtInvalidStateException(L"A qualified name can only be declared in a start tag");
    if (namespaceUri == m_stack.back().defaultNs)
        return localName;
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
