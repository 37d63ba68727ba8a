// The user's stored custom presets of each family, read when a user configuration is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DmTestSupport.h"
#include "device/UserConfig.h"
#include "plat/DebugOutput.h"
#include "presets/FamilyPresetSetting.h"
#include "presets/FinishingPreset.h"
#include "presets/ImagePreset.h"
#include "presets/MediaPreset.h"
#include "registry/RegistryCustomPresetsService.h"

using namespace vexa;

namespace {

using E = dm::CEnumerations;

// The schema text of the first value of an enumeration.
template <class Enum>
std::wstring First(const wchar_t* (*toString)(Enum))
{
    // The enumeration is deduced from the function passed in, so a call names only its ToString.
    // This relies on 0 being a value with a text.
    return toString(static_cast<Enum>(0));
}

// Leaves out the two fields for dynamic media, which a test adds where it needs them.
TaggedRegistryValue MediaRecord(const std::wstring& name)
{
    TaggedRegistryValue record(name);
    record.SetString(L"id", First(&E::MEDIA_PRESET_ENUMToString));
    record.SetString(L"mediaType", First(&E::MEDIA_TYPE_ENUMToString));
    record.SetString(L"mediaSize", L"A4");
    record.SetString(L"mediaSource", First(&E::MEDIA_SOURCE_ENUMToString));
    return record;
}

TaggedRegistryValue JobRecord(const std::wstring& name)
{
    TaggedRegistryValue record(name);
    record.SetString(L"id", First(&E::JOB_PRESET_ENUMToString));
    record.SetBool(L"collate", 1);
    record.SetString(L"pageOrder", First(&E::PAGEORDER_ENUMToString));
    return record;
}

// Without the flags the four "Enabled" fields are missing and the record is otherwise complete, so
// a refusal can only be due to them.
TaggedRegistryValue LayoutRecord(const std::wstring& name, bool withFlags)
{
    TaggedRegistryValue record(name);
    record.SetString(L"id", First(&E::LAYOUT_PRESET_ENUMToString));
    record.SetString(L"cutMethod", L"STANDARD");
    record.SetInt(L"cutLengthInMicrons", 0);
    record.SetInt(L"leadingEdgeInMicrons", 0);
    record.SetInt(L"trailingEdgeInMicrons", 0);
    record.SetString(L"rotation", First(&E::ROTATION_ENUMToString));
    record.SetString(L"alignment", First(&E::ALIGNMENT_ENUMToString));
    record.SetInt(L"HShift", 0);
    record.SetInt(L"VShift", 0);
    record.SetString(L"scaleStrategy", First(&E::SCALE_STRATEGY_ENUMToString));
    record.SetFloat(L"scaleX", 100.0f);
    record.SetFloat(L"scaleY", 100.0f);
    if (withFlags) {
        record.SetBool(L"alignmentEnabled", 0);
        record.SetBool(L"shiftEnabled", 0);
        record.SetBool(L"leadingEdgeEnabled", 0);
        record.SetBool(L"trailingEdgeEnabled", 0);
    }
    return record;
}

// The font colour is the one field that can be left out, and the stamp text is written at whatever
// length it has.
TaggedRegistryValue ImageRecord(const std::wstring& name, bool withFontColor, const std::wstring& stampText)
{
    TaggedRegistryValue record(name);
    record.SetString(L"id", First(&E::IMAGE_PRESET_ENUMToString));
    record.SetString(L"printContent", First(&E::PRINT_CONTENT_ENUMToString));
    record.SetString(L"resolution", First(&E::RES_ENUMToString));
    record.SetString(L"colorMode", First(&E::COLOR_MODE_ENUMToString));
    record.SetBool(L"mirror", 0);
    record.SetBool(L"useDefaultMirror", 0);
    record.SetBool(L"stamp", 1);
    record.SetString(L"stampContent", First(&E::STAMP_CONTENT_ENUMToString));
    record.SetString(L"stampFontName", First(&E::FONT_NAME_ENUMToString));
    record.SetString(L"stampFontSize", First(&E::STAMP_FONT_SIZE_ENUMToString));
    if (withFontColor)
        record.SetString(L"stampFontColor", First(&E::STAMP_FONT_COLOR_ENUMToString));
    record.SetString(L"stampPosition", First(&E::STAMP_POSITION_ENUMToString));
    record.SetString(L"stampLocation", First(&E::STAMP_LOCATION_ENUMToString));
    record.SetString(L"stampText", stampText);
    record.SetString(L"printQuality", First(&E::PRINT_QUALITY_ENUMToString));
    record.SetString(L"colorFeel", First(&E::COLOR_FEEL_ENUMToString));
    record.SetString(L"renderingIntent", First(&E::RENDERING_INTENT_ENUMToString));
    record.SetString(L"rgbProfile", First(&E::RGB_PROFILE_ENUMToString));
    return record;
}

// "fold" lists the fold fields written, in the record's order.
TaggedRegistryValue FinishingRecord(const std::wstring& name, const std::vector<std::wstring>& fold)
{
    TaggedRegistryValue record(name);
    record.SetString(L"id", First(&E::FINISHING_PRESET_ENUMToString));
    record.SetString(L"mediaDeposit", L"FOLDER");
    // A name not handled by one of the branches is written as the integer 7000. That covers the
    // edge and packet sizes, but a misspelt field name would be written the same way without
    // notice. An empty list gives a record with no fold fields.
    for (const std::wstring& field : fold) {
        if (field == L"foldMethod")
            record.SetString(L"foldMethod", First(&E::DRAWING_METHOD_ENUMToString));
        else if (field == L"foldOption")
            record.SetString(L"foldOption", First(&E::FOLD_DIRECTION_ENUMToString));
        else if (field == L"foldDeposit")
            record.SetString(L"foldDeposit", First(&E::FOLD_DEPOSIT_ENUMToString));
        else if (field == L"binding")
            record.SetString(L"binding", First(&E::BINDING_ENUMToString));
        else if (field == L"useDefaultPackageSize")
            record.SetBool(L"useDefaultPackageSize", 1);
        else
            record.SetInt(field.c_str(), 7000);
    }
    return record;
}

// Holds no field for the punch size, so a record with the full list is complete except for that
// one value.
const std::vector<std::wstring> kFoldFields = { L"foldMethod", L"foldOption", L"foldDeposit", L"binding",
    L"bindingEdgeSize", L"foldPacketWidth", L"foldPacketLength", L"useDefaultPackageSize" };

// Works on its own copy of the list, so the shared constant stays as it is.
std::vector<std::wstring> Without(std::vector<std::wstring> fields, const std::wstring& field)
{
    std::erase(fields, field);
    return fields;
}

class DmCustomPresetRecords : public dmtest::DmTest {
protected:
    // The families are installed before a test builds a UserConfig, because its construction
    // already reads their records.
    void SetUp() override
    {
        DmTest::SetUp();
        installPresetFamilies();
        m_printer = AddModelPrinter(L"QW7000");
    }

