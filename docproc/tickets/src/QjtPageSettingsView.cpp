#include "tickets/QjtPageSettingsView.h"

#include <sstream>
#include <stdexcept>

#include "QjtLogged.h"
#include "device/IUserConfig.h"
#include "device/Media.h"
#include "docproc/IDocument.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "tickets/QjtTranslators.h"
#include "units/FormatService.h"

namespace qjt {

namespace {

template <class S>
int Current(const S* setting)
{
    if (!setting)
        throw vexa::ObjectNotFoundInCollection();
    return static_cast<int>(setting->getComputedValue());
}

template <class S>
int Stored(const S* setting)
{
    if (!setting)
        throw vexa::ObjectNotFoundInCollection();
    return static_cast<int>(setting->getValue());
}

template <class T>
T* Need(T* object)
{
    if (!object)
        throw vexa::ObjectNotFoundInCollection();
    return object;
}

vexa::IPageSettings* PageOf(IDocument* document, std::uint32_t pageNumber)
{
    try {
        return Need(Need(document->GetDocumentSettings())->GetPageSettings(pageNumber));
    } catch (const std::exception&) {
        docproc::GetLogger().LogNumber(LogSource, L"Can't get settings for page ", pageNumber, 1);
        throw;
    }
}

std::wstring TextSetting(const vexa::ISetting<const wchar_t*>* setting)
{
    return setting ? TextOf(setting->getComputedValue()) : std::wstring();
}

// The fixed lines of the layout and media groups.
constexpr const wchar_t* MediaSizeAutoLines = L"MediaSize auto\nMediaFeed size any\n";

} // namespace

// ---- Finishing section ----

CFinishingSection::CFinishingSection(vexa::IPageSettings* page) : m_page(page)
{
    if (!IsDepositWritten())
        return;
    if (IsDepositFolder()) {
        m_text = HasFoldDetails() ? FoldDetailsText() : FoldProgramText();
    } else {
        m_text = MediaDepositText();
        m_text += FoldSwitchText(false);
    }
    m_text += ReinforceText();
    m_text += PunchText();
}

bool CFinishingSection::IsDepositWritten() const
{
    const int deposit = MediaDeposit(L"Can't get current media deposit value from data model");
    return deposit != 10 && deposit != 9;
}

std::wstring CFinishingSection::MediaDepositText() const
{
    const int deposit = MediaDeposit(L"Can't get current media deposit value from data model");
    return Logged(L"Can't generate media deposit setting", [&] { return CMediaDepositStatement(deposit).GetLine(); });
}

std::wstring CFinishingSection::FoldSwitchText(bool on) { return CFoldSwitchStatement(on ? 1 : 0).GetLine(); }

std::wstring CFinishingSection::ReinforceText() const { return SwitchText(true); }

std::wstring CFinishingSection::PunchText() const { return SwitchText(false); }

int CFinishingSection::MediaDeposit(const wchar_t* failure) const
{
    return Logged(failure, [&] { return Current(Need(m_page->GetFinishingSettings())->getMediaDeposit()); });
}

bool CFinishingSection::IsDepositFolder() const
{
    return MediaDeposit(L"Can't get current media deposit is folder value from data model") == 3;
}

bool CFinishingSection::HasFoldDetails() const
{
    return Logged(L"Can't get current fold value from data model",
        [&] { return Need(m_page->GetFinishingSettings())->getFoldDetails() != nullptr; });
}

std::wstring CFinishingSection::FoldProgramText() const
{
    const std::wstring id = Logged(L"Can't get current fold value from data model", [&] {
        const vexa::IFoldProgram* program = Need(Need(m_page->GetFinishingSettings())->getFoldProgram())->getComputedValue();
        return program ? TextOf(program->getName()) : std::wstring();
    });
    if (!id.empty() && id != DefaultFoldProgram)
        return CFoldNameStatement(id).GetLine();
    return FoldSwitchText(true);
}

std::wstring CFinishingSection::FoldDetailsText() const
{
    struct Values {
        int method, option, binding, edge, width, length, orientation, rotation, deposit;
        bool useDefault;
    };
    const Values v = Logged(L"Can't get current fold value from data model", [&] {
        Values r {};
        const vexa::IFoldDetails* details = Need(m_page->GetFinishingSettings())->getFoldDetails();
        if (!details)
            throw vexa::ObjectNotFoundInCollection();
        r.rotation = Stored(Need(m_page->GetLayoutSettings())->getRotation());
        r.method = static_cast<int>(details->getFoldMethod().getComputedValue());
        r.option = static_cast<int>(details->getFoldOption().getComputedValue());
        r.binding = static_cast<int>(details->getBinding().getComputedValue());
        r.useDefault = details->getUseDefaultPackageSize().getComputedValue();
        r.edge = r.binding == 1 ? details->getBindingEdge().getComputedValue()
            : r.binding == 3    ? details->getBindingEdgeForPunch().getComputedValue()
                                : 0;
        r.width = details->getFoldPacketWidth().getComputedValue();
        r.length = r.option == 2 ? details->getFoldPacketLength().getComputedValue() : 0;
        r.orientation = m_page->GetPageValue();
        r.deposit = static_cast<int>(details->getFoldDeposit().getComputedValue());
        return r;
    });
    std::wstring text = CFoldLineStatement(v.method, v.orientation, v.option, v.edge, v.width, v.length,
        v.useDefault ? 1 : 0, v.binding, v.rotation)
                            .GetLine();
    text += CFoldDeliveryStatement(v.deposit).GetLine();
    return text;
}

std::wstring CFinishingSection::SwitchText(bool reinforce) const
{
    bool flag = false;
    bool write = true;
    if (IsDepositFolder()) {
        try {
            // Read in this order, each only when needed: a read that fails keeps what was found.
            if (const vexa::IFoldDetails* details = Need(m_page->GetFinishingSettings())->getFoldDetails()) {
                const auto binding = [&] { return static_cast<int>(details->getBinding().getComputedValue()); };
                const auto method = [&] { return static_cast<int>(details->getFoldMethod().getComputedValue()); };
                if (details->getFoldOption().getComputedValue() == 2)
                    flag = reinforce ? binding() == 2 : (method() != 3 && binding() == 3);
                if (binding() == 4 || method() == 4)
                    write = false;
            }
        } catch (const std::exception&) {
        }
        try {
            if (Need(Need(m_page->GetFinishingSettings())->getFoldProgram())->getComputedValue())
                write = false;
        } catch (const std::exception&) {
        }
        if (!write)
            return {};
    }
    return (reinforce ? CReinforceStatement(flag) : CPunchStatement(flag)).GetLine();
}

// ---- View ----

CPageSettingsView::CPageSettingsView(IDocument* document, std::uint32_t pageNumber)
    : m_page(PageOf(document, pageNumber)), m_jobName(TextOf(document->GetDocumentSettings()->GetDocumentText())),
      m_finishing((
          [&] {
              vexa::IJobSettings* job = Need(document->GetDocumentSettings()->GetJobSettings());
              m_loggedUser = TextSetting(job->getLoggedUser());
              m_fullyQualifiedLoggedUser = TextSetting(job->getFullyQualifiedLoggedUser());
              m_fullyQualifiedGivenName = TextSetting(job->getFullyQualifiedGivenName());
              m_documentSettings = document->GetDocumentSettings();
              m_printerConfig = document->GetPrinterConfig();
          }(),
          m_page))
{
}

std::wstring CPageSettingsView::GetTicketVersion() const
{
    try {
        std::wostringstream out;
        out << m_documentSettings->GetQJTMajorTicketVersion() << L"." << m_documentSettings->GetQJTMinorTicketVersion();
        return out.str();
    } catch (const std::exception&) {
        LogFailure(L"Can't get ticket version from data model");
        return L"2.9";
    }
}

std::wstring CPageSettingsView::GetTicketUserName()
{
    if (!m_fullyQualifiedGivenName.empty())
        m_fullyQualifiedLoggedUser = m_fullyQualifiedGivenName;
    return m_fullyQualifiedLoggedUser;
}

std::wstring CPageSettingsView::GetPrintPasswordDigest() const
{
    vexa::IUserConfig* user = m_printerConfig ? m_printerConfig->GetUserConfig() : nullptr;
    return user ? user->GetPasswordDigest() : std::wstring();
}

bool CPageSettingsView::RequiresUserAuthentication() const
{
    vexa::IUserConfig* user = m_printerConfig ? m_printerConfig->GetUserConfig() : nullptr;
    return user && user->GetRequireUserAuthentication();
}

bool CPageSettingsView::UsePrinterDefaults() const
{
    return Current(Need(m_documentSettings->GetJobSettings())->getUsePrinterDefaults()) != 0;
}

// ---- Colour, image and stamp ----

void CPageSettingsView::WriteColourLines(std::wstring& block)
{
    block += ColorModeLine();
    block += ColourBlock();
    block += ContentTypeLine();
    block += QualityLine();
}

std::wstring CPageSettingsView::ColorModeLine()
{
    return Logged(L"Can't generate current color mode", [&] {
        const int mode = Logged(L"Can't get current color mode value from data model",
            [&] { return Current(m_page->GetImageSettings()->getColorMode()); });
        return CColorModeStatement(mode).GetLine();
    });
}

std::wstring CPageSettingsView::ColourBlock()
{
    struct Choice {
        int feel;
        int rgb;
        bool cmyk;
        int intent;
    };
    // Colour feels 1 to 6; feel 7 takes the page's own profile and intent.
    static constexpr Choice Choices[] = { { 1, 0, false, 0 }, { 2, 3, true, 4 }, { 3, 3, true, 4 }, { 4, 2, true, 4 },
        { 5, 2, true, 3 }, { 6, 3, true, 4 } };
    return Logged(L"Can't generate output block setting", [&] {
        vexa::IImageSettings* image = m_page->GetImageSettings();
        const int mode = Logged(
            L"Can't get current color mode value from data model", [&] { return Current(image->getColorMode()); });
        if (mode != 0)
            return std::wstring();
        const int feel
            = Logged(L"Can't get color feel from data model", [&] { return Current(image->getColorFeel()); });
        if (feel == 0 || feel == 8)
            return std::wstring();
        const int intent = Logged(
            L"Can't get Rendering Intent from data model", [&] { return Current(image->getRenderingIntent()); });
        const int profile = Logged(
            L"Can't retrieve RGB Profile setting from data model", [&] { return Current(image->getRgbProfile()); });
        Choice choice { feel, (profile == 1 || profile == 2) ? profile : 0, false, intent };
        for (const Choice& row : Choices)
            if (row.feel == feel)
                choice = row;
        std::wstring text = CColorSimulationStatement(feel).GetLine();
        text += CRgbProfileStatement(choice.rgb).GetLine();
        text += CCmykProfileStatement(choice.cmyk).GetLine();
        text += CRenderingIntentStatement(choice.intent).GetLine();
        return text;
    });
}

std::wstring CPageSettingsView::ContentTypeLine()
{
    return Logged(L"Can't get current content mode value from data model", [&] {
        const int content = Current(m_page->GetImageSettings()->getPrintContent());
        if (UsePrinterDefaults() && content == 8)
            return std::wstring();
        std::wstring text = CContentTypeStatement(content).GetLine();
        if (content == 5 || content == 6)
            text += CQualityCorrectionStatement().GetLine();
        return text;
    });
}

std::wstring CPageSettingsView::QualityLine()
{
    return Logged(L"Can't get current quality mode value from data model", [&] {
        const int quality = Current(m_page->GetImageSettings()->getQualityMode());
        // A model without print qualities has NOT_APPLICABLE, which the translator refuses.
        if (quality == 0 || (UsePrinterDefaults() && quality == 34))
            return std::wstring();
        return CQualityStatement(quality).GetLine();
    });
}

std::wstring CPageSettingsView::StampLine()
{
    return Logged(L"Can't get current stamp value from data model", [&] {
        vexa::IImageSettings* image = m_page->GetImageSettings();
        if (!Current(image->getStamp()))
            return std::wstring();
        const int fontName = Current(image->getStampFontName());
        const int position = Current(image->getStampPosition());
        const int color = Current(image->getStampFontColor());
        const int size = Current(image->getStampFontSize());
        const std::wstring text = TextSetting(image->getStampText());
        const int margin = image->getStampMargin();
        return std::wstring(
            CStampStatement(text, m_jobName, m_loggedUser, size, color, position, fontName, margin).GetLineCrLf());
    });
}

// ---- Media ----

void CPageSettingsView::WriteMediaLines(std::wstring& block)
{
    const std::wstring source = MediaSourceLine();
    if (source.rfind(L"MediaSource manual", 0) == 0) {
        block += source;
        block += MediaSizeLine();
        block += MediaTypeLine();
        return;
    }
    block += source.empty() ? std::wstring(CMediaSourceStatement().GetLine()) : source;
    block += MediaSizeLine();
    block += MediaTypeLine();
    block += MediaFeedLine();
}

std::wstring CPageSettingsView::MediaSourceLine()
{
    return Logged(L"Can't get current media source value from data model",
        [&] { return std::wstring(CMediaSourceStatement(Current(m_page->GetMediaSettings()->getMediaSource())).GetLine()); });
}

std::wstring CPageSettingsView::MediaSizeLine()
{
    return Logged(L"Can't get current media size value from data model", [&] {
        vexa::IMediaSettings* media = m_page->GetMediaSettings();
        const int size = Current(media->getMediaSize());
        if (UsePrinterDefaults() && Stored(media->getMediaSize()) <= 1)
            return std::wstring(MediaSizeAutoLines);
        std::wstring line;
        // ANY and ANY_LOADED have no size name: the printer chooses, as with its defaults.
        if (size <= 1)
            return line;
        switch (m_documentSettings->GetQJTMediaSizeSubKeywordEncoding()) {
        case 0:
            if (size == 2) {
                if (const vexa::IDynamicMediaSizeDescription* d = Need(media->getDynamicMediaSize())->getComputedValue())
                    line = CMediaWidthStatement(FindMediaSizeId(d->getWidth(), d->getStandardCutLengths())).GetLine();
            } else {
                line = CMediaWidthStatement(size).GetLine();
            }
            break;
        case 1: {
            const int landscape = m_page->HasPageOrientation() ? m_page->GetPageOrientation() : 0;
            line = CMediaSizeStatement(size, landscape).GetLine();
            break;
        }
        case 2:
            if (size != 2) {
                line = CMediaWidthStatement(size).GetLine();
            } else if (const vexa::IDynamicMediaSizeDescription* d
                       = Need(media->getDynamicMediaSize())->getComputedValue()) {
                if (!(Current(media->getMediaSource()) != 0 && m_page->HasPageOrientation())) {
                    const int length = Need(Need(m_page->GetLayoutSettings()->getCut())->getCutLength())->getComputedValue();
                    line = CMediaWidthStatement(d->getWidth(), length).GetLine();
                }
            }
            break;
        default:
            break;
        }
        if (!line.empty())
            m_mediaFeedMask = CombineMediaFeed(m_mediaFeedMask, 1);
        return line;
    });
}

std::wstring CPageSettingsView::MediaTypeLine()
{
    return Logged(L"Can't get current media type value from data model", [&] {
        vexa::IMediaSettings* media = m_page->GetMediaSettings();
        const int type = Current(media->getMediaType());
        std::wstring line;
        if (type == 1) {
            if (const vexa::IMedia* m = Need(media->getDynamicMediaType())->getComputedValue())
                line = CMediaTypeStatement(TextOf(m->getName())).GetLine();
        } else {
            line = CMediaTypeStatement(type).GetLine();
        }
        if (!line.empty())
            m_mediaFeedMask = CombineMediaFeed(m_mediaFeedMask, 2);
        return line;
    });
}

std::wstring CPageSettingsView::MediaFeedLine()
{
    return Logged(L"Can't get current media feed value from data model",
        [&] { return std::wstring(CMediaFeedStatement(m_mediaFeedMask).GetLine()); });
}

std::int32_t CPageSettingsView::FindMediaSizeId(std::int32_t width, const std::vector<std::int32_t>& lengths) const
{
    const std::vector<int> cutLengths(lengths.begin(), lengths.end());
    for (const std::int32_t id : m_printerConfig->GetSupportedMediaSizes(0)) {
        try {
            if (FormatService::MatchesRoll(id, width, cutLengths))
                return id;
        } catch (const std::exception&) {
        }
    }
    return 3;
}

// ---- Layout ----

void CPageSettingsView::WriteLayoutLines(std::wstring& block)
{
    block += ZoomLine();
    block += CutLine();
    if (!(GetFolderAssistant() == 1 && IsDepositFolder())) {
        block += RotationLine();
        block += AlignmentLine();
        block += ShiftLine();
    }
    block += StripLine();
    block += MirrorLine();
    block += IncludedMarginsLine();
    block += PrintAreaLine();
}

int CPageSettingsView::GetFolderAssistant() const
{
    return Current(Need(m_documentSettings->GetJobSettings())->getFolderAssistant());
}

std::wstring CPageSettingsView::ZoomLine()
{
    return Logged(L"Can't get current scale value from data model", [&] {
        vexa::ILayoutSettings* layout = m_page->GetLayoutSettings();
        const int strategy = Current(layout->getScaleStrategy());
        if (UsePrinterDefaults() && strategy == 1)
            return std::wstring(L"Zoom auto\n");
        if (UsePrinterDefaults() && strategy == 3)
            return std::wstring();
        return std::wstring(CZoomStatement(Need(layout->getScaleX())->getComputedValue(),
            Need(layout->getScaleY())->getComputedValue())
                                .GetLine());
    });
}

std::wstring CPageSettingsView::CutLine()
{
    try {
        vexa::IMediaSettings* media = m_page->GetMediaSettings();
        const vexa::IDynamicMediaSizeDescription* dynamic = Need(media->getDynamicMediaSize())->getComputedValue();
        try {
            if (Current(media->getMediaSource()) == 7 || m_page->HasPageOrientation())
                return {};
            if (dynamic && m_documentSettings->GetQJTMediaSizeSubKeywordEncoding() == 2)
                return {};
            vexa::ICut* cut = Need(m_page->GetLayoutSettings()->getCut());
            const int length = Need(cut->getCutLength())->getComputedValue();
            if (!UsePrinterDefaults())
                return CCutLengthStatement(length).GetLine();
            switch (Current(cut)) {
            case 0:
                return L"Cutmethod standard\n";
            case 1:
                return L"Cutmethod synchro\n";
            case 3:
                return {};
            default:
                return CCutLengthStatement(length).GetLine();
            }
        } catch (const vexa::ObjectNotFoundInCollection&) {
            return {};
        }
    } catch (const std::exception&) {
        LogFailure(L"Can't get current cut length value from data model");
        throw;
    }
}

std::wstring CPageSettingsView::RotationLine()
{
    return Logged(L"Can't get current rotation value from data model", [&]() -> std::wstring {
        const vexa::IRotation* rotation = Need(m_page->GetLayoutSettings()->getRotation());
        if (!UsePrinterDefaults())
            return CRotateStatement(Current(rotation)).GetLine();
        switch (const int stored = Stored(rotation)) {
        case 5:
            return L"Rotate portrait\n";
        case 7:
            return L"AdjustRotate mediasaving\n";
        case 8:
            return L"AdjustRotate productive\n";
        case 9:
            return {};
        default:
            return CRotateStatement(stored).GetLine();
        }
    });
}

std::wstring CPageSettingsView::AlignmentLine()
{
    return Logged(L"Can't get current alignment method value from data model", [&] {
        vexa::ILayoutSettings* layout = m_page->GetLayoutSettings();
        if (UsePrinterDefaults() && !Current(layout->getAlignmentEnabled()))
            return std::wstring();
        return std::wstring(CAlignmentStatement(Current(layout->getExplicitAlignment())).GetLine());
    });
}

std::wstring CPageSettingsView::ShiftLine()
{
    return Logged(L"Can't get current shift values method value from data model", [&] {
        vexa::ILayoutSettings* layout = m_page->GetLayoutSettings();
        if (UsePrinterDefaults() && !Current(layout->getShiftEnabled()))
            return std::wstring();
        return std::wstring(
            CShiftStatement(Current(layout->getHorizontalShift()), Current(layout->getVerticalShift())).GetLine());
    });
}

std::wstring CPageSettingsView::StripLine()
{
    try {
        const int source = Current(m_page->GetMediaSettings()->getMediaSource());
        try {
            if (source == 7 || m_page->HasPageOrientation())
                return {};
            vexa::ILayoutSettings* layout = m_page->GetLayoutSettings();
            const int leading = Current(layout->getLeadingEdge());
            const int trailing = Current(layout->getTrailingEdge());
            if (!UsePrinterDefaults())
                return CAddStripStatement(leading, trailing).GetLine();
            const bool lead = Current(layout->getLeadingEdgeEnabled()) != 0;
            const bool trail = Current(layout->getTrailingEdgeEnabled()) != 0;
            if (lead && trail)
                return CAddStripStatement(leading, trailing).GetLine();
            if (lead)
                return CAddStripLeading(leading).GetLine();
            if (trail)
                return CAddStripTrailing(trailing).GetLine();
            return {};
        } catch (const vexa::ObjectNotFoundInCollection&) {
            return {};
        }
    } catch (const std::exception&) {
        LogFailure(L"Can't get current shift values method value from data model");
        throw;
    }
}

std::wstring CPageSettingsView::MirrorLine()
{
    return Logged(L"Can't get current mirror value from data model",
        [&] { return std::wstring(CMirrorStatement(Current(m_page->GetImageSettings()->getMirror()) != 0).GetLine()); });
}

std::wstring CPageSettingsView::IncludedMarginsLine()
{
    return Logged(L"Can't get current included margins value from data model", [&] {
        vexa::IOriginalSettings* original = m_page->GetOriginalSettings();
        const int preserve = Current(original->getPreserveBorder());
        if (preserve == 0)
            return std::wstring();
        const bool apply = Current(original->getApplyMarginsInApplication()) != 0;
        const int area = Current(original->getPrintArea());
        const int value = (preserve == 2 && (!apply || area == 1)) ? m_documentSettings->GetBottomMargin() : 0;
        return std::wstring(CIncludedMarginsStatement(value).GetLine());
    });
}

std::wstring CPageSettingsView::PrintAreaLine()
{
    return Logged(L"Can't get current print area value from data model",
        [&] { return std::wstring(CPrintAreaStatement(Current(m_page->GetOriginalSettings()->getPrintArea())).GetLine()); });
}

// ---- Output block ----

std::wstring COutputBlockWriter::WriteBlock(std::int32_t position, std::uint32_t pageNumber)
{
    return Logged(L"Error, when generate output block", [&] {
        const std::wstring number
            = Logged(L"Error, when translate the page number", [&] { return FormatInteger(position); });
        std::wstring block = CStatement(L"BeginOutput", L"Page" + number).GetLine();
        block += CStatement(L"IncludeBlock", L"BlockPage" + number).GetLine();
        CPageSettingsView view(m_document, pageNumber);
        view.WriteColourLines(block);
        view.WriteMediaLines(block);
        block += view.FinishingText();
        view.WriteLayoutLines(block);
        vexa::IPageSettings* first = PageOf(m_document, 1);
        if (Current(first->GetImageSettings()->getStampBehavior()) != 0)
            block += view.StampLine();
        block += CStatement(L"EndOutput").GetLine();
        return block;
    });
}

} // namespace qjt
