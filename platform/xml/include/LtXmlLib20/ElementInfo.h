/*
 * Describes a generated class's XML shape as data, so that one runtime reader and writer can serve
 * every such class. A CParentElementInfo covers the class's own element, while CElementInfo and
 * CAttributeInfo objects cover its children and attributes. The property index in a descriptor is
 * the number by which the runtime reaches the value through the object's AccessProperty, with an
 * LtVariant carrying it. BuildOnce in CXmlGeneratedClass publishes a descriptor slot under a lock
 * and later hands it out without one, so descriptors must be complete when published and stay
 * unchanged afterwards.
 */
#pragma once
// Descriptors through which a generated class tells the runtime its XML shape.
#include <string>

#include "LtXmlLib20/Base.h"

namespace LtXmlLib20 {
// Named here only as a reference parameter, so a forward declaration is enough and Xml.h need not
// be included.
class CXmlElement;
}

namespace LtXmlLib20Data {

using LtXmlLib20::CSmartPtr;
using LtXmlLib20::CXmlObjectBase;
using LtXmlLib20::ItemType;
using LtXmlLib20::WhitespaceRule;

// Enum values pass as int, which lets one descriptor class serve every enumeration;
// CXmlEnumCollection takes functions typed on its own enum instead.
typedef const wchar_t* (*EnumToStringFn)(int value);
typedef int (*EnumFromStringFn)(const wchar_t* text);
// The result is typed as the base class, so a caller that needs the concrete class must cast and
// check it, as CreateItem does in CXmlClassCollectionT.
typedef CSmartPtr<CXmlObjectBase> (*ClassFactoryFn)(int classId, const std::wstring& elementName);
// Creates the object for an element that names its type with xsi:type; null
// when the type is not one this position accepts.
typedef CSmartPtr<CXmlObjectBase> (*TypeFactoryFn)(const LtXmlLib20::CXmlElement& element);

enum GroupType { GroupType_Sequence = 0, GroupType_Choice = 1, GroupType_All = 2 };

// How a child element is matched when it is read; 0, the only kind the schemas here use: by its
// element name and namespace.
typedef int XmlElementType;

// Facets; an empty text or -1 leaves a facet open. Kept for the descriptors,
// not enforced (no schema in this system restricts its values).
class CPrimitiveRestrictions {
public:
    // Leaves every facet open. The numeric ones use -1 because 0 is a meaningful limit, for
    // example a maximum length of 0.
    CPrimitiveRestrictions() = default;
    CPrimitiveRestrictions(const wchar_t* pattern, int minLength, int maxLength, const wchar_t* minInclusive,
        const wchar_t* maxInclusive, const wchar_t* minExclusive, const wchar_t* maxExclusive, int length,
        int totalDigits, int fractionDigits);

    std::wstring m_pattern;
    int m_minLength { -1 };
    int m_maxLength { -1 };
    // Bounds are kept as text, so the same class fits any item type.
    std::wstring m_minInclusive;
    std::wstring m_maxInclusive;
    std::wstring m_minExclusive;
    std::wstring m_maxExclusive;
    int m_length { -1 };
    int m_totalDigits { -1 };
    int m_fractionDigits { -1 };
};

class CParentElementInfo {
public:
    CParentElementInfo(int groupType, int elementType, const wchar_t* name, const wchar_t* namespaceUri,
        bool strictAttributes, bool namedType, int textPropertyIndex, ItemType textType,
        WhitespaceRule textWhitespace, const wchar_t* textDefault, bool hasBaseClasses);

    int m_groupType;
    int m_elementType;
    std::wstring m_name;
    std::wstring m_namespace;
    bool m_strictAttributes;
    bool m_namedType;
    int m_textPropertyIndex; // -1: no text content of its own
    ItemType m_textType;
    WhitespaceRule m_textWhitespace;
    // Kept apart from the text so that an empty default differs from no default.
    bool m_hasTextDefault;
    std::wstring m_textDefault;
    bool m_hasBaseClasses;
};

// The subclasses add constructors but no fields, so the runtime can read any child through a
// CElementInfo pointer without casting. The kind tells which fields carry meaning: the enum
// functions for an enum child, the factory and class id for a single class child.
class CElementInfo {
public:
    // Three sorts of value times three occurrences. A new kind must also be weighed in
    // IsCollection and IsMandatory, which list their kinds by name.
    enum Kind { PrimMnd, PrimOpt, PrimCol, EnumMnd, EnumOpt, EnumCol, ClsMnd, ClsOpt, ClsCol };
    virtual ~CElementInfo() = default;

    Kind m_kind;
    std::wstring m_name;
    std::wstring m_namespace;
    int m_propertyIndex;
    bool m_nillable { false };
    ItemType m_itemType { LtXmlLib20::ItemType_none };
    WhitespaceRule m_whitespace { LtXmlLib20::WhitespaceRule_None };
    CPrimitiveRestrictions m_restrictions;
    bool m_hasDefault { false };
    std::wstring m_default;
    // Stays null unless the child is an enum, so look at the kind before calling it.
    EnumToStringFn m_toString { nullptr };
    EnumFromStringFn m_fromString { nullptr };
    XmlElementType m_xmlElementType { 0 };
    ClassFactoryFn m_factory { nullptr };
    int m_classId { 0 };
    TypeFactoryFn m_typeFactory { nullptr };

