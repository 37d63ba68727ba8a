#pragma once
// A folder that plays the UI library's folder: an empty module under the name qelkpx2ui.so,
// loaded while the object lives, so that the UI code finds its siblings there.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "plat/Loader.h"
#include "plat/test/TempRoot.h"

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

private:
    plat::test::TempRoot m_root;
    fs::path m_folder;
    plat::HMODULE m_module { nullptr };
};

} // namespace ui_test
