#pragma once
// The stored device configuration of a printer: the feeders and finishing abilities of its two
// parts, and the destination, feed preference, loaded media, margins and the two catalogs.
#include <cstdint>
#include <string>
#include <vector>

#include "registry/RegistryFeederService.h"
#include "registry/RegistryFinisherService.h"
#include "registry/RegistrySetService.h"

struct MediaCatalogEntry {
    std::wstring name;
    std::wstring qjtName;
    std::uint8_t foldAbility { 0 };
    std::uint8_t tdtAbility { 0 };

    bool operator==(const MediaCatalogEntry&) const = default;
};

struct MediaSizeCatalogEntry {
    std::wstring name;
    std::wstring qjtName;
    std::int32_t width { 0 };
    std::vector<std::int32_t> standardCutLengths;

    bool operator==(const MediaSizeCatalogEntry&) const = default;
};

// Micrometres.
struct RegistryMargins {
    std::int32_t left { 0 };
    std::int32_t right { 0 };
    std::int32_t top { 0 };
    std::int32_t bottom { 0 };

    bool operator==(const RegistryMargins&) const = default;
};

class RegistryBackChannelService : public RegistryFeederService,
                                   public RegistrySetService,
                                   public RegistryFinisherService {
public:
    RegistryBackChannelService(const wchar_t* printerName, plat::HANDLE printer);
    ~RegistryBackChannelService() override;

    // Per-user only; raise RegistryOperationFailure when missing.
    std::int32_t GetDestination();
    void SetDestination(std::int32_t destination);
    void DeleteDestination();
    std::int32_t GetFeedPreference();
    void SetFeedPreference(std::int32_t preference);
    void DeleteFeedPreference();

    // Appends one integer per stored byte to the service's list; a failure empties it.
    const std::vector<std::int32_t>& GetLoadedMedia();
    void SetLoadedMedia(const std::vector<std::int32_t>& media);
    void DeleteLoadedMedia();

    // Raise RegistryOperationFailure when the member or one of its fields is missing.
    RegistryMargins GetMargins();
    void SetMargins(const RegistryMargins& margins);
    void DeleteMargins();

    std::vector<MediaCatalogEntry> GetMediaCatalog();
    void SetMediaCatalog(const std::vector<MediaCatalogEntry>& catalog);
    void DeleteMediaCatalog();

    std::vector<MediaSizeCatalogEntry> GetMediaSizeCatalog();
    void SetMediaSizeCatalog(const std::vector<MediaSizeCatalogEntry>& catalog);
    void DeleteMediaSizeCatalog();

private:
    RegistryOperations& Operations() { return RegistryFeederService::m_operations; }
    std::int32_t GetLocalByte(const wchar_t* valueName);
    void SetLocalByte(const wchar_t* valueName, std::int32_t value);
    std::vector<TaggedRegistryValue> ReadMembers(const wchar_t* subkey);
    // Deletes the subkey, then writes the members into it.
    void ReplaceMembers(const wchar_t* subkey, const std::vector<TaggedRegistryValue>& members);

    std::vector<std::int32_t> m_loadedMedia;
};
