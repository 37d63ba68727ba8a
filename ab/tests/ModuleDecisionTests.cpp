// Whole decisions of the module: a page of a real printer model with the feeders a test
// loads, the job's choices in the page's real settings families, and the medium, turn, scale,
// cut length, indicators, clipping and warnings that the module writes back. Every expected
// value was worked out by hand.
#include "ModuleTestSupport.h"
#include "TestFormats.h"

#include "ab/ABExceptions.h"
#include "ab/ABModule.h"
#include "ab/CutStrategy.h"

#include "device/Media.h"
#include "settings/Cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace abtest;

// Sizes of the formats as TestFormats.h holds them (checked against paperconf).
const ab::SizeD kA0Across { double(kA0.width), double(kA1.width) }; // an A1 page turned on the A0 roll
const ab::SizeD kA1Piece = Portrait(kA1);
const ab::SizeD kA0Piece = Portrait(kA0);
const ab::SizeD kA3Sheet = Portrait(kA3);
const ab::SizeD kA2Across = Landscape(kA2); // an A2 page turned on the A1 roll
constexpr Clip kAllEdges { true, true, true, true };

std::vector<Row> Rows()
{
    using F = E::FORMAT_ID_ENUM;
    return {
        // Media saving: A1 turned fits the A0 roll across with a piece of A2 length, shorter
        // than the A1 roll's A1 piece; the loaded A0's type becomes the computed type.
        { .name = "A1MediaSavingAcrossTheA0Roll",
            .feeders = A0AndA1(),
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_90,
                .cutLength = 594000,
                .strategies = "AnyLoadedRoll/AutoRotationForMediaSaving/ExplicitScale/StandardCut" } },
        // Productive: the longer side (2384) fits the widest loaded roll, so long edge first,
        // which turns the tall page by 270.
        { .name = "A1ProductiveTurnsBy270",
            .feeders = A0AndA1(),
            .autoRotation = E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM_PRODUCTIVE,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_270,
                .cutLength = 594000,
                .strategies = "AnyLoadedRoll/AutoRotationForProductive/ExplicitScale/StandardCut" } },
        // No medium takes A0: the nearest fit is the A1 roll's A1 piece, the centred image
        // passes every edge and warning 1 is raised.
        { .name = "A0ClippedOnTheOnlyA1Roll",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A1) },
            .page = { .format = F::FORMAT_ID_ENUM_A0 },
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA1Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = kPlain,
                .cutLength = 841000,
                .warnings = 1,
                .clip = kAllEdges,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // Scale to media width turns nothing and keeps the scale nearest the page's: the A1
        // roll at 100 %.
        { .name = "ScaleToWidthKeepsTheA1Roll",
            .feeders = A0AndA1(),
            .scaleStrategy = E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH,
            .expect = { .media = kA1Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = kPlain,
                .cutLength = 841000,
                .strategies = "AnyLoadedRoll/NoRotation/ScaleToMediaWidth/StandardCut" } },
        // An A3 page scaled to the A0 roll it asks for: the A0 piece's length limits the scale
        // to 3370 / 1191.
        { .name = "A3ScaledToTheA0RollAsked",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0) },
            .page = { .format = F::FORMAT_ID_ENUM_A3 },
            .source = E::MEDIA_SOURCE_ENUM_ROLL_1,
            .mediaSize = F::FORMAT_ID_ENUM_A0,
            .scaleStrategy = E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH,
            .expect = { .media = kA0Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .scaleX = static_cast<float>(3370.0 / 1191.0) * 100.0f,
                .scaleY = static_cast<float>(3370.0 / 1191.0) * 100.0f,
                .cutLength = 1189000,
                .strategies = "ExplicitRoll/NoRotation/ScaleToMediaWidth/StandardCut" } },
        // RO_90 on a portrait A2: long edge first with the fixed turn; the A1 roll's A2 piece
        // fits it exactly.
        { .name = "A2TurnedBy90OnTheA1Roll",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A2 },
            .rotation = E::ROTATION_ENUM_RO_90,
            .expect = { .media = kA2Across,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_90,
                .cutLength = 420000,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // The inked area (2000 x 1000 points) on a synchronised cut: the piece is as long as
        // the page, and 1000 points is no format's length.
        { .name = "SynchroCutOfAnInkedArea",
            .feeders = A0AndA1(),
            .page = { .inkedWidth = 705556, .inkedLength = 352778 },
            .autoRotation = E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM_PRODUCTIVE,
            .cut = E::CUT_METHOD_ENUM_SYNCHRO,
            .expect = { .media = { double(kA0.width), 1000 },
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .cutLength = 352778,
                .strategies = "AnyLoadedRoll/AutoRotationForProductive/ExplicitScale/SynchroCut" } },
        // Custom cut: every piece is 500 mm (1417 points); the A1 roll wastes least. The cut
        // length setting keeps the user's value.
        { .name = "CustomCutOfHalfAMetre",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A2, .orientation = E::ORIENTATION_ENUM_LANDSCAPE },
            .autoRotation = E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM_PRODUCTIVE,
            .cut = E::CUT_METHOD_ENUM_CUSTOM,
            .cutLength = 500000,
            .expect = { .media = { double(kA1.width), 1417 },
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = kPlain,
                .cutLength = 500000,
                .strategies = "AnyLoadedRoll/AutoRotationForProductive/ExplicitScale/CustomCut" } },
        // Any medium: every supported format is a roll; A0's own piece fits without waste.
        { .name = "AnyRollTakesTheExactWidth",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A0 },
            .mediaSize = F::FORMAT_ID_ENUM_ANY,
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA0Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .cutLength = 1189000,
                .strategies = "AnyRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // A roll and a tray sheet of the same size: the tray wins; the sheet is fed upright.
        { .name = "TrayBeforeRoll",
            .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A3, kRcxPaper), Tray(8, F::FORMAT_ID_ENUM_A3) },
            .page = { .format = F::FORMAT_ID_ENUM_A3 },
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA3Sheet,
                .tray = true,
                .mediaSize = F::FORMAT_ID_ENUM_A3,
                .mediaType = kRcxPaper,
                .cutLength = 420000,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // The A3 sheet lies across the feed: the medium comes out wider than high, so it is
        // written back height first and the sheet counts as turned.
        { .name = "LandscapeTraySheetIsTurned",
            .model = L"RCX700",
            .feeders = { Tray(8, F::FORMAT_ID_ENUM_A3, kRcxPaper, 1) },
            .page = { .format = F::FORMAT_ID_ENUM_A3, .orientation = E::ORIENTATION_ENUM_LANDSCAPE },
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = Landscape(kA3),
                .tray = true,
                .turned = 1,
                .mediaSize = F::FORMAT_ID_ENUM_A3,
                .mediaType = kRcxPaper,
                .cutLength = 297000,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // ... unless the printer prefers rolls.
        { .name = "RollOverTrayWhenPreferred",
            .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A3, kRcxPaper), Tray(8, F::FORMAT_ID_ENUM_A3) },
            .feedPreference = 1,
            .page = { .format = F::FORMAT_ID_ENUM_A3 },
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA3Sheet,
                .mediaSize = F::FORMAT_ID_ENUM_A3,
                .mediaType = kRcxPaper,
                .cutLength = 420000,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // An empty tray is still offered while the user keeps empty feeders in ...
        { .name = "EmptyTrayOfferedWhenNotExcluded",
            .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A3, kRcxPaper), EmptyTray(8, F::FORMAT_ID_ENUM_A3) },
            .page = { .format = F::FORMAT_ID_ENUM_A3 },
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA3Sheet,
                .tray = true,
                .mediaSize = F::FORMAT_ID_ENUM_A3,
                .mediaType = kRcxPaper,
                .cutLength = 420000,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // ... and passed over when they are left out: the page goes to the roll.
        { .name = "EmptyTrayPassedOverWhenExcluded",
            .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A3, kRcxPaper), EmptyTray(8, F::FORMAT_ID_ENUM_A3) },
            .excludeEmptyFeeders = true,
            .page = { .format = F::FORMAT_ID_ENUM_A3 },
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA3Sheet,
                .mediaSize = F::FORMAT_ID_ENUM_A3,
                .mediaType = kRcxPaper,
                .cutLength = 420000,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // With empty feeders left out, the empty A0 roll is no candidate: the A1 page goes
        // upright onto the A1 roll instead of across the A0.
        { .name = "EmptyRollPassedOverWhenExcluded",
            .feeders = { EmptyRoll(1, F::FORMAT_ID_ENUM_A0), Roll(2, F::FORMAT_ID_ENUM_A1) },
            .excludeEmptyFeeders = true,
            .expect = { .media = kA1Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = kPlain,
                .cutLength = 841000,
                .strategies = "AnyLoadedRoll/AutoRotationForMediaSaving/ExplicitScale/StandardCut" } },
        // The empty A0 roll asked for by name still prints, but with empty feeders left out its
        // size counts as not available: warning 8.
        { .name = "EmptyRollAskedForWarnsWhenExcluded",
            .feeders = { EmptyRoll(1, F::FORMAT_ID_ENUM_A0), Roll(2, F::FORMAT_ID_ENUM_A1) },
            .excludeEmptyFeeders = true,
            .source = E::MEDIA_SOURCE_ENUM_ROLL_1,
            .mediaSize = F::FORMAT_ID_ENUM_A0,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .rotation = E::ROTATION_ENUM_RO_90,
                .cutLength = 594000,
                .warnings = 8,
                .strategies = "ExplicitRoll/AutoRotationForMediaSaving/ExplicitScale/StandardCut" } },
        { .name = "EmptyRollAskedForWhenNotExcluded",
            .feeders = { EmptyRoll(1, F::FORMAT_ID_ENUM_A0), Roll(2, F::FORMAT_ID_ENUM_A1) },
            .source = E::MEDIA_SOURCE_ENUM_ROLL_1,
            .mediaSize = F::FORMAT_ID_ENUM_A0,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .rotation = E::ROTATION_ENUM_RO_90,
                .cutLength = 594000,
                .strategies = "ExplicitRoll/AutoRotationForMediaSaving/ExplicitScale/StandardCut" } },
        // An explicit size with a tray loaded: the roll of that width wins over the A3 sheet.
        { .name = "ExplicitRollBesideATray",
            .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A1, kRcxPaper), Tray(8, F::FORMAT_ID_ENUM_A3) },
            .mediaSize = F::FORMAT_ID_ENUM_A1,
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA1Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .cutLength = 841000,
                .strategies = "ExplicitRollOrTray/ExplicitRotation/ExplicitScale/StandardCut" } },
        // The tray asked for holds A3; media saving turns the A4 page onto it.
        { .name = "A4OnTheA3Tray",
            .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0, kRcxPaper), Tray(8, F::FORMAT_ID_ENUM_A3) },
            .page = { .format = F::FORMAT_ID_ENUM_A4 },
            .source = E::MEDIA_SOURCE_ENUM_TRAY_1,
            .mediaSize = F::FORMAT_ID_ENUM_A3,
            .expect = { .media = kA3Sheet,
                .tray = true,
                .mediaSize = F::FORMAT_ID_ENUM_A3,
                .rotation = E::ROTATION_ENUM_RO_90,
                .cutLength = 420000,
                .strategies = "ExplicitTray/AutoRotationForMediaSaving/ExplicitScale/TrayCut" } },
        // Manual feed asks for the roll of the format; nothing is checked against the feeders.
        { .name = "ManualFeedRollOfTheFormat",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0), Manual() },
            .page = { .format = F::FORMAT_ID_ENUM_A3 },
            .source = E::MEDIA_SOURCE_ENUM_MANUAL_FEED,
            .mediaSize = F::FORMAT_ID_ENUM_A3,
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA3Sheet,
                .mediaSize = F::FORMAT_ID_ENUM_A3,
                .cutLength = 420000,
                .strategies = "ExplicitRoll/ExplicitRotation/ExplicitScale/ManualFeedCut" } },
        // A2 is asked for but not loaded: printed on an A2 roll, warning 8.
        { .name = "SizeNotLoadedWarns",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A2 },
            .mediaSize = F::FORMAT_ID_ENUM_A2,
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = Portrait(kA2),
                .mediaSize = F::FORMAT_ID_ENUM_A2,
                .cutLength = 594000,
                .warnings = 8,
                .strategies = "ExplicitRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // A media type that no feeder holds: warning 16.
        { .name = "TypeNotLoadedWarns",
            .feeders = A0AndA1(),
            .mediaSize = F::FORMAT_ID_ENUM_A1,
            .mediaType = E::MEDIA_TYPE_ENUM_PLAINPAPER_110G,
            .rotation = E::ROTATION_ENUM_RO_0,
            .expect = { .media = kA1Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = E::MEDIA_TYPE_ENUM_PLAINPAPER_110G,
                .cutLength = 841000,
                .warnings = 16,
                .strategies = "ExplicitRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // Scale to the size of A1 from an A0 page: ratios of the micrometre sides.
        { .name = "ScaleToTheSizeOfA1",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A0, .scalingFormat = F::FORMAT_ID_ENUM_A1 },
            .scaleStrategy = E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_90,
                .scaleX = 594000.0f / 841000.0f * 100.0f,
                .scaleY = 841000.0f / 1189000.0f * 100.0f,
                .cutLength = 594000,
                .strategies = "AnyLoadedRoll/AutoRotationForMediaSaving/ScaleToMediaSize/StandardCut" } },
        // Half scale: the A0 roll's piece of A2 length takes the half-size A0 (one point short,
        // within the tolerance); the scale settings keep 50 %.
        { .name = "HalfScaleOnTheA0Roll",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A0 },
            .rotation = E::ROTATION_ENUM_RO_0,
            .scale = 50,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .scaleX = 50,
                .scaleY = 50,
                .cutLength = 594000,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // Folder, AFNOR, a fixed turn: the fold indicator is 2 on a medium at least 30 inches
        // wide ...
        { .name = "FolderAfnorWideMediumMarksTwo",
            .feeders = A0AndA1(),
            .rotation = E::ROTATION_ENUM_RO_90,
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .foldMethod = E::DRAWING_METHOD_ENUM_AFNOR,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_90,
                .cutLength = 594000,
                .foldIndicator = 2,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // ... and 1 on a narrower one.
        { .name = "FolderAfnorNarrowMediumMarksOne",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A2 },
            .rotation = E::ROTATION_ENUM_RO_90,
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .foldMethod = E::DRAWING_METHOD_ENUM_AFNOR,
            .expect = { .media = kA2Across,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_90,
                .cutLength = 420000,
                .foldIndicator = 1,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
        // DIN folding of an A1 within the print system's 36 inches, wider than the shortest cut:
        // turned by 270.
        { .name = "FoldDinTurnsBy270",
            .feeders = A0AndA1(),
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .foldMethod = E::DRAWING_METHOD_ENUM_DIN,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_270,
                .cutLength = 594000,
                .foldIndicator = 1,
                .strategies = "AnyLoadedRoll/AutoRotationForFoldingBasedOnDrawingMethod/ExplicitScale/StandardCut" } },
        // ERICSSON: the same page turned by 90 ...
        { .name = "FoldEricssonTurnsBy90",
            .feeders = A0AndA1(),
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .foldMethod = E::DRAWING_METHOD_ENUM_ERICSSON,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_90,
                .cutLength = 594000,
                .foldIndicator = 1,
                .strategies = "AnyLoadedRoll/AutoRotationForFoldingBasedOnDrawingMethod/ExplicitScale/StandardCut" } },
        // ... and a page taller than the print system's limit by 180.
        { .name = "FoldEricssonTallPageTurnsBy180",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A0 },
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .foldMethod = E::DRAWING_METHOD_ENUM_ERICSSON,
            .expect = { .media = kA0Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_180,
                .cutLength = 1189000,
                .foldIndicator = 1,
                .strategies = "AnyLoadedRoll/AutoRotationForFoldingBasedOnDrawingMethod/ExplicitScale/StandardCut" } },
        // AFNOR folding of a wide format: indicator 2 and a turn by 180.
        { .name = "FoldAfnorWideFormatTurnsBy180",
            .feeders = A0AndA1(),
            .page = { .format = F::FORMAT_ID_ENUM_A0 },
            .mediaSize = F::FORMAT_ID_ENUM_A0,
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .foldMethod = E::DRAWING_METHOD_ENUM_AFNOR,
            .expect = { .media = kA0Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .rotation = E::ROTATION_ENUM_RO_180,
                .cutLength = 1189000,
                .foldIndicator = 2,
                .strategies = "ExplicitRoll/AutoRotationForFoldingBasedOnDrawingMethod/ExplicitScale/StandardCut" } },
        // A folder that takes the legend position: TOP_RIGHT means no turn.
        { .name = "LegendPositionKeepsTopRight",
            .feeders = A0AndA1(),
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .legend = E::LEGEND_POSITION_ENUM_TOP_RIGHT,
            .legendFolder = true,
            .expect = { .media = kA1Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = kPlain,
                .cutLength = 841000,
                .strategies = "AnyLoadedRoll/AutoRotationForFoldingBasedOnLegendPosition/ExplicitScale/StandardCut" } },
        // A folder that turns by its own legend table: BOTTOM_RIGHT is 270, which the turn
        // matches, so no warning 32.
        { .name = "FolderLegendTurnsBy270",
            .feeders = A0AndA1(),
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .legend = E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT,
            .varnfoldFolder = true,
            .expect = { .media = kA0Across,
                .mediaSize = F::FORMAT_ID_ENUM_A0,
                .mediaType = kPlain,
                .rotation = E::ROTATION_ENUM_RO_270,
                .cutLength = 594000,
                .strategies = "AnyLoadedRoll/AutoRotationForFoldVarnfoldType/ExplicitScale/StandardCut" } },
        // A fixed RO_0 against that legend: warning 32; the fixed turn marks the fold (DIN).
        { .name = "FixedTurnAgainstTheFolderLegendWarns",
            .feeders = A0AndA1(),
            .rotation = E::ROTATION_ENUM_RO_0,
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .legend = E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT,
            .varnfoldFolder = true,
            .expect = { .media = kA1Piece,
                .mediaSize = F::FORMAT_ID_ENUM_A1,
                .mediaType = kPlain,
                .cutLength = 841000,
                .warnings = 32,
                .foldIndicator = 1,
                .strategies = "AnyLoadedRoll/ExplicitRotation/ExplicitScale/StandardCut" } },
    };
}

