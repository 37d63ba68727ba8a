// The tile rules on a model of hand-set strategies: values forced away from the requested one,
// printer-reported entries, and the composed rules whose inputs a printer's defaults rarely reach.
#include "ViewTestSupport.h"

#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiTilePresenter.h"
#include "view/PaperSizeText.h"

#include "LtXmlLib20/Base.h"
#include "families/IOriginalSettings.h"

#include <deque>
#include <map>
#include <memory>
#include <set>

namespace {

using Names = std::map<int, std::wstring>;

// A discrete setting whose current (computed) and requested values are set by the test.
template<class Base = DiscreteSettingStrategy>
class Fake : public Base {
public:
    // The names map is both the table for ValueToText and the list of allowed values. The base
    // class must be constructible from a name and a StrategyTraits, which is left at its defaults
    // here.
    Fake(const wchar_t* name, Names names)
        : Base(name, StrategyTraits {})
        , names(std::move(names))
    {
    }
    // The computed and the requested value are separate fields, so a test can model a forced value
    // by writing them apart, for example requested 0 and current 2.
    int GetComputedValue() override { return current; }
    int GetUserValue() override { return requested; }
    int GetPreviousValue() override { return 0; }
    void RestorePreviousValue() override { }
    // Sets both values at once, so after this call nothing looks forced. A test that needs the two
    // to differ must write the fields directly afterwards.
    void SetValue(int value) override { current = requested = value; }
    std::wstring ValueToText(int value) override
    {
        // A value without a name becomes its decimal digits, so a setting added with no names,
        // such as leadingStrip at 5000, reads "5000" instead of failing.
        auto found = names.find(value);
        return found == names.end() ? std::to_wstring(value) : found->second;
    }
    std::vector<int> GetAllowedValues() override
    {
        // The values come out in ascending order because the map is sorted by key. A fake without
        // names allows no values at all, though SetValue does not check against this list.
        std::vector<int> values;
        for (const auto& [value, name] : names)
            values.push_back(value);
        return values;
    }
    // Membership in the set decides alone; the flag argument has no influence on the answer.
    bool SelectsDynamicValue(int value, bool) override { return dynamic.count(value) != 0; }
    // The entry behind the current value and the one behind the requested value are kept apart, so
    // that a row can have a reported entry on one side and a plain enumeration value on the other.
    DynamicValue GetComputedDynamicValue() override { return chosen; }
    DynamicValue GetDynamicValue() override { return requestedEntry; }

