// The media family on every shipped printer model, with and without media the printer reports
// by name: DEVMODE and tree round trips, corrupt DEVMODEs, the feeder rules and the catalogues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

#include "device/Feeder.h"
#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/FamilyExceptions.h"
#include "families/JobDevMode.h"
#include "families/MediaSettings.h"
#include "modeltest/AllowedValues.h"
#include "presets/MediaPreset.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"
#include "plat/Text.h"

using namespace vexa;
using modeltest::AllowedOrDefault;
using modeltest::SetAllowed;
using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;

namespace {

std::string Name(const wchar_t* text) { return text ? plat::ToUtf8(text) : std::string("-"); }

// Every value the media family keeps, for comparison.
std::string Snapshot(const MediaSettings& m, bool withPreset = true)
{
    std::ostringstream out;
    const IMedia* medium = m.getDynamicMediaType()->getComputedValue();
    const IDynamicMediaSizeDescription* size = m.getDynamicMediaSize()->getComputedValue();
    out << "source=" << m.getMediaSource()->getComputedValue() << " size=" << m.getMediaSize()->getComputedValue()
        << " type=" << m.getMediaType()->getComputedValue()
        << " medium=" << (medium ? Name(medium->getQjtName()) : "null")
        << " dynamicSize=" << (size ? Name(size->getQjtName()) : "null");
    if (withPreset)
        out << " preset=" << m.getMediaPreset()->getComputedValue();
    return out.str();
}

// The printer's catalogues: two media (one named as a media type) and two sizes (one as wide as A0).
void AddCatalog(PrinterConfig& config)
{
    DynamicDeviceConfig& dynamic = config.deviceConfig().dynamicDeviceConfig();
    dynamic.addMedia(L"Photo gloss", L"qjt-photo-gloss", true, false, {});
    dynamic.addMedia(L"Plain", L"PLAINPAPER_75_80G", true, true, {});
    dynamic.addMediaSizeDescription(L"Roll 841", L"qjt-roll-841", 841000, {});
    dynamic.addMediaSizeDescription(L"Roll 1000", L"qjt-roll-1000", 1000000, {});
}

// Combination i of the allowed values; the printer's medium and size only where the DEVMODE
// names them (a CUSTOM type or size).
void Combine(MediaSettings& m, std::size_t i)
{
    const auto& sources = m.getMediaSource()->getAllowedValues();
    std::vector<E::MEDIA_SOURCE_ENUM> feederless;
    std::copy_if(sources.begin(), sources.end(), std::back_inserter(feederless), [](auto s) {
        return s == E::MEDIA_SOURCE_ENUM_ANY || s == E::MEDIA_SOURCE_ENUM_MANUAL_FEED;
    });
    if (!feederless.empty())
        m.getMediaSource()->setValue(feederless[i % feederless.size()]);
    SetAllowed(m.getMediaSize(), i);
    const auto& media = m.getDynamicMediaType()->getAllowedValues();
    // CUSTOM stands for a medium of the printer: only with one to choose.
    std::vector<E::MEDIA_TYPE_ENUM> types;
    for (auto type : m.getMediaType()->getAllowedValues())
        if (type != E::MEDIA_TYPE_ENUM_CUSTOM || !media.empty())
            types.push_back(type);
    const auto type = types.empty() ? m.getMediaType()->getComputedValue() : types[(i + 1) % types.size()];
    m.getMediaType()->setValue(type);
    // A static type goes with the printer's medium of that name, if there is one.
    IMedia* medium = nullptr;
    if (type == E::MEDIA_TYPE_ENUM_CUSTOM) {
        medium = media[i % media.size()];
    } else {
        const std::wstring text = E::MEDIA_TYPE_ENUMToString(type);
        for (IMedia* candidate : media)
            if (text == candidate->getQjtName())
                medium = candidate;
    }
    m.getDynamicMediaType()->setValue(medium);
    const auto& sizes = m.getDynamicMediaSize()->getAllowedValues();
    m.getDynamicMediaSize()->setValue(
        m.getMediaSize()->getComputedValue() == E::FORMAT_ID_ENUM_CUSTOM && !sizes.empty() ? sizes[i % sizes.size()]
                                                                                            : nullptr);
    dynamic_cast<PresetSetting<E::MEDIA_PRESET_ENUM>&>(*m.getMediaPreset()).synchronize(E::MEDIA_PRESET_ENUM_CUSTOM);
}

PlotDevMode Written(const MediaSettings& m, PlotDevMode dm)
{
    Converter({ .media = &m }).toDevMode(dm);
    return dm;
}

struct ModelCase {
    std::wstring model;
    bool catalog;
};

std::string CaseName(const ::testing::TestParamInfo<ModelCase>& info)
{
    return plat::ToUtf8(info.param.model) + (info.param.catalog ? "_catalog" : "_plain");
}

std::vector<ModelCase> ModelCases()
{
    std::vector<ModelCase> cases;
    for (const auto& model : modeltest::ShippedModels()) {
        cases.push_back({ model, false });
        cases.push_back({ model, true });
    }
    return cases;
}

class MediaModelTest : public modeltest::ModelTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    PrinterConfig& Open()
    {
        PrinterConfig& config = OpenModel(GetParam().model);
        if (GetParam().catalog)
            AddCatalog(config);
        return config;
    }
};

