#include <algorithm>
#include <chrono>
#include <cwchar>
#include <functional>
#include <cwctype>
#include <thread>

#include "RegistryTestSupport.h"
#include "plat/Text.h"
#include "registry/RegistryAccountService.h"
#include "registry/RegistryExpandeCollapseService.h"
#include "registry/RegistryHostNameService.h"
#include "registry/RegistryInstallService.h"
#include "registry/RegistryLanguageService.h"
#include "registry/RegistryNameListService.h"
#include "registry/RegistryStampBehaviorService.h"
#include "registry/RegistryTimestampedList.h"
#include "registry/RegistryUnitsService.h"

using namespace plat;
using namespace regtest;

namespace {

class RegistryServiceTest : public PrinterTest { };

std::optional<std::int32_t> TryRead(const std::function<std::int32_t()>& read)
{
    try {
        return read();
    } catch (const RegistryOperationFailure&) {
        return std::nullopt;
    }
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

} // namespace

// The one-byte services read per-user first, then shared; missing in both raises.
TEST_F(RegistryServiceTest, OneByteValuesArePerUserOverShared)
{
    struct Row {
        const char* what;
        std::optional<Bytes> user;
        std::optional<Bytes> shared;
        std::optional<std::int32_t> value;       // per-user first
        std::optional<std::int32_t> sharedValue; // shared only
    };
    const Row rows[] = {
        { "both", MakeBytes({ 1 }), MakeBytes({ 2 }), 1, 2 },
        { "shared only", std::nullopt, MakeBytes({ 200 }), 200, 200 },
        { "per-user only", MakeBytes({ 3 }), std::nullopt, 3, std::nullopt },
        { "neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "empty per-user value", Bytes {}, MakeBytes({ 4 }), 4, 4 },
        { "longer per-user value reads as 0", MakeBytes({ 9, 9 }), MakeBytes({ 4 }), 0, 4 },
    };
    const wchar_t* names[] = { L"Units", L"Language", L"ExpandCollapse" };
    int printers = 0;
    for (const auto& row : rows) {
        for (const wchar_t* name : names) {
            SCOPED_TRACE(std::string(row.what) + " " + ToUtf8(name));
            std::wstring id = L"{" + std::to_wstring(++printers) + L"}";
            std::wstring printer = AddPrinter(id.c_str());
            if (row.user)
                SetUser(id, name, *row.user);
            if (row.shared)
                SetShared(printer, name, *row.shared);

            RegistryUnitsService units(printer.c_str(), nullptr);
            RegistryLanguageService language(printer.c_str(), nullptr);
            RegistryExpandeCollapseService expand(printer.c_str(), nullptr);
            std::function<std::int32_t()> read, readShared;
            if (name == names[0]) {
                read = [&] { return units.GetUnits(); };
                readShared = [&] { return units.GetSharedUnits(); };
            } else if (name == names[1]) {
                read = [&] { return language.GetLanguage(); };
                readShared = [&] { return language.GetSharedLanguage(); };
            } else {
                read = [&] { return expand.GetExpandCollapse(); };
                readShared = [&] { return expand.GetSharedExpandCollapse(); };
            }
            EXPECT_EQ(TryRead(read), row.value);
            EXPECT_EQ(TryRead(readShared), row.sharedValue);
        }
    }
}

// Per-user over shared over the machine-registry fall-back (the spooler refuses a stale handle).
TEST_F(RegistryServiceTest, SharedValueThroughTheFallBack)
{
    std::wstring printer = AddPrinter();
    SetShared(printer, L"Units", MakeBytes({ 6 }));
    HANDLE stale = nullptr;
    ASSERT_TRUE(OpenPrinterW(printer.c_str(), &stale, nullptr));
    ASSERT_TRUE(ClosePrinter(stale));
    RegistryUnitsService units(printer.c_str(), stale);
    EXPECT_EQ(units.GetUnits(), 6);
    SetUser(L"{A}", L"Units", MakeBytes({ 1 }));
    EXPECT_EQ(units.GetUnits(), 1);
    EXPECT_EQ(units.GetSharedUnits(), 6);
}

TEST_F(RegistryServiceTest, FlagWritesGoPerUserThenSharedUnlessTheRightIsOff)
{
    for (bool administrator : { true, false }) {
        SCOPED_TRACE(administrator ? "administrator" : "no administrator");
        std::wstring id = administrator ? L"{admin}" : L"{user}";
        std::wstring printer = AddPrinter(id.c_str());
        SetShared(printer, L"Units", MakeBytes({ 7 }));
        SetAdministratorOverride(administrator);
        RegistryUnitsService units(printer.c_str(), nullptr);
        units.WriteFlag(0x1FF); // the low byte
        units.SetSharedUnits(0x102);
        SetAdministratorOverride(std::nullopt);

        EXPECT_EQ(User(id, L"Units")->data, MakeBytes({ 0xFF }));
        EXPECT_EQ(User(id, L"Units")->type, REG_BINARY);
        EXPECT_EQ(Shared(printer, L"Units")->data, administrator ? MakeBytes({ 2 }) : MakeBytes({ 7 }));
        EXPECT_FALSE(Shared(printer, L"Test"));
    }
}

TEST_F(RegistryServiceTest, LanguageIsWrittenToTheSharedDataOnly)
{
    std::wstring printer = AddPrinter();
    RegistryLanguageService language(printer.c_str(), nullptr);
    language.SetLanguage(5);
    EXPECT_EQ(language.GetLanguage(), 5);
    EXPECT_FALSE(User(L"{A}", L"Language"));

    // A per-user value hides the shared one from GetLanguage.
    SetUser(L"{A}", L"Language", MakeBytes({ 2 }));
    language.SetLanguage(6);
    EXPECT_EQ(language.GetLanguage(), 2);
    EXPECT_EQ(language.GetSharedLanguage(), 6);

    RegistryExpandeCollapseService expand(printer.c_str(), nullptr);
    expand.SetExpandCollapse(1);
    EXPECT_EQ(Shared(printer, L"ExpandCollapse")->data, MakeBytes({ 1 }));
}

TEST_F(RegistryServiceTest, StringValuesCarryTheirTerminator)
{
    std::wstring printer = AddPrinter();
    RegistryService service(printer.c_str(), nullptr, L"DriverVersion");
    EXPECT_TRUE(service.WriteLocalString(L"2.21.0"));
    service.WriteSharedString(L"2.20");
    auto user = User(L"{A}", L"DriverVersion");
    auto shared = Shared(printer, L"DriverVersion");
    ASSERT_TRUE(user && shared);
    EXPECT_EQ(user->type, REG_SZ);
    EXPECT_EQ(user->data, Utf16(L"2.21.0", true));
    EXPECT_EQ(shared->type, REG_SZ);
    EXPECT_EQ(shared->data, Utf16(L"2.20", true));

    DWORD size = 0;
    service.ReadBuffer(nullptr, &size);
    EXPECT_EQ(size, 14u);
}

TEST_F(RegistryServiceTest, HostName)
{
    std::wstring printer = AddPrinter();
    RegistryHostNameService host(printer.c_str(), nullptr);
    EXPECT_THROW(host.GetHostName(), RegistryOperationFailure);

    host.SetHostName(L"192.0.2.7");
    auto stored = Shared(printer, L"HostName");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, REG_SZ);
    EXPECT_EQ(stored->data, Utf16(L"192.0.2.7", true));
    EXPECT_STREQ(host.GetHostName(), L"192.0.2.7");
    EXPECT_FALSE(host.HasNoHostName());

    // Null is the empty text, which reads as no host name.
    host.SetHostName(nullptr);
    EXPECT_EQ(Shared(printer, L"HostName")->data, Utf16(L"", true));
    EXPECT_STREQ(host.GetHostName(), L"");

    // A host name longer than the 520-byte buffer is refused, not cut.
    SetShared(printer, L"HostName", Utf16(std::wstring(260, L'h'), true), REG_SZ);
    EXPECT_THROW(host.GetHostName(), RegistryOperationFailure);
    SetShared(printer, L"HostName", Utf16(std::wstring(259, L'h'), true), REG_SZ);
    EXPECT_EQ(std::wstring(host.GetHostName()), std::wstring(259, L'h'));
}

TEST_F(RegistryServiceTest, HostNameIsNotWrittenWithoutTheRight)
{
    std::wstring printer = AddPrinter();
    SetShared(printer, L"HostName", Utf16(L"old", true), REG_SZ);
    SetAdministratorOverride(false);
    RegistryHostNameService host(printer.c_str(), nullptr);
    host.SetHostName(L"new");
    EXPECT_STREQ(host.GetHostName(), L"old");
}

TEST_F(RegistryServiceTest, UniqueIdStorage)
{
    struct Row {
        const char* what;
        std::wstring text;
        std::size_t storedBytes;
        std::wstring readBack;
    };
    const Row rows[] = {
        { "UUID", L"{12345678-1234-1234-1234-123456789012}", 2 * 39, L"{12345678-1234-1234-1234-123456789012}" },
        { "36 characters", std::wstring(36, L'u'), 74, std::wstring(36, L'u') },
        { "199 characters", std::wstring(199, L'u'), 400, std::wstring(199, L'u') },
        { "200 characters", std::wstring(200, L'u'), 398, std::wstring(199, L'u') },
        { "250 characters", std::wstring(250, L'u'), 398, std::wstring(199, L'u') },
        { "empty", L"", 2, L"" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::wstring printer = AddPrinter(nullptr);
        RegistryInstallService install(printer.c_str(), nullptr);
        install.SetUniqueID(row.text.c_str());
        auto stored = Shared(printer, L"UniqueID");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, REG_SZ);
        EXPECT_EQ(stored->data.size(), row.storedBytes);
        EXPECT_EQ(install.GetUniqueID(), row.readBack);
    }
}

TEST_F(RegistryServiceTest, UniqueIdReadFailures)
{
    std::wstring printer = AddPrinter(nullptr);
    RegistryInstallService install(printer.c_str(), nullptr);
    EXPECT_THROW(install.GetUniqueID(), RegistryOperationFailure);

    // Longer than the 400-byte buffer: a failed read, never a cut or an overrun.
    SetShared(printer, L"UniqueID", Utf16(std::wstring(200, L'x'), true), REG_SZ);
    EXPECT_THROW(install.GetUniqueID(), RegistryOperationFailure);
    // 400 bytes without terminator still end inside the buffer.
    SetShared(printer, L"UniqueID", Utf16(std::wstring(200, L'x'), false), REG_SZ);
    EXPECT_EQ(install.GetUniqueID(), std::wstring(200, L'x'));

    install.SetCustomDeviceCapabilityFlag();
    auto flag = Shared(printer, L"CustomDeviceCapabilityType_5048");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->type, REG_BINARY);
    EXPECT_EQ(flag->data, MakeBytes({ 1 }));
}

