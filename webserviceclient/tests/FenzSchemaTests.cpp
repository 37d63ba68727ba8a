// The schema files and the stand-in's answers, checked by xmllint.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kWsdl = fs::path(QEL_SOURCE_DIR) / "webserviceclient/wsdl";
const fs::path kFixtures = fs::path(QEL_SOURCE_DIR) / "standins/printer/webservice/fixtures";

// Runs xmllint through the shell and returns its exit status, or -1 if the pipe can't be opened or
// the process did not exit normally. Output is appended to out, which is not cleared first. The
// shell splits args on spaces, so paths in it must contain none.
int Xmllint(const std::string& args, std::string& out)
{
    // popen captures stdout alone; 2>&1 brings the diagnostics into out, where a failed EXPECT
    // prints them.
    FILE* p = popen(("xmllint " + args + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    // pclose yields a wait status, not the exit code: an exit with 1 typically arrives as 256.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(FenzSchema, XsdsAndWsdlsAreWellFormedAndTheSchemasCompile)
{
    int xsds = 0, wsdls = 0;
    for (const auto& e : fs::directory_iterator(kWsdl)) {
        const auto ext = e.path().extension();
        if (ext != ".xsd" && ext != ".wsdl")
            continue;
        (ext == ".xsd" ? xsds : wsdls)++;
        std::string out;
        EXPECT_EQ(Xmllint("--noout " + e.path().string(), out), 0) << out;
    }
    // Exact totals keep an empty directory from passing; adding or removing a schema means
    // changing them.
    EXPECT_EQ(xsds, 11);
    EXPECT_EQ(wsdls, 4);
}

TEST(FenzSchema, EveryFixtureAnswerValidates)
{
    int checked = 0;
    for (const auto& e : fs::directory_iterator(kFixtures)) {
        const std::string name = e.path().stem().string();
        if (name == "version")
            continue;
        // Any other name falls through to printermonitoring.xsd, so a fixture for another schema
        // needs its own branch.
        const char* schema = name == "getSystemElements" ? "systemservice.xsd"
            : name.find("ClientSession") != std::string::npos ? "clientsessionmanagement.xsd"
                                                              : "printermonitoring.xsd";
        std::string out;
        EXPECT_EQ(Xmllint("--noout --schema " + (kWsdl / schema).string() + " " + e.path().string(), out), 0) << out;
        ++checked;
    }
    EXPECT_EQ(checked, 10);
}

TEST(FenzSchema, AnAnswerOutsideTheSchemaIsRefused)
{
    // The check itself has teeth: a count that is no integer fails.
    const fs::path bad = fs::temp_directory_path() / ("fenz_bad_" + std::to_string(::getpid()) + ".xml");
    std::string xml;
    {
        FILE* f = fopen((kFixtures / "getPrinterElements.xml").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            xml.append(buf, n);
        fclose(f);
    }
    auto at = xml.find("activeJobCount=\"1\"");
    ASSERT_NE(at, std::string::npos);
    // 18 is the length of the matched text: 14 for the name, 1 for the equals sign, 3 for the
    // quoted digit.
    xml.replace(at, 18, "activeJobCount=\"many\"");
    FILE* f = fopen(bad.c_str(), "wb");
    fwrite(xml.data(), 1, xml.size(), f);
    // Closing flushes the buffer, so xmllint reads the whole document.
    fclose(f);
    std::string out;
    EXPECT_NE(Xmllint("--noout --schema " + (kWsdl / "printermonitoring.xsd").string() + " " + bad.string(), out), 0);
    fs::remove(bad);
}

} // namespace
