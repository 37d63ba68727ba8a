#pragma once
// Replacing a file so that no reader ever sees it half written (an installed plug-in) or sees
// it at all when it is not theirs (a key, a password, a token, a certificate): the bytes go into
// a new file of a fresh name in the target's folder, created the owner's alone (O_CREAT | O_EXCL
// | O_NOFOLLOW, mode 0600), written, flushed to the disk, given its permissions and renamed over
// the target. Whatever lies at the target (an older file, a link) is replaced, never written
// through; the target holds either what it held before or every new byte, and on a failure the
// new file is removed.
#include <cstddef>
#include <filesystem>
#include <functional>

namespace plat {

enum class WriteOutcome {
    Written,      // the target holds every byte
    CannotCreate, // the folder cannot be opened, or no new file made in it; the target as it was
    Failed,       // a write, flush or rename failed; the target as it was
    Stopped,      // the producer gave up; the target as it was
};

// Takes the next bytes of the file; false when they could not be written.
using WriteChunk = std::function<bool(const unsigned char* data, std::size_t size)>;

// `path` replaced by the bytes `fill` passes to `write`, in order; `fill` returns false to give
// up (Stopped). The file gets exactly `permissions` (whatever the umask) just before it takes
// the target's place. The last error tells why when the outcome is not Written.
WriteOutcome ReplaceFileCarefully(const std::filesystem::path& path, std::filesystem::perms permissions,
    const std::function<bool(const WriteChunk& write)>& fill);

// The secret `size` bytes at `data` as the file `path`, mode 0600. The last error tells why
// when the outcome is not Written.
WriteOutcome WriteSecretFile(const std::filesystem::path& path, const void* data, std::size_t size);

} // namespace plat
