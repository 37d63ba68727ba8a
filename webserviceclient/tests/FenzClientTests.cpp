// The web-service client and its back-channel handler: the client's rules in tables, then whole
// refreshes through the real qelkpx2bccom.so and qelkpx2fenzbc.so against the stand-in printer
// on 127.0.0.150-166, 176-182, 189-194 and 200-209.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <regex>
#include <sys/socket.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "FenzClient.h"
#include "Model.h"
#include "PrinterMonitoringService.h"
#include "fenzsoap/FenzLimits.h"
#include "soapClientSessionManagementBindingProxy.h"
#include "soapH.h"
#include "soapPrinterMonitoringBindingProxy.h"
#include "soapSystemBindingProxy.h"
#include "stdsoap2.h"
#include "BccomLibrary.h"
#include "BccomSupport.h"
#include "bccom/BackchannelRecords.h"
#include "plat/test/TempRoot.h"
#include "uigateway/ScriptedGateway.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

// ---------------------------------------------------------------- the client's rules

TEST(FenzClientRules, EndpointUrls)
{
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    struct Row {
        std::wstring host;
        bool certificate;
        std::wstring url;
    };
    const Row rows[] = {
        { L"127.0.0.150", false, L"http://127.0.0.150/eip/fenz/SystemService" },
        { L"printer-7.example", false, L"http://printer-7.example/eip/fenz/SystemService" },
        { L"::1", false, L"http://[::1]/eip/fenz/SystemService" },
        { L"fe80::1%eth0", false, L"http://[fe80::1%25eth0]/eip/fenz/SystemService" },
        { L"127.0.0.151", true, L"https://127.0.0.151:443/eip/fenz/SystemService" },
        { L"::1", true, L"https://[::1]:443/eip/fenz/SystemService" },
    };
    for (const Row& row : rows) {
        const std::string path = fenzbc::FenzUtils::getCertificatePath(row.host);
        ASSERT_FALSE(path.empty());
        if (row.certificate)
            std::ofstream(path) << "x";
        EXPECT_EQ(fenzbc::FenzUtils::getEndpointUrl(row.host, L"SystemService"), row.url);
        fs::remove(path);
    }
}

// Every context the client reads a printer's answer with carries the answer bounds, with or
// without a call deadline.
TEST(FenzClientRules, EveryContextCarriesTheAnswerBounds)
{
    for (std::int64_t deadline : { std::int64_t { 0 }, std::int64_t { 1 } << 50 }) {
        fenzbc::SetThreadDeadline(deadline);
        fenzbc::SoapContext context;
        ASSERT_NE(context.get(), nullptr);
        EXPECT_EQ(context.get()->maxlevel, fenzsoap::kMaxLevel) << deadline;
        EXPECT_EQ(context.get()->recv_maxlength, fenzsoap::kRecvMaxLength) << deadline;
    }
    fenzbc::SetThreadDeadline(0);
}

// The services' proxies: a context with the layer's namespace table and a placeholder endpoint on
// this machine, which the client prepares and points at the printer; without a context every
// operation answers SOAP_EOM and sends nothing.
template <class Proxy>
void ExpectProxy(const char* service, const std::vector<std::function<int(Proxy&)>>& operations)
{
    SCOPED_TRACE(service);
    Proxy proxy;
    ASSERT_NE(proxy.soap, nullptr);
    EXPECT_EQ(proxy.soap->namespaces, namespaces);
    EXPECT_EQ(std::string(proxy.soap_endpoint_url), std::string("http://127.0.0.1/eip/fenz/") + service);
    fenzbc::PrepareContext(proxy.soap);
    EXPECT_EQ(proxy.soap->maxlevel, fenzsoap::kMaxLevel);
    EXPECT_EQ(proxy.soap->recv_maxlength, fenzsoap::kRecvMaxLength);
    soap_destroy(proxy.soap);
    soap_end(proxy.soap);
    soap_free(proxy.soap);
    proxy.soap = nullptr;
    for (const auto& operation : operations)
        EXPECT_EQ(operation(proxy), SOAP_EOM);
}

TEST(FenzClientRules, ServiceProxies)
{
    ExpectProxy<SystemBinding>("SystemService",
        {
            [](SystemBinding& p) {
                fenzServicesSystem__GetSystemElementsRequest q;
                fenzServicesSystem__GetSystemElementsResponse r;
                return p.__fenzServicesSystem__getSystemElements(&q, &r);
            },
        });
    ExpectProxy<ClientSessionManagementBinding>("ClientSessionManagementService",
        {
            [](ClientSessionManagementBinding& p) {
                fenzServicesClientSessionManagement__OpenClientSessionRequest q;
                fenzServicesClientSessionManagement__OpenClientSessionResponse r;
                return p.__fenzServicesClientSessionManagement__openClientSession(&q, &r);
            },
            [](ClientSessionManagementBinding& p) {
                fenzServicesClientSessionManagement__CloseClientSessionRequest q;
                fenzServicesClientSessionManagement__CloseClientSessionResponse r;
                return p.__fenzServicesClientSessionManagement__closeClientSession(&q, &r);
            },
            [](ClientSessionManagementBinding& p) {
                fenzServicesClientSessionManagement__GetSessionElementsRequest q;
                fenzServicesClientSessionManagement__GetSessionElementsResponse r;
                return p.__fenzServicesClientSessionManagement__getSessionElements(&q, &r);
            },
            [](ClientSessionManagementBinding& p) {
                fenzServicesClientSessionManagement__GetSessionUpdatesRequest q;
                fenzServicesClientSessionManagement__GetSessionUpdatesResponse r;
                return p.__fenzServicesClientSessionManagement__getSessionUpdates(&q, &r);
            },
            [](ClientSessionManagementBinding& p) {
                fenzServicesClientSessionManagement__SetPreferredLocalizationRequest q;
                fenzServicesClientSessionManagement__SetPreferredLocalizationResponse r;
                return p.__fenzServicesClientSessionManagement__setPreferredLocalization(&q, &r);
            },
        });
    std::vector<std::function<int(PrinterMonitoringBinding&)>> monitoring;
#define FENZ_MONITORING(Op, Type)                                                                                      \
    monitoring.push_back([](PrinterMonitoringBinding& p) {                                                             \
        fenzServicesPrinterMonitoring__##Type##Request q;                                                              \
        fenzServicesPrinterMonitoring__##Type##Response r;                                                             \
        return p.__fenzServicesPrinterMonitoring__##Op(&q, &r);                                                        \
    });
    FENZ_MONITORING(getMediaCatalogElements, GetMediaCatalogElements)
    FENZ_MONITORING(getMediaCatalogUpdates, GetMediaCatalogUpdates)
    FENZ_MONITORING(getPrinterElements, GetPrinterElements)
    FENZ_MONITORING(getPrinterUpdates, GetPrinterUpdates)
    FENZ_MONITORING(getMediaFeederElements, GetMediaFeederElements)
    FENZ_MONITORING(getMediaFeederUpdates, GetMediaFeederUpdates)
    FENZ_MONITORING(getMarkerFeederElements, GetMarkerFeederElements)
    FENZ_MONITORING(getMarkerFeederUpdates, GetMarkerFeederUpdates)
    FENZ_MONITORING(getMarkerElements, GetMarkerElements)
    FENZ_MONITORING(getMarkerUpdates, GetMarkerUpdates)
    FENZ_MONITORING(getFinishingElements, GetFinishingElements)
    FENZ_MONITORING(getFinishingUpdates, GetFinishingUpdates)
    FENZ_MONITORING(getDeliveringElements, GetDeliveringElements)
    FENZ_MONITORING(getDeliveringUpdates, GetDeliveringUpdates)
#undef FENZ_MONITORING
    ExpectProxy<PrinterMonitoringBinding>("PrinterMonitoringService", monitoring);
}

TEST(FenzClientRules, CertificateFileNeedsAValidHostAndNoLink)
{
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    for (const wchar_t* host : { L"../etc/passwd", L"a/b", L"", L"x y", L"host%zone" })
        EXPECT_EQ(fenzbc::FenzUtils::getCertificatePath(host), "") << std::string(host, host + wcslen(host));
    // A link in place of the file counts as no file: plain HTTP, and nothing is read through it.
    const std::string path = fenzbc::FenzUtils::getCertificatePath(L"127.0.0.152");
    std::ofstream(root.path() / "target.pem") << "x";
    fs::create_symlink(root.path() / "target.pem", path);
    EXPECT_EQ(fenzbc::FenzUtils::getEndpointUrl(L"127.0.0.152", L"S"), L"http://127.0.0.152/eip/fenz/S");
    EXPECT_FALSE(fenzbc::FenzUtils::sslInitialize(L"127.0.0.152", nullptr));
    EXPECT_TRUE(fs::exists(root.path() / "target.pem"));
}

TEST(FenzClientRules, SslStateFollowsVerifyCodes)
{
    struct Row {
        std::vector<int> codes;
        std::vector<bool> accepted;
        const wchar_t* name;
    };
    const Row rows[] = {
        { {}, {}, L"NO_SSL" },
        { { 19, 0 }, { true, true }, L"SSL_ENABLED" },
        { { 10 }, { true }, L"SSL_DISABLED" },
        { { 20 }, { false }, L"SSL_DISABLED" },
        { { 20, 0 }, { false, true }, L"SSL_DISABLED" }, // final once disabled
    };
    for (const Row& row : rows) {
        fenzbc::FenzUtils::resetSslStateForTests();
        for (std::size_t i = 0; i < row.codes.size(); ++i)
            EXPECT_EQ(fenzbc::FenzUtils::updateSslState(row.codes[i]), row.accepted[i]);
        EXPECT_STREQ(fenzbc::FenzUtils::sslStateName(fenzbc::FenzUtils::getSslState()), row.name);
    }
    EXPECT_STREQ(fenzbc::FenzUtils::sslStateName(3), L"");
}

