/*
 * Builds the observers that link the media, finishing and image settings, and hands them over to
 * the dependency handler. Creation and handover are separate phases: the observers are built group
 * by group into local owners, registering with their sources at once, and go to the handler only
 * after all groups have run. A group that meets a missing setting ends alone, while an unexpected
 * class unwinds the local owners and with them the registrations. The image-quality observers
 * follow last, with their own error handling.
 */
#include "observers/ObserverWiring.h"

#include <memory>
#include <typeinfo>

#include "device/PrinterStatus.h"
#include "families/DriverSettings.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IMediaSettings.h"
#include "observers/FinishingPresetObservers.h"
#include "observers/ImageQualityObservers.h"
#include "observers/MediaObservers.h"
#include "settings/Exceptions.h"
#include "device/MediaTypeObserverFromMediaSource.h"

#include "ObserverRegistration.h"

namespace vexa {

namespace {

using E = dm::CEnumerations;
using wiring::Registered;

// The setting behind an interface as the class the wiring needs; std::bad_cast otherwise.
template <class C, class I>
C& As(I* setting)
{
    // Null has to be caught here, since dereferencing it for the cast would be undefined
    // behaviour. The exception then tells a missing setting apart from one of the wrong class.
    if (!setting)
        throw NullObjectInCollection();
    return dynamic_cast<C&>(*setting);
}

// For getters that return a reference, where there is no null case; a pointer argument selects the
// overload above.
template <class C, class I>
C& As(I& setting)
{
    return dynamic_cast<C&>(setting);
}

// Creates the observer, registered with the source for its lifetime.
template <class Obs, class T, class... Args>
std::unique_ptr<Base> Attach(Setting<T>& source, Args&&... args)
{
    // The source is named twice in effect: it fixes T for the wrapper and is its first constructor
    // argument, while the rest goes on to the observer's own constructor.
    return std::make_unique<Registered<Obs, T>>(source, std::forward<Args>(args)...);
}

void List(DependencyHandler& handler, std::unique_ptr<Base>& observer)
{
    // An empty pointer means that the observer's group stopped before creating it, so there is
    // nothing to list.
    if (observer)
        handler.AddObserver(std::move(observer));
}

// Hands observers that UpdateAll must not reach to the handler, unlisted.
void Keep(DependencyHandler& handler, std::initializer_list<std::unique_ptr<Base>*> observers)
{
    // The list holds pointers to the owners because elements of an initializer_list are const, and
    // a const unique_ptr cannot be moved from.
    for (std::unique_ptr<Base>* observer : observers)
        handler.KeepObserver(std::move(*observer));
}

// The observers of wireSettingObservers, each until it is handed to the handler.
struct Created {
    // Until the handover these members are the sole owners, so leaving the function early destroys
    // the observers, and their destructors remove them from their sources.
    std::unique_ptr<Base> depositFromSize, sourceFromSize;
    std::unique_ptr<Base> depositFromType, sourceFromType;
    std::unique_ptr<Base> depositFromDynamicType, sourceFromDynamicType;
    std::unique_ptr<Base> depositFromDynamicSize, sourceFromDynamicSize;
    std::unique_ptr<Base> presetFromDeposit, dynamicTypeFromDeposit, dynamicSizeFromDeposit, typeFromDeposit,
        sizeFromDeposit;
    std::unique_ptr<Base> typeFromSource, sizeFromSource, dynamicTypeFromSource, dynamicSizeFromSource;
    std::unique_ptr<Base> fold[8];
};

template <class Block>
void Guarded(Block block)
{
    // Only CollectionException ends here; std::bad_cast passes through and stops the whole wiring.
    // Observers the block had already stored stay in their members and are handed over later.
    try {
        block();
    } catch (const CollectionException&) {
    }
}

} // namespace

void wireSettingObservers(DependencyHandler& handler, DriverSettings& families, PrinterConfig& config)
{
    Created o;
    DependencyHandler* h = &handler;
    PrinterConfig* c = &config;

    // These lookups are lambdas so that they run inside the guarded groups. A missing finishing
    // family then ends the group that asked for it, not the whole function.
    auto deposit = [&] {
        return &As<DiscreteSetting<E::MEDIA_DEPOSIT_ENUM>>(families.GetFinishingSettings()->getMediaDeposit());
    };
    auto mediaSource = [&] {
        return &As<DiscreteSetting<E::MEDIA_SOURCE_ENUM>>(families.GetMediaSettings()->getMediaSource());
    };
    auto preset = [&] {
        return &As<PresetSetting<E::FINISHING_PRESET_ENUM>>(families.GetFinishingSettings()->getFinishingPreset());
    };

    // The source is taken as a plain Setting, which is enough for registration, while the target
    // is cast to the setting class that the observer writes to. If the deposit is missing, the
    // group ends before sourceFromSize, even though that one does not need it.
    Guarded([&] {
        auto& source = As<Setting<E::FORMAT_ID_ENUM>>(families.GetMediaSettings()->getMediaSize());
        o.depositFromSize = Attach<MediaDepositObserverFromMediaSize>(source, deposit(), c, h);
        o.sourceFromSize = Attach<MediaSourceObserverFromMediaSize>(source, mediaSource(), c, h);
    });
    Guarded([&] {
        auto& source = As<Setting<E::MEDIA_TYPE_ENUM>>(families.GetMediaSettings()->getMediaType());
        o.depositFromType = Attach<MediaDepositObserverFromMediaType>(source, deposit(), c, h);
        o.sourceFromType = Attach<MediaSourceObserverFromMediaType>(source, mediaSource(), c, h);
    });
    Guarded([&] {
        auto& source = As<Setting<IMedia*>>(families.GetMediaSettings()->getDynamicMediaType());
        o.depositFromDynamicType = Attach<MediaDepositObserverFromDynamicMediaType>(source, deposit(), c, h);
        o.sourceFromDynamicType = Attach<MediaSourceObserverFromDynamicMediaType>(source, mediaSource(), c, h);
    });
    Guarded([&] {
        auto& source = As<Setting<IDynamicMediaSizeDescription*>>(families.GetMediaSettings()->getDynamicMediaSize());
        o.depositFromDynamicSize = Attach<MediaDepositObserverFromDynamicMediaSize>(source, deposit(), c, h);
        o.sourceFromDynamicSize = Attach<MediaSourceObserverFromDynamicMediaSize>(source, mediaSource(), c, h);
    });
    Guarded([&] {
        auto& source = As<Setting<E::MEDIA_DEPOSIT_ENUM>>(families.GetFinishingSettings()->getMediaDeposit());
        IMediaSettings* media = nullptr;
        // The media family is fetched on first use and then reused. Since that comes after
        // presetFromDeposit is built, a missing media family still leaves the preset observer:
        // example, presetFromDeposit is set and the four medium observers stay empty.
        auto mediaFamily = [&] { return media ? media : (media = families.GetMediaSettings()); };
        o.presetFromDeposit = Attach<FinishingPresetSettingObserverFromMediaDeposit>(source, preset(), c, h);
        o.dynamicTypeFromDeposit = Attach<DynamicMediaTypeObserverFromMediaDeposit>(source,
            &As<DiscreteSetting<IMedia*>>(mediaFamily()->getDynamicMediaType()), c, h);
        o.dynamicSizeFromDeposit = Attach<DynamicMediaSizeObserverFromMediaDeposit>(source,
            &As<DiscreteSetting<IDynamicMediaSizeDescription*>>(mediaFamily()->getDynamicMediaSize()), c, h);
        o.typeFromDeposit = Attach<MediaTypeObserverFromMediaDeposit>(source,
            &As<DiscreteSetting<E::MEDIA_TYPE_ENUM>>(mediaFamily()->getMediaType()), c, h);
        o.sizeFromDeposit = Attach<MediaSizeObserverFromMediaDeposit>(source,
            &As<DiscreteSetting<E::FORMAT_ID_ENUM>>(mediaFamily()->getMediaSize()), c, h);
    });
    Guarded([&] {
        auto& source = As<Setting<E::MEDIA_SOURCE_ENUM>>(families.GetMediaSettings()->getMediaSource());
        IMediaSettings* media = families.GetMediaSettings();
        // This observer takes its target as the class MediaType and the configuration through the
        // IPrinterConfig base, unlike the three that follow.
        o.typeFromSource = Attach<MediaTypeObserverFromMediaSource>(source, &As<MediaType>(media->getMediaType()),
            static_cast<IPrinterConfig*>(c), h);
        o.sizeFromSource = Attach<MediaSizeObserverFromMediaSource>(source,
            &As<DiscreteSetting<E::FORMAT_ID_ENUM>>(media->getMediaSize()), c, h);
        o.dynamicTypeFromSource = Attach<DynamicMediaTypeObserverFromMediaSource>(source,
            &As<DiscreteSetting<IMedia*>>(media->getDynamicMediaType()), c, h);
        o.dynamicSizeFromSource = Attach<DynamicMediaSizeObserverFromMediaSource>(source,
            &As<DiscreteSetting<IDynamicMediaSizeDescription*>>(media->getDynamicMediaSize()), c, h);
    });
    Guarded([&] {
        // Without fold details there is nothing to watch; the return leaves just this block, and
        // the handover below still runs.
        IFoldDetails* fold = families.GetFinishingSettings()->getFoldDetails();
        if (!fold)
            return;
        // All eight have the finishing preset as their target and are created in index order.
        // Example: if the binding lookup throws a CollectionException, entries 0 to 2 remain and 3
        // to 7 are empty, which List skips.
        o.fold[0] = Attach<FinishingPresetSettingObserverFromFoldMethod>(
            As<Setting<E::DRAWING_METHOD_ENUM>>(fold->getFoldMethod()), preset(), c, h);
        o.fold[1] = Attach<FinishingPresetSettingObserverFromFoldOption>(
            As<Setting<E::FOLD_DIRECTION_ENUM>>(fold->getFoldOption()), preset(), c, h);
        o.fold[2] = Attach<FinishingPresetSettingObserverFromFoldDeposit>(
            As<Setting<E::FOLD_DEPOSIT_ENUM>>(fold->getFoldDeposit()), preset(), c, h);
        o.fold[3] = Attach<FinishingPresetSettingObserverFromFoldBinding>(
            As<Setting<E::BINDING_ENUM>>(fold->getBinding()), preset(), c, h);
        o.fold[4] = Attach<FinishingPresetSettingObserverFromFoldBindingEdgeSize>(
            As<Setting<int>>(fold->getBindingEdge()), preset(), c, h);
        o.fold[5] = Attach<FinishingPresetSettingObserverFromFoldBindingEdgeForPunchSize>(
            As<Setting<int>>(fold->getBindingEdgeForPunch()), preset(), c, h);
        o.fold[6] = Attach<FinishingPresetSettingObserverFromFoldPacketWidth>(
            As<Setting<int>>(fold->getFoldPacketWidth()), preset(), c, h);
        o.fold[7] = Attach<FinishingPresetSettingObserverFromFoldPacketLength>(
            As<Setting<int>>(fold->getFoldPacketLength()), preset(), c, h);
    });

    // The handover starts only now, because an observer given to the handler would outlive a later
    // std::bad_cast. This order is also independent of the order of registration above, so
    // changing one does not change the other.
    List(handler, o.sourceFromSize);
    List(handler, o.sourceFromType);
    List(handler, o.typeFromSource);
    List(handler, o.sizeFromSource);
    List(handler, o.depositFromType);
    List(handler, o.dynamicTypeFromSource);
    List(handler, o.sourceFromDynamicType);
    List(handler, o.dynamicSizeFromSource);
    List(handler, o.sourceFromDynamicSize);
    List(handler, o.depositFromSize);
    List(handler, o.typeFromDeposit);
    List(handler, o.sizeFromDeposit);
    List(handler, o.presetFromDeposit);
    for (auto& observer : o.fold)
        List(handler, observer);
    // These four stay registered with their sources and react to changes there, but an update of
    // the handler's list passes them by.
    Keep(handler, { &o.depositFromDynamicType, &o.depositFromDynamicSize, &o.dynamicTypeFromDeposit,
                      &o.dynamicSizeFromDeposit });

    // Comes last, when the observers above already belong to the handler. A std::bad_cast in this
    // part is therefore caught inside and not passed on.
    wireImageQualityObservers(handler, families, config);
}

void wireImageQualityObservers(DependencyHandler& handler, DriverSettings& families, PrinterConfig& config)
{
    // Declared outside the try block so that what was built before an exception survives it and
    // can still be handed over.
    std::unique_ptr<Base> dynamicContent, dynamicQuality, dynamicResolution, content, quality, resolution;
    DependencyHandler* h = &handler;
    PrinterConfig* c = &config;
    DriverSettings* f = &families;
    try {
        IImageSettings* image = families.GetImageSettings();
        IResolution* resolutionSetting = image->getResolution();
        // Another special value leaves the function before anything is created, so nothing is
        // listed or kept.
        if (resolutionSetting->getSpecialValue() != -1)
            return;
        IMediaSettings* media = families.GetMediaSettings();
        // The casts all come before the first Attach. A missing setting or a wrong class therefore
        // shows up while no observer is registered yet, and no partial chain arises from it.
        auto& mediaType = As<Setting<E::MEDIA_TYPE_ENUM>>(media->getMediaType());
        auto& dynamicMediaType = As<Setting<IMedia*>>(media->getDynamicMediaType());
        auto& printContent = As<DiscreteSetting<E::PRINT_CONTENT_ENUM>>(image->getPrintContent());
        auto& qualityMode = As<DiscreteSetting<E::PRINT_QUALITY_ENUM>>(image->getQualityMode());
        auto& resolutionTarget = As<DiscreteSetting<E::RES_ENUM>>(resolutionSetting);

        // Print content and quality mode each get two observers, a dynamic and a static one, and
        // the dynamic one registers first. Print content and quality mode are also both target and
        // source, which is what links the steps into a chain.
        dynamicContent = Attach<DynamicMediaTypeObserverForPrintContent>(dynamicMediaType, &printContent, c, h, f);
        dynamicQuality = Attach<DynamicPrintContentObserverForPrintQuality>(printContent, &qualityMode, c, h, f);
        dynamicResolution = Attach<DynamicPrintQualityObserverForResolution>(qualityMode, &resolutionTarget, c, h, f);
        content = Attach<MediaTypeObserverForPrintContent>(mediaType, &printContent, c, h, f);
        quality = Attach<PrintContentObserverForPrintQuality>(printContent, &qualityMode, c, h, f);
        resolution = Attach<PrintQualityObserverForResolution>(qualityMode, &resolutionTarget, c, h, f);
    } catch (const CollectionException&) {
    } catch (const std::bad_cast&) {
    }

    // Listed from medium to resolution, in the order in which one step supplies the input of the
    // next.
    List(handler, content);
    List(handler, quality);
    List(handler, resolution);
    // The state decides only how the dynamic observers are held, as they are registered with their
    // sources in both cases. When listed, they can also be found by PassOn in the image-quality
    // observers, which searches the handler's list.
    if (config.GetPrinterStatus()->getPrinterState() != 0) {
        List(handler, dynamicContent);
        List(handler, dynamicQuality);
        List(handler, dynamicResolution);
    } else {
        // In state 0 an unchanged print content or quality is not passed along the dynamic chain,
        // because its observers are not in the list; a real change of their source still reaches
        // them.
        Keep(handler, { &dynamicContent, &dynamicQuality, &dynamicResolution });
    }
}

} // namespace vexa
