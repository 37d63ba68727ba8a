// The tile rules on a model of hand-set strategies: values forced away from the requested one,
// printer-reported entries, and the composed rules whose inputs a printer's defaults rarely reach.
#include "ViewTestSupport.h"

#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiTilePresenter.h"

#include <map>
#include <set>

namespace {

using Names = std::map<int, std::wstring>;

// A discrete setting whose current (computed) and requested values are set by the test.
template<class Base = DiscreteSettingStrategy>
class Fake : public Base {
public:
    Fake(const wchar_t* name, Names names)
        : Base(name, StrategyTraits {})
        , names(std::move(names))
    {
    }
    int GetComputedValue() override { return current; }
    int GetUserValue() override { return requested; }
    int GetPreviousValue() override { return 0; }
    void RestorePreviousValue() override { }
    void SetValue(int value) override { current = requested = value; }
    std::wstring ValueToText(int value) override
    {
        auto found = names.find(value);
        return found == names.end() ? std::to_wstring(value) : found->second;
    }
    std::vector<int> GetAllowedValues() override
    {
        std::vector<int> values;
        for (const auto& [value, name] : names)
            values.push_back(value);
        return values;
    }
    bool SelectsDynamicValue(int value, bool) override { return dynamic.count(value) != 0; }
    DynamicValue GetComputedDynamicValue() override { return chosen; }
    DynamicValue GetDynamicValue() override { return requestedEntry; }

    Names names;
    int current { 0 };
    int requested { 0 };
    std::set<int> dynamic;
    DynamicValue chosen;
    DynamicValue requestedEntry;
};

// The strategy classes the composed rules ask for by type, over the fake.
class FakeCutMethod : public Fake<> { using Fake::Fake; };

class FakeModel : public Model {
public:
    FakeModel() : Model(nullptr) { }
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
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

class TileRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_test::SharedUiFolder();
        ResourceManager::DestroyInstance();
        texts = ResourceManager::GetInstance(model.GetLanguage());
        ASSERT_TRUE(texts->IsBound());
    }
    void TearDown() override { ResourceManager::DestroyInstance(); }
    std::wstring Text(const wchar_t* key) const { return texts->GetText(key); }

    FakeModel model;
    ResourceManager* texts { nullptr };
};

TEST_F(TileRules, ForcedAndPrinterReportedValues)
{
    auto& colour = model.Add(L"colorMode", { { 0, L"COLOR" }, { 1, L"GRAYSCALE" } });
    auto& size = model.Add(L"mediaSize", { { 0, L"ANY" }, { 2, L"CUSTOM" }, { 9, L"A4" } });
    size.dynamic = { 2 };
    MorvuiTilePresenter tiles(model);
    const std::wstring a4 = Text(L"text.mediaSize.A4");
    ASSERT_FALSE(a4.empty());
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
        size.requested = row.requested;
        size.current = row.current;
        size.requestedEntry = row.requestedEntry;
        size.chosen = row.chosen;
        EXPECT_EQ(tiles.GetValueText(L"mediaSize", texts), row.text) << row.what;
    }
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
    model.Add(L"trailingStripEnabled", { { 0, L"OFF" }, { 1, L"ON" } }, 1);
    auto& method = model.Add<FakeCutMethod>(L"cutMethod", { { 0, L"STANDARD" }, { 1, L"SYNCHRO" }, { 3, L"DEFAULT" } }, 1);
    auto& lead = model.Add(L"leadingStrip");
    auto& trail = model.Add(L"trailingStrip");
    MorvuiTilePresenter tiles(model);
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
        EXPECT_EQ(tiles.GetTileIcon(L"cutSize", false), texts->GetIconId(row.key)) << std::wstring(row.key).size();
    }
}

TEST_F(TileRules, FoldingTitleByMethodOrProgram)
{
    auto& folding = model.Add(L"folding", { { 0, L"0" }, { 1, L"1" } });
    MorvuiTilePresenter tiles(model);
    // Without fold methods: the fold program, the printer's default program by its text.
    folding.dynamic = { 1 };
    folding.SetValue(1);
    folding.chosen = { 1, L"Z-fold 210" };
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), L"Z-fold 210");
    folding.chosen = { 1, L"95a162ff-4aef-4655-8ae6-4b749851cc5d" };
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), Text(L"text.finishingPreset.DEFAULTFOLDTEMPLATE"));
    folding.SetValue(0);
    EXPECT_EQ(tiles.GetTileTitle(L"folding", false), Text(L"text.folding.list.noFold"));
    EXPECT_EQ(tiles.GetTileIcon(L"folding", false), texts->GetIconId(L"icon.folding.0"));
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
    const std::wstring unit = Text(model.IsMetric() ? L"text.general.mm" : L"text.general.inch");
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
    view_test::LogRecorder log;
    EXPECT_EQ(tiles.GetTileTitle(L"positioning", false), L"");
    EXPECT_EQ(log.Messages(L"MorvuiTilePresenter").size(), 1u);
}

} // namespace
