#pragma once
// Reference-counted objects of the runtime: the object base, the base of
// generated classes, collections and the class-factory base.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "LtXmlLib20/Base.h"
#include "LtXmlLib20/ElementInfo.h"
#include "LtXmlLib20/Xml.h"

namespace LtXmlLib20 {

class CXmlObjectBase;

// Refuses attributes, child elements and xsi:nil on an element that carries one value.
void CheckValueElement(const CXmlElement& element);

class IEventSink {
public:
    enum MsgType { MsgType_CollectionChanged = 1 };
    virtual void OnEvent(CXmlObjectBase* source, MsgType type, void* data) = 0;

protected:
    virtual ~IEventSink() = default;
};

class CXmlObjectBase {
public:
    void AddRef() const;
    void Release() const;
    long GetRefCount() const { return m_refCount.load(); }

    void SetElementName(const std::wstring& name) { m_elementName = name; }
    const std::wstring& GetElementName() const { return m_elementName; }

    // Throws CLtInvalidParamException naming the element when child is null.
    static void Throw_IfPropertyIsNull(const CXmlObjectBase* owner, const CXmlObjectBase* child, const wchar_t* elementName);

    virtual CXmlObjectBase* GetBase() { return this; }
    virtual std::wstring GetNamespace() const { return std::wstring(); }
    virtual std::wstring GetTargetNamespace() const { return std::wstring(); }

    // Writing the object as a document.
    virtual std::wstring ToXml(const CSerializationContext& context = CSerializationContext::GetDefaultContext()) const;
    virtual void ToXmlFile(const std::wstring& path, const CSerializationContext& context = CSerializationContext::GetDefaultContext()) const;
    // UTF-8 bytes with an XML declaration.
    virtual CBinaryData ToXmlStream(const CSerializationContext& context = CSerializationContext::GetDefaultContext()) const;

    // Reading a document into this object; failures throw CLtException or a subtype.
    virtual void FromXmlFile(const std::wstring& path, const CSerializationContext& context = CSerializationContext::GetDefaultContext());
    virtual void FromXml(const std::wstring& text, const CSerializationContext& context = CSerializationContext::GetDefaultContext());
    virtual void FromXml(const std::string& utf8Text, const CSerializationContext& context = CSerializationContext::GetDefaultContext());
    virtual void FromXmlStream(const CBinaryData& data, const CSerializationContext& context = CSerializationContext::GetDefaultContext());
    virtual void FromXmlStream(const unsigned char* data, std::size_t length, const CSerializationContext& context = CSerializationContext::GetDefaultContext());
    // Reads the element into this object, whatever its name.
    virtual void FromXmlElement(const CXmlElement& element, const CSerializationContext& context = CSerializationContext::GetDefaultContext());

    CXmlObjectBase(const CXmlObjectBase& other);
    CXmlObjectBase& operator=(const CXmlObjectBase& other);

protected:
    CXmlObjectBase() = default;
    virtual ~CXmlObjectBase();

    friend class CXmlGeneratedClass;
    friend class CXmlCollectionBase;
    friend class CXmlCollection;
    template <class T> friend class CXmlPrimitiveCollection;
    template <class E> friend class CXmlEnumCollection;

    virtual void AttributesToXml_Int(CXmlWriter& writer, const CSerializationContext& context) const;
    // Writes the object as one element (a collection: its run of elements).
    virtual void ToXml_Int(CXmlWriter& writer, bool declareNamespaces, const std::wstring& elementName,
        const std::wstring& elementNamespace, const CSerializationContext& context, bool isOptional) const = 0;
    // Reads from `element` on; returns the first element not consumed.
    virtual const CXmlElement* FromXml_Int(const CXmlElement* parent, const CXmlElement* element,
        const CSerializationContext& context, bool isOptional) = 0;
    // Checks that a document element may be read into this object.
    virtual void CheckDocumentElement(const CXmlElement& element) const;

private:
    void ReadDocument(const CXmlDocument& document, const CSerializationContext& context);

    mutable std::atomic<long> m_refCount { 0 };
    std::wstring m_elementName;
};

class CXmlGeneratedClass : public CXmlObjectBase, public IEventSink {
public:
    // Guards the first build of every class's descriptors.
    static CLTCriticalSection m_csInit;
    static void CleanMetaData(std::atomic<LtXmlLib20Data::CParentElementInfo*>& parentInfo,
        std::atomic<LtXmlLib20Data::CElementInfo**>& elementInfo,
        std::atomic<LtXmlLib20Data::CAttributeInfo**>& attributeInfo);

