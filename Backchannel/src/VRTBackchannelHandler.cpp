#include "bccom/VRTBackchannelHandler.h"
#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include "bccom/LoggingManager.h"
#include "bccom/MediaRecords.h"
#include "bccom/Tables.h"
#include "dmtables/BackchannelMediaTables.h"
#include "plat/Text.h"
#include "plat/rpc/Binding.h"
#include "settings/ModelGroups.h"
#include "units/FormatService.h"

namespace bccom {

namespace {

BackchannelResult& Record(std::int32_t* block, std::size_t offset)
{
    return *reinterpret_cast<BackchannelResult*>(reinterpret_cast<char*>(block) - offset);
}

// The controller models with requests of their own, by the codes their printers report.
constexpr std::int32_t kTvx50 = vexa::ReportedCodeOf(L"TVX50"); // reports itself supported; named feeds
constexpr std::int32_t kTvx30 = vexa::ReportedCodeOf(L"TVX30"); // media types from the variant table
constexpr std::int32_t kTvx20 = vexa::ReportedCodeOf(L"TVX20"); // a feeder value of its own
constexpr std::int32_t kTvx100 = vexa::ReportedCodeOf(L"TVX100");

constexpr std::int32_t kDeviceTypes[7] = { 804, 808, 810, 805, 818, 819, 806 };
constexpr std::int32_t kStatusTypes[4] = { 800, 801, 802, 804 };
constexpr std::size_t kFolder = 0, kSecondFinisher = 1, kThird = 2, kFourth = 3, kFirstFinisher = 4, kTdt = 5, kParam = 6;

// Media-type mapping of (class or key, variant).
std::int32_t MediaTypeCode(std::int32_t first, std::int32_t variant)
{
    switch (first) {
    case 1300: return variant == 64 ? 16 : variant == 75 ? 17 : variant == 110 ? 18 : 16;
    case 1301: return variant == 75 ? 20 : variant == 90 ? 21 : variant == 110 ? 22 : 18;
    case 1302:
    case 1305: return variant == 35 ? 23 : variant == 45 ? 24 : 13;
    case 1303: return 13;
    case 1304: return 25;
    case 1306: return 30;
    case 1307: return 31;
    case 1308: return 32;
    case 1315: return 55;
    case 1316: return 58;
    case 1317: return 59;
    case 1318: return 57;
    case 1319: return 56;
    case 1320: return 60;
    case 1321: return 63;
    case 1322: return 64;
    case 1323: return 62;
    case 1324: return 61;
    case 1325: return 35;
    case 2442: return variant == 55 ? 12 : 11;
    case 2443: return 14;
    case 2444: return 15;
    case 2445: return 26;
    case 2446: return 27;
    case 2447: return 28;
    case 2448: return 29;
    default: return first >= 2431 && first <= 2440 ? first - 2430 : 0;
    }
}

struct VariantRow {
    std::int32_t key, variant, cls, code;
};
constexpr VariantRow kVariantTable[28] = {
    { 1300, 80, 2431, 34 }, { 1300, 80, 2445, 35 }, { 1300, 90, 2432, 36 }, { 1300, 64, 2450, 38 },
    { 1300, 56, 2432, 37 }, { 1300, 20, 2433, 3 },  { 1300, 20, 2451, 39 }, { 1300, 24, 2434, 4 },
    { 1300, 90, 2435, 41 }, { 1300, 170, 2452, 43 }, { 1300, 24, 2436, 6 }, { 1300, 81, 2447, 28 },
    { 1300, 81, 2435, 42 }, { 1300, 195, 2438, 44 }, { 1300, 170, 2453, 45 }, { 1300, 195, 2437, 7 },
    { 1300, 170, 2454, 46 }, { 1300, 195, 2455, 47 }, { 1300, 75, 2446, 27 }, { 1306, 0, 2430, 40 },
    { 1307, 0, 2430, 31 },  { 1308, 0, 2430, 48 },  { 1309, 0, 2430, 53 },  { 1304, 112, 2439, 49 },
    { 1304, 18, 2439, 50 }, { 1305, 95, 2440, 10 }, { 1305, 40, 2456, 51 }, { 1305, 40, 2457, 52 },
};

std::int32_t VariantCode(std::int32_t key, std::int32_t variant, std::int32_t cls)
{
    for (const auto& r : kVariantTable)
        if (r.key == key && r.variant == variant && r.cls == cls)
            return r.code;
    return 0;
}

bool Success(std::int32_t rc) { return rc == 0 || rc == 26; }

void PutText(char16_t* field, std::size_t units, const std::wstring& text)
{
    std::u16string u = plat::ToUtf16(text);
    if (u.size() >= units)
        u.resize(units - 1);
    std::copy(u.begin(), u.end(), field);
    field[u.size()] = 0;
}

// The controller names a roll by its size code only: the standard format the code stands for
// gives the roll's size name and width (1/100 mm), as the other protocols report them.
void FillRollFormat(BackchannelMedia& media)
{
    const auto format = BackchannelMediaSizeMap.Find(media.mediaSizeCode);
    if (!format)
        return;
    try {
        const StandardFormat& standard = FormatService::GetFormat(*format);
        PutText(media.mediaSizeName, 128, standard.GetName());
        media.mediaWidth = static_cast<std::int32_t>(standard.GetSizeInMicrons().width / 10);
    } catch (const InvalidFormatID&) {
    }
}

} // namespace

CVrtPipe::CVrtPipe(const std::wstring& hostText, const std::wstring& path) : host(hostText), libraryPath(path)
{
    SetDllPath(libraryPath.c_str());
    libraryLoaded = Initialize();
}

std::int32_t CVrtPipe::Open()
{
    if (!libraryLoaded) {
        lastResult = 2;
        return 0;
    }
    try {
        std::int32_t rc = VrtInit();
        if (rc != 0 && rc != 6) {
            lastResult = 6;
            return 0;
        }
        Connect();
        if (!connected) {
            Disconnect();
            return 0;
        }
        sessionOpen = Login();
        if (!sessionOpen || !IsVrtSupported()) {
            Disconnect();
            return 0;
        }
        return 1;
    } catch (...) {
        Disconnect();
        lastResult = 6;
        return 0;
    }
}

std::int32_t CVrtPipe::Connect()
{
    if (interrupted) {
        connected = 0;
        return 0;
    }
    wchar_t client[11] = L"KPX DRIVER";
    std::int32_t rc = VrtConnect(&connectionId, host.c_str(), client, 0);
    ++attempts;
    switch (rc) {
    case 0: connected = 1; return 1;
    case 7: lastResult = 10; return 0;
    case 23: lastResult = 2; return 0;
    case 24: lastResult = 0; return 0;
    case 25:
        if (attempts >= 5) {
            connected = 0;
            lastResult = 3;
            return 0;
        }
        return Connect();
    default: lastResult = 2; return 0;
    }
}

std::int32_t CVrtPipe::Login()
{
    if (interrupted) {
        sessionOpen = 0;
        return 0;
    }
    std::int32_t rc = VrtLogin(&sessionId, connectionId, L"Anonymous", L"");
    ++attempts;
    switch (rc) {
    case 0: sessionOpen = 1; return 1;
    case 11: connected = 0; lastResult = 6; return 0;
    case 25:
        if (attempts >= 5) {
            sessionOpen = 0;
            lastResult = 3;
            return 0;
        }
        return Login();
    default: lastResult = 6; return 0;
    }
}

void CVrtPipe::CloseSession()
{
    BC_LOG(2, "CVrtPipe::CloseSession") << L"Close session";
    VrtLogout(sessionId);
    sessionOpen = 0;
}

void CVrtPipe::DropConnection()
{
    VrtDisconnect(connectionId);
    connected = 0;
}

void CVrtPipe::Disconnect()
{
    if (sessionOpen)
        CloseSession();
    if (connected)
        DropConnection();
    VrtExit();
    feeds.clear();
}

std::int32_t CVrtPipe::Interrupt()
{
    if (connected) {
        lastResult = 7;
        interrupted = 1;
        return 1;
    }
    BC_LOG(2, "CVrtPipe::Interrupt") << L"Interrupting a NOT-YET OPENED VRT pipe";
    return interrupted;
}

// The retry rule: 0 or 26 succeed; 4 re-opens the session, 11 the connection, once.
template <typename Call>
bool CVrtPipe::Retry(Call call, int attempt, const char* logAs)
{
    std::int32_t rc = call();
    if (Success(rc))
        return true;
    if (attempt != 1)
        return false;
    if (rc == 4) {
        if (logAs)
            BC_LOG(2, logAs) << L"Re-try to create session";
        CloseSession();
        return Login() == 1 && Retry(call, 2);
    }
    if (rc == 11) {
        if (logAs)
            BC_LOG(2, logAs) << L"Re-try to create connection";
        CloseSession();
        DropConnection();
        return Connect() == 1 && Login() == 1 && Retry(call, 2);
    }
    return false;
}

std::int32_t CVrtPipe::DeviceIndex(std::int32_t type, std::int32_t& index)
{
    index = -1;
    return Retry([&] {
        std::int32_t count = 1, found = -1;
        std::int32_t rc = VrtGetDeviceTypeInfo(sessionId, type, &count, &found);
        if (rc == 10 || rc == 15)
            return 0; // no such device
        if (rc == 0 && count > 0)
            index = found;
        return rc;
    });
}

void CVrtPipe::ReadNames(std::int32_t type, std::wstring& version, std::wstring& name)
{
    std::int32_t count = 1, index = -1;
    if (VrtGetDeviceTypeInfo(sessionId, type, &count, &index) != 0 || count < 1 || index == -1)
        return;
    wchar_t v[129] {}, n[129] {};
    std::int32_t ids[2] = { 20822, 20821 }, st[2] = { 2, 2 };
    void* values[2] = { v, n };
    VrtGetDeviceInfo(sessionId, index, 2, ids, values, st);
    if (st[0] == 0)
        version.assign(v, wcsnlen(v, 128));
    if (st[1] == 0)
        name.assign(n, wcsnlen(n, 128));
}

std::int32_t CVrtPipe::IsVrtSupported()
{
    BC_LOG(2, "CVrtPipe::IsVrtSupported") << L"Enter IsVrtSupported";
    try {
        if (!namesRead) {
            namesRead = 1;
            ReadNames(800, controllerVersion, deviceName);
            bool twoVariants = deviceName == TwoVariantControllerModel;
            if (twoVariants)
                ReadNames(803, secondVersion, secondDeviceName);
            if (!deviceName.empty()) {
                modelCode = twoVariants ? (secondDeviceName.find(L"Rcx4") != std::wstring::npos ? 6 : 5)
                                        : VrtModelCodeForName(deviceName);
                useVariantTable = modelCode == kTvx30 ? 1 : 0;
            }
        }
        if (modelCode == kTvx50)
            return 1;
        if (controllerVersion.empty() || controllerVersion == L"Unknown") {
            lastResult = 2;
            return 0;
        }
        auto dot = controllerVersion.find(L'.');
        std::wstring major = dot == std::wstring::npos ? L"" : controllerVersion.substr(0, dot);
        if (major == L"1" || major == L"2" || major == L"3") {
            lastResult = 2;
            return 0;
        }
        if (major == L"4") {
            auto second = controllerVersion.find(L'.', dot + 1);
            std::wstring minor = second == std::wstring::npos ? L"" : controllerVersion.substr(dot + 1, second - dot - 1);
            if (minor == L"1" || minor == L"2" || minor == L"3" || minor == L"4") {
                lastResult = 2;
                return 0;
            }
        }
        return 1;
    } catch (...) {
        BC_LOG(2, "CVrtPipe::IsVrtSupported") << L"IsVrtSupported failed";
        lastResult = 2;
        return 0;
    }
}

namespace {

// One feed read: per attribute its id, its value buffer (an integer or a text of up to 128
// characters) and the status the library fills in; made for one call.
struct VrtGetFeedInfoRequest {
    enum AttributeType { Integer = 0, Text = 1 };
    static constexpr const char* kLogAs = "VrtGetFeedInfoRequest::VrtGetFeedInfoRequest";

