#pragma once
// `qeluihost settings PRINTER`: every tile of the UI definition with its texts, value, entries
// and icon, from the printer's default DEVMODE through the data-model library beside the program.
#include <string>

// language: the UI language index, or -1 for the one of the printer's user configuration.
// 0 done, 2 a step failed.
int ListSettings(const std::wstring& printer, int language);
