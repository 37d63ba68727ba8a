#include <gtest/gtest.h>

#include "DmTestSupport.h"
#include "device/PrinterConfig.h"
#include "dmtables/DevModeValueMaps.h"
#include "model/Caps.h"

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
    int width = -1;
    int length = -2;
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
    EXPECT_EQ(numbers.front(), *DevModeMediaSizeMap().FindForward(3));
    EXPECT_EQ(numbers.back(), 201);

    int width = 0;
    int length = 0;
    Caps(config.get()).GetMaxPaperSize(width, length);
    EXPECT_EQ(width, 9140);
    EXPECT_EQ(length, 11890);
    Caps(config.get()).GetMinPaperSize(width, length);
    EXPECT_EQ(width, 2100);
    EXPECT_EQ(length, 2970);

    Caps twice(config.get());
    twice.GetPaperSizes(DelvoStrategy());
    EXPECT_EQ(twice.GetPaperSizes(DelvoStrategy()).size(), 12u);
    twice.GetMaxPaperSize(width, length);
    EXPECT_EQ(width, 9140);
}

} // namespace
