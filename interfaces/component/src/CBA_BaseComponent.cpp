/*
 * Implements reference counting and interface lookup for both component bases. Counts start at 0
 * and change under one lock per base; the release that takes a count from 1 to 0 calls
 * FinalRelease. The first base answers queries from a table filled by RegisterInterface, while the
 * second asks virtual functions and builds its interface list anew for each listing call.
 */
#include "framework/CBA_BaseComponent.h"

#include <cstring>
#include <mutex>

namespace cba {

// The id is parsed on first use, which makes it usable from constructors of static objects in
// other source files.
const CBA_UUID& iid_CBA_IBase()
{
    static const CBA_UUID id("5f7c9b5e-ee9f-11d3-8010-000629ee2d57");
    return id;
}

const CBA_UUID& iid_IFactory()
{
    static const CBA_UUID id("938a8f52-c615-11d4-8061-000629ee2d57");
    return id;
}

} // namespace cba

namespace {

// One re-entrant lock per base class guards every count of that base: FinalRelease runs under
// it and may release further components on the same thread.
std::recursive_mutex& baseLock1()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& baseLock2()
{
    static std::recursive_mutex lock;
    return lock;
}

template <class Component>
int32_t addRef(std::recursive_mutex& lock, int32_t& count)
{
    std::lock_guard guard(lock);
    return ++count;
}

template <class Component>
int32_t release(std::recursive_mutex& lock, int32_t& count, Component* self)
{
    std::lock_guard guard(lock);
    // Kept in a local because FinalRelease may destroy the component and the count with it. After
    // that call only locals and the static lock are touched.
    const int32_t old = count;
    count = old - 1;
    if (old == 1)
        self->FinalRelease();
    return old - 1;
}

// Cuts names to 127 characters and turns null into an empty name.
void copyName(char (&dst)[128], const char* src)
{
    dst[0] = '\0';
    if (src) {
        std::strncpy(dst, src, sizeof dst - 1);
        dst[sizeof dst - 1] = '\0';
    }
}

} // namespace

// The root interface is registered first and so has index 0.
CBA_BaseComponent::CBA_BaseComponent() { RegisterInterface(cba::iid_CBA_IBase(), this, "CBA_IBase"); }

CBA_BaseComponent::~CBA_BaseComponent() = default;

// The table takes no reference on the part, since a component counting itself would never reach 0.
// Duplicate ids are not rejected; a query finds the one registered first.
void CBA_BaseComponent::RegisterInterface(const CBA_UUID& id, CBA_IBase* part, const char* name)
{
    Entry e;
    e.id = id;
    e.part = part;
    copyName(e.name, name);
    m_table.push_back(e);
}

int32_t CBA_BaseComponent::AddRef() { return addRef<CBA_BaseComponent>(baseLock1(), m_count); }

int32_t CBA_BaseComponent::Release() { return release(baseLock1(), m_count, this); }

int CBA_BaseComponent::QueryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out)
{
    for (const Entry& e : m_table) {
        if (e.id == id) {
            out.assign(e.part);
            return 1;
        }
    }
    // Leaves out as it was, unlike the second base, which empties it.
    return 2;
}

int CBA_BaseComponent::GetInterfaceCount() { return static_cast<int>(m_table.size()); }

// The array must have room for GetInterfaceCount entries, as no size is passed.
void CBA_BaseComponent::GetInterfaceIds(CBA_UUID* ids)
{
    if (!ids)
        return;
    for (size_t i = 0; i < m_table.size(); ++i)
        ids[i] = m_table[i].id;
}

const char* CBA_BaseComponent::GetInterfaceName(int index)
{
    // An index out of range gives null here, but an empty string in the second base.
    if (index < 0 || index >= static_cast<int>(m_table.size()))
        return nullptr;
    return m_table[static_cast<size_t>(index)].name;
}

int32_t CBA_BaseComponent2::AddRef() { return addRef<CBA_BaseComponent2>(baseLock2(), m_count); }

int32_t CBA_BaseComponent2::Release() { return release(baseLock2(), m_count, this); }

// Knows only the root id; a component with more interfaces must override this to have them found.
CBA_IBase* CBA_BaseComponent2::FindInterface(const CBA_UUID& id) { return id == cba::iid_CBA_IBase() ? this : nullptr; }

int CBA_BaseComponent2::QueryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out)
{
    // Assigning null releases what out held before, so a failed query leaves it empty.
    out.assign(FindInterface(id));
    return out ? 1 : 2;
}

void CBA_BaseComponent2::addInterface(InterfaceList& list, const CBA_UUID& id, const char* name)
{
    for (const auto& entry : list)
        if (entry.first == id)
            return;
    list.emplace_back(id, name ? name : "");
}

CBA_BaseComponent2::InterfaceList CBA_BaseComponent2::collect()
{
    InterfaceList list;
    // Added before the component's own entries, so the root keeps index 0 and a repeat through
    // addInterface is skipped.
    addInterface(list, cba::iid_CBA_IBase(), "CBA_IBase");
    CollectInterfaces(list);
    return list;
}

int CBA_BaseComponent2::GetInterfaceCount()
{
    InterfaceList list = collect();
    return static_cast<int>(list.size());
}

void CBA_BaseComponent2::GetInterfaceIds(CBA_UUID* ids)
{
    if (!ids)
        return;
    InterfaceList list = collect();
    for (size_t i = 0; i < list.size(); ++i)
        ids[i] = list[i].first;
}

const char* CBA_BaseComponent2::GetInterfaceName(int index)
{
    // One shared buffer for every component of this base, valid until the next call.
    static char name[128];
    name[0] = '\0';
    InterfaceList list = collect();
    // The name is copied out because the list ends with this call, and a pointer into it would
    // dangle.
    if (index >= 0 && index < static_cast<int>(list.size()))
        copyName(name, list[static_cast<size_t>(index)].second.c_str());
    return name;
}
