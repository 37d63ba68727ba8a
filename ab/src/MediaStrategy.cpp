#include "ab/MediaStrategy.h"

#include "ab/ABModule.h"
#include "ab/Converters.h"
#include "ab/CutStrategy.h"
#include "ab/PrinterFacts.h"

#include "device/Feeder.h"
#include "device/Media.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "settings/MediaSettings.h"
#include "settings/Warning.h"
#include "units/ConversionService.h"

#include <cwchar>
#include <new>

namespace ab {

namespace {

using E = dm::CEnumerations;

constexpr std::uint32_t kFolderMedia = 1;
constexpr std::uint32_t kTdtMedia = 2;
constexpr std::uint32_t kSkipUnloaded = 4;
constexpr int kEmptyFeeder = 3;

template <class T>
void Append(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

bool SameTexts(const wchar_t* a, const wchar_t* b)
{
    return std::wcscmp(a ? a : L"", b ? b : L"") == 0;
}

bool SameSize(const vexa::IDynamicMediaSizeDescription* a, const vexa::IDynamicMediaSizeDescription* b)
{
    return SameTexts(a->getName(), b->getName()) && SameTexts(a->getQjtName(), b->getQjtName());
}

bool SameMedium(const vexa::IMedia* a, const vexa::IMedia* b)
{
    return SameTexts(a->getName(), b->getName()) && SameTexts(a->getQjtName(), b->getQjtName());
}

// The first list decides when it has entries; an empty first list passes only when every
// later list is empty too.
template <class T, class Match>
bool Available(const std::vector<std::vector<T>>& lists, Match match)
{
    const std::vector<T>& first = lists.front();
    if (!first.empty()) {
        for (const T& entry : first)
            if (match(entry))
                return true;
        return false;
    }
    for (const auto& list : lists)
        if (!list.empty())
            return false;
    return true;
}

} // namespace

MediaStrategy::MediaStrategy(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
    int deposit)
    : m_config(config), m_warnings(warnings), m_settings(settings)
{
    if (deposit == E::MEDIA_DEPOSIT_ENUM_TDT)
        m_listFlags = kTdtMedia;
    else if (deposit == E::MEDIA_DEPOSIT_ENUM_FOLDER)
        m_listFlags = kFolderMedia;
}

bool MediaStrategy::AddMediaCandidates(ABModule& module, CutStrategy& cut) { return AddRollCandidates(module, cut); }

bool MediaStrategy::AddRollCandidates(ABModule& module, CutStrategy& cut)
{
    bool ok = true;
    for (std::int32_t id : m_formats)
        if (id != E::FORMAT_ID_ENUM_CUSTOM)
            ok = module.AddStandardRoll(id, cut) && ok;
    for (vexa::IDynamicMediaSizeDescription* size : m_dynamicSizes)
        if (size)
            ok = module.AddDynamicRoll(size, cut) && ok;
    return ok;
}

bool AddFeederSheet(ABModule& module, const vexa::IFeeder& feeder, CutStrategy& cut)
{
    const bool upright = feeder.getOrientation() == 0;
    if (feeder.getMediaSize() == E::FORMAT_ID_ENUM_CUSTOM)
        return module.AddSheet(ConversionService::MicronToPoint(feeder.getMediaSizeWidth()),
            ConversionService::MicronToPoint(feeder.getMediaLength()), upright);
    return module.AddStandardSheet(feeder.getMediaSize(), upright, cut);
}

bool MediaStrategy::AddSheetCandidates(ABModule& module, CutStrategy& cut)
{
    if (m_config.GetCutSheetFeederCount() <= 0)
        return true;
    const bool excludeEmpty = ExcludeEmptyFeeders(m_config);
    bool ok = true;
    for (const auto& feeder : Feeders(m_config)) {
        if (!feeder || (excludeEmpty && feeder->getState() == kEmptyFeeder))
            continue;
        if (feeder->getKind() != 1)
            continue;
        ok = AddFeederSheet(module, *feeder, cut) && ok;
    }
    return ok;
}

bool MediaStrategy::RequestChosenRoll(ABModule& module, CutStrategy& cut)
{
    try {
        const int size = m_settings.mediaSize->getValue();
        if (size == E::FORMAT_ID_ENUM_CUSTOM) {
            const vexa::IDynamicMediaSizeDescription* chosen = m_settings.dynamicMediaSize->getValue();
            if (!chosen)
                return true;
            return module.RequestRollOfWidth(ConversionService::MicronToPoint(chosen->getWidth()), cut);
        }
        return module.RequestRollOfWidth(FormatWidthInWholePoints(size), cut);
    } catch (const InvalidMatchException&) {
        return false;
    }
}

void MediaStrategy::KeepAnyType()
{
    if (m_settings.mediaType->getValue() != E::MEDIA_TYPE_ENUM_ANY)
        return;
    m_settings.mediaType->setComputedValue(E::MEDIA_TYPE_ENUM_ANY);
    m_settings.dynamicMediaType->setComputedValue(nullptr);
}

void MediaStrategy::CheckMediaAvailability()
{
    m_warnings->clearFlags(kSizeNotAvailable | kTypeNotAvailable);
    if (m_traySelected || m_mediaSource == E::MEDIA_SOURCE_ENUM_MANUAL_FEED)
        return;
    const bool excludeEmpty = ExcludeEmptyFeeders(m_config);
    const int flags = static_cast<int>(m_listFlags);
    vexa::IPrinterConfig& c = m_config;

    bool sizeOk = true;
    if (m_settings.mediaSize->getComputedValue() == E::FORMAT_ID_ENUM_CUSTOM) {
        const vexa::IDynamicMediaSizeDescription* chosen = m_settings.dynamicMediaSize->getComputedValue();
        if (chosen) {
            std::vector<std::vector<vexa::IDynamicMediaSizeDescription*>> lists;
            if (excludeEmpty)
                lists.push_back(c.GetLoadedDynamicMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, flags));
            lists.push_back(c.GetDynamicMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, flags));
            lists.push_back(c.GetDynamicMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, 0));
            sizeOk = Available(lists, [&](const vexa::IDynamicMediaSizeDescription* s) {
                return s && SameSize(s, chosen);
            });
        }
    } else {
        const int size = m_settings.mediaSize->getComputedValue();
        std::vector<std::vector<std::int32_t>> lists;
        if (excludeEmpty)
            lists.push_back(c.GetLoadedMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, flags));
        lists.push_back(c.GetMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, flags));
        lists.push_back(c.GetMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, 0));
        sizeOk = Available(lists, [&](std::int32_t s) { return s == size; });
    }
    if (!sizeOk)
        m_warnings->setFlags(kSizeNotAvailable);

    const int type = m_settings.mediaType->getComputedValue();
    const vexa::IMedia* medium = m_settings.dynamicMediaType->getComputedValue();
    bool typeOk = true;
    if (type == E::MEDIA_TYPE_ENUM_ANY) {
        typeOk = true;
    } else if (type == E::MEDIA_TYPE_ENUM_CUSTOM || (excludeEmpty && medium)) {
        if (medium) {
            std::vector<std::vector<vexa::IMedia*>> lists;
            if (excludeEmpty)
                lists.push_back(c.GetLoadedDynamicMediaTypesForMediaSize(E::FORMAT_ID_ENUM_ANY, flags));
            lists.push_back(c.GetDynamicMediaTypesForMediaSize(E::FORMAT_ID_ENUM_ANY, flags));
            lists.push_back(c.GetDynamicMediaTypesForMediaSize(E::FORMAT_ID_ENUM_ANY, 0));
            typeOk = Available(lists, [&](const vexa::IMedia* m) { return m && SameMedium(m, medium); });
        }
    } else {
        std::vector<std::vector<std::int32_t>> lists;
        if (excludeEmpty)
            lists.push_back(c.GetLoadedMediaTypesForMediaSize(E::FORMAT_ID_ENUM_ANY, flags));
        lists.push_back(c.GetMediaTypesForMediaSize(E::FORMAT_ID_ENUM_ANY, flags));
        lists.push_back(c.GetMediaTypesForMediaSize(E::FORMAT_ID_ENUM_ANY, 0));
        typeOk = Available(lists, [&](std::int32_t t) { return t == type; });
    }
    if (!typeOk)
        m_warnings->setFlags(kTypeNotAvailable);
}

