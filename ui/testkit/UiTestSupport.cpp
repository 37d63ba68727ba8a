#include "UiTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "core/UiLog.h"
#include "plat/Text.h"

namespace ui_test {

namespace {

// Folders of UI folders that live for the process (never destroyed, so their temporary root is
// not removed by its destructor): removed when the process exits.
std::mutex g_exitLock;
std::vector<fs::path> g_removeAtExit;

void RemoveAtExit()
{
    // Any value keeps the folders, even an empty one.
    if (std::getenv("QEL_KEEP_TEST_ROOT"))
        return;
    std::lock_guard lock(g_exitLock);
    for (const fs::path& folder : g_removeAtExit) {
        // With an error code, a folder that cannot be removed neither throws out of the exit
        // handler nor stops the rest.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
}

void RemoveWhenTheProcessEnds(const fs::path& folder)
{
    std::lock_guard lock(g_exitLock);
    // Registered once, with the first folder. Exit handlers run in reverse order, so one
    // registered after the list was constructed runs before the list is destroyed.
    if (g_removeAtExit.empty())
        std::atexit(&RemoveAtExit);
    g_removeAtExit.push_back(folder);
}

} // namespace

UiFolder::UiFolder(bool withKvr) : m_folder(m_root.path() / "ui")
{
    RemoveWhenTheProcessEnds(m_root.path());
    fs::create_directories(m_folder);
    fs::copy_file(fs::path(QEL_TEST_BIN_DIR) / "naming" / "qel_naming_sibling.so", m_folder / "qelkpx2ui.so");
    if (withKvr)
        fs::copy_file(fs::path(QEL_BIN_DIR) / "qelkpx2kvr.so", m_folder / "qelkpx2kvr.so");
    const std::wstring path = plat::FromUtf8((m_folder / "qelkpx2ui.so").string());
    m_module = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    // Throwing here means the destructor never runs, so FreeLibrary is not reached with a null
    // module.
    if (!m_module)
        throw std::runtime_error("the stand-in UI module did not load");
}

// The body runs before the members are destroyed, so the module is unloaded before its root goes.
UiFolder::~UiFolder() { plat::FreeLibrary(m_module); }

void UiFolder::WriteLanguage(
    const std::string& code, const std::vector<std::pair<std::string, std::string>>& texts) const
{
    // Ids and texts go in as they stand, so a caller must escape markup itself: "A & B" has to
    // arrive as "A &amp; B".
    std::ofstream out(m_folder / ("qelkpx2lang" + code + ".xml"));
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOC LOCALE=\"" << code << "\">\n";
    for (const auto& [id, text] : texts)
        out << "  <PTXT ID=\"" << id << "\">" << text << "</PTXT>\n";
    out << "</DOC>\n";
}

void UiFolder::WriteEveryLanguage(const std::vector<std::pair<std::string, std::string>>& texts) const
{
    for (const char* code : { "CS_CZ", "DE_DE", "DA_DK", "ES_ES", "FI_FI", "FR_FR", "HU_HU", "IT_IT", "JA_JP", "KO_KR",
             "NL_NL", "NO_NO", "PL_PL", "PT_PT", "RU_RU", "SV_SE", "ZH_CN", "ZH_TW", "EN_US" })
        WriteLanguage(code, texts);
}

const Texts& WindowTexts()
{
    static const Texts texts {
        { "text.general.ok", "OK" },
        { "text.general.cancel", "Cancel" },
        { "text.narration.checkboxControl", "check box" },
        { "text.narration.checkboxcontrolChecked", "checked" },
        { "text.narration.checkboxControlUnchecked", "not checked" },
        { "text.narration.radioControl", "radio button" },
        { "text.narration.radiocontrolSelected", "selected" },
        { "text.narration.radioControlUnselected", "not selected" },
    };
    return texts;
}

UiFolder& NewProgramFolder(const Texts& texts)
{
    // Each call makes another folder and loads another module.
    auto* folder = new UiFolder(true);
    fs::copy_file(fs::path(QEL_BIN_DIR) / "qelkpx2uischema.xml", folder->path() / "qelkpx2uischema.xml");
    folder->WriteEveryLanguage(texts);
    return *folder;
}

namespace {

std::mutex g_linesLock;
std::vector<LogLine> g_lines;

// Has no recorder at hand, so lines go to the globals. A null caller or message is stored as empty
// text.
plat::ULONGLONG Record(const wchar_t* caller, const wchar_t* message, plat::INT level)
{
    std::lock_guard lock(g_linesLock);
    std::wstring text = message ? message : L"";
    const std::wstring prefix = L"<MORVUI> ";
    // Matches only at position 0: "<MORVUI> ready" becomes "ready", while the mark further inside
    // a message stays.
    if (text.rfind(prefix, 0) == 0)
        text.erase(0, prefix.size());
    g_lines.push_back({ caller ? caller : L"", text, level });
    return 1;
}

} // namespace

LogRecorder::LogRecorder() : m_log(std::make_unique<UiLog>(&Record))
{
    // Cleared before the swap, so lines of an earlier recorder are gone and none logged after it
    // is lost.
    Clear();
    m_previous = UiLog::Replace(m_log.get());
}

// Puts the previous log back while m_log is still alive, as members are destroyed after this body.
LogRecorder::~LogRecorder() { UiLog::Replace(m_previous); }

std::vector<LogLine> LogRecorder::Lines() const
{
    // Returns a copy, so Messages and Has walk a snapshot without holding the lock while new lines
    // arrive.
    std::lock_guard lock(g_linesLock);
    return g_lines;
}

std::vector<std::wstring> LogRecorder::Messages(const std::wstring& source) const
{
    std::vector<std::wstring> messages;
    for (const LogLine& line : Lines())
        if (line.source == source)
            messages.push_back(line.message);
    return messages;
}

bool LogRecorder::Has(const std::wstring& message) const
{
    // Compares the whole message, without its prefix; part of one does not match.
    for (const LogLine& line : Lines())
        if (line.message == message)
            return true;
    return false;
}

void LogRecorder::Clear()
{
    std::lock_guard lock(g_linesLock);
    g_lines.clear();
}

} // namespace ui_test