TEST_P(MediaModelTest, CombinationsSurviveDevModeAndTree)
{
    PrinterConfig& config = Open();
    const PlotDevMode base = modeltest::HeaderOnlyDevMode();
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        MediaSettings original(config, base);
        Combine(original, i);
        const std::string expected = Snapshot(original);

        const PlotDevMode dm = Written(original, base);
        MediaSettings fromDevMode(config, modeltest::ToBytes(dm));
        EXPECT_EQ(Snapshot(fromDevMode), expected);
        // Written again, the same bytes.
        const PlotDevMode again = Written(fromDevMode, base);
        EXPECT_EQ(std::memcmp(&again, &dm, sizeof dm), 0);

        MediaSettings fromTree(config, base);
        fromTree.fromTree(original.toTree());
        EXPECT_EQ(Snapshot(fromTree, false), Snapshot(original, false));
        EXPECT_TRUE(fromTree.isEquivalent(original.toTree(), fromTree.toTree()));
    }
}

TEST_P(MediaModelTest, DefaultsTreeHoldsTheDefaults)
{
    PrinterConfig& config = Open();
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    Combine(m, 3);
    const auto preset = m.getMediaPreset()->getComputedValue();
    const Tree defaults = m.defaultsToTree();
    m.resetToDefaults();
    EXPECT_EQ(m.toTree(), defaults);
    EXPECT_EQ(m.getMediaPreset()->getComputedValue(), preset);
}

TEST_P(MediaModelTest, FuzzedDevModesBuildAllowedValuesAndWriteBackStable)
{
    PrinterConfig& config = Open();
    std::mt19937 random(4711);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.mediaTypeId = random() % 64;
        dm.mediaSizeNumber = round % 2 ? random() : random() % 80;
        dm.mediaSource = random() % 14;
        dm.mediaPresetId = random() % 6;
        // Names without terminator and of random units.
        for (auto& c : dm.dynamicMediaTypeName)
            c = static_cast<char16_t>(round % 3 ? random() : u'A');
        for (auto& c : dm.dynamicMediaSizeName)
            c = static_cast<char16_t>(round % 3 ? random() : u'B');
        if (round % 5 == 0)
            writeTextField(dm.dynamicMediaTypeName, L"qjt-photo-gloss");

        MediaSettings m(config, modeltest::ToBytes(dm));
        EXPECT_TRUE(AllowedOrDefault(m.getMediaSource()));
        EXPECT_TRUE(AllowedOrDefault(m.getMediaSize()));
        EXPECT_TRUE(AllowedOrDefault(m.getMediaType()));
        EXPECT_TRUE(AllowedOrDefault(m.getDynamicMediaType()));
        EXPECT_TRUE(AllowedOrDefault(m.getDynamicMediaSize()));

        const PlotDevMode once = Written(m, dm);
        MediaSettings reread(config, once);
        const PlotDevMode twice = Written(reread, dm);
        EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);
    }
}

