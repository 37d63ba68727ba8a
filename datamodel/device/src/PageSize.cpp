#include "device/PageSize.h"

#include <algorithm>

#include "device/XmlManagerLock.h"
#include "dmtables/DevModeValueMaps.h"
#include "device/CustomPageSizeConfig.h"
#include "settings/Exceptions.h"
#include "units/FormatService.h"
#include "units/PaperSizeAlgorithm.h"

namespace vexa {

namespace {

constexpr std::int32_t CustomId = 2;
constexpr std::int32_t UserDefinedId = 81;
const wchar_t* const UserDefinedName = L"User defined";

std::vector<FormatId> Ids(const std::vector<std::int32_t>& ids)
{
    std::vector<FormatId> values;
    for (std::int32_t id : ids)
        values.push_back(static_cast<FormatId>(id));
    return values;
}

const StandardFormat& FormatOfDevModeNumber(std::uint16_t formatNumber)
{
    const auto id = DevModeMediaSizeMap().FindReverse(formatNumber);
    if (!id)
        throw InvalidFormatID();
    return FormatService::GetFormat(*id);
}

} // namespace

PageSizeList::PageSizeList(
    const IPageSizeFiltering* filteringIn, std::int32_t defaultIdIn, std::vector<std::int32_t> supportedIdsIn)
    : filtering(filteringIn), defaultId(defaultIdIn), supportedIds(std::move(supportedIdsIn)), selectedId(defaultIdIn)
{
    for (std::int32_t id : supportedIds) {
        bool admitted = true;
        try {
            admitted = filtering && filtering->IsAdmitted(FormatService::GetFormat(id).GetGroup());
        } catch (const InvalidFormatID&) {
            admitted = true;
        }
        if (admitted)
            filteredIds.push_back(id);
    }
    const auto selected = std::find_if(
        filteredIds.begin(), filteredIds.end(), [](std::int32_t id) { return id != CustomId && id != UserDefinedId; });
    if (selected != filteredIds.end())
        selectedId = *selected;
    filtering = nullptr;
}

bool PageSizeList::IsSelectable(std::int32_t id) const
{
    return std::find(filteredIds.begin(), filteredIds.end(), id) != filteredIds.end();
}

// What the constructor reads of the page element of the document's editable settings.
struct PageSize::DocumentValues {
    explicit DocumentValues(const XmlManagerLock& document)
    {
        const auto settings = document.getPrinterSettings();
        const auto editable = settings ? settings->GetEditableSettings() : nullptr;
        const auto original = editable ? editable->GetOriginal() : nullptr;
        const auto pageSizeId = original ? original->GetPageSizeID() : nullptr;
        const auto width = original ? original->GetPageWidthInMicrons() : nullptr;
        const auto length = original ? original->GetPageLengthInMicrons() : nullptr;
        if (!pageSizeId || !width || !length)
            throw ConstructionFailure();
        defaultId = static_cast<std::int32_t>(pageSizeId->GetDefaultValue());
        if (const auto values = pageSizeId->GetSupportedValue())
            for (const auto value : *values)
                supportedIds.push_back(static_cast<std::int32_t>(value));
        ids = Ids(supportedIds);
        widthRange = { static_cast<double>(width->GetDefaultValue()), static_cast<double>(width->GetMinValue()),
            static_cast<double>(width->GetMaxValue()) };
        lengthRange = { static_cast<double>(length->GetDefaultValue()), static_cast<double>(length->GetMinValue()),
            static_cast<double>(length->GetMaxValue()) };
    }

    struct Range {
        double defaultValue { 0 };
        double minimum { 0 };
        double maximum { 0 };
    };

