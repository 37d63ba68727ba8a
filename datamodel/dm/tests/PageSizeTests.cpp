/*
 * Checks how a page size is chosen from a printer's supported formats and how a DEVMODE paper
 * number is turned into one. The list of selectable formats is tested alone with hand-made
 * filters, then as part of a setting built from a printer's document, and last a setting built
 * from bare ids. The document tests hand form name and sizes to Make, then resolve the number with
 * SetFromPaperNumber, which can fall back on those stored values.
 */
#include <gtest/gtest.h>

#include "DmTestSupport.h"
#include "device/XmlManagerLock.h"
#include "dmtables/DevModeValueMaps.h"
#include "device/CustomPageSizeConfig.h"
#include "device/PageSize.h"
#include "settings/Exceptions.h"
#include "units/FormatService.h"
#include "units/PaperSizeAlgorithm.h"

using namespace vexa;

namespace {

// These are format ids, not DEVMODE codes; PaperNumberOf converts them. The tests also use 2 for
// the custom size and 6 for A3.
constexpr std::int32_t A0 = 3;
constexpr std::int32_t A4 = 7;
constexpr std::int32_t E = 17;

// The id must be one the map knows, since the lookup result is dereferenced unchecked. The
// orientation bits, such as 0x800, are packed into the same number.
std::uint16_t PaperNumberOf(std::int32_t id, std::uint16_t orientation = 0)
{
    return PaperSizeAlgorithm::Instance().MakePaperNumber(
        static_cast<std::uint16_t>(*DevModeMediaSizeMap().FindForward(id)), orientation);
}

TEST(DmPageSizeList, FiltersByGroupAndSelectsTheFirstFormat)
{
    // Admits groups 0 to 10, so the row about group 110 still loses ids 55 and 62 and keeps only
    // 6.
    PageSizeFiltering all;
    for (int group = 0; group <= 10; ++group)
        all.SetAdmitted(group, true);
    // With group 0 alone, E (17) is dropped from 17, 2, 3, while the custom id 2 stays.
    PageSizeFiltering isoA;
    isoA.SetAdmitted(0, true);
    const struct Row {
        const char* what;
        const IPageSizeFiltering* filter;
        std::vector<std::int32_t> supported;
        std::vector<std::int32_t> filtered;
        std::int32_t selected;
    } rows[] = {
        { "custom first", &all, { 2, 7, 6 }, { 2, 7, 6 }, 7 },
        { "no format", &all, { 2, 81 }, { 2, 81 }, 12 },
        { "group 110 is never admitted", &all, { 55, 62, 6 }, { 6 }, 6 },
        { "other groups filtered out", &isoA, { 17, 2, 3 }, { 2, 3 }, 3 },
        { "nothing passes", &isoA, { 17, 18 }, {}, 12 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The second argument, 12, is the selection when no format is left to choose. Id 2 does
        // not count as one: 2, 7, 6 selects 7, but 2, 81 selects 12, though neither list contains
        // 12.
        const PageSizeList list(row.filter, 12, row.supported);
        EXPECT_EQ(list.filteredIds, row.filtered);
        EXPECT_EQ(list.selectedId, row.selected);
        EXPECT_EQ(list.supportedIds, row.supported);
        for (std::int32_t id : row.supported)
            EXPECT_EQ(list.IsSelectable(id), std::count(row.filtered.begin(), row.filtered.end(), id) == 1);
    }
}

// TC52 offers A0-A4, E, D, C, B, A and CUSTOM (default A4); without a stored filter only the
// ISO A and ISO B groups are admitted.
class DmPageSizeSetting : public dmtest::DmTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the overriding SetUp, so the base fixture's preparation has to be
        // invoked by hand.
        DmTest::SetUp();
        m_printer = AddModelPrinter(L"TC52");
    }

    // The document is locked only while the setting is built: resolving a custom paper number
    // locks it again.
    std::unique_ptr<PageSize> Make(std::uint16_t paperNumber, const wchar_t* formName, double width, double length)
    {
        // The lock lives until Make returns, after the setting is constructed, so callers can
        // resolve paper numbers on the result.
        const XmlManagerLock lock(lookupDriverDataFile(m_printer.c_str(), nullptr));
        return std::make_unique<PageSize>(static_cast<std::int16_t>(paperNumber), formName, width, length, lock,
            m_printer.c_str(), nullptr);
    }

    std::wstring m_printer;
};

TEST_F(DmPageSizeSetting, BuiltFromTheDocument)
{
    // Paper number 0 leaves the value at the default A4 but keeps the given width of 500000. The
    // list's own selection is A0, the first format that passes the filter. The filter shortens
    // only the filtered ids: the allowed values still number 11, five ISO A sizes, five from E to
    // A, and CUSTOM.
    auto page = Make(0, L"", 500000, 600000);
    EXPECT_EQ(page->getValue(), A4);
    EXPECT_EQ(page->getAllowedValues().size(), 11u);
    EXPECT_DOUBLE_EQ(page->GetWidthSetting().getValue(), 500000);
    EXPECT_DOUBLE_EQ(page->GetWidthSetting().getDefaultValue(), 210000);
    EXPECT_EQ(page->GetPageSizeList()->selectedId, A0);
    EXPECT_EQ(page->GetPageSizeList()->filteredIds, (std::vector<std::int32_t> { 3, 4, 5, 6, 7, 2 }));
}

