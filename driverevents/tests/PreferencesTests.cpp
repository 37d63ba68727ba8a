// The preferences entry: the whole call through the host stand-in from a copy of the
// deliverables (the application's DEVMODE and critical section, the scripted UI gateway), and
// the error notice as a table of printer facts against the language documents.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <fstream>
#include <sstream>

#include "MuiTestSupport.h"
#include "Preferences.h"
#include "plat/Registry.h"
#include "settings/RegistryCustomPaperService.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "uigateway/IMorvui.h"
#include "uigateway/ScriptedGateway.h"
#include "settings/CustomPageSize.h"

namespace {

namespace fs = std::filesystem;
using muitest::BinProgram;
using muitest::Quote;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The text of a key in the English language document, as xmllint reads it.
std::string DocumentText(const std::string& key)
{
    std::string text = plat::test::CaptureShell("xmllint --xpath 'string(//PTXT[@ID=\"" + key + "\"])' "
        + Quote(std::string(QEL_SOURCE_DIR) + "/data/languages/qelkpx2langEN_US.xml"));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root.emplace();
        m_bin = m_root->path() / "bin";
        fs::create_directories(m_bin);
        for (const char* file : { "qeluihost", "qelkpx2.so", "qelkpx2mui.so", "qelkpx2dm.so", "qelkpx2log.so", "qelkpx2kvr.so",
                 "qelkpx2langEN_US.xml" })
            fs::copy_file(BinProgram(file), m_bin / file);
        // The dialog's answer comes from the script: the scripted gateway under the library's name.
        fs::copy_file(uigateway_test::kScriptedGateway, m_bin / "qelkpx2ui.so");
        m_trace = m_root->path() / "trace";
    }
    void TearDown() override { m_root.reset(); }

    std::string Host(const std::string& arguments, const std::string& driver = "ok", const std::string& more = "")
    {
        const fs::path script = m_root->path() / "script";
        std::ofstream(script) << "ui.driver = " << driver << "\ntrace = " << m_trace.string() << "\n" << more;
        const fs::path out = m_root->path() / "host.out";
        plat::test::RunShell("QEL_STANDIN_SCRIPT=" + Quote(script.string()) + " " + Quote((m_bin / "qeluihost").string())
            + " " + arguments + " > " + Quote(out.string()) + " 2>&1 < /dev/null");
        return ReadFile(out);
    }
    void AddPrinter(const std::string& name, const std::string& model = "RMX1050")
    {
        Host("add-printer " + name + " --data-file " + Quote(muitest::ModelDocument(model).string()));
    }

    std::optional<plat::test::TempRoot> m_root;
    fs::path m_bin;
    fs::path m_trace;
};

TEST_F(PreferencesTest, DialogAnswersAndTheCallersSection)
{
    struct Row {
        const char* name;
        std::string driver;
        bool uiLibrary;
        bool section;
        std::string expected;
        bool dialogOpened;
    };
    const Row rows[] = {
        { "OK", "ok", true, true,
            "result: OK\ndevmode changed by the dialog: yes, no setting changed (the dialog wrote the DEVMODE anew)\n"
            "section held: 0\nother thread enters: yes\nrefused "
            "fields: 0x0\n",
            true },
        { "Cancel", "cancel", true, true,
            "result: Cancel\ndevmode changed by the dialog: no\nsection held: 0\nother thread enters: yes\n", true },
        { "no critical section", "ok", true, false,
            "result: OK\ndevmode changed by the dialog: yes, no setting changed (the dialog wrote the DEVMODE anew)\n"
            "section held: 1\nother thread enters: no\nrefused fields: "
            "0x0\n",
            true },
        { "dialog fails", "fail", true, true,
            "result: Cancel\ndevmode changed by the dialog: no\nsection held: 0\nother thread enters: yes\n", true },
        { "UI library missing", "ok", false, true,
            "result: Cancel\ndevmode changed by the dialog: no\nsection held: 1\nother thread enters: no\n", false },
    };
    AddPrinter("Plotter");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(m_trace);
        if (!row.uiLibrary)
            fs::remove(m_bin / "qelkpx2ui.so");
        EXPECT_EQ(Host(std::string("preferences Plotter --verbose") + (row.section ? "" : " --no-section"), row.driver),
            row.expected);
        const std::string trace = ReadFile(m_trace);
        EXPECT_EQ(trace.find("ui OpenDriverUI") != std::string::npos, row.dialogOpened) << trace;
        if (row.dialogOpened) {
            EXPECT_NE(trace.find("ui OpenDriverUI caption=Plotter Printing Preferences mode=0\n"), std::string::npos)
                << trace;
        }
        EXPECT_EQ(trace.find("ui ShowMessageBox"), std::string::npos) << "a printer without a host name";
    }

    // A printer whose settings document was spoilt after it was added: the data-model library
    // gives no data model, so the section stays with the caller and no dialog opens.
    const fs::path document = m_root->path() / "Broken.xml";
    fs::copy_file(muitest::ModelDocument("RMX1050"), document);
    Host("add-printer Broken --data-file " + Quote(document.string()) + " --driver-name " + Quote("qelkpx2 Broken"));
    std::ofstream(document, std::ios::trunc) << "<PrinterSettings>\n";
    fs::remove(m_trace);
    EXPECT_EQ(Host("preferences Broken --verbose"),
        "result: Cancel\ndevmode changed by the dialog: no\nsection held: 1\nother thread enters: no\n");
    EXPECT_EQ(ReadFile(m_trace).find("ui OpenDriverUI"), std::string::npos) << ReadFile(m_trace);
}

