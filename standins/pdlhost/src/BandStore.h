#pragma once
// The strips of a page that the earlier of its partial frames drew (every plane, as the kernel
// renders them), in an unnamed temporary file: a later frame is drawn strip by strip over them,
// so the host never holds the page whole. They are kept as they are: compressing them cost more
// time than the file's size is worth. Several threads may keep and read strips at once (each
// strip by one thread at a time): only the strips' places are looked up under the store's lock,
// their bytes are read and written outside it.
#include <cstdint>
#include <map>
#include <mutex>

namespace pdlhost {

class BandStore {
public:
    BandStore() = default;
    ~BandStore();
    BandStore(const BandStore&) = delete;
    BandStore& operator=(const BandStore&) = delete;

    // Read-write files under $TMPDIR, unlinked at once; false when none can be made.
    bool open();
    // Keeps `planeCount` planes of `count` lines of `lineBytes` as the strip starting at line
    // `first` (replacing what was kept for it).
    bool put(int32_t first, const uint8_t* const* planes, int planeCount, int32_t count, int32_t lineBytes);
    // Copies what is kept for the strip starting at line `first` over the planes (`count` lines
    // of `lineBytes`); a kept strip of other line sizes is copied line by line up to the shorter
    // ones, so a page that grew keeps its earlier lines, widened on the right. False on a read
    // failure; a strip not kept leaves the planes as they are.
    bool load(int32_t first, uint8_t* const* planes, int planeCount, int32_t count, int32_t lineBytes);
    // The strip starting at line `first` is not needed again (the page's last frame has read
    // it): forgotten, and its room in the file given back now, on the thread that read it,
    // rather than all at once when the store closes.
    void drop(int32_t first);
    // Bytes written to the file so far.
    uint64_t fileBytes() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        uint64_t bytes = 0;
        for (const uint64_t end : m_end)
            bytes += end;
        return bytes;
    }
    // The files strips are spread over: threads keeping strips at once write to different
    // files, which the file system does not write one after the other.
    static constexpr int kFiles = 4;

private:
    struct Entry {
        int file { 0 };
        uint64_t offset { 0 };
        int planes { 0 };
        int32_t lines { 0 };
        int32_t lineBytes { 0 };
    };
    int m_fd[kFiles] { -1, -1, -1, -1 };
    uint64_t m_end[kFiles] {};
    mutable std::mutex m_lock; // over m_end and m_strips
    std::map<int32_t, Entry> m_strips;
};

} // namespace pdlhost
