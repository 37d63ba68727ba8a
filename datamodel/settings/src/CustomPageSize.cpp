#include "settings/CustomPageSize.h"

#include "dm/Binding.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"

namespace vexa {

bool HasControlCharacter(std::wstring_view name)
{
    for (wchar_t c : name)
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            return true;
    return false;
}

CustomPageSize::CustomPageSize(const wchar_t* name, double width, double length)
    : m_name(name ? name : L""), m_width(width), m_length(length)
{
}

CustomPageSize::CustomPageSize(const wchar_t* name, double width, double length, std::uint16_t index)
    : m_name(name ? name : L""), m_width(width), m_length(length), m_index(index)
{
}

CustomPageSize::CustomPageSize(const ICustomPageSize& other) { *this = other; }

CustomPageSize& CustomPageSize::operator=(const ICustomPageSize& other)
{
    if (&other == this)
        return *this;
    const wchar_t* name = other.GetName();
    m_name = name ? name : L"";
    m_width = other.GetWidth();
    m_length = other.GetLength();
    m_formatId = other.GetFormatId();
    m_index = other.GetIndex();
    m_shared = other.IsShared();
    return *this;
}

void CustomPageSize::SetName(const wchar_t* name) { m_name = name ? name : L""; }

void CustomPageSize::ResetToPrinterDefaults(IPrinterConfig& printerConfig)
{
    const auto need = [](auto element) {
        if (!element)
            throw ConstructionFailure();
        return element;
    };
    const dm::CPrinterSettings* document = need(printerConfig.GetPrinterSettings());
    const auto original = need(need(document->GetEditableSettings())->GetOriginal());
    const double width = need(original->GetPageWidthInMicrons())->GetDefaultValue();
    const double length = need(original->GetPageLengthInMicrons())->GetDefaultValue();
    m_name.clear();
    m_width = width;
    m_length = length;
}

} // namespace vexa
