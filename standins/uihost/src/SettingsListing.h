#pragma once
// `qeluihost settings PRINTER`: every tile of the UI definition with its texts, value, entries
// and icon, from the printer's default DEVMODE through the data-model library beside the program.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// language: the UI language index, or -1 for the one of the printer's user configuration.
// Without verbose each setting as a user reads it ("Media source: Any source [mediaSource ANY]"
// and its choices); with it every tile with its text keys, icon and entries. 0 done, 2 a step
// failed.
int ListSettings(const std::wstring& printer, int language, bool verbose);

#include <map>
#include <utility>
#include <vector>

// How the readings of the host see the printer's device: asked (its back channel when it has a
// host) or as stored. A reading that asks notes in `unanswered` whether the printer went
// unanswered; the readings after the dialog then take the stored device, which is what the
// unanswered reading fell back on, instead of waiting a second time.
struct DeviceView {
    bool ask { true };
    bool unanswered { false };
};

// Whether the printer answers the data model's device query (true also for a printer without
// a host to ask): the printer configuration built, then connected to the host it holds.
// `asking` is called once the configuration is built, as the query begins.
bool PrinterAnswers(const std::wstring& printer, const std::function<void()>& asking);

// Every setting of the UI model over a DEVMODE of the printer: name -> value text (enumeration
// texts, numbers as written). Empty when the data model cannot read it.
std::map<std::wstring, std::wstring> SettingValues(
    const std::wstring& printer, const std::vector<std::uint8_t>& devMode, DeviceView& device);

// One line per changed setting (name -> old and new value texts) as the dialog names it, in the
// printer's UI language: "Media type: Any -> Plainpaper 75 g/m² [mediaType ANY -> PLAINPAPER_75G]";
// only the bracketed part when the texts cannot be read.
std::vector<std::string> DescribeChanges(const std::wstring& printer, const std::vector<std::uint8_t>& devMode,
    const std::map<std::wstring, std::pair<std::wstring, std::wstring>>& changes, DeviceView& device);

// Sets settings of the UI model (name, value number) in a DEVMODE of the printer, through the
// data model; false when a name has no setting or the data model cannot be reached.
bool SetSettings(const std::wstring& printer, const std::vector<std::pair<std::wstring, int>>& settings,
    std::vector<std::uint8_t>& devMode, DeviceView& device);

// Stores the printer's UI language for the user (the printer configuration's user
// configuration); false when the data model cannot be reached.
bool StoreUserLanguage(const std::wstring& printer, int language);