    void OnEvent(CXmlObjectBase*, MsgType, void*) override {}

    // Double-checked build of a descriptor slot under m_csInit.
    template <class T, class Build>
    static T* BuildOnce(std::atomic<T*>& slot, Build build)
    {
        T* value = slot.load(std::memory_order_acquire);
        if (value)
            return value;
        m_csInit.Enter();
        try {
            value = slot.load(std::memory_order_acquire);
            if (!value) {
                value = build();
                slot.store(value, std::memory_order_release);
            }
        } catch (...) {
            m_csInit.Leave();
            throw;
        }
        m_csInit.Leave();
        return value;
    }

protected:
    CXmlGeneratedClass() = default;
    CXmlGeneratedClass(const CXmlGeneratedClass& other) = default;
    CXmlGeneratedClass& operator=(const CXmlGeneratedClass& other) = default;
    ~CXmlGeneratedClass() override = default;

    friend class CGeneratedClassInspector;
    friend class CXmlCollectionBase;

    virtual void AccessProperty(int propertyIndex, bool get, LtVariant& value) = 0;
    virtual const LtXmlLib20Data::CParentElementInfo* GetClassInfoW() const = 0;
    virtual LtXmlLib20Data::CElementInfo** GetClassElementInfo() const = 0;
    virtual LtXmlLib20Data::CAttributeInfo** GetClassAttributeInfo() const = 0;
    virtual void Init() = 0;

    void AttributesToXml_Int(CXmlWriter& writer, const CSerializationContext& context) const override;
    void ToXml_Int(CXmlWriter& writer, bool declareNamespaces, const std::wstring& elementName,
        const std::wstring& elementNamespace, const CSerializationContext& context, bool isOptional) const override;
    const CXmlElement* FromXml_Int(const CXmlElement* parent, const CXmlElement* element,
        const CSerializationContext& context, bool isOptional) override;
    void CheckDocumentElement(const CXmlElement& element) const override;

private:
    void ReadAttributes(const CXmlElement& element, const CSerializationContext& context);
    void ReadText(const CXmlElement& element);
    // `later`: this position and the ones after it, when unknown elements are skipped (else null).
    const CXmlElement* ReadChild(const LtXmlLib20Data::CElementInfo& info, const CXmlElement& parent,
        const CXmlElement* cursor, const CSerializationContext& context, LtXmlLib20Data::CElementInfo* const* later);
    // Whether the child at this position reads the element (a list: starts or goes on with its run).
    bool TakesElement(const LtXmlLib20Data::CElementInfo& info, const CXmlElement& element);
    // The first element from `cursor` on that one of the positions from `from` on reads.
    const CXmlElement* SkipUnknownElements(LtXmlLib20Data::CElementInfo* const* from, const CXmlElement* cursor);
};

// Reaches the protected members of generated classes (tests and tools).
class CGeneratedClassInspector {
public:
    static void AccessProperty(CXmlGeneratedClass& object, int index, bool get, LtVariant& value)
    {
        object.AccessProperty(index, get, value);
    }
    static const LtXmlLib20Data::CParentElementInfo* GetClassInfo(const CXmlGeneratedClass& object)
    {
        return object.GetClassInfoW();
    }
    static LtXmlLib20Data::CElementInfo** GetClassElementInfo(const CXmlGeneratedClass& object)
    {
        return object.GetClassElementInfo();
    }
    static LtXmlLib20Data::CAttributeInfo** GetClassAttributeInfo(const CXmlGeneratedClass& object)
    {
        return object.GetClassAttributeInfo();
    }
    static void Init(CXmlGeneratedClass& object) { object.Init(); }
};

class CXmlCollectionBase : public CXmlObjectBase, public IEventSink {
public:
    virtual int GetCount() const = 0;
    virtual void Clear() = 0;
    virtual void Remove(int index) = 0;
    // Throws CLtValidationException when the count is outside the limits,
    // unless the context ignores invalid collection counts.
    virtual void ValidateCount(const CSerializationContext& context) const;
    // The same limits as an answer: true when the count lies within them (or the context
    // ignores invalid collection counts).
    virtual bool IsValidCount(const CSerializationContext& context) const;
    // Whether the element is one of this collection's items (by default: the
    // collection's element name and namespace).
    virtual bool TakesElement(const CXmlElement& element) const { return DoesElementMatch(element); }