    VrtGetFeedInfoRequest(int count, const std::int32_t* attributeIds, const AttributeType* attributeTypes)
    {
        BC_LOG(2, kLogAs)
            << L"VrtGetFeedInfoRequest(int nAttributes, int * pAttributesID, AttributeType * pAttributeType) IN";
        ids.assign(attributeIds, attributeIds + count);
        status.assign(ids.size(), 2);
        numbers.assign(ids.size(), -1);
        texts.resize(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (attributeTypes[i] == Text) {
                texts[i].assign(129, L'\0');
                values.push_back(texts[i].data());
            } else {
                values.push_back(&numbers[i]);
            }
        }
        BC_LOG(2, kLogAs)
            << L"VrtGetFeedInfoRequest(int nAttributes, int * pAttributesID, AttributeType * pAttributeType) OUT";
    }
    std::int32_t Call(CVrtPipe& pipe, std::uint32_t session, std::int32_t feed)
    {
        return pipe.VrtGetFeedInfo(
            session, feed, static_cast<std::int32_t>(ids.size()), ids.data(), values.data(), status.data());
    }
    std::wstring TextAt(std::size_t i) const { return std::wstring(texts[i].c_str(), wcsnlen(texts[i].c_str(), 127)); }

    std::vector<std::int32_t> ids, status, numbers;
    std::vector<std::wstring> texts;
    std::vector<void*> values;
};

} // namespace

std::int32_t CVrtPipe::AcquireFeederConfig(std::int32_t feed, feedConfig& config)
{
    constexpr const char* fn = "CVrtPipe::AcquireFeederConfig";
    return Retry(
        [&] {
            BC_LOG(2, fn)
                << L"TARQUE_DEBUG CVrtPipe::AcquireFeederConfig(int nFeed, feedConfig &Config, int nNumCall) entered";
            using Type = VrtGetFeedInfoRequest::AttributeType;
            constexpr std::int32_t firstIds[8] = { 11200, 11201, 11202, 11204, 11211, 11205, 11203, 1210 };
            constexpr Type integers[8] = { Type::Integer, Type::Integer, Type::Integer, Type::Integer, Type::Integer,
                Type::Integer, Type::Integer, Type::Integer };
            const bool named = modelCode == kTvx50;
            const std::int32_t secondId = named ? 21206 : 1208;
            const Type secondType = named ? Type::Text : Type::Integer;
            VrtGetFeedInfoRequest first(8, firstIds, integers), second(1, &secondId, &secondType);
            BC_LOG(2, fn) << L"TARQUE_DEBUG CVrtPipe::AcquireFeederConfig(int nFeed, feedConfig &Config, int nNumCall) "
                             L"reequests created";
            config = feedConfig {};
            const std::int32_t rc = first.Call(*this, sessionId, feed);
            const auto& v = first.numbers;
            config.kind = v[0];
            config.rollSize = v[1];
            config.variant = v[2];
            config.mediaKey = v[3];
            config.mediaClass = v[4];
            config.presence = v[5];
            config.mode = v[6];
            config.mediaVariant = v[7];
            if (modelCode == kTvx50) {
                const std::int32_t rc2 = second.Call(*this, sessionId, feed);
                if (Success(rc2) && !second.TextAt(0).empty())
                    config.name = second.TextAt(0);
                if (rc == 0)
                    return rc2 == 0 ? 0 : 26;
                if (rc == 26)
                    return 26;
                return Success(rc2) ? 26 : rc;
            }
            if (modelCode == kTvx20) {
                if (Success(second.Call(*this, sessionId, feed)))
                    config.feederValue = second.numbers[0];
                return rc == 0 ? 0 : 26;
            }
            return rc;
        },
        1, fn);
}

std::int32_t CVrtPipe::AcquireFeedersConfiguration()
{
    BC_LOG(2, "CVrtPipe::AcquireFeedersConfiguration")
        << L"TARQUE_DEBUG CVrtPipe::AcquireFeedersConfiguration() entered";
    std::int32_t count = 0;
    bool ok = Retry(
        [&] {
            count = 0;
            std::int32_t rc = VrtFeedCount(sessionId, &count);
            return rc == 26 ? 2 : rc; // only 0 counts here
        },
        1, "CVrtPipe::AcquireFeedCount");
    if (!ok) {
        feedCount = -1;
        return 0;
    }
    std::int32_t mode = 0, st = 2, id = 12038;
    void* pv = &mode;
    if (VrtGetJobDefInfo(sessionId, 2005, 1, &id, &pv, &st) == 0)
        printModeSetting = mode;
    feedCount = count;
    if (count == -1)
        return 0;
    if (count <= 0) {
        feedCount = -1;
        return 0;
    }
    feeds.assign(static_cast<std::size_t>(count), feedConfig {});
    for (std::int32_t i = 0; i < count; ++i)
        if (!AcquireFeederConfig(i + 1, feeds[static_cast<std::size_t>(i)]))
            return 0;
    rollFeeds = sheetFeeds = manualFeeds = 0;
    for (const auto& f : feeds) {
        rollFeeds += f.kind == 1270;
        sheetFeeds += f.kind == 1271;
        manualFeeds += f.kind == 1272;
    }
    return 1;
}

std::int32_t CVrtPipe::GetFeedersConfiguration(BackchannelResult& r)
{
    SetFeederCounts(r, rollFeeds, sheetFeeds, manualFeeds);
    BC_LOG(2, "CVrtPipe::GetFeedersConfiguration")
        << L"TARQUE_DEBUG CVrtPipe::GetFeedersConfiguration(O_CFeedConfig& FeedConfig) entered";
    if (feedCount == -1)
        return 0;
    if (feedCount <= 0)
        return 1;
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        const auto& f = feeds[i];
        BackchannelMedia media {};
        media.mediaSizeCode = 0;
        for (const auto& size : RollMediaSizes)
            if (size.controllerId == f.rollSize) {
                media.mediaSizeCode = size.sizeIndex;
                if (size.name)
                    PutText(media.mediaSizeId, 128, size.name);
                break;
            }
        FillRollFormat(media);
        if (useVariantTable) {
            media.mediaTypeVariant = f.mediaVariant;
            media.mediaTypeCode = VariantCode(f.mediaKey, f.mediaVariant, f.mediaClass);
        } else if (f.mediaClass == 2430) {
            media.mediaTypeVariant = f.mediaVariant;
            media.mediaTypeCode = MediaTypeCode(f.mediaKey, f.mediaVariant);
        } else {
            media.mediaTypeVariant = 0;
            media.mediaTypeCode = MediaTypeCode(f.mediaClass, 0);
        }
        if (modelCode == kTvx50 && !f.name.empty()) {
            PutText(media.mediaTypeId, 128, f.name);
            media.mediaTypeCode = 33;
        }
        auto* feeder = new (std::nothrow) BackchannelFeeder {};
        BackchannelMedia* loaded = feeder ? NewMedia() : nullptr;
        if (!feeder || !loaded || !CopyMedia(*loaded, media)) {
            delete loaded;
            delete feeder;
            continue;
        }
        feeder->feederKind = f.kind == 1270 ? 1 : f.kind == 1271 ? 2 : f.kind == 1272 ? 3 : 0;
        feeder->feederVariant = f.variant == 1280 ? 1 : f.variant == 1281 ? 2 : 0;
        feeder->mediaPresence = f.presence == 1310 ? 1 : f.presence == 1311 ? 3 : f.presence == 1312 ? 2 : 0;
        feeder->feederMode = f.mode == 1290 ? 1 : f.mode == 1291 ? 2 : 0;
        feeder->feederValue16 = f.feederValue;
        feeder->feederValue20 = -1;
        feeder->feederNumber = static_cast<std::int32_t>(i + 1);
        feeder->loadedMedia = loaded;
        if (!appendFeeder(r, feeder)) {
            delete loaded;
            delete feeder;
        }
    }
    return 1;
}

