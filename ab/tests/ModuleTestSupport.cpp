/*
 * Turns one table row into a printer and a page that the module can compute, and spells out which
 * strategy classes the module picked. BuildScenario opens the row's model, loads feeders and
 * folder abilities into the configuration, makes the page from it and then writes the row's
 * choices into the page's settings. The caller passes both to an ABModule and calls compute, after
 * which StrategyNames can read the choice. A test needing a setting that no row field carries
 * changes the scenario between BuildScenario and compute.
 */
#include "ModuleTestSupport.h"

#include "ab/CutStrategy.h"
#include "devmode/DevMode.h"
#include "foundation/LogClient.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ShippedModels.h"

#include <algorithm>

// The test program stands for the layout decision library.
QEL_LOG_CLIENT_MODULE_ID(18)

namespace abtest {

std::unique_ptr<vexa::PrinterConfig> OpenPrinter(const std::wstring& model)
{
    const modeltest::InstalledPrinter printer = modeltest::InstallModel(model);
    // A failed install is recorded without leaving the function, since the fatal ASSERT form needs
    // a function returning void.
    EXPECT_EQ(printer.error, plat::ERROR_SUCCESS);
    auto config = modeltest::OpenConfig(printer.name);
    modeltest::AdmitEveryPageSizeGroup(*config);
    return config;
}

TestPage::TestPage(vexa::PrinterConfig& config)
{
    const PlotDevMode dm = modeltest::HeaderOnlyDevMode(600);
    m_layout = std::make_unique<vexa::LayoutSettings>(config, dm);
    m_media = std::make_unique<vexa::MediaSettings>(config, dm);
    m_original = std::make_unique<vexa::OriginalSettings>(config, dm);
    m_image = std::make_unique<vexa::ImageSettings>(config, dm);
    m_finishing = std::make_unique<vexa::FinishingSettings>(config, dm);
}

unsigned TestPage::WarningBits() const
{
    unsigned bits = 0;
    // Probes one bit at a time from 1 to 0x8000, so flags 1 and 8 come back as 9. A flag of
    // 0x10000 or higher would not be reported.
    for (unsigned bit = 1; bit < 0x10000; bit <<= 1)
        if (m_warnings.hasAll(bit))
            bits |= bit;
    return bits;
}

// Leaves the bounding box alone: after SetInkedArea the old box sizes remain, and only the print
// area says that the format counts.
void TestPage::SetPage(int format, int orientation)
{
    m_original->getPrintArea()->setValue(E::PRINT_AREA_ENUM_FULL_SIZE);
    m_original->getPageSize()->setValue(static_cast<E::FORMAT_ID_ENUM>(format));
    m_original->getPageOrientation()->setValue(static_cast<E::ORIENTATION_ENUM>(orientation));
}

// The format and orientation keep their earlier values; the print area switches the page over to
// the box.
void TestPage::SetInkedArea(int widthMicrons, int lengthMicrons)
{
    m_original->getPrintArea()->setValue(E::PRINT_AREA_ENUM_INKED_AREA);
    m_box.width = widthMicrons;
    m_box.length = lengthMicrons;
}

namespace {

// Models without the value keep their own.
template <class T>
void SetIfAllowed(vexa::IDiscreteSetting<T>& setting, T value)
{
    const auto& allowed = setting.getAllowedValues();
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end())
        setting.setValue(value);
}

} // namespace