// The paper number that a custom page size gets in the DEVMODE comes from the printer's lists as
// they stand when the dialog ends with OK: a size removed by another program while the dialog
// ran gives its number to the next one.
TEST_F(PreferencesTest, CustomSizesAreNumberedAsTheListsStandAtOk)
{
    AddPrinter("Plotter");
    plat::PrinterHandle printer;
    ASSERT_EQ(printer.Open(L"Plotter", plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
    const vexa::CustomPageSize first(L"First", 500000, 800000);
    const vexa::CustomPageSize second(L"Second", 600000, 900000);
    RegistryCustomPaperService(L"Plotter", printer.get()).WriteLocalCustomPapers({ &first, &second });

    // The DEVMODE's paper number (dmPaperSize) after OK with the size chosen; `during` runs while
    // the dialog is up.
    const fs::path devmode = m_root->path() / "devmode";
    const fs::path ready = m_root->path() / "ready";
    const fs::path go = m_root->path() / "go";
    const auto paperNumber = [&](const std::string& size, const std::function<void()>& during) {
        fs::remove(devmode);
        fs::remove(ready);
        fs::remove(go);
        std::string out;
        std::thread host([&] {
            out = Host("preferences Plotter --output " + Quote(devmode.string()), "ok",
                "ui.driver.custom_page_size = " + size + "\nui.driver.ready = " + ready.string()
                    + "\nui.driver.go = " + go.string() + "\n");
        });
        for (int i = 0; i < 3000 && !fs::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(fs::exists(ready));
        during();
        std::ofstream(go) << "go\n";
        host.join();
        EXPECT_EQ(out.substr(0, 11), "result: OK\n") << out;
        EXPECT_NE(ReadFile(m_trace).find("ui custom page size " + size + "\n"), std::string::npos) << ReadFile(m_trace);
        const std::string bytes = ReadFile(devmode);
        std::int16_t number = 0;
        if (bytes.size() >= 80)
            std::memcpy(&number, bytes.data() + 78, 2);
        return number;
    };
    const std::int16_t firstNumber = paperNumber("First", [] {});
    const std::int16_t secondNumber = paperNumber("Second", [] {});
    EXPECT_GT(firstNumber, 0);
    EXPECT_NE(firstNumber, secondNumber);
    EXPECT_EQ(paperNumber("Second",
                  [&] { RegistryCustomPaperService(L"Plotter", printer.get()).DeleteLocalCustomPapers({ L"First" }); }),
        firstNumber);
}

// A printer whose last connection ended with state 9 (result 10 of the back channel): one notice
// before the dialog, captioned with the communication-error title.
TEST_F(PreferencesTest, NoticeBeforeTheDialog)
{
    const fs::path fixtures = m_root->path() / "fixtures";
    fs::create_directories(fixtures);
    std::ofstream(fixtures / "plotter-9.printer") << "result=10\n";
    fs::copy_file(fs::path(QEL_TEST_BIN_DIR) / "bccom" / "qelkpx2bccom.so", m_bin / "qelkpx2bccom.so");
    ::setenv("QEL_BCCOM_STANDIN_FIXTURES", fixtures.c_str(), 1);
    AddPrinter("Plotter");
    {
        plat::PrinterHandle printer;
        ASSERT_EQ(printer.Open(L"Plotter", plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
        const std::u16string host = u"plotter-9"; // stored as UTF-16
        ASSERT_EQ(plat::SetPrinterDataW(printer.get(), L"HostName", plat::REG_SZ,
                      reinterpret_cast<const plat::BYTE*>(host.c_str()),
                      static_cast<plat::DWORD>((host.size() + 1) * sizeof(char16_t))),
            plat::ERROR_SUCCESS);
    }
    const std::string out = Host("preferences Plotter", "cancel");
    ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
    EXPECT_EQ(out.substr(0, 15), "result: Cancel\n");
    const std::string trace = ReadFile(m_trace);
    const auto box = trace.find("ui ShowMessageBox kind=0 caption=" + DocumentText("text.general.error.communicationError")
        + " text=");
    ASSERT_NE(box, std::string::npos) << trace;
    EXPECT_LT(box, trace.find("ui OpenDriverUI")) << trace;
    EXPECT_NE(trace.find("plotter-9", box), std::string::npos) << trace;
}

// The notice alone, for the facts a printer configuration gives: which code, which caption,
// which tokens. The text manager is the deliverable of bin/, the gateway the scripted one.
class NoticeTest : public muitest::MuiTest {
protected:
    void SetUp() override
    {
        MuiTest::SetUp();
        m_trace = m_root->path() / "trace";
        const fs::path script = m_root->path() / "script";
        std::ofstream(script) << "trace = " << m_trace.string() << "\n";
        ::setenv("QEL_STANDIN_SCRIPT", script.c_str(), 1);
        m_ui = plat::LoadLibraryExW(uigateway_test::kScriptedGateway.wstring().c_str(), 0);
        ASSERT_NE(m_ui, nullptr);
        auto getClass = reinterpret_cast<MorvuiGetClassFunction>(plat::GetProcAddress(m_ui, "GetClass"));
        ASSERT_NE(getClass, nullptr);
        m_gateway = getClass();
        ASSERT_NE(m_gateway, nullptr);
    }
    void TearDown() override
    {
        if (m_gateway)
            m_gateway->Release();
        if (m_ui)
            plat::FreeLibrary(m_ui);
        ::unsetenv("QEL_STANDIN_SCRIPT");
        MuiTest::TearDown();
    }
    IMorvui* m_gateway { nullptr };
    plat::HMODULE m_ui { nullptr };
    fs::path m_trace;
};

TEST_F(NoticeTest, CodesCaptionsAndTokens)
{
    struct Row {
        const char* name;
        driverevents::NoticeFacts facts;
        std::int32_t code;
        std::string token; // a text the message must hold
    };
    // A model whose display name differs from its model name.
    const std::string display = DocumentText("text.printerModel.QLP_GEN2");
    ASSERT_EQ(display, "QLP GEN2");
    // Status 6 (code 15, "The printer {0} is not a {1}.") shows both tokens.
    const Row rows[] = {
        { "no host name", { L"", 9, 1, 17, L"RMX1050" }, 0, "" },
        { "status 9", { L"10.1.2.3", 9, 0, 17, L"RMX1050" }, 11, "printer 10.1.2.3." },
        { "status 9 before accounting", { L"10.1.2.3", 9, 1, 17, L"RMX1050" }, 11, "printer 10.1.2.3." },
        { "accounting state 1", { L"10.1.2.3", 0, 1, 17, L"RMX1050" }, 19, "printer 10.1.2.3 cannot" },
        { "both zero", { L"10.1.2.3", 0, 0, 17, L"RMX1050" }, 0, "" },
        { "translated model name", { L"10.1.2.3", 6, 0, 17, L"QLP_GEN2" }, 15, "is not a " + display + "." },
        { "untranslated model name", { L"10.1.2.3", 6, 0, 17, L"QW99NEW" }, 15, "is not a QW99NEW." },
        { "status 3: nobody answered", { L"10.1.2.3", 3, 0, 17, L"RMX1050", 1 }, 16, "10.1.2.3 does not respond." },
        // The printer answered, unreadably: no status notice (the information pane names it); the
        // accounting state is shown as without a status.
        { "status 3: the answer could not be read", { L"10.1.2.3", 3, 0, 17, L"RMX1050", 2 }, 0, "" },
        { "unreadable answer, accounting state 1", { L"10.1.2.3", 3, 1, 17, L"RMX1050", 2 }, 19,
            "printer 10.1.2.3 cannot" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(m_trace);
        EXPECT_EQ(driverevents::ShowErrorNotice(row.facts, *m_gateway), row.code);
        const std::string trace = ReadFile(m_trace);
        if (row.code == 0) {
            EXPECT_EQ(trace.find("ShowMessageBox"), std::string::npos) << trace;
            continue;
        }
        const std::string prefix = "ui ShowMessageBox kind=0 caption="
            + DocumentText("text.general.error.communicationError") + " text=";
        ASSERT_EQ(trace.rfind(prefix, 0), 0u) << trace;
        EXPECT_NE(trace.find("<BR/>"), std::string::npos) << trace;
        EXPECT_NE(trace.find(row.token, prefix.size()), std::string::npos) << trace;
        EXPECT_NE(trace.find(" flags=0\n"), std::string::npos) << trace;
    }
}

} // namespace
