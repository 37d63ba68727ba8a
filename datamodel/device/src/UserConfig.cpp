/*
 * Keeps a printer's user settings together: the constructor hands one printer name and handle to
 * the setting members, and the page size filter is stored as a tagged registry value.
 * GetPageSizeFilter reads that value into a cached member on each call, while SetPageSizeFilter
 * writes the registry and leaves the cache alone, so a new filter shows up at the next read. Both
 * walk PageSizeFilterGroupNames, whose index is the group number, so the order of that table ties
 * names to groups.
 */
#include "device/UserConfig.h"

#include "registry/RegistryOperations.h"
#include "registry/TaggedRegistryValue.h"

namespace vexa {

// A null name becomes an empty m_printerName, because std::wstring cannot be built from null; the
// other members receive the pointer as given.
UserConfig::UserConfig(const wchar_t* printerName, plat::HANDLE printerHandle)
    : m_hostName(printerName, printerHandle)
    , m_language(printerName, printerHandle)
    , m_expandCollapse(printerName, printerHandle)
    , m_units(printerName, printerHandle)
    , m_excludeEmptyFeeders(printerName, printerHandle, L"ExcludeEmptyFeeders")
    , m_requireUserAuthentication(printerName, printerHandle, L"RequireUserAuthentication")
    , m_presets(printerName, printerHandle)
    , m_printerName(printerName ? printerName : L"")
    , m_templates(printerName, printerHandle)
    , m_printerHandle(printerHandle)
    , m_pivtray(printerName, printerHandle)
    , m_customPageSizes(printerName, printerHandle)
{
}

int UserConfig::ReadByte(RegistryService& service)
{
    try {
        return service.ReadByteAsInt();
    } catch (const RegistryOperationFailure&) {
        return 0;
    }
}

// Returns a reference to the member, so a later call changes what the caller holds. When the
// registry read fails, the filter from the last successful read is returned.
PageSizeFiltering& UserConfig::GetPageSizeFilter()
{
    TaggedRegistryValue value(PageSizeFilterValueName);
    try {
        ReadTaggedValue(m_printerName.c_str(), m_printerHandle, value);
        for (std::size_t group = 0; group < PageSizeFilterGroupNames.size(); ++group) {
            // Reset for each group, so a group for which GetBool stores nothing counts as not
            // admitted instead of taking over the previous group's flag.
            std::uint8_t flag = 0;
            value.GetBool(std::wstring(PageSizeFilterGroupNames[group]).c_str(), flag);
            m_pageSizeFilter.SetAdmitted(static_cast<std::int32_t>(group), flag != 0);
        }
    } catch (const RegistryOperationFailure&) {
    }
    return m_pageSizeFilter;
}

// There is no catch here, unlike in the getter: an exception from the write reaches the caller.
void UserConfig::SetPageSizeFilter(const PageSizeFiltering& filter)
{
    TaggedRegistryValue value(PageSizeFilterValueName);
    for (std::size_t group = 0; group < PageSizeFilterGroupNames.size(); ++group)
        value.SetBool(std::wstring(PageSizeFilterGroupNames[group]).c_str(),
            filter.IsAdmitted(static_cast<std::int32_t>(group)) ? 1 : 0);
    WriteTaggedValue(m_printerName.c_str(), m_printerHandle, value);
}

bool UserConfig::IsRemotePrinter()
{
    RegistryOperations operations(m_printerName.c_str(), m_printerHandle);
    return operations.IsRemotePrinter();
}

} // namespace vexa
