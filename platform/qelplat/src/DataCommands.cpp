/*
 * Reads, writes, deletes and lists the values under a printer's PrinterDriverData key or a subkey
 * of it. Get, set and delete work through a printer handle, while list finds the printer and reads
 * its registry key directly. Arguments are checked before the store or printer is opened, and the
 * two reading commands call OpenExistingStore first so that they create nothing. Errors leave as
 * exceptions, so a normal return is ExitOk.
 */
#include <cstdio>

#include "Commands.h"
#include "ValueText.h"
#include "plat/Spooler.h"
#include "plat/Store.h"

namespace qelplat {

using namespace plat;

namespace {

// "PrinterDriverData", or with --key SUB "PrinterDriverData\SUB".
std::wstring DataKey(const Args& args)
{
    std::wstring key = L"PrinterDriverData";
    if (auto sub = args.Option("key")) {
        // An empty name would leave a key path ending in a bare backslash.
        if (sub->empty())
            throw UsageError("--key needs a key name");
        key += L"\\" + Wide(*sub);
    }
    return key;
}

PrinterHandle OpenPrinter(const std::string& name, ACCESS_MASK access)
{
    PrinterHandle printer;
    Check(printer.Open(Wide(name), access), "printer " + name);
    return printer;
}

} // namespace

int RunDataGet(const Args& args)
{
    if (args.positional.size() != 2)
        throw UsageError("data get needs a printer name and a value name");
    std::wstring key = DataKey(args), name = Wide(args.positional[1]);
    OpenExistingStore();
    PrinterHandle printer = OpenPrinter(args.positional[0], PRINTER_ACCESS_USE);
    DWORD type = REG_NONE, needed = 0;
    // The first call passes no buffer and only learns the size; ERROR_MORE_DATA leads to a second
    // call with that many bytes. An empty value can succeed at once, leaving data empty. A value
    // that grows between the calls fails the second one and ends in Check.
    LONG status = static_cast<LONG>(
        GetPrinterDataExW(printer.get(), key.c_str(), name.c_str(), &type, nullptr, 0, &needed));
    std::vector<BYTE> data;
    if (status == ERROR_MORE_DATA) {
        data.resize(needed);
        status = static_cast<LONG>(
            GetPrinterDataExW(printer.get(), key.c_str(), name.c_str(), &type, data.data(), needed, &needed));
    }
    Check(status, "value " + args.positional[1]);
    // Drops the unused tail if the value shrank between the two calls.
    data.resize(needed);
    std::printf("%s\n", FormatValue(type, data, false).c_str());
    return ExitOk;
}

int RunDataSet(const Args& args)
{
    if (args.positional.size() < 2)
        throw UsageError("data set needs a printer name, a value name and a value");
    std::wstring key = DataKey(args), name = Wide(args.positional[1]);
    DWORD type = ParseType(args.Option("type").value_or("sz"));
    // What follows the two names is the value, one string per argument: "P V a b" passes {a, b}.
    // With the names alone, ParseValue gets an empty list.
    auto data = ParseValue(type, std::vector<std::string>(args.positional.begin() + 2, args.positional.end()));
    PrinterHandle printer = OpenPrinter(args.positional[0], PRINTER_ALL_ACCESS);
    Check(static_cast<LONG>(SetPrinterDataExW(printer.get(), key.c_str(), name.c_str(), type, data.data(),
              static_cast<DWORD>(data.size()))),
        "set " + args.positional[1]);
    return ExitOk;
}

int RunDataDelete(const Args& args)
{
    if (args.positional.size() != 2)
        throw UsageError("data delete needs a printer name and a value name");
    std::wstring key = DataKey(args), name = Wide(args.positional[1]);
    PrinterHandle printer = OpenPrinter(args.positional[0], PRINTER_ALL_ACCESS);
    Check(static_cast<LONG>(DeletePrinterDataExW(printer.get(), key.c_str(), name.c_str())),
        "delete " + args.positional[1]);
    return ExitOk;
}

int RunDataList(const Args& args)
{
    if (args.positional.size() != 1)
        throw UsageError("data list needs a printer name");
    // Listing needs only what follows the 17 characters of "PrinterDriverData": with --key Sub,
    // "\Sub" is added to the printer's own data path, and without --key nothing is.
    std::wstring key = DataKey(args);
    OpenExistingStore();
    auto printer = FindPrinter(Wide(args.positional[0]));
    if (!printer)
        throw Failure("printer " + args.positional[0] + ": " + ErrorText(ERROR_INVALID_PRINTER_NAME));
    // Printer data live in the printer's key of the machine registry.
    std::wstring path = PrinterDataKeyPath(printer->name) + key.substr(std::wstring(L"PrinterDriverData").size());
    RegKey data;
    Check(data.Open(HKEY_LOCAL_MACHINE, path, KEY_READ), "key " + Narrow(key));
    // Subkeys come first, marked by a trailing backslash that tells them from the values.
    for (const auto& name : data.SubkeyNames())
        std::printf("%s\\\n", Narrow(name).c_str());
    PrintValues(data.Values(), args.Flag("verbose"));
    return ExitOk;
}

} // namespace qelplat
