#pragma once
#include <exception>
// The job templates of one printer for the current user: named snapshots of all print settings,
// local to the user or shared with the printer's other users, kept as numbered registry values
// ("template_0", ...) of a Boost.Serialization XML archive each, and exported to and imported
// from template files in the same archive form.
//
// Template files and stored values are untrusted: their size, nesting and counts are bounded
// before the archive reads them, and a refused one is logged and skipped.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "plat/WinTypes.h"
#include "registry/RegistrySetService.h"
#include "settings/Exceptions.h"

namespace vexa {

using SettingsTree = boost::property_tree::wptree;

// What the template store asks of the job's print settings (the print settings implement it).
class ITemplateSettings {
public:
    // Trees of the current and the default values: "families.<family>" and "Version" 3.
    // Each throws ConstructionFailure when a family is missing.
    virtual SettingsTree ToPtree() = 0;
    virtual SettingsTree ToDefaultPtree() = 0;
    virtual bool Matches(const SettingsTree& current, const SettingsTree& stored) = 0;
    virtual void ApplyPtree(const SettingsTree& tree) = 0;
    virtual ~ITemplateSettings() = default;
};

class EmptyName : public ConfigExceptions {
public:
    const char* what() const noexcept override { return "the name is empty"; }
};

class MaximumNumberReached : public ConfigExceptions {
public:
    const char* what() const noexcept override { return "no more can be added"; }
};

// A change of the shared templates by a user who may not write the printer's shared data;
// nothing was changed.
class SharedTemplatesRefused : public ConfigExceptions {
public:
    const char* what() const noexcept override { return "the shared templates cannot be changed"; }
};

class ITemplateConfig {
public:
    using Names = std::set<std::wstring>;

    virtual bool Exists(const wchar_t* name) const = 0;
    virtual const Names& GetLocalTemplates() const = 0;
    virtual const Names& GetSharedTemplates() const = 0;
    virtual bool IsShared(const wchar_t* name) const = 0;
    virtual void Save(const wchar_t* name, bool shared) = 0;
    virtual void Apply(const wchar_t* name) = 0;
    virtual void Remove(const wchar_t* name) = 0;
    virtual void Share(const Names& names) = 0;
    virtual void Unshare(const Names& names) = 0;
    virtual void Export(const wchar_t* path) = 0;
    virtual void Import(const wchar_t* path, bool mayReplaceShared) = 0;
    virtual const wchar_t* GetMatchingTemplate() = 0;
    virtual bool IsDefault() = 0;
    virtual void RemoveShared(const Names& names) = 0;
    virtual void RemoveLocal(const Names& names) = 0;
    virtual ~ITemplateConfig() = default;
};

// The template store of one printer for the current user.
class TemplateConfig : public ITemplateConfig {
public:
    // Only its subtype is thrown.
    class TemplateConfigException : public std::exception {
    };

    // A template file that cannot be read or belongs to another printer model.
    class InvalidTemplate : public TemplateConfigException {
    public:
        const char* what() const noexcept override { return "Invalid template"; }
    };

    static constexpr std::size_t MaximumTemplates = 300;
    // Bounds of an archive the store reads.
    static constexpr std::size_t MaximumArchiveBytes = 8 * 1024 * 1024;
    static constexpr int MaximumDepth = 64;
    static constexpr std::uint64_t MaximumCount = 100000;

    // Loads the stored templates; EmptyName and MaximumNumberReached of a stored one leave.
    TemplateConfig(const wchar_t* printerName, plat::HANDLE printerHandle);

    bool Exists(const wchar_t* name) const override;
    const Names& GetLocalTemplates() const override { return m_localNames; }
    const Names& GetSharedTemplates() const override { return m_sharedNames; }
    bool IsShared(const wchar_t* name) const override;
    // Every change of a shared template (saving one, saving under a shared name, removing,
    // sharing, unsharing, an import that may replace shared ones) needs the right to write the
    // printer's shared data: without it SharedTemplatesRefused is thrown before anything changes.
    void Save(const wchar_t* name, bool shared) override;
    void Apply(const wchar_t* name) override;
    void Remove(const wchar_t* name) override;
    void Share(const Names& names) override;
    void Unshare(const Names& names) override;
    void Export(const wchar_t* path) override;
    // A template whose name holds a control character (NUL included) is left out.
    void Import(const wchar_t* path, bool mayReplaceShared) override;
    const wchar_t* GetMatchingTemplate() override;
    bool IsDefault() override;
    void RemoveShared(const Names& names) override;
    void RemoveLocal(const Names& names) override;

    // Not owned; the print settings set themselves and clear it (null) before they go.
    void SetPrintSettings(ITemplateSettings* settings) { m_printSettings = settings; }
    const SettingsTree* Find(const std::wstring& name) const;

    // Archive text of a tree (root element "config"); empty after an archive error (logged).
    static std::string WriteArchive(const SettingsTree& tree);
    // Throws boost::archive::archive_exception (or std::exception) for a refused text, after the
    // log line "Templates: unSerialization error". A text outside the bounds below, or that an
    // XML parser does not find well-formed, is refused before the archive library reads it.
    static SettingsTree ReadArchive(const std::string& text);
    // The bounds above, checked on the raw text: false for a text the archive must not read.
    static bool IsReadableArchive(const std::string& text);

    static std::wstring EncodeName(const std::wstring& name);
    static std::wstring DecodeName(const std::wstring& key);

private:
    // Throws SharedTemplatesRefused (logged) without the right to write the shared data.
    void RequireSharedRight();
    void AddTemplate(const std::wstring& name, const SettingsTree& tree, bool shared);
    // Throws EmptyName for a name of blanks only.
    static void CheckName(const std::wstring& name);
    // Throws MaximumNumberReached when the store is full.
    void CheckCount() const;
    // One stored entry: skipped when its archive does not read; true when it was added.
    bool LoadLocalValue(const std::wstring& name, const RegistrySetService::Payload& payload);
    bool LoadSharedValue(const std::wstring& name, const RegistrySetService::Payload& payload);
    // The template's tree under "templates" of an exported root, by its encoded name.
    static void PutTemplateKey(SettingsTree& root, const std::wstring& name, const SettingsTree& tree);
    bool MatchesStored(const SettingsTree& current, const SettingsTree& stored);
    void LoadFromRegistry();
    void StoreTemplate(const std::wstring& name, const SettingsTree& tree, bool shared);
    void StoreTemplates(const std::map<std::wstring, SettingsTree>& batch, bool shared);
    void UpgradeTemplate(const std::wstring& name, const SettingsTree& tree);
    std::wstring PrinterModelText();
    SettingsTree ReadTemplateFile(const wchar_t* path);

    std::wstring m_printerName;
    plat::HANDLE m_printerHandle { nullptr };
    std::map<std::wstring, SettingsTree> m_templates;
    Names m_localNames;
    Names m_sharedNames;
    ITemplateSettings* m_printSettings { nullptr };
    RegistrySetService m_registry;
    std::wstring m_lastMatch;
};

} // namespace vexa
