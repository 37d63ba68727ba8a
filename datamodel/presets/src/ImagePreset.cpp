/*
 * Defines the built-in image presets, decides which preset fits the current image settings, and
 * moves custom presets to and from registry records. ImageValues::from takes a plain snapshot of
 * the live settings; matches compares such a snapshot with a preset, and apply writes a preset's
 * values back into the settings. save and read mirror each other: both use the same field names
 * and the same enumeration texts, and convertRecord brings older numeric records into that form.
 * The setting class reads its live values through m_family and finds built-in presets in one
 * shared pool, custom ones by name in its config.
 */
#include "presets/ImagePreset.h"

#include <algorithm>
#include <map>

#include "PresetSupport.h"
#include "dmtables/StoredValueMaps.h"
#include "units/ConversionService.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;
using namespace preset_support;

// Texts are read through a buffer of 260 characters.
std::wstring ShortText(const TaggedRegistryValue& record, const wchar_t* field)
{
    // Starts zeroed, so the result is an empty text if GetString writes nothing. With the
    // terminator, 259 characters fit, which also bounds the stamp text that read can bring back.
    wchar_t buffer[260] = {};
    record.GetString(field, buffer, 260);
    return buffer;
}

// T is deduced from both arguments, and the two must agree exactly. Where a caller names T itself,
// as for the resolution, the pointer may instead convert to ISetting<T>* by the ordinary rules.
template <class T>
void Set(ISetting<T>* setting, T value)
{
    setting->setValue(value);
}

// The text of an older enumeration number (the schema refuses numbers outside the enumeration).
template <class Fn, class Arg = void>
struct FirstArgument;
// Takes the enumeration type out of a ToString function's type: for const wchar_t*(RES_ENUM) it
// yields RES_ENUM. The general template has no body, so a function of another shape fails to
// compile.
template <class Enum>
struct FirstArgument<const wchar_t*(Enum), void> {
    using type = Enum;
};

// Fn is deduced as the function type behind the pointer, which lets FirstArgument find the
// enumeration, so callers needn't name it. The cast checks no range of its own.
template <class Fn>
const wchar_t* Convert(Fn* toString, std::int32_t number)
{
    using Enum = typename FirstArgument<Fn>::type;
    return toString(static_cast<Enum>(number));
}

// Plain function, so that InstallImage can register its address. Each call makes its own
// converter, and no state passes from one conversion to the next.
void ConvertImage(RegistryCustomPresetsService& store)
{
    ImagePresetFormatConverter converter;
    converter.convert(store);
}

} // namespace

// Copies each value out of the settings, so the result no longer follows later changes. A new
// field has to be added here as well as in matches, apply, save and read, or it is lost on one of
// those paths.
ImageValues ImageValues::from(ImagePresetMembers& f)
{
    ImageValues v;
    v.printContent = f.getPrintContent()->getValue();
    v.resolution = f.getResolution()->getValue();
    v.colorMode = f.getColorMode()->getValue();
    v.mirror = f.getMirror()->getValue();
    v.stamp = f.getStamp()->getValue();
    v.stampContent = f.getStampContent()->getValue();
    v.stampFontName = f.getStampFontName()->getValue();
    v.stampFontSize = f.getStampFontSize()->getValue();
    v.stampFontColor = f.getStampFontColor()->getValue();
    v.stampPosition = f.getStampPosition()->getValue();
    v.stampLocation = f.getStampLocation()->getValue();
    // The text setting may hold null, and a std::wstring must not be assigned from a null pointer.
    // Null becomes an empty text, so both compare equal in matches.
    const wchar_t* text = f.getStampText()->getValue();
    v.stampText = text ? text : L"";
    v.printQuality = f.getQualityMode()->getValue();
    v.colorFeel = f.getColorFeel()->getValue();
    v.renderingIntent = f.getRenderingIntent()->getValue();
    v.rgbProfile = f.getRgbProfile()->getValue();
    v.useDefaultMirror = f.getUseDefaultMirror()->getValue();
    return v;
}