    Names names;
    int current { 0 };
    int requested { 0 };
    // Values that stand for a printer-reported entry instead of a plain enumeration member. The
    // size test puts 2 in here, so its text comes from the entry's name and not from "CUSTOM".
    std::set<int> dynamic;
    DynamicValue chosen;
    DynamicValue requestedEntry;
};

// The strategy classes the composed rules ask for by type, over the fake.
class FakeCutMethod : public Fake<> { using Fake::Fake; };

// A data-model setting under a typed strategy: whatever value the test sets, also one outside
// its enumeration.
template <class E>
class AnySetting final : public vexa::IDiscreteSetting<E> {
public:
    // Computed, previous and requested value all read the one field, so a typed strategy over this
    // setting cannot show a forced value. Tests that need a forced value use the fake strategy
    // with its two fields.
    E getComputedValue() const override { return value; }
    E getPreviousValue() const override { return value; }
    E getValue() const override { return value; }
    // Nothing is checked on the way in. The colour test relies on this to store 99 and see the
    // exception arise later, when the value is turned into text.
    void setValue(E v) override { value = v; }
    void setComputedValue(E v) override { value = v; }
    E getDefaultValue() const override { return E(0); }
    void resetToDefault() override { value = E(0); }
    void restorePrevious() override { }
    // Returns a reference to the member, so the list lives as long as the setting. AddTyped leaves
    // it empty.
    const std::vector<E>& getAllowedValues() const override { return allowed; }
    E value { E(0) };
    std::vector<E> allowed;
};

// A custom page size that holds just what the constructor or the setters give it. Index, sharing
// and printer defaults are inert.
class FixedCustomSize final : public vexa::ICustomPageSize {
public:
    FixedCustomSize(std::wstring name, double width, double length)
        : name(std::move(name)), width(width), length(length)
    {
    }
    // The pointer leads into the name member, so SetName or the end of the object makes an earlier
    // result invalid.
    const wchar_t* GetName() const override { return name.c_str(); }
    double GetWidth() const override { return width; }
    double GetLength() const override { return length; }
    void SetName(const wchar_t* n) override { name = n; }
    void SetWidth(double w) override { width = w; }
    void SetLength(double l) override { length = l; }
    // The same id that the page size test sets on scalingPageSize for its custom size rows; the
    // two must stay equal for those rows to describe this size.
    int GetFormatId() const override { return 2; }
    std::uint16_t GetIndex() const override { return 0; }
    void SetIndex(std::uint16_t) override { }
    bool IsShared() const override { return false; }
    void ResetToPrinterDefaults(vexa::IPrinterConfig&) override { }
    std::wstring name;
    double width, length;
};

// The original family with the page sizes the scaling tile names: a custom and a user-defined
// scaling page size, and the document's own user-defined page size (which scaling does not aim at).
class SizesOnly final : public vexa::IOriginalSettings {
public:
    // Null, like the other getters that have no size behind them. A tile rule that starts to read
    // one of these gets a null pointer from this object, so it then needs a real member here.
    const vexa::IPageSize* getPageSize() const override { return nullptr; }
    vexa::IPageSize* getPageSize() override { return nullptr; }
    const vexa::IDiscreteSetting<E::ORIENTATION_ENUM>* getPageOrientation() const override { return nullptr; }
    vexa::IDiscreteSetting<E::ORIENTATION_ENUM>* getPageOrientation() override { return nullptr; }
    const vexa::IPageSize* getScalingPageSize() const override { return nullptr; }
    vexa::IPageSize* getScalingPageSize() override { return nullptr; }
    const vexa::IDiscreteSetting<E::ORIENTATION_ENUM>* getScalingPageOrientation() const override { return nullptr; }
    vexa::IDiscreteSetting<E::ORIENTATION_ENUM>* getScalingPageOrientation() override { return nullptr; }
    const vexa::IDiscreteSetting<E::PRINT_AREA_ENUM>* getPrintArea() const override { return nullptr; }
    vexa::IDiscreteSetting<E::PRINT_AREA_ENUM>* getPrintArea() override { return nullptr; }
    const vexa::IDiscreteSetting<bool>* getApplyMarginsInApplication() const override { return nullptr; }
    vexa::IDiscreteSetting<bool>* getApplyMarginsInApplication() override { return nullptr; }
    const vexa::ICustomPageSize* getCustomPageSize() const override { return nullptr; }
    vexa::ICustomPageSize* getCustomPageSize() override { return nullptr; }
    // Present only as a decoy: a scaling rule that read this size instead of the scaling one would
    // put "Page" in the title, which the test rules out.
    const vexa::IUserDefinedPageSize* getUserDefinedPageSize() const override { return &page; }
    vexa::IUserDefinedPageSize* getUserDefinedPageSize() override { return &page; }
    // The getters hand out the addresses of members, so the caller owns nothing and the pointers
    // end with this object.
    const vexa::ICustomPageSize* getCustomScalingPageSize() const override { return &custom; }
    vexa::ICustomPageSize* getCustomScalingPageSize() override { return &custom; }
    const vexa::IUserDefinedPageSize* getUserDefinedScalingPageSize() const override { return &scaling; }
    vexa::IUserDefinedPageSize* getUserDefinedScalingPageSize() override { return &scaling; }
    const vexa::IDiscreteSetting<E::LEGEND_POSITION_ENUM>* getLegendPosition() const override { return nullptr; }
    vexa::IDiscreteSetting<E::LEGEND_POSITION_ENUM>* getLegendPosition() override { return nullptr; }
    const vexa::IDiscreteSetting<E::YES_NO_NA_ENUM>* getPreserveBorder() const override { return nullptr; }
    vexa::IDiscreteSetting<E::YES_NO_NA_ENUM>* getPreserveBorder() override { return nullptr; }
    void resetToDefaults() override { }
    void refreshPageSizes() override { }

