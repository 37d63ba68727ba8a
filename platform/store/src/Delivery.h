#pragma once
// Putting a job's data in place: a temporary file beside the target, filled, flushed and then
// renamed onto the target, so the target is either the old file or the whole new one.
#include <cstdint>
#include <filesystem>
#include <string>

#include "plat/WinTypes.h"

namespace plat::store {

// The error of a failed write of job data: a full file system (or quota) is ERROR_DISK_FULL.
LONG WriteErrorFromErrno(int err) noexcept;

// ERROR_ACCESS_DENIED when the path lies in the spool folder (or below it), else ERROR_SUCCESS.
// Symbolic links of the folders on the way are followed; the last part is taken as it stands.
LONG CheckOutsideSpoolFolder(const std::filesystem::path& target);

class Delivery {
public:
    Delivery() = default;
    ~Delivery(); // removes the temporary file unless it was published
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    // Checks the absolute target (outside the spool folder; a regular file or nothing) and creates
    // the temporary file beside it with a new name (O_EXCL, so a link planted there is refused).
    LONG Prepare(const std::filesystem::path& target, std::uint32_t jobId);
    // Copies everything of `from` (from its start) into the temporary file and flushes it.
    LONG CopyFrom(int from);
    // Renames the temporary file onto the target.
    LONG Publish();

private:
    void Discard() noexcept;

    int m_dir { -1 };
    int m_file { -1 };
    std::string m_tempName;
    std::string m_targetName;
    bool m_published { false };
};

} // namespace plat::store
