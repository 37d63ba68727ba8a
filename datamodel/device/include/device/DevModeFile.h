#pragma once
// A DEVMODE saved to a per-job file: <folder>/<base>_<job>_dm.qelkpx2. The document and the
// page settings read their job's DEVMODE through it.
#include <cstddef>
#include <string>
#include <vector>

namespace vexa {

class DevModeFile {
public:
    // The file is untrusted. The base name names a file in the folder, never a path (not empty,
    // no '/', '\' or control character); the job number is not negative; the file is a regular
    // file, opened without following a link and without blocking, of at most 128 KiB (no
    // DEVMODE is larger), holding a DEVMODE the families can read (isReadableDevMode).
    // Otherwise logs "Conversion from file to devmode failed." and throws
    // ConversionFileToDevModeFailure.
    DevModeFile(const wchar_t* baseName, const wchar_t* folder, int jobNumber);

    const std::wstring& path() const { return m_path; }
    // The whole file.
    const std::vector<std::byte>& devMode() const { return m_buffer; }
    // Hands the bytes over; the object holds none afterwards.
    std::vector<std::byte> takeDevMode() { return std::move(m_buffer); }

private:
    std::wstring m_path;
    std::vector<std::byte> m_buffer;
};

} // namespace vexa
