/*
 * Declares byte memory reached through a raw address, its filled size reported apart from its
 * absolute size, and a factory that creates objects by identifier.
 */
#pragma once
// A flat byte buffer with a filled size, and the factory interface.
#include "framework/CBA_IBase.h"

class IBuffer : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual int Fill(const void* source, uint32_t length) = 0;
    virtual void* GetAddress() = 0;
    virtual uint32_t GetFilledSize() = 0;
    virtual int SetFilledSize(uint32_t size) = 0;
    virtual uint32_t GetAbsoluteSize() = 0;
    virtual int Allocate(uint32_t length) = 0;

protected:
    ~IBuffer() = default;
};

class IFactory : public CBA_IBase {
public:
    // The object arrives as the base interface, so the caller must still obtain the specific one.
    virtual int CreateInstance(const CBA_UUID& id, PtrOf<CBA_IBase>& out) = 0;

protected:
    ~IFactory() = default;
};

using PtrOf_IBuffer = PtrOf<IBuffer>;
