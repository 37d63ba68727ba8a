// The switch-user window when its dialog cannot be made (the toolkit's factory answers null only
// when memory runs out): nothing is shown, the window reports Cancel and OK writes nothing.
#include <gtest/gtest.h>

#include "RefusedAllocations.h"
#include "SwitchUserFixture.h"

#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "resources/ResourceManager.h"
#include "stampwin/UserAuthenticationPresenter.h"

namespace {

using namespace stamp_test;

using SwitchUserWithoutMemory = SwitchUserFixture;

// Without a dialog the window answers Cancel (1), even to a name edited before: OK (0) from the
// opener would write it, so the opener's Apply of that result writes nothing.
TEST_F(SwitchUserWithoutMemory, NoDialogAnswersCancelAndWritesNothing)
{
    ResourceManager* texts = ResourceManager::GetInstance(p->model->GetLanguage());
    const std::vector<std::uint8_t> before = p->DevMode();
    std::unique_ptr<UserAuthenticationPresenter> window;
    std::size_t refused = 0;
    {
        windows_test::RefusedAllocations refusing;
        window = std::make_unique<UserAuthenticationPresenter>(texts, p->model.get(), p->presenter.get(), &anchor);
        refused = refusing.refused();
    }
    EXPECT_GT(refused, 0u) << "the dialog was asked for";
    window->OnChange(user_ids::kNameEdited, { qelan::Item(0, 0, L"corp\\ann") });
    EXPECT_TRUE(window->IsChanged());
    const int result = window->ShowModal();
    EXPECT_EQ(result, 1);
    window->Apply(result);
    window.reset();
    EXPECT_EQ(Given(), L"");
    EXPECT_TRUE(p->presenter->written.empty());
    EXPECT_EQ(p->DevMode(), before);
}

// From the user menu: the opener builds, runs and applies the window; without memory for the
// dialog no window comes up, nothing is written, and the dialog's user name stays.
TEST_F(SwitchUserWithoutMemory, TheUserMenuOpensNothingAndWritesNothing)
{
    const std::vector<std::uint8_t> before = p->DevMode();
    plat::ui::ClearRecords();
    std::size_t refused = 0;
    {
        windows_test::RefusedAllocations refusing;
        p->presenter->OpenUserAuthentication(&anchor);
        refused = refusing.refused();
    }
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(plat::GetActiveWindow(), nullptr);
    EXPECT_TRUE(p->presenter->written.empty());
    EXPECT_EQ(Given(), L"");
    EXPECT_EQ(p->DevMode(), before);
}

} // namespace