    // The three sizes differ in name and in dimensions, so a title shows which of them was read.
    FixedCustomSize custom { L"Poster", 500000, 700000 };
    vexa::UserDefinedPageSize scaling { L"Banner", 300000, 900000 };
    vexa::UserDefinedPageSize page { L"Page", 210000, 297000 };
};

// A model that starts without an original document or a dependency handler; a test files just the
// strategies its rule needs. Settings that were not added are absent, which some tests use as
// their case.
class FakeModel : public Model {
public:
    FakeModel() : Model(nullptr) { }
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    // Null unless a test sets the pointer, as only the page size test does.
    vexa::IOriginalSettings* GetOriginalSettings() override { return original; }
    // A strategy of the model's own classes over a setting that takes any value.
    template <class T>
    T& AddTyped(const wchar_t* name, const wchar_t* enumeration, int value = 0)
    {
        using E = decltype(std::declval<T&>().GetValue());
        // The value type is taken from what the strategy's GetValue returns, so the setting fits
        // the strategy without the caller naming the type.
        auto setting = std::make_shared<AnySetting<E>>();
        std::unique_ptr<T> strategy;
        // The branch has to be chosen at compile time: the discarded one is not instantiated, so a
        // strategy needs only the constructor that matches its value type. The enumeration name is
        // read in the second branch only.
        if constexpr (std::is_same_v<E, bool>)
            strategy = std::make_unique<T>(name, StrategyTraits {}, setting.get(), true);
        else
            strategy = std::make_unique<T>(name, StrategyTraits {}, setting.get(), typename T::Options { enumeration });
        // The value goes in through the strategy, so it takes the same path as the later SetValue
        // calls in the tests.
        strategy->SetValue(value);
        // The reference must be taken before the move below, which leaves the unique_ptr empty.
        // The object itself stays where it is, so the reference remains good while the model holds
        // the strategy.
        T& kept = *strategy;
        // The strategy was given a raw pointer only, so the setting has to be kept here or it
        // would be destroyed on return.
        settings.push_back(setting);
        File(std::move(strategy));
        return kept;
    }
    // Not owned: the test that sets it must keep the object alive for as long as the rules read
    // it.
    vexa::IOriginalSettings* original { nullptr };
    // Settings of different enumerations share one container as shared_ptr<void>; each still runs
    // the right destructor, because the deleter was fixed when make_shared created it.
    std::deque<std::shared_ptr<void>> settings;
    // The type argument matters where a rule looks for a certain strategy class, as with
    // FakeCutMethod; otherwise the plain fake is enough. Without names, values read as numbers.
    template<class T = Fake<>>
    T& Add(const wchar_t* name, Names names = {}, int value = 0)
    {
        auto strategy = std::make_unique<T>(name, std::move(names));
        strategy->SetValue(value);
        T& kept = *strategy;
        File(std::move(strategy));
        return kept;
    }
};

// Gives each test its own model and a newly made text resource object. Expected texts are mostly
// looked up in the same resources as the tiles use, so the tests check which text is chosen and
// not its wording.
class TileRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_test::SharedUiFolder();
        // The old instance goes first, so that GetInstance builds one for this model's language
        // and does not hand back one left by an earlier test.
        ResourceManager::DestroyInstance();
        texts = ResourceManager::GetInstance(model.GetLanguage());
        // A fatal failure here makes googletest skip the test body, so no test runs against
        // unbound texts. TearDown still runs.
        ASSERT_TRUE(texts->IsBound());
    }
    void TearDown() override { ResourceManager::DestroyInstance(); }
    // Reads through the pointer fetched in SetUp, so it is valid only until TearDown destroys the
    // instance.
    std::wstring Text(const wchar_t* key) const { return texts->GetText(key); }

    FakeModel model;
    ResourceManager* texts { nullptr };
};

TEST_F(TileRules, ForcedAndPrinterReportedValues)
{
    auto& colour = model.Add(L"colorMode", { { 0, L"COLOR" }, { 1, L"GRAYSCALE" } });
    auto& size = model.Add(L"mediaSize", { { 0, L"ANY" }, { 2, L"CUSTOM" }, { 9, L"A4" } });
    // From here on 2 is a reported entry, while 0 and 9 remain members of the enumeration.
    size.dynamic = { 2 };
    MorvuiTilePresenter tiles(model);
    const std::wstring a4 = Text(L"text.mediaSize.A4");
    // If this text were missing, an empty title could equal an empty expectation and the rows
    // would prove nothing.
    ASSERT_FALSE(a4.empty());
    // With equal values there is one line, and a reported name is shown unresolved even if it
    // looks like a text key. With different values the requested text comes first: requested 0 and
    // current 2 give the text for ANY, a line break, then the A4 text, because here the reported
    // name is looked up as a key. "Roll 914" stands as it is.
    const struct {
        const char* what;
        int requested, current;
        DynamicValue requestedEntry, chosen;
        std::wstring text;
    } rows[] = {
        { "a size of the enumeration", 9, 9, {}, {}, a4 },
        { "a reported size, one line: the name as it is", 2, 2, {}, { 1, L"text.mediaSize.A4" }, L"text.mediaSize.A4" },
        { "forced to a reported size named by a text key", 0, 2, {}, { 1, L"text.mediaSize.A4" },
          Text(L"text.mediaSize.ANY") + L"\r\n" + a4 },
        { "a reported size requested, forced to the enumeration", 2, 9, { 3, L"Roll 914" }, {},
          L"Roll 914\r\n" + a4 },
    };
    for (const auto& row : rows) {
        // The fields are written directly because SetValue would make requested and current equal
        // and remove the forced case.
        size.requested = row.requested;
        size.current = row.current;
        size.requestedEntry = row.requestedEntry;
        size.chosen = row.chosen;
        EXPECT_EQ(tiles.GetValueText(L"mediaSize", texts), row.text) << row.what;
    }
    // Grayscale requested but colour in force: requested first, current second. The expectation is
    // literal, so it depends on the texts of the model's language.
    colour.requested = 1;
    colour.current = 0;
    EXPECT_EQ(tiles.GetValueText(L"colorMode", texts), L"Grayscale\r\nColor");
    EXPECT_EQ(tiles.GetValueIcon(L"colorMode", texts), texts->GetIconId(L"icon.colorMode.COLOR"))
        << "the icon follows the current value";
}