std::int32_t CVrtPipe::AcquireFinisherDevices()
{
    for (std::size_t i = 0; i < 7; ++i)
        if (!DeviceIndex(kDeviceTypes[i], finisherIndexes[i]))
            return 0;
    for (std::size_t i = 0; i < 7; ++i) {
        if (i < 6 && finisherIndexes[i] == -1)
            continue;
        std::int32_t ids[3] = { 10825, 10828, 1040 }, v[3] = { 0, 0, 0 }, st[3] = { 2, 2, 2 };
        void* values[3] = { &v[0], &v[1], &v[2] };
        if (!Retry([&] { return VrtGetDeviceInfo(sessionId, finisherIndexes[i], i == 6 ? 3 : 2, ids, values, st); }))
            return 0;
        finisherPresent[i] = st[0] == 0 && v[0] == 80 ? 1 : 0;
        if (st[1] == 0)
            finisherState[i] = v[1];
        if (i == 6 && st[2] == 0)
            finisherParameter = v[2];
    }
    return 1;
}

std::int32_t CVrtPipe::FillFinishing(BackchannelResult& r)
{
    r.finishingFlags[4] = finisherPresent[kFolder];
    r.finishingFlags[2] = finisherPresent[kThird];
    r.finishingFlags[3] = finisherPresent[kFourth];
    r.finishingFlags[0] = finisherPresent[kFirstFinisher];
    r.finishingFlags[5] = finisherPresent[kTdt];
    r.finisherValue = finisherPresent[kParam] ? finisherParameter : 0;
    // The models the web service also reports leave the second finisher unset.
    if (!vexa::ModelRowReporting(modelCode).webServiceName)
        r.finishingFlags[1] = finisherPresent[kSecondFinisher];
    return 1;
}

