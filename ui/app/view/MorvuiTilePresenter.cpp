/*
 * Turns the model's settings into the titles, icons and item lists that the tiles show. For a
 * composite tile, GetTileIcon and GetTileTitle map its name to an index and ask a short-lived
 * ComposedRules object, which reads several settings by name and forms a resource key or a text of
 * one or two lines. Plain settings go through GetValueText and GetValueIcon instead. Both routes
 * build value texts with GetSettingValueText, so the key form is kept in one place. A setting that
 * does not exist mostly yields an empty text or icon 0 rather than an error. The free functions at
 * the end build selectable item lists from the same model or from given names.
 */
#include "view/MorvuiTilePresenter.h"

#include "core/UiLog.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "resources/NumberText.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "view/PaperSizeText.h"
#include "view/ValueIcons.h"

#include "device/Feeder.h"
#include "device/Media.h"
#include "device/PrinterStatus.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "families/IOriginalSettings.h"
#include "units/ConversionService.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include "settings/ModelGroups.h"

namespace {

const wchar_t* const kMediaSizeKeyPrefix = L"text.mediaSize.";
// Ends the first line of a two-line title. Several rules append it before they know whether a
// second line follows, so a title may end with it.
const wchar_t* const kCrLf = L"\r\n";

// Searching backwards from position 0 can match at the very start alone, so this is a prefix test
// that does not scan the rest of the text.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

std::wstring Text(ResourceManager* resources, const std::wstring& key) { return resources->GetText(key.c_str()); }

// A dynamic entry's name, or its text when the name is itself a media-size text key.
std::wstring ResolvedName(ResourceManager* resources, const std::wstring& name)
{
    // For example, "text.mediaSize.A4" is looked up as a key, while a plain name such as "Blue
    // roll" is returned unchanged.
    return StartsWith(name, kMediaSizeKeyPrefix) ? Text(resources, name) : name;
}

// The feeder of a media source, or null when the printer has none.
vexa::IFeeder* FeederOf(vexa::IPrinterConfig* config, int source)
{
    if (!config)
        return nullptr;
    // A source without a feeder is an expected case and becomes null. Exceptions of other types
    // pass through to the caller.
    try {
        return config->GetFeeder(source);
    } catch (const vexa::ObjectNotFoundInCollection&) {
        return nullptr;
    }
}

// What the composed rules read of the model, with the resource manager of its language.
class ComposedRules {
public:
    // The model and the presenter are kept by reference, so the object must not outlive them. The
    // resource manager is chosen once from the language at this moment; a later change of language
    // needs a new object.
    ComposedRules(Model& model, const MorvuiTilePresenter& tiles)
        : m_model(model)
        , m_tiles(tiles)
        , m_resources(ResourceManager::GetInstance(model.GetLanguage()))
    {
    }

    SettingStrategy* Find(const wchar_t* name) const { return m_model.GetStrategy(name); }
    template<class T>
    T* As(const wchar_t* name) const
    {
        // A dynamic_cast of null gives null, so one test of the result covers both a missing
        // setting and one of another type.
        return dynamic_cast<T*>(Find(name));
    }
    // The strategy must not be null. Callers test the result of Find or As first, or use ValueOr.
    static int Value(SettingStrategy* strategy) { return strategy->GetComputedValue(); }
    // The value of a setting, `missing` when it does not exist.
    int ValueOr(const wchar_t* name, int missing) const
    {
        // The fallback is part of each rule: a missing switch can count as off with 0 or as on
        // with 1, depending on what the caller passes.
        SettingStrategy* strategy = Find(name);
        return strategy ? Value(strategy) : missing;
    }
    std::wstring ValueName(SettingStrategy* strategy) const { return strategy->ValueToText(Value(strategy)); }
    std::wstring ValueText(const wchar_t* name) const
    {
        SettingStrategy* strategy = Find(name);
        // The value's name is turned into a text key through the presenter, so a composed title
        // and a plain one word the same value alike.
        return strategy ? m_tiles.GetSettingValueText(name, m_resources, ValueName(strategy)) : std::wstring();
    }
    // The leading :: selects the free function. Without it, the name would find this member, which
    // does not take two arguments.
    std::wstring Text(const std::wstring& key) const { return ::Text(m_resources, key); }
    std::wstring Format(const wchar_t* key, std::vector<std::wstring> args) const
    {
        return ResourceManager::FormatText(Text(key), std::move(args));
    }
    std::wstring UnitText() const { return Text(m_model.IsMetric() ? L"text.general.mm" : L"text.general.inch"); }
    std::wstring Length(int microns) const { return m_model.FormatLength(microns, 1); }
    // A missing setting counts as 0, so the printer-default wording and pictures are left out when
    // the model has no such setting.
    bool UsesPrinterDefaults() const { return ValueOr(ui_const::kUsePrinterDefaults, 0) > 0; }
    bool Applicable(SettingStrategy* strategy) const { return m_model.IsSettingAvailable(strategy); }
    int Language() const { return m_resources->GetLanguage(); }
    Model& GetModel() const { return m_model; }
    ResourceManager* Resources() const { return m_resources; }

