// The command protocol against the printer stand-in on 127.0.0.N port 80/443 (root only).
#include <atomic>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include "../../src/tests/BccomSupport.h"
#include "bccom/CallData.h"
#include "bccom/TRUXBackchannelHandler.h"
#include "plat/Registry.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "standin/TruxPrinter.h"
#include "trux/Communication.h"
#include "trux/Dxrp.h"
#include "trux/PrinterRegistryStore.h"
#include "trux/TRUXPrinterManager.h"
#include "plat/net/Cancel.h"
#include "plat/net/Socket.h"
#include "trux/TruxXml.h"

using namespace CComm;

namespace {

const std::string kFixture = std::string(QEL_SOURCE_DIR) + "/standins/printer/trux/fixtures/tc52.txt";

std::wstring Field(const char16_t* field)
{
    return plat::ReadUtf16Field(field, 128);
}

// Number of (purpose, position) pairs in a medium's attribute map.
int AttributePairs(const BackchannelMedia& media)
{
    int pairs = 0;
    for (const auto& entry : media.attributes())
        pairs += static_cast<int>(entry.second.size());
    return pairs;
}

class TruxNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bccomtest::IsRoot())
            GTEST_SKIP() << "the printer stand-in listens on port 80/443 of a loopback address: run as root";
    }
    // A stand-in on 127.0.0.<n>:80 with the demo fixture.
    std::unique_ptr<standin::TruxPrinter> Printer(int n)
    {
        auto printer = std::make_unique<standin::TruxPrinter>("127.0.0." + std::to_string(n));
        std::string error;
        EXPECT_TRUE(printer->LoadFixture(kFixture, error)) << error;
        EXPECT_TRUE(printer->ServeHttp(80, error)) << error;
        return printer;
    }
    static std::wstring Address(int n) { return L"127.0.0." + std::to_wstring(n); }

    plat::test::TempRoot root;
};

TEST_F(TruxNetwork, HandlerReportsModelCatalogFeedersStatusAndInks)
{
    auto printer = Printer(71);
    printer->SetNoContentPolls(2);
    bccomtest::Records records;
    BackchannelResult& result = records.result;
    {
        bccom::TRUXBackchannel handler(Address(71), L"");
        ASSERT_EQ(handler.OpenConnection(), 8);
        EXPECT_EQ(handler.GetPrinterModel(), 66);
        EXPECT_EQ(handler.GetFeedersConfiguration(FeedersBlock(result)), 8);
        EXPECT_EQ(handler.GetPrinterStatus(&result.statusCode), 8);
        EXPECT_EQ(handler.GetMediaCatalog(&result.mediaCatalog), 8);
        EXPECT_EQ(handler.GetFinishingConfiguration(&result.finishingFlags[0]), 8);
        EXPECT_EQ(handler.GetPrintSystemConfiguration(&result.printerModel), 8);
    }
    EXPECT_EQ(result.printerModel, 66);
    EXPECT_EQ(result.finishingFlags[5], 1);

    // Catalog: the loaded paper type with its roll, then the others with the widths left.
    ASSERT_EQ(result.mediaCount, 3);
    const BackchannelMedia& loaded = *result.mediaCatalog[0];
    EXPECT_EQ(Field(loaded.mediaTypeId), L"plain");
    EXPECT_EQ(Field(loaded.mediaTypeName), L"Plain Paper");
    EXPECT_EQ(Field(loaded.mediaSizeId), L"custom_duvak_36in");
    EXPECT_EQ(loaded.mediaWidth, 91440);
    EXPECT_EQ(loaded.mediaLength, 121920);
    EXPECT_EQ(loaded.mediaFlags, 0x1000);
    ASSERT_EQ(loaded.standardCutLengthCount, 2);
    EXPECT_EQ(*loaded.standardCutLengths[0], 121920);
    ASSERT_EQ(loaded.attributes().size(), 2u); // cad 2, 3; photo 1, 3
    EXPECT_EQ(loaded.attributes().at(u"cad").size(), 2u);
    EXPECT_EQ(loaded.attributes().at(u"photo").size(), 2u);
    EXPECT_EQ(Field(result.mediaCatalog[1]->mediaTypeId), L"coated");
    EXPECT_EQ(result.mediaCatalog[1]->mediaSizeCode, 0); // "UserDefinitionWidth" gives no size
    EXPECT_EQ(Field(result.mediaCatalog[2]->mediaTypeId), L"film");
    EXPECT_EQ(Field(result.mediaCatalog[2]->mediaSizeId), L"custom_duvak_24in");

    ASSERT_EQ(result.feederCount, 2);
    EXPECT_EQ(RollFeederCount(result), 2);
    EXPECT_EQ(result.feeders[0]->mediaPresence, 1);
    EXPECT_EQ(Field(result.feeders[0]->loadedMedia->mediaTypeId), L"plain");
    EXPECT_EQ(result.feeders[1]->mediaPresence, 2);
    EXPECT_EQ(result.feeders[1]->feederNumber, 2);

    // "100A" is an error (3, 11), "1051" a warning (2, 4), the empty second bin (2, 11).
    ASSERT_EQ(result.statusCodeCount, 3);
    const std::pair<int, int> items[] = { { 3, 11 }, { 2, 4 }, { 2, 11 } };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::make_pair(result.statusCodes[i]->category, result.statusCodes[i]->code), items[i]);
    EXPECT_EQ(result.printerState, 1);
    EXPECT_EQ(result.inkLevels[0], 80);
    EXPECT_EQ(result.inkLevels[2], 61);
    EXPECT_EQ(result.inkLevels[3], 42);
    EXPECT_EQ(result.inkLevels[4], 23);
    EXPECT_EQ(result.inkStates[0], 1);
    FreeBackchannelResult(&result);
}

