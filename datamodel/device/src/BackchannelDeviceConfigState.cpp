// The back-channel state: asks the printer and translates its answer into the configuration.
#include <chrono>
#include <limits>
#include <optional>

#include "device/DeviceExceptions.h"
#include "device/DynamicDeviceConfigState.h"
#include "device/PropertiesMapping.h"
#include "dmtables/BackchannelMediaTables.h"
#include "dmtables/BackchannelRequestTables.h"
#include "foundation/LogClient.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "registry/RegistryUnitsService.h"
#include "settings/BackchannelService.h"

namespace vexa {

namespace {

// Thirty seconds. connect hands it to the service as its time-out, and an answer cut off by it is
// treated as a failed connection.
constexpr std::uint32_t TimeoutMs = 30000;
constexpr std::uint32_t DeviceConfigurationData = 0x7F;
constexpr std::int32_t AccountingUnavailable = 0x10004;
// 65535 in a level field means the printer gave no level. Inks turns it into -1, so it cannot be
// taken for a real amount.
constexpr std::int32_t NoInkLevel = 0xFFFF;
// Longest name the data model takes from a wide-string object of the back-channel library.
constexpr std::size_t MaxLibraryText = 4096;

// Taking the array by reference fixes the length at compile time: a field of another size does not
// compile, so the 128 passed on cannot drift from the real bound.
std::wstring FieldText(const char16_t (&field)[128]) { return plat::ReadUtf16Field(field, 128); }

// Hundredths of a millimetre to microns: 29700 (297 mm) gives 297000. The product is formed in 64
// bits because inputs above 214748364 would overflow 32 bits; results outside the 32-bit range are
// clamped to its ends.
std::int32_t Times10(std::int32_t hundredthsOfMillimetre)
{
    const std::int64_t microns = static_cast<std::int64_t>(hundredthsOfMillimetre) * 10;
    if (microns > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (microns < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(microns);
}

// A negative count from the answer becomes 0. Cast directly to size_t it would be a huge number,
// and the loops over the answer's arrays would run far past their ends.
std::size_t CountOf(std::int32_t count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

// Rebuilds the two-level attribute map with wide strings. emplace keeps the first value of a
// repeated sub-name, and a name without values gets no entry, since the outer key is created only
// inside the inner loop.
IMedia::Attributes AttributesOf(const BackchannelMedia& media)
{
    IMedia::Attributes attributes;
    for (const auto& [name, values] : media.attributes())
        for (const auto& [subName, value] : values)
            attributes[plat::FromUtf16(name)].emplace(plat::FromUtf16(subName), plat::FromUtf16(value));
    return attributes;
}

// The identifier of a medium, or the name of the custom media type it stands for.
std::wstring MediaQjtName(const BackchannelMedia& media)
{
    const std::wstring id = FieldText(media.mediaTypeId);
    // readMediaCatalog looks media up by this name, so two identifiers that map to the same custom
    // name count as one medium there.
    if (const auto name = CustomMediaTypeNames.Find(id))
        return std::wstring(*name);
    return id;
}

// (job-ticket name, name) of a medium's size, through the custom-size table.
std::pair<std::wstring, std::wstring> MediaSizeNames(const BackchannelMedia& media)
{
    const std::wstring qjt = FieldText(media.mediaSizeId);
    if (const auto size = CustomRollWidthSizes.Find(qjt))
        return { std::wstring(size->mediaSizeName), std::wstring(size->textKey) };
    return { qjt, FieldText(media.mediaSizeName) };
}

// Without a handle the configuration's own name is used. With one, the spooler is asked, and a
// failed query gives an empty name, not the configured one.
std::wstring PrinterNameFor(const DynamicDeviceConfig& config)
{
    plat::HANDLE handle = config.getPrinterHandle();
    if (!handle)
        return config.getPrinterName();
    plat::DWORD needed = 0;
    // The first call passes no buffer and serves only to learn the size; its failure is expected,
    // so needed is tested and not the return value.
    plat::GetPrinterW(handle, 2, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    std::vector<plat::BYTE> buffer(needed);
    if (!plat::GetPrinterW(handle, 2, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const plat::PRINTER_INFO_2W*>(buffer.data());
    // pPrinterName points into buffer, which goes when the function returns, so the text is copied
    // into a string here.
    return info->pPrinterName ? std::wstring(info->pPrinterName) : std::wstring();
}

// Copies one answer into the configuration, for a single Run. It holds references only: the
// configuration, the answer and the tray counter must outlive it.
class Translation {
public:
    Translation(DynamicDeviceConfig& config, const BackchannelResult& result, std::int32_t& nextTray)
        : m_config(config), m_result(result), m_nextTray(nextTray)
    {
    }

    void Run()
    {
        // Status and Inks both append to the status entries, which connect has emptied before Run,
        // so neither may clear them.
        Status();
        m_config.setDestinationMode(JobSettingsModeMap.ValueOr(m_result.jobSettingsValue, 0));
        Inks();
        Feeders();
        readMediaCatalog();
        Finishers();
        FoldPrograms();
        Margins();
        const std::int32_t preference = m_result.printSystemMode;
        // Just 1 and 2 pass through; another value, such as 3, is stored as 0.
        m_config.setFeedPreference(preference == 1 || preference == 2 ? preference : 0);
        // One code means unavailable; every other value, 0 included, counts as available.
        m_config.setAccountingAvailable(m_result.accountingAvailability != AccountingUnavailable);
    }

private:
    void Status()
    {
        PrinterStatus& status = m_config.printerStatus();
        // Codes the tables do not know become 0 here and in the entries below, so an unknown
        // status is still recorded and not dropped.
        status.printerState = PrinterStateMap.ValueOr(m_result.printerState, 0);
        status.sslState = PrinterStatusKindMap.ValueOr(m_result.statusCode, 0);
        status.handlerFlag = m_result.statusFlag != 0;
        if (!m_result.statusCodes)
            return;
        for (std::size_t i = 0; i < CountOf(m_result.statusCodeCount); ++i) {
            const BackchannelStatusItem* item = m_result.statusCodes[i];
            if (item)
                status.addStatus(
                    StatusEntryFirstMap.ValueOr(item->category, 0), StatusEntrySecondMap.ValueOr(item->code, 0));
        }
    }

    void Inks()
    {
        InkSettings inks;
        bool anyStateZero = false;
        for (int i = 0; i < InkSettings::InkCount; ++i) {
            inks.inkLevels[i] = m_result.inkLevels[i] == NoInkLevel ? -1 : m_result.inkLevels[i];
            inks.inkStates[i] = m_result.inkStates[i];
            anyStateZero = anyStateZero || m_result.inkStates[i] == 0;
        }
        // One entry is added however many inks are in state 0: two such inks still give a single
        // (2, 12).
        if (anyStateZero)
            m_config.printerStatus().addStatus(2, 12);
        if (m_result.feeders) {
            for (std::size_t i = 0; i < CountOf(m_result.feederCount); ++i) {
                const BackchannelFeeder* feeder = m_result.feeders[i];
                if (!feeder || !feeder->loadedMedia)
                    continue;
                // The key is the raw feeder kind from the answer, not the mapped kind that Feeders
                // uses, and kinds 0 and 3 are included here although Feeders skips them.
                inks.feederMedia.emplace(feeder->feederKind,
                    std::make_pair(FieldText(feeder->loadedMedia->mediaSizeName),
                        FieldText(feeder->loadedMedia->mediaTypeName)));
            }
        }
        // Filled aside and assigned as a whole, so levels and feeder media of an earlier answer do
        // not mix with the new ones.
        m_config.inkSettings() = inks;
    }

    // Two lookups: the printer's code to an intermediate value, then that value in the
    // configuration's own mapping. A miss at either one gives 0, which Feeders takes as the sign
    // to use the fixed type table.
    std::int32_t mappedMediaType(std::int32_t code) const
    {
        const auto& mapping = m_config.getMediaTypeMapping();
        if (mapping.empty())
            return 0;
        const auto vrt = BackchannelVrtMediaTypeMap.Find(code);
        if (!vrt)
            return 0;
        const auto value = mapping.find(*vrt);
        return value == mapping.end() ? 0 : value->second;
    }

    // Rolls keep their reported number, 1 to 6. Trays ignore it and are numbered in the order they
    // come: counter values 1, 2 and 3 give 8, 9 and 10, later ones 0. Each call for a tray
    // advances the counter, so call it once per feeder.
    std::int32_t mediaSourceFor(const BackchannelFeeder& entry, std::int32_t kind)
    {
        if (kind == 0)
            return entry.feederNumber >= 1 && entry.feederNumber <= 6 ? entry.feederNumber : 0; // ROLL_n
        if (kind == 1) {
            const std::int32_t tray = m_nextTray++;
            return tray >= 1 && tray <= 3 ? 7 + tray : 0; // TRAY_n
        }
        return 0;
    }

    void Feeders()
    {
        if (!m_result.feeders)
            return;
        for (std::size_t i = 0; i < CountOf(m_result.feederCount); ++i) {
            const BackchannelFeeder* entry = m_result.feeders[i];
            if (!entry || entry->feederKind == 0 || entry->feederKind == 3 || !entry->loadedMedia)
                continue;
            const BackchannelMedia& media = *entry->loadedMedia;
            const auto type = BackchannelMediaTypeMap.Find(media.mediaTypeCode);
            const auto size = BackchannelMediaSizeMap.Find(media.mediaSizeCode);
            // Both codes must be known before addFeeder runs; otherwise a feeder without a type or
            // size would be left in the configuration.
            if (!type || !size)
                continue;
            const std::int32_t kind = FeederKindMap.ValueOr(entry->feederKind, 0);
            IFeeder* feeder = m_config.addFeeder(kind);
            if (!feeder)
                continue;
            feeder->setState(FeederFirstStateMap.ValueOr(entry->mediaPresence, 0));
            feeder->setCondition(FeederSecondStateMap.ValueOr(entry->feederMode, 0));
            // Placed after all the skips, so a tray that was left out uses up no tray number.
            feeder->setMediaSource(mediaSourceFor(*entry, kind));
            const std::int32_t mapped = mappedMediaType(media.mediaTypeCode);
            // The configuration's mapping wins over the fixed table when it has a value for the
            // code.
            feeder->setMediaType(mapped != 0 ? mapped : *type);
            feeder->setMediaSize(*size);
            const auto [sizeQjt, sizeName] = MediaSizeNames(media);
            feeder->setMediaSizeName(sizeName);
            feeder->setMediaSizeQjtName(sizeQjt);
            feeder->setMediaTypeText(FieldText(media.mediaTypeName));
            feeder->setIndex(entry->feederValue20);
            feeder->setMediaSizeWidth(Times10(media.mediaWidth));
            feeder->setMediaLength(Times10(media.mediaLength));
            feeder->setMediaQjtName(MediaQjtName(media));
            // Variant 0 leaves the orientation as addFeeder set it.
            if (entry->feederVariant != 0)
                feeder->setOrientation(FeederOptionMap.ValueOr(entry->feederVariant, 0));
        }
    }

    void readMediaCatalog()
    {
        if (!m_result.mediaCatalog)
            return;
        for (std::size_t i = 0; i < CountOf(m_result.mediaCount); ++i) {
            const BackchannelMedia* media = m_result.mediaCatalog[i];
            if (!media)
                continue;
            if (media->mediaTypeCode == 54) {
                const std::wstring id = MediaQjtName(*media);
                // The first catalog entry with a name wins; a later one adds neither a medium nor
                // properties.
                if (!m_config.findMedia(id.c_str())) {
                    const IMedia::Attributes attributes = AttributesOf(*media);
                    // The two bits are tested separately: flags 0x1001 set both arguments, 0x1000
                    // only the second.
                    m_config.addMedia(FieldText(media->mediaTypeName).c_str(), id.c_str(),
                        (media->mediaFlags & 0x1) != 0, (media->mediaFlags & 0x1000) != 0, attributes);
                    PropertiesMapping::instance()->addMediaProperties(id, attributes);
                }
            }
            const auto [qjt, name] = MediaSizeNames(*media);
            // Sizes are taken from media of every type code, not only 54. The first medium of a
            // size supplies its width and cut lengths; later ones with the same size are passed
            // over.
            if (m_config.findMediaSizeDescription(qjt.c_str()))
                continue;
            std::vector<std::int32_t> cutLengths;
            if (media->standardCutLengths) {
                // The array holds pointers, and null ones are skipped, so the list may be shorter
                // than the reported count.
                for (std::size_t k = 0; k < CountOf(media->standardCutLengthCount); ++k)
                    if (media->standardCutLengths[k])
                        cutLengths.push_back(Times10(*media->standardCutLengths[k]));
            }
            if (!qjt.empty() && !name.empty())
                m_config.addMediaSizeDescription(name.c_str(), qjt.c_str(), Times10(media->mediaWidth),
                    std::move(cutLengths));
        }
    }

    void Finishers()
    {
        m_config.setFolderSecondKind(m_result.finisherModel == 3 || m_result.finisherModel == 4);
        const bool varnfold = m_result.finisherKind == 3;
        m_config.setFolderVarnfoldType(varnfold);
        // Support is only ever switched off here; for other finisher kinds the configuration keeps
        // the value it had.
        if (varnfold)
            m_config.setLegendSupported(false);
        // The flag positions do not follow the order of these calls, so check each index when
        // adding or moving one.
        m_config.setFoldAbility(m_result.finishingFlags[4] != 0);
        m_config.setTDTAbility(m_result.finishingFlags[5] != 0);
        m_config.setCDTAbility(m_result.finishingFlags[1] != 0);
        m_config.setTwoTrayStackerAbility(m_result.finishingFlags[0] != 0);
        m_config.setBeltNumbers(m_result.finisherValue);
        m_config.setReinforceAbility(m_result.finishingFlags[3] != 0);
        m_config.setPunchAbility(m_result.finishingFlags[2] != 0);
    }

    void FoldPrograms()
    {
        if (!m_result.finisherNames)
            return;
        for (std::size_t i = 0; i < CountOf(m_result.finisherNameCount); ++i) {
            const BackchannelFinisherName* entry = m_result.finisherNames[i];
            // A name object whose fields do not agree is no name.
            const std::optional<std::u16string_view> name = entry ? BackchannelStringView(entry->name) : std::nullopt;
            // A name longer than 4096 units is cut, not refused. The converted string is a
            // temporary that lives until the call returns.
            if (name)
                m_config.addFoldProgram(plat::FromUtf16(name->substr(0, MaxLibraryText)).c_str());
        }
    }

    // All or nothing: a single -1 among the four leaves the configuration's margins untouched, so
    // (5, 5, -1, 5) changes none of them.
    void Margins()
    {
        const std::int32_t* margins = m_result.printerMargins;
        for (int i = 0; i < 4; ++i)
            if (margins[i] == -1)
                return;
        m_config.setMargins(margins[0], margins[1], margins[2], margins[3]);
    }

    DynamicDeviceConfig& m_config;
    const BackchannelResult& m_result;
    // A reference, so the count lives on in the connection after the translation is gone.
    std::int32_t& m_nextTray;
};

} // namespace

// One object for the process, created on the first call; callers must not delete the pointer.
BackchannelDeviceConfigState* BackchannelDeviceConfigState::instance()
{
    static BackchannelDeviceConfigState state;
    return &state;
}

void BackchannelDeviceConfigState::load(DynamicDeviceConfig& config)
{
    BackchannelConnection connection;
    try {
        connection.connect(config);
    } catch (const BackchannelConnectionFailed&) {
        // The state is switched before the refresh, so that the refresh runs with the registry
        // state as the current one. Other exceptions than this one leave load.
        config.setCurrentState(RegistryDeviceConfigState::instance());
        config.refresh();
    }
}

// Sets up the service, asks the printer, records the outcome in the printer status and only then
// translates. Every failure it detects leaves as BackchannelConnectionFailed, before Translation
// has touched the configuration.
void BackchannelConnection::connect(DynamicDeviceConfig& config)
{
    const std::wstring host = config.getHostName();
    // Thrown before the printer status is written, so without a host name the status of the last
    // attempt stays.
    if (host.empty())
        throw BackchannelConnectionFailed();
    const auto start = std::chrono::steady_clock::now();

    BackchannelService service;
    service.timeout = TimeoutMs;
    service.expectedModel = static_cast<std::uint32_t>(PrinterModelNumberMap.ValueOr(config.getPrinterModel(), 0));
    service.setProtocol(static_cast<std::uint32_t>(BackchannelProtocolSelectorMap.ValueOr(config.getBackchannelProtocol(), 0)));
    service.dataFlags = DeviceConfigurationData;
    service.languageCode = static_cast<std::uint32_t>(config.getLanguageCode());
    service.printerHandle = config.getPrinterHandle();
    service.setPrinterName(PrinterNameFor(config));
    // An unreadable "Units" value leaves the language as it is.
    service.unitsReader = [](const std::wstring& printerName, void* printerHandle) -> std::uint32_t {
        // The constructor is inside the try as well, so a registry failure there also ends in the
        // fallback value.
        try {
            RegistryUnitsService units(printerName.c_str(), printerHandle);
            return static_cast<std::uint32_t>(units.GetUnits());
        } catch (const RegistryOperationFailure&) {
            return 1;
        }
    };

    std::int32_t code = service.connect(host);
    // An answer cut by the time-out holds part of the catalog and no bins or status: the printer
    // did not answer in time, and the stored configuration stays what the job and the dialog use.
    if (code == BACKCHANNEL_SUCCESS && service.result()
        && service.result()->exchangeFailure == BACKCHANNEL_FAILURE_CUT_BY_TIMEOUT)
        code = BACKCHANNEL_TIMEOUT;
    // Entries of an earlier answer do not stay beside the new ones.
    config.printerStatus().statusEntries.clear();
    // Written before the throw below, so a failed attempt leaves its outcome for readers of the
    // status. A cut answer, for example, arrives here as a time-out, is recorded as unanswered and
    // then throws.
    config.printerStatus().connectionState = ConnectionStateForResult(code);
    const bool unreadable
        = service.result() && service.result()->exchangeFailure == BACKCHANNEL_FAILURE_UNREADABLE_ANSWER;
    config.printerStatus().exchangeFailure = code == BACKCHANNEL_SUCCESS ? 0
        : unreadable                                                     ? BACKCHANNEL_FAILURE_UNREADABLE_ANSWER
                                                                         : BACKCHANNEL_FAILURE_NO_ANSWER;
    if (code != BACKCHANNEL_SUCCESS || !service.result())
        throw BackchannelConnectionFailed();

    // The translation reads the answer in place, so service must stay alive until Run returns.
    Translation(config, *service.result(), m_nextTray).Run();

    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // Reached only after a successful translation; failed attempts log no time here.
    LogClient::LogWithNumber(GetLogger(), L"DataModel", L"BackchannelConnection::connect() (milliseconds) time=",
        static_cast<int>(ms), 2);
}

} // namespace vexa