TEST_F(RegistryServiceTest, AccountFileNameComesFromASafeIdentifier)
{
    struct Row {
        const wchar_t* id;
        std::int32_t number;
        const wchar_t* fileName; // null: refused
    };
    const Row rows[] = {
        { L"{A}", 3, L"{A}_3_ac.qelkpx2" },
        { L"{12345678-1234-1234-1234-123456789012}", 0, L"{12345678-1234-1234-1234-123456789012}_0_ac.qelkpx2" },
        { L"{A}", -1, L"{A}_-1_ac.qelkpx2" },
        { L"../x", 3, nullptr },
        { L"..", 3, nullptr },
        { L"a/b", 3, nullptr },
        { L"a\\b", 3, nullptr },
        { L"", 3, nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ToUtf8(row.id));
        std::wstring printer = AddPrinter(row.id);
        RegistryAccountService account(printer.c_str(), nullptr);
        if (row.fileName) {
            EXPECT_STREQ(account.GetAccountFileName(row.number), row.fileName);
        } else {
            EXPECT_THROW(account.GetAccountFileName(row.number), RegistryOperationFailure);
        }
    }
    std::wstring missing = AddPrinter(nullptr);
    RegistryAccountService account(missing.c_str(), nullptr);
    EXPECT_THROW(account.GetAccountFileName(1), RegistryOperationFailure);
}

