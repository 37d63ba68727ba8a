#include "RegistryTestSupport.h"
#include "registry/RegistryOperations.h"
#include "registry/RegistrySetService.h"

using namespace plat;
using namespace regtest;

namespace {

class SetServiceTest : public PrinterTest { };

// A set value as the store holds it: key, zero unit, payload, two zero bytes.
Bytes MemberData(const std::wstring& key, const Bytes& payload)
{
    Bytes data = Utf16(key, true);
    data.insert(data.end(), payload.begin(), payload.end());
    data.push_back(0);
    data.push_back(0);
    return data;
}

using MemberMap = RegistrySetService::MemberMap;

} // namespace

TEST_F(SetServiceTest, MembersAreStoredInKeyOrderAndReadBackUnchanged)
{
    for (bool shared : { false, true }) {
        SCOPED_TRACE(shared ? "shared" : "per-user");
        std::wstring printer = AddPrinter(shared ? L"{S}" : L"{L}");
        RegistrySetService service(printer.c_str(), nullptr);
        const Bytes payloadB = MakeBytes({ 1, 0, 0 }); // ends in zeros of its own
        const Bytes payloadA = Utf16(L"<x>1</x>", false);
        MemberMap members { { L"b", payloadB }, { L"a", payloadA }, { L"empty", {} } };
        if (shared)
            service.WriteSharedSet(L"template", members);
        else
            service.WriteLocalSet(L"template", members);
        EXPECT_EQ(service.GetNextFreeName(), L"template_3");

        auto stored = [&](const wchar_t* name) { return shared ? Shared(printer, name) : User(L"{L}", name); };
        ASSERT_TRUE(stored(L"template_0"));
        EXPECT_EQ(stored(L"template_0")->data, MemberData(L"a", payloadA));
        EXPECT_EQ(stored(L"template_0")->type, REG_BINARY);
        EXPECT_EQ(stored(L"template_1")->data, MemberData(L"b", payloadB));
        EXPECT_EQ(stored(L"template_2")->data, MemberData(L"empty", {}));

        const MemberMap& read = shared ? service.GetSharedSet(L"template") : service.GetLocalSet(L"template");
        EXPECT_EQ(read, members);

        std::uint32_t length = 0;
        const BYTE* member = shared ? service.GetSharedMember(L"template", L"b", &length)
                                    : service.GetLocalMember(L"template", L"b", &length);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(Bytes(member, member + length), payloadB);
        EXPECT_EQ(shared ? service.GetSharedMember(L"template", L"zz", &length)
                         : service.GetLocalMember(L"template", L"zz", &length),
            nullptr);
    }
}

// Updates read the set and rewrite it: payloads keep their length however often that happens.
TEST_F(SetServiceTest, ReadAndRewriteCyclesNeverLengthenPayloads)
{
    std::wstring printer = AddPrinter();
    RegistrySetService service(printer.c_str(), nullptr);
    const Bytes payload = MakeBytes({ 7, 8, 9 });
    service.AddLocalMember(L"template", L"keep", payload.data(), 3);
    for (int i = 0; i < 5; ++i) {
        const BYTE extra = static_cast<BYTE>(i);
        service.AddLocalMember(L"template", L"other" + std::to_wstring(i), &extra, 1);
        service.RemoveLocalMember(L"template", L"other" + std::to_wstring(i));
    }
    EXPECT_EQ(User(L"{A}", L"template_0")->data, MemberData(L"keep", payload));
    EXPECT_EQ(service.GetLocalSet(L"template"), (MemberMap { { L"keep", payload } }));
    EXPECT_FALSE(User(L"{A}", L"template_1"));
}

TEST_F(SetServiceTest, ReadingStopsAtTheFirstGapAndTheFirstKeyWins)
{
    std::wstring printer = AddPrinter();
    SetUser(L"{A}", L"S_0", MemberData(L"k", MakeBytes({ 1 })));
    SetUser(L"{A}", L"S_2", MemberData(L"j", MakeBytes({ 2 })));
    RegistrySetService service(printer.c_str(), nullptr);
    EXPECT_EQ(service.GetLocalSet(L"S"), (MemberMap { { L"k", MakeBytes({ 1 }) } }));

    SetUser(L"{A}", L"S_1", MemberData(L"k", MakeBytes({ 3 })));
    EXPECT_EQ(service.GetLocalSet(L"S"), (MemberMap { { L"k", MakeBytes({ 1 }) }, { L"j", MakeBytes({ 2 }) } }));
    EXPECT_THROW(service.GetLocalSet(L"Other"), RegistryOperationFailure);
    std::uint32_t length = 0;
    EXPECT_THROW(service.GetSharedMember(L"S", L"k", &length), RegistryOperationFailure);
}

