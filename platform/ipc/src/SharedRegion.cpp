/*
 * Creates, opens and removes the shared memory blocks behind kernel objects, named ones as files
 * in a private folder and unnamed ones in memory only. A holder of a named object keeps a shared
 * flock on its file, so getting the exclusive flock proves that nobody uses it. Named and the
 * destructor take the registry mutex first and the folder lock second, which makes looking up,
 * creating and removing a file one step for other threads and processes. PrepareBlock fills a new
 * block and stores its magic last; LockState and UnlockState then guard the block's state across
 * processes.
 */
#include "SharedRegion.h"

#include "IpcDirs.h"

#include "plat/ProcessWide.h"
#include "plat/Errors.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat::detail {

namespace {

// The named objects this process has open, one region per file, so the process holds
// each file through one descriptor (flocks belong to open files, not to processes).
struct Registry {
    std::mutex mutex;
    // The weak pointer keeps no region alive. The raw pointer tells a destructor whether the entry
    // is still its own or already belongs to a successor under the same path.
    std::map<std::string, std::pair<SharedRegion*, std::weak_ptr<SharedRegion>>> regions;
    std::set<std::string> sweptDirs;
};

Registry& TheRegistry()
{
    static auto* registry = plat::Kept(new Registry);
    return *registry;
}

bool SameName(const SharedBlock& block, const std::u16string& key)
{
    // The sizes are compared first, so memcmp reads no more than a valid key's length: 260 units
    // plus the scope letter and the colon, 262 in all. The whole key is compared because the file
    // name carries only part of its hash.
    if (block.nameUnits != key.size() || key.size() > kMaxObjectNameUnits + 2)
        return false;
    return std::memcmp(block.name, key.data(), key.size() * sizeof(char16_t)) == 0;
}

SharedBlock* MapBlock(int fd, LONG& error)
{
    // Maps only the block at the start of the file, not the data behind it.
    void* p = ::mmap(nullptr, BlockBytes(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        error = ErrorFromErrno(errno);
        return nullptr;
    }
    return static_cast<SharedBlock*>(p);
}

// posix_fallocate's answer over the whole file: 0, or the error (never EINTR).
int ReserveBlocks(int fd, std::uint64_t bytes)
{
    int result = 0;
    do
        result = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
    while (result == EINTR);
    return result;
}

bool PrepareBlock(SharedBlock& block, ObjectKind kind, const std::u16string& key, std::uint64_t dataSize,
                  const SharedRegion::Init& init, LONG& error)
{
    block.version = kBlockVersion;
    block.kind = static_cast<std::uint32_t>(kind);
    block.nameUnits = static_cast<std::uint32_t>(key.size());
    std::memcpy(block.name, key.data(), key.size() * sizeof(char16_t));
    // The data starts right after the block, on a page boundary, as mmap demands of a file offset.
    block.dataOffset = BlockBytes();
    block.dataSize = dataSize;
    if (!InitRobustMutex(&block.lock, false)) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    // Runs before the magic is stored, so a block whose init fails never looks ready.
    if (init && !init(block, error))
        return false;
    // Must stay the last store: a process that reads the magic with acquire order in Named then
    // also sees the fields written above.
    block.magic.store(kBlockMagic, std::memory_order_release);
    return true;
}

// Removes the files of objects nobody holds any more (left by processes that ended without
// closing them); under the folder lock. They would never be used again, only take room.
void SweepStale(const std::filesystem::path& dir)
{
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    // On success the DIR owns dirFd and closedir closes it; only on failure is it ours to close.
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // Only names of the form FileName makes are touched, which leaves out ".lock", "." and
        // "..".
        if (name.size() != 32 || name.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        int fd = ::openat(::dirfd(d), name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Succeeds only when no process holds the file. Objects open in this process are spared
        // too: their shared flock belongs to another open file and conflicts with this one. The
        // folder lock keeps others from being between opening a file and locking it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(d), name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

} // namespace

std::size_t BlockBytes()
{
    static const std::size_t bytes = [] {
        long page = ::sysconf(_SC_PAGESIZE);
        std::size_t p = page > 0 ? static_cast<std::size_t>(page) : 4096;
        // Rounds up to whole pages: with pages of 4096 bytes, a size of 4097 gives (4097 + 4095) /
        // 4096 * 4096 = 8192.
        return (sizeof(SharedBlock) + p - 1) / p * p;
    }();
    return bytes;
}

bool InitRobustMutex(pthread_mutex_t* mutex, bool recursive)
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    // Process-shared because the mutex lies in memory that several processes map; robust so that
    // the next locker is told of an owner that died instead of waiting for it.
    bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0
        && pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0
        && pthread_mutexattr_settype(&attr, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL) == 0
        && pthread_mutex_init(mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

std::shared_ptr<SharedRegion> SharedRegion::Named(const ObjectName& name, ObjectKind kind, bool create,
                                                  std::uint64_t dataSize, const Init& init, bool& existed)
{
    existed = false;
    LONG error = ERROR_SUCCESS;
    std::filesystem::path dir;
    if (!PrivateIpcDir("objects", dir, error)) {
        SetError(error);
        return nullptr;
    }
    auto path = dir / name.FileName();
    auto key = name.Key();

    // Declared before the locks: a region that is not handed out goes after they are released
    // (its destructor takes them).
    std::shared_ptr<SharedRegion> result;
    std::shared_ptr<SharedRegion> region;
    auto& reg = TheRegistry();
    std::lock_guard guard(reg.mutex);

    // Already open here: the live region is shared, and dataSize and init go unused. The same name
    // asked for as another kind fails.
    if (auto it = reg.regions.find(path.string()); it != reg.regions.end()) {
        // Empty when the last owner is gone but its destructor still waits for the registry mutex.
        // The code below then opens the file afresh and replaces the entry.
        if (auto live = it->second.second.lock()) {
            result = std::move(live);
            if (result->Block().kind != static_cast<std::uint32_t>(kind) || !SameName(result->Block(), key)) {
                SetError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
            return result;
        }
    }

    DirLock dirLock;
    if (!dirLock.Acquire(dir, error)) {
        SetError(error);
        return nullptr;
    }
    if (reg.sweptDirs.insert(dir.string()).second)
        SweepStale(dir); // once per process and folder

    region.reset(new SharedRegion);
    // With a path and a descriptor set, the destructor treats the region as named, also when a
    // check below fails and it is never handed out.
    region->m_path = path;
    region->m_dir = dir;

    // Three outcomes: no file, a file nobody holds, which is removed and then counts as missing,
    // or a live object. So a leftover file gives ERROR_FILE_NOT_FOUND when create is false.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody holds it: left behind by processes that ended. Never reuse it.
            ::unlink(path.c_str());
            ::close(fd);
            fd = -1;
        } else if (errno != EWOULDBLOCK) {
            SetError(ErrorFromErrno(errno));
            ::close(fd);
            return nullptr;
        }
    } else if (errno != ENOENT) {
        SetError(ErrorFromErrno(errno));
        return nullptr;
    }

    if (fd >= 0) {
        // A live object: check it before trusting it.
        region->m_fd = fd;
        struct stat st {};
        // The size is checked before mapping, because touching a mapped page beyond the end of the
        // file raises SIGBUS.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
            || static_cast<std::uint64_t>(st.st_size) < BlockBytes()) {
            SetError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        region->m_block = MapBlock(fd, error);
        if (!region->m_block) {
            SetError(error);
            return nullptr;
        }
        region->m_blockBytes = BlockBytes();
        const SharedBlock& b = region->Block();
        // The file size is known to be at least BlockBytes(), so the subtraction cannot wrap. With
        // a block of 4096 bytes and a file of 12288, dataSize may be at most 8192.
        if (b.magic.load(std::memory_order_acquire) != kBlockMagic || b.version != kBlockVersion
            || b.kind != static_cast<std::uint32_t>(kind) || !SameName(b, key) || b.dataOffset != BlockBytes()
            || b.dataSize > static_cast<std::uint64_t>(st.st_size) - BlockBytes()) {
            SetError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Taken while the folder lock is still held; otherwise another process could find the file
        // unheld and remove it before we count as a holder.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            SetError(ErrorFromErrno(errno));
            return nullptr;
        }
        // Device and inode are the same in every process that opens this file, unlike the address
        // of a mapping.
        region->m_key = { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino) };
        existed = true;
    } else {
        if (!create) {
            SetError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            SetError(ErrorFromErrno(errno));
            return nullptr;
        }
        region->m_fd = fd;
        // Removes the unfinished file while the folder lock is held, so no other process meets it.
        // The error code is worked out before the call, as unlink may change errno.
        auto fail = [&](LONG code) {
            ::unlink(path.c_str());
            SetError(code);
            return nullptr;
        };
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
            return fail(ErrorFromErrno(errno));
        // Compared by subtraction, since adding first could wrap; the sum must also fit the signed
        // off_t.
        if (dataSize > static_cast<std::uint64_t>(INT64_MAX) - BlockBytes())
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        if (::ftruncate(fd, static_cast<off_t>(BlockBytes() + dataSize)) != 0)
            return fail(errno == EFBIG || errno == EINVAL ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(errno));
        // The file's blocks are taken before it is mapped: a file system without room for them
        // fails here, where a write through the mapping would end the process with SIGBUS.
        if (const int reserved = ReserveBlocks(fd, BlockBytes() + dataSize); reserved != 0)
            return fail(reserved == ENOSPC || reserved == EDQUOT ? ERROR_DISK_FULL
                    : reserved == EFBIG                          ? ERROR_NOT_ENOUGH_MEMORY
                                                                 : ErrorFromErrno(reserved));
        region->m_block = MapBlock(fd, error);
        if (!region->m_block)
            return fail(error);
        region->m_blockBytes = BlockBytes();
        if (!PrepareBlock(region->Block(), kind, key, dataSize, init, error))
            return fail(error);
        struct stat st {};
        ::fstat(fd, &st);
        region->m_key = { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino) };
    }
    // Registered only when complete; this also overwrites an expired entry for the same path.
    reg.regions[path.string()] = { region.get(), region };
    return region;
}

std::shared_ptr<SharedRegion> SharedRegion::Anonymous(ObjectKind kind, std::uint64_t dataSize, const Init& init)
{
    std::shared_ptr<SharedRegion> region(new SharedRegion);
    LONG error = ERROR_SUCCESS;
    // No path is set in this function, so the destructor leaves the registry and the folder alone.
    // Without data there is no descriptor either, just a block in anonymous memory.
    if (dataSize > 0) {
        // Views of an unnamed mapping must share their pages: back it with a memory file.
        int fd = ::memfd_create("qelplat-mapping", MFD_CLOEXEC);
        if (fd < 0) {
            SetError(ErrorFromErrno(errno));
            return nullptr;
        }
        region->m_fd = fd;
        if (dataSize > static_cast<std::uint64_t>(INT64_MAX) - BlockBytes()
            || ::ftruncate(fd, static_cast<off_t>(BlockBytes() + dataSize)) != 0) {
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        region->m_block = MapBlock(fd, error);
    } else {
        void* p = ::mmap(nullptr, BlockBytes(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            error = ErrorFromErrno(errno);
        else
            region->m_block = static_cast<SharedBlock*>(p);
    }
    if (!region->m_block) {
        SetError(error);
        return nullptr;
    }
    region->m_blockBytes = BlockBytes();
    // Not tied to a file, so the block's address in this process serves as the key.
    region->m_key = { 0, reinterpret_cast<std::uintptr_t>(region->m_block) };
    if (!PrepareBlock(region->Block(), kind, u"", dataSize, init, error)) {
        SetError(error);
        return nullptr;
    }
    return region;
}

SharedRegion::~SharedRegion()
{
    if (!m_path.empty() && m_fd >= 0) {
        auto& reg = TheRegistry();
        std::lock_guard guard(reg.mutex);
        // Another thread may have opened the name again after our last owner went; its entry must
        // stay.
        if (auto it = reg.regions.find(m_path.string()); it != reg.regions.end() && it->second.first == this)
            reg.regions.erase(it);
        LONG error = 0;
        DirLock dirLock;
        // Without the lock the file stays; whoever finds it unheld later removes it.
        if (dirLock.Acquire(m_dir, error) && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            // The path may lead to another file by now: after a failed creation our file is
            // already unlinked, and another process can create a new one before this runs. Only
            // the file we hold is removed.
            struct stat mine {}, named {};
            if (::fstat(m_fd, &mine) == 0 && ::stat(m_path.c_str(), &named) == 0 && mine.st_ino == named.st_ino
                && mine.st_dev == named.st_dev)
                ::unlink(m_path.c_str());
        }
        ::close(m_fd);
        // Keeps the close below from running again on a number that may already belong to another
        // file.
        m_fd = -1;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    // A pinned block stays mapped, so pointers into it remain usable after the region is gone.
    if (m_block && !m_pinned.load())
        ::munmap(m_block, m_blockBytes);
}

bool SharedRegion::LockState()
{
    // Held for a few instructions at a time; the limit only guards against a stopped holder,
    // so the real-time clock does (and thread checkers understand this call).
    timespec until {};
    ::clock_gettime(CLOCK_REALTIME, &until);
    // pthread_mutex_timedlock takes a point in time, not a duration, hence now plus 10 seconds.
    until.tv_sec += 10;
    int r = pthread_mutex_timedlock(&m_block->lock, &until);
    if (r == EOWNERDEAD) {
        // A process died holding it for a few instructions; the fields are whole words.
        pthread_mutex_consistent(&m_block->lock);
        r = 0;
    }
    if (r == 0)
        return true;
    SetError(r == ETIMEDOUT ? ERROR_TIMEOUT : ERROR_INVALID_HANDLE);
    return false;
}

void SharedRegion::UnlockState()
{
    // Only for the thread whose LockState returned true; a robust mutex refuses to be unlocked by
    // another.
    pthread_mutex_unlock(&m_block->lock);
}

} // namespace plat::detail
