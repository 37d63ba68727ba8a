#pragma once
// Parsed documents, the XML writer and the serialization context.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LtXmlLib20/Base.h"

namespace LtXmlLib20 {

inline const wchar_t* const XSI_NAMESPACE = L"http://www.w3.org/2001/XMLSchema-instance";
inline const wchar_t* const XMLNS_NAMESPACE = L"http://www.w3.org/2000/xmlns/";
inline const wchar_t* const XML_NAMESPACE = L"http://www.w3.org/XML/1998/namespace";

struct CXmlAttribute {
    std::wstring namespaceUri;
    std::wstring localName;
    std::wstring qualifiedName;
    std::wstring value;
};

// One element of a parsed document; children and siblings are reached by
// pointer and live as long as the document.
class CXmlElement {
public:
    const std::wstring& GetLocalName() const { return m_localName; }
    const std::wstring& GetNamespaceUri() const { return m_namespaceUri; }
    const std::wstring& GetQualifiedName() const { return m_qualifiedName; }
    // The character data directly inside the element, pieces joined.
    const std::wstring& GetText() const { return m_text; }
    const CXmlElement* GetFirstChildElement() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    const CXmlElement* GetNextSiblingElement() const { return m_next; }
    const CXmlElement* GetParentElement() const { return m_parent; }
    const std::vector<CXmlAttribute>& GetAttributes() const { return m_attributes; }
    const CXmlAttribute* FindAttribute(const std::wstring& namespaceUri, const std::wstring& localName) const;
    // Namespace URI bound to a prefix at this element ("" = default namespace);
    // false when the prefix is not declared.
    bool LookupNamespaceUri(const std::wstring& prefix, std::wstring& uri) const;
    // "/a/b/c": the local names from the document element down to this one.
    std::wstring GetPath() const;
    int GetLine() const { return m_line; }

private:
    friend class CXmlDocument;
    friend class CXmlDocumentBuilder;
    std::wstring m_localName;
    std::wstring m_namespaceUri;
    std::wstring m_qualifiedName;
    std::wstring m_text;
    std::vector<CXmlAttribute> m_attributes;
    std::vector<std::pair<std::wstring, std::wstring>> m_namespaceDecls; // prefix, uri
    std::vector<std::unique_ptr<CXmlElement>> m_children;
    CXmlElement* m_parent { nullptr };
    CXmlElement* m_next { nullptr };
    int m_line { 0 };
};

class CSerializationContext;

// A parsed document. Document type declarations are refused, so no entity
// is ever defined or fetched.
class CXmlDocument {
public:
    ~CXmlDocument();
    static std::unique_ptr<CXmlDocument> LoadXml(const std::wstring& text, const CSerializationContext& context);
    static std::unique_ptr<CXmlDocument> LoadBytes(const void* data, std::size_t length, const CSerializationContext& context);
    static std::unique_ptr<CXmlDocument> LoadFile(const std::wstring& path, const CSerializationContext& context);
    const CXmlElement* GetDocumentElement() const { return m_root.get(); }

private:
    friend class CXmlDocumentBuilder;
    CXmlDocument() = default;
    static std::unique_ptr<CXmlDocument> Parse(
        const char* data, std::size_t length, bool forceUtf8, const CSerializationContext& context);
    std::unique_ptr<CXmlElement> m_root;
};

// Streams elements as XML text; namespaces are declared where first needed.
class CXmlWriter {
public:
    explicit CXmlWriter(const CSerializationContext& context);
    void WriteStartElement(const std::wstring& localName, const std::wstring& namespaceUri);
    void WriteAttribute(const std::wstring& localName, const std::wstring& namespaceUri, const std::wstring& value);
    // A QName for an attribute value (xsi:type), declaring a prefix in the open start tag when needed.
    std::wstring QualifyName(const std::wstring& localName, const std::wstring& namespaceUri);
    // Text content; an empty text leaves the element empty.
    void WriteElementText(const std::wstring& text, ItemType type, bool optional);
    void WriteEndElement();
    // The open element holds text and elements: nothing is indented inside it,
    // since added blanks would become part of its text.
    void SetMixedContent();
    // The whole document, with an XML declaration when asked for.
    std::wstring GetXml(bool withDeclaration) const;

private:
    struct Open {
        std::wstring qname;
        std::wstring defaultNs;
        size_t prefixCount { 0 };
        bool startOpen { true };
        bool hasChildren { false };
        bool hasText { false };
        bool mixed { false }; // no formatting inside (set on mixed content, inherited)
    };
    void CloseStartTag();
    std::wstring PrefixFor(const std::wstring& namespaceUri, bool declareIfMissing, bool& declared, std::wstring& prefix);
    void Indent(size_t depth);

