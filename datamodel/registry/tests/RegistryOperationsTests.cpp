/*
 * Pins down the rules of the registry layer that the other services build on. Per-user access goes
 * through a key named by the printer's unique identifier, while shared access goes through the
 * spooler and falls back to the printer's key in the machine registry when the spooler refuses.
 * Failed reads and listings mostly raise RegistryOperationFailure, per-user writes report failure
 * by their result, and shared writes are held back by a test write whose answer is kept for each
 * printer. Most tests plant values with the fixture, call one operation and inspect the stores
 * directly. Sizes are passed in and out: capacity on entry, the size of the value on return.
 */
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "RegistryTestSupport.h"
#include "plat/Text.h"
#include "registry/RegistryOperations.h"

using namespace plat;
using namespace regtest;

namespace {

class RegistryOperationsTest : public PrinterTest {
protected:
    // Lets a test ask for single names where the full set of shared values is not its concern.
    static bool Contains(const std::vector<std::wstring>& names, const std::wstring& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

const BYTE One = 1;

} // namespace

// The unique identifier names the per-user key; two printers never share one.
TEST_F(RegistryOperationsTest, UniqueIdNamesThePerUserKeyOfEachPrinter)
{
    std::wstring first = AddPrinter(L"{11111111-2222-3333-4444-555555555555}");
    std::wstring second = AddPrinter(L"{66666666-7777-8888-9999-000000000000}");
    RegistryOperations a(first.c_str());
    RegistryOperations b(second.c_str());
    // The identifier is appended unchanged, braces included.
    EXPECT_EQ(a.GetUserKeyPath(), L"Printers\\Information\\qPrint\\{11111111-2222-3333-4444-555555555555}");

    // Same value name, different byte: if both printers used one key, the second write would
    // replace the first and the check of the stored data would find 2.
    const BYTE two = 2;
    ASSERT_TRUE(a.WriteLocal(L"Units", &One, 1, REG_BINARY));
    ASSERT_TRUE(b.WriteLocal(L"Units", &two, 1, REG_BINARY));
    auto stored = User(L"{11111111-2222-3333-4444-555555555555}", L"Units");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, MakeBytes({ 1 }));

