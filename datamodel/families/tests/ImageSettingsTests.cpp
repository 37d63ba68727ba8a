// The image family on every shipped printer model, the stamp policy, and the tree text encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <type_traits>
#include <utility>

#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/FamilyExceptions.h"
#include "families/ImageSettings.h"
#include "families/JobDevMode.h"
#include "families/Utf8Text.h"
#include "modeltest/AllowedValues.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "settings/ModelGroups.h"
#include "units/ConversionService.h"

using namespace vexa;
using modeltest::AllowedOrDefault;
using modeltest::SetAllowed;
using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;

namespace {

// Flattens the computed values into one string, so two objects compare with a single check and a
// failure prints both sides in full. With withPreset false the preset is written as -1, which
// takes it out of the comparison as long as both sides are made the same way.
std::string Snapshot(const ImageSettings& i, bool withPreset = true)
{
    std::ostringstream out;
    out << "resolution=" << i.getResolution()->getValue() << " colorMode=" << i.getColorMode()->getComputedValue()
        << " mirror=" << i.getMirror()->getComputedValue()
        << " content=" << i.getPrintContent()->getComputedValue()
        << " quality=" << i.getQualityMode()->getComputedValue()
        << " raster=" << i.getFullRasterMode()->getComputedValue()
        << " lines=" << i.getLineThickening()->getComputedValue()
        << " useDefaultMirror=" << i.getUseDefaultMirror()->getComputedValue()
        << " preset=" << (withPreset ? int(i.getImagePreset()->getComputedValue()) : -1)
        << " stamp=" << i.getStamp()->getComputedValue()
        << " font=" << i.getStampFontName()->getComputedValue() << "/" << i.getStampFontSize()->getComputedValue()
        << "/" << i.getStampFontColor()->getComputedValue() << " place=" << i.getStampLocation()->getComputedValue()
        << "/" << i.getStampPosition()->getComputedValue() << " content=" << i.getStampContent()->getComputedValue()
        << " text=" << plat::ToUtf8(i.getStampText()->getComputedValue());
    // Colour details travel in the DEVMODE only in colour.
    if (i.getColorMode()->getComputedValue() == E::COLOR_MODE_ENUM_COLOR)
        out << " feel=" << i.getColorFeel()->getComputedValue()
            << " intent=" << i.getRenderingIntent()->getComputedValue()
            << " profile=" << i.getRgbProfile()->getComputedValue();
    return out.str();
}

// One text for each kind of encoding: empty, plain ASCII, characters that need two and three UTF-8
// bytes, and one outside the basic plane.
const wchar_t* const kStampTexts[] = { L"", L"CONFIDENTIAL", L"Entwurf \u00c4nderung \u20ac", L"\U0001F600 draft" };

// Moves the settings to a combination chosen by i. The index is shifted by 0 to 2 from setting to
// setting, so they do not all step through their allowed values together. The preset and the stamp
// behaviour are not set here; a test that needs them must do so itself.
void Combine(ImageSettings& s, std::size_t i)
{
    SetAllowed(s.getResolution(), i);
    SetAllowed(s.getColorMode(), i + 1);
    SetAllowed(s.getMirror(), i);
    SetAllowed(s.getPrintContent(), i + 2);
    SetAllowed(s.getQualityMode(), i + 1);
    SetAllowed(s.getFullRasterMode(), i);
    SetAllowed(s.getLineThickening(), i + 1);
    SetAllowed(s.getUseDefaultMirror(), i);
    SetAllowed(s.getStamp(), i + 1);
    SetAllowed(s.getStampFontName(), i);
    SetAllowed(s.getStampFontSize(), i + 1);
    SetAllowed(s.getStampFontColor(), i + 2);
    SetAllowed(s.getStampLocation(), i);
    SetAllowed(s.getStampPosition(), i + 1);
    SetAllowed(s.getStampContent(), i);
    // The text takes any value, so it comes from the table instead: i = 5 gives 5 % 4 = 1,
    // "CONFIDENTIAL".
    s.getStampText()->setValue(kStampTexts[i % 4]);
    SetAllowed(s.getColorFeel(), i);
    SetAllowed(s.getRenderingIntent(), i + 1);
    SetAllowed(s.getRgbProfile(), i);
}

// The parameter is the model name, which each test hands to OpenModel.
class ImageModelTest : public modeltest::ModelTest, public ::testing::WithParamInterface<std::wstring> {
};

} // namespace

