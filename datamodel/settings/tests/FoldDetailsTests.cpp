#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Collections.h"
#include "DeviceFakes.h"
#include "ShippedDocuments.h"
#include "devmode/DevMode.h"
#include "settings/FoldDetails.h"
#include "settings/XmlManager.h"

using namespace settings_test;
using vexa::ConstructionFailure;
using vexa::FoldDetails;
using vexa::FolderAbilities;
using vexa::InvalidValue;
using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;

namespace {

const fs::path kQW7000 = PrintersFolder() / "QW7000.xml";

// The shipped lists of the folding model, widened to every fold deposit and binding.
const std::vector<std::pair<std::string, std::string>> kWideLists {
    { "<supportedValue>STACKER</supportedValue>\n        <supportedValue>BELT_1</supportedValue>\n"
      "        <supportedValue>BELT_2</supportedValue>",
        "<supportedValue>NOT_APPLICABLE</supportedValue>\n        <supportedValue>STACKER</supportedValue>\n"
        "        <supportedValue>BELT_1</supportedValue>\n        <supportedValue>BELT_2</supportedValue>\n"
        "        <supportedValue>EITHER_BELT</supportedValue>" },
    { "<supportedValue>PUNCHING</supportedValue>",
        "<supportedValue>PUNCHING</supportedValue>\n        <supportedValue>PRINTER_DEFAULT</supportedValue>" },
    { "<supportedValue>CROSS_FOLD</supportedValue>",
        "<supportedValue>NOT_APPLICABLE</supportedValue>\n        <supportedValue>CROSS_FOLD</supportedValue>" },
};

const std::string kPunchEdge = "      <bindingEdgeForPunchInMicrons>\n        <minValue>0</minValue>\n"
                               "        <maxValue>40000</maxValue>\n        <defaultValue>25000</defaultValue>\n"
                               "      </bindingEdgeForPunchInMicrons>\n";

class FoldDetailsTest : public ::testing::Test {
protected:
    FoldDetailsTest() { std::memset(&m_devMode, 0, sizeof(m_devMode)); }

    // The widened document with further edits.
    LtXmlLib20::CSmartPtr<dm::CPrinterSettings> Document(std::vector<std::pair<std::string, std::string>> edits = {})
    {
        edits.insert(edits.begin(), kWideLists.begin(), kWideLists.end());
        return vexa::loadPrinterSettings(
            WriteVariant(kQW7000, edits, "fold" + std::to_string(++m_count) + ".xml").wstring());
    }

    // DEVMODE values that the widened document allows.
    void Allowed()
    {
        m_devMode.drawingMethod = E::DRAWING_METHOD_ENUM_AFNOR;
        m_devMode.foldDirection = E::FOLD_DIRECTION_ENUM_FAN_FOLD;
        m_devMode.foldDeposit = E::FOLD_DEPOSIT_ENUM_BELT_1;
        m_devMode.binding = E::BINDING_ENUM_BINDING_STRIP;
        m_devMode.bindingEdge = 10000;
        m_devMode.bindingEdgeForPunch = 30000;
        m_devMode.foldPacketWidth = 200000;
        m_devMode.foldPacketLength = 300000;
        m_devMode.useDefaultPackageSize = 1;
    }

    plat::test::TempRoot m_root;
    PlotDevMode m_devMode;
    int m_count { 0 };
};

const FolderAbilities kFullFolder { 2, true, true };

} // namespace

TEST_F(FoldDetailsTest, FoldDepositsFollowTheBelts)
{
    using V = std::vector<E::FOLD_DEPOSIT_ENUM>;
    const V all { E::FOLD_DEPOSIT_ENUM_NOT_APPLICABLE, E::FOLD_DEPOSIT_ENUM_STACKER, E::FOLD_DEPOSIT_ENUM_BELT_1,
        E::FOLD_DEPOSIT_ENUM_BELT_2, E::FOLD_DEPOSIT_ENUM_EITHER_BELT };
    struct Row {
        int belts;
        V allowed;
    } rows[] = {
        { 0, { all[0], all[1] } },
        { 1, { all[0], all[1], all[2] } },
        { 2, all },
        { 7, all },
        { -1, all },
    };
    const auto document = Document();
    for (const Row& r : rows) {
        FoldDetails group(document, { r.belts, true, true }, m_devMode);
        EXPECT_EQ(group.getFoldDeposit().getAllowedValues(), r.allowed) << r.belts;
    }
}

