// The rendering settings of a page, the decision engine over the authored selector program, and
// a raster page rendered through a controller into the stand-in renderer.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../redaz/tests/TestLogger.h"
#include "DocumentModel.h"
#include "MarbleSettings.h"
#include "PostProcessingManager.h"
#include "RenderingController.h"
#include "RenderingDecisionEngine.h"
#include "RenderingFixtures.h"
#include "TestRip.h"
#include "plat/test/TempRoot.h"
#include "quorb/Exceptions.h"

namespace {

using namespace rendering_test;
using quorb::rde::RdeConfig;
using quorb::rde::RenderingDecisionEngine;
using quorb::rde::RenderingRequest;
namespace fs = std::filesystem;

// Compares the level and the whole line, so a trailing space or newline in a logged text has to
// appear in the expected text too. Tests that know just the start of a line walk log.Lines()
// themselves.
bool Logged(redaz_test::PipedLogger& log, int level, const std::string& line)
{
    for (const auto& [lineLevel, text] : log.Lines())
        if (lineLevel == level && text == line)
            return true;
    return false;
}

// Runs a complete walk, since a fresh collector never asks to stop, and gives the values back in
// the order they were visited. The default selector takes in every kind of value.
std::vector<std::string> AllSettings(dadiz::IRenderingSettings& settings, std::int32_t selector = dadiz::settings_all)
{
    SettingsCollector collector;
    const std::uint32_t visited = settings.EnumerateRenderingSettings(collector, nullptr, selector);
    // The returned count has to equal the number of Visit calls, so a value that is counted but
    // not handed over, or handed over twice, fails in every test that uses this helper.
    EXPECT_EQ(visited, collector.values.size());
    return collector.values;
}

// With no parts in the request and none on the worlds, what remains is the delete area count, five
// values for each world and the resource path: 1 + 5 + 5 + 1 = 12.
TEST(RenderingSettings, BareRequestGivesTheWorldsExternsOnly)
{
    redaz_test::LogPipe log;
    World input(300, image::pixel_format_preview_rgb24, 200, 100), output(600, image::pixel_format_undefined, 400, 200);
    auto* request = new (true) Request;
    auto* settings = new (true) RenderingRequest(request, input, output, RdeConfig { "/res", "", "" });
    EXPECT_EQ(settings->SettingsCount(), 12u);
    // The values come sorted by name, so the whole list can be compared at once. The input format
    // is 0x80000180 read as a signed 32-bit integer: 2147484032 - 4294967296 = -2147483264. The
    // log line checked below shows the same value in hexadecimal.
    EXPECT_EQ(AllSettings(*settings),
        std::vector<std::string>({ "deleteArea.count=i:0", "input.bitmap.size.height.pixel=i:100",
            "input.bitmap.size.width.pixel=i:200", "input.format=i:-2147483264", "input.resolution.X=i:300",
            "input.resolution.Y=i:300", "output.bitmap.size.height.pixel=i:200", "output.bitmap.size.width.pixel=i:400",
            "output.format=i:0", "output.resolution.X=i:600", "output.resolution.Y=i:600", "resourcepath=s:/res" }));
    for (const char* line : { "No geometric transformations requested", "No color transformations requested",
             "No input profile defined", "No halftone info defined", "No contone info defined",
             "No output profile defined", "[RDE] Set extern \"input.format\" with value 0x80000180",
             "[RDE] the following externs have been set:\n", "resourcepath --> /res" })
        EXPECT_TRUE(Logged(*log, 100, line)) << line;
    // Just the settings are given up here: the request was handed over when they were constructed.
    // The marble tests differ, as they release the request themselves.
    settings->Discard();
}

// The marble facade's settings: only the output world's resolution and format and the request's
// parts; no input, no sizes, no resource path, no request properties.
TEST(MarbleSettings, BareRequestHoldsFourValues)
{
    redaz_test::LogPipe log;
    World output(600, image::pixel_format_undefined, 400, 200);
    auto* request = new (true) Request;
    // Set so that the count of four below also proves that request properties are not turned into
    // settings here.
    request->SetProperty("quality", "draft");
    auto* settings = new (true) quorb::vortel::marble::RenderingSettings(request, &output);
    EXPECT_EQ(settings->SettingsCount(), 4u);
    EXPECT_EQ(AllSettings(*settings),
        std::vector<std::string>(
            { "deleteArea.count=i:0", "output.format=i:0", "output.resolution.X=i:600", "output.resolution.Y=i:600" }));
    // The summary of externs that RenderingRequest writes to the log must not appear for these
    // settings.
    EXPECT_FALSE(Logged(*log, 100, "[RDE] the following externs have been set:\n"));
    // Settings and request are released separately, so the test's own reference to the request is
    // still its to give up.
    settings->release();
    request->release();
}

// Whatever delete area is asked for, the settings hand on the request's first.
TEST(MarbleSettings, EveryDeleteAreaIsTheFirst)
{
    // Records the index that really reaches the request. The base class answers null for any index
    // but 0, so passing on 2 or 7 unchanged would also show up as a null area.
    class Asked : public Request {
    public:
        std::vector<std::uint32_t> indexes;
        IDeleteArea* DeleteArea(std::uint32_t index) override
        {
            indexes.push_back(index);
            return Request::DeleteArea(index);
        }
    };
    redaz_test::LogPipe log;
    Area area(1.0, 2.0, 3.0, 4.0, 0.001);
    auto* request = new (true) Asked;
    request->areaCount = 3;
    request->area = &area;
    request->interleaving = 2;
    World output(300, image::pixel_format_undefined, 20, 20);
    auto* settings = new (true) quorb::vortel::marble::RenderingSettings(request, &output);
    EXPECT_EQ(settings->DeleteAreaCount(), 3u);
    EXPECT_EQ(settings->Interleaving(), 2u);
    // Index 2 is the last of the three areas and 7 lies beyond them; neither is refused, and both
    // reach the request as 0.
    for (const std::uint32_t index : { 0u, 2u, 7u }) {
        // Cleared on each round so that the calls made while the settings were built, or by an
        // earlier round, do not count.
        request->indexes.clear();
        EXPECT_EQ(settings->DeleteArea(index), &area) << index;
        EXPECT_EQ(request->indexes, std::vector<std::uint32_t> { 0 }) << index;
    }
    const std::vector<std::string> values = AllSettings(*settings);
    // The count stays at the requested 3 although the position comes from the first area alone.
    EXPECT_NE(std::find(values.begin(), values.end(), "deleteArea.count=i:3"), values.end());
    EXPECT_NE(std::find(values.begin(), values.end(), "deleteArea.position.x=d:1.000000"), values.end());
    settings->release();
    request->release();
}

// Parts that are there but empty: each says what it lacks and gives no extern.
TEST(RenderingSettings, EmptyPartsAreLoggedAndGiveNoExterns)
{
    redaz_test::LogPipe log;
    // An object without content takes a different branch from a null pointer: the bare request
    // logs "No geometric transformations requested", this one reports a missing chain.
    Geometry geometry; // no chain
    Colour colour; // no transformation profile
    auto* request = new (true) Request;
    request->geometry = &geometry;
    request->colour = &colour;
    // Count and area are independent fields of the fixture, which makes it possible to announce an
    // area and then answer null for it.
    request->areaCount = 1; // and no area behind it
    Profile noUrl;
    Halftone halftone; // neither curves nor matrices
    World input(300, image::pixel_format_preview_rgb24, 10, 10), output(600, image::pixel_format_undefined, 20, 20);
    input.profile = &noUrl;
    output.profile = &noUrl;
    output.halftone = &halftone;
    auto* settings = new (true) RenderingRequest(request, input, output, RdeConfig { "/res", "", "" });
    for (const char* line :
        { "No geometric transformations chain defined - default values will be applied", "No transfo profile defined",
            "delete area requested, but the RR sent a null pointer", "No input profile URL defined",
            "No output profile URL defined", "No transfer curves defined", "No halftoning matrices defined" })
        EXPECT_TRUE(Logged(*log, 100, line)) << line;
    // A prefix stands for a whole family of names, so geometrictransfo also rules out
    // geometrictransfo.shift.X. Here rfind with position 0 gives 0 exactly when the value starts
    // with the prefix.
    const std::vector<std::string> values = AllSettings(*settings);
    for (const char* prefix : { "geometrictransfo", "colortransfo.profile", "deleteArea.position", "input.profile",
             "output.profile", "output.transfercurves", "output.matrices" })
        for (const std::string& value : values)
            EXPECT_NE(value.rfind(prefix, 0), 0u) << value;
    // The count is still handed on as requested, even though no area could be read and no position
    // was set.
    EXPECT_NE(std::find(values.begin(), values.end(), "deleteArea.count=i:1"), values.end());
    settings->Discard();
}

TEST(RenderingSettings, EveryPartOfTheRequestBecomesExterns)
{
    redaz_test::LogPipe log;
    TestChain chain;
    // Multiplies the shift entries: type 4 with 2.5 becomes 2.5 * 10 = 25, the
    // geometrictransfo.shift.X expected below. Scaling and rotation values are not multiplied.
    chain.shift = 10.0;
    // In order: a shift along X, a scaling along Y, a type that is not known, an entry that is not
    // present, and two rotations. The 90 of the absent entry must not be counted, which leaves
    // rotations of 90 and 45.
    chain.entries = { { true, 4, 2.5 }, { true, 3, 1.5 }, { true, 9, 7.0 }, { false, 1, 90.0 }, { true, 1, 90.0 },
        { true, 1, 45.0 } };
    Geometry geometry;
    geometry.chain = &chain;
    Profile noUrl;
    Colour colour;
    // One intent gives two externs, output.renderingintent and colortransfo.renderingintent, both
    // 2.
    colour.intent = 2;
    colour.bpc = true;
    colour.profile = &noUrl;
    Area area(1.0, 2.0, 3.0, 4.0, 0.001);
    auto* request = new (true) Request;
    request->geometry = &geometry;
    request->colour = &colour;
    request->areaCount = 3;
    request->area = &area;
    request->SetProperty("quality", "draft");
    // Uses a name that the configuration also fills, so the extern ends up with two values: /res
    // from the configuration first, then /other.
    request->SetProperty("resourcepath", "/other");
    Profile inputProfile, outputProfile;
    inputProfile.url = "in.icc";
    outputProfile.url = "out.icc";
    Halftone halftone;
    // The matrices stay null, so one halftone object covers both a present and a missing resource.
    halftone.curves = "curves.txt";
    // Present but without curves, which has to give a log line and no
    // output.blackgenerationcurves.
    Contone contone;
    // The format is given as a number: 35 is logged as 0x23 further down.
    World input(300, image::predef_pixel_format_type(35), 10, 10), output(600, image::pixel_format_undefined, 20, 20);
    input.profile = &inputProfile;
    output.profile = &outputProfile;
    output.halftone = &halftone;
    output.contone = &contone;
    auto* settings = new (true) RenderingRequest(request, input, output, RdeConfig { "/res", "", "" });

    const std::vector<std::string> values = AllSettings(*settings);
    for (const char* expected : { "geometrictransfo.shift.X=d:25.000000", "geometrictransfo.scaling.Y=d:1.500000",
             "output.renderingintent=i:2", "colortransfo.renderingintent=i:2", "colortransfo.blackpointcompensation=b:1",
             "colortransfo.invertcolors=b:0", "deleteArea.count=i:3", "deleteArea.position.x=d:1.000000",
             "deleteArea.position.y.coef=d:0.001000", "deleteArea.size.height=d:4.000000", "quality=s:draft",
             "input.profile=s:in.icc", "output.profile=s:out.icc", "output.transfercurves=s:curves.txt" })
        EXPECT_NE(std::find(values.begin(), values.end(), expected), values.end()) << expected;
    // A name set twice keeps both values in order; an unknown type and an empty entry set nothing.
    const auto rotations = std::count_if(values.begin(), values.end(),
        [](const std::string& v) { return v.rfind("geometrictransfo.rotation=", 0) == 0; });
    // The two present rotations both count. A total of 3 would mean that the absent entry had been
    // read, a total of 1 that the later rotation had replaced the earlier one.
    EXPECT_EQ(rotations, 2);
    // The visitor gets the plain name for a repeated extern; the numbered form resourcepath[2]
    // appears in the log alone.
    EXPECT_NE(std::find(values.begin(), values.end(), "resourcepath=s:/other"), values.end());
    // The equals sign is added so that the full name is compared, not a prefix that a longer name
    // could share.
    for (const char* absent : { "colortransfo.profile", "output.matrices", "output.blackgenerationcurves" })
        EXPECT_TRUE(std::none_of(values.begin(), values.end(),
            [&](const std::string& v) { return v.rfind(std::string(absent) + "=", 0) == 0; }))
            << absent;

    // These lines mix two formats: the line for setting a real has six decimals in quotes, as in
    // "25.000000", while the summary prints the short form, as in 45 for the second rotation.
    for (const char* line : { "[RDE] Bad transfo type", "[RDE] Set extern \"geometrictransfo.shift.X\" with value \"25.000000\"",
             "[RDE] No transfo profile URL defined", "requested delete area count = 3, only the first one is accepted",
             "delete area requested coef width = 0.001000", "[RDE] Set extern \"resourcepath[2]\" with value \"/other\"",
             "[RDE] Set extern \"input.format\" with value 0x23", "No halftoning matrices defined",
             "No black generation resources defined", "resourcepath[1] --> /res", "resourcepath[2] --> /other",
             "colortransfo.blackpointcompensation --> 1", "geometrictransfo.rotation[2] --> 45" })
        EXPECT_TRUE(Logged(*log, 100, line)) << line;

    // One kind at a time; a visitor that stops still gets the rest of its name's values.
    for (const std::string& value : AllSettings(*settings, dadiz::settings_integers))
        EXPECT_NE(value.find("=i:"), std::string::npos) << value;
    // DeleteArea passes through to the client's request.
    EXPECT_EQ(settings->DeleteArea(0), &area);
    // The two worlds are used again for the next settings, so they must outlive this call; they
    // live on the test's stack.
    settings->Discard();

    // A visitor that stops still gets the other values of its name, then the walk ends.
    TestChain rotations2;
    // Gives three reals: two under geometrictransfo.rotation and, with the default shift factor of
    // 1, 2.5 under geometrictransfo.shift.X, which sorts after them.
    rotations2.entries = { { true, 1, 90.0 }, { true, 1, 45.0 }, { true, 4, 2.5 } };
    geometry.chain = &rotations2;
    auto* chained = new (true) Request;
    chained->geometry = &geometry;
    auto* reals = new (true) RenderingRequest(chained, input, output, RdeConfig {});
    SettingsCollector stopping;
    // The collector answers false from the first value on. The walk still delivers 45 because it
    // shares its name with 90, then ends before the shift, so the count is 2 and not 3.
    stopping.stopAfter = 1;
    EXPECT_EQ(reals->EnumerateRenderingSettings(stopping, nullptr, dadiz::settings_reals), 2u);
    EXPECT_EQ(stopping.values, std::vector<std::string>({ "geometrictransfo.rotation=d:90.000000",
                                   "geometrictransfo.rotation=d:45.000000" }));
    reals->Discard();
}

// --- the decision engine ---------------------------------------------------------------------

// A renderer that records its configurations and gives a control that ends at once.
class RecordingRenderer : public extends<dadiz::IBitmapRenderer> {
public:
    std::vector<std::string> configured;
    // Set to false to play a renderer that refuses its datapath file; the path is recorded all the
    // same.
    bool accept { true };
    int renders { 0 };
    IRenderingControl* Render(image::io::ITiledBitmapInputStream* stream, dadiz::IRenderingSettings* settings,
        ITileConsumer*, std::uint64_t) override
    {
        ++renders;
        stream->release();
        settings->Discard();
        return nullptr;
    }
    bool Configure(const char* path) override
    {
        // Keeps the file name alone, since the folder is a temporary one that differs from run to
        // run.
        configured.push_back(fs::path(path).filename().string());
        return accept;
    }
};

// The factory below is a plain function, so it reaches the fixture's renderer through this
// pointer, which SetUp sets before any engine is built.
RecordingRenderer* g_renderer = nullptr;
dadiz::IBitmapRenderer* CreateRecording(const char* configuration, void*)
{
    // The string comes from the configuration copied in SetUp, so this also checks that the engine
    // hands it on.
    EXPECT_STREQ(configuration, "standin");
    g_renderer->duplicate(); // the engine's reference
    return g_renderer;
}

// The authored decision resources, copied to a folder of the test's own.
class DecisionEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Working on a copy lets tests rewrite or delete the selector without touching the source
        // tree.
        m_resources = m_root.path() / "rde";
        // Without the recursive option fs::copy takes the files directly inside the folder and
        // skips nested folders, so resources have to lie flat.
        fs::copy(fs::path(QEL_SOURCE_DIR) / "rendering/tiling/tests/data/rde", m_resources);
        // Appends to the copied file, as the folder is not known until now. The temporary stream
        // closes at the end of the statement, so the line is on disk before an engine reads it.
        std::ofstream(m_resources / "rde.properties", std::ios::app) << "rde.config.resourcepath = " << m_resources.string() << "\n";
        g_renderer = &m_renderer;
    }
    std::string Config() const { return (m_resources / "rde.properties").string(); }
    // Opening for output empties the file, so the program replaces the copied one. An engine
    // compiles its selector while it is constructed, so this has to come before the engine.
    void WriteSelector(const std::string& program) { std::ofstream(m_resources / "selector.dp") << program; }

    // A model with one page: its stream and its input world.
    static documentmodel::DocumentModel* PageModel(int resolution, std::uint32_t* index)
    {
        // The caller owns the returned model and releases it. The index given back through the
        // pointer is what CreateController needs to find the page.
        auto* model = new (true) documentmodel::DocumentModel;
        *index = model->Add(new (true) testrip::TileStream({ 40, 30, 40, 16, resolution }),
            new (true) World(resolution, image::pixel_format_preview_rgb24, 40, 30));
        return model;
    }

    plat::test::TempRoot m_root;
    fs::path m_resources;
    RecordingRenderer m_renderer;
};

