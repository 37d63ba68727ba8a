#include "softproof/preview/ThumbnailSettings.h"

#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/UiConstants.h"
#include "view/MorvuiTile.h"

#include "device/Feeder.h"
#include "device/Media.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "units/FormatService.h"
#include "units/StandardFormat.h"
#include "units/UnitStrategy.h"
#include "settings/ModelGroups.h"

namespace qelui::preview {

namespace {

template <class S>
S* StrategyOf(Model* model, const wchar_t* name)
{
    return model ? dynamic_cast<S*>(model->GetStrategy(name)) : nullptr;
}

// A paper format's size in micrometres as the format service gives it: (first, second) =
// (width, length); false for an unknown id.
bool FormatSizeOf(int id, std::pair<double, double>& size)
{
    try {
        FormatSize s = FormatService::GetFormat(id).GetSize(MicronStrategy());
        size = { s.width, s.length };
        return true;
    } catch (const FormatServiceException&) {
        return false;
    }
}

constexpr int kManualFeed = 7;
constexpr int kAnySource = 0;
constexpr int kCutSheetKind = 1;
constexpr int kLandscape = 1;
constexpr int kCustomFormat = 2;
constexpr int kUserDefinedFormat = 81;

int CurrentPage(ThumbnailPageSource* pages) { return pages ? pages->GetCurrentPageIndex() : 0; }

// Whether the format's first and second dimensions run across and along the media the other way
// round: a roll, and a sheet from a portrait feeder.
bool SidesSwapped(Model* model, ThumbnailPageSource* pages, bool sheetFed)
{
    auto* source = StrategyOf<MediaSourceStrategy>(model, ui_const::kMediaSource);
    if (!source)
        return true;
    int v = static_cast<int>(source->GetValue());
    if (v != kAnySource) {
        try {
            vexa::IPrinterConfig* config = model->GetPrinterConfig();
            vexa::IFeeder* feeder = config ? config->GetFeeder(v) : nullptr;
            return !(feeder && feeder->getOrientation() == kLandscape);
        } catch (const vexa::ObjectNotFoundInCollection&) {
            return true;
        }
    }
    if (sheetFed)
        return !(pages && pages->IsPageLandscape(CurrentPage(pages)));
    return true;
}

} // namespace

void thumbnailSettingsBase::Fill(ThumbnailSettings& settings, bool)
{
    settings.mediaWidth = settings.mediaLength = 0;
    settings.scaleX = settings.scaleY = 0.0f;
    settings.alignment = settings.rotation = 0;
    settings.mirror = false;
    settings.shiftHorizontal = settings.shiftVertical = 0;
    settings.leadingStrip = settings.trailingStrip = 0;
    settings.sheetFed = false;
    settings.printAreaWidth = settings.printAreaLength = 0;
    settings.pageFlags = {};
    settings.foldingOn = settings.legendOn = false;
    settings.foldPackageWidth = settings.foldPackageLength = 0;
    settings.topOfPacketPosition = 0;
    settings.topOfPacketFlag = false;
    settings.modelGroupFlag = false;
}

void thumbnailSettingsBase::FillChain(ThumbnailSettings& settings, bool flag)
{
    for (thumbnailSettingsBase* link = this; link; link = link->m_next)
        link->Fill(settings, flag);
}

void thumbnailMediaSource::Fill(ThumbnailSettings& settings, bool flag)
{
    auto* source = StrategyOf<MediaSourceStrategy>(m_model, ui_const::kMediaSource);
    if (!source)
        return;
    int v = static_cast<int>(source->GetValue());
    vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
    if (v == kManualFeed) {
        settings.sheetFed = true;
        return;
    }
    if (v != kAnySource) {
        // A source the printer has no feeder for throws; the caller decides what that means.
        vexa::IFeeder* feeder = config ? config->GetFeeder(v) : nullptr;
        settings.sheetFed = feeder && feeder->getKind() == kCutSheetKind;
        return;
    }
    if (!config || config->GetCutSheetFeederCount() == 0) {
        settings.sheetFed = false;
        return;
    }
    settings.sheetFed = m_pages && m_pages->IsPageSheetFed(CurrentPage(m_pages));
    if (MorvuiTile* tile = m_presenter ? m_presenter->FindTile(ui_const::kCutSize) : nullptr)
        tile->SetEnabled(!settings.sheetFed, flag);
}

void thumbnailMediaSize::Fill(ThumbnailSettings& settings, bool)
{
    bool swapped = SidesSwapped(m_model, m_pages, settings.sheetFed);
    auto* size = StrategyOf<MediaSizeStrategy>(m_model, ui_const::kMediaSize);
    if (!size)
        return;
    int computed = size->GetComputedValue();
    if (size->SelectsDynamicValue(computed, false)) {
        DynamicValue dynamic = size->GetComputedDynamicValue();
        if (vexa::IDynamicMediaSizeDescription* description = size->FindDynamicEntry(dynamic.id)) {
            settings.mediaLength = description->getLength();
            settings.mediaWidth = m_pages ? m_pages->GetPageMediaWidth(CurrentPage(m_pages)) : 0;
        }
        return;
    }
    std::pair<double, double> format;
    if (!FormatSizeOf(static_cast<int>(size->GetValue()), format))
        return;
    settings.mediaWidth = settings.sheetFed ? static_cast<std::int32_t>(swapped ? format.second : format.first)
                                            : (m_pages ? m_pages->GetPageMediaWidth(CurrentPage(m_pages)) : 0);
    settings.mediaLength = static_cast<std::int32_t>(swapped ? format.first : format.second);
}

void thumbnailPrintArea::Fill(ThumbnailSettings& settings, bool)
{
    auto* area = StrategyOf<PrintAreaStrategy>(m_model, ui_const::kPrintArea);
    auto* pageSize = StrategyOf<PageSizeStrategy>(m_model, ui_const::kPageSize);
    auto* orientation = StrategyOf<PageOrientationStrategy>(m_model, ui_const::kPageOrientation);
    if (!area || !pageSize || !orientation)
        return;
    if (static_cast<int>(area->GetValue()) != 0) {
        int page = CurrentPage(m_pages);
        settings.printAreaWidth = m_pages ? m_pages->GetInkedAreaWidth(page) : 0;
        settings.printAreaLength = m_pages ? m_pages->GetInkedAreaLength(page) : 0;
        return;
    }
    int id = static_cast<int>(pageSize->GetValue());
    std::pair<double, double> size;
    if (id == kCustomFormat || id == kUserDefinedFormat) {
        if (!m_pages || !m_pages->GetPagePageSize(CurrentPage(m_pages), id == kUserDefinedFormat, size))
            return;
    } else if (!FormatSizeOf(id, size)) {
        return;
    }
    bool portrait = static_cast<int>(orientation->GetValue()) == 0;
    settings.printAreaWidth = static_cast<std::int32_t>(portrait ? size.second : size.first);
    settings.printAreaLength = static_cast<std::int32_t>(portrait ? size.first : size.second);
}

void thumbnailScalingXY::Fill(ThumbnailSettings& settings, bool)
{
    if (auto* x = StrategyOf<ScalingXStrategy>(m_model, ui_const::kScaleXCustom))
        settings.scaleX = x->GetValue();
    if (auto* y = StrategyOf<ScalingYStrategy>(m_model, ui_const::kScaleYCustom))
        settings.scaleY = y->GetValue();
}

void thumbnailAlignRotation::Fill(ThumbnailSettings& settings, bool)
{
    if (auto* a = StrategyOf<AlignmentStrategy>(m_model, ui_const::kAlignment))
        settings.alignment = static_cast<std::int32_t>(a->GetValue());
    if (auto* r = StrategyOf<RotationStrategy>(m_model, ui_const::kRotation))
        settings.rotation = static_cast<std::int32_t>(r->GetValue());
}

void thumbnailShiftVertHor::Fill(ThumbnailSettings& settings, bool)
{
    if (auto* h = StrategyOf<HorizontalShiftStrategy>(m_model, ui_const::kShiftHorizontal))
        settings.shiftHorizontal = h->GetValue();
    if (auto* v = StrategyOf<VerticalShiftStrategy>(m_model, ui_const::kShiftVertical))
        settings.shiftVertical = v->GetValue();
}

void thumbnailLeadingTrailingEdge::Fill(ThumbnailSettings& settings, bool)
{
    if (auto* l = StrategyOf<LeadingStripStrategy>(m_model, ui_const::kLeadingStrip))
        settings.leadingStrip = l->GetValue();
    if (auto* t = StrategyOf<TrailingStripStrategy>(m_model, ui_const::kTrailingStrip))
        settings.trailingStrip = t->GetValue();
}

void thumbnailMirror::Fill(ThumbnailSettings& settings, bool)
{
    if (auto* m = StrategyOf<MirrorStrategy>(m_model, ui_const::kMirror))
        settings.mirror = m->GetValue();
}

void thumbnailFoldPackageWidth::Fill(ThumbnailSettings& settings, bool)
{
    if (auto* w = StrategyOf<PackageWidthStrategy>(m_model, ui_const::kFoldPackageWidth))
        settings.foldPackageWidth = w->GetComputedValue();
}

void thumbnailFoldPackageLength::Fill(ThumbnailSettings& settings, bool)
{
    if (auto* l = StrategyOf<PackageLengthStrategy>(m_model, ui_const::kFoldPackageLength))
        settings.foldPackageLength = l->GetComputedValue();
}

void thumbnailTopOfFoldedPacketDrawingPosition::Fill(ThumbnailSettings& settings, bool)
{
    if (m_pages && m_pages->GetFolderFlagA()) {
        settings.topOfPacketPosition = 0;
        settings.topOfPacketFlag = settings.legendOn;
    } else if (m_pages && m_pages->GetFolderFlagB()) {
        settings.topOfPacketPosition = 3;
        settings.topOfPacketFlag = settings.legendOn;
    } else {
        settings.topOfPacketPosition = m_pages && m_pages->GetPageTopCode(CurrentPage(m_pages)) == 1 ? 0 : 1;
        settings.topOfPacketFlag = true;
    }
}

ThumbnailSettingsBuilder::ThumbnailSettingsBuilder(MorvuiPresenter* presenter, Model* model, ThumbnailPageSource* pages)
    : m_model(model), m_pages(pages)
{
    m_chain = { new thumbnailMediaSource(presenter, model, pages),
        new thumbnailMediaSize(presenter, model, pages),
        new thumbnailPrintArea(presenter, model, pages),
        new thumbnailScalingXY(presenter, model, pages),
        new thumbnailAlignRotation(presenter, model, pages),
        new thumbnailShiftVertHor(presenter, model, pages),
        new thumbnailLeadingTrailingEdge(presenter, model, pages),
        new thumbnailMirror(presenter, model, pages),
        new thumbnailFoldPackageWidth(presenter, model, pages),
        new thumbnailFoldPackageLength(presenter, model, pages),
        new thumbnailTopOfFoldedPacketDrawingPosition(presenter, model, pages) };
    for (std::size_t i = 0; i + 1 < m_chain.size(); ++i)
        m_chain[i]->SetNext(m_chain[i + 1]);
}

ThumbnailSettingsBuilder::~ThumbnailSettingsBuilder()
{
    for (thumbnailSettingsBase* link : m_chain)
        delete link;
    m_chain.clear();
}

void ThumbnailSettingsBuilder::SetDefaults(ThumbnailSettings& settings)
{
    settings.mediaWidth = settings.mediaLength = 0;
    settings.scaleX = settings.scaleY = 100.0f;
    settings.alignment = 4;
    settings.rotation = 4;
    settings.mirror = false;
    settings.shiftHorizontal = settings.shiftVertical = 0;
    settings.leadingStrip = settings.trailingStrip = 0;
    settings.sheetFed = false;
    settings.printAreaWidth = settings.printAreaLength = 0;
    settings.pageFlags = m_pages ? m_pages->GetPageFlags(CurrentPage(m_pages)) : std::array<bool, 4> {};
    settings.foldingOn = m_model && m_model->IsFoldingOn();
    settings.legendOn = m_model && m_model->IsLegendOn();
    settings.foldPackageWidth = 210000;
    settings.foldPackageLength = 297000;
    settings.topOfPacketFlag = m_model && m_model->IsLegendOn();
    settings.topOfPacketPosition = 1;
    vexa::IPrinterConfig* config = m_model ? m_model->GetPrinterConfig() : nullptr;
    int code = config ? config->GetPrinterModel() : 0;
    settings.modelGroupFlag = vexa::IsCommandProtocolModel(code);
}

void ThumbnailSettingsBuilder::Fill(ThumbnailSettings& settings, bool flag)
{
    SetDefaults(settings);
    if (!m_chain.empty())
        m_chain.front()->FillChain(settings, flag);
}

} // namespace qelui::preview