AnyRoll::AnyRoll(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
    int deposit)
    : MediaStrategy(config, warnings, settings, deposit)
{
    m_listFlags |= kSkipUnloaded;
    m_dynamicSizes = m_settings.dynamicMediaSize->getAllowedValues();
    if (m_dynamicSizes.empty())
        m_formats = m_config.GetSupportedMediaSizes(static_cast<int>(m_listFlags));
}

bool AnyRoll::AddMediaCandidates(ABModule& module, CutStrategy& cut)
{
    const bool rolls = AddRollCandidates(module, cut);
    const bool sheets = AddSheetCandidates(module, cut);
    return rolls && sheets;
}

bool AnyRoll::SetMediaRequest(ABModule& module, CutStrategy& cut) { return module.RequestAnyMedia(cut); }

vexa::IDynamicMediaSizeDescription* AnyRoll::DynamicSizeOfWidth(double width) const
{
    const int points = static_cast<int>(width);
    for (vexa::IDynamicMediaSizeDescription* size : m_dynamicSizes)
        if (size && ConversionService::MicronToPoint(size->getWidth()) == points)
            return size;
    throw InvalidMatchException();
}

void AnyRoll::ApplyMediaSize(double width, double)
{
    if (m_settings.dynamicMediaSize->getAllowedValues().empty()) {
        m_settings.mediaSize->setComputedValue(static_cast<E::FORMAT_ID_ENUM>(FormatOfWidth(width)));
        m_settings.dynamicMediaSize->setComputedValue(nullptr);
    } else {
        m_settings.mediaSize->setComputedValue(E::FORMAT_ID_ENUM_CUSTOM);
        vexa::IDynamicMediaSizeDescription* size = DynamicSizeOfWidth(width);
        m_settings.mediaType->setComputedValue(E::MEDIA_TYPE_ENUM_CUSTOM);
        m_settings.dynamicMediaSize->setComputedValue(size);
    }
    KeepAnyType();
}