TEST_F(DecisionEngine, SelectorChoosesTheRenderersDatapath)
{
    redaz_test::LogPipe log;
    // One engine serves all rows: the program is compiled once, then run again for each controller
    // with that page's externs.
    RenderingDecisionEngine engine(Config(), CreateRecording);
    struct Row {
        const char* name;
        int resolution;
        const char* quality;
        bool colour, invert;
        const char* datapath;
    };
    // The rows also show which rule wins. The third has the 600 dpi that gives fine.datapath in
    // the second, yet draft quality leads to draft.datapath. The last two differ in the invert
    // flag alone, so that flag decides between them.
    const Row rows[] = {
        { "a page at 300 dpi", 300, nullptr, false, false, "page.datapath" },
        { "a finer input", 600, nullptr, false, false, "fine.datapath" },
        { "a request property", 600, "draft", false, false, "draft.datapath" },
        { "the colour transformation", 150, "best", true, true, "inverted.datapath" },
        { "colours kept", 150, "best", true, false, "page.datapath" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::uint32_t index = 0;
        documentmodel::DocumentModel* model = PageModel(row.resolution, &index);
        Colour colour;
        colour.invert = row.invert;
        auto* request = new (true) Request;
        // A null quality leaves the property unset, which is not the same as setting an empty one.
        if (row.quality)
            request->SetProperty("quality", row.quality);
        // Without this the request has no colour transformation at all, so the first three rows
        // run the selector without the colour externs.
        if (row.colour)
            request->colour = &colour;
        m_renderer.configured.clear();
        rde::RenderingController* controller
            = engine.CreateController(model, request, new (true) World(600, image::pixel_format_undefined, 80, 60), index);
        ASSERT_NE(controller, nullptr);
        // Exactly one entry is expected: a decision configures the renderer once, with the file
        // the selector named.
        EXPECT_EQ(m_renderer.configured, std::vector<std::string>({ row.datapath }));
        EXPECT_TRUE(Logged(*log, 100, "[RDE] Datapath is " + (m_resources / row.datapath).string()));
        // Before a rendering started the controller answers for itself.
        EXPECT_EQ(controller->ErrorCode(), 1);
        EXPECT_EQ(controller->ErrorText(), nullptr);
        // Has to come back at once although the timeout is infinite, because there is no rendering
        // to wait for.
        EXPECT_FALSE(controller->WaitOne(threading::kInfinite));
        // A renderer that gives no control: the page is not rendered.
        EXPECT_EQ(controller->StartRendering(nullptr, 0), nullptr);
        controller->release();
        model->release();
    }
    // Without a page only the resource path is known.
    m_renderer.configured.clear();
    PostProcessingManager* manager = engine.CreatePostProcessingManager(nullptr);
    ASSERT_NE(manager, nullptr);
    // The selector runs here too, but without externs for an input or a request, and it then picks
    // preview.datapath.
    EXPECT_EQ(m_renderer.configured, std::vector<std::string>({ "preview.datapath" }));
    manager->Discard();
}

TEST_F(DecisionEngine, FailuresAreLoggedAndRefused)
{
    redaz_test::LogPipe log;
    struct Row {
        const char* name;
        const char* program;
        const char* logged;
    };
    const Row rows[] = {
        { "no string", "function getdatapath() { return 3; }", "RZMU selector file error: no datapath defined" },
        { "nothing returned", "function getdatapath() { var a = 1; }",
            "RZMU selector file error: no datapath defined" },
        // Without getdatapath the run starts at address 0, the program's entry call, which leaves no string.
        { "no getdatapath", "function other() { return \"x.datapath\"; }",
            "RZMU selector file error: no datapath defined" },
        { "a missing extern", "function getdatapath()\n{\n    return extern(\"nothere\");\n}\n",
            "[Vortel::RDE::Code] Execute getdatapath failed:( line 3: Unknown extern/property/parameter read access "
            "('nothere'))." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSelector(row.program);
        // Built anew for each row, because the selector written just before is read during
        // construction.
        RenderingDecisionEngine engine(Config(), CreateRecording);
        // Drops what construction logged, so the checks below see the lines of this decision
        // alone.
        log->Clear();
        std::uint32_t index = 0;
        documentmodel::DocumentModel* model = PageModel(300, &index);
        EXPECT_EQ(engine.CreateController(model, new (true) Request, new (true) World(600, image::pixel_format_undefined, 1, 1), index),
            nullptr);
        EXPECT_TRUE(Logged(*log, 400, row.logged));
        bool caught = false;
        // Matches the start of the line, as the text after it depends on which program failed.
        for (const auto& [level, line] : log->Lines())
            caught = caught || (level == 400 && line.rfind("[RenderingDecisionEngine::CreateController] Exception caught: Execute failed: ", 0) == 0);
        EXPECT_TRUE(caught);
        // The same failure surfaces in two ways: CreateController logs it and returns null, while
        // CreatePostProcessingManager lets the exception out to its caller.
        try {
            engine.CreatePostProcessingManager(nullptr);
            // Reached when nothing was thrown; without it a call that wrongly succeeds would pass
            // unnoticed.
            ADD_FAILURE();
        } catch (const ISystemException& error) {
            EXPECT_EQ(std::string(error.Message()).rfind("Execute failed: ", 0), 0u) << error.Message();
        }
        model->release();
    }

    // Construction: a selector that does not compile, one that cannot be read, a configuration
    // that cannot be found.
    WriteSelector("function getdatapath() { return ; }");
    log->Clear();
    try {
        RenderingDecisionEngine engine(Config(), CreateRecording);
        ADD_FAILURE();
    } catch (const ISystemException& error) {
        const std::string compile
            = "[Code] Compilation of selector file " + (m_resources / "selector.dp").string() + " failed!";
        // A compile error is reported twice, as a log line of its own and inside the message of
        // the exception.
        EXPECT_TRUE(Logged(*log, 400, compile)) << compile;
        EXPECT_NE(std::string(error.Message()).find(compile), std::string::npos) << error.Message();
    }
    // With the file gone the failure moves from compiling to reading, which has a message of its
    // own.
    fs::remove(m_resources / "selector.dp");
    try {
        RenderingDecisionEngine engine(Config(), CreateRecording);
        ADD_FAILURE();
    } catch (const ISystemException& error) {
        EXPECT_STREQ(error.Message(), "[RDE::RDE] Code was not generated properly. [Code::File2String] Error with input file");
    }
    // A named configuration that does not exist is an argument error, unlike the system errors for
    // selector problems above.
    EXPECT_THROW(RenderingDecisionEngine((m_resources / "missing.properties").string(), CreateRecording), IArgumentException);
    // The call returns the new count: the fixture's own reference plus the one just taken makes 2.
    // One reference kept by any of the engines, including those whose construction threw, would
    // make it 3.
    EXPECT_EQ(m_renderer.duplicate(), 2); // every renderer the engines made was given back
    m_renderer.release();
}

TEST_F(DecisionEngine, ControllerRefusals)
{
    redaz_test::LogPipe log;
    RenderingDecisionEngine engine(Config(), CreateRecording);
    std::uint32_t index = 0;
    documentmodel::DocumentModel* model = PageModel(300, &index);
    int discards = 0;
    class CountedWorld : public World {
    public:
        // Points to the test's counter, which outlives the world, so the total can be read after
        // the worlds are gone.
        int* discards;
        explicit CountedWorld(int* counter) : World(1, image::pixel_format_undefined, 1, 1), discards(counter) { }
        // The count is raised first, so the member is not read after the base Discard has run.
        void Discard() override { ++*discards, World::Discard(); }
    };
    // A bad index runs no selector; the output world is given up on every path.
    EXPECT_EQ(engine.CreateController(model, new (true) Request, new (true) CountedWorld(&discards), 0xFFFFFFFFu), nullptr);
    EXPECT_TRUE(Logged(*log, 400, "[RenderingDecisionEngine::CreateController] Cannot create rendering controller. Reason: bad index"));
    // Index 5 is an ordinary number that the one-page model does not hold; it gets past the bad
    // index check and fails later, for want of a stream.
    EXPECT_EQ(engine.CreateController(model, new (true) Request, new (true) CountedWorld(&discards), 5), nullptr);
    EXPECT_TRUE(Logged(*log, 400, "[RenderingDecisionEngine::CreateController] No bitmap stream available: cannot create a raster renderer"));
    // Neither refusal got as far as configuring the renderer.
    EXPECT_TRUE(m_renderer.configured.empty());
    m_renderer.accept = false;
    EXPECT_EQ(engine.CreateController(model, new (true) Request, new (true) CountedWorld(&discards), index), nullptr);
    EXPECT_TRUE(Logged(*log, 400, "[RenderingDecisionEngine::CreateController] Cannot configure the bitmap renderer with file "
            + (m_resources / "page.datapath").string()));
    // Three calls were refused, for the bad index, the unknown page and the rejected datapath, and
    // each gave its output world up once.
    EXPECT_EQ(discards, 3);
    // The manager is made even when the renderer refuses its datapath.
    PostProcessingManager* manager = engine.CreatePostProcessingManager(nullptr);
    EXPECT_NE(manager, nullptr);
    // The message ends in a space, which the exact comparison in Logged needs.
    EXPECT_TRUE(Logged(*log, 100, "[RenderingDecisionEngine::CreatePostProcessingManager] BitmapRenderer has NOT been configured "));
    manager->Discard();

    m_renderer.accept = true;
    manager = engine.CreatePostProcessingManager(nullptr);
    EXPECT_TRUE(Logged(
        *log, 100, "[RenderingDecisionEngine::CreatePostProcessingManager] BitmapRenderer has been configured "));
    manager->Discard();

    // A controller its page still holds outlives the next decision.
    rde::RenderingController* first = engine.CreateController(model, new (true) Request, new (true) CountedWorld(&discards), index);
    rde::RenderingController* second = engine.CreateController(model, new (true) Request, new (true) CountedWorld(&discards), index);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->duplicate(), 2); // the page's and this one: the engine gave its own up
    // Two releases are needed: one for the reference taken by duplicate in the check above, one
    // for the reference CreateController returned.
    first->release();
    first->release();
    second->release();
    model->release();
}

TEST(DecisionEngineWithoutConfiguration, EmptyPathFindsNoSelector)
{
    plat::test::TempRoot root;
    redaz_test::LogPipe log;
    // No configuration file: the selector is looked up as "/" and the file name, here empty.
    EXPECT_THROW(RenderingDecisionEngine("", nullptr), ISystemException);
}

// --- a raster page through a controller into the stand-in renderer ----------------------------

class StandInLibrary {
public:
    // RTLD_NOW resolves all symbols while loading, so an unresolved function shows as a null
    // handle here and not as a crash during rendering. The handle is not closed, which keeps the
    // renderer's code mapped until the process ends.
    StandInLibrary() : m_library(::dlopen((std::string(QEL_BIN_DIR) + "/qelplt_bitmaprenderer.so").c_str(), RTLD_NOW | RTLD_LOCAL)) { }
    dadiz::CreateBitmapRendererFunction Create() const
    {
        // A library that did not load and a missing symbol both give null; the test then stops and
        // prints dlerror.
        return m_library ? reinterpret_cast<dadiz::CreateBitmapRendererFunction>(::dlsym(m_library, "CreateBitmapRenderer"))
                         : nullptr;
    }

private:
    void* m_library;
};

class CompletionConsumer : public extends<ITileConsumer> {
public:
    // Atomic because one consumer serves both renderings, whose callbacks may arrive on different
    // threads.
    std::atomic<int> completed { 0 };
    // The consumer is handed a reference with each tile and has to give it back.
    void ConsumeTile(image::ITile* tile) override { tile->release(); }
    void RenderingStarted(std::uint64_t) override { }
    void RenderingCompleted(std::uint64_t) override { ++completed; }
    void RenderingAborted(std::uint64_t) override { }
    void RenderingError(std::int32_t, const char*, const char*, std::uint64_t) override { }
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }
};

