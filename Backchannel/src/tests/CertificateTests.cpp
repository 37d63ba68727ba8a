#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>
#include "BccomSupport.h"
#include "bccom/CallData.h"
#include "bccom/HttpClients.h"
#include "plat/net/Socket.h"
#include "plat/test/TempRoot.h"
#include "standin/PrinterStandin.h"
#include <openssl/x509_vfy.h>

using namespace bccom;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// openssl s_server -WWW on address:443 serving its folder, while the object lives.
class OpensslServer {
public:
    OpensslServer(const std::string& address, const fs::path& folder, const std::string& certificateArguments)
    {
        m_pid = std::stoi(bccomtest::Shell("cd '" + folder.string() + "' && (openssl s_server -quiet -WWW -accept " + address
                                           + ":443 " + certificateArguments + " >/dev/null 2>&1 & echo $!)"));
        for (int i = 0; i < 100; ++i) {
            int error = 0;
            if (plat::net::ConnectTcp(address, 443, plat::net::Deadline::After(200ms), nullptr, error).Valid())
                return;
            std::this_thread::sleep_for(50ms);
        }
    }
    ~OpensslServer() { bccomtest::Shell("kill " + std::to_string(m_pid)); }

private:
    int m_pid { 0 };
};

std::string Fingerprint(const fs::path& pem)
{
    return bccomtest::Shell("openssl x509 -noout -fingerprint -sha256 -in '" + pem.string() + "'");
}

// The errors `openssl verify` finds on the chain when it trusts nothing.
std::set<int> VerifyErrors(const fs::path& folder, const std::string& leaf, const std::string& untrusted)
{
    const std::string output = bccomtest::Shell("cd '" + folder.string() + "' && openssl verify -no-CAfile -no-CApath -show_chain "
                                                + (untrusted.empty() ? "" : "-untrusted " + untrusted + " ") + leaf + " 2>&1");
    std::set<int> errors;
    const std::regex error("error ([0-9]+) at");
    for (std::sregex_iterator it(output.begin(), output.end(), error), end; it != end; ++it)
        errors.insert(std::stoi((*it)[1]));
    return errors;
}

} // namespace

TEST(BccomCertificate, FileNameOnlyForHostsAndAddresses)
{
    struct Row { const wchar_t* host; const wchar_t* name; };
    const Row rows[] = {
        { L"printer.example", L"printer.example_certificate.cer" }, { L"127.0.0.1", L"127.0.0.1_certificate.cer" },
        { L"fe80::1%3", L"fe80::1%3_certificate.cer" }, { L"../etc/x", L"" }, { L"a/b", L"" }, { L"..", L"" },
        { L"", L"" }, { L"host name", L"" }, { L"ab%3", L"" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(CertificateFileName(row.host), row.name) << std::wstring(row.host).size();
}

// The printer's certificate is fetched as openssl's own verdicts say: a chain ending in a root
// it sends is accepted (expired or not), a lone self-signed certificate is not.
TEST(BccomCertificate, FetchFollowsTheVerdictsOfOpensslVerify)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "the printer's TLS server listens on port 443 of a loopback address: run as root";
    plat::test::TempRoot root;
    const fs::path pki = root.path() / "pki";
    fs::create_directories(pki);
    ASSERT_EQ(bccomtest::Shell("'" + std::string(QEL_SOURCE_DIR) + "/Backchannel/src/tests/make-pki.sh' '" + pki.string() + "' && echo made"), "made\n");
    // The file found in the certificate's place: an older one, or a link planted to a file elsewhere.
    struct Row { const char* serve; const char* leaf; const char* untrusted; bool written; bool linked; };
    const Row rows[] = {
        { "-cert leaf.pem -key leaf.key -cert_chain root.pem", "leaf.pem", "root.pem", true, false },
        { "-cert expired.pem -key leaf.key -cert_chain root.pem", "expired.pem", "root.pem", true, true },
        { "-cert self.pem -key self.key", "self.pem", "", false, false },
    };
    const fs::path file = root.tmp() / "127.0.0.41_certificate.cer";
    const fs::path elsewhere = root.path() / "elsewhere";
    for (const Row& row : rows) {
        std::set<int> errors = VerifyErrors(pki, row.leaf, row.untrusted);
        const bool accepted = !errors.empty() && std::all_of(errors.begin(), errors.end(), [](int e) { return e == 10 || e == 19; });
        EXPECT_EQ(accepted, row.written) << row.leaf;
        fs::remove(file);
        std::ofstream(row.linked ? elsewhere : file) << "stale";
        if (row.linked)
            fs::create_symlink(elsewhere, file);
        OpensslServer server("127.0.0.41", pki, row.serve);
        const bool fetched = getCertificate("127.0.0.41", L"127.0.0.41_certificate.cer", 5000);
        EXPECT_EQ(fetched, row.written) << row.leaf;
        if (row.written) {
            EXPECT_EQ(Fingerprint(file), Fingerprint(pki / row.leaf)) << "the leaf, not the root";
            EXPECT_FALSE(fs::is_symlink(file));
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        }
        if (row.linked) {
            std::ifstream in(elsewhere);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "stale") << "not written through the link";
        }
    }
}

