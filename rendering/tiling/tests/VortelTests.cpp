// The tiling engine loaded by path as the tessel manager loads it, configured from files of the
// test's own, with the RIP plug-in of the scripted engine. Each test loads the library afresh and
// checks that freeing it unloads it; log lines come through the engine's PipeLog.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "../../redaz/tests/TestLogger.h"
#include "quorb/Exceptions.h"
#include "quorb/IFramework.h"
#include "quorb/io/Streams.h"
#include "vortel/IVortel.h"
#include "RenderingFixtures.h"
#include "TestRip.h"
#include "plat/test/TempRoot.h"
#include "vortel/IEnamel.h"
#include "vortel/IPorcelain.h"
#include "vortel/IMarble.h"
#include <thread>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::pair<int, std::string>>;
using namespace quorb::vortel;

const fs::path kEngine = fs::path(QEL_BIN_DIR) / "qelkpx2packaging" / "qelplt_vortel.so";
// The plug-in lies in a test folder of its own and not beside the engine, so the engine can find
// it only through the path written in the configuration.
const fs::path kPlugIn = fs::path(QEL_TEST_BIN_DIR) / "tesselroad" / "qelkpx2packaging" / "qelplt_REDAZ.so";
const fs::path kRendererLibrary = fs::path(QEL_BIN_DIR) / "qelplt_bitmaprenderer.so";
// The value has no meaning to the engine here; it only has to come back unchanged in the
// consumer's callbacks.
constexpr std::uint64_t kHint = 305419896;

// The client's consumer: keeps the inked area of the page it gets.
class Consumer : public quorb::extends<tessel::IPageConsumer> {
public:
    // The page is the consumer's to discard, so what the tests compare is copied out first. The
    // lock is needed because the call can come from the analysis thread.
    void ConsumePage(tessel::IPage* page, std::uint64_t hint) override
    {
        std::lock_guard lock(m_lock);
        hints.push_back(hint);
        // A page without an inked area leaves the list as it was, so an empty list after an
        // analysis means that no page had one.
        if (const auto* area = page->InkedArea())
            inked = { area->Size().Width().Value(), area->Size().Width().MetersPerUnit(), area->Position().X().Value() };
        extentX = page->Extent().X().Value();
        page->Discard();
    }
    void ConsumePage(quorb::udm::IPage*, std::uint64_t) override { }
    void AnalysisStarted(std::uint64_t) override { }
    void AnalysisCompleted(std::uint64_t hint) override
    {
        std::lock_guard lock(m_lock);
        completed.push_back(hint);
    }
    void AnalysisAborted(std::uint64_t) override { }
    void AnalysisError(std::int32_t, const char*, std::int32_t, std::uint64_t) override { }
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }

    std::mutex m_lock;
    std::vector<std::uint64_t> hints;
    std::vector<std::uint64_t> completed;
    // Three figures in a fixed order: the width, the metres per unit of that width, and the left
    // position.
    std::vector<double> inked;
    double extentX { 0 };
};

// The engine accepts one successful configuration per load and keeps its state in the library, so
// each test needs a library loaded afresh. Tests that loop over configurations call TearDown and
// SetUp themselves between rows, which also empties the folder. Whatever holds code of the engine,
// such as pages and documents, must be given up before TearDown.
class Vortel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side apart. Within one process the
        // name is the same each time, which works because TearDown removes the folder.
        m_folder = fs::temp_directory_path() / ("vortel_tests_" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        // A library left over from an earlier test would bring its configuration along, so the
        // test stops here instead of going on with old state.
        ASSERT_FALSE(Loaded(kEngine));
        m_library = ::dlopen(kEngine.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        m_vortel = reinterpret_cast<VortelFunction>(::dlsym(m_library, "Vortel"));
        ASSERT_NE(m_vortel, nullptr);
        m_logger = new redaz_test::PipedLogger;
        // The fixture's own reference, given back in TearDown, so the log can still be read
        // whatever the engine does with the pointer it is handed.
        m_logger->duplicate();
        // With two null paths the entry point just gives the engine and configures nothing. The
        // logger is connected now so that the lines of the later configuration are caught.
        m_vortel(nullptr, nullptr)->PipeLog(m_logger);
    }

    void TearDown() override
    {
        // The framework is cut off from the logger before the logger is released and the library
        // closed, so that no late line reaches an object that has gone.
        quorb::QuorbFramework().PipeLog(nullptr);
        m_logger->release();
        // Null when SetUp ended before or at the loading of the library.
        if (m_library)
            ::dlclose(m_library);
        // Freed means unloaded, plug-in included: a later load configures again.
        EXPECT_FALSE(Loaded(kEngine));
        EXPECT_FALSE(Loaded(kPlugIn));
        fs::remove_all(m_folder);
    }

    // RTLD_NOLOAD gives a handle only if the library is already in the process. Such a handle
    // counts as one more reference, so it has to be closed, or the question itself would keep the
    // library loaded.
    static bool Loaded(const fs::path& library)
    {
        void* handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle)
            ::dlclose(handle);
        return handle != nullptr;
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path file = m_folder / name;
        // The temporary stream closes with this statement, so the engine can read the file as soon
        // as the path is returned. An existing file of that name is replaced.
        std::ofstream(file) << text;
        return file.string();
    }

    // The tessel facade for HP-GL/2 routed as "hp-gl2" to the scripted RIP, plus `more`.
    std::string Config(const std::string& more = "", const std::string& routingName = "hp-gl2")
    {
        // The extra text comes last, and a key repeated there replaces the earlier one. Rows such
        // as NoRipForTheName count on that to change one setting of a configuration that otherwise
        // works.
        return Write("config.properties",
            "vortel.config.facades.tessel.enabled = yes\n"
            "vortel.config.facades.tessel.supportedpdls.a = hpgl2\n"
            "vortel.config.pdls.hpgl2.name = "
                + routingName + "\nvortel.config.pdls.hpgl2.ripprovider = redaz\n"
                                "vortel.config.ripproviders.redaz.path = "
                + kPlugIn.string() + "\n" + more);
    }

    // Joins the log into one text, mainly to be shown when a check fails; some tests also search
    // it for words that must not occur.
    std::string Dump()
    {
        std::string text;
        for (const auto& [level, line] : m_logger->Lines())
            text += std::to_string(level) + " " + line + "\n";
        return text;
    }

    // Level and text must both match exactly. A line that merely contains the text does not count,
    // and neither does it matter how often or in what order lines came.
    bool Logged(int level, const std::string& text)
    {
        for (const auto& line : m_logger->Lines())
            if (line.first == level && line.second == text)
                return true;
        return false;
    }

    fs::path m_folder;
    void* m_library { nullptr };
    // Points into the loaded library, so it is usable only between SetUp and TearDown; each reload
    // sets it again.
    VortelFunction m_vortel { nullptr };
    redaz_test::PipedLogger* m_logger { nullptr };
};

// An engine without configuration is still a valid object: it answers null for its facades and
// logs the reason, and nothing is thrown.
TEST_F(Vortel, UnconfiguredEngineOffersNoFacade)
{
    IVortel* engine = m_vortel(nullptr, nullptr);
    ASSERT_NE(engine, nullptr);
    // Drops anything logged during SetUp, since the next check compares the whole list.
    m_logger->Clear();
    EXPECT_EQ(engine->Tessel(), nullptr);
    EXPECT_EQ(m_logger->Lines(),
        (Lines { { 400, "[VortelCORE::FacadeEnabled] Vortel is not configured" },
            { 100, "Vortel is not configured for tessel\nThrow NotSupported exception" } }));
    EXPECT_EQ(engine->Halcyne(), nullptr);
    EXPECT_EQ(engine->Tremaluxe(), nullptr);
    EXPECT_TRUE(Logged(100, "Halcyne not supported"));
    EXPECT_TRUE(Logged(100, "Tremaluxe not supported"));
}

TEST_F(Vortel, ConfiguredOncePerLoad)
{
    // A file that cannot be read leaves the engine unconfigured; a good one configures it.
    IVortel* engine = m_vortel((m_folder / "missing.properties").c_str(), nullptr);
    // The failed call still gives the engine, and the next calls show that a failure does not use
    // up the one configuration allowed.
    EXPECT_TRUE(Logged(400, "[VortelCORE::Configure] config view not created from config file"));
    // A file without engine keys: the configuration cannot be made.
    EXPECT_EQ(m_vortel(Write("other.properties", "other.key = 1\n").c_str(), nullptr), engine);
    EXPECT_TRUE(Logged(400, "VortelConfiguration creation failed"));
    EXPECT_TRUE(Logged(400, "[VortelCORE::Configure] Catch quorb::IException: VortelConfiguration creation failed"))
        << Dump();
    EXPECT_EQ(m_vortel(Config().c_str(), nullptr), engine);
    // Only the tessel facade is enabled in this file, and the engine notes the missing enamel
    // facade at level 100 without failing.
    EXPECT_TRUE(Logged(100, "[VortelCORE::Configure] Not configure for Enamel"));
    ITessel* tessel = engine->Tessel();
    ASSERT_NE(tessel, nullptr);
    // Asking again gives the same facade object, not a new one.
    EXPECT_EQ(engine->Tessel(), tessel);
    try {
        // The second call is refused although its file says the same as the first: what counts is
        // that a configuration succeeded, not what it holds.
        m_vortel(Config().c_str(), nullptr);
        ADD_FAILURE() << "configured twice";
    } catch (const quorb::IInvalidOperationException& error) {
        EXPECT_STREQ(error.Message(), "Vortel has been configured already");
    }
    EXPECT_TRUE(Logged(100, "Vortel has been configured already"));
    // A null path asks for no configuration, so this stays allowed and gives the engine back.
    EXPECT_EQ(m_vortel(nullptr, nullptr), engine);
}

// One configuration file and what must come of it. The two flags are separate: Tessel() can answer
// a facade although the configuration as a whole failed, and a good configuration can leave the
// facade out.
struct ConfigCase {
    const char* name;
    std::string more;
    std::string routingName;
    // True if the engine counts as configured afterwards, so that another configuration is
    // refused.
    bool configured;
    bool tessel;
    // Lines that must be in the log, each with its level. Others may be there too.
    std::vector<std::pair<int, std::string>> lines;
};

// GoogleTest finds this function by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const ConfigCase& row, std::ostream* out) { *out << row.name; }

class VortelConfigs : public Vortel, public ::testing::WithParamInterface<ConfigCase> { };

TEST_P(VortelConfigs, ConfigurationOutcome)
{
    const ConfigCase& row = GetParam();
    // Despite its name this holds the path of the written file, not its contents.
    std::string text = Config(row.more, row.routingName);
    IVortel* engine = m_vortel(text.c_str(), nullptr);
    // Asked before the second configuration below, which would change the answer for rows that
    // failed.
    EXPECT_EQ(engine->Tessel() != nullptr, row.tessel);
    for (const auto& [level, line] : row.lines)
        EXPECT_TRUE(Logged(level, line)) << line << "\n" << Dump();
    // Unconfigured, the engine takes a configuration again.
    if (!row.configured) {
        // Done in the same load on purpose: a failed attempt must leave nothing behind that stops
        // a good file from being accepted.
        EXPECT_NO_THROW(m_vortel(Config().c_str(), nullptr));
    } else {
        EXPECT_THROW(m_vortel(Config().c_str(), nullptr), quorb::IInvalidOperationException);
    }
}

