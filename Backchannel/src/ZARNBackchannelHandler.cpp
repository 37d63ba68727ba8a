#include "bccom/ZARNBackchannelHandler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>

#include <openssl/crypto.h>

#include "bccom/LoggingManager.h"
#include "bccom/MediaRecords.h"
#include "bccom/Tables.h"
#include "bccom/ZarnClient.h"
#include "plat/CarefulRead.h"
#include "plat/Loader.h"
#include "plat/Root.h"
#include "plat/Text.h"
#include "settings/ModelGroups.h"

namespace bccom {
namespace {

constexpr const char* kFn = "CZARNBackchannel";
#define ZLOG(text) BC_LOG(2, kFn) << (text)

// The outside library's model names: the product's names whose codes the library reports (the
// web-service family's codes and 29, a model this system has no settings for), and RMX1050,
// the shipped printer behind this library, with the code of its row.
const std::map<std::wstring, std::int32_t>& ZarnModels()
{
    static const std::map<std::wstring, std::int32_t> models = [] {
        std::map<std::wstring, std::int32_t> map;
        for (const auto& [name, code] : FenzModelCodes)
            map.emplace(name, code);
        map.emplace(L"RMX3050", 29);
        map.emplace(L"RMX1050", vexa::ReportedCodeOf(L"RMX1050"));
        return map;
    }();
    return models;
}

BackchannelResult& ResultAt(void* block, std::size_t offset)
{
    return *reinterpret_cast<BackchannelResult*>(reinterpret_cast<char*>(block) - offset);
}
#define RESULT_OF(block, member) ResultAt((block), offsetof(BackchannelResult, member))

// The size query: an empty string and length 0 first, then a string of the length heard.
template <class Call>
std::int32_t ReadText(Call&& call, std::wstring& out)
{
    out.clear();
    std::wstring text;
    std::uint32_t length = 0;
    std::int32_t status = call(text, length);
    if (length == 0)
        return status;
    text.assign(length, L'\0');
    status = call(text, length);
    out = text.c_str();
    return status;
}

void CopyText(const std::wstring& text, char16_t* field, std::size_t capacity)
{
    plat::CopyToUtf16Field(text.substr(0, capacity - 1), field, capacity);
}

std::int32_t Mapped(std::int32_t status, std::int32_t one, std::int32_t four)
{
    switch (status) {
    case 0:
        return 8;
    case 1:
        return one;
    case 2:
        return 7;
    case 4:
        return four;
    default:
        return 6;
    }
}

// Fills `media` as a media-type item; answers the status of the name read.
std::int32_t FillMediaType(zarn::ZarnMediaType& type, BackchannelMedia& media)
{
    bool a = true;
    bool b = true;
    if (type.GetFlagA(a) != 0)
        a = false;
    if (type.GetFlagB(b) != 0)
        b = false;
    std::wstring id;
    std::wstring name;
    ReadText([&](std::wstring& t, std::uint32_t& n) { return type.GetId(t, n); }, id);
    const std::int32_t status = ReadText([&](std::wstring& t, std::uint32_t& n) { return type.GetName(t, n); }, name);
    CopyText(id, media.mediaTypeId, std::size(media.mediaTypeId));
    CopyText(name, media.mediaTypeName, std::size(media.mediaTypeName));
    media.mediaFlags = (a ? 0x1 : 0) | (b ? 0x1000 : 0);
    type.Release();
    return status;
}

class CZARNBackchannel final : public BackChannelOperations {
public:
    CZARNBackchannel(const std::wstring& host, const std::wstring& moduleDir) : BackChannelOperations(host, moduleDir)
    {
        ZLOG(L" -+-+-+-> CZarnBackchannel::Initialization of CZarnClient on the STACK");
        Load();
        ZLOG(L" -+-+-+-> CZarnBackchannel::DONE initialization of CZarnClient on the STACK");
    }

    ~CZARNBackchannel() override
    {
        CloseConnection();
        DestroyClient();
        if (m_library)
            plat::FreeLibrary(m_library);
    }

