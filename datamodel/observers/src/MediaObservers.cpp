/*
 * Keeps the medium, the media deposit and the media source in step with one another. For the
 * deposit, the same fit tests run in both directions: a new size or type judges the deposit, and a
 * new deposit judges the size or type its target holds. For the source, a new medium may release
 * it, and a new source brings in the medium of its feeder. The first three groups supply just the
 * decisions to their base classes; the feeder group writes its targets itself and marks the change
 * first.
 */
#include "observers/MediaObservers.h"

#include "device/DeviceExceptions.h"
#include "device/Feeder.h"
#include "device/Media.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;
namespace names = observer_names;

bool IsFolder(E::MEDIA_DEPOSIT_ENUM deposit)
{
    return deposit == E::MEDIA_DEPOSIT_ENUM_FOLDER;
}

bool IsTdt(E::MEDIA_DEPOSIT_ENUM deposit)
{
    return deposit == E::MEDIA_DEPOSIT_ENUM_TDT;
}

const XmlManager& Document(PrinterConfig& config)
{
    return config.deviceConfig().fixedDeviceConfig();
}

// A format is judged by its id here, while FoldableWidth judges a dynamic size by its own width.
bool FoldableFormat(PrinterConfig& config, E::FORMAT_ID_ENUM size)
{
    return Document(config).fitsMaxWidth(size);
}

// With no dynamic size there is nothing to contradict the folder, so null fits; testing it first
// also keeps getWidth from being called on it.
bool FoldableWidth(PrinterConfig& config, const IDynamicMediaSizeDescription* size)
{
    return !size || Document(config).isWidthPrintable(size->getWidth());
}

// The folder and the TDT are looked up separately, so a type may fit one and not the other. A
// deposit that is neither accepts any type.
bool TypeFits(PrinterConfig& config, E::MEDIA_TYPE_ENUM type, E::MEDIA_DEPOSIT_ENUM deposit)
{
    if (IsFolder(deposit))
        return Document(config).isFoldableMediaType(type);
    if (IsTdt(deposit))
        return Document(config).isTDTableMediaType(type);
    return true;
}

// The medium itself answers here, not the device document. Null has to be tested first, as both
// later branches call the medium.
bool MediumFits(const IMedia* medium, E::MEDIA_DEPOSIT_ENUM deposit)
{
    if (!medium)
        return true;
    if (IsFolder(deposit))
        return medium->isFoldable();
    if (IsTdt(deposit))
        return medium->isTDTable();
    return true;
}

// The feeder of a media source, or null when the printer has none for it.
IFeeder* FeederOf(PrinterConfig& config, E::MEDIA_SOURCE_ENUM source)
{
    // Only the exception for a missing feeder becomes null; others pass through to the caller of
    // the observer.
    try {
        return config.GetFeeder(source);
    } catch (const ObjectNotFoundInCollection&) {
        return nullptr;
    }
}

} // namespace

// Rule A: the deposit must fit the medium.

MediaDepositObserverFromMediaSize::MediaDepositObserverFromMediaSize(Target* target, PrinterConfig* config,
    DependencyHandler* handler)
    : MediaDepositObserver(target, config, handler, names::MediaSize)
{
}

// True lets the deposit stay. The size restricts the folder alone, and for another deposit the
// short circuit skips the width lookup. Example: a format that is too wide fails with FOLDER but
// passes with TDT.
bool MediaDepositObserverFromMediaSize::isApplicable(E::FORMAT_ID_ENUM size)
{
    return !IsFolder(judgedDeposit()) || FoldableFormat(*m_config, size);
}

MediaDepositObserverFromDynamicMediaSize::MediaDepositObserverFromDynamicMediaSize(Target* target,
    PrinterConfig* config, DependencyHandler* handler)
    : MediaDepositObserver(target, config, handler, names::MediaSize)
{
}

// The same rule for a size given as a description; clearing it to null cannot make the deposit
// unsuitable.
bool MediaDepositObserverFromDynamicMediaSize::isApplicable(IDynamicMediaSizeDescription* size)
{
    return !IsFolder(judgedDeposit()) || FoldableWidth(*m_config, size);
}

