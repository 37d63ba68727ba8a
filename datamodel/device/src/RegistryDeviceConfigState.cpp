// The registry state (values saved for the printer) and the store that all states share.
#include <functional>

#include "device/DynamicDeviceConfigState.h"
#include "plat/DebugOutput.h"
#include "registry/RegistryBackChannelService.h"
#include "registry/RegistryFoldProgramService.h"
#include "registry/RegistryHostNameService.h"

namespace vexa {

namespace {

// Fold programs with this name are placeholders of the finishing settings, never saved.
constexpr const wchar_t* PlaceholderFoldProgram = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

// Runs one read; a RegistryOperationFailure writes the step's debugger line and is dropped.
void ReadStep(const wchar_t* what, const std::function<void()>& step)
{
    try {
        step();
    } catch (const RegistryOperationFailure&) {
        std::wstring line = L"\r\ncatch(RegistryOperationFailure& - RegistryDeviceConfigState: cannot retrieve ";
        line += what;
        line += L" on connect\r\n)";
        plat::OutputDebugStringW(line.c_str());
    }
}

} // namespace

RegistryDeviceConfigState* RegistryDeviceConfigState::instance()
{
    static RegistryDeviceConfigState state;
    return &state;
}

void RegistryDeviceConfigState::load(DynamicDeviceConfig& config)
{
    const wchar_t* printer = config.getPrinterName();
    plat::HANDLE handle = config.getPrinterHandle();

    try {
        RegistryHostNameService hostNames(printer, handle);
        config.setHostName(hostNames.GetHostName());
    } catch (const RegistryOperationFailure&) {
        config.setHostName(L"");
    }

    RegistryBackChannelService service(printer, handle);
    ReadStep(L"the destination", [&] { config.setDestinationMode(service.GetDestination()); });
    ReadStep(L"the TDT ability", [&] { config.setTDTAbility(service.GetTDTAvailability() != 0); });
    ReadStep(L"the Fold ability", [&] { config.setFoldAbility(service.GetFolderAvailability() != 0); });
    ReadStep(L"the CDT ability", [&] { config.setCDTAbility(service.GetCDTAvailability() != 0); });
    ReadStep(L"the TwoTrayStacker ability",
        [&] { config.setTwoTrayStackerAbility(service.GetDoubleDeckerAvailability() != 0); });
    ReadStep(L"the TwoTrayStacker ability", [&] { config.setBeltNumbers(service.GetBeltNumbers()); });
    ReadStep(L"the reinforce ability", [&] { config.setReinforceAbility(service.GetReinforceAvailability() != 0); });
    ReadStep(L"the punch ability", [&] { config.setPunchAbility(service.GetPunchingAvailability() != 0); });
    ReadStep(L"the feeders", [&] {
        for (const RegistryFeeder& record : service.GetFeeders()) {
            IFeeder* feeder = config.addFeeder(record.kind);
            feeder->setState(record.status);
            feeder->setMediaSource(record.number);
            feeder->setMediaType(record.mediaTypeId);
            feeder->setMediaSize(record.mediaSizeId);
            feeder->setMediaTypeText(record.mediaTypeName);
            feeder->setMediaQjtName(record.mediaTypeQjt);
            feeder->setOrientation(record.orientation);
            feeder->setMediaSizeName(record.mediaSizeName);
            feeder->setMediaSizeQjtName(record.mediaSizeQjt);
            feeder->setMediaSizeWidth(record.mediaSizeWidth);
            feeder->setCondition(record.loadState);
        }
    });
    ReadStep(L"the media type catalog", [&] {
        const std::vector<MediaCatalogEntry> catalog = service.GetMediaCatalog();
        config.clearMedia();
        for (const MediaCatalogEntry& entry : catalog)
            config.addMedia(entry.name.c_str(), entry.qjtName.c_str(), entry.foldAbility != 0, entry.tdtAbility != 0,
                {});
    });
    ReadStep(L"the media size catalog", [&] {
        const std::vector<MediaSizeCatalogEntry> catalog = service.GetMediaSizeCatalog();
        config.clearMediaSizeDescriptions();
        for (const MediaSizeCatalogEntry& entry : catalog)
            config.addMediaSizeDescription(entry.name.c_str(), entry.qjtName.c_str(), entry.width,
                entry.standardCutLengths);
    });
    ReadStep(L"the fold programs", [&] {
        RegistryFoldProgramService foldPrograms(printer, handle);
        for (const std::wstring& name : foldPrograms.GetFoldPrograms())
            config.addFoldProgram(name.c_str());
    });
    ReadStep(L"the margins", [&] {
        const RegistryMargins margins = service.GetMargins();
        config.setMargins(margins.left, margins.right, margins.top, margins.bottom);
    });
    ReadStep(L"the feed preference", [&] { config.setFeedPreference(service.GetFeedPreference()); });

    config.setCurrentState(BackchannelDeviceConfigState::instance());
}

void DynamicDeviceConfigState::store(DynamicDeviceConfig& config)
{
    const wchar_t* printer = config.getPrinterName();
    plat::HANDLE handle = config.getPrinterHandle();

    RegistryHostNameService hostNames(printer, handle);
    hostNames.SetHostName(config.getHostName());

    RegistryBackChannelService service(printer, handle);
    service.SetDestination(config.getDestinationMode());

    std::vector<RegistryFeeder> feeders;
    try {
        for (const auto& feeder : config.getFeeders()) {
            if (feeder->getKind() == 2)
                continue;
            feeders.emplace_back(feeder->getState(), feeder->getCondition(), feeder->getMediaSource(),
                feeder->getMediaType(), feeder->getMediaSize(), feeder->getMediaTypeText(),
                feeder->getMediaQjtName(), feeder->getKind(), feeder->getOrientation(), feeder->getMediaSizeName(),
                feeder->getMediaSizeQjtName(), feeder->getMediaSizeWidth(), feeder->getMediaLength());
        }
    } catch (const RegistryOperationFailure&) {
        plat::OutputDebugStringW(L"\r\ncatch(RegistryOperationFailure& - createRegistryFeeders\r\n)");
    }
    service.SetFeeders(feeders);

    service.SetFeedPreference(config.getFeedPreference());
    service.SetTDTAvailability(config.getTDTAbility() ? 1 : 0);
    service.SetFolderAvailability(config.getFoldAbility() ? 1 : 0);
    service.SetFolderType(config.isFolderVarnfoldType() ? 1 : 0);
    service.SetCDTAvailability(config.getCDTAbility() ? 1 : 0);
    service.SetDoubleDeckerAvailability(config.getTwoTrayStackerAbility() ? 1 : 0);
    service.SetBeltNumbers(config.getBeltNumbers());

    std::vector<MediaCatalogEntry> media;
    for (const auto& entry : config.getMedia())
        media.push_back({ entry->getName(), entry->getQjtName(), static_cast<std::uint8_t>(entry->isFoldable() ? 1 : 0),
            static_cast<std::uint8_t>(entry->isTDTable() ? 1 : 0) });
    service.SetMediaCatalog(media);

    std::vector<MediaSizeCatalogEntry> sizes;
    for (const auto& entry : config.getMediaSizeDescriptions())
        sizes.push_back({ entry->getName(), entry->getQjtName(), entry->getWidth(), entry->getStandardCutLengths() });
    service.SetMediaSizeCatalog(sizes);

    service.SetMargins({ config.getLeftMargin(), config.getRightMargin(), config.getTopMargin(),
        config.getBottomMargin() });

    std::vector<std::wstring> names;
    for (const auto& program : config.getFoldPrograms())
        if (std::wstring(program->getName()) != PlaceholderFoldProgram)
            names.emplace_back(program->getName());
    RegistryFoldProgramService foldPrograms(printer, handle);
    foldPrograms.SetFoldPrograms(names);

    service.SetReinforceAvailability(config.getReinforceAbility() ? 1 : 0);
    service.SetPunchingAvailability(config.getPunchAbility() ? 1 : 0);
}

} // namespace vexa
