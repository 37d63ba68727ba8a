#include "quorb/IObject.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorb {

// Named texts in insertion order. Typed values are kept as their text.
class PropertyBag {
public:
    std::vector<std::pair<std::string, std::string>> entries;

    std::string* Find(const char* name)
    {
        for (auto& entry : entries)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    }
    const std::string* Find(const char* name) const
    {
        return const_cast<PropertyBag*>(this)->Find(name);
    }
};

namespace {

// The block the class operator new handed out last on this thread. The IObject part is
// constructed first in every complete object, so the constructor that finds its own address
// inside this block belongs to the object just allocated; it clears the record, so objects
// embedded in that object (constructed later) are not taken for heap objects.
struct LastAllocation {
    char* begin { nullptr };
    std::size_t size { 0 };
    bool flag { false };
};
thread_local LastAllocation t_lastAllocation;

void* Allocate(std::size_t size, bool flag)
{
    void* storage = ::operator new(size);
    t_lastAllocation = { static_cast<char*>(storage), size, flag };
    return storage;
}

template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    if constexpr (std::is_same_v<T, double>) {
        const double parsed = std::strtod(text.c_str(), &end);
        if (errno || *end)
            return false;
        value = parsed;
    } else if constexpr (std::is_signed_v<T>) {
        const long long parsed = std::strtoll(text.c_str(), &end, 10);
        if (errno || *end || parsed < static_cast<long long>(std::numeric_limits<T>::min())
            || parsed > static_cast<long long>(std::numeric_limits<T>::max()))
            return false;
        value = static_cast<T>(parsed);
    } else {
        if (text[0] == '-')
            return false;
        const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
        if (errno || *end || parsed > std::numeric_limits<T>::max())
            return false;
        value = static_cast<T>(parsed);
    }
    return true;
}

} // namespace

IObject::IObject()
{
    LastAllocation& last = t_lastAllocation;
    const char* self = reinterpret_cast<const char*>(this);
    if (last.begin && self >= last.begin && self < last.begin + last.size) {
        m_heap = true;
        m_selfManaged = last.flag;
        last = {};
    }
}

IObject::IObject(const IObject&) : IObject() { }

IObject::~IObject() { delete m_properties; }

void* IObject::QueryRurorInterface(const char*) { return nullptr; }

const void* IObject::QueryRurorConstInterface(const char*) const { return nullptr; }

property_access_type IObject::SetProperty(const char* name, const char* value)
{
    if (!name || !*name)
        return property_access_none;
    if (!m_properties)
        m_properties = new PropertyBag;
    std::string text(value ? value : "");
    if (std::string* existing = m_properties->Find(name))
        existing->swap(text);
    else
        m_properties->entries.emplace_back(name, std::move(text));
    return property_access_read_write;
}

jyq_string IObject::GetProperty(const char* name, property_access_type* access) const
{
    const std::string* value = (name && m_properties) ? m_properties->Find(name) : nullptr;
    if (access)
        *access = value ? property_access_read_write : property_access_none;
    return jyq_string(value ? value->c_str() : "");
}

property_access_type IObject::GetPropertyAccess(const char* name) const
{
    property_access_type access = property_access_none;
    GetProperty(name, &access);
    return access;
}

bool IObject::HasOptionalProperties() const { return true; }

std::size_t IObject::GetPropertiesCount() const
{
    return m_properties ? m_properties->entries.size() : 0;
}

std::size_t IObject::ListProperties(jyq_string* names, std::size_t namesCount, jyq_string* values,
    std::size_t valuesCount, property_access_type* accesses) const
{
    const std::size_t count = GetPropertiesCount();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& entry = m_properties->entries[i];
        if (names && i < namesCount)
            names[i] = entry.first.c_str();
        if (values && i < valuesCount) {
            values[i] = entry.second.c_str();
            if (accesses)
                accesses[i] = property_access_read_write;
        }
    }
    return count;
}

