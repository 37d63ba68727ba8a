#pragma once
// The settings of one page as the text job-ticket writers read them, the page's finishing
// section, and the writer of one output block.
#include <cstdint>
#include <string>
#include <vector>

class IDocument;

namespace vexa {
class IDocumentSettings;
class IPageSettings;
class IPrinterConfig;
} // namespace vexa

namespace qjt {

// The finishing statements of one page (deposit, fold, reinforce, punch), built at construction.
class CFinishingSection {
public:
    explicit CFinishingSection(vexa::IPageSettings* page);
    const std::wstring& Text() const { return m_text; }
    bool IsDepositFolder() const;

    // The data model's built-in default fold program; it counts as no program.
    static constexpr const wchar_t* DefaultFoldProgram = L"95a162ff-4aef-4655-8ae6-4b749851cc5d";

private:
    int MediaDeposit(const wchar_t* failure) const;
    // Neither NOT_APPLICABLE nor PRINTER_DEFAULT: otherwise the page has no finishing statement.
    bool IsDepositWritten() const;
    std::wstring MediaDepositText() const;
    static std::wstring FoldSwitchText(bool on);
    std::wstring ReinforceText() const;
    std::wstring PunchText() const;
    bool HasFoldDetails() const;
    std::wstring FoldDetailsText() const;
    std::wstring FoldProgramText() const;
    std::wstring SwitchText(bool reinforce) const;

    vexa::IPageSettings* m_page;
    std::wstring m_text;
};

class CPageSettingsView {
public:
    CPageSettingsView(IDocument* document, std::uint32_t pageNumber);

    std::wstring GetTicketVersion() const;
    std::wstring GetTicketUserName();
    std::wstring GetPrintPasswordDigest() const;
    bool RequiresUserAuthentication() const;
    const std::wstring& LoggedUser() const { return m_loggedUser; }

    void WriteColourLines(std::wstring& block);
    void WriteMediaLines(std::wstring& block);
    void WriteLayoutLines(std::wstring& block);
    const std::wstring& FinishingText() const { return m_finishing.Text(); }
    std::wstring StampLine();

    std::wstring ColorModeLine();
    std::wstring ColourBlock();
    std::wstring ContentTypeLine();
    std::wstring QualityLine();
    std::wstring MediaSourceLine();
    std::wstring MediaSizeLine();
    std::wstring MediaTypeLine();
    std::wstring MediaFeedLine();
    std::int32_t FindMediaSizeId(std::int32_t width, const std::vector<std::int32_t>& lengths) const;
    std::wstring ZoomLine();
    std::wstring CutLine();
    std::wstring RotationLine();
    std::wstring AlignmentLine();
    std::wstring ShiftLine();
    std::wstring StripLine();
    std::wstring MirrorLine();
    std::wstring IncludedMarginsLine();
    std::wstring PrintAreaLine();
    int GetFolderAssistant() const;
    bool IsDepositFolder() const { return m_finishing.IsDepositFolder(); }

private:
    bool UsePrinterDefaults() const;

    std::uint8_t m_mediaFeedMask { 0 };
    vexa::IPageSettings* m_page { nullptr };
    std::wstring m_jobName;
    std::wstring m_loggedUser;
    std::wstring m_fullyQualifiedLoggedUser;
    std::wstring m_fullyQualifiedGivenName;
    vexa::IDocumentSettings* m_documentSettings { nullptr };
    vexa::IPrinterConfig* m_printerConfig { nullptr };
    CFinishingSection m_finishing;
};

class COutputBlockWriter {
public:
    explicit COutputBlockWriter(IDocument* document) : m_document(document) {}
    std::wstring WriteBlock(std::int32_t position, std::uint32_t pageNumber);

private:
    IDocument* m_document;
};

} // namespace qjt
