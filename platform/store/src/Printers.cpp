/*
 * Checks printers and printer drivers, stores them as database rows and reads them back, and keeps
 * a registry key for a printer alongside its row. The public functions that touch the store run
 * their work through Guarded and InTransaction; those that install or remove first require an
 * administrator, and installing checks the fields before its write transaction starts. Names are
 * looked up by their folded form, which is stored beside the name as spelled. Rows are read by
 * column position, so the column macros and the row readers must change together.
 */
#include "PrinterHandles.h"
#include "PrinterRows.h"

#include "plat/Administrator.h"
#include "plat/Text.h"

namespace plat {

using store::Database;
using store::Guarded;
using store::Transaction;

namespace {

// Control characters here are those below 0x20 and 0x7F; 0x80 to 0x9F pass.
bool HasControl(std::wstring_view text)
{
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A text field of a driver or printer: bounded, and for names and paths no control character.
bool IsValidField(std::wstring_view text, bool allowEmpty, bool allowControl = false)
{
    if (!allowEmpty && text.empty())
        return false;
    // Counted in UTF-16 units, because size() would give another number where wchar_t is wider
    // than 16 bits.
    if (store::Utf16Length(text) > 32767)
        return false;
    return allowControl || !HasControl(text);
}

// Name, environment and the driver, data and config paths are required; help file, monitor and
// default data type may be empty. The version is taken as it comes.
LONG CheckDriver(const DriverInfo& driver)
{
    if (!IsValidField(driver.name, false) || store::Utf16Length(driver.name) > 260
        || !IsValidField(driver.environment, false) || !IsValidField(driver.driverPath, false)
        || !IsValidField(driver.dataFile, false) || !IsValidField(driver.configFile, false)
        || !IsValidField(driver.helpFile, true) || !IsValidField(driver.monitorName, true)
        || !IsValidField(driver.defaultDataType, true))
        return ERROR_INVALID_PARAMETER;
    // JoinFiles and SplitFiles rely on this check: a newline inside an entry would split it in two
    // when read back, and an empty entry would vanish.
    for (const auto& file : driver.dependentFiles)
        if (!IsValidField(file, false))
            return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// The largest DEVMODE: dmSize and dmDriverExtra are both 16-bit.
constexpr std::size_t MaxDevModeSize = 2 * 0xFFFF;

// The driver name is not looked at here; InstallPrinter compares it with the driver it is given.
LONG CheckPrinter(const PrinterInfo& printer)
{
    if (!IsValidPrinterName(printer.name))
        return ERROR_INVALID_PRINTER_NAME;
    // The server name must be empty, as a row has no column for it. Comment and location may hold
    // control characters such as line breaks.
    if (!printer.serverName.empty() || !IsValidField(printer.shareName, true) || !IsValidField(printer.portName, false)
        || !IsValidField(printer.comment, true, true) || !IsValidField(printer.location, true, true))
        return ERROR_INVALID_PARAMETER;
    // No DEVMODE at all is valid, but one that is present needs 1 to 131070 bytes. ReadPrinter
    // applies the same bounds.
    if (printer.devMode && (printer.devMode->empty() || printer.devMode->size() > MaxDevModeSize))
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// Packs the list into the single dependent_files column, one name per line: "a.dll" and "b.dll"
// become "a.dll\nb.dll", and an empty list becomes an empty text.
std::string JoinFiles(const std::vector<std::wstring>& files)
{
    std::string joined;
    for (const auto& file : files) {
        if (!joined.empty())
            joined += '\n';
        joined += ToUtf8(file);
    }
    return joined;
}

// Reverses JoinFiles. For "a\nb" the first pass takes 0 to 1 and moves start to 2; the second
// finds no newline, takes 2 to 3 and sets start to 4, which ends the loop. Empty pieces are
// dropped.
std::vector<std::wstring> SplitFiles(const std::string& joined)
{
    std::vector<std::wstring> files;
    std::size_t start = 0;
    while (start < joined.size()) {
        std::size_t end = joined.find('\n', start);
        if (end == std::string::npos)
            end = joined.size();
        if (end > start)
            files.push_back(FromUtf8(std::string_view(joined).substr(start, end - start)));
        start = end + 1;
    }
    return files;
}

// Adds the driver or overwrites the one with the same folded name and environment, so the same
// name can exist once for each environment. The only status returned is ERROR_SUCCESS, which lets
// InstallPrinter ignore it.
LONG PutDriver(Database& db, const DriverInfo& driver)
{
    // An update keeps the existing row and its id, so the driver keeps its place in the id order
    // of LoadDrivers. The fold columns need no update because they are what matched.
    auto st = db.Prepare(R"sql(
        INSERT INTO drivers(name, fold, environment, env_fold, version, driver_path, data_file, config_file,
            help_file, dependent_files, monitor, default_datatype)
        VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)
        ON CONFLICT(fold, env_fold) DO UPDATE SET name = excluded.name, environment = excluded.environment,
            version = excluded.version, driver_path = excluded.driver_path, data_file = excluded.data_file,
            config_file = excluded.config_file, help_file = excluded.help_file,
            dependent_files = excluded.dependent_files, monitor = excluded.monitor,
            default_datatype = excluded.default_datatype)sql");
    st.Bind(1, ToUtf8(driver.name)).Bind(2, store::FoldName(driver.name));
    st.Bind(3, ToUtf8(driver.environment)).Bind(4, store::FoldName(driver.environment));
    st.Bind(5, static_cast<std::int64_t>(driver.version));
    st.Bind(6, ToUtf8(driver.driverPath)).Bind(7, ToUtf8(driver.dataFile)).Bind(8, ToUtf8(driver.configFile));
    st.Bind(9, ToUtf8(driver.helpFile)).Bind(10, JoinFiles(driver.dependentFiles));
    st.Bind(11, ToUtf8(driver.monitorName)).Bind(12, ToUtf8(driver.defaultDataType));
    st.Run();
    return ERROR_SUCCESS;
}

// The statement must already stand on a row. Column indexes count from 0 in the order of
// QEL_DRIVER_COLUMNS, while bound parameters count from 1.
DriverInfo ReadDriver(store::Statement& st)
{
    DriverInfo driver;
    driver.name = FromUtf8(st.Text(0));
    driver.environment = FromUtf8(st.Text(1));
    driver.version = static_cast<DWORD>(st.Int(2));
    driver.driverPath = FromUtf8(st.Text(3));
    driver.dataFile = FromUtf8(st.Text(4));
    driver.configFile = FromUtf8(st.Text(5));
    driver.helpFile = FromUtf8(st.Text(6));
    driver.dependentFiles = SplitFiles(st.Text(7));
    driver.monitorName = FromUtf8(st.Text(8));
    driver.defaultDataType = FromUtf8(st.Text(9));
    return driver;
}

// ReadDriver and ReadPrinter depend on the order of these lists; a new column belongs at the end
// unless the indexes there move too.
#define QEL_DRIVER_COLUMNS \
    "name, environment, version, driver_path, data_file, config_file, help_file, dependent_files, monitor, " \
    "default_datatype"
#define QEL_PRINTER_COLUMNS "id, name, share, port, driver, comment, location, attributes, devmode"

// A refused row gives nullopt, which callers of LoadPrinter see just as if no row had matched.
std::optional<store::PrinterRow> ReadPrinter(store::Statement& st)
{
    store::PrinterRow row;
    row.id = st.Int(0);
    row.info.name = FromUtf8(st.Text(1));
    // A row that could not have been added (a store edited by hand) is not a printer.
    if (!IsValidPrinterName(row.info.name))
        return std::nullopt;
    row.info.shareName = FromUtf8(st.Text(2));
    row.info.portName = FromUtf8(st.Text(3));
    row.info.driverName = FromUtf8(st.Text(4));
    row.info.comment = FromUtf8(st.Text(5));
    row.info.location = FromUtf8(st.Text(6));
    row.info.attributes = static_cast<DWORD>(st.Int(7));
    if (!st.IsNull(8)) {
        // A stored DEVMODE of a size CheckPrinter would refuse is left out, and the printer is
        // still returned without one.
        auto devMode = st.Blob(8);
        if (!devMode.empty() && devMode.size() <= MaxDevModeSize)
            row.info.devMode = std::move(devMode);
    }
    return row;
}

} // namespace

namespace store {

std::optional<PrinterRow> LoadPrinter(Database& db, PrinterId id)
{
    auto st = db.Prepare("SELECT " QEL_PRINTER_COLUMNS " FROM printers WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step())
        return std::nullopt;
    return ReadPrinter(st);
}

std::optional<PrinterRow> LoadPrinter(Database& db, std::wstring_view name)
{
    auto st = db.Prepare("SELECT " QEL_PRINTER_COLUMNS " FROM printers WHERE fold = ?1");
    st.Bind(1, FoldName(name));
    if (!st.Step())
        return std::nullopt;
    return ReadPrinter(st);
}

std::vector<PrinterRow> LoadPrinters(Database& db)
{
    std::vector<PrinterRow> rows;
    auto st = db.Prepare("SELECT " QEL_PRINTER_COLUMNS " FROM printers ORDER BY id");
    // A row that ReadPrinter refuses is skipped and the rest are still listed.
    while (st.Step())
        if (auto row = ReadPrinter(st))
            rows.push_back(std::move(*row));
    return rows;
}

std::vector<DriverInfo> LoadDrivers(Database& db, std::optional<std::wstring_view> environment)
{
    std::vector<DriverInfo> drivers;
    if (environment) {
        auto st = db.Prepare("SELECT " QEL_DRIVER_COLUMNS " FROM drivers WHERE env_fold = ?1 ORDER BY id");
        st.Bind(1, FoldName(*environment));
        while (st.Step())
            drivers.push_back(ReadDriver(st));
    } else {
        auto st = db.Prepare("SELECT " QEL_DRIVER_COLUMNS " FROM drivers ORDER BY id");
        while (st.Step())
            drivers.push_back(ReadDriver(st));
    }
    return drivers;
}

std::optional<DriverInfo> LoadDriver(Database& db, std::wstring_view name, std::wstring_view environment)
{
    auto st = db.Prepare("SELECT " QEL_DRIVER_COLUMNS " FROM drivers WHERE fold = ?1 AND env_fold = ?2");
    st.Bind(1, FoldName(name)).Bind(2, FoldName(environment));
    if (!st.Step())
        return std::nullopt;
    return ReadDriver(st);
}

// The last name is the data key; InstallPrinter and RemovePrinter drop it to reach the printer's
// own key above. PrinterDataKeyPath spells the same path as one text, so both must change
// together.
std::vector<std::wstring> PrinterKeyNames(const std::wstring& printerName)
{
    return { L"SYSTEM", L"CurrentControlSet", L"Control", L"Print", L"Printers", printerName, L"PrinterDriverData" };
}

} // namespace store

bool IsValidPrinterName(std::wstring_view name)
{
    if (name.empty() || store::Utf16Length(name) > MaxPrinterNameLength || HasControl(name))
        return false;
    // A backslash would add a level to the path built by PrinterDataKeyPath.
    if (name.find_first_of(L"\\,") != std::wstring_view::npos)
        return false;
    return name != L"." && name != L"..";
}

std::wstring PrinterDataKeyPath(std::wstring_view printerName)
{
    return L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + std::wstring(printerName)
        + L"\\PrinterDriverData";
}

LONG InstallPrinterDriver(const DriverInfo& driver)
{
    return Guarded([&]() -> LONG {
        if (!IsAdministrator())
            return ERROR_ACCESS_DENIED;
        // ERROR_SUCCESS is zero, so the branch is taken only for a failure.
        if (LONG status = CheckDriver(driver))
            return status;
        return store::InTransaction(Transaction::Kind::Write, [&](Database& db) { return PutDriver(db, driver); });
    });
}

// Call this before installing the driver: it compares the given files with the installed ones, and
// afterwards they would be equal. The result is empty if the driver is not installed yet or its
// driver, data and config paths are unchanged. A new version, help file or dependent file alone
// does not count.
std::vector<std::wstring> PrintersChangedByDriver(const DriverInfo& driver)
{
    std::vector<std::wstring> changed;
    const auto installed = FindPrinterDriver(driver.name, driver.environment);
    if (!installed || (installed->driverPath == driver.driverPath && installed->dataFile == driver.dataFile
                          && installed->configFile == driver.configFile))
        return changed;
    // A printer records only its driver's name, so the match is made whatever the environment.
    for (const auto& printer : ListPrinters())
        if (store::FoldName(printer.driverName) == store::FoldName(driver.name))
            changed.push_back(printer.name);
    return changed;
}

LONG InstallPrinter(const PrinterInfo& printer, const DriverInfo& driver)
{
    return Guarded([&]() -> LONG {
        if (!IsAdministrator())
            return ERROR_ACCESS_DENIED;
        if (LONG status = CheckPrinter(printer))
            return status;
        if (LONG status = CheckDriver(driver))
            return status;
        // The printer may leave its driver name empty; a given one must fold to the same name as
        // the driver.
        if (!printer.driverName.empty() && store::FoldName(printer.driverName) != store::FoldName(driver.name))
            return ERROR_INVALID_PARAMETER;
        return store::InTransaction(Transaction::Kind::Write, [&](Database& db) -> LONG {
            {
                // Asks for the bare row, since LoadPrinter would report a row that ReadPrinter
                // refuses as absent although it holds the name. The block ends the statement
                // before the writes below.
                auto exists = db.Prepare("SELECT 1 FROM printers WHERE fold = ?1");
                exists.Bind(1, store::FoldName(printer.name));
                if (exists.Step())
                    return ERROR_PRINTER_ALREADY_EXISTS;
            }
            // A driver already installed under this name and environment is overwritten, also for
            // the printers that use it.
            PutDriver(db, driver);
            auto st = db.Prepare(R"sql(
                INSERT INTO printers(name, fold, share, port, driver, comment, location, attributes, devmode)
                VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))sql");
            st.Bind(1, ToUtf8(printer.name)).Bind(2, store::FoldName(printer.name));
            // The driver column takes the name from the driver, which fills it in when the printer
            // left its own empty.
            st.Bind(3, ToUtf8(printer.shareName)).Bind(4, ToUtf8(printer.portName)).Bind(5, ToUtf8(driver.name));
            st.Bind(6, ToUtf8(printer.comment)).Bind(7, ToUtf8(printer.location));
            st.Bind(8, static_cast<std::int64_t>(printer.attributes));
            if (printer.devMode)
                st.BindBlob(9, *printer.devMode);
            else
                st.BindNull(9);
            st.Run();

            // A new printer starts with an empty key, whatever an earlier one of the name left.
            store::KeyId root = store::EnsureRoot(db, store::Hive::LocalMachine);
            auto names = store::PrinterKeyNames(printer.name);
            // Without the last name this is the printer's own key, so values left beside the data
            // key go as well.
            std::vector<std::wstring> printerKey(names.begin(), names.end() - 1);
            if (auto old = store::Walk(db, root, printerKey)) {
                store::DeleteBelow(db, *old);
                store::DeleteKey(db, *old);
            }
            bool created = false;
            store::WalkCreate(db, root, names, created);
            return ERROR_SUCCESS;
        });
    });
}

// Jobs, row and registry key go in one transaction; the driver stays installed.
LONG RemovePrinter(std::wstring_view name)
{
    return Guarded([&]() -> LONG {
        if (!IsAdministrator())
            return ERROR_ACCESS_DENIED;
        return store::InTransaction(Transaction::Kind::Write, [&](Database& db) -> LONG {
            auto row = store::LoadPrinter(db, name);
            if (!row)
                return ERROR_INVALID_PRINTER_NAME;
            store::DeletePrinterJobs(db, row->id);
            db.Prepare("DELETE FROM printers WHERE id = ?1").Bind(1, row->id).Run();
            // Uses the name as stored in the row, since the caller's may be spelled differently
            // and still match by fold.
            auto names = store::PrinterKeyNames(row->info.name);
            names.pop_back();
            store::KeyId root = store::FindRoot(db, store::Hive::LocalMachine);
            // A printer without a key is removed all the same.
            if (auto key = store::Walk(db, root, names)) {
                store::DeleteBelow(db, *key);
                store::DeleteKey(db, *key);
            }
            return ERROR_SUCCESS;
        });
    });
}

std::vector<PrinterInfo> ListPrinters()
{
    std::vector<PrinterInfo> printers;
    // The status is dropped, so a read that fails at the start gives an empty list, as a store
    // without printers does.
    Guarded([&] {
        return store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            for (auto& row : store::LoadPrinters(db))
                printers.push_back(std::move(row.info));
            return ERROR_SUCCESS;
        });
    });
    return printers;
}

std::optional<PrinterInfo> FindPrinter(std::wstring_view name)
{
    std::optional<PrinterInfo> printer;
    // Here too the status is dropped: nullopt stands for a failed read as well as for an unknown
    // name.
    Guarded([&] {
        return store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            if (auto row = store::LoadPrinter(db, name))
                printer = std::move(row->info);
            return ERROR_SUCCESS;
        });
    });
    return printer;
}

std::optional<DriverInfo> FindPrinterDriver(std::wstring_view name, std::wstring_view environment)
{
    std::optional<DriverInfo> driver;
    Guarded([&] {
        return store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            driver = store::LoadDriver(db, name, environment);
            return ERROR_SUCCESS;
        });
    });
    return driver;
}

} // namespace plat
