// The switch-user window on a shipped printer: the name it opens with, typing, Reset, OK and
// Cancel, read back from the job settings; and its picture.
#include <gtest/gtest.h>

#include "SampleDialog.h"
#include "StampTestSupport.h"
#include "SwitchUserFixture.h"
#include "ToolkitTestSupport.h"

#include "toolkit/graphics/GraphicalResourceManager.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"
#include "stampwin/UserAuthenticationPresenter.h"

namespace {

using namespace stamp_test;

constexpr int kNameEdit = user_ids::kNameBox * 256 + 2;
constexpr int kResetButton = 4;

class SwitchUser : public SwitchUserFixture {
protected:
    // Opens the window as the user menu does, runs `script` in it, answers the dump taken last.
    std::string Run(std::function<void(plat::HWND)> script)
    {
        std::string dump;
        RunScripted(
            [&] {
                p->presenter->OpenUserAuthentication(&anchor);
                return 0;
            },
            [&](plat::HWND window) {
                script(window);
                qelan::test::PumpModal();
                if (plat::IsWindow(window) && plat::IsWindowVisible(window))
                    dump = plat::ui::DumpTree(window);
            });
        return dump;
    }
    static void Type(plat::HWND window, const std::wstring& text)
    {
        EXPECT_TRUE(ClickControl(window, kNameEdit));
        qelan::test::PumpModal();
        plat::ui::PressKey(plat::VK_END);
        plat::ui::TypeText(text);
        qelan::test::PumpModal();
    }
    static void Click(plat::HWND window, int id)
    {
        EXPECT_TRUE(ClickControl(window, id)) << id;
        qelan::test::PumpModal();
    }
};

TEST_F(SwitchUser, OpensWithTheGivenNameOrElseTheJobsName)
{
    const std::wstring job = p->model->GetFullyQualifiedLoggedUserName();
    ASSERT_FALSE(job.empty());
    ASSERT_TRUE(Given().empty());
    ResourceManager* texts = ResourceManager::GetInstance(p->model->GetLanguage());
    {
        UserAuthenticationPresenter window(texts, p->model.get(), p->presenter.get(), &anchor);
        EXPECT_EQ(window.GetUserName(), job);
        window.Apply(1);
    }
    p->S(L"fullyQualifiedGivenUserName")->SetTextValue(L"corp\\ann");
    UserAuthenticationPresenter window(texts, p->model.get(), p->presenter.get(), &anchor);
    EXPECT_EQ(window.GetUserName(), L"corp\\ann");
    EXPECT_FALSE(window.IsChanged());
    window.Apply(1);
}

// What OK and Cancel leave in the job settings after typing, Reset, or nothing.
TEST_F(SwitchUser, OkWritesAnEditedOrResetNameAndCancelNothing)
{
    struct Row {
        const char* what;
        std::wstring given; // stored before the window opens
        std::function<void(plat::HWND)> act;
        int closeButton;
        std::wstring expected; // the given name afterwards; "*" for the job's name
        bool written;
    };
    const Row rows[] = {
        { "typed, OK", L"", [](plat::HWND w) { Type(w, L"@corp"); }, plat::IDOK, L"*@corp", true },
        { "typed, Cancel", L"", [](plat::HWND w) { Type(w, L"@corp"); }, plat::IDCANCEL, L"", false },
        { "untouched, OK", L"corp\\ann", [](plat::HWND) {}, plat::IDOK, L"corp\\ann", false },
        { "typed, Reset, OK", L"corp\\ann",
          [](plat::HWND w) {
              Type(w, L"x");
              Click(w, kResetButton);
          },
          plat::IDOK, L"*", true },
        // Reset to the name the job already has still writes it.
        { "Reset, OK", L"", [](plat::HWND w) { Click(w, kResetButton); }, plat::IDOK, L"*", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        p.reset();
        p = std::make_unique<Printer>(true);
        const std::wstring job = p->model->GetFullyQualifiedLoggedUserName();
        if (!row.given.empty())
            p->S(L"fullyQualifiedGivenUserName")->SetTextValue(row.given.c_str());
        const std::vector<std::uint8_t> before = p->DevMode();
        Run([&](plat::HWND window) {
            row.act(window);
            Click(window, row.closeButton);
        });
        std::wstring expected = row.expected;
        if (!expected.empty() && expected[0] == L'*')
            expected = job + expected.substr(1);
        EXPECT_EQ(Given(), expected);
        EXPECT_EQ(p->presenter->written, row.written ? std::vector<std::wstring> { L"fullyQualifiedGivenUserName" }
                                                     : std::vector<std::wstring> {});
        if (!row.written) {
            EXPECT_EQ(p->DevMode(), before);
        }
    }
}

// Reset shows the job's name in the box and keeps the window open.
TEST_F(SwitchUser, ResetShowsTheJobsNameAndKeepsTheWindowOpen)
{
    p->S(L"fullyQualifiedGivenUserName")->SetTextValue(L"corp\\ann");
    const std::string job = plat::ToUtf8(p->model->GetFullyQualifiedLoggedUserName());
    std::string png = (m_root.tmp() / "switch_user.png").string();
    std::string opened;
    const std::string dump = Run([&](plat::HWND window) {
        opened = plat::ui::DumpTree(window);
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(window, png));
        Click(window, kResetButton);
    });
    const std::string edit = "Edit " + std::to_string(kNameEdit) + " \"";
    EXPECT_NE(opened.find(edit + "corp\\\\ann\""), std::string::npos) << opened;
    EXPECT_NE(dump.find(edit + job + "\""), std::string::npos) << dump;
    EXPECT_NE(opened.find("Button 4 \"Reset\""), std::string::npos) << opened;
    ExpectGolden(png, "switch_user_window");
}

} // namespace