// A failed loader, router or renderer step leaves the Tessel facade on offer, while an exception
// in reading the settings leaves none. EnabledOnlyByYes succeeds but has no facade, because "Yes"
// is not "yes". ProviderLibraryMissing shows that a path ending in .dll is tried with the ending
// .so: the first line names the .dll, the loader's message the .so.
INSTANTIATE_TEST_SUITE_P(Files, VortelConfigs,
    ::testing::Values(ConfigCase { "Plain", "", "hp-gl2", true, true, {} },
        ConfigCase { "EnabledOnlyByYes", "vortel.config.facades.tessel.enabled = Yes\n", "hp-gl2", true, false,
            { { 100, "Vortel is not configured for tessel\nThrow NotSupported exception" } } },
        ConfigCase { "ProviderLibraryMissing", "vortel.config.ripproviders.redaz.path = /nowhere/qelplt_REDAZ.dll\n",
            "hp-gl2", false, true,
            { { 400, "[Container::Container] Poco was not able to load the container /nowhere/qelplt_REDAZ.dll" },
                { 400,
                    "[RipProvider::GetRipProvider] Fail to load container /nowhere/qelplt_REDAZ.dll. Exception "
                    "message: "
                    "[Container::Container] Error Poco: /nowhere/qelplt_REDAZ.so: cannot open shared object file: No "
                    "such "
                    "file or directory" },
                { 400, "[VortelCORE::Configure] VortelLoader configuration failed" } } },
        ConfigCase { "NoRipForTheName", "vortel.config.pdls.hpgl2.name = pcl\n", "hp-gl2", false, true,
            { { 400, "[VortelCORE::Configure] PDLRouter configuration failed" } } },
        ConfigCase { "PdlWithoutProvider",
            "vortel.config.pdls.other.name = x\n"
            "vortel.config.facades.tessel.supportedpdls.b = other\n",
            "hp-gl2", false, false,
            { { 400, "Bad PDL creation: ripprovider" },
                { 400, "[VortelCORE::Configure] Catch quorb::IException: Bad PDL creation: ripprovider" } } },
        ConfigCase { "EnamelWithoutRenderer", "vortel.config.facades.enamel.enabled = yes\n", "hp-gl2", false, true,
            { { 400, "Bad BitmapRenderer path: " },
                { 400, "[VortelCORE::Configure] Bitmap renderer instantiation error" } } },
        ConfigCase { "RendererLibraryMissing",
            "vortel.config.facades.enamel.enabled = yes\n"
            "vortel.config.facades.enamel.bitmaprenderer = /nowhere/qelplt_bitmaprenderer.so\n",
            "hp-gl2", false, true,
            { { 400,
                  "[VortelCORE::LoadBitmapRendererFactory] Poco was not able to load the renderer library "
                  "/nowhere/qelplt_bitmaprenderer.so" },
                { 400, "[VortelCORE::Configure] Bitmap renderer instantiation error" } } },
        // A provider library without the provider entry: the bitmap renderer.
        ConfigCase { "ProviderEntryMissing",
            "vortel.config.ripproviders.redaz.path = " + kRendererLibrary.string() + "\n", "hp-gl2", false, true,
            { { 400, "[Container::Container] Poco was not able to create a rip provider" },
                { 400, "[VortelCORE::Configure] VortelLoader configuration failed" } } },
        ConfigCase { "ProviderPathEmpty", "vortel.config.ripproviders.redaz.path =\n", "hp-gl2", false, true,
            { { 400, "[RipProvider::Load] Empty path" },
                { 400, "[VortelCORE::Configure] VortelLoader configuration failed" } } },
        // The last enabled facade (in key order) names the renderer; a disabled one is not asked.
        ConfigCase { "LastEnabledRendererWins",
            "vortel.config.facades.enamel.enabled = yes\n"
            "vortel.config.facades.enamel.bitmaprenderer = /nowhere/e.so\n"
            "vortel.config.facades.porcelain.enabled = yes\n"
            "vortel.config.facades.porcelain.bitmaprenderer = /nowhere/p.so\n"
            "vortel.config.facades.zzz.bitmaprenderer = /nowhere/z.so\n",
            "hp-gl2", false, true,
            { { 400,
                  "[VortelCORE::LoadBitmapRendererFactory] Poco was not able to load the renderer library "
                  "/nowhere/p.so" },
                { 400, "[VortelCORE::Configure] Bitmap renderer instantiation error" } } },
        ConfigCase { "FacadeWithoutKeys", "vortel.config.facades.bare = 1\n", "hp-gl2", false, false,
            { { 100, "Bad Facade barecreation" },
                { 400, "[VortelCORE::Configure] Catch quorb::IException: Bad Facade barecreation" } } },
        // A supported PDL with no entry of its own under "pdls".
        ConfigCase { "PdlWithoutKeys", "vortel.config.facades.tessel.supportedpdls.b = ghost\n", "hp-gl2", false, false,
            { { 400, "Bad PDL creation: no keys" },
                { 400, "[VortelCORE::Configure] Catch quorb::IException: Bad PDL creation: no keys" } } },
        ConfigCase { "ProviderWithoutKeys",
            "vortel.config.facades.tessel.supportedpdls.b = two\n"
            "vortel.config.pdls.two.name = two\n"
            "vortel.config.pdls.two.ripprovider = none\n",
            "hp-gl2", false, false,
            { { 400, "Bad config reference passed to rip provider" },
                { 400, "[VortelCORE::Configure] Catch quorb::IException: Bad config value" } } },
        ConfigCase { "ProviderWithoutPath",
            "vortel.config.facades.tessel.supportedpdls.b = two\n"
            "vortel.config.pdls.two.name = two\n"
            "vortel.config.pdls.two.ripprovider = nopath\n"
            "vortel.config.ripproviders.nopath.configpath = x\n",
            "hp-gl2", false, false, { { 400, "Bad rip provider configuration: clsid is missing" } } },
        // A library that loads but has no renderer entry: the provider plug-in.
        ConfigCase { "RendererEntryMissing",
            "vortel.config.facades.enamel.enabled = yes\n"
            "vortel.config.facades.enamel.bitmaprenderer = "
                + kPlugIn.string() + "\n",
            "hp-gl2", false, true,
            { { 400, "[VortelCORE::LoadBitmapRendererFactory] Poco was not able to create a bitmap renderer" },
                { 400, "[VortelCORE::Configure] Bitmap renderer instantiation error" } } }),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

// The optional client-properties file: problems are logged, configuration goes on.
TEST_F(Vortel, ClientPropertiesOnlyLogged)
{
    // A null text stands for a file that does not exist; its path is still passed to the engine.
    const struct {
        const char* name;
        // The file's text, or null: no file.
        const char* text;
        const char* line; // after the file's path, or the whole line when it starts with "["
    } rows[] = {
        { "Missing", nullptr, " not found or not readable" },
        { "NoKeys", "other.key = 1\n", " contains no valid information" },
        { "TempNotWriteable", "vortel.directories.temp = /proc/none/temp\n",
            "[VortelClientProperties::CreateClientPropertiesView] Error: temp root directory is not writeable "
            "/proc/none/temp" },
        { "NoFonts", "vortel.directories.temp = @/made/temp\nvortel.resources.fonts.directory = /no/fonts\n",
            "[VortelClientProperties::CreateClientPropertiesView] Error: fonts directory is not found or not readable "
            "/no/fonts" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row configures successfully, so each needs its own load; the first turn throws away
        // the one GoogleTest has just set up. The folder is made anew as well, so file paths are
        // worked out after this.
        TearDown();
        SetUp();
        const fs::path file = m_folder / "client.properties";
        if (row.text) {
            // The "@" stands for the test's folder, which is known only at run time. One
            // replacement is enough, since no row has more than one.
            std::string text = row.text;
            if (const auto at = text.find('@'); at != std::string::npos)
                text.replace(at, 1, m_folder.string());
            Write("client.properties", text);
        }
        IVortel* engine = m_vortel(Config().c_str(), file.c_str());
        // Builds the start of the line from the row's ending: NoKeys has "valid" in it and is a
        // warning, while Missing becomes "Error: file", the path and " not found or not readable".
        // Rows starting with "[" give the whole line and skip this.
        const std::string prefix = std::string("[VortelClientProperties::CreateClientPropertiesView] ")
            + (std::string(row.line).find("valid") != std::string::npos ? "Warning: the file " : "Error: file ");
        const std::string line = row.line[0] == '[' ? row.line : prefix + file.string() + row.line;
        EXPECT_TRUE(Logged(400, line)) << line << "\n" << Dump();
        // Whatever was wrong with the client's file, the main configuration has gone through.
        EXPECT_NE(engine->Tessel(), nullptr);
        if (row.text && std::string(row.text).find("@/made/temp") != std::string::npos) {
            // The temp root is made, parents included.
            EXPECT_TRUE(fs::is_directory(m_folder / "made" / "temp"));
        }
    }
}

// The name given by the caller is put in lower case before the route is looked up, so "HP-GL2"
// finds the route "hp-gl2". An unknown name answers 0 or null and logs nothing.
TEST_F(Vortel, RoutesByLowerCaseName)
{
    ITessel* tessel = m_vortel(Config().c_str(), nullptr)->Tessel();
    ASSERT_NE(tessel, nullptr);
    EXPECT_EQ(tessel->GetSupportedInputs("HP-GL2"), 6u);
    EXPECT_EQ(tessel->GetSupportedInputs("PCL"), 0u);
    const std::string page = Write("page.hpgl", "size = 600,600\n");
    m_logger->Clear();
    EXPECT_EQ(tessel->CreateDocument("PCL", page.c_str()), nullptr);
    EXPECT_TRUE(m_logger->Lines().empty());
    for (const char* name : { "HP-GL2", "hp-gl2" }) {
        tessel::IDocument* document = tessel->CreateDocument(name, page.c_str());
        ASSERT_NE(document, nullptr) << name;
        // The name comes from the RIP, so it reads the same however the caller spelled it.
        EXPECT_STREQ(document->DocumentPdlName(), "HP-GL2");
        EXPECT_EQ(document->DocumentCapabilities()->Capabilities(), 0xFFFFFFFFu);
        EXPECT_EQ(document->DocumentCapabilities()->DocumentCapabilityFlags(), 1u);
        EXPECT_EQ(document->ParentNode(), nullptr);
        document->Discard();
    }
    auto* stream = new (true) quorb::io::BufferedInputFileStream(page.c_str(), 4096);
    // Bound to the base interface so that the overload for sequential streams is chosen; the
    // object is the same file stream.
    quorb::io::IInputStream& plain = *stream;
    // The route is looked up before the kind of stream is judged: a known name throws here, while
    // the unknown one on the next line gives null.
    EXPECT_THROW(tessel->CreateDocument("HP-GL2", plain), quorb::INotSupportedException);
    EXPECT_EQ(tessel->CreateDocument("PCL", plain), nullptr);
    // A file stream is the document's from here.
    tessel::IDocument* fromStream = tessel->CreateDocument("HP-GL2", *stream);
    ASSERT_NE(fromStream, nullptr);
    // The document took the stream over, so the test does not release it.
    fromStream->Discard();
}

// The caller's name is put in lower case but the configured one is kept as written. A route
// configured as "HP-GL2" is therefore compared with "hp-gl2" and does not match, even for a caller
// who spells it just like the file.
TEST_F(Vortel, UpperCaseRouteIsNeverFound)
{
    ITessel* tessel = m_vortel(Config("", "HP-GL2").c_str(), nullptr)->Tessel();
    ASSERT_NE(tessel, nullptr);
    EXPECT_EQ(tessel->GetSupportedInputs("HP-GL2"), 0u);
    EXPECT_EQ(tessel->CreateDocument("HP-GL2", Write("p.hpgl", "").c_str()), nullptr);
}

// The RIP's page reaches the client's consumer with the hint unchanged and its inked area
// copied as the RIP gave it.
TEST_F(Vortel, AnalysisWithTheDefaultRequest)
{
    ITessel* tessel = m_vortel(Config().c_str(), nullptr)->Tessel();
    ASSERT_NE(tessel, nullptr);
    tessel::IDocument* document
        = tessel->CreateDocument("HP-GL2", Write("page.hpgl", "size = 14032,19866\nink = 120,0,2120,1000\n").c_str());
    ASSERT_NE(document, nullptr);
    auto* consumer = new (true) Consumer;
    // Analyze takes over one reference; this second one keeps the consumer alive until its records
    // have been compared.
    consumer->duplicate();
    // The null request makes the engine put in a default one, which the log line below confirms.
    auto* control = document->Analyze(consumer, nullptr, kHint);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(Logged(100, "[TesselDocument] No request - Default analysis request used"));
    EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
    EXPECT_EQ(control->State(), 5);
    control->Discard();
    document->Discard();
    // Read without the lock, because the analysis has ended and its control is discarded.
    EXPECT_EQ(consumer->hints, std::vector<std::uint64_t> { kHint });
    EXPECT_EQ(consumer->completed, std::vector<std::uint64_t> { kHint });
    // The ink runs from 120 to 2120, so the width is 2120 - 120 = 2000 and the left position 120.
    // Units are 600 to the inch, hence 0.0254 / 600 metres each.
    EXPECT_EQ(consumer->inked, (std::vector<double> { 2000, 0.0254 / 600, 120 }));
    EXPECT_EQ(consumer->extentX, 14032);
    consumer->release();
}

// Once the framework reports an unrecoverable error, the facade refuses, with one line each.
TEST_F(Vortel, RefusesAfterAnUnrecoverableError)
{
    ITessel* tessel = m_vortel(Config().c_str(), nullptr)->Tessel();
    ASSERT_NE(tessel, nullptr);
    const std::string page = Write("page.hpgl", "size = 600,600\n");
    // Made before the error, so that the refusal can be checked on a document that is already open
    // and not only on new ones.
    tessel::IDocument* document = tessel->CreateDocument("HP-GL2", page.c_str());
    ASSERT_NE(document, nullptr);
    // The handler the engine installed, called as the framework would.
    const auto handler = quorb::QuorbFramework().SetErrorHandler(nullptr);
    // The framework hands out its handler only when another is set, so null was put in for a
    // moment and the handler goes straight back.
    quorb::QuorbFramework().SetErrorHandler(handler);
    ASSERT_NE(handler, nullptr);
    // From here on the engine refuses work until it is loaded again; nothing in the test can take
    // the error back.
    handler(quorb::SystemException("disk on fire"));
    EXPECT_TRUE(Logged(400, "The quorb framework has encountered an unrecoverable error: disk on fire"));
    m_logger->Clear();
    EXPECT_EQ(tessel->CreateDocument("HP-GL2", page.c_str()), nullptr);
    auto* consumer = new (true) Consumer;
    // A refused call does not take the consumer over, which is why its one reference is released
    // at the end of the test.
    EXPECT_EQ(document->Analyze(consumer, nullptr, kHint), nullptr);
    EXPECT_EQ(m_logger->Lines(),
        (Lines { { 400, "Creating a Tessel document refused due to a QuorbFramework non recoverable error" },
            { 400, "Tessel document analysis refused due to a QuorbFramework non recoverable error" } }));
    // Both streams are refused first too, the sequential one instead of being thrown out.
    m_logger->Clear();
    // (The open document holds its file; the stream reads another.)
    auto* stream = new (true) quorb::io::BufferedInputFileStream(Write("other.hpgl", "size = 600,600\n").c_str(), 4096);
    EXPECT_EQ(tessel->CreateDocument("HP-GL2", *stream), nullptr);
    // A sequential stream for a known name is otherwise answered with an exception. Now the
    // refusal is decided first, so the caller gets null and the same line as for the other stream.
    EXPECT_NO_THROW(
        EXPECT_EQ(tessel->CreateDocument("HP-GL2", static_cast<quorb::io::IInputStream&>(*stream)), nullptr));
    // No document was made, so the stream is still the caller's to release.
    stream->release();
    const std::pair<int, std::string> created { 400,
        "Creating a Tessel document refused due to a QuorbFramework non recoverable error" };
    EXPECT_EQ(m_logger->Lines(), (Lines { created, created }));
    // The question about inputs starts no work and is answered even after the error.
    EXPECT_EQ(tessel->GetSupportedInputs("HP-GL2"), 6u);
    consumer->release();
    document->Discard();
}

// The client's own request is the one the RIP gets: no default request, no line.
TEST_F(Vortel, AnalysisWithTheClientsRequest)
{
    // A request that says only that it is valid, enough to tell the client's own request from the
    // engine's default one.
    class Request : public quorb::extends<quorb::processing::analysis::IAnalysisRequest> {
    public:
        bool IsValid() const override { return true; }
    };
    ITessel* tessel = m_vortel(Config().c_str(), nullptr)->Tessel();
    ASSERT_NE(tessel, nullptr);
    tessel::IDocument* document = tessel->CreateDocument("HP-GL2", Write("page.hpgl", "size = 600,600\n").c_str());
    ASSERT_NE(document, nullptr);
    auto* consumer = new (true) Consumer;
    consumer->duplicate();
    m_logger->Clear();
    auto* control = document->Analyze(consumer, new (true) Request, kHint);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
    control->Discard();
    document->Discard();
    // The line would appear if the engine had put its default in place of the request that was
    // given.
    EXPECT_FALSE(Logged(100, "[TesselDocument] No request - Default analysis request used")) << Dump();
    EXPECT_EQ(consumer->hints, std::vector<std::uint64_t> { kHint });
    consumer->release();
}

} // namespace

// --- the enamel facade: raster pages through the decision engine into the stand-in renderer ---

namespace {

const fs::path kRenderer = fs::path(QEL_BIN_DIR) / "qelplt_bitmaprenderer.so";

// One object serves two rendering threads at once and therefore counts with atomics.
class EnamelConsumer : public quorb::extends<quorb::processing::rendering::ITileConsumer> {
public:
    std::atomic<int> completed { 0 };
    std::atomic<int> discards { 0 };
    void ConsumeTile(quorb::image::ITile* tile) override { tile->release(); }
    void RenderingStarted(std::uint64_t) override { }
    void RenderingCompleted(std::uint64_t) override { ++completed; }
    void RenderingAborted(std::uint64_t) override { }
    void RenderingError(std::int32_t, const char*, const char*, std::uint64_t) override { }
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }
    // Counts and does not pass the call on, since the consumer lives on the test's stack and must
    // not be deleted.
    void Discard() override { ++discards; }
};

} // namespace