TEST(FenzClientRules, VersionDocument)
{
    struct Row {
        std::string body, current, minimum;
    };
    const Row rows[] = {
        { "<serverVersion><currentInterfaceVersion>1.3</currentInterfaceVersion>"
          "<minimumSupportedInterfaceVersion>1.0</minimumSupportedInterfaceVersion></serverVersion>", "1.3", "1.0" },
        { "<serverVersion><currentInterfaceVersion>1.3", "1.0", "1.0" },
        { "<other/>", "1.0", "1.0" },
        { "<serverVersion><currentInterfaceVersion>1.3</currentInterfaceVersion></serverVersion>", "1.0", "1.0" },
        { "", "1.0", "1.0" },
    };
    for (const Row& row : rows) {
        fenzbc::Version v = fenzbc::ParseVersionDocument(row.body);
        EXPECT_EQ(v.getCurrentInterfaceVersion(), row.current) << row.body;
        EXPECT_EQ(v.getMinimumSupportedInterfaceVersion(), row.minimum) << row.body;
    }
}

TEST(FenzClientRules, ListsAndFoldLegend)
{
    using V = std::vector<std::wstring>;
    EXPECT_EQ(fenzbc::splitSemicolonList(L""), V {});
    EXPECT_EQ(fenzbc::splitSemicolonList(L"a;b"), (V { L"a", L"b" }));
    EXPECT_EQ(fenzbc::splitSemicolonList(L"a;"), (V { L"a", L"" }));
    EXPECT_EQ(fenzbc::splitSemicolonList(L";"), (V { L"", L"" }));
    EXPECT_EQ(fenzbc::FoldLegendPosition(L"TrailingRight"), 4);
    EXPECT_EQ(fenzbc::FoldLegendPosition(L"LeadingLeft"), 1);
    EXPECT_EQ(fenzbc::FoldLegendPosition(L"trailingright"), 0);
}

// An element manager asks once per handle: a cached element comes back without a request, a
// failed request stores nothing (the next call asks again), handles are compared exactly.
TEST(FenzClientRules, ElementManagerCachesPerHandle)
{
    struct Counting final : fenzbc::ElementManager<std::wstring> {
        int fetches { 0 };
        bool answers { true };
        std::wstring* fetch(const std::wstring& handle, const std::string& endpoint, const std::wstring& host) override
        {
            ++fetches;
            return answers ? store(handle,
                       std::make_unique<std::wstring>(
                           handle + L"@" + host + L"/" + std::wstring(endpoint.begin(), endpoint.end())))
                           : nullptr;
        }
    } manager;
    EXPECT_EQ(manager.find(L"s1"), nullptr);
    manager.answers = false;
    EXPECT_EQ(manager.get(L"s1", "e", L"h"), nullptr);
    EXPECT_EQ(manager.find(L"s1"), nullptr);
    manager.answers = true;
    std::wstring* first = manager.get(L"s1", "e", L"h");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, L"s1@h/e");
    EXPECT_EQ(manager.get(L"s1", "other", L"other"), first);
    EXPECT_EQ(manager.fetches, 2);
    EXPECT_NE(manager.get(L"S1", "e", L"h"), first);
    EXPECT_EQ(manager.fetches, 3);
    EXPECT_EQ(manager.find(L"s1"), first);
    EXPECT_EQ(manager.store(L"s1", nullptr), nullptr);
    EXPECT_EQ(manager.find(L"s1"), first);
}

// The image system makes the two services it knows, by their exact names.
TEST(FenzClientRules, ImageSystemCreatesTheServicesItKnows)
{
    const struct {
        const wchar_t* name;
        bool session, monitoring;
    } rows[] = { { L"ClientSessionManagementService", true, false }, { L"PrinterMonitoringService", false, true },
        { L"printermonitoringservice", false, false }, { L"SystemService", false, false }, { L"", false, false } };
    for (const auto& row : rows) {
        auto service = fenzbc::ImageSystem::createService(row.name, L"192.0.2.7");
        EXPECT_EQ(dynamic_cast<fenzbc::ClientSessionService*>(service.get()) != nullptr, row.session) << row.name;
        EXPECT_EQ(dynamic_cast<fenzbc::PrinterMonitoringService*>(service.get()) != nullptr, row.monitoring)
            << row.name;
        if (service) {
            EXPECT_EQ(service->host(), L"192.0.2.7");
        }
    }
    // No system status: no service is made, whatever the answer lists.
    fenzDataSystem__ImagingSystem element;
    fenzbc::ImageSystem image(element, L"192.0.2.7");
    EXPECT_EQ(image.findService(L"ClientSessionManagementService"), nullptr);
    EXPECT_EQ(image.getClientSessionService(), nullptr);
}

// The catalog's lookups: the first match by exact key or identifier; a supply loaded from no roll
// or sheet throws; counts as the printer reports them, units by index from 1.
TEST(FenzModel, CatalogLookupsAndUnitLists)
{
    fenzDataResource__MediaSupplyDescription supplies[3];
    const wchar_t* keys[] = { L"roll-a", L"roll-b", L"roll-b" };
    fenzDataResource__ContinuousRoll rolls[3];
    fenzDataResource__ContinuousRolls rollList;
    for (int i = 0; i < 3; ++i) {
        supplies[i].mediaSupplyKey = keys[i];
        rolls[i].mediaSupplyDescription = &supplies[i];
        rolls[i].mediaTypeRef = L"type-" + std::to_wstring(i);
        rollList.continuousRoll.push_back(&rolls[i]);
    }
    rollList.continuousRoll.push_back(nullptr); // a nil entry
    fenzDataResource__MediaTypeDescription typeDescription;
    fenzDataResource__MediaType types[2];
    fenzDataResource__MediaTypes typeList;
    types[0].mediaTypeId = L"Bond";
    types[1].mediaTypeId = L"Film";
    for (auto& t : types) {
        t.mediaTypeDescription = &typeDescription;
        typeList.mediaType.push_back(&t);
    }
    fenzDataResource__MediaCatalog element;
    element.continuousRolls = &rollList;
    element.mediaTypes = &typeList;
    fenzbc::MediaCatalog catalog(element);

    EXPECT_EQ(catalog.getContinuousRolls().size(), 3u);
    fenzbc::MediaSupplyDescription b(&supplies[1]), none(nullptr);
    EXPECT_STREQ(catalog.findContinuousRoll(&b)->getMediaTypeRef(), L"type-1"); // the first of two
    try {
        catalog.findContinuousRoll(&none);
        ADD_FAILURE() << "no roll has an empty key";
    } catch (const fenzbc::IMediaCatalogException& e) {
        EXPECT_STREQ(e.what(), "Invalid request");
    }
    EXPECT_THROW(catalog.findCutSheet(&b), fenzbc::IMediaCatalogException); // no cut sheets
    EXPECT_EQ(catalog.getMediaTypeIds(), (std::vector<std::wstring> { L"Bond", L"Film" }));
    ASSERT_NE(catalog.findMediaType(L"Film"), nullptr);
    EXPECT_STREQ(catalog.findMediaType(L"Film")->getMediaTypeId(), L"Film");
    EXPECT_EQ(catalog.findMediaType(L"film"), nullptr);
    EXPECT_TRUE(catalog.getRollSizeIds().empty());
    EXPECT_EQ(catalog.findRollSize(L"Bond"), nullptr);

    // Feeders: a count above the units held; remaining supply -100 only when not reported.
    int zero = 0;
    fenzDataDevice__MediaFeederStatus reported, silent;
    reported.remainingMediaSupply = &zero;
    fenzDataDevice__MediaFeeder feeders[2];
    feeders[0].unitNumber = 7;
    feeders[0].mediaFeederStatus = &reported;
    feeders[1].mediaFeederStatus = &silent;
    fenzDataDevice__MediaFeederUnits feederList;
    feederList.unitCount = 3;
    feederList.mediaFeeder = { &feeders[0], &feeders[1] };
    fenzbc::MediaFeederUnits units(feederList);
    EXPECT_EQ(units.getUnitCount(), 3);
    for (int index : { -1, 0, 3 })
        EXPECT_EQ(units.getUnit(index), nullptr) << index;
    ASSERT_NE(units.getUnit(1), nullptr);
    EXPECT_EQ(units.getUnit(1)->getUnitNumber(), 7);
    EXPECT_EQ(units.getUnit(1)->getMediaFeederStatus()->getRemainingMediaSupply(), 0);
    EXPECT_EQ(units.getUnit(2)->getMediaFeederStatus()->getRemainingMediaSupply(), -100);
    EXPECT_STREQ(units.getUnit(2)->getMediaFeederStatus()->getMediaFeedDirection(), L"");
    EXPECT_EQ(units.getUnit(2)->getMediaFeederStatus()->getMediaSupplyDescription(), nullptr);
    EXPECT_EQ(units.getUnit(2)->getMediaFeederDescription(), nullptr);

    // Finishing: a finisher without description or processing keeps its number.
    fenzDataDevice__Finisher bare;
    bare.unitNumber = 2;
    fenzDataDevice__FinishingUnits finisherList;
    finisherList.unitCount = 1;
    finisherList.finisher = { &bare };
    fenzbc::FinishingUnits finishing(finisherList);
    ASSERT_NE(finishing.getUnit(1), nullptr);
    EXPECT_EQ(finishing.getUnit(1)->getUnitNumber(), 2);
    EXPECT_EQ(finishing.getUnit(1)->getFinisherDescription(), nullptr);
    EXPECT_EQ(finishing.getUnit(1)->getFinisherProcessingSupported(), nullptr);
    EXPECT_EQ(finishing.getUnit(2), nullptr);

    // Finishers and output trays are units: the number through either base.
    fenzDataDevice__OutputTray tray;
    tray.unitNumber = 5;
    fenzDataDevice__DeliveringUnits trayList;
    trayList.unitCount = 0; // as reported, not as held
    trayList.outputTray = { &tray };
    fenzbc::DeliveringUnits delivering(trayList);
    EXPECT_EQ(delivering.getUnitCount(), 0);
    ASSERT_NE(delivering.getUnit(1), nullptr);
    EXPECT_EQ(delivering.getUnit(1)->getOutputTrayDescription(), nullptr);
    const std::pair<fenzbc::Unit*, std::int32_t> bases[] = {
        { dynamic_cast<fenzbc::Unit*>(finishing.getUnit(1)), 2 },
        { dynamic_cast<fenzbc::Unit*>(delivering.getUnit(1)), 5 },
    };
    for (const auto& [unit, number] : bases) {
        ASSERT_NE(unit, nullptr) << number;
        EXPECT_EQ(unit->getUnitNumber(), number);
    }
}