    std::int32_t OpenConnection() override;
    std::int32_t CloseConnection() override;
    std::int32_t Interrupt() override
    {
        if (m_openSucceeded.load()) {
            m_interrupted = 1;
            ZLOG(L"Interrupting an OPENED ZARN pipe");
        } else {
            ZLOG(L"Interrupting a NOT-YET OPENED ZARN pipe");
        }
        return m_interrupted.load();
    }
    std::int32_t GetAdvancedAccountingAvailable(std::int32_t* value) override;
    std::int32_t GetFeedersConfiguration(std::int32_t* block) override;
    std::int32_t GetFinishingConfiguration(std::int32_t* block) override
    {
        if (const std::int32_t guard = Guard())
            return guard;
        return FinishingPass(block ? &RESULT_OF(block, finishingFlags) : nullptr, nullptr);
    }
    std::int32_t GetPrinterStatus(std::int32_t* block) override;
    std::int32_t GetPrintSystemConfiguration(std::int32_t* block) override;
    std::int32_t GetDefaultJobSettingsConfiguration(std::int32_t* block) override;
    std::int32_t GetMediaCatalog(BackchannelMedia*** block) override;
    std::int32_t GetDefaultStampingConfiguration(std::int32_t* value) override;

    // The model code of a reported model name (0: empty or unknown).
    static std::int32_t ModelCodeFromName(const std::wstring& name) { return ZarnModelCodeFromName(name); }
    // The roll-width code of a roll-size name: the first roll-media row of that name (0: none).
    static std::int32_t RollWidthCode(const std::wstring& name) { return RollSizeIndexByName(name); }

private:
    void Load();
    void DestroyClient();
    std::int32_t Guard() const
    {
        if (m_interrupted.load())
            return 7;
        return m_openSucceeded.load() ? 0 : 6;
    }
    zarn::ZarnPrinterInfo* PrinterInfo()
    {
        if (!m_printerInfo && m_client)
            m_printerInfo = m_client->GetPrinterInfo();
        return m_printerInfo;
    }
    zarn::ZarnFeederInfo* FeederInfo()
    {
        if (!m_feederInfo && m_client)
            m_feederInfo = m_client->GetFeederInfo();
        return m_feederInfo;
    }
    zarn::ZarnFinishingInfo* FinishingInfo()
    {
        if (!m_finishingInfo && m_client)
            m_finishingInfo = m_client->GetFinishingInfo();
        return m_finishingInfo;
    }
    std::int32_t FinishingPass(BackchannelResult* finishers, BackchannelResult* status);

