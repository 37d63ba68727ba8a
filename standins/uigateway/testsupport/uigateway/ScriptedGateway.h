#pragma once
// Tests that script the user-interface library's answers run the deliverables from a folder of
// their own, with the scripted gateway (tests/uigateway/qelkpx2ui.so) in place of the real
// library: the preferences entry and the document processor load whatever lies beside them.
#include <filesystem>
#include <system_error>

namespace uigateway_test {

inline const std::filesystem::path kScriptedGateway
    = std::filesystem::path(QEL_TEST_BIN_DIR) / "uigateway" / "qelkpx2ui.so";

// Hard links of bin/'s files (copies where links cannot be made) under `folder`, keeping
// sub-folders. Files named in `skip` are left out.
template <class Skip>
void InstallDeliverables(const std::filesystem::path& folder, Skip&& skip)
{
    namespace fs = std::filesystem;
    const fs::path bin = QEL_BIN_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(bin)) {
        const fs::path target = folder / fs::relative(entry.path(), bin);
        if (skip(entry.path().filename()))
            continue;
        if (entry.is_directory()) {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        std::error_code error;
        fs::create_hard_link(entry.path(), target, error);
        if (error)
            fs::copy_file(entry.path(), target);
    }
}

// The same with the scripted gateway in place of bin/qelkpx2ui.so.
template <class Skip>
void InstallWithScriptedGateway(const std::filesystem::path& folder, Skip&& skip)
{
    InstallDeliverables(folder, [&](const std::filesystem::path& name) { return name == "qelkpx2ui.so" || skip(name); });
    std::filesystem::copy_file(kScriptedGateway, folder / "qelkpx2ui.so");
}

inline void InstallWithScriptedGateway(const std::filesystem::path& folder)
{
    InstallWithScriptedGateway(folder, [](const std::filesystem::path&) { return false; });
}

} // namespace uigateway_test
