#pragma once
// What the callback tests share: the log lines the UI library writes, and widgets that record
// what a callback gives them.
#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/Widget.h"
#include "core/UiLog.h"

#include <string>
#include <vector>

#include "UiTestSupport.h"

namespace callback_test {

// The UI library's folder with the text manager, one per process: the text manager stays loaded
// once it is, so every test reads its language documents from this folder.
ui_test::UiFolder& SharedUiFolder();

using ui_test::LogLine;
using ui_test::LogRecorder;

template<typename T>
class RecordingWidget : public virtual qelan::IStatefulWidget<T>, public qelan::Widget {
public:
    T GetValue() override { return value; }
    void SetValue(T v) override
    {
        value = std::move(v);
        ++setCount;
    }
    const std::wstring& Text() const { return m_text; }

    T value {};
    int setCount { 0 };
};

// A list widget that is also a dialog row with a label.
class LabelledListWidget : public RecordingWidget<qelan::ItemList>, public virtual qelan::IDialogComponent {
public:
    explicit LabelledListWidget(std::wstring label) : m_label(std::move(label)) {}
    void SetState(int) override {}
    void SetIcon(int) override {}
    void SetLabel(const std::wstring& text, bool) override { m_label = text; }
    void SetVerticalCentering(bool) override {}
    std::wstring GetLabel() override { return m_label; }
    void SetInfoText(const std::wstring&) override {}

private:
    std::wstring m_label;
};

} // namespace callback_test