    plat::HMODULE m_library { nullptr };
    zarn::CZarnClient* m_client { nullptr };
    zarn::ZarnPipe* m_pipe { nullptr };
    zarn::ZarnFeederInfo* m_feederInfo { nullptr };
    zarn::ZarnFinishingInfo* m_finishingInfo { nullptr };
    zarn::ZarnPrinterInfo* m_printerInfo { nullptr };
    std::atomic<std::int32_t> m_openSucceeded { 0 };
    std::int32_t m_closeDone { 0 };
};

void CZARNBackchannel::Load()
{
    std::wstring dir = m_module;
    if (dir.empty() || dir.back() != L'/')
        dir += L'/';
    m_library = plat::LoadLibraryExW((dir + L"qelkpx2bczarn" + L".DLL").c_str(), 0);
    if (!m_library)
        return;
    auto getClass = reinterpret_cast<zarn::GetClassFunction>(plat::GetProcAddress(m_library, "GetClass"));
    if (!getClass) {
        plat::FreeLibrary(m_library);
        m_library = nullptr;
        return;
    }
    m_client = getClass();
    if (!m_client)
        return;
    m_client->SetModule(m_library);
    m_client->Initialize(dir + L"qelkpx2bcoc", L".DLL", &zarnKeyCallback);
}

void CZARNBackchannel::DestroyClient()
{
    if (!m_client)
        return;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Invoking CZarnClient::Destroy()");
    const plat::HMODULE module = m_client->GetModule();
    m_client->Destroy();
    m_client = nullptr;
    m_pipe = nullptr;
    m_feederInfo = nullptr;
    m_finishingInfo = nullptr;
    m_printerInfo = nullptr;
    if (module) {
        plat::FreeLibrary(module);
        if (module == m_library)
            m_library = nullptr;
    }
    ZLOG(L" -+-+-+-> CZarnBackchannel::Done Destroying CZarnClient object");
}

std::int32_t CZARNBackchannel::OpenConnection()
{
    m_openAttempted = 1;
    const std::wstring agent = L"QelKpx";
    ZLOG(L" -+-+-+-> CZarnBackchannel::Opening connection");
    if (!m_client)
        return 6;
    m_pipe = m_client->GetPipe();
    std::int32_t status = 1;
    if (m_pipe) {
        ZLOG(L" -+-+-+-> CZarnBackchannel::Login in");
        status = m_pipe->Open(agent, m_host, 80, 0, 0);
        ZLOG(L" -+-+-+-> CZarnBackchannel::Done opening ZARN connection pipe");
    }
    m_openFinished = 1;
    m_openSucceeded = 1;
    const std::int32_t answer = status == 0 ? 8 : Mapped(status, 6, 2);
    if (answer != 8) {
        ZLOG(L" -+-+-+-> CZarnBackchannel::Opening connection FAILED");
        return answer;
    }
    m_printerInfo = m_client->GetPrinterInfo();
    if (!m_printerInfo)
        return 8;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring controller version");
    std::wstring version;
    ReadText([&](std::wstring& t, std::uint32_t& n) { return m_printerInfo->GetControllerVersion(t, n); }, version);
    if (!version.empty())
        m_controllerVersion = version;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Controller version acquired");
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring Printer Model");
    std::wstring model;
    status = ReadText([&](std::wstring& t, std::uint32_t& n) { return m_printerInfo->GetModelName(t, n); }, model);
    if (!model.empty())
        m_printerModel = ModelCodeFromName(model);
    ZLOG(L" -+-+-+-> CZarnBackchannel::Printer Model acquired");
    return Mapped(status, 6, 2);
}

std::int32_t CZARNBackchannel::CloseConnection()
{
    ZLOG(L" -+-+-+-> CZarnBackchannel::CloseConnection() OnGoing");
    if (m_openAttempted && !m_openFinished) {
        ZLOG(L" -+-+-+-> CZarnBackchannel::Connection attempt on going - Sending interruption signal");
        m_openSucceeded = 1;
        m_closeDone = 1;
    }
    if (m_openSucceeded.load() && !m_closeDone) {
        ZLOG(L" -+-+-+-> CZarnBackchannel::Close connection on going");
        if (m_pipe)
            m_pipe->Close();
        DestroyClient();
        m_closeDone = 1;
    }
    ZLOG(L" -+-+-+-> CZarnBackchannel::CloseConnection Done");
    m_interrupted = 0;
    return m_closeDone;
}

std::int32_t CZARNBackchannel::GetAdvancedAccountingAvailable(std::int32_t* value)
{
    if (const std::int32_t guard = Guard())
        return guard;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring advanced accounting availability");
    zarn::ZarnPrinterInfo* info = PrinterInfo();
    if (!info)
        return 6;
    std::int32_t v = 0;
    std::int32_t availability = 0;
    if (info->GetAccountingAvailability(v) != 7)
        availability = v == 0 ? 0x10004 : v == 1 ? 0x10002 : 0;
    if (value)
        *value = availability;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Advanced accounting availability acquired");
    return 8;
}

std::int32_t CZARNBackchannel::GetDefaultJobSettingsConfiguration(std::int32_t* block)
{
    if (const std::int32_t guard = Guard())
        return guard;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring Pivtray status");
    zarn::ZarnPrinterInfo* info = PrinterInfo();
    if (!info)
        return 6;
    std::int32_t v = 2;
    std::int32_t p = 3;
    if (info->GetPivtrayStatus(v) != 7)
        p = v == 0 ? 1 : v == 1 ? 0 : 2;
    if (block)
        RESULT_OF(block, jobSettingsValue).inboxStatus = p;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Inbox status acquired");
    return 8;
}

std::int32_t CZARNBackchannel::GetDefaultStampingConfiguration(std::int32_t* value)
{
    if (value)
        *value = 0;
    if (const std::int32_t guard = Guard())
        return guard;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring Stamp status");
    if (zarn::ZarnPrinterInfo* info = PrinterInfo()) {
        std::int32_t v = 0;
        info->GetStampStatus(v);
        if (v == 1 && value)
            *value = 1;
    }
    ZLOG(L" -+-+-+-> CZarnBackchannel::Stamp status acquired");
    return 8;
}

std::int32_t CZARNBackchannel::GetPrintSystemConfiguration(std::int32_t* block)
{
    if (const std::int32_t guard = Guard())
        return guard;
    zarn::ZarnPrinterInfo* info = PrinterInfo();
    if (!info)
        return 6;
    BackchannelResult* result = block ? &RESULT_OF(block, printerModel) : nullptr;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring controller version");
    std::wstring version;
    ReadText([&](std::wstring& t, std::uint32_t& n) { return info->GetControllerVersion(t, n); }, version);
    if (!version.empty()) {
        m_controllerVersion = version;
        if (result)
            CopyText(version, result->controllerVersion, std::size(result->controllerVersion));
    }
    ZLOG(L" -+-+-+-> CZarnBackchannel::controller version acquired");
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring Printer Model");
    std::wstring model;
    ReadText([&](std::wstring& t, std::uint32_t& n) { return info->GetModelName(t, n); }, model);
    if (result)
        result->printerModel = ModelCodeFromName(model);
    ZLOG(L" -+-+-+-> CZarnBackchannel::Printer Model acquired");
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring printer margins");
    std::int32_t margin = 0;
    if (info->GetMargin(margin) == 0 && result)
        result->printSystemValue = margin / 1000;
    ZLOG(L" -+-+-+-> CZarnBackchannel::Printer margins acquired");
    ZLOG(L" -+-+-+-> CZarnBackchannel::Acquiring Adobe Fonts Licensing");
    using FontFlag = std::int32_t (zarn::ZarnPrinterInfo::*)(std::int32_t&);
    constexpr FontFlag flags[4] = { &zarn::ZarnPrinterInfo::GetFontFlag1, &zarn::ZarnPrinterInfo::GetFontFlag2,
                                    &zarn::ZarnPrinterInfo::GetFontFlag3, &zarn::ZarnPrinterInfo::GetFontFlag4 };
    for (std::size_t k = 0; k < 4; ++k) {
        std::int32_t v = 0;
        if ((info->*flags[k])(v) != 7 && result)
            result->fontLicences[k] = v == 1 ? 1 : 0;
    }
    return 8;
}

std::int32_t CZARNBackchannel::GetFeedersConfiguration(std::int32_t* block)
{
    if (const std::int32_t guard = Guard())
        return guard;
    zarn::ZarnFeederInfo* info = FeederInfo();
    zarn::ZarnFeederList* list = info ? info->GetFeeders() : nullptr;
    if (!list || !block)
        return 2;
    BackchannelResult& result = RESULT_OF(block, feedersHeader);
    const std::int32_t n = list->GetCount();
    if (n <= 0) {
        if (n < 0)
            list->Release();
        return 2;
    }
    std::int32_t s = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        zarn::ZarnFeeder* feeder = list->GetFeeder(i);
        if (!feeder)
            continue;
        std::int32_t t = -1;
        feeder->GetType(t);
        std::wstring state;
        s = ReadText([&](std::wstring& x, std::uint32_t& len) { return feeder->GetStateName(x, len); }, state);
        std::unique_ptr<BackchannelFeeder> record(new (std::nothrow) BackchannelFeeder {});
        BackchannelMedia* media = NewMedia();
        if (!record || !media) {
            DestroyBackchannelMedia(media);
            feeder->Release();
            break;
        }
        record->loadedMedia = media;
        if (t == 0) {
            record->feederKind = 1;
            record->feederNumber = RollFeederCount(result) + 1;
            SetFeederCounts(result, record->feederNumber, SheetFeederCount(result), result.feedersValue);
        } else if (t == 1) {
            record->feederKind = 2;
            record->feederVariant = 1;
            record->feederNumber = SheetFeederCount(result) + 1;
            SetFeederCounts(result, RollFeederCount(result), record->feederNumber, result.feedersValue);
        }
        record->mediaPresence = state == L"Loaded" ? 1 : state == L"Opened" ? 2 : state == L"Empty" ? 3 : 0;
        record->feederMode = 0;
        record->feederValue16 = -1;
        record->feederValue20 = -1;
        if (zarn::ZarnMedia* loaded = feeder->GetMedia()) {
            if (zarn::ZarnMediaSize* size = loaded->GetSize()) {
                std::wstring name;
                s = ReadText([&](std::wstring& x, std::uint32_t& len) { return size->GetName(x, len); }, name);
                if (!name.empty())
                    media->mediaSizeCode = RollWidthCode(name);
                size->Release();
            }
            if (zarn::ZarnMediaType* type = loaded->GetType())
                s = FillMediaType(*type, *media);
            loaded->Release();
        }
        if (appendFeeder(result, record.get()))
            record.release();
        feeder->Release();
    }
    list->Release();
    return Mapped(s, 2, 7);
}

std::int32_t CZARNBackchannel::GetMediaCatalog(BackchannelMedia*** block)
{
    if (const std::int32_t guard = Guard())
        return guard;
    zarn::ZarnFeederInfo* info = FeederInfo();
    if (!info || !block)
        return 8;
    BackchannelResult& result = RESULT_OF(block, mediaCatalog);
    zarn::ZarnMediaList* list = info->GetMediaList();
    const std::int32_t n = list ? list->GetCount() : 0;
    if (n <= 0)
        return 8;
    std::int32_t s = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        zarn::ZarnMediaType* item = list->GetItem(i);
        if (!item)
            continue;
        BackchannelMedia media {};
        s = FillMediaType(*item, media);
        appendMediaCopy(result.mediaCatalog, result.mediaCount, media);
        media.DestroyAttributes();
    }
    list->Release();
    return Mapped(s, 2, 2);
}

