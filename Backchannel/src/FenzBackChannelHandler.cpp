#include "FenzBackChannelHandler.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>

#include "bccom/LoggingManager.h"
#include "bccom/MediaRecords.h"
#include "bccom/Tables.h"
#include "fenzbc/IFenzBasicClient.h"
#include "plat/Loader.h"
#include "plat/Text.h"

namespace bccom {
namespace {

struct FolderRow {
    const wchar_t* model;
    std::int32_t kind;
    std::int32_t code;
};
constexpr FolderRow FenzFolderTable[] = {
    { L"varnfoldfolder", 3, 1 },
    { L"orvafold5830", 2, 2 },
    { L"qelfold2107", 2, 3 },
    { L"qelfold2118", 2, 4 },
    { L"qelfold2235", 2, 5 },
    { L"qelfold2346", 2, 6 },
    { L"qelfold2347", 2, 7 },
    { L"qelfold2348", 2, 8 },
    { L"qelfold2349", 2, 9 },
    { L"qelfold2452", 2, 10 },
    { L"qelfold2454", 2, 11 },
    { L"qelfold2561", 2, 12 },
    { L"qelfold2567", 2, 13 },
    { L"qelfold2569", 2, 14 },
};

// Every block pointer the frame hands in points into one BackchannelResult.
BackchannelResult& ResultAt(std::int32_t* block, std::size_t offset)
{
    return *reinterpret_cast<BackchannelResult*>(reinterpret_cast<char*>(block) - offset);
}
#define RESULT_OF(block, member) ResultAt((block), offsetof(BackchannelResult, member))

std::int32_t Lookup(const std::map<std::wstring, std::int32_t>& table, const wchar_t* text)
{
    const auto it = text ? table.find(text) : table.end();
    return it == table.end() ? 0 : it->second;
}

void CopyText(const wchar_t* text, char16_t* field, std::size_t capacity)
{
    std::wstring value = text ? text : L"";
    if (value.size() > capacity - 1)
        value.resize(capacity - 1);
    plat::CopyToUtf16Field(value, field, capacity);
}

class FenzBackChannelHandler final : public BackChannelOperations {
public:
    FenzBackChannelHandler(const std::wstring& host, const std::wstring& libraryPath)
        : BackChannelOperations(host, libraryPath)
    {
        m_library = plat::LoadLibraryExW(libraryPath.c_str(), 0);
        if (!m_library)
            return;
        m_create = reinterpret_cast<GetClassFromHandleFn>(plat::GetProcAddress(m_library, "GetClassFromHandle"));
        m_deadline = reinterpret_cast<SetFenzCallDeadlineFn>(plat::GetProcAddress(m_library, "SetFenzCallDeadline"));
        if (!m_create) {
            plat::FreeLibrary(m_library);
            m_library = nullptr;
        }
    }

    ~FenzBackChannelHandler() override
    {
        if (m_client) {
            m_client->release();
            m_client = nullptr;
        }
        if (m_library)
            plat::FreeLibrary(m_library);
    }

    std::int32_t OpenConnection() override;
    std::int32_t CloseConnection() override;
    std::int32_t Interrupt() override { return 1; }
    std::int32_t GetAdvancedAccountingAvailable(std::int32_t* value) override
    {
        if (value)
            *value = 0x10002;
        return 8;
    }
    std::int32_t GetFeedersConfiguration(std::int32_t* block) override;
    std::int32_t GetFinishingConfiguration(std::int32_t* block) override;
    std::int32_t GetPrinterStatus(std::int32_t* block) override;
    std::int32_t GetPrintSystemConfiguration(std::int32_t* block) override;
    std::int32_t GetDefaultJobSettingsConfiguration(std::int32_t* block) override;
    std::int32_t GetMediaCatalog(BackchannelMedia*** block) override;

private:
    // The monitoring service when the client, the image system and a session exist.
    fenzbc::IPrinterMonitoringService* Monitoring()
    {
        if (!m_client || !m_session)
            return nullptr;
        fenzbc::IImageSystem* image = m_client->getSystemService()->getImageSystem();
        return image ? image->getPrinterMonitoringService() : nullptr;
    }
    void ArmDeadline()
    {
        if (m_deadline)
            m_deadline(m_deadlineMs);
    }
    void FillFeeders(BackchannelResult& result, fenzbc::IPrinterMonitoringService& monitoring);
    void SetMediaType(fenzbc::IPrinterMonitoringService& monitoring, fenzbc::IMediaCatalog& catalog,
                      const wchar_t* ref, BackchannelMedia& media, bool trayFlags);