// Builds the pool from a table. Values without a column, such as mirror and the stamp fields, keep
// what a new ImageValues starts with.
ImagePreset::ImagePresetPool::ImagePresetPool()
{
    using PC = E::PRINT_CONTENT_ENUM;
    using R = E::RES_ENUM;
    using CM = E::COLOR_MODE_ENUM;
    using Q = E::PRINT_QUALITY_ENUM;
    using CF = E::COLOR_FEEL_ENUM;
    using RI = E::RENDERING_INTENT_ENUM;
    using P = E::RGB_PROFILE_ENUM;
    constexpr PC pcNA = E::PRINT_CONTENT_ENUM_NOT_APPLICABLE;
    constexpr CM color = E::COLOR_MODE_ENUM_COLOR, gray = E::COLOR_MODE_ENUM_GRAYSCALE;
    constexpr Q qNA = E::PRINT_QUALITY_ENUM_NOT_APPLICABLE;
    constexpr CF cfNA = E::COLOR_FEEL_ENUM_NOT_APPLICABLE, cad = E::COLOR_FEEL_ENUM_QEL_CAD,
                 enhanced = E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR;
    constexpr RI riNA = E::RENDERING_INTENT_ENUM_NOT_APPLICABLE, perceptual = E::RENDERING_INTENT_ENUM_PERCEPTUAL;
    constexpr P pNA = E::RGB_PROFILE_ENUM_NOT_APPLICABLE, srgb = E::RGB_PROFILE_ENUM_SRGB;
    constexpr R r300 = E::RES_ENUM_RES_300dpi, r400 = E::RES_ENUM_RES_400dpi, r600 = E::RES_ENUM_RES_600dpi,
                rAuto = E::RES_ENUM_RES_AUTO;
    // The id column holds the enumerator's own number and is cast to Id below, so rows can't be
    // renumbered to close gaps such as 4 or 16. A row gives either a print content or a print
    // quality, the other being not applicable; 39 and 40 give neither, and no resolution.
    // Rendering intent and RGB profile are set just where the colour feel is enhanced colour or
    // printer default.
    const struct {
        int id;
        const wchar_t* name;
        PC printContent;
        R resolution;
        CM colorMode;
        Q quality;
        CF colorFeel;
        RI intent;
        P profile;
    } rows[] = {
        { 1, L"", E::PRINT_CONTENT_ENUM_STANDARD, r600, gray, qNA, cfNA, riNA, pNA },
        { 2, L"", E::PRINT_CONTENT_ENUM_POSTER, r600, gray, qNA, cfNA, riNA, pNA },
        { 3, L"", E::PRINT_CONTENT_ENUM_LINES_TEXT, r600, gray, qNA, cfNA, riNA, pNA },
        { 5, L"", E::PRINT_CONTENT_ENUM_PHOTO, r600, gray, qNA, cfNA, riNA, pNA },
        { 6, L"", pcNA, rAuto, color, E::PRINT_QUALITY_ENUM_AUTO, enhanced, perceptual, srgb },
        { 7, L"", pcNA, r300, gray, E::PRINT_QUALITY_ENUM_ECONOMY, cfNA, riNA, pNA },
        { 8, L"", pcNA, rAuto, color, E::PRINT_QUALITY_ENUM_ECONOMY, cad, riNA, pNA },
        { 9, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_CHECK, cad, riNA, pNA },
        { 10, L"", pcNA, rAuto, color, E::PRINT_QUALITY_ENUM_PRODUCTION, enhanced, perceptual, srgb },
        { 11, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_RELEASE, cad, riNA, pNA },
        { 12, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_PRESENTATION, enhanced, perceptual, srgb },
        { 13, L"", pcNA, r300, color, E::PRINT_QUALITY_ENUM_EXPRESS, enhanced, perceptual, srgb },
        { 14, L"", pcNA, r300, color, E::PRINT_QUALITY_ENUM_PRODUCTION_PP, enhanced, perceptual, srgb },
        { 15, L"", pcNA, r300, color, E::PRINT_QUALITY_ENUM_EXPRESS_PLUS, enhanced, perceptual, srgb },
        { 17, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_QUALITY, enhanced, perceptual, srgb },
        { 18, L"", pcNA, r300, color, E::PRINT_QUALITY_ENUM_ECONOMY_FAST, cad, riNA, pNA },
        { 19, L"", pcNA, r300, gray, E::PRINT_QUALITY_ENUM_ECONOMY_FAST, cfNA, riNA, pNA },
        { 20, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_PRODUCTION_ENHANCED, enhanced, perceptual, srgb },
        { 21, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_QUALITY_ENHANCED, enhanced, perceptual, srgb },
        { 22, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_HIGH_QUALITY_ENHANCED, enhanced, perceptual, srgb },
        { 23, L"", pcNA, r300, color, E::PRINT_QUALITY_ENUM_ECONOMY_HN_LV, cad, riNA, pNA },
        { 24, L"", pcNA, r300, gray, E::PRINT_QUALITY_ENUM_ECONOMY_HN_LV, cfNA, riNA, pNA },
        { 25, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_PRODUCTION_HN_LV, enhanced, perceptual, srgb },
        { 26, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_QUALITY_HN_LV, enhanced, perceptual, srgb },
        { 27, L"", pcNA, rAuto, color, E::PRINT_QUALITY_ENUM_AUTO_BEST, enhanced, perceptual, srgb },
        { 28, L"", E::PRINT_CONTENT_ENUM_STANDARD, r400, gray, qNA, cfNA, riNA, pNA },
        { 29, L"", E::PRINT_CONTENT_ENUM_POSTER, r400, gray, qNA, cfNA, riNA, pNA },
        { 30, L"", E::PRINT_CONTENT_ENUM_LINES_TEXT, r400, gray, qNA, cfNA, riNA, pNA },
        { 31, L"", pcNA, r400, color, E::PRINT_QUALITY_ENUM_ips12fine, cad, riNA, pNA },
        { 32, L"", pcNA, r400, gray, E::PRINT_QUALITY_ENUM_ips12fine, cfNA, riNA, pNA },
        { 33, L"", pcNA, r400, color, E::PRINT_QUALITY_ENUM_ips6fine, enhanced, perceptual, srgb },
        { 34, L"", pcNA, r400, color, E::PRINT_QUALITY_ENUM_ips6coarse, enhanced, perceptual, srgb },
        { 35, L"", E::PRINT_CONTENT_ENUM_PRINTER_DEFAULT, r400, gray, qNA, cfNA, riNA, pNA },
        { 36, L"", E::PRINT_CONTENT_ENUM_PRINTER_DEFAULT, r600, gray, qNA, cfNA, riNA, pNA },
        { 37, L"", pcNA, r400, color, E::PRINT_QUALITY_ENUM_PRINTER_DEFAULT, E::COLOR_FEEL_ENUM_PRINTER_DEFAULT,
            perceptual, srgb },
        { 38, L"", pcNA, r600, color, E::PRINT_QUALITY_ENUM_PRINTER_DEFAULT, E::COLOR_FEEL_ENUM_PRINTER_DEFAULT,
            perceptual, srgb },
        { 39, L"ImagePreset: Fast color", pcNA, E::RES_ENUM_RES_NOT_APPLICABLE, color, qNA, cfNA, riNA, pNA },
        { 40, L"ImagePreset: Fast BW", pcNA, E::RES_ENUM_RES_NOT_APPLICABLE, gray, qNA, cfNA, riNA, pNA },
        { 45, L"", pcNA, rAuto, color, E::PRINT_QUALITY_ENUM_PRINTER_DEFAULT, E::COLOR_FEEL_ENUM_PRINTER_DEFAULT,
            perceptual, srgb },
    };
    for (const auto& row : rows) {
        ImageValues v;
        v.printContent = row.printContent;
        v.resolution = row.resolution;
        v.colorMode = row.colorMode;
        v.printQuality = row.quality;
        v.colorFeel = row.colorFeel;
        v.renderingIntent = row.intent;
        v.rgbProfile = row.profile;
        add(std::make_unique<ImagePreset>(row.name, static_cast<Id>(row.id), v));
        // Keeps the ids in table order beside the presets. Both must be added together, because
        // findStampCompatible looks up each id in m_ids and dereferences what it finds.
        m_ids.push_back(static_cast<Id>(row.id));
    }
}