// The expected model decides whether the catalog is read; the language code picks the names.
TEST_F(TruxNetwork, ExpectedModelAndLanguageOfTheCatalog)
{
    const struct {
        std::int32_t expected, language;
        int catalog;
        const wchar_t* firstName;
    } rows[] = { { 0, 17, 3, L"Plain Paper" }, { 66, 5, 3, L"Papier ordinaire" }, { 65, 17, 0, nullptr },
        { 0, 99, 3, L"" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.expected) + " " + std::to_string(row.language));
        auto printer = Printer(72);
        bccomtest::Records records;
        BackchannelResult& result = records.result;
        {
            bccom::TRUXBackchannel handler(Address(72), L"");
            handler.SetExpectedModel(row.expected);
            handler.SetLanguageCode(row.language);
            ASSERT_EQ(handler.OpenConnection(), 8);
            EXPECT_EQ(handler.GetPrinterModel(), 66);
            EXPECT_EQ(handler.GetMediaCatalog(&result.mediaCatalog), 8);
            EXPECT_EQ(handler.GetFeedersConfiguration(FeedersBlock(result)), 8);
        }
        ASSERT_EQ(result.mediaCount, row.catalog);
        EXPECT_EQ(result.feederCount, row.catalog ? 2 : 0);
        if (row.firstName) {
            EXPECT_EQ(Field(result.mediaCatalog[0]->mediaTypeName), row.firstName);
        }
        FreeBackchannelResult(&result);
        PrinterRegistryStore::release();
    }
}

// A model name the table does not hold, exactly as reported, is no model: the connection
// opens but no catalog is read and no bins are known.
TEST_F(TruxNetwork, UnknownModelNameOpensWithoutModelOrCatalog)
{
    for (const char* model : { "TC99", "tc52" }) {
        SCOPED_TRACE(model);
        const auto fixture = root.path() / "model.txt";
        std::ofstream(fixture) << "manufacturer D\nmodel " << model
                               << "\nserialnumber 1\nproduct_serialnumber 2\nfirmver 3\n"
                                  "bin inputbin_p2 detected plain na_letter_8.5x11in 21590 27940\n"
                                  "papertype plain 11\n";
        standin::TruxPrinter printer("127.0.5.37");
        std::string error;
        ASSERT_TRUE(printer.LoadFixture(fixture, error)) << error;
        ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
        bccomtest::Records records;
        BackchannelResult& result = records.result;
        {
            bccom::TRUXBackchannel handler(L"127.0.5.37", L"");
            ASSERT_EQ(handler.OpenConnection(), 8);
            EXPECT_EQ(handler.GetPrinterModel(), 0);
            EXPECT_EQ(handler.GetMediaCatalog(&result.mediaCatalog), 8);
            EXPECT_EQ(handler.GetFeedersConfiguration(FeedersBlock(result)), 8);
            EXPECT_EQ(handler.GetPrintSystemConfiguration(&result.printerModel), 8);
        }
        EXPECT_EQ(result.printerModel, 0);
        EXPECT_EQ(result.mediaCount, 0);
        EXPECT_EQ(result.feederCount, 0);
        FreeBackchannelResult(&result);
        PrinterRegistryStore::release();
    }
}

// Status items and level by printer state, status codes, inks and bins (small fixtures).
TEST_F(TruxNetwork, StatusItemsAndLevel)
{
    const std::string identity = "manufacturer D\nmodel TC52\nserialnumber 1\nproduct_serialnumber 2\nfirmver 3\n";
    const struct {
        const char* fixture;
        std::vector<std::pair<int, int>> items;
        int level;
        int black;
    } rows[] = {
        { "status interaction\nbin inputbin_p2 notdetected - - -1 -1\nink C 5\n", { { 3, 4 }, { 2, 11 } }, 2, -1 },
        { "status idle\ncode 1340\nbin inputbin_p1 notdetected - - -1 -1\nink BK 9\n", { { 3, 5 } }, 1, 9 },
        { "status sleep\ncode D103\ncode 9999\n", { { 2, 3 } }, 2, -1 },
        { "status unknown\n", {}, 0, -1 },
    };
    for (const auto& row : rows) {
        const auto fixture = root.path() / "status.txt";
        std::ofstream(fixture) << identity << row.fixture;
        standin::TruxPrinter printer("127.0.0.68");
        std::string error;
        ASSERT_TRUE(printer.LoadFixture(fixture, error));
        ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
        bccomtest::Records records;
        BackchannelResult& result = records.result;
        result.printerState = 0;
        {
            bccom::TRUXBackchannel handler(Address(68), L"");
            ASSERT_EQ(handler.OpenConnection(), 8);
            EXPECT_EQ(handler.GetPrinterStatus(&result.statusCode), 8);
        }
        std::vector<std::pair<int, int>> items;
        for (int i = 0; i < result.statusCodeCount; ++i)
            items.emplace_back(result.statusCodes[i]->category, result.statusCodes[i]->code);
        EXPECT_EQ(items, row.items) << row.fixture;
        EXPECT_EQ(result.printerState, row.level) << row.fixture;
        EXPECT_EQ(result.inkLevels[0], row.black) << row.fixture;
        EXPECT_EQ(result.inkStates[0], 1) << row.fixture;
        FreeBackchannelResult(&result);
    }
}

