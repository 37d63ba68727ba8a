#pragma once
// Setting names and their numeric ids, the loaded UI definition, the maps between data-model and
// UI setting names, and the help topic of a setting's tile.
#include <map>
#include <string>

#include "ui/Binding.h"

class XMLManager {
public:
    // Fills the id table and loads qelkpx2uischema.xml from the folder of the UI library.
    // Failures go to the log only: without the folder there is no definition; with a file that
    // cannot be read, the freshly created definition (two tables without columns).
    XMLManager();
    // The same with the definition read from `path` (tests, tools).
    explicit XMLManager(const std::wstring& path);
    ~XMLManager() = default;
    XMLManager(const XMLManager&) = delete;
    XMLManager& operator=(const XMLManager&) = delete;

    // A new reference to the definition; null when none was created.
    LtXmlLib20::CSmartPtr<ui::CUIDefinition> GetDefinition() const { return m_definition; }
    // The id of a UI setting name, 0 for a name that is not in the table (exact comparison).
    int GetSettingId(std::wstring name) const;

    // Data-model setting name -> UI setting name; empty for any other name.
    static std::wstring ToUiSettingName(const std::wstring& name);
    // UI setting name -> the media setting whose change concerns it; empty for any other name.
    static std::wstring GetMediaSettingName(const std::wstring& name);
    // The help topic of the setting's tile: south-west first, then south-east, columns and tiles
    // in order; a composed tile matches on its composed setting id, any other on its first
    // setting id. Empty when no tile matches. Raises the binding's invalid-state error for a
    // matching tile without help topic.
    static std::wstring FindHelpId(const std::wstring& name, LtXmlLib20::CSmartPtr<ui::CUIDefinition> definition);

    // The setting names that have an id, and their ids: the rows of SettingNames.inc with one.
    static const std::map<std::wstring, int>& SettingIds();

private:
    void Load(const std::wstring& path);

    std::map<std::wstring, int> m_names;
    LtXmlLib20::CSmartPtr<ui::CUIDefinition> m_definition;
};
