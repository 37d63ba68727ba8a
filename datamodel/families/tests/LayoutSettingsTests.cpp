// The layout family on every shipped printer model: DEVMODE and tree round trips, corrupt
// DEVMODEs, and the tree reader's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/FamilyExceptions.h"
#include "families/JobDevMode.h"
#include "families/LayoutSettings.h"
#include "modeltest/AllowedValues.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"
#include "plat/Text.h"
#include "modeltest/ModelConfig.h"
#include "modeltest/ShippedModels.h"
#include "plat/test/TempRoot.h"
#include "plat/Store.h"

using namespace vexa;
using modeltest::AllowedOrDefault;
using modeltest::SetAllowed;
using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;

namespace {

// Every value the layout family keeps, for comparison.
std::string Snapshot(const LayoutSettings& l)
{
    std::ostringstream out;
    auto& family = const_cast<LayoutSettings&>(l);
    out << "rotation=" << l.getRotation()->getComputedValue() << " scaleX=" << l.getScaleX()->getComputedValue()
        << " scaleY=" << l.getScaleY()->getComputedValue()
        << " alignment=" << l.getExplicitAlignment()->getComputedValue()
        << " alignmentEnabled=" << l.getAlignmentEnabled()->getComputedValue()
        << " cut=" << l.getCut()->getComputedValue()
        << " cutLength=" << family.getCut()->getCutLength()->getComputedValue()
        << " leadingEdge=" << l.getLeadingEdge()->getComputedValue()
        << " leadingEdgeEnabled=" << l.getLeadingEdgeEnabled()->getComputedValue()
        << " trailingEdge=" << l.getTrailingEdge()->getComputedValue()
        << " trailingEdgeEnabled=" << l.getTrailingEdgeEnabled()->getComputedValue()
        << " horizontalShift=" << l.getHorizontalShift()->getComputedValue()
        << " verticalShift=" << l.getVerticalShift()->getComputedValue()
        << " shiftEnabled=" << l.getShiftEnabled()->getComputedValue()
        << " strategy=" << l.getScaleStrategy()->getComputedValue()
        << " preset=" << l.getLayoutPreset()->getComputedValue()
        << " extra180=" << l.getExtra180rotation()->getComputedValue()
        << " behavior=" << l.getAutomaticRotationBehavior()->getComputedValue();
    return out.str();
}

template <class T>
T Pick(const std::vector<T>& values, std::size_t i)
{
    return values.empty() ? T {} : values[i % values.size()];
}

template <class T>
T InRange(const INumericSetting<T>* s, std::size_t i)
{
    const T low = s->getMinimum();
    const T high = s->getMaximum();
    switch (i % 3) {
    case 0:
        return low;
    case 1:
        return high;
    default:
        return static_cast<T>(low + (high - low) / 3);
    }
}

// Combination i of the allowed values and ranges.
void Combine(LayoutSettings& l, std::size_t i)
{
    SetAllowed(l.getRotation(), i);
    SetAllowed(l.getScaleStrategy(), i + 1);
    const float x = InRange(l.getScaleX(), i);
    l.getScaleX()->setValue(x);
    // With the special value -1 the vertical scale follows the horizontal one.
    l.getScaleY()->setValue(l.getScaleY()->getSpecialValue() == -1 ? x : InRange(l.getScaleY(), i + 2));
    SetAllowed(l.getExplicitAlignment(), i + 3);
    SetAllowed(l.getAlignmentEnabled(), i);
    SetAllowed(l.getCut(), i + 1);
    l.getLeadingEdge()->setValue(InRange(l.getLeadingEdge(), 0));
    l.getTrailingEdge()->setValue(InRange(l.getTrailingEdge(), 0));
    l.getCut()->getCutLength()->setValue(InRange(static_cast<INumericSetting<int>*>(l.getCut()->getCutLength()), 2));
    l.getLeadingEdge()->setValue(InRange(l.getLeadingEdge(), i));
    SetAllowed(l.getLeadingEdgeEnabled(), i + 1);
    l.getTrailingEdge()->setValue(InRange(l.getTrailingEdge(), i + 2));
    SetAllowed(l.getTrailingEdgeEnabled(), i);
    l.getHorizontalShift()->setValue(InRange(l.getHorizontalShift(), i + 1));
    l.getVerticalShift()->setValue(InRange(l.getVerticalShift(), i));
    SetAllowed(l.getShiftEnabled(), i + 1);
    SetAllowed(l.getExtra180rotation(), i + 1);
    SetAllowed(l.getAutomaticRotationBehavior(), i);
    // The preset follows its members, as the preset's observers keep it.
    dynamic_cast<PresetSetting<E::LAYOUT_PRESET_ENUM>&>(*l.getLayoutPreset())
        .synchronize(E::LAYOUT_PRESET_ENUM_CUSTOM);
}

// A DEVMODE holding the document's defaults, as the default DEVMODE does.
PlotDevMode DefaultsDevMode(PrinterConfig& config)
{
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    LayoutSettings defaults(config, dm);
    defaults.resetToDefaults();
    Converter({ .layout = &defaults }).toDevMode(dm);
    return dm;
}

class LayoutModelTest : public modeltest::ModelTest, public ::testing::WithParamInterface<std::wstring> {
};

} // namespace

