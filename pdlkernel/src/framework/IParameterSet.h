#pragma once
// Parameters under unique names; flags select them by mask (7: all).
#include "framework/IParameter.h"

class IParameterSet : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual uint32_t GetParameterCount(int mask) = 0;
    // 1 done, 0 no such name, 4 type differs, 5 count differs, 6 the stored one has flags 2.
    virtual int SetParameter(PtrOf<IParameter> source) = 0;
    // 1 found, 3 not found.
    virtual int GetParameter(const char* name, PtrOf<IParameter> destination) = 0;
    virtual int GetParameters(PtrOf<IParameter>* array, int mask) = 0;

protected:
    ~IParameterSet() = default;
};

using PtrOf_IParameterSet = PtrOf<IParameterSet>;
