#include "registry/RegistryFeederService.h"

#include "PerUserFirst.h"
#include "RegistryNames.h"
#include "registry/TaggedRegistryValue.h"

using namespace plat;
using namespace registry_detail;

namespace {

const std::wstring FeederBase = L"FeedersNumber";
const std::wstring FeederCount = FeederBase + L"_N";
constexpr const wchar_t* FeederSuffixes[] = { L"", L"_T", L"_O", L"_Type", L"_Orient", L"_MSize" };

std::wstring FeederName(std::int32_t index) { return FeederBase + std::to_wstring(index); }

std::wstring Text(const wchar_t* text) { return text ? text : L""; }

} // namespace

RegistryFeeder::RegistryFeeder(std::int32_t status, std::int32_t loadState, std::int32_t number,
    std::int32_t mediaTypeId, std::int32_t mediaSizeId, const wchar_t* mediaTypeName,
    const wchar_t* mediaTypeQjt, std::int32_t kind, std::int32_t orientation, const wchar_t* mediaSizeName,
    const wchar_t* mediaSizeQjt, std::int32_t mediaSizeWidth, std::int32_t extra)
    : status(status)
    , loadState(loadState)
    , number(number)
    , mediaTypeId(mediaTypeId)
    , mediaSizeId(mediaSizeId)
    , mediaTypeName(Text(mediaTypeName))
    , mediaTypeQjt(Text(mediaTypeQjt))
    , kind(kind)
    , orientation(orientation)
    , mediaSizeName(Text(mediaSizeName))
    , mediaSizeQjt(Text(mediaSizeQjt))
    , mediaSizeWidth(mediaSizeWidth)
    , extra(extra)
{
}

RegistryFeederService::RegistryFeederService(const wchar_t* printerName, HANDLE printer)
    : m_operations(printerName, printer)
{
}

RegistryFeederService::~RegistryFeederService() = default;

const std::vector<RegistryFeeder>& RegistryFeederService::GetFeeders()
{
    m_feeders.clear();
    m_feeders = ReadPerUserFirst(m_operations, [&](bool shared) { return ReadFeeders(shared); });
    return m_feeders;
}

void RegistryFeederService::SetFeeders(const std::vector<RegistryFeeder>& feeders)
{
    WriteFeeders(feeders, false);
    WriteFeeders(feeders, true);
}

std::vector<RegistryFeeder> RegistryFeederService::ReadFeeders(bool shared)
{
    BYTE count = 0;
    DWORD size = 1;
    m_operations.Read(FeederCount.c_str(), &count, &size, shared, nullptr);

    auto readByte = [&](const std::wstring& name) -> std::int32_t {
        BYTE value = 0;
        DWORD length = 1;
        try {
            m_operations.Read(name.c_str(), &value, &length, shared, nullptr);
        } catch (const RegistryOperationFailure&) {
            return 0;
        }
        return value;
    };
    auto readText = [&](const std::wstring& name) { return TextOf(ReadWhole(m_operations, name.c_str(), shared)); };

    std::vector<RegistryFeeder> feeders;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::wstring name = FeederName(i);
        RegistryFeeder feeder;
        feeder.kind = readByte(name + L"_Type");
        feeder.orientation = readByte(name + L"_Orient");
        try {
            feeder.mediaTypeName = readText(name + L"_T");
            feeder.mediaTypeQjt = readText(name + L"_O");
            TaggedRegistryValue mediaSize(name + L"_MSize", readText(name + L"_MSize"));
            feeder.mediaSizeName = mediaSize.GetText(L"MediaSizeName");
            feeder.mediaSizeQjt = mediaSize.GetText(L"MediaSizeQjt");
            mediaSize.GetInt(L"MediaSizeWidth", feeder.mediaSizeWidth);
        } catch (const RegistryOperationFailure&) {
            feeder.mediaTypeName.clear();
            feeder.mediaTypeQjt.clear();
            feeder.mediaSizeName.clear();
            feeder.mediaSizeQjt.clear();
            feeder.mediaSizeWidth = 0;
        }
        // Zeroed for every feeder, so that a short record never takes bytes of the one before.
        BYTE record[6] = {};
        DWORD length = sizeof record;
        try {
            m_operations.Read(name.c_str(), record, &length, shared, nullptr);
        } catch (const RegistryOperationFailure&) {
            length = 5;
            m_operations.Read(name.c_str(), record, &length, shared, nullptr);
        }
        feeder.status = record[0];
        feeder.number = record[1];
        feeder.mediaTypeId = record[2] * 256 + record[3];
        feeder.mediaSizeId = record[4];
        feeder.loadState = record[5];
        feeders.push_back(std::move(feeder));
    }
    return feeders;
}