std::int32_t CVrtPipe::AcquireStatusDevices()
{
    for (std::size_t i = 0; i < 4; ++i)
        if (!DeviceIndex(kStatusTypes[i], statusIndexes[i]))
            return 0;
    for (std::size_t i = 0; i < 4; ++i) {
        auto& d = status[i];
        std::int32_t ids[5] = { 10827, 10828, 829, 830, 831 }, v[5] {}, st[5];
        void* values[5] = { &v[0], &v[1], &v[2], &v[3], &v[4] };
        if (!Retry([&] { return VrtGetDeviceInfo(sessionId, statusIndexes[i], 5, ids, values, st); }))
            return 0;
        std::int32_t* fields[5] = { &d.stateDetail, &d.stateValue, &d.errorCount, &d.warningCount, &d.waitingCount };
        for (int k = 0; k < 5; ++k)
            if (st[k] == 0)
                *fields[k] = v[k];
    }
    for (std::size_t i = 0; i < 4; ++i) {
        auto& d = status[i];
        // Each list keeps five places; further conditions are dropped.
        auto readList = [&](std::int32_t count, std::array<std::int32_t, 5>& into, auto fetch) {
            if (count <= 0)
                return true;
            std::vector<std::int32_t> codes(static_cast<std::size_t>(count), -1), second(codes.size(), -1);
            std::int32_t n = count;
            if (!Retry([&] {
                    n = count;
                    return fetch(&n, codes.data(), second.data());
                }))
                return false;
            for (std::size_t k = 0; k < 5 && k < codes.size() && static_cast<std::int32_t>(k) < n; ++k)
                into[k] = codes[k];
            return true;
        };
        std::int32_t index = statusIndexes[i];
        if (!readList(d.errorCount, d.errors, [&](std::int32_t* n, std::int32_t* c, std::int32_t* s) {
                return VrtGetDeviceErrors(sessionId, index, n, c, s);
            }) ||
            !readList(d.warningCount, d.warnings, [&](std::int32_t* n, std::int32_t* c, std::int32_t*) {
                return VrtGetDeviceWarnings(sessionId, index, n, c);
            }) ||
            !readList(d.waitingCount, d.waitings, [&](std::int32_t* n, std::int32_t* c, std::int32_t*) {
                return VrtGetDeviceWaitings(sessionId, index, n, c);
            }))
            return 0;
    }
    return 1;
}