// Two bins with the same paper type, one on a paper size without a roll width.
TEST_F(TruxNetwork, CatalogOfTwoBinsWithOnePaperType)
{
    const auto fixture = root.path() / "catalog.txt";
    std::ofstream(fixture) << "manufacturer D\nmodel TC52\nserialnumber 1\nproduct_serialnumber 2\nfirmver 3\n"
                              "roll_media_width custom_duvak_10in,custom_duvak_24in\n"
                              "bin inputbin_p1 detected plain na_letter_8.5x11in 21590 27940\n"
                              "bin inputbin_p2 detected plain odd_size 1 1\n"
                              "papertype plain 11\npapertype coated 22\n"
                              "name plain EN Plain\nname coated EN Coated\n"
                              "purposes plain photo\nquality plain photo 1 1 600x600\n";
    standin::TruxPrinter printer("127.0.0.67");
    std::string error;
    ASSERT_TRUE(printer.LoadFixture(fixture, error));
    ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
    bccomtest::Records records;
    BackchannelResult& result = records.result;
    {
        bccom::TRUXBackchannel handler(Address(67), L"");
        ASSERT_EQ(handler.OpenConnection(), 8);
        handler.GetMediaCatalog(&result.mediaCatalog);
        handler.GetFeedersConfiguration(FeedersBlock(result));
        // A second call appends the whole cache again behind what is there.
        bccomtest::Records again;
        EXPECT_EQ(handler.GetMediaCatalog(&again.result.mediaCatalog), 8);
        EXPECT_EQ(handler.GetMediaCatalog(&again.result.mediaCatalog), 8);
        ASSERT_EQ(again.result.mediaCount, 6);
        EXPECT_EQ(Field(again.result.mediaCatalog[3]->mediaSizeId), L"custom_duvak_10in");
        EXPECT_EQ(Field(again.result.mediaCatalog[5]->mediaTypeId), L"coated");
        FreeBackchannelResult(&again.result);
    }
    ASSERT_EQ(result.mediaCount, 3);
    const BackchannelMedia& first = *result.mediaCatalog[0];
    EXPECT_EQ(Field(first.mediaSizeId), L"custom_duvak_10in");
    ASSERT_EQ(first.standardCutLengthCount, 2);
    EXPECT_EQ(*first.standardCutLengths[0], 30480);
    EXPECT_EQ(*first.standardCutLengths[1], 38100);
    EXPECT_EQ(AttributePairs(first), 1);
    const BackchannelMedia& second = *result.mediaCatalog[1];
    EXPECT_EQ(Field(second.mediaTypeId), L"plain");
    EXPECT_EQ(Field(second.mediaSizeId), L"");
    EXPECT_EQ(second.mediaSizeCode, 47);
    EXPECT_EQ(second.mediaWidth, 0);
    EXPECT_EQ(second.standardCutLengthCount, 0);
    EXPECT_EQ(AttributePairs(second), 0); // the first took the qualities
    EXPECT_EQ(Field(result.mediaCatalog[2]->mediaTypeId), L"coated");
    EXPECT_EQ(Field(result.mediaCatalog[2]->mediaSizeId), L"custom_duvak_24in");
    ASSERT_EQ(result.feederCount, 2);
    EXPECT_EQ(Field(result.feeders[1]->loadedMedia->mediaTypeId), L"plain"); // first record without a size
    EXPECT_EQ(Field(result.feeders[1]->loadedMedia->mediaSizeId), L"");
    FreeBackchannelResult(&result);
}

TEST_F(TruxNetwork, SecondQueryAsksOnlyForTheListOfKnownPaperTypes)
{
    auto printer = Printer(72);
    const wchar_t* key = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Demo\\PrinterDriverData";
    plat::RegKey data;
    ASSERT_EQ(data.Create(plat::HKEY_LOCAL_MACHINE, key, plat::KEY_ALL_ACCESS), plat::ERROR_SUCCESS);
    ASSERT_EQ(data.SetString(L"UniqueID", L"{demo-72}"), plat::ERROR_SUCCESS);
    auto query = [&] {
        bccom::TRUXBackchannel handler(Address(72), L"");
        handler.SetPrinterName(L"Demo");
        return handler.OpenConnection();
    };
    ASSERT_EQ(query(), 8);
    const auto first = printer->Operations();
    EXPECT_EQ(std::count(first.begin(), first.end(), "StartResource"), 3);
    ASSERT_EQ(query(), 8);
    const auto all = printer->Operations();
    const std::vector<std::string> second(all.begin() + static_cast<std::ptrdiff_t>(first.size()), all.end());
    EXPECT_EQ(second, (std::vector<std::string> { "GetCapability", "GetCapability", "GetCapability", "GetStatus" }));

    const std::wstring cache = L"Printers\\Information\\qPrint\\{demo-72}\\Backchannel";
    auto& store = PrinterRegistryStore::instance();
    EXPECT_EQ(store.readValue(cache, L"1A2B3C", L""), L"plain");
    EXPECT_EQ(store.readLanguageValue(cache, L"FR", L"coated", L""), L"Papier couché");
    EXPECT_EQ(store.readValue(cache, L"1A2B3C-Quality", L""), L"cad:2-300x300:3-1200x1200|photo:1-600x600:3-1200x1200");
    const std::string listed = bccomtest::Shell(bccomtest::BinDir().string() + "/qelplat reg list 'HKCU\\Printers\\Information\\qPrint\\{demo-72}\\Backchannel' 2>&1");
    EXPECT_NE(listed.find("1A2B3C"), std::string::npos) << listed;
}

TEST_F(TruxNetwork, PollsThrough204AndReadsLargeReplies)
{
    auto printer = Printer(73);
    const struct {
        int polls;
        std::size_t size;
    } rows[] = { { 5, 0 }, { 0, 65536 }, { 0, 65537 }, { 1, 200000 } };
    for (const auto& row : rows) {
        printer->SetNoContentPolls(row.polls);
        printer->SetReplySize(row.size);
        Communication communication(Address(73));
        ASSERT_EQ(communication.openConnection(), 0);
        std::wstring reply;
        const int before = printer->Requests();
        ASSERT_EQ(communication.sendCommand(deviceCapabilityCommand(), reply), 0);
        EXPECT_EQ(printer->Requests() - before, 2 + row.polls);
        if (row.size) {
            EXPECT_EQ(toUtf8(reply).size(), row.size);
        }
        EXPECT_TRUE(readPrinterInfo(reply).valid);
    }
}

TEST_F(TruxNetwork, CurlGetsTheSameBytesAsOurClient)
{
    auto printer = Printer(74);
    const std::function<std::wstring()> commands[] = { deviceCapabilityCommand, printerStatusCommand,
        mediaSizesCommand, outputTrayCommand, paperTypeListCommand, startResourceCommand };
    for (const auto& command : commands) {
        const std::string utf8 = toUtf8(command());
        const auto file = root.path() / "command.xml";
        std::ofstream(file, std::ios::binary) << utf8;
        const std::string url = "http://127.0.0.74/duvak/ij/command2/port1";
        const std::string viaCurl = bccomtest::Shell("curl -s -H 'X-DXRP-Version: 1.1.0' -H 'Content-Type: application/octet-stream' "
            "--data-binary @" + file.string() + " " + url + " --next -s " + url);
        Communication communication(Address(74));
        ASSERT_EQ(communication.openConnection(), 0);
        std::wstring reply;
        ASSERT_EQ(communication.sendCommand(command(), reply), 0);
        EXPECT_EQ(toUtf8(reply), viaCurl);
    }
}

