#include "softproof/model/SoftProofModel.h"

#include <exception>

#include "core/UiLog.h"
#include "device/Feeder.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Cut.h"
#include "settings/DependencyHandler.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "units/FormatService.h"

namespace {
const wchar_t* const kSource = L"SoftProofModel";
// The roll sources of the media-source setting.
constexpr std::int32_t kFirstRoll = 1;
constexpr std::int32_t kLastRoll = 6;

void LogFailedEvaluation()
{
    UiLog::Write(UiLog::kFailure, L"SoftProofModel [IXOR]", L"IXOR Could not treat the requested operation.");
}
} // namespace

SoftProofModel::SoftProofModel(vexa::IDocumentSettings* documentSettings, vexa::IPrinterConfig* printerConfig)
    : Model(printerConfig), m_documentSettings(documentSettings)
{
    SelectPage(1);
}

// The mutex goes first, then the layout decision module, then the Model base.
SoftProofModel::~SoftProofModel() = default;

vexa::IPageSettings* SoftProofModel::CurrentPage() { return m_documentSettings->GetPageSettings(m_currentPage); }

vexa::IDependencyHandler* SoftProofModel::GetDependencyHandler() { return CurrentPage()->GetDependencyHandler(); }

void SoftProofModel::ApplyDefaultTemplate()
{
    std::lock_guard lock(m_mutex);
    CurrentPage()->ResetToDefaults();
}

vexa::IOriginalSettings* SoftProofModel::GetOriginalSettings()
{
    std::lock_guard lock(m_mutex);
    return CurrentPage()->GetOriginalSettings();
}

void SoftProofModel::SelectPage(std::uint32_t page)
{
    std::lock_guard lock(m_mutex);
    UiLog::Write(UiLog::kTrace, L"Soft Proof Model", L"Constructing the Soft Proof Model");
    ReleaseStrategies();
    m_currentPage = page;
    vexa::IJobSettings* job = m_documentSettings->GetJobSettings();
    vexa::IPageSettings* settings = CurrentPage();
    vexa::IMediaSettings* media = settings->GetMediaSettings();
    vexa::ILayoutSettings* layout = settings->GetLayoutSettings();
    vexa::IOriginalSettings* original = settings->GetOriginalSettings();
    vexa::IImageSettings* image = settings->GetImageSettings();
    vexa::IFinishingSettings* finishing = settings->GetFinishingSettings();
    InitJobSettings(job, job->getJobPreset());
    InitMediaSettings(job, media, media->getMediaPreset());
    InitLayoutSettings(job, layout, layout->getLayoutPreset());
    InitOriginalSettings(original);
    InitImageSettings(job, image, image->getImagePreset());
    InitFinishingSettings(job, finishing, finishing->getFinishingPreset());
    ConfigureMediaTypeHandling();
}

std::vector<int> SoftProofModel::GetFirstPageMediaDeposits()
{
    std::lock_guard lock(m_mutex);
    std::vector<int> deposits;
    try {
        vexa::IFinishingSettings* finishing = m_documentSettings->FindPageSettings(1)->GetFinishingSettings();
        for (auto deposit : finishing->getMediaDeposit()->getAllowedValues())
            deposits.push_back(static_cast<int>(deposit));
    } catch (const vexa::ObjectNotFoundInCollection&) {
        deposits.clear();
    }
    return deposits;
}

std::uint32_t SoftProofModel::GetCurrentPage() const
{
    std::lock_guard lock(m_mutex);
    return m_currentPage;
}

std::int32_t SoftProofModel::GetInkedWidth()
{
    std::lock_guard lock(m_mutex);
    return CurrentPage()->GetBoundingBox()->GetWidth();
}

std::int32_t SoftProofModel::GetInkedLength()
{
    std::lock_guard lock(m_mutex);
    return CurrentPage()->GetBoundingBox()->GetLength();
}

void SoftProofModel::GetClipping(bool& top, bool& bottom, bool& left, bool& right)
{
    std::lock_guard lock(m_mutex);
    const vexa::IClippingInformation* clipping = CurrentPage()->GetClippingInformation();
    top = clipping->GetClipTop();
    bottom = clipping->GetClipBottom();
    left = clipping->GetClipLeft();
    right = clipping->GetClipRight();
}

std::int32_t SoftProofModel::GetCutLength()
{
    std::lock_guard lock(m_mutex);
    return CurrentPage()->GetLayoutSettings()->getCut()->getCutLength()->getComputedValue();
}

