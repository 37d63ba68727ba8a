#pragma once
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameterSet.h"

#include <string>
#include <vector>

class ParameterSet : public CBA_BaseComponent, public IParameterSet {
public:
    // A new set without a reference; null when it cannot be allocated.
    static ParameterSet* create();

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t GetParameterCount(int mask) override;
    int SetParameter(PtrOf<IParameter> source) override;
    int GetParameter(const char* name, PtrOf<IParameter> destination) override;
    int GetParameters(PtrOf<IParameter>* array, int mask) override;

    // Stores a copy unless the name (case-sensitive) is taken: 1 added, 0 taken.
    int addParameter(PtrOf<IParameter> source);

private:
    ParameterSet();
    ~ParameterSet() override = default;

    int find(const char* name) const;

    std::vector<PtrOf<IParameter>> m_parameters;
    std::vector<std::string> m_names;
};
