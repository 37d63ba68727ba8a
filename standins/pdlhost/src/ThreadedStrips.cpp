#include "ThreadedStrips.h"

#include "BandStore.h"
#include "StripRing.h"
#include "pdlhost/ScriptedHost.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace pdlhost {

// Each renderer takes the next strip not yet taken (so its own strips go down the page), into one
// of a ring of slots; the strips go to the page in order from this thread. A strip starts once the
// one a ring's length before the strip above it is written, so the strip above (whose last line a
// group 4 strip is coded below) is still held. The ring: two strips a renderer and one (a
// renderer's next strip is rendered while its last waits to be written), at most
// kStripsInFlightBytes of planes and one-bit lines (fewer renderers for wide strips); at least two
// renderers. A strip renders into one of the strip buffers, one a renderer, taken in the strips'
// order and given back once its lines are coded (a streamed page: its codes, first and last line
// stay in its slot), folded into the page or kept in the band store, or, for a streamed colour
// page, written. A streamed strip's codes need nothing of another strip but the first line's,
// so no renderer waits for the strip above. Strips kept in the band store or folded into the
// page held go in any order: they start without waiting for the writer, and this thread wakes
// once they are all done rather than for each (a fifth thread on four busy cores).
ThreadedStrips::ThreadedStrips(ScriptedHost& host, const FrameStrips& frame, int renderers)
    : m_host(host), m_frame(frame), m_start(std::chrono::steady_clock::now())
{
    const FrameStrips& f = m_frame;
    const bool ownLines = host.m_streamed && f.mode != 0; // a one-plane strip is coded from its plane
    const uint64_t slotBytes = (uint64_t(f.planes) * uint64_t(f.stripBytes) + (ownLines ? uint64_t(f.lineBytes) : 0)
                                   + (host.m_streamedColour ? uint64_t(f.width) * 3 : 0))
        * uint64_t(f.stripLines);
    m_ring = int32_t(std::clamp<uint64_t>(
        ScriptedHost::kStripsInFlightBytes / std::max<uint64_t>(slotBytes, 1), 3, uint64_t(2 * renderers + 1)));
    m_renderers = std::min(renderers, m_ring - 1);
    // Each strip buffer is made by the renderer of its first strip (on the renderers' threads),
    // once for the frames of a page with these strips.
    const int32_t buffers = m_renderers;
    const StripRing::Shape shape { m_ring, buffers, f.planes, f.stripBytes, f.stripLines, ownLines,
        host.m_streamedColour, f.lineBytes, f.width };
    if (!host.m_stripRing || !(host.m_stripRing->shape == shape)) {
        host.m_stripRing = std::make_unique<StripRing>();
        host.m_stripRing->shape = shape;
        host.m_stripRing->slots.resize(static_cast<size_t>(m_ring));
        host.m_stripRing->buffers.resize(static_cast<size_t>(buffers));
    }
    m_stripRing = host.m_stripRing.get();
    m_stripRing->free.clear();
    for (int32_t k = buffers; k-- > 0;)
        m_stripRing->free.push_back(k);
    m_fromPlane = host.m_streamed && f.mode == 0;
    m_inOrder = host.m_streamed || host.m_streamedColour;
    const size_t strips = size_t(f.strips());
    m_done.assign(strips, 0);
    m_coded.assign(strips, 1);
    m_bandFault.assign(strips, 0);
    m_bufferOf.assign(strips, -1);
}

ThreadedStrips::~ThreadedStrips()
{
    for (std::thread& t : m_threads)
        if (t.joinable())
            t.join();
}

void ThreadedStrips::takeBuffer(int32_t strip)
{
    m_bufferOf[size_t(strip)] = m_stripRing->free.back();
    m_stripRing->free.pop_back();
    ++m_nextBuffer;
}