// Two pages of different resolution render at the same time through one facade and one renderer.
// Each must end up with the datapath and settings decided for it, not with those of its neighbour.
TEST_F(Vortel, EnamelPagesRenderThroughTheBitmapRendererFromTwoThreads)
{
    const fs::path resources = m_folder / "rde";
    // The resources are copied into the test's folder because their properties need a path known
    // only at run time and because the rendered files are written among them.
    fs::copy(fs::path(QEL_SOURCE_DIR) / "rendering/tiling/tests/data/rde", resources);
    std::ofstream(resources / "rde.properties", std::ios::app) << "rde.config.resourcepath = " << resources.string() << "\n";
    // The path of the decision engine's file is relative and is taken from the folder of the main
    // configuration, hence "rde/" without the test's folder.
    IVortel* vortel = m_vortel(Config("vortel.config.facades.enamel.enabled = yes\n"
                                      "vortel.config.facades.enamel.bitmaprenderer = " + kRenderer.string() + "\n"
                                      "vortel.config.rde.config = rde/rde.properties\n").c_str(),
        nullptr);
    IEnamel* enamel = vortel->Enamel();
    ASSERT_NE(enamel, nullptr) << Dump();
    // The enamel facade works on raster pages that the client brings, so even a configured
    // document language has no inputs here and makes no document.
    EXPECT_EQ(enamel->GetSupportedInputs("hpgl2"), 0u);
    EXPECT_EQ(enamel->CreateDocument("hpgl2", "x.plt"), nullptr);

    EnamelConsumer consumer;
    // The resolution decides which datapath is chosen, and the datapath names the output: 300
    // leads to page.tif and 600 to fine.tif. The flag is written by the job's own thread and read
    // after the join.
    struct Job {
        int resolution;
        const char* output;
        bool completed { false };
    } jobs[] = { { 300, "page.tif" }, { 600, "fine.tif" } };
    const auto render = [&](Job& job) {
        // The stream of 120 by 50 pixels is cut into strips of 16 rows, so four tiles come, the
        // last of 2 rows. Stream and world are handed over to the page.
        enamel::IPage* page = enamel->CreateRasterPage(new testrip::TileStream({ 120, 50, 120, 16, job.resolution }),
            new rendering_test::World(job.resolution, quorb::image::pixel_format_preview_rgb24, 120, 50));
        // Leaves the job marked as not completed, which the check after the join reports.
        if (!page)
            return;
        EXPECT_EQ(page->PageNumber(), 0u);
        EXPECT_EQ(page->Extent().X().Value(), 120.0);
        // One unit is one pixel: at 300 dpi it measures 0.0254 / 300 metres, at 600 half of that.
        EXPECT_DOUBLE_EQ(page->Extent().Y().MetersPerUnit(), 0.0254 / job.resolution);
        EXPECT_EQ(page->PageRasterInfo()->SizeInPixels().Height(), 50u);
        quorb::processing::rendering::IRenderingControl* control = page->Render(&consumer, new rendering_test::Request,
            new rendering_test::World(600, quorb::image::pixel_format_undefined, 240, 100), 9);
        job.completed = control && control->WaitOne(quorb::threading::kInfinite)
            && control->State() == quorb::processing::rendering::rendering_completed;
        if (control)
            control->Discard();
        page->Discard();
    };
    std::thread first(render, std::ref(jobs[0]));
    std::thread second(render, std::ref(jobs[1]));
    // Both threads must have ended before the flags and files are read, and before the consumer
    // they use can go.
    first.join();
    second.join();
    EXPECT_EQ(consumer.completed, 2);
    for (const Job& job : jobs) {
        EXPECT_TRUE(job.completed) << job.output;
        // Each page rendered with the datapath decided for it.
        const std::string info = plat::test::CaptureShell("tiffinfo '" + (resources / job.output).string() + "' 2>&1");
        EXPECT_NE(info.find("Image Width: 120 Image Length: 50"), std::string::npos) << info;
        // The setting written into each file is that page's own resolution, which shows that the
        // two threads did not mix up their settings.
        EXPECT_NE(info.find("input.resolution.X=" + std::to_string(job.resolution)), std::string::npos) << info;
    }

    // No controller: the consumer is given up and the page is not rendered.
    enamel::IPage* page = enamel->CreateRasterPage(new testrip::TileStream({ 8, 8, 8, 8, 72 }), nullptr);
    // Without a world for its input the page is still made; the lack shows only when it is to be
    // rendered.
    ASSERT_NE(page, nullptr);
    m_logger->Clear();
    EXPECT_EQ(page->Render(&consumer, new rendering_test::Request, new rendering_test::World(72, quorb::image::pixel_format_undefined, 8, 8), 1),
        nullptr);
    // This is the first and only discard: the two finished renderings above have not discarded the
    // consumer, the refused one has.
    EXPECT_EQ(consumer.discards, 1);
    EXPECT_TRUE(Logged(100, "[EnamelPage::Render] Page rendering not possible. Reason: CreateController returned 0")) << Dump();
    page->Discard();
    // The cast picks the overload for stripped streams, which answers null whatever it is given
    // and logs a line.
    EXPECT_EQ(enamel->CreateRasterPage(static_cast<IEnamel::StrippedBitmapStream*>(nullptr)), nullptr);
    EXPECT_TRUE(Logged(100, "Enamel::CreateRasterPage from stripped bitmap stream is not supported"));
}

