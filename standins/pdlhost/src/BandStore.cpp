#include "BandStore.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/uio.h>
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

constexpr uint64_t kBytes = 0x0101010101010101ull; // a byte in every byte of a word

inline uint64_t word(const uint8_t* at)
{
    uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

// The byte every byte of the block at `p` is, or kLiteral. Most blocks of a drawing differ in
// their first word already.
inline uint32_t blockFill(const uint8_t* p)
{
    const uint64_t first = word(p);
    if (first != p[0] * kBytes)
        return BandStore::kLiteral;
    uint64_t other = 0;
    for (size_t k = 8; k < BandStore::kBlockBytes; k += 8)
        other |= word(p + k) ^ first;
    return other == 0 ? p[0] : BandStore::kLiteral;
}

// A whole transfer of `count` vectors at `offset` (IOV_MAX at a time, again after a short one;
// the vectors are stepped over what is done).
template <typename Transfer>
bool transferAll(Transfer transfer, int fd, iovec* v, size_t count, uint64_t offset)
{
    while (count > 0 && v->iov_len == 0)
        ++v, --count;
    while (count > 0) {
        const ssize_t n = transfer(fd, v, int(std::min<size_t>(count, IOV_MAX)), off_t(offset));
        if (n <= 0)
            return false;
        offset += uint64_t(n);
        size_t left = size_t(n);
        while (count > 0 && left >= v->iov_len)
            left -= v->iov_len, ++v, --count;
        if (count > 0)
            v->iov_base = static_cast<uint8_t*>(v->iov_base) + left, v->iov_len -= left;
    }
    return true;
}

} // namespace

std::unique_ptr<BandStore::Scratch> BandStore::takeScratch()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (!m_spare.empty()) {
            std::unique_ptr<Scratch> s = std::move(m_spare.back());
            m_spare.pop_back();
            return s;
        }
    }
    return std::make_unique<Scratch>();
}

void BandStore::giveBack(std::unique_ptr<Scratch> scratch)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_spare.push_back(std::move(scratch));
}

bool BandStore::put(int32_t first, const uint8_t* const* planes, int planeCount, int32_t count, int32_t lineBytes)
{
    if (m_fd[kFiles - 1] < 0 || count <= 0 || lineBytes <= 0 || planeCount <= 0 || planeCount > kMaxPlanes)
        return false;
    const uint64_t planeBytes = uint64_t(count) * uint64_t(lineBytes);
    std::unique_ptr<Scratch> scratch = takeScratch();
    Scratch& s = *scratch;
    s.spans.clear();
    Entry e;
    e.planes = planeCount, e.lines = count, e.lineBytes = lineBytes;
    for (int p = 0; p < planeCount && planeBytes <= UINT32_MAX; ++p) {
        const size_t start = s.spans.size();
        uint64_t literal = 0;
        for (uint64_t at = 0; at < planeBytes;) {
            const uint64_t n = std::min<uint64_t>(kBlockBytes, planeBytes - at);
            const uint32_t fill = n == kBlockBytes ? blockFill(planes[p] + at) : kLiteral;
            if (s.spans.size() > start && s.spans.back().fill == fill)
                s.spans.back().bytes += uint32_t(n);
            else
                s.spans.push_back({ uint32_t(n), fill });
            literal += fill == kLiteral ? n : 0;
            at += n;
        }
        // No smaller as spans: kept as it is.
        if ((s.spans.size() - start) * sizeof(Span) + literal >= planeBytes) {
            s.spans.resize(start);
            continue;
        }
        e.spans[p] = uint32_t(s.spans.size() - start);
        e.literal[p] = literal;
    }
    // The spans, then each plane's bytes kept as they are, straight from the plane.
    s.vectors.clear();
    s.vectors.push_back({ s.spans.data(), s.spans.size() * sizeof(Span) });
    uint64_t bytes = s.vectors.front().iov_len;
    const Span* span = s.spans.data();
    for (int p = 0; p < planeCount; ++p) {
        uint8_t* plane = const_cast<uint8_t*>(planes[p]);
        if (e.spans[p] == 0) {
            e.literal[p] = planeBytes;
            s.vectors.push_back({ plane, size_t(planeBytes) });
        } else {
            for (uint64_t at = 0; const Span& one : std::span<const Span>(span, e.spans[p])) {
                if (one.fill == kLiteral)
                    s.vectors.push_back({ plane + at, one.bytes });
                at += one.bytes;
            }
            span += e.spans[p];
        }
        bytes += e.literal[p];
    }
    // The room of the planes as they are, so that the strip stays in place as later frames ink
    // it more (what its spans leave of the room is never written, and takes nothing).
    const uint64_t room = (planeBytes * uint64_t(planeCount) + kRoomBytes - 1) / kRoomBytes * kRoomBytes;
    Entry moved;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        Entry& kept = m_strips[first];
        // In place when the strip's earlier room holds it, else at the end of its file (the
        // strips of a page in turn in each file, so neighbours go to different ones), its earlier
        // room given back.
        if (kept.planes == 0 || bytes > kept.room) {
            moved = kept;
            e.file = int(m_strips.size() % kFiles);
            e.offset = m_end[e.file];
            e.room = room;
            m_end[e.file] += room;
        } else {
            e.file = kept.file, e.offset = kept.offset, e.room = kept.room;
        }
        kept = e;
    }
    if (moved.room > 0)
        (void)::fallocate(
            m_fd[moved.file], FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(moved.offset), off_t(moved.room));
    const bool written = transferAll(::pwritev, m_fd[e.file], s.vectors.data(), s.vectors.size(), e.offset);
    giveBack(std::move(scratch));
    return written;
}

