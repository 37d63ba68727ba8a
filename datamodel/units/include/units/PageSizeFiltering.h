#pragma once
// Which groups of standard formats the user wants offered. A group without an entry
// is not admitted; only the groups 0-10 below are ever read or set from the store.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "plat/Spooler.h"

namespace vexa {

// Group number -> the field name of the group in the "PageSizeFilter" value.
inline constexpr std::array<std::wstring_view, 11> PageSizeFilterGroupNames = {
    L"PSF_ISOA", L"PSF_ISOB", L"PSF_ANSI", L"PSF_ARCHITECTURAL", L"PSF_JIS", L"PSF_JAPAN",
    L"PSF_ADDASIAN", L"PSF_DIN", L"PSF_PHOTO", L"PSF_OTHER", L"PSF_POSTER",
};

inline constexpr const wchar_t* PageSizeFilterValueName = L"PageSizeFilter";

class IPageSizeFiltering {
public:
    virtual bool IsAdmitted(std::int32_t group) const = 0;
    virtual void SetAdmitted(std::int32_t group, bool admitted) = 0;
    virtual ~IPageSizeFiltering() = default;
};

class PageSizeFiltering : public IPageSizeFiltering {
public:
    // Reads the boolean field of one group of the stored value; nullopt when the value
    // is absent, the field is missing or its text is no boolean.
    using GroupFieldReader = std::function<std::optional<bool>(std::wstring_view groupName)>;

    // Every group 0-10 present and off.
    PageSizeFiltering();
    // Groups read in ascending order until the first failing field. When none came out
    // on (no value, all off, or a failure before any on), ISO A and ISO B are admitted.
    explicit PageSizeFiltering(const GroupFieldReader& readGroupField);
    // The stored "PageSizeFilter" of the printer (per-user first, then shared), read as above;
    // no registry failure leaves the constructor.
    explicit PageSizeFiltering(plat::HANDLE printer);

    bool IsAdmitted(std::int32_t group) const override;
    void SetAdmitted(std::int32_t group, bool admitted) override;

private:
    std::map<std::int32_t, bool> m_admitted;
};

} // namespace vexa
