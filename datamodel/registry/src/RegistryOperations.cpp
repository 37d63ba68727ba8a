#include "registry/RegistryOperations.h"

#include <cstring>

#include "RegistryNames.h"
#include "RemoteRegistryCache.h"
#include "registry/SharedWriteFailures.h"
#include "foundation/LogClient.h"
#include "plat/RemoteStore.h"
#include "plat/Text.h"

using namespace plat;
using registry_detail::IsOneKeyName;
using registry_detail::IsSafeUniqueId;

namespace {

constexpr const char* OpenFailureMessage = "Registy operation failure";
constexpr DWORD UniqueIdBufferSize = 400;
constexpr DWORD HostNameBufferSize = 520;
constexpr DWORD NameBufferCharacters = 260;

[[noreturn]] void Fail() { throw RegistryOperationFailure(); }

bool IsEmpty(const wchar_t* text) { return !text || !*text; }

// "PrinterDriverData" or "PrinterDriverData\sub".
std::wstring DataKeyName(const wchar_t* subkey)
{
    std::wstring name = PrinterDataKeyName;
    if (!IsEmpty(subkey))
        name += L"\\" + std::wstring(subkey);
    return name;
}

// The key path of the printer's data below HKEY_LOCAL_MACHINE.
std::wstring PrinterKeyPath(const std::wstring& keyName, const wchar_t* subkey)
{
    return PrinterKeyPathPrefix + keyName + L"\\" + DataKeyName(subkey);
}

// The per-user path ends in "\" when it names qPrint itself; the store wants no trailing "\".
std::wstring OpenablePath(std::wstring path)
{
    if (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

// The names of the key's values that start with the prefix, in the store's order. A name too long
// for the buffer is left out and the listing goes on; "no more items", "access denied" and any
// other failure end it.
std::vector<std::wstring> ValueNames(HKEY key, std::wstring_view prefix)
{
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[NameBufferCharacters] = {};
        DWORD length = NameBufferCharacters;
        const LONG status = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        const std::wstring_view found(name, std::min<DWORD>(length, NameBufferCharacters - 1));
        if (found.substr(0, prefix.size()) == prefix)
            names.emplace_back(found);
    }
    return names;
}

// The spooler's call did not get through to the print server (no answer in time, a broken
// answer, nobody there): the printer's key lives on the same server and is not asked next.
bool NoAnswer(LONG status)
{
    return status == ERROR_SEM_TIMEOUT || status == ERROR_UNEXP_NET_ERR || status == ERROR_BAD_NETPATH;
}

} // namespace

// RegistryOperationsSharedValues

RegistryOperationsSharedValues::RegistryOperationsSharedValues(const wchar_t* printerName, HANDLE printer)
    : m_printer(printer)
    , m_printerName(printerName ? printerName : L"")
{
}

RegistryOperationsSharedValues::~RegistryOperationsSharedValues() { ClosePrinterIfOpenedHere(); }

void RegistryOperationsSharedValues::ClosePrinterIfOpenedHere()
{
    if (m_openedHere && m_printer && !m_printerName.empty())
        ClosePrinter(m_printer);
    if (m_openedHere)
        m_printer = nullptr;
    m_openedHere = false;
}

bool RegistryOperationsSharedValues::OpenPrinter(ACCESS_MASK access)
{
    if (m_printer || m_printerName.empty())
        return m_openedHere;
    PRINTER_DEFAULTSW defaults;
    defaults.DesiredAccess = access;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(m_printerName.c_str(), &printer, &defaults) || !printer)
        throw RegistryOperationFailure(OpenFailureMessage);
    m_printer = printer;
    m_openedHere = true;
    return m_openedHere;
}