MediaDepositObserverFromMediaType::MediaDepositObserverFromMediaType(Target* target, PrinterConfig* config,
    DependencyHandler* handler)
    : MediaDepositObserver(target, config, handler, names::MediaType)
{
}

// A type, unlike a size, can conflict with the TDT as well as with the folder.
bool MediaDepositObserverFromMediaType::isApplicable(E::MEDIA_TYPE_ENUM type)
{
    return TypeFits(*m_config, type, judgedDeposit());
}

// Names the configured fallback finisher as the deposit to use instead. The number is cast without
// a range check, so the configuration has to hold a value of the deposit enumeration.
std::optional<MediaDepositObserverFromMediaType::Deposit> MediaDepositObserverFromMediaType::replacementDeposit() const
{
    return static_cast<Deposit>(m_config->GetFallbackFinisherOnFoldOff());
}

MediaDepositObserverFromDynamicMediaType::MediaDepositObserverFromDynamicMediaType(Target* target,
    PrinterConfig* config, DependencyHandler* handler)
    : MediaDepositObserver(target, config, handler, names::MediaType)
{
}

// Clearing the medium to null counts as a fit, so it leaves the deposit alone.
bool MediaDepositObserverFromDynamicMediaType::isApplicable(IMedia* medium)
{
    return MediumFits(medium, judgedDeposit());
}

// Rule B: the medium must fit the deposit.

MediaSizeObserverFromMediaDeposit::MediaSizeObserverFromMediaDeposit(Target* target, PrinterConfig* config,
    DependencyHandler* handler)
    : MediumObserverFromMediaDeposit(target, config, handler, names::MediaSize)
{
}

// Mirrors MediaDepositObserverFromMediaSize: here the deposit is the new value and the size comes
// from the target. Both share one test, so a change to it affects both directions.
bool MediaSizeObserverFromMediaDeposit::isApplicable(Deposit deposit)
{
    return !IsFolder(deposit) || FoldableFormat(*m_config, m_target->getValue());
}

DynamicMediaSizeObserverFromMediaDeposit::DynamicMediaSizeObserverFromMediaDeposit(Target* target,
    PrinterConfig* config, DependencyHandler* handler)
    : MediumObserverFromMediaDeposit(target, config, handler, names::MediaSize)
{
}

bool DynamicMediaSizeObserverFromMediaDeposit::isApplicable(Deposit deposit)
{
    return !IsFolder(deposit) || FoldableWidth(*m_config, m_target->getValue());
}

MediaTypeObserverFromMediaDeposit::MediaTypeObserverFromMediaDeposit(Target* target, PrinterConfig* config,
    DependencyHandler* handler)
    : MediumObserverFromMediaDeposit(target, config, handler, names::MediaType)
{
}

// The deposit comes last in the call, after the type, because TypeFits serves both directions with
// the same parameter order.
bool MediaTypeObserverFromMediaDeposit::isApplicable(Deposit deposit)
{
    return TypeFits(*m_config, m_target->getValue(), deposit);
}

DynamicMediaTypeObserverFromMediaDeposit::DynamicMediaTypeObserverFromMediaDeposit(Target* target,
    PrinterConfig* config, DependencyHandler* handler)
    : MediumObserverFromMediaDeposit(target, config, handler, names::MediaType)
{
}

// A target without a medium fits whatever deposit is chosen.
bool DynamicMediaTypeObserverFromMediaDeposit::isApplicable(Deposit deposit)
{
    return MediumFits(m_target->getValue(), deposit);
}

// Rule C: a new medium releases the media source.

MediaSourceObserverFromMediaSize::MediaSourceObserverFromMediaSize(Target* target, PrinterConfig* config,
    DependencyHandler* handler)
    : MediaSourceObserver(target, config, handler, names::MediaSize)
{
}

// Both conditions are needed. Example: MANUAL_FEED with a new size ANY keeps the source, but
// MANUAL_FEED with a particular format, or another source with ANY, does not.
bool MediaSourceObserverFromMediaSize::keepsSource(E::FORMAT_ID_ENUM size) const
{
    return m_target->getComputedValue() == E::MEDIA_SOURCE_ENUM_MANUAL_FEED && size == E::FORMAT_ID_ENUM_ANY;
}