TEST(FenzClientRules, UnreachablePrinterGivesAClientWithoutImageSystem)
{
    plat::test::TempRoot root;
    fenzbc::SetThreadDeadline(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch()).count() + 2000);
    fenzbc::IFenzBasicClient* client = new fenzbc::FenzBasicClient(L"127.0.0.159");
    ASSERT_NE(client, nullptr);
    fenzbc::ISystemService* service = client->getSystemService();
    EXPECT_EQ(service, client->getSystemService());
    EXPECT_EQ(service->getImageSystem(), nullptr);
    EXPECT_EQ(client->getModule(), nullptr);
    client->release();
    fenzbc::SetThreadDeadline(0);
}

// A client without a host has no address to connect to: its requests go nowhere, never to the
// process's standard output, and no answer is taken from its standard input.
TEST(FenzClientRules, EmptyHostWritesNothingToTheStandardStreams)
{
    plat::test::TempRoot root;
    const std::string outPath = (root.path() / "stdout").string();
    const std::string inPath = (root.path() / "stdin").string();
    // What a stream answer would look like: a complete system answer.
    std::ofstream(inPath) << "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<x/>";
    std::fflush(stdout);
    const int savedOut = dup(STDOUT_FILENO);
    const int savedIn = dup(STDIN_FILENO);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open(inPath.c_str(), O_RDONLY);
    ASSERT_TRUE(savedOut >= 0 && savedIn >= 0 && out >= 0 && in >= 0);
    dup2(out, STDOUT_FILENO);
    dup2(in, STDIN_FILENO);
    fenzbc::IFenzBasicClient* client = new fenzbc::FenzBasicClient(L"");
    fenzbc::IImageSystem* image = client->getSystemService()->getImageSystem();
    const off_t read = lseek(STDIN_FILENO, 0, SEEK_CUR);
    std::fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedIn, STDIN_FILENO);
    for (int fd : { savedOut, savedIn, out, in })
        close(fd);
    EXPECT_EQ(image, nullptr);
    client->release();
    EXPECT_EQ(fs::file_size(outPath), 0u) << "a request went to standard output";
    EXPECT_EQ(read, 0) << "an answer was read from standard input";
}

// A printer named by a host name whose name server never answers (on 127.0.0.1, in a mount and
// network namespace where resolv.conf names it): the client is back at its deadline, without an
// image system. The outer run makes the namespace and runs this test again inside it.
TEST(FenzClientRules, SilentNameServerEndsAtTheDeadline)
{
    if (!std::getenv("QEL_FENZ_SILENT_NAME_SERVER")) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root for a mount and network namespace";
        plat::test::TempRoot root;
        const fs::path conf = root.path() / "resolv.conf";
        std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const std::string script = "unshare --mount --net sh -c 'ip link set lo up && mount --bind " + conf.string()
            + " /etc/resolv.conf && QEL_FENZ_SILENT_NAME_SERVER=1 " + std::string(self)
            + " --gtest_filter=FenzClientRules.SilentNameServerEndsAtTheDeadline'";
        EXPECT_EQ(std::system(script.c_str()), 0);
        return;
    }
    plat::test::TempRoot root;
    // The name server: reads what comes and never answers.
    const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    const auto start = std::chrono::steady_clock::now();
    fenzbc::SetThreadDeadline(std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count() + 1000);
    fenzbc::IFenzBasicClient* client = new fenzbc::FenzBasicClient(L"printer.example");
    EXPECT_EQ(client->getSystemService()->getImageSystem(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000 + 1000));
    client->release();
    fenzbc::SetThreadDeadline(0);
    ::close(server);
}

// No exception leaves the client: a failure inside a getter or a session call reads as null.
TEST(FenzClientRules, ExceptionsDoNotLeaveTheClient)
{
    struct ThrowingSession : fenzbc::IClientSession {
        const wchar_t* getClientSessionHandle() override { throw std::runtime_error("broken session"); }
    } session;
    fenzbc::PrinterMonitoringService monitoring(fenzbc::kPrinterMonitoringService, L"127.0.0.164");
    EXPECT_EQ(monitoring.getPrinter(&session), nullptr);
    EXPECT_EQ(monitoring.getMediaCatalog(&session), nullptr);
    EXPECT_EQ(monitoring.getMarker(nullptr), nullptr);
    fenzbc::ClientSessionService sessions(fenzbc::kClientSessionManagementService, L"127.0.0.164");
    EXPECT_NO_THROW(sessions.closeClientSession(&session));
    EXPECT_NO_THROW(sessions.closeClientSession(nullptr));
}

// ---------------------------------------------------------------- whole refreshes