    // Icon keys; the empty key when the rule forms none.
    std::wstring CutSizeIcon() const;
    std::wstring PositioningIcon() const;
    std::wstring ScalingIcon(bool softProof) const;
    std::wstring QualityIcon() const;
    std::wstring DestinationIcon() const;
    std::wstring FoldingIcon() const;
    // Rules that may give no icon at all (0): false then.
    bool MediaSourceIcon(std::wstring& key) const;
    bool StampingIcon(std::wstring& key) const;
    bool ColorModeIcon(std::wstring& key) const;

    std::wstring CutSizeTitle() const;
    std::wstring PositioningTitle() const;
    std::wstring ScalingTitle(bool softProof) const;
    std::wstring QualityTitle() const;
    std::wstring DestinationTitle() const;
    std::wstring MediaSourceTitle() const;
    std::wstring StampingTitle() const;
    std::wstring ColorModeTitle() const;
    std::wstring FoldingTitle() const;

private:
    bool ContentDecidesQuality() const;
    std::wstring ScaleText(int factor) const;
    std::wstring ScalingPageSizeText(int format, int orientation) const;

    Model& m_model;
    const MorvuiTilePresenter& m_tiles;
    ResourceManager* m_resources;
};

std::wstring ComposedRules::CutSizeIcon() const
{
    SettingStrategy* cutMethod = Find(ui_const::kCutMethod);
    bool printerDefault = false;
    if (UsesPrinterDefaults()) {
        // A strip-enabled setting that is missing counts as off.
        printerDefault
            = ValueOr(ui_const::kLeadingStripEnabled, 0) == 0 || ValueOr(ui_const::kTrailingStripEnabled, 0) == 0;
        if (!printerDefault && cutMethod)
            printerDefault = Value(cutMethod) == 3;
    }
    // This is settled before the cut method is required, so the printer-default picture can show
    // even when there is no cut method.
    if (printerDefault)
        return L"icon.printerDefault";
    if (!cutMethod)
        return {};
    // The key has three parts after its prefix: the method's name, then one word for each strip. A
    // leading strip of 5000 and a missing trailing strip end it with "LeadingEdge.NoTrailingEdge".
    return L"icon.cutMethod." + ValueName(cutMethod) + L"."
        + (ValueOr(ui_const::kLeadingStrip, 0) != 0 ? L"LeadingEdge" : L"NoLeadingEdge") + L"."
        + (ValueOr(ui_const::kTrailingStrip, 0) != 0 ? L"TrailingEdge" : L"NoTrailingEdge");
}

std::wstring ComposedRules::CutSizeTitle() const
{
    std::wstring title;
    auto* cutMethod = As<CutMethodStrategy>(ui_const::kCutMethod);
    auto* cutLength = As<CutLengthStrategy>(ui_const::kCutLength);
    // The first line needs both settings. Without them, the title starts with the strip line.
    if (cutMethod && cutLength) {
        std::wstring length, unit;
        // Method 2 is the one case that shows a measured length with its unit. Any other method
        // shows its own name, and the unit stays empty.
        if (Value(cutMethod) == 2) {
            if (m_model.IsMetric()) {
                length = Length(Value(cutLength));
            } else {
                using namespace ConversionService;
                // Both limits go through rounded text and back to numbers before they bound the
                // converted length, so the clamping works with rounded inch limits rather than the
                // exact converted ones.
                const double minimum = ParseDouble(FormatRounded(MicronToInch(cutLength->GetMinimum()), 1, 1).c_str());
                const double maximum = ParseDouble(FormatRounded(MicronToInch(cutLength->GetMaximum()), 2, 1).c_str());
                length = FormatClamped(MicronToInch(Value(cutLength)), minimum, maximum, 0.1, 1);
            }
            unit = L" " + UnitText();
        } else {
            length = ValueText(ui_const::kCutMethod);
        }
        title = Format(L"text.general.cutSize.tile", { length, unit }) + kCrLf;
    }
    auto* leading = As<LeadingStripStrategy>(ui_const::kLeadingStrip);
    auto* trailing = As<TrailingStripStrategy>(ui_const::kTrailingStrip);
    vexa::IPrinterConfig* config = m_model.GetPrinterConfig();
    // The strip line needs both strip settings and is left out for command-protocol models. A null
    // configuration does not suppress it, and the test for null must come before the model is
    // read.
    if (!leading || !trailing || (config && vexa::IsCommandProtocolModel(config->GetPrinterModel())))
        return title;
    int lead = Value(leading);
    int trail = Value(trailing);
    SettingStrategy* leadEnabled = Find(ui_const::kLeadingStripEnabled);
    SettingStrategy* trailEnabled = Find(ui_const::kTrailingStripEnabled);
    // A missing switch counts as on, so a strip without a switch keeps its length.
    const bool leadOn = !leadEnabled || Value(leadEnabled) != 0;
    const bool trailOn = !trailEnabled || Value(trailEnabled) != 0;
    const bool defaults = UsesPrinterDefaults();
    // The switches affect the lengths under printer defaults alone. With a leading strip of 5000
    // and its switch off, the length becomes 0 here, but stays 5000 when printer defaults are not
    // in use.
    if (defaults) {
        if (leadEnabled && !leadOn)
            lead = 0;
        if (trailEnabled && !trailOn)
            trail = 0;
    }
    // Two strips share one text without lengths, while a single strip is shown with its length and
    // unit. When neither remains, the switches choose between the printer-default text and the
    // no-strip text; the former needs both switches off.
    if (lead != 0 && trail != 0)
        title += Text(L"text.leadingAndTailingStrips");
    else if (lead != 0)
        title += Format(L"text.leadingStrip_value", { Length(lead), UnitText() });
    else if (trail != 0)
        title += Format(L"text.trailingStrip_value", { Length(trail), UnitText() });
    else
        title += Text(!leadOn && !trailOn ? L"text.printerDefaultStrip" : L"text.noStrip");
    return title;
}

std::wstring ComposedRules::PositioningIcon() const
{
    // A missing alignment switch counts as on, which leads to the picture of the alignment itself.
    if (UsesPrinterDefaults() && ValueOr(ui_const::kAlignmentEnabled, 1) == 0)
        return L"icon.alignment.PRINTER_DEFAULT";
    if (SettingStrategy* alignment = Find(ui_const::kAlignment))
        return L"icon.alignment." + ValueName(alignment);
    return {};
}

std::wstring ComposedRules::PositioningTitle() const
{
    const bool defaults = UsesPrinterDefaults();
    const bool alignmentOff = ValueOr(ui_const::kAlignmentEnabled, 1) == 0;
    const bool shiftOn = ValueOr(ui_const::kShiftEnabled, 1) != 0;
    std::wstring title;
    // The printer-default text needs both conditions: defaults in use and alignment switched off.
    // Otherwise the alignment's own value is named.
    if (As<AlignmentStrategy>(ui_const::kAlignment))
        title = (defaults && alignmentOff ? Text(L"text.alignment.printerdefault") : ValueText(ui_const::kAlignment))
            + kCrLf;
    SettingStrategy* vertical = Find(ui_const::kShiftVertical);
    SettingStrategy* horizontal = Find(ui_const::kShiftHorizontal);
    // The shift line needs both directions. If one is missing, the title ends after the alignment
    // line.
    if (!vertical || !horizontal)
        return title;
    // With shifting off, the stored distances are not shown. Under printer defaults the second
    // line says so; otherwise there is no second line.
    if (!shiftOn)
        return defaults ? title + Text(L"text.positioning.printerDefault") : title;
    const int v = Value(vertical);
    const int h = Value(horizontal);
    // Zero means no shift in that direction. A vertical 0 with a horizontal 3000 shows the
    // horizontal distance, while two non-zero distances share a text without figures.
    if (v == 0 && h == 0)
        title += Text(L"text.positioning.noShift");
    else if (v != 0 && h != 0)
        title += Text(L"text.positioning.shift");
    else if (h != 0)
        title += Format(L"text.positioning.horizontalShift", { Length(h), UnitText() });
    else
        title += Format(L"text.positioning.verticalShift", { Length(v), UnitText() });
    return title;
}

std::wstring ComposedRules::ScalingIcon(bool softProof) const
{
    const std::wstring custom = L"icon.scaling.custom";
    // Without a scale mode, or in the default case without both factors, the custom picture is the
    // fallback, so this rule does not return an empty key.
    auto* mode = As<ScaleModeStrategy>(ui_const::kScaleMode);
    if (!mode)
        return custom;
    SettingStrategy* xs = Find(ui_const::kScaleXCustom);
    SettingStrategy* ys = Find(ui_const::kScaleYCustom);
    switch (Value(mode)) {
    case 3:
        return L"icon.scaling.printerdefault";
    case 1:
        // Soft proof looks at the computed factors even in mode 1. With x at 100000, a y of 100000
        // or -1000 gives the unscaled picture; x at 70700 gives the custom one.
        if (softProof && xs && ys) {
            const int x = Value(xs), y = Value(ys);
            return x == 100000 && (y == x || y == -1000) ? L"icon.scaling.none" : custom;
        }
        return L"icon.scaling.auto";
    case 2:
        return L"icon.scaling.auto";
    default: {
        if (!xs || !ys)
            return custom;
        const int x = Value(xs), y = Value(ys);
        return (x == 100000 && y == x) || y == -1000 ? L"icon.scaling.none" : custom;
    }
    }
}

// A scale factor (thousandths of a percent) with as many decimals as it needs, in the language's
// decimal form.
std::wstring ComposedRules::ScaleText(int factor) const
{
    // The last digits decide the number of decimals: 12345 gives "12.345", 33330 gives "33.33" and
    // 70700 gives "70.7". A whole percentage such as 100000 is first written as "100.0".
    const int precision = factor % 10 != 0 ? 3 : factor % 100 != 0 ? 2 : 1;
    std::wostringstream out;
    out << std::fixed << std::setprecision(precision) << static_cast<float>(factor) / 1000.0f;
    std::wstring text = out.str();
    // The ending is removed before the separator is localised, because the test looks for a dot.
    // "100.0" becomes "100".
    if (StringEndsWith(text, L".0"))
        text.erase(text.size() - 2);
    return LocalizeDecimalSeparator(text, Language());
}

// The scaling page size's text in the orientation: the custom scaling page size's dimensions,
// the user-defined size's, or the standard format's name.
std::wstring ComposedRules::ScalingPageSizeText(int format, int orientation) const
{
    const PaperSizeText texts(m_model);
    vexa::IOriginalSettings* original = m_model.GetOriginalSettings();
    // Formats 2 and 81 take their dimensions from the original settings. When these or the size
    // itself are null, the text is empty.
    if (format == 2) {
        const vexa::ICustomPageSize* size = original ? original->getCustomScalingPageSize() : nullptr;
        return size ? texts.FormatDimensions(*size, orientation) : std::wstring();
    }
    if (format == 81) {
        // The user-defined size that scaling aims at, which the model keeps apart from the
        // document's own user-defined page size: that one would name a size the page is not
        // scaled to.
        const vexa::IUserDefinedPageSize* size = original ? original->getUserDefinedScalingPageSize() : nullptr;
        return size ? texts.FormatSize(*size) : std::wstring();
    }
    // The remaining formats are named from their number and the orientation, without the original
    // settings.
    return texts.FormatName(format, orientation);
}

std::wstring ComposedRules::ScalingTitle(bool softProof) const
{
    auto* mode = As<ScaleModeStrategy>(ui_const::kScaleMode);
    if (!mode)
        return {};
    const int m = Value(mode);
    SettingStrategy* xs = Find(ui_const::kScaleXCustom);
    SettingStrategy* ys = Find(ui_const::kScaleYCustom);
    std::wostringstream out;
    out << std::fixed << std::setprecision(3);
    // Mode 3 has its own text under printer defaults alone. Without them it falls through to the
    // last branch and is described by its custom factors.
    if (m == 3 && UsesPrinterDefaults()) {
        out << Text(L"text.scale.printerdefault");
    } else if (m == 1) {
        // The x factor must exist even when its value is not shown, and y is not read in this
        // mode. Soft proof adds the computed factor on a second line; otherwise the text refers to
        // the media.
        if (xs) {
            if (softProof)
                out << Format(L"text.scaling.auto", { L"" }) << kCrLf << static_cast<float>(Value(xs)) / 1000.0f
                    << L"%";
            else
                out << Format(L"text.scaling.auto", { Text(L"text.scaling.tomedia") });
        }
    } else if (m == 2) {
        SettingStrategy* orientation = Find(ui_const::kScalingPageOrientation);
        SettingStrategy* size = Find(ui_const::kScalingPageSize);
        if (orientation && size) {
            std::wstring text = ScalingPageSizeText(Value(size), Value(orientation));
            // Tiles show the size on one line, so each tag becomes a space: "A3<BR/>Landscape"
            // gives "A3 Landscape". The 5 is the tag's length, and the loop ends because the
            // replacement contains no tag.
            for (std::size_t at; (at = text.find(L"<BR/>")) != std::wstring::npos;)
                text.replace(at, 5, L" ");
            out << text;
        }
    } else if (xs && ys) {
        const int x = Value(xs), y = Value(ys);
        if (x == 100000 && y == 100000) {
            out << Text(L"text.scaling.none");
        } else {
            // A y of -1000 stands for no separate vertical factor. So x 50000 with y 70700 gives
            // two figures, "50" and "70.7", while y -1000 or y 50000 gives the single figure "50".
            const bool anisotropic = static_cast<float>(x) != static_cast<float>(y) && y != -1000;
            if (anisotropic)
                out << Format(L"text.scaling.custom.aniso", { ScaleText(x), ScaleText(y) });
            else
                out << Format(L"text.scaling.custom.iso", { ScaleText(x) });
        }
    }
    std::wstring title = out.str();
    if (StringEndsWith(title, L".0%"))
        title.erase(title.size() - 3, 2);
    return LocalizeDecimalSeparator(title, Language());
}

bool ComposedRules::ContentDecidesQuality() const
{
    // The answer is false in one case: print content exists, allows a single value and stands at
    // 0. Print quality then takes over. A missing print content setting gives true.
    auto* content = As<PrintContentStrategy>(ui_const::kPrintContent);
    return !(content && content->GetAllowedValues().size() == 1 && Value(content) == 0);
}

std::wstring ComposedRules::QualityIcon() const
{
    const bool content = ContentDecidesQuality();
    SettingStrategy* strategy = Find(content ? ui_const::kPrintContent : ui_const::kPrintQuality);
    if (!strategy)
        return {};
    // The two settings have separate icon families, so the prefix must switch together with the
    // strategy whose value name follows it.
    return (content ? L"icon.quality." : L"icon.printQuality.") + ValueName(strategy);
}

std::wstring ComposedRules::QualityTitle() const
{
    SettingStrategy* content = Find(ui_const::kPrintContent);
    SettingStrategy* quality = Find(ui_const::kPrintQuality);
    // All three settings are required, although one of the first two supplies no text, so a
    // partial set gives an empty title.
    if (!content || !quality || !Find(ui_const::kResolution))
        return {};
    const bool contentDecides = ContentDecidesQuality();
    SettingStrategy* first = contentDecides ? content : quality;
    // A setting that does not apply keeps its line but shows the not-applicable text. The
    // resolution line is added either way.
    std::wstring title = Applicable(first)
        ? ValueText(contentDecides ? ui_const::kPrintContent : ui_const::kPrintQuality)
        : Text(L"text.qjtSetting.NOT_APPLICABLE");
    return title + kCrLf + ValueText(ui_const::kResolution);
}

std::wstring ComposedRules::DestinationIcon() const
{
    SettingStrategy* destination = Find(ui_const::kDocBoxDestination);
    return destination ? L"icon.docBoxDestination." + ValueName(destination) : std::wstring();
}

std::wstring ComposedRules::DestinationTitle() const
{
    auto* destination = As<DocBoxDestinationStrategy>(ui_const::kDocBoxDestination);
    if (!destination)
        return {};
    // With naming 0 the destination is the whole title. Otherwise the name fills the first line
    // and the destination moves to the second.
    if (m_model.GetPivtrayNaming() == 0)
        return ValueText(ui_const::kDocBoxDestination);
    std::wstring title = m_model.GetPivtrayName() + kCrLf;
    // Destination 1 is not spelled out, so the title then holds the name and its line break.
    if (Value(destination) != 1)
        title += ValueText(ui_const::kDocBoxDestination);
    return title;
}

bool ComposedRules::MediaSourceIcon(std::wstring& key) const
{
    SettingStrategy* source = Find(ui_const::kMediaSource);
    // False makes GetTileIcon return 0 without looking up a key.
    if (!source)
        return false;
    const int value = Value(source);
    // Any source and the manual feed show their plain picture; a feeder shows its state.
    key = value == 0 || value == 7 ? L"icon.mediaSource." + ValueName(source)
                                   : MediaSourceIconKey(m_model, value, ValueName(source));
    return true;
}

std::wstring ComposedRules::MediaSourceTitle() const
{
    SettingStrategy* source = Find(ui_const::kMediaSource);
    // The presenter writes the whole line, including the feeder's media, so this title matches
    // what GetMediaSourceText gives other callers.
    return source ? m_tiles.GetMediaSourceText(m_resources, Value(source)) : std::wstring();
}

bool ComposedRules::StampingIcon(std::wstring& key) const
{
    auto* stamp = As<StampingStrategy>(ui_const::kStampingStamp);
    auto* position = As<StampPositionStrategy>(ui_const::kStampingPosition);
    auto* location = As<StampLocationStrategy>(ui_const::kStampingLocation);
    if (!stamp || !position || !location)
        return false;
    const bool outside = Value(location) != 0;
    // Stamp 0 wins over position and location. After that, position 1 picks the tl pair and every
    // other position shares the bl pair; the location chooses the last letter.
    if (Value(stamp) == 0)
        key = L"icon.stamping.none";
    else if (Value(position) == 1)
        key = outside ? L"icon.stamp24.tlo" : L"icon.stamp24.tli";
    else
        key = outside ? L"icon.stamp24.blo" : L"icon.stamp24.bli";
    return true;
}

std::wstring ComposedRules::StampingTitle() const
{
    // The position value is the index into this table, so the order of the entries must follow the
    // values: 0 is bottom left, 1 is top left and 8 is right.
    static const wchar_t* const kPositionKeys[] = {
        L"text.alignment.BOTTOM_LEFT", L"text.alignment.TOP_LEFT", L"text.alignment.BOTTOM_RIGHT",
        L"text.alignment.TOP_RIGHT",   L"text.alignment.CENTER",   L"text.alignment.TOP",
        L"text.alignment.BOTTOM",      L"text.alignment.LEFT",     L"text.alignment.RIGHT",
    };
    auto* stamp = As<StampingStrategy>(ui_const::kStampingStamp);
    auto* position = As<StampPositionStrategy>(ui_const::kStampingPosition);
    auto* location = As<StampLocationStrategy>(ui_const::kStampingLocation);
    if (!stamp || !position || !location)
        return {};
    if (Value(stamp) == 0)
        return Text(L"text.stamp.none");
    const int p = Value(position);
    // A centred stamp is described without the inside or outside wording, so it returns before the
    // location is read.
    if (p == 4)
        return Text(L"text.alignment.CENTER");
    const std::wstring where = Text(Value(location) != 0 ? L"text.stamp.outsidePage" : L"text.stamp.insidePage");
    // The range test guards the table and must change with its size. Position 1 with location 0
    // gives the top-left text, " - " and the inside-page text; a value such as 9 leaves the first
    // part empty.
    const std::wstring positionText = p >= 0 && p <= 8 ? Text(kPositionKeys[p]) : std::wstring();
    return positionText + L" - " + where;
}

bool ComposedRules::ColorModeIcon(std::wstring& key) const
{
    SettingStrategy* mode = Find(ui_const::kColorMode);
    if (!mode)
        return false;
    key = L"icon.colorMode." + ValueName(mode);
    return true;
}

std::wstring ComposedRules::ColorModeTitle() const
{
    SettingStrategy* mode = Find(ui_const::kColorMode);
    SettingStrategy* feel = Find(ui_const::kColorFeel);
    SettingStrategy* intent = Find(ui_const::kRenderingIntent);
    // Colour feel and rendering intent are required even in cases where the colour mode alone is
    // shown.
    if (!mode || !feel || !intent)
        return {};
    // The feel has a say when it is not 0 and the colour mode is 0. In other cases the title names
    // the mode.
    if (Value(feel) == 0 || Value(mode) != 0)
        return ValueText(ui_const::kColorMode);
    // Feel 7 hands the title over to the rendering intent. Here and below, a setting that does not
    // apply falls back to the colour mode, so the tile does not name a choice without effect.
    if (Value(feel) == 7)
        return Applicable(intent) ? ValueText(ui_const::kRenderingIntent) : ValueText(ui_const::kColorMode);
    return Applicable(feel) ? ValueText(ui_const::kColorFeel) : ValueText(ui_const::kColorMode);
}

std::wstring ComposedRules::FoldingIcon() const
{
    SettingStrategy* folding = Find(ui_const::kFolding);
    if (!folding)
        return {};
    // There are two pictures, so every non-zero folding value is reduced to 1.
    return Value(folding) != 0 ? L"icon.folding.1" : L"icon.folding.0";
}

std::wstring ComposedRules::FoldingTitle() const
{
    SettingStrategy* folding = Find(ui_const::kFolding);
    if (!folding)
        return {};
    const bool on = Value(folding) != 0;
    // The presence of a fold method setting decides the source of the title: method and option
    // when it exists, otherwise the values of the folding setting itself.
    if (auto* method = As<FoldMethodStrategy>(ui_const::kFoldMethod)) {
        if (!on)
            return Text(L"text.folding.list.noFold");
        // Folding that is on but has no fold option yields an empty title, which GetTileTitle
        // logs.
        if (!As<FoldOptionStrategy>(ui_const::kFoldOption))
            return {};
        std::wstring title = ValueText(ui_const::kFoldMethod);
        // Method 4 stands alone. For the others, the option follows on a second line.
        if (Value(method) != 4)
            title += L"\n" + ValueText(ui_const::kFoldOption);
        return title;
    }
    // The on or off state is reduced to 1 or 0 and checked for a dynamic value. If there is one,
    // its name is the title, except that the printer-default program is replaced by a translated
    // text.
    if (folding->SelectsDynamicValue(on ? 1 : 0, false)) {
        const std::wstring program = folding->GetComputedDynamicValue().name;
        return program == FoldingStrategy::kPrinterDefaultProgram ? Text(L"text.finishingPreset.DEFAULTFOLDTEMPLATE")
                                                                  : program;
    }
    // With folding on, this repeats the query just made, so it matters when folding is off: a
    // printer whose on state is a named program gets the no-fold text instead of the general off
    // text.
    if (folding->SelectsDynamicValue(1, false))
        return Text(L"text.folding.list.noFold");
    return Text(on ? L"text.folding.1" : L"text.folding.0");
}

// The position of a name is the case number in GetTileIcon and GetTileTitle: cut size is 0, media
// source 5, folding 8. Inserting or moving an entry means renumbering both switches; a new one is
// simplest at the end.
const wchar_t* const kComposedNames[] = {
    ui_const::kCutSize, ui_const::kPositioning, ui_const::kScaling, ui_const::kQuality, ui_const::kDocBoxDestination,
    ui_const::kMediaSource, ui_const::kStamping, ui_const::kColorMode, ui_const::kFolding,
};

int ComposedIndex(const std::wstring& name)
{
    for (int i = 0; i < static_cast<int>(std::size(kComposedNames)); ++i)
        if (name == kComposedNames[i])
            return i;
    // An unknown name gives -1, which lands in the default case of both switches and ends in a log
    // entry.
    return -1;
}

qelan::Item CheckItem(int id, const std::wstring& label)
{
    // The item starts unselected; the builders below mark the one that matches the model.
    return qelan::Item(id, 0, label, false, false, true);
}

} // namespace