    std::wstring GetNamespace() const override { return m_namespace; }
    std::wstring GetTargetNamespace() const override { return m_namespace; }
    int GetMinOccurs() const { return m_minOccurs; }
    int GetMaxOccurs() const { return m_maxOccurs; }

    void OnEvent(CXmlObjectBase*, MsgType, void*) override { }

protected:
    CXmlCollectionBase(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs, int maxOccurs);
    CXmlCollectionBase(const CXmlCollectionBase& other);
    CXmlCollectionBase& operator=(const CXmlCollectionBase& other);
    ~CXmlCollectionBase() override = default;

    void FireOnCollectionChange();
    void CheckDocumentElement(const CXmlElement& element) const override;
    // Whether an element belongs to this collection's run (name and namespace).
    bool DoesElementMatch(const CXmlElement& element) const;
    // Reads the element into an item (for class collections).
    static void ReadItem(CXmlObjectBase& item, const CXmlElement& element, const CSerializationContext& context);
    void WriteItem(const CXmlObjectBase& item, CXmlWriter& writer, const CSerializationContext& context) const;

private:
    std::wstring m_namespace;
    int m_minOccurs;
    int m_maxOccurs;
    std::vector<IEventSink*> m_sinks;
};

// A collection of class-valued items; each item holds one reference.
class CXmlCollection : public CXmlCollectionBase {
public:
    int GetCount() const override { return static_cast<int>(m_nodes.size()); }
    void Clear() override;
    void Remove(int index) override;

protected:
    CXmlCollection(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs, int maxOccurs);
    CXmlCollection(const CXmlCollection& other);
    CXmlCollection& operator=(const CXmlCollection& other);
    ~CXmlCollection() override;

    void AppendNode(CXmlObjectBase* node);
    void InsertNodeAt(int index, CXmlObjectBase* node);
    CXmlObjectBase* GetNodeAt(int index) const;
    void RemoveNode(const CXmlObjectBase* node);
    void CheckIndex(int index) const;

    template <class T> friend class CLtIterator;

    void ToXml_Int(CXmlWriter& writer, bool declareNamespaces, const std::wstring& elementName,
        const std::wstring& elementNamespace, const CSerializationContext& context, bool isOptional) const override;

    std::vector<CXmlObjectBase*> m_nodes;
};

// Iterator over the items of a class collection. It stands on an item or on
// no item (the end); advancing it from no item throws.
template <class T>
class CLtIterator {
public:
    typedef std::input_iterator_tag iterator_category;
    typedef CSmartPtr<T> value_type;
    typedef std::ptrdiff_t difference_type;
    typedef T* pointer;
    typedef CSmartPtr<T> reference;

    CLtIterator() = default;
    // On the item at `index` of the collection; on no item when there is none there.
    CLtIterator(const CXmlCollection* collection, int index)
        : m_collection(collection), m_index(collection && index >= 0 && index < collection->GetCount() ? index : -1)
    {
    }

    CSmartPtr<T> operator*() const { return CSmartPtr<T>(Current()); }
    T* operator->() const { return Current(); }
    CLtIterator& operator++()
    {
        if (!IsOnItem())
            throw CLtException(L"No More Elements in the Collection");
        if (++m_index >= m_collection->GetCount())
            m_index = -1;
        return *this;
    }
    CLtIterator operator++(int)
    {
        CLtIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CLtIterator& other) const
    {
        // Every iterator on no item of a collection is its end.
        return m_collection == other.m_collection && Position() == other.Position();
    }
    bool operator!=(const CLtIterator& other) const { return !(*this == other); }

private:
    bool IsOnItem() const { return m_collection && m_index >= 0 && m_index < m_collection->GetCount(); }
    int Position() const { return IsOnItem() ? m_index : -1; }
    T* Current() const
    {
        if (!IsOnItem())
            throw CLtException(L"No More Elements in the Collection");
        T* item = dynamic_cast<T*>(m_collection->m_nodes[static_cast<size_t>(m_index)]);
        if (!item)
            throw CLtException(L"The collection holds an item of the wrong class");
        return item;
    }

    const CXmlCollection* m_collection { nullptr };
    int m_index { -1 };
};

// Typed class collection; Base is the schema's collection common base.
template <class T, class Base>
class CXmlClassCollectionT : public Base {
public:
    typedef CLtIterator<T> iterator;
    typedef CLtIterator<T> const_iterator;