    BYTE value = 0;
    DWORD size = 1;
    b.ReadLocal(L"Units", &value, &size, nullptr);
    EXPECT_EQ(value, 2);
}

// An identifier that cannot be one key name never becomes a key path: every per-user read
// raises, every write returns 0, and nothing is created in the user's registry.
TEST_F(RegistryOperationsTest, UnusableUniqueIdIsRefused)
{
    struct Row {
        const char* what;
        Bytes stored;
    };
    // As part of a path, "a\b" would open two levels, and an empty identifier would leave the key
    // above all printers. The last row has 201 characters, which is 402 bytes before the
    // terminator.
    const Row rows[] = {
        { "backslash", Utf16(L"a\\b", true) },
        { "dot dot", Utf16(L"..", true) },
        { "dot", Utf16(L".", true) },
        { "slash", Utf16(L"x/y", true) },
        { "empty text", Utf16(L"", true) },
        { "control character", Utf16(L"a\tb", true) },
        { "longer than 400 bytes", Utf16(std::wstring(201, L'x'), true) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Added without an identifier, so that the row's bytes can be stored as they are.
        std::wstring printer = AddPrinter(nullptr);
        SetShared(printer, L"UniqueID", row.stored, REG_SZ);
        // Building the object does not raise. The refusal comes with the first access that needs
        // the per-user path.
        RegistryOperations operations(printer.c_str());
        EXPECT_THROW(operations.GetUserKeyPath(), RegistryOperationFailure);
        EXPECT_FALSE(operations.WriteLocal(L"Units", &One, 1, REG_BINARY));
        BYTE value = 0;
        DWORD size = 1;
        EXPECT_THROW(operations.ReadLocal(L"Units", &value, &size, nullptr), RegistryOperationFailure);
        // The empty name stands for the qPrint key itself, where a write with an empty identifier
        // would land.
        EXPECT_TRUE(UserNames(L"").empty());
        // "a" and "x" are the first parts of "a\b" and "x/y", the keys that would appear if an
        // identifier were split.
        EXPECT_FALSE(UserKeyExists(L"a"));
        EXPECT_FALSE(UserKeyExists(L"x"));
    }
}

TEST_F(RegistryOperationsTest, MissingUniqueIdFailsEveryPerUserAccess)
{
    std::wstring printer = AddPrinter(nullptr);
    RegistryOperations operations(printer.c_str());
    EXPECT_THROW(operations.GetUserKeyPath(), RegistryOperationFailure);
    // Writes answer with false and leave it to the caller to look, while the listing and the read
    // below raise.
    EXPECT_FALSE(operations.WriteLocal(L"Units", &One, 1, REG_BINARY));
    EXPECT_FALSE(operations.WriteLocalSubkeyValue(L"Margins", L"Margins", &One, 1, nullptr, true));
    EXPECT_THROW(operations.ListLocalSubkeyValueNames(L"Margins", nullptr), RegistryOperationFailure);
    // A mere question for the size raises as well, so it cannot be used to probe whether per-user
    // data are available.
    DWORD size = 0;
    EXPECT_THROW(operations.ReadLocal(L"Units", nullptr, &size, nullptr), RegistryOperationFailure);
}

TEST_F(RegistryOperationsTest, WithoutNameAndHandleThePerUserKeyIsQPrintItself)
{
    RegistryOperations operations(nullptr, nullptr);
    // Here the missing identifier is no failure, unlike for a printer that has none. The path
    // simply ends after the backslash.
    EXPECT_EQ(operations.GetUserKeyPath(), L"Printers\\Information\\qPrint\\");
    ASSERT_TRUE(operations.WriteLocal(L"Units", &One, 1, REG_BINARY));
    EXPECT_TRUE(User(L"", L"Units"));
    // ... and the shared store is out of reach: no data, no failure, no write.
    BYTE value = 7;
    DWORD size = 1;
    operations.ReadShared(L"Units", &value, &size);
    // The 7 set beforehand is still there, which proves that the read returned without touching
    // the buffer.
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(operations.CanWriteSharedData());
    EXPECT_TRUE(operations.ListSharedValueNames(L"").empty());
}

TEST_F(RegistryOperationsTest, PerUserReadAndSizeQueryRules)
{
    std::wstring printer = AddPrinter();
    SetUser(L"{A}", L"Data", MakeBytes({ 1, 2, 3, 4, 5 }));
    SetUser(L"{A}", L"Empty", {});
    RegistryOperations operations(printer.c_str());

    DWORD size = 0;
    // A null buffer asks only for the size.
    operations.ReadLocal(L"Data", nullptr, &size, nullptr);
    EXPECT_EQ(size, 5u);

    BYTE small[2] = { 9, 9 };
    // Set again before every call, since each one overwrites it with the size of the value.
    size = sizeof small;
    operations.ReadLocal(L"Data", small, &size, nullptr);
    EXPECT_EQ(size, 5u) << "a buffer too small is no failure; the size needed comes back";

    BYTE whole[8] = {};
    size = sizeof whole;
    DWORD type = 0;
    operations.ReadLocal(L"Data", whole, &size, &type);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(whole[4], 5);

    size = sizeof whole;
    // A value without data is treated like a missing one, so a caller that gets no failure knows
    // there was at least one byte.
    EXPECT_THROW(operations.ReadLocal(L"Empty", whole, &size, nullptr), RegistryOperationFailure);
    size = sizeof whole;
    EXPECT_THROW(operations.ReadLocal(L"Missing", whole, &size, nullptr), RegistryOperationFailure);
}

TEST_F(RegistryOperationsTest, SharedReadRules)
{
    std::wstring printer = AddPrinter();
    SetShared(printer, L"Data", MakeBytes({ 1, 2, 3, 4, 5, 6, 7, 8 }));
    SetShared(printer, L"Empty", {});
    RegistryOperations operations(printer.c_str());

    BYTE buffer[16] = {};
    DWORD size = sizeof buffer;
    operations.ReadShared(L"Data", buffer, &size);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(buffer[7], 8);

    BYTE small[4] = {};
    size = sizeof small;
    // As with per-user reads, 4 bytes offered for 8 are no failure, and the size needed is
    // returned.
    operations.ReadShared(L"Data", small, &size);
    EXPECT_EQ(size, 8u);

    size = sizeof buffer;
    EXPECT_THROW(operations.ReadShared(L"Empty", buffer, &size), RegistryOperationFailure);
    size = sizeof buffer;
    EXPECT_THROW(operations.ReadShared(L"Missing", buffer, &size), RegistryOperationFailure);

    // A value of a subkey is read from that subkey, not from the data key.
    SetShared(printer, L"Data", MakeBytes({ 9 }), REG_BINARY, L"Sub");
    size = sizeof buffer;
    operations.ReadShared(L"Data", buffer, &size, L"Sub");
    // The data key holds 8 bytes under the same name, so a size of 1 can come only from the
    // subkey.
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(buffer[0], 9);
}

// When the spooler refuses a write of a subkey value, the value still lands in that subkey.
TEST_F(RegistryOperationsTest, SharedSubkeyWriteStaysInItsSubkey)
{
    std::wstring printer = AddPrinter();
    SetShared(printer, L"Other", MakeBytes({ 0 }), REG_BINARY, L"Sub");
    PrinterHandle reading;
    // This access right allows use of the printer but not changes to its data, which is what makes
    // the spooler refuse the write.
    ASSERT_EQ(reading.Open(printer, PRINTER_ACCESS_USE), ERROR_SUCCESS);
    // Without a name, the object has nothing but the handle to find the printer's key.
    RegistryOperations operations(nullptr, reading.get());
    const BYTE seven = 7;
    operations.WriteShared(L"Value", &seven, 1, L"Sub", REG_BINARY);
    // A fallback that lost the subkey on its way would have put the value here.
    EXPECT_FALSE(Shared(printer, L"Value"));
    auto stored = Shared(printer, L"Value", L"Sub");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, MakeBytes({ 7 }));
}

// When the spooler refuses the handle, the value is read from the printer's key of the
// machine registry, into the caller's buffer and never beyond it.
TEST_F(RegistryOperationsTest, SharedFallBackReadStaysInsideTheBuffer)
{
    std::wstring printer = AddPrinter();
    SetShared(printer, L"Data", MakeBytes({ 1, 2, 3, 4, 5, 6, 7, 8 }));
    HANDLE stale = nullptr;
    // Opened and closed at once to get a handle the spooler no longer accepts. The name is passed
    // along with it below, because a closed handle cannot tell its printer.
    ASSERT_TRUE(OpenPrinterW(printer.c_str(), &stale, nullptr));
    ASSERT_TRUE(ClosePrinter(stale));
    RegistryOperations operations(printer.c_str(), stale);

    BYTE buffer[16];
    // The filler does not occur in the data, so every byte written by the read is visible.
    std::memset(buffer, 0xEE, sizeof buffer);
    // Claims 4 bytes although the array has 16. A read that ignored the claim would change bytes
    // that are checked below, without leaving the array.
    DWORD size = 4;
    operations.ReadShared(L"Data", buffer, &size);
    EXPECT_EQ(size, 8u);
    // Not even the first 4 bytes are filled: a value that does not fit is not copied in part.
    for (BYTE b : buffer)
        EXPECT_EQ(b, 0xEE);

    size = sizeof buffer;
    operations.ReadShared(L"Data", buffer, &size);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[7], 8);
    // The byte after the value is unchanged, so exactly 8 bytes were written even though 16 were
    // offered.
    EXPECT_EQ(buffer[8], 0xEE);

