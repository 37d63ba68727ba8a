/*
 * Holds the limits and names used when an accounting ticket is written, as a read-only object
 * behind an interface. The constructor fills it once and there are no setters, so a document with
 * other values needs a new object. The two lengths are kept as given, without a range check.
 */
#pragma once
// How the document processor encodes the accounting ticket of a job sent as a job of its own.
#include <string>

namespace vexa {

class ITicketEncoding {
public:
    virtual int GetSettingMaxLength() const = 0;
    virtual int GetJobNameMaxLength() const = 0;
    virtual const wchar_t* GetSettingXPath() const = 0;
    virtual const wchar_t* GetSettingName() const = 0;
    virtual const wchar_t* GetAccountPrefix() const = 0;
    virtual ~ITicketEncoding() = default;
};

class TicketEncoding : public ITicketEncoding {
public:
    TicketEncoding(int settingMaxLength, int jobNameMaxLength, std::wstring settingXPath, std::wstring settingName,
        std::wstring accountPrefix)
        : m_settingMaxLength(settingMaxLength), m_jobNameMaxLength(jobNameMaxLength),
          m_settingXPath(std::move(settingXPath)), m_settingName(std::move(settingName)),
          m_accountPrefix(std::move(accountPrefix))
    {
    }

    int GetSettingMaxLength() const override { return m_settingMaxLength; }
    int GetJobNameMaxLength() const override { return m_jobNameMaxLength; }
    // The text getters hand out pointers into strings that this object owns: they end with it, so
    // a caller that keeps a text beyond the next load has to copy it.
    const wchar_t* GetSettingXPath() const override { return m_settingXPath.c_str(); }
    const wchar_t* GetSettingName() const override { return m_settingName.c_str(); }
    const wchar_t* GetAccountPrefix() const override { return m_accountPrefix.c_str(); }

private:
    int m_settingMaxLength;
    int m_jobNameMaxLength;
    std::wstring m_settingXPath;
    std::wstring m_settingName;
    std::wstring m_accountPrefix;
};

} // namespace vexa
