#pragma once
// Writing a file that must never be seen half written or by the wrong reader (a key, a password,
// a token, a certificate): the bytes go into a new file of a fresh name in the target's folder,
// created the owner's alone (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600), written, flushed to the
// disk and renamed over the target. Whatever lies at the target (an older file, a link) is
// replaced, never written through; the target holds either what it held before or every new
// byte, and on a failure the new file is removed.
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

// The secret `size` bytes at `data` as the file `path`, mode 0600. The last error tells why
// when the outcome is not Written.
WriteOutcome WriteSecretFile(const std::filesystem::path& path, const void* data, std::size_t size);

// The same with the bytes handed over in pieces: `fill` passes them to `write` in order and
// returns false to give up (Stopped).
WriteOutcome WriteSecretFile(const std::filesystem::path& path, const std::function<bool(const WriteChunk& write)>& fill);

} // namespace plat