std::wstring MorvuiTilePresenter::GetSettingValueText(const std::wstring& settingName, ResourceManager* resources,
                                                      const std::wstring& valueName) const
{
    // The key joins the setting and the value's name with dots: setting "folding" and value "1"
    // ask for "text.folding.1".
    return Text(resources, L"text." + settingName + L"." + valueName);
}

std::wstring MorvuiTilePresenter::GetValueText(const std::wstring& settingName, ResourceManager* resources) const
{
    SettingStrategy* strategy = m_model->GetStrategy(settingName);
    if (!strategy)
        return {};
    // Availability is tested before the values are read, so a setting that does not apply shows
    // one fixed text whatever it holds.
    if (!m_model->IsSettingAvailable(strategy))
        return Text(resources, L"text.qjtSetting.NOT_APPLICABLE");
    const int current = strategy->GetComputedValue();
    const int requested = strategy->GetUserValue();
    auto valueText = [&](int value) {
        return GetSettingValueText(settingName, resources, strategy->ValueToText(value));
    };
    // The computed value can differ from the one the user asked for. When they are equal, one line
    // is enough; otherwise the requested value comes first and the value in effect goes on the
    // line below.
    if (current == requested) {
        // A dynamic value carries its own name, so it is tested for first; the enumeration text is
        // used when the number does not select a dynamic entry.
        if (strategy->SelectsDynamicValue(current, true))
            return strategy->GetComputedDynamicValue().name;
        return valueText(current);
    }
    // The requested line must use the user's dynamic entry and the line below the computed one.
    // Swapping the two getters would show the wrong name beside each value.
    std::wstring text = strategy->SelectsDynamicValue(requested, true) ? strategy->GetDynamicValue().name
                                                                       : valueText(requested);
    text += kCrLf;
    text += strategy->SelectsDynamicValue(current, true)
        ? ResolvedName(resources, strategy->GetComputedDynamicValue().name)
        : valueText(current);
    return text;
}