class TruxTls : public TruxNetwork {
protected:
    void SetUp() override
    {
        TruxNetwork::SetUp();
        if (IsSkipped())
            return;
        pki = root.path() / "pki";
        std::filesystem::create_directories(pki);
        const std::string script = "cd " + pki.string() + " && q() { \"$@\" >/dev/null 2>&1; } && "
            "q openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj /CN=TestCA "
            "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign && "
            "q openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 30 -subj /CN=Other "
            "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign && "
            "for leaf in good:127.0.0.75 wrong:127.0.0.99 stranger:127.0.0.75 sgood:127.0.0.70 sstranger:127.0.0.70; do "
            "n=${leaf%%:*}; ip=${leaf#*:}; ca=ca; case $n in *stranger) ca=other;; esac; "
            "q openssl req -newkey rsa:2048 -nodes -keyout $n.key -out $n.csr -subj /CN=printer && "
            "printf 'subjectAltName=IP:%s\\n' $ip > $n.ext && "
            "q openssl x509 -req -in $n.csr -CA $ca.pem -CAkey $ca.key -CAcreateserial -out $n.pem -days 30 -extfile $n.ext && "
            "cat $n.pem $ca.pem > $n-chain.pem; done";
        ASSERT_EQ(plat::test::RunShell(script), 0);
        std::filesystem::create_directories(root.path() / "certs");
        std::filesystem::copy_file(pki / "ca.pem", root.path() / "certs" / "ca.pem");
    }
    // A CA made with `openssl ca` in `ca` that issues "kept" and "revoked" for 127.0.0.75, revokes
    // the second and writes its CRL (crl.pem).
    bool MakeRevokingCa(const std::string& ca)
    {
        const std::string script = "mkdir -p " + ca + " && cd " + ca
            + " && q() { \"$@\" >/dev/null 2>&1; } && "
              ": > index.txt && echo 1000 > serial && echo 1000 > crlnumber && "
              "printf "
              "'[ca]\\ndefault_ca=own\\n[own]\\ndir=.\\ndatabase=index.txt\\nserial=serial\\ncrlnumber=crlnumber\\n"
              "new_certs_dir=.\\ncertificate=ca.pem\\nprivate_key=ca.key\\ndefault_md=sha256\\ndefault_days=30\\n"
              "default_crl_days=30\\npolicy=any\\ncopy_extensions=copy\\n[any]\\ncommonName=supplied\\n' > ca.cnf && "
              "q openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 -subj /CN=OwnCA "
              "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign && "
              "for n in kept revoked; do "
              "q openssl req -newkey rsa:2048 -nodes -keyout $n.key -out $n.csr -subj /CN=$n -addext "
              "subjectAltName=IP:127.0.0.75 && "
              "q openssl ca -batch -config ca.cnf -in $n.csr -out $n.pem -notext && cat $n.pem ca.pem > $n-chain.pem; "
              "done && "
              "q openssl ca -batch -config ca.cnf -revoke revoked.pem && q openssl ca -batch -config ca.cnf -gencrl "
              "-out crl.pem && "
              "openssl crl -in crl.pem -noout -text | grep -q 'Serial Number'";
        return plat::test::RunShell(script) == 0;
    }
    std::filesystem::path pki;
};

// POSTs redirected to https; the peer must chain to the platform's trust and name the address.
TEST_F(TruxTls, RedirectToHttpsVerifiesThePeer)
{
    const struct {
        const char* leaf;
        int result;
    } rows[] = { { "good", 0 }, { "wrong", 18 }, { "stranger", 18 } };
    for (const auto& row : rows) {
        standin::TruxPrinter printer("127.0.0.75");
        std::string error;
        ASSERT_TRUE(printer.LoadFixture(kFixture, error));
        ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
        ASSERT_TRUE(printer.ServeHttps(443, pki / (std::string(row.leaf) + "-chain.pem"), pki / (std::string(row.leaf) + ".key"),
                                       512, error)) << error;
        printer.SetRedirect("https://127.0.0.75/duvak/ij/command2/port1");
        printer.SetReplySize(20000); // many small records, several per read, some split
        Communication communication(Address(75));
        ASSERT_EQ(communication.openConnection(), 0);
        std::wstring reply;
        EXPECT_EQ(communication.sendCommand(deviceCapabilityCommand(), reply), row.result) << row.leaf;
        EXPECT_EQ(readPrinterInfo(reply).valid, row.result == 0) << row.leaf;
    }
}

// Revocation: a CA made with `openssl ca` issues two certificates for the printer and revokes
// one; with its CRL in the platform's trust the revoked one fails the handshake (18), the
// other passes; without a CRL reachable both pass.
TEST_F(TruxTls, RevokedCertificateFailsWhereItsCrlIsInTheTrust)
{
    const std::string ca = (pki / "ca2").string();
    ASSERT_TRUE(MakeRevokingCa(ca));
    std::filesystem::copy_file(ca + "/ca.pem", root.path() / "certs" / "ca2.pem");
    const struct {
        const char* leaf;
        bool crl;
        int result;
    } rows[] = { { "revoked", true, 18 }, { "kept", true, 0 }, { "revoked", false, 0 }, { "kept", false, 0 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.leaf) + (row.crl ? " with the CRL" : " without a CRL"));
        std::error_code ec;
        std::filesystem::remove(root.path() / "certs" / "ca2-crl.pem", ec);
        if (row.crl)
            std::filesystem::copy_file(ca + "/crl.pem", root.path() / "certs" / "ca2-crl.pem");
        standin::TruxPrinter printer("127.0.0.75");
        std::string error;
        ASSERT_TRUE(printer.LoadFixture(kFixture, error));
        ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
        ASSERT_TRUE(printer.ServeHttps(443, ca + "/" + row.leaf + "-chain.pem", ca + "/" + row.leaf + ".key", 16384, error))
            << error;
        printer.SetRedirect("https://127.0.0.75/duvak/ij/command2/port1");
        Communication communication(Address(75));
        ASSERT_EQ(communication.openConnection(), 0);
        std::wstring reply;
        EXPECT_EQ(communication.sendCommand(deviceCapabilityCommand(), reply), row.result);
        EXPECT_EQ(readPrinterInfo(reply).valid, row.result == 0);
    }
}

