#pragma once
// The memory behind an event, semaphore, mutex or file mapping.
//
// A named object is a file <root>/ipc/objects/<hash of the name>: its first page holds the
// SharedBlock (state, robust locks, futex word), the data of a file mapping follows. Every
// process that holds a handle on the object keeps the file open with a shared flock. The
// last process to let go (or the first creator after everyone died) removes the file, so an
// object lives exactly as long as some live process has a handle on it: the kernel drops the
// flocks of a process that ends in any way, and a file nobody holds is stale and never
// opened again. Creating, opening and removing happen under <root>/ipc/objects/.lock.
//
// An unnamed object lives in anonymous memory of the process.
#include "HandleTable.h"
#include "ObjectName.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <pthread.h>

namespace plat::detail {

inline constexpr std::uint32_t kBlockMagic = 0x4A424F51; // "QOBJ"
inline constexpr std::uint32_t kBlockVersion = 1;

struct SharedBlock {
    std::atomic<std::uint32_t> magic; // set last, when the block is complete
    std::uint32_t version;
    std::uint32_t kind;
    std::uint32_t nameUnits;
    char16_t name[kMaxObjectNameUnits + 4]; // ObjectName::Key()
    std::uint64_t dataOffset;
    std::uint64_t dataSize;
    pthread_mutex_t lock; // robust, guards the fields below
    WakeWord seq;         // bumped whenever the object may have become signalled
    std::uint32_t manualReset;
    std::uint32_t signaled;
    std::int32_t count;
    std::int32_t maximum;
    std::uint32_t abandonedPending; // a wait for all gave an abandoned mutex back
    std::uint32_t protect;
    pthread_mutex_t owner; // the Win32 mutex itself: robust, recursive
};

class SharedRegion {
public:
    using Init = std::function<bool(SharedBlock& block, LONG& error)>;

    // Opens the object of `name`, or creates it when `create` and it does not exist; `init`
    // fills a new block before any other process can see it. `existed` tells which.
    // Null with the error set (ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE for another kind, ...).
    static std::shared_ptr<SharedRegion> Named(const ObjectName& name, ObjectKind kind, bool create,
                                               std::uint64_t dataSize, const Init& init, bool& existed);
    static std::shared_ptr<SharedRegion> Anonymous(ObjectKind kind, std::uint64_t dataSize, const Init& init);

    ~SharedRegion();
    SharedRegion(const SharedRegion&) = delete;
    SharedRegion& operator=(const SharedRegion&) = delete;

    SharedBlock& Block() const { return *m_block; }
    // The file (or memory file) whose bytes from DataOffset on are a mapping's data.
    int DataFd() const { return m_fd; }
    std::uint64_t DataOffset() const { return m_block->dataOffset; }
    std::uint64_t DataSize() const { return m_block->dataSize; }
    // Keeps the block mapped until the process ends: a thread of ours may own its mutex,
    // and the kernel marks the mutex abandoned through that mapping when the thread ends.
    void Pin() { m_pinned.store(true); }
    std::pair<std::uint64_t, std::uint64_t> Key() const { return m_key; }

    // The block's lock; false with the error set when it cannot be had within 10 s.
    bool LockState();
    void UnlockState();

private:
    SharedRegion() = default;

    std::filesystem::path m_path; // empty for unnamed objects
    std::filesystem::path m_dir;
    int m_fd { -1 };
    SharedBlock* m_block { nullptr };
    std::size_t m_blockBytes { 0 };
    std::atomic<bool> m_pinned { false };
    std::pair<std::uint64_t, std::uint64_t> m_key {};
};

// Robust, process-shared; `recursive` for Win32 mutexes.
bool InitRobustMutex(pthread_mutex_t* mutex, bool recursive);
// Page-rounded size of the block: where a mapping's data starts.
std::size_t BlockBytes();

} // namespace plat::detail
