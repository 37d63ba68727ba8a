#include "BandStore.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace pdlhost {

BandStore::~BandStore()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool BandStore::open()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/qelpdlbands-XXXXXX";
    m_fd = mkstemp(path.data());
    if (m_fd < 0)
        return false;
    unlink(path.c_str());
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
    if (m_fd < 0 || count <= 0 || lineBytes <= 0 || planeCount <= 0)
        return false;
    const size_t planeBytes = size_t(count) * size_t(lineBytes);
    m_plain.resize(planeBytes * size_t(planeCount));
    for (int p = 0; p < planeCount; ++p)
        std::copy_n(planes[p], planeBytes, m_plain.begin() + long(size_t(p) * planeBytes));
    uLongf coded = compressBound(uLong(m_plain.size()));
    m_coded.resize(coded);
    // The fastest level: a drawing's strips are mostly paper.
    if (compress2(m_coded.data(), &coded, m_plain.data(), uLong(m_plain.size()), 1) != Z_OK)
        return false;
    Entry& e = m_strips[first];
    // In place when the strip's earlier slot holds it, else at the end of the file.
    if (e.size == 0 || coded > e.size) {
        e.offset = m_end;
        m_end += coded;
    }
    e.size = coded, e.planes = planeCount, e.lines = count, e.lineBytes = lineBytes;
    return writeAll(m_fd, m_coded.data(), coded, e.offset);
}

bool BandStore::load(int32_t first, uint8_t* const* planes, int planeCount, int32_t count, int32_t lineBytes)
{
    const auto it = m_strips.find(first);
    if (it == m_strips.end())
        return true;
    const Entry& e = it->second;
    const size_t planeBytes = size_t(e.lines) * size_t(e.lineBytes);
    m_coded.resize(e.size);
    uLongf plain = uLongf(planeBytes * size_t(e.planes));
    m_plain.resize(plain);
    if (!readAll(m_fd, m_coded.data(), e.size, e.offset)
        || uncompress(m_plain.data(), &plain, m_coded.data(), uLong(e.size)) != Z_OK || plain != m_plain.size())
        return false;
    const size_t bytes = size_t(std::min(lineBytes, e.lineBytes));
    for (int p = 0; p < std::min(planeCount, e.planes); ++p)
        for (int32_t l = 0; l < std::min(count, e.lines); ++l)
            std::copy_n(m_plain.data() + size_t(p) * planeBytes + size_t(l) * size_t(e.lineBytes), bytes,
                planes[p] + size_t(l) * size_t(lineBytes));
    return true;
}

} // namespace pdlhost