void RegistryOperationsSharedValues::ReadShared(const wchar_t* valueName, BYTE* buffer, DWORD* size,
    const wchar_t* subkey)
{
    if (!valueName || !size)
        Fail();
    if (!m_printer)
        OpenPrinter(PRINTER_ACCESS_USE);
    if (!m_printer)
        return;

    DWORD type = 0;
    DWORD needed = 0;
    DWORD capacity = buffer ? *size : 0;
    DWORD status = IsEmpty(subkey)
        ? GetPrinterDataW(m_printer, valueName, &type, buffer, capacity, &needed)
        : GetPrinterDataExW(m_printer, DataKeyName(subkey).c_str(), valueName, &type, buffer, capacity, &needed);
    if (status == static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
        Fail();
    if (status == static_cast<DWORD>(ERROR_SUCCESS) || status == static_cast<DWORD>(ERROR_MORE_DATA)) {
        if (needed == 0)
            Fail();
        *size = needed;
        return;
    }

    // The spooler refused: the same value in the printer's key of the machine registry,
    // read into the caller's buffer and never beyond it.
    RegKey key = OpenPrinterKey(false, subkey);
    DWORD got = capacity;
    LONG queried = RegQueryValueExW(key.get(), valueName, nullptr, &type, buffer, &got);
    if (queried == ERROR_MORE_DATA) {
        *size = got;
        return;
    }
    if (queried != ERROR_SUCCESS || got == 0)
        Fail();
    *size = got;
}

void RegistryOperationsSharedValues::WriteShared(const wchar_t* valueName, const BYTE* data, DWORD size,
    const wchar_t* subkey, DWORD type)
{
    bool allowed = false;
    try {
        allowed = CanWriteSharedData();
    } catch (const RegistryOperationFailure&) {
        // The printer could not be opened: the spooler's (or the print server's) reason.
        NotWritten(valueName, static_cast<LONG>(GetLastError()));
        throw;
    }
    if (!allowed) {
        if (m_probeUnreached)
            NotWritten(valueName, m_probeStatus);
        return;
    }
    LONG status = ERROR_SUCCESS;
    try {
        if (!m_printer && !m_printerName.empty())
            OpenPrinter(PRINTER_ALL_ACCESS);
        if (!m_printer || !valueName)
            return;
        // A server that has just left a write of this printer unanswered is not waited for again.
        auto& cache = RemoteRegistryCache::Instance();
        const std::wstring cacheName = PrinterCacheName();
        if (auto recent = cache.RecentNoAnswer(cacheName)) {
            NotWritten(valueName, *recent);
            return;
        }
        status = static_cast<LONG>(IsEmpty(subkey)
                ? SetPrinterDataW(m_printer, valueName, type, data, size)
                : SetPrinterDataExW(m_printer, DataKeyName(subkey).c_str(), valueName, type, data, size));
        if (status == ERROR_SUCCESS)
            return;
        if (NoAnswer(status)) {
            cache.StoreNoAnswer(cacheName, status);
            NotWritten(valueName, status);
            return;
        }
        // A value of a subkey stays in that subkey when the spooler refuses it.
        RegKey key = OpenPrinterKey(true, subkey);
        if (key && RegSetValueExW(key.get(), valueName, 0, type, data, size) == ERROR_SUCCESS) {
            RegFlushKey(key.get());
            return;
        }
    } catch (const RegistryOperationFailure&) {
        if (status == ERROR_SUCCESS)
            status = static_cast<LONG>(GetLastError());
    }
    NotWritten(valueName, status);
}

// Written nowhere (a print server that no longer answers or refuses, a key that cannot be
// opened): the caller goes on, but the log says so and the process keeps the reason
// (SharedWriteFailures) for the program to tell.
void RegistryOperationsSharedValues::NotWritten(const wchar_t* valueName, LONG status) const
{
    const std::wstring value = valueName ? valueName : L"";
    const std::wstring printer = m_printerName.empty() ? PrinterNameOfHandle() : m_printerName;
    const std::wstring line = L"The printer data value \"" + value + L"\" of \"" + printer
        + L"\" could not be written (error " + std::to_wstring(status) + L")";
    LogClient::Log(vexa::GetLogger(), L"Registry", line.c_str(), 1);
    SharedWriteFailures::Instance().Add({ printer, value, status });
}

void RegistryOperationsSharedValues::DeleteShared(const wchar_t* valueName)
{
    if (!valueName || !CanWriteSharedData())
        return;
    bool openedNow = false;
    try {
        if (!m_printer)
            openedNow = OpenPrinter(PRINTER_ALL_ACCESS) && m_printer;
        if (DeletePrinterDataW(m_printer, valueName) != static_cast<DWORD>(ERROR_SUCCESS)) {
            RegKey key = OpenPrinterKey(true, nullptr);
            if (key)
                RegDeleteValueW(key.get(), valueName);
        }
    } catch (const RegistryOperationFailure&) {
    }
    if (openedNow)
        ClosePrinterIfOpenedHere();
}

std::wstring RegistryOperationsSharedValues::PrinterCacheName() const
{
    if (!m_printerName.empty())
        return FoldCase(m_printerName);
    return FoldCase(PrinterNameOfHandle());
}

std::wstring RegistryOperationsSharedValues::PrinterNameOfHandle() const
{
    if (!m_printer)
        return std::wstring();
    DWORD needed = 0;
    if (GetPrinterW(m_printer, 4, nullptr, 0, &needed) || needed == 0)
        return std::wstring();
    std::vector<BYTE> block(needed + 10, 0);
    if (!GetPrinterW(m_printer, 4, block.data(), static_cast<DWORD>(block.size()), &needed))
        return std::wstring();
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(block.data());
    return info->pPrinterName ? std::wstring(info->pPrinterName) : std::wstring();
}

bool RegistryOperationsSharedValues::CanWriteSharedData()
{
    // The answer is kept per printer: what one printer allows says nothing about another.
    std::wstring cacheName = PrinterCacheName();
    bool cacheable = !cacheName.empty() || (!m_printer && m_printerName.empty());
    auto& cache = RemoteRegistryCache::Instance();
    if (cacheable) {
        if (auto known = cache.ProbeResult(cacheName))
            return *known;
    }
    m_probeUnreached = false;
    m_probeStatus = ERROR_SUCCESS;
    // A print server that just left the test unanswered is not waited for again at once.
    if (cacheable) {
        if (auto status = cache.RecentNoAnswer(cacheName)) {
            m_probeUnreached = true;
            m_probeStatus = *status;
            return false;
        }
    }
    if (!m_printer)
        OpenPrinter(PRINTER_ALL_ACCESS);
    const Probe probe = ProbeWrite();
    if (probe == Probe::Unreached) {
        m_probeUnreached = true;
        if (cacheable && NoAnswer(m_probeStatus))
            cache.StoreNoAnswer(cacheName, m_probeStatus);
        return false;
    }
    const bool result = probe == Probe::Allowed;
    if (cacheable)
        cache.StoreProbeResult(cacheName, result);
    return result;
}

RegistryOperationsSharedValues::Probe RegistryOperationsSharedValues::ProbeWrite()
{
    static constexpr const wchar_t* TestName = L"Test";
    const DWORD three = 3;
    BYTE data[4];
    std::memcpy(data, &three, sizeof data);

    const DWORD status
        = m_printer ? SetPrinterDataW(m_printer, TestName, REG_DWORD, data, sizeof data) : ERROR_ACCESS_DENIED;
    m_probeStatus = static_cast<LONG>(status);
    // Only a refusal of access answers whether the user may change the printer; a spooler or
    // print server that did not answer, or refused for another reason (a full disk), does not.
    const auto answer = [](LONG refusal) { return refusal == ERROR_ACCESS_DENIED ? Probe::Refused : Probe::Unreached; };
    // Without an answer from the spooler a key that cannot be had says nothing about the rights.
    const Probe keyless = answer(static_cast<LONG>(status));
    if (NoAnswer(static_cast<LONG>(status)))
        return Probe::Unreached;
    if (status == static_cast<DWORD>(ERROR_SUCCESS)) {
        if (DeletePrinterDataW(m_printer, TestName) != static_cast<DWORD>(ERROR_SUCCESS)) {
            // Never leave the probe behind in the printer's data.
            try {
                RegKey key = OpenPrinterKey(true, nullptr);
                if (key)
                    RegDeleteValueW(key.get(), TestName);
            } catch (const RegistryOperationFailure&) {
            }
        }
        return Probe::Allowed;
    }
    try {
        RegKey key = OpenPrinterKey(true, nullptr);
        if (!key)
            return keyless;
        if (const LONG written = RegSetValueExW(key.get(), TestName, 0, REG_DWORD, data, sizeof data);
            written != ERROR_SUCCESS)
            return answer(written);
        // Removed where it was written: the spooler may refuse this handle what the key allowed.
        RegDeleteValueW(key.get(), TestName);
        return Probe::Allowed;
    } catch (const RegistryOperationFailure&) {
        return keyless;
    }
}

bool RegistryOperationsSharedValues::QueryPrinterKeyPlace(PrinterKeyPlace& place)
{
    if (!m_printer)
        return false;
    DWORD needed = 0;
    if (GetPrinterW(m_printer, 4, nullptr, 0, &needed) || GetLastError() != static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER))
        return false;
    std::vector<BYTE> block(static_cast<std::size_t>(needed) + 10, 0);
    if (!GetPrinterW(m_printer, 4, block.data(), static_cast<DWORD>(block.size()), &needed))
        return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(block.data());
    std::wstring name = info->pPrinterName ? info->pPrinterName : L"";
    std::wstring server = info->pServerName ? info->pServerName : L"";

    place = PrinterKeyPlace();
    if (!server.empty()) {
        // "\\SRV\Plotter" of server "\\SRV": the key name "Plotter".
        std::size_t at = name.find(server);
        if (at != std::wstring::npos)
            name.erase(at, std::min(server.size() + 1, name.size() - at));
        place.remote = true;
    } else if (name.rfind(L"\\\\", 0) == 0) {
        for (auto& c : name)
            if (c == L'\\')
                c = L',';
        place.remote = true;
    }
    place.keyName = name;
    place.serverName = server;
    return true;
}