// The accounting file over HTTPS, anchored in the fetched certificate; no plain HTTP server runs.
// The stored certificate file is the TLS trust of the download: a file that holds no
// certificate fails the open, before anything is sent.
TEST(BccomCertificate, StoredFileWithoutACertificateFailsTheOpen)
{
    plat::test::TempRoot root;
    const fs::path pki = root.path() / "pki";
    fs::create_directories(pki);
    ASSERT_EQ(bccomtest::Shell("'" + std::string(QEL_SOURCE_DIR) + "/Backchannel/src/tests/make-pki.sh' '"
                  + pki.string() + "' && echo made"),
        "made\n");
    std::ofstream(pki / "garbage.cer") << "not a certificate\n";
    std::ofstream(pki / "empty.cer");
    const struct {
        const char* file;
        bool opens;
    } rows[] = { { "self.pem", true }, { "root.pem", true }, { "garbage.cer", false }, { "empty.cer", false },
        { "missing.cer", false } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        CHTTPSBackchannel https("127.0.0.42", "eip/accounting/Dialog", (pki / row.file).string());
        EXPECT_EQ(https.OpenConnection(), row.opens);
    }
}

TEST(BccomCertificate, AccountingFileOverHttps)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "the printer's TLS server listens on port 443 of a loopback address: run as root";
    plat::test::TempRoot root;
    const fs::path pki = root.path() / "pki";
    fs::create_directories(pki / "eip/accounting");
    ASSERT_EQ(bccomtest::Shell("'" + std::string(QEL_SOURCE_DIR) + "/Backchannel/src/tests/make-pki.sh' '" + pki.string() + "' && echo made"), "made\n");
    std::ofstream(pki / "eip/accounting/Dialog") << "<dialog/>";
    OpensslServer server("127.0.0.42", pki, "-cert leaf.pem -key leaf.key -cert_chain root.pem");
    bccomtest::Records records;
    bccomtest::Put(records.request.pingDllName, 260, "no-such-ping.so");
    records.request.httpOnly = 1;
    records.request.useFenz = 1; // fetches the certificate first
    records.request.dataFlags = 0x800;
    records.request.timeoutMs = 30000; // two TLS handshakes under the sanitizers on a busy machine
    char16_t host[128] = {};
    bccomtest::Put(host, 128, "127.0.0.42");
    EXPECT_EQ(BackchannelConnectionImpl(host, &records.request, &records.result), 0x10006);
    ASSERT_NE(records.result.accountingConfiguration, nullptr);
    EXPECT_EQ(std::string(records.result.accountingConfiguration, records.result.accountingConfigurationLength), "<dialog/>");
    EXPECT_EQ(records.result.accountingModifiedLow, 0u) << "no stamp over HTTPS";
    RemoteDeleteImpl(&records.result);

    // A certificate file of another printer: the HTTPS download fails, plain HTTP finds nobody.
    bccomtest::Put(host, 128, "127.0.0.42");
    records.request.useFenz = 0;
    fs::copy_file(pki / "self.pem", root.tmp() / "127.0.0.42_certificate.cer", fs::copy_options::overwrite_existing);
    EXPECT_EQ(BackchannelConnectionImpl(host, &records.request, &records.result), static_cast<std::int32_t>(kNoHandle));
    RemoteDeleteImpl(&records.result);
}

// The download holds the body byte for byte; an empty body, or a printer whose certificate the
// stored file does not vouch for, is no download.
TEST(BccomCertificate, DownloadHoldsTheBodyAndRefusesEmptyOrUntrusted)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "the printer's TLS server listens on port 443 of a loopback address: run as root";
    plat::test::TempRoot root;
    const fs::path pki = root.path() / "pki";
    fs::create_directories(pki);
    ASSERT_EQ(bccomtest::Shell("'" + std::string(QEL_SOURCE_DIR) + "/Backchannel/src/tests/make-pki.sh' '"
                  + pki.string() + "' && echo made"),
        "made\n");
    standin::PrinterStandin printer("127.0.5.202");
    std::string error;
    ASSERT_TRUE(printer.ServeHttps(443, pki / "chain.pem", pki / "leaf.key", error)) << error;
    const std::string bytes("<fields>\0\x01</fields>", 19);
    printer.SetFile("/servlet/ALDownloadFields", { bytes, "" });
    printer.SetFile("/eip/accounting/Dialog", { "", "" });
    const struct {
        const char* path;
        const char* anchor;
        bool downloaded;
    } rows[] = {
        { "servlet/ALDownloadFields", "leaf.pem", true },
        { "servlet/ALDownloadFields", "root.pem", true },
        { "eip/accounting/Dialog", "leaf.pem", false },
        { "servlet/ALDownloadFields", "self.pem", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " " + row.anchor);
        CHTTPSBackchannel https("127.0.5.202", row.path, (pki / row.anchor).string());
        https.SetTimeoutMs(20000);
        ASSERT_TRUE(https.OpenConnection());
        testing::internal::CaptureStderr();
        EXPECT_EQ(https.DownloadInfo(), row.downloaded);
        const std::string fault = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(https.Body().begin(), https.Body().end()), row.downloaded ? bytes : "");
        // Only a failed handshake is told there; an empty body is no fault of the transfer.
        EXPECT_EQ(fault.find("CHTTPSBackchannel fault: the TLS handshake") != std::string::npos,
            std::string(row.anchor) == "self.pem")
            << fault;
    }
}

TEST(BccomCertificate, DownloadVerifyCallbackKeepsOpensslsVerdict)
{
    X509_STORE_CTX* store = X509_STORE_CTX_new();
    ASSERT_NE(store, nullptr);
    X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_HAS_EXPIRED);
    EXPECT_EQ(CHTTPSBackchannel::ssl_verify_callback(1, store), 1);
    EXPECT_EQ(CHTTPSBackchannel::ssl_verify_callback(0, store), 0) << "an expired certificate is refused here";
    X509_STORE_CTX_set_error(store, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN);
    EXPECT_EQ(CHTTPSBackchannel::ssl_verify_callback(0, store), 0);
    X509_STORE_CTX_free(store);
}