TEST_P(LayoutModelTest, CombinationsSurviveTheDevModeAndTheTree)
{
    PrinterConfig& config = OpenModel(GetParam());
    const PlotDevMode header = modeltest::HeaderOnlyDevMode();
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        LayoutSettings written(config, header);
        Combine(written, i);

        std::vector<std::byte> bytes = modeltest::ToBytes(header);
        Converter({ .layout = &written }).toDevMode(bytes);
        const LayoutSettings read(config, std::span<const std::byte>(bytes));
        EXPECT_EQ(Snapshot(read), Snapshot(written));

        LayoutSettings loaded(config, header);
        loaded.fromTree(written.toTree());
        EXPECT_EQ(loaded.toTree(), written.toTree());
        EXPECT_TRUE(loaded.isEquivalent(loaded.toTree(), written.toTree()));
    }
}

TEST_P(LayoutModelTest, DefaultsAreTheDocumentsAndResetRestoresThem)
{
    PrinterConfig& config = OpenModel(GetParam());
    LayoutSettings layout(config, modeltest::HeaderOnlyDevMode());
    EXPECT_EQ(layout.getPrinterModel(), config.GetPrinterModel());
    const Tree defaults = layout.defaultsToTree();
    const IPresetSetting<E::LAYOUT_PRESET_ENUM>* preset = layout.getLayoutPreset();
    // Two neighbouring combinations give each two-valued setting both of its values.
    for (std::size_t i : { 5, 6 }) {
        SCOPED_TRACE(i);
        Combine(layout, i);
        const auto presetBefore = preset->getComputedValue();
        layout.resetToDefaults();
        EXPECT_EQ(layout.toTree(), defaults);
        // The cut length is in the trees only while the cut is custom.
        const ICutLengthSetting* length = layout.getCut()->getCutLength();
        EXPECT_EQ(length->getComputedValue(), length->getDefaultValue());
        EXPECT_EQ(preset->getComputedValue(), presetBefore);
    }
}

// Corrupt DEVMODEs: a valid header over random fields never crashes, every discrete setting
// ends at an allowed value or its default, and what is read is written back unchanged.
TEST_P(LayoutModelTest, FuzzedDevModesStayWithinTheRules)
{
    PrinterConfig& config = OpenModel(GetParam());
    std::mt19937 random(20261217);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        PlotDevMode dm = modeltest::FuzzedDevMode(random, 12);

        LayoutSettings layout(config, dm);
        EXPECT_TRUE(AllowedOrDefault(layout.getRotation()));
        EXPECT_TRUE(AllowedOrDefault(layout.getExplicitAlignment()));
        EXPECT_TRUE(AllowedOrDefault(layout.getCut()));
        EXPECT_TRUE(AllowedOrDefault(layout.getScaleStrategy()));
        EXPECT_TRUE(AllowedOrDefault(layout.getAutomaticRotationBehavior()));
        EXPECT_TRUE(AllowedOrDefault(layout.getShiftEnabled()));
        EXPECT_FALSE(std::isnan(layout.getScaleX()->getComputedValue()));
        EXPECT_FALSE(std::isnan(layout.getScaleY()->getComputedValue()));

        PlotDevMode again = dm;
        Converter({ .layout = &layout }).toDevMode(again);
        const LayoutSettings reread(config, again);
        EXPECT_EQ(Snapshot(reread), Snapshot(layout));
    }
}

