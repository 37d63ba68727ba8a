#pragma once
// The strips of a page that the earlier of its partial frames drew (every plane, as the kernel
// renders them), in unnamed temporary files: a later frame is drawn strip by strip over them, so
// the host never holds the page whole. A plane is kept as its spans: blocks of kBlockBytes that
// are one byte repeated (paper, a solid fill) are kept as that byte, the others as they are,
// written from the plane and read back into it with no copy in between; a plane whose spans are
// no smaller is kept as it is. Several threads may keep and read strips at once (each strip by one
// thread at a time): only the strips' places are looked up under the store's lock, their spans
// are found, read and written outside it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <sys/uio.h>

namespace pdlhost {

class BandStore {
public:
    BandStore() = default;
    ~BandStore();
    BandStore(const BandStore&) = delete;
    BandStore& operator=(const BandStore&) = delete;

    // Read-write files under $TMPDIR, unlinked at once; false when none can be made.
    bool open();
    // Keeps `planeCount` planes (at most kMaxPlanes) of `count` lines of `lineBytes` as the strip
    // starting at line `first` (replacing what was kept for it).
    bool put(int32_t first, const uint8_t* const* planes, int planeCount, int32_t count, int32_t lineBytes);
    // Copies what is kept for the strip starting at line `first` over the planes (`count` lines
    // of `lineBytes`); a kept strip of other line sizes is copied line by line up to the shorter
    // ones, so a page that grew keeps its earlier lines, widened on the right. False on a read
    // failure; a strip not kept leaves the planes as they are.
    bool load(int32_t first, uint8_t* const* planes, int planeCount, int32_t count, int32_t lineBytes);
    // Whether `load` of the strip starting at line `first` writes every byte of its planes (a
    // strip kept of that shape), so that they need no paper first.
    bool holdsWhole(int32_t first, int planeCount, int32_t count, int32_t lineBytes) const;
    // The strip starting at line `first` is not needed again (the page's last frame has read
    // it): forgotten, and its room in the file given back now, on the thread that read it,
    // rather than all at once when the store closes.
    void drop(int32_t first);
    // Bytes of the files the strips have taken so far (each strip's room whole blocks of
    // kRoomBytes).
    uint64_t fileBytes() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        uint64_t bytes = 0;
        for (const uint64_t end : m_end)
            bytes += end;
        return bytes;
    }
    // A plane's spans, in the file before the bytes of its other spans: the span's bytes and
    // kLiteral, or the byte it repeats.
    struct Span {
        uint32_t bytes, fill;
    };
    static constexpr uint32_t kLiteral = 0x100;
    static constexpr size_t kBlockBytes = 512;

    // The files strips are spread over: threads keeping strips at once write to different
    // files, which the file system does not write one after the other.
    static constexpr int kFiles = 4;
    static constexpr int kMaxPlanes = 4;
    // A strip's room in its file is whole blocks of the file system, so that the room of a strip
    // dropped goes back to it and no two strips share a block.
    static constexpr uint64_t kRoomBytes = 4096;

private:
    struct Entry {
        int file { 0 };
        uint64_t offset { 0 }, room { 0 };
        int planes { 0 };
        int32_t lines { 0 };
        int32_t lineBytes { 0 };
        // Each plane's spans (none when it is kept as it is) and the bytes of its spans kept as
        // they are; in the file all planes' spans, then their bytes, plane after plane.
        uint32_t spans[kMaxPlanes] {};
        uint64_t literal[kMaxPlanes] {};
    };
    // What a thread keeping or reading a strip works in: the spans of its planes and the
    // vectors of a read or write. Taken by one thread at a time and kept for the page's strips.
    struct Scratch {
        std::vector<Span> spans;
        std::vector<iovec> vectors;
    };
    std::unique_ptr<Scratch> takeScratch();
    void giveBack(std::unique_ptr<Scratch> scratch);
    // The planes of `e` read whole into `planes` (each `e.lines` lines of `e.lineBytes`, the
    // first `shared` of the strip's).
    bool readPlanes(const Entry& e, uint8_t* const* planes, int shared, Scratch& s);

    int m_fd[kFiles] { -1, -1, -1, -1 };
    uint64_t m_end[kFiles] {};
    mutable std::mutex m_lock; // over m_end, m_strips and m_spare
    std::map<int32_t, Entry> m_strips;
    std::vector<std::unique_ptr<Scratch>> m_spare;
};

} // namespace pdlhost