// Sends each combination along two separate ways, once through DEVMODE bytes and once through the
// tree, and expects the same settings back from both.
TEST_P(ImageModelTest, CombinationsSurviveTheDevModeAndTheTree)
{
    PrinterConfig& config = OpenModel(GetParam());
    PlotDevMode header = modeltest::HeaderOnlyDevMode();
    header.resolutionInDpi = 999;
    // Twelve rounds use each of the four stamp texts three times, each time beside other indexes
    // for the rest.
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        ImageSettings written(config, header);
        Combine(written, i);
        // The preset follows its members, as the preset's observers keep it.
        dynamic_cast<PresetSetting<E::IMAGE_PRESET_ENUM>&>(*written.getImagePreset())
            .synchronize(E::IMAGE_PRESET_ENUM_CUSTOM);

        // The bytes start as a copy of the unchanged header, so whatever read finds beyond it was
        // put there by the converter.
        std::vector<std::byte> bytes = modeltest::ToBytes(header);
        Converter({ .image = &written }).toDevMode(bytes);
        const ImageSettings read(config, std::span<const std::byte>(bytes));
        EXPECT_EQ(Snapshot(read), Snapshot(written));

        // Starts from the header again and not from written, so a value that matches can only have
        // come through the tree. Tree equality also covers the order of the children.
        ImageSettings loaded(config, header);
        loaded.fromTree(written.toTree());
        EXPECT_EQ(loaded.toTree(), written.toTree());
        EXPECT_TRUE(loaded.matchesCurrentSettings(written.toTree()));
    }
}

// Feeds random DEVMODE contents to the constructor and checks that the resulting settings keep to
// the model's rules, then that writing and reading them once more changes nothing.
TEST_P(ImageModelTest, FuzzedDevModesStayWithinTheRules)
{
    PrinterConfig& config = OpenModel(GetParam());
    // The fixed seed gives the same sequence in every run and for every model, so the round number
    // in a failure is enough to repeat it. Adding or removing a draw shifts all later rounds.
    std::mt19937 random(99);
    // The resolutions the constructor accepts in this test. The fuzzed field is overwritten with
    // one of them, as any other number might end the round with an exception before the remaining
    // fields are looked at.
    const int dpis[] = { 999, 200, 300, 400, 600 };
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        PlotDevMode dm = modeltest::FuzzedDevMode(random, 9);
        // About one round in eight, roughly 19 of the 150, tests the refusal instead and ends
        // there.
        if (random() % 8 == 0) {
            // A resolution without a DEVMODE number is refused, as a conversion failure.
            dm.resolutionInDpi = 720;
            EXPECT_THROW(ImageSettings(config, dm), ConvertPrintSettingToDevModeFailure);
            continue;
        }
        dm.resolutionInDpi = static_cast<plat::SHORT>(dpis[random() % 5]);
        ImageSettings image(config, dm);
        EXPECT_TRUE(AllowedOrDefault(image.getColorMode()));
        EXPECT_TRUE(AllowedOrDefault(image.getColorFeel()));
        EXPECT_TRUE(AllowedOrDefault(image.getPrintContent()));
        EXPECT_TRUE(AllowedOrDefault(image.getQualityMode()));
        EXPECT_TRUE(AllowedOrDefault(image.getStampFontName()));
        EXPECT_TRUE(AllowedOrDefault(image.getStampLocation()));
        // The limit leaves room for the terminator: at most 259 characters in 260 units, even when
        // the fuzzed field had no terminator of its own.
        EXPECT_LT(std::wcslen(image.getStampText()->getComputedValue()), 260u);

        // The conversion works on a copy, so dm keeps the bytes from before and can show that a
        // failed conversion changed nothing.
        PlotDevMode again = dm;
        try {
            Converter({ .image = &image }).toDevMode(again);
        } catch (const ConvertPrintSettingToDevModeFailure&) {
            // A colour feel or intent the DEVMODE cannot hold: nothing was written.
            EXPECT_EQ(std::memcmp(&again, &dm, sizeof dm), 0);
            continue;
        }
        const ImageSettings reread(config, again);
        // Presets 35-38 and 45 have no DEVMODE number and read back as CUSTOM.
        const int preset = image.getImagePreset()->getComputedValue();
        // A preset of 36 makes mapped false, and both snapshots then say preset=-1, so only the
        // other settings are compared. A preset of 34 is compared like the rest. The flag must
        // come from image, since reread may already hold CUSTOM.
        const bool mapped = !(preset >= 35 && preset <= 38) && preset != 45;
        EXPECT_EQ(Snapshot(reread, mapped), Snapshot(image, mapped));
    }
}