    // A new item under the collection's element name, appended and returned.
    CSmartPtr<T> Add()
    {
        CSmartPtr<T> item = CreateItem(this->GetElementName());
        Add(item.Ptr());
        return item;
    }
    void Add(T* item) { AddAt(this->GetCount(), item); }
    void AddAt(int index, T* item)
    {
        CXmlObjectBase::Throw_IfPropertyIsNull(this, item, this->GetElementName().c_str());
        if (index < 0 || index > this->GetCount())
            throw CLtInvalidParamException(L"Index out of range");
        item->SetElementName(this->GetElementName());
        this->InsertNodeAt(index, item);
        this->FireOnCollectionChange();
    }
    CSmartPtr<T> Item(int index) const
    {
        this->CheckIndex(index);
        return CSmartPtr<T>(dynamic_cast<T*>(this->GetNodeAt(index)));
    }
    void Remove(T* item)
    {
        this->RemoveNode(item);
        this->FireOnCollectionChange();
    }
    using Base::Remove;
    // On the first item (the end when the collection is empty).
    CLtIterator<T> begin() const { return CLtIterator<T>(this, 0); }
    // On no item.
    CLtIterator<T> end() const { return CLtIterator<T>(this, -1); }

protected:
    typedef CSmartPtr<CXmlObjectBase> (*CreateFn)(int classId, const std::wstring& elementName);

    CXmlClassCollectionT(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs,
        int maxOccurs, CreateFn create, int itemClassId)
        : Base(elementName, namespaceUri, minOccurs, maxOccurs), m_create(create), m_itemClassId(itemClassId)
    {
    }

    CSmartPtr<T> CreateItem(const std::wstring& elementName) const
    {
        CSmartPtr<CXmlObjectBase> object = m_create(m_itemClassId, elementName);
        T* typed = dynamic_cast<T*>(object.Ptr());
        if (!typed)
            throw CLtException(L"The class factory created an item of the wrong class");
        return CSmartPtr<T>(typed);
    }

    const CXmlElement* FromXml_Int(const CXmlElement*, const CXmlElement* element,
        const CSerializationContext& context, bool) override
    {
        while (element && this->DoesElementMatch(*element)) {
            CSmartPtr<T> item = CreateItem(this->GetElementName());
            CXmlCollectionBase::ReadItem(*item, *element, context);
            this->AppendNode(item.Ptr());
            element = element->GetNextSiblingElement();
        }
        return element;
    }

private:
    CreateFn m_create;
    int m_itemClassId;
};

// A list of primitive values (booleans, integers, strings).
template <class T>
class CXmlPrimitiveCollection : public CXmlCollectionBase {
public:
    typedef typename std::vector<T>::const_iterator const_iterator;

    void Add(const T& value) { AddAt(GetCount(), value); }
    void AddAt(int index, const T& value);
    T Item(int index) const;
    int GetCount() const override { return static_cast<int>(m_values.size()); }
    void Clear() override { m_values.clear(); }
    void Remove(int index) override;
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }

protected:
    CXmlPrimitiveCollection(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs,
        int maxOccurs, ItemType type, const LtXmlLib20Data::CPrimitiveRestrictions& restrictions,
        WhitespaceRule whitespace, const wchar_t* defaultText);
    ~CXmlPrimitiveCollection() override = default;

    void ToXml_Int(CXmlWriter& writer, bool declareNamespaces, const std::wstring& elementName,
        const std::wstring& elementNamespace, const CSerializationContext& context, bool isOptional) const override;
    const CXmlElement* FromXml_Int(const CXmlElement* parent, const CXmlElement* element,
        const CSerializationContext& context, bool isOptional) override;

private:
    T Parse(const std::wstring& text) const;
    std::wstring Format(const T& value) const;

    std::vector<T> m_values;
    ItemType m_type;
    LtXmlLib20Data::CPrimitiveRestrictions m_restrictions;
    WhitespaceRule m_whitespace;
    bool m_hasDefault { false };
    std::wstring m_default;
};

#define LTXML_PRIMITIVE_COL(NAME, TYPE)                                                                        \
    class NAME : public CXmlPrimitiveCollection<TYPE> {                                                       \
    public:                                                                                                    \
        NAME(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs, int maxOccurs,  \
            const LtXmlLib20Data::CPrimitiveRestrictions& restrictions, WhitespaceRule whitespace,             \
            const wchar_t* defaultText);                                                                       \
                                                                                                               \
    protected:                                                                                                 \
        ~NAME() override = default;                                                                            \
    };

