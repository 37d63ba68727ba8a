#include "DeviceFixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/Text.h"

namespace standin {

namespace {

constexpr std::size_t kMaxFixtureBytes = 1024 * 1024;

// A host name usable as a file name: letters, digits, '.', '-', '_'; no leading '.'.
bool PlainHostName(std::u16string_view host)
{
    if (host.empty() || host.size() > 100 || host[0] == u'.')
        return false;
    for (char16_t c : host) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
            || c == u'-' || c == u'_';
        if (!ok)
            return false;
    }
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

std::int32_t Number(const std::string& text)
{
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 0));
}

std::vector<std::int32_t> Numbers(const std::string& text)
{
    std::vector<std::int32_t> values;
    for (const std::string& part : Split(text, ','))
        if (!part.empty())
            values.push_back(Number(part));
    return values;
}

void CopyField(char16_t* field, std::size_t capacity, const std::string& utf8)
{
    const std::u16string text = plat::Utf8ToUtf16(utf8);
    const std::size_t count = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(field, text.data(), count * sizeof(char16_t));
    for (std::size_t i = count; i < capacity; ++i)
        field[i] = 0;
}

// Arrays in the form RemoteDelete frees (new[] of pointers).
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

// media=ref|id|type text|type code|flags|size code|size id|size name|width|length|cuts|attributes
// cuts: "a,b"; attributes: "name/sub=value;name/sub=value".
struct MediaLine {
    std::vector<std::string> fields;
};

BackchannelMedia* NewMedia(const MediaLine& line)
{
    std::vector<std::string> f = line.fields;
    f.resize(12);
    auto* media = new BackchannelMedia();
    CopyField(media->mediaTypeId, 128, f[1]);
    CopyField(media->mediaTypeName, 128, f[2]);
    media->mediaTypeCode = Number(f[3]);
    media->mediaFlags = Number(f[4]);
    media->mediaSizeCode = Number(f[5]);
    CopyField(media->mediaSizeId, 128, f[6]);
    CopyField(media->mediaSizeName, 128, f[7]);
    media->mediaWidth = Number(f[8]);
    media->mediaLength = Number(f[9]);
    const std::vector<std::int32_t> cuts = Numbers(f[10]);
    if (!cuts.empty()) {
        media->standardCutLengths = new std::int32_t*[cuts.size()];
        for (std::size_t i = 0; i < cuts.size(); ++i)
            media->standardCutLengths[i] = new std::int32_t(cuts[i]);
        media->standardCutLengthCount = static_cast<std::int32_t>(cuts.size());
    }
    BackchannelMediaAttributes attributes;
    for (const std::string& a : Split(f[11], ';')) {
        if (a.empty())
            continue;
        const std::size_t slash = a.find('/');
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, slash);
        const std::string sub = slash == std::string::npos ? "" : a.substr(slash + 1, eq - slash - 1);
        const std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
        attributes[plat::Utf8ToUtf16(name)][plat::Utf8ToUtf16(sub)] = plat::Utf8ToUtf16(value);
    }
    media->setAttributes(attributes);
    return media;
}

void CopyInts(std::int32_t* target, std::size_t count, const std::string& text)
{
    const std::vector<std::int32_t> values = Numbers(text);
    for (std::size_t i = 0; i < count && i < values.size(); ++i)
        target[i] = values[i];
}

} // namespace