unsigned short MorvuiTilePresenter::GetValueIcon(const std::wstring& settingName, ResourceManager* resources) const
{
    SettingStrategy* strategy = m_model->GetStrategy(settingName);
    if (!strategy)
        return 0;
    std::wstring valueName = strategy->ValueToText(strategy->GetComputedValue());
    // Media size and media type do not have a picture for each value. They show one of two,
    // depending on whether the chosen media is among those the printer configuration lists.
    if (settingName == ui_const::kMediaSize || settingName == ui_const::kMediaType) {
        auto* discrete = dynamic_cast<DiscreteSettingStrategy*>(strategy);
        if (!discrete)
            return 0;
        vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
        bool loaded = false;
        // Dynamic entries are compared by name, and both the type list and the size list are
        // searched whichever of the two settings is asked for.
        if (!discrete->GetDynamicValues().empty()) {
            const std::wstring chosen = strategy->GetComputedDynamicValue().name;
            auto named = [&chosen](const auto* entry) {
                // The name is tested for null before the comparison, because comparing a
                // std::wstring with a null pointer is undefined.
                const wchar_t* name = entry ? entry->getName() : nullptr;
                return name && chosen == name;
            };
            if (config) {
                const auto& types = config->GetDynamicMediaTypesForMediaSize(0, 0);
                const auto& sizes = config->GetDynamicMediaSizesForMediaType(0, 0);
                loaded = std::any_of(types.begin(), types.end(), named)
                    || std::any_of(sizes.begin(), sizes.end(), named);
            }
        } else if (config) {
            // The setting's own value against the loaded media of its kind.
            auto contains = [](const vexa::IPrinterConfig::IntList& list, int value) {
                return std::find(list.begin(), list.end(), value) != list.end();
            };
            // Sizes and types are both plain integers, so the strategy's class picks the list.
            // Searching the wrong one could match a size number against an unrelated type number.
            if (dynamic_cast<MediaTypeStrategy*>(strategy))
                loaded = contains(config->GetMediaTypesForMediaSize(0, 0), strategy->GetComputedValue());
            else if (dynamic_cast<MediaSizeStrategy*>(strategy))
                loaded = contains(config->GetMediaSizesForMediaType(0, 0), strategy->GetComputedValue());
        }
        // Without a printer configuration nothing counts as loaded, and the ANY picture is used.
        valueName = loaded ? L"LOADED" : L"ANY";
    }
    return ValueIconId(*resources, settingName, valueName);
}