TEST_P(LayoutModelTest, ShortAndForeignDevModesAreRefused)
{
    PrinterConfig& config = OpenModel(GetParam());
    for (const auto& bytes : modeltest::ShortOrSpoiltCopies(modeltest::HeaderOnlyDevMode(), 7, 100))
        EXPECT_THROW(LayoutSettings(config, std::span<const std::byte>(bytes)), LayoutSettingsConstructionFailure);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, LayoutModelTest, ::testing::ValuesIn(modeltest::ShippedModels()),
    [](const auto& info) { return plat::ToUtf8(info.param); });

class LayoutTreeTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        PrinterConfig& config = OpenModel(L"QW7000");
        m_layout.emplace(config, DefaultsDevMode(config));
    }
    void TearDown() override
    {
        m_layout.reset();
        modeltest::ModelTest::TearDown();
    }

    std::optional<LayoutSettings> m_layout;
};

// The Y scale by the special value of its element: -1 borrows the X scale's range, default and
// DEVMODE value; another value, or none, keeps the Y scale's own. An element without a special
// value is given 0 in the printer's document, as are the edges' elements that have none.
TEST(LayoutDocumentTest, YScaleAndEdgesFollowTheSpecialValues)
{
    struct Row {
        const char* special; // the Y-scale element's special value; null: none
        int expectedSpecial;
        float minimum, maximum, defaultValue, initial;
    };
    const Row rows[] = {
        { "-1", -1, 10.0F, 1000.0F, 100.0F, 150.0F },
        { "0", 0, 20.0F, 500.0F, 90.0F, 60.0F },
        { "7", 7, 20.0F, 500.0F, 90.0F, 60.0F },
        { nullptr, 0, 20.0F, 500.0F, 90.0F, 60.0F },
    };
    const std::string original = "<yScalePercentage>\n        <minValue>10</minValue>\n        "
                                 "<maxValue>1000</maxValue>\n        <defaultValue>100</defaultValue>\n        "
                                 "<specialValue>-1</specialValue>";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.special ? r.special : "none");
        plat::test::TempRoot root;
        ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
        std::string changed = "<yScalePercentage><minValue>20</minValue><maxValue>500</maxValue>"
                              "<defaultValue>90</defaultValue>";
        if (r.special)
            changed += std::string("<specialValue>") + r.special + "</specialValue>";
        const modeltest::InstalledPrinter printer
            = modeltest::InstallChangedModel(L"QW7000", { { original, changed } });
        ASSERT_EQ(printer.error, plat::ERROR_SUCCESS);
        const std::unique_ptr<PrinterConfig> config = modeltest::OpenConfig(printer.name);
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.xScalePercentage = 150.0F;
        dm.yScalePercentage = 60.0F;
        const LayoutSettings layout(*config, dm);
        const auto* y = layout.getScaleY();
        EXPECT_EQ(y->getSpecialValue(), r.expectedSpecial);
        EXPECT_EQ(y->getMinimum(), r.minimum);
        EXPECT_EQ(y->getMaximum(), r.maximum);
        EXPECT_EQ(y->getDefaultValue(), r.defaultValue);
        EXPECT_EQ(y->getComputedValue(), r.initial);
        EXPECT_EQ(layout.getLeadingEdge()->getSpecialValue(), 0);
        const auto document = config->deviceConfig().fixedDeviceConfig().getPrinterSettings();
        const auto element = document->GetEditableSettings()->GetLayout();
        EXPECT_EQ(element->GetYScalePercentage()->GetSpecialValue(), r.expectedSpecial);
        EXPECT_EQ(element->GetLeadingEdgeInMicrons()->GetSpecialValue(), 0);
        EXPECT_EQ(element->GetTrailingEdgeInMicrons()->GetSpecialValue(), 0);
    }
}

