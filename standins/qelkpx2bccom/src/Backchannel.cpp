// Stand-in of the back-channel library: answers from fixed data instead of a printer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "AccountingHttp.h"
#include "DeviceFixture.h"
#include "bccom/BackchannelRecords.h"
#include "plat/Text.h"
#include "plat/WinTypes.h"

namespace {

constexpr std::int32_t kOffline = 1;
constexpr std::int32_t kTimeoutOutOfRange = 7;
constexpr std::int32_t kAccountingFetched = 0x10006;
constexpr std::uint64_t kMaxPrinterName = 32767;

std::u16string FieldText(const char16_t* field, std::size_t capacity)
{
    std::size_t length = 0;
    while (length < capacity && field[length] != 0)
        ++length;
    return std::u16string(field, length);
}

void CopyField(char16_t* field, std::size_t capacity, std::u16string_view text)
{
    // Unit by unit: a bulk copy from a short literal trips the compiler's bounds check.
    const std::size_t count = text.size() < capacity ? text.size() : capacity - 1;
    for (std::size_t i = 0; i < capacity; ++i)
        field[i] = i < count ? text[i] : u'\0';
}

template <class T>
void Append(T**& array, std::int32_t& count, T* item)
{
    T** bigger = new T*[static_cast<std::size_t>(count) + 1];
    for (std::int32_t i = 0; i < count; ++i)
        bigger[i] = array[i];
    bigger[count] = item;
    delete[] array;
    array = bigger;
    ++count;
}

BackchannelMedia* NewMedia(std::u16string_view id, std::u16string_view name, std::int32_t typeCode,
    std::int32_t flags, std::int32_t width)
{
    auto* media = new BackchannelMedia();
    CopyField(media->mediaTypeId, 128, id);
    CopyField(media->mediaTypeName, 128, name);
    media->mediaTypeCode = typeCode;
    media->mediaFlags = flags;
    media->mediaSizeCode = 47;
    CopyField(media->mediaSizeId, 128, u"custom_duvak_36in");
    CopyField(media->mediaSizeName, 128, u"36 in roll");
    media->mediaWidth = width;
    media->setAttributes({ { u"cad", { { u"high", u"600" } } }, { u"photo", { { u"low", u"300" } } } });
    media->standardCutLengthCount = 2;
    media->standardCutLengths = new std::int32_t*[2] {new std::int32_t(118900), new std::int32_t(84100)};
    return media;
}

void Trace(const std::string& line)
{
    const char* path = std::getenv("QEL_BCCOM_STANDIN_TRACE");
    if (!path || !*path)
        return;
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line << '\n';
}

std::string Utf8(std::u16string_view text)
{
    return plat::Utf16ToUtf8(text);
}

void TraceRequest(const char16_t* host, const BackchannelRequest& request, std::u16string_view printerName)
{
    std::ostringstream line;
    line << "connect\thost=" << Utf8(FieldText(host, 128)) << "\tdataFlags=" << request.dataFlags
         << "\ttimeout=" << request.timeoutMs << "\texpectedModel=" << request.expectedModel
         << "\tuseTrux=" << request.useTrux << "\tuseZarn=" << request.useZarn << "\tuseVrt=" << request.useVrt
         << "\thttpOnly=" << request.httpOnly << "\tuseFenz=" << request.useFenz
         << "\tlanguage=" << request.languageCode << "\tmoduleDir=" << Utf8(FieldText(request.moduleDir, 260))
         << "\tvrt=" << Utf8(FieldText(request.vrtDllName, 260)) << "\tping=" << Utf8(FieldText(request.pingDllName, 260))
         << "\tfenz=" << Utf8(FieldText(request.fenzDllName, 260)) << "\tprinter=" << Utf8(printerName);
    Trace(line.str());
}

void Fill(const char16_t* host, const BackchannelRequest& request, BackchannelResult& result)
{
    CopyField(result.printerAddress, 128, FieldText(host, 128));
    const std::uint32_t flags = request.dataFlags;
    if (flags & 0x001) {
        result.finishingFlags[4] = 1; // folder available
        result.finisherKind = 2;
        Append(result.finisherNames, result.finisherNameCount, NewBackchannelFinisherName(u"DIN fold", 2));
        Append(result.finisherNames, result.finisherNameCount, NewBackchannelFinisherName(u"AFNOR fold", 5));
    }
    if (flags & 0x002) {
        SetFeederCounts(result, 1, 0, 0);
        auto* feeder = new BackchannelFeeder {1, 1, 1, 1, 30, -1, 1, 0, nullptr};
        feeder->loadedMedia = NewMedia(u"plain-90", u"Plain paper 90 g", 54, 0x1, 91440);
        Append(result.feeders, result.feederCount, feeder);
    }
    if (flags & 0x004) {
        result.jobSettingsValue = 0;
        result.inboxStatus = 1;
    }
    if (flags & 0x008) {
        result.printerModel = request.expectedModel ? static_cast<std::int32_t>(request.expectedModel) : 60;
        CopyField(result.controllerVersion, 24, u"standin 1.0");
    }
    if (flags & 0x010) {
        result.printerState = 2;
        Append(result.statusCodes, result.statusCodeCount, new BackchannelStatusItem { 2, 11 });
        Append(result.statusCodes, result.statusCodeCount, new BackchannelStatusItem { 3, 4 });
    }
    if (flags & 0x020) {
        Append(result.mediaCatalog, result.mediaCount, NewMedia(u"plain-75", u"Plain paper 75 g", 3, 0x1001, 84100));
        Append(result.mediaCatalog, result.mediaCount, NewMedia(u"film", u"Polyester film", 54, 0, 91440));
    }
    // No accounting: the fixed accounting document is no configuration a driver can read.
    if (flags & 0x040)
        result.accountingAvailability = 0x10004;
    if (flags & 0x200)
        result.stampingStatus = 1;
}

} // namespace