TEST_F(FoldDetailsTest, BindingsFollowTheReinforceAndPunchAbilities)
{
    using V = std::vector<E::BINDING_ENUM>;
    const auto withPunchEdge = Document();
    const auto withoutPunchEdge = Document({ { kPunchEdge, "" } });
    struct Row {
        bool reinforce;
        bool punch;
        bool punchEdgeInDocument;
        V allowed;
        int punchDefault, punchMinimum, punchMaximum;
    } rows[] = {
        { true, true, true, { E::BINDING_ENUM_NONE, E::BINDING_ENUM_BINDING_STRIP, E::BINDING_ENUM_REINFORCE_STRIP,
                                E::BINDING_ENUM_PUNCHING, E::BINDING_ENUM_PRINTER_DEFAULT }, 25000, 0, 40000 },
        { false, true, true, { E::BINDING_ENUM_NONE, E::BINDING_ENUM_BINDING_STRIP, E::BINDING_ENUM_PUNCHING,
                                 E::BINDING_ENUM_PRINTER_DEFAULT }, 25000, 0, 40000 },
        { true, false, true, { E::BINDING_ENUM_NONE, E::BINDING_ENUM_BINDING_STRIP, E::BINDING_ENUM_REINFORCE_STRIP,
                                 E::BINDING_ENUM_PRINTER_DEFAULT }, 0, 0, 0 },
        { true, true, false, { E::BINDING_ENUM_NONE, E::BINDING_ENUM_BINDING_STRIP, E::BINDING_ENUM_REINFORCE_STRIP,
                                 E::BINDING_ENUM_PRINTER_DEFAULT }, 0, 0, 0 },
        { false, false, false, { E::BINDING_ENUM_NONE, E::BINDING_ENUM_BINDING_STRIP, E::BINDING_ENUM_PRINTER_DEFAULT },
            0, 0, 0 },
    };
    m_devMode.bindingEdgeForPunch = 5000;
    for (const Row& r : rows) {
        FoldDetails group(r.punchEdgeInDocument ? withPunchEdge : withoutPunchEdge, { 2, r.reinforce, r.punch },
            m_devMode);
        EXPECT_EQ(group.getBinding().getAllowedValues(), r.allowed) << r.reinforce << r.punch << r.punchEdgeInDocument;
        const auto& punch = group.getBindingEdgeForPunch();
        EXPECT_EQ(punch.getDefaultValue(), r.punchDefault);
        EXPECT_EQ(punch.getMinimum(), r.punchMinimum);
        EXPECT_EQ(punch.getMaximum(), r.punchMaximum);
        // Within the range it is taken, outside it gives the default.
        EXPECT_EQ(punch.getValue(), r.punchMaximum >= 5000 ? 5000 : r.punchDefault);
    }
    // Without punching only 0 is ever accepted, the stored value included.
    FoldDetails group(withoutPunchEdge, kFullFolder, m_devMode);
    EXPECT_THROW(group.getBindingEdgeForPunch().setValue(5000), InvalidValue);
    group.getBindingEdgeForPunch().setValue(0);
}

