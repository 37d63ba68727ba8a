/*
 * Declares a parameter made of a name, flags and a fixed number of values of a single type. The
 * type field tells which of the six vectors is in use; the others are empty, and changing the type
 * discards what was held. Instances come from create and are deleted by FinalRelease, so they live
 * on the heap.
 */
#pragma once
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameter.h"

#include <optional>
#include <string>
#include <vector>

class Parameter : public CBA_BaseComponent, public IParameter {
public:
    static PtrOf<IParameter>& create(PtrOf<IParameter>& out);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    const char* GetName() override { return m_name; }
    int GetType() override { return m_type; }
    uint32_t GetCount() override { return m_count; }
    int SetInteger(uint32_t index, int32_t value) override;
    int SetDouble(uint32_t index, double value) override;
    int SetString(uint32_t index, const char* text) override;
    int SetWideString(uint32_t index, const wchar_t* text) override;
    int SetObject(uint32_t index, PtrOf<CBA_IBase> value) override;
    PtrOf<CBA_IBase>& GetObject(PtrOf<CBA_IBase>& out, uint32_t index) override;
    int Init(const char* name, uint32_t count, int flags) override;
    int Copy(PtrOf<IParameter> destination) override;
    int SetUnsigned(uint32_t index, uint32_t value) override;
    int SetName(const char* name) override;
    PtrOf<IParameter>& Clone(PtrOf<IParameter>& out) override;
    int32_t GetInteger(uint32_t index) override;
    const char* GetString(uint32_t index) override;
    const wchar_t* GetWideString(uint32_t index) override;
    double GetDouble(uint32_t index) override;
    uint32_t GetUnsigned(uint32_t index) override;
    int GetFlags() override { return m_flags; }
    int SetFlags(int flags) override
    {
        m_flags = flags;
        return 1;
    }

private:
    Parameter();
    ~Parameter() override = default;

    void checkIndex(uint32_t index) const;
    void discardValues();
    void switchTo(int type);
    int storeName(const char* name);
    // Init without the count check: a copy of a never-initialised parameter has count 0.
    void reinit(const char* name, uint32_t count, int flags);

    // Room for 64 bytes of name plus the terminator.
    char m_name[65] = "no_name";
    // 1 integer, 2 unsigned, 3 string, 4 wide string, 5 double, 6 object; 0 while no value is set.
    int m_type { 0 };
    // 0 until Init, and the size of the vector in use once m_type is not 0.
    uint32_t m_count { 0 };
    std::vector<int32_t> m_ints;
    std::vector<uint32_t> m_unsigneds;
    std::vector<double> m_doubles;
    // An empty optional marks an entry that is not set, which an empty string could not.
    std::vector<std::optional<std::string>> m_texts;
    std::vector<std::optional<std::wstring>> m_wideTexts;
    std::vector<PtrOf<CBA_IBase>> m_objects;
    int m_flags { 4 };
};