// The model name becomes the suffix of the test name. GoogleTest takes only letters, digits and
// underscores there and needs each suffix to be unique, so a model name with a space or a hyphen
// would need converting first.
INSTANTIATE_TEST_SUITE_P(ShippedModels, ImageModelTest, ::testing::ValuesIn(modeltest::ShippedModels()),
    [](const auto& info) { return plat::ToUtf8(info.param); });

// The tree encoding stores each UTF-8 byte as one wide character with a value up to 255, so a
// stored text looks garbled until it is decoded.
TEST(Utf8Text, OneByteInEachCharacter)
{
    // An empty text has a stored form of its own, the single character 0.
    EXPECT_EQ(encodeUtf8Text(L""), L"0");
    EXPECT_EQ(encodeUtf8Text(L"A4 plan"), L"A4 plan");
    // U+00E9 is the two bytes C3 A9 in UTF-8, so one character becomes two wide ones.
    const std::wstring e = encodeUtf8Text(L"\u00e9");
    EXPECT_EQ(e, (std::wstring { wchar_t(0xC3), wchar_t(0xA9) }));
    EXPECT_EQ(decodeUtf8Text(e), L"\u00e9");
    const std::wstring text = L"\u00c4 \u20ac \U0001F600";
    // The cast is needed where u8 literals have the type char8_t, which does not convert to const
    // char* by itself. The text is 2 + 1 + 3 + 1 + 4 = 11 bytes long.
    const std::string utf8 = reinterpret_cast<const char*>(u8"\u00c4 \u20ac \U0001F600");
    const std::wstring encoded = encodeUtf8Text(text);
    // Stops the test on a different length, because the loop below indexes encoded by the length
    // of utf8.
    ASSERT_EQ(encoded.size(), utf8.size());
    // The byte goes through unsigned char because a signed char would hold C3 as -61 and never
    // equal the wide character 0xC3.
    for (std::size_t at = 0; at < utf8.size(); ++at)
        EXPECT_EQ(encoded[at], static_cast<unsigned char>(utf8[at]));
    EXPECT_EQ(decodeUtf8Text(encoded), text);
}

// The limit counts encoded bytes, not characters, and a character that does not fit whole is
// dropped whole. A cut in the middle would leave a sequence that cannot be decoded.
TEST(Utf8Text, LongTextsFitTheirBufferAtWholeCharacters)
{
    // 150 two-byte characters are 300 bytes: one too many with the terminator.
    const std::wstring encoded = encodeUtf8Text(std::wstring(150, L'\u00e9'));
    // 149 characters of two bytes make 298. The 150th would need bytes 299 and 300, and the last
    // one is taken by the terminator.
    EXPECT_EQ(encoded.size(), 298u);
    EXPECT_EQ(decodeUtf8Text(encoded), std::wstring(149, L'\u00e9'));
    // One-byte characters can fill the capacity exactly, with nothing lost to rounding.
    EXPECT_EQ(encodeUtf8Text(std::wstring(400, L'x')).size(), kUtf8TextCapacity);
    // Three-byte characters: 299 is not a multiple of 3, so the last whole one ends at 297.
    EXPECT_EQ(encodeUtf8Text(std::wstring(120, L'\u20ac')).size(), 297u);
    // Decoding has the same limit, so an overlong stored text is cut and not refused.
    EXPECT_EQ(decodeUtf8Text(std::wstring(500, L'y')).size(), kUtf8TextCapacity);
    // Bytes that are no UTF-8 decode without failing.
    EXPECT_FALSE(decodeUtf8Text(std::wstring { wchar_t(0xFF), wchar_t(0xC3) }).empty());
}

namespace {

class ImageStampTest : public modeltest::ModelTest {
};

} // namespace