std::wstring MorvuiTilePresenter::GetMediaSourceText(ResourceManager* resources, int sourceId) const
{
    const std::wstring source =
        GetSettingValueText(ui_const::kMediaSource, resources, EnumerationText(L"MEDIA_SOURCE_ENUM", sourceId));
    // Sources 0 and 7 are complete with their name and return before a feeder is looked up, so a
    // missing feeder does not empty their text.
    if (sourceId == 0 || sourceId == 7)
        return source;
    vexa::IFeeder* feeder = FeederOf(m_model->GetPrinterConfig(), sourceId);
    // Any other source without a feeder gives an empty text, not the bare source name.
    if (!feeder)
        return {};
    const int format = feeder->getMediaSize();
    // Format 2 takes the name from the feeder, which may itself be a text key and is resolved
    // first. Other formats go through the enumeration's name to a translated text.
    const std::wstring size = format == 2
        ? ResolvedName(resources, feeder->getMediaSizeName())
        : GetSettingValueText(ui_const::kMediaSize, resources, EnumerationText(L"FORMAT_ID_ENUM", format));
    const int type = feeder->getMediaType();
    // Type 1 takes the feeder's own media text as it is; other types are translated like the size.
    const std::wstring media = type == 1
        ? std::wstring(feeder->getMediaTypeText())
        : GetSettingValueText(ui_const::kMediaType, resources, EnumerationText(L"MEDIA_TYPE_ENUM", type));
    std::wstring text = source + L" - " + size + L" " + media;
    // The orientation is added for feeders of kind 1 alone. The full line then reads source, " -
    // ", size, media, orientation, with single spaces between the last three.
    if (feeder->getKind() == 1)
        text += L" "
            + Text(resources, feeder->getOrientation() == 1 ? L"text.feederOrientation.LANDSCAPE"
                                                            : L"text.feederOrientation.PORTRAIT");
    return text;
}

