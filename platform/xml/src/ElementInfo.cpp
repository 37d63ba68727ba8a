/*
 * Builds the records that describe a type's elements, attributes and text for reading and writing
 * XML. Constructors turn C strings into owned strings, pass name, namespace and property index to
 * a common base, and then fill in what their kind needs. Defaults are kept as text beside a flag,
 * mostly normalised up front by a whitespace rule. Nothing is parsed, validated or created here:
 * converter and factory functions are just stored.
 */
#include "LtXmlLib20/ElementInfo.h"

namespace LtXmlLib20Data {

using namespace LtXmlLib20;

namespace {
// Building a std::wstring from a null pointer is undefined, so null is turned into an empty
// string; after this, null and "" can no longer be told apart.
std::wstring Text(const wchar_t* s)
{
    return s ? std::wstring(s) : std::wstring();
}
} // namespace

// A null pattern or bound is stored as an empty string, and the numbers are kept exactly as
// passed, with no check that they agree with each other.
CPrimitiveRestrictions::CPrimitiveRestrictions(const wchar_t* pattern, int minLength, int maxLength,
    const wchar_t* minInclusive, const wchar_t* maxInclusive, const wchar_t* minExclusive, const wchar_t* maxExclusive,
    int length, int totalDigits, int fractionDigits)
    : m_pattern(Text(pattern)), m_minLength(minLength), m_maxLength(maxLength), m_minInclusive(Text(minInclusive)),
      m_maxInclusive(Text(maxInclusive)), m_minExclusive(Text(minExclusive)), m_maxExclusive(Text(maxExclusive)),
      m_length(length), m_totalDigits(totalDigits), m_fractionDigits(fractionDigits)
{
}

// m_hasTextDefault is recorded separately because an empty default and no default both leave
// m_textDefault empty. The default goes through the text's own whitespace rule once, here: under
// Collapse, " 5 " is stored as "5".
CParentElementInfo::CParentElementInfo(int groupType, int elementType, const wchar_t* name, const wchar_t* namespaceUri,
    bool strictAttributes, bool namedType, int textPropertyIndex, ItemType textType, WhitespaceRule textWhitespace,
    const wchar_t* textDefault, bool hasBaseClasses)
    : m_groupType(groupType), m_elementType(elementType), m_name(Text(name)), m_namespace(Text(namespaceUri)),
      m_strictAttributes(strictAttributes), m_namedType(namedType), m_textPropertyIndex(textPropertyIndex),
      m_textType(textType), m_textWhitespace(textWhitespace), m_hasTextDefault(textDefault != nullptr),
      m_textDefault(textDefault ? CWhitespaceUtils::ApplyRule(textDefault, textWhitespace) : std::wstring()),
      m_hasBaseClasses(hasBaseClasses)
{
}

CElementInfo::CElementInfo(Kind kind, const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex)
    : m_kind(kind), m_name(Text(name)), m_namespace(Text(namespaceUri)), m_propertyIndex(propertyIndex)
{
}

// Null leaves the record without a default, while "" sets a default that is empty text. The rule
// is a parameter, so the call does not depend on m_whitespace being set first.
void CElementInfo::SetDefault(const wchar_t* text, WhitespaceRule rule)
{
    if (text) {
        m_hasDefault = true;
        m_default = CWhitespaceUtils::ApplyRule(text, rule);
    }
}

// Fixes the kind and delegates to the constructor below, which the optional variant shares. The
// unnamed string parameter is accepted but not used.
CElementInfoSeqPrimMnd::CElementInfoSeqPrimMnd(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
    bool nillable, ItemType type, const wchar_t*, WhitespaceRule whitespace, const CPrimitiveRestrictions& restrictions,
    const wchar_t* defaultText)
    : CElementInfoSeqPrimMnd(PrimMnd, name, namespaceUri, propertyIndex, nillable, type, whitespace, restrictions,
        defaultText)
{
}

CElementInfoSeqPrimMnd::CElementInfoSeqPrimMnd(Kind kind, const wchar_t* name, const wchar_t* namespaceUri,
    int propertyIndex, bool nillable, ItemType type, WhitespaceRule whitespace,
    const CPrimitiveRestrictions& restrictions, const wchar_t* defaultText)
    : CElementInfo(kind, name, namespaceUri, propertyIndex)
{
    m_nillable = nillable;
    m_itemType = type;
    m_whitespace = whitespace;
    m_restrictions = restrictions;
    SetDefault(defaultText, whitespace);
}

// Derives from the mandatory class, so a cast to CElementInfoSeqPrimMnd also succeeds for an
// optional element; the kind is what separates the two.
CElementInfoSeqPrimOpt::CElementInfoSeqPrimOpt(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
    bool nillable, ItemType type, const wchar_t*, WhitespaceRule whitespace, const CPrimitiveRestrictions& restrictions,
    const wchar_t* defaultText)
    : CElementInfoSeqPrimMnd(PrimOpt, name, namespaceUri, propertyIndex, nillable, type, whitespace, restrictions,
        defaultText)
{
}

// Passes on just the kind, names and property index; no item type, restrictions or default is set
// for a collection at this level.
CElementInfoSeqPrimCol::CElementInfoSeqPrimCol(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex)
    : CElementInfo(PrimCol, name, namespaceUri, propertyIndex)
{
}

CElementInfoSeqEnumMnd::CElementInfoSeqEnumMnd(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
    bool nillable, EnumToStringFn toString, EnumFromStringFn fromString, const wchar_t* defaultText)
    : CElementInfoSeqEnumMnd(EnumMnd, name, namespaceUri, propertyIndex, nillable, toString, fromString, defaultText)
{
}

CElementInfoSeqEnumMnd::CElementInfoSeqEnumMnd(Kind kind, const wchar_t* name, const wchar_t* namespaceUri,
    int propertyIndex, bool nillable, EnumToStringFn toString, EnumFromStringFn fromString, const wchar_t* defaultText)
    : CElementInfo(kind, name, namespaceUri, propertyIndex)
{
    m_nillable = nillable;
    // Enum values are handled as strings and translated by the two functions. With no whitespace
    // parameter to follow, the default is collapsed, and it stays text: it is not run through
    // fromString here.
    m_itemType = ItemType_string;
    m_toString = toString;
    m_fromString = fromString;
    SetDefault(defaultText, WhitespaceRule_Collapse);
}

CElementInfoSeqEnumOpt::CElementInfoSeqEnumOpt(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
    bool nillable, EnumToStringFn toString, EnumFromStringFn fromString, const wchar_t* defaultText)
    : CElementInfoSeqEnumMnd(EnumOpt, name, namespaceUri, propertyIndex, nillable, toString, fromString, defaultText)
{
}

CElementInfoSeqEnumCol::CElementInfoSeqEnumCol(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex)
    : CElementInfo(EnumCol, name, namespaceUri, propertyIndex)
{
}

// The factories are stored without being called, so a null one goes unnoticed at this point. The
// unnamed bool is ignored.
CElementInfoSeqClsMnd::CElementInfoSeqClsMnd(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
    XmlElementType xmlElementType, ClassFactoryFn factory, int classId, bool, TypeFactoryFn typeFactory)
    : CElementInfo(ClsMnd, name, namespaceUri, propertyIndex)
{
    m_xmlElementType = xmlElementType;
    m_factory = factory;
    m_classId = classId;
    m_typeFactory = typeFactory;
}

// Unlike the primitive and enum pairs, this class does not build on its mandatory counterpart, so
// a field added to one constructor must be added to the other too.
CElementInfoSeqClsOpt::CElementInfoSeqClsOpt(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
    XmlElementType xmlElementType, ClassFactoryFn factory, int classId, TypeFactoryFn typeFactory)
    : CElementInfo(ClsOpt, name, namespaceUri, propertyIndex)
{
    m_xmlElementType = xmlElementType;
    m_factory = factory;
    m_classId = classId;
    m_typeFactory = typeFactory;
}

CElementInfoSeqClsCol::CElementInfoSeqClsCol(
    const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, XmlElementType xmlElementType)
    : CElementInfo(ClsCol, name, namespaceUri, propertyIndex)
{
    m_xmlElementType = xmlElementType;
}

// Optionality is a plain flag for attributes, where elements express it through their kind.
CAttributeInfo::CAttributeInfo(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, bool optional)
    : m_name(Text(name)), m_namespace(Text(namespaceUri)), m_propertyIndex(propertyIndex), m_optional(optional)
{
}

CAttributeInfoPrimitive::CAttributeInfoPrimitive(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
    bool optional, ItemType type, WhitespaceRule whitespace, const CPrimitiveRestrictions& restrictions,
    const wchar_t* defaultText)
    : CAttributeInfo(name, namespaceUri, propertyIndex, optional)
{
    m_itemType = type;
    m_whitespace = whitespace;
    m_restrictions = restrictions;
    // Follows the same rule as CElementInfo::SetDefault, which belongs to a separate class: null
    // means no default, "" means an empty one.
    if (defaultText) {
        m_hasDefault = true;
        m_default = CWhitespaceUtils::ApplyRule(defaultText, whitespace);
    }
}

CAttributeInfoEnum::CAttributeInfoEnum(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
    bool optional, EnumToStringFn toString, EnumFromStringFn fromString, const wchar_t* defaultText)
    : CAttributeInfo(name, namespaceUri, propertyIndex, optional)
{
    m_isEnum = true;
    m_toString = toString;
    m_fromString = fromString;
    if (defaultText) {
        m_hasDefault = true;
        // Stored exactly as given, without the collapsing that an enum element's default gets.
        m_default = defaultText;
    }
}

} // namespace LtXmlLib20Data
