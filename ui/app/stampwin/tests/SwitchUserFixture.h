#pragma once
// The switch-user window's tests: a shipped printer with a dialog, the anchor the user menu gives,
// and the given user name the job settings hold.
#include <memory>
#include <string>

#include "StampTestSupport.h"
#include "ToolkitTestSupport.h"

#include "toolkit/graphics/GraphicalResourceManager.h"
#include "uimodel/Strategies.h"

namespace stamp_test {

class SwitchUserFixture : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        p = std::make_unique<Printer>(true);
        anchor.controlRect = plat::RECT { 200, 100, 320, 140 };
    }
    void TearDown() override
    {
        p.reset();
        ToolkitTest::TearDown();
    }
    std::wstring Given() const
    {
        return dynamic_cast<FullyQualifiedGivenUserNameStrategy*>(p->S(L"fullyQualifiedGivenUserName"))->GetValue();
    }

    std::unique_ptr<Printer> p;
    qelan::ActionEvent anchor;
};

} // namespace stamp_test