// Follows the stamp text into the tree with the stamp on and off, back out of a tree, and into a
// DEVMODE field that is too short for it.
TEST_F(ImageStampTest, TreeEncodingAndConditions)
{
    PrinterConfig& config = OpenModel(L"QW7000");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.resolutionInDpi = 999;
    ImageSettings image(config, dm);
    image.getStampText()->setValue(L"\u00c4");
    const auto& stamps = image.getStamp()->getAllowedValues();
    // A model may allow only one of the two stamp states, so each branch runs only if its value is
    // on offer.
    if (std::find(stamps.begin(), stamps.end(), true) != stamps.end()) {
        image.getStamp()->setValue(true);
        // U+00C4 is C3 84 in UTF-8, in decimal 195 and 132.
        EXPECT_EQ(image.toTree().get<std::wstring>(L"settings.stampText"), (std::wstring { wchar_t(195), wchar_t(132) }));
    }
    if (std::find(stamps.begin(), stamps.end(), false) != stamps.end()) {
        image.getStamp()->setValue(false);
        const Tree tree = image.toTree();
        // Without a stamp the text node stays but is empty, while the font name is left out
        // altogether. The setting itself still holds its text, which the check after the empty
        // tree relies on.
        EXPECT_EQ(tree.get<std::wstring>(L"settings.stampText"), L"");
        EXPECT_FALSE(tree.get_optional<std::wstring>(L"settings.stampFontName"));
    }
    // A tree without the text keeps the current one as it is (it is no tree encoding).
    image.fromTree(Tree());
    // Decoding the current text here would damage it: taken as a byte, C4 opens a two-byte
    // sequence that has no second byte.
    EXPECT_STREQ(image.getStampText()->getComputedValue(), L"\u00c4");
    Tree textOnly;
    textOnly.put(L"settings.stampText", std::wstring { wchar_t(195), wchar_t(132) });
    // Cleared first, so that the character found afterwards can only come from the tree.
    image.getStampText()->setValue(L"");
    image.fromTree(textOnly);
    EXPECT_STREQ(image.getStampText()->getComputedValue(), L"\u00c4");

    // A stamp text longer than the DEVMODE field is cut there, terminator kept.
    image.getStampText()->setValue(std::wstring(300, L's').c_str());
    Converter({ .image = &image }).toDevMode(dm);
    // The field has 260 units, so 259 of the 300 characters remain beside the terminator.
    EXPECT_EQ(readTextField(dm.stampText), std::wstring(259, L's'));
}

// The printer's stored stamp: a user who may not change the printer's data gets it when it is
// mandatory, or when it is optional and the job has no stamp (optional counts as none on the
// command-protocol models); an administrator keeps the job's own stamp.
TEST_F(ImageStampTest, StoredStampFollowsTheBehaviourAndTheUser)
{
    // One case of behaviour, user and job stamp. The last two members say whether the stored stamp
    // is expected, first for ordinary models and then for command-protocol models.
    struct Row {
        const char* what;
        std::uint8_t behavior; // 0 none, 1 mandatory, 2 optional
        bool administrator;
        plat::DWORD jobStamp;
        bool stored;
        bool storedOnCommandProtocol;
    };
    // Only the optional stamp on a job without one has different answers in the last two columns.
    const Row rows[] = {
        { "mandatory", 1, false, 1, true, true },
        { "optional, job without a stamp", 2, false, 0, true, false },
        { "optional, job with a stamp", 2, false, 1, false, false },
        { "mandatory for an administrator", 1, true, 0, false, false },
        { "none", 0, false, 0, false, false },
    };
    const std::wstring stored = L"<StampAvailable>1</StampAvailable><StampText>Stored</StampText>";
    for (const std::wstring& model : modeltest::ShippedModels()) {
        for (const Row& r : rows) {
            SCOPED_TRACE(plat::ToUtf8(model) + ", " + r.what);
            PrinterConfig& config = OpenModel(model);
            {
                // The printer data is written as administrator whatever the row says. The row's
                // own role is set after this block and before ImageSettings is built, because the
                // constructor is where the stored stamp is chosen.
                plat::SetAdministratorOverride(true);
                plat::RegKey key;
                ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::PrinterDataKeyPath(config.GetPrinterName()),
                              plat::KEY_ALL_ACCESS),
                    plat::ERROR_SUCCESS);
                key.SetValue(L"StampBehavior", plat::REG_BINARY, &r.behavior, 1);
                // The settings are stored as UTF-16 bytes, low byte first and without a
                // terminator: '<' becomes 3C 00. Splitting each character by hand keeps this
                // layout the same whether wchar_t has two or four bytes.
                std::vector<unsigned char> bytes;
                for (const wchar_t c : stored) {
                    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
                    bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
                }
                key.SetValue(L"StampSettings", plat::REG_BINARY, bytes.data(), bytes.size());
            }
            plat::SetAdministratorOverride(r.administrator);
            PlotDevMode dm = modeltest::HeaderOnlyDevMode();
            dm.resolutionInDpi = 999;
            dm.stamp = r.jobStamp;
            // The job has its own text even where its stamp is off, so the text alone shows which
            // of the two stamps was used.
            writeTextField(dm.stampText, L"Own");
            const ImageSettings image(config, dm);
            const bool expected
                = IsCommandProtocolModel(config.GetPrinterModel()) ? r.storedOnCommandProtocol : r.stored;
            EXPECT_EQ(std::wstring(image.getStampText()->getComputedValue()), expected ? L"Stored" : L"Own");
            // The override outlives the row, so it is taken back here before the next printer is
            // opened.
            plat::SetAdministratorOverride(std::nullopt);
        }
    }
}