std::int32_t CVrtPipe::BuildPrinterStatus(BackchannelResult& r)
{
    AcquireFinisherDevices();
    bool folder = finisherPresent[kFolder] == 1;
    const auto& ctl = status[0];
    const auto& second = status[1];
    const auto& engine = status[2];
    const auto& fold = status[3];
    auto add = [&](std::int32_t kind, std::int32_t code) { appendStatusItem(r, BackchannelStatusItem { kind, code }); };
    auto in = [](const std::array<std::int32_t, 5>& list, std::initializer_list<std::int32_t> codes, std::size_t pos) {
        for (auto c : codes)
            if (list[pos] == c)
                return true;
        return false;
    };
    auto any = [&](auto test) {
        for (std::size_t p = 0; p < 5; ++p)
            if (test(p))
                return true;
        return false;
    };
    if (engine.stateValue == 858 || engine.stateDetail == 840 || engine.stateDetail == 842) {
        r.printerState = 3;
    } else if (engine.stateValue == 850) {
        r.printerState = 1;
        add(2, 6);
    } else if (ctl.errorCount > 0 || second.errorCount > 0 || engine.errorCount > 0 || (folder && fold.errorCount > 0)) {
        r.printerState = 1;
    } else {
        r.printerState = 2;
        if (engine.stateValue == 857 || engine.stateValue == 859)
            add(2, 7);
    }
    if (any([&](std::size_t p) {
            return in(ctl.errors, { 877 }, p) || in(second.errors, { 877 }, p) || in(engine.errors, { 877 }, p) ||
                   (folder && in(fold.errors, { 877 }, p));
        }))
        add(3, 5);
    if (any([&](std::size_t p) {
            return in(ctl.errors, { 875, 876, 881, 882 }, p) || in(second.errors, { 875 }, p) ||
                   in(engine.errors, { 874, 876, 882 }, p) || in(engine.warnings, { 908 }, p);
        }))
        add(3, 4);
    if (any([&](std::size_t p) { return in(engine.warnings, { 896 }, p) || in(engine.errors, { 871 }, p); }))
        add(3, 8);
    if (any([&](std::size_t p) { return in(engine.errors, { 873 }, p) || (folder && in(fold.errors, { 873 }, p)); }))
        add(3, 9);
    if (any([&](std::size_t p) { return in(engine.waitings, { 911, 912, 913 }, p); }))
        add(1, 3);
    if (any([&](std::size_t p) { return in(engine.errors, { 872 }, p); }))
        add(3, 10);
    if (any([&](std::size_t p) { return in(engine.warnings, { 891 }, p); })) {
        add(2, 2);
        r.printerState = 2;
    }
    if (folder && (fold.stateValue == 850 || any([&](std::size_t p) { return in(fold.errors, { 876, 877, 882 }, p); })))
        add(3, 1);
    return 1;
}