unsigned short MorvuiTilePresenter::GetTileIcon(const std::wstring& compositeName, bool softProof) const
{
    // The rules object is built anew for each call, so the language and the settings are read as
    // they are now.
    ComposedRules rules(*m_model, *this);
    std::wstring key;
    bool hasIcon = true;
    switch (ComposedIndex(compositeName)) {
    case 0: key = rules.CutSizeIcon(); break;
    case 1: key = rules.PositioningIcon(); break;
    case 2: key = rules.ScalingIcon(softProof); break;
    case 3: key = rules.QualityIcon(); break;
    case 4: key = rules.DestinationIcon(); break;
    case 5: hasIcon = rules.MediaSourceIcon(key); break;
    case 6: hasIcon = rules.StampingIcon(key); break;
    case 7: hasIcon = rules.ColorModeIcon(key); break;
    case 8: key = rules.FoldingIcon(); break;
    default: hasIcon = false; break;
    }
    // A rule that forms no key asks for the empty one, which the icon table lacks.
    const unsigned short icon = hasIcon ? rules.Resources()->GetIconId(key.c_str()) : 0;
    // Icon 0 covers an unknown composite, a rule that declined and a key the table lacks. It is
    // logged and still returned, so callers must accept 0.
    if (icon == 0)
        UiLog::Write(
            UiLog::kAbsorbed, L"MorvuiTilePresenter", L"Cannot create tile icon for provided composed setting");
    return icon;
}

