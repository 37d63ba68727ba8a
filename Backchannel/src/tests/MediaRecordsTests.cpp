#include <gtest/gtest.h>

#include "BccomSupport.h"
#include "bccom/MediaRecords.h"

using namespace bccom;

namespace {

char16_t* Text(const char16_t* text)
{
    std::u16string value(text);
    auto* copy = new char16_t[value.size() + 1];
    std::copy_n(value.c_str(), value.size() + 1, copy);
    return copy;
}

// A filled record on the stack, as a handler builds one before appending a copy.
BackchannelMedia Filled()
{
    BackchannelMedia media {};
    bccomtest::Put(media.mediaTypeId, 128, "paper-1");
    bccomtest::Put(media.mediaSizeId, 128, std::string(200, 'w'));
    media.mediaTypeCode = 54;
    media.reserved = 3;
    media.mediaWidth = 91440;
    media.attributeCount = 1;
    media.attributes = new BackchannelMediaAttribute[1] { { Text(u"cad"), Text(u"high"), Text(u"600") } };
    media.standardCutLengthCount = 1;
    media.standardCutLengths = new std::int32_t*[1] { new std::int32_t(118900) };
    return media;
}

} // namespace

TEST(BccomMediaRecords, CopiesAreDeepAndBounded)
{
    BackchannelMedia source = Filled();
    // A 200-unit field without its zero: the copy keeps 127 units and the zero.
    std::fill(std::begin(source.mediaSizeName), std::end(source.mediaSizeName), u'n');
    BackchannelMedia** catalog = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(appendMediaCopy(catalog, count, source), 1);
    EXPECT_EQ(appendMediaCopy(catalog, count, source), 2);
    DestroyAttributes(source); // the copies own theirs
    BackchannelMedia& copy = *catalog[1];
    EXPECT_EQ(bccomtest::Get(copy.mediaTypeId, 128), "paper-1");
    EXPECT_EQ(bccomtest::Get(copy.mediaSizeId, 128), std::string(127, 'w'));
    EXPECT_EQ(bccomtest::Get(copy.mediaSizeName, 128), std::string(127, 'n'));
    EXPECT_EQ(copy.reserved, 3);
    ASSERT_EQ(copy.attributeCount, 1);
    EXPECT_EQ(std::u16string(copy.attributes[0].value), u"600");
    ASSERT_EQ(copy.standardCutLengthCount, 1);
    EXPECT_EQ(*copy.standardCutLengths[0], 118900);

    // Self-assignment leaves the record as it is.
    EXPECT_TRUE(CopyMedia(copy, copy));
    EXPECT_EQ(std::u16string(copy.attributes[0].name), u"cad");

    // The result owns what was appended; RemoteDelete frees it (ASan checks the allocators).
    bccomtest::Records records;
    records.result.mediaCatalog = catalog;
    records.result.mediaCount = count;
    EXPECT_EQ(appendStatusItem(records.result, { 3, 4 }), 1);
    EXPECT_EQ(appendStatusItem(records.result, { 2, 11 }), 2);
    EXPECT_EQ(records.result.statusItems[1]->code, 11);
    auto* feeder = new BackchannelFeeder { 1, 1, 1, 1, 30, -1, 1, 0, nullptr };
    feeder->loadedMedia = NewMedia();
    ASSERT_TRUE(CopyMedia(*feeder->loadedMedia, *catalog[0]));
    EXPECT_EQ(appendFeeder(records.result, feeder), 1);
    FreeBackchannelResult(&records.result);
    EXPECT_EQ(records.result.mediaCount, 0);
    EXPECT_EQ(records.result.statusItems, nullptr);
}