AnyLoadedRoll::AnyLoadedRoll(vexa::IPrinterConfig& config, vexa::IWarning* warnings,
    const MediaSettingsView& settings, int deposit)
    : AnyRoll(config, warnings, settings, deposit)
{
    // AnyRoll's lists are not ours: collect from the feeders instead.
    m_formats.clear();
    m_dynamicSizes.clear();
    if (ExcludeEmptyFeeders(m_config)) {
        Collect(true);
        if (m_formats.empty() && m_dynamicSizes.empty())
            Collect(false);
    } else {
        Collect(false);
    }
}

void AnyLoadedRoll::Collect(bool loadedOnly)
{
    vexa::IPrinterConfig& c = m_config;
    const int flags = static_cast<int>(m_listFlags);
    const int type = m_settings.mediaType->getValue();
    const vexa::IMedia* medium = m_settings.dynamicMediaType->getValue();
    const bool custom = type == E::MEDIA_TYPE_ENUM_CUSTOM;
    if (m_settings.dynamicMediaSize->getAllowedValues().empty()) {
        if (custom)
            Append(m_formats, loadedOnly ? c.GetLoadedMediaSizesForDynamicMediaType(medium, flags)
                                         : c.GetMediaSizesForDynamicMediaType(medium, flags));
        else
            Append(m_formats, loadedOnly ? c.GetLoadedMediaSizesForMediaType(type, flags)
                                         : c.GetMediaSizesForMediaType(type, flags));
        if (m_formats.empty())
            Append(m_formats, loadedOnly ? c.GetLoadedMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, flags)
                                         : c.GetMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, flags));
        if (m_formats.empty() && !loadedOnly)
            m_formats = c.GetSupportedMediaSizes(flags);
    } else {
        if (custom)
            Append(m_dynamicSizes, loadedOnly ? c.GetLoadedDynamicMediaSizesForDynamicMediaType(medium, flags)
                                              : c.GetDynamicMediaSizesForDynamicMediaType(medium, flags));
        else
            Append(m_dynamicSizes, loadedOnly ? c.GetLoadedDynamicMediaSizesForMediaType(type, flags)
                                              : c.GetDynamicMediaSizesForMediaType(type, flags));
        if (m_dynamicSizes.empty())
            Append(m_dynamicSizes,
                loadedOnly ? c.GetLoadedDynamicMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, flags)
                           : c.GetDynamicMediaSizesForMediaType(E::MEDIA_TYPE_ENUM_ANY, flags));
    }
}

