#pragma once
// A folder that plays the UI library's folder: an empty module under the name qelkpx2ui.so,
// loaded while the object lives, so that the UI code finds its siblings there.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/Loader.h"
#include "plat/test/TempRoot.h"

class UiLog;

namespace ui_test {

namespace fs = std::filesystem;

class UiFolder {
public:
    // withKvr: a copy of the built text manager beside the module.
    explicit UiFolder(bool withKvr);
    ~UiFolder();
    UiFolder(const UiFolder&) = delete;
    UiFolder& operator=(const UiFolder&) = delete;

    const fs::path& path() const { return m_folder; }
    // Writes a language document of (id, text) rows for the locale code.
    void WriteLanguage(const std::string& code, const std::vector<std::pair<std::string, std::string>>& texts) const;
    // The same rows for every language the printers' user configuration selects.
    void WriteEveryLanguage(const std::vector<std::pair<std::string, std::string>>& texts) const;

private:
    plat::test::TempRoot m_root;
    fs::path m_folder;
    plat::HMODULE m_module { nullptr };
};

using Texts = std::vector<std::pair<std::string, std::string>>;

// The texts a setting window asks for besides its own: OK, Cancel and the spoken names of check
// boxes and radio buttons.
const Texts& WindowTexts();

// A new folder for the whole test program, never freed (the UI library keeps the module it bound
// there): the built text manager and UI definition beside the module, `texts` in every language.
// Callers keep it in a function's static.
UiFolder& NewProgramFolder(const Texts& texts);

// One line the UI library logged: its source, the message without the "<MORVUI> " prefix, the
// library's level.
struct LogLine {
    std::wstring source;
    std::wstring message;
    int level;
};

// Binds the UI library's log to a recorder while it lives (one at a time).
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<LogLine> Lines() const;
    // The messages of one source, in order.
    std::vector<std::wstring> Messages(const std::wstring& source) const;
    bool Has(const std::wstring& message) const;
    void Clear();

private:
    std::unique_ptr<UiLog> m_log;
    UiLog* m_previous { nullptr };
};

} // namespace ui_test
