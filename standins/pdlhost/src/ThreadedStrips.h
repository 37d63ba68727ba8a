#pragma once
// A frame's strips rendered on several of the kernel's strip renderers at once and written to the
// page in page order from the kernel's thread.
#include "FrameStrips.h"
#include "G4Tiff.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace pdlhost {

class ScriptedHost;
struct StripBuffers;
struct StripRing;

class ThreadedStrips {
public:
    // `renderers` (at least 2) were opened for the frame; fewer may be used for wide strips.
    ThreadedStrips(ScriptedHost& host, const FrameStrips& frame, int renderers);
    ~ThreadedStrips();
    ThreadedStrips(const ThreadedStrips&) = delete;
    ThreadedStrips& operator=(const ThreadedStrips&) = delete;

    // Renders every strip, writes them in order and closes the renderers.
    void run();
    // run in two steps: the renderers' threads started (false when the frame's strips are written
    // as they are done, or no thread could be started: then run it), and, on the kernel's thread,
    // the strips written and the renderers closed once they are all done (done() says whether
    // they are).
    bool start();
    bool done();
    void finish();

private:
    // Under m_lock: strip `strip` takes the next free buffer, or gives its own back.
    void takeBuffer(int32_t strip);
    void giveBack(int32_t strip);
    uint8_t* lastLine(int32_t strip);
    uint8_t* firstLine(int32_t strip);
    // A strip's one-bit lines: a one-plane strip of a streamed page is coded from its plane.
    uint8_t* bits(StripBuffers& b) const;
    void startThreads();
    // A renderer's loop: the next strip not yet taken, until none is left.
    void work(int worker);
    // Strip s on renderer `worker`: rendered and folded (or kept); a streamed strip's lines below
    // its first are coded at once, against its own first line.
    void renderOne(int worker, int32_t s);
    // Strip s's planes: paper and what the earlier frames drew of it, or kept for the next frame.
    void loadEarlier(StripBuffers& b, int32_t s, int32_t first, int32_t count);
    void keepForNext(StripBuffers& b, int32_t s, int32_t first, int32_t count);
    // Strip s to the page file, on the kernel's thread, once it is done; the seconds it took. A
    // streamed strip's first line is coded here, against the last line of the strip above (still
    // in its slot).
    double writeStrip(int32_t s);

    std::vector<std::thread> m_threads;
    ScriptedHost& m_host;
    const FrameStrips m_frame;
    const std::chrono::steady_clock::time_point m_start;
    int m_renderers { 0 };
    int32_t m_ring { 0 };
    bool m_fromPlane { false };
    // The strips go to the page file in order as they are done (a streamed page), or are all
    // done before this thread writes them.
    bool m_inOrder { true };
    StripRing* m_stripRing { nullptr };
    std::mutex m_lock;
    std::condition_variable m_changed, m_allDone;
    // Under m_lock: strips written to the page, done (rendered and coded or folded), coded well.
    int32_t m_written { 0 }, m_doneCount { 0 };
    std::vector<uint8_t> m_done, m_coded;
    // A strip whose earlier frames could not be read back (1) or that could not be kept for the
    // next frame (2), reported in page order.
    std::vector<uint8_t> m_bandFault;
    // Each strip's buffer while it holds one; the next strip to take one; the next strip to take.
    std::vector<int32_t> m_bufferOf;
    int32_t m_nextBuffer { 0 };
    int32_t m_next { 0 };
    // The first line's codes of the streamed strip being written.
    G4Lines m_head;
};

} // namespace pdlhost