TEST_F(TileRules, CutSizeIconFollowsPrinterDefaultsAndStrips)
{
    auto& defaults = model.Add(L"usePrinterDefaults", { { 0, L"OFF" }, { 1, L"ON" } });
    auto& leadOn = model.Add(L"leadingStripEnabled", { { 0, L"OFF" }, { 1, L"ON" } }, 1);
    // Stays on in all rows, so only the leading strip's switch is varied.
    model.Add(L"trailingStripEnabled", { { 0, L"OFF" }, { 1, L"ON" } }, 1);
    auto& method = model.Add<FakeCutMethod>(L"cutMethod", { { 0, L"STANDARD" }, { 1, L"SYNCHRO" }, { 3, L"DEFAULT" } }, 1);
    auto& lead = model.Add(L"leadingStrip");
    auto& trail = model.Add(L"trailingStrip");
    MorvuiTilePresenter tiles(model);
    // With printer defaults on, the default icon appears when the leading strip is switched off
    // (first row) or the method is 3, DEFAULT (third row). The last row has defaults on too, but
    // method 1 with strips of 5000 and 7000 gets the composed icon. Without defaults the key is
    // built from the method's name and from whether each strip length is above zero.
    const struct {
        int defaults, leadOn, method, lead, trail;
        const wchar_t* key;
    } rows[] = {
        { 1, 0, 1, 0, 0, L"icon.printerDefault" },
        { 0, 0, 1, 0, 0, L"icon.cutMethod.SYNCHRO.NoLeadingEdge.NoTrailingEdge" },
        { 1, 1, 3, 0, 0, L"icon.printerDefault" },
        { 0, 1, 3, 0, 0, L"icon.cutMethod.DEFAULT.NoLeadingEdge.NoTrailingEdge" },
        { 0, 1, 1, 5000, 0, L"icon.cutMethod.SYNCHRO.LeadingEdge.NoTrailingEdge" },
        { 1, 1, 1, 5000, 7000, L"icon.cutMethod.SYNCHRO.LeadingEdge.TrailingEdge" },
    };
    for (const auto& row : rows) {
        defaults.SetValue(row.defaults);
        leadOn.SetValue(row.leadOn);
        method.SetValue(row.method);
        lead.SetValue(row.lead);
        trail.SetValue(row.trail);
        // A failing row reports the length of its key, for example 19 for icon.printerDefault.
        EXPECT_EQ(tiles.GetTileIcon(L"cutSize", false), texts->GetIconId(row.key)) << std::wstring(row.key).size();
    }
}

TEST_F(TileRules, FoldingTitleByMethodOrProgram)
{
    // No foldMethod is added, and that absence is what sends the title rule to the fold program.
    auto& folding = model.Add(L"folding", { { 0, L"0" }, { 1, L"1" } });
    MorvuiTilePresenter tiles(model);
    // Without fold methods: the fold program, the printer's default program by its text.
    folding.dynamic = { 1 };
    folding.SetValue(1);
    folding.chosen = { 1, L"Z-fold 210" };
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), L"Z-fold 210");
    // Only the entry's name changes, yet the title becomes a resource text: this name is
    // recognised as the default program and must not be shown to the user as it is.
    folding.chosen = { 1, L"95a162ff-4aef-4655-8ae6-4b749851cc5d" };
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), Text(L"text.finishingPreset.DEFAULTFOLDTEMPLATE"));
    // 0 is not in the dynamic set, so the entry still held in chosen plays no part in the title.
    folding.SetValue(0);
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), Text(L"text.folding.list.noFold"));
    EXPECT_EQ(tiles.GetTileIcon(L"folding", false), texts->GetIconId(L"icon.folding.0"));
    // With the set empty, 1 is an ordinary value again and its text "1" completes the key
    // text.folding.1.
    folding.dynamic.clear();
    folding.SetValue(1);
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), Text(L"text.folding.1"));
    EXPECT_EQ(tiles.GetTileIcon(L"folding", false), texts->GetIconId(L"icon.folding.1"));
}