    // The calls below use family 0 for media, 1 for layout, 2 for job, 3 for image and 4 for
    // finishing records.
    void Store(std::int32_t family, const TaggedRegistryValue& record)
    {
        RegistryCustomPresetsService(m_printer.c_str(), nullptr).SavePreset(family, record);
    }

    std::wstring m_printer;
};

TEST_F(DmCustomPresetRecords, EachFamilyLoadsWhatItCanRead)
{
    // "B" is stored before "A" so that the check of the order can tell the stored order from a
    // sorted one.
    Store(2, JobRecord(L"B"));
    Store(2, JobRecord(L"A"));
    Store(3, ImageRecord(L"no colour", false, L""));
    Store(3, ImageRecord(L"long text", true, std::wstring(300, L'x')));
    Store(4, FinishingRecord(L"deposit only", {}));
    Store(4, FinishingRecord(L"no punch size", kFoldFields));
    Store(4, FinishingRecord(L"no package flag", Without(kFoldFields, L"useDefaultPackageSize")));
    Store(1, LayoutRecord(L"flags", true));
    Store(1, LayoutRecord(L"no flags", false));
    // Complete apart from its id, so that nothing but the unknown enumeration text can cause the
    // record to be skipped.
    TaggedRegistryValue bad(L"bad id");
    bad.SetString(L"id", L"NO_SUCH_PRESET");
    bad.SetBool(L"collate", 1);
    bad.SetString(L"pageOrder", First(&E::PAGEORDER_ENUMToString));
    Store(2, bad);

    // Has to exist before the user configuration, since the traces are written while that is being
    // built.
    plat::DebugOutputCapture debug;
    UserConfig user(m_printer.c_str(), nullptr);

    // No "Media" subkey: an empty family and one trace of the load.
    EXPECT_TRUE(user.mediaPresets().names().empty());
    const std::wstring trace = L"\r\ncatch(RegistryOperationFailure& - PresetConfig: LoadPresets\r\n)";
    const auto texts = debug.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), trace), 1);
    // A record with a field missing is rejected with its family's trace, once per record; an
    // unknown enumeration text is no registry failure and writes none.
    const auto rejected = [&](const wchar_t* family) {
        const std::wstring text
            = std::wstring(L"\r\ncatch(RegistryOperationFailure& - PresetConfig: create ") + family + L" presets\r\n)";
        return std::count(texts.begin(), texts.end(), text);
    };
    // One image record lacks its font colour and one layout record its flags. The finishing
    // records lack fields too, but only from the fold group, which does not cost them the preset.
    // The bad job record fails on its id and leaves no trace.
    EXPECT_EQ(rejected(L"image"), 1);
    EXPECT_EQ(rejected(L"layout"), 1);
    EXPECT_EQ(rejected(L"finishing"), 0);
    EXPECT_EQ(rejected(L"job"), 0);

    // Enumeration order kept; a record whose id is no value of its enumeration is skipped (the
    // others of its family load, and the user configuration is built).
    EXPECT_EQ(std::vector<std::wstring>(user.jobPresets().names().begin(), user.jobPresets().names().end()),
        (std::vector<std::wstring> { L"B", L"A" }));
    EXPECT_NE(user.jobPresets().find(L"A"), nullptr);

    EXPECT_FALSE(user.imagePresets().contains(L"no colour"));
    // The cast gives null both when the preset is not found and when it has another type, so the
    // assertion below covers the two cases.
    const auto* image = dynamic_cast<ImagePreset*>(user.imagePresets().find(L"long text"));
    ASSERT_NE(image, nullptr);
    // The text of 300 characters is cut to 259 and the preset is still loaded, unlike a record
    // with a missing field.
    EXPECT_EQ(image->values().stampText, std::wstring(259, L'x'));

    const auto* depositOnly = dynamic_cast<FinishingPreset*>(user.finishingPresets().find(L"deposit only"));
    ASSERT_NE(depositOnly, nullptr);
    EXPECT_EQ(depositOnly->getFoldValues(), nullptr);
    const auto* noPunch = dynamic_cast<FinishingPreset*>(user.finishingPresets().find(L"no punch size"));
    ASSERT_NE(noPunch, nullptr);
    ASSERT_NE(noPunch->getFoldValues(), nullptr);
    // A missing punch size is read as 0 and the other fold values are kept.
    EXPECT_EQ(noPunch->getFoldValues()->bindingEdgeForPunchSize, 0);
    EXPECT_EQ(noPunch->getFoldValues()->foldPacketWidth, 7000);
    const auto* noFlag = dynamic_cast<FinishingPreset*>(user.finishingPresets().find(L"no package flag"));
    ASSERT_NE(noFlag, nullptr);
    // A missing package flag costs the whole fold group, although the other seven fields are
    // there; the preset itself stays. Callers must therefore expect a null pointer even from a
    // record that does hold fold fields.
    EXPECT_EQ(noFlag->getFoldValues(), nullptr);

    EXPECT_TRUE(user.layoutPresets().contains(L"flags"));
    EXPECT_FALSE(user.layoutPresets().contains(L"no flags"));
}

