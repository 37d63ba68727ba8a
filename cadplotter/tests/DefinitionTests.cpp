/*
 * Checks what the plug-in's plotter definition reports and configures for seven kinds of scripted
 * printer driver. Script loads one table row into a fresh Host and defines the plotter; a test
 * then asks the definition for its capabilities, configuration or validator and compares them with
 * that row's expected values. Host is rebuilt for each case, so nothing a driver answered carries
 * over to the next. The last two tests need no row: they check the plug-in's description and path,
 * and a failed allocation.
 */
#include "PlotterTestSupport.h"

#include "devmode/DevMode.h"

#include <string>

namespace {

using heidi::ScriptedPrinter;
using Kind = ScriptedPrinter::Kind;
using plottertest::Host;

// One printer driver per row; the new-protocol driver's 6006 answers ISM 11, OLE 22.
struct DriverRow {
    const char* name;
    Kind kind;
    std::int32_t legacyQuality;
    bool noDc;
    int tableResult; // a legacy driver's result for 6005 (1 in its area when nonzero)
};
// Rows are matched by position: three tests index their own expected arrays with &d - kDrivers.
// Adding, removing or moving a row here needs the same change in all three arrays, or drivers are
// checked against another row's values.
const DriverRow kDrivers[] = {
    { "legacy, own tables", Kind::Legacy, 0, false, 0 },
    { "legacy answering 6000", Kind::Legacy, 1, false, 0 },
    { "new protocol", Kind::NewProtocol, 0, false, 0 },
    { "new protocol answering 6004", Kind::NewZero, 0, false, 0 },
    { "silent", Kind::Silent, 0, false, 0 },
    { "no DC", Kind::NewProtocol, 0, true, 0 },
    { "legacy, 6005 fails with -1 and a nonzero area", Kind::Legacy, 0, false, -1 },
};

void Script(Host& host, const DriverRow& d)
{
    // The printer's answers must be in place before Define, because defining the plotter already
    // sends escapes to the driver.
    host.printer->kind = d.kind;
    host.printer->legacyQuality = d.legacyQuality;
    host.printer->legacyTableResult = d.tableResult;
    host.printer->maxMem[0] = 11;
    host.printer->maxMem[1] = 22;
    host.session->Define({});
    // Switched on only after Define, so the definition exists and just the DC creations that
    // follow it fail.
    host.printer->failCreateDc = d.noDc;
}

TEST(PlotterDefinition, LegacyDriversLoseTwoResolutionColourMemoryItems)
{
    // False for the two rows whose driver answers 6000 or 6004 with fixed factors; the other
    // legacy rows keep items 11 and 12.
    const bool legacyItemsKept[] = { true, false, true, false, true, true, true };
    for (const DriverRow& d : kDrivers) {
        SCOPED_TRACE(d.name);
        Host host;
        Script(host, d);
        GDI_Caps_Loader* loader = host.session->NewCapsLoader();
        ASSERT_NE(loader, nullptr);
        host.session->LoadCapabilities(*loader);
        HT_GDI_Plotter_Capabilities* caps = host.session->definition->get_plotter_capabilities();
        HT_ResColorMem_Capabilities* items = caps->get_res_color_mem_capabilities();
        const bool kept = legacyItemsKept[&d - kDrivers];
        EXPECT_EQ(items->items[11], kept);
        EXPECT_EQ(items->items[12], kept);
        EXPECT_FALSE(items->items[15]);
        EXPECT_TRUE(items->items[10]);
        HT_Meta_Capabilities* meta = host.session->definition->get_meta_capabilities();
        EXPECT_FALSE(meta->capabilities[3]);
        EXPECT_TRUE(meta->capabilities[2]);
        // The objects handed out by the get_ calls are released with ht_drop, while the loader is
        // deleted directly.
        ht_drop(meta);
        ht_drop(items);
        ht_drop(caps);
        delete loader;
    }
}

TEST(PlotterDefinition, DevmodeConfigurationTakesTheDriversMemoryDefaults)
{
    struct Expect {
        bool applied;
        std::int32_t ism, ole;
    };
    // The no-DC row is scripted with 11 and 22 like the new-protocol row, but expects no defaults
    // here because the driver cannot be asked.
    const Expect expected[] = { { true, 4, 6 }, { false, 0, 0 }, { true, 11, 22 }, { false, 0, 0 }, { true, 4, 6 },
        { false, 0, 0 }, { true, 4, 6 } };
    for (const DriverRow& d : kDrivers) {
        for (bool apply : { true, false }) {
            SCOPED_TRACE(std::string(d.name) + (apply ? " applied" : " checked only"));
            Host host;
            Script(host, d);
            HT_GDI_Plotter_Definition& definition = *host.session->definition;
            plat::DEVMODEW devmode {};
            EXPECT_TRUE(definition.DevmodeConfigure(&devmode, apply));
            EXPECT_EQ(definition.devmode_configured, 1);
            const Expect& e = expected[&d - kDrivers];
            HT_GDI_Plotter_Configuration* configuration = definition.get_plotter_configuration();
            HT_ResColorMem_Configuration* memory = configuration->get_res_color_mem_configuration();
            // Values are written only when apply is set: the legacy row gives 4 and 6 when
            // applied, and 0 and 0 when only checked.
            EXPECT_EQ(memory->ism_max_mem, apply ? e.ism : 0);
            EXPECT_EQ(memory->ole_max_mem, apply ? e.ole : 0);
            HT_GDI_ResColorMem_Validator* validator = definition.get_plotter_validator();
            ASSERT_NE(validator, nullptr);
            // The validator's run depends on the driver row alone, not on apply, so a check-only
            // call still records one.
            ASSERT_EQ(validator->checks.size(), e.applied ? 1u : 0u);
            if (e.applied) {
                EXPECT_EQ(validator->checks[0].first, 0);
                EXPECT_EQ(validator->checks[0].last, 3);
                EXPECT_TRUE(validator->checks[0].fix);
                EXPECT_TRUE(validator->checks[0].checking);
            }
            // The flag was true while the check was recorded and must be down again once
            // DevmodeConfigure returns.
            EXPECT_FALSE(validator->checking);
            ht_drop(validator);
            ht_drop(memory);
            ht_drop(configuration);
        }
    }
}

TEST(PlotterDefinition, ValidatorDefaultsComeFromTheDriver)
{
    // Without a DC the defaults are 6 and 6, unlike the silent driver's 4 and 6, although
    // DevmodeConfigure applies nothing for that row.
    const std::int32_t expected[][2] = { { 4, 6 }, { 0, 0 }, { 11, 22 }, { 0, 0 }, { 4, 6 }, { 6, 6 }, { 4, 6 } };
    for (const DriverRow& d : kDrivers) {
        SCOPED_TRACE(d.name);
        Host host;
        Script(host, d);
        HT_GDI_ResColorMem_Validator* validator = host.session->definition->get_plotter_validator();
        validator->set_ISM_max_mem_to_default();
        validator->set_OLE_max_mem_to_default();
        HT_GDI_Plotter_Configuration* configuration = host.session->definition->get_plotter_configuration();
        HT_ResColorMem_Configuration* memory = configuration->get_res_color_mem_configuration();
        EXPECT_EQ(memory->ism_max_mem, expected[&d - kDrivers][0]);
        EXPECT_EQ(memory->ole_max_mem, expected[&d - kDrivers][1]);
        // Setting the two defaults must mark exactly their items, 5 and 6, as changed and valid;
        // the neighbouring item 4 shows that the marking does not spill over.
        for (int item : { 5, 6 }) {
            EXPECT_TRUE(memory->changed[item]);
            EXPECT_TRUE(memory->valid[item]);
        }
        EXPECT_FALSE(memory->changed[4]);
        ht_drop(memory);
        ht_drop(configuration);
        ht_drop(validator);
    }
}

TEST(PlotterDefinition, DescriptionAndDriverPathAreThePlugIns)
{
    Host host;
    host.session->Define({});
    EXPECT_EQ(std::wstring(host.session->definition->driver_description().text()), L"Optimized driver - by Qel.");
    HT_String path;
    ASSERT_EQ(host.session->definition->driver_path(path), 1);
    EXPECT_EQ(std::filesystem::path(path.text()), host.folder / "qelgdi102.so");
}

TEST(PlotterDefinition, DefinitionIsNullWhenItsAllocationFails)
{
    Host host;
    // Zero makes the very next allocation fail. The setting is static, so it is put back to -1
    // before the result is checked and cannot leak into later tests.
    HT_Object::fail_allocation_after(0);
    HT_GDI_Plotter_Definition* definition = host.session->device->create_plotter_definition();
    HT_Object::fail_allocation_after(-1);
    EXPECT_EQ(definition, nullptr);
}

} // namespace
