// The manager's page consumer and its conversion to micrometres, on a page of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "TesselManager.h"
#include "roots/IPageSettings.h"
#include "vortel/Lengths.h"

namespace {

struct Box final : vexa::IBoundingBox {
    std::int32_t GetWidth() const override { return values[0]; }
    std::int32_t GetLength() const override { return values[1]; }
    std::int32_t GetOffsetWidth() const override { return values[2]; }
    std::int32_t GetOffsetHeight() const override { return values[3]; }
    void SetWidth(std::int32_t v) override { values[0] = v; }
    void SetLength(std::int32_t v) override { values[1] = v; }
    void SetOffsetWidth(std::int32_t v) override { values[2] = v; }
    void SetOffsetHeight(std::int32_t v) override { values[3] = v; }
    std::int32_t values[4] { 0, 0, 0, 0 };
};

// A page with an inked area of dots at 600 dpi; counts its discards.
class Page : public quorb::extends<quorb::vortel::tessel::IPage> {
public:
    Page(std::atomic<int>& discards, bool inked)
        : m_discards(discards), m_extent(0, 0, kUnit, kUnit),
          m_area(quorb::vortel::LengthPoint(120, 60, kUnit, kUnit), quorb::vortel::LengthSize(1200, 600, kUnit, kUnit)),
          m_inked(inked)
    {
    }
    std::uint32_t PageNumber() const override { return 1; }
    const quorb::image::IRasterInfo* PageRasterInfo() const override { return nullptr; }
    const quorb::udm::LengthPoint& Extent() const override { return m_extent; }
    const quorb::udm::LengthRectangle* PageArea() const override { return m_inked ? &m_area : nullptr; }
    quorb::udm::INode* ParentNode() const override { return nullptr; }
    quorb::udm::INode* ChildNode() const override { return nullptr; }
    void Discard() override { ++m_discards; }

    static constexpr double kUnit = 0.0254 / 600;

private:
    std::atomic<int>& m_discards;
    quorb::vortel::LengthPoint m_extent;
    quorb::vortel::LengthArea m_area;
    bool m_inked;
};

TEST(PageConsumer, WritesOnlyItsOwnPages)
{
    const struct {
        const char* name;
        std::uint64_t hint;
        bool inked;
        std::int32_t expected[4];
    } rows[] = {
        { "OwnHint", 0x12345678, true, { 50800, 25400, 5080, 2540 } },
        { "OtherHint", 0x12345679, true, { 0, 0, 0, 0 } },
        { "HighBitsDiffer", 0x100000000ull + 0x12345678, true, { 0, 0, 0, 0 } },
        { "NoInk", 0x12345678, false, { 0, 0, 0, 0 } },
    };
    for (const auto& row : rows) {
        Box box;
        std::atomic<int> discards { 0 };
        Page page(discards, row.inked);
        tesselmng::PageConsumer consumer(tesselmng::kConsumerId, &box);
        consumer.ConsumePage(&page, row.hint);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box.values[i], row.expected[i]) << row.name << " value " << i;
        EXPECT_EQ(discards.load(), 1) << row.name;
    }
    Box box;
    tesselmng::PageConsumer consumer(tesselmng::kConsumerId, &box);
    consumer.ConsumePage(static_cast<quorb::vortel::tessel::IPage*>(nullptr), tesselmng::kConsumerId);
    EXPECT_EQ(box.values[0], 0);
}

TEST(PageConsumer, MicrometresTruncatedFromExactQuotients)
{
    const struct {
        double dots;
        double dpi;
        std::int32_t micrometres;
    } rows[] = {
        { 1200, 600, 50800 }, { 7200, 600, 304800 }, { 19866, 600, 840994 }, { 1199, 600, 50757 },
        { -60, 600, -2540 }, { -61, 600, -2582 }, { 0, 600, 0 }, { 300, 1200, 6350 }, { 1, 300, 84 },
        { 14032, 600, 594021 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(tesselmng::ToMicrometres(row.dots, 0.0254 / row.dpi), row.micrometres) << row.dots << " @ " << row.dpi;
    // A unit that is no whole resolution is taken as it is; nothing overflows.
    EXPECT_EQ(tesselmng::ToMicrometres(1000, 0.000001), 1000);
    EXPECT_EQ(tesselmng::ToMicrometres(1e12, 0.0254 / 600), 2147483647);
    EXPECT_EQ(tesselmng::ToMicrometres(std::nan(""), 0.0254 / 600), 0);
}

} // namespace