std::int32_t CZARNBackchannel::FinishingPass(BackchannelResult* finishers, BackchannelResult* status)
{
    zarn::ZarnFinishingInfo* info = FinishingInfo();
    zarn::ZarnFinisherList* list = info ? info->GetFinishers() : nullptr;
    if (!list)
        return 2;
    const std::int32_t n = list->GetCount();
    if (n <= 0) {
        if (n < 0)
            list->Release();
        return 2;
    }
    std::int32_t s = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        zarn::ZarnFinisher* finisher = list->GetFinisher(i);
        if (!finisher)
            continue;
        std::wstring type;
        s = ReadText([&](std::wstring& x, std::uint32_t& len) { return finisher->GetTypeName(x, len); }, type);
        if (type == L"Folder") {
            if (finishers) {
                std::wstring model;
                s = ReadText([&](std::wstring& x, std::uint32_t& len) { return finisher->GetModelName(x, len); }, model);
                if (model == L"ORVA" || model.rfind(L"orvafold", 0) == 0) {
                    finishers->finishingFlags[4] = 1;
                    finishers->finisherKind = 2;
                    bool c[5] = {};
                    finisher->GetCapability1(c[0]);
                    finisher->GetCapability2(c[1]);
                    finisher->GetCapability3(c[2]);
                    finisher->GetCapability4(c[3]);
                    finisher->GetCapability5(c[4]);
                    finishers->folderCapabilities[0] = c[0] ? 1 : 0;
                    finishers->folderCapabilities[1] = c[1] ? 1 : 0;
                    finishers->finishingFlags[3] = c[2] ? 1 : 0;
                    finishers->folderCapabilities[2] = c[3] ? 1 : 0;
                    finishers->folderCapabilities[3] = c[4] ? 1 : 0;
                } else {
                    finishers->finishingFlags[4] = 0;
                }
            }
            if (zarn::ZarnFinisherStatus* state = info->GetFinisherStatus(finisher)) {
                std::wstring name;
                ReadText([&](std::wstring& x, std::uint32_t& len) { return state->GetStateName(x, len); }, name);
                if (status && name == L"Warning") {
                    const bool present = std::any_of(status->statusCodes, status->statusCodes + status->statusCodeCount,
                        [](const BackchannelStatusItem* item) {
                            return item && item->category == 3 && item->code == 4;
                        });
                    if (!present)
                        appendStatusItem(*status, { 3, 4 });
                } else if (status && name == L"Error") {
                    appendStatusItem(*status, { 2, 1 });
                }
                state->Release();
            }
        }
        finisher->Release();
    }
    list->Release();
    return Mapped(s, 2, 2);
}

