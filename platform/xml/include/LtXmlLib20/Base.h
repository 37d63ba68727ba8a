#pragma once
// Basic types of the XML binding runtime: exceptions, the intrusive smart
// pointer, the value variant, whitespace rules and text conversions.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace LtXmlLib20 {

class CXmlObjectBase;
class CXmlCollectionBase;

// printf-style formatting of wide text. Supports %d, %i, %u (int), %ld,
// %s and %ls (const wchar_t*), %c and %%; %s takes wide text as on Windows.
std::wstring FormatString(const wchar_t* format, ...);

class CLtException : public std::exception {
public:
    explicit CLtException(std::wstring message);
    const std::wstring& GetMessageW() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    std::wstring m_message;
    std::string m_utf8;
};

class CLtValidationException : public CLtException {
public:
    using CLtException::CLtException;
};

class CLtInvalidValueException : public CLtValidationException {
public:
    using CLtValidationException::CLtValidationException;
};

class CLtInvalidStateException : public CLtException {
public:
    using CLtException::CLtException;
};

class CLtInvalidParamException : public CLtException {
public:
    using CLtException::CLtException;
};

// Malformed XML, a refused document type declaration, an unreadable file.
class CLtXmlParseException : public CLtException {
public:
    using CLtException::CLtException;
};

// Data types of values, as the descriptors number them.
enum ItemType {
    ItemType_none = 0,
    ItemType_i4 = 5,
    ItemType_string = 23,
    ItemType_boolean = 24,
};

enum WhitespaceRule {
    WhitespaceRule_None = 0,
    WhitespaceRule_Preserve = 1,
    WhitespaceRule_Replace = 2,
    WhitespaceRule_Collapse = 3,
};

class CWhitespaceUtils {
public:
    static std::wstring ApplyRule(const std::wstring& text, WhitespaceRule rule);
    static std::wstring Preserve(const std::wstring& text) { return text; }
    static std::wstring Replace(const std::wstring& text);
    static std::wstring Collapse(const std::wstring& text);
};

// Lexical forms of XML Schema int and boolean. Failures throw
// CLtInvalidValueException naming the text.
class CConversions {
public:
    static std::int32_t i4FromString(const std::wstring& text, WhitespaceRule rule);
    static bool booleanFromString(const std::wstring& text, WhitespaceRule rule);
    static std::wstring i4ToString(std::int32_t value);
    static std::wstring booleanToString(bool value);
};

class CLTCriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// A byte buffer, as documents arrive from streams.
class CBinaryData {
public:
    CBinaryData() = default;
    CBinaryData(const void* data, std::size_t length);
    const unsigned char* GetData() const { return m_bytes.data(); }
    std::size_t GetLength() const { return m_bytes.size(); }
    std::vector<unsigned char>& Bytes() { return m_bytes; }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// Counts the live objects of each generated class; nothing reads it back
// except tests that look for leaks.
class CInstanceMonitor {
public:
    explicit CInstanceMonitor(const wchar_t* className);
    CInstanceMonitor(const CInstanceMonitor& other);
    CInstanceMonitor& operator=(const CInstanceMonitor&) { return *this; }
    virtual ~CInstanceMonitor();
    static long GetTotalLiveCount();

private:
    const wchar_t* m_className;
};

// Intrusive pointer: holds one reference through AddRef/Release.
template <class T>
class CSmartPtr {
public:
    CSmartPtr() = default;
    CSmartPtr(std::nullptr_t) {}
    CSmartPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    CSmartPtr(const CSmartPtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    CSmartPtr(CSmartPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    template <class U>
    CSmartPtr(const CSmartPtr<U>& o) : m_p(o.Ptr()) { if (m_p) m_p->AddRef(); }
    ~CSmartPtr() { if (m_p) m_p->Release(); }

    CSmartPtr& operator=(const CSmartPtr& o) { Reset(o.m_p); return *this; }
    CSmartPtr& operator=(CSmartPtr&& o) noexcept
    {
        if (this != &o) {
            T* old = m_p;
            m_p = o.m_p;
            o.m_p = nullptr;
            if (old) old->Release();
        }
        return *this;
    }
    CSmartPtr& operator=(T* p) { Reset(p); return *this; }

    void Reset(T* p = nullptr)
    {
        if (p) p->AddRef();
        T* old = m_p;
        m_p = p;
        if (old) old->Release();
    }

    T* Ptr() const { return m_p; }
    T* operator->() const
    {
        if (!m_p) throw CLtInvalidStateException(L"Attempt to use a NULL pointer");
        return m_p;
    }
    T& operator*() const { return *operator->(); }
    operator T*() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool IsNull() const { return m_p == nullptr; }

    template <class U>
    CSmartPtr<U> DynamicCast() const { return CSmartPtr<U>(dynamic_cast<U*>(m_p)); }

private:
    T* m_p { nullptr };
};

// Values moved between the runtime and generated classes. Invalid means absent.
class LtVariant {
public:
    enum Type { Invalid, I4, Boolean, String, XmlObject, XmlCollection };

    LtVariant();
    LtVariant(const LtVariant& other);
    LtVariant& operator=(const LtVariant& other);
    ~LtVariant();

    Type GetType() const { return m_type; }
    bool IsValid() const { return m_type != Invalid; }
    void SetInvalid();

    void SetI4(std::int32_t value);
    std::int32_t GetI4() const;
    void SetBoolean(bool value);
    bool GetBoolean() const;
    void SetString(const std::wstring& value);
    const std::wstring& GetString() const;
    void SetXmlObject(CXmlObjectBase* object);
    CXmlObjectBase* GetXmlObject() const;
    void SetXmlCollection(CXmlCollectionBase* collection);
    CXmlCollectionBase* GetXmlCollection() const;

private:
    void CheckType(Type type) const;

    Type m_type { Invalid };
    std::int32_t m_i4 { 0 };
    bool m_bool { false };
    std::wstring m_string;
    CXmlObjectBase* m_object { nullptr }; // holds one reference
};

} // namespace LtXmlLib20
