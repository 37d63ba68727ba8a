/*
 * Carries a change of medium down a chain of settings: the medium decides the permitted print
 * contents, the content decides the quality modes, and the quality decides the resolution. A step
 * looks up what is permitted in the shared properties mapping and writes it to its target. If the
 * content or the quality keeps its value, PassOn runs the next step directly. The chain exists
 * twice, by media type and by dynamic medium, and both variants share the same apply methods. The
 * other inputs are read from the settings families at call time, and a failed read becomes a
 * not-applicable value or null.
 */
#include "observers/ImageQualityObservers.h"

#include <algorithm>

#include "device/Media.h"
#include "families/DriverSettings.h"
#include "families/IImageSettings.h"
#include "families/IMediaSettings.h"
#include "foundation/LogClient.h"
#include "observers/MediaObservers.h"
#include "settings/ModelGroups.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;

// The mapping's numbers are cast without a range check and keep their order. The order matters:
// choosePrintContentDefault falls back to the last element and applyQualities to the first.
template <class Enum>
std::vector<Enum> ToEnums(const IPropertiesMapping::List& values)
{
    std::vector<Enum> result;
    result.reserve(values.size());
    for (const auto value : values)
        result.push_back(static_cast<Enum>(value));
    return result;
}

// T is deduced from both arguments, so the value must have exactly the element type; a plain
// integer does not compile against a vector of enumerators.
template <class T>
bool Contains(const std::vector<T>& values, T value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

void Log(const wchar_t* component, const wchar_t* text, int level)
{
    LogClient::Log(GetLogger(), component, text, level);
}

// The handler's listed observers of the class Next that have been updated get the value.
template <class Next, class Value>
void PassOn(DependencyHandler* handler, Value value)
{
    // Without a handler there is no list to search, and the chain ends here.
    if (!handler)
        return;
    // An observer that the handler merely keeps is not in this list, so it gets nothing by this
    // route. The dynamic_cast also matches classes derived from Next, which is needed because the
    // wiring creates the observers as Registered wrappers around them.
    for (Base* observer : handler->GetObservers()) {
        auto* next = dynamic_cast<Next*>(observer);
        if (next && next->isUpdated())
            next->onValueChanged(value);
    }
}

constexpr const wchar_t* kMediaTypeComponent = L"DataModel - MediaTypeObserverForPrintContent";
constexpr const wchar_t* kDynamicMediaTypeComponent = L"DataModel - DynamicMediaTypeObserverForPrintContent";
constexpr const wchar_t* kInvalidMediaText
    = L"Exception from corrupt configuration occured. Media with invalid quality.";
constexpr const wchar_t* kCorruptConfigurationText = L"Exception from corrupt configuration occured.";

} // namespace

// The helper.

ImageQualityDynamicSettingsHelper::ImageQualityDynamicSettingsHelper(int printerModel, DependencyHandler* handler,
    DriverSettings* families)
    : m_printerModel(printerModel), m_handler(handler), m_families(families), m_mapping(PropertiesMapping::instance()),
      m_defaultPrintContents { E::PRINT_CONTENT_ENUM_AUTO },
      m_defaultPrintQualities { E::PRINT_QUALITY_ENUM_HIGH, E::PRINT_QUALITY_ENUM_STANDARD, E::PRINT_QUALITY_ENUM_FAST }
{
}

// Any exception on the way, such as one for a missing family, becomes NOT_APPLICABLE, which
// applyQualities and applyResolution take as the sign to stop.
ImageQualityDynamicSettingsHelper::MediaType ImageQualityDynamicSettingsHelper::getCurrentMediaType() const
{
    try {
        return m_families->GetMediaSettings()->getMediaType()->getComputedValue();
    } catch (...) {
        return E::MEDIA_TYPE_ENUM_NOT_APPLICABLE;
    }
}

// Null stands for a null setting value as well as for a failed read. The dynamic observers give up
// on it, whereas MediaTypeObserverForPrintContent::onRestore goes ahead because of it.
IMedia* ImageQualityDynamicSettingsHelper::getCurrentDynamicMedium() const
{
    try {
        return m_families->GetMediaSettings()->getDynamicMediaType()->getComputedValue();
    } catch (...) {
        return nullptr;
    }
}

