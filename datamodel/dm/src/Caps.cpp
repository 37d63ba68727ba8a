#include "model/Caps.h"

#include <algorithm>
#include <map>

#include "device/PrinterConfig.h"
#include "dmtables/DevModeValueMaps.h"
#include "foundation/LogClient.h"
#include "plat/DebugOutput.h"
#include "registry/TaggedRegistryValue.h"
#include "settings/Exceptions.h"
#include "units/FormatService.h"
#include "units/PageSizeFiltering.h"

namespace vexa {

namespace {

constexpr std::int32_t CustomId = 2;
constexpr std::int32_t UserDefinedId = 81;
constexpr int ResolutionWithoutNumber = 999;

bool IsFormatChoice(std::int32_t id) { return id != CustomId && id != UserDefinedId; }

// Local names first, then shared ones.
std::vector<std::wstring> CustomNames(const ICustomPageSizeConfig& pages)
{
    std::vector<std::wstring> names = pages.GetLocalNames();
    names.insert(names.end(), pages.GetSharedNames().begin(), pages.GetSharedNames().end());
    return names;
}

} // namespace

Caps::Caps(PrinterConfig* config) : m_config(config) { }

bool Caps::HasColor()
{
    const auto settings = m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings();
    const auto editable = settings ? settings->GetEditableSettings() : nullptr;
    const auto image = editable ? editable->GetImage() : nullptr;
    const auto colorMode = image ? image->GetColorMode() : nullptr;
    const auto values = colorMode ? colorMode->GetSupportedValue() : nullptr;
    if (!values)
        return false;
    return std::any_of(values->begin(), values->end(), [](auto value) { return static_cast<int>(value) == 0; });
}

const std::vector<int>& Caps::GetResolutions()
{
    const auto settings = m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings();
    const auto editable = settings ? settings->GetEditableSettings() : nullptr;
    const auto image = editable ? editable->GetImage() : nullptr;
    const auto resolution = image ? image->GetResolutionInDpi() : nullptr;
    const auto values = resolution ? resolution->GetSupportedValue() : nullptr;
    if (!values)
        return m_resolutions;
    for (const auto value : *values) {
        const auto dpi = DevModeResolutionMap().FindForward(static_cast<std::int32_t>(value));
        if (!dpi) {
            LogClient::LogWithNumber(GetLogger(), L"Data model", L"An unsupported resolution value as input",
                static_cast<int>(value), 1);
            throw ConvertPrintSettingToDevModeFailure();
        }
        if (*dpi != ResolutionWithoutNumber)
            m_resolutions.push_back(*dpi);
    }
    return m_resolutions;
}

unsigned Caps::GetMaxCopies()
{
    const auto settings = m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings();
    const auto editable = settings ? settings->GetEditableSettings() : nullptr;
    const auto workflow = editable ? editable->GetWorkflow() : nullptr;
    const auto copies = workflow ? workflow->GetCopies() : nullptr;
    return copies ? static_cast<unsigned>(copies->GetMaxValue()) : 0;
}

std::vector<std::int32_t> Caps::AdmittedIds() const
{
    std::vector<std::int32_t> supported;
    const auto settings = m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings();
    const auto editable = settings ? settings->GetEditableSettings() : nullptr;
    const auto original = editable ? editable->GetOriginal() : nullptr;
    const auto pageSize = original ? original->GetPageSizeID() : nullptr;
    if (const auto values = pageSize ? pageSize->GetSupportedValue() : nullptr)
        for (const auto value : *values)
            supported.push_back(static_cast<std::int32_t>(value));

    // No group is on by default here: without a stored filter no standard format is offered.
    std::map<std::int32_t, bool> groups;
    try {
        TaggedRegistryValue stored(PageSizeFilterValueName);
        ReadTaggedValue(m_config->GetPrinterName(), m_config->GetPrinterHandle(), stored);
        for (std::size_t group = 0; group < PageSizeFilterGroupNames.size(); ++group) {
            std::uint8_t on = 0;
            stored.GetBool(std::wstring(PageSizeFilterGroupNames[group]).c_str(), on);
            groups[static_cast<std::int32_t>(group)] = on != 0;
        }
    } catch (const RegistryOperationFailure&) {
        plat::OutputDebugStringW(L"\r\ncatch(RegistryOperationFailure& - caps: Filter\r\n)");
    }

    std::vector<std::int32_t> admitted;
    for (std::int32_t id : supported) {
        try {
            const auto found = groups.find(FormatService::GetFormat(id).GetGroup());
            if (found != groups.end() && found->second)
                admitted.push_back(id);
        } catch (const InvalidFormatID&) {
            admitted.push_back(id);
        }
    }
    return admitted;
}

const std::vector<std::int16_t>& Caps::GetPaperNumbers()
{
    for (std::int32_t id : AdmittedIds())
        if (IsFormatChoice(id))
            m_paperNumbers.push_back(static_cast<std::int16_t>(DevModeMediaSizeMap().FindForward(id).value_or(0)));
    ICustomPageSizeConfig& pages = m_config->GetUserConfig()->GetCustomPageSizeConfig();
    for (const auto& name : CustomNames(pages)) {
        try {
            m_paperNumbers.push_back(static_cast<std::int16_t>(pages.GetCustomPageSize(name.c_str())->GetIndex()));
        } catch (const CustomPageSizeNotFound&) {
        }
    }
    return m_paperNumbers;
}

const std::vector<std::wstring>& Caps::GetPaperNames()
{
    for (std::int32_t id : AdmittedIds()) {
        if (!IsFormatChoice(id))
            continue;
        try {
            m_paperNames.push_back(FormatService::GetFormat(id).GetPortraitText());
        } catch (const InvalidFormatID&) {
        }
    }
    const auto names = CustomNames(m_config->GetUserConfig()->GetCustomPageSizeConfig());
    m_paperNames.insert(m_paperNames.end(), names.begin(), names.end());
    return m_paperNames;
}

const std::vector<FormatSize>& Caps::GetPaperSizes(const UnitStrategy& strategy)
{
    for (std::int32_t id : AdmittedIds()) {
        if (!IsFormatChoice(id))
            continue;
        try {
            m_paperSizes.push_back(FormatService::GetFormat(id).GetSize(strategy));
        } catch (const InvalidFormatID&) {
        }
    }
    ICustomPageSizeConfig& pages = m_config->GetUserConfig()->GetCustomPageSizeConfig();
    for (const auto& name : CustomNames(pages)) {
        try {
            const ICustomPageSize* page = pages.GetCustomPageSize(name.c_str());
            m_paperSizes.emplace_back(page->GetWidth() / 100, page->GetLength() / 100);
        } catch (const CustomPageSizeNotFound&) {
        }
    }
    return m_paperSizes;
}

template <class Pick>
void Caps::PaperSizeExtremes(int& width, int& length, Pick pick)
{
    const auto& sizes = GetPaperSizes(DelvoStrategy());
    if (sizes.empty())
        return;
    int bestWidth = static_cast<int>(sizes.front().width);
    int bestLength = static_cast<int>(sizes.front().length);
    for (const FormatSize& size : sizes) {
        bestWidth = pick(bestWidth, static_cast<int>(size.width));
        bestLength = pick(bestLength, static_cast<int>(size.length));
    }
    width = bestWidth;
    length = bestLength;
}

void Caps::GetMinPaperSize(int& width, int& length)
{
    PaperSizeExtremes(width, length, [](int a, int b) { return std::min(a, b); });
}

void Caps::GetMaxPaperSize(int& width, int& length)
{
    PaperSizeExtremes(width, length, [](int a, int b) { return std::max(a, b); });
}

} // namespace vexa
