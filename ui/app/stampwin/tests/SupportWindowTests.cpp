// The support window: its texts, its two links, its ways to close, and its picture.
#include <gtest/gtest.h>

#include "RefusedAllocations.h"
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

// The runs of the link line: plain label and blank, two links each with its own action; the
// toolkit's indent stays off for all four.
TEST_F(SupportWindow, TheLinkLineRuns)
{
    const auto runs = BuildSupportTextRuns(resources, &driverLink, &printerLink);
    struct Row {
        const wchar_t* text;
        const wchar_t* linkText;
        qelan::ItemsActionCallback* callback;
        bool isLink;
    };
    const Row rows[] = {
        { L"Support pages: ", L"", nullptr, false },
        { L"", L"Printer driver", &driverLink, true },
        { L"", L"Printer", &printerLink, true },
        { L" ", L"", nullptr, false },
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].text, rows[i].text);
        EXPECT_EQ(runs[i].linkText, rows[i].linkText);
        EXPECT_EQ(runs[i].isLink, rows[i].isLink);
        EXPECT_EQ(runs[i].IsLink(), rows[i].isLink) << "the toolkit draws it as the same kind";
        EXPECT_FALSE(runs[i].indent);
        if (rows[i].callback)
            EXPECT_EQ(runs[i].callbacks, std::vector<qelan::ItemsActionCallback*> { rows[i].callback });
        else
            EXPECT_TRUE(runs[i].callbacks.empty());
    }
}

// Without a window nothing is shown, nothing runs and nothing is logged.
TEST_F(SupportWindow, WithoutAWindowNothingIsShown)
{
    ui_test::LogRecorder log;
    plat::ui::ClearRecords();
    std::size_t refusedCount = 0;
    {
        windows_test::RefusedAllocations refused;
        ShowSupportWindow(resources, &driverLink, &printerLink, anchor);
        refusedCount = refused.refused();
    }
    EXPECT_GT(refusedCount, 0u);
    EXPECT_EQ(driverLink.calls + printerLink.calls, 0);
    EXPECT_TRUE(log.Lines().empty()) << "no message";
    EXPECT_TRUE(plat::ui::ShownBoxes().empty());
}

} // namespace