// Walks the pool and not allowedIds, so the result is in table order and without repeats. If
// allowedIds is 7, 2, 2, 1 and all of them are compatible, the result is 1, 2, 7. Allowed ids that
// the pool doesn't hold are passed over, and an empty allowedIds gives an empty result.
std::vector<ImagePreset::Id> ImagePreset::ImagePresetPool::findStampCompatible(bool stamp,
    E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
    E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash,
    const std::vector<Id>& allowedIds) const
{
    const StampValues given { stamp, stampFontName, stampFontSize, stampFontColor, stampLocation, stampPosition,
        stampTextHash };
    std::vector<Id> result;
    for (Id id : m_ids) {
        if (std::find(allowedIds.begin(), allowedIds.end(), id) == allowedIds.end())
            continue;
        if (dynamic_cast<const ImagePreset&>(*find(id)).isStampCompatible(given))
            result.push_back(id);
    }
    return result;
}

const ImagePreset::ImagePresetPool& ImagePreset::pool()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even if several threads arrive together. Callers get it const, so the built-in
    // presets stay as the table made them.
    static const ImagePresetPool instance;
    return instance;
}

ImagePreset::ImagePreset(std::wstring name, Id id, const ImageValues& values)
    : Preset<Id>(std::move(name), id), m_values(values)
{
}

