#include "device/DevModeFile.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "device/DeviceExceptions.h"
#include "devmode/DevModeCheck.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "plat/CarefulRead.h"
#include "plat/Text.h"

namespace vexa {

namespace {

// No DEVMODE is larger than its two 16-bit size fields allow.
constexpr std::uint64_t MaximumDevModeFile = 2 * 65536;

[[noreturn]] void FileFailure()
{
    LogClient::Log(GetLogger(), L"DataModel", L"Conversion from file to devmode failed.", 2);
    throw ConversionFileToDevModeFailure();
}

// A base name names a file stem in the folder, never a path.
bool IsFileStem(const wchar_t* base)
{
    if (!base || !*base)
        return false;
    for (const wchar_t* c = base; *c; ++c) {
        if (*c == L'/' || *c == L'\\' || *c < 0x20 || *c == 0x7f)
            return false;
    }
    return true;
}

} // namespace

DevModeFile::DevModeFile(const wchar_t* baseName, const wchar_t* folder, int jobNumber)
{
    if (IsFileStem(baseName) && folder && *folder && jobNumber >= 0) {
        wchar_t name[300] = {};
        if (BuildJobFileName(name, std::size(name), baseName, 1, jobNumber, 1)) {
            m_path = folder;
            if (m_path.back() != L'/')
                m_path += L'/';
            m_path += name;
        }
    }
    if (m_path.empty())
        FileFailure();

    // Not through a link, and never blocking on something that is not a plain file.
    std::vector<unsigned char> raw;
    if (plat::ReadFileCarefully(plat::ToUtf8(m_path), { .maxBytes = MaximumDevModeFile, .minBytes = 1 }, raw)
        != plat::ReadOutcome::Read)
        FileFailure();
    std::vector<std::byte> bytes(raw.size());
    std::memcpy(bytes.data(), raw.data(), raw.size());
    if (!isReadableDevMode(bytes))
        FileFailure();
    m_buffer = std::move(bytes);
}

} // namespace vexa