// The handshake against openssl s_server: an unknown CA or a certificate for another address
// is -17; the right one gets past the handshake.
TEST_F(TruxTls, OpensslServerPeersAreVerified)
{
    const struct {
        const char* leaf;
        bool verified;
    } rows[] = { { "sgood", true }, { "good", false }, { "sstranger", false } };
    for (const auto& row : rows) {
        const std::string leaf = (pki / row.leaf).string();
        const std::string pid = bccomtest::Shell("openssl s_server -quiet -www -accept 127.0.0.70:443 -cert " + leaf
                                                 + "-chain.pem -key " + leaf + ".key >/dev/null 2>&1 & echo $!");
        DxrpContext* client = DxrpCreate();
        ASSERT_EQ(DxrpSetScheme(client, 3), 0);
        ASSERT_EQ(DxrpSetHost(client, L"127.0.0.70"), 0);
        ASSERT_EQ(DxrpSetPath(client, L"/duvak/ij/command2/port1"), 0);
        int code = -7;
        for (int attempt = 0; attempt < 50 && code == -7; ++attempt) {
            code = DxrpWrite(client, "x", 1);
            if (code == -7)
                ::usleep(100000);
        }
        if (row.verified) {
            EXPECT_NE(code, -17) << row.leaf;
            EXPECT_NE(code, -7) << row.leaf;
        } else {
            EXPECT_EQ(code, -17) << row.leaf;
        }
        DxrpDestroy(client);
        plat::test::RunShell("kill " + pid + " 2>/dev/null; sleep 0.2");
    }
}

// Each failed handshake is 1 for the call ("Could not request printer info"), and the log says
// why: a revoked certificate, one of an unknown CA, one for another address, a reset. A whole
// call in a program of its own with the client's detail log on.
TEST_F(TruxTls, HandshakeFailuresAreToldApartInTheLog)
{
    const std::string ca = (pki / "ca2").string();
    ASSERT_TRUE(MakeRevokingCa(ca));
    std::filesystem::copy_file(ca + "/ca.pem", root.path() / "certs" / "ca2.pem");
    std::filesystem::copy_file(ca + "/crl.pem", root.path() / "certs" / "ca2-crl.pem");
    const struct {
        const char* name;
        std::string chain; // empty: a peer that resets the connection on the client's first flight
        const char* reason;
    } rows[] = {
        { "revoked", ca + "/revoked", "failed (-17): the printer's certificate is revoked" },
        { "unknown CA", (pki / "stranger").string(), "failed (-17): the printer's certificate is not trusted" },
        { "another address", (pki / "wrong").string(),
            "failed (-17): the printer's certificate names another address" },
        { "reset", "", "failed (-12): the connection was reset" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        standin::TruxPrinter printer("127.0.0.75");
        std::string error;
        ASSERT_TRUE(printer.LoadFixture(kFixture, error));
        ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
        printer.SetRedirect("https://127.0.0.75/duvak/ij/command2/port1");
        std::thread resetter;
        plat::net::Socket listener;
        if (!row.chain.empty()) {
            ASSERT_TRUE(printer.ServeHttps(443, row.chain + "-chain.pem", row.chain + ".key", 16384, error)) << error;
        } else {
            int code = 0;
            listener = plat::net::ListenTcp("127.0.0.75", 443, code);
            ASSERT_TRUE(listener.Valid()) << code;
            resetter = std::thread([fd = listener.Fd()] {
                // Every connection (the call retries once) is reset after its ClientHello.
                for (int i = 0; i < 2; ++i) {
                    pollfd p { fd, POLLIN, 0 };
                    if (::poll(&p, 1, 10000) != 1)
                        return;
                    const int peer = ::accept(fd, nullptr, nullptr);
                    if (peer < 0)
                        return;
                    char hello[4096];
                    [[maybe_unused]] const auto got = ::recv(peer, hello, sizeof hello, 0);
                    const linger reset { 1, 0 };
                    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    ::close(peer);
                }
            });
        }
        const std::filesystem::path tmp = root.path() / ("tmp-" + std::string(row.name).substr(0, 3));
        std::filesystem::create_directories(tmp);
        const std::string output = bccomtest::Shell("TMPDIR='" + tmp.string() + "' QEL_PLATFORM_ROOT='"
            + root.path().string() + "' QEL_MORVO_LOG=2 '" + bccomtest::ProbePath().string() + "' '"
            + (bccomtest::BinDir() / "qelkpx2bccom.so").string() + "' 127.0.0.75 1 useTrux=1 timeout=10000");
        if (resetter.joinable())
            resetter.join();
        EXPECT_NE(output.find("result=1 "), std::string::npos) << output;
        std::ifstream in(tmp / "qel_backchannel_kpx2.log", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(log.find("Could not request printer info"), std::string::npos) << log.substr(0, 2000);
        EXPECT_NE(log.find("TLS handshake with 127.0.0.75 " + std::string(row.reason)), std::string::npos) << log;
    }
}

// Mend: a silent printer no longer holds the call for minutes: the handler's interruption ends
// every wait, so the call returns 7 soon after its time-out.
TEST_F(TruxNetwork, SilentPrinterEndsSoonAfterTheTimeOut)
{
    auto printer = Printer(76);
    printer->SetSilent(true);
    bccomtest::Records records;
    records.request.useTrux = 1;
    records.request.timeoutMs = 2000;
    records.request.dataFlags = 127;
    std::u16string host = u"127.0.0.76";
    host.resize(128);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(bccom::BackchannelConnectionImpl(host.data(), &records.request, &records.result), 7);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
    FreeBackchannelResult(&records.result);
}

// Hostile printers: every call returns within its time-out plus a second with its code, and
// grows the process by less than the bound: nesting is refused before a tree is built (1: no
// printer information), a drip, silence or endless 204s end at the time-out (7), also inside
// the media catalog unless part of it was read, which is then handed over (8); an oversize
// status reply is refused at the reply bound (the call succeeds without a status), a reply cut
// at its Content-Length reads as no capability (1) at once instead of waiting for the rest.
// Once the time-out has cut the call, the printer gets no further command: the bins and roll
// widths are not asked for late, so a quick printer cannot add its loaded roll to the catalog.
TEST_F(TruxNetwork, HostilePrinterCallsEndWithinTheirTimeOut)
{
    using Hostile = standin::TruxPrinter::Hostile;
    constexpr long kGrowthBoundKb = 96 * 1024;
    const struct {
        const char* name;
        Hostile mode;
        const char* operation;
        int spared;
        std::uint32_t timeoutMs;
        std::int32_t code;
        std::int32_t media;
    } rows[] = {
        { "4000 levels", Hostile::Deep, "GetCapability", 0, 3000, 1, 0 },
        { "one byte every 2 s", Hostile::Drip, "GetCapability", 0, 3000, 7, 0 },
        { "silence after the request", Hostile::Silent, "GetCapability", 0, 3000, 7, 0 },
        { "silence inside the media catalog", Hostile::Silent, "StartResource", 0, 3000, 7, 0 },
        { "one byte every 2 s inside the media catalog", Hostile::Drip, "ReceiveData", 0, 3000, 7, 0 },
        { "204 for ever inside the media catalog", Hostile::NoContent, "StartResource", 0, 3000, 7, 0 },
        { "silence after the first paper type", Hostile::Silent, "StartResource", 1, 3000, 8, 1 },
        { "silence on the bins, the catalog's last request", Hostile::Silent, "GetStatus", 0, 3000, 8, 3 },
        { "silence on the printer status", Hostile::Silent, "GetStatus", 1, 3000, 7, 3 },
        { "204 for ever on the printer status", Hostile::NoContent, "GetStatus", 1, 3000, 7, 3 },
        { "24 MB status replies", Hostile::Oversize, "GetStatus", 0, 10000, 1, 0 },
        { "a Content-Length of half the reply", Hostile::Short, "GetCapability", 0, 3000, 1, 0 },
    };
    int n = 90;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto printer = Printer(n);
        printer->SetHostile(row.mode, row.operation, row.spared);
        bccomtest::Records records;
        records.request.useTrux = 1;
        records.request.timeoutMs = row.timeoutMs;
        records.request.dataFlags = 127;
        std::u16string host = u"127.0.0." + plat::ToUtf16(std::to_wstring(n++));
        host.resize(128);
        const bccomtest::PeakMemory peak;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(bccom::BackchannelConnectionImpl(host.data(), &records.request, &records.result), row.code);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(row.timeoutMs + 1000));
        EXPECT_LT(peak.GrowthKb(), kGrowthBoundKb);
        // What was read before the cut stays in the record, marked as cut short.
        EXPECT_EQ(records.result.mediaCount, row.media);
        if (row.code == 8) {
            EXPECT_EQ(records.result.exchangeFailure, BACKCHANNEL_FAILURE_CUT_BY_TIMEOUT);
        }
        if (row.mode == Hostile::Oversize) {
            EXPECT_EQ(records.result.statusCodeCount, 0);
        }
        if (row.mode == Hostile::Silent || row.mode == Hostile::Drip || row.mode == Hostile::NoContent) {
            const auto ops = printer->Operations();
            ASSERT_FALSE(ops.empty());
            EXPECT_EQ(ops.back(), row.operation);
        }
        if (row.code == 8 && std::string(row.operation) == "StartResource") { // the first paper type only
            ASSERT_GE(records.result.mediaCount, 1);
            EXPECT_EQ(Field(records.result.mediaCatalog[0]->mediaTypeId), L"plain");
            EXPECT_EQ(Field(records.result.mediaCatalog[0]->mediaTypeName), L"Plain Paper");
            EXPECT_EQ(AttributePairs(*records.result.mediaCatalog[0]), 4);
        }
        FreeBackchannelResult(&records.result);
    }
}

