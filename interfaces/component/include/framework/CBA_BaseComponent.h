#pragma once
// The two component base classes: reference count under a process-wide lock per base, and
// interface lookup by id (a table for the first base, FindInterface for the second).
#include "framework/CBA_IBase.h"

#include <string>
#include <utility>
#include <vector>

namespace cba {
// Identifiers the kernel compares often, parsed once.
const CBA_UUID& iid_CBA_IBase();
const CBA_UUID& iid_IFactory();
} // namespace cba

class CBA_BaseComponent : public CBA_IBase {
public:
    CBA_BaseComponent();
    CBA_BaseComponent(const CBA_BaseComponent&) = delete;
    CBA_BaseComponent& operator=(const CBA_BaseComponent&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    int QueryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override;
    int GetInterfaceCount() override;
    void GetInterfaceIds(CBA_UUID* ids) override;
    const char* GetInterfaceName(int index) override;
    virtual ~CBA_BaseComponent();
    virtual void FinalRelease() = 0;

    void RegisterInterface(const CBA_UUID& id, CBA_IBase* part, const char* name);

private:
    struct Entry {
        CBA_UUID id;
        CBA_IBase* part { nullptr };
        char name[128] {};
    };
    std::vector<Entry> m_table;
    int32_t m_count { 0 };
};

class CBA_BaseComponent2 : public CBA_IBase {
public:
    using InterfaceList = std::vector<std::pair<CBA_UUID, std::string>>;

    CBA_BaseComponent2() = default;
    CBA_BaseComponent2(const CBA_BaseComponent2&) = delete;
    CBA_BaseComponent2& operator=(const CBA_BaseComponent2&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    int QueryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override;
    int GetInterfaceCount() override;
    void GetInterfaceIds(CBA_UUID* ids) override;
    const char* GetInterfaceName(int index) override;
    virtual ~CBA_BaseComponent2() = default;
    virtual void FinalRelease() = 0;
    virtual CBA_IBase* FindInterface(const CBA_UUID& id);
    virtual void CollectInterfaces(InterfaceList& out) = 0;

protected:
    // Adds (id, name) unless the id is already listed.
    static void addInterface(InterfaceList& list, const CBA_UUID& id, const char* name);

private:
    InterfaceList collect();

    int32_t m_count { 0 };
};
