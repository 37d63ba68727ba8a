#include "BandStore.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace pdlhost {

BandStore::~BandStore()
{
    for (const int fd : m_fd)
        if (fd >= 0)
            ::close(fd);
}

bool BandStore::open()
{
    const char* dir = std::getenv("TMPDIR");
    for (int& fd : m_fd) {
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/qelpdlbands-XXXXXX";
        fd = mkstemp(path.data());
        if (fd < 0)
            return false;
        unlink(path.c_str());
    }
    return true;
}

namespace {

bool writeAll(int fd, const uint8_t* data, size_t size, uint64_t offset)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, off_t(offset));
        if (n <= 0)
            return false;
        data += n, size -= size_t(n), offset += uint64_t(n);
    }
    return true;
}

bool readAll(int fd, uint8_t* data, size_t size, uint64_t offset)
{
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, off_t(offset));
        if (n <= 0)
            return false;
        data += n, size -= size_t(n), offset += uint64_t(n);
    }
    return true;
}

} // namespace

bool BandStore::put(int32_t first, const uint8_t* const* planes, int planeCount, int32_t count, int32_t lineBytes)
{
    if (m_fd[kFiles - 1] < 0 || count <= 0 || lineBytes <= 0 || planeCount <= 0)
        return false;
    const uint64_t planeBytes = uint64_t(count) * uint64_t(lineBytes);
    Entry e;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        Entry& kept = m_strips[first];
        // In place when the strip's earlier slot holds it, else at the end of its file (the
        // strips of a page in turn in each file, so neighbours go to different ones).
        if (kept.planes == 0
            || planeBytes * uint64_t(planeCount)
                > uint64_t(kept.planes) * uint64_t(kept.lines) * uint64_t(kept.lineBytes)) {
            kept.file = int(m_strips.size() % kFiles);
            kept.offset = m_end[kept.file];
            m_end[kept.file] += planeBytes * uint64_t(planeCount);
        }
        kept.planes = planeCount, kept.lines = count, kept.lineBytes = lineBytes;
        e = kept;
    }
    for (int p = 0; p < planeCount; ++p)
        if (!writeAll(m_fd[e.file], planes[p], size_t(planeBytes), e.offset + uint64_t(p) * planeBytes))
            return false;
    return true;
}

bool BandStore::load(int32_t first, uint8_t* const* planes, int planeCount, int32_t count, int32_t lineBytes)
{
    Entry e;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        const auto it = m_strips.find(first);
        if (it == m_strips.end())
            return true;
        e = it->second;
    }
    const uint64_t planeBytes = uint64_t(e.lines) * uint64_t(e.lineBytes);
    const int shared = std::min(planeCount, e.planes);
    // The same line size: straight into the planes; else through a line-sized copy.
    if (e.lineBytes == lineBytes && e.lines <= count) {
        for (int p = 0; p < shared; ++p)
            if (!readAll(m_fd[e.file], planes[p], size_t(planeBytes), e.offset + uint64_t(p) * planeBytes))
                return false;
        return true;
    }
    std::vector<uint8_t> line(size_t(e.lineBytes));
    const size_t bytes = size_t(std::min(lineBytes, e.lineBytes));
    for (int p = 0; p < shared; ++p)
        for (int32_t l = 0; l < std::min(count, e.lines); ++l) {
            if (!readAll(m_fd[e.file], line.data(), line.size(),
                    e.offset + uint64_t(p) * planeBytes + uint64_t(l) * uint64_t(e.lineBytes)))
                return false;
            std::copy_n(line.data(), bytes, planes[p] + size_t(l) * size_t(lineBytes));
        }
    return true;
}

void BandStore::drop(int32_t first)
{
    Entry e;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        const auto it = m_strips.find(first);
        if (it == m_strips.end())
            return;
        e = it->second;
        m_strips.erase(it);
    }
    const uint64_t bytes = uint64_t(e.planes) * uint64_t(e.lines) * uint64_t(e.lineBytes);
    // A file system without holes keeps the room until the file closes.
    if (m_fd[e.file] >= 0 && bytes > 0)
        (void)::fallocate(m_fd[e.file], FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(e.offset), off_t(bytes));
}

} // namespace pdlhost