void AnyLoadedRoll::ApplyMediaSize(double width, double)
{
    vexa::IPrinterConfig& c = m_config;
    const int flags = static_cast<int>(m_listFlags);
    const bool staticSize = m_settings.dynamicMediaSize->getAllowedValues().empty();
    if (staticSize) {
        const std::vector<int> formats = FormatsOfWidth(width);
        int chosen = formats.front();
        for (int id : formats) {
            if (c.IsMediaSizeAvailable(id)) {
                chosen = id;
                break;
            }
        }
        m_settings.mediaSize->setComputedValue(static_cast<E::FORMAT_ID_ENUM>(chosen));
    } else {
        m_settings.mediaSize->setComputedValue(E::FORMAT_ID_ENUM_CUSTOM);
        m_settings.dynamicMediaSize->setComputedValue(DynamicSizeOfWidth(width));
    }
    if (m_settings.mediaType->getValue() != E::MEDIA_TYPE_ENUM_ANY)
        return;
    m_settings.mediaType->setComputedValue(E::MEDIA_TYPE_ENUM_ANY);
    const int size = m_settings.mediaSize->getComputedValue();
    const vexa::IDynamicMediaSizeDescription* dynamicSize = m_settings.dynamicMediaSize->getComputedValue();
    const std::vector<std::int32_t> types = staticSize ? c.GetMediaTypesForMediaSize(size, flags)
                                                       : c.GetMediaTypesForDynamicMediaSize(dynamicSize, flags);
    if (types.empty())
        return;
    if (types.front() == E::MEDIA_TYPE_ENUM_CUSTOM) {
        const std::vector<vexa::IMedia*> media = staticSize
            ? c.GetDynamicMediaTypesForMediaSize(size, flags)
            : c.GetDynamicMediaTypesForDynamicMediaSize(dynamicSize, flags);
        if (media.empty())
            return;
        m_settings.mediaType->setComputedValue(E::MEDIA_TYPE_ENUM_CUSTOM);
        m_settings.dynamicMediaType->setComputedValue(media.front());
    } else {
        m_settings.mediaType->setComputedValue(static_cast<E::MEDIA_TYPE_ENUM>(types.front()));
    }
}

DynamicRoll::DynamicRoll(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
    int deposit)
    : MediaStrategy(config, warnings, settings, deposit)
{
    const int size = m_settings.mediaSize->getValue();
    if (size == E::FORMAT_ID_ENUM_CUSTOM) {
        if (vexa::IDynamicMediaSizeDescription* chosen = m_settings.dynamicMediaSize->getValue())
            m_dynamicSizes.push_back(chosen);
    } else {
        m_formats.push_back(size);
    }
}

ExplicitRoll::ExplicitRoll(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
    int deposit)
    : MediaStrategy(config, warnings, settings, deposit)
{
    const int size = m_settings.mediaSize->getValue();
    if (size == E::FORMAT_ID_ENUM_CUSTOM)
        m_dynamicSizes.push_back(m_settings.dynamicMediaSize->getValue());
    else
        m_formats.push_back(size);
}

