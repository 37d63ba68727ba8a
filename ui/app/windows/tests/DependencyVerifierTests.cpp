// The dependency verifiers on shipped printers: the chain's walk, and each rule's table of
// cases through the real strategies and printer configuration.
#include <gtest/gtest.h>

#include "DataModelFixture.h"
#include "HostFake.h"
#include "WindowTestSupport.h"

#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "resources/ResourceManager.h"
#include "windows/DependencyVerifier.h"

namespace {

using ui_test::DataModelPrinter;
using namespace windows_test;
using Names = std::vector<std::wstring>;

using Printer = ShippedPrinter;

// Pins the order of the verifiers, because each one hands on to the next. A verifier added,
// removed or moved has to be changed in this table too.
TEST(DependencyVerifierChain, TheChainsOrder)
{
    Printer p(L"QW7000");
    DependencyVerifierChain chain(&p.model, &p.host);
    const std::pair<const wchar_t*, bool> rows[] = {
        { L"printArea", false },      { L"copies", true },          { L"mediaSource", true }, { L"mediaType", false },
        { L"mediaSize", false },      { L"outputDelivery", false }, { L"folding", false },    { L"foldMethod", false },
        { L"foldOption", false },     { L"scaleMode", false },
    };
    // The sizes must agree before the loop, which indexes the chain by the table's positions.
    ASSERT_EQ(chain.GetVerifiers().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const dependencyVerifierBase& verifier = *chain.GetVerifiers()[i];
        EXPECT_EQ(verifier.GetSettingName(), rows[i].first);
        EXPECT_EQ(verifier.VerifiesOnEveryChange(), rows[i].second) << i;
        // Each verifier points to its successor in the list, and the last one to null, which ends
        // the walk.
        EXPECT_EQ(verifier.GetNext(), i + 1 < std::size(rows) ? chain.GetVerifiers()[i + 1].get() : nullptr);
    }
}

// Which verifiers a name runs, seen by what they do: the copies rule turns the collate tile
// off (one copy), the media-source rule refreshes the legend, the fold rules the folding tile.
TEST(DependencyVerifierChain, TheWalk)
{
    struct Row {
        std::wstring name;
        bool collateChanged;
        Names updates;
    };
    const Row rows[] = {
        { L"", true, { L"legendPosition" } },
        { L"copies", true, {} },
        { L"mediaSource", false, { L"legendPosition" } },
        { L"collate", false, {} },
        { L"foldMethod", false, { L"folding" } },
        { L"foldOption", false, { L"folding" } },
        { L"scaleMode", false, {} },
    };
    for (const Row& row : rows) {
        Printer p(L"QW7000");
        // One copy together with an enabled collate tile gives the copies rule something to do: it
        // has to switch the tile off, which the toggle counts as a change. With two copies a run
        // of the rule would leave no trace.
        p.Set(L"copies", 1);
        FakeToggle& collate = p.host.Tile(L"collate", true);
        p.Run(row.name);
        EXPECT_EQ(collate.changes != 0, row.collateChanged) << plat::ToUtf8(row.name);
        EXPECT_EQ(p.host.UpdatedNames(), row.updates) << plat::ToUtf8(row.name);
    }
}

// Collating needs at least two copies. The change count also shows that a tile already in the
// right state is left alone: two copies with an enabled tile give 0 changes. Making a disabled
// tile is not counted either, as the last row expects 0.
TEST(DependencyVerifiers, CollateFollowsTheNumberOfCopies)
{
    struct Row {
        int copies;
        bool enabledBefore, enabledAfter;
        int changes;
    };
    const Row rows[] = {
        { 1, true, false, 1 },
        { 2, true, true, 0 },
        { 2, false, true, 1 },
        { 1, false, false, 0 },
    };
    for (const Row& row : rows) {
        Printer p(L"QW4000");
        p.Set(L"copies", row.copies);
        FakeToggle& collate = p.host.Tile(L"collate", row.enabledBefore);
        p.Run(L"copies");
        EXPECT_EQ(collate.IsEnabled(), row.enabledAfter) << row.copies;
        EXPECT_EQ(collate.changes, row.changes) << row.copies;
    }
}

// The rule needs all three values at 1: print area, stamp and location. Only then does the
// location become 0 and the stamping tile get refreshed. Each further row sets one of them to 0
// and expects neither.
TEST(DependencyVerifiers, AnInkedAreaTakesTheStampInsideThePage)
{
    struct Row {
        int printArea, stamp, location;
        int locationAfter;
        Names updates;
    };
    const Row rows[] = {
        { 1, 1, 1, 0, { L"stamping" } },
        { 1, 0, 1, 1, {} },
        { 0, 1, 1, 1, {} },
        { 1, 1, 0, 0, {} },
    };
    for (const Row& row : rows) {
        Printer p(L"QW7000");
        p.Set(L"printArea", row.printArea);
        p.Set(L"stampingStamp", row.stamp);
        p.Set(L"stampingLocation", row.location);
        p.Run(L"printArea");
        EXPECT_EQ(p.S(L"stampingLocation")->GetValue(), row.locationAfter);
        EXPECT_EQ(p.host.UpdatedNames(), row.updates);
    }
}

// Source 7 is the manual feed, where "any loaded" (size 1) cannot stay and becomes "any" (size 0).
// Sources 1 and 0 keep size 1.
TEST(DependencyVerifiers, ManualFeedTakesAnyLoadedBack)
{
    struct Row {
        int source;
        int sizeAfter;
        bool refreshed;
    };
    const Row rows[] = { { 7, 0, true }, { 1, 1, false }, { 0, 1, false } };
    for (const Row& row : rows) {
        Printer p(L"QW7000");
        p.Set(L"mediaSource", row.source);
        p.Set(L"mediaSize", 1);
        p.Run(L"mediaSource");
        EXPECT_EQ(p.S(L"mediaSize")->GetValue(), row.sizeAfter) << "source " << row.source;
        Names names = p.host.UpdatedNames();
        // Counts the one name instead of comparing the whole list, since the media-source rule
        // also refreshes the legend.
        EXPECT_EQ(std::count(names.begin(), names.end(), L"mediaSize"), row.refreshed ? 1 : 0) << "source " << row.source;
    }
}

// The tile starts in the opposite state in the first five rows, so the rule has to act for them to
// pass. The last row repeats the manual feed, which switches the tile off in the second row, and
// expects it to stay on without ticket generation.
TEST(DependencyVerifiers, TheCutSizeTileFollowsTheFeeder)
{
    struct Row {
        const wchar_t* printer;
        int source;
        bool enabledBefore, enabledAfter;
        bool ticketOff;
    };
    const Row rows[] = {
        { L"QW7000", 0, false, true, false }, // any source
        { L"QW7000", 7, true, false, false },  // manual feed
        { L"RCX700", 1, false, true, false }, // a roll
        { L"RCX700", 8, true, false, false }, // a cut-sheet tray
        { L"RCX700", 2, true, false, false }, // a roll the printer does not report
        { L"QW7000", 7, true, true, true },   // without ticket generation the tile keeps its state
    };
    for (const Row& row : rows) {
        Printer p(row.printer);
        vexa::IDynamicDeviceConfig* device = p.printer.Config()->GetDynamicDeviceConfig();
        // Reports two feeders, a roll as source 1 and a cut-sheet tray as source 8. Source 2 stays
        // unreported on purpose: its row expects the tile off although the source is a roll.
        device->addFeeder(0)->setMediaSource(1);
        device->addFeeder(1)->setMediaSource(8);
        if (row.ticketOff) {
            SettingStrategy* ticket = p.model.GetStrategy(L"ticketGeneration");
            // Checks that this printer has the setting at all; without it the row would prove
            // nothing about ticket generation.
            ASSERT_NE(ticket, nullptr);
            p.Set(L"ticketGeneration", 0);
        }
        p.Set(L"mediaSource", row.source);
        FakeToggle& cutSize = p.host.Tile(L"cutSize", row.enabledBefore);
        p.Run(L"mediaSource");
        EXPECT_EQ(cutSize.IsEnabled(), row.enabledAfter) << "source " << row.source;
    }
}

// Restricted printer models (overlaid code 57) keep "scale to media width" only with a definite
// media size, and not in the soft-proof window.
TEST(DependencyVerifiers, ScaleToMediaWidthOnRestrictedModels)
{
    struct Row {
        int code, mode, scale, size;
        std::vector<std::int32_t> loaded;
        std::size_t dynamicSizes;
        bool reset;
    };
    const Row rows[] = {
        { 57, 0, 1, 0, {}, 0, true },
        { 57, 1, 1, 0, {}, 0, false },
        { 6, 0, 1, 0, {}, 0, false },
        { 57, 0, 0, 0, {}, 0, false },
        { 57, 0, 2, 0, {}, 0, false },
        { 57, 0, 1, 1, { 2 }, 1, false },
        { 57, 0, 1, 1, { 2 }, 2, true },
        { 57, 0, 1, 1, { 2 }, 0, true },
        { 57, 0, 1, 1, { 3, 4 }, 0, true },
        { 57, 0, 1, 1, { 3 }, 0, false },
        { 57, 0, 1, 5, {}, 0, false },
    };
    // The configuration keeps plain pointers to these sizes, so they live outside the loops and
    // outlast each printer.
    NamedSize a(L"a"), b(L"b");
    for (const Row& row : rows) {
        // The rule hangs on two settings: a change of the scale or of the media size can break it.
        // Both verifiers therefore have to give the same result for each row.
        for (const wchar_t* verifier : { L"scaleMode", L"mediaSize" }) {
            SCOPED_TRACE(plat::ToUtf8(verifier) + " code " + std::to_string(row.code) + " mode "
                         + std::to_string(row.mode) + " scale " + std::to_string(row.scale) + " size "
                         + std::to_string(row.size) + " dynamic " + std::to_string(row.dynamicSizes));
            Printer p(L"QW7000", row.mode);
            p.Set(L"mediaSize", row.size);
            p.Set(L"scaleMode", row.scale);
            p.config.printerModel = row.code;
            p.config.loadedSizes = row.loaded;
            std::vector<vexa::IDynamicMediaSizeDescription*> sizes { &a, &b };
            // Cuts the two sizes down to 0, 1 or 2. A larger number in a row would append null
            // pointers.
            sizes.resize(row.dynamicSizes);
            p.config.dynamicSizes = sizes;
            // Has to be asked before the verifier runs: a reset sets the scale to 0, and for scale
            // 0 the answer is false.
            EXPECT_EQ(MustResetScaleToMediaWidth(&p.model, &p.host), row.reset);
            p.Run(verifier);
            EXPECT_EQ(p.S(L"scaleMode")->GetValue(), row.reset ? 0 : row.scale);
            Names names = p.host.UpdatedNames();
            EXPECT_EQ(std::count(names.begin(), names.end(), L"scaling"), row.reset ? 1 : 0);
        }
    }
}

// Mode 1 is the soft-proof window. Code 6 loses two tiles there, the restricted code 57 also
// rotation, mirror and scaling, and with scale 1 the media size as well.
TEST(DependencyVerifiers, SoftProofRestrictions)
{
    struct Row {
        int code, scale;
        std::vector<const wchar_t*> disabled;
    };
    const Row rows[] = {
        // Colour mode is off with a single colour feel; stamping always.
        { 6, 1, { L"colorMode", L"stamping" } },
        { 57, 0, { L"colorMode", L"stamping", L"rotation", L"mirror", L"scaling" } },
        // No printer host: the media source stays.
        { 57, 1, { L"colorMode", L"stamping", L"rotation", L"mirror", L"scaling", L"mediaSize" } },
    };
    const wchar_t* tiles[] = { L"colorMode", L"stamping", L"rotation", L"mirror", L"scaling", L"mediaSize",
                               L"mediaSource" };
    for (const Row& row : rows) {
        // Mode 0 runs the same cases and expects each tile to stay enabled, which shows that the
        // restrictions come from the window's mode and not from the printer code alone.
        for (int mode : { 0, 1 }) {
            Printer p(L"QW7000", mode);
            p.Set(L"scaleMode", row.scale);
            p.config.printerModel = row.code;
            std::map<std::wstring, FakeToggle*> toggles;
            for (const wchar_t* name : tiles)
                toggles[name] = &p.host.Tile(name, true);
            // No verifier in the chain belongs to "collate", so the restrictions must apply
            // whatever setting the run is for.
            p.Run(L"collate");
            for (const wchar_t* name : tiles) {
                // The names are compared as strings; comparing the wchar_t pointers would compare
                // addresses instead of text.
                bool disabled = mode == 1
                    && std::find_if(row.disabled.begin(), row.disabled.end(),
                                    [&](const wchar_t* d) { return std::wstring(d) == name; })
                        != row.disabled.end();
                EXPECT_EQ(toggles[name]->IsEnabled(), !disabled)
                    << plat::ToUtf8(name) << " code " << row.code << " scale " << row.scale << " mode " << mode;
            }
        }
    }
}

// The folding tile shows what the output delivery allows: a tile showing folding while the
// delivery is the top tray is refreshed; the delivery tile is refreshed when its text is stale.
TEST(DependencyVerifiers, FoldingAndDeliveryTilesFollowEachOther)
{
    struct Row {
        const wchar_t* verifier;
        const wchar_t* shown; // the text of the other tile
        Names updates;
    };
    const Row rows[] = {
        { L"outputDelivery", L"Fold", { L"folding", L"legendPosition" } },
        { L"outputDelivery", L"No folding", { L"legendPosition" } },
        { L"outputDelivery", L"Flat", { L"legendPosition" } },
        { L"folding", L"top tray", { L"legendPosition" } },
        { L"folding", L"back output", { L"outputDelivery", L"legendPosition" } },
    };
    for (const Row& row : rows) {
        Printer p(L"QW7000");
        p.Set(L"outputDelivery", 0);
        // Makes the tile of the other setting, not of the one verified: the folding rule looks at
        // the delivery tile, the delivery rule at the folding tile.
        p.host.Tile(std::wstring(row.verifier) == L"folding" ? L"outputDelivery" : L"folding", true, row.shown);
        p.Run(row.verifier);
        EXPECT_EQ(p.host.UpdatedNames(), row.updates) << plat::ToUtf8(row.verifier) << " " << plat::ToUtf8(row.shown);
    }
    // Without the tile the output-delivery rule does nothing at all.
    Printer p(L"QW7000");
    // Not even the legend is refreshed here, although each row with a tile above expects that.
    p.Run(L"outputDelivery");
    EXPECT_TRUE(p.host.updates.empty());
}

} // namespace