TEST_F(TileRules, PositioningTitleFromAlignmentAndShifts)
{
    auto& horizontal = model.Add(L"shiftHorizontal");
    auto& vertical = model.Add(L"shiftVertical");
    auto& shiftOn = model.Add(L"shiftEnabled", { { 0, L"OFF" }, { 1, L"ON" } }, 1);
    auto& defaults = model.Add(L"usePrinterDefaults", { { 0, L"OFF" }, { 1, L"ON" } });
    MorvuiTilePresenter tiles(model);
    // Follows the model's unit, so the expected titles hold for metric and inch models alike.
    const std::wstring unit = Text(model.IsMetric() ? L"text.general.mm" : L"text.general.inch");
    // Both shifts set give one general text without numbers, while a single shift is named with
    // its length and unit. In the last row the horizontal shift is still 5000, but the switch is
    // off and the defaults are on, so the length is ignored.
    const struct {
        int h, v, on, defaults;
        std::wstring title;
    } rows[] = {
        { 0, 0, 1, 0, Text(L"text.positioning.noShift") },
        { 5000, 3000, 1, 0, Text(L"text.positioning.shift") },
        { 5000, 0, 1, 0,
          ResourceManager::FormatText(Text(L"text.positioning.horizontalShift"), { model.FormatLength(5000, 1), unit }) },
        { 0, 3000, 1, 0,
          ResourceManager::FormatText(Text(L"text.positioning.verticalShift"), { model.FormatLength(3000, 1), unit }) },
        { 5000, 0, 0, 1, Text(L"text.positioning.printerDefault") },
    };
    for (const auto& row : rows) {
        horizontal.SetValue(row.h);
        vertical.SetValue(row.v);
        shiftOn.SetValue(row.on);
        defaults.SetValue(row.defaults);
        EXPECT_EQ(tiles.GetTileTitle(L"positioning", false), row.title);
    }
    // Shifts off without the printer's defaults: nothing to show, one log line.
    shiftOn.SetValue(0);
    defaults.SetValue(0);
    // Created after the rows have run, so the count covers the one call below. The horizontal
    // shift is still 5000 at this point and must not show.
    view_test::LogRecorder log;
    EXPECT_EQ(tiles.GetTileTitle(L"positioning", false), L"");
    EXPECT_EQ(log.Messages(L"MorvuiTilePresenter").size(), 1u);
}