std::string RunShell(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    char buf[4096];
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    if (p)
        ::pclose(p);
    return out;
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// The printer of a test: the stand-in's fixtures turned into an RCX700 with data that shows.
struct Printer {
    std::string current { "1.4" }, minimum { "1.0" };
    std::string state { "Stopped" };
    std::vector<std::string> reasons { "Shutdown", "MediaJam", "NoSuchReason" };
    std::string mode { "normal" };
    std::string keyChain { "self" }; // self, chain, expired
    std::vector<std::pair<std::string, std::string>> system; // replacements in the system answer
    std::string capture; // folder for the requests the printer receives
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> edits; // per answer, after the above
};

class Standin {
public:
    Standin(int n, const Printer& printer, const fs::path& dir) : m_address("127.0.0." + std::to_string(n)), m_dir(dir)
    {
        const fs::path fixtures = dir / "fixtures";
        fs::create_directories(fixtures);
        for (const auto& entry : fs::directory_iterator(std::string(QEL_SOURCE_DIR) + "/standins/printer/webservice/fixtures")) {
            std::stringstream in;
            in << std::ifstream(entry.path()).rdbuf();
            std::string text = in.str();
            Edit(entry.path().stem().string(), text, printer);
            if (const auto it = printer.edits.find(entry.path().stem().string()); it != printer.edits.end())
                for (const auto& [from, to] : it->second)
                    Replace(text, from, to);
            std::ofstream(fixtures / entry.path().filename()) << text;
        }
        const std::string pki = (dir / "pki").string();
        fs::create_directories(pki);
        RunShell("'" + std::string(QEL_SOURCE_DIR) + "/Backchannel/src/tests/make-pki.sh' '" + pki + "'");
        std::string key;
        if (printer.keyChain == "self")
            key = "cat " + pki + "/self.key " + pki + "/self.pem";
        else if (printer.keyChain == "chain")
            key = "cat " + pki + "/leaf.key " + pki + "/chain.pem";
        else
            key = "cat " + pki + "/leaf.key " + pki + "/expired-chain.pem";
        RunShell(key + " > " + (dir / "server.pem").string());
        std::vector<std::string> args { std::string(QEL_TEST_BIN_DIR) + "/qel_fenz_standin", "--address", m_address, "--fixtures",
            fixtures.string(), "--mode", printer.mode, "--http-port", "80", "--https-port", "443", "--key",
            (dir / "server.pem").string(), "--ready", (dir / "ready").string() };
        if (!printer.capture.empty()) {
            args.push_back("--capture");
            args.push_back(printer.capture);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        for (int i = 0; i < 200 && m_pid > 0 && !fs::exists(dir / "ready"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Standin()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Ready() const { return fs::exists(m_dir / "ready"); }
    const std::string& Address() const { return m_address; }
    fs::path Pki() const { return m_dir / "pki"; }
    // openssl's own verdict on the printer's chain, anchored in our root.
    std::string OpensslVerdict() const
    {
        const std::string out = RunShell("echo | openssl s_client -connect " + m_address + ":443 -CAfile " + (Pki() / "root.pem").string()
                                    + " -verify_return_error 2>&1");
        const auto at = out.find("Verify return code: ");
        return at == std::string::npos ? out.substr(0, 200) : out.substr(at + 20, out.find(' ', at + 20) - at - 20);
    }

private:
    static void Edit(const std::string& name, std::string& t, const Printer& p)
    {
        if (name == "getSystemElements") {
            for (const auto& [from, to] : p.system)
                Replace(t, from, to);
        } else if (name == "version") {
            Replace(t, ">1.2<", ">" + p.current + "<");
            Replace(t, ">1.0<", ">" + p.minimum + "<");
        } else if (name == "getPrinterElements") {
            Replace(t, ">printerModel<", ">RCX700<");
            Replace(t, ">printerVersion<", ">2.4.1<");
            Replace(t, "<fenzDataDevice:passwordPrintingSupported>false", "<fenzDataDevice:passwordPrintingSupported>true");
            Replace(t, ">Idle<", ">" + p.state + "<");
            std::string reasons;
            for (const auto& r : p.reasons)
                reasons += "<fenzDataDevice:printerStateReason>" + r + "</fenzDataDevice:printerStateReason>";
            Replace(t, "<fenzDataDevice:printerStateReason>printerStateReason</fenzDataDevice:printerStateReason>", reasons);
            Replace(t, "<fenzDataDevice:jobWorkflow usage=\"usage\"/>",
                    "<fenzDataDevice:jobWorkflow usage=\"Mandatory\">PrinterQueue</fenzDataDevice:jobWorkflow>");
        } else if (name == "getMarkerElements") {
            Replace(t, "NorthMargin>0<", "NorthMargin>3<");
            Replace(t, "SouthMargin>0<", "SouthMargin>5<");
            Replace(t, "WestMargin>0<", "WestMargin>7<");
            Replace(t, "EastMargin>0<", "EastMargin>9<");
        } else if (name == "getMarkerFeederElements") {
            Replace(t, ">markerFeederState<", ">AlmostEmpty<");
            Replace(t, ">markerSupplyColorant<", ">Cyan<");
            Replace(t, "markerSupplyLevel>0<", "markerSupplyLevel>42<");
        } else if (name == "getMediaFeederElements") {
            Replace(t, ">mediaFeederState<", ">Loaded<");
            Replace(t, "remainingMediaSupply>0<", "remainingMediaSupply>1234<");
        } else if (name == "getMediaCatalogElements") {
            Replace(t, "mediaTypeRef>_1<", "mediaTypeRef>_7<");
            Replace(t, "rollSizeRef>_2<", "rollSizeRef>_9<");
            Replace(t, "mediaTypeRef>_5<", "mediaTypeRef>_7<");
            Replace(t, "sheetSizeRef>_6<", "sheetSizeRef>_12<");
            Replace(t, "portraitSheetSizeRefs>_3<", "portraitSheetSizeRefs>_12;_404<");
            Replace(t, ">mediaTypeName<", ">Bond 80<");
            Replace(t, ">mediaTypeKey<", ">bond80<");
            Replace(t, ">mediaSizeName<", ">A0<");
            Replace(t, "mediaWidth>0<", "mediaWidth>84100<");
            Replace(t, "mediaHeight>0<", "mediaHeight>118900<");
        } else if (name == "getFinishingElements") {
            Replace(t, ">finisherType<", ">Folder<");
            Replace(t, ">finisherModel<", ">qelfold2235<");
            Replace(t, ">foldProgramName<", ">Z-fold<");
            Replace(t, "<fenzDataDevice:foldProgramDirectives/>",
                    "<fenzDataDevice:foldProgramDirectives><fenzDataJob:setting name=\"FoldLegendPosition\" "
                    "value=\"TrailingRight\"/></fenzDataDevice:foldProgramDirectives>");
        } else if (name == "getDeliveringElements") {
            Replace(t, ">outputTrayType<", ">TDT<");
            Replace(t, ">mediaTypeKey<", ">bond80<");
        }
    }

    std::string m_address;
    fs::path m_dir;
    pid_t m_pid { -1 };
};

// The real back-channel library; the web service chosen, or automatic mode when the caller asks
// which protocol answered.
class Bccom : public bccomtest::BccomLibrary {
public:
    std::int32_t Call(const std::string& address, std::uint32_t flags, BackchannelResult& result,
        std::uint32_t timeoutMs = 30000, std::uint32_t* chosenFenz = nullptr)
    {
        BackchannelRequest request = Request(flags, timeoutMs);
        request.useFenz = chosenFenz ? 0 : 1;
        const std::int32_t code = Connect(address, request, result);
        if (chosenFenz)
            *chosenFenz = request.useFenz;
        return code;
    }
};

std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

#define NEED_ROOT()                                                                                      \
    if (::geteuid() != 0)                                                                                \
    GTEST_SKIP() << "the stand-in printer listens on ports 80 and 443 of a loopback address: run as root"

TEST(FenzRefresh, FullRefreshMapsEveryBlock)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    Standin standin(150, Printer {}, root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    Bccom bccom;
    ASSERT_TRUE(bccom.Loaded());
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    ASSERT_EQ(bccom.Call(standin.Address(), 127, result), 8);

    EXPECT_EQ(result.printerModel, 40); // RCX700
    EXPECT_EQ(Utf8(result.controllerVersion), "2.4.1");
    EXPECT_EQ(result.printerMargins[0], 70);
    EXPECT_EQ(result.printerMargins[1], 90);
    EXPECT_EQ(result.printerMargins[2], 30);
    EXPECT_EQ(result.printerMargins[3], 50);
    EXPECT_EQ(result.jobSettingsValue, 4);
    EXPECT_EQ(result.accountingAvailability, 0x10002);
    // Status: Stopped + Shutdown is level 3; unknown reasons give (0, 0); no certificate: NO_SSL.
    EXPECT_EQ(result.printerState, 3);
    EXPECT_EQ(result.statusCode, 0);
    EXPECT_EQ(result.statusFlag, 1);
    ASSERT_EQ(result.statusCodeCount, 3);
    EXPECT_EQ(result.statusCodes[0]->category, 3);
    EXPECT_EQ(result.statusCodes[0]->code, 6);
    EXPECT_EQ(result.statusCodes[1]->code, 9);
    EXPECT_EQ(result.statusCodes[2]->category, 0);
    EXPECT_EQ(result.inkLevels[2], 42);
    EXPECT_EQ(result.inkStates[2], 3);
    EXPECT_EQ(result.inkLevels[0], 0xffff);
    // Finishing: the folder and its fold program; a TDT tray.
    EXPECT_EQ(result.finishingFlags[4], 1);
    EXPECT_EQ(result.finishingFlags[5], 1);
    EXPECT_EQ(result.finisherKind, 2);
    EXPECT_EQ(result.finisherModel, 5);
    ASSERT_EQ(result.finisherNameCount, 1);
    EXPECT_EQ(BackchannelStringView(result.finisherNames[0]->name), std::u16string_view(u"Z-fold"));
    EXPECT_EQ(result.finisherNames[0]->legendPosition, 4);
    // Feeders: the roll found in the catalog by its supply key.
    EXPECT_EQ(RollFeederCount(result), 1);
    ASSERT_EQ(result.feederCount, 1);
    const BackchannelFeeder& feeder = *result.feeders[0];
    EXPECT_EQ(feeder.feederKind, 1);
    EXPECT_EQ(feeder.mediaPresence, 1);
    EXPECT_EQ(feeder.feederValue20, 1234);
    EXPECT_EQ(feeder.feederValue16, -1);
    ASSERT_NE(feeder.loadedMedia, nullptr);
    EXPECT_EQ(Utf8(feeder.loadedMedia->mediaTypeName), "Bond 80");
    EXPECT_EQ(feeder.loadedMedia->mediaTypeCode, 54);
    EXPECT_EQ(feeder.loadedMedia->mediaSizeCode, 47);
    EXPECT_EQ(feeder.loadedMedia->mediaWidth, 84100);
    // Catalog: the roll (with its one cut length found) and the cut sheet.
    ASSERT_EQ(result.mediaCount, 2);
    EXPECT_EQ(Utf8(result.mediaCatalog[0]->mediaTypeId), "bond80");
    EXPECT_EQ(result.mediaCatalog[0]->mediaFlags, 0x1001);
    ASSERT_EQ(result.mediaCatalog[0]->standardCutLengthCount, 1);
    EXPECT_EQ(*result.mediaCatalog[0]->standardCutLengths[0], 118900);
    EXPECT_EQ(result.mediaCatalog[1]->mediaLength, 118900);
    bccom.Free(result);
}

TEST(FenzRefresh, InterfaceVersionsAndStates)
{
    NEED_ROOT();
    struct Row {
        std::string current, minimum, state;
        std::vector<std::string> reasons;
        std::int32_t answer, level;
    };
    const Row rows[] = {
        { "1.4", "1.0", "Stopped", { "Shutdown" }, 8, 3 },
        { "1.0", "1.0", "Stopped", {}, 15, -1 },
        { "1.1", "1.0", "Idle", {}, 15, -1 },
        { "2.0", "1.3", "Processing", {}, 8, 2 },
        { "2.0", "1.6", "Idle", {}, 7, -1 }, // no session: every handler of automatic mode fails
        { "1.2", "1.0", "Paused", {}, 8, 0 },
    };
    int n = 151;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.current + "/" + row.minimum + " " + row.state);
        plat::test::TempRoot root;
        Printer printer;
        printer.current = row.current;
        printer.minimum = row.minimum;
        printer.state = row.state;
        printer.reasons = row.reasons;
        Standin standin(n++, printer, root.path() / "printer");
        ASSERT_TRUE(standin.Ready());
        Bccom bccom;
        BackchannelResult result {};
        SetBackchannelResultDefaults(&result);
        const std::int32_t answer = bccom.Call(standin.Address(), 0x10, result);
        if (row.answer == 7) {
            EXPECT_NE(answer, 8);
        } else {
            EXPECT_EQ(answer, row.answer);
        }
        if (row.level >= 0) {
            EXPECT_EQ(result.printerState, row.level);
        }
        bccom.Free(result);
    }
}

// The requests a printer receives, in order: (operation, body).
std::vector<std::pair<std::string, std::string>> Captured(const fs::path& dir)
{
    std::map<int, std::pair<std::string, std::string>> byNumber;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".xml")
            continue;
        const auto dot = name.find('.');
        std::stringstream body;
        body << std::ifstream(entry.path()).rdbuf();
        byNumber[std::stoi(name.substr(dot + 1))] = { name.substr(0, dot), body.str() };
    }
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [n, request] : byNumber)
        out.push_back(request);
    return out;
}