// A decision engine that cannot be built does not take the facade away: pages can still be made,
// and each fails only at Render, where the consumer is given up.
TEST_F(Vortel, DecisionEngineThatCannotBeMadeFailsTheConfiguration)
{
    IVortel* vortel = m_vortel(Config("vortel.config.facades.enamel.enabled = yes\n"
                                      "vortel.config.facades.enamel.bitmaprenderer = " + kRenderer.string() + "\n"
                                      "vortel.config.rde.config = rde/missing.properties\n").c_str(),
        nullptr);
    // Only the start of the line is fixed. What follows the dashes is the cause reported from
    // below, so the test does not compare it.
    const std::string prefix = "[VortelCORE::Configure] Message: [RDE] RDE configuration file is invalid: "
        + (m_folder / "rde" / "missing.properties").string() + " -- ";
    bool logged = false;
    // A search with rfind at position 0 asks whether the line begins with the prefix.
    for (const auto& [level, line] : m_logger->Lines())
        logged = logged || (level == 400 && line.rfind(prefix, 0) == 0);
    EXPECT_TRUE(logged) << Dump();
    // Without a decision engine raster pages are made but cannot render.
    IEnamel* enamel = vortel->Enamel();
    ASSERT_NE(enamel, nullptr);
    enamel::IPage* page = enamel->CreateRasterPage(new testrip::TileStream({ 8, 8, 8, 8, 72 }),
        new rendering_test::World(72, quorb::image::pixel_format_preview_rgb24, 8, 8));
    ASSERT_NE(page, nullptr);
    EnamelConsumer consumer;
    EXPECT_EQ(page->Render(&consumer, new rendering_test::Request, new rendering_test::World(72, quorb::image::pixel_format_undefined, 8, 8), 1),
        nullptr);
    EXPECT_EQ(consumer.discards, 1);
    page->Discard();
}

// --- the porcelain facade over a RIP that renders ---------------------------------------------

namespace {

const fs::path kTestRip = fs::path(QEL_TEST_BIN_DIR) / "testrip" / "qelplt_testrip.so";

// A facade client that keeps the pages it is given (and their hints) and discards them at the end.
template <class PageConsumer, class Page> class PageKeeper : public quorb::extends<PageConsumer> {
public:
    // The pointer is kept and the page stays the client's, so that it can be rendered after the
    // analysis has ended.
    void ConsumePage(Page* page, std::uint64_t hint) override
    {
        std::lock_guard lock(m_lock);
        pages.push_back(page);
        hints.push_back(hint);
    }
    void ConsumePage(quorb::udm::IPage*, std::uint64_t) override { }
    void AnalysisStarted(std::uint64_t) override { }
    void AnalysisCompleted(std::uint64_t) override { }
    void AnalysisAborted(std::uint64_t) override { }
    void AnalysisError(std::int32_t, const char*, std::int32_t, std::uint64_t) override { }
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }
    // Does nothing, because the clients live on the stack and their pages are still needed after
    // the engine has finished with them.
    void Discard() override { }
    // Runs code of the loaded engine. A client must therefore go out of scope before TearDown, or
    // its pages must be discarded and the list cleared by hand.
    ~PageKeeper() override
    {
        for (Page* page : pages)
            page->Discard();
    }

    std::mutex m_lock;
    std::vector<Page*> pages;
    std::vector<std::uint64_t> hints;
};

using PorcelainClient = PageKeeper<porcelain::IPageConsumer, porcelain::IPage>;

// Counts the tiles and events that reach the client.
class TileClient : public quorb::extends<quorb::processing::rendering::ITileConsumer> {
public:
    // Atomic, since tiles arrive on a rendering thread while the test reads the count.
    std::atomic<int> tiles { 0 };
    std::mutex lock;
    std::vector<std::string> events;
    void ConsumeTile(quorb::image::ITile* tile) override { ++tiles, tile->release(); }
    void RenderingStarted(std::uint64_t) override { Add("started"); }
    void RenderingCompleted(std::uint64_t) override { Add("completed"); }
    void RenderingAborted(std::uint64_t) override { Add("aborted"); }
    void RenderingError(std::int32_t code, const char* text, const char*, std::uint64_t) override
    {
        Add("error " + std::to_string(code) + " " + text);
    }
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }
    // Does nothing: the object is on the test's stack and is inspected after the rendering has
    // given it up.
    void Discard() override { }
    void Add(const std::string& event)
    {
        std::lock_guard guard(lock);
        events.push_back(event);
    }
};

} // namespace

// Adds to the fixture a configuration for any one facade over the test RIP. Whether a renderer is
// configured decides which kind of page the facade makes: one that goes through the
// post-processing manager, or a plain one rendered straight by the RIP.
class RasterFacades : public Vortel {
protected:
    // The porcelain facade routing "test-raster" to the rendering test RIP; with a renderer,
    // the decision resources copied beside the configuration.
    IPorcelain* Configure(bool withRenderer) { return Engine(withRenderer, "porcelain")->Porcelain(); }

    IVortel* Engine(bool withRenderer, const std::string& facade)
    {
        std::string text = "vortel.config.facades." + facade + ".enabled = yes\n"
                           "vortel.config.facades." + facade + ".supportedpdls.a = raster\n"
                           "vortel.config.pdls.raster.name = test-raster\n"
                           "vortel.config.pdls.raster.ripprovider = testrip\n"
                           "vortel.config.ripproviders.testrip.path = "
            + kTestRip.string() + "\n";
        if (withRenderer) {
            // Copying onto files that exist throws, so with a renderer this can be called once per
            // SetUp; the engine would refuse a second configuration anyway.
            fs::copy(fs::path(QEL_SOURCE_DIR) / "rendering/tiling/tests/data/rde", m_folder / "rde");
            // Appended to the copied file, because the folder's absolute path is known only now.
            std::ofstream(m_folder / "rde" / "rde.properties", std::ios::app)
                << "rde.config.resourcepath = " << (m_folder / "rde").string() << "\n";
            text += "vortel.config.facades." + facade + ".bitmaprenderer = " + kRenderer.string()
                + "\nvortel.config.rde.config = rde/rde.properties\n";
        }
        return m_vortel(Write("config.properties", text).c_str(), nullptr);
    }

    // Analyses a page file and gives back the pages the client received.
    std::vector<porcelain::IPage*> Analyse(IPorcelain& facade, const std::string& page, PorcelainClient& client,
        const char* fail = nullptr)
    {
        porcelain::IDocument* document = facade.CreateDocument("test-raster", Write("page.raster", page).c_str());
        EXPECT_NE(document, nullptr) << Dump();
        if (!document)
            return {};
        EXPECT_STREQ(document->DocumentPdlName(), "TEST-RASTER");
        // Properties set on the document reach the RIP when the analysis starts. This one makes it
        // deliver two pages, the number most callers check for; "fail" later makes the rendering
        // stop at that tile.
        document->SetProperty("pages", "2");
        if (fail)
            document->SetProperty("fail", fail);
        quorb::processing::analysis::IAnalysisControl* control = document->Analyze(&client, 17);
        EXPECT_NE(control, nullptr);
        if (control) {
            EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
            control->Discard();
        }
        // The document goes before its pages are used, so the tests that follow also show that a
        // page does not depend on it.
        document->Discard();
        std::lock_guard lock(client.m_lock);
        // The pointers are copied but the pages stay the client's, which discards them; callers
        // must not.
        return client.pages;
    }
};

TEST_F(RasterFacades, PreviewPagesRenderThroughTheBitmapRenderer)
{
    IPorcelain* facade = Configure(true);
    ASSERT_NE(facade, nullptr) << Dump();
    // The figure comes from the test RIP, which reads fewer kinds of input than the scripted one
    // with its 6.
    EXPECT_EQ(facade->GetSupportedInputs("test-raster"), 4u);
    PorcelainClient client;
    // The page text gives width, height, tile width, tile height and resolution: 200 by 300 pixels
    // in strips of 64 rows at 300 dpi.
    const std::vector<porcelain::IPage*> pages = Analyse(*facade, "200 300 200 64 300", client);
    ASSERT_EQ(pages.size(), 2u);
    // One entry for each page, both with the hint that was given to Analyze.
    EXPECT_EQ(client.hints, std::vector<std::uint64_t>({ 17, 17 }));
    // The preview description: the page at 100 dpi, 24 bits.
    const auto* preview = dynamic_cast<const quorb::image::IBitmapInfo*>(pages[0]->PageRasterInfo());
    ASSERT_NE(preview, nullptr);
    // 200 × 100 / 300 is 66.7 and is cut to 66; 300 × 100 / 300 is exactly 100.
    EXPECT_EQ(preview->SizeInPixels().Width(), 66u);
    EXPECT_EQ(preview->SizeInPixels().Height(), 100u);
    EXPECT_EQ(preview->Resolution().X(), 100);
    EXPECT_EQ(preview->PixelFormat(), quorb::image::pixel_format_preview_rgb24);

    TileClient tiles;
    quorb::processing::rendering::IRenderingControl* control = pages[0]->Render(&tiles, new rendering_test::Request, 5);
    ASSERT_NE(control, nullptr) << Dump();
    EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
    EXPECT_EQ(control->State(), quorb::processing::rendering::rendering_completed);
    control->Discard();
    EXPECT_EQ(tiles.events, std::vector<std::string>({ "started", "completed" }));
    const fs::path raw = m_folder / "reference.rgb";
    {
        // The block ends the stream's life so that raw2tiff reads a complete file.
        std::ofstream out(raw, std::ios::binary);
        for (std::uint32_t y = 0; y < 300; ++y)
            for (std::uint32_t x = 0; x < 200; ++x) {
                std::uint8_t rgb[3];
                testrip::PatternPixel(x, y, rgb);
                out.write(reinterpret_cast<const char*>(rgb), 3);
            }
    }
    ASSERT_EQ(plat::test::RunShell("raw2tiff -w 200 -l 300 -d byte -b 3 -p rgb -c none '" + raw.string() + "' '"
                  + (m_folder / "reference.tif").string() + "'"),
        0);
    // Compares the renderer's output, pixel by pixel, with a TIFF made from the same pattern by
    // another tool.
    EXPECT_EQ(plat::test::RunShell("tiffcmp '" + (m_folder / "reference.tif").string() + "' '"
                  + (m_folder / "rde" / "preview.tif").string() + "'"),
        0);
    // The preview's settings hold nothing: the renderer writes no settings text.
    const std::string info
        = plat::test::CaptureShell("tiffinfo '" + (m_folder / "rde" / "preview.tif").string() + "' 2>&1");
    // The file has the full size of the page. The 66 by 100 above is only the description given to
    // the client and does not scale the rendering.
    EXPECT_NE(info.find("Image Width: 200 Image Length: 300"), std::string::npos) << info;
    EXPECT_EQ(info.find("ImageDescription"), std::string::npos) << info;
}

