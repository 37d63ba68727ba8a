/*
 * Reads a regular file in pieces and reports the result as a ReadOutcome. Both ReadFileCarefully
 * overloads go through Read, which opens and closes the descriptor, and ReadOpened, which checks
 * the opened file against the rules before a byte is handed out. The piecewise overload delivers
 * data before the outcome is known, so its caller must drop what it took unless the outcome is
 * Read.
 */
#include "plat/CarefulRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileInternal.h"

namespace plat {
namespace {

ssize_t ReadSome(int fd, unsigned char* into, std::size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, into, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ReadOutcome ReadOpened(const OwnedDescriptor& fd, const ReadRules& rules, std::size_t chunk,
    const std::function<void(std::uint64_t size)>& begin,
    const std::function<bool(const unsigned char* data, std::size_t size)>& take)
{
    // The checks use the open descriptor, not the path, so the file checked is the file read even
    // if the path is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return ReadOutcome::Failed;
    if (!S_ISREG(info.st_mode))
        return ReadOutcome::NotRegular;
    if ((rules.usersOwn || rules.ownerOnly) && info.st_uid != ::geteuid())
        return ReadOutcome::NotOurs;
    // Mode 0640 & 077 leaves 040 and is refused; 0600 leaves 0 and passes.
    if (rules.ownerOnly && (info.st_mode & 077) != 0)
        return ReadOutcome::NotOurs;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size < rules.minBytes || size > rules.maxBytes)
        return ReadOutcome::WrongSize;
    if (begin)
        begin(size);
    // A chunk of 0 still gives one byte, as a zero-length read would pass for a shortened file; 1
    // MiB is the ceiling. A chunk of 65536 for a 100-byte file gives 100 bytes.
    struct Buffer {
        std::vector<unsigned char> bytes;
        // The pieces of a secret do not stay in freed memory.
        ~Buffer() { ::explicit_bzero(bytes.data(), bytes.size()); }
    } piece { std::vector<unsigned char>(std::clamp<std::uint64_t>(std::min<std::uint64_t>(chunk, size), 1, 1 << 20)) };
    std::vector<unsigned char>& buffer = piece.bytes;
    std::uint64_t left = size;
    while (left > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const ssize_t n = ReadSome(fd.get(), buffer.data(), wanted);
        if (n < 0)
            return ReadOutcome::Failed;
        // The file became shorter than fstat reported.
        if (n == 0)
            return ReadOutcome::Changed;
        left -= static_cast<std::uint64_t>(n);
        if (!take(buffer.data(), static_cast<std::size_t>(n)))
            return ReadOutcome::Stopped;
    }
    // Nothing may follow the size found at the start.
    unsigned char extra = 0;
    const ssize_t n = ReadSome(fd.get(), &extra, 1);
    if (n != 0)
        return n > 0 ? ReadOutcome::Changed : ReadOutcome::Failed;
    return ReadOutcome::Read;
}

ReadOutcome Read(const std::filesystem::path& path, const ReadRules& rules, std::size_t chunk,
    const std::function<void(std::uint64_t size)>& begin,
    const std::function<bool(const unsigned char* data, std::size_t size)>& take, bool* closeFailed)
{
    if (closeFailed)
        *closeFailed = false;
    const int links = rules.followLinks ? 0 : O_NOFOLLOW;
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; ReadOpened then refuses it
    // as not regular.
    OwnedDescriptor fd(::open(path.c_str(), O_RDONLY | links | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return ReadOutcome::CannotOpen;
    const ReadOutcome outcome = ReadOpened(fd, rules, chunk, begin, take);
    if (!fd.close() && closeFailed)
        *closeFailed = true;
    return outcome;
}

} // namespace

ReadOutcome ReadFileCarefully(const std::filesystem::path& path, const ReadRules& rules, std::size_t chunk,
    const std::function<bool(const unsigned char* data, std::size_t size)>& take, bool* closeFailed)
{
    return Read(path, rules, chunk, nullptr, take, closeFailed);
}

ReadOutcome ReadFileCarefully(const std::filesystem::path& path, const ReadRules& rules,
    std::vector<unsigned char>& bytes)
{
    bytes.clear();
    // One allocation of the size found at the start, so no copy of a secret is left in memory
    // given back by a growing buffer.
    const ReadOutcome outcome = Read(
        path, rules, 1 << 16, [&](std::uint64_t size) { bytes.reserve(static_cast<std::size_t>(size)); },
        [&](const unsigned char* data, std::size_t size) {
            // Never reallocates: the pieces add up to at most the size reserved.
            bytes.insert(bytes.end(), data, data + size);
            return true;
        },
        nullptr);
    // Wiped before clear(), which sets size() to 0 and would leave nothing to wipe.
    if (outcome != ReadOutcome::Read && !bytes.empty()) {
        ::explicit_bzero(bytes.data(), bytes.size());
        bytes.clear();
    }
    return outcome;
}

} // namespace plat
