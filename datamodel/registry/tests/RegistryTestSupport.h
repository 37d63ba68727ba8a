#pragma once
// A printer on a store of its own for each test, and direct access to the stores that does not
// go through the services under test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/test/TempRoot.h"

namespace regtest {

using Bytes = std::vector<plat::BYTE>;

Bytes MakeBytes(std::initializer_list<int> values);
Bytes Utf16(const std::wstring& text, bool withTerminator);
std::wstring TextOf(const Bytes& bytes);

struct StoredValue {
    plat::DWORD type { 0 };
    Bytes data;
};

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new printer, unique in the process (the write-test answer is kept per printer and
    // process). With a unique identifier unless `uniqueId` is null.
    std::wstring AddPrinter(const wchar_t* uniqueId = L"{A}");

    // The printer's data, read and written in the machine registry.
    static std::optional<StoredValue> Shared(const std::wstring& printer, const std::wstring& name,
        const std::wstring& subkey = L"");
    static void SetShared(const std::wstring& printer, const std::wstring& name, const Bytes& data,
        plat::DWORD type = plat::REG_BINARY, const std::wstring& subkey = L"");
    static std::vector<std::wstring> SharedNames(const std::wstring& printer);

    // The per-user key of an identifier ("" = qPrint itself), or a subkey of it.
    static std::wstring UserKey(const std::wstring& uniqueId, const std::wstring& subkey = L"");
    static std::optional<StoredValue> User(const std::wstring& uniqueId, const std::wstring& name,
        const std::wstring& subkey = L"");
    static void SetUser(const std::wstring& uniqueId, const std::wstring& name, const Bytes& data,
        plat::DWORD type = plat::REG_BINARY, const std::wstring& subkey = L"");
    static std::vector<std::wstring> UserNames(const std::wstring& uniqueId, const std::wstring& subkey = L"");
    static bool UserKeyExists(const std::wstring& uniqueId, const std::wstring& subkey = L"");

    std::optional<plat::test::TempRoot> m_root;
};

} // namespace regtest