// A status or paper-type list that cannot be had or read fails the call with 1 (offline) and
// leaves no catalog, whatever the operations after it answer; a printer that
// answers them well gives 8 with both. The failure's reason is an answer that could not be
// read; an exchange that brought no reply is tried once more (the command sent again), one whose
// reply cannot be read as a list is not.
TEST_F(TruxNetwork, BrokenStatusOrPaperTypeListFailsTheCall)
{
    using Hostile = standin::TruxPrinter::Hostile;
    const struct {
        const char* name;
        Hostile mode;
        const char* operation;
        int spared; // the status is the second GetStatus, the list the second GetCapability
        std::size_t size;
        std::int32_t code;
        bool catalog;
        long sent; // how often the row's operation is sent (3 status and 4 list requests when all is well)
    } rows[] = {
        { "well-behaved printer", Hostile::None, "", 0, 0, 8, true, 0 },
        { "status: reset", Hostile::Reset, "GetStatus", 1, 0, 1, true, 5 },
        { "status: half the body, then the connection closes (shorter than its Content-Length)", Hostile::Cut,
            "GetStatus", 1, 0, 1, true, 5 },
        { "status: a Content-Length of half the body", Hostile::Short, "GetStatus", 1, 0, 1, true, 3 },
        { "status: random bytes", Hostile::Garbage, "GetStatus", 1, 0, 1, true, 5 },
        { "status: 1 MB header line", Hostile::LongHeader, "GetStatus", 1, 0, 1, true, 5 },
        { "status: 50000 levels", Hostile::Deep, "GetStatus", 1, 50000, 1, true, 3 },
        { "status: 8 MB of details", Hostile::Oversize, "GetStatus", 1, 8u << 20, 1, true, 5 },
        { "status: 24 MB of details", Hostile::Oversize, "GetStatus", 1, 24u << 20, 1, true, 5 },
        { "paper types: random bytes", Hostile::Garbage, "GetCapability", 1, 0, 1, false, 5 },
        { "paper types: reset", Hostile::Reset, "GetCapability", 1, 0, 1, false, 5 },
        { "paper types: 50000 levels", Hostile::Deep, "GetCapability", 1, 50000, 1, false, 3 },
    };
    int n = 110;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto printer = Printer(n);
        printer->SetHostile(row.mode, row.operation, row.spared);
        printer->SetHostileSize(row.size);
        bccomtest::Records records;
        records.request.useTrux = 1;
        records.request.timeoutMs = 10000;
        records.request.dataFlags = 127;
        std::u16string host = u"127.0.0." + plat::ToUtf16(std::to_wstring(n++));
        host.resize(128);
        EXPECT_EQ(bccom::BackchannelConnectionImpl(host.data(), &records.request, &records.result), row.code);
        EXPECT_EQ(records.result.mediaCount > 0, row.catalog) << records.result.mediaCount;
        EXPECT_EQ(records.result.exchangeFailure, row.code == 8 ? 0 : BACKCHANNEL_FAILURE_UNREADABLE_ANSWER);
        const auto ops = printer->Operations();
        if (row.mode == Hostile::None) {
            EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string("GetStatus")), 3);
            EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string("GetCapability")), 4);
        } else {
            EXPECT_EQ(std::count(ops.begin(), ops.end(), std::string(row.operation)), row.sent);
        }
        FreeBackchannelResult(&records.result);
    }
}

