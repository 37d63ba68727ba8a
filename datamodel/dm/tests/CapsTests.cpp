/*
 * Checks what Caps answers about a printer: colour, resolutions, copies, and the names, numbers
 * and extents of its papers. The tests build a PrinterConfig for a model printer, in most cases
 * shape its user configuration with admitted format groups and custom sizes, and then put a Caps
 * object on it. The last test also sends the listed papers through the Converter and compares the
 * dmPaperSize it writes with the number Caps handed out.
 */
#include <gtest/gtest.h>

#include "DmTestSupport.h"
#include "device/PrinterConfig.h"
#include "dm/CEnumerations.h"
#include "families/Converter.h"
#include "families/OriginalSettings.h"
#include "model/Caps.h"
#include "model/DefaultDevMode.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "units/FormatService.h"

using namespace vexa;

namespace {

// TC52: A0-A4 (ISO A), E, D, C, B, A (ANSI), CUSTOM; colour; automatic, 300 and 600 dpi.
class DmCapsTest : public dmtest::DmTest {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        m_printer = AddModelPrinter(L"TC52");
    }

    std::unique_ptr<PrinterConfig> Config(const std::wstring& printer) const
    {
        return std::make_unique<PrinterConfig>(printer.c_str(), nullptr, false, false, false);
    }

    // Sets a new filter as a whole, so groups admitted by an earlier call are not carried over.
    static void Admit(PrinterConfig& config, std::initializer_list<int> groups)
    {
        PageSizeFiltering filter;
        for (int group : groups)
            filter.SetAdmitted(group, true);
        config.GetUserConfig()->SetPageSizeFilter(filter);
    }

    static void AddCustom(PrinterConfig& config, const wchar_t* name, double width, double length)
    {
        config.GetUserConfig()->GetCustomPageSizeConfig().Add(name, &width, &length);
    }

    std::wstring m_printer;
};

TEST_F(DmCapsTest, DocumentAnswers)
{
    auto config = Config(m_printer);
    EXPECT_TRUE(Caps(config.get()).HasColor());
    EXPECT_EQ(Caps(config.get()).GetResolutions(), (std::vector<int> { 300, 600 }));
    EXPECT_EQ(Caps(config.get()).GetMaxCopies(), 999u);
    auto gray = Config(AddModelPrinter(L"QW4000"));
    EXPECT_FALSE(Caps(gray.get()).HasColor());
}

TEST_F(DmCapsTest, WithoutAFilterOnlyCustomSizesAreListed)
{
    auto config = Config(m_printer);
    AddCustom(*config, L"banner", 914000, 609600);
    EXPECT_EQ(Caps(config.get()).GetPaperNames(), (std::vector<std::wstring> { L"banner" }));
    EXPECT_EQ(Caps(config.get()).GetPaperNumbers(), (std::vector<std::int16_t> { 201 }));
    // Two different start values show that a printer with no listed paper leaves both arguments as
    // they were.
    int width = -1;
    int length = -2;
    // A second printer of the same model has a store of its own, so "banner" is not in it.
    auto empty = Config(AddModelPrinter(L"TC52"));
    Caps(empty.get()).GetMinPaperSize(width, length);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(length, -2);
}

TEST_F(DmCapsTest, FilteredFormatsThenCustomSizes)
{
    auto config = Config(m_printer);
    Admit(*config, { 0 });
    AddCustom(*config, L"banner", 914000, 609600);
    const std::vector<std::wstring> names = Caps(config.get()).GetPaperNames();
    EXPECT_EQ(names, (std::vector<std::wstring> { L"A0 (841x1189 mm)", L"A1 (594x841 mm)", L"A2 (420x594 mm)",
                         L"A3 (297x420 mm)", L"A4 (210x297 mm)", L"banner" }));
    const auto numbers = Caps(config.get()).GetPaperNumbers();
    ASSERT_EQ(numbers.size(), 6u);
    EXPECT_EQ(numbers.back(), 201);

    int width = 0;
    int length = 0;
    Caps(config.get()).GetMaxPaperSize(width, length);
    // Custom sizes are in micrometres and the answers in tenths of a millimetre: 914000 / 100 =
    // 9140. The two maxima are taken separately: the width comes from "banner", the length from A0
    // (1189 mm), and no single paper measures 9140 x 11890.
    EXPECT_EQ(width, 9140);
    EXPECT_EQ(length, 11890);
    Caps(config.get()).GetMinPaperSize(width, length);
    EXPECT_EQ(width, 2100);
    EXPECT_EQ(length, 2970);

    // Asking the same object twice must not make its list grow: six papers with a width and a
    // length give 12 values, where an accumulating list would give 24.
    Caps twice(config.get());
    twice.GetPaperSizes(DelvoStrategy());
    EXPECT_EQ(twice.GetPaperSizes(DelvoStrategy()).size(), 12u);
    twice.GetMaxPaperSize(width, length);
    EXPECT_EQ(width, 9140);
}

// What a caller of the capabilities relies on: the paper number handed out for a paper, plus
// 258, is the dmPaperSize that the DEVMODE writer produces when that paper is chosen.
TEST_F(DmCapsTest, PaperNumbersPlus258AreWhatTheWriterWrites)
{
    using E = dm::CEnumerations;
    for (const wchar_t* model : { L"TC52", L"RCX700", L"QW7000" }) {
        SCOPED_TRACE(plat::ToUtf8(model));
        const std::wstring printer = AddModelPrinter(model);
        auto config = Config(printer);
        Admit(*config, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
        AddCustom(*config, L"banner", 914000, 609600);
        AddCustom(*config, L"strip", 300000, 2000000);
        Caps caps(config.get());
        const std::vector<std::wstring> names = caps.GetPaperNames();
        const std::vector<std::int16_t> numbers = caps.GetPaperNumbers();
        ASSERT_EQ(names.size(), numbers.size());
        // At most two of the names are custom, so at least three standard formats go through the
        // loop below.
        ASSERT_GT(names.size(), 4u);

        plat::PrinterHandle handle;
        ASSERT_EQ(handle.Open(printer), plat::ERROR_SUCCESS);
        PlotDevMode base;
        SetDefPlotDevMode(handle.get(), base);
        OriginalSettings original(*config, base);
        Converter::Families families;
        families.original = &original;
        families.config = config.get();
        ICustomPageSizeConfig& store = config->GetUserConfig()->GetCustomPageSizeConfig();
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(plat::ToUtf8(names[i]));
            // The name alone tells the two kinds apart, which works because the store refuses a
            // custom size named like a standard format.
            if (store.Exists(names[i].c_str())) {
                const ICustomPageSize* entry = store.GetCustomPageSize(names[i].c_str());
                original.getPageSize()->setValue(E::FORMAT_ID_ENUM_CUSTOM);
                ICustomPageSize& page = *original.getCustomPageSize();
                page.SetName(entry->GetName());
                page.SetWidth(entry->GetWidth());
                page.SetLength(entry->GetLength());
                // The index has to be copied along with the size, since a custom paper's number is
                // its index: 201 is expected to come out as 201 + 258 = 459.
                page.SetIndex(entry->GetIndex());
            } else {
                original.getPageSize()->setValue(static_cast<E::FORMAT_ID_ENUM>(
                    FormatService::GetFormatByName(names[i].c_str()).GetId()));
            }
            // Starting from the base again keeps the previous paper's dmPaperSize from passing for
            // this one's.
            PlotDevMode written = base;
            Converter(families).toDevMode(written);
            EXPECT_EQ(written.dmPublic.dmPaperSize, numbers[i] + 258);
        }
    }
}

} // namespace
