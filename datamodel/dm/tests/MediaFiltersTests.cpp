/*
 * Runs four feeders of a hand-built printer configuration through the media filters and list
 * managers and compares the lists that result. A filter decides which feeders count, and a list
 * manager writes into the vector it was constructed with, leaving out values it already holds.
 * Walk joins the two, so it needs the manager and that same vector. The integer managers collect
 * ids, the dynamic ones collect pointers to objects of the configuration.
 */
#include <gtest/gtest.h>

#include "model/MediaFilters.h"
#include "plat/test/TempRoot.h"

using namespace vexa;

namespace {

// The walk of the printer configuration: each accepted feeder's value once, in feeder order.
template <class Value>
std::vector<Value> Walk(const DynamicDeviceConfig& config, const Filter& filter, ListManager& manager,
    std::vector<Value>& list)
{
    // The manager fills the caller's vector, not a copy. Clearing it here lets one vector serve
    // several walks, and even two managers in turn, without values of an earlier walk counting as
    // already held.
    list.clear();
    for (const auto& feeder : config.getFeeders())
        if (filter.Accepts(*feeder) && !manager.Contains(*feeder, &config))
            manager.Add(*feeder, &config);
    return list;
}

class DmMediaFilters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // By position the feeders carry sizes 3, 4, 3, 5 and types 10, 11, 11, 10. The repeats
        // exercise the duplicate check, and the expected lists below depend on this order.
        m_config = std::make_unique<DynamicDeviceConfig>(L"no such printer", nullptr, 0, 0);
        m_config->addMedia(L"Plain", L"PLAIN", true, true, {});
        m_config->addMedia(L"Film", L"FILM", false, false, {});
        // Widths are micrometres: 36 inches times 25400 gives 914400.
        m_config->addMediaSizeDescription(L"A0 roll", L"A0_ROLL", 841000, {});
        m_config->addMediaSizeDescription(L"36 inch", L"36_IN", 914400, {});
        struct Row {
            int size;
            int type;
            const wchar_t* typeText;
            const wchar_t* media;
            const wchar_t* sizeText;
            const wchar_t* sizeName;
        } rows[] = {
            { 3, 10, L"Plain", L"PLAIN", L"A0 roll", L"A0_ROLL" },
            { 4, 11, L"Film", L"FILM", L"36 inch", L"36_IN" },
            { 3, 11, L"Film", L"FILM", L"A0 roll", L"A0_ROLL" },
            { 5, 10, L"plain", L"PLAIN", L"A0 roll", L"UNKNOWN" }, // other case, unknown size
        };
        for (const Row& row : rows) {
            IFeeder* feeder = m_config->addFeeder(0);
            feeder->setMediaSize(row.size);
            feeder->setMediaType(row.type);
            feeder->setMediaTypeText(row.typeText);
            feeder->setMediaQjtName(row.media);
            feeder->setMediaSizeName(row.sizeText);
            feeder->setMediaSizeQjtName(row.sizeName);
        }
    }

    plat::test::TempRoot m_root;
    std::unique_ptr<DynamicDeviceConfig> m_config;
};

TEST_F(DmMediaFilters, IdListsHoldEachValueOnceInFeederOrder)
{
    std::vector<std::int32_t> ids;
    MediaSizeListManager sizes(ids);
    // Type 0 accepts every feeder: sizes 3, 4, 3, 5 become 3, 4, 5 because the second 3 is already
    // held.
    EXPECT_EQ(Walk(*m_config, MediaTypeFilter(0), sizes, ids), (std::vector<std::int32_t> { 3, 4, 5 }));
    // Feeders two and three have type 11, so 4 comes before 3: the list is not sorted.
    EXPECT_EQ(Walk(*m_config, MediaTypeFilter(11), sizes, ids), (std::vector<std::int32_t> { 4, 3 }));
    EXPECT_EQ(Walk(*m_config, MediaTypeFilter(99), sizes, ids), (std::vector<std::int32_t> {}));
    MediaTypeListManager types(ids);
    EXPECT_EQ(Walk(*m_config, MediaSizeFilter(3), types, ids), (std::vector<std::int32_t> { 10, 11 }));
    EXPECT_EQ(Walk(*m_config, MediaSizeFilter(0), types, ids), (std::vector<std::int32_t> { 10, 11 }));
}

TEST_F(DmMediaFilters, DynamicFiltersCompareBothTextsExactly)
{
    // A failed lookup would not go unnoticed: a null medium accepts every feeder and would give 3,
    // 4, 5 instead of 3.
    const IMedia* plain = m_config->findMedia(L"PLAIN");
    const IDynamicMediaSizeDescription* a0 = m_config->findMediaSizeDescription(L"A0_ROLL");
    std::vector<std::int32_t> ids;
    MediaSizeListManager sizes(ids);
    // "plain" of the fourth feeder differs only in case: refused.
    EXPECT_EQ(Walk(*m_config, DynamicMediaTypeFilter(plain), sizes, ids), (std::vector<std::int32_t> { 3 }));
    EXPECT_EQ(Walk(*m_config, DynamicMediaTypeFilter(nullptr), sizes, ids), (std::vector<std::int32_t> { 3, 4, 5 }));
    MediaTypeListManager types(ids);
    EXPECT_EQ(Walk(*m_config, DynamicMediaSizeFilter(a0), types, ids), (std::vector<std::int32_t> { 10, 11 }));
}

TEST_F(DmMediaFilters, DynamicListsTakeTheDeviceConfigurationsObjects)
{
    std::vector<IDynamicMediaSizeDescription*> descriptions;
    DynamicMediaSizeListManager sizes(descriptions);
    // The fourth feeder names no description: it adds nothing.
    EXPECT_EQ(Walk(*m_config, MediaTypeFilter(0), sizes, descriptions),
        (std::vector<IDynamicMediaSizeDescription*> { m_config->findMediaSizeDescription(L"A0_ROLL"),
            m_config->findMediaSizeDescription(L"36_IN") }));
    // Size 3 picks feeders one and three, hence PLAIN, then FILM. The vectors compare addresses,
    // so equal text in another object would not do.
    std::vector<IMedia*> media;
    DynamicMediaTypeListManager types(media);
    EXPECT_EQ(Walk(*m_config, MediaSizeFilter(3), types, media),
        (std::vector<IMedia*> { m_config->findMedia(L"PLAIN"), m_config->findMedia(L"FILM") }));

    // Without a device configuration nothing is held and nothing added.
    const IFeeder& first = *m_config->getFeeders().front();
    // False although the walk above already put this feeder's PLAIN medium into the list. The Add
    // calls below skip the Contains check that Walk makes first.
    EXPECT_FALSE(types.Contains(first, nullptr));
    types.Add(first, nullptr);
    sizes.Add(first, nullptr);
    EXPECT_EQ(media.size(), 2u);
    EXPECT_EQ(descriptions.size(), 2u);
}

} // namespace