// A failed read does not stop applyResolution when the media type is ANY, because that case is
// handled before the content is tested.
ImageQualityDynamicSettingsHelper::PrintContent ImageQualityDynamicSettingsHelper::getCurrentPrintContent() const
{
    try {
        return m_families->GetImageSettings()->getPrintContent()->getComputedValue();
    } catch (...) {
        return E::PRINT_CONTENT_ENUM_NOT_APPLICABLE;
    }
}

// The list must not be empty, since back() on an empty vector is undefined; the callers return
// earlier in that case. Example: with LINES_TEXT, PHOTO, AUTO a line model gets LINES_TEXT, a
// photo model PHOTO, and a model that is neither gets AUTO, the last element.
ImageQualityDynamicSettingsHelper::PrintContent ImageQualityDynamicSettingsHelper::choosePrintContentDefault(
    const std::vector<PrintContent>& contents) const
{
    PrintContent chosen = contents.back();
    const int m = m_printerModel;
    if (vexa::IsCommandProtocolLineModel(m) && Contains(contents, E::PRINT_CONTENT_ENUM_LINES_TEXT))
        chosen = E::PRINT_CONTENT_ENUM_LINES_TEXT;
    // Tested second, so PHOTO wins for a model that satisfies both predicates, provided the list
    // has it.
    const bool photoModel = vexa::IsCommandProtocolPhotoModel(m);
    if (photoModel && Contains(contents, E::PRINT_CONTENT_ENUM_PHOTO))
        chosen = E::PRINT_CONTENT_ENUM_PHOTO;
    return chosen;
}

// Print content from the medium.

template <class E2>
template <class Next>
void MediumObserverForPrintContent<E2>::applyPrintContents(const std::vector<PrintContent>& contents,
    const wchar_t* guardComponent, const wchar_t* guardText)
{
    Target* target = this->m_target;
    // Read before the list is replaced, because the calls below can change it. It serves both as
    // the default to aim for and as the value to compare with at the end.
    const PrintContent current = target->getComputedValue();
    // After an update the old content has no claim: the model's own choice becomes the default and
    // the reset moves the target to it.
    if (m_updated) {
        target->setAllowedValues(contents, choosePrintContentDefault(contents));
        target->resetToDefault();
    } else if (guardComponent) {
        // Offering the current content as the default lets the reset keep it. If the target
        // throws, for instance on a current PHOTO with a new list of AUTO and LINES_TEXT, the list
        // is set again with a default taken from the list itself, which for a line model is
        // LINES_TEXT.
        try {
            target->setAllowedValues(contents, current);
            target->resetToDefault();
        } catch (...) {
            target->setAllowedValues(contents, choosePrintContentDefault(contents));
            target->resetToDefault();
            // Logged last, so the message appears only when the fallback itself went through.
            Log(guardComponent, guardText, 1);
        }
    } else {
        // With no guard component, an exception from the target leaves this method and reaches the
        // caller of the observer.
        target->setAllowedValues(contents, current);
        target->resetToDefault();
    }
    // An unchanged content gives the quality observers no new value to react to, yet the permitted
    // qualities also depend on the medium, which did change. The next step is therefore run by
    // hand.
    if (target->getComputedValue() == current)
        PassOn<Next>(m_handler, target->getComputedValue());
}

MediaTypeObserverForPrintContent::MediaTypeObserverForPrintContent(Target* target, PrinterConfig* config,
    DependencyHandler* handler, DriverSettings* families)
    : MediumObserverForPrintContent(target, config, handler, families)
{
}

// ANY yields the fixed list with AUTO alone and does not consult the mapping, so an empty result
// can come only from a mapping lookup.
std::vector<MediaTypeObserverForPrintContent::PrintContent> MediaTypeObserverForPrintContent::contentsFor(
    MediaType type) const
{
    if (type == E::MEDIA_TYPE_ENUM_ANY)
        return m_defaultPrintContents;
    return ToEnums<PrintContent>(m_mapping->getPrintContents(m_printerModel, type));
}

void MediaTypeObserverForPrintContent::onValueChanged(MediaType type)
{
    const std::vector<PrintContent> contents = contentsFor(type);
    // No permitted contents means the target keeps both its list and its value.
    if (contents.empty())
        return;
    applyPrintContents<PrintContentObserverForPrintQuality>(contents, kMediaTypeComponent, kInvalidMediaText);
}

