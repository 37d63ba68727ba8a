// Print to file with real processes: the host adds the printer through the printer event and
// prints with an output file chosen at document start; the job's parameters carry the name to
// the rendering side, whose job lands in that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;

std::string Bin(const std::string& name)
{
    return "'" + (fs::path(QEL_BIN_DIR) / name).string() + "'";
}

std::string Line(const std::string& output, const std::string& key)
{
    const auto at = output.find(key);
    if (at == std::string::npos)
        return {};
    const auto end = output.find('\n', at);
    return output.substr(at + key.size(), end - at - key.size());
}

TEST(PrintToFileTest, NameFromDocumentStartReachesTheDeliveredFile)
{
    plat::test::TempRoot root;
    const std::string page = (fs::path(QEL_SOURCE_DIR) / "data" / "samples" / "page-100b.hpgl").string();
    const fs::path target = root.path() / "out" / "drawing.plt";
    fs::create_directories(target.parent_path());
    ASSERT_EQ(plat::test::CaptureShell(Bin("qeluihost") + " add-printer Demo --data-file '" QEL_SOURCE_DIR
                                                          "/data/printers/QW4000.xml'"),
        "printer event: 1\n");
    const std::string printed
        = plat::test::CaptureShell(Bin("qeluihost") + " print Demo --output '" + target.string() + "'");
    const std::string parameters = Line(printed, "parameters: ");
    ASSERT_EQ(parameters, target.string()) << printed;

    const std::string rendered = plat::test::CaptureShell(Bin("qelrenderside") + " --printer Demo --output '"
        + parameters + "' --soft-proof off --ticket-generation no --timeout 60 '" + page + "' 2>&1");
    EXPECT_NE(rendered.find("processor: ended (exit code 0)"), std::string::npos) << rendered;
    ASSERT_TRUE(fs::exists(target)) << rendered;
    EXPECT_EQ(fs::file_size(target), fs::file_size(page));
    const std::string checked = plat::test::CaptureShell(Bin("qeljobchecker") + " --printer Demo '" + page + "'");
    EXPECT_NE(checked.find("result: ok"), std::string::npos) << checked;
}

} // namespace
