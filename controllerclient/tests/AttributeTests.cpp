// Instances, attributes, snapshots and events of the client core against the stand-in.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "ClientCore.h"
#include "plat/test/TempRoot.h"
#include "standin/Controller.h"
#include "vrt/VrtApi.h"

namespace {

const char* kFixture = R"(
user VirtualUser GorbanMeltiqx
user operator secret
instance 7 1 1 100=11 60001=12 20001="first" 30001="long one" 40001=1:2:3 50001=4:5
instance 7 1 2 100=21 60001=22 20001="second" 40001=6:7:8 50001=9:10
instance 7 1 3 100=21 20001="third"
instance 8 1 1 100=5
event 900 3 1 2 7 1 1 100=11 20001="moved" 50001=1:2
)";

std::u16string Text(const AttributeValue& v) { return std::u16string(reinterpret_cast<const char16_t*>(v.text)); }
void SetText(AttributeValue& v, const std::u16string& s)
{
    std::copy(s.begin(), s.end(), v.text);
    v.text[s.size()] = 0;
}

struct Attributes : ::testing::Test {
    plat::test::TempRoot root;
    std::unique_ptr<standin::Controller> controller;
    std::uint32_t connection { 0 }, session { 0 };
    const std::int32_t zero { 0 };

    void SetUp() override
    {
        std::string error;
        auto f = standin::Fixture::Parse(kFixture, error);
        ASSERT_TRUE(f) << error;
        controller = std::make_unique<standin::Controller>(std::move(*f));
        ASSERT_TRUE(controller->ListenLocal("LocalRpc"));
        controller->Start();
        wchar_t reply[1024] {};
        ASSERT_EQ(VrtConnection(L"Attributes", reply, &connection, 5), 0); // guarded calls
        ASSERT_EQ(VrtStartSession(connection, L"operator", L"secret", 0, &session), 0);
    }
    void TearDown() override
    {
        VrtEndConnection(connection);
        controller->Stop();
    }
};

} // namespace