// The text of a request's element, "(absent)" without it.
std::string ElementText(const std::string& body, const std::string& local)
{
    std::smatch m;
    if (std::regex_search(body, m, std::regex(":" + local + ">([^<]*)</")))
        return m[1];
    if (std::regex_search(body, m, std::regex(":" + local + "/>")))
        return "";
    return "(absent)";
}

// Sessions and the monitoring caches as the printer sees them: what each open sends, that every
// open is a new session, that closing tells the printer each time and keeps the session, and that
// an element is asked for once per session handle and kind, a failed one again.
TEST(FenzRefresh, SessionsAndMonitoringCacheAsThePrinterSeesThem)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    Printer printer;
    printer.capture = (root.path() / "capture").string();
    fs::create_directories(printer.capture);
    Standin standin(206, printer, root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    fenzbc::FenzBasicClient client(L"127.0.0.206");
    fenzbc::IImageSystem* image = client.getSystemService()->getImageSystem();
    ASSERT_NE(image, nullptr);
    fenzbc::IClientSessionService* sessions = image->getClientSessionService();
    fenzbc::IPrinterMonitoringService* monitoring = image->getPrinterMonitoringService();
    ASSERT_NE(sessions, nullptr);
    ASSERT_NE(monitoring, nullptr);

    struct Open {
        const char *version, *locale;
        bool bare; // the overload without arguments
        std::string sentVersion, sentLocale;
    };
    const Open opens[] = {
        { nullptr, nullptr, false, "1.2", "en-US" },
        { "1.4", nullptr, false, "1.4", "en-US" },
        { nullptr, "de-DE", false, "1.2", "de-DE" },
        { "", nullptr, false, "", "en-US" },
        { nullptr, nullptr, true, "(absent)", "(absent)" },
    };
    std::vector<fenzbc::IClientSession*> opened;
    for (const Open& open : opens) {
        fenzbc::IClientSession* session
            = open.bare ? sessions->openClientSession() : sessions->openClientSession(open.version, open.locale);
        ASSERT_NE(session, nullptr);
        EXPECT_STREQ(session->getClientSessionHandle(), L"S-1001");
        for (fenzbc::IClientSession* earlier : opened)
            EXPECT_NE(session, earlier);
        opened.push_back(session);
    }
    fenzbc::IFinishingUnits* units = monitoring->getFinishingUnits(opened[0]);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(monitoring->getFinishingUnits(opened[0]), units);
    EXPECT_EQ(monitoring->getFinishingUnits(opened[1]), units); // the same handle shares the entry
    sessions->closeClientSession(opened[0]);
    sessions->closeClientSession(opened[0]);
    EXPECT_STREQ(opened[0]->getClientSessionHandle(), L"S-1001");
    EXPECT_EQ(monitoring->getFinishingUnits(opened[0]), units); // cached: no request
    EXPECT_NE(monitoring->getMarker(opened[0]), nullptr); // not cached: asked with the closed handle

    const auto requests = Captured(printer.capture);
    std::vector<std::string> ops;
    for (const auto& [op, body] : requests)
        ops.push_back(op);
    const std::vector<std::string> expected { "getSystemElements", "openClientSession", "openClientSession",
        "openClientSession", "openClientSession", "openClientSession", "getFinishingElements", "closeClientSession",
        "closeClientSession", "getMarkerElements" };
    ASSERT_EQ(ops, expected);
    for (std::size_t i = 0; i < std::size(opens); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ElementText(requests[1 + i].second, "clientInterfaceVersion"), opens[i].sentVersion);
        EXPECT_EQ(ElementText(requests[1 + i].second, "localization"), opens[i].sentLocale);
    }
    for (std::size_t i = 6; i < requests.size(); ++i)
        EXPECT_EQ(ElementText(requests[i].second, "clientSessionHandle"), "S-1001") << ops[i];
}

// A printer that answers faults: nothing is cached and every call asks again; a refused session
// gives no session.
TEST(FenzRefresh, FailedAnswersAreNotCached)
{
    NEED_ROOT();
    for (const char* mode : { "fault", "refuse" }) {
        SCOPED_TRACE(mode);
        plat::test::TempRoot root;
        Printer printer;
        printer.mode = mode;
        printer.capture = (root.path() / "capture").string();
        fs::create_directories(printer.capture);
        Standin standin(std::string(mode) == "fault" ? 207 : 208, printer, root.path() / "printer");
        ASSERT_TRUE(standin.Ready());
        const std::wstring host(standin.Address().begin(), standin.Address().end());
        struct Session : fenzbc::IClientSession {
            const wchar_t* getClientSessionHandle() override { return L"S-7"; }
        } session;
        fenzbc::PrinterMonitoringService monitoring(fenzbc::kPrinterMonitoringService, host);
        fenzbc::ClientSessionService sessions(fenzbc::kClientSessionManagementService, host);
        EXPECT_EQ(sessions.openClientSession("1.2", "en-US"), nullptr);
        const bool fault = std::string(mode) == "fault";
        EXPECT_EQ(monitoring.getPrinter(&session) == nullptr, fault);
        EXPECT_EQ(monitoring.getPrinter(&session) == nullptr, fault);
        std::size_t printerRequests = 0;
        for (const auto& [op, body] : Captured(printer.capture))
            printerRequests += op == "getPrinterElements";
        EXPECT_EQ(printerRequests, fault ? 2u : 1u);
    }
}

// Every text the model copies is offered in its own slot: the stand-in's answers carry each
// element's name as its text. Fold programs: the first of one name wins; workflows: the first of
// one value decides.
TEST(FenzRefresh, ModelOffersEveryCopiedText)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    Printer printer;
    printer.edits["getFinishingElements"] = { { "</fenzDataDevice:foldPrograms>",
        "<fenzDataDevice:foldProgram><fenzDataDevice:foldProgramName>B</fenzDataDevice:foldProgramName>"
        "<fenzDataDevice:foldProgramDirectives/></fenzDataDevice:foldProgram>"
        "<fenzDataDevice:foldProgram><fenzDataDevice:foldProgramName>Z-fold</fenzDataDevice:foldProgramName>"
        "<fenzDataDevice:foldProgramDirectives><fenzDataJob:setting name=\"FoldLegendPosition\" value=\"LeadingLeft\"/>"
        "</fenzDataDevice:foldProgramDirectives></fenzDataDevice:foldProgram></fenzDataDevice:foldPrograms>" } };
    printer.edits["getPrinterElements"]
        = { { "<fenzDataDevice:jobWorkflow usage=\"Mandatory\">PrinterQueue</fenzDataDevice:jobWorkflow>",
            "<fenzDataDevice:jobWorkflow usage=\"Optional\">PrinterQueue</fenzDataDevice:jobWorkflow>"
            "<fenzDataDevice:jobWorkflow usage=\"Mandatory\">PrinterQueue</fenzDataDevice:jobWorkflow>" } };
    Standin standin(209, printer, root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    fenzbc::FenzBasicClient client(L"127.0.0.209");
    fenzbc::IImageSystem* image = client.getSystemService()->getImageSystem();
    ASSERT_NE(image, nullptr);
    fenzbc::IClientSession* session = image->getClientSessionService()->openClientSession("1.4", "en-US");
    ASSERT_NE(session, nullptr);
    fenzbc::IPrinterMonitoringService* monitoring = image->getPrinterMonitoringService();
    auto text = [](const wchar_t* t) { return std::string(t, t + std::wcslen(t)); }; // ASCII texts

    fenzbc::IFinishingUnits* finishing = monitoring->getFinishingUnits(session);
    ASSERT_NE(finishing, nullptr);
    ASSERT_NE(finishing->getUnit(1), nullptr);
    fenzbc::IFinisherDescription* d = finishing->getUnit(1)->getFinisherDescription();
    ASSERT_NE(d, nullptr);
    const std::vector<std::string> texts { text(d->getFinisherType()), text(d->getFinisherName()),
        text(d->getFinisherInfo()), text(d->getFinisherLocation()), text(d->getFinisherModel()),
        text(d->getFinisherMakeAndModel()), text(d->getFinisherVersion()), text(d->getFinisherKey()) };
    EXPECT_EQ(texts,
        (std::vector<std::string> { "Folder", "finisherName", "finisherInfo", "finisherLocation", "qelfold2235",
            "finisherMakeAndModel", "finisherVersion", "finisherKey" }));
    fenzbc::IFinisherProcessingSupported* processing = finishing->getUnit(1)->getFinisherProcessingSupported();
    ASSERT_NE(processing, nullptr);
    EXPECT_EQ(processing->getFoldProgramNames(), (std::vector<std::wstring> { L"Z-fold", L"B" }));
    ASSERT_NE(processing->getFoldProgram(L"Z-fold"), nullptr);
    EXPECT_STREQ(processing->getFoldProgram(L"Z-fold")->getFoldProgramName(), L"Z-fold");
    EXPECT_EQ(processing->getFoldProgram(L"Z-fold")->getFoldLegendPosition(), 4);
    EXPECT_EQ(processing->getFoldProgram(L"B")->getFoldLegendPosition(), 0);
    EXPECT_EQ(processing->getFoldProgram(L"z-fold"), nullptr);

    fenzbc::IPrinter* model = monitoring->getPrinter(session);
    ASSERT_NE(model, nullptr);
    fenzbc::IPrinterProcessingSupported* workflows = model->getPrinterProcessingSupported();
    ASSERT_NE(workflows, nullptr);
    EXPECT_FALSE(workflows->isPrinterQueueSupported(L"Mandatory"));
    EXPECT_TRUE(workflows->isPrinterQueueSupported(L"Optional"));
    EXPECT_TRUE(workflows->isPrinterQueueSupported(nullptr));
    EXPECT_FALSE(workflows->isJobRepositorySupported(nullptr));

    fenzbc::IMediaCatalog* catalog = monitoring->getMediaCatalog(session);
    ASSERT_NE(catalog, nullptr);
    ASSERT_NE(catalog->findRollSize(L"_9"), nullptr);
    EXPECT_STREQ(catalog->findRollSize(L"_9")->getRollSizeDescription()->getMediaSeries(), L"mediaSeries");
    ASSERT_NE(catalog->findSheetSize(L"_12"), nullptr);
    EXPECT_STREQ(catalog->findSheetSize(L"_12")->getSheetSizeDescription()->getMediaSeries(), L"mediaSeries");
    fenzbc::IMediaFeederUnits* feeders = monitoring->getMediaFeederUnits(session);
    ASSERT_NE(feeders, nullptr);
    ASSERT_NE(feeders->getUnit(1), nullptr);
    ASSERT_NE(feeders->getUnit(1)->getMediaFeederStatus(), nullptr);
    fenzbc::IMediaSupplyDescription* supply = feeders->getUnit(1)->getMediaFeederStatus()->getMediaSupplyDescription();
    ASSERT_NE(supply, nullptr);
    EXPECT_STREQ(supply->getMediaSupplyName(), L"mediaSupplyName");
    EXPECT_STREQ(supply->getMediaSupplyKey(), L"mediaSupplyKey");
}

