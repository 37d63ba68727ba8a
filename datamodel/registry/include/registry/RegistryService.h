#pragma once
// A service that owns one named value of a printer, kept in the per-user store and in the
// printer's shared data. Reads take the per-user value first, then the shared one, and raise
// RegistryOperationFailure when neither can be read; writes report nothing.
#include <cstdint>
#include <string>

#include "registry/RegistryOperations.h"

class RegistryService {
public:
    RegistryService(const wchar_t* printerName, plat::HANDLE printer, const wchar_t* valueName);
    virtual ~RegistryService();

    // False also when the printer cannot be opened for the write test.
    bool CanWriteSharedData();

    // The first byte of the value; a longer value reads as 0.
    std::uint8_t ReadByte();
    std::uint8_t ReadSharedByte();
    std::int32_t ReadByteAsInt();
    std::int32_t ReadSharedByteAsInt();
    // A null buffer with size 0 is a size query; on return size holds the size reported.
    void ReadBuffer(plat::BYTE* buffer, plat::DWORD* size);
    void ReadSharedBuffer(plat::BYTE* buffer, plat::DWORD* size);

    // The low byte, as a one-byte REG_BINARY value.
    void WriteFlag(std::int32_t value);
    void WriteSharedFlag(std::int32_t value);
    // The text with its terminator, as REG_SZ.
    bool WriteLocalString(const wchar_t* text);
    void WriteSharedString(const wchar_t* text);

    const std::wstring& GetValueName() const { return m_valueName; }

private:
    std::wstring m_valueName;
    RegistryOperations m_operations;
};
