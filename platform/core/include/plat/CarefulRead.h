#pragma once
// Reading a file that other hands may have prepared (a page file, a DEVMODE file, a key or a
// certificate file, a file the user picked): opened without following a link (unless the rules
// say so) and without waiting for a writer (a FIFO opens and is refused), only a regular file
// within the size bounds is read, exactly the size it had when it was opened (one that shrinks or
// grows meanwhile is Changed); interrupted and short reads are carried on.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace plat {

enum class ReadOutcome {
    Read,       // every byte
    CannotOpen, // missing, a symbolic link, no permission
    NotRegular, // a folder, a FIFO, a device
    NotOurs,    // the rules ask for the user's own file and it is not (or others may read it)
    WrongSize,  // outside minBytes..maxBytes
    Changed,    // shorter or longer than when it was opened
    Failed,     // a read error
    Stopped,    // the consumer refused a chunk
};

struct ReadRules {
    std::uint64_t maxBytes { 0 };
    std::uint64_t minBytes { 0 };
    // The effective user's file.
    bool usersOwn { false };
    // The effective user's file, and no permission for group or others (a secret).
    bool ownerOnly { false };
    // A link is followed to its target (a file the user picked); the target must still be a
    // regular file within the bounds.
    bool followLinks { false };
};

// The whole file into `bytes` (cleared first, and cleared again unless Read).
ReadOutcome ReadFileCarefully(const std::filesystem::path& path, const ReadRules& rules,
    std::vector<unsigned char>& bytes);

// The file handed on in pieces of at most `chunk` bytes; `take` returning false stops the read.
// `closeFailed`, when given, tells whether closing the file opened reported an error (the outcome
// does not change with it).
ReadOutcome ReadFileCarefully(const std::filesystem::path& path, const ReadRules& rules, std::size_t chunk,
    const std::function<bool(const unsigned char* data, std::size_t size)>& take, bool* closeFailed = nullptr);

} // namespace plat