// Nobody listening: the call fails with 1 and its reason is that nobody answered.
TEST_F(TruxNetwork, NothingListeningIsNoAnswer)
{
    bccomtest::Records records;
    records.request.useTrux = 1;
    records.request.timeoutMs = 10000;
    records.request.dataFlags = 127;
    std::u16string host = u"127.0.0.124";
    host.resize(128);
    EXPECT_EQ(bccom::BackchannelConnectionImpl(host.data(), &records.request, &records.result), 1);
    EXPECT_EQ(records.result.exchangeFailure, BACKCHANNEL_FAILURE_NO_ANSWER);
    FreeBackchannelResult(&records.result);
}

// A server error (500) is a reply, not an answer that cannot be read: the command is sent again
// once, and a printer that then answers gives the whole call with its status.
TEST_F(TruxNetwork, AServerErrorIsAskedAgainOnce)
{
    using Hostile = standin::TruxPrinter::Hostile;
    std::map<std::string, long> sent[2]; // commands per operation: well-behaved, one 500
    for (int k = 0; k < 2; ++k) {
        auto printer = Printer(131 + k);
        if (k == 1)
            printer->SetHostile(Hostile::ServerErrorOnce, "GetStatus", 1);
        bccomtest::Records records;
        records.request.useTrux = 1;
        records.request.timeoutMs = 10000;
        records.request.dataFlags = 127;
        std::u16string host = u"127.0.0." + plat::ToUtf16(std::to_wstring(131 + k));
        host.resize(128);
        EXPECT_EQ(bccom::BackchannelConnectionImpl(host.data(), &records.request, &records.result), 8) << k;
        EXPECT_EQ(records.result.exchangeFailure, 0) << k;
        EXPECT_GT(records.result.mediaCount, 0) << k;
        for (const auto& op : printer->Operations())
            ++sent[k][op];
        FreeBackchannelResult(&records.result);
    }
    EXPECT_EQ(sent[1]["GetStatus"], sent[0]["GetStatus"] + 1);
    EXPECT_EQ(sent[1]["GetCapability"], sent[0]["GetCapability"]);
}

// Redirects are followed up to five in a row: a printer that redirects every POST to itself
// gets six POSTs, and the write answers 101 (the exchange's code 2, after its one retry).
TEST_F(TruxNetwork, RedirectChainEndsAfterFive)
{
    auto printer = Printer(96);
    printer->SetRedirect("http://127.0.0.96/duvak/ij/command2/port1");
    DxrpContext* client = DxrpCreate();
    ASSERT_EQ(DxrpSetHost(client, Address(96).c_str()), 0);
    ASSERT_EQ(DxrpSetPath(client, L"/duvak/ij/command2/port1"), 0);
    EXPECT_EQ(DxrpWrite(client, "<cmd/>", 6), 101);
    EXPECT_EQ(printer->Requests(), 6);
    DxrpDestroy(client);

    Communication communication(Address(96));
    ASSERT_EQ(communication.openConnection(), 0);
    std::wstring reply;
    EXPECT_EQ(communication.sendCommand(deviceCapabilityCommand(), reply), 2);
    EXPECT_TRUE(reply.empty());
}

// Through the frame with flags 127: 8 and the printer's model and catalog.
TEST_F(TruxNetwork, FrameQueryWithAllFlags)
{
    auto printer = Printer(77);
    bccomtest::Records records;
    records.request.useTrux = 1;
    records.request.timeoutMs = 20000;
    records.request.dataFlags = 127;
    std::u16string host = u"127.0.0.77";
    host.resize(128);
    EXPECT_EQ(bccom::BackchannelConnectionImpl(host.data(), &records.request, &records.result), 8);
    EXPECT_EQ(records.result.printerModel, 66);
    EXPECT_EQ(records.result.mediaCount, 3);
    EXPECT_EQ(records.result.feederCount, 2);
    FreeBackchannelResult(&records.result);
}

} // namespace

namespace {

// Mend: once interrupted (after the call's time-out), the catalog ends at its first failed
// exchange, without a retry; before, every paper type is tried, each with its retry.
TEST_F(TruxNetwork, InterruptedCatalogEndsAtItsFirstFailure)
{
    for (const bool interrupted : { false, true }) {
        auto printer = Printer(interrupted ? 78 : 79);
        printer->SetFailing("ReceiveData");
        plat::net::CancelToken cancel;
        std::atomic<int> flag { interrupted ? 1 : 0 };
        TRUXPrinterManager manager(Address(interrupted ? 78 : 79));
        manager.setStop(&cancel, &flag);
        manager.setLanguage(L"EN");
        bool fired = false;
        manager.printerMediaInfoSignal.connect([&](const PrinterMediaInfo& info) { fired = info.valid; });
        manager.requestPrinterMediaInfo();
        EXPECT_TRUE(fired);
        const auto ops = printer->Operations();
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "StartResource"), interrupted ? 1 : 3);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "ReceiveData"), interrupted ? 1 : 6);
    }
}

// The catalog exchange: an empty paper-type list still fires once with empty maps; a media-name
// reply without the manager's language gives the empty name, stored next to the others; a failed
// EndResource keeps what was read and stored and goes on with the next paper type.
TEST_F(TruxNetwork, MediaInfoOfEmptyListMissingLanguageAndFailedEnd)
{
    const struct {
        const char* name;
        const char* fixture;
        const char* failing;
        std::map<std::wstring, std::wstring> names;
        long starts;
    } rows[] = {
        { "empty list", "", "", {}, 0 },
        { "no name in the language", "papertype plain 31\nname plain EN Plain Paper\n", "", { { L"plain", L"" } }, 1 },
        { "EndResource fails",
            "papertype plain 41\nname plain FR Ordinaire\npapertype coated 42\nname coated FR Couche\n", "EndResource",
            { { L"coated", L"Couche" }, { L"plain", L"Ordinaire" } }, 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto fixture = root.path() / "catalog.txt";
        std::ofstream(fixture) << "manufacturer D\nmodel TC52\nserialnumber 1\nproduct_serialnumber 2\nfirmver 3\n"
                               << row.fixture;
        standin::TruxPrinter printer("127.0.5.38");
        std::string error;
        ASSERT_TRUE(printer.LoadFixture(fixture, error)) << error;
        ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
        if (*row.failing) {
            printer.SetFailing(row.failing);
        }
        int fired = 0;
        PrinterMediaInfo info;
        {
            TRUXPrinterManager manager(L"127.0.5.38");
            manager.setLanguage(L"FR");
            const boost::signals2::scoped_connection slot
                = manager.printerMediaInfoSignal.connect([&](const PrinterMediaInfo& r) {
                      info = r;
                      ++fired;
                  });
            manager.requestPrinterMediaInfo();
            auto& store = PrinterRegistryStore::instance();
            if (row.starts == 1) {
                EXPECT_EQ(store.readLanguageValue(kTemporaryCacheKey, L"FR", L"plain", L"unset"), L"");
                EXPECT_EQ(store.readLanguageValue(kTemporaryCacheKey, L"EN", L"plain", L"unset"), L"Plain Paper");
            }
            if (*row.failing) {
                EXPECT_EQ(store.readValue(kTemporaryCacheKey, L"41", L""), L"plain");
                EXPECT_EQ(store.readValue(kTemporaryCacheKey, L"42", L""), L"coated");
            }
        }
        EXPECT_EQ(fired, 1);
        EXPECT_TRUE(info.valid);
        EXPECT_EQ(info.mediaNames, row.names);
        const auto ops = printer.Operations();
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "StartResource"), row.starts);
    }
}