void MediaTypeObserverForPrintContent::onRestore()
{
    // With a dynamic medium set, the restore belongs to DynamicMediaTypeObserverForPrintContent,
    // whose onRestore returns in the opposite case. This keeps the two from both rewriting the
    // same print content.
    if (getCurrentDynamicMedium())
        return;
    // The contents are worked out again only if the media type was recorded as forced; otherwise
    // the target is left alone.
    if (!wasForced(observer_names::MediaType))
        return;
    const std::vector<PrintContent> contents = contentsFor(getCurrentMediaType());
    if (contents.empty())
        return;
    applyPrintContents<PrintContentObserverForPrintQuality>(contents, nullptr, nullptr);
}

DynamicMediaTypeObserverForPrintContent::DynamicMediaTypeObserverForPrintContent(Target* target,
    PrinterConfig* config, DependencyHandler* handler, DriverSettings* families)
    : MediumObserverForPrintContent(target, config, handler, families)
{
}

// The lookup goes by the medium's name, as a media type alone cannot tell two custom media apart.
std::vector<DynamicMediaTypeObserverForPrintContent::PrintContent> DynamicMediaTypeObserverForPrintContent::contentsFor(
    const IMedia& medium) const
{
    return ToEnums<PrintContent>(m_mapping->getPrintContentsForMedium(m_printerModel, medium.getName()));
}

void DynamicMediaTypeObserverForPrintContent::onValueChanged(IMedia* medium)
{
    // Null means that no dynamic medium is selected, so there is no name to look up and the print
    // content stays as it is.
    if (!medium)
        return;
    const std::vector<PrintContent> contents = contentsFor(*medium);
    if (contents.empty())
        return;
    // The next step is the dynamic quality observer, so the medium's name stays in use down to the
    // resolution.
    applyPrintContents<DynamicPrintContentObserverForPrintQuality>(contents, nullptr, nullptr);
}

void DynamicMediaTypeObserverForPrintContent::onRestore()
{
    IMedia* medium = getCurrentDynamicMedium();
    if (!medium)
        return;
    if (!wasForced(observer_names::MediaType))
        return;
    const std::vector<PrintContent> contents = contentsFor(*medium);
    if (contents.empty())
        return;
    // The guard belongs to the restore in this class and to the value change in
    // MediaTypeObserverForPrintContent; the other method of each lets the target's exception
    // through.
    applyPrintContents<DynamicPrintContentObserverForPrintQuality>(contents, kDynamicMediaTypeComponent,
        kCorruptConfigurationText);
}

// Quality mode from the print content.

QualityObserverFromPrintContent::QualityObserverFromPrintContent(Target* target, PrinterConfig* config,
    DependencyHandler* handler, DriverSettings* families)
    : DependencyObserver(target, config, handler),
      ImageQualityDynamicSettingsHelper(config->GetPrinterModel(), handler, families)
{
}

template <class Next>
void QualityObserverFromPrintContent::applyQualities(PrintContent content, bool dynamic)
{
    IMedia* medium = nullptr;
    // Settled first, so that medium is not null where its name is used below: that branch also
    // requires dynamic.
    if (dynamic) {
        medium = getCurrentDynamicMedium();
        if (!medium)
            return;
    }
    const MediaType type = getCurrentMediaType();
    if (type == E::MEDIA_TYPE_ENUM_NOT_APPLICABLE)
        return;
    std::vector<PrintQuality> qualities;
    // ANY offers the three default qualities. The lookup by name needs both a dynamic call and the
    // type CUSTOM; a dynamic call with another type uses the same table as the static chain.
    if (type == E::MEDIA_TYPE_ENUM_ANY)
        qualities = m_defaultPrintQualities;
    else if (dynamic && type == E::MEDIA_TYPE_ENUM_CUSTOM)
        qualities = ToEnums<PrintQuality>(m_mapping->getPrintQualitiesForMedium(medium->getName(), content));
    else
        qualities = ToEnums<PrintQuality>(m_mapping->getPrintQualities(m_printerModel, type, content));
    if (qualities.empty())
        return;
    // The target's default survives if the new list still has it. Example: with default STANDARD,
    // the list HIGH, FAST gives HIGH, while STANDARD, FAST keeps STANDARD.
    const PrintQuality defaultValue
        = Contains(qualities, m_target->getDefaultValue()) ? m_target->getDefaultValue() : qualities.front();
    const PrintQuality current = m_target->getComputedValue();
    // Unlike applyPrintContents, no reset follows, so whether the selected quality moves is left
    // to setAllowedValues.
    m_target->setAllowedValues(qualities, defaultValue);
    if (m_target->getComputedValue() == current)
        PassOn<Next>(m_handler, m_target->getComputedValue());
}

