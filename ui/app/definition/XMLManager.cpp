/*
 * Translates setting names through fixed tables and keeps the UI definition that is read from an
 * XML file. Both constructors copy the shared id table into the object and then go through Load,
 * which logs an XML failure instead of passing it on, so an object always comes into being. The
 * static lookups need no object: the name maps scan small arrays, and the help search walks the
 * tables of the definition it is handed.
 */
#include "definition/XMLManager.h"

#include <iterator>
#include <utility>

#include "core/UiLog.h"
#include "foundation/ModuleNaming.h"
#include "resources/UiConstants.h"

namespace {

const wchar_t kSource[] = L"XMLManager";

using Pair = std::pair<const wchar_t*, const wchar_t*>;

// Keys are compared exactly, case included. This table is not the reverse of kMediaNames: there
// the folding setting also leads to mediaDeposit, while here mediaDeposit leads to output delivery
// only.
const Pair kUiNames[] = {
    { L"mediaDeposit", ui_const::kOutputDelivery },
    { L"mediaType", ui_const::kMediaType },
    { L"mediaSize", ui_const::kMediaSize },
    { L"mediaSource", ui_const::kMediaSource },
    { L"dynamicMediaType", ui_const::kDynamicMediaType },
    { L"foldMethod", ui_const::kFoldMethod },
    { L"foldOption", ui_const::kFoldOption },
    { L"foldDeposit", ui_const::kFoldDeposit },
    { L"binding", ui_const::kBinding },
    { L"bindingEdgeSize", ui_const::kBindingEdge },
    { L"bindingEdgeForPunchSize", ui_const::kBindingEdgeForPunch },
    { L"foldPacketWidth", ui_const::kFoldPackageWidth },
    { L"foldPacketLength", ui_const::kFoldPackageLength },
    { L"printerDefaultFoldPackageSize", ui_const::kPrinterDefaultFoldPackageSize },
};

const Pair kMediaNames[] = {
    { ui_const::kFolding, L"mediaDeposit" },
    { ui_const::kOutputDelivery, L"mediaDeposit" },
    { ui_const::kMediaType, L"mediaType" },
    { ui_const::kMediaSize, L"mediaSize" },
    { ui_const::kMediaSource, L"mediaSource" },
    { ui_const::kDynamicMediaType, L"dynamicMediaType" },
};

// Linear scan in which the first matching row wins; an empty result stands for no match.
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
    // Built once, on the first call. Rows with id 0 are left out because GetSettingId returns 0
    // for an unknown name, and emplace keeps the first row if a name occurs twice.
    static const std::map<std::wstring, int> ids = [] {
        std::map<std::wstring, int> rows;
        for (const ui_const::SettingName& row : ui_const::kSettingNames)
            if (row.id != 0)
                rows.emplace(row.name, row.id);
        return rows;
    }();
    return ids;
}

XMLManager::XMLManager() : m_names(SettingIds())
{
    UiLog::Instance();
    wchar_t folder[300] = {};
    if (!GetModuleFolder(module_id::UserInterface, folder, std::size(folder))) {
        UiLog::Write(UiLog::kFailure, kSource, L"Could not construct XML file path");
        return;
    }
    // No separator is put between the two parts, so one of them has to bring it.
    Load(std::wstring(folder) + ui_const::kUiDefinitionFile);
}

XMLManager::XMLManager(const std::wstring& path) : m_names(SettingIds())
{
    Load(path);
}

void XMLManager::Load(const std::wstring& path)
{
    try {
        // Assigned before the file is read, so the object stays in m_definition when FromXmlFile
        // throws. Only the XML library's exceptions are caught here.
        m_definition = ui::CUIDefinition::CreateInstance(L"UIDefinition");
        m_definition->FromXmlFile(path, LtXmlLib20::CSerializationContext::GetDefaultContext());
    } catch (const LtXmlLib20::CLtException& e) {
        UiLog::Write(UiLog::kFailure, kSource, L"Could not load XML definitions");
        UiLog::Write(UiLog::kFailure, kSource, e.GetMessageW());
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
                    // The count is tested before Item(0) is read. Further ids of the tile are
                    // ignored, so a name that is only second in the list does not match.
                    auto ids = tile->GetSettingID();
                    if (ids->GetCount() == 0 || ids->Item(0) != name)
                        continue;
                }
                return tile->GetHelpID();
            }
    return {};
}