TEST_P(MediaModelTest, ShortAndForeignDevModesAreRefused)
{
    PrinterConfig& config = Open();
    const PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    for (std::size_t size : { std::size_t { 0 }, std::size_t { 220 }, std::size_t { 2000 }, devmode::kTotalSize - 1 })
        EXPECT_THROW(MediaSettings(config, modeltest::ToBytes(dm, size)), MediaSettingsConstructionFailure) << size;
    PlotDevMode foreign = dm;
    foreign.signature = 0x12345678;
    EXPECT_THROW(MediaSettings(config, modeltest::ToBytes(foreign)), MediaSettingsConstructionFailure);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, MediaModelTest, ::testing::ValuesIn(ModelCases()), CaseName);

class MediaRulesTest : public modeltest::ModelTest {
protected:
    PrinterConfig& Open(const std::wstring& model = L"QW4000")
    {
        PrinterConfig& config = OpenModel(model);
        AddCatalog(config);
        return config;
    }
    DynamicDeviceConfig& Dynamic() { return m_config->deviceConfig().dynamicDeviceConfig(); }
    IFeeder* AddRoll(std::int32_t source, std::int32_t type, std::int32_t size, const wchar_t* medium,
        const wchar_t* sizeName)
    {
        IFeeder* feeder = Dynamic().addFeeder(0);
        feeder->setMediaSource(source);
        feeder->setState(1);
        feeder->setMediaType(type);
        feeder->setMediaSize(size);
        feeder->setMediaQjtName(medium);
        feeder->setMediaSizeQjtName(sizeName);
        return feeder;
    }
};

TEST_F(MediaRulesTest, SourceWithoutFeederBecomesTheDocumentDefault)
{
    PrinterConfig& config = OpenModel(L"QW4000");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.mediaSource = E::MEDIA_SOURCE_ENUM_ROLL_2;
    dm.mediaTypeId = E::MEDIA_TYPE_ENUM_PLAINPAPER_75_80G;
    MediaSettings m(config, dm);
    EXPECT_EQ(m.getMediaSource()->getComputedValue(), m.getMediaSource()->getDefaultValue());
    EXPECT_EQ(m.getMediaType()->getComputedValue(), E::MEDIA_TYPE_ENUM_PLAINPAPER_75_80G);
}

TEST_F(MediaRulesTest, FeederBringsItsMediumByName)
{
    PrinterConfig& config = Open();
    AddRoll(E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, E::FORMAT_ID_ENUM_A0, L"qjt-photo-gloss", L"");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.mediaSource = E::MEDIA_SOURCE_ENUM_ROLL_1;
    dm.mediaTypeId = E::MEDIA_TYPE_ENUM_ANY;
    MediaSettings m(config, dm);
    EXPECT_EQ(m.getMediaSource()->getComputedValue(), E::MEDIA_SOURCE_ENUM_ROLL_1);
    EXPECT_EQ(m.getMediaType()->getComputedValue(), E::MEDIA_TYPE_ENUM_CUSTOM);
    ASSERT_NE(m.getDynamicMediaType()->getComputedValue(), nullptr);
    EXPECT_STREQ(m.getDynamicMediaType()->getComputedValue()->getQjtName(), L"qjt-photo-gloss");
    EXPECT_EQ(m.getMediaSize()->getComputedValue(), E::FORMAT_ID_ENUM_A0);
    // The loaded medium leads the allowed media; loaded sizes make ANY_LOADED allowed.
    EXPECT_EQ(m.getDynamicMediaType()->getAllowedValues().front(), m.getDynamicMediaType()->getComputedValue());
    const auto& sizes = m.getMediaSize()->getAllowedValues();
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), E::FORMAT_ID_ENUM_ANY_LOADED), sizes.end());
}

TEST_F(MediaRulesTest, FeederMediumUnknownToTheCatalogGivesTheDefaultType)
{
    PrinterConfig& config = Open();
    AddRoll(E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, E::FORMAT_ID_ENUM_A1, L"unknown", L"");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.mediaSource = E::MEDIA_SOURCE_ENUM_ROLL_1;
    MediaSettings m(config, dm);
    EXPECT_EQ(m.getMediaType()->getComputedValue(), m.getMediaType()->getDefaultValue());
    EXPECT_EQ(m.getDynamicMediaType()->getComputedValue(), nullptr);
}