TEST_F(LayoutTreeTest, TextsThatDoNotConvertReadAsTheCurrentValue)
{
    LayoutSettings& l = *m_layout;
    const int edge = l.getLeadingEdge()->getComputedValue();
    Tree tree = l.toTree();
    tree.put(L"settings.leadingEdge", L"abc");
    tree.put(L"settings.shiftEnabled", L"maybe");
    EXPECT_NO_THROW(l.fromTree(tree));
    EXPECT_EQ(l.getLeadingEdge()->getComputedValue(), edge);

    // No settings child at all: every setting keeps its value.
    const Tree before = l.toTree();
    EXPECT_NO_THROW(l.fromTree(Tree {}));
    EXPECT_EQ(l.toTree(), before);
}

TEST_F(LayoutTreeTest, UnknownAndRefusedValues)
{
    LayoutSettings& l = *m_layout;
    Tree tree = l.toTree();
    tree.put(L"settings.automaticRotationBehavior", L"FOO");
    EXPECT_THROW(l.fromTree(tree), ConstructionFailure);

    // A rotation the document does not allow fails before the strategy is read.
    const auto& allowed = l.getRotation()->getAllowedValues();
    for (int r = 0; r <= 9; ++r) {
        if (std::find(allowed.begin(), allowed.end(), r) != allowed.end())
            continue;
        Tree refused = l.toTree();
        refused.put(L"settings.rotation", E::ROTATION_ENUMToString(static_cast<E::ROTATION_ENUM>(r)));
        const auto strategy = l.getScaleStrategy()->getComputedValue();
        refused.put(L"settings.scaleStrategy", strategy == 0 ? L"SCALE_TO_MEDIA_SIZE" : L"SCALE_CUSTOM");
        EXPECT_THROW(l.fromTree(refused), ConstructionFailure);
        EXPECT_EQ(l.getScaleStrategy()->getComputedValue(), strategy);
        break;
    }
}

TEST_F(LayoutTreeTest, ScalesAreReadOnlyForACustomStrategy)
{
    LayoutSettings& l = *m_layout;
    const auto& strategies = l.getScaleStrategy()->getAllowedValues();
    if (std::find(strategies.begin(), strategies.end(), E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM) == strategies.end())
        GTEST_SKIP() << "no custom scale on this model";
    const float scale = std::min(150.0F, l.getScaleX()->getMaximum());
    Tree tree;
    tree.put(L"settings.scaleStrategy", L"SCALE_CUSTOM");
    tree.put(L"settings.scaleX", scale);
    l.fromTree(tree);
    EXPECT_EQ(l.getScaleX()->getComputedValue(), scale);
    EXPECT_EQ(std::stof(l.toTree().get<std::wstring>(L"settings.scaleX")), scale);

    // Stored 100.7 against current 100.2: equivalent, both are 100 in whole percent.
    l.getScaleX()->setValue(100.2F);
    Tree stored = l.toTree();
    stored.put(L"settings.scaleX", 100.7F);
    EXPECT_TRUE(l.isEquivalent(l.toTree(), stored));
    stored.put(L"settings.scaleX", 101.0F);
    EXPECT_FALSE(l.isEquivalent(l.toTree(), stored));
    // A missing key counts as equal.
    stored = l.toTree();
    stored.get_child(L"settings").erase(L"leadingEdge");
    EXPECT_TRUE(l.isEquivalent(Tree {}, stored));
}

TEST_F(LayoutTreeTest, CutLengthLeavesRoomForBothEdges)
{
    LayoutSettings& l = *m_layout;
    ICutLengthSetting* length = l.getCut()->getCutLength();
    const int a = std::max(l.getLeadingEdge()->getMinimum(), 0) + 1000;
    const int b = std::max(l.getTrailingEdge()->getMinimum(), 0) + 2000;
    if (a > l.getLeadingEdge()->getMaximum() || b > l.getTrailingEdge()->getMaximum())
        GTEST_SKIP() << "edges too narrow";
    l.getLeadingEdge()->setValue(a);
    l.getTrailingEdge()->setValue(b);
    EXPECT_EQ(length->getEffectiveMinimum(), length->getMinimum() - a - b);
    EXPECT_EQ(length->getEffectiveMaximum(), length->getMaximum() - a - b);
}