// Takes the values one by one for read. The enumerations are distinct types, so swapping two of
// them doesn't compile, but mirror and stamp are neighbouring bools and would swap silently, and
// useDefaultMirror comes last, away from mirror. Position comes before location here, while
// StampValues has location first.
ImagePreset::ImagePreset(std::wstring name, Id id, E::PRINT_CONTENT_ENUM printContent, E::RES_ENUM resolution,
    E::COLOR_MODE_ENUM colorMode, bool mirror, bool stamp, E::STAMP_CONTENT_ENUM stampContent,
    E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
    E::STAMP_POSITION_ENUM stampPosition, E::STAMP_LOCATION_ENUM stampLocation, std::wstring stampText,
    E::PRINT_QUALITY_ENUM printQuality, E::COLOR_FEEL_ENUM colorFeel, E::RENDERING_INTENT_ENUM renderingIntent,
    E::RGB_PROFILE_ENUM rgbProfile, bool useDefaultMirror)
    : Preset<Id>(std::move(name), id)
{
    m_values.printContent = printContent;
    m_values.resolution = resolution;
    m_values.colorMode = colorMode;
    m_values.mirror = mirror;
    m_values.stamp = stamp;
    m_values.stampContent = stampContent;
    m_values.stampFontName = stampFontName;
    m_values.stampFontSize = stampFontSize;
    m_values.stampFontColor = stampFontColor;
    m_values.stampPosition = stampPosition;
    m_values.stampLocation = stampLocation;
    m_values.stampText = std::move(stampText);
    m_values.printQuality = printQuality;
    m_values.colorFeel = colorFeel;
    m_values.renderingIntent = renderingIntent;
    m_values.rgbProfile = rgbProfile;
    m_values.useDefaultMirror = useDefaultMirror;
}

// Tells whether the settings in c are what this preset would produce. Details are compared just
// where the preset's own values make them matter, so the conditions below look at p and not at c.
// With skipQuality, print content, quality and resolution drop out, and several built-in presets
// can match the same settings: 1, 2, 3 and 5 differ in print content alone.
bool ImagePreset::matches(const ImageValues& c, bool skipQuality) const
{
    const ImageValues& p = m_values;
    bool r = (skipQuality
                 || (c.printContent == p.printContent && c.printQuality == p.printQuality && c.resolution == p.resolution))
        && c.stamp == p.stamp && c.colorMode == p.colorMode && c.mirror == p.mirror
        && c.useDefaultMirror == p.useDefaultMirror;
    // A grayscale preset accepts any colour feel: for preset 7 a leftover enhanced colour in the
    // settings does no harm.
    if (p.colorMode == E::COLOR_MODE_ENUM_COLOR)
        r = r && c.colorFeel == p.colorFeel;
    // Intent and profile count for enhanced colour alone. Preset 8, with the CAD colour feel,
    // matches whatever they are, while preset 6 needs perceptual and sRGB.
    if (p.colorFeel == E::COLOR_FEEL_ENUM_QEL_ENHANCED_COLOR)
        r = r && c.renderingIntent == p.renderingIntent && c.rgbProfile == p.rgbProfile;
    // Without a stamp the remaining stamp settings are ignored, since apply leaves them untouched
    // then. The stamp flags themselves were already compared above.
    if (p.stamp)
        r = r && c.stampContent == p.stampContent && c.stampFontName == p.stampFontName
            && c.stampFontSize == p.stampFontSize && c.stampFontColor == p.stampFontColor
            && c.stampPosition == p.stampPosition && c.stampLocation == p.stampLocation && c.stampText == p.stampText;
    return r;
}