std::int32_t CVrtPipe::AcquireJobDefinition(std::int32_t attribute)
{
    if (attribute == 11019)
        printSystemSwitch = -1;
    std::int32_t value = 0, st = 2;
    void* pv = &value;
    if (!Retry([&] { return VrtGetJobDefInfo(sessionId, 2005, 1, &attribute, &pv, &st); }))
        return 0;
    if (st == 0) {
        if (attribute == 11019)
            printSystemSwitch = value == 82 ? 1 : value == 83 ? 0 : -1;
        else if (attribute == 12075)
            jobSettingsValue = value;
    }
    return 1;
}

std::int32_t CVrtPipe::FillPrintSystem(BackchannelResult& r)
{
    r.printerModel = modelCode;
    PutText(r.controllerVersion, 24, controllerVersion);
    r.printSystemMode = printModeSetting == 2270 ? 1 : printModeSetting == 2271 ? 2 : 0;
    r.printSystemExtra = printSystemSwitch;
    return 1;
}

std::int32_t CVrtPipe::AcquireAccountingSetting()
{
    std::int32_t value = 0, st = 2, id = 11633;
    void* pv = &value;
    if (!Retry([&] { return VrtGetSetting(sessionId, 1, &id, &pv, &st); }))
        return 0;
    if (st == 0)
        accountingSetting = value;
    return 1;
}

