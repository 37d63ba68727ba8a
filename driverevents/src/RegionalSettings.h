#pragma once
#include <cstdint>
#include <exception>
#include <optional>

#include "driverevents/RegionalSettings.h"

namespace vexa {
class IDataModel;
class IPrinterConfig;
class IUserConfig;
} // namespace vexa

namespace driverevents {

class RegionalSettingsInitFailure : public std::exception {
public:
    const char* what() const noexcept override { return "the regional settings cannot be built"; }
};

// A value that has no code on the other side; the interface answers it as refused (1) or not
// available (2), it never leaves the interface.
class RegionalSettingsCodecFailure : public std::exception {
public:
    const char* what() const noexcept override { return "the regional setting has no code"; }
};

// Interface language code <-> stored text-manager language index.
std::optional<std::int32_t> LanguageIndexOfCode(std::int32_t code);
std::optional<std::int32_t> LanguageCodeOfIndex(std::int32_t index);
// The same, throwing RegionalSettingsCodecFailure for a value without a code.
std::int32_t LanguageIndexFor(std::int32_t code);
std::int32_t LanguageCodeFor(std::int32_t index);
// Units codes 0 and 1 are the data model's own; any other throws RegionalSettingsCodecFailure.
std::int32_t UnitsCodeFor(std::int32_t value);

class CRegionalSettings final : public IRegionalSettingsAPI {
public:
    // RegionalSettingsInitFailure when the data model or its configuration cannot be built.
    explicit CRegionalSettings(plat::HANDLE printer);
    ~CRegionalSettings();
    CRegionalSettings(const CRegionalSettings&) = delete;
    CRegionalSettings& operator=(const CRegionalSettings&) = delete;

    std::int32_t GetUnits(std::int32_t* units) override;
    std::int32_t SetUnits(std::int32_t units) override;
    std::int32_t GetLanguage(std::int32_t* language) override;
    std::int32_t SetLanguage(std::int32_t language) override;
    std::int32_t GetPageSizeFilter(std::int32_t* families) override;
    std::int32_t SetPageSizeFilter(const std::int32_t* families) override;
    std::intptr_t GetUserData() override { return m_userData; }
    void SetUserData(std::intptr_t data) override { m_userData = data; }
    void Release() override;

private:
    void ReleaseModel();

    vexa::IDataModel* m_dataModel { nullptr };
    vexa::IUserConfig* m_userConfig { nullptr };
    vexa::IPrinterConfig* m_printerConfig { nullptr };
    plat::HANDLE m_printer { nullptr };
    std::intptr_t m_userData { 0 };
};

} // namespace driverevents