// Decides whether this preset's stamp can go together with the given one. The tests build on each
// other: after the first three returns both sides are known to stamp, so their order matters.
bool ImagePreset::isStampCompatible(const StampValues& s) const
{
    const ImageValues& p = m_values;
    constexpr auto outside = E::STAMP_LOCATION_ENUM_OUTSIDE_PAGE;
    // Just one side stamps. That is accepted unless its stamp lies outside the page; the next test
    // is the same with the sides exchanged.
    if (s.stamp && !p.stamp)
        return s.stampLocation != outside;
    if (!s.stamp && p.stamp)
        return p.stampLocation != outside;
    if (!s.stamp && !p.stamp)
        return true;
    // Both stamp, and the given stamp isn't outside the page. The same location is enough here;
    // font, colour, position and text may differ.
    if (s.stampLocation != outside)
        return p.stampLocation == s.stampLocation;
    // The given stamp is outside the page, so this preset's must be there too and look the same.
    // The text is known only by its hash, so the caller's number has to come from HashWideString
    // as well; two texts with equal hashes count as the same.
    return s.stampFontName == p.stampFontName && s.stampFontSize == p.stampFontSize
        && s.stampFontColor == p.stampFontColor && s.stampPosition == p.stampPosition
        && s.stampLocation == p.stampLocation && HashWideString(p.stampText.c_str()) == s.stampTextHash;
}

// Writes enumerations as texts and flags as 1 or 0, in a record named after the preset. read looks
// the fields up by these names, so a name changed here must change in read and convertRecord too.
void ImagePreset::save(RegistryCustomPresetsService& store)
{
    // A registry failure ends the call without a sign to the caller, and the preset in memory is
    // unchanged. Other exceptions pass through.
    try {
        const ImageValues& v = m_values;
        TaggedRegistryValue record(getName());
        record.SetString(L"id", E::IMAGE_PRESET_ENUMToString(getId()));
        record.SetString(L"printContent", E::PRINT_CONTENT_ENUMToString(v.printContent));
        record.SetString(L"resolution", E::RES_ENUMToString(v.resolution));
        record.SetString(L"colorMode", E::COLOR_MODE_ENUMToString(v.colorMode));
        record.SetBool(L"mirror", v.mirror ? 1 : 0);
        record.SetBool(L"useDefaultMirror", v.useDefaultMirror ? 1 : 0);
        record.SetBool(L"stamp", v.stamp ? 1 : 0);
        record.SetString(L"stampContent", E::STAMP_CONTENT_ENUMToString(v.stampContent));
        record.SetString(L"stampFontName", E::FONT_NAME_ENUMToString(v.stampFontName));
        record.SetString(L"stampFontSize", E::STAMP_FONT_SIZE_ENUMToString(v.stampFontSize));
        record.SetString(L"stampFontColor", E::STAMP_FONT_COLOR_ENUMToString(v.stampFontColor));
        record.SetString(L"stampPosition", E::STAMP_POSITION_ENUMToString(v.stampPosition));
        record.SetString(L"stampLocation", E::STAMP_LOCATION_ENUMToString(v.stampLocation));
        record.SetString(L"stampText", v.stampText.c_str());
        record.SetString(L"printQuality", E::PRINT_QUALITY_ENUMToString(v.printQuality));
        record.SetString(L"colorFeel", E::COLOR_FEEL_ENUMToString(v.colorFeel));
        record.SetString(L"renderingIntent", E::RENDERING_INTENT_ENUMToString(v.renderingIntent));
        record.SetString(L"rgbProfile", E::RGB_PROFILE_ENUMToString(v.rgbProfile));
        store.SavePreset(Family, record);
    } catch (const RegistryOperationFailure&) {
    }
}

void ImagePreset::remove(RegistryCustomPresetsService& store)
{
    try {
        // The record carries the preset's name and no fields. The family must be the one save
        // stores under.
        store.DeletePreset(Family, TaggedRegistryValue(getName()));
    } catch (const RegistryOperationFailure&) {
    }
}

