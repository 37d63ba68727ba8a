// Shows the sample settings dialog and runs the driver script named by QEL_UI_SCRIPT in its
// modal loop ("png", "serve" and the rest), so that tests can look at it on an X display.
#include "SampleDialog.h"

#include "graphics/GraphicalResourceManager.h"

#include "plat/UiDriver.h"

#include <cstdio>
#include <string>

int main()
{
    qelan::SetOwnResourcePack((std::wstring(QEL_SOURCE_DIR L"") + L"/data/ui/qelkpx2ui.so.res").c_str());
    plat::ui::UseVirtualClock(1000);
    qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    int status = 0;
    {
        qelan::test::SampleDialog sample;
        qelan::test::RunModal(*sample.dialog, [&] {
            qelan::test::PumpModal();
            std::string error;
            if (!plat::ui::RunScriptFile(error)) {
                std::fprintf(stderr, "script: %s\n", error.c_str());
                status = 1;
            }
        });
    }
    qelan::CGraphicalResourceManager::Release();
    return status;
}