RegKey RegistryOperationsSharedValues::OpenPrinterKey(bool forWrite, const wchar_t* subkey)
{
    REGSAM access = forWrite ? KEY_WRITE : KEY_READ;
    if (!m_printerName.empty() && IsOneKeyName(m_printerName)) {
        RegKey key;
        if (key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(m_printerName, subkey), access) == ERROR_SUCCESS)
            return key;
    }

    PrinterKeyPlace place;
    if (!QueryPrinterKeyPlace(place))
        return RegKey();
    // The key name comes from the spooler; it must stay one key name below "Printers".
    if (!IsOneKeyName(place.keyName))
        Fail();
    std::wstring path = PrinterKeyPath(place.keyName, subkey);

    RegKey key;
    if (place.remote) {
        LONG openStatus = ERROR_SUCCESS;
        LONG connectStatus
            = RemoteRegistryCache::Instance().OpenRemoteKey(place.serverName, path, access, key, openStatus);
        if (connectStatus != ERROR_SUCCESS || openStatus != ERROR_SUCCESS)
            Fail();
        return key;
    }
    if (key.Open(HKEY_LOCAL_MACHINE, path, access) != ERROR_SUCCESS)
        Fail();
    return key;
}

bool RegistryOperationsSharedValues::IsRemotePrinter()
{
    PrinterKeyPlace place;
    return QueryPrinterKeyPlace(place) && place.remote;
}