// Reverses save. Each field goes into a local first because C++ leaves the evaluation order of
// function arguments open; reading inside the constructor call would lose the fixed order.
// InstallImage makes this function the reader for image presets.
std::unique_ptr<Preset<ImagePreset::Id>> ImagePreset::read(const TaggedRegistryValue& record)
{
    return ReadRecord(record, L"image", L"Image", [&]() -> std::unique_ptr<Preset<Id>> {
        // In the record's order.
        const Id id = E::IMAGE_PRESET_ENUMFromString(ShortText(record, L"id").c_str());
        const auto printContent = E::PRINT_CONTENT_ENUMFromString(ShortText(record, L"printContent").c_str());
        const auto resolution = E::RES_ENUMFromString(ShortText(record, L"resolution").c_str());
        const auto colorMode = E::COLOR_MODE_ENUMFromString(ShortText(record, L"colorMode").c_str());
        const bool mirror = Bool(record, L"mirror");
        const bool useDefaultMirror = Bool(record, L"useDefaultMirror");
        const bool stamp = Bool(record, L"stamp");
        const auto stampContent = E::STAMP_CONTENT_ENUMFromString(ShortText(record, L"stampContent").c_str());
        const auto stampFontName = E::FONT_NAME_ENUMFromString(ShortText(record, L"stampFontName").c_str());
        const auto stampFontSize = E::STAMP_FONT_SIZE_ENUMFromString(ShortText(record, L"stampFontSize").c_str());
        const auto stampFontColor = E::STAMP_FONT_COLOR_ENUMFromString(ShortText(record, L"stampFontColor").c_str());
        const auto stampPosition = E::STAMP_POSITION_ENUMFromString(ShortText(record, L"stampPosition").c_str());
        const auto stampLocation = E::STAMP_LOCATION_ENUMFromString(ShortText(record, L"stampLocation").c_str());
        std::wstring stampText = ShortText(record, L"stampText");
        const auto printQuality = E::PRINT_QUALITY_ENUMFromString(ShortText(record, L"printQuality").c_str());
        const auto colorFeel = E::COLOR_FEEL_ENUMFromString(ShortText(record, L"colorFeel").c_str());
        const auto renderingIntent = E::RENDERING_INTENT_ENUMFromString(ShortText(record, L"renderingIntent").c_str());
        const auto rgbProfile = E::RGB_PROFILE_ENUMFromString(ShortText(record, L"rgbProfile").c_str());
        return std::make_unique<ImagePreset>(record.GetName(), id, printContent, resolution, colorMode, mirror, stamp,
            stampContent, stampFontName, stampFontSize, stampFontColor, stampPosition, stampLocation,
            std::move(stampText), printQuality, colorFeel, renderingIntent, rgbProfile, useDefaultMirror);
    });
}

ImagePresetSetting::ImagePresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed,
    ImagePresetMembers* imageSettings, PresetConfig<Id>* config)
    : FamilyPresetSetting<Id>(L"Image", initial, defaultValue, allowed, config), m_family(imageSettings)
{
    // The setup stands in the body because m_family is set by now. While the base class
    // constructor ran it was not, and the match functions read every live value through it.
    installPresetFamilies();
    synchronize(E::IMAGE_PRESET_ENUM_CUSTOM);
}

// Shared by matchPoolPreset and apply, which must agree: the three values apply leaves unwritten
// in this case are the three that matches leaves out. Otherwise a built-in preset could fail to
// match right after being applied.
bool ImagePresetSetting::skipQuality() { return m_family->getResolution()->getSpecialValue() == -1; }

IPreset<ImagePresetSetting::Id>* ImagePresetSetting::matchPoolPreset(Id id)
{
    // The lambda takes a new snapshot and asks skipQuality each time it runs, so the comparison
    // uses the settings as they are at that moment.
    return matchingPoolPreset<ImagePreset>(ImagePreset::pool(), id, E::IMAGE_PRESET_ENUM_CUSTOM,
        [this](const ImagePreset& preset) { return preset.matches(ImageValues::from(*m_family), skipQuality()); });
}

// Compares the quality values in every case, because apply writes them for a custom preset even
// when the resolution follows the quality.
IPreset<ImagePresetSetting::Id>* ImagePresetSetting::matchCustomPreset(const std::wstring& name)
{
    return matchingCustomPreset<ImagePreset>(
        name, [this](const ImagePreset& preset) { return preset.matches(ImageValues::from(*m_family), false); });
}

std::unique_ptr<Preset<ImagePresetSetting::Id>> ImagePresetSetting::createPreset(const std::wstring& name)
{
    // The new preset takes the id this setting has at the time of the call, along with a snapshot
    // of the current settings.
    return std::make_unique<ImagePreset>(name, getComputedValue(), ImageValues::from(*m_family));
}

void ImagePresetSetting::updatePreset(Preset<Id>& preset)
{
    // The cast gives null for a preset of another kind, which is then left alone. For an image
    // preset just the values are replaced.
    if (auto* image = dynamic_cast<ImagePreset*>(&preset))
        image->setValues(ImageValues::from(*m_family));
}