Scenario BuildScenario(const Row& r, const std::function<std::unique_ptr<TestPage>(vexa::PrinterConfig&)>& makePage)
{
    Scenario s;
    s.config = OpenPrinter(r.model);
    vexa::PrinterConfig& config = *s.config;
    LoadFeeders(config, r.feeders, r.feedPreference);
    // The printer's state is complete before the page is made, so the families are built from the
    // printer the row describes.
    config.GetUserConfig()->SetExcludeEmptyFeeders(r.excludeEmptyFeeders);
    vexa::DynamicDeviceConfig& dynamic = *config.GetDynamicDeviceConfig();
    dynamic.setLegendSupported(r.legendFolder);
    dynamic.setFoldAbility(true);
    dynamic.setFolderVarnfoldType(r.varnfoldFolder);

    // A makePage that is given must return a page, because the result is dereferenced at once.
    s.page = makePage ? makePage(config) : std::make_unique<TestPage>(config);
    TestPage& page = *s.page;
    // The width alone decides: with 0 the inked length is ignored, while 1 µm already replaces the
    // format.
    if (r.page.inkedWidth > 0)
        page.SetInkedArea(r.page.inkedWidth, r.page.inkedLength);
    else
        page.SetPage(r.page.format, r.page.orientation);
    vexa::OriginalSettings& original = page.Original();
    // Zero counts as a format here; a negative value leaves the scaling target as the family built
    // it.
    if (r.page.scalingFormat >= 0) {
        original.getScalingPageSize()->setValue(static_cast<E::FORMAT_ID_ENUM>(r.page.scalingFormat));
        original.getScalingPageOrientation()->setValue(E::ORIENTATION_ENUM_PORTRAIT);
    }
    // With NO the printer's margins add no whitespace. A model that does not offer NO keeps its
    // own value, so this cannot be a plain setValue.
    SetIfAllowed(*original.getPreserveBorder(), E::YES_NO_NA_ENUM_NO);
    SetIfAllowed(*original.getLegendPosition(), static_cast<E::LEGEND_POSITION_ENUM>(r.legend));

    vexa::MediaSettings& media = page.Media();
    media.getMediaSource()->setValue(static_cast<E::MEDIA_SOURCE_ENUM>(r.source));
    media.getMediaSize()->setValue(static_cast<E::FORMAT_ID_ENUM>(r.mediaSize));
    media.getMediaType()->setValue(static_cast<E::MEDIA_TYPE_ENUM>(r.mediaType));
    media.getDynamicMediaType()->setValue(nullptr);

    vexa::LayoutSettings& layout = page.Layout();
    layout.getRotation()->setValue(static_cast<E::ROTATION_ENUM>(r.rotation));
    layout.getAutomaticRotationBehavior()->setValue(static_cast<E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM>(r.autoRotation));
    // The extra turn, centre alignment and zero shifts are the same for every row; a test that
    // needs others sets them afterwards.
    layout.getExtra180rotation()->setValue(false);
    layout.getScaleStrategy()->setValue(static_cast<E::SCALE_STRATEGY_ENUM>(r.scaleStrategy));
    layout.getScaleX()->setValue(r.scale);
    layout.getScaleY()->setValue(r.scale);
    layout.getExplicitAlignment()->setValue(E::ALIGNMENT_ENUM_CENTER);
    layout.getHorizontalShift()->setValue(0);
    layout.getVerticalShift()->setValue(0);
    layout.getCut()->setValue(static_cast<E::CUT_METHOD_ENUM>(r.cut));
    // Written whatever the cut method is, in µm: the row default 1189000 is 1189 mm.
    layout.getCut()->getCutLengthSetting()->setValue(r.cutLength);

    vexa::FinishingSettings& finishing = page.Finishing();
    finishing.getMediaDeposit()->setValue(static_cast<E::MEDIA_DEPOSIT_ENUM>(r.deposit));
    // Without fold details the row's fold method has no effect.
    if (vexa::IFoldDetails* fold = finishing.getFoldDetails())
        fold->getFoldMethod().setValue(static_cast<E::DRAWING_METHOD_ENUM>(r.foldMethod));
    // Returning moves only the two pointers, so the configuration the page was built from stays at
    // the same address.
    return s;
}


