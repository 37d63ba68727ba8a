/*
 * Checks which page-size groups a filter admits and how the user-defined and custom page classes
 * keep their values. The filter tests replace stored settings with a reader function over a map,
 * then turn the admitted groups into a string of ones and zeros. The page tests read mostly
 * through the interfaces, and a small stand-alone implementation of ICustomPageSize shows that
 * copying works from any implementation.
 */
#include "settings/CustomPageSize.h"
#include "units/PageSizeFiltering.h"
#include "units/UserDefinedPageSize.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using vexa::PageSizeFiltering;

// A stored "PageSizeFilter" value as its fields: group name -> field text. A field that
// is missing, or whose text is no boolean, fails the read.
PageSizeFiltering::GroupFieldReader StoredValue(std::map<std::wstring, std::wstring> fields)
{
    // The closure owns the map, so a reader can outlive the call that made it.
    return [fields = std::move(fields)](std::wstring_view group) -> std::optional<bool> {
        // The map is keyed by wstring and its default comparison cannot look up a view, so the
        // group name is copied first.
        auto it = fields.find(std::wstring(group));
        if (it == fields.end())
            return std::nullopt;
        if (it->second == L"1")
            return true;
        if (it->second == L"0")
            return false;
        return std::nullopt;
    };
}

// Gives every known group the same text. Tests then overwrite single fields to make their case.
std::map<std::wstring, std::wstring> AllGroups(const wchar_t* text)
{
    std::map<std::wstring, std::wstring> fields;
    for (std::wstring_view name : vexa::PageSizeFilterGroupNames)
        fields[std::wstring(name)] = text;
    return fields;
}

// The character at position n stands for group n, so "01000000000" means that only group 1 is
// admitted.
std::string Admitted(const vexa::IPageSizeFiltering& filter)
{
    std::string groups;
    for (int group = 0; group <= 10; ++group)
        groups += filter.IsAdmitted(group) ? '1' : '0';
    return groups;
}

TEST(PageSizeFiltering, ReadsTheStoredGroups)
{
    auto someOn = AllGroups(L"0");
    someOn[L"PSF_ANSI"] = L"1";
    someOn[L"PSF_POSTER"] = L"1";
    auto failsAfterAnOn = AllGroups(L"1");
    // "yes" is neither "1" nor "0", so the reader reports a failure at PSF_JIS, which is group 4.
    failsAfterAnOn[L"PSF_JIS"] = L"yes";

    // Fields are read in group order up to the first failure, and groups read before it keep their
    // values: a failure at group 4 leaves "1111" in front. If no group is on afterwards, groups 0
    // and 1 are switched on, whether the fields were missing, unreadable or all off.
    struct Row {
        const char* name;
        PageSizeFiltering::GroupFieldReader reader;
        const char* admitted; // groups 0 to 10
    } rows[] = {
        { "no value anywhere", StoredValue({}), "11000000000" },
        { "no reader", nullptr, "11000000000" },
        { "every field off", StoredValue(AllGroups(L"0")), "11000000000" },
        { "every field on", StoredValue(AllGroups(L"1")), "11111111111" },
        { "some on", StoredValue(someOn), "00100000001" },
        { "read stops at the missing ANSI field", StoredValue({ { L"PSF_ISOA", L"0" }, { L"PSF_ISOB", L"1" } }),
            "01000000000" },
        { "first field no boolean", StoredValue({ { L"PSF_ISOA", L"true" }, { L"PSF_ISOB", L"0" } }), "11000000000" },
        { "failure after a group came on", StoredValue(failsAfterAnOn), "11110000000" },
    };
    for (const Row& row : rows) {
        const PageSizeFiltering filter(row.reader);
        EXPECT_EQ(Admitted(filter), row.admitted) << row.name;
        // Group 110 has no stored field and stays off even when every field is on.
        EXPECT_FALSE(filter.IsAdmitted(110)) << row.name;
    }
}

TEST(PageSizeFiltering, DefaultFilterStartsAllOffAndIsSet)
{
    // The default constructor does not apply the fallback to groups 0 and 1 that a null reader
    // gets. Here everything stays off until it is set.
    PageSizeFiltering filter;
    EXPECT_EQ(Admitted(filter), "00000000000");
    filter.SetAdmitted(4, true);
    // 110 lies outside the run of 0 to 10 but can still be set, and doing so does not disturb the
    // others.
    filter.SetAdmitted(110, true);
    EXPECT_EQ(Admitted(filter), "00001000000");
    EXPECT_TRUE(filter.IsAdmitted(110));
    filter.SetAdmitted(4, false);
    EXPECT_FALSE(filter.IsAdmitted(4));
    EXPECT_EQ(vexa::PageSizeFilterGroupNames[10], L"PSF_POSTER");
}