TEST_F(DecisionEngine, RasterPagesRenderThroughControllersFromTwoThreads)
{
    StandInLibrary library;
    ASSERT_NE(library.Create(), nullptr) << ::dlerror();
    RenderingDecisionEngine engine(Config(), library.Create());
    CompletionConsumer consumer;
    struct Job {
        int resolution;
        const char* output;
        // Written by the job's own thread and read after the joins, so it needs no lock.
        bool rendered { false };
    } jobs[] = { { 300, "page.tif" }, { 600, "fine.tif" } };
    // Results go into the job instead of being asserted here, so the checks all run on the main
    // thread.
    const auto render = [&](Job& job) {
        std::uint32_t index = 0;
        documentmodel::DocumentModel* model = PageModel(job.resolution, &index);
        rde::RenderingController* controller = nullptr;
        IRenderingControl* control = nullptr;
        {
            // The renderer renders with its last configuration: decide and start together.
            std::lock_guard lock(engine.DecisionLock());
            // Both threads share one engine and one renderer. If the lock were let go between
            // these two calls, the other thread could configure its own datapath first, and this
            // page would be rendered with that one.
            controller = engine.CreateController(
                model, new (true) Request, new (true) World(600, image::pixel_format_undefined, 80, 60), index);
            control = controller ? controller->StartRendering(&consumer, 1) : nullptr;
        }
        // Waits outside the lock, so one page can render while the other is being decided. A
        // missing controller or control leaves rendered false through the short circuit.
        job.rendered = control && control->WaitOne(threading::kInfinite)
            && control->State() == processing::rendering::rendering_completed;
        if (controller)
            controller->release();
        model->release();
    };
    std::thread first(render, std::ref(jobs[0]));
    std::thread second(render, std::ref(jobs[1]));
    // Both threads have to end before the jobs and the count are read, and before the engine and
    // the consumer go out of scope.
    first.join();
    second.join();
    EXPECT_EQ(consumer.completed, 2);
    for (const Job& job : jobs) {
        EXPECT_TRUE(job.rendered) << job.output;
        // Error output is merged in, so a missing file or tool shows up in the failure text.
        const std::string info = plat::test::CaptureShell("tiffinfo '" + (m_resources / job.output).string() + "' 2>&1");
        // The size is that of the input page, 40 by 30, not the 80 by 60 of the output world.
        EXPECT_NE(info.find("Image Width: 40 Image Length: 30"), std::string::npos) << info;
        // Ties each file to its own job: finding 300 in fine.tif, or 600 in page.tif, would mean
        // that the two decisions had been mixed up.
        EXPECT_NE(info.find("input.resolution.X=" + std::to_string(job.resolution)), std::string::npos) << info;
    }
}

} // namespace
