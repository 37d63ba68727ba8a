#include "definition/XMLManager.h"

#include <iterator>
#include <utility>

#include "core/UiLog.h"
#include "foundation/ModuleNaming.h"
#include "resources/UiConstants.h"

namespace {

const wchar_t kSource[] = L"XMLManager";

using Pair = std::pair<const wchar_t*, const wchar_t*>;

const Pair kUiNames[] = {
    { L"mediaDeposit", L"outputDelivery" },
    { L"mediaType", L"mediaType" },
    { L"mediaSize", L"mediaSize" },
    { L"mediaSource", L"mediaSource" },
    { L"dynamicMediaType", L"dynamicMediaType" },
    { L"foldMethod", L"foldMethod" },
    { L"foldOption", L"foldOption" },
    { L"foldDeposit", L"foldDeposit" },
    { L"binding", L"binding" },
    { L"bindingEdgeSize", L"bindingEdge" },
    { L"bindingEdgeForPunchSize", L"bindingEdgeForPunch" },
    { L"foldPacketWidth", L"foldPackageWidth" },
    { L"foldPacketLength", L"foldPackageLength" },
    { L"printerDefaultFoldPackageSize", L"printerDefaultFoldPackageSize" },
};

const Pair kMediaNames[] = {
    { L"folding", L"mediaDeposit" },
    { L"outputDelivery", L"mediaDeposit" },
    { L"mediaType", L"mediaType" },
    { L"mediaSize", L"mediaSize" },
    { L"mediaSource", L"mediaSource" },
    { L"dynamicMediaType", L"dynamicMediaType" },
};

template <std::size_t N>
std::wstring Map(const Pair (&table)[N], const std::wstring& name)
{
    for (const Pair& pair : table)
        if (name == pair.first)
            return pair.second;
    return {};
}

} // namespace

const std::map<std::wstring, int>& XMLManager::SettingIds()
{
    static const std::map<std::wstring, int> ids = {
        { L"jobPreset", 100 }, { L"copies", 101 }, { L"reverseOrder", 102 }, { L"collate", 103 },
        { L"softProofMode", 104 }, { L"docBoxDestination", 105 }, { L"ticketGeneration", 106 },
        { L"usePrinterDefaults", 107 },
        { L"mediaPreset", 200 }, { L"mediaSize", 201 }, { L"mediaType", 202 }, { L"mediaSource", 203 },
        { L"dynamicMediaType", 204 },
        { L"layoutPreset", 300 }, { L"rotation", 301 }, { L"scaleXCustom", 302 }, { L"alignment", 303 },
        { L"cutMethod", 304 }, { L"shiftVertical", 305 }, { L"shiftHorizontal", 306 }, { L"positioning", 307 },
        { L"scaleMode", 308 }, { L"scaling", 309 }, { L"extra180rotation", 310 }, { L"cutLength", 311 },
        { L"leadingStrip", 312 }, { L"trailingStrip", 313 }, { L"cutSize", 314 }, { L"scaleYCustom", 315 },
        { L"lineThickening", 316 }, { L"automaticRotationBehavior", 317 }, { L"piroritizeAccount", 318 },
        { L"folderAssistantSetting", 319 }, { L"leadingStripEnabled", 320 }, { L"trailingStripEnabled", 321 },
        { L"alignmentEnabled", 322 }, { L"shiftEnabled", 323 }, { L"scalingPageSize", 324 },
        { L"scalingPageOrientation", 325 },
        { L"imagePreset", 400 }, { L"resolution", 401 }, { L"printContent", 402 }, { L"quality", 403 },
        { L"fullRasterMode", 404 }, { L"mirror", 405 }, { L"colorMode", 406 }, { L"stamping", 407 },
        { L"stampingStamp", 408 }, { L"stampingFontName", 409 }, { L"stampingFontSize", 410 },
        { L"stampingLocation", 411 }, { L"stampingPosition", 412 }, { L"stampingText", 413 },
        { L"printQuality", 414 }, { L"colorFeel", 415 }, { L"RGBprofile", 416 }, { L"renderingIntent", 417 },
        { L"stampingFontColor", 418 }, { L"useDefaultMirror", 419 },
        { L"printArea", 501 }, { L"pageSize", 502 }, { L"pageOrientation", 503 }, { L"margins", 504 },
        { L"legendPosition", 505 }, { L"preserveContent", 506 },
        { L"finishingPreset", 600 }, { L"outputDelivery", 601 }, { L"folding", 603 }, { L"foldMethod", 604 },
        { L"foldOption", 605 }, { L"foldDeposit", 606 }, { L"binding", 607 }, { L"foldPackageWidth", 608 },
        { L"foldPackageLength", 609 }, { L"bindingEdge", 610 }, { L"bindingEdgeForPunch", 611 },
        { L"printerDefaultFoldPackageSize", 612 },
    };
    return ids;
}

XMLManager::XMLManager() : m_names(SettingIds())
{
    UiLog::Instance();
    wchar_t folder[300] = {};
    if (!GetModuleFolder(module_id::UserInterface, folder, std::size(folder))) {
        UiLog::Write(0, kSource, L"Could not construct XML file path");
        return;
    }
    Load(std::wstring(folder) + ui_const::kUiDefinitionFile);
}

XMLManager::XMLManager(const std::wstring& path) : m_names(SettingIds())
{
    Load(path);
}

void XMLManager::Load(const std::wstring& path)
{
    try {
        m_definition = ui::CUIDefinition::CreateInstance(L"UIDefinition");
        m_definition->FromXmlFile(path, LtXmlLib20::CSerializationContext::GetDefaultContext());
    } catch (const LtXmlLib20::CLtException& e) {
        UiLog::Write(0, kSource, L"Could not load XML definitions");
        UiLog::Write(0, kSource, e.GetMessageW());
    }
}

int XMLManager::GetSettingId(std::wstring name) const
{
    auto it = m_names.find(name);
    return it == m_names.end() ? 0 : it->second;
}

std::wstring XMLManager::ToUiSettingName(const std::wstring& name)
{
    return Map(kUiNames, name);
}

std::wstring XMLManager::GetMediaSettingName(const std::wstring& name)
{
    return Map(kMediaNames, name);
}

std::wstring XMLManager::FindHelpId(const std::wstring& name, LtXmlLib20::CSmartPtr<ui::CUIDefinition> definition)
{
    if (!definition)
        return {};
    for (const auto& table : { definition->GetSouthWestTable(), definition->GetSouthEastTable() })
        for (const LtXmlLib20::CSmartPtr<ui::CQelanTableColumn> column : *table->GetColumn())
            for (const LtXmlLib20::CSmartPtr<ui::CQelanTile> tile : *column->GetTile()) {
                const bool composed = tile->GetType() == ui::CEnumerations::TileType_ComposedTile;
                if (composed) {
                    if (tile->GetComposedSettingID() != name)
                        continue;
                } else {
                    auto ids = tile->GetSettingID();
                    if (ids->GetCount() == 0 || ids->Item(0) != name)
                        continue;
                }
                return tile->GetHelpID();
            }
    return {};
}