TEST(UserDefinedPageSize, HoldsWhatItIsGiven)
{
    vexa::UserDefinedPageSize size(L"User defined", 0.0, 0.0);
    // The reference views the same object, so changes made through size below must show up in
    // page.
    const vexa::IUserDefinedPageSize& page = size;
    EXPECT_STREQ(page.GetName(), L"User defined");
    EXPECT_EQ(page.GetWidth(), 0.0);
    EXPECT_EQ(page.GetLength(), 0.0);
    // 81 is one past the last standard id, and FormatService::GetFormat throws for it.
    EXPECT_EQ(page.GetFormatId(), 81);
    size.SetName(L"");
    size.SetWidth(845000.0);
    // Sizes are stored unchecked, including zero and negative values.
    size.SetLength(-1.0);
    EXPECT_STREQ(page.GetName(), L"");
    EXPECT_EQ(page.GetWidth(), 845000.0);
    EXPECT_EQ(page.GetLength(), -1.0);
    EXPECT_EQ(page.GetFormatId(), 81);
}

TEST(CustomPageSize, ConstructionAndAssignment)
{
    const vexa::CustomPageSize empty;
    EXPECT_STREQ(empty.GetName(), L"");
    EXPECT_EQ(empty.GetIndex(), 0);
    EXPECT_FALSE(empty.IsShared());

    vexa::CustomPageSize banner(L"Banner", 210000.0, 297000.0);
    EXPECT_EQ(banner.GetFormatId(), 2);
    // Without an index argument the page gets 0, which lies outside the custom range of 201 to 765
    // and so occupies no slot.
    EXPECT_EQ(banner.GetIndex(), 0);
    EXPECT_FALSE(banner.IsShared());

    const vexa::CustomPageSize indexed(L"Poster", 500000.0, 700000.0, 203);
    EXPECT_EQ(indexed.GetIndex(), 203);

    // The cast selects the assignment from the interface. Without it the class's own copy
    // assignment would be called and this path would stay untested.
    banner = static_cast<const vexa::ICustomPageSize&>(indexed);
    EXPECT_STREQ(banner.GetName(), L"Poster");
    EXPECT_EQ(banner.GetWidth(), 500000.0);
    EXPECT_EQ(banner.GetLength(), 700000.0);
    EXPECT_EQ(banner.GetIndex(), 203);

    // Self-assignment through the interface must keep the name, even though source and target are
    // the same object.
    banner = static_cast<const vexa::ICustomPageSize&>(banner);
    EXPECT_STREQ(banner.GetName(), L"Poster");
    EXPECT_EQ(banner.GetIndex(), 203);

    const vexa::CustomPageSize copy(static_cast<const vexa::ICustomPageSize&>(indexed));
    EXPECT_STREQ(copy.GetName(), L"Poster");
    EXPECT_EQ(copy.GetIndex(), 203);

    // Setting the name and index must leave the width copied from the other page as it was.
    banner.SetName(L"Renamed");
    banner.SetIndex(765);
    EXPECT_STREQ(banner.GetName(), L"Renamed");
    EXPECT_EQ(banner.GetWidth(), 500000.0);
    EXPECT_EQ(banner.GetIndex(), 765);
}

// A shared entry as the store would hold it.
struct SharedPage : vexa::ICustomPageSize {
    // Name, index and shared flag differ from those of an empty CustomPageSize, so a field missed
    // in copying shows up.
    const wchar_t* GetName() const override { return L"Shared"; }
    double GetWidth() const override { return 1.5; }
    double GetLength() const override { return 2.5; }
    void SetName(const wchar_t*) override {}
    void SetWidth(double) override {}
    void SetLength(double) override {}
    int GetFormatId() const override { return 2; }
    std::uint16_t GetIndex() const override { return 450; }
    void SetIndex(std::uint16_t) override {}
    bool IsShared() const override { return true; }
    void ResetToPrinterDefaults(vexa::IPrinterConfig&) override {}
};

// CustomPageSize has to get everything through the getters, because SharedPage is an unrelated
// class.
TEST(CustomPageSize, CopiesTheSharedFlagThroughTheInterface)
{
    const SharedPage shared;
    const vexa::CustomPageSize copy(shared);
    EXPECT_TRUE(copy.IsShared());
    EXPECT_STREQ(copy.GetName(), L"Shared");
    EXPECT_EQ(copy.GetIndex(), 450);
    // The target starts as a page that is not shared, so the flag must be overwritten by the
    // assignment as well.
    vexa::CustomPageSize assigned(L"Local", 1.0, 1.0);
    assigned = shared;
    EXPECT_TRUE(assigned.IsShared());
    EXPECT_EQ(assigned.GetLength(), 2.5);
}

} // namespace