// Mend: the manager leaves the process's locale alone.
TEST(TruxManager, LeavesTheLocaleAlone)
{
    plat::test::TempRoot root;
    const std::string before = std::setlocale(LC_ALL, nullptr);
    TRUXPrinterManager manager(L"127.0.0.1");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

// Mend: a UniqueID that would steer the key path leaves the cache on the temporary key.
TEST(TruxManager, RefusesAUniqueIdThatSteersTheKeyPath)
{
    plat::test::TempRoot root;
    const struct {
        std::wstring id;
        std::wstring key;
    } rows[] = {
        { L"{ok-1}", L"Printers\\Information\\qPrint\\{ok-1}\\Backchannel" },
        { L"..\\..\\..\\Software\\Evil", kTemporaryCacheKey },
        { L"a/b", kTemporaryCacheKey },
        { std::wstring(L"x\ny"), kTemporaryCacheKey },
    };
    int n = 0;
    for (const auto& row : rows) {
        const std::wstring name = L"Queue" + std::to_wstring(n++);
        plat::RegKey data;
        ASSERT_EQ(data.Create(plat::HKEY_LOCAL_MACHINE,
                              L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + name + L"\\PrinterDriverData",
                              plat::KEY_ALL_ACCESS), plat::ERROR_SUCCESS);
        ASSERT_EQ(data.SetString(L"UniqueID", row.id), plat::ERROR_SUCCESS);
        TRUXPrinterManager manager(L"127.0.0.1");
        manager.setPrinterName(name);
        EXPECT_EQ(manager.registryKeyPath(), row.key);
    }
}

} // namespace

namespace {

// A printer with `types` paper types, each with two names and two qualities.
std::filesystem::path LargeCatalogFixture(const std::filesystem::path& folder, int types)
{
    const auto path = folder / ("catalog-" + std::to_string(types) + ".txt");
    std::ofstream out(path);
    out << "manufacturer D\nmodel TC52\nserialnumber 1\nproduct_serialnumber 2\nfirmver 3\n"
           "roll_media_width custom_duvak_36in,custom_duvak_24in\n"
           "bin inputbin_p1 detected type0 na_arch-e_36x48in 91440 121920\n";
    for (int i = 0; i < types; ++i) {
        const std::string id = "type" + std::to_string(i);
        out << "papertype " << id << " C" << i << "\nname " << id << " EN Paper " << i << "\nname " << id
            << " FR Papier " << i << "\npurposes " << id << " photo,cad\nquality " << id << " photo 1 1 600x600\n"
            << "quality " << id << " cad 2 1 300x300\n";
    }
    return path;
}

// A catalog of 3,000 paper types on 10 s calls: each call cut by its time-out inside the catalog
// hands over what it read (8), the next goes on from there (the temporary cache stays for the
// same printer), until the catalog is whole.
TEST_F(TruxNetwork, LargeCatalogGrowsAcrossCallsCutByTheirTimeOut)
{
    constexpr int kTypes = 3000;
    standin::TruxPrinter printer("127.0.0.85");
    std::string error;
    ASSERT_TRUE(printer.LoadFixture(LargeCatalogFixture(root.path(), kTypes), error)) << error;
    ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
    std::int32_t read = 0;
    bool whole = false;
    int call = 0;
    for (; call < 40 && !whole; ++call) {
        bccomtest::Records records;
        records.request.useTrux = 1;
        records.request.timeoutMs = 10000;
        records.request.dataFlags = 127;
        std::u16string host = u"127.0.0.85";
        host.resize(128);
        const std::int32_t code = bccom::BackchannelConnectionImpl(host.data(), &records.request, &records.result);
        // A loaded machine may cut a call after its catalog, in the status requests: 7.
        ASSERT_TRUE(code == 8 || code == 7) << call << ": " << code;
        if (code == 7) {
            FreeBackchannelResult(&records.result);
            continue;
        }
        // Each call adds types until all are read; a call cut on the bins request after the last
        // type hands over the whole catalog without feeders, and the next one reads the bins.
        if (read < kTypes) {
            EXPECT_GT(records.result.mediaCount, read) << call;
        } else {
            EXPECT_EQ(records.result.mediaCount, kTypes) << call;
        }
        read = records.result.mediaCount;
        if (read == kTypes && records.result.feederCount > 0) {
            whole = true;
            EXPECT_EQ(Field(records.result.mediaCatalog[0]->mediaTypeId), L"type0"); // the loaded one first
            EXPECT_EQ(records.result.feederCount, 1);
            int named = 0;
            for (std::int32_t i = 0; i < read; ++i)
                named += Field(records.result.mediaCatalog[i]->mediaTypeName).rfind(L"Paper ", 0) == 0
                    && AttributePairs(*records.result.mediaCatalog[i]) == 2;
            EXPECT_EQ(named, kTypes);
        }
        FreeBackchannelResult(&records.result);
    }
    EXPECT_TRUE(whole) << read << " types after " << call << " calls";
    const auto ops = printer.Operations();
    // At most the paper type each cut call was reading is asked for again.
    EXPECT_LT(std::count(ops.begin(), ops.end(), "StartResource"), kTypes + call);
}

} // namespace