extern "C" QEL_EXPORT std::int32_t BackchannelConnection(char16_t* host, BackchannelRequest* request,
    BackchannelResult* result)
{
    try {
        if (!host || !request || !result || host[0] == 0)
            return BACKCHANNEL_BAD_ARGUMENTS;
        if (request->vrtDllName[0] == 0 || request->pingDllName[0] == 0)
            return BACKCHANNEL_BAD_ARGUMENTS;
        const auto name = BackchannelStringView(request->printerName);
        if (!name || name->size() > kMaxPrinterName)
            return BACKCHANNEL_BAD_ARGUMENTS;
        const std::u16string_view printerName = *name;
        TraceRequest(host, *request, printerName);

        if (request->timeoutMs < 2000 || request->timeoutMs > 45000)
            return kTimeoutOutOfRange;
        if (FieldText(host, 128).rfind(u"offline", 0) == 0)
            return kOffline;

        // A fixture printer answers for the device configuration; an accounting request it
        // answers with success then gets its file as from any other printer.
        const bool accounting = (request->dataFlags & (0x080 | 0x400 | 0x800)) != 0;
        std::int32_t fixtureCode = 0;
        const bool fixture = standin::AnswerFromFixture(FieldText(host, 128), *request, *result, fixtureCode);
        if (fixture && (fixtureCode != BACKCHANNEL_SUCCESS || !accounting))
            return fixtureCode;
        if (!fixture)
            Fill(host, *request, *result);
        if (accounting && request->httpOnly
            && standin::IsPrinterAddress(FieldText(host, 128))) {
            const std::string path = standin::AccountingPath(request->dataFlags);
            const std::int32_t code = standin::FetchAccountingFile(FieldText(host, 128), path, request->timeoutMs, *result);
            std::ostringstream line;
            line << "http\tpath=" << path << "\tresult=" << code;
            Trace(line.str());
            return code;
        }
        if (accounting) {
            static const char file[] = "<accounting/>";
            auto* text = static_cast<char*>(std::calloc(sizeof(file), 1));
            if (!text)
                return 11;
            std::memcpy(text, file, sizeof(file));
            result->accountingConfiguration = text;
            result->accountingConfigurationLength = sizeof(file) - 1;
            return kAccountingFetched;
        }
        return BACKCHANNEL_SUCCESS;
    } catch (...) {
        return 11; // out of memory
    }
}

#ifndef QEL_STANDIN_WITHOUT_REMOTEDELETE
extern "C" QEL_EXPORT void RemoteDelete(BackchannelResult* result)
{
    if (!result)
        return;
    const std::int32_t media = result->mediaCount;
    const std::int32_t feeders = result->feederCount;
    const std::int32_t status = result->statusCodeCount;
    const std::int32_t folds = result->finisherNameCount;
    const bool accounting = result->accountingHeader || result->accountingConfiguration;

    FreeBackchannelResult(result);

    try {
        std::ostringstream line;
        line << "RemoteDelete\tmedia=" << media << "\tfeeders=" << feeders << "\tstatus=" << status
             << "\tfolds=" << folds << "\taccounting=" << (accounting ? 1 : 0);
        Trace(line.str());
    } catch (...) {
    }
}
#endif
