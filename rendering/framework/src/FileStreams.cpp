#include <algorithm>
#include <cstring>

#include "plat/AccessRights.h"
#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/Text.h"
#include "quorb/Exceptions.h"
#include "quorb/Namespace.h"
#include "quorb/io/Streams.h"
#include "quorb/logging/Logging.h"

namespace quorb::io {

namespace {

constexpr std::uint64_t kMaxCount = 0xFFFFFFFFu;

// Operates on a descriptor the stream owns, through the platform's file calls.
plat::File Borrow(int fd) { return plat::File(fd); }

int OpenDescriptor(const char* path, plat::DWORD access, file_share_type share, plat::DWORD disposition)
{
    if (!path) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return -1;
    }
    plat::File file = plat::CreateFileW(plat::FromUtf8(path).c_str(), access,
        static_cast<plat::DWORD>(share) & 3u, disposition, plat::FILE_ATTRIBUTE_NORMAL);
    return file.IsValid() ? file.Release() : -1;
}

plat::DWORD Disposition(file_mode_type mode)
{
    switch (mode) {
    case mode_create:
        return plat::CREATE_ALWAYS;
    case mode_create_new:
        return plat::CREATE_NEW;
    case mode_open:
        return plat::OPEN_EXISTING;
    case mode_truncate:
        return plat::TRUNCATE_EXISTING;
    default:
        return plat::OPEN_ALWAYS;
    }
}

} // namespace

FileBaseStream::FileBaseStream(int fd) : m_fd(fd)
{
    if (m_fd < 0)
        RaiseLastError();
}

FileBaseStream::~FileBaseStream()
{
    if (m_fd >= 0)
        Borrow(m_fd).Close();
}

void FileBaseStream::RaiseLastError()
{
    m_error = true;
    const plat::DWORD code = plat::GetLastError();
    logging::variadic_log log { &CurrentNS::NS().Logger(), 200, "InputFileStream", nullptr, 0 };
    log("System error %ud", code);
    if (code == static_cast<plat::DWORD>(plat::ERROR_INVALID_HANDLE))
        throw ObjectDisposedException();
    throw IOException(static_cast<unsigned int>(code));
}

std::uint64_t FileBaseStream::Length()
{
    plat::File file = Borrow(m_fd);
    plat::LONGLONG size = 0;
    const bool ok = file.GetSize(&size);
    file.Release();
    if (!ok)
        RaiseLastError();
    return static_cast<std::uint64_t>(size);
}

std::uint64_t FileBaseStream::Seek(std::int64_t offset, seek_origin_type origin)
{
    const plat::DWORD method = origin == origin_begin ? plat::FILE_BEGIN
        : origin == origin_end                         ? plat::FILE_END
                                                       : plat::FILE_CURRENT;
    plat::File file = Borrow(m_fd);
    plat::LONGLONG position = 0;
    const bool ok = file.Seek(offset, method, &position);
    file.Release();
    if (!ok)
        RaiseLastError();
    if (offset == 0 && method == plat::FILE_END) {
        m_endOfStream = true;
        m_error = false;
    } else if (!(offset == 0 && method == plat::FILE_CURRENT)) {
        m_endOfStream = false;
        m_error = false;
    }
    return static_cast<std::uint64_t>(position);
}

std::uint64_t FileBaseStream::Position() { return Seek(0, origin_current); }

void FileBaseStream::Close()
{
    if (m_fd >= 0)
        Borrow(m_fd).Close();
    m_fd = -1;
}

InputFileStream::InputFileStream(const char* path, file_share_type share)
    : FileBaseStream(OpenDescriptor(path, plat::GENERIC_READ, share, plat::OPEN_EXISTING))
{
}

stream_size InputFileStream::Read(void* destination, stream_size count)
{
    if (count == 0)
        throw ArgumentException("count", "Read count is 0");
    plat::File file = Borrow(Descriptor());
    plat::DWORD read = 0;
    const bool ok = file.Read(destination, count, &read);
    file.Release();
    if (!ok)
        RaiseLastError();
    SetEndOfStream(read == 0);
    return read;
}

stream_size InputFileStream::Read(const qel_array_type<void>& array)
{
    return Read(array.data, static_cast<stream_size>(std::min<std::uint64_t>(array.size, kMaxCount)));
}

stream_size InputFileStream::Read(nio::IBuffer& buffer, stream_size count)
{
    if (!buffer.HasArray())
        throw ArgumentException("buffer", "Buffer must have array");
    const std::uint64_t position = buffer.Position();
    const std::uint64_t capacity = buffer.Capacity();
    if (capacity < position)
        throw ArgumentOutOfRangeException("buffer", "Position beyond capacity");
    const auto k = static_cast<stream_size>(std::min<std::uint64_t>(capacity - position, count));
    if (k == 0)
        return 0;
    const stream_size read = Read(static_cast<std::uint8_t*>(buffer.GetArray().data) + position, k);
    buffer.Limit(position + read);
    // Limit() moves a position at or past the new limit to 0; the read bytes start at position.
    buffer.Position(position);
    return read;
}

stream_size InputFileStream::Available()
{
    const std::uint64_t length = Length();
    const std::uint64_t position = Position();
    if (position >= length)
        return 0;
    return static_cast<stream_size>(std::min(length - position, kMaxCount));
}

void InputFileStream::Mark(stream_size) { m_markPosition = Position(); }

void InputFileStream::Reset() { Seek(static_cast<std::int64_t>(m_markPosition), origin_begin); }

stream_size InputFileStream::Skip(stream_size count)
{
    const std::uint64_t before = Position();
    return static_cast<stream_size>(Seek(count, origin_current) - before);
}

OutputFileStream::OutputFileStream(const char* path, file_mode_type mode, file_share_type share)
    : FileBaseStream(OpenDescriptor(path, plat::GENERIC_WRITE, share, Disposition(mode)))
{
    if (mode == mode_append)
        Seek(0, origin_end);
}

stream_size OutputFileStream::Write(const void* source, stream_size count)
{
    plat::File file = Borrow(Descriptor());
    plat::DWORD written = 0;
    const bool ok = file.Write(source, count, &written);
    file.Release();
    if (!ok)
        RaiseLastError();
    return written;
}

stream_size OutputFileStream::Write(const qel_array_type<const void>& array)
{
    return Write(array.data, static_cast<stream_size>(std::min<std::uint64_t>(array.size, kMaxCount)));
}

stream_size OutputFileStream::Write(nio::IConstBuffer& buffer, stream_size count)
{
    if (!buffer.HasArray())
        throw ArgumentException("buffer", "Buffer must have array");
    const std::uint64_t position = buffer.Position();
    const auto k = static_cast<stream_size>(std::min<std::uint64_t>(buffer.Remaining(), count));
    const stream_size written =
        Write(static_cast<const std::uint8_t*>(buffer.GetConstArray().data) + position, k);
    buffer.Position(position + written);
    return written;
}

void OutputFileStream::Flush()
{
    plat::File file = Borrow(Descriptor());
    const bool ok = file.Flush();
    file.Release();
    if (!ok)
        RaiseLastError();
}

} // namespace quorb::io