// The integer division drops the fraction before the lower limit is applied: a top margin of 7400
// gives 7, and one of 3000 gives 3, which is raised to 5.
TEST_F(ImageStampTest, StampMarginIsWholeMillimetresAtLeastFive)
{
    PrinterConfig& config = OpenModel(L"TC52");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.resolutionInDpi = 999;
    ImageSettings image(config, dm);
    EXPECT_EQ(image.getStampMargin(), std::max(config.GetTopMargin() / 1000, 5));
}

// The family hands out its preset setting as the image-preset interface, which is a preset
// setting as well: a custom preset saved through the preset operations is what the stamp
// queries of the same object then answer with.
TEST_F(ImageStampTest, PresetGetterGivesThePresetSettingWithItsStampQueries)
{
    // These checks fail at compile time if a getter returns another type. The const and non-const
    // overloads are asked separately, as each must keep its own constness.
    static_assert(std::is_same_v<decltype(std::declval<IImageSettings&>().getImagePreset()), IImagePreset*>);
    static_assert(
        std::is_same_v<decltype(std::declval<const IImageSettings&>().getImagePreset()), const IImagePreset*>);
    static_assert(std::is_base_of_v<IPresetSetting<E::IMAGE_PRESET_ENUM>, IImagePreset>);

    PrinterConfig& config = OpenModel(L"QW7000");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.resolutionInDpi = 999;
    ImageSettings image(config, dm);
    IImagePreset* stamps = image.getImagePreset();
    ASSERT_NE(stamps, nullptr);
    IPresetSetting<E::IMAGE_PRESET_ENUM>* presets = stamps;
    // Both pointers must lead to the same object, or presets saved through one would not show up
    // in the queries made through the other.
    EXPECT_EQ(dynamic_cast<IImagePreset*>(presets), stamps);
    EXPECT_EQ(std::as_const(image).getImagePreset(), stamps);

    // Only the stamp flag, the location and the text vary between calls. Font, size, colour and
    // position are read from image at the time of the call, so they always match its current
    // state. The text is passed as a hash.
    const auto builtIn = [&](bool stamp, E::STAMP_LOCATION_ENUM location, const wchar_t* text) {
        return stamps->getStampCompatiblePresets(0, 0, stamp, image.getStampFontName()->getComputedValue(),
            image.getStampFontSize()->getComputedValue(), image.getStampFontColor()->getComputedValue(), location,
            image.getStampPosition()->getComputedValue(), HashWideString(text), 0, 0, 0, false);
    };
    // The same query for the user's presets, which are known by name and not by id.
    const auto custom = [&](bool stamp, E::STAMP_LOCATION_ENUM location, const wchar_t* text) {
        return stamps->getStampCompatibleCustomPresets(0, 0, stamp, image.getStampFontName()->getComputedValue(),
            image.getStampFontSize()->getComputedValue(), image.getStampFontColor()->getComputedValue(), location,
            image.getStampPosition()->getComputedValue(), HashWideString(text), 0, 0, 0, false);
    };

    // Without a stamp every allowed id that has a built-in preset fits; an outside stamp none.
    std::vector<E::IMAGE_PRESET_ENUM> pooled;
    // Not every allowed id has a built-in preset. The pool reports a missing one by throwing, and
    // such an id is left out of the expected list.
    for (E::IMAGE_PRESET_ENUM id : presets->getAllowedValues()) {
        try {
            ImagePreset::pool().find(id);
            pooled.push_back(id);
        } catch (const PresetPool<E::IMAGE_PRESET_ENUM>::PresetNotFound&) {
        }
    }
    // The comparison depends on order, so the query has to answer with ascending ids whatever
    // order the allowed values have.
    std::sort(pooled.begin(), pooled.end());
    // With an empty list the next check would pass without showing anything.
    ASSERT_FALSE(pooled.empty());
    EXPECT_EQ(builtIn(false, E::STAMP_LOCATION_ENUM_INSIDE_PAGE, L""), pooled);
    EXPECT_TRUE(builtIn(true, E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE, L"Approved").empty());

    // A custom preset with an outside stamp, saved through the preset operations.
    image.getStamp()->setValue(true);
    image.getStampLocation()->setValue(E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE);
    image.getStampText()->setValue(L"Approved");
    // Saving takes the current values, so the stamp, its location and its text have to be set
    // before this call.
    presets->savePreset(L"Outside stamp");
    EXPECT_EQ(presets->getCustomPresetNames(), (std::list<std::wstring> { L"Outside stamp" }));
    EXPECT_EQ(
        custom(true, E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE, L"Approved"), (std::list<std::wstring> { L"Outside stamp" }));
    // A different text alone rules the preset out, and so does asking for no stamp at all.
    EXPECT_TRUE(custom(true, E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE, L"Rejected").empty());
    EXPECT_TRUE(custom(false, E::STAMP_LOCATION_ENUM_INSIDE_PAGE, L"").empty());

    presets->deletePreset(L"Outside stamp");
    EXPECT_TRUE(custom(true, E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE, L"Approved").empty());
}