std::wstring MorvuiTilePresenter::GetTileTitle(const std::wstring& compositeName, bool softProof) const
{
    ComposedRules rules(*m_model, *this);
    std::wstring title;
    // The case numbers follow kComposedNames and must stay in step with the switch in GetTileIcon,
    // or a tile would pair one setting's title with another's picture.
    switch (ComposedIndex(compositeName)) {
    case 0: title = rules.CutSizeTitle(); break;
    case 1: title = rules.PositioningTitle(); break;
    case 2: title = rules.ScalingTitle(softProof); break;
    case 3: title = rules.QualityTitle(); break;
    case 4: title = rules.DestinationTitle(); break;
    case 5: title = rules.MediaSourceTitle(); break;
    case 6: title = rules.StampingTitle(); break;
    case 7: title = rules.ColorModeTitle(); break;
    case 8: title = rules.FoldingTitle(); break;
    default: break;
    }
    // An empty title is logged and returned. One that holds just a line break is not empty and
    // passes without a log entry.
    if (title.empty())
        UiLog::Write(
            UiLog::kAbsorbed, L"MorvuiTilePresenter", L"Cannot create tile title for provided composed setting");
    return title;
}

std::vector<qelan::Item> BuildDestinationItems(Model& model)
{
    auto* destination = dynamic_cast<DocBoxDestinationStrategy*>(model.GetStrategy(ui_const::kDocBoxDestination));
    if (!destination)
        return {};
    ResourceManager* resources = ResourceManager::GetInstance(model.GetLanguage());
    // The text comes from value 2 whatever the current destination is, and both items below use
    // it, so the label stays the same while the selection changes.
    const std::wstring label = MorvuiTilePresenter(model).GetSettingValueText(
        ui_const::kDocBoxDestination, resources, destination->ValueToText(2));
    std::vector<qelan::Item> items { CheckItem(0, label), CheckItem(1, label) };
    const int value = destination->GetComputedValue();
    // Exactly one item is selected: destinations 1 and 3 select the item with id 1, and any other
    // value, such as 2, selects the one with id 0.
    items[value == 1 || value == 3 ? 1 : 0].selected = true;
    return items;
}

