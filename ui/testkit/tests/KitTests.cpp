// The kit's own faults: a control found by the wrong id, a golden that passes with too many
// differing pixels or with pictures of different sizes, the switches that write or keep pictures.
#include "ControlFinder.h"
#include "GoldenPicture.h"
#include "ScriptedModal.h"
#include "ToolkitTestSupport.h"

#include "plat/WinUser.h"
#include "plat/test/ScopedEnv.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;

class KitControls : public qelan::test::ToolkitTest {
protected:
    plat::HWND Child(plat::HWND parent, int id, int x)
    {
        return plat::CreateWindowExW(0, L"ToolkitPlain", L"", plat::WS_CHILD | plat::WS_VISIBLE, x, 0, 10, 10, parent,
            reinterpret_cast<plat::HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    }
};

// A pane holding a component's control part (id 7 << 8 + 2) beside a plain control 7 deeper down:
// the component lookup takes the window of the id itself first.
TEST_F(KitControls, FindsByIdAtAnyDepthAndComponentPartsLast)
{
    plat::HWND top = Plain(0, 0, 200, 100);
    plat::HWND pane = Child(top, 50, 0);
    plat::HWND part = Child(pane, (7 << 8) + 2, 0);
    plat::HWND inner = Child(pane, 60, 20);
    plat::HWND seven = Child(inner, 7, 0);
    EXPECT_EQ(uitestkit::FindControl(top, 7), seven);
    EXPECT_EQ(uitestkit::FindControl(top, (7 << 8) + 2), part);
    EXPECT_EQ(uitestkit::FindControl(top, 8), nullptr);
    EXPECT_EQ(uitestkit::FindComponentControl(top, 7), seven);
    plat::DestroyWindow(seven);
    EXPECT_EQ(uitestkit::FindComponentControl(top, 7), part);
    EXPECT_EQ(uitestkit::FindComponentControl(top, 9), nullptr);
    EXPECT_FALSE(uitestkit::ClickControl(top, 9));
    EXPECT_TRUE(uitestkit::ClickControl(top, 60));
}

// A wait past its time fails with what was awaited and ends the windows over the window it
// guards, an owned window's own owned window first; the window guarded, and one it does not
// own, stay. It fails once.
TEST_F(KitControls, AModalWaitPastItsTimeFailsWithWhatItAwaitedAndEndsTheWindowsOverIt)
{
    plat::HWND base = Plain(0, 0, 200, 100);
    plat::HWND other = Plain(300, 0, 50, 50);
    auto owned = [](plat::HWND owner) {
        return plat::CreateWindowExW(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, 20, 20, 50, 50, owner,
            nullptr, nullptr, nullptr);
    };
    plat::HWND over = owned(base);
    plat::HWND overOver = owned(over);
    uitestkit::ModalWait wait(std::chrono::milliseconds(30));
    wait.Await("the password window");
    EXPECT_FALSE(wait.Expired(base)) << "not yet";
    EXPECT_TRUE(plat::IsWindow(over));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    bool expired = false;
    EXPECT_NONFATAL_FAILURE(
        expired = wait.Expired(base), "for the password window; windows left open over it, ended: 2");
    EXPECT_TRUE(expired);
    EXPECT_FALSE(plat::IsWindow(over));
    EXPECT_FALSE(plat::IsWindow(overOver));
    EXPECT_TRUE(plat::IsWindow(base));
    EXPECT_TRUE(plat::IsWindow(other));
    EXPECT_FALSE(wait.Expired(base)) << "once";
}

class KitGoldens : public ::testing::Test {
protected:
    // A 4 x 4 white picture made by ImageMagick with `dots` black pixels on its first row.
    std::string Picture(const std::string& name, int dots, const std::string& size = "4x4")
    {
        std::string command = "convert -size " + size + " xc:white -fill black";
        for (int x = 0; x < dots; ++x)
            command += " -draw 'point " + std::to_string(x) + ",0'";
        const std::string path = (m_root.tmp() / (name + ".png")).string();
        EXPECT_EQ(plat::test::RunShell(command + " '" + path + "'"), 0);
        return path;
    }

    plat::test::TempRoot m_root;
    ScopedEnv m_noUpdate { "QEL_UPDATE_GOLDENS", nullptr };
    ScopedEnv m_noKeep { "QEL_KEEP_PNG", nullptr };
};

TEST_F(KitGoldens, DifferingPixelsWithinTheTolerancePass)
{
    const std::string golden = Picture("golden", 0);
    const struct {
        int dots;
        long tolerance;
        bool passes;
    } rows[] = {
        { 0, 0, true },
        { 1, 0, false },
        { 2, 2, true },
        { 3, 2, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dots);
        const std::string png = Picture("dots" + std::to_string(row.dots), row.dots);
        EXPECT_EQ(uitestkit::DifferingPixels(png, golden), std::to_string(row.dots));
        if (row.passes) {
            EXPECT_TRUE(uitestkit::ExpectGolden(png, golden, { .tolerance = row.tolerance }));
        } else {
            bool passed = true;
            EXPECT_NONFATAL_FAILURE(passed = uitestkit::ExpectGolden(png, golden, { .tolerance = row.tolerance }),
                "pixels differ from golden.png");
            EXPECT_FALSE(passed);
        }
    }
}

// compare counts the pixels of the two pictures' overlap only: a white picture and a wider white
// golden have no pixel that differs. Nor is a missing golden a pass.
TEST_F(KitGoldens, PicturesOfAnotherSizeOrNoGoldenFail)
{
    const std::string png = Picture("small", 0);
    EXPECT_NONFATAL_FAILURE(uitestkit::ExpectGolden(png, Picture("wide", 0, "5x4"), { .tolerance = 1000 }),
        "is 4x4, its golden wide.png 5x4");
    EXPECT_NONFATAL_FAILURE(
        uitestkit::ExpectGolden(png, (m_root.tmp() / "none.png").string(), { .tolerance = 1000 }), "pixels differ");
}

TEST_F(KitGoldens, UpdateWritesTheGoldenAndKeepCopiesThePicture)
{
    const std::string png = Picture("new", 2);
    const fs::path golden = m_root.tmp() / "goldens" / "made.png";
    const fs::path kept = m_root.tmp() / "kept";
    fs::create_directories(kept);
    {
        ScopedEnv update("QEL_UPDATE_GOLDENS", "1");
        ScopedEnv keep("QEL_KEEP_PNG", kept.c_str());
        EXPECT_TRUE(uitestkit::UpdatingGoldens());
        EXPECT_TRUE(uitestkit::ExpectGolden(png, golden.string()));
    }
    EXPECT_EQ(uitestkit::DifferingPixels(png, golden.string()), "0");
    EXPECT_EQ(uitestkit::DifferingPixels(png, (kept / "made.png").string()), "0");
    ScopedEnv notOne("QEL_UPDATE_GOLDENS", "yes");
    EXPECT_FALSE(uitestkit::UpdatingGoldens());
    EXPECT_NONFATAL_FAILURE(uitestkit::ExpectGolden(Picture("other", 3), golden.string()), "pixels differ");
}

} // namespace
