// Which links open, and the help and shell targets that reach the platform.
#include <gtest/gtest.h>

#include "CallbackTestSupport.h"
#include "UiTestSupport.h"
#include "windows/HelpCallback.h"
#include "callbacks/HyperlinkCallback.h"
#include "callbacks/LinkAddress.h"
#include "resources/NumberText.h"

#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "plat/test/TempRoot.h"

#include <fstream>
#include <sstream>

#include <string>
#include <vector>

namespace {

using callback_test::LogRecorder;

std::string Narrow(const std::wstring& text) { return plat::ToUtf8(text); }

struct HostRow {
    const wchar_t* host;
    bool accepted;
};

const HostRow kHosts[] = {
    { L"printer", true },
    { L"printer-7.plot.example.com", true },
    { L"PRINTER.Example.ORG", true },
    { L"printer.example.com.", true },          // fully qualified, root dot
    { L"3com.example", true },                  // a label may start with a digit
    { L"192.168.10.20", true },
    { L"0.0.0.0", true },
    { L"255.255.255.255", true },
    { L"fe80::1", true },
    { L"2001:db8::8a2e:370:7334", true },
    { L"::ffff:192.0.2.128", true },
    { L"::1", true },
    { L"", false },
    { L"printer/evil", false },                 // a path that moves the address
    { L"evil.example/x", false },
    { L"user@evil.example", false },            // a user part that hides the host
    { L"printer@192.168.0.1", false },
    { L"printer#frag", false },
    { L"printer?x=1", false },
    { L"printer name", false },
    { L" printer", false },
    { L"printer\t", false },
    { L"printer\\evil", false },
    { L"printer:8080", false },                 // a ':' is an IPv6 literal or nothing
    { L"[fe80::1]", false },                    // bare, the address builder adds the brackets
    { L"fe80::1%eth0", false },                 // no zone
    { L"fe80::1::2", false },
    { L"256.1.1.1", false },
    { L"1.2.3", false },                        // read as a number by browsers
    { L"01.2.3.4", false },                     // leading zeros are octal to some readers
    { L"1.2.3.4.5", false },
    { L"printer.123", false },                  // a numeric last label is an address
    { L"printer.0x1f", false },
    { L"-printer", false },
    { L"printer-", false },
    { L"printer..example", false },
    { L".printer", false },
    { L"pr_inter", false },
    { L"pr\u00e9inter", false },                // no letters beyond ASCII
    { L"%70rinter", false },
};

TEST(LinkHost, HostNamesAndAddressLiteralsOnly)
{
    for (const HostRow& row : kHosts)
        EXPECT_EQ(IsLinkHost(row.host), row.accepted) << '"' << Narrow(row.host) << '"';
    EXPECT_TRUE(IsLinkHost(std::wstring(63, L'a') + L".example"));
    EXPECT_FALSE(IsLinkHost(std::wstring(64, L'a') + L".example")) << "a label holds at most 63 characters";
}

struct LinkRow {
    const wchar_t* link;
    bool accepted;
};

const LinkRow kLinks[] = {
    { L"http://printer/home.jsp?openPT=Plans%20A%26B", true },
    { L"https://192.168.10.20", true },
    { L"HTTPS://printer.example.com:8443/", true },
    { L"http://[2001:db8::1]:80/home.jsp", true },
    { L"http://[::1]", true },
    { L"https://www.qelkpx2.org/support#top", true },
    { L"http://printer?x", true },
    { L"ftp://printer/", false },
    { L"file:///etc/passwd", false },
    { L"/usr/share/doc", false },
    { L"javascript:alert(1)", false },
    { L"http://", false },
    { L"http:///x", false },
    { L"http://user@evil.example/", false },
    { L"http://printer@evil.example/home.jsp", false },
    { L"http://evil.example\\@printer/", false },
    { L"http://printer name/", false },
    { L"http://printer/a b", false },
    { L"http://printer:0/", false },
    { L"http://printer:65536/", false },
    { L"http://printer:/", false },
    { L"http://printer:80x/", false },
    { L"http://2001:db8::1/", false },           // IPv6 without brackets
    { L"http://[printer]/", false },
    { L"http://[::1/", false },
    { L"http://[::1]x/", false },
    { L"http://1.2.3/", false },
};

TEST(LinkHost, OpenableLinksAreHttpToAProperHost)
{
    for (const LinkRow& row : kLinks)
        EXPECT_EQ(IsOpenableLink(row.link), row.accepted) << '"' << Narrow(row.link) << '"';
}

TEST(LinkHost, PrinterLinkOfABadHostIsEmptyAndLogged)
{
    LogRecorder log;
    EXPECT_EQ(BuildCheckedPrinterLink(L"printer.example.com", L"Plans A&B", false, L"Test"),
              L"http://printer.example.com/home.jsp?openPT=Plans%20A%26B");
    EXPECT_EQ(BuildCheckedPrinterLink(L"fe80::1", L"", true, L"Test"), L"https://[fe80::1]/home.jsp?openPT=");
    EXPECT_EQ(BuildCheckedPrinterAddress(L"10.1.2.3", true, L"Test"), L"https://10.1.2.3");
    EXPECT_EQ(BuildCheckedPrinterAddress(L"fe80::1", false, L"Test"), L"http://[fe80::1]");
    EXPECT_TRUE(log.Messages(L"Test").empty());
    for (const wchar_t* host : { L"evil.example/x", L"user@evil.example", L"printer#", L"printer?", L"a b" }) {
        log.Clear();
        EXPECT_EQ(BuildCheckedPrinterLink(host, L"Folder", false, L"Test"), L"") << Narrow(host);
        EXPECT_EQ(BuildCheckedPrinterAddress(host, true, L"Test"), L"") << Narrow(host);
        EXPECT_EQ(log.Messages(L"Test").size(), 2u) << Narrow(host);
    }
}

// The host Python's URL splitter reads from each address, one per line.
std::vector<std::string> HostsByPython(const std::vector<std::wstring>& addresses)
{
    plat::test::TempRoot root;
    const auto file = root.path() / "links.txt";
    {
        std::ofstream out(file);
        for (const std::wstring& address : addresses)
            out << Narrow(address) << '\n';
    }
    std::string output = plat::test::CaptureShell(
        "python3 -c 'import sys, urllib.parse\nfor line in open(sys.argv[1], encoding=\"utf-8\"):\n"
        "    print(urllib.parse.urlsplit(line.rstrip(\"\\n\")).hostname)' '"
        + file.string() + "'");
    std::vector<std::string> hosts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        hosts.push_back(line);
    return hosts;
}

// What the checked hosts give is what a URL reader finds as the host; what the check refuses
// would have sent the link to another host.
TEST(LinkHost, AnIndependentUrlReaderFindsTheHostThatWasChecked)
{
    std::vector<std::wstring> accepted;
    std::vector<std::wstring> refused;
    for (const HostRow& row : kHosts) {
        std::wstring host = row.host;
        if (row.accepted)
            accepted.push_back(host);
        else if (host.find_first_of(L"/@#?") != std::wstring::npos)
            refused.push_back(host);
    }
    std::vector<std::wstring> addresses;
    for (const std::wstring& host : accepted)
        addresses.push_back(BuildCheckedPrinterLink(host, L"Plans A&B", false, L"Test"));
    for (std::wstring host : refused) {
        BuildPrinterHomePageAddress(host, L"Plans A&B", false); // without the check
        addresses.push_back(host);
    }
    std::vector<std::string> hosts = HostsByPython(addresses);
    ASSERT_EQ(hosts.size(), addresses.size());
    for (std::size_t i = 0; i < accepted.size(); ++i) {
        std::string expected = Narrow(accepted[i]);
        for (char& c : expected)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(hosts[i], expected) << Narrow(addresses[i]);
    }
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_NE(hosts[accepted.size() + i], Narrow(refused[i])) << Narrow(addresses[accepted.size() + i]);
    }
}