std::size_t IObject::EnumProperties(const char* const* names, std::size_t count,
    IPropertyVisitor& visitor, void* context) const
{
    std::size_t visits = 0;
    for (std::size_t i = 0; names && m_properties && i < count; ++i) {
        const std::string* value = names[i] ? m_properties->Find(names[i]) : nullptr;
        if (!value)
            continue;
        ++visits;
        if (!visitor.Visit(names[i], value->c_str(), context))
            break;
    }
    return visits;
}

std::size_t IObject::EnumProperties(IPropertyVisitor& visitor, void* context) const
{
    std::size_t visits = 0;
    for (std::size_t i = 0; i < GetPropertiesCount(); ++i) {
        // Copies: the visitor may change the bag.
        const std::string name = m_properties->entries[i].first;
        const std::string value = m_properties->entries[i].second;
        ++visits;
        if (!visitor.Visit(name.c_str(), value.c_str(), context))
            break;
    }
    return visits;
}

property_access_type IObject::SetProperty(const char* name, double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return SetProperty(name, static_cast<const char*>(text));
}

property_access_type IObject::SetProperty(const char* name, std::uint64_t value)
{
    return SetProperty(name, std::to_string(value).c_str());
}

property_access_type IObject::SetProperty(const char* name, std::int64_t value)
{
    return SetProperty(name, std::to_string(value).c_str());
}

property_access_type IObject::SetProperty(const char* name, std::uint32_t value)
{
    return SetProperty(name, std::to_string(value).c_str());
}

property_access_type IObject::SetProperty(const char* name, std::int32_t value)
{
    return SetProperty(name, std::to_string(value).c_str());
}

property_access_type IObject::SetProperty(const char* name, bool value)
{
    return SetProperty(name, value ? "1" : "0");
}

namespace {

template <class T>
int GetTyped(const PropertyBag* bag, const char* name, T& value)
{
    const std::string* text = (name && bag) ? bag->Find(name) : nullptr;
    return text && ParseNumber(*text, value) ? 1 : 0;
}

} // namespace

int IObject::GetProperty(const char* name, double& value) const
{
    return GetTyped(m_properties, name, value);
}

int IObject::GetProperty(const char* name, std::uint64_t& value) const
{
    return GetTyped(m_properties, name, value);
}

int IObject::GetProperty(const char* name, std::int64_t& value) const
{
    return GetTyped(m_properties, name, value);
}

int IObject::GetProperty(const char* name, std::uint32_t& value) const
{
    return GetTyped(m_properties, name, value);
}

int IObject::GetProperty(const char* name, std::int32_t& value) const
{
    return GetTyped(m_properties, name, value);
}

int IObject::GetProperty(const char* name, bool& value) const
{
    const std::string* text = (name && m_properties) ? m_properties->Find(name) : nullptr;
    if (!text)
        return 0;
    if (*text == "1" || *text == "true")
        value = true;
    else if (*text == "0" || *text == "false")
        value = false;
    else
        return 0;
    return 1;
}

void IObject::Discard() { release(); }

long IObject::duplicate() const { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }

long IObject::release() const
{
    const long left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0 && m_heap)
        delete this;
    return left;
}

bool IObject::is_self_managed() const { return m_selfManaged; }

bool IObject::AcquireReadSynchro() const { return true; }
bool IObject::AcquireWriteSynchro() const { return true; }
void IObject::ReleaseReadSynchro() const { }
void IObject::ReleaseWriteSynchro() const { }

void* IObject::operator new(std::size_t size) { return Allocate(size, false); }

void* IObject::operator new(std::size_t size, bool flag) { return Allocate(size, flag); }

namespace {

void Free(void* storage)
{
    // A constructor that threw leaves the record of its block behind.
    if (t_lastAllocation.begin == storage)
        t_lastAllocation = {};
    ::operator delete(storage);
}

} // namespace

void IObject::operator delete(void* storage) { Free(storage); }

void IObject::operator delete(void* storage, bool) { Free(storage); }

void IObject::operator delete[](void* storage) { Free(storage); }

} // namespace quorb
