#pragma once
// Root interface of every kernel component and the interface smart pointer.
#include "framework/CBA_Exception.h"
#include "framework/CBA_UUID.h"

#include <cstdint>

template <class I>
class PtrOf;

class CBA_IBase {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // 1 found, 2 not found.
    virtual int QueryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out) = 0;
    virtual int GetInterfaceCount() = 0;
    virtual void GetInterfaceIds(CBA_UUID* ids) = 0;
    virtual const char* GetInterfaceName(int index) = 0;

protected:
    ~CBA_IBase() = default;
};

// Holds one reference on one interface; calling through an empty pointer throws CBA_NullObject.
template <class I>
class PtrOf {
public:
    PtrOf() = default;
    PtrOf(I* raw) : m_ptr(raw)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }
    PtrOf(const PtrOf& other) : PtrOf(other.m_ptr) { }
    PtrOf(PtrOf&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    ~PtrOf() { release(); }

    PtrOf& operator=(const PtrOf& other)
    {
        assign(other.m_ptr);
        return *this;
    }
    PtrOf& operator=(PtrOf&& other) noexcept
    {
        if (this != &other) {
            release();
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
        }
        return *this;
    }

    void assign(I* raw)
    {
        if (raw == m_ptr)
            return;
        release();
        m_ptr = raw;
        if (m_ptr)
            m_ptr->AddRef();
    }
    void assignFrom(const PtrOf& other) { assign(other.m_ptr); }

    I* get() const
    {
        if (!m_ptr)
            throw CBA_NullObject();
        return m_ptr;
    }
    const I* getConst() const { return get(); }
    I* operator->() const { return get(); }
    I& operator*() const { return *get(); }
    I* raw() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    void release()
    {
        I* held = m_ptr;
        m_ptr = nullptr;
        if (held)
            held->Release();
    }

private:
    I* m_ptr { nullptr };
};

using PtrOf_CBA_IBase = PtrOf<CBA_IBase>;

// The interface part a query answered, seen as the interface asked for. The caller asks with the
// id of I, so the part is an I.
template <class I>
PtrOf<I> interfaceCast(const PtrOf<CBA_IBase>& part)
{
    return PtrOf<I>(static_cast<I*>(part.raw()));
}

// Queries obj for id and hands the result out typed; 1 found, 2 not found (out unchanged).
template <class I>
int queryAs(CBA_IBase& obj, const CBA_UUID& id, PtrOf<I>& out)
{
    PtrOf<CBA_IBase> part;
    const int r = obj.QueryInterface(id, part);
    if (part)
        out.assign(static_cast<I*>(part.raw()));
    return r;
}

// Each interface part forwards the six root operations to the component base.
#define CBA_FORWARD_IBASE(Base)                                                                                        \
    int32_t AddRef() override { return Base::AddRef(); }                                                               \
    int32_t Release() override { return Base::Release(); }                                                             \
    int QueryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override { return Base::QueryInterface(id, out); }   \
    int GetInterfaceCount() override { return Base::GetInterfaceCount(); }                                             \
    void GetInterfaceIds(CBA_UUID* ids) override { Base::GetInterfaceIds(ids); }                                       \
    const char* GetInterfaceName(int index) override { return Base::GetInterfaceName(index); }
