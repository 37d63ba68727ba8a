// Shows the sample settings dialog (or, given "dual", the dual-pane dialog with its job name box
// focused, or, given "main", the main sample expanded) and runs the driver script named by QEL_UI_SCRIPT in its modal loop ("png", "serve"
// and the rest), so that tests can look at it on an X display.
#include "DualPaneSample.h"
#include "MainSample.h"
#include "SampleDialog.h"

#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/UiDriver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int ShowWithScript(qelan::Window& dialog, const std::function<int()>& show, const std::function<void()>& before)
{
    int status = 0;
    const int result = qelan::test::RunModalWith(dialog, show, [&] {
        qelan::test::PumpModal();
        before();
        qelan::test::PumpModal();
        // The probe closes the dialog itself after the script: run as a test's script, not as
        // the run's own (which may not leave the dialog open headless).
        std::string error;
        const char* name = std::getenv("QEL_UI_SCRIPT");
        std::ifstream in(name ? name : "", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in || !plat::ui::RunScript(text, error)) {
            std::fprintf(stderr, "script: %s\n", in ? error.c_str() : "cannot read QEL_UI_SCRIPT");
            status = 1;
        }
    });
    // How the dialog ended: 1 when the script left it open (the probe cancels it), 0 after OK.
    std::printf("result %d\n", result);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    plat::ui::UseVirtualClock(1000);
    qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    int status = 0;
    if (argc > 1 && std::string(argv[1]) == "dual") {
        qelan::test::DualPaneSample sample;
        status = ShowWithScript(*sample.dialog, [&] { return sample.dialog->ShowModal(); }, [&] { sample.FocusName(); });
    } else if (argc > 1 && std::string(argv[1]) == "main") {
        qelan::test::MainSample sample(true);
        qelan::MainDialog& d = sample.Dialog();
        status = ShowWithScript(d, [&] { return d.ShowModal(); }, [&] { d.SetExpanded(true); });
    } else {
        qelan::test::SampleDialog sample;
        status = ShowWithScript(*sample.dialog, [&] { return sample.dialog->ShowModal(); }, [] { });
    }
    qelan::CGraphicalResourceManager::Release();
    return status;
}
