#pragma once
// Typed registry values to and from the text of the command line.
#include <string>
#include <vector>

#include "plat/WinTypes.h"

namespace qelplat {

// "sz", "expand_sz", "binary", "dword", "qword", "multi_sz" (also with "REG_", any case).
plat::DWORD ParseType(const std::string& name);
std::string TypeName(plat::DWORD type);

// The bytes of a value: strings as UTF-16LE with their terminator, numbers little-endian,
// binary from hex digits (spaces and colons between them allowed). Throws UsageError.
std::vector<plat::BYTE> ParseValue(plat::DWORD type, const std::vector<std::string>& texts);

// Readable text of a value: strings decoded, numbers in decimal, anything else as hex.
// A multi-string gives one line per string, or with `oneLine` its strings joined by ", ".
std::string FormatValue(plat::DWORD type, const std::vector<plat::BYTE>& data, bool oneLine);

std::string Hex(const std::vector<plat::BYTE>& data);

} // namespace qelplat
