#include "registry/RegistryBackChannelService.h"

#include "RegistryNames.h"

using namespace plat;
using namespace registry_detail;

namespace {
constexpr const wchar_t* MarginsKey = L"Margins";
constexpr const wchar_t* MediaCatalogKey = L"MediaCatalog";
constexpr const wchar_t* MediaSizeCatalogKey = L"MediaSizeCatalog";
} // namespace

RegistryBackChannelService::RegistryBackChannelService(const wchar_t* printerName, HANDLE printer)
    : RegistryFeederService(printerName, printer)
    , RegistrySetService(printerName, printer)
    , RegistryFinisherService(printerName, printer)
{
}

RegistryBackChannelService::~RegistryBackChannelService() { m_loadedMedia.clear(); }

std::int32_t RegistryBackChannelService::GetLocalByte(const wchar_t* valueName)
{
    BYTE value = 0;
    DWORD size = 1;
    Operations().ReadLocal(valueName, &value, &size, nullptr);
    return value;
}

void RegistryBackChannelService::SetLocalByte(const wchar_t* valueName, std::int32_t value)
{
    const BYTE byte = static_cast<BYTE>(value & 0xFF);
    Operations().WriteLocal(valueName, &byte, 1, REG_BINARY);
}

std::int32_t RegistryBackChannelService::GetDestination() { return GetLocalByte(L"Destination"); }
void RegistryBackChannelService::SetDestination(std::int32_t destination) { SetLocalByte(L"Destination", destination); }
void RegistryBackChannelService::DeleteDestination() { Operations().DeleteLocal(L"Destination"); }
std::int32_t RegistryBackChannelService::GetFeedPreference() { return GetLocalByte(L"FeedPreference"); }
void RegistryBackChannelService::SetFeedPreference(std::int32_t preference)
{
    SetLocalByte(L"FeedPreference", preference);
}
void RegistryBackChannelService::DeleteFeedPreference() { Operations().DeleteLocal(L"FeedPreference"); }

const std::vector<std::int32_t>& RegistryBackChannelService::GetLoadedMedia()
{
    try {
        for (BYTE medium : ReadWholeLocal(Operations(), L"LoadedMedia"))
            m_loadedMedia.push_back(medium);
    } catch (const RegistryOperationFailure&) {
        m_loadedMedia.clear();
        throw;
    }
    return m_loadedMedia;
}

void RegistryBackChannelService::SetLoadedMedia(const std::vector<std::int32_t>& media)
{
    if (media.empty())
        return;
    std::vector<BYTE> bytes;
    for (std::int32_t medium : media)
        bytes.push_back(static_cast<BYTE>(medium & 0xFF));
    Operations().WriteLocal(L"LoadedMedia", bytes.data(), static_cast<DWORD>(bytes.size()), REG_BINARY);
}

void RegistryBackChannelService::DeleteLoadedMedia() { Operations().DeleteLocal(L"LoadedMedia"); }

RegistryMargins RegistryBackChannelService::GetMargins()
{
    RegistryMargins margins { -1, -1, -1, -1 };
    TaggedRegistryValue value(MarginsKey);
    ReadSubkeyMember(value, MarginsKey);
    value.GetInt(L"Left", margins.left);
    value.GetInt(L"Right", margins.right);
    value.GetInt(L"Top", margins.top);
    value.GetInt(L"Bottom", margins.bottom);
    return margins;
}

void RegistryBackChannelService::SetMargins(const RegistryMargins& margins)
{
    TaggedRegistryValue value(MarginsKey);
    value.SetInt(L"Left", margins.left);
    value.SetInt(L"Right", margins.right);
    value.SetInt(L"Top", margins.top);
    value.SetInt(L"Bottom", margins.bottom);
    ReplaceMembers(MarginsKey, { value });
}

void RegistryBackChannelService::DeleteMargins() { Operations().DeleteLocalSubkey(MarginsKey); }

