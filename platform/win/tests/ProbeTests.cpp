// The probe program driven by a script end to end: the tree it dumps and the picture it saves
// equal the goldens; the PNG is checked by pngcheck and compared by ImageMagick.
#include "GoldenPicture.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/platform/win/tests/golden/";

// Runs the probe with `script`; QEL_UPDATE_GOLDENS=1 writes the goldens instead.
void CheckAgainstGoldens(const std::string& name, const std::string& script, int dpi)
{
    plat::test::TempRoot root;
    std::string dir = root.tmp().string();
    std::string dump = dir + "/" + name + ".txt", png = dir + "/" + name + ".png";
    std::string scriptFile = dir + "/" + name + ".script";
    std::ofstream(scriptFile) << script << "dump " << dump << "\npng " << png << "\n";
    std::string command = "QEL_UI_SCRIPT='" + scriptFile + "' QEL_UI_DPI=" + std::to_string(dpi) + " '" + std::string(QEL_TEST_BIN_DIR) +
                          "/qelplat_ui_probe' > '" + dir + "/out.txt' 2>&1";
    ASSERT_EQ(plat::test::RunShell(command), 0) << ReadAll(dir + "/out.txt");
    ASSERT_EQ(plat::test::RunShell("pngcheck -q '" + png + "' >/dev/null"), 0) << "pngcheck refuses " << png;
    if (uitestkit::UpdatingGoldens())
        std::ofstream(kGoldens + name + ".txt", std::ios::binary) << ReadAll(dump);
    else
        EXPECT_EQ(ReadAll(dump), ReadAll(kGoldens + name + ".txt"));
    uitestkit::ExpectGolden(png, kGoldens + name + ".png");
}

TEST(WinProbe, ClicksTypingAndDropDownMatchGoldens)
{
    // Check box, second radio, typing into the name field after clearing it, the combo opened
    // and its last item chosen, a list item and the key below, the trackbar, the up-down's
    // arrows, the scroll bar's arrow and page area.
    std::string script = "clickid 103\n"
                         "clickid 105\n"
                         "pump\n"
                         "clickid 101\n"
                         "key 8\nkey 8\nkey 8\nkey 8\nkey 8\nkey 8\nkey 8\n"
                         "type Roll 2\n"
                         "clickid 107\n"
                         "pump\n"
                         "key 40\nkey 13\n"
                         "clickid 106\n"
                         "key 40\n"
                         "clickpart 108 80 50\n"
                         "clickpart 110 50 20\nclickpart 110 50 20\nclickpart 110 50 80\n"
                         "clickpart 111 98 50\nclickpart 111 90 50\n"
                         "clickpart 112 30 40\n"
                         "pump\n";
    CheckAgainstGoldens("probe96", script, 96);
}

TEST(WinProbe, HighDpiLayoutMatchesGolden)
{
    CheckAgainstGoldens("probe144", "pump\n", 144);
}

// Runs the probe with `env` and `script`; the exit status, with stdout and stderr in `output`.
int RunProbe(const std::string& dir, const std::string& env, const std::string& script, std::string& output)
{
    std::ofstream(dir + "/run.script") << script;
    const int status = plat::test::RunShell(env + " QEL_UI_SCRIPT='" + dir + "/run.script' '" + std::string(QEL_TEST_BIN_DIR) +
                                            "/qelplat_ui_probe' > '" + dir + "/run.txt' 2>&1");
    output = ReadAll(dir + "/run.txt");
    return status;
}

// The probe's OK asks with a message box (a question, No the default): the script sees the box
// and answers it; the picture of the box matches its golden.
TEST(WinProbe, MessageBoxShowsAndTheScriptAnswersIt)
{
    for (int dpi : { 96, 144 }) {
        plat::test::TempRoot root;
        const std::string dir = root.tmp().string(), name = "messagebox" + std::to_string(dpi);
        const std::string png = dir + "/" + name + ".png", dump = dir + "/" + name + ".txt";
        std::string output;
        ASSERT_EQ(RunProbe(dir, "QEL_PROBE_BOX=0x124 QEL_UI_DPI=" + std::to_string(dpi),
                           "clickid 1\ndump " + dump + "\npng " + png + "\nclickid 6\nclickid 2\n", output),
                  0)
            << output;
        EXPECT_NE(output.find("box answered 6\n"), std::string::npos) << output;
        EXPECT_NE(output.find("ended 2\n"), std::string::npos) << output;
        if (uitestkit::UpdatingGoldens())
            std::ofstream(kGoldens + name + ".txt", std::ios::binary) << ReadAll(dump);
        else
            EXPECT_EQ(ReadAll(dump), ReadAll(kGoldens + name + ".txt"));
        uitestkit::ExpectGolden(png, kGoldens + name + ".png");
    }
}

// A headless run never waits for a person: a bad line, a control that never comes, and a box
// no line answers end it with exit 2 and what is at fault.
TEST(WinProbe, HeadlessRunEndsInsteadOfWaiting)
{
    struct Row {
        const char* env;
        const char* script;
        const char* said;
    } rows[] = {
        { "", "clickid 103\nclik 105\nclickid 2\n", "UI script: line 2: unknown command (at \"clik\")" },
        { "", "clickid 4711\n", "UI script: line 1: no such control (at \"4711\")" },
        // Random bytes are shown escaped, not sent raw to the terminal.
        { "", "\x1b[2J\x01\x9c\xff\n", "UI script: line 1: unknown command (at \"\\x1b[2J\\x01\\x9c\\xff\")" },
        { "", "await 4711 1\n", "UI script: line 1: the control stayed hidden or disabled (at \"4711 1\")" },
        { "", "await 4711 x\n", "UI script: line 1: needs a time-out of whole seconds (at \"4711 x\")" },
        { "QEL_PROBE_BOX=0x30", "clickid 1\n", "answers the message box \"Save settings\": The settings" },
        // A line inside the box that fails ends the run too, the box still open.
        { "QEL_PROBE_BOX=0x4", "clickid 1\nclickid 4711\n", "UI script: line 2: no such control (at \"4711\")" },
        // The box answered, the next one asked for has no line left.
        { "QEL_PROBE_BOX=0x1", "clickid 1\nclickid 1\nclickid 1\n", "answers the message box \"Save settings\"" },
    };
    for (const Row& row : rows) {
        plat::test::TempRoot root;
        std::string output;
        EXPECT_EQ(RunProbe(root.tmp().string(), row.env, row.script, output), 2) << row.script << output;
        EXPECT_NE(output.find(row.said), std::string::npos) << row.script << output;
    }
}

} // namespace