TEST_F(Attributes, EnumerationSnapshotsServeEveryClassFromMemory)
{
    const std::uint32_t ids[] = { 100, 60001, 20001, 30001, 40001, 50001 };
    std::uint32_t snap = 99;
    ASSERT_EQ(VrtEnumStart(session, &snap, 7, 1, &zero, 1338, 6, ids), 0);
    AttributeValue row[6];
    std::int32_t st[6];
    ASSERT_EQ(VrtEnumNext(session, snap, row, st), 0);
    EXPECT_EQ(row[0].low, 11);
    EXPECT_EQ(row[1].high, 12);
    EXPECT_EQ(row[1].low, 0);
    EXPECT_EQ(Text(row[2]), u"first");
    EXPECT_EQ(Text(row[3]), u"long one");
    EXPECT_EQ(std::vector<int>(row[4].triple, row[4].triple + 3), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(std::vector<int>(row[5].pair, row[5].pair + 2), (std::vector<int> { 4, 5 }));
    ASSERT_EQ(VrtEnumNext(session, snap, row, st), 26); // no long text: its status, not 0
    EXPECT_EQ(Text(row[2]), u"second");
    EXPECT_EQ(st[3], 32);
    EXPECT_EQ(std::vector<int>(row[5].pair, row[5].pair + 2), (std::vector<int> { 9, 10 }));
    ASSERT_EQ(VrtEnumNext(session, snap, row, st), 26);
    EXPECT_EQ(Text(row[2]), u"third");
    row[0].low = -7;
    EXPECT_EQ(VrtEnumNext(session, snap, row, st), 1);
    EXPECT_EQ(row[0].low, -7); // nothing copied at the end
    EXPECT_EQ(VrtEnumNext(session + 50, snap, row, st), 4);
    EXPECT_EQ(VrtEnumEnd(session, snap), 0);
    EXPECT_EQ(VrtEnumEnd(session, snap), 16);
    EXPECT_EQ(VrtEnumNext(session, snap, row, st), 16);

    std::uint32_t empty = 0;
    ASSERT_EQ(VrtEnumStart(session, &empty, 9, 9, &zero, 1338, 1, ids), 0);
    EXPECT_EQ(VrtEnumNext(session, empty, row, st), 1);
    EXPECT_EQ(VrtEnumEnd(session, empty), 0);
    EXPECT_EQ(vrt::CVrtR3Dll::GetInstance().SnapshotCount(), 0u);

    const std::int32_t one = 1;
    EXPECT_EQ(VrtEnumStart(session, &snap, 7, 1, &zero, 1337, 1, ids), 22);
    EXPECT_EQ(VrtEnumStart(session, &snap, 7, 1, &one, 1338, 1, ids), 22);
    EXPECT_EQ(VrtEnumStart(session, &snap, 7, 1, nullptr, 1338, 1, ids), 10);
    EXPECT_EQ(VrtEnumStart(session, &snap, 7, 1, &zero, 1338, 0, ids), -1025);
    EXPECT_EQ(VrtEnumStart(session + 50, &snap, 7, 1, &zero, 1338, 1, ids), 4);
}

TEST_F(Attributes, FilteredEnumerationSendsItsValueFilter)
{
    const std::uint32_t ids[] = { 100, 20001 };
    std::int32_t codes[] = { 1, 0 };
    AttributeValue filter[2] {};
    filter[0].low = 21;
    SetText(filter[1], u"abc");
    std::uint32_t snap = 0;
    ASSERT_EQ(VrtEnumFilteringStartEx(session, &snap, 7, 1, &zero, 1338, 2, ids, 0x100000002LL, codes, filter), 0);
    auto [ints, chars] = controller->LastFilter();
    EXPECT_EQ(ints, (std::vector<std::int32_t> { 21 }));
    EXPECT_EQ(chars, std::u16string(u"abc\0", 4));
    AttributeValue row[2];
    std::int32_t st[2];
    std::vector<std::u16string> names;
    while (VrtEnumNext(session, snap, row, st) != 1)
        names.push_back(Text(row[1]));
    EXPECT_EQ(names, (std::vector<std::u16string> { u"second", u"third" }));
    EXPECT_EQ(VrtEnumEnd(session, snap), 0);
    ASSERT_EQ(VrtEnumStartEx(session, &snap, 7, 1, &zero, 1338, 2, ids, 5), 0);
    int rows = 0;
    while (VrtEnumNext(session, snap, row, st) != 1)
        ++rows;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(VrtEnumEnd(session, snap), 0);
}

TEST_F(Attributes, InstanceReadsMapTheMissingStatus)
{
    const std::uint32_t ids[] = { 100, 30001 };
    AttributeValue v[2];
    std::int32_t st[2];
    InstanceKey second { 7, 1, 2 };
    EXPECT_EQ(VrtGetAttributes(session, &second, 2, ids, v, st), 32); // -1036 for one instance
    EXPECT_EQ(v[0].low, 21);
    EXPECT_EQ(st[0], 0);
    EXPECT_EQ(st[1], 2);
    InstanceKey first { 7, 1, 1 };
    EXPECT_EQ(VrtGetAttributes(session, &first, 2, ids, v, st), 0);
    EXPECT_EQ(Text(v[1]), u"long one");
    EXPECT_EQ(VrtGetAttributes(session, &first, 0, ids, v, st), -1025);

    // Four asked from the second on: the server has two, the rest stay preset.
    AttributeValue a[4][1];
    std::int32_t s[4][1];
    AttributeValue* values[] = { a[0], a[1], a[2], a[3] };
    std::int32_t* statuses[] = { s[0], s[1], s[2], s[3] };
    EXPECT_EQ(VrtGetMultipleInstances(session, &second, 4, 1, ids, values, statuses), 0);
    EXPECT_EQ(a[0][0].low, 21);
    EXPECT_EQ(a[1][0].low, 21);
    EXPECT_EQ(s[2][0], 2);
    EXPECT_EQ(s[3][0], 2);
    EXPECT_EQ(vrt::CVrtR3Dll::GetInstance().SnapshotCount(), 0u);
}

TEST_F(Attributes, WritesCutLongTextsAndSkipTriplesAndPairs)
{
    InstanceKey key { 7, 1, 3 };
    const std::uint32_t ids[] = { 100, 20001, 40001, 30001 };
    AttributeValue v[4] {};
    v[0].low = 77;
    SetText(v[1], std::u16string(200, u'x'));
    SetText(v[3], std::u16string(200, u'y'));
    std::int32_t st[4];
    EXPECT_EQ(VrtSetAttributes(session, &key, 4, ids, v, st), 0);
    EXPECT_EQ((std::vector<std::int32_t>(st, st + 4)), (std::vector<std::int32_t> { 0, 19, 12, 0 }));
    AttributeValue back {};
    ASSERT_EQ(VrtGetOneAttribute(session, &key, 20001, &back), 0);
    EXPECT_EQ(Text(back), std::u16string(127, u'x'));
    ASSERT_EQ(VrtGetOneAttribute(session, &key, 30001, &back), 0);
    EXPECT_EQ(Text(back).size(), 200u);
    ASSERT_EQ(VrtGetOneAttribute(session, &key, 100, &back), 0);
    EXPECT_EQ(back.low, 77);
    EXPECT_EQ(VrtGetOneAttribute(session, &key, 40001, &back), 32); // the triple was not sent

    struct Case {
        std::uint32_t id;
        AttributeValue value;
    } cases[] = { { 60002, {} }, { 40002, {} }, { 50002, {} }, { 20002, {} } };
    cases[0].value.high = 9;
    cases[1].value.triple[0] = 1, cases[1].value.triple[1] = 2, cases[1].value.triple[2] = 3;
    cases[2].value.pair[0] = 4, cases[2].value.pair[1] = 5;
    SetText(cases[3].value, std::u16string(130, u'z'));
    for (const auto& c : cases) {
        ASSERT_EQ(VrtSetOneAttribute(session, &key, c.id, &c.value), 0) << c.id;
        AttributeValue got {};
        ASSERT_EQ(VrtGetOneAttribute(session, &key, c.id, &got), 0) << c.id;
        EXPECT_EQ(got.high, c.value.high);
        EXPECT_EQ(std::vector<int>(got.triple, got.triple + 3), std::vector<int>(c.value.triple, c.value.triple + 3));
        EXPECT_EQ(std::vector<int>(got.pair, got.pair + 2), std::vector<int>(c.value.pair, c.value.pair + 2));
        EXPECT_EQ(Text(got), Text(c.value).substr(0, 127)) << c.id;
    }
    EXPECT_EQ(VrtSetAttributes(session, &key, 0, ids, v, st), -1025);
}

TEST_F(Attributes, InstancesAndEvents)
{
    InstanceKey added {};
    ASSERT_EQ(VrtAddInstance(session, 8, 1, &added), 0);
    EXPECT_EQ(added.third, 2);
    std::int32_t count = 0;
    EXPECT_EQ(VrtGetInstanceCount(session, (1LL << 32) | 8, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(VrtRemoveInstance(session, &added), 0);
    EXPECT_EQ(VrtRemoveInstance(session, &added), 14);

    std::int32_t subscription = 0;
    const std::uint32_t ids[] = { 100 };
    EXPECT_EQ(VrtEventSubscribe(session, &subscription, 1, 2, 0, 0, 0, ids), -1025);
    EXPECT_EQ(VrtEventSubscribe(session, &subscription, 1, 0, 0, 0, 1, nullptr), 10);
    ASSERT_EQ(VrtEventSubscribe(session, &subscription, 1, 2, 3, 0, 1, ids), 0);
    EventRecord e {};
    ASSERT_EQ(VrtEventWait(session, subscription, 0, &e), 0);
    EXPECT_EQ(e.eventId, 900);
    EXPECT_EQ(e.value, 3);
    EXPECT_EQ(e.subscriptionId, subscription);
    EXPECT_EQ(e.values[1], 2);
    EXPECT_EQ(e.instance.first, 7);
    ASSERT_EQ(e.attributeCount, 3);
    EXPECT_EQ(e.attributeIds[1], 20001u);
    EXPECT_EQ(e.attributeValues[0].low, 11);
    EXPECT_EQ(Text(e.attributeValues[1]), u"moved");
    EXPECT_EQ(e.attributeValues[2].pair[1], 2);
    std::free(e.attributeIds);
    std::free(e.attributeValues);
    EXPECT_EQ(VrtEventWait(session, subscription, 0, &e), 1); // nothing more
    ASSERT_EQ(VrtGetEvent(session, subscription, 900, &e), 0);
    EXPECT_EQ(Text(e.attributeValues[1]), u"moved");
    std::free(e.attributeIds);
    std::free(e.attributeValues);
    EXPECT_EQ(VrtGetEvent(session, subscription, 900, nullptr), 10);
    EXPECT_EQ(VrtEventAcknowledge(session, 900, 0), 0);
    EXPECT_EQ(VrtEventUnSubscribe(session, subscription), 0);
    EXPECT_EQ(VrtEventUnSubscribe(session + 9, subscription), 4);
    // The controller gone: the calls report a lost connection.
    controller->Stop();
    InstanceKey key { 7, 1, 1 };
    AttributeValue v {};
    EXPECT_EQ(VrtGetOneAttribute(session, &key, 100, &v), 11);
    EXPECT_EQ(VrtEventWait(session, subscription, 0, &e), 11);
}

TEST(AttributesFrame, BeforeAnyConnectionTheCoreAnswersMinus1009)
{
    plat::test::TempRoot root;
    InstanceKey key {};
    AttributeValue v {};
    std::int32_t x = 0;
    std::uint32_t id = 0, snap = 0;
    const std::int32_t got[] = {
        VrtGetOneAttribute(1, &key, 1, &v), VrtSetOneAttribute(1, &key, 1, &v), VrtGetAttributes(1, &key, 1, &id, &v, &x),
        VrtEnumStart(1, &snap, 1, 1, &x, 1338, 1, &id), VrtEnumNext(1, 0, &v, &x), VrtEnumEnd(1, 0),
        VrtAddInstance(1, 1, 1, &key), VrtGetInstanceCount(1, 1, &x), VrtEventSubscribe(1, &x, 0, 0, 0, 0, 0, nullptr),
    };
    for (std::size_t i = 0; i < std::size(got); ++i)
        EXPECT_EQ(got[i], -1009) << i;
}