// A bitmap renderer whose datapath names no output gives no control: the preview page's Render
// answers null, the manager says why, and the page adds no line of its own.
TEST_F(RasterFacades, PreviewPageWhoseRendererGivesNoControl)
{
    IPorcelain* facade = Configure(true);
    ASSERT_NE(facade, nullptr) << Dump();
    // The datapath is emptied after the configuration has succeeded, so this also shows that the
    // renderer reads it for each page and not once at the start.
    std::ofstream(m_folder / "rde" / "preview.datapath", std::ios::trunc) << "# no output\n";
    PorcelainClient client;
    const std::vector<porcelain::IPage*> pages = Analyse(*facade, "200 300 200 64 300", client);
    ASSERT_EQ(pages.size(), 2u);
    TileClient tiles;
    EXPECT_EQ(pages[0]->Render(&tiles, new rendering_test::Request, 5), nullptr);
    // This line comes from the manager and the next one from the page that started it; the last
    // check makes sure that the page does not report the same failure a second time.
    EXPECT_TRUE(Logged(400, "[PostProcessingManager::StartBitmapRendering] The bitmap renderer gave no control"))
        << Dump();
    EXPECT_TRUE(Logged(100, "[Porcelain] PorcelainPageForPreview::Launch BITMAPRENDERER Rendering")) << Dump();
    EXPECT_EQ(Dump().find("refused the page"), std::string::npos) << Dump();
}

// A RIP that reads only file paths is given a file stream, and a file it cannot read: no document,
// each with its line.
TEST_F(RasterFacades, DocumentsTheRipCannotMake)
{
    IPorcelain* facade = Configure(false);
    ASSERT_NE(facade, nullptr) << Dump();
    const std::string page = Write("page.raster", "200 300 200 64 300");
    m_logger->Clear();
    auto* stream = new (true) quorb::io::BufferedInputFileStream(page.c_str(), 4096);
    EXPECT_EQ(facade->CreateDocument("test-raster", *stream), nullptr);
    // No document was made, so the stream did not change hands.
    stream->release();
    EXPECT_TRUE(Logged(100, "Not supported rip capability")) << Dump();
    m_logger->Clear();
    // The file is there but its text does not describe a page, so it is the RIP that fails and the
    // facade that logs it.
    EXPECT_EQ(facade->CreateDocument("test-raster", Write("bad.raster", "not a page").c_str()), nullptr);
    EXPECT_TRUE(Logged(100, "dadiz rip implementation is not able to create a new document")) << Dump();
}

TEST_F(RasterFacades, RipErrorAndZeroResolution)
{
    IPorcelain* facade = Configure(true);
    ASSERT_NE(facade, nullptr) << Dump();
    {
        PorcelainClient client;
        // 400 rows in strips of 4 make 100 tiles, and the RIP fails in place of tile 30, in the
        // middle of the page.
        const std::vector<porcelain::IPage*> pages = Analyse(*facade, "64 400 64 4 300", client, "30");
        ASSERT_EQ(pages.size(), 2u);
        TileClient tiles;
        quorb::processing::rendering::IRenderingControl* control = pages[1]->Render(&tiles, new rendering_test::Request, 5);
        ASSERT_NE(control, nullptr) << Dump();
        EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
        EXPECT_EQ(control->State(), quorb::processing::rendering::rendering_error);
        control->Discard();
        ASSERT_FALSE(tiles.events.empty());
        // The client gets the manager's general code and text and not the RIP's own 42 and "page
        // broken", which it does get from a page without a renderer.
        EXPECT_EQ(tiles.events[1], "error 1 rendering error");
    }
    {
        PorcelainClient client;
        m_logger->Clear();
        // A resolution of 0 would be the divisor in the preview's size, so the page is still
        // delivered but has no description, and it refuses to render.
        const std::vector<porcelain::IPage*> pages = Analyse(*facade, "64 64 64 64 0", client);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0]->PageRasterInfo(), nullptr);
        EXPECT_TRUE(Logged(400, "[Porcelain] PorcelainPageForPreview -- the page's resolution has a zero component")) << Dump();
        TileClient tiles;
        EXPECT_EQ(pages[0]->Render(&tiles, new rendering_test::Request, 5), nullptr);
        EXPECT_TRUE(Logged(400, "[Porcelain] PorcelainPageForPreview::Render -- no preview of a page without resolution"));
        // The page is refused before the RIP is started, so no tile can arrive.
        EXPECT_EQ(tiles.tiles, 0);
    }
}

TEST_F(RasterFacades, PlainPagesRenderStraightThroughTheRip)
{
    IPorcelain* facade = Configure(false);
    ASSERT_NE(facade, nullptr) << Dump();
    PorcelainClient client;
    // Without a renderer the tiles go from the RIP to the client as they are cut, so their number
    // can be worked out: 100 / 32 gives 4 columns and 50 / 32 gives 2 rows.
    const std::vector<porcelain::IPage*> pages = Analyse(*facade, "100 50 32 32 150", client);
    ASSERT_EQ(pages.size(), 2u);
    // A plain page has a description too, though no preview is made from it.
    EXPECT_NE(pages[0]->PageRasterInfo(), nullptr);
    TileClient tiles;
    quorb::processing::rendering::IRenderingControl* control = pages[0]->Render(&tiles, new rendering_test::Request, 5);
    ASSERT_NE(control, nullptr) << Dump();
    EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
    control->Discard();
    EXPECT_EQ(tiles.tiles, 8); // 4 columns, 2 rows
    EXPECT_EQ(tiles.events, std::vector<std::string>({ "started", "completed" }));
    // No request: nothing to take the output's interleaving from.
    EXPECT_EQ(pages[0]->Render(&tiles, nullptr, 5), nullptr);
    EXPECT_TRUE(Logged(400, "[Porcelain] No rendering request given"));
}

// The facade's refusals, each with its line: a RIP page without a bitmap description, a page the RIP
// will not render, a sequential stream, and every call after the framework's unrecoverable error.
TEST_F(RasterFacades, PorcelainRefusalsAreLogged)
{
    // The facade's own lines, without the renderer's.
    auto refusals = [this] {
        // Keeps lines that mention Porcelain and all errors. The renderer's and the RIP's
        // lower-level lines would otherwise make the exact comparison depend on their wording.
        Lines lines;
        for (const auto& line : m_logger->Lines())
            if (line.second.find("Porcelain") != std::string::npos || line.first == 400)
                lines.push_back(line);
        return lines;
    };
    for (const bool preview : { true, false }) {
        SCOPED_TRACE(preview ? "page for preview" : "plain page");
        IPorcelain* facade = Configure(preview);
        ASSERT_NE(facade, nullptr) << Dump();
        const std::string path = Write("page.raster", "100 50 32 32 150");
        {
            // This block ends the life of the clients, which discard their pages, before TearDown
            // at the end of the loop unloads the engine.
            PorcelainClient client;
            TileClient tiles;
            porcelain::IDocument* notRaster = facade->CreateDocument("test-raster", path.c_str());
            ASSERT_NE(notRaster, nullptr);
            // Makes the RIP deliver a page without a bitmap description; the facade notices that
            // at Render and not during the analysis.
            notRaster->SetProperty("raster", "0");
            quorb::processing::analysis::IAnalysisControl* analysis = notRaster->Analyze(&client, 17);
            ASSERT_NE(analysis, nullptr);
            EXPECT_TRUE(analysis->WaitOne(quorb::threading::kInfinite));
            analysis->Discard();
            notRaster->Discard();
            // One page, because the "pages" property was not set here as Analyse sets it.
            ASSERT_EQ(client.pages.size(), 1u);
            m_logger->Clear();
            EXPECT_EQ(client.pages[0]->Render(&tiles, new rendering_test::Request, 5), nullptr);
            EXPECT_TRUE(Logged(400, "[Porcelain] Dadiz page should be a raster page")) << Dump();

            auto* stream = new (true) quorb::io::BufferedInputFileStream(path.c_str(), 4096);
            quorb::io::IInputStream& sequential = *stream;
            m_logger->Clear();
            EXPECT_THROW(facade->CreateDocument("test-raster", sequential), quorb::INotSupportedException);
            EXPECT_TRUE(Logged(100, "Not supported mode")) << Dump();
            // The unknown name is answered before the kind of stream matters, so this gives null
            // where the line above threw.
            EXPECT_EQ(facade->CreateDocument("no-such-pdl", sequential), nullptr);
            stream->Discard();

            // A page the RIP refuses to render: no control, no tile, the preview page says so.
            {
                PorcelainClient refusedClient;
                porcelain::IDocument* refused = facade->CreateDocument("test-raster", path.c_str());
                ASSERT_NE(refused, nullptr);
                // The RIP still delivers the page but gives no control when asked to render it.
                refused->SetProperty("refuse", "1");
                quorb::processing::analysis::IAnalysisControl* analysis = refused->Analyze(&refusedClient, 17);
                ASSERT_NE(analysis, nullptr);
                EXPECT_TRUE(analysis->WaitOne(quorb::threading::kInfinite));
                analysis->Discard();
                refused->Discard();
                ASSERT_EQ(refusedClient.pages.size(), 1u);
                m_logger->Clear();
                EXPECT_EQ(refusedClient.pages[0]->Render(&tiles, new rendering_test::Request, 5), nullptr);
                // The line must be there for a preview page and must be missing for a plain one,
                // which simply hands the RIP's null on.
                EXPECT_EQ(Logged(400, "[Porcelain] PorcelainPageForPreview::Render -- RipControl is NULL"), preview)
                    << Dump();
                EXPECT_EQ(tiles.tiles, 0);
            }

            PorcelainClient rasterClient;
            // Pages and a document are made while all is well, so that the refusals of objects
            // already in the client's hands can be checked after the error.
            const std::vector<porcelain::IPage*> pages = Analyse(*facade, "100 50 32 32 150", rasterClient);
            ASSERT_EQ(pages.size(), 2u);
            porcelain::IDocument* document = facade->CreateDocument("test-raster", path.c_str());
            ASSERT_NE(document, nullptr);
            const auto handler = quorb::QuorbFramework().SetErrorHandler(nullptr);
            quorb::QuorbFramework().SetErrorHandler(handler);
            ASSERT_NE(handler, nullptr);
            // Calls the engine's handler as the framework would; for the rest of this load each
            // new piece of work is refused.
            handler(quorb::SystemException("disk on fire"));
            m_logger->Clear();
            EXPECT_EQ(facade->CreateDocument("test-raster", path.c_str()), nullptr);
            EXPECT_EQ(document->Analyze(&rasterClient, 17), nullptr);
            EXPECT_EQ(pages[1]->Render(&tiles, new rendering_test::Request, 5), nullptr);
            Lines expected {
                { 400, "Creating a Porcelain document refused due to a QuorbFramework non recoverable error" },
                { 400, "Porcelain document analysis refused due to a QuorbFramework non recoverable error" }
            };
            // The preview page logs its launch before it asks about the error, so it leaves two
            // lines where the plain page leaves one.
            if (preview) {
                expected.push_back({ 100, "[Porcelain] PorcelainPageForPreview::Launch Rendering" });
                expected.push_back({ 400,
                    "Porcelain page for preview rendering refused due to a QuorbFramework non recoverable error" });
            } else {
                expected.push_back(
                    { 400, "Porcelain page rendering refused due to a QuorbFramework non recoverable error" });
            }
            // The comparison is exact: one refusal per call, in the order of the calls, and
            // nothing else.
            EXPECT_EQ(refusals(), expected);
            EXPECT_EQ(tiles.tiles, 0);
            // Streams are refused first too, even the sequential one that is otherwise thrown out;
            // the supported inputs are still answered.
            m_logger->Clear();
            auto* refusedStream = new (true) quorb::io::BufferedInputFileStream(path.c_str(), 4096);
            EXPECT_EQ(facade->CreateDocument("test-raster", *refusedStream), nullptr);
            // Before the error the same call with a sequential stream threw; now the refusal comes
            // first and the caller gets null.
            EXPECT_NO_THROW(EXPECT_EQ(
                facade->CreateDocument("test-raster", static_cast<quorb::io::IInputStream&>(*refusedStream)), nullptr));
            refusedStream->release();
            EXPECT_EQ(facade->GetSupportedInputs("test-raster"), 4u);
            const std::pair<int, std::string> created { 400,
                "Creating a Porcelain document refused due to a QuorbFramework non recoverable error" };
            EXPECT_EQ(refusals(), (Lines { created, created }));
            document->Discard();
        }
        // A second configuration needs a fresh engine, and one without the error.
        TearDown();
        SetUp();
    }
}