LTXML_PRIMITIVE_COL(CbooleanCol, bool)
LTXML_PRIMITIVE_COL(Ci4Col, std::int32_t)
LTXML_PRIMITIVE_COL(CstringCol, std::wstring)
#undef LTXML_PRIMITIVE_COL

// A list of enumeration values converted by the schema's text functions.
template <class E>
class CXmlEnumCollection : public CXmlCollectionBase {
public:
    typedef typename std::vector<E>::const_iterator const_iterator;
    typedef const wchar_t* (*ToStringFn)(E value);
    typedef E (*FromStringFn)(const wchar_t* text);

    void Add(E value) { AddAt(GetCount(), value); }
    void AddAt(int index, E value)
    {
        if (index < 0 || index > GetCount())
            throw CLtInvalidParamException(L"Index out of range");
        m_values.insert(m_values.begin() + index, value);
        FireOnCollectionChange();
    }
    E Item(int index) const
    {
        CheckIndex(index);
        return m_values[static_cast<size_t>(index)];
    }
    int GetCount() const override { return static_cast<int>(m_values.size()); }
    void Clear() override { m_values.clear(); }
    void Remove(int index) override
    {
        CheckIndex(index);
        m_values.erase(m_values.begin() + index);
        FireOnCollectionChange();
    }
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    // The list reads elements of its local name in any namespace.
    bool TakesElement(const CXmlElement& element) const override { return element.GetLocalName() == GetElementName(); }

    CXmlEnumCollection(const CXmlEnumCollection& other) = default;
    CXmlEnumCollection(CXmlEnumCollection&& other) noexcept
        : CXmlCollectionBase(other), m_values(std::move(other.m_values)), m_toString(other.m_toString),
          m_fromString(other.m_fromString)
    {
        other.m_values.clear();
    }
    CXmlEnumCollection& operator=(const CXmlEnumCollection& other) = default;
    CXmlEnumCollection& operator=(CXmlEnumCollection&& other) noexcept
    {
        if (this != &other) {
            CXmlCollectionBase::operator=(other);
            m_values = std::move(other.m_values);
            other.m_values.clear();
        }
        return *this;
    }

protected:
    CXmlEnumCollection(const std::wstring& elementName, const std::wstring& namespaceUri, int minOccurs,
        int maxOccurs, ToStringFn toString, FromStringFn fromString)
        : CXmlCollectionBase(elementName, namespaceUri, minOccurs, maxOccurs), m_toString(toString),
          m_fromString(fromString)
    {
    }
    ~CXmlEnumCollection() override = default;

    void CheckIndex(int index) const
    {
        if (index < 0 || index > GetCount() - 1)
            throw CLtInvalidParamException(FormatString(L"Index %d is out of range, use 0 - %d", index, GetCount()));
    }

    // Takes the run of elements with the list's local name, in any namespace.
    const CXmlElement* FromXml_Int(const CXmlElement*, const CXmlElement* element, const CSerializationContext&,
        bool) override
    {
        while (element && element->GetLocalName() == GetElementName()) {
            CheckValueElement(*element);
            Add(m_fromString(element->GetText().c_str()));
            element = element->GetNextSiblingElement();
        }
        return element;
    }

    void ToXml_Int(CXmlWriter& writer, bool, const std::wstring&, const std::wstring&,
        const CSerializationContext& context, bool) const override
    {
        ValidateCount(context);
        for (E value : m_values) {
            writer.WriteStartElement(GetElementName(), GetNamespace());
            writer.WriteElementText(m_toString(value), ItemType_string, false);
            writer.WriteEndElement();
        }
    }

private:
    std::vector<E> m_values;
    ToStringFn m_toString;
    FromStringFn m_fromString;
};

class CClassfactoryBase {
public:
    // The local name of the element's xsi:type, or "" when it has none.
    static std::wstring GetElementType(const CXmlElement& element);
    // The namespace URI of the element's xsi:type ("" when it has none or no prefix binding).
    static std::wstring GetElementTypeNamespaceUri(const CXmlElement& element);

    CClassfactoryBase() = default;
    CClassfactoryBase(const CClassfactoryBase&) = default;
    CClassfactoryBase(CClassfactoryBase&&) = default;
    CClassfactoryBase& operator=(const CClassfactoryBase&) = default;
    CClassfactoryBase& operator=(CClassfactoryBase&&) = default;
    virtual ~CClassfactoryBase() = default;
};

} // namespace LtXmlLib20
