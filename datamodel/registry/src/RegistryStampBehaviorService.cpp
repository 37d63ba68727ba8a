#include "registry/RegistryStampBehaviorService.h"

#include <cwchar>
#include <utility>

#include "registry/TaggedRegistryValue.h"

using namespace plat;

namespace {
constexpr const wchar_t* StampSettingsName = L"StampSettings";
}

RegistryStampBehaviorService::RegistryStampBehaviorService(const wchar_t* printerName, HANDLE printer)
    : RegistryService(printerName, printer, L"StampBehavior")
    , m_printerName(printerName ? printerName : L"")
    , m_printer(printer)
{
}

std::int32_t RegistryStampBehaviorService::GetStampBehavior() { return ReadSharedByteAsInt(); }

void RegistryStampBehaviorService::SetStampBehavior(std::int32_t behavior) { WriteSharedFlag(behavior); }

void RegistryStampBehaviorService::WriteStampSettings(const StampRecord& record)
{
    TaggedRegistryValue value(StampSettingsName);
    value.SetInt(L"StampAvailable", record.available);
    value.SetInt(L"StampContent", record.content);
    value.SetInt(L"StampFontName", record.fontName);
    value.SetInt(L"StampFontSize", record.fontSize);
    value.SetInt(L"StampFontColor", record.fontColor);
    value.SetInt(L"StampLocation", record.location);
    value.SetInt(L"StampPosition", record.position);
    value.SetString(L"StampText", std::wstring_view(record.text, ::wcsnlen(record.text, StampRecord::TextCapacity)));
    WriteTaggedSharedValue(m_printerName.c_str(), m_printer, value);
}

void RegistryStampBehaviorService::ReadStampSettings(StampRecord& record)
{
    TaggedRegistryValue value(StampSettingsName);
    try {
        ReadTaggedSharedValue(m_printerName.c_str(), m_printer, value);
    } catch (const RegistryOperationFailure&) {
        return;
    }
    const std::pair<const wchar_t*, std::int32_t*> numbers[] = {
        { L"StampAvailable", &record.available },
        { L"StampContent", &record.content },
        { L"StampFontName", &record.fontName },
        { L"StampFontSize", &record.fontSize },
        { L"StampFontColor", &record.fontColor },
        { L"StampLocation", &record.location },
        { L"StampPosition", &record.position },
    };
    for (const auto& [field, target] : numbers) {
        try {
            std::int32_t number = 0;
            value.GetInt(field, number);
            *target = number;
        } catch (const RegistryOperationFailure&) {
        }
    }
    try {
        std::wstring text = value.GetText(L"StampText");
        if (text.size() < StampRecord::TextCapacity) {
            text.copy(record.text, text.size());
            record.text[text.size()] = L'\0';
        }
    } catch (const RegistryOperationFailure&) {
    }
}