bool BandStore::readPlanes(const Entry& e, uint8_t* const* planes, int shared, Scratch& s)
{
    const uint64_t planeBytes = uint64_t(e.lines) * uint64_t(e.lineBytes);
    size_t spans = 0, allSpans = 0;
    for (int p = 0; p < e.planes; ++p) {
        allSpans += e.spans[p];
        spans += p < shared ? e.spans[p] : 0;
    }
    s.spans.resize(spans);
    iovec map { s.spans.data(), spans * sizeof(Span) };
    if (!transferAll(::preadv, m_fd[e.file], &map, 1, e.offset))
        return false;
    // Every span kept as it is straight into its place in its plane, in one read; then the
    // others filled. Spans that do not add up to the plane are a damaged file.
    s.vectors.clear();
    const Span* span = s.spans.data();
    for (int p = 0; p < shared; ++p) {
        if (e.spans[p] == 0) {
            s.vectors.push_back({ planes[p], size_t(planeBytes) });
            continue;
        }
        uint64_t at = 0, literal = 0;
        for (const Span& one : std::span<const Span>(span, e.spans[p])) {
            if (one.bytes == 0 || one.bytes > planeBytes - at || (one.fill != kLiteral && one.fill > 0xFF))
                return false;
            if (one.fill == kLiteral) {
                s.vectors.push_back({ planes[p] + at, one.bytes });
                literal += one.bytes;
            }
            at += one.bytes;
        }
        if (at != planeBytes || literal != e.literal[p])
            return false;
        span += e.spans[p];
    }
    if (!transferAll(::preadv, m_fd[e.file], s.vectors.data(), s.vectors.size(), e.offset + allSpans * sizeof(Span)))
        return false;
    span = s.spans.data();
    for (int p = 0; p < shared; ++p) {
        uint64_t at = 0;
        for (const Span& one : std::span<const Span>(span, e.spans[p])) {
            if (one.fill != kLiteral)
                std::memset(planes[p] + at, int(one.fill), one.bytes);
            at += one.bytes;
        }
        span += e.spans[p];
    }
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
    const int shared = std::min(planeCount, e.planes);
    std::unique_ptr<Scratch> scratch = takeScratch();
    bool ok = true;
    if (e.lineBytes == lineBytes && e.lines <= count) {
        // The same line size: straight into the planes.
        ok = readPlanes(e, planes, shared, *scratch);
    } else {
        // Else whole, then line by line up to the shorter lines.
        const size_t planeBytes = size_t(e.lines) * size_t(e.lineBytes);
        std::vector<std::vector<uint8_t>> kept(size_t(shared), std::vector<uint8_t>(planeBytes, 0));
        uint8_t* into[kMaxPlanes] {};
        for (int p = 0; p < shared; ++p)
            into[p] = kept[size_t(p)].data();
        ok = readPlanes(e, into, shared, *scratch);
        const size_t bytes = size_t(std::min(lineBytes, e.lineBytes));
        for (int p = 0; ok && p < shared; ++p)
            for (int32_t l = 0; l < std::min(count, e.lines); ++l)
                std::copy_n(
                    into[p] + size_t(l) * size_t(e.lineBytes), bytes, planes[p] + size_t(l) * size_t(lineBytes));
    }
    giveBack(std::move(scratch));
    return ok;
}

bool BandStore::holdsWhole(int32_t first, int planeCount, int32_t count, int32_t lineBytes) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_strips.find(first);
    return it != m_strips.end() && it->second.planes >= planeCount && it->second.lines == count
        && it->second.lineBytes == lineBytes;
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
    // A file system without holes keeps the room until the file closes.
    if (m_fd[e.file] >= 0 && e.room > 0)
        (void)::fallocate(m_fd[e.file], FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(e.offset), off_t(e.room));
}

} // namespace pdlhost