TEST_F(FoldDetailsTest, InitialValuesComeFromTheDevMode)
{
    Allowed();
    FoldDetails group(Document(), kFullFolder, m_devMode);
    EXPECT_EQ(group.getFoldMethod().getValue(), E::DRAWING_METHOD_ENUM_AFNOR);
    EXPECT_EQ(group.getFoldOption().getValue(), E::FOLD_DIRECTION_ENUM_FAN_FOLD);
    EXPECT_EQ(group.getFoldDeposit().getValue(), E::FOLD_DEPOSIT_ENUM_BELT_1);
    EXPECT_EQ(group.getBinding().getValue(), E::BINDING_ENUM_BINDING_STRIP);
    EXPECT_EQ(group.getBindingEdge().getValue(), 10000);
    EXPECT_EQ(group.getBindingEdgeForPunch().getValue(), 30000);
    EXPECT_EQ(group.getFoldPacketWidth().getValue(), 200000);
    EXPECT_EQ(group.getFoldPacketLength().getValue(), 300000);
    EXPECT_TRUE(group.getUseDefaultPackageSize().getValue());
    EXPECT_EQ(group.getFoldPacketWidth().getMinimum(), 190000);
    EXPECT_EQ(group.getFoldPacketLength().getMaximum(), 310000);
    EXPECT_EQ(group.getBindingEdge().getDefaultValue(), 20000);

    // Only 1 counts as true.
    for (plat::DWORD stored : { 0u, 2u, 0xffffffffu }) {
        m_devMode.useDefaultPackageSize = stored;
        FoldDetails other(Document(), kFullFolder, m_devMode);
        EXPECT_FALSE(other.getUseDefaultPackageSize().getValue()) << stored;
    }

    // Punching asked for on a folder that cannot punch: the document default, nothing logged.
    m_devMode.binding = E::BINDING_ENUM_PUNCHING;
    FoldDetails noPunch(Document(), { 2, true, false }, m_devMode);
    EXPECT_EQ(noPunch.getBinding().getValue(), E::BINDING_ENUM_NONE);
    EXPECT_EQ(noPunch.getBinding().getPreviousValue(), E::BINDING_ENUM_NONE);

    // Belt 2 on a one-belt folder whose default is belt 2 too: kept although not allowed.
    m_devMode.foldDeposit = E::FOLD_DEPOSIT_ENUM_BELT_2;
    FoldDetails oneBelt(Document({ { "<defaultValue>STACKER</defaultValue>", "<defaultValue>BELT_2</defaultValue>" } }),
        { 1, true, true }, m_devMode);
    EXPECT_EQ(oneBelt.getFoldDeposit().getValue(), E::FOLD_DEPOSIT_ENUM_BELT_2);
    EXPECT_THROW(oneBelt.getFoldDeposit().setValue(E::FOLD_DEPOSIT_ENUM_BELT_2), InvalidValue);
}