// Each chain stops at its first match, and dynamic_cast also accepts derived classes, so a class
// must be tested before its own base. A null strategy matches nothing and its part is left out
// together with the slash; before a first compute the result is empty.
std::string StrategyNames(const ab::ABModule& module)
{
    std::string names;
    const ab::MediaStrategy* m = module.GetMediaStrategy();
    if (dynamic_cast<const ab::AnyLoadedRoll*>(m))
        names = "AnyLoadedRoll";
    else if (dynamic_cast<const ab::AnyRoll*>(m))
        names = "AnyRoll";
    else if (dynamic_cast<const ab::DynamicRoll*>(m))
        names = "DynamicRoll";
    else if (dynamic_cast<const ab::ExplicitRollOrTray*>(m))
        names = "ExplicitRollOrTray";
    else if (dynamic_cast<const ab::ExplicitRoll*>(m))
        names = "ExplicitRoll";
    else if (dynamic_cast<const ab::ExplicitTray*>(m))
        names = "ExplicitTray";
    const ab::RotationStrategy* r = module.GetRotationStrategy();
    if (dynamic_cast<const ab::AutoRotationForFoldingBasedOnLegendPosition*>(r))
        names += "/AutoRotationForFoldingBasedOnLegendPosition";
    else if (dynamic_cast<const ab::AutoRotationForFoldVarnfoldType*>(r))
        names += "/AutoRotationForFoldVarnfoldType";
    else if (dynamic_cast<const ab::AutoRotationForFoldingBasedOnDrawingMethod*>(r))
        names += "/AutoRotationForFoldingBasedOnDrawingMethod";
    else if (dynamic_cast<const ab::ExplicitRotation*>(r))
        names += "/ExplicitRotation";
    else if (dynamic_cast<const ab::AutoRotationForMediaSaving*>(r))
        names += "/AutoRotationForMediaSaving";
    else if (dynamic_cast<const ab::AutoRotationForProductive*>(r))
        names += "/AutoRotationForProductive";
    else if (dynamic_cast<const ab::NoRotation*>(r))
        names += "/NoRotation";
    else if (dynamic_cast<const ab::ShortEdgeFirstRotation*>(r))
        names += "/ShortEdgeFirstRotation";
    else if (dynamic_cast<const ab::LongEdgeFirstRotation*>(r))
        names += "/LongEdgeFirstRotation";
    const ab::ScaleStrategy* s = module.GetScaleStrategy();
    if (dynamic_cast<const ab::ScaleToMediaWidth*>(s))
        names += "/ScaleToMediaWidth";
    else if (dynamic_cast<const ab::ScaleToMediaSize*>(s))
        names += "/ScaleToMediaSize";
    else if (dynamic_cast<const ab::ExplicitScale*>(s))
        names += "/ExplicitScale";
    // The name shows the module's choice, not the row's cut method: a standard cut from a tray
    // source gives TrayCut.
    const ab::CutStrategy* c = module.GetCutStrategy();
    if (dynamic_cast<const ab::StandardCut*>(c))
        names += "/StandardCut";
    else if (dynamic_cast<const ab::SynchroCut*>(c))
        names += "/SynchroCut";
    else if (dynamic_cast<const ab::CustomCut*>(c))
        names += "/CustomCut";
    else if (dynamic_cast<const ab::ManualFeedCut*>(c))
        names += "/ManualFeedCut";
    else if (dynamic_cast<const ab::TrayCut*>(c))
        names += "/TrayCut";
    return names;
}

void ModuleTest::TearDown()
{
    // The printers go before the base class takes its set-up down; left to the fixture's
    // destructor, they would outlive it.
    m_configs.clear();
    ModelTest::TearDown();
}

vexa::PrinterConfig& ModuleTest::Open(const std::wstring& model)
{
    m_configs.push_back(OpenPrinter(model));
    // The reference survives later Open calls, as a growing vector moves the pointers and not the
    // configurations. It ends at TearDown.
    return *m_configs.back();
}

} // namespace abtest
