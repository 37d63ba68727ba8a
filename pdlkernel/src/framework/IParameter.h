/*
 * Declares the contract of a parameter: values are set and read by index through accessors for
 * each type, and whole parameters can be copied or cloned. Setters answer a status, while getters
 * hand back the value itself.
 */
#pragma once
// A named, typed, fixed-length array of values (type codes 0 none, 1 int, 2 unsigned,
// 3 8-bit text, 4 wide text, 5 double, 6 interface pointer).
#include "framework/CBA_IBase.h"

class IParameter : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual const char* GetName() = 0;
    virtual int GetType() = 0;
    virtual uint32_t GetCount() = 0;
    // Indexes start at 0, so a parameter of count 3 uses 0 to 2.
    virtual int SetInteger(uint32_t index, int32_t value) = 0;
    virtual int SetDouble(uint32_t index, double value) = 0;
    virtual int SetString(uint32_t index, const char* text) = 0;
    virtual int SetWideString(uint32_t index, const wchar_t* text) = 0;
    virtual int SetObject(uint32_t index, PtrOf<CBA_IBase> value) = 0;
    virtual PtrOf<CBA_IBase>& GetObject(PtrOf<CBA_IBase>& out, uint32_t index) = 0;
    virtual int Init(const char* name, uint32_t count, int flags) = 0;
    // The argument is the target and this object the source.
    virtual int Copy(PtrOf<IParameter> destination) = 0;
    virtual int SetUnsigned(uint32_t index, uint32_t value) = 0;
    virtual int SetName(const char* name) = 0;
    virtual PtrOf<IParameter>& Clone(PtrOf<IParameter>& out) = 0;
    // The return value has no room for an error, so success must be known beforehand;
    // dwfReadIntegerParameter reads index 0 only after GetParameter answered 1.
    virtual int32_t GetInteger(uint32_t index) = 0;
    virtual const char* GetString(uint32_t index) = 0;
    virtual const wchar_t* GetWideString(uint32_t index) = 0;
    virtual double GetDouble(uint32_t index) = 0;
    virtual uint32_t GetUnsigned(uint32_t index) = 0;
    virtual int GetFlags() = 0;
    virtual int SetFlags(int flags) = 0;

protected:
    ~IParameter() = default;
};

using PtrOf_IParameter = PtrOf<IParameter>;
