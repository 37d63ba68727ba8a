#pragma once
// The page of a job: one of the standard formats, a custom page size of the printer or a free
// user-defined size, with the DEVMODE paper number, form name and size that go with it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dm/CEnumerations.h"
#include "plat/WinTypes.h"
#include "settings/DiscreteSetting.h"
#include "settings/NumericSetting.h"
#include "settings/CustomPageSize.h"
#include "units/PageSizeFiltering.h"
#include "units/StandardFormat.h"
#include "units/UserDefinedPageSize.h"

namespace vexa {

class XmlManagerLock;

using FormatId = dm::CEnumerations::FORMAT_ID_ENUM;

// The format ids a printer offers once the page-size filter is applied.
class PageSizeList {
public:
    // Ids that name no standard format (0, 1, 2, 81) pass the filter.
    PageSizeList(const IPageSizeFiltering* filtering, std::int32_t defaultId, std::vector<std::int32_t> supportedIds);

    bool IsSelectable(std::int32_t id) const;

    const IPageSizeFiltering* filtering { nullptr }; // only while the list is built
    std::int32_t defaultId { 0 };
    std::vector<std::int32_t> supportedIds;
    // The first filtered id that is neither CUSTOM nor USER_DEFINED; else the default.
    std::int32_t selectedId { 0 };
    std::vector<std::int32_t> filteredIds;
};

class IPageSize : public virtual IDiscreteSetting<FormatId> {
public:
    virtual const ISetting<double>& GetWidthSetting() const = 0;
    virtual const ISetting<double>& GetLengthSetting() const = 0;
    virtual ISetting<double>& GetWidthSetting() = 0;
    virtual ISetting<double>& GetLengthSetting() = 0;
};

class PageSize : public DiscreteSetting<FormatId>, public virtual IPageSize {
public:
    static constexpr double kMaximumFreeLength = 675000.0;

    // From a DEVMODE's values (sizes in microns); the caller holds the document locked.
    PageSize(std::int16_t paperNumber, const wchar_t* formName, double width, double length,
        const XmlManagerLock& document, const wchar_t* printerName, plat::HANDLE printerHandle);
    // From an id alone: no paper number, no texts, no list; sizes 0 within 0-675000 µm.
    PageSize(FormatId initialId, FormatId defaultId, const std::vector<std::int32_t>& allowedIds);
    ~PageSize() override;

    const ISetting<double>& GetWidthSetting() const override { return m_width; }
    const ISetting<double>& GetLengthSetting() const override { return m_length; }
    ISetting<double>& GetWidthSetting() override { return m_width; }
    ISetting<double>& GetLengthSetting() override { return m_length; }

    // vexa::InvalidValue for a format the filtered list does not offer.
    void SetFormat(const StandardFormat& format);
    void SetCustomPageSize(const ICustomPageSize& page);
    void SetUserDefinedPageSize(const IUserDefinedPageSize& size);
    // Resolves the number through the fall-backs; nothing without a page-size list.
    void SetFromPaperNumber(std::uint16_t paperNumber);

    std::int16_t GetPaperNumber() const { return m_paperNumber; }
    const std::wstring& GetFormName() const { return m_formName; }
    const PageSizeList* GetPageSizeList() const { return m_pageSizeList.get(); }

private:
    struct DocumentValues;
    PageSize(const DocumentValues& values, std::int16_t paperNumber, const wchar_t* formName, double width,
        double length, const wchar_t* printerName, plat::HANDLE printerHandle);
    PageSize(FormatId initialId, FormatId defaultId, const std::vector<FormatId>& allowedIds);

    void ResolvePaperNumber(std::uint16_t paperNumber);

    std::int16_t m_paperNumber { 0 };
    std::wstring m_formName;
    plat::HANDLE m_printerHandle { nullptr };
    NumericSetting<double> m_width;
    NumericSetting<double> m_length;
    std::wstring m_printerName;
    std::unique_ptr<PageSizeList> m_pageSizeList;
};

} // namespace vexa