std::int32_t CZARNBackchannel::GetPrinterStatus(std::int32_t* block)
{
    if (const std::int32_t guard = Guard())
        return guard;
    if (!block)
        return 6;
    BackchannelResult& result = RESULT_OF(block, statusCode);
    std::int32_t s = 0;
    zarn::ZarnPrinterInfo* info = PrinterInfo();
    if (!info) {
        s = 1;
    } else {
        zarn::ZarnStatus* status = info->GetStatus();
        zarn::ZarnSubStatus* sub = info->GetSubStatus();
        std::wstring primary;
        std::wstring secondary;
        if (status)
            s = ReadText([&](std::wstring& x, std::uint32_t& n) { return status->GetStateName(x, n); }, primary);
        if (sub)
            s = ReadText([&](std::wstring& x, std::uint32_t& n) { return sub->GetStateName(x, n); }, secondary);
        if (!primary.empty() && !secondary.empty()) {
            if (primary == L"Error")
                result.printerState = 1;
            else if (primary == L"Idle" || primary == L"Busy")
                result.printerState = secondary == L"Suspended" || secondary == L"Stopped" ? 3 : 2;
            else
                result.printerState = 2;
            if (primary == L"Warning") {
                const std::int32_t count = status->GetEntryCount();
                for (std::int32_t k = 1; k <= count; ++k) {
                    zarn::ZarnStatusEntry* entry = status->GetEntry(k);
                    if (!entry)
                        continue;
                    std::wstring code;
                    s = ReadText([&](std::wstring& x, std::uint32_t& n) { return entry->GetCode(x, n); }, code);
                    if (code == L"InkCartridgeEmpty" || code == L"OutputDeliveryFull" || code == L"DoorOpened")
                        appendStatusItem(result, { 3, 4 });
                    else if (code == L"MediaRequest")
                        appendStatusItem(result, { 1, 3 });
                    entry->Release();
                }
            }
        }
        if (status)
            status->Release();
        if (zarn::ZarnInkLevels* levels = info->GetInkLevels()) {
            result.inkLevels[0] = levels->GetLevel1();
            result.inkLevels[2] = levels->GetLevel2();
            result.inkLevels[3] = levels->GetLevel3();
            result.inkLevels[4] = levels->GetLevel4();
            for (const std::size_t k : { 0u, 2u, 3u, 4u })
                result.inkStates[k] = 1;
        }
    }
    FinishingPass(nullptr, &result);
    return Mapped(s, 2, 2);
}