TEST_F(RegistryServiceTest, AccountingData)
{
    std::wstring printer = AddPrinter();
    RegistryAccountService account(printer.c_str(), nullptr);
    const BYTE* data = reinterpret_cast<const BYTE*>(1);
    EXPECT_THROW(account.ReadAccounting(&data), RegistryOperationFailure);
    EXPECT_EQ(data, nullptr);

    Bytes written = Utf16(L"<Account>42</Account>", false);
    EXPECT_TRUE(account.WriteAccounting(written.data(), static_cast<DWORD>(written.size())));
    ASSERT_EQ(account.ReadAccounting(&data), written.size());
    EXPECT_EQ(Bytes(data, data + written.size()), written);
    EXPECT_FALSE(Shared(printer, L"Accounting")) << "per-user only";

    account.DeleteAccounting();
    EXPECT_THROW(account.ReadAccounting(&data), RegistryOperationFailure);
    EXPECT_EQ(data, nullptr);
}

TEST_F(RegistryServiceTest, TimestampedListKeepsTextsByAge)
{
    std::wstring printer = AddPrinter();
    RegistryTimestampedList list(printer.c_str(), nullptr, L"Pivtray");
    EXPECT_THROW(list.ReadAll(), RegistryOperationFailure);
    EXPECT_EQ(list.PopOldest(), L"");

    for (const wchar_t* text : { L"first", L"second", L"third" }) {
        EXPECT_TRUE(list.Add(text));
        Pause();
    }
    EXPECT_EQ(list.Count(), 3);
    auto names = UserNames(L"{A}", L"Pivtray");
    ASSERT_EQ(names.size(), 3u);
    for (const auto& name : names) {
        EXPECT_EQ(name.size(), 17u);
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::iswdigit(c); }));
    }
    auto stored = User(L"{A}", names[0], L"Pivtray");
    EXPECT_EQ(stored->type, REG_BINARY);
    EXPECT_EQ(stored->data, Utf16(L"first", false));

    EXPECT_FALSE(list.RemoveOldestIfAtLeast(4));
    EXPECT_EQ(list.Count(), 3);

    list.MoveToNewest(L"first");
    Pause();
    list.MoveToNewest(L"not in the list");
    EXPECT_EQ(list.PopOldest(), L"second");
    EXPECT_EQ(list.ReadAll(), std::vector<std::wstring>({ L"third", L"first" }));

    EXPECT_TRUE(list.AddBounded(L"fourth", 2)); // drops "third"
    Pause();
    EXPECT_EQ(list.ReadAll(), std::vector<std::wstring>({ L"first", L"fourth" }));
    EXPECT_TRUE(list.RemoveOldestIfAtLeast(2));
    EXPECT_EQ(list.ReadAll(), std::vector<std::wstring>({ L"fourth" }));
}

