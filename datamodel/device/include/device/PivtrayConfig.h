#pragma once
// The user's history of Pivtray names for one printer: the Windows user name first, then the
// names stored in the per-user subkey "Pivtray" (at most eleven in all), kept equal to the
// allowed values of the job's Pivtray setting.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "plat/WinTypes.h"
#include "registry/RegistryNameListService.h"
#include "settings/DiscreteSetting.h"

class PrinterInfoFailure : public std::exception {
};

namespace vexa {

// Names compared exactly (case-sensitive).
class PivtraySetting : public DiscreteSetting<std::wstring> {
public:
    PivtraySetting(const std::wstring& initial, const std::wstring& defaultValue, const std::vector<std::wstring>& allowed)
        : DiscreteSetting<std::wstring>(initial, defaultValue, allowed.cbegin(), allowed.cend())
    {
    }
};

class IPivtrayConfig {
public:
    virtual void AddName(const std::wstring& name) = 0;
    virtual ~IPivtrayConfig() = default;
};

class PivtrayConfig : public IPivtrayConfig {
public:
    static constexpr std::size_t MaximumNames = 11;

    // Throws PrinterInfoFailure when the user name cannot be read.
    PivtrayConfig(const wchar_t* printerName, plat::HANDLE printerHandle);

    void AddName(const std::wstring& name) override;
    // Not owned; the job settings attach their setting and must detach it (null) before it goes.
    void SetSetting(PivtraySetting* setting) { m_setting = setting; }

    const std::vector<std::wstring>& GetNames() const { return m_names; }
    const std::wstring& GetUserName() const { return m_userName; }

private:
    void LoadNames();

    std::unique_ptr<RegistryNameListService> m_store;
    PivtraySetting* m_setting { nullptr };
    std::wstring m_userName;
    std::vector<std::wstring> m_names;
};

// The Windows user name (at most 260 characters); throws PrinterInfoFailure.
std::wstring GetWindowsUserName();

} // namespace vexa
