#pragma once
// What the view tests share: a folder that plays the UI library's folder with the text manager
// and the shipped language documents, the toolkit's skin pack on a default screen, the log
// lines the library writes, a modal run with a script, and PNG goldens.
#include "UiTestSupport.h"

#include "toolkit/components/Widget.h"
#include "plat/Window.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UiLog;

namespace view_test {

using ui_test::LogLine;
using ui_test::LogRecorder;

// The process's UI folder with the text manager and the shipped language documents. The text
// manager stays loaded once loaded, so the folder it was loaded from lives as long as the process.
ui_test::UiFolder& SharedUiFolder();

// A headless screen at 96 dpi with the toolkit's skin pack, windows cleaned up afterwards.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    plat::test::TempRoot m_root;
};

// Runs `show` (a modal loop) with `script` run once inside it, as soon as `ready` holds; a window
// still open afterwards is left to `show`'s own end.
int RunWithScript(std::function<int()> show, std::function<void()> script, std::function<bool()> ready = nullptr);
// Handles the messages queued so far (inside a script).
void Pump();

// The picture equals the golden NAME.png of view/tests/golden (QEL_UPDATE_GOLDENS=1 writes it).
void ExpectWindowGolden(plat::HWND window, const std::string& dir, const std::string& name);

// An action callback that counts its calls and answers `answer`.
class CountingAction : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override
    {
        ++calls;
        return answer;
    }
    int calls { 0 };
    int answer { 0 };
};

class CountingChange : public qelan::ItemsChangedCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::ItemList>* event) override
    {
        ++calls;
        last = event->newValue;
        return 0;
    }
    int calls { 0 };
    qelan::ItemList last;
};

} // namespace view_test
