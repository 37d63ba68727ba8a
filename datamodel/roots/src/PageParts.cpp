// The page's bounding box and the reader of a page's DEVMODE job file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "device/DeviceExceptions.h"
#include "families/JobDevMode.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "plat/Text.h"
#include "roots/PageSettings.h"

namespace vexa {

namespace {

void LogBox(const wchar_t* text, std::int32_t value)
{
    LogClient::LogWithNumber(GetLogger(), L"Data Model", text, value, 1);
}

// No DEVMODE is larger than its two 16-bit size fields allow.
constexpr off_t MaximumDevModeFile = 2 * 65536;

[[noreturn]] void FileFailure()
{
    LogClient::Log(GetLogger(), L"DataModel", L"Conversion from file to devmode failed.", 2);
    throw ConversionFileToDevModeFailure();
}

// A job file prefix names a file stem in the data folder, never a path.
bool IsFileStem(const std::wstring& prefix)
{
    if (prefix.empty())
        return false;
    for (const wchar_t c : prefix) {
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

void BoundingBox::SetWidth(std::int32_t width)
{
    m_width = width;
    LogBox(L"TesselManager::Run -> BBX's width in micron:", width);
}

void BoundingBox::SetLength(std::int32_t length)
{
    m_length = length;
    LogBox(L"TesselManager::Run -> BBX's length in micron:", length);
}

void BoundingBox::SetOffsetWidth(std::int32_t offset)
{
    m_offsetWidth = offset;
    LogBox(L"TesselManager::Run -> BBX's offset width in micron:", offset);
}

void BoundingBox::SetOffsetHeight(std::int32_t offset)
{
    m_offsetHeight = offset;
    LogBox(L"TesselManager::Run -> BBX's offset height in micron:", offset);
}

JobDevModeFile ReadJobDevModeFile(const std::wstring& prefix, const std::wstring& dataFolder, int pageNumber)
{
    JobDevModeFile file;
    if (IsFileStem(prefix) && !dataFolder.empty() && pageNumber >= 1) {
        wchar_t name[300] = {};
        if (BuildJobFileName(name, std::size(name), prefix.c_str(), 1, pageNumber, 1)) {
            file.path = dataFolder;
            if (file.path.back() != L'/')
                file.path += L'/';
            file.path += name;
        }
    }
    if (file.path.empty())
        FileFailure();

    // Not through a link, and never blocking on something that is not a plain file.
    const FileDescriptor fd(::open(plat::ToUtf8(file.path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0
        || info.st_size > MaximumDevModeFile)
        FileFailure();
    file.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < file.bytes.size()) {
        const ssize_t got = ::read(fd.get(), file.bytes.data() + done, file.bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            FileFailure();
        done += static_cast<std::size_t>(got);
    }
    if (!isReadableDevMode(file.bytes))
        FileFailure();
    return file;
}

} // namespace vexa
