/*
 * Checks the registry calls and the RegKey wrapper against a store below a temporary root,
 * comparing status codes, sizes and bytes with the expected Windows behaviour. The fixture owns
 * that root and clears the administrator override around each test. Test bodies create their keys
 * through MakeKey, then mix raw calls with RegKey methods, so that one checks the other. The last
 * test does without the fixture and puts a bad file where the store belongs before its first
 * registry call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

using namespace plat;

namespace {

// The administrator override outlives a single test, so it is cleared on both sides: SetUp does
// not rely on what ran before, and TearDown also runs after a failed ASSERT has left the body
// early.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { SetAdministratorOverride(std::nullopt); }
    void TearDown() override { SetAdministratorOverride(std::nullopt); }

    // A key below HKEY_CURRENT_USER, created with full access.
    RegKey MakeKey(const wchar_t* path, HKEY root = HKEY_CURRENT_USER)
    {
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a RegKey. After a failure the caller still gets the key object, and its own next
        // check has to stop the test.
        RegKey key;
        EXPECT_EQ(key.Create(root, path, KEY_ALL_ACCESS), ERROR_SUCCESS) << ToUtf8(path);
        return key;
    }

    // gtest destroys the fixture after the test body and TearDown, so the root outlives the RegKey
    // locals of a body.
    test::TempRoot m_root;
};

std::vector<BYTE> Utf16(const std::wstring& text, bool terminator)
{
    return ToUtf16LeBytes(text, terminator);
}

// Asks for index 0, 1, 2 and so on until ERROR_NO_MORE_ITEMS, which gives the names in the store's
// own order. Any other failure is reported and ends the loop, which would otherwise go on with the
// same error. The buffer takes names of up to 63 characters.
std::vector<std::wstring> ValueNames(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[64];
        // The call replaces the capacity with the length of the name, so it has to be set again
        // for each index.
        DWORD size = 64;
        LONG status = RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(status, ERROR_SUCCESS);
        if (status != ERROR_SUCCESS)
            break;
        // On success the size leaves out the terminator, so it is the length of the name.
        names.emplace_back(name, size);
    }
    return names;
}

// Works as ValueNames does, but for subkeys. The 256 characters hold the longest key name, 255,
// and its terminator.
std::vector<std::wstring> SubkeyNames(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD size = 256;
        LONG status = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(status, ERROR_SUCCESS);
        if (status != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    return names;
}

// One value to store and read back; label names the case in a failure message.
struct ValueCase {
    const char* label;
    DWORD type;
    std::vector<BYTE> data;
};

// The strings include shapes that a store keeping text instead of bytes would change: no
// terminator, two terminators, and three bytes, which is not a whole number of UTF-16 units. The
// empty binary covers size 0, and the type 0x1234 shows that an unknown type number is kept as it
// is.
std::vector<ValueCase> ValueCases()
{
    // With its terminator "ab" takes 6 bytes; the two zero bytes added below make 8.
    std::vector<BYTE> twoTerminators = Utf16(L"ab", true);
    twoTerminators.push_back(0);
    twoTerminators.push_back(0);
    return {
        { "string with terminator", REG_SZ, Utf16(L"Plotter \u00e9\u20ac", true) },
        { "string without terminator", REG_SZ, Utf16(L"abc", false) },
        { "string with two terminators", REG_SZ, twoTerminators },
        { "odd-sized string", REG_SZ, { 'a', 0, 'b' } },
        { "binary with embedded zeros", REG_BINARY, { 0, 1, 0, 0, 2, 0 } },
        { "binary of one byte", REG_BINARY, { 0x7f } },
        { "empty binary", REG_BINARY, {} },
        { "dword", REG_DWORD, { 3, 0, 0, 0 } },
        { "qword", REG_QWORD, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "multi string", REG_MULTI_SZ, { 'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0 } },
        { "unknown type kept", 0x1234, { 9, 9 } },
    };
}

} // namespace

// Every case is written to the same value name, so from the second case on the call must also
// replace the earlier type and size. Each value is then read three ways: by a size query, with a
// buffer one byte short and with one that has room to spare.
TEST_F(RegistryTest, ValuesComeBackByteExactWithWindowsSizeRules)
{
    RegKey key = MakeKey(L"Software\\Values");
    for (const auto& c : ValueCases()) {
        SCOPED_TRACE(c.label);
        const auto size = static_cast<DWORD>(c.data.size());
        ASSERT_EQ(RegSetValueExW(key.get(), L"v", 0, c.type, c.data.data(), size), ERROR_SUCCESS);

        // Size query: null data.
        DWORD type = 0, needed = 0;
        ASSERT_EQ(RegQueryValueExW(key.get(), L"v", nullptr, &type, nullptr, &needed), ERROR_SUCCESS);
        EXPECT_EQ(needed, size);
        EXPECT_EQ(type, c.type);

        // Too small: ERROR_MORE_DATA, the size needed, the buffer untouched.
        if (size > 0) {
            // The vector has room for the whole value while the call is told one byte less, so a
            // wrong write shows up as a changed 0xAA and not as an overrun. An empty value is left
            // out, because size - 1 would wrap round to the largest DWORD.
            std::vector<BYTE> small(size, 0xAA);
            DWORD smallSize = size - 1;
            EXPECT_EQ(RegQueryValueExW(key.get(), L"v", nullptr, &type, small.data(), &smallSize), ERROR_MORE_DATA);
            EXPECT_EQ(smallSize, size);
            EXPECT_EQ(small, std::vector<BYTE>(size, 0xAA));
        }

        // Larger than needed: exactly the bytes, size set to the value's size.
        std::vector<BYTE> big(size + 8, 0xAA);
        // The extra 8 bytes leave room for a marker behind the value: a qword must report 8 and
        // leave big[8] at 0xAA. They also keep the buffer pointer from being null for the empty
        // value, which would turn the read into a size query.
        DWORD bigSize = size + 8;
        ASSERT_EQ(RegQueryValueExW(key.get(), L"v", nullptr, &type, big.data(), &bigSize), ERROR_SUCCESS);
        // Must hold before the next lines, which use size to slice and index the buffer.
        ASSERT_EQ(bigSize, size);
        EXPECT_EQ(std::vector<BYTE>(big.begin(), big.begin() + size), c.data);
        EXPECT_EQ(big[size], 0xAA) << "nothing written past the value";
    }
}

TEST_F(RegistryTest, StringValuesAreStoredAsTheCallersUtf16LeBytes)
{
    RegKey key = MakeKey(L"Software\\Bytes");
    auto bytes = Utf16(L"A\u00e9", true);
    ASSERT_EQ(key.SetValue(L"Text", REG_SZ, bytes.data(), bytes.size()), ERROR_SUCCESS);
    // The sqlite3 command reads the table directly, so a conversion on writing cannot be hidden by
    // its reverse on reading. Type 1 is REG_SZ, and the bytes are 4100 for A, E900 for the
    // accented letter and 0000 for the terminator.
    std::string out = test::CaptureShell("sqlite3 '" + StorePath().string()
        + "' \"SELECT type, hex(data) FROM reg_values WHERE name = 'Text'\"");
    EXPECT_EQ(out, "1|4100E9000000\n");
}

// One status covers a missing key and a missing value alike, for opening, reading and deleting. A
// failed open must also leave the output handle null.
TEST_F(RegistryTest, MissingKeysAndValuesAreFileNotFound)
{
    RegKey key = MakeKey(L"Software\\Present");
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Absent", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opened, nullptr);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), L"none", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A null value name asks for the key's default value.
    EXPECT_EQ(RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND)
        << "no default value was set";
    EXPECT_EQ(RegDeleteValueW(key.get(), L"none"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Absent", L"x"), ERROR_FILE_NOT_FOUND);
    // A value in HKEY_CURRENT_USER is not one of HKEY_LOCAL_MACHINE.
    ASSERT_EQ(key.SetDword(L"Here", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Present", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
}

// RegDeleteKeyW removes a key only when it has no subkeys, so the first tree has to go leaf by
// leaf. RegDeleteTreeW takes the second one in a single call, values included.
TEST_F(RegistryTest, KeyWithSubkeysIsNotDeleted)
{
    MakeKey(L"Software\\Tree\\Child\\Leaf");
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tree"), ERROR_ACCESS_DENIED);
    RegKey still;
    EXPECT_EQ(still.Open(HKEY_CURRENT_USER, L"Software\\Tree\\Child\\Leaf", KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tree\\Child\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tree\\Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tree"), ERROR_SUCCESS);
    // An empty path names the root itself, which is refused although its subkey Software may be
    // gone by now.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED) << "a root stays";

    RegKey tree = MakeKey(L"Software\\Whole\\A\\B");
    ASSERT_EQ(tree.SetDword(L"x", 1), ERROR_SUCCESS);
    MakeKey(L"Software\\Whole\\C");
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Whole"), ERROR_SUCCESS);
    RegKey gone;
    EXPECT_EQ(gone.Open(HKEY_CURRENT_USER, L"Software\\Whole", KEY_READ), ERROR_FILE_NOT_FOUND);
    // The handle to B was opened before the tree was deleted and must not find the old 1 any more.
    EXPECT_EQ(tree.QueryDword(L"x"), std::nullopt);
}

// Names come back in the order they were first set, not sorted. Writing an existing value keeps
// its place, while deleting it and setting it again moves it to the end.
TEST_F(RegistryTest, EnumerationFollowsInsertionOrderAndResetKeepsPlace)
{
    RegKey key = MakeKey(L"Software\\Order");
    for (const wchar_t* name : { L"c", L"a", L"b" })
        ASSERT_EQ(key.SetDword(name, 1), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(L"A", 2), ERROR_SUCCESS); // the same value, other case
    EXPECT_EQ(ValueNames(key.get()), (std::vector<std::wstring> { L"c", L"a", L"b" }));
    EXPECT_EQ(key.QueryDword(L"a"), 2u);

    // Starting from c, a, b, the deletion leaves c, b, and the new value is added behind them.
    ASSERT_EQ(key.DeleteValue(L"a"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(L"a", 3), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key.get()), (std::vector<std::wstring> { L"c", L"b", L"a" }));

    for (const wchar_t* name : { L"Order\\Zeta", L"Order\\Alpha", L"Order\\Mid" })
        MakeKey((std::wstring(L"Software\\") + name).c_str());
    EXPECT_EQ(SubkeyNames(key.get()), (std::vector<std::wstring> { L"Zeta", L"Alpha", L"Mid" }));
    // The wrapper's list must agree with the one built from the raw calls.
    EXPECT_EQ(key.SubkeyNames(), SubkeyNames(key.get()));
}

// On input the name size counts the terminator and on output it does not: the four letters of
// "abcd" need 5 and report 4. Since the calls write to nameSize, it is set afresh before each one.
TEST_F(RegistryTest, EnumerationBuffersFollowWindowsRules)
{
    RegKey key = MakeKey(L"Software\\Enum");
    const BYTE data[5] = { 1, 2, 3, 4, 5 };
    ASSERT_EQ(key.SetValue(L"abcd", REG_BINARY, data, sizeof data), ERROR_SUCCESS);
    MakeKey(L"Software\\Enum\\wxyz");

    wchar_t name[8];
    DWORD nameSize = 4; // no room for the terminator
    EXPECT_EQ(RegEnumValueW(key.get(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    nameSize = 5;
    DWORD type = 0, dataSize = 0;
    // A null data pointer with a size pointer asks only for the size of the data, here 5.
    EXPECT_EQ(RegEnumValueW(key.get(), 0, name, &nameSize, nullptr, &type, nullptr, &dataSize), ERROR_SUCCESS);
    EXPECT_EQ(nameSize, 4u);
    EXPECT_STREQ(name, L"abcd");
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(dataSize, 5u);
    BYTE small[2];
    DWORD smallSize = 2;
    nameSize = 8;
    // The name fits this time and the data does not, so ERROR_MORE_DATA comes with the 5 bytes
    // needed.
    EXPECT_EQ(RegEnumValueW(key.get(), 0, name, &nameSize, nullptr, nullptr, small, &smallSize), ERROR_MORE_DATA);
    EXPECT_EQ(smallSize, 5u);
    nameSize = 8;
    EXPECT_EQ(RegEnumValueW(key.get(), 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // The same limits hold for subkey names, with wxyz in place of abcd.
    nameSize = 4;
    EXPECT_EQ(RegEnumKeyExW(key.get(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    nameSize = 5;
    FILETIME written {};
    EXPECT_EQ(RegEnumKeyExW(key.get(), 0, name, &nameSize, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"wxyz");
    // A FILETIME counts steps of 100 ns from 1601, so its high half is not zero for any
    // present-day time. The low half could be zero by chance.
    EXPECT_NE(written.dwHighDateTime, 0u);
    nameSize = 8;
    EXPECT_EQ(RegEnumKeyExW(key.get(), 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

// Key and value names must match across case for letters outside ASCII too. The key is created
// under one spelling and opened under another, then the value is overwritten through the second
// handle and examined through the first.
TEST_F(RegistryTest, NamesCompareWithoutCaseWhateverTheLocale)
{
    RegKey key = MakeKey(L"Software\\\u00c4rger\\Vendor");
    ASSERT_EQ(key.SetString(L"N\u00e4me", L"x"), ERROR_SUCCESS);
    // The process runs in the "C" locale, where towupper leaves non-ASCII letters alone.
    RegKey same;
    ASSERT_EQ(same.Open(HKEY_CURRENT_USER, L"SOFTWARE\\\u00e4RGER\\vendor", KEY_ALL_ACCESS), ERROR_SUCCESS);
    EXPECT_EQ(same.QueryString(L"N\u00c4ME"), L"x");
    ASSERT_EQ(same.SetString(L"N\u00c4ME", L"y"), ERROR_SUCCESS);
    auto values = key.Values();
    // Two values here would mean that the second spelling had been stored beside the first; one
    // shows that only the data was replaced.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, L"N\u00e4me") << "the first spelling is kept";
    EXPECT_EQ(FromUtf16LeBytes(values[0].data.data(), values[0].data.size()), L"y");
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), (std::vector<std::wstring> { L"Software" }));
}

// Each row opens the same key and subkey with one access mask and lists the status that every kind
// of call must give. Opening succeeds for all masks; the limits show only when the handle is used.
TEST_F(RegistryTest, AccessMasksAreHonoured)
{
    MakeKey(L"Software\\Access\\Sub").SetDword(L"v", 1);
    struct Case {
        const char* label;
        REGSAM access;
        // Expected status for each call below. Listing values needs the same right as querying
        // them, while listing subkeys needs its own, which is why KEY_QUERY_VALUE allows the first
        // and not the second.
        LONG query, set, enumValues, enumKeys, createNew, openExisting;
    };
    const Case cases[] = {
        { "KEY_READ", KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_ACCESS_DENIED,
            ERROR_SUCCESS },
        { "KEY_WRITE", KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED,
            ERROR_SUCCESS, ERROR_SUCCESS },
        { "KEY_QUERY_VALUE", KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED,
            ERROR_ACCESS_DENIED, ERROR_SUCCESS },
        { "GENERIC_READ", GENERIC_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS,
            ERROR_ACCESS_DENIED, ERROR_SUCCESS },
        { "KEY_ALL_ACCESS", KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS,
            ERROR_SUCCESS },
    };
    // Numbers the new subkeys from New0 to New4, so that no row finds a key created by an earlier
    // one.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegKey key;
        ASSERT_EQ(key.Open(HKEY_CURRENT_USER, L"Software\\Access", c.access), ERROR_SUCCESS);
        RegKey sub;
        ASSERT_EQ(sub.Open(key.get(), L"Sub", c.access), ERROR_SUCCESS);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(sub.get(), L"v", nullptr, nullptr, nullptr, &size), c.query);
        const BYTE one[4] = { 1, 0, 0, 0 };
        EXPECT_EQ(RegSetValueExW(sub.get(), L"w", 0, REG_DWORD, one, 4), c.set);
        // The value w exists only if the set before it succeeded. The other rows expect
        // ERROR_ACCESS_DENIED and not ERROR_FILE_NOT_FOUND, so the right has to be checked before
        // the value is looked up.
        EXPECT_EQ(RegDeleteValueW(sub.get(), L"w"), c.set == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        wchar_t name[16];
        DWORD nameSize = 16;
        EXPECT_EQ(RegEnumValueW(sub.get(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), c.enumValues);
        nameSize = 16;
        EXPECT_EQ(RegEnumKeyExW(key.get(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), c.enumKeys);
        HKEY created = nullptr;
        std::wstring fresh = L"New" + std::to_wstring(n++);
        EXPECT_EQ(RegCreateKeyExW(key.get(), fresh.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr),
            c.createNew);
        RegCloseKey(created);
        DWORD disposition = 0;
        // RegCreateKeyExW on an existing key only opens it, which needs no right to create
        // subkeys, so even the KEY_READ row succeeds.
        EXPECT_EQ(RegCreateKeyExW(key.get(), L"Sub", 0, nullptr, 0, KEY_READ, nullptr, &created, &disposition),
            c.openExisting);
        if (c.openExisting == ERROR_SUCCESS) {
            EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
        }
        RegCloseKey(created);
    }
}

// The machine key is written while the right is still there, then the right is taken away in two
// ways, first by the override and then by the environment variable. Both must refuse every change
// to HKEY_LOCAL_MACHINE and still allow reading.
TEST_F(RegistryTest, WithoutAdministratorRightLocalMachineIsReadOnly)
{
    // Has to come before the loop, since the key could not be created once the right is gone.
    RegKey machine = MakeKey(L"SOFTWARE\\Vendor", HKEY_LOCAL_MACHINE);
    ASSERT_EQ(machine.SetDword(L"v", 7), ERROR_SUCCESS);

    for (bool viaEnvironment : { false, true }) {
        SCOPED_TRACE(viaEnvironment ? "QEL_PLATFORM_ADMIN=0" : "override");
        if (viaEnvironment)
            ::setenv("QEL_PLATFORM_ADMIN", "0", 1);
        else
            SetAdministratorOverride(false);
        EXPECT_FALSE(IsAdministrator());

        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor", 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Other", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
        const BYTE one[4] = { 1, 0, 0, 0 };
        EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, L"top", 0, REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor", L"v", REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
        // A handle opened with full access before the right went away writes no more.
        EXPECT_EQ(machine.SetDword(L"v", 8), ERROR_ACCESS_DENIED);
        EXPECT_EQ(machine.DeleteValue(L"v"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE"), ERROR_ACCESS_DENIED);

        RegKey reader;
        ASSERT_EQ(reader.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor", KEY_READ), ERROR_SUCCESS);
        EXPECT_EQ(reader.QueryDword(L"v"), 7u);
        // MAXIMUM_ALLOWED asks for whatever access can be had, so the open succeeds where
        // KEY_ALL_ACCESS failed, but the handle it gives cannot write.
        ASSERT_EQ(reader.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vendor", MAXIMUM_ALLOWED), ERROR_SUCCESS);
        EXPECT_EQ(reader.SetDword(L"v", 9), ERROR_ACCESS_DENIED);
        // The user's own hive stays writable.
        EXPECT_EQ(MakeKey(L"Software\\Mine").SetDword(L"v", 1), ERROR_SUCCESS);

        ::unsetenv("QEL_PLATFORM_ADMIN");
        // With the override cleared, the second pass depends on the environment variable alone.
        SetAdministratorOverride(std::nullopt);
    }
    EXPECT_TRUE(IsAdministrator());
    // The 7 from the start shows that none of the refused writes and deletions had an effect.
    EXPECT_EQ(machine.QueryDword(L"v"), 7u);
}

// A handle stands for the key it was opened on, not for its path. The new key at the same path
// holds 2, so a handle that looked its path up again would succeed here instead of answering
// ERROR_KEY_DELETED.
TEST_F(RegistryTest, HandlesOfADeletedKeyAnswerKeyDeleted)
{
    RegKey old = MakeKey(L"Software\\Gone\\Key");
    ASSERT_EQ(old.SetDword(L"v", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Gone"), ERROR_SUCCESS);
    // A new key of the same name is another key.
    MakeKey(L"Software\\Gone\\Key").SetDword(L"v", 2);

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(old.get(), L"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    const BYTE one[4] = { 1, 0, 0, 0 };
    EXPECT_EQ(RegSetValueExW(old.get(), L"v", 0, REG_DWORD, one, 4), ERROR_KEY_DELETED);
    wchar_t name[8];
    DWORD nameSize = 8;
    EXPECT_EQ(RegEnumValueW(old.get(), 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(old.get(), L"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        ERROR_KEY_DELETED);
    // Closing still works for a deleted key. release() hands the handle over, so the status can be
    // checked here and the RegKey does not close it again.
    EXPECT_EQ(RegCloseKey(old.release()), ERROR_SUCCESS);
}

// Creates one path per row, then checks which keys are really there. The second part does the same
// for the limits on value names.
TEST_F(RegistryTest, KeyPathsAndNamesFollowWindowsLimits)
{
    const std::wstring name255(255, L'k'), name256(256, L'k');
    struct Case {
        std::wstring path;
        LONG expected;
    };
    const Case cases[] = {
        { L"Limits\\" + name255, ERROR_SUCCESS },
        { L"Limits\\" + name256, ERROR_INVALID_PARAMETER },
        { L"\\Limits", ERROR_BAD_PATHNAME },
        { L"Limits\\\\Sub", ERROR_BAD_PATHNAME },
        { L"Limits\\", ERROR_BAD_PATHNAME },
        { L"Limits/Slash", ERROR_SUCCESS }, // "/" is part of a key name
        { L"Limits\\..", ERROR_SUCCESS },   // so is ".."
    };
    for (const auto& c : cases) {
        // Only the first 40 characters go into the trace, as the long names would flood it.
        SCOPED_TRACE(ToUtf8(c.path.substr(0, 40)));
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr),
            c.expected);
        // Rows that fail have no key to close, so the result is not checked.
        RegCloseKey(key);
    }
    RegKey limits;
    ASSERT_EQ(limits.Open(HKEY_CURRENT_USER, L"Limits", KEY_READ), ERROR_SUCCESS);
    // Only the rows that succeeded below Limits have left a key. "Limits/Slash" is missing because
    // it is a single name directly under the root, beside Limits.
    EXPECT_EQ(limits.SubkeyNames(), (std::vector<std::wstring> { name255, L".." }));
    RegKey slash;
    EXPECT_EQ(slash.Open(HKEY_CURRENT_USER, L"Limits/Slash", KEY_READ), ERROR_SUCCESS);

    RegKey key = MakeKey(L"Names");
    const BYTE one[1] = { 1 };
    // 16383 characters is the longest value name allowed, and one more is refused.
    EXPECT_EQ(RegSetValueExW(key.get(), std::wstring(16383, L'v').c_str(), 0, REG_BINARY, one, 1), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key.get(), std::wstring(16384, L'v').c_str(), 0, REG_BINARY, one, 1),
        ERROR_INVALID_PARAMETER);
    // Null data is refused when the size says there is a byte to read.
    EXPECT_EQ(RegSetValueExW(key.get(), L"x", 0, REG_BINARY, nullptr, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key.get(), L"back\\slash", 0, REG_BINARY, one, 1), ERROR_SUCCESS)
        << "a value name may hold a backslash";
}

// The empty name, localhost, the host name and the host name after two backslashes must all lead
// to the local store, shown by the 5 written through the ordinary root.
TEST_F(RegistryTest, ConnectRegistryReachesOnlyThisMachine)
{
    RegKey machine = MakeKey(L"SOFTWARE\\Connect", HKEY_LOCAL_MACHINE);
    ASSERT_EQ(machine.SetDword(L"v", 5), ERROR_SUCCESS);
    // tr removes the line end, which would otherwise become part of the machine name.
    std::wstring host = FromUtf8(test::CaptureShell("hostname | tr -d '\\n'"));
    ASSERT_FALSE(host.empty());
    const std::wstring local[] = { L"", L"localhost", host, L"\\\\" + host };
    for (const auto& name : local) {
        SCOPED_TRACE(ToUtf8(name));
        HKEY remote = nullptr;
        ASSERT_EQ(RegConnectRegistryW(name.c_str(), HKEY_LOCAL_MACHINE, &remote), ERROR_SUCCESS);
        RegKey key;
        ASSERT_EQ(key.Open(remote, L"SOFTWARE\\Connect", KEY_READ), ERROR_SUCCESS);
        EXPECT_EQ(key.QueryDword(L"v"), 5u);
        // The connection gives a handle of its own, which has to be closed separately from the
        // keys opened below it.
        EXPECT_EQ(RegCloseKey(remote), ERROR_SUCCESS);
    }
    HKEY remote = nullptr;
    EXPECT_EQ(RegConnectRegistryW(nullptr, HKEY_LOCAL_MACHINE, &remote), ERROR_SUCCESS);
    RegCloseKey(remote);
    // Names ending in .invalid are reserved and never resolve, so the result does not depend on
    // the network.
    EXPECT_EQ(RegConnectRegistryW(L"\\\\print-server.invalid", HKEY_LOCAL_MACHINE, &remote), ERROR_BAD_NETPATH);
    // The variable still held the handle closed above, so null shows that the failed call cleared
    // it.
    EXPECT_EQ(remote, nullptr);
}

// After the close, key keeps its old number, and each call that gets it must notice, a second
// close included.
TEST_F(RegistryTest, ClosedHandlesAreInvalid)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Closed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(key), ERROR_INVALID_HANDLE);
    // The predefined roots are not opened by the caller, so closing one simply succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

// None of the keys on this path exist beforehand, so the call has to create them all. The value is
// set as Units, read as units and deleted as UNITS, which also checks that case does not matter.
TEST_F(RegistryTest, SetKeyValueCreatesTheKeyInOneStep)
{
    const BYTE data[2] = { 1, 2 };
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Printers\\Information\\qPrint\\{id}", L"Units", REG_BINARY, data, 2),
        ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, L"Printers\\Information\\qPrint\\{id}", KEY_READ), ERROR_SUCCESS);
    std::vector<BYTE> got;
    DWORD type = 0;
    ASSERT_EQ(key.QueryValue(L"units", &type, got), ERROR_SUCCESS);
    EXPECT_EQ(got, (std::vector<BYTE> { 1, 2 }));
    EXPECT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Printers\\Information\\qPrint\\{id}", L"UNITS"), ERROR_SUCCESS);
    // This handle was opened before the deletion and must see it; the key itself stays, without
    // values.
    EXPECT_TRUE(key.Values().empty());
    EXPECT_EQ(RegFlushKey(key.get()), ERROR_SUCCESS);
}

// Needs a root of its own and no earlier registry call, so that the bad file is what the store
// code meets first.
TEST(RegistryStore, AStoreThatIsNoDatabaseGivesErrorsNotCrashes)
{
    test::TempRoot root;
    {
        std::FILE* f = std::fopen(StorePath().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // 4096 letters x lack the header that a SQLite database starts with.
        std::string garbage(4096, 'x');
        std::fwrite(garbage.data(), 1, garbage.size(), f);
        // Closing flushes the buffered bytes, so the file is complete before the store is opened.
        std::fclose(f);
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(key, nullptr);
    // Setting up the store directly must report the same error as the registry call did.
    EXPECT_EQ(InitStore(), ERROR_REGISTRY_IO_FAILED);
}
