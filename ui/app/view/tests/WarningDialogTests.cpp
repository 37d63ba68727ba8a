// The warning box: its OK caption from the text manager of the language asked for, the caption
// and message shown, the picture, and a modal run that ends when the user closes the box.
#include "ViewTestSupport.h"

#include "view/MorvuiWarningDialog.h"

#include "plat/UiDriver.h"
#include "plat/Window.h"

namespace {

using view_test::Pump;
using view_test::RunWithScript;

class WarningBox : public view_test::ViewTest {
protected:
    // Shows the box; the script sees its window and then closes it with `how`.
    std::string ShowAndClose(MorvuiWarningDialog& box, plat::UINT message, plat::WPARAM how,
                             const std::string& golden = {})
    {
        std::string dump;
        RunWithScript(
            [&box] {
                box.Show();
                return 0;
            },
            [&] {
                Pump();
                plat::HWND window = plat::GetActiveWindow();
                dump = plat::ui::DumpTree(window);
                if (!golden.empty())
                    view_test::ExpectWindowGolden(window, m_root.tmp().string(), golden);
                plat::SendMessageW(window, message, how, 0);
            },
            [] { return plat::GetActiveWindow() != nullptr; });
        return dump;
    }
};

TEST_F(WarningBox, ShowsCaptionMessageAndTheTranslatedOk)
{
    MorvuiWarningDialog box(L"Printer QW4000", L"The printer did not answer. Check its network connection.", 17);
    EXPECT_TRUE(box.HasTextManager());
    const std::string dump = ShowAndClose(box, plat::WM_COMMAND, plat::IDOK, "warning_box_96");
    EXPECT_NE(dump.find("Printer QW4000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("The printer did not answer."), std::string::npos) << dump;
}

// An empty caption still shows the message; closing the box's window ends Show as well.
TEST_F(WarningBox, EmptyCaptionAndClosedWindow)
{
    MorvuiWarningDialog box(L"", L"Settings were reset.", 1);
    const std::string dump = ShowAndClose(box, plat::WM_CLOSE, 0);
    EXPECT_NE(dump.find("Settings were reset."), std::string::npos) << dump;
    MorvuiWarningDialog none(nullptr, nullptr, 17);
    ShowAndClose(none, plat::WM_CLOSE, 0);
}

} // namespace
