#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "BccomSupport.h"
#include "bccom/MediaRecords.h"

#include <memory>

using namespace bccom;

namespace {

// A filled record on the stack, as a handler builds one before appending a copy.
BackchannelMedia Filled()
{
    BackchannelMedia media;
    bccomtest::Put(media.mediaTypeId, 128, "paper-1");
    bccomtest::Put(media.mediaSizeId, 128, std::string(200, 'w'));
    media.mediaTypeCode = 54;
    media.reserved = 3;
    media.mediaWidth = 91440;
    media.setAttributes(
        { { u"photo", { { u"low", u"300" } } }, { u"cad", { { u"low", u"300" }, { u"high", u"600" } } } });
    media.standardCutLengthCount = 1;
    media.standardCutLengths = new std::int32_t*[1] { new std::int32_t(118900) };
    return media;
}

} // namespace

TEST(BccomMediaRecords, ARecordStartsEmptyWithItsOwnMap)
{
    BackchannelMedia media;
    EXPECT_NE(media.mediaAttributes, nullptr);
    EXPECT_TRUE(media.attributes().empty());
    EXPECT_EQ(media.mediaTypeId[0], u'\0');
    EXPECT_EQ(media.mediaSizeName[0], u'\0');
    EXPECT_EQ(media.mediaTypeCode, 0);
    EXPECT_EQ(media.mediaWidth, 0);
    EXPECT_EQ(media.standardCutLengths, nullptr);
    EXPECT_EQ(media.standardCutLengthCount, 0);
    media.DestroyAttributes();
    EXPECT_EQ(media.mediaAttributes, nullptr);
    EXPECT_TRUE(media.attributes().empty());
    media.DestroyAttributes(); // twice is harmless
    // A record whose map was destroyed takes a new one.
    media.setAttributes({ { u"cad", { { u"high", u"600" } } } });
    ASSERT_NE(media.mediaAttributes, nullptr);
    EXPECT_EQ(media.attributes().at(u"cad").at(u"high"), u"600");
}

TEST(BccomMediaRecords, AssignmentAndAttributesAreDeepAndKeepTheirOrder)
{
    auto source = std::make_unique<BackchannelMedia>(Filled());
    BackchannelMedia target;
    target.standardCutLengthCount = 2; // replaced, not leaked
    target.standardCutLengths = new std::int32_t* [2] { new std::int32_t(1), new std::int32_t(2) };
    target.setAttributes({ { u"old", { { u"x", u"y" } } } });
    target = *source;
    source.reset(); // the copy owns all of its parts
    EXPECT_EQ(bccomtest::Get(target.mediaTypeId, 128), "paper-1");
    EXPECT_EQ(bccomtest::Get(target.mediaSizeId, 128), std::string(127, 'w'));
    EXPECT_EQ(target.reserved, 3);
    ASSERT_EQ(target.attributes().size(), 2u);
    EXPECT_EQ(target.attributes().begin()->first, u"cad"); // ordered by name
    EXPECT_EQ(target.attributes().at(u"cad").begin()->first, u"high"); // and by sub-name
    EXPECT_EQ(target.attributes().count(u"old"), 0u);
    ASSERT_EQ(target.standardCutLengthCount, 1);
    EXPECT_EQ(*target.standardCutLengths[0], 118900);

    // Self-assignment and a self set leave the record as it is.
    BackchannelMediaAttributes* map = target.mediaAttributes;
    std::int32_t** cuts = target.standardCutLengths;
    const BackchannelMedia& same = target;
    target = same;
    target.setAttributes(*target.mediaAttributes);
    EXPECT_EQ(target.mediaAttributes, map);
    EXPECT_EQ(target.standardCutLengths, cuts);
    EXPECT_EQ(target.attributes().at(u"photo").at(u"low"), u"300");

    // setAttributes copies: changing the argument later changes nothing in the record.
    BackchannelMediaAttributes attributes { { u"film", { { u"mid", u"400" } } } };
    target.setAttributes(attributes);
    attributes.clear();
    ASSERT_EQ(target.attributes().size(), 1u);
    EXPECT_EQ(target.attributes().at(u"film").at(u"mid"), u"400");

    // A copy of a record without cut lengths has none.
    BackchannelMedia bare;
    target = bare;
    EXPECT_EQ(target.standardCutLengths, nullptr);
    EXPECT_EQ(target.standardCutLengthCount, 0);
    EXPECT_TRUE(target.attributes().empty());
}