// With a catalog of media and CUSTOM offered, the media types are ANY and CUSTOM; a
// command-protocol model with an automatic resolution adds the catalog's media that name a type,
// and a static type of the DEVMODE then needs a catalog medium of its name.
TEST_F(MediaRulesTest, CatalogMediaThatNameATypeJoinTheTypesOfCommandProtocolModels)
{
    const std::vector<E::MEDIA_TYPE_ENUM> catalogTypes { E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_CUSTOM,
        E::MEDIA_TYPE_ENUM_PLAINPAPER_75_80G, E::MEDIA_TYPE_ENUM_PAPER_90 };
    const std::vector<E::MEDIA_TYPE_ENUM> anyOrCustom { E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_CUSTOM };
    struct Row {
        const wchar_t* model;
        E::MEDIA_TYPE_ENUM fromDevMode;
        std::vector<E::MEDIA_TYPE_ENUM> allowed;
        E::MEDIA_TYPE_ENUM computed;
        const wchar_t* medium; // the dynamic media type's job-ticket name; null: none
    };
    const std::vector<Row> rows {
        { L"TC52", E::MEDIA_TYPE_ENUM_PAPER_90, catalogTypes, E::MEDIA_TYPE_ENUM_PAPER_90, L"PAPER_90" },
        { L"TC52", E::MEDIA_TYPE_ENUM_VELLUM_20lb, catalogTypes, E::MEDIA_TYPE_ENUM_ANY, nullptr },
        { L"TC52", E::MEDIA_TYPE_ENUM_ANY, catalogTypes, E::MEDIA_TYPE_ENUM_ANY, nullptr },
        { L"QW4000", E::MEDIA_TYPE_ENUM_ANY, anyOrCustom, E::MEDIA_TYPE_ENUM_ANY, nullptr },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(plat::ToUtf8(r.model) + " " + plat::ToUtf8(E::MEDIA_TYPE_ENUMToString(r.fromDevMode)));
        PrinterConfig& config = Open(r.model);
        // Job-ticket names: a text of no type is chosen by name only.
        Dynamic().addMedia(L"Paper 90", L"PAPER_90", true, false, {});
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.mediaTypeId = r.fromDevMode;
        const MediaSettings m(config, dm);
        EXPECT_EQ(m.getMediaType()->getAllowedValues(), r.allowed);
        EXPECT_EQ(m.getMediaType()->getComputedValue(), r.computed);
        const IMedia* medium = m.getDynamicMediaType()->getComputedValue();
        if (r.medium) {
            ASSERT_NE(medium, nullptr);
            EXPECT_STREQ(medium->getQjtName(), r.medium);
        } else {
            EXPECT_EQ(medium, nullptr);
        }
    }
}

TEST_F(MediaRulesTest, NoLoadedSizesDropAnyLoaded)
{
    PrinterConfig& config = Open();
    Dynamic().clearFeeders();
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    const auto& sizes = m.getMediaSize()->getAllowedValues();
    EXPECT_EQ(std::find(sizes.begin(), sizes.end(), E::FORMAT_ID_ENUM_ANY_LOADED), sizes.end());
    EXPECT_EQ(m.getMediaSize()->getDefaultValue(), E::FORMAT_ID_ENUM_ANY);
    const auto& presets = m.getMediaPreset()->getAllowedValues();
    EXPECT_EQ(std::find(presets.begin(), presets.end(), E::MEDIA_PRESET_ENUM_ANY_LOADED), presets.end());
}

