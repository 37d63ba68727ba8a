#pragma once
// The preset UI's tests: a folder that plays the UI library's (the built text manager and the
// English texts beside it), a printer of a shipped model with the data model loaded by path, and
// the model of its default print settings.
#include <memory>
#include <string>
#include <vector>

#include "DataModelFixture.h"
#include "UiTestSupport.h"
#include "core/UiLog.h"
#include "model/Model.h"

namespace preset_test {

constexpr int kEnglish = 17;

class PresetUi {
public:
    explicit PresetUi(const std::wstring& printerModel = L"QW7000");
    ~PresetUi();

    Model& model() { return *m_model; }
    ui_test::DataModelPrinter& printer() { return *m_printer; }
    static std::wstring Text(const wchar_t* key);
    static std::uint16_t Icon(const std::wstring& key);

private:
    ui_test::UiFolder m_folder { true };
    std::unique_ptr<ui_test::DataModelPrinter> m_printer;
    std::unique_ptr<PrintSettingsModel> m_model;
};

// The lines the UI log writes while the object lives.
class LogLines {
public:
    LogLines();
    ~LogLines();
    std::vector<std::wstring> Take();
    // How many lines hold the text.
    int Count(const std::wstring& text) const;

private:
    UiLog* m_previous;
    std::unique_ptr<UiLog> m_log;
};

} // namespace preset_test