bool ExplicitRollOrTray::AddMediaCandidates(ABModule& module, CutStrategy& cut)
{
    const bool rolls = AddRollCandidates(module, cut);
    const bool sheets = AddSheetCandidates(module, cut);
    return rolls && sheets;
}

ExplicitTray::ExplicitTray(vexa::IPrinterConfig& config, vexa::IWarning* warnings, const MediaSettingsView& settings,
    int deposit, vexa::IFeeder* feeder)
    : MediaStrategy(config, warnings, settings, deposit), m_feeder(feeder), m_orientation(feeder->getOrientation()),
      m_custom(settings.mediaSize->getValue() == E::FORMAT_ID_ENUM_CUSTOM)
{
}

bool ExplicitTray::AddMediaCandidates(ABModule& module, CutStrategy& cut)
{
    try {
        return AddFeederSheet(module, *m_feeder, cut);
    } catch (const InvalidMatchException&) {
        return false;
    }
}

bool ExplicitTray::SetMediaRequest(ABModule& module, CutStrategy& cut)
{
    try {
        int a = 0;
        int b = 0;
        if (m_custom) {
            a = ConversionService::MicronToPoint(m_feeder->getMediaSizeWidth());
            b = ConversionService::MicronToPoint(m_feeder->getMediaLength());
        } else {
            const int size = m_settings.mediaSize->getValue();
            a = FormatWidthInWholePoints(size);
            b = FormatLengthInWholePoints(size);
        }
        if (m_orientation != 0)
            std::swap(a, b);
        return module.RequestSheetOfSize(a, b, cut);
    } catch (const InvalidMatchException&) {
        return false;
    }
}

void ExplicitTray::ApplyMediaSize(double, double)
{
    if (m_settings.mediaType->getValue() == E::MEDIA_TYPE_ENUM_ANY)
        m_settings.mediaType->setComputedValue(E::MEDIA_TYPE_ENUM_ANY);
}

void ExplicitTray::CheckMediaAvailability() { m_warnings->clearFlags(kSizeNotAvailable | kTypeNotAvailable); }

MediaStrategy* MediaStrategySelector::Create(vexa::IPrinterConfig& config, vexa::IWarning* warnings, int mediaSource,
    const MediaSettingsView& settings, int deposit)
{
    try {
        if (mediaSource != E::MEDIA_SOURCE_ENUM_ANY && mediaSource != E::MEDIA_SOURCE_ENUM_MANUAL_FEED) {
            vexa::IFeeder* feeder = config.GetFeeder(mediaSource);
            if (!feeder)
                return nullptr;
            if (feeder->getKind() == 1)
                return new ExplicitTray(config, warnings, settings, deposit, feeder);
            return new ExplicitRoll(config, warnings, settings, deposit);
        }
        switch (settings.mediaSize->getValue()) {
        case E::FORMAT_ID_ENUM_ANY: return new AnyRoll(config, warnings, settings, deposit);
        case E::FORMAT_ID_ENUM_ANY_LOADED:
            if (NonStandardFeederSeen(config))
                return new AnyLoadedRoll(config, warnings, settings, deposit);
            return new AnyRoll(config, warnings, settings, deposit);
        case E::FORMAT_ID_ENUM_CUSTOM: {
            MediaStrategy* strategy = new DynamicRoll(config, warnings, settings, deposit);
            if (!strategy->IsEmpty())
                return strategy;
            Destroy(strategy);
            return new AnyRoll(config, warnings, settings, deposit);
        }
        default:
            if (config.GetCutSheetFeederCount() != 0)
                return new ExplicitRollOrTray(config, warnings, settings, deposit);
            return new ExplicitRoll(config, warnings, settings, deposit);
        }
    } catch (const std::bad_alloc&) {
    } catch (const vexa::ObjectNotFoundInCollection&) {
    }
    return nullptr;
}

} // namespace ab
