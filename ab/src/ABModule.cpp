/*
 * Works out the media, rotation, scale and cut for one page and writes the answers back into that
 * page's settings. Each run builds four strategy objects from the settings, loads the calculator
 * through them, lets it search, then has the same strategies store the result. The media strategy
 * calls back into this class to add candidate rolls and sheets and to place its request. The
 * calculator and the strategies are members that outlive a run, so each run replaces the
 * strategies and empties the calculator's candidate lists first.
 */
#include "ab/ABModule.h"

#include "ab/ABExceptions.h"
#include "ab/ClippingCheck.h"
#include "ab/Converters.h"
#include "ab/CutStrategy.h"
#include "ab/FormatWidth.h"
#include "ab/PrinterFacts.h"

#include "device/Feeder.h"
#include "device/Media.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "foundation/LogClient.h"
#include "plat/DebugOutput.h"
#include "plat/Text.h"
#include "roots/IPageSettings.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "units/ConversionService.h"

#include <cwchar>
#include <string>

namespace ab {

namespace {

using E = dm::CEnumerations;

// Candidates and requests all carry this same key, so a change here reaches both sides.
constexpr MediaKey kKey { 0, 0, 65 };
constexpr std::int32_t kSourceKind = 50;
constexpr std::int32_t kRequestOption = 1;
constexpr std::int32_t kPreference = 95;
constexpr unsigned kImageClipped = 1;

const char* const kCannotInitialize = "Cannot initialize the AB Module.";

void LogFailure(const char* what)
{
    const std::wstring text = L"ABModule::compute: " + plat::FromUtf8(what ? what : "");
    LogClient::Log(vexa::GetLogger(), L"ABModule", text.c_str(), 1);
}

// A margin the printer has not reported (negative) counts as none.
double MarginInPoints(int microns) { return ConversionService::MicronToPointAsReal(microns > 0 ? microns : 0); }

// A point is 1/72 inch, so 254/720 turns points into millimetres: 72 points give 25.4 mm and 595
// points about 209.9 mm.
std::wstring Millimetres(double points)
{
    wchar_t buffer[64] {};
    std::swprintf(buffer, 64, L"%f mm", points * 254.0 / 720.0);
    return buffer;
}

} // namespace

ABModule::~ABModule() { DestroyStrategies(); }

// Each pointer is cleared once its object is gone, so a second call has nothing left to delete.
void ABModule::DestroyStrategies()
{
    m_mediaSelector.Destroy(m_mediaStrategy);
    m_mediaStrategy = nullptr;
    m_rotationSelector.Destroy(m_rotationStrategy);
    m_rotationStrategy = nullptr;
    m_scaleSelector.Destroy(m_scaleStrategy);
    m_scaleStrategy = nullptr;
    delete m_cutStrategy;
    m_cutStrategy = nullptr;
}

// The data model's and the converters' failures reach the caller as the module's two exceptions;
// every failure is logged.
void ABModule::compute(vexa::IPageSettings* page)
{
    // The first matching handler wins, so the specific types must stay above std::exception;
    // placed below it, a type derived from std::exception would pass through untranslated.
    try {
        ComputePage(page);
    } catch (const ABInitializationFailure& e) {
        LogFailure(e.what());
        throw;
    } catch (const ABRunFailure& e) {
        LogFailure(e.what());
        throw;
    } catch (const InvalidMatchException& e) {
        LogFailure(e.what());
        throw ABRunFailure("Internal conversion failed.");
    } catch (const vexa::CollectionException& e) {
        LogFailure(e.what());
        throw ABRunFailure("Data Model internal error.");
    } catch (const vexa::InvalidValue& e) {
        LogFailure(e.what());
        throw ABRunFailure("Data Model set computed value error.");
    } catch (const ConversionService::InvalidConversion& e) {
        LogFailure(e.what());
        throw ABRunFailure("Internal conversion failed.");
    } catch (const std::exception& e) {
        // Any other failure reaches the caller as it was raised.
        LogFailure(e.what());
        throw;
    } catch (...) {
        LogFailure("unknown exception");
        throw;
    }
}

// The order matters: the strategies come first, the calculator is set up from them, and the
// results are stored last. A missing configuration is an initialization failure, a missing page a
// run failure.
void ABModule::ComputePage(vexa::IPageSettings* page)
{
    if (!m_printerConfig)
        throw ABInitializationFailure("Printer configuration not initialized.");
    if (!page)
        throw ABRunFailure("Data Model internal error.");
    vexa::IPrinterConfig& config = *m_printerConfig;
    vexa::IMediaSettings& mediaFamily = *page->GetMediaSettings();
    vexa::ILayoutSettings& layout = *page->GetLayoutSettings();
    vexa::IWarning* warnings = page->GetWarnings();

    // The pointer is cleared before Create runs, because Create may throw and the member would
    // then still point at a deleted object, which DestroyStrategies would delete again. The other
    // three strategies follow the same pattern.
    m_mediaSelector.Destroy(m_mediaStrategy);
    m_mediaStrategy = nullptr;
    const MediaSettingsView mediaSettings { mediaFamily.getMediaSize(), mediaFamily.getDynamicMediaSize(),
        mediaFamily.getMediaType(), mediaFamily.getDynamicMediaType() };
    const int source = mediaFamily.getMediaSource()->getValue();
    m_mediaStrategy = m_mediaSelector.Create(config, warnings, source, mediaSettings,
        page->GetFinishingSettings()->getMediaDeposit()->getValue());
    if (!m_mediaStrategy)
        throw ABInitializationFailure();

    m_scaleSelector.Destroy(m_scaleStrategy);
    m_scaleStrategy = nullptr;
    m_scaleStrategy = m_scaleSelector.Create(*layout.getScaleStrategy(), *page->GetOriginalSettings(),
        page->GetBoundingBox(), warnings, layout.getScaleX(), layout.getScaleY());
    if (!m_scaleStrategy)
        throw ABInitializationFailure();

    // The rotation selector takes the scale strategy as input, so the scale strategy has to exist
    // by now.
    m_rotationSelector.Destroy(m_rotationStrategy);
    m_rotationStrategy = nullptr;
    m_rotationStrategy = m_rotationSelector.Create(layout.getRotation(), config, *page, *m_scaleStrategy);
    if (!m_rotationStrategy)
        throw ABInitializationFailure();

    delete m_cutStrategy;
    m_cutStrategy = nullptr;
    m_cutStrategy = CreateCutStrategy(config, *page);
    if (!m_cutStrategy)
        throw ABInitializationFailure();

    // The strategy starts out with no tray selected; the calculator's own answer replaces this
    // after the search.
    m_mediaStrategy->SetMediaSource(source);
    m_mediaStrategy->SetTraySelected(false);

    SetUpCalculator(config, *page, *m_mediaStrategy, *m_rotationStrategy, *m_scaleStrategy, *m_cutStrategy);
    // When the search fails, the exception leaves before WriteBackResults, so no calculated size,
    // rotation or scale is stored.
    if (!m_calculator.Calculate())
        throw ABRunFailure("AB Module cannot find an appropriate media.");
    m_mediaStrategy->SetTraySelected(m_calculator.IsTraySelected());
    WriteBackResults(*page, *m_mediaStrategy, *m_rotationStrategy, *m_scaleStrategy, *m_cutStrategy);
    Trace();
}

// Manual feed is settled first and needs no feeder. For a named source the feeder's kind decides:
// 1 gives a tray cut, 0 goes on to the page's cut method, and anything else, including a feeder
// that is not found, gives null. MEDIA_SOURCE_ENUM_ANY skips the feeder and goes by the cut method
// alone. ComputePage turns null into an initialization failure, and the caller owns the object
// returned.
CutStrategy* ABModule::CreateCutStrategy(vexa::IPrinterConfig& config, vexa::IPageSettings& page)
{
    vexa::ICut* cut = page.GetLayoutSettings()->getCut();
    const int source = page.GetMediaSettings()->getMediaSource()->getValue();
    if (source == E::MEDIA_SOURCE_ENUM_MANUAL_FEED)
        return new ManualFeedCut(cut);
    if (source != E::MEDIA_SOURCE_ENUM_ANY) {
        int kind = -1;
        try {
            const vexa::IFeeder* feeder = config.GetFeeder(source);
            if (!feeder)
                return nullptr;
            kind = feeder->getKind();
        } catch (const vexa::ObjectNotFoundInCollection&) {
            return nullptr;
        }
        if (kind == 1)
            return new TrayCut(cut);
        if (kind != 0)
            return nullptr;
    }
    switch (cut->getValue()) {
    case E::CUT_METHOD_ENUM_STANDARD: return new StandardCut(cut);
    case E::CUT_METHOD_ENUM_SYNCHRO: return new SynchroCut(cut);
    case E::CUT_METHOD_ENUM_CUSTOM: return new CustomCut(cut);
    default: return nullptr;
    }
}

void ABModule::Trace()
{
    plat::OutputDebugStringW(m_calculator.IsTraySelected() ? L"ABModule::compute: Tray IS SELECTED"
                                                           : L"ABModule::compute: Tray is NOT selected");
    const SizeD media = m_calculator.GetMediaSizeWithEdges();
    const std::wstring size = L"ABModule::compute: Height = " + Millimetres(media.height) + L" Width = "
        + Millimetres(media.width);
    plat::OutputDebugStringW(size.c_str());
    // A square piece is reported as landscape, which agrees with WriteBackResults, where equal
    // sides also take the second branch.
    plat::OutputDebugStringW(media.height > media.width ? L"ABModule::compute: orientation PORTRAIT"
                                                        : L"ABModule::compute: orientation LANDSCAPE");
}

// Media candidate services.

bool ABModule::AddDynamicRoll(const vexa::IDynamicMediaSizeDescription* size, CutStrategy&)
{
    // No description means nothing to add, which counts as success, so it does not fail the
    // set-up.
    if (!size)
        return true;
    try {
        const int width = ConversionService::MicronToPoint(size->getWidth());
        // Only the roll decides the result. The cut lengths are added even when the roll was
        // refused, and their own answers are dropped.
        const bool ok = m_calculator.AddRoll(width, kKey);
        for (std::int32_t length : size->getStandardCutLengths())
            m_calculator.AddSize(width, ConversionService::MicronToPoint(length));
        return ok;
    } catch (const InvalidMatchException&) {
        return false;
    }
}

// A format without a match gives false instead of an exception. Anything added before the throw
// stays in the calculator until LoadMediaCandidates empties the lists again.
bool ABModule::AddStandardRoll(int formatId, CutStrategy& cut)
{
    try {
        const bool ok = m_calculator.AddRoll(FormatWidthInWholePoints(formatId), kKey);
        AddCutSizes(formatId, cut);
        return ok;
    } catch (const InvalidMatchException&) {
        return false;
    }
}

bool ABModule::AddSheet(int a, int b, bool upright)
{
    try {
        // The sheet goes in with its sides swapped when it is not upright, but the piece size
        // keeps the given order. With a = 595, b = 842 and upright false, the sheet is 842 by 595
        // and the size is still (595, 842).
        const bool ok = upright ? m_calculator.AddSheet(a, b, kKey) : m_calculator.AddSheet(b, a, kKey);
        m_calculator.AddSize(a, b);
        return ok;
    } catch (const InvalidMatchException&) {
        return false;
    }
}

bool ABModule::AddStandardSheet(int formatId, bool upright, CutStrategy& cut)
{
    try {
        const int width = FormatWidthInWholePoints(formatId);
        const int length = FormatLengthInWholePoints(formatId);
        const bool ok
            = upright ? m_calculator.AddSheet(width, length, kKey) : m_calculator.AddSheet(length, width, kKey);
        // Here the piece sizes come from the cut strategy for this format, whereas AddSheet adds
        // the sheet's own size.
        AddCutSizes(formatId, cut);
        return ok;
    } catch (const InvalidMatchException&) {
        return false;
    }
}

void ABModule::AddCutSizes(int formatId, CutStrategy& cut)
{
    for (const auto& [width, length] : cut.GetCutSizes(formatId))
        m_calculator.AddSize(width, length);
}

// The three request methods differ only in the roll or sheet asked for; the cut type comes from
// the cut strategy so that the request agrees with the cut in use.
bool ABModule::RequestAnyMedia(CutStrategy& cut)
{
    return m_calculator.RequestAnyRoll(kKey, kSourceKind, kRequestOption, cut.GetCutType(), kPreference);
}

bool ABModule::RequestRollOfWidth(int width, CutStrategy& cut)
{
    return m_calculator.RequestRoll(width, kKey, kSourceKind, kRequestOption, cut.GetCutType(), kPreference);
}

bool ABModule::RequestSheetOfSize(int a, int b, CutStrategy& cut)
{
    return m_calculator.RequestSheet(a, b, kKey, kSourceKind, kRequestOption, cut.GetCutType(), kPreference);
}

// Set-up. Every step runs whatever the earlier ones answered; one failure fails the whole.

void ABModule::SetUpCalculator(vexa::IPrinterConfig& config, vexa::IPageSettings& page, MediaStrategy& media,
    RotationStrategy& rotation, ScaleStrategy& scale, CutStrategy& cut)
{
    // Each call stands to the left of && so that it runs even after an earlier false; with ok on
    // the left, the remaining steps would be skipped. An exception still ends the sequence at
    // once.
    bool ok = true;
    try {
        vexa::IImageSettings& image = *page.GetImageSettings();
        const auto resolution = image.getResolution()->getResolutionForQuality(image.getQualityMode()->getValue());
        // Dots per inch divided by 72 gives dots per point: 600 dpi becomes about 8.33.
        ok = m_calculator.SetResolution(DpiOfResolution(resolution) / 72.0) && ok;

        ok = m_calculator.SetPageSize(scale.GetImageWidth(), scale.GetImageHeight()) && ok;
        // This empties the lists of the previous page and refills them before the media strategy
        // places its request.
        ok = LoadMediaCandidates(media, cut) && ok;
        ok = media.SetMediaRequest(*this, cut) && ok;
        // The 7.2 points match the clipping tolerance that WriteBackResults passes to
        // CheckClipping.
        ok = m_calculator.SetFitParameters(7.2, cut.GetCutKind(), 72, 61, true, scale.GetScaleType()) && ok;
        // The mode depends on the size that is placed, so it is asked with the same image size
        // that SetPageSize received.
        ok = m_calculator.SetCandidateRotation(
                 rotation.GetRotationMode(scale.GetImageWidth(), scale.GetImageHeight()), false)
            && ok;
        ok = m_calculator.SetScalingAndRotation(scale.GetScalePercent(), rotation.GetRotationDirection(), false) && ok;

        const int position = PositionOfAlignment(page.GetLayoutSettings()->getExplicitAlignment()->getValue());
        const vexa::IOriginalSettings& original = *page.GetOriginalSettings();
        const int border = original.getPreserveBorder()->getValue();
        const int area = original.getPrintArea()->getValue();
        const bool inApplication = original.getApplyMarginsInApplication()->getValue();
        // Whitespace is dropped when the border is not kept or not applicable, and also when it is
        // kept but a full-size print area already has its margins applied in the application. With
        // the border kept and any other print area, the printer's margins are used.
        const bool noMargins = border == E::YES_NO_NA_ENUM_NOT_APPLICABLE || border == E::YES_NO_NA_ENUM_NO
            || (border == E::YES_NO_NA_ENUM_YES && area == E::PRINT_AREA_ENUM_FULL_SIZE && inApplication);
        if (noMargins) {
            ok = m_calculator.SetWhitespace(0, 0, 0, 0, false, false, position) && ok;
        } else {
            ok = m_calculator.SetWhitespace(MarginInPoints(config.GetTopMargin()),
                     MarginInPoints(config.GetBottomMargin()), MarginInPoints(config.GetLeftMargin()),
                     MarginInPoints(config.GetRightMargin()), false, true, position)
                && ok;
        }
    } catch (const InvalidMatchException&) {
        // Translated here because compute would report the same exceptions as run failures, while
        // a failure at this stage belongs to initialization.
        throw ABInitializationFailure(kCannotInitialize);
    } catch (const vexa::CollectionException&) {
        throw ABInitializationFailure(kCannotInitialize);
    }
    if (!ok)
        throw ABInitializationFailure(kCannotInitialize);
}

// Both resets come before anything is added; otherwise candidates and piece sizes from the
// previous page would take part in this search.
bool ABModule::LoadMediaCandidates(MediaStrategy& media, CutStrategy& cut)
{
    bool ok = m_calculator.ResetMediaCatalog();
    ok = m_calculator.ResetSizeList() && ok;
    ok = SetCalculatorDefaults(cut) && ok;
    ok = media.AddMediaCandidates(*this, cut) && ok;
    return ok;
}

// A length that cannot be converted becomes false, which SetUpCalculator reports as an
// initialization failure; left uncaught, it would reach compute and count as a run failure.
bool ABModule::SetCalculatorDefaults(CutStrategy& cut)
{
    try {
        bool ok = m_calculator.SetDeviceMargins(0, 0, 0, 0, true);
        ok = m_calculator.SetImageMargins(0, 0, 0, 0) && ok;
        ok = m_calculator.SetEdges(0, 0) && ok;
        ok = m_calculator.SetTallPageDirection(130) && ok;
        ok = m_calculator.SetWidePageDirection(132) && ok;
        ok = m_calculator.SetRollOverTray(m_printerConfig && RollsBeforeTrays(*m_printerConfig)) && ok;
        ok = m_calculator.SetLengthRange(cut.GetMinCutLength(), cut.GetMaxCutLength()) && ok;
        return ok;
    } catch (const ConversionService::InvalidConversion&) {
        return false;
    }
}

// Write-back.

void ABModule::WriteBackResults(vexa::IPageSettings& page, MediaStrategy& media, RotationStrategy& rotation,
    ScaleStrategy& scale, CutStrategy& cut)
{
    // The size includes the edges, and this one pair feeds the media size, the cut length, the
    // fold indicator and the clipping check below.
    const SizeD output = m_calculator.GetMediaSizeWithEdges();
    const double w = output.width;
    const double h = output.height;
    // Roll media is stored as calculated and the page has no orientation. A tray sheet is stored
    // with the short side first, and the orientation records how it lies: w = 842, h = 595 is
    // stored as 595 by 842 with orientation 1. A square sheet also gets 1.
    if (!m_calculator.IsTraySelected()) {
        media.ApplyMediaSize(w, h);
        page.SetHasPageOrientation(false);
        page.SetPageOrientation(0);
    } else {
        page.SetHasPageOrientation(true);
        if (h > w) {
            media.ApplyMediaSize(w, h);
            page.SetPageOrientation(0);
        } else {
            media.ApplyMediaSize(h, w);
            page.SetPageOrientation(1);
        }
    }

    vexa::ILayoutSettings& layout = *page.GetLayoutSettings();
    // The rotation is stored first, since the fold check that follows works on the same strategy
    // and GetRotationAngle is read further down.
    rotation.SetRotation(RotationOfDegrees(m_calculator.GetPlacementAngle()), layout.getExtra180rotation()->getValue());
    rotation.CheckFoldRotation(page.GetFinishingSettings()->getMediaDeposit()->getValue(),
        m_printerConfig && ConnectOption1(*m_printerConfig),
        page.GetOriginalSettings()->getLegendPosition()->getValue());
    // Must come before GetComputedScalePercent below, which reports the scale that results from
    // this call.
    scale.SetScale(static_cast<float>(m_calculator.GetPlacementScale()));
    media.CheckMediaAvailability();
    // The cut runs across the roll, so the length to cut is the height of the media, not its
    // width.
    cut.SetCutLength(CutLengthOfLength(h));
    MarkFoldIndicator(page, w);

    // The image is measured at the stored scale and angle rather than the calculator's raw values,
    // because storing may change them, for instance when a scale is limited to its range. A
    // computed 50 percent is passed as 0.5.
    const SizeD image = m_calculator.ComputeScaledNetSize(scale.GetImageWidth(), scale.GetImageHeight(),
        scale.GetComputedScalePercent() / 100.0, rotation.GetRotationAngle(), 0, 0, 0, 0);
    // Shifts are held in microns and rounded to whole points here, to match the units of the sizes
    // they are compared with.
    const int shiftX = ConversionService::MicronToPoint(layout.getHorizontalShift()->getComputedValue());
    const int shiftY = ConversionService::MicronToPoint(layout.getVerticalShift()->getComputedValue());
    const int alignment = layout.getExplicitAlignment()->getComputedValue();
    CheckClipping(w, h, 7.2, image.width, image.height, shiftX, shiftY, alignment, page.GetClippingInformation(),
        page.GetWarnings());
}

// Does nothing unless the page goes to the folder with an explicitly requested rotation and a fold
// method that applies; the page value then keeps what it had.
void ABModule::MarkFoldIndicator(vexa::IPageSettings& page, double mediaWidth)
{
    const int rotation = page.GetLayoutSettings()->getRotation()->getValue();
    vexa::IFinishingSettings& finishing = *page.GetFinishingSettings();
    if (finishing.getMediaDeposit()->getValue() != E::MEDIA_DEPOSIT_ENUM_FOLDER
        || rotation == E::ROTATION_ENUM_RO_AUTO)
        return;
    const vexa::IFoldDetails* fold = finishing.getFoldDetails();
    if (!fold)
        return;
    const int method = fold->getFoldMethod().getValue();
    if (method == E::DRAWING_METHOD_ENUM_NOT_APPLICABLE)
        return;
    // The conditional covers the whole && expression: 2 needs both the AFNOR method and a wide
    // width, and every other combination gives 1.
    page.SetPageValue(method == E::DRAWING_METHOD_ENUM_AFNOR && isWideWidth(mediaWidth) ? 2 : 1);
}

void ABModule::CheckClipping(double mediaWidth, double mediaHeight, double tolerance, double imageWidth,
    double imageHeight, double shiftX, double shiftY, int alignment, vexa::IClippingInformation* clipping,
    vexa::IWarning* warnings)
{
    // Flags and warning are cleared before the new result is computed, so a page that was clipped
    // in an earlier run does not keep the mark.
    clipping->SetClipTop(false);
    clipping->SetClipBottom(false);
    clipping->SetClipLeft(false);
    clipping->SetClipRight(false);
    warnings->clearFlags(kImageClipped);
    const ClippingFlags flags
        = ComputeClipping(mediaWidth, mediaHeight, tolerance, imageWidth, imageHeight, shiftX, shiftY, alignment);
    clipping->SetClipTop(flags.top);
    clipping->SetClipBottom(flags.bottom);
    clipping->SetClipLeft(flags.left);
    clipping->SetClipRight(flags.right);
    // One warning bit stands for all four sides; which side is cut can be read only from the
    // clipping information.
    if (clipping->GetClipTop() || clipping->GetClipBottom() || clipping->GetClipLeft() || clipping->GetClipRight())
        warnings->setFlags(kImageClipped);
}

} // namespace ab