    const CSerializationContext& m_context;
    std::wstring m_out;
    std::vector<Open> m_stack;
    std::vector<std::pair<std::wstring, std::wstring>> m_prefixes; // prefix, uri in scope
    int m_generatedPrefixes { 0 };
};

// Options of reading and writing. The default context is strict on reading
// and leaves default values out on writing.
class CSerializationContext {
public:
    static const CSerializationContext& GetDefaultContext();

    bool GetIgnoreInvalidCollectionCounts() const { return m_ignoreInvalidCollectionCounts; }
    void SetIgnoreInvalidCollectionCounts(bool value) { m_ignoreInvalidCollectionCounts = value; }
    bool GetIgnoreMissingMandatoryElements() const { return m_ignoreMissingMandatoryElements; }
    void SetIgnoreMissingMandatoryElements(bool value) { m_ignoreMissingMandatoryElements = value; }
    bool GetIgnoreUnknownElements() const { return m_ignoreUnknownElements; }
    void SetIgnoreUnknownElements(bool value) { m_ignoreUnknownElements = value; }
    bool GetIgnoreUnknownAttributes() const { return m_ignoreUnknownAttributes; }
    void SetIgnoreUnknownAttributes(bool value) { m_ignoreUnknownAttributes = value; }
    // Write a value equal to its schema default as text instead of an empty element.
    bool GetWriteDefaultValues() const { return m_writeDefaultValues; }
    void SetWriteDefaultValues(bool value) { m_writeDefaultValues = value; }
    // Mark an element of a named type whose name differs from the type name with xsi:type.
    bool GetWriteXsiType() const { return m_writeXsiType; }
    void SetWriteXsiType(bool value) { m_writeXsiType = value; }
    bool GetFormatted() const { return m_formatted; }
    void SetFormatted(bool value) { m_formatted = value; }
    const std::wstring& GetIndent() const { return m_indent; }
    void SetIndent(const std::wstring& value) { m_indent = value; }
    const std::wstring& GetNewLine() const { return m_newLine; }
    void SetNewLine(const std::wstring& value) { m_newLine = value; }
    // Documents larger than this (in bytes, as read; wide text counts in UTF-8) are refused
    // with CLtXmlParseException before they are parsed. Each kind of document sets its own.
    std::size_t GetMaxDocumentBytes() const { return m_maxDocumentBytes; }
    void SetMaxDocumentBytes(std::size_t value) { m_maxDocumentBytes = value; }
    static constexpr std::size_t DefaultMaxDocumentBytes = 64u * 1024 * 1024;

private:
    bool m_ignoreInvalidCollectionCounts { false };
    bool m_ignoreMissingMandatoryElements { false };
    bool m_ignoreUnknownElements { false };
    bool m_ignoreUnknownAttributes { false };
    bool m_writeDefaultValues { false };
    bool m_writeXsiType { false };
    bool m_formatted { true };
    std::wstring m_indent { L"  " };
    std::wstring m_newLine { L"\n" };
    std::size_t m_maxDocumentBytes { DefaultMaxDocumentBytes };
};

} // namespace LtXmlLib20