// A member removed stays removed: values left over from a longer set never come back.
TEST_F(SetServiceTest, RemovedMembersDoNotComeBack)
{
    std::wstring printer = AddPrinter();
    // Two values with the key "a" and one with "b".
    SetUser(L"{A}", L"S_0", MemberData(L"a", MakeBytes({ 1 })));
    SetUser(L"{A}", L"S_1", MemberData(L"a", MakeBytes({ 2 })));
    SetUser(L"{A}", L"S_2", MemberData(L"b", MakeBytes({ 3 })));
    RegistrySetService service(printer.c_str(), nullptr);

    service.RemoveLocalMember(L"S", L"b");
    EXPECT_EQ(service.GetLocalSet(L"S"), (MemberMap { { L"a", MakeBytes({ 1 }) } }));
    const BYTE c = 4;
    service.AddLocalMember(L"S", L"c", &c, 1);
    EXPECT_EQ(service.GetLocalSet(L"S"), (MemberMap { { L"a", MakeBytes({ 1 }) }, { L"c", MakeBytes({ 4 }) } }));
    EXPECT_EQ(UserNames(L"{A}"), std::vector<std::wstring>({ L"S_0", L"S_1" }));
}

TEST_F(SetServiceTest, RemovingMembers)
{
    std::wstring printer = AddPrinter();
    RegistrySetService service(printer.c_str(), nullptr);
    service.RemoveLocalMember(L"S", L"a"); // no set: nothing happens
    EXPECT_TRUE(UserNames(L"{A}").empty());

    MemberMap members { { L"a", MakeBytes({ 1 }) }, { L"b", MakeBytes({ 2 }) }, { L"c", MakeBytes({ 3 }) } };
    service.MergeLocalMembers(L"S", members);
    service.RemoveLocalMember(L"S", L"zz"); // not in the set: rewritten unchanged
    EXPECT_EQ(service.GetLocalSet(L"S"), members);

    service.RemoveLocalMembers(L"S", MemberMap { { L"a", {} }, { L"c", {} }, { L"missing", {} } });
    EXPECT_EQ(service.GetLocalSet(L"S"), (MemberMap { { L"b", MakeBytes({ 2 }) } }));
    EXPECT_EQ(UserNames(L"{A}"), std::vector<std::wstring>({ L"S_0" }));

    service.RemoveLocalMember(L"S", L"b");
    EXPECT_EQ(service.GetNextFreeName(), L"S_0");
    EXPECT_TRUE(UserNames(L"{A}").empty());
    EXPECT_THROW(service.GetLocalSet(L"S"), RegistryOperationFailure);

    service.MergeLocalMembers(L"S", members);
    service.ClearLocalSet(L"S");
    EXPECT_TRUE(UserNames(L"{A}").empty());
}

TEST_F(SetServiceTest, SharedSetIsLeftAloneWithoutTheRight)
{
    std::wstring printer = AddPrinter();
    SetShared(printer, L"S_0", MemberData(L"a", MakeBytes({ 1 })));
    SetShared(printer, L"S_1", MemberData(L"b", MakeBytes({ 2 })));
    SetAdministratorOverride(false);
    RegistrySetService service(printer.c_str(), nullptr);
    const BYTE c = 3;
    service.AddSharedMember(L"S", L"c", &c, 1);
    service.RemoveSharedMember(L"S", L"a");
    service.ClearSharedSet(L"S");
    SetAdministratorOverride(std::nullopt);
    EXPECT_EQ(service.GetSharedSet(L"S"), (MemberMap { { L"a", MakeBytes({ 1 }) }, { L"b", MakeBytes({ 2 }) } }));
    EXPECT_FALSE(Shared(printer, L"S_2"));
    EXPECT_FALSE(Shared(printer, L"Test"));
}

TEST_F(SetServiceTest, SubkeyMembersAndPlainBinaryValues)
{
    std::wstring printer = AddPrinter();
    RegistrySetService service(printer.c_str(), nullptr);
    TaggedRegistryValue margins(L"Margins");
    margins.SetInt(L"Left", 5);
    service.WriteSubkeyMember(margins, L"Margins");
    auto stored = User(L"{A}", L"Margins", L"Margins");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, Utf16(L"<Left>5</Left>", false));

    TaggedRegistryValue read(L"Margins");
    service.ReadSubkeyMember(read, L"Margins");
    EXPECT_EQ(read.GetPackedText(), L"<Left>5</Left>");
    TaggedRegistryValue missing(L"Absent", L"<kept>1</kept>");
    service.ReadSubkeyMember(missing, L"Margins");
    EXPECT_EQ(missing.GetPackedText(), L"<kept>1</kept>");
    EXPECT_THROW(service.ReadSubkeyMember(missing, L"NoSuchKey"), RegistryOperationFailure);

    service.WriteSubkeyMember(margins, nullptr);
    EXPECT_TRUE(User(L"{A}", L"Margins"));

    const Bytes bytes = MakeBytes({ 1, 2, 3 });
    service.WriteBinary(L"Blob", bytes.data(), 3);
    EXPECT_EQ(Shared(printer, L"Blob")->data, bytes);
    RegistryOperations(printer.c_str(), nullptr).DeleteLocal(L"Blob");
    std::uint32_t length = 0;
    const BYTE* data = service.ReadBinary(L"Blob", &length);
    EXPECT_EQ(Bytes(data, data + length), bytes) << "the shared value after the per-user one is gone";
    RegistryOperations(printer.c_str(), nullptr).DeleteShared(L"Blob");
    EXPECT_THROW(service.ReadBinary(L"Blob", &length), RegistryOperationFailure);
}
