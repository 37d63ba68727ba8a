/*
 * Supplies shared basics: printf-like formatting, whitespace rules, text conversions,
 * live-instance counts and a reference-holding variant. The parsing conversions first normalise
 * their text through CWhitespaceUtils, then match it strictly and throw with a message built by
 * FormatString. The instance monitors share one mutex-guarded table of counts. LtVariant owns one
 * reference on the object it holds, and its setters go through SetInvalid to give up the old one.
 */
#include "LtXmlLib20/Base.h"

#include <cstdarg>
#include <cwchar>
#include <map>

#include "LtXmlLib20/Objects.h"
#include "plat/Text.h"

namespace LtXmlLib20 {

// Knows only d, i, u, s, c and %%, with at most one l before them. The format alone decides which
// arguments are read: "%5d" comes out as the text "%5d" and leaves its argument unread, so later
// ones shift. A null format gives an empty string.
std::wstring FormatString(const wchar_t* format, ...)
{
    std::wstring out;
    if (!format)
        return out;
    va_list args;
    va_start(args, format);
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        ++p;
        bool isLong = false;
        if (*p == L'l') {
            isLong = true;
            ++p;
        }
        switch (*p) {
        case L'd':
        case L'i':
            out += std::to_wstring(isLong ? va_arg(args, long) : va_arg(args, int));
            break;
        case L'u':
            out += std::to_wstring(isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned int));
            break;
        case L's': {
            const wchar_t* text = va_arg(args, const wchar_t*);
            out += text ? text : L"(null)";
            break;
        }
        case L'c':
            out += static_cast<wchar_t>(va_arg(args, int));
            break;
        case L'%':
            out += L'%';
            break;
        case L'\0':
            // Steps back so that the loop's own increment lands on the terminator again instead of
            // running past it.
            --p; // a lone % at the end
            out += L'%';
            break;
        default:
            out += L'%';
            out += *p;
            break;
        }
    }
    va_end(args);
    return out;
}

// The UTF-8 copy is made from m_message because the parameter has already been moved from; this
// needs m_message to be declared before m_utf8.
CLtException::CLtException(std::wstring message) : m_message(std::move(message)), m_utf8(plat::ToUtf8(m_message))
{
}

std::wstring CWhitespaceUtils::ApplyRule(const std::wstring& text, WhitespaceRule rule)
{
    switch (rule) {
    case WhitespaceRule_Replace:
        return Replace(text);
    case WhitespaceRule_Collapse:
        return Collapse(text);
    default:
        return text;
    }
}

std::wstring CWhitespaceUtils::Replace(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c == L'\t' || c == L'\n' || c == L'\r')
            c = L' ';
    }
    return out;
}

std::wstring CWhitespaceUtils::Collapse(const std::wstring& text)
{
    std::wstring out;
    bool pendingSpace = false;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') {
            // A run of blanks is only remembered here and written as one space before the next
            // visible character, so runs at either end vanish: "  a  b " becomes "a b".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += L' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

std::int32_t CConversions::i4FromString(const std::wstring& text, WhitespaceRule rule)
{
    const std::wstring value = CWhitespaceUtils::ApplyRule(text, rule);
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == L'+' || value[i] == L'-')) {
        negative = value[i] == L'-';
        ++i;
    }
    if (i == value.size())
        throw CLtInvalidValueException(FormatString(L"The value [%s] is not a valid i4", text.c_str()));
    std::int64_t result = 0;
    for (; i < value.size(); ++i) {
        if (value[i] < L'0' || value[i] > L'9')
            throw CLtInvalidValueException(FormatString(L"The value [%s] is not a valid i4", text.c_str()));
        result = result * 10 + (value[i] - L'0');
        // Tested after each digit, so the 64-bit total cannot overflow however long the text is.
        // The bound is one above the i4 maximum because the sign is not applied yet: "-2147483648"
        // must pass here, while "2147483648" is caught by the later check.
        if (result > 2147483648LL)
            throw CLtInvalidValueException(FormatString(L"The value [%s] is outside the range of an i4", text.c_str()));
    }
    if (negative)
        result = -result;
    if (result > 2147483647LL)
        throw CLtInvalidValueException(FormatString(L"The value [%s] is outside the range of an i4", text.c_str()));
    return static_cast<std::int32_t>(result);
}

// Matching is case-sensitive, so "TRUE" throws; blanks around the word are accepted only when the
// rule is Collapse.
bool CConversions::booleanFromString(const std::wstring& text, WhitespaceRule rule)
{
    const std::wstring value = CWhitespaceUtils::ApplyRule(text, rule);
    if (value == L"true" || value == L"1")
        return true;
    if (value == L"false" || value == L"0")
        return false;
    throw CLtInvalidValueException(FormatString(L"The value [%s] is not a valid boolean", text.c_str()));
}

