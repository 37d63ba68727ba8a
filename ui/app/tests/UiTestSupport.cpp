/*
 * Sets up a temporary folder with a module copied under the UI library's name and loads it by full
 * path. The module stays loaded until the object is destroyed; language documents can be written
 * beside it meanwhile.
 */
#include "UiTestSupport.h"

#include <fstream>
#include <stdexcept>

#include "plat/Text.h"

namespace ui_test {

UiFolder::UiFolder(bool withKvr) : m_folder(m_root.path() / "ui")
{
    fs::create_directories(m_folder);
    fs::copy_file(fs::path(QEL_TEST_BIN_DIR) / "naming" / "qel_naming_sibling.so", m_folder / "qelkpx2ui.so");
    if (withKvr)
        fs::copy_file(fs::path(QEL_BIN_DIR) / "qelkpx2kvr.so", m_folder / "qelkpx2kvr.so");
    const std::wstring path = plat::FromUtf8((m_folder / "qelkpx2ui.so").string());
    m_module = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_module)
        throw std::runtime_error("the stand-in UI module did not load");
}

UiFolder::~UiFolder()
{
    // Runs before the members are destroyed, so the module is unloaded before m_root goes.
    plat::FreeLibrary(m_module);
}

void UiFolder::WriteLanguage(const std::string& code, const std::vector<std::pair<std::string, std::string>>& texts) const
{
    std::ofstream out(m_folder / ("qelkpx2lang" + code + ".xml"));
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOC LOCALE=\"" << code << "\">\n";
    // Ids and texts are written unescaped, so callers pass valid XML.
    for (const auto& [id, text] : texts)
        out << "  <PTXT ID=\"" << id << "\">" << text << "</PTXT>\n";
    out << "</DOC>\n";
}

} // namespace ui_test
