#pragma once
// What the rendering-side stand-in and the job checker both know of a job: the names of its page
// files in the data path, the printer's unique id, and files read whole.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// "<unique id>_<n>" followed by ".qelkpx2", "_dm.qelkpx2", "_thumb_bw.qelkpx2" or
// "_thumb_gl.qelkpx2": a page file of the job (n in decimal).
bool IsPageFileName(const std::string& name, const std::string& uniqueId);

// The job's page files in the folder, sorted by name.
std::vector<std::filesystem::path> PageFilesIn(const std::filesystem::path& folder, const std::wstring& uniqueId);

// The printer's "UniqueID" (a REG_SZ of its printer data); nullopt when the printer cannot be
// opened or has none.
std::optional<std::wstring> PrinterUniqueId(const std::wstring& printer);

// Why the printer's model document (its driver's data file) cannot be read as one, naming the
// document and the parser's line; empty when it can, or when the printer or its driver is not
// known.
std::string ModelDocumentProblem(const std::wstring& printer);

// The file's bytes; nullopt when it cannot be read or is longer than maximum.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maximum);

} // namespace standin