// A printer that pads its identifiers and model texts (collapsing types): the client reads them
// without the blanks, the back channel recognises the model, and the session handle goes back to
// the printer as the printer meant it.
Printer PaddingPrinter()
{
    Printer printer;
    printer.edits["getPrinterElements"] = { { ">RCX700<", "> RCX700 <" } };
    printer.edits["openClientSession"] = { { ">S-1001<", ">\n  S-1001\t<" } };
    printer.edits["getFinishingElements"] = { { ">qelfold2235<", ">  qelfold2235<" } };
    printer.edits["getMediaCatalogElements"] = { { ">bond80<", ">\t bond80 <" },
        { "mediaTypeRef>_7<", "mediaTypeRef>  _7 <" }, { "mediaTypeId=\"_7\"", "mediaTypeId=\" _7\t\"" } };
    return printer;
}

TEST(FenzRefresh, PaddedIdentifiersReadWithoutTheBlanks)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    Printer printer = PaddingPrinter();
    printer.capture = (root.path() / "capture").string();
    fs::create_directories(printer.capture);
    Standin standin(210, printer, root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    {
        fenzbc::FenzBasicClient client(L"127.0.0.210");
        fenzbc::IImageSystem* image = client.getSystemService()->getImageSystem();
        ASSERT_NE(image, nullptr);
        fenzbc::IClientSession* session = image->getClientSessionService()->openClientSession("1.4", "en-US");
        ASSERT_NE(session, nullptr);
        EXPECT_STREQ(session->getClientSessionHandle(), L"S-1001");
        fenzbc::IPrinterMonitoringService* monitoring = image->getPrinterMonitoringService();
        fenzbc::IPrinter* model = monitoring->getPrinter(session);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->getPrinterDescription(), nullptr);
        EXPECT_STREQ(model->getPrinterDescription()->getPrinterModel(), L"RCX700");
        fenzbc::IFinishingUnits* finishing = monitoring->getFinishingUnits(session);
        ASSERT_NE(finishing, nullptr);
        ASSERT_NE(finishing->getUnit(1), nullptr);
        EXPECT_STREQ(finishing->getUnit(1)->getFinisherDescription()->getFinisherModel(), L"qelfold2235");
        fenzbc::IMediaCatalog* catalog = monitoring->getMediaCatalog(session);
        ASSERT_NE(catalog, nullptr);
        ASSERT_FALSE(catalog->getContinuousRolls().empty());
        const wchar_t* typeRef = catalog->getContinuousRolls().front()->getMediaTypeRef();
        EXPECT_STREQ(typeRef, L"_7");
        ASSERT_NE(catalog->findMediaType(typeRef), nullptr);
        EXPECT_STREQ(catalog->findMediaType(typeRef)->getMediaTypeDescription()->getMediaTypeKey(), L"bond80");
    }
    for (const auto& [op, body] : Captured(printer.capture)) {
        if (op != "getSystemElements" && op != "openClientSession") {
            EXPECT_EQ(ElementText(body, "clientSessionHandle"), "S-1001") << op;
        }
    }
}

// A printer may send an object once, as an element of its own after the answer with an
// identifier, and refer to it from where it belongs: the reference is completed when it arrives.
// Two elements with one identifier end the read there; the client does not look at the call's
// status, so what was read before stands (and the runtime no longer copies the identifier onto
// itself on the way).
TEST(FenzRefresh, ReferencedObjectsReadWhereTheyAreReferred)
{
    NEED_ROOT();
    const std::string apart
        = "<fenzDataDevice:printerDescription id=\"d1\" xsi:type=\"fenzDataDevice:PrinterDescription\">"
          "<fenzDataDevice:printerModel>sent apart</fenzDataDevice:printerModel>"
          "</fenzDataDevice:printerDescription>";
    const struct {
        const char* what;
        std::string trailing;
        const wchar_t* model;
    } rows[] = {
        { "one element", apart, L"sent apart" },
        { "two elements with one identifier", apart + apart, L"sent apart" },
    };
    int address = 212;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        plat::test::TempRoot root;
        Printer printer;
        printer.edits["getPrinterElements"] = {
            { "<fenzDataDevice:printerDescription>",
                "<fenzDataDevice:printerDescription href=\"#d1\"/><fenzDataDevice:replaced>" },
            { "</fenzDataDevice:printerDescription>", "</fenzDataDevice:replaced>" },
            { "</fenzServicesPrinterMonitoring:getPrinterElementsResponse>",
                "</fenzServicesPrinterMonitoring:getPrinterElementsResponse>" + row.trailing },
        };
        Standin standin(address, printer, root.path() / "printer");
        ASSERT_TRUE(standin.Ready());
        fenzbc::FenzBasicClient client((L"127.0.0." + std::to_wstring(address++)).c_str());
        fenzbc::IImageSystem* image = client.getSystemService()->getImageSystem();
        ASSERT_NE(image, nullptr);
        fenzbc::IClientSession* session = image->getClientSessionService()->openClientSession();
        ASSERT_NE(session, nullptr);
        fenzbc::IPrinter* model = image->getPrinterMonitoringService()->getPrinter(session);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->getPrinterDescription(), nullptr);
        EXPECT_STREQ(model->getPrinterDescription()->getPrinterModel(), row.model);
    }
}

// The printer model a user sees comes from the back channel's table: the padded text still names it.
TEST(FenzRefresh, PaddedPrinterModelIsRecognised)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    Standin standin(211, PaddingPrinter(), root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    Bccom bccom;
    ASSERT_TRUE(bccom.Loaded());
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    ASSERT_EQ(bccom.Call(standin.Address(), 127, result), 8);
    EXPECT_EQ(result.printerModel, 40); // RCX700
    bccom.Free(result);
}

// A printer without a version document: the defaults stay, and the failed fetch is told on the
// standard error stream.
TEST(FenzRefresh, MissingVersionDocumentKeepsTheDefaultsAndTellsTheFault)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    Printer printer;
    printer.current = "1.3";
    Standin standin(182, printer, root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    fs::remove(root.path() / "printer" / "fixtures" / "version.xml"); // the stand-in answers 404
    testing::internal::CaptureStderr();
    fenzbc::FenzBasicClient client(L"127.0.0.182");
    const std::string err = testing::internal::GetCapturedStderr();
    fenzbc::IImageSystem* image = client.getSystemService()->getImageSystem();
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->getVersion()->getCurrentInterfaceVersion(), "1.0");
    EXPECT_STREQ(image->getVersion()->getMinimumSupportedInterfaceVersion(), "1.0");
    EXPECT_NE(err.find("404"), std::string::npos) << err;
}

// The texts of the system request's log records (the TLS set-up's included), read from
// the log file of a client loaded as the handler loads it: a fresh library, its own log, its own
// component name.
std::vector<std::string> SystemRequestRecords(const fs::path& tmp)
{
    std::ifstream in(tmp / "qel_backchannel_kpx2.log", std::ios::binary);
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Function=fenzbc::SystemService::SystemService ") == std::string::npos
            && line.find("Function=fenzbc::FenzUtils::sslInitialize ") == std::string::npos)
            continue;
        EXPECT_NE(line.find(" ModuleName=fenz_basic_client "), std::string::npos) << line;
        const auto at = line.find("ThreadId=");
        std::string text = line.substr(line.find(' ', at) + 1);
        while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        // Each record with the source line it is known by.
        const auto lineAt = line.find(" Line=");
        const std::string number = lineAt == std::string::npos
            ? std::string("?")
            : line.substr(lineAt + 6, line.find(' ', lineAt + 1) - lineAt - 6);
        texts.push_back(number + " " + text);
    }
    return texts;
}