// --- the marble facade over the same RIP -----------------------------------------------------

namespace {

using MarbleClient = PageKeeper<marble::IPageConsumer, marble::IPage>;

} // namespace

// The pass with a renderer shows which settings reach it; the pass without shows that a property
// set on the facade's page reaches the RIP's page before it renders.
TEST_F(RasterFacades, MarblePagesForPostProcessingCarryTheirSettings)
{
    for (const bool withRenderer : { true, false }) {
        SCOPED_TRACE(withRenderer ? "page for post processing" : "plain page");
        IMarble* facade = Engine(withRenderer, "marble")->Marble();
        ASSERT_NE(facade, nullptr) << Dump();
        EXPECT_EQ(facade->GetSupportedInputs("test-raster"), 4u);
        MarbleClient client;
        marble::IDocument* document = facade->CreateDocument("test-raster", Write("page.raster", "120 90 120 32 150").c_str());
        ASSERT_NE(document, nullptr);
        quorb::processing::analysis::IAnalysisControl* analysis = document->Analyze(&client, nullptr, 4);
        ASSERT_NE(analysis, nullptr);
        EXPECT_TRUE(analysis->WaitOne(quorb::threading::kInfinite));
        analysis->Discard();
        document->Discard();
        ASSERT_EQ(client.pages.size(), 1u);
        // Unlike a porcelain page, a marble page gives no raster description, with or without a
        // renderer.
        EXPECT_EQ(client.pages[0]->PageRasterInfo(), nullptr);
        // Copied onto the RIP page before it renders: the plain page's RIP fails at tile 1.
        if (!withRenderer)
            client.pages[0]->SetProperty("fail", "1");

        rendering_test::Colour colour;
        colour.intent = 3;
        auto* request = new rendering_test::Request;
        // The request keeps a plain pointer to this local object, so the rendering has to end
        // within the same turn of the loop, which the wait below makes sure of.
        request->colour = &colour;
        TileClient tiles;
        quorb::processing::rendering::IRenderingControl* control = client.pages[0]->Render(&tiles, request,
            new rendering_test::World(600, quorb::image::pixel_format_undefined, 240, 180), nullptr, 8);
        ASSERT_NE(control, nullptr) << Dump();
        EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
        EXPECT_EQ(control->State(), withRenderer ? quorb::processing::rendering::rendering_completed
                                                 : quorb::processing::rendering::rendering_error);
        control->Discard();
        if (!withRenderer) {
            // The failure replaces tile 1, so tile 0 is the one that got through.
            EXPECT_EQ(tiles.tiles, 1);
            // Without the manager in between, the client hears the RIP's own code and text.
            EXPECT_EQ(tiles.events.back(), "error 42 page broken");
            client.pages[0]->Discard();
            // The page has just been discarded; were it left in the list, the client's destructor
            // would discard it again.
            client.pages.clear();
            continue;
        }
        EXPECT_EQ(tiles.events.back(), "completed");
        const std::string info = plat::test::CaptureShell("tiffinfo '" + (m_folder / "rde" / "preview.tif").string() + "' 2>&1");
        EXPECT_NE(info.find("Image Width: 120 Image Length: 90"), std::string::npos) << info;
        // The intent is the 3 set on the request and the resolution the 600 of the output world,
        // so both objects were turned into settings for the renderer.
        for (const char* setting : { "output.renderingintent=3", "deleteArea.count=0", "output.resolution.X=600" })
            EXPECT_NE(info.find(setting), std::string::npos) << setting << "\n" << info;
        EXPECT_EQ(info.find("output.bitmap.size"), std::string::npos) << info;
        // No setting about the input is passed on, in contrast to the enamel page, whose file
        // names its input resolution.
        EXPECT_EQ(info.find("input."), std::string::npos) << info;
        client.pages[0]->Discard();
        // Emptied here because the engine is unloaded a few lines below, while the client lives
        // until the end of the loop's body.
        client.pages.clear();
        // A second configuration needs a fresh engine.
        TearDown();
        SetUp();
    }
}

// The marble facade takes no streams. After the
// framework's unrecoverable error every entry point of the marble and enamel facades refuses with
// its own line and gives back what it was handed; nothing reaches the RIP or the renderer.
TEST_F(RasterFacades, MarbleAndEnamelRefuseAfterAnUnrecoverableError)
{
    // The failed assertion inside this lambda would leave the lambda only, not the test around it.
    auto fail = [] {
        const auto handler = quorb::QuorbFramework().SetErrorHandler(nullptr);
        quorb::QuorbFramework().SetErrorHandler(handler);
        ASSERT_NE(handler, nullptr);
        handler(quorb::SystemException("disk on fire"));
    };
    const std::string refused = " refused due to a QuorbFramework non recoverable error";
    for (const bool forPostProcessing : { true, false }) {
        SCOPED_TRACE(forPostProcessing ? "marble page for post processing" : "marble plain page");
        IMarble* facade = Engine(forPostProcessing, "marble")->Marble();
        ASSERT_NE(facade, nullptr) << Dump();
        const std::string path = Write("page.raster", "120 90 120 32 150");
        MarbleClient client;
        marble::IDocument* document = facade->CreateDocument("test-raster", path.c_str());
        ASSERT_NE(document, nullptr);
        quorb::processing::analysis::IAnalysisControl* analysis = document->Analyze(&client, nullptr, 4);
        ASSERT_NE(analysis, nullptr);
        EXPECT_TRUE(analysis->WaitOne(quorb::threading::kInfinite));
        analysis->Discard();
        ASSERT_EQ(client.pages.size(), 1u);

        // Before the error: streams are not taken.
        m_logger->Clear();
        auto* stream = new (true) quorb::io::BufferedInputFileStream(path.c_str(), 4096);
        // The marble facade answers both kinds of stream with null and a line of its own, even the
        // sequential one for which the other facades throw. Neither call takes the stream, which
        // is released after them.
        EXPECT_EQ(facade->CreateDocument("test-raster", *stream), nullptr);
        EXPECT_EQ(facade->CreateDocument("test-raster", static_cast<quorb::io::IInputStream&>(*stream)), nullptr);
        stream->release();
        EXPECT_TRUE(
            Logged(400, "MarbleDocFactory::CreateDocument(jyq_char const* , io::IInputFileStream& ) is not supported"))
            << Dump();
        EXPECT_TRUE(
            Logged(400, "MarbleDocFactory::CreateDocument(jyq_char const* , io::IInputStream& ) is not supported"))
            << Dump();

        // Document and page were made before this point, so what follows checks objects the client
        // already holds as well as new requests.
        fail();
        m_logger->Clear();
        EXPECT_EQ(facade->CreateDocument("test-raster", path.c_str()), nullptr);
        EXPECT_EQ(document->Analyze(&client, nullptr, 4), nullptr);
        TileClient tiles;
        // Both forms of Render are tried, with and without the extra argument before the hint;
        // each must refuse.
        EXPECT_EQ(client.pages[0]->Render(&tiles, new rendering_test::Request,
                      new rendering_test::World(600, quorb::image::pixel_format_undefined, 240, 180), nullptr, 8),
            nullptr);
        EXPECT_EQ(client.pages[0]->Render(&tiles, new rendering_test::Request,
                      new rendering_test::World(600, quorb::image::pixel_format_undefined, 240, 180), 8),
            nullptr);
        // The page made for post processing calls itself a preview page in its line, so the
        // expected text depends on the kind of page.
        const std::string page = forPostProcessing ? "Marble page for preview rendering" : "Marble page rendering";
        EXPECT_TRUE(Logged(400, "Creating a Marble document" + refused)) << Dump();
        EXPECT_TRUE(Logged(400, "Marble document analysis" + refused)) << Dump();
        EXPECT_TRUE(Logged(400, page + refused)) << Dump();
        EXPECT_EQ(tiles.tiles, 0);
        EXPECT_TRUE(tiles.events.empty());
        document->Discard();
        // The pages go before the engine that holds their code.
        client.pages[0]->Discard();
        client.pages.clear();
        TearDown();
        SetUp();
    }

    IEnamel* enamel = Engine(true, "enamel")->Enamel();
    ASSERT_NE(enamel, nullptr) << Dump();
    // Made before the error so that its Render can be checked afterwards; the second page below is
    // asked for when the error has already happened.
    enamel::IPage* page = enamel->CreateRasterPage(new testrip::TileStream({ 8, 8, 8, 8, 72 }),
        new rendering_test::World(72, quorb::image::pixel_format_preview_rgb24, 8, 8));
    ASSERT_NE(page, nullptr);
    fail();
    m_logger->Clear();
    auto* refusedStream = new testrip::TileStream({ 8, 8, 8, 8, 72 });
    auto* refusedWorld = new rendering_test::World(72, quorb::image::pixel_format_preview_rgb24, 8, 8);
    EXPECT_EQ(enamel->CreateRasterPage(refusedStream, refusedWorld), nullptr);
    // No page was made: the stream and the world are still the caller's, untouched.
    EXPECT_EQ(refusedStream->duplicate(), 2);
    EXPECT_EQ(refusedWorld->duplicate(), 2);
    // Two releases for each object: one for the reference it was made with and one for the
    // duplicate above.
    for (int reference = 0; reference < 2; ++reference) {
        refusedStream->release();
        refusedWorld->release();
    }
    TileClient tiles;
    EXPECT_EQ(page->Render(&tiles, new rendering_test::Request,
                  new rendering_test::World(72, quorb::image::pixel_format_preview_rgb24, 8, 8), 3),
        nullptr);
    // Exactly one line for each refused call, in order; the plain page line that a successful
    // start would log is not there.
    EXPECT_EQ(m_logger->Lines(),
        (Lines { { 400, "Creating an Enamel Raster Page" + refused }, { 400, "Enamel page rendering" + refused } }));
    EXPECT_EQ(tiles.tiles, 0);
    page->Discard();
}

// --- what the RIP provider is handed, and how its RIPs are routed ------------------------------

