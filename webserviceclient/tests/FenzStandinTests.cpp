// The generated stubs and an independent SOAP client (zeep) against the stand-in web-service
// printer on loopback (ports 80 and 443: needs root), and the requests our stubs send, captured
// there, checked against the schema with xmllint.
#include "soapH.h"
#include "fenzsoap/FenzLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs SOAP calls against a separate printer process and checks the returned objects, the captured
// requests and the traffic on the wire. A test starts a Standin on its own loopback address,
// confirms Ready, builds target addresses with Url and calls the gSOAP stubs through a Ctx that
// owns the runtime context. The process and the tests share a temporary folder: certificate, ready
// marker and captured requests pass through it and vanish with the Standin. Outside tools such as
// openssl, xmllint, curl and tshark run through RunCommand, whose text and exit status the tests
// then judge.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kSource = QEL_SOURCE_DIR;
// Built from kSource, so it has to stay below it: constants in one source file are initialised in
// the order they are declared.
const std::string kWsdl = kSource + "/webserviceclient/wsdl";

// Runs the command through the shell and returns what it printed, with standard error joined to
// standard output so that a failing assertion can show the tool's own message. When popen fails
// the result is empty and the status variable keeps the value the caller gave it.
std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before pclose, so a command that prints more than the pipe
    // can hold is not left blocked. Appending by count keeps zero bytes as well.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    // A normal exit gives the exit code, 0 to 255; a command ended by a signal gives -1, so a test
    // for 0 rejects both kinds of failure.
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// One stand-in process on 127.0.0.N:80 and :443, in a temporary folder of its own.
class Standin {
public:
    Standin(int n, const std::string& mode, int delayMs = 0)
        : m_address("127.0.0." + std::to_string(n))
    {
        m_dir = fs::temp_directory_path() / ("fenz_standin_" + std::to_string(getpid()) + "_" + std::to_string(n));
        // Leftovers must go first: a ready file from an earlier run with the same process id would
        // end the wait below before the new process is listening.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "capture");
        // The certificate is self-signed and carries the address as its common name, so a client
        // can use cert.pem both to trust the server and to match its host.
        RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + m_address + " -keyout " + (m_dir / "key.pem").string()
            + " -out " + (m_dir / "cert.pem").string());
        // Joins key and certificate into the single file passed with --key. The temporary streams
        // close at the end of this statement, so the file is completely written before the process
        // starts.
        std::ofstream(m_dir / "server.pem") << std::ifstream(m_dir / "key.pem").rdbuf() << std::ifstream(m_dir / "cert.pem").rdbuf();
        std::vector<std::string> args { std::string(QEL_TEST_BIN_DIR) + "/qel_fenz_standin", "--address", m_address, "--fixtures",
            kSource + "/standins/printer/webservice/fixtures", "--capture", (m_dir / "capture").string(), "--mode", mode,
            "--delay-ms", std::to_string(delayMs), "--http-port", "80", "--https-port", "443", "--key",
            (m_dir / "server.pem").string(), "--ready", (m_dir / "ready").string() };
        // argv holds pointers into the strings of args, so args must stay alive and unchanged
        // until posix_spawn has returned. The null pointer at the end marks where the list stops.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number instead of setting a process id. Resetting m_pid to
        // -1 makes the wait below and the destructor skip a process that was never started.
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        // Polls for the ready file for at most 200 times 50 ms, about 10 seconds. Running out of
        // time raises no error here, which is why a test must check Ready before its first call.
        for (int i = 0; i < 200 && m_pid > 0 && !fs::exists(m_dir / "ready"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Standin()
    {
        // The process is stopped and reaped before its folder is removed, so it can't write into a
        // folder that is being deleted.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        fs::remove_all(m_dir);
    }
    bool Ready() const { return fs::exists(m_dir / "ready"); }
    // Plain HTTP leaves the port out and so means 80, while TLS names 443 explicitly. An empty
    // service name yields the base path ending in a slash, which the zeep script receives.
    std::string Url(const std::string& service, bool tls = false) const
    {
        return (tls ? "https://" + m_address + ":443" : "http://" + m_address) + "/eip/fenz/" + service;
    }
    fs::path Dir() const { return m_dir; }
    // Scans the folder anew on each call, so it can be polled while requests come in. Only the
    // .xml files count, one per request; the directory order is unspecified, so callers must not
    // take the result as the order of the calls.
    std::vector<fs::path> Captured() const
    {
        std::vector<fs::path> files;
        for (auto& e : fs::directory_iterator(m_dir / "capture"))
            if (e.path().extension() == ".xml")
                files.push_back(e.path());
        return files;
    }

private:
    std::string m_address;
    fs::path m_dir;
    pid_t m_pid { -1 };
};

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body, before a Standin is made. In a helper it would leave only the helper.
#define QEL_NEED_ROOT()                                                                                   \
    if (geteuid() != 0)                                                                                   \
    GTEST_SKIP() << "ports 80 and 443 need root"

// Owns one gSOAP context for the length of a scope. Data that a response points to is allocated in
// that context, so it must be read, or copied out, before the Ctx is destroyed.
struct Ctx {
    Ctx()
    {
        soap = soap_new();
        fenzsoap::ApplyLimits(soap);
        // Positive gSOAP timeouts are in seconds. They are set after ApplyLimits so that these
        // values are the ones in force, and a test may still change them before its call.
        soap->connect_timeout = 5;
        soap->recv_timeout = 5;
        soap->send_timeout = 5;
    }
    ~Ctx()
    {
        // The order matters: first the C++ objects the context manages, then its remaining data,
        // and last the context itself, which the two earlier calls still need.
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
    }
    struct soap* soap;
};

TEST(FenzStandin, ZeepCallsTheTenOperations)
{
    QEL_NEED_ROOT();
    Standin standin(171, "normal");
    ASSERT_TRUE(standin.Ready());
    int status = 0;
    std::string out = RunCommand("/usr/bin/python3 " + kSource + "/webserviceclient/tests/zeep_calls.py " + kWsdl + " "
                              + standin.Url(""),
                          &status);
    ASSERT_EQ(status, 0) << out;
    // Each entry is looked for on its own, so the order of the script's output is not checked.
    // EXPECT lets the remaining entries be tried after one is missing.
    for (const char* line : { "getSystemElements RCX700 Running", "openClientSession S-1001 Opened", "getPrinterElements RCX700",
                              "getMarkerElements AqueousInkjet", "getMarkerFeederElements 1",
                              "getMediaFeederElements ContinuousRollFeeder", "getMediaCatalogElements 1",
                              "getFinishingElements 1", "getDeliveringElements 1", "closeClientSession None" })
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// Picks the schema by operation name. Both openClientSession and closeClientSession contain
// ClientSession; a name that matches neither test falls through to the monitoring schema, as
// getPrinterElements does.
std::string SchemaFor(const std::string& op)
{
    if (op == "getSystemElements")
        return kWsdl + "/systemservice.xsd";
    if (op.find("ClientSession") != std::string::npos)
        return kWsdl + "/clientsessionmanagement.xsd";
    return kWsdl + "/printermonitoring.xsd";
}

TEST(FenzStandin, StubsCallTheTenOperationsAndTheirRequestsValidate)
{
    QEL_NEED_ROOT();
    Standin standin(172, "normal");
    ASSERT_TRUE(standin.Ready());
    const std::string sys = standin.Url("SystemService");
    const std::string csm = standin.Url("ClientSessionManagementService");
    const std::string pm = standin.Url("PrinterMonitoringService");
    // Declared outside the blocks because the session handle from openClientSession is needed by
    // the later calls, each of which has a context of its own. The assignment copies the text, so
    // it outlives the context that received it.
    std::wstring handle;
    {
        Ctx c;
        fenzServicesSystem__GetSystemElementsRequest req;
        fenzServicesSystem__GetSystemElementsResponse resp;
        ASSERT_EQ(
            soap_call___fenzServicesSystem__getSystemElements(c.soap, sys.c_str(), nullptr, &req, &resp), SOAP_OK);
        // ASSERT rather than EXPECT, since the following lines dereference the pointer and a null
        // one has to end the test here.
        ASSERT_NE(resp.fenzDataSystem__imagingSystem, nullptr);
        auto* is = resp.fenzDataSystem__imagingSystem;
        EXPECT_EQ(is->devices->printDevice->printDeviceDescription->deviceModel, L"RCX700");
        EXPECT_EQ(is->systemStatus->systemState, L"Running");
        EXPECT_NE(is->services->printerMonitoringService, nullptr);
        // An element absent from the answer leaves its pointer null, so this pair checks that
        // monitoring is offered and management is not.
        EXPECT_EQ(is->services->printerManagementService, nullptr);
    }
    {
        Ctx c;
        // The request holds pointers to these two strings and not copies, so they must live until
        // the call has returned.
        std::wstring version = L"1.2", lang = L"en-US";
        fenzServicesClientSessionManagement__OpenClientSessionRequest req;
        req.fenzDataClient__clientInterfaceVersion = &version;
        req.fenzDataClient__localization = &lang;
        fenzServicesClientSessionManagement__OpenClientSessionResponse resp;
        ASSERT_EQ(soap_call___fenzServicesClientSessionManagement__openClientSession(
                      c.soap, csm.c_str(), nullptr, &req, &resp),
            SOAP_OK);
        ASSERT_NE(resp.fenzDataClient__clientSession, nullptr);
        handle = resp.fenzDataClient__clientSession->clientSessionHandle;
        EXPECT_EQ(handle, L"S-1001");
    }
    // The monitoring getters: each answers its element.
    {
        Ctx c;
        fenzServicesPrinterMonitoring__GetPrinterElementsRequest req;
        req.fenzDataClient__clientSessionHandle = handle;
        fenzServicesPrinterMonitoring__GetPrinterElementsResponse resp;
        ASSERT_EQ(
            soap_call___fenzServicesPrinterMonitoring__getPrinterElements(c.soap, pm.c_str(), nullptr, &req, &resp),
            SOAP_OK);
        ASSERT_NE(resp.fenzDataDevice__printer, nullptr);
        EXPECT_EQ(resp.fenzDataDevice__printer->printerDescription->printerName, L"RCX700");
    }
// Op is the capitalised spelling used in the type names, op the one used in the function name and
// the failure text. The block takes handle and pm from the surrounding test. It uses EXPECT only,
// so one failing getter does not keep the others from being called.
#define QEL_FENZ_GETTER(Op, op, member)                                                                                \
    {                                                                                                                  \
        Ctx c;                                                                                                         \
        fenzServicesPrinterMonitoring__##Op##Request req;                                                              \
        req.fenzDataClient__clientSessionHandle = handle;                                                              \
        fenzServicesPrinterMonitoring__##Op##Response resp;                                                            \
        EXPECT_EQ(soap_call___fenzServicesPrinterMonitoring__##op(c.soap, pm.c_str(), nullptr, &req, &resp), SOAP_OK); \
        EXPECT_NE(resp.member, nullptr) << #op;                                                                        \
    }
    QEL_FENZ_GETTER(GetMarkerElements, getMarkerElements, fenzDataDevice__marker)
    QEL_FENZ_GETTER(GetMarkerFeederElements, getMarkerFeederElements, fenzDataDevice__markerFeederUnits)
    QEL_FENZ_GETTER(GetMediaFeederElements, getMediaFeederElements, fenzDataDevice__mediaFeederUnits)
    QEL_FENZ_GETTER(GetMediaCatalogElements, getMediaCatalogElements, fenzDataResource__mediaCatalog)
    QEL_FENZ_GETTER(GetFinishingElements, getFinishingElements, fenzDataDevice__finishingUnits)
    QEL_FENZ_GETTER(GetDeliveringElements, getDeliveringElements, fenzDataDevice__deliveringUnits)
#undef QEL_FENZ_GETTER
    {
        Ctx c;
        fenzServicesClientSessionManagement__CloseClientSessionRequest req;
        req.fenzDataClient__clientSessionHandle = handle;
        fenzServicesClientSessionManagement__CloseClientSessionResponse resp;
        EXPECT_EQ(soap_call___fenzServicesClientSessionManagement__closeClientSession(
                      c.soap, csm.c_str(), nullptr, &req, &resp),
            SOAP_OK);
    }
    // Every request, as the stand-in received it, validates against the schema.
    auto captured = standin.Captured();
    // One system call, the opening and closing of the session, getPrinterElements and the six
    // getters of the macro make ten. A further call above needs this number raised, and a repeated
    // or lost request shows up here.
    ASSERT_EQ(captured.size(), 10u);
    for (const fs::path& file : captured) {
        std::string op = file.filename().string();
        // Cuts at the first dot, so op is the bare operation name whatever follows it in the file
        // name. It selects the schema and the expected action below.
        op = op.substr(0, op.find('.'));
        // The body's element is checked against the service's schema, with the envelope's
        // namespace declarations moved onto it.
        std::ifstream in(file, std::ios::binary);
        std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The first closing bracket after the envelope's name ends its start tag, so everything
        // between the two is its list of attributes.
        auto envStart = env.find("<SOAP-ENV:Envelope");
        auto envEnd = env.find('>', envStart);
        auto bodyStart = env.find("<SOAP-ENV:Body>");
        auto bodyEnd = env.find("</SOAP-ENV:Body>");
        ASSERT_TRUE(envStart != std::string::npos && bodyStart != std::string::npos && bodyEnd != std::string::npos) << env;
        // 18 is the length of the envelope's opening text and 15 that of the body's start tag,
        // both counted with their brackets. If either search text changes, its number must change
        // too. decls keeps its leading white space, which separates it from the element name
        // later.
        std::string decls = env.substr(envStart + 18, envEnd - envStart - 18);
        std::string body = env.substr(bodyStart + 15, bodyEnd - bodyStart - 15);
        // The name of the body's first element ends at a space, a slash or a closing bracket,
        // whichever comes first, so elements with attributes, empty ones and plain ones all work.
        // An element p:x with the declaration xmlns:p="u" becomes p:x xmlns:p="u". Without this,
        // xmllint would meet prefixes that nothing declares.
        auto nameEnd = body.find_first_of(" />", body.find('<'));
        body.insert(nameEnd, decls);
        fs::path req = standin.Dir() / (op + ".body.xml");
        // The temporary stream is closed at the end of the statement, so xmllint reads a complete
        // file. It goes beside the capture folder, not into it, and so never counts as a captured
        // request.
        std::ofstream(req) << body;
        int status = 0;
        std::string out = RunCommand("xmllint --noout --schema " + SchemaFor(op) + " " + req.string(), &status);
        EXPECT_EQ(status, 0) << op << ": " << out << "\n" << body;
        // A null action sends the default one: the service's namespace, "/" and the operation.
        fs::path http = file;
        // The HTTP head of a request lies beside its XML under the same name, with the extension
        // .http.
        http.replace_extension(".http");
        std::ifstream hin(http, std::ios::binary);
        std::string head((std::istreambuf_iterator<char>(hin)), std::istreambuf_iterator<char>());
        // The same three-way choice as in SchemaFor, and the two must agree. For openClientSession
        // the action ends in services/client/session/management/openClientSession.
        const std::string ns = op == "getSystemElements" ? "services/system"
            : op.find("ClientSession") != std::string::npos ? "services/client/session/management"
                                                           : "services/printer/monitoring";
        EXPECT_NE(head.find("SOAPAction: \"http://schemas.fenz.example/ws/fenz/" + ns + "/" + op + "\""), std::string::npos)
            << head;
    }
}

TEST(FenzStandin, HttpsAndVersionDocument)
{
    QEL_NEED_ROOT();
    Standin standin(173, "normal");
    ASSERT_TRUE(standin.Ready());
    Ctx c;
    ASSERT_EQ(soap_ssl_client_context(c.soap, SOAP_SSL_DEFAULT, nullptr, nullptr, (standin.Dir() / "cert.pem").c_str(),
                                      nullptr, nullptr),
              SOAP_OK);
    fenzServicesSystem__GetSystemElementsRequest req;
    fenzServicesSystem__GetSystemElementsResponse resp;
    EXPECT_EQ(soap_call___fenzServicesSystem__getSystemElements(
                  c.soap, standin.Url("SystemService", true).c_str(), nullptr, &req, &resp),
        SOAP_OK);
    EXPECT_NE(resp.fenzDataSystem__imagingSystem, nullptr);
    int status = 0;
    // With -f curl turns an HTTP error status into a non-zero exit code, which is what makes the
    // exit status meaningful both here and for the unknown document below.
    std::string version = RunCommand("curl -s -f " + standin.Url("version.xml"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(version.find("<currentInterfaceVersion>1.2</currentInterfaceVersion>"), std::string::npos) << version;
    RunCommand("curl -s -f " + standin.Url("other.xml"), &status);
    EXPECT_NE(status, 0) << "unknown documents are 404";
}

// A given action goes out unchanged; a refused connection is the runtime's TCP error, with
// nothing read into the response.
TEST(FenzStandin, GivenActionAndRefusedConnection)
{
    QEL_NEED_ROOT();
    Standin standin(174, "normal");
    ASSERT_TRUE(standin.Ready());
    {
        Ctx c;
        fenzServicesSystem__GetSystemElementsRequest req;
        fenzServicesSystem__GetSystemElementsResponse resp;
        ASSERT_EQ(soap_call___fenzServicesSystem__getSystemElements(
                      c.soap, standin.Url("SystemService").c_str(), "urn:qel:action", &req, &resp),
            SOAP_OK);
        EXPECT_NE(resp.fenzDataSystem__imagingSystem, nullptr);
    }
    const auto captured = standin.Captured();
    // Exactly one capture is required before front is used, so the unspecified directory order
    // can't pick a different request.
    ASSERT_EQ(captured.size(), 1u);
    fs::path http = captured.front();
    http.replace_extension(".http");
    std::ifstream hin(http, std::ios::binary);
    const std::string head((std::istreambuf_iterator<char>(hin)), std::istreambuf_iterator<char>());
    EXPECT_NE(head.find("SOAPAction: \"urn:qel:action\""), std::string::npos) << head;

    // Without a response object the request is sent, nothing is read and the call succeeds.
    {
        Ctx c;
        fenzServicesSystem__GetSystemElementsRequest req;
        EXPECT_EQ(soap_call___fenzServicesSystem__getSystemElements(
                      c.soap, standin.Url("SystemService").c_str(), nullptr, &req, nullptr),
            SOAP_OK);
        EXPECT_FALSE(soap_valid_socket(c.soap->socket)) << "the connection is closed";
    }
    // The stand-in records the request while it answers, which nobody waits for here.
    for (int i = 0; i < 100 && standin.Captured().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(standin.Captured().size(), 2u);

    // Port 9 of the stand-in's address: nobody listens there.
    Ctx c;
    fenzServicesSystem__GetSystemElementsRequest req;
    fenzServicesSystem__GetSystemElementsResponse resp;
    // Url can't name another port, so the address is spelled out. Its last part, 174, has to match
    // the number given to the Standin above.
    const std::string closed = "http://127.0.0.174:9/eip/fenz/SystemService";
    EXPECT_EQ(soap_call___fenzServicesSystem__getSystemElements(c.soap, closed.c_str(), nullptr, &req, &resp),
        SOAP_TCP_ERROR);
    EXPECT_EQ(resp.fenzDataSystem__imagingSystem, nullptr);
}

// The exchange on the wire as Wireshark's HTTP dissector reads it: each request a POST to its
// service with the default SOAP action and a Content-Length that is the body's length, each
// answer likewise, and nothing the dissector finds fault with.
std::string Unescaped(const std::string& field)
{
    std::string out;
    // A single pass from left to right that consumes a backslash together with the character after
    // it. Thus two backslashes and an n become one backslash and an n, not a line break. A lone
    // backslash at the end is kept.
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        // Each pair yields one byte, which is what allows the size of the result to be compared
        // with Content-Length. A character other than n, r or t stands for itself.
        const char c = field[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

// Turns tshark's field output into rows of cells. It relies on line breaks inside a value being
// printed as escapes, so that one packet is one line, and on values without the separator
// character.
std::vector<std::vector<std::string>> Fields(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find('|') == std::string::npos)
            continue; // tshark's own notes on the standard error stream
        std::vector<std::string> row;
        std::size_t from = 0;
        // Empty cells are kept, so a line with n separators always gives n + 1 cells and positions
        // stay tied to the fields asked for. The text a||b becomes a, an empty cell and b.
        for (std::size_t at; (at = line.find('|', from)) != std::string::npos; from = at + 1)
            row.push_back(line.substr(from, at - from));
        row.push_back(line.substr(from));
        rows.push_back(row);
    }
    return rows;
}

TEST(FenzStandin, WireExchangeAsTsharkDissectsIt)
{
    QEL_NEED_ROOT();
    // The shell's command -v prints where the program is, or nothing when it can't be found.
    if (RunCommand("command -v tshark").empty())
        GTEST_SKIP() << "tshark is not installed";
    Standin standin(176, "normal");
    ASSERT_TRUE(standin.Ready());
    const fs::path pcap = standin.Dir() / "wire.pcapng";
    const fs::path log = standin.Dir() / "tshark.log";
    const std::string capture
        = "exec tshark -i lo -f 'host 127.0.0.176 and tcp port 80' -w '" + pcap.string() + "' 2>'" + log.string() + "'";
    std::vector<std::string> args { "/bin/sh", "-c", capture };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t tshark = -1;
    ASSERT_EQ(posix_spawn(&tshark, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Opens the log again on each call; a log that does not exist yet reads as empty text and
    // counts as not started.
    auto started = [&] {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("Capturing on") != std::string::npos;
    };
    for (int i = 0; i < 200 && !started(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(started());
    // A request sent before packets are really being recorded would be missing from the file, and
    // the count of two below would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        Ctx c;
        fenzServicesSystem__GetSystemElementsRequest req;
        fenzServicesSystem__GetSystemElementsResponse resp;
        EXPECT_EQ(soap_call___fenzServicesSystem__getSystemElements(
                      c.soap, standin.Url("SystemService").c_str(), nullptr, &req, &resp),
            SOAP_OK);
    }
    {
        Ctx c;
        std::wstring version = L"1.2", lang = L"en-US";
        fenzServicesClientSessionManagement__OpenClientSessionRequest req;
        req.fenzDataClient__clientInterfaceVersion = &version;
        req.fenzDataClient__localization = &lang;
        fenzServicesClientSessionManagement__OpenClientSessionResponse resp;
        EXPECT_EQ(soap_call___fenzServicesClientSessionManagement__openClientSession(
                      c.soap, standin.Url("ClientSessionManagementService").c_str(), nullptr, &req, &resp),
            SOAP_OK);
    }
    // Gives the last packets time to reach the capture before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // SIGINT is how tshark is asked to end a capture in good order. Waiting for its exit makes
    // sure the file is finished before it is read back.
    kill(tshark, SIGINT);
    waitpid(tshark, nullptr, 0);

    const std::string read = "tshark -r '" + pcap.string() + "' -E separator='|' -T fields ";
    // The order of the -e options fixes the cells: method, path, length, header lines and body are
    // row[0] to row[4].
    const auto requests = Fields(RunCommand(read
        + "-Y http.request -e http.request.method -e http.request.uri -e http.content_length "
          "-e http.request.line -e http.file_data 2>/dev/null"));
    ASSERT_EQ(requests.size(), 2u);
    // Listed in the order of the two calls above, since the file is read in capture order and
    // requests[i] is compared with expected[i]. Each row holds the path, the end of the action and
    // the start of the body's element.
    const std::string expected[][3] = {
        { "/eip/fenz/SystemService", "services/system/getSystemElements",
            "<fenzServicesSystem:getSystemElementsRequest" },
        { "/eip/fenz/ClientSessionManagementService", "services/client/session/management/openClientSession",
            "<fenzServicesClientSessionManagement:openClientSessionRequest>" },
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(expected[i][0]);
        const auto& row = requests[i];
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(row[0], "POST");
        EXPECT_EQ(row[1], expected[i][0]);
        // The length is compared with the unescaped body, because in tshark's text a line break
        // takes two characters while on the wire it is one byte.
        const std::string body = Unescaped(row[4]);
        EXPECT_EQ(row[2], std::to_string(body.size()));
        EXPECT_NE(row[3].find("SOAPAction: \"http://schemas.fenz.example/ws/fenz/" + expected[i][1] + "\""),
            std::string::npos)
            << row[3];
        EXPECT_NE(body.find(expected[i][2]), std::string::npos) << body;
        EXPECT_EQ(body.find("SOAP-ENV:Header"), std::string::npos) << body;
    }
    const auto answers = Fields(RunCommand(
        read + "-Y http.response -e http.response.code -e http.content_length -e http.file_data 2>/dev/null"));
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& row : answers) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[0], "200");
        EXPECT_NE(row[2].find("Response>"), std::string::npos) << row[2];
        EXPECT_EQ(row[1], std::to_string(Unescaped(row[2]).size()));
    }
    // The dissector's expert notes: no warning and no error about the exchange.
    const std::string expert = RunCommand(read.substr(0, read.find(" -E")) + " -q -z expert,warn 2>/dev/null");
    EXPECT_EQ(expert.find("Warnings ("), std::string::npos) << expert;
    EXPECT_EQ(expert.find("Errors ("), std::string::npos) << expert;
}

// The stand-in's failure modes, as the stubs see them.
TEST(FenzStandin, FailureModes)
{
    QEL_NEED_ROOT();
    // expected is the stub's return value. gSOAP uses the same number range for its own codes and
    // for HTTP statuses, so 200 is an error result here, distinct from SOAP_OK, which is 0.
    struct Row {
        const char* mode;
        int delayMs;
        int expected;
        bool sessionDenied;
    };
    const Row rows[] = {
        { "refuse", 0, SOAP_CLI_FAULT, true },
        { "fault", 0, SOAP_SVR_FAULT, false },
        { "wrong", 0, 200, false },
        { "silent", 0, SOAP_EOF, false },
        { "slow", 1500, SOAP_OK, false },
    };
    int n = 180;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // Each mode gets a new process on the next number, 181 to 185, so no row meets a port,
        // folder or capture of the one before. The numbers must stay apart from those of the other
        // tests.
        Standin standin(++n, row.mode, row.delayMs);
        ASSERT_TRUE(standin.Ready());
        Ctx c;
        // Longer than the slow row's delay of 1500 ms, so that answer still arrives and gives
        // SOAP_OK. A delay above 3 seconds would time out instead.
        c.soap->recv_timeout = 3;
        fenzServicesClientSessionManagement__OpenClientSessionRequest req;
        fenzServicesClientSessionManagement__OpenClientSessionResponse resp;
        int rc = soap_call___fenzServicesClientSessionManagement__openClientSession(
            c.soap, standin.Url("ClientSessionManagementService").c_str(), nullptr, &req, &resp);
        EXPECT_EQ(rc, row.expected);
        // Ties the two results together: a session is present exactly when the call succeeded, so
        // no failure mode may leave one in the response.
        EXPECT_EQ(resp.fenzDataClient__clientSession != nullptr, rc == SOAP_OK);
        if (row.sessionDenied) {
            // Each level is asserted before the next is dereferenced. The fault belongs to the
            // context, so it is read while c is still alive.
            ASSERT_NE(c.soap->fault, nullptr);
            ASSERT_NE(c.soap->fault->detail, nullptr);
            ASSERT_NE(c.soap->fault->detail->fenzFaults__sessionDeniedFaultInfo, nullptr);
            EXPECT_EQ(c.soap->fault->detail->fenzFaults__sessionDeniedFaultInfo->sessionDeniedFaultReason, L"ShuttingDown");
        }
    }
}

} // namespace