// Reads the key file into `items` (zeros when it cannot be trusted): the user's own file, kept
// from group and others, of exactly the table's size.
void ReadKeyItems(std::array<unsigned char, 1180>& items)
{
    items.fill(0);
    std::vector<unsigned char> bytes;
    if (plat::ReadFileCarefully(ZarnKeyFilePath(), { .maxBytes = items.size(), .minBytes = items.size(), .ownerOnly = true },
            bytes)
        == plat::ReadOutcome::Read)
        std::copy(bytes.begin(), bytes.end(), items.begin());
    if (!bytes.empty())
        OPENSSL_cleanse(bytes.data(), bytes.size());
}

} // namespace

std::unique_ptr<BackChannelOperations> CreateZarnHandler(const std::wstring& host, const std::wstring& moduleDir)
{
    return std::make_unique<CZARNBackchannel>(host, moduleDir);
}

std::int32_t ZarnModelCodeFromName(const std::wstring& name)
{
    const auto found = ZarnModels().find(name);
    return found == ZarnModels().end() ? 0 : found->second;
}

std::filesystem::path ZarnKeyFilePath()
{
    return plat::PlatformRoot() / "zarn_key_items";
}

extern "C" std::int32_t zarnKeyCallback(unsigned char* item1, std::uint32_t* length1, unsigned char* item2,
    std::uint32_t* length2, unsigned char* item3, std::uint32_t* length3, unsigned char* item4,
    std::uint32_t* length4)
{
    unsigned char* buffers[4] = { item1, item2, item3, item4 };
    std::uint32_t* lengths[4] = { length1, length2, length3, length4 };
    for (std::uint32_t* length : lengths)
        if (!length)
            return 1;
    std::array<unsigned char, 1180> items {};
    bool read = false;
    std::int32_t result = 0;
    std::size_t offset = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint32_t size = zarn::kKeyItemSizes[k];
        if (!buffers[k] || *lengths[k] == 0) {
            *lengths[k] = size;
        } else if (*lengths[k] < size) {
            if (k == 3) {
                result = 1;
                break;
            }
            result = 1;
        } else {
            if (!read) {
                ReadKeyItems(items);
                read = true;
            }
            std::memcpy(buffers[k], items.data() + offset, size);
        }
        offset += size;
    }
    OPENSSL_cleanse(items.data(), items.size());
    return result;
}

} // namespace bccom