std::vector<std::wstring> RegistryOperationsSharedValues::ListSharedValueNames(const wchar_t* prefix)
{
    RegKey key = OpenPrinterKey(false, nullptr);
    return ValueNames(key.get(), prefix ? prefix : L"");
}

void RegistryOperationsSharedValues::DeleteSharedSubkey(const wchar_t* subkey)
{
    // The printer name must be one key name, and an empty subkey would name the data key itself.
    if (IsEmpty(subkey) || !IsOneKeyName(m_printerName))
        return;
    RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(m_printerName, nullptr), KEY_ALL_ACCESS) != ERROR_SUCCESS)
        return;
    RegDeleteKeyW(key.get(), subkey);
}

// RegistryOperationsLocalValue

RegistryOperationsLocalValue::RegistryOperationsLocalValue(const wchar_t* printerName, HANDLE printer)
    : RegistryOperationsSharedValues(printerName, printer)
{
}

RegistryOperationsLocalValue::~RegistryOperationsLocalValue()
{
    m_writeKey.Close();
    m_readKey.Close();
}

std::wstring RegistryOperationsLocalValue::GetUserKeyPath()
{
    if (!GetPrinterHandle() && GetPrinterName().empty())
        return UserKeyPathPrefix;
    if (!GetPrinterHandle())
        OpenPrinter(PRINTER_ACCESS_USE);
    BYTE buffer[UniqueIdBufferSize] = {};
    DWORD size = sizeof buffer;
    ReadShared(L"UniqueID", buffer, &size);
    // A stored identifier longer than the buffer is refused, not cut.
    if (size == 0 || size > sizeof buffer)
        Fail();
    std::wstring id = FromUtf16LeBytes(buffer, size);
    if (!IsSafeUniqueId(id))
        Fail();
    return UserKeyPathPrefix + id;
}