namespace {

class ImageTreeTest : public modeltest::ModelTest { };

// Leaves the setting alone when the model does not offer the value, and does not report it.
// Callers must read the setting back before they rely on it.
template <class S, class V>
void SetIfAllowed(S* setting, V value)
{
    const auto& allowed = setting->getAllowedValues();
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end())
        setting->setValue(value);
}

} // namespace

// The names a stored template or preset holds the image settings under; the colour details
// and the stamp's are written only while they apply.
TEST_F(ImageTreeTest, TreeHoldsEachSettingUnderItsStoredName)
{
    PrinterConfig& config = OpenModel(L"QW7000");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.resolutionInDpi = 999;
    ImageSettings image(config, dm);
    SetIfAllowed(image.getStamp(), true);
    SetIfAllowed(image.getColorMode(), E::COLOR_MODE_ENUM_COLOR);
    SetIfAllowed(image.getColorFeel(), E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR);
    // Read back and not assumed, since any of the three values may have been unavailable on this
    // model.
    const bool stamp = image.getStamp()->getComputedValue();
    const bool colour = image.getColorMode()->getComputedValue() == E::COLOR_MODE_ENUM_COLOR;
    const bool enhanced = colour && image.getColorFeel()->getComputedValue() == E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR;

    // These ten names are there in every case, the stamp's text and behaviour included even
    // without a stamp. With the stamp, colour and the enhanced feel the list grows by six, one and
    // two to 19.
    std::vector<std::wstring> expected { L"resolution", L"colorMode", L"mirror", L"printContent", L"qualityMode",
        L"fullRasterMode", L"stamp", L"stampText", L"stampBehavior", L"useDefaultMirror" };
    if (stamp)
        expected.insert(expected.end(),
            { L"stampContent", L"stampFontName", L"stampFontSize", L"stampFontColor", L"stampPosition",
                L"stampLocation" });
    if (colour)
        expected.push_back(L"colorFeel");
    if (enhanced)
        expected.insert(expected.end(), { L"renderingIntent", L"rgbProfile" });
    std::vector<std::wstring> written;
    const Tree tree = image.toTree();
    for (const auto& [name, value] : tree.get_child(L"settings"))
        written.push_back(name);
    // Both lists are sorted because only the names matter here. A missing, extra or doubled name
    // still shows; the order has its own test.
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
}