CVrtBackchannel::CVrtBackchannel(const std::wstring& host, const std::wstring& libraryPath)
    : BackChannelOperations(host, libraryPath)
{
    m_pipe.reset(new (std::nothrow) CVrtPipe(m_host, m_module));
}

CVrtBackchannel::~CVrtBackchannel()
{
    CloseConnection();
    m_pipe.reset();
    if (m_worker)
        plat::rpc::ResetThreadCancel(m_worker);
}

std::int32_t CVrtBackchannel::Check() const
{
    if (!m_pipe)
        return 6;
    return m_interrupted ? 7 : 0;
}

std::int32_t CVrtBackchannel::OpenConnection()
{
    if (std::int32_t rc = Check())
        return rc;
    m_worker = plat::rpc::CurrentThreadId();
    plat::rpc::ResetThreadCancel(m_worker);
    m_openAttempted = 1;
    if (m_pipe->Open() == 1) {
        m_opened = 1;
        m_controllerVersion = m_pipe->controllerVersion;
    }
    m_openFinished = 1;
    if (m_pipe->modelCode == kTvx50 || m_pipe->modelCode == kTvx100)
        return 2;
    m_printerModel = m_pipe->modelCode;
    return m_pipe->lastResult;
}

std::int32_t CVrtBackchannel::CloseConnection()
{
    BC_LOG(2, "CVrtBackchannel::CloseConnection") << L" -+-+-+-> CVrtBackchannel::CloseConnection OnGoing";
    if (m_openAttempted && !m_openFinished) {
        BC_LOG(2, "CVrtBackchannel::CloseConnection")
            << L" -+-+-+-> CVrtBackchannel::Connection attempt on going - Sending interruption signal";
        m_opened = 1;
        m_closeDone = 1;
    }
    if (m_opened && !m_closeDone) {
        BC_LOG(2, "CVrtBackchannel::CloseConnection")
            << L" -+-+-+-> CVrtBackchannel::calling CVrtPipe->Disconnect [Previous connection successful]";
        if (m_pipe)
            m_pipe->Disconnect();
        m_closeDone = 1;
    }
    BC_LOG(2, "CVrtBackchannel::CloseConnection") << L" -+-+-+-> CVrtBackchannel::CloseConnection Done";
    m_interrupted = 0;
    return m_closeDone;
}

std::int32_t CVrtBackchannel::Interrupt()
{
    m_interrupted = 1;
    // The call in progress on the handler's thread, and its later calls, end at once.
    if (m_worker)
        plat::rpc::CancelThreadCalls(m_worker);
    return m_pipe ? m_pipe->Interrupt() : 6;
}