    plat::HMODULE m_library { nullptr };
    GetClassFromHandleFn m_create { nullptr };
    SetFenzCallDeadlineFn m_deadline { nullptr };
    fenzbc::IFenzBasicClient* m_client { nullptr };
    fenzbc::IClientSession* m_session { nullptr };
    std::int32_t m_passwordPrinting { 0 };
};

#define LOG2(text) BC_LOG(2, "FENZBackChannelHandler::OpenConnection") << (text)

std::int32_t FenzBackChannelHandler::OpenConnection()
{
    if (!m_create)
        return 2;
    ArmDeadline();
    m_client = m_create(m_host.c_str());
    if (!m_client) {
        plat::FreeLibrary(m_library);
        m_library = nullptr;
        m_create = nullptr;
        return 2;
    }
    m_client->setModule(m_library);
    m_openAttempted = 1;
    m_printerModel = 0;
    LOG2(L" -+-+-+-> FENZBackChannelHandler::Opening connection");
    LOG2(L" -+-+-+-> FENZBackChannelHandler::Login in");
    LOG2(L" -+-+-+-> FENZBackChannelHandler::Done opening FENZ connection pipe");
    m_openFinished = 1;
    m_opened = 1;
    fenzbc::IImageSystem* image = m_client->getSystemService()->getImageSystem();
    if (!image)
        return 2;
    fenzbc::IVersion* version = image->getVersion();
    const std::string current = version ? version->getCurrentInterfaceVersion() : "";
    const std::string minimum = version ? version->getMinimumSupportedInterfaceVersion() : "";
    std::string chosen;
    if (current < "1.5")
        chosen = current;
    else if (minimum <= "1.5")
        chosen = "1.5";
    const std::string locale = FenzLocale(m_languageCode);
    if (chosen.empty())
        return 2;
    fenzbc::IClientSessionService* sessions = image->getClientSessionService();
    if (!sessions)
        return 2;
    m_session = sessions->openClientSession(chosen.c_str(), locale.c_str());
    if (!m_session)
        return 2;
    fenzbc::IPrinterMonitoringService* monitoring = image->getPrinterMonitoringService();
    if (!monitoring)
        return 2;
    fenzbc::IPrinter* printer = monitoring->getPrinter(m_session);
    fenzbc::IPrinterDescription* description = printer ? printer->getPrinterDescription() : nullptr;
    if (!description)
        return 2;
    m_printerModel = Lookup(FenzModelCodes, description->getPrinterModel());
    m_controllerVersion = description->getPrinterVersion();
    m_passwordPrinting = description->isPasswordPrintingSupported() ? 1 : 0;
    LOG2(L" -+-+-+-> FENZBackChannelHandler::Printer Model acquired");
    return chosen < "1.2" ? 15 : 8;
}

std::int32_t FenzBackChannelHandler::CloseConnection()
{
    if (!m_client || !m_session)
        return 1;
    ArmDeadline();
    if (fenzbc::IImageSystem* image = m_client->getSystemService()->getImageSystem())
        if (fenzbc::IClientSessionService* sessions = image->getClientSessionService())
            sessions->closeClientSession(m_session);
    return 1;
}

std::int32_t FenzBackChannelHandler::GetPrintSystemConfiguration(std::int32_t* block)
{
    fenzbc::IPrinterMonitoringService* monitoring = Monitoring();
    if (!monitoring || !block)
        return 8;
    ArmDeadline();
    BackchannelResult& result = RESULT_OF(block, printerModel);
    if (fenzbc::IPrinter* printer = monitoring->getPrinter(m_session))
        if (fenzbc::IPrinterDescription* description = printer->getPrinterDescription()) {
            CopyText(description->getPrinterVersion(), result.controllerVersion, std::size(result.controllerVersion));
            result.printerModel = Lookup(FenzModelCodes, description->getPrinterModel());
        }
    fenzbc::IMarker* marker = monitoring->getMarker(m_session);
    fenzbc::IMarkerDescription* description = marker ? marker->getMarkerDescription() : nullptr;
    if (!description)
        return 8;
    fenzbc::IMarkerMargins* margins = description->getMarkerMargins();
    result.printerMargins[0] = margins->getMarkerWestMargin() * 10;
    result.printerMargins[1] = margins->getMarkerEastMargin() * 10;
    result.printerMargins[2] = margins->getMarkerNorthMargin() * 10;
    result.printerMargins[3] = margins->getMarkerSouthMargin() * 10;
    return 8;
}

std::int32_t FenzBackChannelHandler::GetDefaultJobSettingsConfiguration(std::int32_t* block)
{
    fenzbc::IPrinterMonitoringService* monitoring = Monitoring();
    if (!monitoring || !block)
        return 8;
    ArmDeadline();
    fenzbc::IPrinter* printer = monitoring->getPrinter(m_session);
    fenzbc::IPrinterProcessingSupported* processing = printer ? printer->getPrinterProcessingSupported() : nullptr;
    if (!processing)
        return 8;
    *block = 2;
    const auto& workflows = processing->getJobWorkflows();
    auto mandatory = [&](const wchar_t* value) {
        return std::any_of(workflows.begin(), workflows.end(), [&](fenzbc::IJobWorkflow* w) {
            return std::wstring(w->getJobWorkflowValue()) == value && std::wstring(w->getJobWorkflowUsage()) == L"Mandatory";
        });
    };
    const bool jr = mandatory(L"JobRepository"), pq = mandatory(L"PrinterQueue");
    if (workflows.size() == 1 && jr)
        *block = 0;
    else if (workflows.size() == 1 && pq)
        *block = 4;
    else if (workflows.size() == 2 && jr && pq)
        *block = 1;
    return 8;
}

std::int32_t FenzBackChannelHandler::GetPrinterStatus(std::int32_t* block)
{
    fenzbc::IPrinterMonitoringService* monitoring = Monitoring();
    if (!monitoring || !block)
        return 8;
    ArmDeadline();
    BackchannelResult& result = RESULT_OF(block, statusCode);
    fenzbc::IPrinter* printer = monitoring->getPrinter(m_session);
    fenzbc::IPrinterStatus* status = printer ? printer->getPrinterStatus() : nullptr;
    if (status) {
        std::int32_t level = Lookup(FenzPrinterStates, status->getPrinterState());
        if (level == 1 && status->hasPrinterStateReason(L"Shutdown"))
            level = 3;
        result.printerState = level;
    }
    result.statusCode = Lookup(FenzSslStates, m_client->getSystemService()->getSslStateName());
    result.statusFlag = static_cast<std::uint8_t>(m_passwordPrinting);
    if (status)
        for (const std::wstring& reason : status->getPrinterStateReasons()) {
            const auto it = FenzStateReasons.find(reason);
            const BackchannelStatusItem item = it == FenzStateReasons.end()
                ? BackchannelStatusItem { 0, 0 }
                : BackchannelStatusItem { it->second.first, it->second.second };
            appendStatusItem(result, item);
        }
    if (fenzbc::IMarkerFeederUnits* units = monitoring->getMarkerFeederUnits(m_session))
        for (std::int32_t i = 1; i <= units->getUnitCount(); ++i) {
            fenzbc::IMarkerFeeder* feeder = units->getUnit(i);
            fenzbc::IMarkerFeederStatus* fs = feeder ? feeder->getMarkerFeederStatus() : nullptr;
            fenzbc::IMarkerFeederSupplyDescription* supply = fs ? fs->getMarkerSupplyDescription() : nullptr;
            if (!supply || !fs->getMarkerSupplyLevel())
                continue;
            const std::wstring state = fs->getMarkerFeederState();
            const std::int32_t code = state == L"NotPresent" ? 0 : state == L"Loaded" ? 1 : state == L"Empty" ? 2
                : state == L"AlmostEmpty"                    ? 3 : -1;
            const std::wstring colorant = supply->getMarkerSupplyColorant();
            int slot = -1;
            if (colorant == L"Black")
                slot = result.inkLevels[0] == 0xFFFF ? 0 : 1;
            else if (colorant == L"Cyan")
                slot = 2;
            else if (colorant == L"Magenta")
                slot = 3;
            else if (colorant == L"Yellow")
                slot = 4;
            if (slot < 0)
                continue;
            result.inkLevels[slot] = *fs->getMarkerSupplyLevel();
            result.inkStates[slot] = code;
        }
    return 8;
}

std::int32_t FenzBackChannelHandler::GetFinishingConfiguration(std::int32_t* block)
{
    fenzbc::IPrinterMonitoringService* monitoring = Monitoring();
    if (!monitoring || !block)
        return 8;
    ArmDeadline();
    BackchannelResult& result = RESULT_OF(block, finishingFlags);
    std::int32_t& folderAvailable = result.finishingFlags[4];
    std::int32_t& tdtAvailable = result.finishingFlags[5];
    tdtAvailable = 1;
    if (fenzbc::IDeliveringUnits* trays = monitoring->getDeliveringUnits(m_session)) {
        tdtAvailable = 0;
        for (std::int32_t i = 1; i <= trays->getUnitCount(); ++i) {
            fenzbc::IOutputTray* tray = trays->getUnit(i);
            fenzbc::IOutputTrayDescription* d = tray ? tray->getOutputTrayDescription() : nullptr;
            if (d && std::wstring(d->getOutputTrayType()) == L"TDT")
                tdtAvailable = 1;
        }
    }
    fenzbc::IFinishingUnits* units = monitoring->getFinishingUnits(m_session);
    if (!units)
        return 8;
    for (std::int32_t i = 1; i <= units->getUnitCount(); ++i) {
        fenzbc::IFinisher* finisher = units->getUnit(i);
        if (!finisher)
            continue;
        if (fenzbc::IFinisherDescription* d = finisher->getFinisherDescription(); d && folderAvailable != 1) {
            folderAvailable = std::wstring(d->getFinisherType()) == L"Folder" ? 1 : 0;
            result.finisherKind = 2;
            result.finisherModel = 0;
            for (const FolderRow& row : FenzFolderTable)
                if (std::wstring(d->getFinisherModel()) == row.model) {
                    result.finisherKind = row.kind;
                    result.finisherModel = row.code;
                }
        }
        if (fenzbc::IFinisherProcessingSupported* p = finisher->getFinisherProcessingSupported())
            for (const std::wstring& name : p->getFoldProgramNames()) {
                fenzbc::IFoldProgram* program = p->getFoldProgram(name.c_str());
                appendFoldProgram(result, name, program ? program->getFoldLegendPosition() : 0);
            }
    }
    return 8;
}

void FenzBackChannelHandler::FillFeeders(BackchannelResult& result, fenzbc::IPrinterMonitoringService& monitoring)
{
    fenzbc::IMediaFeederUnits* units = monitoring.getMediaFeederUnits(m_session);
    if (!units)
        return;
    SetFeederCounts(result, units->getUnitCount(), SheetFeederCount(result), result.feedersValue);
    for (std::int32_t v = 1; v <= units->getUnitCount(); ++v) {
        fenzbc::IMediaFeeder* feeder = units->getUnit(v);
        fenzbc::IMediaFeederDescription* description = feeder ? feeder->getMediaFeederDescription() : nullptr;
        fenzbc::IMediaFeederStatus* status = feeder ? feeder->getMediaFeederStatus() : nullptr;
        if (!description || !status)
            continue;
        std::unique_ptr<BackchannelFeeder> record(new (std::nothrow) BackchannelFeeder {});
        BackchannelMedia* media = NewMedia();
        if (!record || !media) {
            DestroyBackchannelMedia(media);
            return;
        }
        record->loadedMedia = media;
        record->feederNumber = feeder->getUnitNumber();
        record->feederMode = 0;
        record->feederValue16 = -1;
        record->feederValue20 = status->getRemainingMediaSupply();
        CopyText(L"Unknown", media->mediaTypeName, std::size(media->mediaTypeName));
        const std::wstring type = description->getMediaFeederType();
        const std::wstring state = status->getMediaFeederState();
        const std::int32_t presence = state == L"Empty" ? 3 : state == L"Loaded" ? 1 : state == L"NotPresent" ? 2 : 0;
        fenzbc::IMediaSupplyDescription* supply = status->getMediaSupplyDescription();
        fenzbc::IMediaCatalog* catalog = supply ? monitoring.getMediaCatalog(m_session) : nullptr;
        auto setType = [&](const wchar_t* ref) { SetMediaType(monitoring, *catalog, ref, *media, false); };
        try {
            if (type == L"ContinuousRollFeeder") {
                record->feederKind = 1;
                record->mediaPresence = presence;
                if (catalog) {
                    fenzbc::IContinuousRoll* roll = catalog->findContinuousRoll(supply);
                    setType(roll->getMediaTypeRef());
                    if (fenzbc::IRollSize* size = catalog->findRollSize(roll->getRollSizeRef())) {
                        fenzbc::IRollSizeDescription* d = size->getRollSizeDescription();
                        media->mediaSizeCode = 47;
                        CopyText(d->getMediaSizeName(), media->mediaSizeName, std::size(media->mediaSizeName));
                        CopyText(d->getMediaSizeKey(), media->mediaSizeId, std::size(media->mediaSizeId));
                        media->mediaWidth = d->getMediaWidth();
                    }
                }
            } else if (type == L"CutSheetFeeder" && supply) {
                record->feederKind = 2;
                const std::wstring direction = status->getMediaFeedDirection();
                record->feederVariant = direction == L"ShortEdgeFirst" ? 1 : direction == L"LongEdgeFirst" ? 2 : 0;
                record->mediaPresence = presence;
                if (catalog) {
                    fenzbc::ICutSheet* sheet = catalog->findCutSheet(supply);
                    setType(sheet->getMediaTypeRef());
                    if (fenzbc::ISheetSize* size = catalog->findSheetSize(sheet->getSheetSizeRef())) {
                        fenzbc::ISheetSizeDescription* d = size->getSheetSizeDescription();
                        media->mediaSizeCode = 47;
                        CopyText(d->getMediaSizeName(), media->mediaSizeName, std::size(media->mediaSizeName));
                        CopyText(d->getMediaSizeKey(), media->mediaSizeId, std::size(media->mediaSizeId));
                        media->mediaWidth = d->getMediaWidth();
                        media->mediaLength = d->getMediaHeight();
                    }
                }
            }
        } catch (const fenzbc::IMediaCatalogException&) {
            // No roll or sheet with that supply key: the record keeps what it has ("Unknown").
        }
        if (appendFeeder(result, record.get()))
            record.release();
        else
            DestroyBackchannelMedia(media);
    }
}

void FenzBackChannelHandler::SetMediaType(fenzbc::IPrinterMonitoringService& monitoring, fenzbc::IMediaCatalog& catalog,
                                          const wchar_t* ref, BackchannelMedia& media, bool trayFlags)
{
    fenzbc::IMediaType* type = catalog.findMediaType(ref);
    if (!type)
        return;
    fenzbc::IMediaTypeDescription* d = type->getMediaTypeDescription();
    media.mediaTypeCode = 54;
    CopyText(d->getMediaTypeName(), media.mediaTypeName, std::size(media.mediaTypeName));
    CopyText(d->getMediaTypeKey(), media.mediaTypeId, std::size(media.mediaTypeId));
    if (!trayFlags)
        return;
    // Foldable and TDT-able unless a folding or TDT tray leaves the media type out.
    media.mediaFlags = 0x1001;
    fenzbc::IDeliveringUnits* trays = monitoring.getDeliveringUnits(m_session);
    for (std::int32_t i = 1; trays && i <= trays->getUnitCount(); ++i) {
        fenzbc::IOutputTray* tray = trays->getUnit(i);
        fenzbc::IOutputTrayDescription* td = tray ? tray->getOutputTrayDescription() : nullptr;
        if (!td)
            continue;
        const auto& listed = td->getMediaTypesSupported();
        if (std::find(listed.begin(), listed.end(), std::wstring(d->getMediaTypeKey())) != listed.end())
            continue;
        const std::wstring trayType = td->getOutputTrayType();
        if (trayType == L"CrossFoldOutput" || trayType == L"FanFoldOutput")
            media.mediaFlags &= ~0x1;
        else if (trayType == L"TDT")
            media.mediaFlags &= ~0x1000;
    }
}

std::int32_t FenzBackChannelHandler::GetMediaCatalog(BackchannelMedia*** block)
{
    fenzbc::IPrinterMonitoringService* monitoring = Monitoring();
    if (!monitoring || !block)
        return 8;
    ArmDeadline();
    BackchannelResult& result = *reinterpret_cast<BackchannelResult*>(reinterpret_cast<char*>(block)
                                                                      - offsetof(BackchannelResult, mediaCatalog));
    fenzbc::IMediaCatalog* catalog = monitoring->getMediaCatalog(m_session);
    if (!catalog)
        return 8;
    auto append = [&](BackchannelMedia& media, const std::vector<std::int32_t>& cuts) {
        std::vector<std::unique_ptr<std::int32_t>> owned;
        std::vector<std::int32_t*> pointers;
        for (std::int32_t cut : cuts) {
            owned.push_back(std::make_unique<std::int32_t>(cut));
            pointers.push_back(owned.back().get());
        }
        media.standardCutLengths = pointers.empty() ? nullptr : pointers.data();
        media.standardCutLengthCount = static_cast<std::int32_t>(pointers.size());
        appendMediaCopy(result.mediaCatalog, result.mediaCount, media);
        media.standardCutLengths = nullptr;
        media.standardCutLengthCount = 0;
    };
    for (fenzbc::IContinuousRoll* roll : catalog->getContinuousRolls()) {
        if (!roll)
            continue;
        BackchannelMedia media {};
        SetMediaType(*monitoring, *catalog, roll->getMediaTypeRef(), media, true);
        if (fenzbc::IRollSize* size = catalog->findRollSize(roll->getRollSizeRef())) {
            fenzbc::IRollSizeDescription* d = size->getRollSizeDescription();
            CopyText(d->getMediaSizeName(), media.mediaSizeName, std::size(media.mediaSizeName));
            CopyText(d->getMediaSizeKey(), media.mediaSizeId, std::size(media.mediaSizeId));
            media.mediaWidth = d->getMediaWidth();
        }
        std::vector<std::int32_t> cuts;
        for (const std::wstring& ref : roll->getPortraitSheetSizeRefs())
            if (fenzbc::ISheetSize* sheet = catalog->findSheetSize(ref.c_str()))
                cuts.push_back(sheet->getSheetSizeDescription()->getMediaHeight());
        for (const std::wstring& ref : roll->getLandscapeSheetSizeRefs())
            if (fenzbc::ISheetSize* sheet = catalog->findSheetSize(ref.c_str()))
                cuts.push_back(sheet->getSheetSizeDescription()->getMediaWidth());
        append(media, cuts);
    }
    for (fenzbc::ICutSheet* sheet : catalog->getCutSheets()) {
        if (!sheet)
            continue;
        BackchannelMedia media {};
        SetMediaType(*monitoring, *catalog, sheet->getMediaTypeRef(), media, true);
        if (fenzbc::ISheetSize* size = catalog->findSheetSize(sheet->getSheetSizeRef())) {
            fenzbc::ISheetSizeDescription* d = size->getSheetSizeDescription();
            CopyText(d->getMediaSizeName(), media.mediaSizeName, std::size(media.mediaSizeName));
            CopyText(d->getMediaSizeKey(), media.mediaSizeId, std::size(media.mediaSizeId));
            media.mediaWidth = d->getMediaWidth();
            media.mediaLength = d->getMediaHeight();
        }
        append(media, {});
    }
    return 8;
}

std::int32_t FenzBackChannelHandler::GetFeedersConfiguration(std::int32_t* block)
{
    fenzbc::IPrinterMonitoringService* monitoring = Monitoring();
    if (!monitoring || !block)
        return 8;
    ArmDeadline();
    FillFeeders(RESULT_OF(block, feedersHeader), *monitoring);
    return 8;
}

} // namespace

std::unique_ptr<BackChannelOperations> CreateFenzHandler(const std::wstring& host, const std::wstring& libraryPath)
{
    return std::make_unique<FenzBackChannelHandler>(host, libraryPath);
}

} // namespace bccom