TEST_F(DmPageSizeSetting, PaperNumbersResolveThroughTheFallbacks)
{
    PageSizeFiltering none;
    // Each row takes a different route. At 841050 by 1189050 the size is 50 micrometres off A0 and
    // becomes A0, keeping the 0x400 bit; at 845000 it is 4000 off and stays user-defined, with the
    // value at A4. Rows that pass 1 by 1 show that a resulting width of 841000 or 297000 comes
    // from the format found, not from the input.
    const struct Row {
        const char* what;
        std::uint16_t number;
        const wchar_t* formName;
        double width;
        double length;
        std::int32_t id;
        std::uint16_t resultNumber;
        const wchar_t* resultName;
        double resultWidth;
    } rows[] = {
        { "standard number", PaperNumberOf(A0, 0x800), L"", 1, 1, A0, PaperNumberOf(A0, 0x800), L"A0 (841x1189 mm)",
            841000 },
        { "user-defined near A0", 0x400, L"", 841050, 1189050, A0, PaperNumberOf(A0, 0x400), L"A0 (841x1189 mm)",
            841000 },
        { "user-defined free", 0x400, L"", 845000, 1189000, A4, 0x400, L"User defined", 845000 },
        { "DEVMODE paper without exact size", 5, L"", 845000, 1189000, A0, PaperNumberOf(A0), L"A0 (841x1189 mm)",
            841000 },
        { "format the filter hides", PaperNumberOf(E), L"", 1, 1, A0, PaperNumberOf(A0), L"A0 (841x1189 mm)",
            841000 },
        { "invalid number, known name", 258, L"A3 (297x420 mm)", 1, 1, 6, PaperNumberOf(6), L"A3 (297x420 mm)",
            297000 },
        { "unknown custom index", PaperSizeAlgorithm::Instance().MakePaperNumber(300, 0), L"nothing", 1, 1, A0,
            PaperNumberOf(A0), L"A0 (841x1189 mm)", 841000 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto page = Make(row.number, row.formName, row.width, row.length);
        // Only the number is passed here, so the name and size fallbacks work from what Make
        // stored.
        page->SetFromPaperNumber(row.number);
        EXPECT_EQ(page->getValue(), row.id);
        // The setting takes the number as a signed 16-bit value; the cast back keeps the
        // comparison with unsigned numbers exact.
        EXPECT_EQ(static_cast<std::uint16_t>(page->GetPaperNumber()), row.resultNumber);
        EXPECT_EQ(page->GetFormName(), row.resultName);
        EXPECT_DOUBLE_EQ(page->GetWidthSetting().getValue(), row.resultWidth);
    }
}

TEST_F(DmPageSizeSetting, CustomNumbersFindTheStoredPage)
{
    // The pages are stored before Make and under the same printer name, so the setting can find
    // them. They take indices 201 and 202 in the order added.
    CustomPageSizeConfig store(m_printer.c_str(), nullptr);
    const double width = 500000;
    const double length = 700000;
    store.Add(L"first", &width, &length);
    store.Add(L"second", &length, &length);
    // Index 202 means the second page, whose width of 700000 tells it from the first at 500000.
    // The 0x800 bit has to survive the round trip.
    const std::uint16_t second = PaperSizeAlgorithm::Instance().MakePaperNumber(202, 0x800);

    auto page = Make(second, L"", 1, 1);
    page->SetFromPaperNumber(second);
    EXPECT_EQ(page->getValue(), 2);
    EXPECT_EQ(page->GetFormName(), L"second");
    EXPECT_EQ(static_cast<std::uint16_t>(page->GetPaperNumber()), second);
    EXPECT_DOUBLE_EQ(page->GetWidthSetting().getValue(), 700000);

    // An index that is gone: the page of the form name.
    const std::uint16_t gone = PaperSizeAlgorithm::Instance().MakePaperNumber(250, 0);
    // Nothing is stored at index 250, so the name decides, and the paper number is rewritten to
    // 201, the index of that page.
    auto byName = Make(gone, L"first", 1, 1);
    byName->SetFromPaperNumber(gone);
    EXPECT_EQ(byName->GetFormName(), L"first");
    EXPECT_EQ(static_cast<std::uint16_t>(byName->GetPaperNumber()),
        PaperSizeAlgorithm::Instance().MakePaperNumber(201, 0));
}

TEST_F(DmPageSizeSetting, SetFormatRefusesWhatTheListHides)
{
    auto page = Make(PaperNumberOf(A4), L"", 210000, 297000);
    // E is supported by the printer but hidden by the default filter. The refusal leaves the
    // setting at A4.
    EXPECT_THROW(page->SetFormat(FormatService::GetFormat(E)), InvalidValue);
    EXPECT_EQ(page->getValue(), A4);
    // A user-defined size changes name and lengths only; the format value remains A4.
    page->SetUserDefinedPageSize(UserDefinedPageSize(L"Banner", 300000, 5000000));
    EXPECT_EQ(page->getValue(), A4);
    EXPECT_EQ(page->GetFormName(), L"Banner");
    EXPECT_DOUBLE_EQ(page->GetLengthSetting().getValue(), 5000000);
}

TEST(DmPageSizeFromId, HasNoListAndFreeSizes)
{
    // Built from ids alone, the setting ignores paper numbers: A0 is among the allowed ids, yet
    // the value stays A4 and both paper number and width read 0.
    PageSize page(static_cast<FormatId>(99), static_cast<FormatId>(A4), { A0, A4 });
    EXPECT_EQ(page.getValue(), A4);
    page.SetFromPaperNumber(PaperNumberOf(A0));
    EXPECT_EQ(page.getValue(), A4);
    EXPECT_EQ(page.GetPaperNumber(), 0);
    EXPECT_DOUBLE_EQ(page.GetWidthSetting().getValue(), 0);
    // The bound is inclusive: the width refuses 675001, while the length accepts 675000.
    EXPECT_THROW(page.GetWidthSetting().setValue(675001), InvalidValue);
    EXPECT_NO_THROW(page.GetLengthSetting().setValue(675000));
}

} // namespace