std::vector<TaggedRegistryValue> RegistryBackChannelService::ReadMembers(const wchar_t* subkey)
{
    std::vector<TaggedRegistryValue> members;
    for (const auto& name : Operations().ListLocalSubkeyValueNames(subkey, nullptr)) {
        TaggedRegistryValue value(name);
        ReadSubkeyMember(value, subkey);
        members.push_back(std::move(value));
    }
    return members;
}

void RegistryBackChannelService::ReplaceMembers(const wchar_t* subkey, const std::vector<TaggedRegistryValue>& members)
{
    Operations().DeleteLocalSubkey(subkey);
    for (const TaggedRegistryValue& member : members)
        WriteSubkeyMember(member, subkey);
}

namespace {

// A catalog is a subkey of members named "0", "1", … in the catalog's order.
template <class Entry, class Fill>
std::vector<TaggedRegistryValue> NumberedMembers(const std::vector<Entry>& catalog, Fill fill)
{
    std::vector<TaggedRegistryValue> members;
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        TaggedRegistryValue value(std::to_wstring(i));
        fill(catalog[i], value);
        members.push_back(std::move(value));
    }
    return members;
}

template <class Entry, class Read>
std::vector<Entry> CatalogOf(const std::vector<TaggedRegistryValue>& members, Read read)
{
    std::vector<Entry> catalog;
    for (const TaggedRegistryValue& member : members) {
        Entry entry;
        read(member, entry);
        catalog.push_back(std::move(entry));
    }
    return catalog;
}

} // namespace

std::vector<MediaCatalogEntry> RegistryBackChannelService::GetMediaCatalog()
{
    return CatalogOf<MediaCatalogEntry>(ReadMembers(MediaCatalogKey), [](const auto& member, auto& entry) {
        entry.qjtName = member.GetText(L"mediaQJT");
        entry.name = member.GetText(L"mediaName");
        member.GetBool(L"Foldability", entry.foldAbility);
        member.GetBool(L"TDTability", entry.tdtAbility);
    });
}

void RegistryBackChannelService::SetMediaCatalog(const std::vector<MediaCatalogEntry>& catalog)
{
    ReplaceMembers(MediaCatalogKey, NumberedMembers(catalog, [](const auto& entry, TaggedRegistryValue& value) {
        value.SetString(L"mediaQJT", entry.qjtName);
        value.SetString(L"mediaName", entry.name);
        value.SetBool(L"Foldability", entry.foldAbility);
        value.SetBool(L"TDTability", entry.tdtAbility);
    }));
}

void RegistryBackChannelService::DeleteMediaCatalog() { Operations().DeleteLocalSubkey(MediaCatalogKey); }

std::vector<MediaSizeCatalogEntry> RegistryBackChannelService::GetMediaSizeCatalog()
{
    return CatalogOf<MediaSizeCatalogEntry>(ReadMembers(MediaSizeCatalogKey), [](const auto& member, auto& entry) {
        entry.qjtName = member.GetText(L"mediaSizeQJT");
        entry.name = member.GetText(L"mediaSizeName");
        member.GetInt(L"mediaSizeWidth", entry.width);
        member.GetIntList(L"mediaSizeStandardCutLengths", entry.standardCutLengths);
    });
}

void RegistryBackChannelService::SetMediaSizeCatalog(const std::vector<MediaSizeCatalogEntry>& catalog)
{
    ReplaceMembers(MediaSizeCatalogKey, NumberedMembers(catalog, [](const auto& entry, TaggedRegistryValue& value) {
        value.SetString(L"mediaSizeQJT", entry.qjtName);
        value.SetString(L"mediaSizeName", entry.name);
        value.SetInt(L"mediaSizeWidth", entry.width);
        value.SetIntList(L"mediaSizeStandardCutLengths", entry.standardCutLengths);
    }));
}

void RegistryBackChannelService::DeleteMediaSizeCatalog() { Operations().DeleteLocalSubkey(MediaSizeCatalogKey); }