namespace {

// Names the environment variable through which the test RIP plug-in learns where to write down
// what it is handed. Unset, as in the other tests, nothing is compared.
const std::string kRipRecord = "QEL_TESTRIP_RECORD";

// The lines the test RIP plug-in recorded.
std::vector<std::string> RecordedLines(const fs::path& file)
{
    // A file that was not written gives an empty list, so a missing record shows up as a failed
    // comparison and not as an error here.
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// The provider gets its configuration path (null when empty), a null second argument and the
// settings below "vortel": the main file's without a client-properties file, else the client file's.
TEST_F(RasterFacades, RipProvidersReceiveTheirSettings)
{
    // MainFile expects "config,other", the names directly below "vortel" in the main file.
    // ClientFile expects "directories" alone and an empty path, which shows that the client's file
    // replaces the main settings and is not merged with them.
    const struct {
        const char* name;
        const char* more; // added to the main file
        const char* client; // the client-properties file, or null
        std::string line; // "@" stands for the test's folder
    } rows[] = {
        { "MainFile", "vortel.other = 1\n", nullptr,
            "provider config=(null) reserved=null keys=config,other temp= path=" + kTestRip.string() },
        { "ConfigPath", "vortel.config.ripproviders.testrip.configpath = /etc/rip.cfg\n", nullptr,
            "provider config=/etc/rip.cfg reserved=null keys=config temp= path=" + kTestRip.string() },
        { "ClientFile", "vortel.other = 1\n", "vortel.directories.temp = @/temp\n",
            "provider config=(null) reserved=null keys=directories temp=@/temp path=" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the test's folder in place of each "@". It is worked out for every row because the
        // folder is made anew.
        const auto here = [this](std::string text) {
            for (auto at = text.find('@'); at != std::string::npos; at = text.find('@'))
                text.replace(at, 1, m_folder.string());
            return text;
        };
        const fs::path record = m_folder / "record.txt";
        ::setenv(kRipRecord.c_str(), record.c_str(), 1);
        const std::string config = Write("config.properties",
            "vortel.config.facades.porcelain.enabled = yes\n"
            "vortel.config.facades.porcelain.supportedpdls.a = raster\n"
            "vortel.config.pdls.raster.name = test-raster\n"
            "vortel.config.pdls.raster.ripprovider = testrip\n"
            "vortel.config.ripproviders.testrip.path = "
                + kTestRip.string() + "\n" + row.more);
        const std::string client = row.client ? Write("client.properties", here(row.client)) : std::string();
        // The variable is set around this call alone, since the provider and its RIP are made
        // while the engine is being configured.
        IVortel* engine = m_vortel(config.c_str(), row.client ? client.c_str() : nullptr);
        ::unsetenv(kRipRecord.c_str());
        EXPECT_NE(engine->Porcelain(), nullptr) << Dump();
        // Exactly two lines in this order: the provider is made first and then asked for one RIP
        // by its routing name.
        EXPECT_EQ(RecordedLines(record), (std::vector<std::string> { here(row.line), "rip test-raster" }));
        TearDown();
        SetUp();
    }
}

// Two PDL entries with one routing name: both RIPs are made, the first entry's is routed.
TEST_F(RasterFacades, FirstRouteOfANameStays)
{
    // The two rows swap the providers, so the outcome cannot depend on which library is loaded.
    // What must decide is the order of the entries: the first gives the inputs and the document's
    // name.
    const struct {
        const char* first;
        const char* second;
        const char* page; // a page file the routed RIP reads
        std::uint32_t inputs;
        const char* pdlName;
    } rows[] = {
        { "redaz", "testrip", "size = 600,600\n", 6, "HP-GL2" },
        { "testrip", "redaz", "64 64 64 64 300", 4, "TEST-RASTER" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        const fs::path record = m_folder / "record.txt";
        ::setenv(kRipRecord.c_str(), record.c_str(), 1);
        const std::string config = Write("config.properties",
            "vortel.config.facades.tessel.enabled = yes\n"
            "vortel.config.facades.tessel.supportedpdls.a = first\n"
            "vortel.config.facades.tessel.supportedpdls.b = second\n"
            "vortel.config.pdls.first.name = hp-gl2\n"
            "vortel.config.pdls.first.ripprovider = "
                + std::string(row.first) + "\nvortel.config.pdls.second.name = hp-gl2\n"
                + "vortel.config.pdls.second.ripprovider = " + row.second + "\n"
                + "vortel.config.ripproviders.redaz.path = " + kPlugIn.string() + "\n"
                + "vortel.config.ripproviders.testrip.path = " + kTestRip.string() + "\n");
        ITessel* tessel = m_vortel(config.c_str(), nullptr)->Tessel();
        ::unsetenv(kRipRecord.c_str());
        ASSERT_NE(tessel, nullptr) << Dump();
        const std::vector<std::string> lines = RecordedLines(record);
        // The record shows that the test RIP was made, also in the row where it comes second and
        // is not routed.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "rip hp-gl2"), lines.end());
        EXPECT_EQ(tessel->GetSupportedInputs("hp-gl2"), row.inputs);
        // The page text can be read only by the RIP expected to be routed, so a document is proof
        // in itself that the right one was asked.
        tessel::IDocument* document = tessel->CreateDocument("hp-gl2", Write("page", row.page).c_str());
        ASSERT_NE(document, nullptr) << Dump();
        EXPECT_STREQ(document->DocumentPdlName(), row.pdlName);
        document->Discard();
        TearDown();
        SetUp();
    }
}

// A RIP that throws while it makes a document: no document, nothing thrown to the caller.
TEST_F(RasterFacades, RipThatThrowsMakesNoDocument)
{
    IPorcelain* facade = Configure(false);
    ASSERT_NE(facade, nullptr) << Dump();
    porcelain::IDocument* document = nullptr;
    // The text "throw" makes the test RIP throw while it reads the file. The facade must catch
    // that, because the caller is promised null and no exception.
    EXPECT_NO_THROW(document = facade->CreateDocument("test-raster", Write("page.raster", "throw").c_str()));
    EXPECT_EQ(document, nullptr);
    // The same RIP still makes documents of readable files.
    document = facade->CreateDocument("test-raster", Write("good.raster", "64 64 64 64 300").c_str());
    ASSERT_NE(document, nullptr);
    // The porcelain document's capabilities answer 0 and its nodes null.
    EXPECT_EQ(document->DocumentCapabilities()->Capabilities(), 0u);
    EXPECT_EQ(document->DocumentCapabilities()->DocumentCapabilityFlags(), 0u);
    EXPECT_EQ(document->ParentNode(), nullptr);
    EXPECT_EQ(document->ChildNode(), nullptr);
    document->Discard();
}

// The page's area is the RIP page's inked area, copied without conversion; an area query that
// throws is logged and the page comes without area.
TEST_F(RasterFacades, PageAreaIsTheRipPagesInkedArea)
{
    IPorcelain* facade = Configure(false);
    ASSERT_NE(facade, nullptr) << Dump();
    // The property chooses how the RIP page answers when asked for its area: "0" has none, "1"
    // gives one and "2" throws. The first and the last look the same to the client; only the log
    // tells them apart.
    const struct {
        const char* ink;
        bool area;
        bool logged;
    } rows[] = { { "0", false, false }, { "1", true, false }, { "2", false, true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ink);
        PorcelainClient client;
        porcelain::IDocument* document
            = facade->CreateDocument("test-raster", Write("page.raster", "64 64 64 64 200").c_str());
        ASSERT_NE(document, nullptr);
        document->SetProperty("ink", row.ink);
        m_logger->Clear();
        quorb::processing::analysis::IAnalysisControl* analysis = document->Analyze(&client, 17);
        ASSERT_NE(analysis, nullptr);
        EXPECT_TRUE(analysis->WaitOne(quorb::threading::kInfinite));
        analysis->Discard();
        document->Discard();
        ASSERT_EQ(client.pages.size(), 1u);
        EXPECT_EQ(Logged(400, "the page cannot tell its inked area"), row.logged) << Dump();
        const quorb::udm::LengthRectangle* area = client.pages[0]->PageArea();
        // Stops the test on a mismatch, so the checks of the figures below run only where an area
        // is expected.
        ASSERT_EQ(area != nullptr, row.area);
        // The page's node is the RIP page it stands for, which has the same number.
        const auto* node = dynamic_cast<const quorb::udm::IPage*>(client.pages[0]->PageNode());
        ASSERT_NE(node, nullptr);
        // Compared as bare addresses because the types differ: the node is the RIP's page, a
        // separate object, and not the facade's page seen through another interface.
        EXPECT_NE(static_cast<const void*>(node), static_cast<const void*>(client.pages[0]));
        EXPECT_EQ(node->PageNumber(), client.pages[0]->PageNumber());
        if (area) {
            EXPECT_EQ(area->Position().X().Value(), 10.0);
            EXPECT_EQ(area->Position().Y().Value(), 20.0);
            EXPECT_EQ(area->Size().Width().Value(), 2000.0);
            EXPECT_EQ(area->Size().Height().Value(), 1000.0);
            // At 200 dpi one unit is 0.0254 / 200 = 0.000127 metres. The values stay in the RIP's
            // units and are not converted.
            EXPECT_EQ(area->Size().Width().MetersPerUnit(), 0.000127);
            EXPECT_EQ(area->Size().Height().MetersPerUnit(), 0.000127);
            EXPECT_EQ(area->Position().Y().MetersPerUnit(), 0.000127);
        }
    }
}

namespace {

// A client's tiled bitmap stream whose description gives any resolution, 0 included.
class AnyResolutionStream : public quorb::extends<quorb::image::io::ITiledBitmapInputStream> {
public:
    // Describes a page but has no tiles, which is enough because the page size is read from the
    // description alone.
    AnyResolutionStream(unsigned int width, unsigned int height, int x, int y) : m_info(width, height, x, y) { }
    const quorb::image::ITiledBitmapInfo* Info() override { return &m_info; }
    std::uint32_t TileCount() override { return 0; }
    quorb::image::ITile* NextTile() override { return nullptr; }
    std::uint32_t SkipTiles(std::uint32_t) override { return 0; }
    std::uint32_t Reset() override { return 0; }
    bool IsBad() const override { return false; }
    bool IsEndOfStream() const override { return true; }

private:
    class Description : public quorb::image::TiledBitmapInfo {
    public:
        // The base class is built with a resolution of 1 by 1 and the wanted one is kept beside
        // it, so its constructor is not given a 0.
        Description(unsigned int width, unsigned int height, int x, int y)
            : TiledBitmapInfo(quorb::geometry::TSize2DWrapper<unsigned int>(width, height),
                quorb::image::PixelPoint(1, 1),
                quorb::image::RasterInfo(
                    quorb::image::PixelInfo(nullptr, 24, quorb::image::pixel_format_preview_rgb24, nullptr),
                    quorb::geometry::TSize2DWrapper<unsigned int>(width, 16), quorb::image::interleaving_preview))
            , m_resolution(x, y)
        {
        }
        // Overridden so that callers see the wanted resolution in place of the base's 1 by 1.
        const quorb::geometry::ITPoint2D<int>& Resolution() const override { return m_resolution; }

    private:
        quorb::image::PixelPoint m_resolution;
    };
    Description m_info;
};

} // namespace

// The page size keeps pixels as values and the pixel size per direction as coefficients; a
// resolution of 0 or 2147483647 leaves that direction's coefficient NaN.
TEST_F(RasterFacades, EnamelPageSizePerDirection)
{
    // Each direction is worked out on its own, so a resolution that cannot be used spoils one
    // coefficient and leaves the other right: 0 by 200 gives NaN across and 0.0254 / 200 =
    // 0.000127 down.
    IEnamel* enamel = Engine(true, "enamel")->Enamel();
    ASSERT_NE(enamel, nullptr) << Dump();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int x;
        int y;
        double coefficientX;
        double coefficientY;
    } rows[] = {
        { 200, 100, 0.000127, 0.000254 },
        { 0, 200, nan, 0.000127 },
        { 200, 2147483647, 0.000127, nan },
        { 2147483647, 0, nan, nan },
    };
    // NaN is not equal to itself, so an expected NaN has to be asked for by isnan; other values
    // must match exactly.
    const auto same
        = [](double expected, double actual) { return std::isnan(expected) ? std::isnan(actual) : expected == actual; };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + " by " + std::to_string(row.y));
        enamel::IPage* page = enamel->CreateRasterPage(new (true) AnyResolutionStream(2000, 1000, row.x, row.y),
            new rendering_test::World(72, quorb::image::pixel_format_preview_rgb24, 2000, 1000));
        ASSERT_NE(page, nullptr);
        // The pixel counts are kept even where the size of a pixel is unknown.
        EXPECT_EQ(page->Extent().X().Value(), 2000.0);
        EXPECT_EQ(page->Extent().Y().Value(), 1000.0);
        EXPECT_TRUE(same(row.coefficientX, page->Extent().X().MetersPerUnit())) << page->Extent().X().MetersPerUnit();
        EXPECT_TRUE(same(row.coefficientY, page->Extent().Y().MetersPerUnit())) << page->Extent().Y().MetersPerUnit();
        EXPECT_EQ(page->PageNumber(), 0u);
        EXPECT_EQ(page->InkedArea(), nullptr);
        page->Discard();
    }
    // A tiled bitmap is not taken, before and after an unrecoverable error: the same level-100 line.
    auto* stream = new testrip::TileStream({ 8, 8, 8, 8, 72 });
    // Both turns expect the same single line: this overload does not look at the error at all, so
    // no refusal is logged after it.
    for (const bool failed : { false, true }) {
        SCOPED_TRACE(failed ? "after the error" : "before the error");
        if (failed) {
            const auto handler = quorb::QuorbFramework().SetErrorHandler(nullptr);
            quorb::QuorbFramework().SetErrorHandler(handler);
            ASSERT_NE(handler, nullptr);
            handler(quorb::SystemException("disk on fire"));
        }
        m_logger->Clear();
        // Only the description is passed, so the stream stays the test's and is released after the
        // loop.
        EXPECT_EQ(enamel->CreateRasterPage(*stream->Info()), nullptr);
        EXPECT_EQ(
            m_logger->Lines(), (Lines { { 100, "Enamel::CreateRasterPage from tiled bitmap is not supported" } }));
    }
    stream->release();
}

// A page for post processing whose RIP gives no rendering control: no control, the manager
// given up, and the bitmap renderer never started; the page renders the same way again.
TEST_F(RasterFacades, MarblePageWithoutRipControl)
{
    IMarble* facade = Engine(true, "marble")->Marble();
    ASSERT_NE(facade, nullptr) << Dump();
    MarbleClient client;
    marble::IDocument* document
        = facade->CreateDocument("test-raster", Write("page.raster", "120 90 120 32 150").c_str());
    ASSERT_NE(document, nullptr);
    quorb::processing::analysis::IAnalysisControl* analysis = document->Analyze(&client, nullptr, 4);
    ASSERT_NE(analysis, nullptr);
    EXPECT_TRUE(analysis->WaitOne(quorb::threading::kInfinite));
    analysis->Discard();
    document->Discard();
    ASSERT_EQ(client.pages.size(), 1u);
    // Copied onto the RIP page, which then refuses to render.
    client.pages[0]->SetProperty("refuse", "1");
    // The second attempt shows that a failed rendering leaves the page as it was: same answer,
    // same lines, nothing held over.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        TileClient tiles;
        m_logger->Clear();
        quorb::processing::rendering::IRenderingControl* control
            = client.pages[0]->Render(&tiles, new rendering_test::Request,
                new rendering_test::World(600, quorb::image::pixel_format_undefined, 240, 180), 8);
        EXPECT_EQ(control, nullptr);
        // Reached only if a control comes back against expectation; the rendering is then ended
        // properly so that the engine can still be unloaded.
        if (control) {
            control->WaitOne(quorb::threading::kInfinite);
            control->Discard();
        }
        // Picks out the lines of the page itself, so that those of other parts do not disturb the
        // exact comparison.
        Lines marble;
        for (const auto& line : m_logger->Lines())
            if (line.second.rfind("[Marble]", 0) == 0)
                marble.push_back(line);
        EXPECT_EQ(marble,
            (Lines { { 100, "[Marble] MarblePageForPP::Launch Rendering" },
                { 100, "[Marble] MarblePageForPP::Launch RIP Rendering" },
                { 400, "[Marble] MarblePageForPP::Render -- RipControl is NULL" } }))
            << Dump();
        EXPECT_EQ(tiles.tiles, 0);
        EXPECT_TRUE(tiles.events.empty());
        // The renderer would have written this file, so its absence shows that the page stopped
        // before starting it.
        EXPECT_FALSE(fs::exists(m_folder / "rde" / "preview.tif"));
    }
    client.pages[0]->Discard();
    client.pages.clear();
}