HKEY RegistryOperationsLocalValue::ReadKey()
{
    if (!m_readKey) {
        std::wstring path = OpenablePath(GetUserKeyPath());
        if (m_readKey.Open(HKEY_CURRENT_USER, path, UserReadKeyAccess) != ERROR_SUCCESS)
            Fail();
    }
    return m_readKey.get();
}

HKEY RegistryOperationsLocalValue::WriteKey()
{
    if (!m_writeKey) {
        std::wstring path = OpenablePath(GetUserKeyPath());
        if (m_writeKey.Create(HKEY_CURRENT_USER, path, UserWriteKeyAccess) != ERROR_SUCCESS)
            Fail();
    }
    return m_writeKey.get();
}

void RegistryOperationsLocalValue::ReadLocal(const wchar_t* valueName, BYTE* buffer, DWORD* size, DWORD* type)
{
    if (!valueName || !size)
        return;
    if (!buffer && *size != 0)
        return;
    HKEY key = ReadKey();
    DWORD storedType = 0;
    LONG status = RegQueryValueExW(key, valueName, nullptr, &storedType, buffer, size);
    if (type)
        *type = storedType;
    if ((status == ERROR_SUCCESS && *size != 0) || status == ERROR_MORE_DATA)
        return;
    Fail();
}

bool RegistryOperationsLocalValue::WriteLocal(const wchar_t* valueName, const BYTE* data, DWORD size, DWORD type)
{
    if (!valueName || !data)
        return false;
    try {
        return RegSetValueExW(WriteKey(), valueName, 0, type, data, size) == ERROR_SUCCESS;
    } catch (const RegistryOperationFailure&) {
        return false;
    }
}

void RegistryOperationsLocalValue::DeleteLocal(const wchar_t* valueName)
{
    if (!valueName)
        return;
    try {
        RegDeleteValueW(ReadKey(), valueName);
    } catch (const RegistryOperationFailure&) {
    }
}

void RegistryOperationsLocalValue::DeleteLocalSubkey(const wchar_t* subkey)
{
    // An empty name would delete the per-user key itself.
    if (IsEmpty(subkey))
        return;
    try {
        HKEY key = ReadKey();
        RegDeleteKeyW(key, subkey);
        RegFlushKey(key);
    } catch (const RegistryOperationFailure&) {
    }
}

void RegistryOperationsLocalValue::DeleteLocalSubkeyOf(const wchar_t* path, const wchar_t* subkey)
{
    if (IsEmpty(subkey))
        return;
    try {
        RegKey key = OpenLocalSubkey(path, UserReadKeyAccess);
        if (!key)
            return;
        RegDeleteKeyW(key.get(), subkey);
        RegFlushKey(key.get());
    } catch (const RegistryOperationFailure&) {
    }
}

std::wstring RegistryOperationsLocalValue::JoinSubkeyPath(const wchar_t* first, const wchar_t* second)
{
    std::wstring path = first ? first : L"";
    if (!IsEmpty(first) && !IsEmpty(second))
        path += L"\\";
    if (second)
        path += second;
    return path;
}

RegKey RegistryOperationsLocalValue::OpenLocalSubkey(const wchar_t* path, REGSAM access)
{
    if (!path)
        return RegKey();
    HKEY parent = ReadKey();
    RegKey key;
    if (key.Open(parent, path, access) != ERROR_SUCCESS)
        Fail();
    return key;
}

