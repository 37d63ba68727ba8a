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
    std::int32_t GetFeedPreference();
    void SetFeedPreference(std::int32_t preference);

    // Raise RegistryOperationFailure when the member or one of its fields is missing.
    RegistryMargins GetMargins();
    void SetMargins(const RegistryMargins& margins);

    std::vector<MediaCatalogEntry> GetMediaCatalog();
    void SetMediaCatalog(const std::vector<MediaCatalogEntry>& catalog);

    std::vector<MediaSizeCatalogEntry> GetMediaSizeCatalog();
    void SetMediaSizeCatalog(const std::vector<MediaSizeCatalogEntry>& catalog);

private:
    RegistryOperations& Operations() { return RegistryFeederService::m_operations; }
    std::int32_t GetLocalByte(const wchar_t* valueName);
    void SetLocalByte(const wchar_t* valueName, std::int32_t value);
    std::vector<TaggedRegistryValue> ReadMembers(const wchar_t* subkey);
    // Deletes the subkey, then writes the members into it.
    void ReplaceMembers(const wchar_t* subkey, const std::vector<TaggedRegistryValue>& members);
};
