#pragma once
// The object base of the graphics framework: interface lookup, a named property bag,
// reference counting and class-level storage. Interfaces are composed with `extends` as
// virtual bases, so every object holds exactly one IObject however many interfaces lead to it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "quorb/HvzExport.h"
#include "quorb/jyq_string.h"

namespace quorb {

enum property_access_type {
    property_access_none = 0,
    property_access_read = 1,
    property_access_write = 2,
    property_access_read_write = 3,
};

class HVZ_API IInterface {
public:
    // Both answer null for a name the object does not expose.
    virtual void* QueryRurorInterface(const char* name) = 0;
    virtual const void* QueryRurorConstInterface(const char* name) const = 0;
    virtual ~IInterface() = default;
};

class HVZ_API IStringProperties : public virtual IInterface {
public:
    class HVZ_API IPropertyVisitor {
    public:
        virtual ~IPropertyVisitor() = default;
        // True to go on with the enumeration.
        virtual bool Visit(const char* name, const char* value, void* context) = 0;
    };

    virtual property_access_type SetProperty(const char* name, const char* value) = 0;
    // The text of the property; `access` (may be null) receives its access, none when absent.
    virtual jyq_string GetProperty(const char* name, property_access_type* access) const = 0;
    virtual property_access_type GetPropertyAccess(const char* name) const = 0;
    virtual bool HasOptionalProperties() const = 0;
    virtual std::size_t GetPropertiesCount() const = 0;
    // Fills up to namesCount names and valuesCount values (and accesses, when not null) in
    // insertion order; returns the number of properties.
    virtual std::size_t ListProperties(jyq_string* names, std::size_t namesCount, jyq_string* values,
        std::size_t valuesCount, property_access_type* accesses) const = 0;
    // Visits the named properties that exist, in the order given; returns the visits made.
    virtual std::size_t EnumProperties(
        const char* const* names, std::size_t count, IPropertyVisitor& visitor, void* context) const = 0;
    // Visits every property in insertion order; returns the visits made.
    virtual std::size_t EnumProperties(IPropertyVisitor& visitor, void* context) const = 0;
};

class HVZ_API IProperties : public virtual IStringProperties {
public:
    using IStringProperties::GetProperty;
    using IStringProperties::SetProperty;

    virtual property_access_type SetProperty(const char* name, double value) = 0;
    virtual property_access_type SetProperty(const char* name, std::uint64_t value) = 0;
    virtual property_access_type SetProperty(const char* name, std::int64_t value) = 0;
    virtual property_access_type SetProperty(const char* name, std::uint32_t value) = 0;
    virtual property_access_type SetProperty(const char* name, std::int32_t value) = 0;
    virtual property_access_type SetProperty(const char* name, bool value) = 0;
    // 1 when the property exists and its text reads as the type, else 0 (value unchanged).
    virtual int GetProperty(const char* name, double& value) const = 0;
    virtual int GetProperty(const char* name, std::uint64_t& value) const = 0;
    virtual int GetProperty(const char* name, std::int64_t& value) const = 0;
    virtual int GetProperty(const char* name, std::uint32_t& value) const = 0;
    virtual int GetProperty(const char* name, std::int32_t& value) const = 0;
    virtual int GetProperty(const char* name, bool& value) const = 0;
};

class HVZ_API IDiscardable : public virtual IInterface {
public:
    // The holder gives up the object it was handed.
    virtual void Discard() = 0;
};

class PropertyBag;

class HVZ_API IObject : public virtual IProperties, public virtual IDiscardable {
public:
    ~IObject() override;

    void* QueryRurorInterface(const char* name) override;
    const void* QueryRurorConstInterface(const char* name) const override;

    using IProperties::GetProperty;
    using IProperties::SetProperty;
    property_access_type SetProperty(const char* name, const char* value) override;
    jyq_string GetProperty(const char* name, property_access_type* access) const override;
    property_access_type GetPropertyAccess(const char* name) const override;
    bool HasOptionalProperties() const override;
    std::size_t GetPropertiesCount() const override;
    std::size_t ListProperties(jyq_string* names, std::size_t namesCount, jyq_string* values, std::size_t valuesCount,
        property_access_type* accesses) const override;
    std::size_t EnumProperties(
        const char* const* names, std::size_t count, IPropertyVisitor& visitor, void* context) const override;
    std::size_t EnumProperties(IPropertyVisitor& visitor, void* context) const override;
    property_access_type SetProperty(const char* name, double value) override;
    property_access_type SetProperty(const char* name, std::uint64_t value) override;
    property_access_type SetProperty(const char* name, std::int64_t value) override;
    property_access_type SetProperty(const char* name, std::uint32_t value) override;
    property_access_type SetProperty(const char* name, std::int32_t value) override;
    property_access_type SetProperty(const char* name, bool value) override;
    int GetProperty(const char* name, double& value) const override;
    int GetProperty(const char* name, std::uint64_t& value) const override;
    int GetProperty(const char* name, std::int64_t& value) const override;
    int GetProperty(const char* name, std::uint32_t& value) const override;
    int GetProperty(const char* name, std::int32_t& value) const override;
    int GetProperty(const char* name, bool& value) const override;

    // release().
    void Discard() override;

    // Reference counting, safe across threads. A new object holds one reference. The last
    // release destroys an object made with the class operator new through its deleting
    // destructor; an object on the stack or inside another is never deleted by it.
    // Both answer the new count.
    virtual long duplicate() const;
    virtual long release() const;
    // True for an object made with operator new (size, true).
    virtual bool is_self_managed() const;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, bool flag);
    static void operator delete(void* storage);
    static void operator delete(void* storage, bool flag);
    static void operator delete[](void* storage);

protected:
    IObject();
    // The copy starts with one reference and an empty property bag.
    IObject(const IObject& other);
    IObject& operator=(const IObject&) { return *this; }

    // Synchronisation hooks; the base takes no lock.
    virtual bool AcquireReadSynchro() const;
    virtual bool AcquireWriteSynchro() const;
    virtual void ReleaseReadSynchro() const;
    virtual void ReleaseWriteSynchro() const;

private:
    mutable std::atomic<long> m_references { 1 };
    bool m_heap { false };
    bool m_selfManaged { false };
    PropertyBag* m_properties { nullptr };
};

struct no_interface { };

namespace traits {

template <class... Interfaces>
struct virtual_bases : public virtual Interfaces... {
};

template <class Bases, class... Rest>
struct filter_interfaces;
template <class... Kept>
struct filter_interfaces<virtual_bases<Kept...>> {
    using type = virtual_bases<Kept...>;
};
template <class... Kept, class... Rest>
struct filter_interfaces<virtual_bases<Kept...>, no_interface, Rest...> {
    using type = typename filter_interfaces<virtual_bases<Kept...>, Rest...>::type;
};
template <class... Kept, class First, class... Rest>
struct filter_interfaces<virtual_bases<Kept...>, First, Rest...> {
    using type = typename filter_interfaces<virtual_bases<Kept..., First>, Rest...>::type;
};

// Derives virtually from each listed interface; no_interface fills unused places.
template <class I1, class I2 = no_interface, class I3 = no_interface, class I4 = no_interface, class I5 = no_interface>
struct extends_base : public filter_interfaces<virtual_bases<>, I1, I2, I3, I4, I5>::type {
};

} // namespace traits

template <class I1, class I2 = no_interface, class I3 = no_interface, class I4 = no_interface, class I5 = no_interface>
struct extends : public traits::extends_base<I1, I2, I3, I4, I5> {
};

} // namespace quorb