TEST_F(MediaRulesTest, CatalogSizeForFormatByWidth)
{
    PrinterConfig& config = Open();
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    const IDynamicMediaSizeDescription* a0 = m.findCatalogSizeForFormat(E::FORMAT_ID_ENUM_A0);
    ASSERT_NE(a0, nullptr);
    EXPECT_STREQ(a0->getQjtName(), L"qjt-roll-841");
    EXPECT_EQ(m.findCatalogSizeForFormat(E::FORMAT_ID_ENUM_A4), nullptr);
    std::vector<IDynamicMediaSizeDescription*> list;
    for (const auto& d : Dynamic().getMediaSizeDescriptions())
        list.push_back(d.get());
    EXPECT_EQ(MediaSettings::findSizeDescriptionForFormat(E::FORMAT_ID_ENUM_A0, list), a0);
    EXPECT_EQ(MediaSettings::findSizeDescriptionForFormat(E::FORMAT_ID_ENUM_CUSTOM, list), nullptr);
    EXPECT_TRUE(MediaSettings::containsCustomSize({ E::FORMAT_ID_ENUM_A0, E::FORMAT_ID_ENUM_CUSTOM }));

    // A feeder matches a preset of its type and size, or a standard size on a roll of its width.
    Feeder feeder(0, E::MEDIA_SOURCE_ENUM_ROLL_1);
    feeder.setMediaType(E::MEDIA_TYPE_ENUM_ANY);
    feeder.setMediaSize(E::FORMAT_ID_ENUM_CUSTOM);
    feeder.setMediaSizeWidth(841000);
    auto preset = [](E::FORMAT_ID_ENUM size) {
        return MediaPreset(L"p", E::MEDIA_PRESET_ENUM_CUSTOM, E::MEDIA_TYPE_ENUM_ANY, size, E::MEDIA_SOURCE_ENUM_ROLL_1,
            std::nullopt, std::nullopt);
    };
    EXPECT_TRUE(MediaSettings::feederMatchesPreset(feeder, preset(E::FORMAT_ID_ENUM_A0)));
    EXPECT_FALSE(MediaSettings::feederMatchesPreset(feeder, preset(E::FORMAT_ID_ENUM_A4)));
    EXPECT_FALSE(MediaSettings::containsCustomSize({ E::FORMAT_ID_ENUM_A0 }));
}

TEST_F(MediaRulesTest, TreeReaderRules)
{
    PrinterConfig& config = Open();
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    m.getMediaType()->setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
    m.getDynamicMediaType()->setValue(Dynamic().findMedia(L"qjt-photo-gloss"));
    const auto source = m.getMediaSource()->getComputedValue();

    // No dynamic type: null; no media type: unchanged; a source without feeder: unchanged.
    Tree t;
    t.put(L"settings.mediaSource", L"ROLL_3");
    m.fromTree(t);
    EXPECT_EQ(m.getDynamicMediaType()->getComputedValue(), nullptr);
    EXPECT_EQ(m.getMediaType()->getComputedValue(), E::MEDIA_TYPE_ENUM_CUSTOM);
    EXPECT_EQ(m.getMediaSource()->getComputedValue(), source);

    // A text that names no value fails the read.
    Tree bad;
    bad.put(L"settings.mediaType", L"NO_SUCH_TYPE");
    EXPECT_THROW(m.fromTree(bad), ConstructionFailure);
}

// The names a stored template or preset holds the media settings under; the dynamic medium and
// size by their names.
TEST_F(MediaRulesTest, TreeHoldsEachSettingUnderItsStoredName)
{
    PrinterConfig& config = Open();
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    m.getMediaType()->setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
    m.getDynamicMediaType()->setValue(Dynamic().findMedia(L"qjt-photo-gloss"));
    ASSERT_NE(m.getDynamicMediaType()->getComputedValue(), nullptr);
    const Tree tree = m.toTree();
    EXPECT_EQ(tree.get<std::wstring>(L"settings.dynamicMediaType"), L"qjt-photo-gloss");
    EXPECT_EQ(tree.get<std::wstring>(L"settings.mediaType"), L"CUSTOM");
    EXPECT_TRUE(tree.get_optional<std::wstring>(L"settings.mediaSource"));
    EXPECT_TRUE(tree.get_optional<std::wstring>(L"settings.mediaSize"));
    EXPECT_EQ(tree.get_child(L"settings").size(), m.getDynamicMediaSize()->getComputedValue() ? 5U : 4U);
    if (const IDynamicMediaSizeDescription* size = m.getDynamicMediaSize()->getComputedValue()) {
        EXPECT_EQ(tree.get<std::wstring>(L"settings.dynamicMediaSize"), size->getQjtName());
    }

    // Read back by those names into a family that holds another medium.
    MediaSettings other(config, modeltest::HeaderOnlyDevMode());
    other.fromTree(tree);
    ASSERT_NE(other.getDynamicMediaType()->getComputedValue(), nullptr);
    EXPECT_EQ(std::wstring(other.getDynamicMediaType()->getComputedValue()->getQjtName()), L"qjt-photo-gloss");
}