// The scaling tile by mode, factors and window: a Y of -1000 follows X, the soft-proof window
// shows the factor of the automatic mode, the printer's default mode names itself only while the
// printer's defaults are in use. The model's language (index 0) writes a decimal comma.
TEST_F(TileRules, ScalingByModeFactorsAndWindow)
{
    // The mode is a typed strategy, whereas the factors are plain fakes because the rows need
    // nothing but their numbers.
    auto& mode = model.AddTyped<ScaleModeStrategy>(L"scaleMode", L"SCALE_STRATEGY_ENUM");
    auto& x = model.Add(L"scaleXCustom");
    auto& y = model.Add(L"scaleYCustom");
    auto& defaults = model.Add(L"usePrinterDefaults", { { 0, L"OFF" }, { 1, L"ON" } });
    MorvuiTilePresenter tiles(model);
    auto iso = [&](const wchar_t* factor) {
        return ResourceManager::FormatText(Text(L"text.scaling.custom.iso"), { factor });
    };
    // The factor's place in the text is left empty because the soft-proof window puts the number
    // on a line of its own. Outside that window the same template is filled with the "to media"
    // text.
    const std::wstring automatic = ResourceManager::FormatText(Text(L"text.scaling.auto"), { L"" });
    const std::wstring toMedia
        = ResourceManager::FormatText(Text(L"text.scaling.auto"), { Text(L"text.scaling.tomedia") });
    // A factor of 100000 is 100 percent. In titles trailing zeros are dropped, so 120050 gives
    // "120,05", but the soft-proof line keeps three decimals, as in "150,000%". In mode 0 a Y of
    // -1000 expects the "none" icon even though the title says 150. In mode 1 with soft proof, X
    // alone picks the icon. In mode 3 the icon stays the same, and with defaults off the title
    // falls back to the factors.
    const struct {
        int mode, defaults, x, y;
        bool softProof;
        const wchar_t* icon;
        std::wstring title;
    } rows[] = {
        { 0, 0, 150000, -1000, false, L"icon.scaling.none", iso(L"150") },
        { 0, 0, 150000, -1000, true, L"icon.scaling.none", iso(L"150") },
        { 0, 0, 120050, 120050, false, L"icon.scaling.custom", iso(L"120,05") },
        { 0, 0, 120000, 80000, false, L"icon.scaling.custom",
            ResourceManager::FormatText(Text(L"text.scaling.custom.aniso"), { L"120", L"80" }) },
        { 0, 0, 100000, 100000, false, L"icon.scaling.none", Text(L"text.scaling.none") },
        { 1, 0, 150000, -1000, true, L"icon.scaling.custom", automatic + L"\r\n150,000%" },
        { 1, 0, 100000, -1000, true, L"icon.scaling.none", automatic + L"\r\n100,000%" },
        { 1, 0, 150000, -1000, false, L"icon.scaling.auto", toMedia },
        { 3, 1, 125000, 125000, false, L"icon.scaling.printerdefault", Text(L"text.scale.printerdefault") },
        { 3, 0, 125000, 125000, false, L"icon.scaling.printerdefault", iso(L"125") },
        { 3, 0, 100000, 100000, true, L"icon.scaling.printerdefault", Text(L"text.scaling.none") },
    };
    // An empty template would make expected and actual titles equal for the wrong reason.
    ASSERT_FALSE(Text(L"text.scaling.custom.iso").empty());
    ASSERT_FALSE(Text(L"text.scale.printerdefault").empty());
    for (const auto& row : rows) {
        // Each row sets all four inputs, so no value carries over from the row before.
        mode.SetValue(row.mode);
        defaults.SetValue(row.defaults);
        x.SetValue(row.x);
        y.SetValue(row.y);
        // The rows have no labels, so the trace names the inputs of the failing one; it ends with
        // each pass of the loop.
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " defaults " << row.defaults << " x " << row.x
                                        << " y " << row.y << " soft proof " << row.softProof);
        EXPECT_EQ(tiles.GetTileIcon(L"scaling", row.softProof), texts->GetIconId(row.icon));
        EXPECT_EQ(tiles.GetTileTitle(L"scaling", row.softProof), row.title);
    }
}

// Scaled to a page size: a custom size and a user-defined size by their dimensions (the
// user-defined size scaling aims at, not the document's), a standard format by its name; the
// line break of the size text becomes a blank.
TEST_F(TileRules, ScalingToAPageSizeNamesTheSize)
{
    SizesOnly sizes;
    model.original = &sizes;
    // Mode 2 is the one that names a page size, and it stays fixed while format and orientation
    // vary.
    model.AddTyped<ScaleModeStrategy>(L"scaleMode", L"SCALE_STRATEGY_ENUM", 2);
    auto& format = model.AddTyped<ScalingPageSizeStrategy>(L"scalingPageSize", L"FORMAT_ID_ENUM");
    auto& orientation = model.AddTyped<ScalingPageOrientationStrategy>(L"scalingPageOrientation", L"ORIENTATION_ENUM");
    MorvuiTilePresenter tiles(model);
    // The expected texts come from the same formatter over the same model, so the rows check which
    // size and which formatting call the tile picks, not the wording.
    const PaperSizeText names(model);
    auto oneLine = [](std::wstring text) {
        // Each pass replaces one five-character break with a blank and searches again from the
        // start. It ends because the replacement adds no new break: "A<BR/>B" becomes "A B".
        for (std::size_t at; (at = text.find(L"<BR/>")) != std::wstring::npos;)
            text.replace(at, 5, L" ");
        return text;
    };
    // For format 2 the orientation is passed on to the dimensions, and for format 3 to the name.
    // For 81 both orientations expect the same text, so there the orientation must make no
    // difference.
    const struct {
        int format, orientation;
        std::wstring title;
    } rows[] = {
        { 2, 0, oneLine(names.FormatDimensions(sizes.custom, 0)) },
        { 2, 1, oneLine(names.FormatDimensions(sizes.custom, 1)) },
        { 81, 0, oneLine(names.FormatSize(sizes.scaling)) },
        { 81, 1, oneLine(names.FormatSize(sizes.scaling)) },
        { 3, 0, oneLine(names.FormatName(3, 0)) },
        { 3, 1, oneLine(names.FormatName(3, 1)) },
    };
    for (const auto& row : rows) {
        format.SetValue(row.format);
        orientation.SetValue(row.orientation);
        const std::wstring title = tiles.GetTileTitle(L"scaling", false);
        EXPECT_EQ(title, row.title) << row.format << " " << row.orientation;
        // Guards against a formatter that returns nothing, in which case the comparison above
        // would still pass.
        EXPECT_FALSE(title.empty()) << row.format;
        EXPECT_EQ(title.find(L"<BR/>"), std::wstring::npos);
    }
    // Literal names are checked as well, because the comparisons in the loop take their
    // expectations from the formatter and would not notice a name missing there.
    format.SetValue(2);
    EXPECT_NE(tiles.GetTileTitle(L"scaling", false).find(L"Poster"), std::wstring::npos);
    format.SetValue(81);
    EXPECT_NE(tiles.GetTileTitle(L"scaling", false).find(L"Banner"), std::wstring::npos);
    EXPECT_EQ(tiles.GetTileTitle(L"scaling", false).find(L"Page"), std::wstring::npos);
}