namespace {

// The stamp's own values, when the preset stamps.
void SetStampValues(ImagePresetMembers& f, const ImageValues& v)
{
    // With the stamp off, the settings keep their earlier font, text and place. This goes with
    // matches, which doesn't compare them for a preset without a stamp.
    if (!v.stamp)
        return;
    Set(f.getStampContent(), v.stampContent);
    Set(f.getStampFontName(), v.stampFontName);
    Set(f.getStampFontSize(), v.stampFontSize);
    Set(f.getStampFontColor(), v.stampFontColor);
    Set(f.getStampLocation(), v.stampLocation);
    Set(f.getStampPosition(), v.stampPosition);
    // The pointer leads into v, so v must stay alive during the call. apply passes a local copy,
    // which holds even if an observer changes the preset.
    Set(f.getStampText(), v.stampText.c_str());
}

} // namespace

// Writes the chosen preset into the settings. A custom preset is found by name in the config, a
// built-in one by id in the pool. For preset 7 this means grayscale and no stamp details unless
// its stamp flag is on, then 300 dpi and economy quality, provided the resolution doesn't follow
// the quality.
void ImagePresetSetting::apply(IDependencyHandler*)
{
    const Id value = getComputedValue();
    ImagePresetMembers& f = *m_family;
    if (value == E::IMAGE_PRESET_ENUM_CUSTOM) {
        const ImagePreset* preset = nullptr;
        try {
            preset = dynamic_cast<const ImagePreset*>(getConfig()->find(getPresetName()));
        } catch (const PresetConfig<Id>::PresetNotFound&) {
            // A name the config doesn't know leaves all settings as they are.
            return;
        }
        // Reached with null when the found preset isn't an ImagePreset, since the pointer form of
        // dynamic_cast doesn't throw.
        if (!preset)
            return;
        const ImageValues v = preset->values(); // observers may replace the preset meanwhile
        Set(f.getPrintContent(), v.printContent);
        Set<E::RES_ENUM>(f.getResolution(), v.resolution);
        Set(f.getColorMode(), v.colorMode);
        Set(f.getMirror(), v.mirror);
        Set(f.getUseDefaultMirror(), v.useDefaultMirror);
        Set(f.getStamp(), v.stamp);
        Set(f.getQualityMode(), v.printQuality);
        Set(f.getColorFeel(), v.colorFeel);
        Set(f.getRenderingIntent(), v.renderingIntent);
        Set(f.getRgbProfile(), v.rgbProfile);
        SetStampValues(f, v);
        return;
    }
    // A built-in preset sets the quality values last, and not at all where the resolution
    // follows the quality (special value -1).
    const ImageValues v = dynamic_cast<const ImagePreset&>(*ImagePreset::pool().find(value)).values();
    Set(f.getColorMode(), v.colorMode);
    Set(f.getMirror(), v.mirror);
    Set(f.getUseDefaultMirror(), v.useDefaultMirror);
    Set(f.getStamp(), v.stamp);
    Set(f.getColorFeel(), v.colorFeel);
    Set(f.getRenderingIntent(), v.renderingIntent);
    Set(f.getRgbProfile(), v.rgbProfile);
    SetStampValues(f, v);
    // Asked only now, so the answer reflects the resolution setting as the colour and stamp values
    // above have left it.
    if (!skipQuality()) {
        Set(f.getPrintContent(), v.printContent);
        Set<E::RES_ENUM>(f.getResolution(), v.resolution);
        Set(f.getQualityMode(), v.printQuality);
    }
}

namespace {
// A printer default in any one of the three values makes the preset unavailable when such defaults
// aren't allowed. In the pool this rules out 35 and 36 by print content, and 37, 38 and 45 by
// quality and colour feel.
bool ImageAvailable(const ImageValues& v, bool printerDefaultsAllowed)
{
    return printerDefaultsAllowed
        || (v.printContent != E::PRINT_CONTENT_ENUM_PRINTER_DEFAULT && v.colorFeel != E::COLOR_FEEL_ENUM_PRINTER_DEFAULT
            && v.printQuality != E::PRINT_QUALITY_ENUM_PRINTER_DEFAULT);
}
} // namespace

// Meant for ids from the pool table, as the lookup result is dereferenced at once. Custom presets
// are asked about by name below.
bool ImagePresetSetting::isPresetAvailable(Id id, bool printerDefaultsAllowed)
{
    return ImageAvailable(dynamic_cast<const ImagePreset&>(*ImagePreset::pool().find(id)).values(), printerDefaultsAllowed);
}

// The name must be in the config: the PresetNotFound that apply catches is not caught here and
// reaches the caller.
bool ImagePresetSetting::isCustomPresetAvailable(const std::wstring& name, bool printerDefaultsAllowed)
{
    return ImageAvailable(dynamic_cast<const ImagePreset&>(*getConfig()->find(name)).values(), printerDefaultsAllowed);
}

