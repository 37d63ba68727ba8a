#include "registry/RegistryAccountService.h"

#include "RegistryNames.h"
#include "registry/RegistryInstallService.h"

using namespace plat;

RegistryAccountService::RegistryAccountService(const wchar_t* printerName, HANDLE printer)
    : m_operations(printerName, printer)
    , m_printerName(printerName ? printerName : L"")
    , m_printer(printer)
{
}

RegistryAccountService::~RegistryAccountService() = default;

const wchar_t* RegistryAccountService::GetAccountFileName(std::int32_t number)
{
    RegistryInstallService install(m_printerName.c_str(), m_printer);
    std::wstring id = install.GetUniqueID();
    // The identifier begins a file name in the account folder: it may not lead out of it.
    if (!registry_detail::IsSafeUniqueId(id))
        throw RegistryOperationFailure();
    m_fileName = id + L"_" + std::to_wstring(number) + L"_ac.qelkpx2";
    return m_fileName.c_str();
}

std::uint32_t RegistryAccountService::ReadAccounting(const BYTE** data)
{
    try {
        DWORD size = 0;
        m_operations.ReadLocal(L"Accounting", nullptr, &size, nullptr);
        if (size == 0)
            throw RegistryOperationFailure();
        auto block = std::make_unique<BYTE[]>(size);
        DWORD got = size;
        m_operations.ReadLocal(L"Accounting", block.get(), &got, nullptr);
        if (got == 0 || got > size)
            throw RegistryOperationFailure();
        m_accountData = std::move(block);
        if (data)
            *data = m_accountData.get();
        return got;
    } catch (const RegistryOperationFailure&) {
        m_accountData.reset();
        if (data)
            *data = nullptr;
        throw;
    }
}

bool RegistryAccountService::WriteAccounting(const BYTE* data, DWORD size)
{
    return m_operations.WriteLocal(L"Accounting", data, size, REG_BINARY);
}

void RegistryAccountService::DeleteAccounting() { m_operations.DeleteLocal(L"Accounting"); }