PrintContentObserverForPrintQuality::PrintContentObserverForPrintQuality(Target* target, PrinterConfig* config,
    DependencyHandler* handler, DriverSettings* families)
    : QualityObserverFromPrintContent(target, config, handler, families)
{
}

// The media type is not passed in but read from the settings, so it must already hold its new
// value when this runs.
void PrintContentObserverForPrintQuality::onValueChanged(PrintContent content)
{
    applyQualities<PrintQualityObserverForResolution>(content, false);
}

DynamicPrintContentObserverForPrintQuality::DynamicPrintContentObserverForPrintQuality(Target* target,
    PrinterConfig* config, DependencyHandler* handler, DriverSettings* families)
    : QualityObserverFromPrintContent(target, config, handler, families)
{
}

void DynamicPrintContentObserverForPrintQuality::onValueChanged(PrintContent content)
{
    applyQualities<DynamicPrintQualityObserverForResolution>(content, true);
}

// Resolution from the quality mode.

ResolutionObserverFromPrintQuality::ResolutionObserverFromPrintQuality(Target* target, PrinterConfig* config,
    DependencyHandler* handler, DriverSettings* families)
    : DependencyObserver(target, config, handler),
      ImageQualityDynamicSettingsHelper(config->GetPrinterModel(), handler, families)
{
}

void ResolutionObserverFromPrintQuality::applyResolution(PrintQuality quality, bool dynamic, const wchar_t* component)
{
    IMedia* medium = nullptr;
    if (dynamic) {
        medium = getCurrentDynamicMedium();
        if (!medium)
            return;
    }
    // A type that cannot be read stops the step before the mapping is asked, and the resolution
    // stays as it was.
    const MediaType type = getCurrentMediaType();
    if (type == E::MEDIA_TYPE_ENUM_NOT_APPLICABLE)
        return;
    const PrintContent content = getCurrentPrintContent();
    std::int32_t resolution = E::RES_ENUM_RES_NOT_APPLICABLE;
    // For ANY the quality alone decides, so this case works even when the print content is not
    // applicable.
    if (type == E::MEDIA_TYPE_ENUM_ANY) {
        resolution = m_mapping->findResolutionForQuality(quality);
    } else {
        if (content == E::PRINT_CONTENT_ENUM_NOT_APPLICABLE)
            return;
        if (dynamic && type == E::MEDIA_TYPE_ENUM_CUSTOM)
            resolution = m_mapping->findResolutionForMedium(m_printerModel, medium->getName(), content, quality);
        else
            resolution = m_mapping->findResolution(m_printerModel, type, content, quality);
    }
    // The start value and a failed lookup share this marker. It must not reach the target, so the
    // failure is logged and the old resolution stays.
    if (resolution == E::RES_ENUM_RES_NOT_APPLICABLE) {
        Log(component, L"Failed setting an invalid resolution.", 2);
        return;
    }
    m_target->setValue(static_cast<Resolution>(resolution));
    // Reached only after a resolution was written; the early returns above notify no one.
    notifyAll();
}

PrintQualityObserverForResolution::PrintQualityObserverForResolution(Target* target, PrinterConfig* config,
    DependencyHandler* handler, DriverSettings* families)
    : ResolutionObserverFromPrintQuality(target, config, handler, families)
{
}

void PrintQualityObserverForResolution::onValueChanged(PrintQuality quality)
{
    applyResolution(quality, false, L"DataModel - PrintQualityObserverForResolution");
}

DynamicPrintQualityObserverForResolution::DynamicPrintQualityObserverForResolution(Target* target,
    PrinterConfig* config, DependencyHandler* handler, DriverSettings* families)
    : ResolutionObserverFromPrintQuality(target, config, handler, families)
{
}

void DynamicPrintQualityObserverForResolution::onValueChanged(PrintQuality quality)
{
    applyResolution(quality, true, L"DataModel - DynamicPrintQualityObserverForResolution");
}

} // namespace vexa