// Returns a reference to a member that the next call overwrites, so a caller who needs the list
// longer must copy it. The unnamed parameters have no effect on the result.
const std::vector<ImagePresetSetting::Id>& ImagePresetSetting::getStampCompatiblePresets(int, int, bool stamp,
    E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
    E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash, int, int, int, bool)
{
    m_compatibleIds = ImagePreset::pool().findStampCompatible(stamp, stampFontName, stampFontSize, stampFontColor,
        stampLocation, stampPosition, stampTextHash, getAllowedValues());
    return m_compatibleIds;
}

// Same test for the custom presets, with names in the config's order. The allowed values play no
// part here. The returned list is refilled by the next call, so references and iterators to its
// elements don't survive that.
const std::list<std::wstring>& ImagePresetSetting::getStampCompatibleCustomPresets(int, int, bool stamp,
    E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
    E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash, int, int, int, bool)
{
    const StampValues given { stamp, stampFontName, stampFontSize, stampFontColor, stampLocation, stampPosition,
        stampTextHash };
    m_compatibleNames.clear();
    for (const std::wstring& name : getConfig()->names())
        if (dynamic_cast<const ImagePreset&>(*getConfig()->find(name)).isStampCompatible(given))
            m_compatibleNames.push_back(name);
    return m_compatibleNames;
}

// Turns one older record, which holds enumerations as numbers, into the text form that read
// expects. It writes the same fields as save; a field added there needs a value here too, taken
// from the old record or fixed.
void ImagePresetFormatConverter::convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord)
{
    // Reads the number stored under a field and writes its text under the same name. For the
    // resolution, the number is cast to RES_ENUM and RES_ENUMToString supplies the text.
    const auto text = [&](const wchar_t* field, auto toString) {
        newRecord.SetString(field, Convert(toString, Int(oldRecord, field)));
    };
    // Older id numbers: 0 to 4; anything else was a custom preset.
    newRecord.SetString(L"id",
        E::IMAGE_PRESET_ENUMToString(static_cast<E::IMAGE_PRESET_ENUM>(
            StoredImagePresetMap.ValueOr(Int(oldRecord, L"id"), E::IMAGE_PRESET_ENUM_CUSTOM))));
    // Unlike the id, these numbers go through no map: each is taken as the present enumerator's
    // number. Renumbering one of these enumerations would change what older records turn into.
    text(L"printContent", &E::PRINT_CONTENT_ENUMToString);
    text(L"resolution", &E::RES_ENUMToString);
    text(L"colorMode", &E::COLOR_MODE_ENUMToString);
    newRecord.SetBool(L"mirror", Bool(oldRecord, L"mirror") ? 1 : 0);
    // The older form has no default-mirror flag and no font colour; the reader needs both.
    newRecord.SetBool(L"useDefaultMirror", 0);
    newRecord.SetBool(L"stamp", Bool(oldRecord, L"stamp") ? 1 : 0);
    text(L"stampContent", &E::STAMP_CONTENT_ENUMToString);
    text(L"stampFontName", &E::FONT_NAME_ENUMToString);
    text(L"stampFontSize", &E::STAMP_FONT_SIZE_ENUMToString);
    newRecord.SetString(L"stampFontColor", E::STAMP_FONT_COLOR_ENUMToString(E::STAMP_FONT_COLOR_ENUM_Black));
    text(L"stampPosition", &E::STAMP_POSITION_ENUMToString);
    text(L"stampLocation", &E::STAMP_LOCATION_ENUMToString);
    newRecord.SetString(L"stampText", ShortText(oldRecord, L"stampText").c_str());
    text(L"printQuality", &E::PRINT_QUALITY_ENUMToString);
    text(L"colorFeel", &E::COLOR_FEEL_ENUMToString);
    text(L"renderingIntent", &E::RENDERING_INTENT_ENUMToString);
    text(L"rgbProfile", &E::RGB_PROFILE_ENUMToString);
}

namespace preset_support {
// The reader is a static member, shared by all configs with this id type, and must be set before
// stored image presets are read through it. The conversion is registered under the same family
// that save and remove use.
void InstallImage()
{
    PresetConfig<E::IMAGE_PRESET_ENUM>::recordReader = &ImagePreset::read;
    registerPresetFamilyConversion(ImagePreset::Family, &ConvertImage);
}
} // namespace preset_support

} // namespace vexa