TEST_F(LayoutTreeTest, UnknownRotationCodeGivesTheDocumentDefault)
{
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.rotation = 12345;
    LayoutSettings l(*m_config, dm);
    EXPECT_EQ(l.getRotation()->getComputedValue(), l.getRotation()->getDefaultValue());
}

// The names a stored template or preset holds the layout settings under; the scales and the cut
// length are written only while the strategy and the cut are custom.
TEST_F(LayoutTreeTest, TreeHoldsEachSettingUnderItsStoredName)
{
    LayoutSettings& layout = *m_layout;
    auto allows = [](const auto* setting, auto value) {
        const auto& allowed = setting->getAllowedValues();
        return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
    };
    ASSERT_TRUE(allows(layout.getScaleStrategy(), E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM));
    ASSERT_TRUE(allows(layout.getCut(), E::CUT_METHOD_ENUM_CUSTOM));
    std::vector<std::wstring> expected { L"alignmentEnabled", L"automaticRotationBehavior", L"cutMethod",
        L"explicitAlignment", L"extra180rotation", L"horizontalShift", L"leadingEdge", L"leadingEdgeEnabled",
        L"rotation", L"scaleStrategy", L"shiftEnabled", L"trailingEdge", L"trailingEdgeEnabled", L"verticalShift" };
    auto names = [](const Tree& tree) {
        std::vector<std::wstring> found;
        for (const auto& [name, value] : tree.get_child(L"settings"))
            found.push_back(name);
        std::sort(found.begin(), found.end());
        return found;
    };
    layout.getScaleStrategy()->setValue(E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM);
    layout.getCut()->setValue(E::CUT_METHOD_ENUM_CUSTOM);
    std::vector<std::wstring> custom = expected;
    custom.insert(custom.end(), { L"cutLength", L"scaleX", L"scaleY" });
    std::sort(custom.begin(), custom.end());
    EXPECT_EQ(names(layout.toTree()), custom);

    layout.getScaleStrategy()->setValue(layout.getScaleStrategy()->getDefaultValue());
    layout.getCut()->setValue(layout.getCut()->getDefaultValue());
    if (layout.getScaleStrategy()->getComputedValue() != E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM
        && layout.getCut()->getComputedValue() != E::CUT_METHOD_ENUM_CUSTOM) {
        EXPECT_EQ(names(layout.toTree()), expected);
    }
}

// Stored templates are compared as trees, so the settings keep their order in them: the scales
// after the strategy, the cut's length after the cut.
TEST_F(LayoutTreeTest, TreeHoldsTheSettingsInTheirStoredOrder)
{
    LayoutSettings& layout = *m_layout;
    layout.getScaleStrategy()->setValue(E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM);
    layout.getCut()->setValue(E::CUT_METHOD_ENUM_CUSTOM);
    ASSERT_EQ(layout.getScaleStrategy()->getComputedValue(), E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM);
    ASSERT_EQ(layout.getCut()->getComputedValue(), E::CUT_METHOD_ENUM_CUSTOM);
    std::vector<std::wstring> names;
    const Tree tree = layout.toTree();
    for (const auto& [name, value] : tree.get_child(L"settings"))
        names.push_back(name);
    EXPECT_EQ(names,
        (std::vector<std::wstring> { L"rotation", L"scaleStrategy", L"scaleX", L"scaleY", L"explicitAlignment",
            L"alignmentEnabled", L"cutMethod", L"cutLength", L"leadingEdge", L"leadingEdgeEnabled", L"trailingEdge",
            L"trailingEdgeEnabled", L"horizontalShift", L"verticalShift", L"shiftEnabled", L"extra180rotation",
            L"automaticRotationBehavior" }));
}
