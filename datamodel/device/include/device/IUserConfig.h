#pragma once
// What the user configuration answers, as the libraries that only hold the printer configuration
// through its interface see it: virtual operations only, no implementation in sight.
#include <cstdint>
#include <string>

namespace vexa {

class ICustomPageSizeConfig;
class ITemplateConfig;
class PageSizeFiltering;
class PivtrayConfig;

class IUserConfig {
public:
    virtual int GetLanguage() = 0;
    virtual void SetLanguage(int language) = 0;
    virtual int GetExpandCollapse() = 0;
    virtual void SetExpandCollapse(int state) = 0;
    virtual ICustomPageSizeConfig& GetCustomPageSizeConfig() = 0;
    virtual const ICustomPageSizeConfig& GetCustomPageSizeConfig() const = 0;
    virtual int GetUnits() = 0;
    virtual void SetUnits(int units) = 0;
    // Reloads the flags from the stored "PageSizeFilter"; a failure keeps the others.
    virtual PageSizeFiltering& GetPageSizeFilter() = 0;
    virtual void SetPageSizeFilter(const PageSizeFiltering& filter) = 0;
    virtual bool CanWriteSharedData() = 0;
    virtual bool IsRemotePrinter() = 0;
    virtual ITemplateConfig& GetTemplateConfig() = 0;
    virtual bool GetExcludeEmptyFeeders() = 0;
    virtual void SetExcludeEmptyFeeders(bool exclude) = 0;
    virtual bool GetRequireUserAuthentication() = 0;
    virtual void SetRequireUserAuthentication(bool require) = 0;
    virtual PivtrayConfig& GetPivtrayConfig() = 0;
    virtual std::wstring GetPasswordDigest() const = 0;
    virtual void SetPasswordDigest(const std::wstring& digest) = 0;
    virtual void SetDestination(int destination) = 0;
    virtual int GetDestination() const = 0;
    virtual void SetAccountingWindowFlag(std::uint8_t flag) = 0;
    virtual std::uint8_t GetAccountingWindowFlag() const = 0;
    // The user-configuration flag of the stamping and dependency rules: set when the user may
    // change the printer's stamp behaviour, that is write the printer's shared data.
    virtual bool GetFlag() = 0;
    virtual ~IUserConfig() = default;
};

} // namespace vexa