// The system request as a printer sees it: TLS when a certificate is stored, one plain retry after
// a TLS failure, the certificate removed, and the records that tell which case it was.
TEST(FenzRefresh, SystemRequestTriesTlsOnceAndLogsEachAttempt)
{
    NEED_ROOT();
    struct Row {
        const char* name;
        const char* keyChain; // the printer's key and certificates
        const char* mode; // the stand-in's mode; "" for no printer at all
        const char* stored; // the stored certificate: a file of the printer's PKI, "corrupt", or none
        std::vector<std::string> records; // HTTP / HTTPS stand for the endpoints
        bool image;
        const wchar_t* ssl;
    };
    const std::string ok = "<SystemService> request ... done", failed = "<SystemService> request ... failed";
    const std::string retry = "<SystemService> retry reinitialize to make request with no ssl ...";
    // A record of a prefix and a text shows both, with the log's separator between them.
    const std::string proxy2 = "proxy2.soap_endpoint_url= HTTP";
    // A TLS failure disables TLS for the rest of the process: the rows without it come first, so
    // the states hold whether or not the library is unloaded between rows.
    const Row rows[] = {
        { "plain", "self", "normal", nullptr, { "26 HTTP", "36 " + ok }, true, L"NO_SSL" },
        { "no printer", "self", "", nullptr, { "26 HTTP", "69 " + failed }, false, L"NO_SSL" },
        { "tls accepted", "chain", "normal", "root.pem", { "26 HTTPS", "32 <SystemService> SSL request ... done" },
            true, L"SSL_ENABLED" },
        { "tls refused, plain answers", "self", "normal", "leaf.pem",
            { "26 HTTPS", "44 <SystemService> SSL request ... failed", "46 " + retry, "50 " + proxy2, "59 " + ok },
            true, L"SSL_DISABLED" },
        { "tls refused, plain refused", "self", "fault", "leaf.pem",
            { "26 HTTPS", "44 <SystemService> SSL request ... failed", "46 " + retry, "50 " + proxy2, "64 " + failed },
            false, L"SSL_DISABLED" },
        // The set-up fails and removes the file: the record names the plain endpoint, the request
        // still goes to the TLS one and fails, and there is no retry.
        { "corrupt certificate", "self", "normal", "corrupt",
            { "168 FenzUtils::sslInitialize: soap_ssl_client_context error :  30", "26 HTTP", "69 " + failed }, false,
            L"SSL_DISABLED" },
    };
    // One root for every row: the client library may stay loaded between rows (a sanitizer's
    // runtime can keep it), and its log keeps the temporary folder it found first.
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    int n = 200;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(root.tmp() / "qel_backchannel_kpx2.log");
        Printer printer;
        printer.keyChain = row.keyChain;
        printer.mode = *row.mode ? row.mode : "normal";
        const int address = n++;
        std::optional<Standin> standin;
        standin.emplace(address, printer, root.path() / ("printer" + std::to_string(address)));
        ASSERT_TRUE(standin->Ready());
        const std::string host = standin->Address();
        const fs::path stored = root.tmp() / (host + "_certificate.cer");
        if (row.stored && std::string(row.stored) == "corrupt")
            std::ofstream(stored) << "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n";
        else if (row.stored)
            fs::copy_file(standin->Pki() / row.stored, stored);
        if (!*row.mode)
            standin.reset();

        setenv("QEL_MORVO_LOG", "1", 1);
        void* lib = ::dlopen((std::string(QEL_BIN_DIR) + "/qelkpx2fenzbc.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << ::dlerror();
        auto create = reinterpret_cast<GetClassFromHandleFn>(::dlsym(lib, "GetClassFromHandle"));
        ASSERT_NE(create, nullptr);
        fenzbc::IFenzBasicClient* client = create(std::wstring(host.begin(), host.end()).c_str());
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->getSystemService()->getImageSystem() != nullptr, row.image);
        EXPECT_STREQ(client->getSystemService()->getSslStateName(), row.ssl);
        client->release();
        ::dlclose(lib);
        unsetenv("QEL_MORVO_LOG");

        EXPECT_EQ(fs::exists(stored), std::wstring(row.ssl) == L"SSL_ENABLED");
        std::vector<std::string> expected = row.records;
        for (std::string& text : expected) {
            for (const char* scheme : { "HTTPS", "HTTP" }) {
                const auto at = text.find(scheme);
                if (at != std::string::npos) {
                    const std::string url = std::string(scheme) == "HTTPS"
                        ? "https://" + host + ":443/eip/fenz/SystemService"
                        : "http://" + host + "/eip/fenz/SystemService";
                    text.replace(at, std::string(scheme).size(), url);
                    break;
                }
            }
        }
        EXPECT_EQ(SystemRequestRecords(root.tmp()), expected);
    }
}

// The system answer decides the image system: its status, whether the version document is read,
// and which services exist (only in the states Initializing, Running and Down).
TEST(FenzRefresh, SystemAnswerDecidesStatusVersionAndServices)
{
    NEED_ROOT();
    const std::string status = "<fenzDataSystem:systemStatus>";
    const std::string running = "<fenzDataSystem:systemState>Running</fenzDataSystem:systemState>";
    const std::string sessions = "<fenzDataSystem:clientSessionManagementService>";
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> system;
        bool status, sessions, monitoring;
        std::wstring state, reason;
        const char* current;
    };
    const Row rows[] = {
        { "running", {}, true, true, true, L"Running", L"", "1.3" },
        { "down with a reason",
            { { running,
                "<fenzDataSystem:systemState>Down</fenzDataSystem:systemState>"
                "<fenzDataSystem:systemStoppingReason>Service</fenzDataSystem:systemStoppingReason>" } },
            true, true, true, L"Down", L"Service", "1.3" },
        { "initializing", { { ">Running<", ">Initializing<" } }, true, true, true, L"Initializing", L"", "1.3" },
        { "sleeping", { { ">Running<", ">Sleeping<" } }, true, false, false, L"Sleeping", L"", "1.3" },
        { "running, lower case", { { ">Running<", ">running<" } }, true, false, false, L"running", L"", "1.3" },
        { "monitoring only",
            { { sessions, "<fenzDataSystem:other>" },
                { "</fenzDataSystem:clientSessionManagementService>", "</fenzDataSystem:other>" } },
            true, false, true, L"Running", L"", "1.3" },
        // Without a status no version document is read and no service made.
        { "no status",
            { { status, "<fenzDataSystem:other>" }, { "</fenzDataSystem:systemStatus>", "</fenzDataSystem:other>" } },
            false, false, false, L"", L"", "1.0" },
    };
    int n = 176;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::test::TempRoot root;
        Printer printer;
        printer.current = "1.3";
        printer.system = row.system;
        Standin standin(n++, printer, root.path() / "printer");
        ASSERT_TRUE(standin.Ready());
        const std::wstring host(standin.Address().begin(), standin.Address().end());
        fenzbc::FenzBasicClient client(host);
        fenzbc::IImageSystem* image = client.getSystemService()->getImageSystem();
        ASSERT_NE(image, nullptr);
        EXPECT_STREQ(image->getVersion()->getCurrentInterfaceVersion(), row.current);
        EXPECT_STREQ(image->getVersion()->getMinimumSupportedInterfaceVersion(), "1.0");
        EXPECT_EQ(image->getClientSessionService() != nullptr, row.sessions);
        EXPECT_EQ(image->getPrinterMonitoringService() != nullptr, row.monitoring);
        fenzbc::ISystemStatus* systemStatus = image->getSystemStatus();
        ASSERT_EQ(systemStatus != nullptr, row.status);
        if (systemStatus) {
            EXPECT_EQ(std::wstring(systemStatus->getSystemState()), row.state);
            EXPECT_EQ(std::wstring(systemStatus->getSystemStoppingReason()), row.reason);
        }
    }
}

// Automatic mode: the outside client library's handler does not serve the printer, the web
// service does, and the request records it.
TEST(FenzRefresh, AutomaticModeFallsBackToTheWebService)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    Standin standin(163, Printer {}, root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    Bccom bccom;
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    std::uint32_t useFenz = 0;
    EXPECT_EQ(bccom.Call(standin.Address(), 0x8, result, 8000, &useFenz), 8);
    EXPECT_EQ(useFenz, 1u);
    EXPECT_EQ(result.printerModel, 40);
    bccom.Free(result);
}

// TLS with the certificate the back channel fetched from the printer just before.
TEST(FenzRefresh, TlsStateFromTheFetchedCertificate)
{
    NEED_ROOT();
    struct Row {
        const char* chain;
        const char* openssl; // s_client's verify code against our root
        std::int32_t sslState; // 1 SSL_ENABLED, 2 SSL_DISABLED
    };
    const Row rows[] = { { "chain", "0", 1 }, { "expired", "10", 2 }, { "chain", "0", 1 } };
    int n = 158;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chain);
        plat::test::TempRoot root;
        fs::create_directories(root.tmp());
        Printer printer;
        printer.keyChain = row.chain;
        Standin standin(n++, printer, root.path() / "printer");
        ASSERT_TRUE(standin.Ready());
        EXPECT_EQ(standin.OpensslVerdict(), row.openssl);
        Bccom bccom;
        BackchannelResult result {};
        SetBackchannelResultDefaults(&result);
        EXPECT_EQ(bccom.Call(standin.Address(), 0x10, result), 8);
        EXPECT_EQ(result.statusCode, row.sslState);
        bccom.Free(result);
    }
}

