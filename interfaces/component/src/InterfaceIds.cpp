// The ids of the contract's interfaces.
#include "framework/IMemoryManager.h"
#include "framework/IRasterBuffer.h"

const CBA_UUID& IRasterBuffer::iid()
{
    static const CBA_UUID id("32589644-c60f-11d4-8061-000629ee2d57");
    return id;
}

const CBA_UUID& IRasterBufferEx::iid()
{
    static const CBA_UUID id("ed016982-1491-4c4e-af6b-b2d806a536c4");
    return id;
}

const CBA_UUID& IMemoryManager::iid()
{
    static const CBA_UUID id("2768ca0f-4079-40a5-8d7d-cfad12c1ac01");
    return id;
}