TEST_F(TileRules, StampingTitleAndIconByPositionAndLocation)
{
    auto& stamp = model.AddTyped<StampingStrategy>(L"stampingStamp", nullptr);
    auto& position = model.AddTyped<StampPositionStrategy>(L"stampingPosition", L"STAMP_POSITION_ENUM");
    auto& location = model.AddTyped<StampLocationStrategy>(L"stampingLocation", L"STAMP_LOCATION_ENUM");
    MorvuiTilePresenter tiles(model);
    const std::wstring outside = Text(L"text.stamp.outsidePage");
    const std::wstring inside = Text(L"text.stamp.insidePage");
    ASSERT_FALSE(outside.empty());
    // Stamp 0 wins over position and location. Position 4, the centre, drops the location from the
    // title although 1 is set. In the icon keys only position 1 has its own "tl" form, and
    // positions 3, 4, 8 and 9 share "bl"; the last letter is "o" for location 1 and "i" for
    // location 0.
    const struct {
        int stamp, position, location;
        std::wstring title;
        const wchar_t* icon;
    } rows[] = {
        { 0, 1, 1, Text(L"text.stamp.none"), L"icon.stamping.none" },
        { 1, 4, 1, Text(L"text.alignment.CENTER"), L"icon.stamp24.blo" },
        { 1, 1, 1, Text(L"text.alignment.TOP_LEFT") + L" - " + outside, L"icon.stamp24.tlo" },
        { 1, 1, 0, Text(L"text.alignment.TOP_LEFT") + L" - " + inside, L"icon.stamp24.tli" },
        { 1, 8, 0, Text(L"text.alignment.RIGHT") + L" - " + inside, L"icon.stamp24.bli" },
        { 1, 3, 1, Text(L"text.alignment.TOP_RIGHT") + L" - " + outside, L"icon.stamp24.blo" },
        // A position without a text of its own: the dash and the location alone.
        { 1, 9, 1, L" - " + outside, L"icon.stamp24.blo" },
    };
    for (const auto& row : rows) {
        stamp.SetValue(row.stamp);
        position.SetValue(row.position);
        location.SetValue(row.location);
        EXPECT_EQ(tiles.GetTileTitle(L"stamping", false), row.title) << row.position;
        EXPECT_EQ(tiles.GetTileIcon(L"stamping", false), texts->GetIconId(row.icon)) << row.position;
    }
}