std::int32_t SoftProofModel::GetPrinterWidth()
{
    std::lock_guard lock(m_mutex);
    std::int32_t width = 0;
    for (int id : GetPrinterConfig()->GetSupportedMediaSizes(0)) {
        try {
            const double first = FormatService::GetFormat(id).GetSizeInMicrons().width;
            if (first > width)
                width = static_cast<std::int32_t>(first);
        } catch (const InvalidFormatID&) {
        }
    }
    return width;
}

std::int32_t SoftProofModel::GetPageMediaWidth()
{
    std::int32_t source = 0;
    {
        std::lock_guard lock(m_mutex);
        vexa::IMediaSettings* media = CurrentPage()->GetMediaSettings();
        source = media->getMediaSource()->getComputedValue();
        if (source >= kFirstRoll && source <= kLastRoll) {
            try {
                const vexa::IFeeder* roll = GetPrinterConfig()->GetFeeder(source);
                if (roll && roll->getMediaSizeWidth() > 0)
                    return roll->getMediaSizeWidth();
            } catch (const vexa::ObjectNotFoundInCollection&) {
            }
        }
        // The medium the layout decision chose for the page (a roll of a standard width): its width.
        try {
            const double width
                = FormatService::GetFormat(media->getMediaSize()->getComputedValue()).GetSizeInMicrons().width;
            if (width > 0)
                return static_cast<std::int32_t>(width);
        } catch (const InvalidFormatID&) {
        }
    }
    return GetPrinterWidth();
}

bool SoftProofModel::GetPageSize(bool userDefined, std::pair<double, double>& size)
{
    std::lock_guard lock(m_mutex);
    const vexa::IOriginalSettings* original = CurrentPage()->GetOriginalSettings();
    if (userDefined) {
        const vexa::IUserDefinedPageSize* own = original->getUserDefinedPageSize();
        if (!own)
            return false;
        size = { own->GetWidth(), own->GetLength() };
    } else {
        const vexa::ICustomPageSize* own = original->getCustomPageSize();
        if (!own)
            return false;
        size = { own->GetWidth(), own->GetLength() };
    }
    return true;
}

bool SoftProofModel::IsPageSheetFed()
{
    std::lock_guard lock(m_mutex);
    return CurrentPage()->HasPageOrientation();
}

bool SoftProofModel::IsPageLandscape()
{
    std::lock_guard lock(m_mutex);
    const vexa::IPageSettings* page = CurrentPage();
    return page->HasPageOrientation() && page->GetPageOrientation() != 0;
}

int SoftProofModel::GetPageTopCode()
{
    std::lock_guard lock(m_mutex);
    return CurrentPage()->GetPageValue();
}

std::map<std::wstring, int> SoftProofModel::GetValueIds()
{
    std::lock_guard lock(m_mutex);
    std::map<std::wstring, int> values;
    for (const auto& [name, strategy] : GetStrategies())
        values[name] = strategy->GetComputedValue();
    return values;
}

std::map<std::wstring, std::wstring> SoftProofModel::GetValueTexts()
{
    std::lock_guard lock(m_mutex);
    std::map<std::wstring, std::wstring> texts;
    for (const auto& [name, strategy] : GetStrategies())
        texts[name] = strategy->GetDynamicValue().name;
    return texts;
}

bool SoftProofModel::HasWarning(std::int32_t kind)
{
    const unsigned bit = ProofWarningBit(kind);
    if (bit == 0)
        return false;
    std::lock_guard lock(m_mutex);
    return CurrentPage()->GetWarnings()->hasAll(bit);
}

void SoftProofModel::EvaluateWarnings()
{
    std::lock_guard lock(m_mutex);
    try {
        vexa::IPageSettings* page = CurrentPage();
        const std::int32_t kind = m_autobehaviour.Evaluate(page, GetPrinterConfig());
        WriteBackWarning(page, kind);
    } catch (const std::exception& failure) {
        LogFailedEvaluation();
        UiLog::WriteNarrow(UiLog::kFailure, L"[IXOR]", failure.what());
    } catch (...) {
        LogFailedEvaluation();
    }
}

void SoftProofModel::WriteBackWarning(vexa::IPageSettings* page, std::int32_t kind)
{
    vexa::IWarning* warnings = page->GetWarnings();
    warnings->clearAll();
    if (const unsigned bit = ProofWarningBit(kind))
        warnings->setFlags(bit);
    else
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot write back requested warning type");
}