std::vector<plat::ui::ShellCall> TakeShellCalls()
{
    auto calls = plat::ui::ShellCalls();
    plat::ui::ClearRecords();
    return calls;
}

TEST(HyperlinkCallback, OpensOnlyProperLinksAsOneArgument)
{
    LogRecorder log;
    plat::ui::ClearRecords();
    HyperlinkCallback callback(L"http://printer/home.jsp?openPT=A");
    EXPECT_EQ(callback.Execute(nullptr, nullptr), 0);
    auto calls = TakeShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, L"open");
    EXPECT_EQ(calls[0].target, L"http://printer/home.jsp?openPT=A");
    EXPECT_EQ(calls[0].parameters, L"");
    EXPECT_EQ(log.Messages(L"HyperlinkCallback"),
              std::vector<std::wstring> { L"Executing event - opening link: http://printer/home.jsp?openPT=A" });

    // The next execute opens the new link; the log line shows it.
    log.Clear();
    callback.SetLink(callback.GetLink());
    callback.SetLink(L"https://192.168.0.7/");
    callback.Execute(nullptr, nullptr);
    calls = TakeShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, L"https://192.168.0.7/");
    EXPECT_EQ(log.Messages(L"HyperlinkCallback").front(), L"Executing event - opening link: https://192.168.0.7/");

    // A file opens as a web page does: the shell gets the link as it stands.
    for (const wchar_t* link : { L"file:///tmp/x", L"C:/Temp/readme.txt" }) {
        log.Clear();
        callback.SetLink(link);
        EXPECT_EQ(callback.Execute(nullptr, nullptr), 0);
        calls = TakeShellCalls();
        ASSERT_EQ(calls.size(), 1u) << Narrow(link);
        EXPECT_EQ(calls[0].target, link);
        EXPECT_EQ(log.Messages(L"HyperlinkCallback").size(), 1u) << Narrow(link);
    }
    log.Clear();
    callback.SetLink(L"");
    callback.Execute(nullptr, nullptr);
    EXPECT_TRUE(TakeShellCalls().empty());
    EXPECT_EQ(log.Messages(L"HyperlinkCallback"), std::vector<std::wstring> { L"Executing event - opening link: " });
}