TEST(BccomMediaRecords, CopiesAreDeepAndBounded)
{
    BackchannelMedia source = Filled();
    // A 200-unit field without its zero: the copy keeps 127 units and the zero.
    std::fill(std::begin(source.mediaSizeName), std::end(source.mediaSizeName), u'n');
    BackchannelMedia** catalog = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(appendMediaCopy(catalog, count, source), 1);
    EXPECT_EQ(appendMediaCopy(catalog, count, source), 2);
    source.DestroyAttributes(); // the copies own theirs
    BackchannelMedia& copy = *catalog[1];
    EXPECT_EQ(bccomtest::Get(copy.mediaTypeId, 128), "paper-1");
    EXPECT_EQ(bccomtest::Get(copy.mediaSizeId, 128), std::string(127, 'w'));
    EXPECT_EQ(bccomtest::Get(copy.mediaSizeName, 128), std::string(127, 'n'));
    EXPECT_EQ(copy.reserved, 3);
    ASSERT_EQ(copy.attributes().size(), 2u);
    EXPECT_EQ(copy.attributes().at(u"cad").at(u"high"), u"600");
    ASSERT_EQ(copy.standardCutLengthCount, 1);
    EXPECT_EQ(*copy.standardCutLengths[0], 118900);
    EXPECT_NE(catalog[0]->mediaAttributes, catalog[1]->mediaAttributes);

    // Self-assignment through the library's copy leaves the record as it is.
    EXPECT_TRUE(CopyMedia(copy, copy));
    EXPECT_EQ(copy.attributes().at(u"photo").at(u"low"), u"300");

    // The result owns what was appended; RemoteDelete frees it (ASan checks the allocators).
    bccomtest::Records records;
    records.result.mediaCatalog = catalog;
    records.result.mediaCount = count;
    EXPECT_EQ(appendStatusItem(records.result, { 3, 4 }), 1);
    EXPECT_EQ(appendStatusItem(records.result, { 2, 11 }), 2);
    EXPECT_EQ(records.result.statusCodes[1]->code, 11);
    auto* feeder = new BackchannelFeeder { 1, 1, 1, 1, 30, -1, 1, 0, nullptr };
    feeder->loadedMedia = NewMedia();
    ASSERT_TRUE(CopyMedia(*feeder->loadedMedia, *catalog[0]));
    EXPECT_EQ(appendFeeder(records.result, feeder), 1);
    FreeBackchannelResult(&records.result);
    EXPECT_EQ(records.result.mediaCount, 0);
    EXPECT_EQ(records.result.statusCodes, nullptr);
}

// The feeders block the handlers fill: the roll and cut-sheet counts in the two halves of the
// 64-bit header at 544, the manual count in the value at 552.
TEST(BccomMediaRecords, FeederCountsInTheFeedersBlock)
{
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    SetFeederCounts(result, 2, 1, 3);
    unsigned char bytes[sizeof result];
    std::memcpy(bytes, &result, sizeof result);
    std::uint32_t roll = 0, sheet = 0, manual = 0;
    std::memcpy(&roll, bytes + 544, 4);
    std::memcpy(&sheet, bytes + 548, 4);
    std::memcpy(&manual, bytes + 552, 4);
    EXPECT_EQ(roll, 2u);
    EXPECT_EQ(sheet, 1u);
    EXPECT_EQ(manual, 3u);
    EXPECT_EQ(result.feedersHeader, 0x0000000100000002u);
    EXPECT_EQ(std::make_tuple(RollFeederCount(result), SheetFeederCount(result), result.feedersValue),
        std::make_tuple(2, 1, 3));
    EXPECT_EQ(reinterpret_cast<unsigned char*>(FeedersBlock(result)) - reinterpret_cast<unsigned char*>(&result), 544);
    FreeBackchannelResult(&result);
    EXPECT_EQ(result.feedersHeader, 0u);
    EXPECT_EQ(result.feedersValue, 0);
}

// The finisher names at 352 (count at 360): an array of pointers to wide-string objects of the
// shared layout, a short name in place and a longer one in a heap block (length at +16,
// capacity at +24), the legend-position code after the object; RemoteDelete frees them and
// clears the pointer and the count.
TEST(BccomMediaRecords, FinisherNamesAreWideStringObjectsAt352)
{
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    EXPECT_EQ(appendFoldProgram(result, L"Z-fold", 4), 1);
    EXPECT_EQ(appendFoldProgram(result, L"DIN fold A", 2), 2);
    unsigned char bytes[sizeof result];
    std::memcpy(bytes, &result, sizeof result);
    void* array = nullptr;
    std::int32_t count = 0;
    std::memcpy(&array, bytes + 352, 8);
    std::memcpy(&count, bytes + 360, 4);
    ASSERT_EQ(count, 2);
    ASSERT_NE(array, nullptr);
    const struct {
        std::u16string text;
        bool inPlace;
        std::int32_t legend;
    } rows[] = { { u"Z-fold", true, 4 }, { u"DIN fold A", false, 2 } };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const unsigned char* entry = nullptr;
        std::memcpy(&entry, static_cast<unsigned char*>(array) + 8 * i, 8);
        ASSERT_NE(entry, nullptr);
        std::uint64_t length = 0, capacity = 0;
        std::memcpy(&length, entry + 16, 8);
        std::memcpy(&capacity, entry + 24, 8);
        EXPECT_EQ(length, rows[i].text.size());
        EXPECT_EQ(capacity < 8, rows[i].inPlace);
        const char16_t* units = reinterpret_cast<const char16_t*>(entry);
        if (!rows[i].inPlace) {
            std::memcpy(&units, entry, 8);
        }
        EXPECT_EQ(std::u16string(units, length), rows[i].text);
        EXPECT_EQ(units[length], u'\0');
        std::int32_t legend = 0;
        std::memcpy(&legend, entry + 32, 4);
        EXPECT_EQ(legend, rows[i].legend);
    }
    FreeBackchannelResult(&result);
    EXPECT_EQ(result.finisherNames, nullptr);
    EXPECT_EQ(result.finisherNameCount, 0);
}