// Numbers of the DEVMODE outside their ranges give the defaults, so the group's own tree loads
// again (a bare DEVMODE carries packet size 0).
TEST_F(FoldDetailsTest, DevModeNumbersOutOfRangeGiveTheDefaults)
{
    struct Row {
        const char* name;
        void (*spoil)(PlotDevMode&);
        int edge, punch, width, length;
    } rows[] = {
        { "all allowed", [](PlotDevMode&) {}, 10000, 30000, 200000, 300000 },
        { "bare DEVMODE", [](PlotDevMode& dm) { dm = PlotDevMode {}; }, 0, 0, 210000, 297000 },
        { "edge above", [](PlotDevMode& dm) { dm.bindingEdge = 40001; }, 20000, 30000, 200000, 300000 },
        { "edge negative", [](PlotDevMode& dm) { dm.bindingEdge = 0xffffffffu; }, 20000, 30000, 200000, 300000 },
        { "punch above", [](PlotDevMode& dm) { dm.bindingEdgeForPunch = 40001; }, 10000, 25000, 200000, 300000 },
        { "width below", [](PlotDevMode& dm) { dm.foldPacketWidth = 189999; }, 10000, 30000, 210000, 300000 },
        { "width at the top", [](PlotDevMode& dm) { dm.foldPacketWidth = 230000; }, 10000, 30000, 230000, 300000 },
        { "length above", [](PlotDevMode& dm) { dm.foldPacketLength = 310001; }, 10000, 30000, 200000, 297000 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Allowed();
        r.spoil(m_devMode);
        FoldDetails group(Document(), kFullFolder, m_devMode);
        EXPECT_EQ(group.getBindingEdge().getValue(), r.edge);
        EXPECT_EQ(group.getBindingEdgeForPunch().getValue(), r.punch);
        EXPECT_EQ(group.getFoldPacketWidth().getValue(), r.width);
        EXPECT_EQ(group.getFoldPacketLength().getValue(), r.length);
        EXPECT_EQ(group.getFoldPacketWidth().getPreviousValue(), r.width);

        FoldDetails reader(Document(), kFullFolder, PlotDevMode {});
        EXPECT_NO_THROW(reader.loadFromTree(group.computedValuesToTree()));
        EXPECT_EQ(reader.getFoldPacketWidth().getValue(), r.width);
    }
    // Without punching the punch edge has the range 0..0.
    Allowed();
    FoldDetails noPunch(Document(), { 2, true, false }, m_devMode);
    EXPECT_EQ(noPunch.getBindingEdgeForPunch().getValue(), 0);
}

namespace {
// Reads the group's own map of settings.
struct HeldSettings : FoldDetails {
    using FoldDetails::FoldDetails;
    template <class T>
    const void* held(const char* name) const
    {
        return static_cast<const void*>(m_settings.get<T>(name));
    }
};
} // namespace

// The group keeps its nine settings by name, each as its own class, and hands out those objects.
TEST_F(FoldDetailsTest, TheNineSettingsAreKeptByName)
{
    Allowed();
    HeldSettings group(Document(), kFullFolder, m_devMode);
    auto* self = static_cast<FoldDetails*>(&group);
    const std::pair<const void*, const void*> rows[] = {
        { group.held<vexa::FoldMethod>("FoldMethod"), dynamic_cast<vexa::FoldMethod*>(&self->getFoldMethod()) },
        { group.held<vexa::FoldOption>("FoldOption"), dynamic_cast<vexa::FoldOption*>(&self->getFoldOption()) },
        { group.held<vexa::FoldDeposit>("FoldDeposit"), dynamic_cast<vexa::FoldDeposit*>(&self->getFoldDeposit()) },
        { group.held<vexa::Binding>("Binding"), dynamic_cast<vexa::Binding*>(&self->getBinding()) },
        { group.held<vexa::BindingEdge>("BindingEdge"), dynamic_cast<vexa::BindingEdge*>(&self->getBindingEdge()) },
        { group.held<vexa::BindingEdgeForPunch>("BindingEdgeForPunch"),
            dynamic_cast<vexa::BindingEdgeForPunch*>(&self->getBindingEdgeForPunch()) },
        { group.held<vexa::FoldPacketWidth>("FoldPacketWidth"),
            dynamic_cast<vexa::FoldPacketWidth*>(&self->getFoldPacketWidth()) },
        { group.held<vexa::FoldPacketLength>("FoldPacketLength"),
            dynamic_cast<vexa::FoldPacketLength*>(&self->getFoldPacketLength()) },
        { group.held<vexa::UseDefaultPackageSize>("UseDefaultPackageSize"),
            dynamic_cast<vexa::UseDefaultPackageSize*>(&self->getUseDefaultPackageSize()) },
    };
    for (const auto& [held, handedOut] : rows) {
        EXPECT_NE(held, nullptr);
        EXPECT_EQ(held, handedOut);
    }
    EXPECT_EQ(group.getPrinterModel(), vexa::GroupSettings::kNotApplicableModel);
}

TEST_F(FoldDetailsTest, ResetStopsAtARefusedDefault)
{
    Allowed();
    FoldDetails group(Document({ { "<defaultValue>NONE</defaultValue>\n      </binding>",
                                   "<defaultValue>PUNCHING</defaultValue>\n      </binding>" } }),
        { 2, true, false }, m_devMode);
    EXPECT_THROW(group.resetToDefaults(), InvalidValue);
    EXPECT_EQ(group.getFoldMethod().getValue(), E::DRAWING_METHOD_ENUM_DIN);
    EXPECT_EQ(group.getFoldOption().getValue(), E::FOLD_DIRECTION_ENUM_CROSS_FOLD);
    EXPECT_EQ(group.getFoldDeposit().getValue(), E::FOLD_DEPOSIT_ENUM_STACKER);
    EXPECT_EQ(group.getBinding().getValue(), E::BINDING_ENUM_BINDING_STRIP);
    EXPECT_EQ(group.getBindingEdge().getValue(), 10000);
    EXPECT_EQ(group.getFoldPacketLength().getValue(), 300000);
    EXPECT_TRUE(group.getUseDefaultPackageSize().getValue());

    FoldDetails full(Document(), kFullFolder, m_devMode);
    full.resetToDefaults();
    EXPECT_EQ(full.getBindingEdgeForPunch().getValue(), 25000);
    EXPECT_EQ(full.getFoldPacketWidth().getValue(), 210000);
}

TEST_F(FoldDetailsTest, TreesCarryEightValues)
{
    Allowed();
    FoldDetails group(Document(), kFullFolder, m_devMode);
    const Tree computed = group.computedValuesToTree();
    EXPECT_EQ(computed.size(), 8u);
    EXPECT_EQ(computed.get<std::wstring>(L"foldMethod"), L"AFNOR");
    EXPECT_EQ(computed.get<std::wstring>(L"foldOption"), L"FAN_FOLD");
    EXPECT_EQ(computed.get<std::wstring>(L"foldDeposit"), L"BELT_1");
    EXPECT_EQ(computed.get<std::wstring>(L"binding"), L"BINDING_STRIP");
    EXPECT_EQ(computed.get<std::wstring>(L"bindingEdgeSize"), L"10000");
    EXPECT_EQ(computed.get<std::wstring>(L"bindingEdgeForPunchSize"), L"30000");
    EXPECT_EQ(computed.get<std::wstring>(L"foldPacketWidth"), L"200000");
    EXPECT_EQ(computed.get<std::wstring>(L"foldPacketLength"), L"300000");
    EXPECT_FALSE(computed.get_child_optional(L"useDefaultPackageSize"));

    const Tree defaults = group.defaultValuesToTree();
    EXPECT_EQ(defaults.get<std::wstring>(L"foldMethod"), L"DIN");
    EXPECT_EQ(defaults.get<std::wstring>(L"foldPacketLength"), L"297000");

    // Read back into a group that starts from the defaults.
    std::memset(&m_devMode, 0, sizeof(m_devMode));
    FoldDetails other(Document(), kFullFolder, m_devMode);
    other.loadFromTree(computed);
    EXPECT_EQ(other.computedValuesToTree(), computed);
    EXPECT_FALSE(other.getUseDefaultPackageSize().getValue());
}

TEST_F(FoldDetailsTest, LoadingStopsAtTheFirstBadValue)
{
    Allowed();
    FoldDetails source(Document(), kFullFolder, m_devMode);
    const Tree good = source.computedValuesToTree();
    std::memset(&m_devMode, 0, sizeof(m_devMode));

    struct Row {
        const char* what;
        const wchar_t* key;
        const wchar_t* value; // null: the key is removed
        bool fails;
        int packetWidthAfter; // the key before the faulty one has been set, or not (210000: the
                              // default, as the DEVMODE's 0 is out of range)
    } rows[] = {
        { "no punch edge", L"bindingEdgeForPunchSize", nullptr, false, 200000 },
        { "punch edge out of range", L"bindingEdgeForPunchSize", L"99999", false, 200000 },
        { "punch edge no number", L"bindingEdgeForPunchSize", L"wide", false, 200000 },
        { "no packet length", L"foldPacketLength", nullptr, true, 200000 },
        { "packet length no number", L"foldPacketLength", L"long", true, 200000 },
        { "packet length out of range", L"foldPacketLength", L"1", true, 200000 },
        { "unknown binding", L"binding", L"GLUE", true, 210000 },
        { "binding the printer lacks", L"binding", L"REINFORCE_STRIP", true, 210000 },
    };
    for (const Row& r : rows) {
        Tree tree = good;
        if (r.value)
            tree.put(r.key, r.value);
        else
            tree.erase(r.key);
        FoldDetails group(Document(), { 2, false, true }, m_devMode);
        if (r.fails)
            EXPECT_THROW(group.loadFromTree(tree), ConstructionFailure) << r.what;
        else
            EXPECT_NO_THROW(group.loadFromTree(tree)) << r.what;
        EXPECT_EQ(group.getFoldMethod().getValue(), E::DRAWING_METHOD_ENUM_AFNOR) << r.what;
        EXPECT_EQ(group.getFoldPacketWidth().getValue(), r.packetWidthAfter) << r.what;
        EXPECT_EQ(group.getBindingEdgeForPunch().getValue(), 0) << r.what; // from the DEVMODE, untouched
    }
}

TEST_F(FoldDetailsTest, AValueWithoutATextCannotBeWritten)
{
    m_devMode.drawingMethod = 99; // neither it nor the default allowed: kept
    FoldDetails group(Document({ { "<defaultValue>DIN</defaultValue>", "<defaultValue>NOT_APPLICABLE</defaultValue>" } }),
        kFullFolder, m_devMode);
    EXPECT_EQ(static_cast<int>(group.getFoldMethod().getValue()), 99);
    EXPECT_THROW(group.computedValuesToTree(), ConstructionFailure);
    EXPECT_NO_THROW(group.defaultValuesToTree());
}

TEST_F(FoldDetailsTest, PresetMatching)
{
    struct Row {
        const char* what;
        E::FOLD_DIRECTION_ENUM option;
        E::BINDING_ENUM binding;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> preset;
        bool matches;
    } rows[] = {
        { "fan, none, empty preset", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE, {}, true },
        { "fan, strip, empty preset", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_BINDING_STRIP, {}, true },
        { "fan, reinforce", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_REINFORCE_STRIP, {}, false },
        { "fan, punching", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_PUNCHING, {}, false },
        { "cross, none", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_NONE, {}, true },
        { "cross, reinforce", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_REINFORCE_STRIP, {}, true },
        { "cross, strip", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_BINDING_STRIP, {}, true },
        { "cross, punching", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_PUNCHING, {}, true },
        { "cross, printer default", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_PRINTER_DEFAULT, {}, false },
        { "not applicable", E::FOLD_DIRECTION_ENUM_NOT_APPLICABLE, E::BINDING_ENUM_NONE, {}, false },
        { "fan ignores deposit and length", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE,
            { { L"foldDeposit", L"STACKER" }, { L"foldPacketLength", L"280000" } }, true },
        { "fan compares the width", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE,
            { { L"foldPacketWidth", L"190000" } }, false },
        { "fan compares the method", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE,
            { { L"foldMethod", L"DIN" } }, false },
        { "fan strip compares the edge", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_BINDING_STRIP,
            { { L"bindingEdgeSize", L"5000" } }, false },
        { "fan none ignores the edge", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE,
            { { L"bindingEdgeSize", L"5000" } }, true },
        { "other option", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE, { { L"foldOption", L"CROSS_FOLD" } },
            false },
        { "other binding", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_NONE, { { L"binding", L"BINDING_STRIP" } },
            false },
        { "cross compares the deposit", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_NONE,
            { { L"foldDeposit", L"STACKER" } }, false },
        { "cross compares the length", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_NONE,
            { { L"foldPacketLength", L"280000" } }, false },
        { "cross punching compares the punch edge", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_PUNCHING,
            { { L"bindingEdgeForPunchSize", L"1" } }, false },
        { "cross punching ignores the strip edge", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_PUNCHING,
            { { L"bindingEdgeSize", L"1" } }, true },
        { "a number that does not convert matches", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_BINDING_STRIP,
            { { L"bindingEdgeSize", L"wide" }, { L"foldPacketWidth", L"" } }, true },
        { "the same values written out", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_BINDING_STRIP,
            { { L"foldMethod", L"AFNOR" }, { L"foldOption", L"CROSS_FOLD" }, { L"foldDeposit", L"BELT_1" },
                { L"binding", L"BINDING_STRIP" }, { L"bindingEdgeSize", L"10000" }, { L"foldPacketWidth", L"200000" },
                { L"foldPacketLength", L"300000" } },
            true },
    };
    Allowed();
    const auto document = Document();
    for (const Row& r : rows) {
        m_devMode.foldDirection = r.option;
        m_devMode.binding = r.binding;
        FoldDetails group(document, kFullFolder, m_devMode);
        ASSERT_EQ(group.getBinding().getValue(), r.binding) << r.what;
        Tree preset;
        for (const auto& [key, value] : r.preset)
            preset.put(key, value);
        EXPECT_EQ(group.matches(preset), r.matches) << r.what;
    }
    FoldDetails group(document, kFullFolder, m_devMode);
    Tree unknown;
    unknown.put(L"foldOption", L"ZIGZAG");
    EXPECT_THROW(group.matches(unknown), LtXmlLib20::CLtInvalidValueException);
}

TEST_F(FoldDetailsTest, ADocumentWithoutSettingsBuildsNothing)
{
    EXPECT_THROW(FoldDetails(nullptr, kFullFolder, m_devMode), ConstructionFailure);
}

TEST(FinishingSettingClasses, FoldProgramsByIdentity)
{
    auto din = std::make_shared<TestFoldProgram>(L"DIN");
    auto sameName = std::make_shared<TestFoldProgram>(L"DIN");
    vexa::FoldProgramSetting none(nullptr, nullptr, {});
    none.setValue(nullptr);
    EXPECT_THROW(none.setValue(din.get()), InvalidValue);

    vexa::FoldProgramSetting programs(din.get(), nullptr, { din });
    EXPECT_EQ(programs.getValue(), din.get());
    EXPECT_THROW(programs.setValue(sameName.get()), InvalidValue);
    vexa::IFoldProgramSetting& handedOut = programs;
    handedOut.setValue(nullptr);
    EXPECT_EQ(programs.getPreviousValue(), din.get());
}

TEST(FinishingSettingClasses, ThinClassesOfTheirTemplates)
{
    vexa::FullRasterMode onlyFalse(false, false, BoolList({ false }, false));
    EXPECT_THROW(onlyFalse.setValue(true), InvalidValue);
    vexa::folderAssistant assistant(E::YES_NO_NA_ENUM_YES, E::YES_NO_NA_ENUM_NO,
        EnumList<dm::CYES_NO_NA_ENUMCol>(dm::CClassFactory::ClsName_CYES_NO_NA_ENUMCol, { 2 }));
    EXPECT_EQ(assistant.getValue(), E::YES_NO_NA_ENUM_NO);
    vexa::BindingEdgeForPunch punch(5000, 0, 0, 0);
    EXPECT_EQ(punch.getValue(), 5000);

    const std::vector<E::FOLD_DEPOSIT_ENUM> deposits { E::FOLD_DEPOSIT_ENUM_STACKER };
    vexa::FoldDeposit deposit(E::FOLD_DEPOSIT_ENUM_STACKER, E::FOLD_DEPOSIT_ENUM_STACKER, deposits.cbegin(), deposits.cend());
    vexa::IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& asInterface = deposit;
    EXPECT_NE(dynamic_cast<vexa::FoldDeposit*>(&asInterface), nullptr);
    EXPECT_EQ(dynamic_cast<vexa::FoldMethod*>(&asInterface), nullptr);
}
