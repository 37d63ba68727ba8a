// The media strategies over reported media: small settings of the test's own stand in for the
// data model's media type, media size and their dynamic settings, so that the reported entries
// are exactly those each case needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "DataModelFixture.h"
#include "device/Media.h"
#include "uimodel/Strategies.h"
#include "settings/Exceptions.h"
#include "settings/FinishingSettingClasses.h"
#include "settings/IPrinterConfig.h"

namespace {

using E = dm::CEnumerations;

// A setting with a list of allowed values; a pointer setting also takes null (no entry).
template <class T, class Interface>
class ListSetting final : public Interface {
public:
    ListSetting(T value, T defaultValue, std::vector<T> allowed)
        : m_value(value), m_previous(value), m_default(defaultValue), m_allowed(std::move(allowed))
    {
    }
    T getComputedValue() const override { return m_value; }
    T getPreviousValue() const override { return m_previous; }
    T getValue() const override { return m_value; }
    void setValue(T value) override
    {
        bool allowed = std::find(m_allowed.begin(), m_allowed.end(), value) != m_allowed.end();
        if constexpr (std::is_pointer_v<T>)
            allowed = allowed || value == nullptr;
        if (!allowed)
            throw vexa::InvalidValue();
        m_previous = m_value;
        m_value = value;
    }
    void setComputedValue(T value) override { setValue(value); }
    T getDefaultValue() const override { return m_default; }
    void resetToDefault() override { setValue(m_default); }
    void restorePrevious() override { m_value = m_previous; }
    const std::vector<T>& getAllowedValues() const override { return m_allowed; }
    std::vector<T>& Allowed() { return m_allowed; }

private:
    T m_value;
    T m_previous;
    T m_default;
    std::vector<T> m_allowed;
};

class Medium final : public vexa::IMedia {
public:
    Medium(const wchar_t* name, const wchar_t* baseType) : m_name(name), m_baseType(baseType) {}
    const wchar_t* getName() const override { return m_name; }
    const wchar_t* getQjtName() const override { return m_baseType; }
    bool isFoldable() const override { return true; }
    bool isTDTable() const override { return true; }
    Attributes getAttributes() const override { return {}; }
    bool equals(const IMedia& other) const override { return &other == this; }

private:
    const wchar_t* m_name;
    const wchar_t* m_baseType;
};

class SizeDescription final : public vexa::IDynamicMediaSizeDescription {
public:
    SizeDescription(const wchar_t* name, int width) : m_name(name), m_width(width) {}
    const wchar_t* getName() const override { return m_name; }
    const wchar_t* getQjtName() const override { return m_name; }
    std::int32_t getWidth() const override { return m_width; }
    std::int32_t getLength() const override { return 0; }
    std::int32_t getIndex() const override { return 0; }
    const std::vector<std::int32_t>& getStandardCutLengths() const override { return m_cuts; }
    bool equals(const IDynamicMediaSizeDescription& other) const override { return &other == this; }

private:
    const wchar_t* m_name;
    int m_width;
    std::vector<std::int32_t> m_cuts;
};

using MediaTypeSetting = ListSetting<E::MEDIA_TYPE_ENUM, vexa::IMediaType>;
using DynamicTypeSetting = ListSetting<vexa::IMedia*, vexa::IDynamicMediaType>;
using MediaSizeSetting = ListSetting<E::FORMAT_ID_ENUM, vexa::IDiscreteSetting<E::FORMAT_ID_ENUM>>;
using DynamicSizeSetting = ListSetting<vexa::IDynamicMediaSizeDescription*, vexa::IDynamicMediaSize>;
using BoolSetting = ListSetting<bool, vexa::IDiscreteSetting<bool>>;

constexpr auto kAny = E::MEDIA_TYPE_ENUM(0);
constexpr auto kCustomType = E::MEDIA_TYPE_ENUM(1);
constexpr auto kPlain75 = E::MEDIA_TYPE_ENUM(3);
constexpr auto kVellum = E::MEDIA_TYPE_ENUM(8);

struct TypeFixture {
    Medium plain { L"Plain 75", L"PLAINPAPER_75G" };
    Medium own { L"House paper", L"no such media type" };
    Medium film { L"Film", L"POLYESTER_3_5MIL" };
    MediaTypeSetting type { kAny, kAny, { kAny, kCustomType, kPlain75, kVellum } };
    DynamicTypeSetting dynamic { nullptr, nullptr, { &plain, nullptr, &own } };
    MediaTypeStrategy strategy { L"mediaType", {}, &type, &dynamic, nullptr };
};

TEST(MediaTypeEntries, NumberedInOrderWithTheirBaseTypesBuiltOnce)
{
    TypeFixture f;
    const std::vector<DynamicValue> expected { { 1, L"Plain 75" }, { 2, L"House paper" } };
    EXPECT_EQ(f.strategy.GetDynamicValues(), expected);
    EXPECT_TRUE(f.strategy.HasDynamicEntries());
    EXPECT_EQ(f.strategy.FindDynamicEntry(2), &f.own);
    EXPECT_EQ(f.strategy.FindDynamicId(&f.plain), 1);
    EXPECT_EQ(f.strategy.FindDynamicId(&f.film), 0);
    // A base type text that is no media type counts as CUSTOM.
    const std::map<int, E::MEDIA_TYPE_ENUM> bases { { 1, kPlain75 }, { 2, kCustomType } };
    EXPECT_EQ(f.strategy.GetDynamicMediaTypeBases(), bases);
    // A new list renumbers the entries; the base types stay as first built.
    f.dynamic.Allowed() = { &f.film, &f.plain };
    EXPECT_EQ(f.strategy.GetDynamicValues(), (std::vector<DynamicValue> { { 1, L"Film" }, { 2, L"Plain 75" } }));
    EXPECT_EQ(f.strategy.GetDynamicMediaTypeBases(), bases);
}

TEST(MediaTypeEntries, ChoosingKeepingAndClearingAnEntry)
{
    TypeFixture f;
    f.strategy.GetDynamicValues();
    EXPECT_EQ(f.strategy.GetComputedValue(), 0);
    // An entry is taken while the type is CUSTOM, and the type then reads 1.
    f.strategy.SetDynamicValue({ 2, L"" });
    EXPECT_EQ(f.dynamic.getValue(), nullptr) << "not taken while the type is ANY";
    f.strategy.SetValue(1);
    f.strategy.SetDynamicValue({ 2, L"" });
    EXPECT_EQ(f.dynamic.getValue(), &f.own);
    EXPECT_EQ(f.strategy.GetComputedValue(), 1);
    EXPECT_EQ(f.strategy.GetUserValue(), 1);
    EXPECT_EQ(f.strategy.GetComputedDynamicValue(), (DynamicValue { 2, L"House paper" }));
    EXPECT_TRUE(f.strategy.IsCurrentDynamicValue({ 2, L"House paper" }));
    // A static type other than ANY keeps the entry while entries exist; ANY clears it.
    f.strategy.SetValue(8);
    EXPECT_EQ(f.dynamic.getValue(), &f.own);
    EXPECT_EQ(f.type.getValue(), kVellum);
    f.strategy.SetValue(0);
    EXPECT_EQ(f.dynamic.getValue(), nullptr);
    EXPECT_EQ(f.strategy.GetComputedValue(), 0);
    // An id the list does not hold clears the entry and leaves the type.
    f.strategy.SetValue(1);
    f.strategy.SetDynamicValue({ 1, L"" });
    f.strategy.SetDynamicValue({ 7, L"Plain 75" });
    EXPECT_EQ(f.dynamic.getValue(), nullptr);
    EXPECT_EQ(f.type.getValue(), kCustomType);
    // Restoring: the entry back, or ANY when the previous had none.
    f.strategy.SetDynamicValue({ 1, L"" });
    f.strategy.RestorePreviousValue();
    EXPECT_EQ(f.dynamic.getValue(), nullptr);
    EXPECT_EQ(f.type.getValue(), kAny);
    // A value the setting does not allow is the data model's error.
    EXPECT_THROW(f.strategy.SetValue(5), vexa::InvalidValue);
}

TEST(MediaTypeEntries, SpecialHandlingSelectsAnyStaticTypeWithEntries)
{
    struct Row {
        bool special;
        bool entries;
        int value;
        bool askSpecial;
        bool selects;
    };
    const Row rows[] = {
        { true, true, 3, true, true },
        { true, true, 0, true, false },
        { false, true, 3, true, false },
        { true, false, 3, true, false },
        { true, true, 3, false, false },
        { false, false, 1, false, true },
        { true, true, 1, false, true },
    };
    for (const Row& row : rows) {
        TypeFixture f;
        if (!row.entries)
            f.dynamic.Allowed().clear();
        f.strategy.SetSpecialHandling(row.special);
        EXPECT_EQ(f.strategy.SelectsDynamicValue(row.value, row.askSpecial), row.selects)
            << row.special << row.entries << row.value << row.askSpecial;
    }
    // With special handling an entry is taken whatever the static type.
    TypeFixture f;
    f.strategy.SetSpecialHandling(true);
    f.strategy.GetDynamicValues();
    f.strategy.SetDynamicValue({ 1, L"" });
    EXPECT_EQ(f.dynamic.getValue(), &f.plain);
}

TEST(MediaTypeEntries, CustomWithoutEntriesFallsBackToAny)
{
    TypeFixture f;
    f.dynamic.Allowed().clear();
    f.type.setValue(kCustomType);
    EXPECT_EQ(f.strategy.GetComputedValue(), 0);
    EXPECT_EQ(f.type.getValue(), kAny);
    f.type.setValue(kVellum);
    EXPECT_EQ(f.strategy.GetComputedValue(), 8);
}

struct SizeFixture {
    SizeDescription roll36 { L"36 in roll", 914400 };
    SizeDescription a0 { L"A0 roll", 841000 };
    MediaSizeSetting size { E::FORMAT_ID_ENUM(0), E::FORMAT_ID_ENUM(3),
        { E::FORMAT_ID_ENUM(0), E::FORMAT_ID_ENUM(1), E::FORMAT_ID_ENUM(2), E::FORMAT_ID_ENUM(3), E::FORMAT_ID_ENUM(1) } };
    DynamicSizeSetting dynamic { nullptr, nullptr, { &roll36, &a0 } };
    BoolSetting defaults { false, false, { false, true } };
    MediaSizeStrategy strategy { L"mediaSize", {}, &size, &dynamic, &defaults, nullptr };
};

TEST(MediaSizeEntries, CustomChoosesADescription)
{
    SizeFixture f;
    ASSERT_EQ(f.strategy.GetDynamicValues().size(), 2u);
    // CUSTOM without a description reads as the default.
    f.strategy.SetValue(2);
    EXPECT_EQ(f.strategy.GetComputedValue(), 3);
    f.strategy.SetDynamicValue({ 2, L"" });
    EXPECT_EQ(f.dynamic.getValue(), &f.a0);
    EXPECT_EQ(f.strategy.GetComputedValue(), 2);
    EXPECT_EQ(f.strategy.GetComputedDynamicValue(), (DynamicValue { 2, L"A0 roll" }));
    // Another size clears the description; a description is not taken while the size is not CUSTOM.
    f.strategy.SetValue(3);
    EXPECT_EQ(f.dynamic.getValue(), nullptr);
    f.strategy.SetDynamicValue({ 1, L"" });
    EXPECT_EQ(f.dynamic.getValue(), nullptr);
    EXPECT_EQ(f.strategy.GetComputedValue(), 3);
    // An id the list does not hold clears the description and keeps the size.
    f.strategy.SetValue(2);
    f.strategy.SetDynamicValue({ 1, L"" });
    f.strategy.SetDynamicValue({ 9, L"36 in roll" });
    EXPECT_EQ(f.dynamic.getValue(), nullptr);
    EXPECT_EQ(f.size.getValue(), E::FORMAT_ID_ENUM(2));
    // Restoring to a state without a description falls back to the default size.
    f.strategy.SetDynamicValue({ 1, L"" });
    f.strategy.RestorePreviousValue();
    EXPECT_EQ(f.size.getValue(), E::FORMAT_ID_ENUM(3));
    EXPECT_TRUE(f.strategy.SelectsDynamicValue(2, false));
    EXPECT_FALSE(f.strategy.SelectsDynamicValue(1, true));
}

TEST(MediaSizeEntries, CustomWithoutDescriptionsIsResetAndAnyLoadedNeedsNoPrinterDefaults)
{
    SizeFixture f;
    f.dynamic.Allowed().clear();
    f.size.setValue(E::FORMAT_ID_ENUM(2));
    EXPECT_EQ(f.strategy.GetComputedValue(), 3);
    EXPECT_EQ(f.size.getValue(), E::FORMAT_ID_ENUM(3));
    // The first ANY_LOADED only goes while the printer's defaults are used.
    EXPECT_EQ(f.strategy.GetAllowedValues(), (std::vector<int> { 0, 1, 2, 3, 1 }));
    f.defaults.setValue(true);
    EXPECT_EQ(f.strategy.GetAllowedValues(), (std::vector<int> { 0, 2, 3, 1 }));
}

// The reported sizes are numbered by the standard format their width matches (the data model's
// paper formats, asked through the printer configuration), then the unmatched ones in the
// device's order.
class MediaSizeNumbering : public ::testing::TestWithParam<std::wstring> {};

TEST_P(MediaSizeNumbering, MatchedByFormatIdThenUnmatchedInDeviceOrder)
{
    ui_test::DataModelPrinter printer(GetParam());
    SizeDescription a4 { L"A4 roll", 210000 };        // A4, format 7
    SizeDescription odd { L"Odd roll", 123456 };      // no format
    SizeDescription a2 { L"A2 roll", 420000 };        // A2, format 5
    SizeDescription a2wide { L"A2+1 roll", 421999 };  // 421 mm: still A2
    SizeDescription a2wider { L"A2+2 roll", 422000 }; // 422 mm: no format
    SizeDescription a0 { L"A0 roll", 841000 };        // A0, format 3
    struct Case {
        const char* name;
        std::vector<vexa::IDynamicMediaSizeDescription*> reported;
        std::vector<std::wstring> numbered;
    };
    const Case cases[] = {
        { "by format id", { &a4, &odd, &a2 }, { L"A2 roll", L"A4 roll", L"Odd roll" } },
        { "one millimetre wider matches, two do not", { &a2wider, &a2wide, &a2 },
            { L"A2+1 roll", L"A2 roll", L"A2+2 roll" } },
        { "unmatched keep their order", { &a2wider, &odd, &a0 }, { L"A0 roll", L"A2+2 roll", L"Odd roll" } },
        { "one format keeps the device's order", { &a2, &a0, &a2wide, &a4 },
            { L"A0 roll", L"A2 roll", L"A2+1 roll", L"A4 roll" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizeFixture f;
        f.dynamic.Allowed() = c.reported;
        MediaSizeStrategy strategy { L"mediaSize", {}, &f.size, &f.dynamic, &f.defaults, printer.Config() };
        std::vector<DynamicValue> expected;
        for (const std::wstring& name : c.numbered)
            expected.push_back({ static_cast<int>(expected.size()) + 1, name });
        EXPECT_EQ(strategy.GetDynamicValues(), expected);
        // An id stands for the size it was listed with.
        for (const DynamicValue& value : expected)
            EXPECT_EQ(strategy.FindDynamicEntry(value.id)->getName(), value.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, MediaSizeNumbering, ::testing::Values(L"QW7000", L"RCX700", L"TC76"),
    [](const auto& info) { return std::string(info.param.begin(), info.param.end()); });

class NamedProgram final : public vexa::IFoldProgram {
public:
    const wchar_t* getName() const override { return L"DIN fold"; }
};

using DepositSetting = ListSetting<E::MEDIA_DEPOSIT_ENUM, vexa::IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>>;
using ProgramSetting = ListSetting<vexa::IFoldProgram*, vexa::IFoldProgramSetting>;

// Folding off picks the first allowed deposit that is TDT or neither the folder nor the printer's
// default; with the unrestricted flag simply the first allowed one.
TEST(FoldingOff, ChoosesTheDepositByTheUnrestrictedFlag)
{
    constexpr int kTdt = 0, kBack = 1, kFolder = 3, kPrinterDefault = 9;
    struct Case {
        std::vector<int> allowed;
        bool unrestricted;
        int chosen;
    };
    const Case cases[] = {
        { { kFolder, kPrinterDefault, kBack }, false, kBack },
        { { kFolder, kTdt }, false, kTdt },
        { { kFolder, kPrinterDefault }, false, kFolder }, // none qualifies: the deposit stays
        { { kBack, kFolder, kPrinterDefault }, true, kBack },
        { { kPrinterDefault, kFolder }, true, kPrinterDefault },
        { { kFolder, kPrinterDefault, kBack }, true, kFolder },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.allowed) + (c.unrestricted ? " unrestricted" : " restricted"));
        std::vector<E::MEDIA_DEPOSIT_ENUM> allowed;
        for (int v : c.allowed)
            allowed.push_back(E::MEDIA_DEPOSIT_ENUM(v));
        NamedProgram din;
        DepositSetting deposit { E::MEDIA_DEPOSIT_ENUM(kFolder), E::MEDIA_DEPOSIT_ENUM(kFolder), allowed };
        ProgramSetting program { &din, nullptr, { &din } };
        BoolSetting defaults { false, false, { false, true } };
        FoldingStrategy folding { L"folding", {}, &deposit, &program, &defaults, c.unrestricted };
        folding.SetValue(0);
        EXPECT_EQ(static_cast<int>(deposit.getValue()), c.chosen);
        EXPECT_EQ(program.getValue(), nullptr);
    }
}


} // namespace