RegKey RegistryOperationsLocalValue::CreateLocalSubkey(const wchar_t* path)
{
    HKEY parent = WriteKey();
    RegKey key;
    if (key.Create(parent, path ? path : L"", UserWriteKeyAccess) != ERROR_SUCCESS)
        return RegKey();
    return key;
}

LONG RegistryOperationsLocalValue::ReadLocalSubkeyValue(const wchar_t* path, const wchar_t* valueName, BYTE* buffer,
    DWORD* size)
{
    RegKey key = OpenLocalSubkey(path, UserReadKeyAccess);
    return RegQueryValueExW(key.get(), valueName, nullptr, nullptr, buffer, size);
}

std::wstring RegistryOperationsLocalValue::ReadLocalSubkeyText(const wchar_t* first, const wchar_t* second,
    const wchar_t* valueName)
{
    std::wstring path = JoinSubkeyPath(first, second);
    if (path.empty())
        return std::wstring();
    std::vector<BYTE> data;
    if (!registry_detail::ReadWholeLocalSubkey(*this, path.c_str(), valueName, data))
        return std::wstring();
    return registry_detail::TextOf(data);
}

std::vector<std::wstring> RegistryOperationsLocalValue::ListLocalSubkeyValueNames(const wchar_t* first,
    const wchar_t* second)
{
    std::wstring path = JoinSubkeyPath(first, second);
    RegKey key = OpenLocalSubkey(path.c_str(), UserReadKeyAccess);
    return ValueNames(key.get(), L"");
}

bool RegistryOperationsLocalValue::WriteLocalSubkeyValue(const wchar_t* subkey, const wchar_t* valueName,
    const BYTE* data, DWORD size, const wchar_t* parentPath, bool flush)
{
    if (!valueName || (!data && size > 0))
        return false;
    try {
        std::wstring path = JoinSubkeyPath(parentPath, subkey);
        RegKey key = CreateLocalSubkey(path.c_str());
        if (!key)
            return false;
        static const BYTE none = 0;
        if (RegSetValueExW(key.get(), valueName, 0, REG_BINARY, data ? data : &none, size) != ERROR_SUCCESS)
            return false;
        if (flush) {
            RegFlushKey(key.get());
            RegFlushKey(WriteKey());
        }
        return true;
    } catch (const RegistryOperationFailure&) {
        return false;
    }
}

void RegistryOperationsLocalValue::DeleteLocalSubkeyValue(const wchar_t* first, const wchar_t* second,
    const wchar_t* valueName)
{
    if (!valueName)
        return;
    try {
        std::wstring path = JoinSubkeyPath(first, second);
        RegKey key = OpenLocalSubkey(path.c_str(), UserReadKeyAccess);
        RegDeleteValueW(key.get(), valueName);
    } catch (const RegistryOperationFailure&) {
    }
}

// RegistryOperations

RegistryOperations::RegistryOperations(const wchar_t* printerName, HANDLE printer)
    : RegistryOperationsLocalValue(printerName, printer)
{
    try {
        ReadHostName();
    } catch (const RegistryOperationFailure&) {
    }
}

RegistryOperations::RegistryOperations(HANDLE printer) : RegistryOperations(nullptr, printer) { }

RegistryOperations::~RegistryOperations() = default;

void RegistryOperations::ReadHostName()
{
    m_hostName.clear();
    BYTE buffer[HostNameBufferSize] = {};
    DWORD size = sizeof buffer;
    ReadShared(L"HostName", buffer, &size);
    if (size > sizeof buffer)
        Fail();
    m_hostName = FromUtf16LeBytes(buffer, size);
}

void RegistryOperations::Delete(const wchar_t* valueName, bool shared)
{
    if (shared)
        DeleteShared(valueName);
    else
        DeleteLocal(valueName);
}

void RegistryOperations::Read(const wchar_t* valueName, BYTE* buffer, DWORD* size, bool shared, DWORD* type)
{
    if (shared)
        ReadShared(valueName, buffer, size);
    else
        ReadLocal(valueName, buffer, size, type);
}

void RegistryOperations::Write(const wchar_t* valueName, const BYTE* data, DWORD size, bool shared, DWORD type)
{
    if (shared)
        WriteShared(valueName, data, size, nullptr, type);
    else
        WriteLocal(valueName, data, size, type);
}