    size = sizeof buffer;
    EXPECT_THROW(operations.ReadShared(L"Missing", buffer, &size), RegistryOperationFailure);
}

// The write test leaves no "Test" value behind, whichever way it wrote it; without the
// administrator right shared writes and deletions do nothing.
TEST_F(RegistryOperationsTest, WriteTestLeavesNothingBehindAndGatesSharedWrites)
{
    struct Row {
        const char* what;
        bool administrator;
        ACCESS_MASK handleAccess; // 0: opened by name (for reading, when the object is built)
    };
    // A handle for reading makes the spooler refuse "Test"; the machine key takes it then.
    const Row rows[] = {
        { "administrator, by name", true, 0 },
        { "administrator, handle for reading", true, PRINTER_ACCESS_USE },
        { "administrator, handle with full access", true, PRINTER_ALL_ACCESS },
        { "no administrator, by name", false, 0 },
        { "no administrator, handle with full access", false, PRINTER_ALL_ACCESS },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh printer for each row, since the answer of the write test is kept and would
        // otherwise carry over to the next row.
        std::wstring printer = AddPrinter();
        SetShared(printer, L"Keep", MakeBytes({ 5 }));
        PrinterHandle handle;
        if (row.handleAccess) {
            ASSERT_EQ(handle.Open(printer, row.handleAccess), ERROR_SUCCESS);
        }
        SetAdministratorOverride(row.administrator);
        // The object gets either the name or the handle, so each row takes just one way to the
        // printer.
        RegistryOperations operations(row.handleAccess ? nullptr : printer.c_str(), handle.get());

        // The administrator right alone decides: a handle for reading does not prevent writing,
        // and a handle with full access does not replace the right.
        EXPECT_EQ(operations.CanWriteSharedData(), row.administrator);
        operations.WriteShared(L"Units", &One, 1, nullptr, REG_BINARY);
        operations.DeleteShared(L"Keep");
        SetAdministratorOverride(std::nullopt);

        auto names = SharedNames(printer);
        EXPECT_FALSE(Contains(names, L"Test"));
        // With the right, "Units" appears and "Keep" goes. Without it both stay as they were, and
        // neither call raises.
        EXPECT_EQ(Contains(names, L"Units"), row.administrator);
        EXPECT_EQ(Contains(names, L"Keep"), !row.administrator);
    }
}