// What the RIP is handed by each kind of page: the porcelain pages give a request wrapper that
// answers nothing and a world of the RIP page's own bitmap with the client's interleaving; the
// marble pages give the client's request and world as they are. The porcelain analysis request
// answers false; marble passes a null request on.
TEST_F(RasterFacades, WhatTheRipIsHanded)
{
    rendering_test::Area area(1, 2, 3, 4, 0.001);
    rendering_test::Geometry geometry;
    rendering_test::Colour colour;
    // The request below asks for interleaving 2 and one delete area, yet the RIP sees 0 and none,
    // since the wrapper answers nothing. The 2 turns up in the world instead, beside the page's
    // own size and resolution.
    const std::string porcelainRender = "render interleaving=0 areas=0 area0=null geometry=null colour=null world "
                                        "format=0x80000180 bits=24 size=100x50 resolution=150x150 interleaving=2 "
                                        "halftone=null contone=null profile=null space=(ColorSpace not supported) "
                                        "descriptors=nullnullnull";
    // Here the client's figures arrive as given: interleaving 2, one area, geometry and colour
    // set, and the world of 240 by 180 at 600 that the client made.
    const std::string marbleRender = "render interleaving=2 areas=1 area0=set geometry=set colour=set world format=0 "
                                     "bits=24 size=240x180 resolution=600x600 interleaving=1 halftone=null "
                                     "contone=null profile=null space=RGB descriptors=nullnullnull";
    const struct {
        const char* facade;
        bool withRenderer;
        std::string analyze;
        std::string render;
    } rows[] = {
        { "porcelain", false, "analyze request=false", porcelainRender },
        { "porcelain", true, "analyze request=false", porcelainRender },
        { "marble", false, "analyze request=null", marbleRender },
        { "marble", true, "analyze request=null", marbleRender },
    };
    // The expected text is the same with and without a renderer: the post-processing manager
    // changes where the tiles go, not what the RIP is asked.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.facade) + (row.withRenderer ? " with renderer" : ""));
        const fs::path record = m_folder / "record.txt";
        ::setenv(kRipRecord.c_str(), record.c_str(), 1);
        IVortel* engine = Engine(row.withRenderer, row.facade);
        const std::string path = Write("page.raster", "100 50 32 32 150");
        auto* request = new rendering_test::Request;
        request->interleaving = 2;
        request->areaCount = 1;
        // Area, geometry and colour are locals of the test and are only pointed to; they outlive
        // each rendering, which is waited for in the loop.
        request->area = &area;
        request->geometry = &geometry;
        request->colour = &colour;
        TileClient tiles;
        quorb::processing::rendering::IRenderingControl* control = nullptr;
        if (std::string(row.facade) == "porcelain") {
            IPorcelain* facade = engine->Porcelain();
            ASSERT_NE(facade, nullptr) << Dump();
            PorcelainClient client;
            const std::vector<porcelain::IPage*> pages = Analyse(*facade, "100 50 32 32 150", client);
            ASSERT_EQ(pages.size(), 2u);
            // The client leaves scope right after this and discards its pages while the rendering
            // may still run, so the control must not depend on the page.
            control = pages[0]->Render(&tiles, request, 5);
        } else {
            IMarble* facade = engine->Marble();
            ASSERT_NE(facade, nullptr) << Dump();
            MarbleClient client;
            marble::IDocument* document = facade->CreateDocument("test-raster", path.c_str());
            ASSERT_NE(document, nullptr);
            quorb::processing::analysis::IAnalysisControl* analysis = document->Analyze(&client, nullptr, 4);
            ASSERT_NE(analysis, nullptr);
            EXPECT_TRUE(analysis->WaitOne(quorb::threading::kInfinite));
            analysis->Discard();
            document->Discard();
            ASSERT_EQ(client.pages.size(), 1u);
            control = client.pages[0]->Render(
                &tiles, request, new rendering_test::World(600, quorb::image::pixel_format_undefined, 240, 180), 8);
        }
        ASSERT_NE(control, nullptr) << Dump();
        EXPECT_TRUE(control->WaitOne(quorb::threading::kInfinite));
        control->Discard();
        ::unsetenv(kRipRecord.c_str());
        // The record also holds the lines about the provider and its RIP, so only those for
        // analysis and rendering are kept for the comparison.
        std::vector<std::string> handed;
        for (const std::string& line : RecordedLines(record))
            if (line.rfind("analyze", 0) == 0 || line.rfind("render", 0) == 0)
                handed.push_back(line);
        EXPECT_EQ(handed, (std::vector<std::string> { row.analyze, row.render }));
        // The control is discarded and both kinds of client have gone by now, so nothing of the
        // engine is in use when it is unloaded.
        TearDown();
        SetUp();
    }
}

// The preview is the page's extent at 100 dpi, per direction, in 32-bit unsigned arithmetic.
TEST_F(RasterFacades, PreviewSizePerDirection)
{
    IPorcelain* facade = Configure(true);
    ASSERT_NE(facade, nullptr) << Dump();
    // The fifth figure of the page text is the horizontal resolution and the last, where there are
    // seven, the vertical one. So 2000 × 100 / 400 and 1000 × 100 / 200 both give 500, and 600 by
    // 600 at 300 by 150 gives 200 by 400.
    const struct {
        const char* page;
        unsigned int width;
        unsigned int height;
    } rows[] = {
        { "2000 1000 2000 16 400 1 200", 500, 500 },
        { "1000 2000 1000 16 200 1 400", 500, 500 },
        { "600 600 600 16 300 1 150", 200, 400 },
        // 50000000 × 100 wraps to 705032704 before the division.
        { "50000000 10 64 10 100", 7050327, 10 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        PorcelainClient client;
        // The pages are analysed but not rendered, so the row of fifty million pixels costs no
        // drawing. Its width comes out as 705032704 / 100 = 7050327, the rest being cut off.
        const std::vector<porcelain::IPage*> pages = Analyse(*facade, row.page, client);
        ASSERT_EQ(pages.size(), 2u);
        const auto* preview = dynamic_cast<const quorb::image::IBitmapInfo*>(pages[0]->PageRasterInfo());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->SizeInPixels().Width(), row.width);
        EXPECT_EQ(preview->SizeInPixels().Height(), row.height);
        EXPECT_EQ(preview->Resolution().X(), 100);
        EXPECT_EQ(preview->Resolution().Y(), 100);
        EXPECT_EQ(preview->PixelSize(), 24u);
        EXPECT_EQ(preview->PixelFormat(), quorb::image::pixel_format_preview_rgb24);
    }
}