    std::int32_t defaultId { 0 };
    std::vector<std::int32_t> supportedIds;
    std::vector<FormatId> ids;
    Range widthRange;
    Range lengthRange;
};

PageSize::PageSize(std::int16_t paperNumber, const wchar_t* formName, double width, double length,
    const XmlManagerLock& document, const wchar_t* printerName, plat::HANDLE printerHandle)
    : PageSize(DocumentValues(document), paperNumber, formName, width, length, printerName, printerHandle)
{
}

PageSize::PageSize(const DocumentValues& values, std::int16_t paperNumber, const wchar_t* formName, double width,
    double length, const wchar_t* printerName, plat::HANDLE printerHandle)
    : DiscreteSetting<FormatId>(static_cast<FormatId>(values.defaultId), static_cast<FormatId>(values.defaultId),
        values.ids.cbegin(), values.ids.cend())
    , m_paperNumber(paperNumber)
    , m_formName(formName ? formName : L"")
    , m_printerHandle(printerHandle)
    , m_width(width, values.widthRange.defaultValue, values.widthRange.minimum, values.widthRange.maximum)
    , m_length(length, values.lengthRange.defaultValue, values.lengthRange.minimum, values.lengthRange.maximum)
    , m_printerName(printerName ? printerName : L"")
{
    const PageSizeFiltering filter(printerHandle);
    m_pageSizeList = std::make_unique<PageSizeList>(&filter, values.defaultId, values.supportedIds);
}

PageSize::PageSize(FormatId initialId, FormatId defaultId, const std::vector<std::int32_t>& allowedIds)
    : PageSize(initialId, defaultId, Ids(allowedIds))
{
}

PageSize::PageSize(FormatId initialId, FormatId defaultId, const std::vector<FormatId>& allowedIds)
    : DiscreteSetting<FormatId>(initialId, defaultId, allowedIds.cbegin(), allowedIds.cend())
    , m_width(0, 0, 0, kMaximumFreeLength)
    , m_length(0, 0, 0, kMaximumFreeLength)
{
}

PageSize::~PageSize() = default;

void PageSize::SetFormat(const StandardFormat& format)
{
    if (!m_pageSizeList || !m_pageSizeList->IsSelectable(format.GetId()))
        throw InvalidValue();
    const auto devModeNumber = DevModeMediaSizeMap().FindForward(format.GetId());
    if (!devModeNumber)
        throw InvalidFormatID();
    const PaperSizeAlgorithm& algorithm = PaperSizeAlgorithm::Instance();
    const std::uint16_t number = algorithm.MakePaperNumber(
        static_cast<std::uint16_t>(*devModeNumber), algorithm.GetOrientationBits(m_paperNumber));
    setValue(static_cast<FormatId>(format.GetId()));
    m_paperNumber = static_cast<std::int16_t>(number);
    m_formName = format.GetPortraitText();
    m_width.setValue(format.GetSizeInMicrons().width);
    m_length.setValue(format.GetSizeInMicrons().length);
}

void PageSize::SetCustomPageSize(const ICustomPageSize& page)
{
    const PaperSizeAlgorithm& algorithm = PaperSizeAlgorithm::Instance();
    setValue(static_cast<FormatId>(page.GetFormatId()));
    m_paperNumber = static_cast<std::int16_t>(
        algorithm.MakePaperNumber(page.GetIndex(), algorithm.GetOrientationBits(m_paperNumber)));
    m_formName = page.GetName() ? page.GetName() : L"";
    m_width.setValue(page.GetWidth());
    m_length.setValue(page.GetLength());
}

void PageSize::SetUserDefinedPageSize(const IUserDefinedPageSize& size)
{
    m_formName = size.GetName() ? size.GetName() : L"";
    m_width.setValue(size.GetWidth());
    m_length.setValue(size.GetLength());
}

void PageSize::ResolvePaperNumber(std::uint16_t paperNumber)
{
    const PaperSizeAlgorithm& algorithm = PaperSizeAlgorithm::Instance();
    const FormatSize size(m_width.getComputedValue(), m_length.getComputedValue());
    try {
        SetFormat(FormatOfDevModeNumber(algorithm.GetFormatIndex(static_cast<std::int16_t>(paperNumber))));
    } catch (const InvalidIndex&) {
        SetFormat(FormatService::GetFormatByName(m_formName.c_str()));
    } catch (const UserDefinedIndex&) {
        try {
            SetFormat(FormatService::GetFormatBySize(size, MicronStrategy(), FormatSize(100, 100)));
        } catch (const InvalidFormatSize&) {
            SetUserDefinedPageSize(UserDefinedPageSize(UserDefinedName, size.width, size.length));
        } catch (const InvalidValue&) {
            SetUserDefinedPageSize(UserDefinedPageSize(UserDefinedName, size.width, size.length));
        }
    } catch (const DmPaperIndex&) {
        SetFormat(FormatService::GetFormatBySize(size, MicronStrategy(), FormatSize(0, 0)));
    } catch (const CustomPaperIndex&) {
        CustomPageSizeConfig pages(m_printerName.c_str(), m_printerHandle);
        try {
            SetCustomPageSize(*pages.GetCustomPageSizeByIndex(algorithm.GetCustomIndex(paperNumber)));
        } catch (const CustomPageSizeNotFound&) {
            SetCustomPageSize(*pages.GetCustomPageSize(m_formName.c_str()));
        }
    }
}

void PageSize::SetFromPaperNumber(std::uint16_t paperNumber)
{
    if (!m_pageSizeList)
        return;
    try {
        ResolvePaperNumber(paperNumber);
    } catch (const FormatServiceException&) {
        SetFormat(FormatService::GetFormat(m_pageSizeList->selectedId));
    } catch (const InvalidValue&) {
        SetFormat(FormatService::GetFormat(m_pageSizeList->selectedId));
    } catch (const CustomPageSizeConfigExceptions&) {
        SetFormat(FormatService::GetFormat(m_pageSizeList->selectedId));
    }
}

} // namespace vexa
