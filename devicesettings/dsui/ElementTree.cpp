#include "dsui/ElementTree.h"

#include <algorithm>

#include "device/PrinterConfig.h"
#include "dsui/DeviceSettingsPage.h"
#include "kvr/IKVR.h"
#include "plat/Text.h"
#include "settings/ModelGroups.h"

namespace dsui {

namespace {

std::wstring Text(kvr::ITextManager& texts, const wchar_t* key)
{
    const wchar_t* text = texts.GetText(key);
    return text ? text : L"";
}

bool CanWrite(vexa::PrinterConfig& config)
{
    vexa::IUserConfig* user = config.GetUserConfig();
    return user && user->CanWriteSharedData();
}

// A label after its number: the text past its first "}", or the whole text.
std::wstring CountLabel(kvr::ITextManager& texts, const wchar_t* key)
{
    const std::wstring text = Text(texts, key);
    const auto brace = text.find(L'}');
    return brace == std::wstring::npos ? text : text.substr(brace + 1);
}

} // namespace

void Element::accept(ElementVisitor& visitor) { visitor.visit(*this); }

void Group::accept(ElementVisitor& visitor)
{
    visitor.visit(*this);
    for (auto& child : m_children)
        child->accept(visitor);
}

Element& Group::add(std::unique_ptr<Element> child)
{
    m_children.push_back(std::move(child));
    return *m_children.back();
}

void Group::setEnabledAll(bool enabled)
{
    setEnabled(enabled);
    for (auto& child : m_children)
        child->setEnabled(enabled);
}

namespace {

// A group's text, and its button's text only when the group's text was found.
std::pair<std::wstring, std::wstring> GroupTexts(
    kvr::ITextManager& texts, const wchar_t* groupKey, const wchar_t* buttonKey)
{
    const wchar_t* group = texts.GetText(groupKey);
    if (!group)
        return {};
    return { group, Text(texts, buttonKey) };
}

} // namespace

PrinterHostnameGroup::PrinterHostnameGroup(vexa::PrinterConfig& config, kvr::ITextManager& texts)
    : Group(L"PRINTER_HOSTNAME_GROUP_ID", {})
{
    auto [group, button] = GroupTexts(texts, L"text.deviceSettings.printerHostname", L"text.deviceSettings.connect");
    setText(std::move(group));
    add(std::make_unique<Button>(L"PRINTER_HOSTNAME_BTN_ID", std::move(button)));
    const std::wstring host = config.GetDynamicDeviceConfig()->getHostName();
    add(std::make_unique<TextArea>(
        L"PRINTER_HOSTNAME_TEXT_ID", host.empty() ? Text(texts, L"text.deviceSettings.unknown") : host));
    setEnabledAll(CanWrite(config) && config.HasBackchannel());
}

PrinterConfigGroup::PrinterConfigGroup(vexa::PrinterConfig& config, kvr::ITextManager& texts)
    : Group(L"PRINTER_CONFIG_GROUP_ID", {})
{
    auto [group, button]
        = GroupTexts(texts, L"text.deviceSettings.printerConfiguration", L"text.deviceSettings.configure");
    setText(std::move(group));
    Element& configure = add(std::make_unique<Button>(L"PRINTER_CONFIG_BTN_ID", std::move(button)));
    add(std::make_unique<TextArea>(L"PRINTER_CONFIG_DESC_ID", DeviceDescription(config, texts)));
    const bool canWrite = CanWrite(config);
    setEnabledAll(canWrite);
    // Only a configuration that is not read from the printer may be edited.
    configure.setEnabled(canWrite && std::wstring_view(config.GetDynamicDeviceConfig()->getHostName()).empty());
}

DeviceSettingsGroup::DeviceSettingsGroup(vexa::PrinterConfig& config, kvr::ITextManager& texts)
    : Group(L"DEVICE_SETTINGS_GROUP_ID", {})
{
    add(std::make_unique<PrinterHostnameGroup>(config, texts));
    add(std::make_unique<PrinterConfigGroup>(config, texts));
    setEnabled(false);
}

void FillTool::visit(Element& element)
{
    if (!m_page.itemRows)
        return;
    const std::u16string id = plat::ToUtf16(element.id());
    for (std::uint32_t r = 0; r < m_page.itemCount; ++r) {
        DeviceSettingsItem& row = m_page.itemRows[r];
        // The caller's id ends at its first zero or at the field's end: a row without one must
        // not make the comparison read on into the row's text and the rows after it.
        const char16_t* end = std::find(row.elementId, row.elementId + PageTextUnits, u'\0');
        if (std::u16string_view(row.elementId, static_cast<std::size_t>(end - row.elementId)) != id)
            continue;
        CopyPageText(element.text(), row.elementText);
        row.elementEnabled = element.enabled() ? 1 : 0;
        return;
    }
}

std::wstring DeviceDescription(vexa::PrinterConfig& config, kvr::ITextManager& texts)
{
    const std::wstring crlf = L"\r\n";
    vexa::IDynamicDeviceConfig& device = *config.GetDynamicDeviceConfig();
    auto line = [&](const wchar_t* key) { return L"\t" + Text(texts, key) + crlf; };

    std::wstring d = crlf;
    if (const wchar_t* feeds = texts.GetText(L"text.deviceSettings.feedDefinition"))
        d += std::wstring(feeds) + L":";
    d += crlf + L"\t";
    const int rolls = config.GetRollFeederCount();
    const int trays = config.GetCutSheetFeederCount();
    if (rolls > 0)
        d += std::to_wstring(rolls) + CountLabel(texts, L"text.configurePrintSystemInformation.Rolls");
    if (rolls == 0 && trays == 0)
        d += Text(texts, L"text.general.printerstatus.0");
    if (trays > 0) {
        if (rolls > 0)
            d += L" - ";
        d += std::to_wstring(trays) + CountLabel(texts, L"text.configurePrintSystemInformation.Trays");
        const int preference = device.getFeedPreference();
        const wchar_t* name = texts.GetText(L"text.deviceSettings.feedpreference.name");
        const wchar_t* choice = preference == 1 ? texts.GetText(L"text.deviceSettings.feedpreference.ROLL_SHEET")
            : preference == 2                   ? texts.GetText(L"text.deviceSettings.feedpreference.SHEET_ROLL")
                                                : nullptr;
        if (name && choice)
            d += crlf + crlf + name + L":" + crlf + L"\t" + choice;
    }
    d += crlf + crlf;

    const int model = config.GetPrinterModel();
    if (!vexa::IsCommandProtocolModel(model)) {
        d += Text(texts, L"text.deviceSettings.externalFinishers") + L":" + crlf;
        const std::pair<bool, const wchar_t*> finishers[] = {
            { config.GetTDTAbility(), L"text.outputDelivery.TDT" },
            { config.GetFoldAbility(), L"text.outputDelivery.Folder" },
            { device.getCDTAbility(), L"text.outputDelivery.CDT" },
            { device.getTwoTrayStackerAbility(), L"text.outputDelivery.DOUBLE_DECKER" },
        };
        bool any = false;
        for (const auto& [present, key] : finishers)
            if (present) {
                d += line(key);
                any = true;
            }
        if (!any)
            d += line(L"text.general.printerstatus.0");
    }
    if (device.getBeltNumbers() > 0)
        d += line(L"text.configurePrintSystemInformation.beltUnit");
    if (device.getReinforceAbility())
        d += line(L"text.configurePrintSystemInformation.REINFORCE_STRIP");
    if (device.getPunchAbility())
        d += line(L"text.configurePrintSystemInformation.PUNCHING");
    return d;
}

} // namespace dsui
