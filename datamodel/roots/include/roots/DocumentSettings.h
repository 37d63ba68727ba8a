#pragma once
// The settings of one spooled document. The driver leaves a DEVMODE job file per page in the
// job's data folder ("<prefix>_<page>_dm.qelkpx2"); the job family is built once from page 1,
// the other five families per page by the page settings.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "families/DriverSettings.h"
#include "roots/IDocumentSettings.h"
#include "roots/PageSettings.h"
#include "roots/RootExceptions.h"

namespace vexa {

class PrinterConfig;

class DocumentSettings : public IDocumentSettings, public DriverSettings {
public:
    // The prefix and folder are copied. Throws ConversionFileToDevModeFailure when the page-1
    // file cannot be read; PageSettingsConstructionFailure or the job family's failure when page
    // 1 or the job family cannot be built; DocumentSettingsConstructionFailure for a null family.
    // Nothing built stays behind.
    DocumentSettings(PrinterConfig& config, const wchar_t* jobFilePrefix, const wchar_t* dataFolder,
        const wchar_t* documentText);
    // Pages first (ascending), then the handler, then the job family.
    ~DocumentSettings() override;
    DocumentSettings(const DocumentSettings&) = delete;
    DocumentSettings& operator=(const DocumentSettings&) = delete;

    PageSettings* GetPageSettings(unsigned pageNumber) override;
    PageSettings* FindPageSettings(unsigned pageNumber) override;
    IJobSettings* GetJobSettings() override;
    void SetDocumentText(const wchar_t* text) override;
    const wchar_t* GetDocumentText() const override { return m_documentText.c_str(); }
    const wchar_t* GetJobFilePrefix() const override { return m_jobFilePrefix.c_str(); }
    int GetQJTMajorTicketVersion() const override { return m_qjtMajorTicketVersion; }
    int GetQJTMinorTicketVersion() const override { return m_qjtMinorTicketVersion; }
    int GetQJTMediaSizeSubKeywordEncoding() const override { return m_qjtMediaSizeSubKeywordEncoding; }
    int GetQJTUserNameConvention() const override { return m_qjtUserNameConvention; }
    int GetPivtrayNaming() override;
    int GetBottomMargin() const override { return m_bottomMargin; }
    DependencyHandler* GetDependencyHandler() const override;
    void RefreshPivtrayName() override;
    void StorePivtraySetting() override;
    const wchar_t* GetDriverVersion() const override { return m_driverVersion.c_str(); }

    const std::wstring& GetDataFolder() const { return m_dataFolder; }
    PrinterConfig& GetPrinterConfig() const { return *m_config; }
    // The page-1 DEVMODE file and its bytes.
    const std::wstring& GetDevModePath() const { return m_devModePath; }
    const std::vector<std::byte>& GetDevMode() const { return m_devMode; }

private:
    std::wstring m_jobFilePrefix;
    std::wstring m_dataFolder;
    std::wstring m_documentText;
    std::wstring m_devModePath;
    std::vector<std::byte> m_devMode;
    PrinterConfig* m_config;
    std::map<int, std::unique_ptr<PageSettings>> m_pages;
    int m_qjtMajorTicketVersion { 0 };
    int m_qjtMinorTicketVersion { 0 };
    int m_qjtMediaSizeSubKeywordEncoding { 0 };
    int m_qjtUserNameConvention { 0 };
    int m_bottomMargin { 0 };
    std::wstring m_driverVersion;
};

} // namespace vexa