TEST(HelpCallback, LanguageCodes)
{
    const std::pair<int, const wchar_t*> rows[] = {
        { 0, L"CS_CZ" },  { 1, L"DE_DE" },  { 2, L"DA_DK" },  { 3, L"ES_ES" },  { 4, L"FI_FI" },
        { 5, L"FR_FR" },  { 6, L"HU_HU" },  { 7, L"IT_IT" },  { 8, L"JA_JP" },  { 9, L"KO_KR" },
        { 10, L"NL_NL" }, { 11, L"NO_NO" }, { 12, L"PL_PL" }, { 13, L"PT_PT" }, { 14, L"RU_RU" },
        { 15, L"SV_SE" }, { 16, L"EN_US" }, { 17, L"EN_US" }, { 18, L"ZH_CN" }, { 19, L"ZH_TW" },
        { 20, L"EN_US" }, { 25, L"EN_US" }, { -1, L"EN_US" },
    };
    for (const auto& [language, code] : rows)
        EXPECT_STREQ(HelpCallback::LanguageCode(language), code) << language;
}

TEST(HelpCallback, HelpGoesToTheViewerAsOneFileAndTopic)
{
    LogRecorder log;
    ui_test::UiFolder& folder = callback_test::SharedUiFolder();
    const std::wstring base = plat::FromUtf8(folder.path().string()) + L"/";
    const std::pair<int, const wchar_t*> rows[] = { { 17, L"EN_US" }, { 16, L"EN_US" }, { 25, L"EN_US" },
                                                    { 1, L"DE_DE" },  { 2, L"DA_DK" },  { 8, L"JA_JP" } };
    for (const auto& [language, code] : rows) {
        plat::ui::ClearRecords();
        log.Clear();
        HelpCallback callback(language, L"M026238");
        EXPECT_EQ(callback.Execute(nullptr, nullptr), 0);
        auto calls = TakeShellCalls();
        ASSERT_EQ(calls.size(), 1u) << language;
        EXPECT_EQ(calls[0].what, L"open");
        EXPECT_EQ(calls[0].target, L"hh.exe ") << "the viewer, with its trailing blank";
        EXPECT_EQ(calls[0].parameters, base + L"QelKPX2" + code + L".chm::/M026238.html");
        EXPECT_EQ(log.Messages(L"HelpCallback"), std::vector<std::wstring> { L"Opening help" })
            << "no Executing event line";
    }
    HelpCallback softProof(1, L"GUID-23134452-2E2B-4077-80B1-56F19031FEF5");
    softProof.OpenHelp();
    auto calls = TakeShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].parameters, base + L"QelKPX2DE_DE.chm::/GUID-23134452-2E2B-4077-80B1-56F19031FEF5.html");
}

TEST(HelpCallback, WithoutTheLibraryFolderNothingOpens)
{
    if (plat::GetModuleHandleW(L"qelkpx2ui.dll"))
        GTEST_SKIP() << "a UI library folder is loaded already: run this test in a process of its own (as ctest does)";
    LogRecorder log;
    plat::ui::ClearRecords();
    HelpCallback(17, L"M026238").OpenHelp();
    EXPECT_TRUE(TakeShellCalls().empty());
    EXPECT_EQ(log.Messages(L"HelpCallback").size(), 2u);
}

} // namespace