std::vector<qelan::Item> BuildSecondDestinationItems(Model& model)
{
    auto* destination = dynamic_cast<DocBoxDestinationStrategy*>(model.GetStrategy(ui_const::kDocBoxDestination));
    if (!destination)
        return {};
    const std::vector<int> supported = destination->GetAllowedValues();
    // The list is offered if the printer allows destination 3. This and the status tests below
    // answer with an empty list, so callers must expect one.
    if (std::find(supported.begin(), supported.end(), 3) == supported.end())
        return {};
    vexa::IPrinterConfig* config = model.GetPrinterConfig();
    const vexa::IPrinterStatus* status = config ? config->GetPrinterStatus() : nullptr;
    if (!status)
        return {};
    const int connection = status->getConnectionState();
    // Both conditions must hold: connection state 1 or 2, and the handler flag set.
    if ((connection != 1 && connection != 2) || !status->getHandlerFlag())
        return {};
    ResourceManager* resources = ResourceManager::GetInstance(model.GetLanguage());
    const std::wstring label = MorvuiTilePresenter(model).GetSettingValueText(
        ui_const::kDocBoxDestination, resources, destination->ValueToText(3));
    // The ids are destination numbers here, 3 and 1, not list positions. A computed value of 3
    // selects the first item and any other value the second, though both carry the label of value
    // 3.
    std::vector<qelan::Item> items { CheckItem(3, label), CheckItem(1, label) };
    items[destination->GetComputedValue() == 3 ? 0 : 1].selected = true;
    return items;
}

std::vector<qelan::Item> BuildPivtrayNameItems(const std::vector<std::wstring>& names, const std::wstring& current)
{
    std::vector<qelan::Item> items;
    int id = 0;
    // The id is the name's position in the input, so a chosen item can be traced back to its
    // entry. Duplicate names get different ids but are all selected when they equal the current
    // name; if no name matches, nothing is selected.
    for (const std::wstring& name : names)
        items.push_back(qelan::Item(id++, 0, name, name == current, false, true));
    return items;
}