// The colour tile: the colour mode's text unless the mode is colour with a feel, then the
// rendering intent's (enhanced colour) or the feel's text.
TEST_F(TileRules, ColorTitleByModeAndFeel)
{
    auto& mode = model.AddTyped<ColorModeStrategy>(L"colorMode", L"COLOR_MODE_ENUM");
    auto& feel = model.AddTyped<ColorFeelStrategy>(L"colorFeel", L"COLOR_FEEL_ENUM");
    // Fixed at 1 in all rows, since the rows test when the intent is shown and not its values.
    auto& intent = model.AddTyped<RenderingIntentStrategy>(L"renderingIntent", L"RENDERING_INTENT_ENUM", 1);
    MorvuiTilePresenter tiles(model);
    // Builds the key the way value texts are named, "text." plus setting, a dot and the value's
    // text, so a row needs to name only the setting.
    auto valueText = [&](SettingStrategy& strategy, const wchar_t* name) {
        return Text((L"text." + std::wstring(name) + L"." + strategy.ValueToText(strategy.GetComputedValue())).c_str());
    };
    // The mode is decided first: with mode 1, feels 7 and 3 are both ignored. With mode 0, feel 0
    // still shows the mode, 7 shows the rendering intent and 3 shows the feel's own text.
    const struct {
        int mode, feel;
        const wchar_t* shown; // the setting whose value text is the title
    } rows[] = {
        { 0, 0, L"colorMode" },
        { 1, 7, L"colorMode" },
        { 1, 3, L"colorMode" },
        { 0, 7, L"renderingIntent" },
        { 0, 3, L"colorFeel" },
    };
    for (const auto& row : rows) {
        mode.SetValue(row.mode);
        feel.SetValue(row.feel);
        const std::wstring name = row.shown;
        // The casts give the branches one common type; references to the three different strategy
        // classes would not combine in a conditional expression.
        SettingStrategy& shown = name == L"colorMode" ? static_cast<SettingStrategy&>(mode)
            : name == L"colorFeel"                    ? static_cast<SettingStrategy&>(feel)
                                                      : static_cast<SettingStrategy&>(intent);
        const std::wstring expected = valueText(shown, row.shown);
        EXPECT_FALSE(expected.empty()) << row.mode << " " << row.feel;
        EXPECT_EQ(tiles.GetTileTitle(L"colorMode", false), expected) << row.mode << " " << row.feel;
        // The icon depends on the mode alone, even in the rows where the title comes from the feel
        // or the intent.
        EXPECT_EQ(tiles.GetTileIcon(L"colorMode", false),
            texts->GetIconId((L"icon.colorMode." + mode.ValueToText(row.mode)).c_str()));
    }
    // A value outside its enumeration: the conversion's exception reaches the caller.
    mode.SetValue(99);
    EXPECT_THROW(tiles.GetTileIcon(L"colorMode", false), LtXmlLib20::CLtInvalidValueException);
    EXPECT_THROW(tiles.GetTileTitle(L"colorMode", false), LtXmlLib20::CLtInvalidValueException);
}

// Folding on a printer with fold methods: the method over the option joined by LF, the printer's
// default method alone; off: the no-fold text; on without a fold option: nothing.
TEST_F(TileRules, FoldingTitleWithFoldMethods)
{
    auto& folding = model.Add(L"folding", { { 0, L"0" }, { 1, L"1" } });
    // Filed without a foldOption at first, so the incomplete case can be tested before the option
    // is added below.
    auto& method = model.AddTyped<FoldMethodStrategy>(L"foldMethod", L"DRAWING_METHOD_ENUM", 1);
    MorvuiTilePresenter tiles(model);
    folding.SetValue(1);
    {
        // The block ends the recorder's life before the later calls, so only this one call is
        // counted.
        view_test::LogRecorder log;
        EXPECT_EQ(tiles.GetTileTitle(L"folding", false), L"") << "a fold method without a fold option";
        EXPECT_EQ(log.Messages(L"MorvuiTilePresenter").size(), 1u);
    }
    // Added after the presenter was made and already asked once. The next title must include it,
    // so the presenter has to look settings up on each call and not remember that one was absent.
    auto& option = model.AddTyped<FoldOptionStrategy>(L"foldOption", L"FOLD_DIRECTION_ENUM", 1);
    auto valueText = [&](SettingStrategy& strategy, const wchar_t* name) {
        return Text((L"text." + std::wstring(name) + L"." + strategy.ValueToText(strategy.GetComputedValue())).c_str());
    };
    // Pins the meaning of 4 before it is used below. If the enumeration changed, the test would
    // stop here and not fail later with a misleading title.
    ASSERT_EQ(method.ValueToText(4), L"PRINTER_DEFAULT");
    const std::wstring two = valueText(method, L"foldMethod") + L"\n" + valueText(option, L"foldOption");
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), two);
    // Makes sure neither text brings a carriage return with it; forced values are joined by CR LF,
    // but this title uses LF alone.
    EXPECT_EQ(two.find(L"\r"), std::wstring::npos);
    // The option keeps its value 1 but must vanish from the title.
    method.SetValue(4);
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), valueText(method, L"foldMethod"));
    // The fold switch is checked before the method, which is still set to the printer's default
    // here.
    folding.SetValue(0);
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), Text(L"text.folding.list.noFold"));
}

} // namespace