// Stored templates are compared as trees, so the settings keep their order in them.
TEST_F(ImageTreeTest, TreeHoldsTheSettingsInTheirStoredOrder)
{
    PrinterConfig& config = OpenModel(L"RCX700");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.resolutionInDpi = 999;
    ImageSettings image(config, dm);
    SetIfAllowed(image.getStamp(), true);
    SetIfAllowed(image.getColorMode(), E::COLOR_MODE_ENUM_COLOR);
    SetIfAllowed(image.getColorFeel(), E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR);
    const bool stamp = image.getStamp()->getComputedValue();
    const bool colour = image.getColorMode()->getComputedValue() == E::COLOR_MODE_ENUM_COLOR;
    const bool enhanced = colour && image.getColorFeel()->getComputedValue() == E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR;
    // The list below is the complete one with all 19 names, so it holds only when every
    // conditional group is written.
    ASSERT_TRUE(stamp && enhanced) << "the model offers the stamp and the enhanced colour feel";

    const std::vector<std::wstring> expected { L"resolution", L"colorMode", L"mirror", L"printContent", L"qualityMode",
        L"fullRasterMode", L"stamp", L"stampContent", L"stampFontName", L"stampFontSize", L"stampFontColor",
        L"stampPosition", L"stampLocation", L"stampText", L"stampBehavior", L"colorFeel", L"renderingIntent",
        L"rgbProfile", L"useDefaultMirror" };
    auto names = [](const Tree& tree) {
        std::vector<std::wstring> written;
        for (const auto& [name, value] : tree.get_child(L"settings"))
            written.push_back(name);
        return written;
    };
    EXPECT_EQ(names(image.toTree()), expected);
    // The defaults may leave the stamp or the colour details out; the rest keep their order.
    const std::vector<std::wstring> defaults = names(image.defaultsToTree());
    std::vector<std::wstring> kept;
    // Reduces the full list to the names the defaults contain, still in stored order. Equality
    // then fails for swapped names and also for an unknown one, which would be in defaults but not
    // in kept.
    std::copy_if(expected.begin(), expected.end(), std::back_inserter(kept),
        [&](const std::wstring& name) { return std::find(defaults.begin(), defaults.end(), name) != defaults.end(); });
    EXPECT_EQ(defaults, kept);
}

// A reset gives every setting its default but the mirror's default flag and the preset.
TEST_F(ImageTreeTest, ResetRestoresTheDefaults)
{
    PrinterConfig& config = OpenModel(L"QW7000");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.resolutionInDpi = 999;
    // Several starting points, because one combination may happen to leave a setting at its
    // default, where a missing reset would go unnoticed.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ImageSettings image(config, dm);
        Combine(image, i);
        // Combine leaves the stamp behaviour alone, so it is moved here, to the last allowed
        // value.
        image.getStampBehavior()->setValue(image.getStampBehavior()->getAllowedValues().back());
        // Taken before the reset, which must leave this flag as the user set it.
        const bool useDefaultMirror = image.getUseDefaultMirror()->getComputedValue();
        image.resetToDefaults();
        auto isDefault = [](const auto* s) { return s->getComputedValue() == s->getDefaultValue(); };
        EXPECT_TRUE(isDefault(image.getResolution()));
        EXPECT_TRUE(isDefault(image.getPrintContent()));
        EXPECT_TRUE(isDefault(image.getColorMode()));
        EXPECT_TRUE(isDefault(image.getFullRasterMode()));
        EXPECT_TRUE(isDefault(image.getMirror()));
        EXPECT_TRUE(isDefault(image.getStamp()));
        EXPECT_TRUE(isDefault(image.getStampContent()));
        EXPECT_TRUE(isDefault(image.getStampFontName()));
        EXPECT_TRUE(isDefault(image.getStampFontSize()));
        EXPECT_TRUE(isDefault(image.getStampFontColor()));
        EXPECT_TRUE(isDefault(image.getStampLocation()));
        EXPECT_TRUE(isDefault(image.getStampPosition()));
        // The text is handed out as a pointer, so it is compared by content; isDefault would
        // compare the addresses.
        EXPECT_STREQ(image.getStampText()->getComputedValue(), image.getStampText()->getDefaultValue());
        EXPECT_TRUE(isDefault(image.getQualityMode()));
        EXPECT_TRUE(isDefault(image.getColorFeel()));
        EXPECT_TRUE(isDefault(image.getRenderingIntent()));
        EXPECT_TRUE(isDefault(image.getRgbProfile()));
        EXPECT_TRUE(isDefault(image.getLineThickening()));
        EXPECT_TRUE(isDefault(image.getStampBehavior()));
        EXPECT_EQ(image.getUseDefaultMirror()->getComputedValue(), useDefaultMirror);
    }
}
