#include "bccom/TRUXBackchannelHandler.h"
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <new>
#include "bccom/MediaRecords.h"
#include "bccom/Tables.h"
#include "plat/Text.h"

namespace bccom {
namespace {

// Receives one record: a slot connected for the one request copies what the signal carries.
template <typename Record, typename Signal, typename Request>
Record Receive(Signal& signal, Request request)
{
    Record record {};
    const boost::signals2::scoped_connection connection = signal.connect([&record](const Record& r) { record = r; });
    request();
    return record;
}

template <typename Block>
BackchannelResult& ResultOf(Block* block, std::size_t offset)
{
    return *reinterpret_cast<BackchannelResult*>(reinterpret_cast<char*>(block) - offset);
}

void SetField(char16_t (&field)[128], const std::wstring& text)
{
    const std::u16string units = plat::ToUtf16(text);
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(units.data(), std::min<std::size_t>(units.size(), 127), field);
}

// Purpose -> position -> resolution into the record's attribute map. Without memory the
// record keeps no attributes.
void SetAttributes(BackchannelMedia& media, const CComm::QualityMap& qualities)
{
    try {
        BackchannelMediaAttributes attributes;
        for (const auto& [purpose, pairs] : qualities)
            for (const auto& [position, resolution] : pairs)
                attributes[plat::ToUtf16(purpose)][plat::ToUtf16(position)] = plat::ToUtf16(resolution);
        media.setAttributes(attributes);
    } catch (const std::bad_alloc&) {
        media.DestroyAttributes();
    }
}

void SetCutLengths(BackchannelMedia& media, const std::list<std::int32_t>& micrometres)
{
    if (micrometres.empty())
        return;
    media.standardCutLengths = new (std::nothrow) std::int32_t*[micrometres.size()] {};
    if (!media.standardCutLengths)
        return;
    for (std::int32_t length : micrometres) {
        auto* entry = new (std::nothrow) std::int32_t(length / 10);
        if (!entry)
            return;
        media.standardCutLengths[media.standardCutLengthCount++] = entry;
    }
}

const std::pair<const wchar_t*, const wchar_t*> kPaperSizeRollWidths[] = {
    { L"custom_duvak_44x62in", L"custom_duvak_44in" }, { L"custom_duvak_42x60in", L"custom_duvak_42in" },
    { L"jis_b0_1030x1456mm", L"custom_duvak_jis_b0_b1" }, { L"iso_b0_1000x1414mm", L"custom_duvak_iso_a0_a1" },
    { L"na_arch-e_36x48in", L"custom_duvak_36in" }, { L"iso_a0_841x1189mm", L"custom_duvak_iso_a0_a1" },
    { L"na_wide-format_30x42in", L"custom_duvak_30in" }, { L"jis_b1_728x1030mm", L"custom_duvak_jis_b1_b2" },
    { L"na_arch-d_24x36in", L"custom_duvak_24in" }, { L"iso_a1_594x841mm", L"custom_duvak_iso_a1_a2" },
    { L"jis_b2_515x728mm", L"custom_duvak_jis_b2_b3" }, { L"custom_duvak_20x24in", L"custom_duvak_20in" },
    { L"iso_b2_500x707mm", L"custom_duvak_500mm" }, { L"na_c_17x22in", L"custom_duvak_17in" },
    { L"iso_a2_420x594mm", L"custom_duvak_iso_a2_a3" }, { L"custom_duvak_16x20in", L"custom_duvak_16in" },
    { L"custom_duvak_355x431mm", L"custom_duvak_14in" }, { L"custom_duvak_329x483mm", L"custom_duvak_iso_a3_plus" },
    { L"custom_duvak_12x16in", L"custom_duvak_12in" }, { L"custom_duvak_300x900mm", L"custom_duvak_300mm" },
    { L"iso_a3_297x420mm", L"custom_duvak_iso_a3_a4" }, { L"jis_b4_257x364mm", L"custom_duvak_jis_b4" },
    { L"custom_duvak_254x304mm", L"custom_duvak_12in" }, { L"custom_duvak_203x254mm", L"custom_duvak_8in" },
    { L"iso_a4_210x297mm", L"custom_duvak_iso_a3_a4" }, { L"jis_b3_364x515mm", L"custom_duvak_jis_b2_b3" },
    { L"iso_b4_250x353mm", L"custom_duvak_jis_b4" }, { L"iso_b3_353x500mm", L"custom_duvak_jis_b2_b3" },
    { L"iso_b1_707x1000mm", L"custom_duvak_jis_b1_b2" }, { L"na_letter_8.5x11in", L"custom_duvak_10in" },
    { L"na_legal_8.5x14in", L"custom_duvak_10in" }, { L"na_ledger_11x17in", L"custom_duvak_12in" },
    { L"na_super-b_13x19in", L"custom_duvak_14in" }, { L"custom_duvak_17x24in", L"custom_duvak_17in" },
    { L"na_e_34x44in", L"custom_duvak_34in" }, { L"asme_f_28x40in", L"custom_duvak_30in" },
    { L"na_d_22x34in", L"custom_duvak_22in" }, { L"na_10x15_10x15in", L"custom_duvak_10in" },
    { L"custom_duvak_18x22in", L"custom_duvak_18in" }, { L"custom_duvak_26x38in", L"custom_duvak_30in" },
    { L"custom_duvak_27x39in", L"custom_duvak_30in" }, { L"na_arch-c_18x24in", L"custom_duvak_18in" },
    { L"na_arch-b_12x18in", L"custom_duvak_12in" }, { L"na_arch-a_9x12in", L"custom_duvak_10in" },
    { L"iso_c0_917x1297mm", L"custom_duvak_42in" }, { L"iso_c1_648x917mm", L"custom_duvak_30in" },
    { L"iso_c2_458x648mm", L"custom_duvak_20in" }, { L"iso_c3_324x458mm", L"custom_duvak_14in" },
    { L"iso_c4_229x324mm", L"custom_duvak_10in" }, { L"custom_duvak_20x30in", L"custom_duvak_20in" },
    { L"custom_duvak_30x40in", L"custom_duvak_30in" }, { L"custom_duvak_13x22in", L"custom_duvak_14in" },
    { L"UserDefinitionSize", L"UserDefinitionWidth" },
};

// Roll width -> standard cut lengths in micrometres (0 ends a row).
struct CutLengths {
    const wchar_t* width;
    std::int32_t lengths[4];
};
const CutLengths kRollWidthCutLengths[] = {
    { L"custom_duvak_36in", { 1219200, 609600 } }, { L"custom_duvak_iso_a0_a1", { 1189000, 594000 } },
    { L"custom_duvak_30in", { 1066800, 533400 } }, { L"custom_duvak_24in", { 914400, 457200 } },
    { L"custom_duvak_iso_a1_a2", { 841000, 420000 } }, { L"custom_duvak_jis_b2_b3", { 728000, 364000 } },
    { L"custom_duvak_jis_b3_b4", { 515000, 257000 } }, { L"custom_duvak_20in", { 609600, 406400, 762000 } },
    { L"custom_duvak_500mm", { 707000, 700000, 353000 } }, { L"custom_duvak_800mm", { 1189000 } },
    { L"custom_duvak_600mm", { 800000 } }, { L"custom_duvak_1000mm", { 914400, 457200 } },
    { L"custom_duvak_iso_b1_b2", { 1000000, 500000 } }, { L"custom_duvak_iso_b3_b4", { 500000, 250000 } },
    { L"custom_duvak_iso_b4", { 353000 } }, { L"custom_duvak_17in", { 558800, 279400 } },
    { L"custom_duvak_iso_a2_a3", { 594000, 297000 } }, { L"custom_duvak_16in", { 508000, 304800 } },
    { L"custom_duvak_14in", { 431800, 215900 } }, { L"custom_duvak_iso_a3_plus", { 483000, 558000 } },
    { L"custom_duvak_300mm", { 900000 } }, { L"custom_duvak_iso_a3_a4", { 420000, 210000 } },
    { L"custom_duvak_jis_b4", { 364000 } }, { L"custom_duvak_8in", { 254000 } },
    { L"custom_duvak_jis_b1_b2", { 1030000, 515000 } }, { L"custom_duvak_10in", { 304800, 381000 } },
    { L"custom_duvak_34in", { 1117600, 558800 } }, { L"custom_duvak_22in", { 863600, 431800 } },
    { L"custom_duvak_18in", { 558800, 304800, 609600 } }, { L"custom_duvak_6in", { 203200 } },
    { L"custom_duvak_15in", { 533400 } }, { L"custom_duvak_jis_b0_b1", { 1456000, 728000 } },
    { L"custom_duvak_12in", { 406400, 457200, 228600, 254000 } }, { L"custom_duvak_42in", { 1524000, 762000 } },
    { L"custom_duvak_44in", { 1574800, 863600 } },
};

} // namespace

TRUXBackchannel::TRUXBackchannel(const std::wstring& host, const std::wstring& module)
    : BackChannelOperations(host, module), printerManager(host)
{
    for (const auto& [size, width] : kPaperSizeRollWidths)
        paperSizeRollWidths.emplace(size, width);
    for (const auto& row : kRollWidthCutLengths) {
        std::list<std::int32_t> lengths;
        for (std::int32_t length : row.lengths)
            if (length != 0)
                lengths.push_back(length);
        rollWidthCutLengths.emplace(row.width, lengths);
    }
    printerManager.setStop(&m_stop, &m_interrupted);
}

TRUXBackchannel::~TRUXBackchannel()
{
    for (std::int32_t i = 0; i < cachedCatalogCount; ++i) {
        delete cachedCatalog[i];
    }
    delete[] cachedCatalog;
}

bool TRUXBackchannel::cut() const
{
    if (m_interrupted.load() != 0)
        return true;
    const std::int64_t now
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    return m_deadlineMs > 0 && now >= m_deadlineMs;
}

std::int32_t TRUXBackchannel::Interrupt()
{
    m_interrupted = 1;
    m_stop.Cancel();
    return 1;
}

std::int32_t TRUXBackchannel::OpenConnection()
{
    printerManager.setLanguage(TruxLanguageWord(m_languageCode));
    printerManager.setPrinterName(m_printerName);
    printerManager.setDeadline(m_deadlineMs);
    const auto info = Receive<CComm::PrinterInfo>(printerManager.printerInfoSignal,
                                                  [this] { printerManager.requestPrinterInfo(); });
    if (!info.valid)
        return 1;
    const auto model = TruxModelCodes.find(info.model);
    m_printerModel = model == TruxModelCodes.end() ? 0 : model->second;
    if (m_printerModel != 0 && (m_expectedModel == 0 || m_expectedModel == m_printerModel))
        initMediaCatalog();
    return 8;
}

bool TRUXBackchannel::initMediaCatalog()
{
    if (m_catalogRetrievals)
        ++*m_catalogRetrievals;
    struct End {
        TRUXBackchannel& self;
        ~End()
        {
            if (self.m_catalogRetrievals)
                --*self.m_catalogRetrievals;
        }
    } end { *this };

    const auto mediaInfo = Receive<CComm::PrinterMediaInfo>(printerManager.printerMediaInfoSignal,
                                                            [this] { printerManager.requestPrinterMediaInfo(); });
    // Without the list of paper types there is no catalog: a loaded roll alone is none.
    if (!mediaInfo.valid && !cut()) {
        m_catalogFailed = true;
        return false;
    }
    std::map<std::wstring, std::wstring> names = mediaInfo.mediaNames;
    std::map<std::wstring, CComm::QualityMap> qualities = mediaInfo.mediaQualities;
    std::list<CComm::PrinterMediaSizesItem> sizes;
    std::list<std::wstring> p1Types;
    {
        const boost::signals2::scoped_connection a = printerManager.printerMediaSizesSignal.connect(
            [&sizes](const std::list<CComm::PrinterMediaSizesItem>& list) { sizes = list; });
        const boost::signals2::scoped_connection b = printerManager.customPaperTypesSignal.connect(
            [&p1Types](const std::list<std::wstring>& list) { p1Types = list; });
        printerManager.requestPrinterMediaSizes();
    }
    mediaSources = Receive<CComm::MediaSourceInfo>(printerManager.mediaSourceInfoSignal,
                                                   [this] { printerManager.requestMediaSourceInfo(); });
    // Cut by the call's time-out, the paper types read so far still make a catalog (without
    // bins); a printer that simply does not report its bins gives none.
    if (!mediaSources.valid && !cut())
        return false;

    auto isP1Type = [&p1Types](const std::wstring& id) {
        return std::find(p1Types.begin(), p1Types.end(), id) != p1Types.end();
    };
    auto append = [this](BackchannelMedia& media) {
        appendMediaCopy(cachedCatalog, cachedCatalogCount, media);
        media.DestroyAttributes();
    };
    for (const auto& source : mediaSources.sources) {
        if (!source.mediaDetected)
            continue;
        BackchannelMedia media {};
        SetField(media.mediaTypeId, source.customPaperType);
        SetField(media.mediaTypeName, source.mediaName);
        const auto roll = paperSizeRollWidths.find(source.paperSize);
        const std::wstring sizeId = roll == paperSizeRollWidths.end() ? L"" : roll->second;
        SetField(media.mediaSizeId, sizeId);
        SetField(media.mediaSizeName, sizeId);
        media.mediaTypeCode = 54;
        media.mediaSizeCode = 47;
        const auto size = std::find_if(sizes.begin(), sizes.end(), [&](const auto& s) { return s.sizeId == sizeId; });
        if (size != sizes.end()) {
            media.mediaWidth = size->width;
            media.mediaLength = size->length;
        }
        if (const auto q = qualities.find(source.customPaperType); q != qualities.end())
            SetAttributes(media, q->second);
        media.mediaFlags = isP1Type(source.customPaperType) ? 0x1000 : 0;
        if (const auto cuts = rollWidthCutLengths.find(sizeId); cuts != rollWidthCutLengths.end())
            SetCutLengths(media, cuts->second);
        append(media);
        names.erase(source.customPaperType);
        qualities.erase(source.customPaperType);
        sizes.remove_if([&](const auto& s) { return s.sizeId == sizeId; });
    }
    std::size_t i = 0;
    for (const auto& [id, name] : names) {
        BackchannelMedia media {};
        SetField(media.mediaTypeId, id);
        SetField(media.mediaTypeName, name);
        media.mediaTypeCode = 54;
        if (const auto q = qualities.find(id); q != qualities.end())
            SetAttributes(media, q->second);
        media.mediaFlags = isP1Type(id) ? 0x1000 : 0;
        if (i < sizes.size()) {
            const auto& size = *std::next(sizes.begin(), static_cast<std::ptrdiff_t>(i));
            if (size.sizeId != L"UserDefinitionWidth") {
                SetField(media.mediaSizeId, size.sizeId);
                SetField(media.mediaSizeName, size.sizeName);
                media.mediaSizeCode = 47;
                media.mediaWidth = size.width;
                media.mediaLength = size.length;
                if (const auto cuts = rollWidthCutLengths.find(size.sizeId); cuts != rollWidthCutLengths.end())
                    SetCutLengths(media, cuts->second);
            }
        }
        append(media);
        ++i;
    }
    return mediaSources.valid;
}

std::int32_t TRUXBackchannel::GetMediaCatalog(BackchannelMedia*** block)
{
    if (!block || block == &cachedCatalog)
        return 8;
    if (m_catalogFailed)
        return 1;
    BackchannelResult& result = ResultOf(block, offsetof(BackchannelResult, mediaCatalog));
    for (std::int32_t i = 0; i < cachedCatalogCount; ++i)
        appendMediaCopy(result.mediaCatalog, result.mediaCount, *cachedCatalog[i]);
    return 8;
}

std::int32_t TRUXBackchannel::GetFeedersConfiguration(std::int32_t* block)
{
    if (!block)
        return 8;
    BackchannelResult& result = ResultOf(block, offsetof(BackchannelResult, feedersHeader));
    std::int32_t number = 1;
    for (const auto& source : mediaSources.sources) {
        if (!source.mediaDetected && source.inputBin == L"inputbin_p1")
            continue;
        const auto roll = paperSizeRollWidths.find(source.paperSize);
        const std::wstring sizeId = roll == paperSizeRollWidths.end() ? L"" : roll->second;
        auto* feeder = new (std::nothrow) BackchannelFeeder {};
        BackchannelMedia* loaded = NewMedia();
        if (feeder && loaded) {
            for (std::int32_t i = 0; i < cachedCatalogCount; ++i) {
                if (plat::ReadUtf16Field(cachedCatalog[i]->mediaSizeId, 128) == sizeId) {
                    CopyMedia(*loaded, *cachedCatalog[i]);
                    break;
                }
            }
            *feeder = { 1, 1, source.mediaDetected ? 1 : 2, 1, 30, -1, number, 0, loaded };
            if (appendFeeder(result, feeder) == 0) {
                delete loaded;
                delete feeder;
            }
        } else {
            delete loaded;
            delete feeder;
        }
        SetFeederCounts(result, RollFeederCount(result) + 1, SheetFeederCount(result), result.feedersValue);
        ++number;
    }
    return 8;
}

std::int32_t TRUXBackchannel::GetFinishingConfiguration(std::int32_t* block)
{
    const auto trays = Receive<CComm::OutputTrayInfo>(printerManager.outputTrayInfoSignal,
                                                      [this] { printerManager.requestOutputTrayInfo(); });
    if (!trays.valid)
        return 1;
    if (block)
        block[5] = trays.outputBinP1Available ? 1 : 0;
    return 8;
}

std::int32_t TRUXBackchannel::GetPrinterStatus(std::int32_t* block)
{
    if (!block)
        return 8;
    BackchannelResult& result = ResultOf(block, offsetof(BackchannelResult, statusCode));
    const auto status = Receive<CComm::PrinterStatusInfo>(printerManager.printerStatusInfoSignal,
                                                          [this] { printerManager.requestPrinterStatusInfo(); });
    if (status.valid) {
        if (status.printerState >= 1 && status.printerState <= 3) {
            result.printerState = 2;
        } else if (status.printerState == 8) {
            appendStatusItem(result, { 3, 4 });
            result.printerState = 1;
        }
    }
    bool warning = false;
    bool error = false;
    for (const auto& code : status.statusCodes) {
        if (const auto w = TruxWarningCodes.find(code); w != TruxWarningCodes.end()) {
            appendStatusItem(result, { 2, w->second });
            warning = true;
        }
        if (const auto e = TruxErrorCodes.find(code); e != TruxErrorCodes.end()) {
            appendStatusItem(result, { 3, e->second });
            error = true;
        }
    }
    const auto inks = Receive<CComm::PrinterInkInfo>(printerManager.printerInkInfoSignal,
                                                     [this] { printerManager.requestPrinterInkInfo(); });
    if (inks.valid) {
        result.inkLevels[0] = inks.levelBK;
        result.inkLevels[2] = inks.levelC;
        result.inkLevels[3] = inks.levelM;
        result.inkLevels[4] = inks.levelY;
        for (int i : { 0, 2, 3, 4 })
            result.inkStates[i] = 1;
    }
    for (const auto& source : mediaSources.sources) {
        if (source.inputBin == L"inputbin_p1" || source.mediaDetected)
            continue;
        appendStatusItem(result, { 2, 11 });
        result.printerState = 2;
    }
    if (error)
        result.printerState = 1;
    else if (warning)
        result.printerState = 2;
    return status.valid && inks.valid ? 8 : 1;
}

std::int32_t TRUXBackchannel::GetPrintSystemConfiguration(std::int32_t* block)
{
    if (block)
        *block = m_printerModel;
    return 8;
}

} // namespace bccom