// A certificate that no longer matches the printer: TLS fails, the file goes, plain HTTP answers.
TEST(FenzRefresh, ChangedCertificateFallsBackToPlainHttp)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    Standin standin(165, Printer {}, root.path() / "printer"); // a lone self-signed certificate
    ASSERT_TRUE(standin.Ready());
    EXPECT_EQ(standin.OpensslVerdict(), "18"); // openssl refuses it as well
    const fs::path stored = root.tmp() / "127.0.0.165_certificate.cer";
    fs::copy_file(standin.Pki() / "leaf.pem", stored); // fetched earlier, from another certificate
    fenzbc::FenzUtils::resetSslStateForTests();
    fenzbc::FenzBasicClient client(L"127.0.0.165");
    EXPECT_NE(client.getSystemService()->getImageSystem(), nullptr);
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_STREQ(client.getSystemService()->getSslStateName(), L"SSL_DISABLED");
}

// A printer with a lone self-signed certificate: the fetch keeps no certificate, so the client
// talks plain HTTP, the TLS set-up logs nothing and the result reports no TLS.
TEST(FenzRefresh, LoneSelfSignedCertificateGoesPlain)
{
    NEED_ROOT();
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    Standin standin(161, Printer {}, root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    EXPECT_EQ(standin.OpensslVerdict(), "18");
    setenv("QEL_MORVO_LOG", "1", 1);
    Bccom bccom;
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    EXPECT_EQ(bccom.Call(standin.Address(), 0x10, result), 8);
    EXPECT_EQ(result.statusCode, 0); // NO_SSL
    EXPECT_EQ(result.printerState, 3); // the status came back over plain HTTP
    bccom.Free(result);
    unsetenv("QEL_MORVO_LOG");
    EXPECT_FALSE(fs::exists(root.tmp() / "127.0.0.161_certificate.cer"));
    std::ifstream in(root.tmp() / "qel_backchannel_kpx2.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("Function=fenzbc::SystemService::SystemService "), std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("Function=fenzbc::FenzUtils::sslInitialize "), std::string::npos) << log.substr(0, 2000);
}

// A stored binary value as text: its UTF-16LE units, terminator dropped (ASCII here).
std::string StoredText(const std::string& command)
{
    const std::string hex = RunShell(command);
    std::string text;
    for (std::size_t i = 0; i + 4 <= hex.size() && std::isxdigit(static_cast<unsigned char>(hex[i])); i += 4) {
        const auto unit = static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

// Through the data model: the preferences entry builds the printer configuration of an RCX700
// connected at once (qelkpx2dm.so asks qelkpx2bccom.so with its refresh flags); the feeders, the
// media catalogues and the margins it keeps of the refresh are read back from the printer's
// shared data and its per-user key.
// A refresh through the preferences entry of qeluihost, as the data model stores it.
void RefreshThroughTheDataModel(const Printer& printer, int n)
{
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    Standin standin(n, printer, root.path() / "printer");
    ASSERT_TRUE(standin.Ready());
    const std::string bin = QEL_BIN_DIR;
    ASSERT_EQ(plat::test::RunShell(bin + "/qeluihost add-printer Plotter --data-file '" + QEL_SOURCE_DIR
                  + "/data/printers/RCX700.xml' > /dev/null"),
        0);
    ASSERT_EQ(plat::test::RunShell(bin + "/qelplat data set Plotter HostName " + standin.Address() + " --type sz"), 0);
    const fs::path trace = root.path() / "trace";
    std::ofstream(root.path() / "script") << "ui.driver = cancel\ntrace = " << trace.string() << "\n";
    // The dialog's answer comes from the script: the deliverables with the scripted gateway.
    const fs::path own = root.path() / "bin";
    uigateway_test::InstallWithScriptedGateway(own);
    const std::string out = plat::test::CaptureShell("QEL_STANDIN_SCRIPT='" + (root.path() / "script").string() + "' '"
        + (own / "qeluihost").string() + "' preferences Plotter 2>&1");
    EXPECT_EQ(out.substr(0, 15), "result: Cancel\n") << out;

    std::string id = RunShell(bin + "/qelplat data get Plotter UniqueID");
    id = id.substr(0, id.find('\n'));
    ASSERT_FALSE(id.empty());
    const std::string user = "'HKCU\\Printers\\Information\\qPrint\\" + id;
    for (const std::string& place : { bin + "/qelplat data get Plotter ", bin + "/qelplat reg get " + user + "' " }) {
        SCOPED_TRACE(place);
        // One roll, loaded with the catalogue's medium and size.
        EXPECT_EQ(RunShell(place + "FeedersNumber_N"), "01\n");
        EXPECT_EQ(StoredText(place + "FeedersNumber0_T"), "Bond 80");
        EXPECT_EQ(StoredText(place + "FeedersNumber0_O"), "bond80");
        EXPECT_EQ(StoredText(place + "FeedersNumber0_MSize"),
            "<MediaSizeName>A0</MediaSizeName><MediaSizeQjt>mediaSizeKey</MediaSizeQjt>"
            "<MediaSizeWidth>841000</MediaSizeWidth>");
        EXPECT_EQ(RunShell(place + "FeedersNumber0_Type"), "00\n"); // continuous roll
        EXPECT_EQ(RunShell(place + "FoldProgramsNumber"), "01\n");
    }
    EXPECT_EQ(StoredText(bin + "/qelplat reg get " + user + "\\MediaCatalog' 0"),
        "<mediaQJT>bond80</mediaQJT><mediaName>Bond 80</mediaName><Foldability>1</Foldability>"
        "<TDTability>1</TDTability>");
    EXPECT_EQ(RunShell(bin + "/qelplat reg list " + user + "\\MediaCatalog' | wc -l"), "1\n");
    EXPECT_EQ(StoredText(bin + "/qelplat reg get " + user + "\\MediaSizeCatalog' 0"),
        "<mediaSizeQJT>mediaSizeKey</mediaSizeQJT><mediaSizeName>A0</mediaSizeName><mediaSizeWidth>841000"
        "</mediaSizeWidth><mediaSizeStandardCutLengths>1189000;</mediaSizeStandardCutLengths>");
    EXPECT_EQ(RunShell(bin + "/qelplat reg list " + user + "\\MediaSizeCatalog' | wc -l"), "1\n");
    // The printer's west, east, north and south margins (7, 9, 3, 5), as the data model keeps them.
    EXPECT_EQ(StoredText(bin + "/qelplat reg get " + user + "\\Margins' Margins"),
        "<Left>70</Left><Right>90</Right><Top>30</Top><Bottom>50</Bottom>");
}

TEST(FenzRefresh, ThroughTheDataModel)
{
    NEED_ROOT();
    RefreshThroughTheDataModel(Printer {}, 162);
}

// A printer that pads the media keys: the data model stores them as the printer meant them.
TEST(FenzRefresh, PaddedKeysThroughTheDataModel)
{
    NEED_ROOT();
    Printer printer;
    printer.edits["getMediaCatalogElements"]
        = { { ">bond80<", ">\n bond80 <" }, { ">mediaSizeKey<", "> mediaSizeKey\t<" } };
    printer.edits["getMediaFeederElements"]
        = { { ">mediaTypeKey<", ">  mediaTypeKey<" }, { ">mediaSizeKey<", "> mediaSizeKey <" } };
    RefreshThroughTheDataModel(printer, 212);
}

// Hostile printers: every call returns within its time-out and a second, with its code, and grows
// the process by less than the bound; the certificate fetch before it has a time-out of its own.
// Silence and a drip end at the time-out (7); an answer nested past the level bound, a body
// without end (stopped at the length bound) and a Content-Length that ends inside the envelope
// are no answer at once: the system request fails and the call answers that the web service did
// not connect.
TEST(FenzRefresh, HostilePrintersEndWithinTheTimeOut)
{
    NEED_ROOT();
    constexpr long kGrowthBoundKb = 48 * 1024;
    constexpr std::uint32_t kTimeoutMs = 3000;
    const struct {
        const char* mode;
        std::int32_t code;
    } rows[] = {
        { "silent", 7 }, { "drip", 7 }, { "deep", 2 }, { "endless", 2 }, { "short", 2 },
    };
    Bccom bccom;
    {
        // The libraries' first load is no growth of a call.
        BackchannelResult result {};
        SetBackchannelResultDefaults(&result);
        bccom.Call("127.0.0.199", 127, result, kTimeoutMs); // nobody listens there
        bccom.Free(result);
    }
    // Addresses no other test's printer takes (the other protocols' stand-ins run beside).
    int n = 200;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        plat::test::TempRoot root;
        Printer printer;
        printer.mode = row.mode;
        Standin standin(n++, printer, root.path() / "printer");
        ASSERT_TRUE(standin.Ready());
        BackchannelResult result {};
        SetBackchannelResultDefaults(&result);
        const bccomtest::PeakMemory peak;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(bccom.Call(standin.Address(), 127, result, kTimeoutMs), row.code);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2 * kTimeoutMs + 1000));
        EXPECT_LT(peak.GrowthKb(), kGrowthBoundKb);
        EXPECT_EQ(result.printerModel, 0);
        bccom.Free(result);
    }
}

} // namespace