// The answer of the write test belongs to the printer it tested.
TEST_F(RegistryOperationsTest, WriteTestAnswerIsKeptPerPrinter)
{
    std::wstring refused = AddPrinter();
    std::wstring allowed = AddPrinter();

    SetAdministratorOverride(false);
    RegistryOperations first(refused.c_str());
    // This first question fixes the answer for the printer, so the override has to be set before
    // it.
    EXPECT_FALSE(first.CanWriteSharedData());

    // From here on the right is granted, and a printer that was not asked about before gets a
    // fresh answer.
    SetAdministratorOverride(true);
    RegistryOperations second(allowed.c_str());
    EXPECT_TRUE(second.CanWriteSharedData());
    second.WriteShared(L"Units", &One, 1, nullptr, REG_BINARY);
    EXPECT_TRUE(Shared(allowed, L"Units"));

    // Kept for the process: the refused printer stays refused.
    RegistryOperations again(refused.c_str());
    // A new object gets the old answer although the right is now there, so the answer does not
    // live in the object.
    EXPECT_FALSE(again.CanWriteSharedData());
    again.WriteShared(L"Units", &One, 1, nullptr, REG_BINARY);
    EXPECT_FALSE(Shared(refused, L"Units"));
}

TEST_F(RegistryOperationsTest, WriteTestOfAPrinterThatCannotBeOpenedRaises)
{
    RegistryOperations operations(L"No Such Plotter");
    // A printer that cannot be opened is a failure, whereas an object without name and handle just
    // answers false.
    EXPECT_THROW(operations.CanWriteSharedData(), RegistryOperationFailure);
    // Caught by hand because the message is checked too. The recorded failure covers the case that
    // the call returns normally.
    try {
        operations.OpenPrinter(PRINTER_ALL_ACCESS);
        ADD_FAILURE() << "no failure";
    } catch (const RegistryOperationFailure& failure) {
        EXPECT_STREQ(failure.what(), "Registy operation failure");
    }
}

// The printer name is one key name: it never leads to another key, and an empty subkey never
// names the data key itself.
TEST_F(RegistryOperationsTest, DeleteSharedSubkeyStaysInsideThePrinter)
{
    std::wstring victim = AddPrinter();
    // Lies exactly where the name built below would lead: put unchecked into a path, victim +
    // "\PrinterDriverData\X", then "PrinterDriverData" and the subkey "Y" would give this key.
    SetShared(victim, L"Value", MakeBytes({ 1 }), REG_BINARY, L"X\\PrinterDriverData\\Y");
    SetShared(victim, L"Value", MakeBytes({ 2 }), REG_BINARY, L"Z");

    RegistryOperations crafted((L"" + victim + L"\\PrinterDriverData\\X").c_str());
    crafted.DeleteSharedSubkey(L"Y");
    // The name contains backslashes and so is not one key name. The deletion does nothing and does
    // not raise.
    EXPECT_TRUE(Shared(victim, L"Value", L"X\\PrinterDriverData\\Y"));

    std::wstring other = AddPrinter();
    SetShared(other, L"Data", MakeBytes({ 3 }));
    RegistryOperations own(other.c_str());
    // Joined to the path, an empty subkey would mean the data key with everything in it.
    own.DeleteSharedSubkey(L"");
    EXPECT_TRUE(Shared(other, L"Data"));

    RegistryOperations ownVictim(victim.c_str());
    // The counterpart: a plain printer name with a real subkey does delete, so the checks above do
    // not pass merely because deletion never works.
    ownVictim.DeleteSharedSubkey(L"Z");
    EXPECT_FALSE(Shared(victim, L"Value", L"Z"));
}

