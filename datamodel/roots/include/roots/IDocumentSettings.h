#pragma once
// The settings of one spooled document while the document processor works on it: the job family
// (from page 1), the pages' settings, and values of the printer the job tickets need.
namespace vexa {

class DependencyHandler;
class IJobSettings;
class IPageSettings;

class IDocumentSettings {
public:
    // The page's settings, built from its DEVMODE job file on first use; pages start at 1.
    // PageSettingsConstructionFailure when the page cannot be built (nothing is kept, so a later
    // call tries again).
    virtual IPageSettings* GetPageSettings(unsigned pageNumber) = 0;
    // Only a page already built; ObjectNotFoundInCollection (logged) otherwise.
    virtual IPageSettings* FindPageSettings(unsigned pageNumber) = 0;
    virtual IJobSettings* GetJobSettings() = 0;
    // A text of the caller's, kept as a copy and handed back; null reads as empty.
    virtual void SetDocumentText(const wchar_t* text) = 0;
    virtual const wchar_t* GetDocumentText() const = 0;
    virtual const wchar_t* GetJobFilePrefix() const = 0;
    // Fixed values of the printer's settings document, read at construction.
    virtual int GetQJTMajorTicketVersion() const = 0;
    virtual int GetQJTMinorTicketVersion() const = 0;
    virtual int GetQJTMediaSizeSubKeywordEncoding() const = 0;
    virtual int GetQJTUserNameConvention() const = 0;
    // Read anew on each call.
    virtual int GetPivtrayNaming() = 0;
    // The printer's bottom margin at construction.
    virtual int GetBottomMargin() const = 0;
    virtual DependencyHandler* GetDependencyHandler() const = 0;
    // Makes the job's Pivtray name the newest entry of the user's Pivtray history for the
    // printer, when the history holds it. Never throws.
    virtual void RefreshPivtrayName() = 0;
    // Writes the job's Pivtray name as the printer's per-user value "Pivtray". Never throws.
    virtual void StorePivtraySetting() = 0;
    // The installed driver version at construction.
    virtual const wchar_t* GetDriverVersion() const = 0;
    virtual ~IDocumentSettings() = default;
};

} // namespace vexa
