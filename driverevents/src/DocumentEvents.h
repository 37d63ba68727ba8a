#pragma once
// The document events: the output name handed from document start to the job.
#include <optional>
#include <string>

#include "driverevents/DriverEvents.h"

namespace driverevents {

// Bytes of the named mapping "Local\<unique id>".
inline constexpr std::size_t MappingBytes = 4096;
// Name of the side file in the temporary folder, followed by "-" and the job id.
inline constexpr const wchar_t* SideFilePrefix = L"5D489713-C51D-47A9-ADB5-7B5D7DAB2057";

// The output name to hand over for a printer port and a DOCINFOW output text, or none.
std::optional<std::wstring> ChooseOutputName(const std::wstring& portName, const wchar_t* output);

// The mapping's text, or none when it does not fit the mapping (with its zero).
std::optional<std::u16string> MappingText(const std::wstring& outputName, unsigned long handleValue);
// The output name of a mapping text: what lies between "OutputName=" and "FileMappingHandle=".
std::optional<std::wstring> OutputNameOfMapping(const std::u16string& text);

// One job's event: a job is its device context and printer handle.
int DocumentEvent(plat::HANDLE printer, const void* dc, int escape, void* in);

} // namespace driverevents