void RegistryFeederService::WriteFeeders(const std::vector<RegistryFeeder>& feeders, bool shared)
{
    DeleteFeeders(shared);
    const BYTE count = static_cast<BYTE>(feeders.size() & 0xFF);
    std::int32_t position = 0;
    for (const auto& feeder : feeders) {
        WriteQuietly(m_operations, FeederCount.c_str(), &count, 1, shared);
        const std::wstring name = FeederName(position & 0xFF);
        const BYTE record[6] = {
            static_cast<BYTE>(feeder.status & 0xFF),
            static_cast<BYTE>(feeder.number & 0xFF),
            static_cast<BYTE>((feeder.mediaTypeId >> 8) & 0xFF),
            static_cast<BYTE>(feeder.mediaTypeId & 0xFF),
            static_cast<BYTE>(feeder.mediaSizeId & 0xFF),
            static_cast<BYTE>(feeder.loadState & 0xFF),
        };
        WriteQuietly(m_operations, name.c_str(), record, sizeof record, shared);

        auto writeText = [&](const std::wstring& valueName, const std::wstring& text) {
            std::vector<BYTE> bytes = Utf16Bytes(text, true);
            WriteQuietly(m_operations, valueName.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), shared);
        };
        writeText(name + L"_T", feeder.mediaTypeName);
        writeText(name + L"_O", feeder.mediaTypeQjt);
        const BYTE kind = static_cast<BYTE>(feeder.kind & 0xFF);
        const BYTE orientation = static_cast<BYTE>(feeder.orientation & 0xFF);
        WriteQuietly(m_operations, (name + L"_Type").c_str(), &kind, 1, shared);
        WriteQuietly(m_operations, (name + L"_Orient").c_str(), &orientation, 1, shared);

        TaggedRegistryValue mediaSize(name + L"_MSize");
        mediaSize.SetString(L"MediaSizeName", feeder.mediaSizeName);
        mediaSize.SetString(L"MediaSizeQjt", feeder.mediaSizeQjt);
        mediaSize.SetInt(L"MediaSizeWidth", feeder.mediaSizeWidth);
        writeText(mediaSize.GetName(), mediaSize.GetPackedText());
        ++position;
    }
}

void RegistryFeederService::DeleteFeeders(bool shared)
{
    try {
        BYTE count = 0;
        DWORD size = 1;
        m_operations.Read(FeederCount.c_str(), &count, &size, shared, nullptr);
        m_operations.Delete(FeederCount.c_str(), shared);
        for (std::int32_t i = 0; i < count; ++i)
            for (const wchar_t* suffix : FeederSuffixes)
                m_operations.Delete((FeederName(i) + suffix).c_str(), shared);
    } catch (const RegistryOperationFailure&) {
    }
}

void RegistryFeederService::DeleteAllFeeders()
{
    DeleteFeeders(false);
    DeleteFeeders(true);
}

namespace {

std::int32_t ReadLocalByte(RegistryOperations& operations, const wchar_t* valueName)
{
    BYTE value = 0;
    DWORD size = 1;
    operations.ReadLocal(valueName, &value, &size, nullptr);
    return value;
}

void WriteLocalByte(RegistryOperations& operations, const wchar_t* valueName, std::int32_t value)
{
    const BYTE byte = static_cast<BYTE>(value & 0xFF);
    operations.WriteLocal(valueName, &byte, 1, REG_BINARY);
}

} // namespace

std::int32_t RegistryFeederService::GetRolls() { return ReadLocalByte(m_operations, L"Rolls"); }

std::int32_t RegistryFeederService::GetTrays() { return ReadLocalByte(m_operations, L"Trays"); }

void RegistryFeederService::SetRolls(std::int32_t rolls) { WriteLocalByte(m_operations, L"Rolls", rolls); }

void RegistryFeederService::SetTrays(std::int32_t trays) { WriteLocalByte(m_operations, L"Trays", trays); }

void RegistryFeederService::DeleteRolls() { m_operations.DeleteLocal(L"Rolls"); }