class AbModuleDecision : public ModuleTest, public testing::WithParamInterface<Row> {
};

TEST_P(AbModuleDecision, WritesTheMediumTurnScaleAndCut)
{
    const Row& r = GetParam();
    Scenario s;
    ASSERT_NO_THROW(s = BuildScenario(r));
    TestPage& page = *s.page;
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    try {
        module.compute(&page);
    } catch (const std::exception& e) {
        FAIL() << e.what() << " (" << module.GetCalculator().GetFailureReason() << ")";
    }
    const Expected& x = r.expect;
    EXPECT_EQ(StrategyNames(module), x.strategies);
    const ab::SizeD media = module.GetCalculator().GetMediaSizeWithEdges();
    EXPECT_EQ(media.width, x.media.width);
    EXPECT_EQ(media.height, x.media.height);

    EXPECT_EQ(page.HasPageOrientation(), x.tray);
    EXPECT_EQ(page.GetPageOrientation(), x.turned);
    EXPECT_EQ(page.Media().getMediaSize()->getComputedValue(), x.mediaSize);
    EXPECT_EQ(page.Media().getMediaType()->getComputedValue(), x.mediaType);
    EXPECT_EQ(page.Layout().getRotation()->getComputedValue(), x.rotation);
    EXPECT_FLOAT_EQ(page.Layout().getScaleX()->getComputedValue(), x.scaleX);
    EXPECT_FLOAT_EQ(page.Layout().getScaleY()->getComputedValue(), x.scaleY);
    EXPECT_EQ(page.Layout().getCut()->getCutLengthSetting()->getComputedValue(), x.cutLength);
    EXPECT_EQ(page.WarningBits(), x.warnings);
    EXPECT_EQ(page.GetPageValue(), x.foldIndicator);
    EXPECT_EQ(page.Clipping().GetClipTop(), x.clip.top);
    EXPECT_EQ(page.Clipping().GetClipBottom(), x.clip.bottom);
    EXPECT_EQ(page.Clipping().GetClipLeft(), x.clip.left);
    EXPECT_EQ(page.Clipping().GetClipRight(), x.clip.right);
}

INSTANTIATE_TEST_SUITE_P(AbModuleRows, AbModuleDecision, testing::ValuesIn(Rows()),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
