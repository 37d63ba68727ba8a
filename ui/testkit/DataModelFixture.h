#pragma once
// A printer of a shipped model on a platform root of the test's own, and the data-model library
// loaded by path as its callers load it, from one folder of the process's own with the
// back-channel stand-in beside it: the printer configuration and print settings from the
// printer's default DEVMODE.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/DataModel.h"
#include "plat/Loader.h"
#include "plat/test/TempRoot.h"
#include "roots/IPrintSettings.h"

namespace ui_test {

class DataModelPrinter {
public:
    // Runs on the installed printer before the data model is loaded.
    using BeforeLoad = std::function<void(const std::wstring& printer)>;

    // model: the name of a shipped model's settings document in data/printers ("QW7000"), of a
    // test model's in ui/testkit/printers ("TestPrinter"), or the path of a settings document.
    explicit DataModelPrinter(const std::wstring& model, const BeforeLoad& beforeLoad = {});
    // A printer whose host name is `host`, connected through the back-channel stand-in beside the
    // data-model library; the stand-in answers from the fixture printers of
    // QEL_BCCOM_STANDIN_FIXTURES.
    DataModelPrinter(const std::wstring& model, const std::wstring& host);
    // A printer that is there already, by the name its callers give ("\\host\printer" of a
    // print server); the test's root holds nothing of it.
    struct Existing {
        std::wstring printer;
    };
    explicit DataModelPrinter(const Existing& existing);
    ~DataModelPrinter();
    DataModelPrinter(const DataModelPrinter&) = delete;
    DataModelPrinter& operator=(const DataModelPrinter&) = delete;

    vexa::IPrinterConfig* Config() const { return m_config; }
    // A printer configuration in place of the first, made with the given accounting connect
    // options and the first one's device connection; settings made before it go with the old one.
    vexa::IPrinterConfig* RecreateConfig(bool connectAccounting, bool waitForAccounting);
    // New print settings from the default DEVMODE.
    vexa::IPrintSettings* NewSettings() const;
    // Print settings read from DEVMODE bytes the settings wrote.
    vexa::IPrintSettings* SettingsFrom(const std::vector<std::uint8_t>& devMode) const;
    // The DEVMODE the settings write.
    std::vector<std::uint8_t> DevModeOf(vexa::IPrintSettings* settings) const;
    const std::vector<std::uint8_t>& DefaultDevMode() const { return m_defaults; }
    // New document settings of the job "job" whose pages 1 to `pages` have the default DEVMODE
    // as their job files in the folder (made when missing).
    vexa::IDocumentSettings* NewDocument(const std::filesystem::path& folder, int pages) const;

    // The shipped models' names.
    static std::vector<std::wstring> ShippedModels();
    // The settings document of a model as the constructors take it: a shipped model's, else a
    // test model's, else the model taken as a path.
    static std::filesystem::path DocumentOf(const std::wstring& model);

private:
    void Load(const std::wstring& printer, bool connect);

    plat::test::TempRoot m_root;
    plat::HMODULE m_library { nullptr };
    vexa::IDataModel* m_object { nullptr };
    vexa::IPrinterConfig* m_config { nullptr };
    bool m_connect { false };
    std::vector<std::uint8_t> m_defaults;
};

} // namespace ui_test
