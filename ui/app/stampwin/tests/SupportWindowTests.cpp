// The support window: its texts, its two links, its ways to close, and its picture.
#include <gtest/gtest.h>

#include "SampleDialog.h"
#include "StampTestSupport.h"
#include "ToolkitTestSupport.h"

#include "toolkit/graphics/GraphicalResourceManager.h"
#include "plat/UiDriver.h"
#include "plat/mfc/AfxWnd.h"
#include "resources/ResourceManager.h"
#include "stampwin/SupportWindow.h"

namespace {

using namespace stamp_test;

class SupportWindow : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        Folder();
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        resources = ResourceManager::GetInstance(0);
        anchor.controlRect = plat::RECT { 200, 100, 320, 140 };
    }
    void TearDown() override
    {
        ResourceManager::DestroyInstance();
        ToolkitTest::TearDown();
    }
    void Show(std::function<void(plat::HWND)> script)
    {
        RunScripted(
            [&] {
                ShowSupportWindow(resources, &driverLink, &printerLink, anchor);
                return 0;
            },
            std::move(script));
    }

    ResourceManager* resources { nullptr };
    qelan::ActionEvent anchor;
    qelan::test::ActionCallback driverLink, printerLink;
};

// The static text starts with a line break and keeps an empty line between its texts; the
// content's narration reads the static text, then the link line in order.
TEST_F(SupportWindow, TextsNarrationAndPicture)
{
    std::string dump;
    std::string png = (m_root.tmp() / "support.png").string();
    Show([&](plat::HWND window) {
        dump = plat::ui::DumpTree(window);
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(window, png));
    });
    // The dump writes a line break as \n.
    const std::string staticText
        = "\\nOur website answers most questions.\\n\\nThe support pages hold drivers, manuals and contacts.";
    EXPECT_NE(dump.find("Static 16 \"" + staticText + "Support pages: Printer driver Printer\""), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Button " + std::to_string(support_ids::kLinkText * 256 + 3) + " \"Printer driver\""),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Button 1 \"Close\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("\"OK\""), std::string::npos) << "a single Close button";
    EXPECT_EQ(driverLink.calls + printerLink.calls, 0);
    ExpectGolden(png, "support_window");
}

// Each link runs its own action only; the footer button, Escape and the caption's close button
// all end the window through the close action.
TEST_F(SupportWindow, LinksRunTheirOwnActionAndEveryCloseEndsTheWindow)
{
    struct Row {
        const char* what;
        std::function<void(plat::HWND)> act;
        int driverCalls, printerCalls;
    };
    auto clickLink = [](int place) {
        return [place](plat::HWND window) {
            EXPECT_TRUE(ClickControl(window, support_ids::kLinkText * 256 + place));
            qelan::test::PumpModal();
            EXPECT_TRUE(ClickControl(window, plat::IDOK));
        };
    };
    const Row rows[] = {
        { "driver link", clickLink(3), 1, 0 },
        { "printer link", clickLink(4), 0, 1 },
        { "footer button", [](plat::HWND window) { EXPECT_TRUE(ClickControl(window, plat::IDOK)); }, 0, 0 },
        { "escape", [](plat::HWND) { plat::ui::PressKey(plat::VK_ESCAPE); }, 0, 0 },
        { "caption close",
          [](plat::HWND window) { dynamic_cast<qelan::SettingsDialog*>(plat::mfc::CWnd::FromHandle(window))->OnCloseButton(); },
          0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        driverLink.calls = printerLink.calls = 0;
        ui_test::LogRecorder log;
        Show([&](plat::HWND window) {
            row.act(window);
            qelan::test::PumpModal();
        });
        EXPECT_EQ(driverLink.calls, row.driverCalls);
        EXPECT_EQ(printerLink.calls, row.printerCalls);
        EXPECT_EQ(log.Messages(L"OKAction"), std::vector<std::wstring> { L"Executing event" }) << "closed by its action";
    }
}

} // namespace