std::wstring CConversions::i4ToString(std::int32_t value)
{
    return std::to_wstring(value);
}

std::wstring CConversions::booleanToString(bool value)
{
    return value ? L"true" : L"false";
}

CBinaryData::CBinaryData(const void* data, std::size_t length)
    : m_bytes(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length)
{
}

namespace {
// The mutex and the map are function-local statics, created on first use, so a monitor inside a
// static object of another source file can already count.
std::mutex& MonitorMutex()
{
    static std::mutex m;
    return m;
}
std::map<std::wstring, long>& MonitorCounts()
{
    static std::map<std::wstring, long> counts;
    return counts;
}
void MonitorAdd(const wchar_t* name, long delta)
{
    std::lock_guard<std::mutex> lock(MonitorMutex());
    MonitorCounts()[name ? name : L""] += delta;
}
} // namespace

CInstanceMonitor::CInstanceMonitor(const wchar_t* className) : m_className(className)
{
    MonitorAdd(m_className, 1);
}

// A copy counts as a further instance, because its destructor will subtract one as well.
CInstanceMonitor::CInstanceMonitor(const CInstanceMonitor& other) : m_className(other.m_className)
{
    MonitorAdd(m_className, 1);
}

CInstanceMonitor::~CInstanceMonitor()
{
    MonitorAdd(m_className, -1);
}

long CInstanceMonitor::GetTotalLiveCount()
{
    std::lock_guard<std::mutex> lock(MonitorMutex());
    long total = 0;
    for (const auto& entry : MonitorCounts())
        total += entry.second;
    return total;
}

LtVariant::LtVariant() = default;

LtVariant::LtVariant(const LtVariant& other)
    : m_type(other.m_type), m_i4(other.m_i4), m_bool(other.m_bool), m_string(other.m_string), m_object(other.m_object)
{
    if (m_object)
        m_object->AddRef();
}

LtVariant& LtVariant::operator=(const LtVariant& other)
{
    if (this != &other) {
        // The new reference is taken before SetInvalid gives up the old one, so releasing the old
        // object cannot destroy the new one with it.
        if (other.m_object)
            other.m_object->AddRef();
        SetInvalid();
        m_type = other.m_type;
        m_i4 = other.m_i4;
        m_bool = other.m_bool;
        m_string = other.m_string;
        m_object = other.m_object;
    }
    return *this;
}

LtVariant::~LtVariant()
{
    SetInvalid();
}

void LtVariant::SetInvalid()
{
    // The variant is emptied before Release, which may destroy the object and run code that looks
    // at this variant again. The old number and flag stay in their fields, but the getters' type
    // check keeps them out of reach.
    CXmlObjectBase* old = m_object;
    m_object = nullptr;
    m_type = Invalid;
    m_string.clear();
    if (old)
        old->Release();
}

void LtVariant::SetI4(std::int32_t value)
{
    SetInvalid();
    m_type = I4;
    m_i4 = value;
}

void LtVariant::SetBoolean(bool value)
{
    SetInvalid();
    m_type = Boolean;
    m_bool = value;
}

void LtVariant::SetString(const std::wstring& value)
{
    SetInvalid();
    m_type = String;
    m_string = value;
}

void LtVariant::SetXmlObject(CXmlObjectBase* object)
{
    // AddRef comes first because the caller may pass the object already held here: with a count of
    // 1 it goes to 2 and back to 1, whereas the reverse order would destroy it. A null object is
    // stored too, and GetXmlObject then returns null without throwing.
    if (object)
        object->AddRef();
    SetInvalid();
    m_type = XmlObject;
    m_object = object;
}

void LtVariant::SetXmlCollection(CXmlCollectionBase* collection)
{
    if (collection)
        collection->AddRef();
    SetInvalid();
    m_type = XmlCollection;
    m_object = collection;
}

void LtVariant::CheckType(Type type) const
{
    if (m_type != type)
        throw CLtInvalidStateException(L"The variant does not hold a value of the requested type");
}

std::int32_t LtVariant::GetI4() const
{
    CheckType(I4);
    return m_i4;
}

bool LtVariant::GetBoolean() const
{
    CheckType(Boolean);
    return m_bool;
}

const std::wstring& LtVariant::GetString() const
{
    CheckType(String);
    return m_string;
}

// The pointer is lent without an AddRef; a caller that keeps it beyond the variant's next change
// needs its own reference.
CXmlObjectBase* LtVariant::GetXmlObject() const
{
    CheckType(XmlObject);
    return m_object;
}

CXmlCollectionBase* LtVariant::GetXmlCollection() const
{
    CheckType(XmlCollection);
    // The downcast holds because the XmlCollection tag is set only by SetXmlCollection or copied
    // together with its pointer.
    return static_cast<CXmlCollectionBase*>(m_object);
}

} // namespace LtXmlLib20