// The Pivtray name store: REG_SZ values named by their time stamp; the oldest goes first, and a
// list of the same subkey reads them back.
TEST_F(RegistryServiceTest, NameListServiceStoresNamesAsTextByTimeStamp)
{
    std::wstring printer = AddPrinter();
    RegistryNameListService names(L"Pivtray", printer.c_str(), nullptr);
    EXPECT_THROW(names.ReadNames(), RegistryOperationFailure);
    EXPECT_EQ(names.RemoveOldest(), L"");

    const std::wstring stamp = RegistryNameListService::TimeStampName();
    EXPECT_EQ(stamp.size(), 17u);
    EXPECT_TRUE(std::all_of(stamp.begin(), stamp.end(), [](wchar_t c) { return std::iswdigit(c); }));

    for (const wchar_t* name : { L"box-a", L"box-b", L"box-c" }) {
        EXPECT_TRUE(names.StoreName(name));
        Pause();
    }
    auto valueNames = UserNames(L"{A}", L"Pivtray");
    ASSERT_EQ(valueNames.size(), 3u);
    auto stored = User(L"{A}", *std::min_element(valueNames.begin(), valueNames.end()), L"Pivtray");
    EXPECT_EQ(stored->type, REG_SZ);
    EXPECT_EQ(stored->data, Utf16(L"box-a", false));

    EXPECT_EQ(names.RemoveOldest(), L"box-a");
    EXPECT_EQ(names.ReadNames(), std::vector<std::wstring>({ L"box-b", L"box-c" }));
    RegistryTimestampedList list(printer.c_str(), nullptr, L"Pivtray");
    list.MoveToNewest(L"box-b");
    EXPECT_EQ(names.RemoveOldest(), L"box-c");

    RegistryNameListService noSubkey(L"", printer.c_str(), nullptr);
    EXPECT_FALSE(noSubkey.StoreName(L"box-d"));
}