MediaSourceObserverFromDynamicMediaSize::MediaSourceObserverFromDynamicMediaSize(Target* target,
    PrinterConfig* config, DependencyHandler* handler)
    : MediaSourceObserver(target, config, handler, names::MediaSize)
{
}

MediaSourceObserverFromMediaType::MediaSourceObserverFromMediaType(Target* target, PrinterConfig* config,
    DependencyHandler* handler)
    : MediaSourceObserver(target, config, handler, names::MediaType)
{
}

MediaSourceObserverFromDynamicMediaType::MediaSourceObserverFromDynamicMediaType(Target* target,
    PrinterConfig* config, DependencyHandler* handler)
    : MediaSourceObserver(target, config, handler, names::MediaType)
{
}

// Rule D: the medium follows the media source.

MediaSizeObserverFromMediaSource::MediaSizeObserverFromMediaSource(Target* target, PrinterConfig* config,
    DependencyHandler* handler)
    : DependencyObserver(target, config, handler)
{
}

void MediaSizeObserverFromMediaSource::onValueChanged(E::MEDIA_SOURCE_ENUM source)
{
    // Marked before the feeder lookup, so the source change is on record even when there is no
    // feeder and the size stays.
    markChange(names::MediaSource, true);
    IFeeder* feeder = FeederOf(*m_config, source);
    if (!feeder)
        return;
    const auto size = static_cast<E::FORMAT_ID_ENUM>(feeder->getMediaSize());
    // An equal size needs no write and must not be marked as changed by the source.
    if (size == m_target->getValue())
        return;
    // The mark comes before the write, so it is already in place when observers of the size react
    // to setValue.
    markChange(names::MediaSize, true);
    m_target->setValue(size);
}

DynamicMediaSizeObserverFromMediaSource::DynamicMediaSizeObserverFromMediaSource(Target* target,
    PrinterConfig* config, DependencyHandler* handler)
    : DependencyObserver(target, config, handler)
{
}

void DynamicMediaSizeObserverFromMediaSource::onValueChanged(E::MEDIA_SOURCE_ENUM source)
{
    markChange(names::MediaSource, true);
    IFeeder* feeder = FeederOf(*m_config, source);
    // Only a feeder with a custom size has a description to look up. Example: a feeder with CUSTOM
    // makes the observer above write CUSTOM to the plain size, and this one adds the matching
    // description; for a standard format the dynamic size stays untouched.
    if (!feeder || feeder->getMediaSize() != E::FORMAT_ID_ENUM_CUSTOM)
        return;
    IDynamicMediaSizeDescription* size
        = m_config->GetDynamicDeviceConfig()->findMediaSizeDescription(feeder->getMediaSizeQjtName());
    // This compares pointers, not dimensions: another description object with the same measures
    // counts as a change.
    if (size == m_target->getValue())
        return;
    markChange(names::MediaSize, true);
    m_target->setValue(size);
}

DynamicMediaTypeObserverFromMediaSource::DynamicMediaTypeObserverFromMediaSource(Target* target,
    PrinterConfig* config, DependencyHandler* handler)
    : DependencyObserver(target, config, handler)
{
}

void DynamicMediaTypeObserverFromMediaSource::onValueChanged(E::MEDIA_SOURCE_ENUM source)
{
    markChange(names::MediaSource, true);
    IFeeder* feeder = FeederOf(*m_config, source);
    // The feeder's media name is looked up only for the type CUSTOM; for another type the dynamic
    // medium keeps its value.
    if (!feeder || feeder->getMediaType() != E::MEDIA_TYPE_ENUM_CUSTOM)
        return;
    IMedia* medium = m_config->GetDynamicDeviceConfig()->findMedia(feeder->getMediaQjtName());
    if (medium == m_target->getValue())
        return;
    // As with the sizes, the mark precedes the write, and an identical medium leaves neither mark
    // nor write.
    markChange(names::MediaType, true);
    m_target->setValue(medium);
}

} // namespace vexa