    bool IsCollection() const { return m_kind == PrimCol || m_kind == EnumCol || m_kind == ClsCol; }
    // False for collections too: PrimOpt and PrimCol both give false here, and only PrimCol gives
    // true in IsCollection. A list's lower limit is its own minOccurs, checked by ValidateCount.
    bool IsMandatory() const { return m_kind == PrimMnd || m_kind == EnumMnd || m_kind == ClsMnd; }

protected:
    CElementInfo(Kind kind, const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex);
    void SetDefault(const wchar_t* text, WhitespaceRule rule);
};

class CElementInfoSeqPrimMnd : public CElementInfo {
public:
    CElementInfoSeqPrimMnd(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, bool nillable,
        ItemType type, const wchar_t* format, WhitespaceRule whitespace, const CPrimitiveRestrictions& restrictions,
        const wchar_t* defaultText);

protected:
    // Lets the optional variant pass its own kind while sharing the rest of the set-up.
    CElementInfoSeqPrimMnd(Kind kind, const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
        bool nillable, ItemType type, WhitespaceRule whitespace, const CPrimitiveRestrictions& restrictions,
        const wchar_t* defaultText);
};

// Derives from the mandatory class, so a dynamic_cast to CElementInfoSeqPrimMnd also matches
// optional children; use IsMandatory to tell them apart.
class CElementInfoSeqPrimOpt : public CElementInfoSeqPrimMnd {
public:
    CElementInfoSeqPrimOpt(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, bool nillable,
        ItemType type, const wchar_t* format, WhitespaceRule whitespace, const CPrimitiveRestrictions& restrictions,
        const wchar_t* defaultText);
};

// Takes no type, whitespace rule or default, because the CXmlPrimitiveCollection behind the
// property holds them for its items.
class CElementInfoSeqPrimCol : public CElementInfo {
public:
    CElementInfoSeqPrimCol(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex);
};

class CElementInfoSeqEnumMnd : public CElementInfo {
public:
    CElementInfoSeqEnumMnd(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, bool nillable,
        EnumToStringFn toString, EnumFromStringFn fromString, const wchar_t* defaultText);

protected:
    CElementInfoSeqEnumMnd(Kind kind, const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
        bool nillable, EnumToStringFn toString, EnumFromStringFn fromString, const wchar_t* defaultText);
};

class CElementInfoSeqEnumOpt : public CElementInfoSeqEnumMnd {
public:
    CElementInfoSeqEnumOpt(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, bool nillable,
        EnumToStringFn toString, EnumFromStringFn fromString, const wchar_t* defaultText);
};

class CElementInfoSeqEnumCol : public CElementInfo {
public:
    CElementInfoSeqEnumCol(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex);
};

class CElementInfoSeqClsMnd : public CElementInfo {
public:
    CElementInfoSeqClsMnd(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
        XmlElementType xmlElementType, ClassFactoryFn factory, int classId, bool flag,
        TypeFactoryFn typeFactory = nullptr);
};

// Unlike the primitive and enum pairs, this one derives straight from CElementInfo, not from its
// mandatory counterpart.
class CElementInfoSeqClsOpt : public CElementInfo {
public:
    CElementInfoSeqClsOpt(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex,
        XmlElementType xmlElementType, ClassFactoryFn factory, int classId, TypeFactoryFn typeFactory = nullptr);
};

// Needs no factory, since a CXmlClassCollectionT creates its items with its own function and class
// id.
class CElementInfoSeqClsCol : public CElementInfo {
public:
    CElementInfoSeqClsCol(
        const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, XmlElementType xmlElementType);
};

class CAttributeInfo {
public:
    virtual ~CAttributeInfo() = default;

    std::wstring m_name;
    std::wstring m_namespace;
    int m_propertyIndex;
    bool m_optional;
    // Selects the conversion: the two enum functions when true, otherwise the item type with its
    // whitespace rule.
    bool m_isEnum { false };
    ItemType m_itemType { LtXmlLib20::ItemType_string };
    WhitespaceRule m_whitespace { LtXmlLib20::WhitespaceRule_Preserve };
    CPrimitiveRestrictions m_restrictions;
    EnumToStringFn m_toString { nullptr };
    EnumFromStringFn m_fromString { nullptr };
    bool m_hasDefault { false };
    std::wstring m_default;

protected:
    CAttributeInfo(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, bool optional);
};

class CAttributeInfoPrimitive : public CAttributeInfo {
public:
    CAttributeInfoPrimitive(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, bool optional,
        ItemType type, WhitespaceRule whitespace, const CPrimitiveRestrictions& restrictions,
        const wchar_t* defaultText);
};

class CAttributeInfoEnum : public CAttributeInfo {
public:
    CAttributeInfoEnum(const wchar_t* name, const wchar_t* namespaceUri, int propertyIndex, bool optional,
        EnumToStringFn toString, EnumFromStringFn fromString, const wchar_t* defaultText);
};

} // namespace LtXmlLib20Data