bool CVrtBackchannel::VersionAtLeast8610(const std::wstring& version)
{
    if (version.find(L'.') == std::wstring::npos)
        return false;
    const std::wstring target = L"8.6.1.0";
    std::size_t vp = 0, tp = 0;
    auto part = [](const std::wstring& s, std::size_t& pos, bool& last) {
        std::size_t dot = s.find(L'.', pos);
        std::wstring p = s.substr(pos, dot == std::wstring::npos ? std::wstring::npos : dot - pos);
        last = dot == std::wstring::npos;
        pos = last ? s.size() : dot + 1;
        return std::wcstol(p.c_str(), nullptr, 10);
    };
    bool vLast = false, tLast = false;
    long v = part(version, vp, vLast), t = part(target, tp, tLast);
    if (v != t)
        return v > t;
    for (;;) {
        v = part(version, vp, vLast);
        t = part(target, tp, tLast);
        if (!vLast && !tLast) {
            if (v != t)
                return v > t;
            continue;
        }
        if (vLast && tLast)
            return v >= t;
        if (vLast)
            return v > t;
        return v >= t;
    }
}

std::int32_t CVrtBackchannel::GetAdvancedAccountingAvailable(std::int32_t* value)
{
    if (std::int32_t rc = Check())
        return rc;
    m_pipe->AcquireAccountingSetting();
    bool holds = m_opened && !m_closeDone && (m_pipe->accountingSetting == 80 || m_pipe->accountingSetting == 84) &&
                 VersionAtLeast8610(m_controllerVersion);
    if (value)
        *value = holds ? 0x10001 : 0x10004;
    return m_pipe->lastResult;
}

std::int32_t CVrtBackchannel::GetFeedersConfiguration(std::int32_t* block)
{
    if (std::int32_t rc = Check())
        return rc;
    BC_LOG(2, "CVrtBackchannel::GetFeedersConfiguration")
        << L"TARQUE_DEBUG CVrtBackchannel::GetFeedersConfiguration(O_CFeedConfig& FeedConfig)";
    if (block && m_pipe->AcquireFeedersConfiguration())
        m_pipe->GetFeedersConfiguration(Record(block, offsetof(BackchannelResult, feedersHeader)));
    return m_pipe->lastResult;
}

std::int32_t CVrtBackchannel::GetFinishingConfiguration(std::int32_t* block)
{
    if (std::int32_t rc = Check())
        return rc;
    if (block && m_pipe->AcquireFinisherDevices())
        m_pipe->FillFinishing(Record(block, offsetof(BackchannelResult, finishingFlags)));
    return m_pipe->lastResult;
}

std::int32_t CVrtBackchannel::GetPrinterStatus(std::int32_t* block)
{
    if (std::int32_t rc = Check())
        return rc;
    if (block && m_pipe->AcquireStatusDevices())
        m_pipe->BuildPrinterStatus(Record(block, offsetof(BackchannelResult, statusCode)));
    return m_pipe->lastResult;
}

std::int32_t CVrtBackchannel::GetPrintSystemConfiguration(std::int32_t* block)
{
    if (std::int32_t rc = Check())
        return rc;
    if (block && m_pipe->AcquireJobDefinition(11019))
        m_pipe->FillPrintSystem(Record(block, offsetof(BackchannelResult, printerModel)));
    return m_pipe->lastResult;
}

std::int32_t CVrtBackchannel::GetDefaultJobSettingsConfiguration(std::int32_t* block)
{
    if (std::int32_t rc = Check())
        return rc;
    if (block && m_pipe->AcquireJobDefinition(12075)) {
        std::int32_t v = m_pipe->jobSettingsValue;
        *block = v == 2420 ? 0 : v == 2421 ? 1 : 2;
    }
    return m_pipe->lastResult;
}

std::int32_t CVrtBackchannel::GetAllConfiguration(BackchannelResult* r)
{
    if (std::int32_t rc = Check())
        return rc;
    if (!r)
        return m_pipe->lastResult;
    GetFeedersConfiguration(FeedersBlock(*r));
    GetFinishingConfiguration(&r->finishingFlags[0]);
    GetAdvancedAccountingAvailable(&r->accountingAvailability);
    GetPrintSystemConfiguration(&r->printerModel);
    GetDefaultJobSettingsConfiguration(&r->jobSettingsValue);
    GetPrinterStatus(&r->statusCode);
    GetDefaultStampingConfiguration(&r->stampingStatus);
    return m_pipe->lastResult;
}

std::unique_ptr<BackChannelOperations> MakeVrtHandler(const std::wstring& host, const std::wstring& libraryPath)
{
    return std::make_unique<CVrtBackchannel>(host, libraryPath);
}

} // namespace bccom