void ThreadedStrips::giveBack(int32_t strip)
{
    if (m_bufferOf[size_t(strip)] >= 0)
        m_stripRing->free.push_back(m_bufferOf[size_t(strip)]);
    m_bufferOf[size_t(strip)] = -1;
    m_changed.notify_all();
}

uint8_t* ThreadedStrips::lastLine(int32_t strip) { return m_stripRing->slots[size_t(strip % m_ring)].last.data(); }

uint8_t* ThreadedStrips::firstLine(int32_t strip) { return m_stripRing->slots[size_t(strip % m_ring)].first.data(); }

uint8_t* ThreadedStrips::bits(StripBuffers& b) const { return m_fromPlane ? b.planes[0].data() : b.folded.data(); }

void ThreadedStrips::run()
{
    if (m_threads.empty())
        startThreads();
    finish();
}

void ThreadedStrips::startThreads()
{
    try {
        for (int w = 0; w < m_renderers; ++w)
            m_threads.emplace_back([this, w] { work(w); });
    } catch (const std::system_error&) {
        // The threads started take every strip; without any this thread renders them.
    }
}

bool ThreadedStrips::start()
{
    if (m_inOrder)
        return false;
    startThreads();
    return !m_threads.empty();
}

bool ThreadedStrips::done()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_doneCount == m_frame.strips();
}

void ThreadedStrips::finish()
{
    const FrameStrips& f = m_frame;
    const int32_t strips = f.strips();
    std::vector<std::thread>& threads = m_threads;
    double writing = 0;
    if (!m_inOrder && !threads.empty()) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_allDone.wait(hold, [&] { return m_doneCount == strips; });
    }
    for (int32_t s = 0; s < strips; ++s) {
        if (threads.empty()) {
            m_next = s + 1;
            {
                const std::lock_guard<std::mutex> hold(m_lock);
                takeBuffer(s);
            }
            renderOne(0, s);
        }
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait(hold, [&] { return m_done[size_t(s)] != 0; });
        }
        writing += writeStrip(s);
        const std::lock_guard<std::mutex> hold(m_lock);
        m_written = s + 1;
        if (m_host.m_streamedColour)
            giveBack(s);
        m_changed.notify_all();
    }
    for (std::thread& t : threads)
        t.join();
    threads.clear();
    m_host.m_kernel.pdlCloseStripRenderers();
    ++m_host.m_framesOnThreads;
    if (!f.kept)
        m_host.m_stripRing.reset(); // the page's last frame
    m_host.m_rasterizeSeconds
        += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() - writing;
    m_host.m_encodeSeconds += writing;
}

void ThreadedStrips::work(int worker)
{
    const int32_t strips = m_frame.strips();
    for (;;) {
        int32_t s = 0;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            if (m_next >= strips)
                return;
            s = m_next++;
            m_changed.wait(hold, [&] {
                return (!m_inOrder || s < m_written + m_ring - 1) && s == m_nextBuffer && !m_stripRing->free.empty();
            });
            takeBuffer(s);
            m_changed.notify_all(); // the next strip may take one
        }
        renderOne(worker, s);
    }
}

void ThreadedStrips::loadEarlier(StripBuffers& b, int32_t s, int32_t first, int32_t count)
{
    if (!loadEarlierFrames(m_frame, b, first, count))
        m_bandFault[size_t(s)] = 1;
}

void ThreadedStrips::keepForNext(StripBuffers& b, int32_t s, int32_t first, int32_t count)
{
    if (!keepForNextFrame(m_frame, b, first, count))
        m_bandFault[size_t(s)] = 2;
}