TEST_F(RegistryOperationsTest, DeleteLocalSubkeyNeverDeletesThePerUserKey)
{
    std::wstring printer = AddPrinter();
    RegistryOperations operations(printer.c_str());
    ASSERT_TRUE(operations.WriteLocal(L"Units", &One, 1, REG_BINARY));
    operations.DeleteLocalSubkey(L"");
    // Two empty parts join to an empty path, which would name the printer's whole per-user key, so
    // this form has to refuse as well.
    operations.DeleteLocalSubkeyOf(L"", L"");
    EXPECT_TRUE(User(L"{A}", L"Units"));
}

// A printer of a print server: the local key is tried first, then the key of the printer on
// the server.
TEST_F(RegistryOperationsTest, PrinterOfAPrintServerIsReachedOnTheServer)
{
    // Filled with zeros and offered one byte short, so the host name ends with a terminator even
    // if it is cut off.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::wstring printer = AddPrinter();
    SetShared(printer, L"Data", MakeBytes({ 4, 2 }));
    // The server in the name is this very machine, so one printer can be reached both as a remote
    // and as a local one.
    std::wstring remoteName = L"\\\\" + FromUtf8(host) + L"\\" + printer;

    RegistryOperations remote(remoteName.c_str());
    ASSERT_NE(remote.GetPrinterHandle(), nullptr);
    EXPECT_TRUE(remote.IsRemotePrinter());
    RegKey key = remote.OpenPrinterKey(false, nullptr);
    ASSERT_TRUE(key);
    std::vector<BYTE> data;
    DWORD type = 0;
    // Finding "Data" with the planted bytes shows that the opened key is the data key of the right
    // printer, not just some key that opens.
    ASSERT_EQ(key.QueryValue(L"Data", &type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, MakeBytes({ 4, 2 }));

    RegistryOperations local(printer.c_str());
    // The same printer under its plain name is local, so the form of the name makes the
    // difference.
    EXPECT_FALSE(local.IsRemotePrinter());
    EXPECT_TRUE(local.OpenPrinterKey(false, nullptr));
}

TEST_F(RegistryOperationsTest, JoinSubkeyPath)
{
    struct Row {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* joined;
    };
    // Null and an empty text mean the same, and the backslash is added only between two parts that
    // are both there. A path therefore never begins or ends with a stray separator.
    const Row rows[] = {
        { L"CustomPresets", L"Media", L"CustomPresets\\Media" },
        { L"CustomPresets", L"", L"CustomPresets" },
        { L"CustomPresets", nullptr, L"CustomPresets" },
        { L"", L"Margins", L"Margins" },
        { nullptr, L"Margins", L"Margins" },
        { nullptr, nullptr, L"" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(RegistryOperations::JoinSubkeyPath(row.first, row.second), row.joined);
}

// Names are listed in creation order; a name longer than 259 characters is left out and the
// listing goes on (it would otherwise hide every name after it).
TEST_F(RegistryOperationsTest, ListingSkipsANameTooLongForItsBuffer)
{
    std::wstring printer = AddPrinter();
    // Stored ahead of "first" so that a sorted listing would be told apart from one in creation
    // order.
    SetUser(L"{A}", L"second", MakeBytes({ 1 }), REG_BINARY, L"List");
    SetUser(L"{A}", L"first", MakeBytes({ 1 }), REG_BINARY, L"List");
    // 259 characters are the longest name still listed. The next one has 260 and is left out, with
    // "after" behind it to show that the listing goes on.
    SetUser(L"{A}", std::wstring(259, L'n'), MakeBytes({ 1 }), REG_BINARY, L"List");
    SetUser(L"{A}", std::wstring(260, L'n'), MakeBytes({ 1 }), REG_BINARY, L"List");
    SetUser(L"{A}", L"after", MakeBytes({ 1 }), REG_BINARY, L"List");
    RegistryOperations operations(printer.c_str());
    auto names = operations.ListLocalSubkeyValueNames(L"List", nullptr);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], L"second");
    EXPECT_EQ(names[1], L"first");
    EXPECT_EQ(names[2], std::wstring(259, L'n'));
    EXPECT_EQ(names[3], L"after");
    // A missing subkey raises, so an empty list would mean that the subkey exists.
    EXPECT_THROW(operations.ListLocalSubkeyValueNames(L"Missing", nullptr), RegistryOperationFailure);
}

TEST_F(RegistryOperationsTest, SubkeyValuesAndTexts)
{
    std::wstring printer = AddPrinter();
    RegistryOperations operations(printer.c_str());
    auto text = Utf16(L"Roll 1", false);
    // Mind the order of the names: here the subkey comes first and its parent "CustomPresets"
    // follows after the data, while the read and delete forms below begin with the parent.
    ASSERT_TRUE(operations.WriteLocalSubkeyValue(L"Media", L"P", text.data(), static_cast<DWORD>(text.size()),
        L"CustomPresets", true));
    auto stored = User(L"{A}", L"P", L"CustomPresets\\Media");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_BINARY);
    EXPECT_EQ(stored->data, text);

    // The text comes back whole although it was stored without a terminator.
    EXPECT_EQ(operations.ReadLocalSubkeyText(L"CustomPresets", L"Media", L"P"), L"Roll 1");
    // A missing value in an existing subkey gives an empty text, but a missing subkey, as in the
    // next check, raises.
    EXPECT_EQ(operations.ReadLocalSubkeyText(L"CustomPresets", L"Media", L"Missing"), L"");
    EXPECT_THROW(operations.ReadLocalSubkeyText(L"CustomPresets", L"Layout", L"P"), RegistryOperationFailure);

    operations.DeleteLocalSubkeyValue(L"CustomPresets", L"Media", L"P");
    EXPECT_FALSE(User(L"{A}", L"P", L"CustomPresets\\Media"));
}

