/*
 * Checks the regional settings object that the driver exports, together with the code table behind
 * it. The fixture prepares an initialized printer and creates the object on its open handle; the
 * tests then set values through the interface and read them back both there and from the raw
 * printer data. Setters and getters answer 0 for success, a refused value gives 1, and a stored
 * value without a code gives 2. Language codes of the interface differ from the indexes in the
 * store, so the tests keep the two apart.
 */
#include <memory>

#include "MuiTestSupport.h"
#include "RegionalSettings.h"
#include "driverevents/RegionalSettings.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"

namespace {

using muitest::MuiTest;

// Looks up the factory function before each test and owns the printer handle, which therefore
// stays open for the whole test body.
class RegionalTest : public MuiTest {
protected:
    void SetUp() override
    {
        MuiTest::SetUp();
        m_create = Export<PFN_createRegionalSettingAPI>("createRegionalSettingAPI");
    }
    // Adds a printer named after its model, which is why the tests can read its data under
    // L"QW4000". The event runs before the object is created, so the defaults are already stored.
    // The caller owns the returned object and must call Release. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    IRegionalSettingsAPI* Create(const std::string& model)
    {
        const std::wstring name = AddPrinter(plat::FromUtf8(model), model);
        Export<PFN_DrvPrtEvent>("DrvPrtEvent")(name.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0);
        EXPECT_EQ(m_printer.Open(name), plat::ERROR_SUCCESS);
        return m_create(m_printer.get());
    }
    PFN_createRegionalSettingAPI m_create { nullptr };
    plat::PrinterHandle m_printer;
};

TEST(RegionalCodesTest, LanguageTable)
{
    // The position is the interface code and the entry is the stored index: code 3 is stored as 1
    // and code 18 as 14. Index 17 appears twice, for codes 0 and 2, so reading back cannot tell
    // these apart.
    const std::int32_t stored[20] = {17, 5, 17, 1, 10, 7, 13, 2, 15, 3, 11, 4, 12, 0, 6, 18, 19, 8, 14, 9};
    for (std::int32_t code = 0; code < 20; ++code) {
        ASSERT_EQ(driverevents::LanguageIndexOfCode(code), stored[code]) << code;
        // Reading back gives the code again, but 0 and 2 share English (U.S.) and read as 2.
        EXPECT_EQ(driverevents::LanguageCodeOfIndex(stored[code]), code == 0 ? 2 : code) << code;
    }
    // No code is stored as index 16, yet it still reads as code 2.
    EXPECT_EQ(driverevents::LanguageCodeOfIndex(16), 2);
    // Two styles of failure for the same bad input: the Of functions return an empty optional,
    // while the For functions throw.
    for (std::int32_t bad : { -1, 20, 100 }) {
        EXPECT_FALSE(driverevents::LanguageIndexOfCode(bad)) << bad;
        EXPECT_THROW(driverevents::LanguageIndexFor(bad), driverevents::RegionalSettingsCodecFailure) << bad;
        EXPECT_THROW(driverevents::LanguageCodeFor(bad), driverevents::RegionalSettingsCodecFailure) << bad;
        EXPECT_THROW(driverevents::UnitsCodeFor(bad), driverevents::RegionalSettingsCodecFailure) << bad;
    }
    EXPECT_FALSE(driverevents::LanguageCodeOfIndex(20));
    EXPECT_EQ(driverevents::LanguageIndexFor(3), 1);
    EXPECT_EQ(driverevents::LanguageCodeFor(16), 2);
    EXPECT_EQ(driverevents::UnitsCodeFor(1), 1);
}

TEST_F(RegionalTest, UnitsAndLanguageGoToTheStore)
{
    IRegionalSettingsAPI* api = Create("QW4000");
    ASSERT_NE(api, nullptr);
    std::int32_t value = -1;
    EXPECT_EQ(api->SetUnits(1), 0);
    EXPECT_EQ(api->GetUnits(&value), 0);
    EXPECT_EQ(value, 1);
    // Units takes 1 but refuses 2, and the read that follows proves that the earlier 1 survived.
    EXPECT_EQ(api->SetUnits(2), 1);
    EXPECT_EQ(api->GetUnits(&value), 0);
    EXPECT_EQ(value, 1) << "a refused value changes nothing";

    // Pairs of the code set and the code read. Code 0 is stored as index 17 and so comes back as
    // 2; the others return unchanged, such as 16 by way of index 19.
    const std::pair<std::int32_t, std::int32_t> rows[] = {{18, 18}, {2, 2}, {0, 2}, {19, 19}, {3, 3}, {16, 16}};
    for (const auto& [set, got] : rows) {
        EXPECT_EQ(api->SetLanguage(set), 0);
        EXPECT_EQ(api->GetLanguage(&value), 0);
        EXPECT_EQ(value, got) << set;
    }
    EXPECT_EQ(api->SetLanguage(18), 0);
    // Code 20 is the first one past the table. The refusal must leave code 18 in place.
    EXPECT_EQ(api->SetLanguage(20), 1);
    EXPECT_EQ(api->GetLanguage(&value), 0);
    EXPECT_EQ(value, 18);
    // Index 14 (Russian) is what the data model reads back for code 18.
    EXPECT_EQ(Data(L"QW4000", L"Language"), std::vector<std::uint8_t> {14});

    // User data starts at 0 and is simply kept by the object.
    EXPECT_EQ(api->GetUserData(), 0);
    api->SetUserData(1234);
    EXPECT_EQ(api->GetUserData(), 1234);
    api->Release();
}

// A stored units value or language index that has no code of the interface is not available:
// result 2 and the caller's value untouched.
TEST_F(RegionalTest, StoredValuesWithoutACodeAreNotAvailable)
{
    // The smart pointer calls Release even when one of the ASSERT lines below leaves the test
    // early.
    std::unique_ptr<IRegionalSettingsAPI, void (*)(IRegionalSettingsAPI*)> api(
        Create("QW4000"), [](IRegionalSettingsAPI* object) {
            if (object)
                object->Release();
        });
    ASSERT_NE(api, nullptr);
    // A second handle with full access changes the store without going through the object. The
    // getters must therefore look at the stored value when called and not at one remembered from
    // creation.
    plat::PrinterHandle writer;
    ASSERT_EQ(writer.Open(L"QW4000", plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
    // Holds a member function pointer so that one loop can test both getters.
    struct Row {
        const wchar_t* value;
        std::uint8_t stored;
        std::int32_t (IRegionalSettingsAPI::*get)(std::int32_t*);
    };
    const Row rows[] = {
        { L"Units", 2, &IRegionalSettingsAPI::GetUnits },
        { L"Units", 0xFF, &IRegionalSettingsAPI::GetUnits },
        { L"Language", 20, &IRegionalSettingsAPI::GetLanguage },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.value) + " " + std::to_string(row.stored));
        ASSERT_EQ(
            plat::SetPrinterDataW(writer.get(), row.value, plat::REG_BINARY, &row.stored, 1), plat::ERROR_SUCCESS);
        // Confirms that the odd byte really is in the store, so a result of 2 comes from reading
        // it.
        ASSERT_EQ(Data(L"QW4000", row.value), std::vector<std::uint8_t> { row.stored });
        // Not a valid code, so any write by the getter would show.
        std::int32_t code = -7;
        EXPECT_EQ(((*api).*row.get)(&code), 2);
        EXPECT_EQ(code, -7);
    }
}

TEST_F(RegionalTest, PageSizeFilterOnlyForOfferedFamilies)
{
    IRegionalSettingsAPI* api = Create("QW4000");
    ASSERT_NE(api, nullptr);
    std::int32_t families[RegionalPageSizeFamilies] {};
    ASSERT_EQ(api->GetPageSizeFilter(families), 0);
    int offered = 0, missing = 0;
    for (auto value : families) {
        // Here 0 is off, 1 is on and 2 marks a family the printer does not offer.
        EXPECT_TRUE(value == 0 || value == 1 || value == 2);
        (value == 2 ? missing : offered) += 1;
    }
    // Without an offered family, the checks below would say nothing about switching one on.
    EXPECT_GT(offered, 0);

    // Turning every family off is refused with 1, and the filter read afterwards must equal the
    // first one.
    const std::int32_t none[RegionalPageSizeFamilies] {};
    EXPECT_EQ(api->SetPageSizeFilter(none), 1);
    std::int32_t again[RegionalPageSizeFamilies] {};
    api->GetPageSizeFilter(again);
    EXPECT_TRUE(std::equal(std::begin(again), std::end(again), std::begin(families)));

    // Asking for all families is accepted even if some are not offered. Those still read as 2,
    // while the others become 1.
    std::int32_t allOn[RegionalPageSizeFamilies];
    std::fill(std::begin(allOn), std::end(allOn), 1);
    ASSERT_EQ(api->SetPageSizeFilter(allOn), 0);
    ASSERT_EQ(api->GetPageSizeFilter(again), 0);
    for (int family = 0; family < RegionalPageSizeFamilies; ++family)
        EXPECT_EQ(again[family], families[family] == 2 ? 2 : 1) << family;
    // A family the printer does not offer is stored off.
    const auto stored = Data(L"QW4000", L"PageSizeFilter");
    // Uses the full size because this value is stored without a terminator.
    const std::wstring text = plat::FromUtf16LeBytes(stored.data(), stored.size());
    static const wchar_t* names[7] = {
        L"PSF_ISOA", L"PSF_ISOB", L"PSF_ANSI", L"PSF_ARCHITECTURAL", L"PSF_JIS", L"PSF_JAPAN", L"PSF_ADDASIAN"};
    for (int family = 0; family < 7; ++family) {
        // The opening tag and its digit are enough to identify the flag, for instance
        // "<PSF_ISOA>1".
        const std::wstring expected = std::wstring(L"<") + names[family] + L">" + (families[family] == 2 ? L"0" : L"1");
        EXPECT_NE(text.find(expected), std::wstring::npos) << plat::ToUtf8(text) << " " << family;
    }
    api->Release();
}

// The printer opens normally, so the null result comes from the model and not from a bad handle. A
// null handle gives null as well.
TEST_F(RegionalTest, NoObjectWithoutADataModel)
{
    const std::wstring name = AddPrinter(L"Broken", "NoSuchModel");
    plat::PrinterHandle printer;
    ASSERT_EQ(printer.Open(name), plat::ERROR_SUCCESS);
    EXPECT_EQ(m_create(printer.get()), nullptr) << "the printer's settings document is missing";
    EXPECT_EQ(m_create(nullptr), nullptr);
}

} // namespace