TEST_F(DmCustomPresetRecords, MediaDynamicNames)
{
    // An empty name for the dynamic medium has to give the same result as no such field at all: a
    // null pointer and not an empty text.
    TaggedRegistryValue empty = MediaRecord(L"empty dynamic");
    empty.SetString(L"dynamicMediaType", L"");
    Store(0, empty);
    // Without "dynamicMediaType" (as the conversion of older records writes them): loaded, with
    // no dynamic medium.
    Store(0, MediaRecord(L"older"));
    TaggedRegistryValue named = MediaRecord(L"named");
    named.SetString(L"dynamicMediaType", L"Bond 80");
    named.SetString(L"dynamicMediaSize", L"914 mm");
    Store(0, named);

    // Built after the three records are stored, since the presets are read at construction.
    UserConfig user(m_printer.c_str(), nullptr);
    const auto* first = dynamic_cast<MediaPreset*>(user.mediaPresets().find(L"empty dynamic"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDynamicMediaType(), nullptr);
    EXPECT_EQ(first->getDynamicMediaSize(), nullptr);
    const auto* older = dynamic_cast<MediaPreset*>(user.mediaPresets().find(L"older"));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->getDynamicMediaType(), nullptr);
    const auto* withNames = dynamic_cast<MediaPreset*>(user.mediaPresets().find(L"named"));
    ASSERT_NE(withNames, nullptr);
    ASSERT_NE(withNames->getDynamicMediaType(), nullptr);
    ASSERT_NE(withNames->getDynamicMediaSize(), nullptr);
    EXPECT_TRUE(withNames->isAvailable());
}

} // namespace