TEST_F(RegistryOperationsTest, StoreSelectingFormsAndSharedNameListing)
{
    std::wstring printer = AddPrinter();
    RegistryOperations operations(printer.c_str());
    const BYTE three = 3;
    // The flag chooses the store: true for the printer's shared data, false for the user's key.
    operations.Write(L"FoldA", &three, 1, true, REG_BINARY);
    operations.Write(L"FoldB", &three, 1, false, REG_BINARY);
    operations.Write(L"Other", &three, 1, true, REG_BINARY);
    EXPECT_TRUE(Shared(printer, L"FoldA"));
    EXPECT_FALSE(Shared(printer, L"FoldB"));
    EXPECT_TRUE(User(L"{A}", L"FoldB"));

    auto names = operations.ListSharedValueNames(L"Fold");
    // "Other" is left out because it does not begin with "Fold", and "FoldB" because it is stored
    // per user.
    EXPECT_EQ(names, std::vector<std::wstring>({ L"FoldA" }));

    // Each deletion names the store its value was written to.
    operations.Delete(L"FoldA", true);
    operations.Delete(L"FoldB", false);
    EXPECT_FALSE(Shared(printer, L"FoldA"));
    EXPECT_FALSE(User(L"{A}", L"FoldB"));
}

TEST_F(RegistryOperationsTest, HostNameIsReadWhenBuilt)
{
    std::wstring printer = AddPrinter();
    RegistryOperations without(printer.c_str());
    EXPECT_TRUE(without.HasNoHostName());

    SetShared(printer, L"HostName", Utf16(L"plotter.example", true), REG_SZ);
    // The stored host name is looked at during construction, so each change of the value needs a
    // new object to be seen.
    RegistryOperations with(printer.c_str());
    EXPECT_FALSE(with.HasNoHostName());

    // A stored host name longer than its buffer is no host name.
    SetShared(printer, L"HostName", Utf16(std::wstring(300, L'h'), true), REG_SZ);
    RegistryOperations tooLong(printer.c_str());
    // Building the object absorbs the failed read and just notes that there is no host name.
    // Calling ReadHostName directly raises for the same value.
    EXPECT_TRUE(tooLong.HasNoHostName());
    EXPECT_THROW(tooLong.ReadHostName(), RegistryOperationFailure);
}
