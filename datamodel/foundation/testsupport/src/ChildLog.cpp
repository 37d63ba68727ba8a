#include "dmtest/ChildLog.h"

#include <filesystem>
#include <sstream>

#include "plat/test/TempRoot.h"

namespace dmtest {

std::vector<std::string> ChildLogLines(const plat::test::TempRoot& root, const std::string& environment,
    const std::string& gtestFilter, int level)
{
    namespace fs = std::filesystem;
    const fs::path bin = root.path() / "bin";
    fs::create_directories(bin);
    fs::copy_file(fs::read_symlink("/proc/self/exe"), bin / "qelkpx2dp", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(QEL_BIN_DIR) / "qelkpx2log.so", bin / "qelkpx2log.so", fs::copy_options::overwrite_existing);
    const fs::path log = root.tmp() / "qel_kpx2.log";
    fs::remove(log);
    const std::string command = environment + " QEL_MORVO_LOG=" + std::to_string(level) + " '"
        + (bin / "qelkpx2dp").string() + "' --gtest_filter='" + gtestFilter + "' >/dev/null 2>&1";
    if (plat::test::RunShell(command) != 0)
        return { "<child failed>" };
    std::vector<std::string> lines;
    if (!fs::exists(log))
        return lines;
    std::istringstream text(plat::test::CaptureShell(
        "iconv -f UTF-16LE -t UTF-8 '" + log.string() + "' | sed 's/^[^<]* </ </' | tr -d '\\r'"));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

} // namespace dmtest