TEST_F(MediaRulesTest, StandardSizeInTreeFollowsLoadedCustomSizes)
{
    PrinterConfig& config = Open();
    AddRoll(E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_ANY, E::FORMAT_ID_ENUM_CUSTOM, L"", L"qjt-roll-1000");
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    Tree t;
    t.put(L"settings.mediaSize", L"A4");
    // No catalogue size fits A4: the size default and no dynamic size, when allowed.
    try {
        m.fromTree(t);
        EXPECT_EQ(m.getMediaSize()->getComputedValue(), m.getMediaSize()->getDefaultValue());
        EXPECT_EQ(m.getDynamicMediaSize()->getComputedValue(), nullptr);
    } catch (const ConstructionFailure&) {
        ADD_FAILURE() << "the size step never fails the read";
    }
}

TEST_F(MediaRulesTest, DeviceReloadLeavesChosenObjectsValid)
{
    PrinterConfig& config = Open();
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    m.getMediaType()->setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
    m.getDynamicMediaType()->setValue(m.getDynamicMediaType()->getAllowedValues().front());
    const std::wstring name = m.getDynamicMediaType()->getComputedValue()->getQjtName();
    Dynamic().clearMedia();
    Dynamic().clearMediaSizeDescriptions();
    Dynamic().addMedia(L"Other", L"qjt-other", false, false, {});
    // The family's medium is still the one chosen, and it is written by name.
    EXPECT_EQ(m.getDynamicMediaType()->getComputedValue()->getQjtName(), name);
    const PlotDevMode dm = Written(m, modeltest::HeaderOnlyDevMode());
    EXPECT_EQ(readTextField(dm.dynamicMediaTypeName), name);
}

TEST_F(MediaRulesTest, WriterCutsNamesAndWritesOnlyNamedKinds)
{
    PrinterConfig& config = OpenModel(L"QW4000");
    const std::wstring longName(200, L'n');
    config.deviceConfig().dynamicDeviceConfig().addMedia(L"Long", longName.c_str(), false, false, {});
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    m.getMediaType()->setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
    m.getDynamicMediaType()->setValue(m.getDynamicMediaType()->getAllowedValues().front());
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    writeTextField(dm.dynamicMediaSizeName, L"stale");
    dm = Written(m, dm);
    EXPECT_EQ(readTextField(dm.dynamicMediaTypeName), longName.substr(0, 127));
    EXPECT_EQ(readTextField(dm.dynamicMediaSizeName), L"");
    // A medium chosen under a static type is not named.
    m.getMediaType()->setValue(m.getMediaType()->getAllowedValues().front());
    dm = Written(m, dm);
    EXPECT_EQ(readTextField(dm.dynamicMediaTypeName), L"");
}

TEST_F(MediaRulesTest, EquivalentTreesMatchTheCurrentCatalogSize)
{
    PrinterConfig& config = Open();
    MediaSettings m(config, modeltest::HeaderOnlyDevMode());
    Tree custom;
    custom.put(L"settings.mediaSize", L"CUSTOM");
    custom.put(L"settings.dynamicMediaSize", L"qjt-roll-841");
    Tree standard;
    standard.put(L"settings.mediaSize", L"A0");
    EXPECT_TRUE(m.isEquivalent(standard, standard));
    // The family's size is not the A0 catalogue size (not CUSTOM here: no model allows it).
    EXPECT_FALSE(m.isEquivalent(custom, standard));
}

} // namespace
