#include "kernel/QzPdlFrameAdministrator.h"
#include "kernel/QzPdlFrameAdministratorInternal.h"

#include "kernel/QzImageStrip.h"

#include "colour/InkGenerator.h"
#include "imageplace/OneBitImageBands.h"
#include "imaging/ContoneImages.h"
#include "imaging/FrameProfiles.h"
#include "kernel/QzPdlPostProcessTransfo.h"
#include "rasterizer/HalftoneLevels.h"
#include "rasterizer/ImageElement.h"

#include "colour/QZ_C_ColorConverter.h"
#include "displaylist/DisplayListFactory.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "imaging/ComponentFactories.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzPdlInterpreter.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/QzPdlRdl.h"
#include "kernel/include/QzErrorClasses.h"
#include "plat/File.h"
#include "rasterizer/RasterOps.h"
#include "rasterizer/StripTarget.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The swap area: a page turned or flushed in partial frames goes through it before its strips.

void QzPdlFrameAdministrator::endSwap()
{
    for (auto& plane : m_swap.batch)
        std::vector<uint8_t>().swap(plane);
    m_swap = Swap {};
}

uint32_t QzPdlFrameAdministrator::writeSwap(const Frame& frame, int mode, bool final)
{
    constexpr int32_t kBatch = 8;
    Swap& s = m_swap;
    const int planes = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
    const int32_t width32 = (s.width + 31) / 32 * 32;
    if (!s.started) {
        if (const uint32_t r = m_post->startWriting(mode, s.width, s.height, kBatch, s.stream))
            return r;
        s.started = true;
        s.mode = mode;
        s.written = 0;
        for (int p = 0; p < planes; ++p)
            s.batch[p].assign(size_t(width32 / 8) * kBatch, 0);
    } else if (mode != s.mode) {
        return QzPdlPostProcessTransfo::kFailed;
    }
    // Lines above the raster's first (a shifted page) are cut, not drawn late.
    if (frame.kept.x0 <= frame.kept.x1 && std::max<int64_t>(frame.kept.x0, 0) < s.written && frame.kept.x1 >= 0) {
        // The swap raster is written once, top down: what a later frame draws above its last
        // batch cannot be added any more. Say so rather than hand over a page without it.
        qz::message(1, "QZ_PDL : frame %d draws from line %d, above line %d already in the swap area", int(frame.id),
            int(frame.kept.x0), int(s.written));
        m_pil->pilReportError(qz::kErrorStripFailed);
    }
    QZ_PDL_RENDER_FRAME_PARMS_EXTENDED batch {};
    batch.frame_id = frame.id;
    batch.render_parms.color_mode = mode;
    batch.render_parms.pa_x_size = width32;
    batch.render_parms.pa_y_size = kBatch;
    batch.render_parms.image_max_x = s.width - 1;
    batch.render_parms.image_max_y = s.height - 1;
    uint8_t* ptrs[4] {};
    for (int p = 0; p < planes; ++p)
        ptrs[p] = s.batch[p].data();
    // Mode 2 renders a monochrome page into the black plane.
    for (int p = 0; p < 4; ++p)
        batch.render_parms.bitmap.address[p] = ptrs[p];
    // The frame's lines (the display list's x); a batch the frame ends inside stays in the planes
    // for the next frame to add to.
    const int64_t end = final ? s.height : std::clamp<int64_t>(int64_t(frame.kept.x1) + 1, 0, s.height);
    while (s.written < end) {
        const bool whole = final || s.written + kBatch <= end;
        if (frame.kept.x0 <= frame.kept.x1 && frame.kept.x0 < s.written + kBatch && frame.kept.x1 >= s.written) {
            batch.render_parms.pa_org_y = s.written;
            renderStrip(frame, batch);
        }
        if (!whole)
            break;
        if (const uint32_t r = m_post->writeLines(ptrs, mode, s.width, kBatch))
            return r;
        s.written += kBatch;
    }
    if (final)
        s.complete = true;
    return 0;
}

uint32_t QzPdlFrameAdministrator::renderSwap(const Frame& frame, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms)
{
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    Swap& s = m_swap;
    const int mode = rp.color_mode;
    if (!frame.final) {
        // A partial frame adds its lines once; its strips stay as cleared.
        if (s.renderedFrame == frame.id)
            return 0;
        s.renderedFrame = frame.id;
        return writeSwap(frame, mode, false);
    }
    if (!s.complete) {
        if (const uint32_t r = writeSwap(frame, mode, true))
            return r;
        s.readLine = -1;
    }
    const int32_t outHeight = s.turnedHeight();
    if (rp.pa_org_y >= outHeight)
        return 0;
    uint8_t* planes[4] {};
    for (int p = 0; p < 4; ++p)
        planes[p] = static_cast<uint8_t*>(rp.bitmap.address[p]);
    if (m_post->state() != QzPdlPostProcessTransfo::kReading || rp.pa_org_y != s.readLine) {
        // Read from the start (first strip, a strip out of order, or the page once more).
        // The rotator turns counter-clockwise; the display list turns a page clockwise. The
        // rotator is handed the opposite turn so that a page turned in the swap area equals the
        // same page turned by the display list.
        const int turn = (4 - QzPdlPostProcessTransfo::readingTurn(s.rotation, s.mirror)) % 4;
        if (const uint32_t r = m_post->startReading(turn, s.mirror, s.stream, 8))
            return r;
        s.readLine = 0;
        std::vector<uint8_t> scratch[4];
        uint8_t* skip[4] {};
        const int planeCount = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
        for (int p = 0; p < planeCount; ++p) {
            scratch[p].assign(size_t(rp.pa_x_size / 8) * 8, 0);
            skip[p] = scratch[p].data();
        }
        while (s.readLine < rp.pa_org_y) {
            const int32_t n = int32_t(std::min<int64_t>(8, rp.pa_org_y - s.readLine));
            if (const uint32_t r = m_post->readLines(skip, mode, rp.pa_x_size, n, rp.image_max_x))
                return r;
            s.readLine += n;
        }
    }
    const uint32_t r = m_post->readLines(planes, mode, rp.pa_x_size, rp.pa_y_size, rp.image_max_x);
    s.readLine += rp.pa_y_size;
    return r;
}