TEST_F(RegistryServiceTest, TimestampedListReadsLongTextsWhole)
{
    std::wstring printer = AddPrinter();
    RegistryTimestampedList list(printer.c_str(), nullptr, L"Pivtray");
    const std::wstring longText(400, L'p');
    ASSERT_TRUE(list.Add(longText));
    Pause();
    ASSERT_TRUE(list.Add(L"short"));
    Pause();
    list.MoveToNewest(longText);
    EXPECT_EQ(list.PopOldest(), L"short");
    EXPECT_EQ(list.PopOldest(), longText);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.PopOldest(), L"");
    EXPECT_FALSE(list.RemoveOldestIfAtLeast(0)) << "nothing to remove";
}

TEST_F(RegistryServiceTest, StampSettingsRoundTrip)
{
    std::wstring printer = AddPrinter();
    RegistryStampBehaviorService stamp(printer.c_str(), nullptr);
    EXPECT_THROW(stamp.GetStampBehavior(), RegistryOperationFailure);
    stamp.SetStampBehavior(3);
    EXPECT_EQ(stamp.GetStampBehavior(), 3);
    SetUser(L"{A}", L"StampBehavior", MakeBytes({ 9 }));
    EXPECT_EQ(stamp.GetStampBehavior(), 3) << "shared data only";

    StampRecord written;
    written.fontName = 1;
    written.fontSize = 12;
    written.fontColor = 0xFF00FF;
    written.location = 2;
    written.position = -4;
    written.content = 5;
    written.available = 1;
    std::wcscpy(written.text, L"DRAFT \u00e9");
    stamp.WriteStampSettings(written);
    auto stored = Shared(printer, L"StampSettings");
    ASSERT_TRUE(stored);
    // The packed text without terminator.
    EXPECT_EQ(stored->data,
        Utf16(L"<StampAvailable>1</StampAvailable><StampContent>5</StampContent><StampFontName>1</StampFontName>"
              L"<StampFontSize>12</StampFontSize><StampFontColor>16711935</StampFontColor>"
              L"<StampLocation>2</StampLocation><StampPosition>-4</StampPosition>"
              L"<StampText>DRAFT \u00e9</StampText>",
            false));

    StampRecord read;
    stamp.ReadStampSettings(read);
    EXPECT_EQ(read.fontName, 1);
    EXPECT_EQ(read.fontSize, 12);
    EXPECT_EQ(read.fontColor, 0xFF00FF);
    EXPECT_EQ(read.location, 2);
    EXPECT_EQ(read.position, -4);
    EXPECT_EQ(read.content, 5);
    EXPECT_EQ(read.available, 1);
    EXPECT_STREQ(read.text, L"DRAFT \u00e9");
}

TEST_F(RegistryServiceTest, StampSettingsReadFieldByField)
{
    struct Row {
        const char* what;
        std::optional<std::wstring> stored;
        std::int32_t fontSize;
        std::int32_t content;
        std::wstring text;
    };
    const std::wstring longest(259, L't');
    const Row rows[] = {
        { "no value", std::nullopt, 10, 20, L"old" },
        { "only the text", L"<StampText>new</StampText>", 10, 20, L"new" },
        { "bad font size", L"<StampFontSize>big</StampFontSize><StampContent>7</StampContent>", 10, 7, L"old" },
        { "text too long for the record", L"<StampText>" + longest + L"t</StampText>", 10, 20, L"old" },
        { "longest text that fits", L"<StampText>" + longest + L"</StampText>", 10, 20, longest },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::wstring printer = AddPrinter();
        if (row.stored)
            SetShared(printer, L"StampSettings", Utf16(*row.stored, false));
        RegistryStampBehaviorService stamp(printer.c_str(), nullptr);
        StampRecord record;
        record.fontSize = 10;
        record.content = 20;
        record.fontColor = 30;
        std::wcscpy(record.text, L"old");
        stamp.ReadStampSettings(record);
        EXPECT_EQ(record.fontSize, row.fontSize);
        EXPECT_EQ(record.content, row.content);
        EXPECT_EQ(record.fontColor, 30);
        EXPECT_EQ(std::wstring(record.text), row.text);
    }
}
