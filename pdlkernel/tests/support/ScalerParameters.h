#pragma once
// Scaling component tests: parameters of one text or number, of integers, and the call
// parameters of a band (its produce windows for the component to fill in).
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"

#include <cstdint>
#include <vector>

namespace scalerparams {

inline PtrOf<IParameter> text(const char* name, const char* value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    p->SetString(0, value);
    return p;
}

inline PtrOf<IParameter> number(const char* name, double value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    p->SetDouble(0, value);
    return p;
}

inline PtrOf<IParameter> ints(const char* name, std::vector<int32_t> values, int category = 1)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, static_cast<uint32_t>(values.size()), category);
    for (uint32_t i = 0; i < values.size(); ++i)
        p->SetInteger(i, values[i]);
    return p;
}

inline PtrOf<CBA_IBase> callParameters()
{
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> held(set);
    set->addParameter(ints("Buffer_Produce_Window", { 0, 0, 0, 0 }, 4));
    set->addParameter(ints("Last_Produce_Window", { 0 }, 4));
    return PtrOf<CBA_IBase>(static_cast<CBA_BaseComponent*>(set));
}

} // namespace scalerparams
