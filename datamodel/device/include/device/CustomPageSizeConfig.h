#pragma once
// The custom page sizes of one printer for the current user: local ones in the user's own
// list, shared ones in the printer's shared list. Every change is written to the store at once.
// Entries carry a custom paper index (201-765), assigned anew whenever the store is built.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device/TemplateConfig.h" // EmptyName, MaximumNumberReached
#include "plat/WinTypes.h"
#include "settings/Exceptions.h"
#include "settings/NumericSetting.h"
#include "settings/CustomPageSize.h"

class RegistryCustomPaperService;

namespace boost::serialization {
class access;
}

namespace vexa {

class CustomPageSizeConfigExceptions : public ConfigExceptions { };

class CustomPageSizeNotFound : public CustomPageSizeConfigExceptions {
public:
    const char* what() const noexcept override { return "No custom page size found into the list"; }
};

class StandardFormatName : public CustomPageSizeConfigExceptions {
public:
    const char* what() const noexcept override { return "the custom page size name is a standard format name"; }
};

class InvalidSize : public CustomPageSizeConfigExceptions {
public:
    const char* what() const noexcept override
    {
        return "the current custom page size width or length is out of range";
    }
};

// A name the store cannot hold: longer than CustomPageSizeConfig::MaximumNameLength UTF-16 units,
// or wide text that is not valid Unicode (a lone surrogate, a value past U+10FFFF), which the
// store would turn into another name.
class InvalidName : public CustomPageSizeConfigExceptions {
public:
    const char* what() const noexcept override { return "the custom page size name cannot be stored"; }
};

// Export could not write its file (a null path, a missing folder, no right to write).
class ExportFailure : public CustomPageSizeConfigExceptions {
public:
    const char* what() const noexcept override { return "the custom page sizes cannot be exported"; }
};

class ICustomPageSizeConfig {
public:
    using Names = std::set<std::wstring>;

    virtual bool Exists(const wchar_t* name) const = 0;
    virtual const std::vector<std::wstring>& GetLocalNames() const = 0;
    virtual const std::vector<std::wstring>& GetSharedNames() const = 0;
    virtual std::uint32_t GetCount() const = 0;
    virtual std::uint32_t GetMaximumCount() const = 0;
    virtual ICustomPageSize* GetCustomPageSize(const wchar_t* name) = 0;
    virtual void Add(const wchar_t* name, const double* width, const double* length) = 0;
    virtual void AddWithoutRefresh(const wchar_t* name, const double* width, const double* length) = 0;
    virtual void Modify(const wchar_t* name, const double* width, const double* length) = 0;
    virtual void Save(const wchar_t* name, const double* width, const double* length) = 0;
    virtual void DeleteShared(const Names& names) = 0;
    virtual void DeleteLocal(const Names& names) = 0;
    virtual void Share(const Names& names) = 0;
    virtual void UnShare(const Names& names) = 0;
    virtual void Export(const wchar_t* path) = 0;
    virtual void Import(const wchar_t* path) = 0;
    virtual std::uint32_t GetImportCount(const wchar_t* path) = 0;
    virtual double GetMinWidth() const = 0;
    virtual double GetMaxWidth() const = 0;
    virtual double GetMinLength() const = 0;
    virtual double GetMaxLength() const = 0;
    virtual void ReassignIndexes() = 0;
    virtual ~ICustomPageSizeConfig() = default;
    // After the destructor: slots before it keep their places. Clears every entry's index and
    // gives one again to each entry named in the store's two lists, as they stand in the
    // registry now; a list that cannot be read is passed over.
    virtual void RefreshFromRegistry() { ReassignIndexes(); }
};

// Keys compare as UTF-16 code units, one by one (case-sensitive).
struct Utf16Less {
    bool operator()(const std::wstring& left, const std::wstring& right) const;
};

class CustomPageSizeConfig : public ICustomPageSizeConfig {
public:
    using PageSizeMap = std::map<std::wstring, CustomPageSize*, Utf16Less>;

    static constexpr std::uint32_t MaximumCount = 565;
    // Names are registry value names that the store lists through a buffer of 260 units.
    static constexpr std::size_t MaximumNameLength = 259;
    // Import and GetImportCount read files of at most this size.
    static constexpr std::uintmax_t MaximumImportBytes = 8u * 1024 * 1024;

    // Throws ConstructionFailure when the printer's settings document cannot be loaded.
    CustomPageSizeConfig(const wchar_t* printerName, plat::HANDLE printer);
    ~CustomPageSizeConfig() override;
    CustomPageSizeConfig(const CustomPageSizeConfig&) = delete;
    CustomPageSizeConfig& operator=(const CustomPageSizeConfig&) = delete;

    bool Exists(const wchar_t* name) const override;
    const std::vector<std::wstring>& GetLocalNames() const override { return m_localNames; }
    const std::vector<std::wstring>& GetSharedNames() const override { return m_sharedNames; }
    std::uint32_t GetCount() const override { return static_cast<std::uint32_t>(m_customPageSizeList.size()); }
    std::uint32_t GetMaximumCount() const override { return MaximumCount; }
    ICustomPageSize* GetCustomPageSize(const wchar_t* name) override;
    void Add(const wchar_t* name, const double* width, const double* length) override;
    void AddWithoutRefresh(const wchar_t* name, const double* width, const double* length) override;
    void Modify(const wchar_t* name, const double* width, const double* length) override;
    void Save(const wchar_t* name, const double* width, const double* length) override;
    void DeleteShared(const Names& names) override;
    void DeleteLocal(const Names& names) override;
    // Entries the printer's shared list did not take (a user without the right) stay local.
    void Share(const Names& names) override;
    void UnShare(const Names& names) override;
    // Throws ExportFailure (after a log line) when the file cannot be written.
    void Export(const wchar_t* path) override;
    // Entries that cannot be added (a name the store cannot hold, a standard format's name, a
    // size out of range, the store full) are skipped with a log line.
    void Import(const wchar_t* path) override;
    std::uint32_t GetImportCount(const wchar_t* path) override;
    double GetMinWidth() const override { return m_widthRange->getMinimum(); }
    double GetMaxWidth() const override { return m_widthRange->getMaximum(); }
    double GetMinLength() const override { return m_lengthRange->getMinimum(); }
    double GetMaxLength() const override { return m_lengthRange->getMaximum(); }
    void ReassignIndexes() override;

    CustomPageSize* GetCustomPageSizeByIndex(std::uint16_t index);

private:
    friend class boost::serialization::access;

    // The temporary store that an archive is read into: no registry, no ranges.
    CustomPageSizeConfig();

    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    static void CheckName(const wchar_t* name);
    static void CheckStorableName(const wchar_t* name);
    void ImportEntry(const CustomPageSize& entry, bool refresh);
    void CheckSize(double width, double length) const;
    void CheckMaximum() const;
    std::uint16_t NextFreeIndex() const;
    CustomPageSize* AddOrUpdate(const wchar_t* name, double width, double length, bool shared);
    void RefreshNames();
    void LoadList(bool shared);
    void Clear();
    // Reads a bounded archive file into this (temporary) store; false when it is no archive.
    bool ReadArchive(const wchar_t* path);

    std::unique_ptr<RegistryCustomPaperService> m_registry;
    PageSizeMap m_customPageSizeList;
    std::vector<std::wstring> m_localNames;
    std::vector<std::wstring> m_sharedNames;
    std::unique_ptr<NumericSetting<double>> m_widthRange;
    std::unique_ptr<NumericSetting<double>> m_lengthRange;
};

} // namespace vexa