bool AnswerFromFixture(std::u16string_view host, const BackchannelRequest& request, BackchannelResult& result,
    std::int32_t& code)
{
    const char* folder = std::getenv("QEL_BCCOM_STANDIN_FIXTURES");
    if (!folder || !*folder || !PlainHostName(host))
        return false;
    std::ifstream in(std::string(folder) + "/" + plat::Utf16ToUtf8(host) + ".printer", std::ios::binary);
    if (!in)
        return false;
    std::string text(kMaxFixtureBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));

    code = BACKCHANNEL_SUCCESS;
    // A vector, not a map: a map's insertion would make the library impossible to unload.
    std::vector<std::pair<std::string, MediaLine>> media;
    auto findMedia = [&media](const std::string& ref) -> const MediaLine* {
        for (const auto& entry : media)
            if (entry.first == ref)
                return &entry.second;
        return nullptr;
    };
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "result")
            code = Number(value);
        else if (key == "media") {
            MediaLine entry { Split(value, '|') };
            if (!entry.fields.empty())
                media.emplace_back(entry.fields[0], entry);
        } else
            lines.emplace_back(key, value);
    }
    if (code != BACKCHANNEL_SUCCESS)
        return true;

    const std::uint32_t flags = request.dataFlags;
    for (const auto& [key, value] : lines) {
        if (key == "printerState" && (flags & 0x10))
            result.printerState = Number(value);
        else if (key == "securityState" && (flags & 0x10))
            result.statusCode = Number(value);
        else if (key == "handlerFlag" && (flags & 0x10))
            result.statusFlag = static_cast<std::uint8_t>(Number(value));
        else if (key == "status" && (flags & 0x10)) {
            const std::vector<std::int32_t> pair = Numbers(value);
            if (pair.size() == 2)
                Append(result.statusCodes, result.statusCodeCount, new BackchannelStatusItem { pair[0], pair[1] });
        } else if (key == "inkLevels" && (flags & 0x10))
            CopyInts(result.inkLevels, 5, value);
        else if (key == "inkStates" && (flags & 0x10))
            CopyInts(result.inkStates, 5, value);
        else if (key == "destination" && (flags & 0x04))
            result.jobSettingsValue = Number(value);
        else if (key == "margins" && (flags & 0x08))
            CopyInts(result.printerMargins, 4, value);
        else if (key == "feedPreference" && (flags & 0x08))
            result.printSystemMode = Number(value);
        else if (key == "model" && (flags & 0x08))
            result.printerModel = Number(value);
        else if (key == "accounting" && (flags & 0x40))
            result.accountingAvailability = Number(value);
        else if (key == "finishing" && (flags & 0x01))
            CopyInts(result.finishingFlags, 6, value);
        else if (key == "folderKind" && (flags & 0x01))
            result.finisherKind = Number(value);
        else if (key == "secondFinisherKind" && (flags & 0x01))
            result.finisherModel = Number(value);
        else if (key == "belts" && (flags & 0x01))
            result.finisherValue = Number(value);
        else if (key == "foldProgram" && (flags & 0x01))
            Append(result.finisherNames, result.finisherNameCount,
                NewBackchannelFinisherName(plat::Utf8ToUtf16(value), 0));
        else if (key == "feeder" && (flags & 0x02)) {
            // kind,orientation,state,condition,index,roll number,media ref ("-" for none)
            std::vector<std::string> f = Split(value, ',');
            f.resize(7);
            auto* feeder = new BackchannelFeeder {};
            feeder->feederKind = Number(f[0]);
            feeder->feederVariant = Number(f[1]);
            feeder->mediaPresence = Number(f[2]);
            feeder->feederMode = Number(f[3]);
            feeder->feederValue20 = Number(f[4]);
            feeder->feederNumber = Number(f[5]);
            const MediaLine* found = findMedia(f[6]);
            feeder->loadedMedia = found ? NewMedia(*found) : nullptr;
            Append(result.feeders, result.feederCount, feeder);
            if (feeder->feederKind == 1)
                SetFeederCounts(result, RollFeederCount(result) + 1, SheetFeederCount(result), result.feedersValue);
            else if (feeder->feederKind == 2)
                SetFeederCounts(result, RollFeederCount(result), SheetFeederCount(result) + 1, result.feedersValue);
            else if (feeder->feederKind == 3)
                ++result.feedersValue;
        } else if (key == "catalog" && (flags & 0x20)) {
            if (const MediaLine* found = findMedia(value))
                Append(result.mediaCatalog, result.mediaCount, NewMedia(*found));
        }
    }
    return true;
}

} // namespace standin
