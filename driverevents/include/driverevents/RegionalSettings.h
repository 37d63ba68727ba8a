#pragma once
// The regional-settings object of qelkpx2mui: a printer's units, user-interface language and
// page-size filter, through codes of its own. Results: 0 done, 1 value refused, 2 not available.
#include <cstdint>

#include "plat/WinTypes.h"

// Page-size families 0 to 9 of the format table, one value each: 1 on, 0 off, 2 not offered.
inline constexpr int RegionalPageSizeFamilies = 10;

class IRegionalSettingsAPI {
public:
    virtual std::int32_t GetUnits(std::int32_t* units) = 0;
    virtual std::int32_t SetUnits(std::int32_t units) = 0;
    virtual std::int32_t GetLanguage(std::int32_t* language) = 0;
    virtual std::int32_t SetLanguage(std::int32_t language) = 0;
    virtual std::int32_t GetPageSizeFilter(std::int32_t* families) = 0;
    virtual std::int32_t SetPageSizeFilter(const std::int32_t* families) = 0;
    virtual std::intptr_t GetUserData() = 0;
    virtual void SetUserData(std::intptr_t data) = 0;
    // Releases the data model and deletes the object.
    virtual void Release() = 0;

protected:
    ~IRegionalSettingsAPI() = default;
};

extern "C" {
using PFN_createRegionalSettingAPI = IRegionalSettingsAPI* (*)(plat::HANDLE printer);
}