void ThreadedStrips::renderOne(int worker, int32_t s)
{
    const FrameStrips& f = m_frame;
    StripBuffers& b = m_stripRing->buffers[size_t(m_bufferOf[size_t(s)])];
    const int32_t first = s * f.stripLines, count = f.countAt(first);
    bool ok = true;
    try {
        if (b.planes.empty()) {
            m_host.makeStripBuffers(f, b);
            const std::lock_guard<std::mutex> hold(m_lock);
            ++m_host.m_stripSlotsMade;
        }
        QZ_PDL_RENDER_FRAME_PARMS_EXTENDED rp = m_host.stripParms(f, b, first, count);
        if (f.bands) {
            // Paper, then what the earlier frames drew on these lines (no paper first when that
            // is every byte of them).
            rp.render_parms.state = 0;
            loadEarlier(b, s, first, count);
        }
        m_host.m_kernel.pdlRenderStripWith(worker, rp);
        if (f.kept)
            keepForNext(b, s, first, count);
        else if (!m_fromPlane)
            m_host.foldStrip(f, b, first, count);
        if (m_host.m_streamed) {
            StripRing::Coded& slot = m_stripRing->slots[size_t(s % m_ring)];
            const uint8_t* lines = bits(b);
            slot.first.assign(lines, lines + f.lineBytes);
            slot.last.assign(
                lines + size_t(count - 1) * size_t(f.lineBytes), lines + size_t(count) * size_t(f.lineBytes));
            slot.coded.bytes.clear();
            slot.coded.bits = slot.coded.bitCount = 0;
            slot.coded.lines = 0;
            ok = count == 1
                || codeG4Lines(lines, lines + f.lineBytes, count - 1, f.lineBytes, m_host.m_imageWidth, slot.coded);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    m_coded[size_t(s)] = ok ? 1 : 0;
    m_done[size_t(s)] = 1;
    if (++m_doneCount == m_frame.strips())
        m_allDone.notify_one();
    // A streamed colour strip's lines are written from its buffer.
    if (!m_host.m_streamedColour)
        giveBack(s);
    m_changed.notify_all();
}

double ThreadedStrips::writeStrip(int32_t s)
{
    const FrameStrips& f = m_frame;
    ScriptedHost& host = m_host;
    const auto writeStart = std::chrono::steady_clock::now();
    const int32_t first = s * f.stripLines, count = f.countAt(first);
    host.note("rendered %d (lines %d-%d of %d)", f.id, first, first + count - 1, f.lines);
    if (m_bandFault[size_t(s)] == 1)
        host.fail("section %zu: the strip at line %d of an earlier frame cannot be read back", host.m_next, first);
    if (m_bandFault[size_t(s)] == 2)
        host.fail("section %zu: the strip at line %d cannot be kept for the next frame", host.m_next, first);
    // A streamed strip is coded against the one above: not when that one failed.
    if (!m_coded[size_t(s)] || (host.m_streamed && s > 0 && !m_coded[size_t(s - 1)]))
        host.fail("section %zu: the strip at line %d could not be coded", host.m_next, first);
    else if (host.m_streamed) {
        const StripRing::Coded& slot = m_stripRing->slots[size_t(s % m_ring)];
        bool coded = false;
        try {
            coded = codeG4Lines(
                s > 0 ? lastLine(s - 1) : nullptr, firstLine(s), 1, f.lineBytes, host.m_imageWidth, m_head);
        } catch (const std::exception&) {
        }
        if (!coded) {
            host.fail("section %zu: the strip at line %d could not be coded", host.m_next, first);
            m_coded[size_t(s)] = 0; // nor the strip below
        } else {
            host.m_tiff->addCoded(m_head, firstLine(s), f.lineBytes);
            if (slot.coded.lines > 0)
                host.m_tiff->addCoded(slot.coded, lastLine(s), f.lineBytes);
        }
    }
    if (host.m_streamedColour) {
        // (A buffer that could not be made has no lines.)
        int32_t held = -1;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            held = m_bufferOf[size_t(s)];
        }
        const std::vector<StripBuffers>& pool = m_stripRing->buffers;
        if (host.m_rgbTiff && held >= 0 && !pool[size_t(held)].colour.empty())
            host.addColourLines(pool[size_t(held)].colour.data(), count);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - writeStart).count();
}

} // namespace pdlhost
