#pragma once
// Synchronisation and security wrappers of the client library, and its named locks: counting
// semaphores named "SEM32/HURRY/<key>" in the platform root's local namespace, so every process
// of the root that makes the same key shares one kernel object.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include "plat/Handle.h"

namespace qel_security {

class ISecurityDescriptor {
public:
    virtual ~ISecurityDescriptor() = default;
    virtual const std::uint32_t* Value() const = 0;
    virtual void SetValue(const std::uint32_t* value) = 0;
};

// An owned copy of a 32-bit value, or none.
class SecurityDescriptor : public ISecurityDescriptor {
public:
    explicit SecurityDescriptor(const std::uint32_t* value = nullptr) { SetValue(value); }
    SecurityDescriptor(const SecurityDescriptor& other) : ISecurityDescriptor() { SetValue(other.Value()); }
    SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;
    const std::uint32_t* Value() const override { return m_value.get(); }
    void SetValue(const std::uint32_t* value) override
    {
        m_value = value ? std::make_unique<std::uint32_t>(*value) : nullptr;
    }

private:
    std::unique_ptr<std::uint32_t> m_value;
};

class ISecurityAttributes {
public:
    virtual ~ISecurityAttributes() = default;
    virtual std::int32_t Inherit() const = 0;
    virtual std::uint8_t SetInherit(std::int32_t inherit) = 0;
    virtual const SecurityDescriptor* Descriptor() const = 0;
    virtual void SetDescriptor(const SecurityDescriptor* descriptor) = 0;
};

// Always holds a descriptor after construction, even for a null value.
class SecurityAttributes : public ISecurityAttributes {
public:
    SecurityAttributes(std::int32_t inherit, const std::uint32_t* value)
        : m_inherit(inherit), m_descriptor(std::make_unique<SecurityDescriptor>(value))
    {
    }
    std::int32_t Inherit() const override { return m_inherit; }
    std::uint8_t SetInherit(std::int32_t inherit) override
    {
        m_inherit = inherit;
        return static_cast<std::uint8_t>(inherit & 0xff);
    }
    const SecurityDescriptor* Descriptor() const override { return m_descriptor.get(); }
    void SetDescriptor(const SecurityDescriptor* descriptor) override
    {
        m_descriptor = descriptor ? std::make_unique<SecurityDescriptor>(*descriptor) : nullptr;
    }

private:
    std::int32_t m_inherit;
    std::unique_ptr<SecurityDescriptor> m_descriptor;
};

} // namespace qel_security

namespace qel_mt {

class ISynchro {
public:
    virtual ~ISynchro() = default;
    virtual std::int32_t Wait(std::uint32_t milliseconds) = 0;
    virtual std::int32_t Release() = 0;
    virtual const char* Name() const = 0;
    virtual bool IsSignaled() = 0;
};

class SynchroBase : public ISynchro {
public:
    explicit SynchroBase(const char* name) : m_name(name ? name : "") { }
    ~SynchroBase() override;
    SynchroBase(const SynchroBase&) = delete;
    SynchroBase& operator=(const SynchroBase&) = delete;

    // 0..63 signalled and 128..191 abandoned as they are, 256 timed out, -1 failed. All bits
    // set waits without limit.
    std::int32_t Wait(std::uint32_t milliseconds) override;
    std::int32_t Release() override { return 0; }
    const char* Name() const override { return m_name.empty() ? nullptr : m_name.c_str(); }
    // Free: taken and given back at once, true. Held: false.
    bool IsSignaled() override;
    // Replaces the handle by a new one on the same object (named objects only; the platform
    // duplicates no handle of an unnamed one, whose handle then becomes null).
    virtual void Duplicate(const qel_security::ISecurityAttributes* attributes, bool closeSource);

protected:
    std::string m_name;
    plat::HANDLE m_handle { nullptr };
};

class SynchroException : public std::exception {
public:
    explicit SynchroException(std::int32_t code) : m_code(code) { }
    std::int32_t Code() const { return m_code; }
    const char* what() const noexcept override { return "semaphore not created"; }

private:
    std::int32_t m_code;
};

class Semaphore : public SynchroBase {
public:
    // Creates the semaphore, or opens the existing one of that name (`existed` then true and
    // the counts given here are ignored). Throws SynchroException with the system error.
    Semaphore(std::int32_t maximumCount, std::int32_t initialCount, const char* name,
        const qel_security::ISecurityAttributes* attributes = nullptr, bool* existed = nullptr);
    std::int32_t Release() override { return Release(1, nullptr); }
    // 0, or -1 (past the maximum nothing changes).
    std::int32_t Release(std::int32_t count, std::int32_t* previous);
};

} // namespace qel_mt

namespace vrt {

// "SEM32/HURRY/<key>"; the key 10018 gives the empty name (an unnamed semaphore).
std::string MakeLockName(std::uint32_t key);
// A semaphore of maximum 150 under that name, or null when it cannot be made.
qel_mt::Semaphore* CreateNamedLock(std::uint32_t key, std::int32_t initialCount);
// No lock: 1. Mode 1 tries without waiting, any other mode waits without limit; 0 when taken.
std::int32_t Lock(qel_mt::Semaphore* lock, std::int32_t mode);
void Unlock(qel_mt::Semaphore* lock);
void DestroyLock(qel_mt::Semaphore* lock);

} // namespace vrt
