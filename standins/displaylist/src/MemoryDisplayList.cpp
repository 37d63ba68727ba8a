#include "MemoryDisplayList.h"

#include "framework/RasterBuffer.h"

#include <algorithm>
#include <limits>
#include <iterator>
#include <numeric>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

MemoryDisplayList::MemoryDisplayList(PtrOf_IMemoryManager memoryManager, int32_t bufferSize)
    : m_memory(std::move(memoryManager))
{
    const int32_t smallest = static_cast<int32_t>(offsetof(Chunk, elements) + 8 * sizeof(Element));
    m_chunkBytes = std::clamp(bufferSize / 8, smallest, 16384);
}

MemoryDisplayList::~MemoryDisplayList()
{
    freeAll();
    for (const PatternBlock& b : m_patternBlocks)
        m_memory->deallocate(1, b.data);
    reserveColourisedImage(0);
}

bool MemoryDisplayList::reserveColourisedImage(int64_t bytes)
{
    if (m_colourised)
        m_memory->deallocate(1, m_colourised);
    m_colourised = nullptr;
    m_colourisedBytes = 0;
    if (bytes == 0)
        return true;
    if (bytes < 0 || bytes > INT32_MAX)
        return false;
    m_colourised = static_cast<uint8_t*>(m_memory->allocate(1, int32_t(bytes)));
    if (!m_colourised)
        return false;
    m_colourisedBytes = bytes;
    return true;
}

void MemoryDisplayList::freeAll(bool keepOpenImage)
{
    for (auto& [index, band] : m_bands) {
        for (Chunk* c = band.head; c;) {
            Chunk* next = c->next;
            m_memory->deallocate(1, c);
            c = next;
        }
    }
    for (void* b : m_pathBlocks)
        m_memory->deallocate(1, b);
    // The image being drawn stays: its later bands come after the drain.
    void* kept = keepOpenImage && m_imageOpen ? const_cast<ImageElement*>(m_image) : nullptr;
    for (void* b : m_imageBlocks)
        if (b != kept)
            m_memory->deallocate(1, b);
    forgetElements(kept);
}

void MemoryDisplayList::forgetElements(void* kept)
{
    // What the visits of the elements held goes back at once, not when the next frame's
    // elements are first visited.
    std::vector<VisitEntry>().swap(m_visitCache);
    std::vector<DlStroke>().swap(m_visitStrokes);
    std::vector<uint32_t>().swap(m_visitPens);
    m_pass = DlVisitPass {};
    m_seed.reset();
    dropTurnedBands();
    m_bands.clear();
    m_pathBlocks.clear();
    m_pathBlockBytes = 0;
    m_pathNext = nullptr;
    m_pathLeft = 0;
    m_paths = m_lastPath = nullptr;
    m_pointExtent = PointExtent {};
    m_inkExtent = PointExtent {};
    m_inkUntold = 0;
    m_inkLines = 0;
    m_heldPoints = m_heldContours = 0;
    m_vectorCount = 0;
    m_imageBlocks.clear();
    m_imageBands.clear();
    m_imageBytes = 0;
    m_order.clear();
    m_bandSums.clear();
    m_elementCount = 0;
    ++m_changes;
    m_bytesHeld = 0;
    if (kept) {
        m_imageBlocks.push_back(kept);
        m_bytesHeld = int32_t(sizeof(ImageElement));
    } else {
        m_image = nullptr;
        m_imageOpen = false;
    }
}

uint32_t MemoryDisplayList::setOption(uint16_t number, const DlOption& args)
{
    m_options[number] = args;
    switch (number) {
    case 109:
        m_pathOptions.rasterOperation = uint8_t(args.words[0]);
        break;
    case 112:
        m_pathOptions.cap = uint8_t(std::clamp<intptr_t>(args.words[0], 0, 255));
        break;
    case 121:
        m_pathOptions.fillRule = args.words[0] == 1 ? 1 : 0;
        break;
    case 128:
        m_pathOptions.join = uint8_t(std::clamp<intptr_t>(args.words[0], 0, 255));
        break;
    case 138:
        m_pathOptions.miterLimit = args.values[0];
        break;
    case 148:
        m_pathOptions.pixelPlacement = args.words[0] != 0 ? 1 : 0;
        break;
    default:
        break;
    }
    if (number == 64) {
        // The block allocator, where the caller asks for it; nothing without one.
        auto* record = reinterpret_cast<const DlBlockAllocator**>(args.words[0]);
        auto* user = reinterpret_cast<void**>(args.words[1]);
        if (record && m_blockAllocator.allocate && m_blockAllocator.free) {
            *record = &m_blockAllocator;
            if (user)
                *user = nullptr;
        }
        return 0;
    }
    if (number == 124 || number == 113)
        return placeRasterFill(number, args);
    if (number == 15 || number == 133)
        m_bandBudget = std::max<int64_t>(args.words[0], 0);
    // A new image is announced: bands before its placement belong to no image.
    if (number == 125 && args.words[0] == 1)
        m_imageOpen = false;
    if (number == 162 || number == 178) {
        m_windowed = number == 162;
        std::copy_n(args.values, 4, m_window);
    }
    if (number == 122) {
        const auto* record = reinterpret_cast<const uint8_t*>(args.words[0]);
        for (int k = 0; k < 3; ++k)
            m_textColour[k] = record ? record[36 + k] : 0;
    }
    return 0;
}

uint32_t MemoryDisplayList::addBox(const DlBox& in, uint8_t ink)
{
    DlBox box { std::min(in.x0, in.x1), std::min(in.y0, in.y1), std::max(in.x0, in.x1), std::max(in.y0, in.y1) };
    const int32_t bandIndex = box.x0 >= 0 ? box.x0 / kBandLines : -1 - (-1 - box.x0) / kBandLines;
    Band& band = m_bands[bandIndex];
    Chunk* chunk = band.head;
    if (!chunk || chunk->count == chunk->capacity) {
        void* raw = m_memory->allocate(1, m_chunkBytes);
        if (!raw) {
            if (!band.head)
                m_bands.erase(bandIndex);
            return kDlDrain;
        }
        chunk = static_cast<Chunk*>(raw);
        chunk->next = band.head;
        chunk->count = 0;
        chunk->capacity = static_cast<int32_t>((m_chunkBytes - offsetof(Chunk, elements)) / sizeof(Element));
        band.head = chunk;
        m_bytesHeld += m_chunkBytes;
    }
    chunk->elements[chunk->count++] = Element { box, m_translation && ink < m_translation[0] ? m_translation[ink + 1] : ink };
    band.lastLine = std::max(band.lastLine, box.x1);
    ++m_elementCount;
    ++m_changes;
    char line[96];
    std::snprintf(line, sizeof line, "box %d,%d,%d,%d %d\n", box.x0, box.y0, box.x1, box.y1, int(ink));
    m_order += line;
    return 0;
}

size_t MemoryDisplayList::pathBytes(uint16_t count)
{
    const size_t kinds = (offsetof(PathElement, kinds) + count + 3) / 4 * 4;
    return kinds + size_t(count) * 2 * sizeof(float);
}

float* MemoryDisplayList::pathPoints(PathElement* e)
{
    const size_t kinds = (offsetof(PathElement, kinds) + e->count + 3) / 4 * 4;
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(e) + kinds);
}

uint32_t MemoryDisplayList::addPath(const DlPath& path)
{
    return addPoints(path.kinds, path.points, path.count, false, 0);
}

uint32_t MemoryDisplayList::addDot(const float (&point)[2], const float (&segment)[4])
{
    float points[2][2];
    dlDotPath(point, segment, points);
    const uint8_t kinds[2] { 1, 0 };
    return addPoints(kinds, points, 2, false, 0, true);
}

uint32_t MemoryDisplayList::addVectorPath(const DlPath& path, uint8_t fill)
{
    return addPoints(path.kinds, path.points, path.count, false, uint8_t(1 + std::min<uint8_t>(fill, 2)));
}

namespace {
bool sameStroke(const DlStroke& a, const DlStroke& b)
{
    for (int k = 0; k < 4; ++k) {
        const DlStroke::PlanePattern &p = a.planePatterns[k], &q = b.planePatterns[k];
        if (p.rows != q.rows || p.width != q.width || p.height != q.height || p.entry != q.entry)
            return false;
    }
    return a.cap == b.cap && a.join == b.join && a.drawMode == b.drawMode && a.rasterOperation == b.rasterOperation
        && a.pixelPlacement == b.pixelPlacement && std::memcmp(&a.miterLimit, &b.miterLimit, sizeof a.miterLimit) == 0
        && std::memcmp(a.fill, b.fill, sizeof a.fill) == 0 && a.pattern == b.pattern && a.patternWidth == b.patternWidth
        && a.patternHeight == b.patternHeight && a.patternComponents == b.patternComponents
        && a.patternEntry == b.patternEntry
        && std::memcmp(a.patternTransparent, b.patternTransparent, sizeof a.patternTransparent) == 0
        && std::memcmp(a.dotDirection, b.dotDirection, sizeof a.dotDirection) == 0
        && std::memcmp(a.penSizes, b.penSizes, sizeof a.penSizes) == 0 && a.transformed == b.transformed
        && a.scaleFlag == b.scaleFlag && std::memcmp(a.penFactors, b.penFactors, sizeof a.penFactors) == 0
        && a.windowed == b.windowed
        && (!a.windowed
            || (a.window.x0 == b.window.x0 && a.window.y0 == b.window.y0 && a.window.x1 == b.window.x1
                && a.window.y1 == b.window.y1));
}
// floor(v + 0.5) within +-1e9: inside the range by truncation, one step down below a negative
// value's truncation (the range's ends and NaN as std::floor and std::clamp give them).
inline int32_t nearestPixel(double v)
{
    const double t = v + 0.5;
    if (t > -1e9 && t < 1e9) {
        const auto i = int32_t(t);
        return i - (double(i) > t ? 1 : 0);
    }
    return int32_t(std::clamp(std::floor(t), -1e9, 1e9));
}
} // namespace

bool MemoryDisplayList::sameStrokeOf(const PathElement& a, const PathElement& b)
{
    return std::memcmp(a.penWidth, b.penWidth, sizeof a.penWidth) == 0
        && std::memcmp(a.colour, b.colour, sizeof a.colour) == 0 && a.drawMode == b.drawMode
        && a.rasterOperation == b.rasterOperation && a.pixelPlacement == b.pixelPlacement && a.cap == b.cap
        && a.join == b.join && std::memcmp(&a.miterLimit, &b.miterLimit, sizeof a.miterLimit) == 0
        && a.windowed == b.windowed && (!a.windowed || std::memcmp(a.window, b.window, sizeof a.window) == 0);
}

void MemoryDisplayList::fillVisitCache()
{
    // The elements' entries are worked out once and kept for the following strips until an
    // element or a transformation is added; their points are transformed at each visit.
    if (m_visitCache.empty() && m_paths) {
        m_pass.lines.clear();
        m_seed.reset();
        m_visitStrokes.clear(), m_visitPens.clear();
        m_visitMatrix = m_matrix;
        // Under a matrix that keeps or exchanges the axes a coordinate comes from one of the
        // point's (the other's share is a zero: the same sums while the points are finite).
        const Affine& vm = m_visitMatrix;
        m_visitAxes = !m_pointExtent.finite ? 0 : (vm.b == 0 && vm.c == 0) ? 1 : (vm.a == 0 && vm.d == 0) ? 2 : 0;
        // Each mapped coordinate grows or falls with its point's (a product and sums, each
        // rounded), so the extent's corners bound every point's.
        const PointExtent& x = m_pointExtent;
        auto within = [](double v) {
            const double t = v + 0.5;
            return t > -1e9 && t < 1e9;
        };
        m_visitInRange = m_visitAxes == 1
            ? within(vm.a * double(x.x0) + vm.tx) && within(vm.a * double(x.x1) + vm.tx)
                && within(vm.d * double(x.y0) + vm.ty) && within(vm.d * double(x.y1) + vm.ty)
            : m_visitAxes == 2 && within(vm.b * double(x.y0) + vm.tx) && within(vm.b * double(x.y1) + vm.tx)
                && within(vm.c * double(x.x0) + vm.ty) && within(vm.c * double(x.x1) + vm.ty);
        // Room for the entries at once: a filled or vector path takes one, an outline one per
        // contour of two points or more, as the vector elements were counted when added.
        std::vector<VisitEntry>().swap(m_visitCache);
        m_visitCache.reserve(size_t(std::max(m_vectorCount, 0)));
        std::vector<int32_t> counts;
        const PathElement* previous = nullptr; // the element before, unless it was a dot
        for (PathElement* p = m_paths; p; p = p->next) {
            // The elements lie one after the other in their blocks: the next few on their way.
            __builtin_prefetch(reinterpret_cast<const char*>(p) + 1024);
            counts.clear();
            const float* pts = pathPoints(p);
            const uint16_t count = p->count;
            const uint8_t* kinds = p->kinds;
            const Affine m = m_matrix;
            // A contour starts at the first point and at each move.
            int32_t start = 0;
            for (int32_t i = 1; i < count; ++i) {
                if (kinds[i] == 1) {
                    counts.push_back(i - start);
                    start = i;
                }
            }
            counts.push_back(count - start);
            // A dot: a path of two points less than half a pixel apart, the second on the line
            // the dot lies on; drawn at the first point across that direction.
            float dotDirection[2] {};
            bool dot = false;
            // A dot of operation 6 is one whatever the transformations make of that quarter unit.
            if (count == 2 && !p->filled && !p->vector && kinds[0] == 1) {
                const double x0 = pts[0], y0 = pts[1], x1 = pts[2], y1 = pts[3];
                const double fx = m.a * x0 + m.b * y0 + m.tx, fy = m.c * x0 + m.d * y0 + m.ty;
                const double dx = m.a * x1 + m.b * y1 + m.tx - fx, dy = m.c * x1 + m.d * y1 + m.ty - fy;
                const double length = std::sqrt(dx * dx + dy * dy);
                if (length > 0 && (p->dot || (std::fabs(dx) < 0.5 && std::fabs(dy) < 0.5)) && std::isfinite(length)) {
                    dotDirection[0] = float(dx / length), dotDirection[1] = float(dy / length);
                    dot = true;
                }
                dot = dot || p->dot;
            }
            const uint8_t fill = p->vector ? uint8_t(p->vector - 1) : (p->filled ? uint8_t(1 + p->fillRule) : 0);
            int32_t kind = 0;
            std::memcpy(&kind, p->colour, 4);
            // Graphics-layer paths in white leave no ink (they keep their place in the order).
            const bool white
                = !p->vector && kind == 0 && p->colour[4] == 255 && p->colour[5] == 255 && p->colour[6] == 255;
            if (!dot && previous && sameStrokeOf(*previous, *p)) {
                // The same stroke options and pen as the previous element: its visit stroke serves.
                p->visitStroke = previous->visitStroke;
            } else {
                auto extent = [](float w) { return uint32_t(std::clamp(std::floor(double(w) + 0.5), 1.0, 65535.0)); };
                const uint32_t pen = extent(float(p->penWidth[0] * m_penScale[0] * m_lineWidthFactor))
                    | extent(float(p->penWidth[1] * m_penScale[1])) << 16;
                // The pen-fill record, and the pattern of a pattern fill.
                DlStroke stroke;
                stroke.cap = p->cap, stroke.join = p->join, stroke.miterLimit = p->miterLimit;
                stroke.drawMode = p->drawMode;
                stroke.rasterOperation = p->rasterOperation;
                stroke.pixelPlacement = p->pixelPlacement;
                stroke.dotDirection[0] = dotDirection[0], stroke.dotDirection[1] = dotDirection[1];
                if (p->windowed)
                    stroke.windowed = true, stroke.window = windowAfterMatrix(p->window);
                std::memcpy(stroke.fill, p->colour, sizeof stroke.fill);
                penRecord(p->penWidth, stroke);
                if (kind == 3 || kind == 4) {
                    // A one-bit pattern per ink plane, numbered in the record's slots.
                    for (int slot = 0; slot < kind; ++slot) {
                        uint16_t number = 0;
                        std::memcpy(&number, p->colour + 4 + 2 * slot, 2);
                        if (const auto it = m_patterns.find(number);
                            it != m_patterns.end() && it->second.components == 0 && it->second.width % 8 == 0)
                            stroke.planePatterns[slot] = { it->second.rows, it->second.width, it->second.height,
                                int32_t(std::distance(m_patterns.begin(), it)) };
                    }
                }
                if (kind == 2 || kind == 8 || kind == 9) {
                    uint16_t number = 0;
                    std::memcpy(&number, p->colour + 4, 2);
                    if (const auto it = m_patterns.find(number);
                        it != m_patterns.end() && (it->second.components != 0 || it->second.width % 8 == 0)) {
                        stroke.pattern = it->second.rows, stroke.patternWidth = it->second.width,
                        stroke.patternHeight = it->second.height;
                        stroke.patternComponents = it->second.components;
                        std::memcpy(stroke.patternTransparent, it->second.transparent, 3);
                        stroke.patternEntry = int32_t(std::distance(m_patterns.begin(), it));
                    }
                }
                if (m_visitStrokes.empty() || m_visitPens.back() != pen || !sameStroke(m_visitStrokes.back(), stroke)) {
                    m_visitStrokes.push_back(stroke);
                    m_visitPens.push_back(pen);
                }
                p->visitStroke = uint32_t(m_visitStrokes.size() - 1);
            }
            previous = dot ? nullptr : p;
            if (p->vector || p->filled) {
                m_visitCache.push_back(VisitEntry { p, 0, count, uint16_t(counts.size()), fill, white, false });
                continue;
            }
            // An outline: one entry per contour of two points or more.
            uint16_t from = 0;
            for (const int32_t n : counts) {
                if (n >= 2)
                    m_visitCache.push_back(VisitEntry { p, from, uint16_t(n), 1, fill, white, dot });
                from = uint16_t(from + n);
            }
        }
        m_visitRatios = PenRatios {};
        for (const DlStroke& stroke : m_visitStrokes)
            addPenRatio(m_visitRatios, stroke);
        // The list's own pass takes its room at its first visit (strips on threads have passes
        // of their own).
        std::vector<DlLines>().swap(m_pass.lines);
        m_pass.liveFrom = INT64_MAX;
    }
}

int64_t MemoryDisplayList::visitBytes()
{
    const DlVisitPass& p = m_pass;
    int64_t bytes = int64_t(m_visitCache.capacity() * sizeof(VisitEntry) + m_visitStrokes.capacity() * sizeof(DlStroke)
        + m_visitPens.capacity() * sizeof(uint32_t) + p.lines.capacity() * sizeof(DlLines)
        + (p.live.capacity() + p.pending.capacity() + p.woken.capacity() + p.now.capacity() + p.points.capacity()
              + p.pointCounts.capacity())
            * sizeof(int32_t)
        + p.counts.capacity() * sizeof(uint32_t));
    if (m_seed)
        bytes += int64_t(m_seed->lines.capacity() * sizeof(DlLines) + m_seed->byLine.capacity() * sizeof(int32_t));
    return bytes;
}

namespace {
#if defined(__SSE2__)
constexpr bool kPairedMapping = true;
// The `count` points at `pts` mapped to x' = sx u + tx, y' = sy v + ty, where (u, v) is the point
// or, when `exchange`, the point with its coordinates exchanged: both coordinates of a point at
// once, with the operations of nearestPixel in its range (the sum's truncation, one less where
// that lies above the sum).
void mapInRange(
    const float* pts, uint16_t count, double sx, double sy, double tx, double ty, bool exchange, int32_t* out)
{
    const __m128d scale = _mm_set_pd(sy, sx), shift = _mm_set_pd(ty, tx), half = _mm_set1_pd(0.5);
    for (uint16_t i = 0; i < count; ++i) {
        __m128d p = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pts + 2 * i))));
        if (exchange)
            p = _mm_shuffle_pd(p, p, 1);
        const __m128d t = _mm_add_pd(_mm_add_pd(_mm_mul_pd(scale, p), shift), half);
        const __m128i whole = _mm_cvttpd_epi32(t);
        const __m128i above = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(whole), t)), 0x08);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * i), _mm_add_epi32(whole, above));
    }
}
#else
constexpr bool kPairedMapping = false;
void mapInRange(const float*, uint16_t, double, double, double, double, bool, int32_t*) { }
#endif
} // namespace

void MemoryDisplayList::entryPoints(
    const VisitEntry& v, std::vector<int32_t>& points, std::vector<int32_t>& counts) const
{
    const PathElement* p = v.element;
    const float* pts = pointsOf(v);
    const Affine& m = m_visitMatrix;
    if (points.size() < 2 * size_t(v.count))
        points.resize(2 * size_t(v.count));
    int32_t* out = points.data();
    if (kPairedMapping && m_visitInRange && m_visitAxes == 1)
        mapInRange(pts, v.count, m.a, m.d, m.tx, m.ty, false, out);
    else if (kPairedMapping && m_visitInRange)
        mapInRange(pts, v.count, m.b, m.c, m.tx, m.ty, true, out);
    else if (m_visitAxes == 1) {
        for (uint16_t i = 0; i < v.count; ++i) {
            out[2 * i] = nearestPixel(m.a * double(pts[2 * i]) + m.tx);
            out[2 * i + 1] = nearestPixel(m.d * double(pts[2 * i + 1]) + m.ty);
        }
    } else if (m_visitAxes == 2) {
        for (uint16_t i = 0; i < v.count; ++i) {
            out[2 * i] = nearestPixel(m.b * double(pts[2 * i + 1]) + m.tx);
            out[2 * i + 1] = nearestPixel(m.c * double(pts[2 * i]) + m.ty);
        }
    } else {
        for (uint16_t i = 0; i < v.count; ++i) {
            const double x = pts[2 * i], y = pts[2 * i + 1];
            out[2 * i] = nearestPixel(m.a * x + m.b * y + m.tx);
            out[2 * i + 1] = nearestPixel(m.c * x + m.d * y + m.ty);
        }
    }
    if (v.dot)
        out[2] = out[0], out[3] = out[1];
    counts.clear();
    if (v.contours == 1) {
        counts.push_back(v.count);
        return;
    }
    const uint8_t* kinds = p->kinds + v.from;
    for (uint16_t i = 0; i < v.count; ++i) {
        if (kinds[i] == 1 || i == 0)
            counts.push_back(0);
        ++counts.back();
    }
}

void MemoryDisplayList::visitVectorPaths(DlVectorVisitor visit, void* context)
{
    fillVisitCache();
    int32_t index = 0;
    std::vector<int32_t> points, counts;
    for (const VisitEntry& v : m_visitCache) {
        if (!v.white) {
            entryPoints(v, points, counts);
            visit(context, index, points.data(), counts.data(), v.contours, v.fill, m_visitPens[v.element->visitStroke],
                m_visitStrokes[v.element->visitStroke]);
        }
        ++index;
    }
}

void MemoryDisplayList::visitVectorPathsInLines(DlStripVisitor visit, void* context, int32_t first, int32_t last)
{
    fillVisitCache();
    if (m_pass.lines.size() != m_visitCache.size()) {
        m_pass.lines.assign(m_visitCache.size(), DlLines {});
        m_pass.liveFrom = INT64_MAX;
    }
    visitVectorPathsInLines(&m_pass, visit, context, first, last);
}

namespace {
// Elements by first line, then in drawing order.
auto byFirstLine(const std::vector<DlLines>& lines)
{
    return [&lines](int32_t a, int32_t b) {
        const int32_t la = lines[size_t(a)].first, lb = lines[size_t(b)].first;
        return la != lb ? la < lb : a < b;
    };
}
// Elements in drawing order put in the order of their first lines (then still in drawing order):
// counted out by line when the lines lie close together.
void orderByFirstLine(std::vector<int32_t>& items, const std::vector<DlLines>& lines, std::vector<int32_t>& out,
    std::vector<uint32_t>& counts)
{
    const size_t n = items.size();
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (const int32_t i : items)
        low = std::min(low, lines[size_t(i)].first), high = std::max(high, lines[size_t(i)].first);
    const uint64_t range = n ? uint64_t(int64_t(high) - int64_t(low)) + 1 : 0;
    if (n < 256 || range > 4 * uint64_t(n) + 4096) {
        std::sort(items.begin(), items.end(), byFirstLine(lines));
        return;
    }
    counts.assign(size_t(range) + 1, 0);
    for (const int32_t i : items)
        ++counts[size_t(lines[size_t(i)].first - low) + 1];
    for (size_t k = 1; k < counts.size(); ++k)
        counts[k] += counts[k - 1];
    out.resize(n);
    for (const int32_t i : items)
        out[counts[size_t(lines[size_t(i)].first - low)]++] = i;
    items.swap(out);
}
// Element numbers (not negative) in drawing order: a radix sort of 11-bit digits once there are
// many.
void orderByIndex(std::vector<int32_t>& items, std::vector<int32_t>& out, std::vector<uint32_t>& counts)
{
    const size_t n = items.size();
    if (n < 256) {
        std::sort(items.begin(), items.end());
        return;
    }
    const auto high = uint32_t(*std::max_element(items.begin(), items.end()));
    out.resize(n);
    for (uint32_t shift = 0; shift < 32 && (shift == 0 || (high >> shift) != 0); shift += 11) {
        counts.assign(2049, 0);
        for (const int32_t i : items)
            ++counts[((uint32_t(i) >> shift) & 2047) + 1];
        for (size_t k = 1; k < counts.size(); ++k)
            counts[k] += counts[k - 1];
        for (const int32_t i : items)
            out[counts[(uint32_t(i) >> shift) & 2047]++] = i;
        items.swap(out);
    }
}
} // namespace

std::shared_ptr<DlVisitPass> MemoryDisplayList::newVisitPass()
{
    fillVisitCache();
    auto pass = std::make_shared<DlVisitPass>();
    // A seeded pass takes the seed's lines at its first visit (on the thread that renders with
    // it); another starts from lines not known.
    if (m_seed && m_seed->lines.size() == m_visitCache.size())
        pass->seed = m_seed;
    else
        pass->lines.assign(m_visitCache.size(), DlLines {});
    return pass;
}

void MemoryDisplayList::seedVisitPasses(DlStripVisitor visit, void* context, int threads)
{
    m_seed.reset();
    if (!visit)
        return;
    fillVisitCache();
    auto seed = std::make_shared<DlPassSeed>();
    const size_t n = m_visitCache.size();
    seed->lines.assign(n, DlLines {});
    // The entries from `from` up to `to`, each visited once: its lines go to its own slot.
    auto seedRange = [&](size_t from, size_t to) {
        std::vector<int32_t> points, counts;
        for (size_t i = from; i < to; ++i) {
            const VisitEntry& v = m_visitCache[i];
            if (i + 8 < to)
                __builtin_prefetch(m_visitCache[i + 8].element);
            if (i + 4 < to)
                __builtin_prefetch(pointsOf(m_visitCache[i + 4]));
            if (v.white)
                continue;
            entryPoints(v, points, counts);
            seed->lines[i] = visit(context, int32_t(i), points.data(), counts.data(), v.contours, v.fill,
                m_visitPens[v.element->visitStroke], m_visitStrokes[v.element->visitStroke]);
        }
    };
    // Threads only for lists whose visits outweigh starting them; a thread that cannot be started
    // leaves its share to the calling thread.
    const size_t parts
        = std::clamp<size_t>(size_t(std::max(threads, 1)), 1, std::max<size_t>(n / kSeedEntriesAThread, 1));
    std::vector<std::thread> helpers;
    std::vector<std::pair<size_t, size_t>> left;
    for (size_t k = 1; k < parts; ++k) {
        const size_t from = n * k / parts, to = n * (k + 1) / parts;
        try {
            helpers.emplace_back(seedRange, from, to);
        } catch (const std::system_error&) {
            left.emplace_back(from, to);
        }
    }
    seedRange(0, n / parts);
    for (const auto& [from, to] : left)
        seedRange(from, to);
    for (std::thread& t : helpers)
        t.join();
    for (size_t i = 0; i < n; ++i)
        if (seed->lines[i].first <= seed->lines[i].last)
            seed->byLine.push_back(int32_t(i));
    std::vector<int32_t> out;
    std::vector<uint32_t> lineCounts;
    orderByFirstLine(seed->byLine, seed->lines, out, lineCounts);
    m_seed = std::move(seed);
}

void MemoryDisplayList::visitVectorPathsInLines(
    DlVisitPass* pass, DlStripVisitor visit, void* context, int32_t first, int32_t last)
{
    // The list's own pass fills the cache; another pass was made once it was filled.
    if (pass && passFits(*pass))
        visitPass(*pass, visit, context, first, last, false);
}

void MemoryDisplayList::passOverLines(
    DlVisitPass* pass, DlStripVisitor visit, void* context, int32_t first, int32_t last)
{
    if (pass && passFits(*pass))
        visitPass(*pass, visit, context, first, last, true);
}

bool MemoryDisplayList::passFits(const DlVisitPass& p) const
{
    const size_t n = m_visitCache.size();
    return p.lines.size() == n || (p.lines.empty() && p.seed && p.seed->lines.size() == n);
}

void MemoryDisplayList::visitPass(
    DlVisitPass& p, DlStripVisitor visit, void* context, int32_t first, int32_t last, bool passOver)
{
    const bool seeded = p.seed && p.seed->lines.size() == m_visitCache.size();
    if (first < p.liveFrom || m_visitCache.empty()) {
        p.pendingNext = 0;
        if (seeded) {
            // From the seed: the elements the strip's lines reach (and those of lines not known)
            // are visited, those below it wait.
            const DlPassSeed& s = *p.seed;
            p.lines = s.lines;
            p.live.clear();
            for (size_t i = 0; i < s.lines.size(); ++i) {
                const DlLines& l = s.lines[i];
                if (l.first > l.last || (l.first <= last && l.last >= first))
                    p.live.push_back(int32_t(i));
            }
            const auto below = std::upper_bound(s.byLine.begin(), s.byLine.end(), last,
                [&s](int32_t line, int32_t i) { return line < s.lines[size_t(i)].first; });
            p.pending.assign(below, s.byLine.end());
        } else {
            p.live.resize(m_visitCache.size());
            std::iota(p.live.begin(), p.live.end(), 0);
            p.pending.clear();
        }
    }
    p.liveFrom = first;
    // Most elements of a page miss most strips. The strips of a pass come down the page: an
    // element whose lines lie below the strip waits, in the order of its first line, until a
    // strip reaches it; one whose lines end above is left out of the rest of the pass.
    const auto byIndex = [](int32_t a, int32_t b) { return a < b; };
    p.woken.clear();
    while (p.pendingNext < p.pending.size() && p.lines[size_t(p.pending[p.pendingNext])].first <= last)
        p.woken.push_back(p.pending[p.pendingNext++]);
    if (!p.woken.empty()) {
        orderByIndex(p.woken, p.now, p.counts);
        p.now.clear();
        std::merge(p.live.begin(), p.live.end(), p.woken.begin(), p.woken.end(), std::back_inserter(p.now), byIndex);
        p.live.swap(p.now);
    }
    size_t kept = 0;
    p.woken.clear(); // now the elements found below the strip
    for (const int32_t i : p.live) {
        const DlLines& lines = p.lines[size_t(i)];
        const bool known = lines.first <= lines.last;
        if (known && lines.last < first)
            continue;
        if (known && lines.first > last)
            p.woken.push_back(i);
        else
            p.live[kept++] = i;
    }
    p.live.resize(kept);
    if (!p.woken.empty()) {
        // Into the waiting ones, by first line and then by drawing order.
        orderByFirstLine(p.woken, p.lines, p.now, p.counts);
        p.now.clear();
        std::merge(p.pending.begin() + ptrdiff_t(p.pendingNext), p.pending.end(), p.woken.begin(), p.woken.end(),
            std::back_inserter(p.now), byFirstLine(p.lines));
        p.pending.swap(p.now);
        p.pendingNext = 0;
    }
    // The elements of a strip lie scattered over the list: each one's entry and points are
    // fetched a few visits ahead.
    const size_t n = p.live.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + 8 < n)
            __builtin_prefetch(&m_visitCache[size_t(p.live[k + 8])]);
        if (k + 4 < n) {
            const VisitEntry& ahead = m_visitCache[size_t(p.live[k + 4])];
            __builtin_prefetch(ahead.element);
            __builtin_prefetch(pointsOf(ahead));
        }
        const int32_t i = p.live[k];
        const VisitEntry& v = m_visitCache[size_t(i)];
        if (v.white)
            continue;
        if (passOver && seeded) {
            // Lines passed over: an outline's lines stay the seed's, and a polygon that first
            // comes and ends in them draws in no strip of the pass.
            const DlLines& s = p.seed->lines[size_t(i)];
            if (v.fill == 0 || (s.first >= first && s.last <= last && s.first <= s.last))
                continue;
        }
        entryPoints(v, p.points, p.pointCounts);
        p.lines[size_t(i)] = visit(context, i, p.points.data(), p.pointCounts.data(), v.contours, v.fill,
            m_visitPens[v.element->visitStroke], m_visitStrokes[v.element->visitStroke]);
    }
}

uint32_t MemoryDisplayList::fillPolygon(const float (*points)[2], const uint8_t* kinds, int32_t count)
{
    return addPoints(kinds, points, count, true, 0);
}

DlBox MemoryDisplayList::windowAfterMatrix(const float (&w)[4]) const
{
    // Two opposite corners as the points are mapped (to the nearest line and pixel): the
    // transformations keep or exchange the axes, so they stay opposite corners.
    double x[2], y[2];
    for (int k = 0; k < 2; ++k) {
        const double px = w[k * 2], py = w[k * 2 + 1];
        x[k] = std::clamp(std::floor(m_matrix.a * px + m_matrix.b * py + m_matrix.tx + 0.5), -1e9, 1e9);
        y[k] = std::clamp(std::floor(m_matrix.c * px + m_matrix.d * py + m_matrix.ty + 0.5), -1e9, 1e9);
    }
    return DlBox { int32_t(std::min(x[0], x[1])), int32_t(std::min(y[0], y[1])), int32_t(std::max(x[0], x[1])),
        int32_t(std::max(y[0], y[1])) };
}

bool MemoryDisplayList::beyondReserve(int64_t elements, int64_t charge)
{
    if (m_reserve.perElement <= 0)
        return false;
    const int64_t need = elements * m_reserve.perElement + m_reserve.frame;
    return need > m_reserve.lent && need - m_reserve.held > int64_t(m_memory->getAvailableSize(1)) - charge;
}

void* MemoryDisplayList::takePathBytes(size_t bytes)
{
    if (bytes <= m_pathLeft) {
        void* p = m_pathNext;
        m_pathNext += bytes, m_pathLeft -= bytes;
        return p;
    }
    if (bytes > size_t(INT32_MAX))
        return nullptr;
    // A new block when the partition has one; else the element's bytes alone (a partition too
    // small for a block still takes every element it has room for).
    size_t size = std::max(bytes, kPathBlockBytes);
    const size_t bound = m_reserve.framePaths > 0 ? size_t(m_reserve.framePaths) : kFramePathBytes;
    if (m_paths && m_pathBlockBytes + size > bound) {
        if (m_pathBlockBytes + bytes > bound)
            return nullptr;
        size = bound - m_pathBlockBytes;
    }
    void* raw = m_memory->allocate(1, int32_t(size));
    if (!raw && size > bytes) {
        size = bytes;
        raw = m_memory->allocate(1, int32_t(size));
    }
    if (!raw)
        return nullptr;
    m_pathBlocks.push_back(raw);
    m_pathBlockBytes += size;
    if (size - bytes > m_pathLeft) {
        m_pathNext = static_cast<uint8_t*>(raw) + bytes;
        m_pathLeft = size - bytes;
    }
    return raw;
}

void MemoryDisplayList::growExtent(PointExtent& x, const PointExtent& e)
{
    if (!e.any)
        return;
    if (!x.any)
        x.x0 = e.x0, x.y0 = e.y0, x.x1 = e.x1, x.y1 = e.y1, x.any = true;
    x.x0 = std::min(x.x0, e.x0), x.x1 = std::max(x.x1, e.x1);
    x.y0 = std::min(x.y0, e.y0), x.y1 = std::max(x.y1, e.y1);
    x.finite = x.finite && e.finite;
}

void MemoryDisplayList::addInk(const uint8_t* kinds, const float (*points)[2], uint16_t count, bool filled,
    uint8_t vector, bool dot, const PointExtent& drawn)
{
    // A graphics-layer path in white leaves no ink.
    int32_t kind = 0;
    std::memcpy(&kind, m_penColour, 4);
    if (!vector && kind == 0 && m_penColour[4] == 255 && m_penColour[5] == 255 && m_penColour[6] == 255)
        return;
    // A line of two points is a dot under a matrix that brings them within half a pixel: its
    // second point is then not drawn. A window cuts what is drawn.
    const bool twoPoints = count == 2 && !filled && !vector && kinds[0] == 1 && kinds[1] != 1;
    if (m_windowed || (twoPoints && !dot && m_inkLines >= kInkLines)) {
        ++m_inkUntold;
        return;
    }
    if (twoPoints && !dot) {
        // Kept to be told apart under the matrix of the box (a few: more are visited).
        std::copy_n(&points[0][0], 4, m_inkLine[m_inkLines++]);
        m_inkExtent.finite = m_inkExtent.finite && drawn.finite;
        return;
    }
    if (twoPoints) {
        PointExtent first;
        first.x0 = first.x1 = points[0][0], first.y0 = first.y1 = points[0][1], first.any = true;
        first.finite = drawn.finite;
        growExtent(m_inkExtent, first);
        return;
    }
    growExtent(m_inkExtent, drawn);
    m_inkExtent.finite = m_inkExtent.finite && drawn.finite;
}

bool MemoryDisplayList::vectorInkBox(DlBox& out)
{
    out = DlBox { 0x40000000, 0x40000000, -0x40000000, -0x40000000 };
    const PointExtent& x = m_inkExtent;
    if (m_inkUntold > 0 || !x.finite)
        return false;
    if (!x.any && m_inkLines == 0)
        return true;
    // Under a matrix that keeps or exchanges the axes each mapped coordinate grows or falls with
    // one of the point's (a product and a sum, each rounded, then rounded to the pixel), so the
    // extremes' images are the images' extremes.
    const Affine& m = m_visitCache.empty() ? m_matrix : m_visitMatrix;
    double sx = 0, sy = 0;
    float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    if (m.b == 0 && m.c == 0)
        sx = m.a, sy = m.d, u0 = x.x0, u1 = x.x1, v0 = x.y0, v1 = x.y1;
    else if (m.a == 0 && m.d == 0)
        sx = m.b, sy = m.c, u0 = x.y0, u1 = x.y1, v0 = x.x0, v1 = x.x1;
    else
        return false;
    auto clamp = [](int32_t v) { return std::clamp<int32_t>(v, -0x40000000, 0x3FFFFFFF); };
    auto grow = [&](int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
        out.x0 = std::min(out.x0, clamp(std::min(a0, a1))), out.y0 = std::min(out.y0, clamp(std::min(b0, b1)));
        out.x1 = std::max(out.x1, clamp(std::max(a0, a1))), out.y1 = std::max(out.y1, clamp(std::max(b0, b1)));
    };
    if (x.any)
        grow(nearestPixel(sx * double(u0) + m.tx), nearestPixel(sx * double(u1) + m.tx),
            nearestPixel(sy * double(v0) + m.ty), nearestPixel(sy * double(v1) + m.ty));
    // A two-point line: its second point is drawn unless the matrix makes it a dot (as a visit
    // tells it).
    const bool exchange = m.b != 0 || m.c != 0;
    for (int32_t k = 0; k < m_inkLines; ++k) {
        const float(&l)[4] = m_inkLine[k];
        const double x0 = l[0], y0 = l[1], x1 = l[2], y1 = l[3];
        const double fx = m.a * x0 + m.b * y0 + m.tx, fy = m.c * x0 + m.d * y0 + m.ty;
        const double dx = m.a * x1 + m.b * y1 + m.tx - fx, dy = m.c * x1 + m.d * y1 + m.ty - fy;
        const double length = std::sqrt(dx * dx + dy * dy);
        const bool dot = length > 0 && std::fabs(dx) < 0.5 && std::fabs(dy) < 0.5 && std::isfinite(length);
        const int last = dot ? 0 : 2;
        const float p0u = exchange ? l[1] : l[0], p0v = exchange ? l[0] : l[1];
        const float p1u = exchange ? l[1 + last] : l[last], p1v = exchange ? l[last] : l[1 + last];
        grow(nearestPixel(sx * double(p0u) + m.tx), nearestPixel(sx * double(p1u) + m.tx),
            nearestPixel(sy * double(p0v) + m.ty), nearestPixel(sy * double(p1v) + m.ty));
    }
    return true;
}

uint32_t MemoryDisplayList::addPoints(
    const uint8_t* kinds, const float (*points)[2], int32_t n, bool filled, uint8_t vector, bool dot)
{
    // Every point is kept; a count beyond the element's 16-bit count is refused, never cut.
    if (n <= 0)
        return 0;
    if (n > 65535)
        return 0x40000;
    const uint16_t count = uint16_t(n);
    const size_t bytes = (pathBytes(count) + 7) / 8 * 8;
    // One pass over the points before anything is taken: the contours (an outline draws those of
    // two points or more) and the extent, worked out in copies so that they stay in registers.
    size_t contours = 0;
    int32_t outlines = 0, run = 0;
    // A visit draws an outline's contours of two points or more, a filled path's of three.
    const int32_t least = (vector ? vector - 1 : (filled ? 1 : 0)) == 0 ? 2 : 3;
    // The extent of each contour, into that of the contours drawn or that of the others; the
    // element's own is theirs together. Kept in locals (registers): an empty extent runs from
    // +inf to -inf.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float dx0 = kInf, dx1 = -kInf, dy0 = kInf, dy1 = -kInf; // drawn
    float ux0 = kInf, ux1 = -kInf, uy0 = kInf, uy1 = -kInf; // not drawn
    float c0 = points[0][0], c1 = c0, d0 = points[0][1], d1 = d0; // the contour's
    auto closeContour = [&](int32_t n) {
        if (n >= least)
            dx0 = std::min(dx0, c0), dx1 = std::max(dx1, c1), dy0 = std::min(dy0, d0), dy1 = std::max(dy1, d1);
        else
            ux0 = std::min(ux0, c0), ux1 = std::max(ux1, c1), uy0 = std::min(uy0, d0), uy1 = std::max(uy1, d1);
    };
    float nonFinite = 0; // a coordinate less itself: 0 while each is finite, else not a number
    for (int32_t i = 0; i < count; ++i) {
        const float px = points[i][0], py = points[i][1];
        if (i == 0 || kinds[i] == 1) {
            ++contours;
            outlines += run >= 2 ? 1 : 0;
            if (i > 0)
                closeContour(run);
            c0 = c1 = px, d0 = d1 = py;
            run = 0;
        }
        ++run;
        nonFinite += (px - px) + (py - py);
        c0 = std::min(c0, px), c1 = std::max(c1, px);
        d0 = std::min(d0, py), d1 = std::max(d1, py);
    }
    outlines += run >= 2 ? 1 : 0;
    closeContour(run);
    // The points' extents (their values matter only while every point is finite).
    PointExtent drawn, own;
    drawn.finite = own.finite = nonFinite == 0;
    if (dx0 <= dx1)
        drawn.x0 = dx0, drawn.x1 = dx1, drawn.y0 = dy0, drawn.y1 = dy1, drawn.any = true;
    own.x0 = std::min(dx0, ux0), own.x1 = std::max(dx1, ux1), own.y0 = std::min(dy0, uy0), own.y1 = std::max(dy1, uy1),
    own.any = true;
    PointExtent x = m_pointExtent;
    growExtent(x, own);
    const int32_t added = vector || filled ? 1 : outlines;
    if (m_vectorCount > 0 && added > 0 && beyondReserve(int64_t(m_vectorCount) + added, pathCharge(bytes))) {
        // Too little left to render the elements with this one: the frame is rendered first.
        return kDlDrain;
    }
    void* raw = takePathBytes(bytes);
    if (!raw)
        return kDlDrain;
    auto* e = static_cast<PathElement*>(raw);
    e->next = nullptr;
    e->visitStroke = 0;
    m_visitCache.clear();
    e->penWidth[0] = m_penWidth[0], e->penWidth[1] = m_penWidth[1];
    std::memcpy(e->colour, m_penColour, sizeof e->colour);
    e->drawMode = m_drawMode;
    // Raster operation, fill rule, pixel placement, line cap, join and miter limit as the
    // graphics layer last gave them.
    const PathOptions& o = m_pathOptions;
    e->rasterOperation = o.rasterOperation;
    e->fillRule = o.fillRule;
    e->pixelPlacement = o.pixelPlacement;
    e->cap = o.cap, e->join = o.join, e->miterLimit = o.miterLimit;
    e->filled = filled ? 1 : 0;
    e->vector = vector;
    e->dot = dot ? 1 : 0;
    e->windowed = m_windowed ? 1 : 0;
    std::copy_n(m_window, 4, e->window);
    e->count = count;
    std::memcpy(e->kinds, kinds, count);
    std::memcpy(pathPoints(e), points, size_t(count) * 2 * sizeof(float));
    (m_lastPath ? m_lastPath->next : m_paths) = e;
    m_lastPath = e;
    m_heldPoints += count;
    m_pointExtent = x;
    m_heldContours += contours;
    addInk(kinds, points, count, filled, vector, dot, drawn);
    // Paths of the graphics layer are rasterized like vector elements: filled polygons under
    // even-odd, outlines with their pen as one polyline per contour.
    m_vectorCount += added;
    m_bytesHeld += int32_t(pathBytes(count));
    ++m_elementCount;
    ++m_changes;
    // The element's text line is written when the text is asked for: a mark keeps its place.
    m_order += kPathMark;
    return 0;
}

std::string MemoryDisplayList::pathText(const PathElement* e)
{
    char head[96];
    if (e->vector) {
        std::snprintf(head, sizeof head, "vector %d", int(e->vector - 1));
    } else if (e->filled) {
        int32_t kind = 0;
        std::memcpy(&kind, e->colour, 4);
        std::snprintf(head, sizeof head, "polygon k=%d c=%d,%d,%d", int(kind), int(e->colour[4]), int(e->colour[5]),
            int(e->colour[6]));
    } else {
        std::snprintf(head, sizeof head, "%s w=%g,%g c=%d,%d,%d", e->dot ? "dot" : "path", double(e->penWidth[0]),
            double(e->penWidth[1]), int(e->colour[4]), int(e->colour[5]), int(e->colour[6]));
    }
    std::string line = head;
    const float* pts = pathPoints(const_cast<PathElement*>(e));
    for (uint16_t i = 0; i < e->count; ++i) {
        char point[64];
        std::snprintf(point, sizeof point, " %c %g,%g", e->kinds[i] == 1 ? 'M' : 'D', double(pts[2 * i]), double(pts[2 * i + 1]));
        line += point;
    }
    return line + "\n";
}

uint32_t MemoryDisplayList::definePattern(const uint8_t* rows, uint16_t width, uint16_t height, uint16_t number)
{
    const int32_t bytes = int32_t(width / 8) * height;
    if (keepPattern(bytes > 0 ? rows : nullptr, bytes, number, PatternView { nullptr, bytes > 0 && rows ? width : uint16_t(0), height }))
        return kDlDrain;
    char line[64];
    std::snprintf(line, sizeof line, "pattern %u %ux%u\n", unsigned(number), unsigned(width), unsigned(height));
    m_order += line;
    return 0;
}

uint32_t MemoryDisplayList::defineBytePattern(const uint8_t* pixels, uint16_t width, uint16_t height, int components,
    const uint8_t (&transparent)[3], uint16_t number)
{
    if (components != 1 && components != 3)
        return 0;
    const int64_t bytes = int64_t(width) * height * components;
    if (bytes > INT32_MAX)
        return 0;
    PatternView view { nullptr, bytes > 0 && pixels ? width : uint16_t(0), height, uint8_t(components), {} };
    std::memcpy(view.transparent, transparent, 3);
    if (keepPattern(bytes > 0 ? pixels : nullptr, int32_t(bytes), number, view))
        return kDlDrain;
    char line[80];
    std::snprintf(line, sizeof line, "pattern %u %ux%u bytes %d\n", unsigned(number), unsigned(width), unsigned(height),
        components);
    m_order += line;
    return 0;
}

uint32_t MemoryDisplayList::placeRasterFill(uint16_t operation, const DlOption& args)
{
    // 124: one raster of ink bytes; 113: the cyan, magenta and yellow planes, all of one size.
    const int planes = operation == 124 ? 1 : 3;
    const intptr_t number = args.words[3];
    const DlRaster* rasters[3] {};
    for (int k = 0; k < planes; ++k) {
        rasters[k] = reinterpret_cast<const DlRaster*>(args.words[k]);
        if (!rasters[k] || !rasters[k]->pixels || rasters[k]->width == 0 || rasters[k]->height == 0
            || rasters[k]->width != rasters[0]->width || rasters[k]->height != rasters[0]->height)
            return 0;
    }
    if (number < 0 || number > 0xFFFF)
        return 0;
    const DlRaster& first = *rasters[0];
    const size_t plane = size_t(first.width) * first.height;
    // Ink 0 leaves the page alone: the transparent ink byte, or the colour whose inks are all 0.
    static constexpr uint8_t kTransparentInk[3] { 0, 0, 0 }, kTransparentColour[3] { 255, 255, 255 };
    if (planes == 1)
        return defineBytePattern(first.pixels, first.width, first.height, 1, kTransparentInk, uint16_t(number));
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(plane * 3);
    } catch (const std::bad_alloc&) {
        return kDlDrain;
    }
    for (int k = 0; k < 3; ++k)
        std::memcpy(pixels.data() + plane * size_t(k), rasters[k]->pixels, plane);
    return defineBytePattern(pixels.data(), first.width, first.height, 3, kTransparentColour, uint16_t(number));
}

bool MemoryDisplayList::patternEntry(int32_t index, uint16_t (&words)[4])
{
    if (index < 0 || index >= patternCount())
        return false;
    // A pattern's id is its entry's index (numbers may lie above the ids the table can give).
    const auto entry = std::next(m_patterns.begin(), index);
    const uint16_t id = uint16_t(index);
    words[0] = words[1] = words[2] = id;
    words[3] = entry->second.components == 3 ? kDlColourPattern : id;
    return true;
}

bool MemoryDisplayList::patternTileIndexes(int32_t index, uint16_t (&tiles)[5])
{
    // Every list holds one tile per entry, in the table's order.
    if (index < 0 || index >= patternCount())
        return false;
    std::fill(std::begin(tiles), std::end(tiles), uint16_t(index));
    return true;
}

bool MemoryDisplayList::halftonedTileIds(int32_t index, uint16_t (&ids)[4])
{
    if (index < 0 || index >= patternCount())
        return false;
    const auto entry = std::next(m_patterns.begin(), index);
    const uint16_t id = entry->second.components == 0 ? uint16_t(index) : kDlColourPattern;
    std::fill(std::begin(ids), std::end(ids), id);
    return true;
}

uint16_t MemoryDisplayList::contoneTileIndex(int32_t index)
{
    if (index < 0 || index >= patternCount())
        return kDlColourPattern;
    return std::next(m_patterns.begin(), index)->second.components == 1 ? uint16_t(index) : kDlColourPattern;
}

uint16_t MemoryDisplayList::colourContoneTileIndex(int32_t index)
{
    if (index < 0 || index >= patternCount())
        return kDlColourPattern;
    return std::next(m_patterns.begin(), index)->second.components == 3 ? uint16_t(index) : kDlColourPattern;
}

DlTile* MemoryDisplayList::contoneList(int list)
{
    std::vector<DlTile>& tiles = m_contoneTiles[list];
    std::vector<std::vector<uint8_t>>& rows = m_contoneRows[list];
    const uint8_t components = list == 0 ? 1 : 3;
    try {
        tiles.resize(m_patterns.size());
        rows.resize(m_patterns.size());
        size_t i = 0;
        for (const auto& [number, p] : m_patterns) {
            const size_t need = p.components == components ? size_t(p.width) * p.height * components : 0;
            if (rows[i].size() < need) {
                rows[i].assign(need, 0);
                tiles[i].width = tiles[i].height = 0;
            }
            tiles[i].data = rows[i].empty() ? nullptr : rows[i].data();
            ++i;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return tiles.empty() ? nullptr : tiles.data();
}

int32_t MemoryDisplayList::patternPlaneCount()
{
    uint64_t bytes = 0;
    for (const auto& [number, p] : m_patterns)
        bytes += uint64_t(p.width) * p.height * p.components;
    return int32_t(std::min<uint64_t>((bytes + 7) / 8, INT32_MAX));
}

DlTile* MemoryDisplayList::tileList(int list)
{
    std::vector<DlTile>& tiles = m_tiles[list];
    std::vector<std::unique_ptr<uint8_t[]>>& rows = m_tileRows[list];
    while (tiles.size() < m_patterns.size()) {
        auto data = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kDlTileBytes]());
        if (!data)
            return nullptr;
        tiles.push_back(DlTile { 0, 0, data.get() });
        rows.push_back(std::move(data));
    }
    return tiles.size() < m_patterns.size() || tiles.empty() ? nullptr : tiles.data();
}

bool MemoryDisplayList::patternBitmap(uint16_t id, DlPatternBitmap& out)
{
    const auto it = patternById(id);
    if (it == m_patterns.end() || it->second.components == 0)
        return false;
    const PatternView& p = it->second;
    out = DlPatternBitmap { p.width, p.height, p.components, { p.transparent[0], p.transparent[1], p.transparent[2] },
        p.rows };
    return true;
}

std::map<uint16_t, MemoryDisplayList::PatternView>::const_iterator MemoryDisplayList::patternById(uint16_t id) const
{
    return id < m_patterns.size() && id < kDlColourPattern ? std::next(m_patterns.begin(), id) : m_patterns.end();
}

bool MemoryDisplayList::bilevelPatternHeader(uint16_t id, DlPatternBitmap& out)
{
    const auto it = patternById(id);
    if (it == m_patterns.end() || it->second.components != 0)
        return false;
    out = DlPatternBitmap { it->second.width, it->second.height, 0, {}, it->second.rows };
    return true;
}

uint32_t MemoryDisplayList::keepPattern(const void* data, int32_t bytes, uint16_t number, PatternView view)
{
    void* raw = m_memory->allocate(1, bytes > 0 ? bytes : 1);
    if (!raw)
        return kDlDrain;
    if (bytes > 0 && data)
        std::memcpy(raw, data, size_t(bytes));
    m_visitCache.clear(); // the visited elements may hold the rows being replaced
    // Patterns outlive the compaction after a partial frame: later elements still fill with them.
    // A number defined again takes the new rows (for the elements already held too).
    if (const auto old = m_patterns.find(number); old != m_patterns.end()) {
        const auto block = std::find_if(m_patternBlocks.begin(), m_patternBlocks.end(),
            [&](const PatternBlock& b) { return b.data == old->second.rows; });
        if (block != m_patternBlocks.end()) {
            m_memory->deallocate(1, block->data);
            m_patternBlocks.erase(block);
        }
    }
    m_patternBlocks.push_back(PatternBlock { raw, bytes > 0 ? bytes : 1 });
    view.rows = static_cast<const uint8_t*>(raw);
    m_patterns[number] = view;
    return 0;
}

std::string MemoryDisplayList::elementText()
{
    std::string text;
    const PathElement* path = m_paths;
    size_t band = 0;
    for (char c : m_order) {
        if (c == kBandSumMark) {
            unsigned sum = 0;
            if (band < m_bandSums.size()) {
                const BandBytes& b = m_bandSums[band++];
                for (int32_t i = 0; i < b.length; ++i)
                    sum += b.data[i];
            }
            text += std::to_string(sum);
        } else if (c != kPathMark) {
            text += c;
        } else if (path) {
            text += pathText(path);
            path = path->next;
        }
    }
    return text;
}

template <class F> void MemoryDisplayList::forEachElement(F&& f) const
{
    for (const auto& [index, band] : m_bands)
        for (const Chunk* c = band.head; c; c = c->next)
            for (int32_t i = 0; i < c->count; ++i)
                f(c->elements[i]);
}

DlBox MemoryDisplayList::transformed(const DlBox& b) const
{
    const double xs[2] = { double(b.x0), double(b.x1) }, ys[2] = { double(b.y0), double(b.y1) };
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (double x : xs)
        for (double y : ys) {
            const double tx = m_matrix.a * x + m_matrix.b * y + m_matrix.tx;
            const double ty = m_matrix.c * x + m_matrix.d * y + m_matrix.ty;
            minX = std::min(minX, tx), maxX = std::max(maxX, tx);
            minY = std::min(minY, ty), maxY = std::max(maxY, ty);
        }
    // A box of n pixels stays n pixels wide under a scale of s: (n x s) pixels.
    const double spanX = (std::fabs(m_matrix.a) + std::fabs(m_matrix.b)), spanY = (std::fabs(m_matrix.c) + std::fabs(m_matrix.d));
    auto clampI = [](double v) { return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741823.0)); };
    return DlBox { clampI(std::floor(minX + 0.5)), clampI(std::floor(minY + 0.5)),
        clampI(std::floor(maxX + spanX - 1 + 0.5)), clampI(std::floor(maxY + spanY - 1 + 0.5)) };
}

DlBox MemoryDisplayList::pointBox(const Affine& m, float px, float py)
{
    // Path points count as one-pixel boxes (the pen's width is not added): `transformed` of a box
    // whose corners are one point, without the corner loop.
    const double spanX = (std::fabs(m.a) + std::fabs(m.b)), spanY = (std::fabs(m.c) + std::fabs(m.d));
    auto clampI = [](double v) { return static_cast<int32_t>(std::clamp(v, -1073741824.0, 1073741823.0)); };
    const double x = double(int32_t(std::clamp(std::floor(double(px) + 0.5), -1e9, 1e9)));
    const double y = double(int32_t(std::clamp(std::floor(double(py) + 0.5), -1e9, 1e9)));
    const double tx = m.a * x + m.b * y + m.tx, ty = m.c * x + m.d * y + m.ty;
    return DlBox { clampI(std::floor(std::min(1e300, tx) + 0.5)), clampI(std::floor(std::min(1e300, ty) + 0.5)),
        clampI(std::floor(std::max(-1e300, tx) + spanX - 1 + 0.5)), clampI(std::floor(std::max(-1e300, ty) + spanY - 1 + 0.5)) };
}

template <class G> void MemoryDisplayList::growByPoints(G&& grow) const
{
    for (PathElement* p = m_paths; p; p = p->next) {
        const float* pts = pathPoints(p);
        for (uint16_t i = 0; i < p->count; ++i)
            grow(pointBox(m_matrix, pts[2 * i], pts[2 * i + 1]));
    }
}

DlBox MemoryDisplayList::boundingBox()
{
    DlBox out { 0x40000000, 0x40000000, -0x40000000, -0x40000000 };
    // A box transformed and clipped, grown into the result unless nothing of it is left.
    const auto grow = [&](DlBox t) {
        t.x0 = std::max(t.x0, m_clip.x0), t.y0 = std::max(t.y0, m_clip.y0);
        t.x1 = std::min(t.x1, m_clip.x1), t.y1 = std::min(t.y1, m_clip.y1);
        if (t.x0 > t.x1 || t.y0 > t.y1)
            return;
        out.x0 = std::min(out.x0, t.x0), out.y0 = std::min(out.y0, t.y0);
        out.x1 = std::max(out.x1, t.x1), out.y1 = std::max(out.y1, t.y1);
    };
    // The elements and path points are gone through once while nothing is added and the
    // matrix and the clip stay (a frame asks for its box several times).
    BoxCache& c = m_boxCache;
    const Affine& m = m_matrix;
    const bool kept = c.valid && c.changes == m_changes && c.matrix.a == m.a && c.matrix.b == m.b && c.matrix.c == m.c
        && c.matrix.d == m.d && c.matrix.tx == m.tx && c.matrix.ty == m.ty && c.clip.x0 == m_clip.x0
        && c.clip.y0 == m_clip.y0 && c.clip.x1 == m_clip.x1 && c.clip.y1 == m_clip.y1;
    if (kept) {
        out = c.box;
    } else {
        forEachElement([&](const Element& e) { grow(transformed(e.box)); });
        // A matrix that keeps or swaps the axes moves each coordinate of a point on its own and
        // monotonically, and a span of a pixel or more leaves no point's box empty: the points'
        // box is that of the four corners of their extremes, unless the clip would cut points.
        const PointExtent& x = m_pointExtent;
        const bool axes = (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
        const double spanX = (std::fabs(m.a) + std::fabs(m.b)), spanY = (std::fabs(m.c) + std::fabs(m.d));
        bool pointsDone = !x.any;
        if (x.any && x.finite && axes && spanX >= 1 && spanY >= 1) {
            DlBox corners { 0x40000000, 0x40000000, -0x40000000, -0x40000000 };
            for (const float px : { x.x0, x.x1 })
                for (const float py : { x.y0, x.y1 }) {
                    const DlBox b = pointBox(m, px, py);
                    corners.x0 = std::min(corners.x0, b.x0), corners.y0 = std::min(corners.y0, b.y0);
                    corners.x1 = std::max(corners.x1, b.x1), corners.y1 = std::max(corners.y1, b.y1);
                }
            if (corners.x0 >= m_clip.x0 && corners.y0 >= m_clip.y0 && corners.x1 <= m_clip.x1 && corners.y1 <= m_clip.y1) {
                grow(corners);
                pointsDone = true;
            }
        }
        if (!pointsDone)
            growByPoints(grow);
        c = BoxCache { true, m_changes, m, m_clip, out };
    }
    // An image counts with the lines of its destination its held bands' rows cover, as they are
    // drawn (line l shows source row (l - x) * rows / lines): a page split into frames band by band
    // gives each frame its own lines.
    for (const ImageBandRecord& r : m_imageBands) {
        const ImageElement& e = *r.image;
        const int64_t lines = std::max(e.width, 1), height = std::max(e.srcHeight, 1);
        const int64_t firstRow = std::clamp<int64_t>(r.firstRow, 0, height);
        const int64_t endRow = std::clamp<int64_t>(int64_t(r.firstRow) + r.rows, firstRow, height);
        const int64_t first = (firstRow * lines + height - 1) / height, end = (endRow * lines + height - 1) / height;
        if (end <= first)
            continue;
        grow(transformed(DlBox { int32_t(e.x + first), e.y, int32_t(e.x + end - 1), e.y + std::max(e.height, 1) - 1 }));
    }
    return out;
}

int MemoryDisplayList::autoShiftBox(const DlBox& box)
{
    m_autoShiftBox = box;
    return 1;
}

int MemoryDisplayList::information(DlInformation& out)
{
    out.orientation = m_quarterTurns;
    out.mirror = m_mirrorCode;
    out.is4DRasterizationAllowed = 0;
    out.extents = boundingBox();
    out.maxScalingFactor = static_cast<float>(m_maxScale);
    out.rasterKind = 0;
    return 0;
}

void MemoryDisplayList::containsColorData(int32_t& flag)
{
    int32_t colour = 0;
    forEachElement([&](const Element& e) { colour |= (e.ink != 0 && e.ink != 255) ? 1 : 0; });
    flag = colour;
}

DlBox MemoryDisplayList::clipBox(DlBox& out)
{
    out = m_clip;
    return out;
}

void MemoryDisplayList::compose(const Affine& n)
{
    m_visitCache.clear();
    dropTurnedBands();
    const Affine m = m_matrix;
    m_matrix.a = n.a * m.a + n.b * m.c;
    m_matrix.b = n.a * m.b + n.b * m.d;
    m_matrix.c = n.c * m.a + n.d * m.c;
    m_matrix.d = n.c * m.b + n.d * m.d;
    m_matrix.tx = n.a * m.tx + n.b * m.ty + n.tx;
    m_matrix.ty = n.c * m.tx + n.d * m.ty + n.ty;
}

uint32_t MemoryDisplayList::mirror(int code)
{
    if (code == 63)
        compose(Affine { -1, 0, 0, 1, 0, 0 });
    else if (code == 0xFC00)
        compose(Affine { 1, 0, 0, -1, 0, 0 });
    else
        return 0x40000;
    m_mirrorCode = m_mirrorCode == code ? 0 : code;
    return 0;
}

uint32_t MemoryDisplayList::rotate(int quarterTurns)
{
    if (quarterTurns < 0 || quarterTurns > 3)
        return 0x40000;
    for (int i = 0; i < quarterTurns; ++i) {
        compose(Affine { 0, 1, -1, 0, 0, 0 }); // (x, y) -> (y, -x)
        std::swap(m_penScale[0], m_penScale[1]);
    }
    m_quarterTurns = (m_quarterTurns + quarterTurns) % 4;
    return 0;
}

uint32_t MemoryDisplayList::scale(float x, float y, int lineWidthScaling)
{
    if (!(x > 0) || !(y > 0))
        return 0x40000;
    compose(Affine { x, 0, 0, y, 0, 0 });
    // Pens grow with the frame only when asked; otherwise a scaled drawing keeps its line widths.
    if (lineWidthScaling)
        m_penScale[0] *= x, m_penScale[1] *= y;
    m_scaled = true;
    m_maxScale = std::max({ m_maxScale, double(x), double(y) });
    return 0;
}

void MemoryDisplayList::setLineWidthFactor(float factor)
{
    // The ratio of a resolution conversion: pens widen along the raster's x axis by it, so a
    // line keeps its width in either resolution. A factor that is not a finite positive number
    // leaves the pens as they are.
    const float taken = std::isfinite(factor) && factor > 0 ? factor : 1.0f;
    if (taken != m_lineWidthFactor)
        m_visitCache.clear();
    m_lineWidthFactor = taken;
}

void MemoryDisplayList::penRecord(const float (&width)[2], DlStroke& stroke) const
{
    // The pen goes out as one whole size for both axes and a transform record whose factors carry
    // it to the widths it was added with (lines, pixels), times what the frame's scales and a
    // resolution conversion do to pens. A pen the factors would leave as it is goes without
    // them: with no record, or, in a scaled frame, with a record of the list's factors.
    auto finite = [](float w) { return std::isfinite(w) ? double(w) : 1.0; };
    const double w0 = finite(width[0]), w1 = finite(width[1]);
    const double base = std::clamp(std::floor(w0 + 0.5), 1.0, 65535.0);
    const float f[2] = { float(w0 / base * m_penScale[0] * m_lineWidthFactor), float(w1 / base * m_penScale[1]) };
    const bool own = f[0] != 1.0f || f[1] != 1.0f;
    stroke.penSizes[0] = stroke.penSizes[1] = uint16_t(base);
    stroke.transformed = own || m_scaled;
    stroke.scaleFlag = own ? 1 : 0;
    stroke.penFactors[0] = own ? f[0] : 1.0f, stroke.penFactors[1] = own ? f[1] : 1.0f;
}

void MemoryDisplayList::setLineWidth(uint8_t width)
{
    // The elements' entries were worked out with the pens' smallest size.
    if (width != m_lineWidth)
        m_visitCache.clear();
    m_lineWidth = width;
}

uint16_t MemoryDisplayList::smallestPenSize()
{
    // A pen is a pixel wide at least, or as wide as the transformation's line width, unless a
    // front-end forwarded another smallest size.
    DlOption o;
    if (lastOption(59, o))
        return uint16_t(std::clamp<intptr_t>(o.words[0], 0, 65535));
    return m_lineWidth != 0 ? uint16_t(m_lineWidth) : uint16_t(1);
}

void MemoryDisplayList::addPenRatio(PenRatios& ratios, const DlStroke& stroke)
{
    if (stroke.scaleFlag != 1 || !(stroke.penFactors[0] > 1e-6f))
        return;
    const float r = stroke.penFactors[1] / stroke.penFactors[0];
    if (!std::isfinite(r))
        return;
    ratios.smallest = ratios.any ? std::min(ratios.smallest, r) : r;
    ratios.largest = ratios.any ? std::max(ratios.largest, r) : r;
    ratios.any = true;
}

bool MemoryDisplayList::penRatios(float& smallest, float& largest)
{
    // The records as a visit hands them: the same pens, scales and conversion factor. From the
    // entries' strokes (the ones the elements' records are, bit for bit), worked out here when
    // they are not yet (the strips' visits that follow take them as they are); else, for a list
    // of no entries, from each element's.
    PenRatios ratios;
    fillVisitCache();
    if (!m_visitCache.empty()) {
        ratios = m_visitRatios;
    } else {
        for (const PathElement* p = m_paths; p; p = p->next) {
            DlStroke stroke;
            penRecord(p->penWidth, stroke);
            addPenRatio(ratios, stroke);
        }
    }
    if (ratios.any)
        smallest = ratios.smallest, largest = ratios.largest;
    return ratios.any;
}

const uint8_t* MemoryDisplayList::penWidthMap()
{
    DlOption o;
    return lastOption(71, o) ? reinterpret_cast<const uint8_t*>(o.words[0]) : nullptr;
}

uint32_t MemoryDisplayList::anisotropicScale(float x, float y, int quarterTurns)
{
    return (quarterTurns % 2) ? scale(y, x, 0) : scale(x, y, 0);
}

uint32_t MemoryDisplayList::translate(int32_t x, int32_t y)
{
    compose(Affine { 1, 0, 0, 1, double(x), double(y) });
    return 0;
}

uint32_t MemoryDisplayList::undo()
{
    m_matrix = Affine {};
    m_penScale[0] = m_penScale[1] = 1.0;
    m_scaled = false;
    m_visitCache.clear();
    dropTurnedBands();
    m_quarterTurns = 0;
    m_mirrorCode = 0;
    m_maxScale = 1.0;
    return 0;
}

IDisplayList* MemoryDisplayList::splitElements()
{
    if (m_imageOpen || m_elementCount == 0)
        return nullptr;
    MemoryDisplayList* frame = nullptr;
    try {
        frame = new MemoryDisplayList(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The frame's list holds no memory of this list's but its elements: its colourised image,
    // tiles and bounds computer are its own, made when it is drawn, and its patterns' rows a copy.
    frame->m_colourised = nullptr;
    frame->m_colourisedBytes = 0;
    frame->m_boundsComputer = nullptr;
    for (std::vector<DlTile>& tiles : frame->m_tiles)
        tiles.clear();
    for (int k = 0; k < 2; ++k) {
        frame->m_contoneTiles[k].clear();
        frame->m_contoneRows[k].clear();
    }
    frame->m_patternBlocks.clear();
    for (auto& entry : frame->m_patterns) {
        PatternView& view = entry.second;
        const auto block = std::find_if(m_patternBlocks.begin(), m_patternBlocks.end(),
            [&view](const PatternBlock& b) { return b.data == view.rows; });
        if (block == m_patternBlocks.end())
            continue;
        void* raw = m_memory->allocate(1, block->bytes);
        if (!raw) {
            frame->forgetElements(nullptr);
            delete frame;
            return nullptr;
        }
        std::memcpy(raw, block->data, size_t(block->bytes));
        frame->m_patternBlocks.push_back(PatternBlock { raw, block->bytes });
        view.rows = static_cast<const uint8_t*>(raw);
    }
    forgetElements(nullptr);
    return frame;
}

int MemoryDisplayList::compact()
{
    if (m_elementCount == 0)
        return 0;
    freeAll(true);
    return 1;
}

int MemoryDisplayList::renderStrip(uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine, int32_t lines,
    int bitsPerPixel)
{
    if (!plane || lines < 1 || width < 1 || (bitsPerPixel != 1 && bitsPerPixel != 8))
        return 0;
    if (static_cast<int64_t>(width) * bitsPerPixel > static_cast<int64_t>(lineBytes) * 8)
        return 0;
    const int64_t lastLine = int64_t(firstLine) + lines - 1;
    // The image visit that follows is this strip's (several threads draw strips only of lists
    // without image bands).
    if (!m_imageBands.empty()) {
        m_stripPending = true;
        m_stripFirst = firstLine, m_stripEnd = lastLine + 1;
    }
    forEachElement([&](const Element& e) {
        DlBox t = transformed(e.box);
        t.x0 = std::max(t.x0, m_clip.x0), t.y0 = std::max(t.y0, m_clip.y0);
        t.x1 = std::min(t.x1, m_clip.x1), t.y1 = std::min(t.y1, m_clip.y1);
        const int64_t l0 = std::max<int64_t>(t.x0, firstLine), l1 = std::min<int64_t>(t.x1, lastLine);
        const int64_t p0 = std::max<int64_t>(t.y0, 0), p1 = std::min<int64_t>(t.y1, width - 1);
        if (l0 > l1 || p0 > p1 || e.ink == 0)
            return;
        for (int64_t l = l0; l <= l1; ++l) {
            uint8_t* row = plane + (l - firstLine) * lineBytes;
            for (int64_t p = p0; p <= p1; ++p) {
                if (bitsPerPixel == 1)
                    row[p >> 3] |= static_cast<uint8_t>(0x80u >> (p & 7));
                else
                    row[p] = static_cast<uint8_t>(std::min<int>(row[p], 255 - e.ink));
            }
        }
    });
    return 1;
}

uint32_t MemoryDisplayList::placeImage(int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y, int32_t width,
    int32_t height)
{
    void* raw = m_memory->allocate(1, int32_t(sizeof(ImageElement)));
    if (!raw)
        return kDlDrain;
    uint8_t mode = 0;
    if (m_drawMode >= 4 && m_drawMode <= 7) {
        const auto rop = m_options.find(109);
        mode = rop != m_options.end() ? uint8_t(rop->second.words[0]) : uint8_t(252);
    }
    *static_cast<ImageElement*>(raw) = ImageElement { srcWidth, srcHeight, x, y, width, height,
        m_drawMode == 1 || m_drawMode == 5, { m_textColour[0], m_textColour[1], m_textColour[2] }, mode };
    m_imageBlocks.push_back(raw);
    m_image = static_cast<const ImageElement*>(raw);
    m_bytesHeld += int32_t(sizeof(ImageElement));
    m_imageOpen = true;
    ++m_elementCount;
    ++m_changes;
    char line[128];
    std::snprintf(line, sizeof line, "image %dx%d at %d,%d size %dx%d\n", srcWidth, srcHeight, x, y, width, height);
    m_order += line;
    return 0;
}

uint32_t MemoryDisplayList::createImageBuffer(PtrOf<IRasterBuffer>& out)
{
    RasterBuffer::create(out, 12, 1, 1, 1, 8, 1, 3);
    return out ? 0 : 4;
}

uint32_t MemoryDisplayList::addImageBand(PtrOf<IRasterBuffer> band)
{
    if (!band || !m_imageOpen)
        return 0x400;
    const int32_t length = band->GetLength();
    // Beyond the bands allowed to be held, the bands held are rendered first (the budget is one
    // plane's).
    const int64_t planeBytes = std::max(length, 1) / std::max(band->GetComponents(), 1);
    if (m_bandBudget > 0 && !m_imageBands.empty() && m_imageBytes + planeBytes > kBudgetsHeld * m_bandBudget)
        return kDlDrain;
    void* raw = m_memory->allocate(1, std::max(length, 1));
    if (!raw)
        return kDlDrain;
    if (length > 0)
        std::memcpy(raw, band->GetData(), size_t(length));
    m_imageBlocks.push_back(raw);
    dropTurnedBands();
    m_bytesHeld += std::max(length, 1);
    m_imageBytes += planeBytes;
    ++m_elementCount;
    ++m_changes;
    int x = 0, y = 0;
    band->GetPosition(&x, &y);
    // The band's bytes per line cover all its planes (each plane's rows follow each other).
    if (m_image && band->GetLines() > 0 && int64_t(band->GetBytesPerLine()) * band->GetLines() <= length)
        m_imageBands.push_back(ImageBandRecord { m_image, static_cast<const uint8_t*>(raw), y, band->GetLines(),
            band->GetPixelsPerLine(), band->GetBytesPerLine() / std::max(band->GetComponents(), 1), band->GetComponents(),
            band->GetBitsPerComponent(), m_vectorCount, std::max(x, 0) });
    char line[160];
    std::snprintf(line, sizeof line, "band %d lines %d pixels %dx%d bits code %d at %d,%d bytes %d sum ",
        band->GetLines(), band->GetPixelsPerLine(), band->GetComponents(), band->GetBitsPerComponent(),
        band->GetFormatCode(), x, y, length);
    m_order += line;
    m_order += kBandSumMark;
    m_order += '\n';
    m_bandSums.push_back(BandBytes { static_cast<const uint8_t*>(raw), length });
    return 0;
}

void MemoryDisplayList::visitImageBands(DlImageVisitor visit, void* context)
{
    // After renderStrip: the strip's visit.
    const bool strip = m_stripPending;
    m_stripPending = false;
    std::vector<DlImageBand> bands;
    bands.reserve(m_imageBands.size());
    for (const ImageBandRecord& r : m_imageBands) {
        const ImageElement& e = *r.image;
        DlImageBand b;
        b.destination
            = transformed(DlBox { e.x, e.y, e.x + std::max(e.width, 1) - 1, e.y + std::max(e.height, 1) - 1 });
        b.sourceWidth = e.srcWidth, b.sourceHeight = e.srcHeight;
        b.firstRow = r.firstRow, b.rows = r.rows, b.firstColumn = r.firstColumn;
        b.pixels = r.pixels, b.bytesPerLine = r.bytesPerLine, b.components = r.components, b.bits = r.bits;
        b.data = r.data;
        b.vectorsBefore = r.vectorsBefore;
        b.opaque = e.opaque;
        b.element = r.image;
        b.ink = e.opaque ? 1 : 0;
        b.mode = e.mode;
        // A mode byte holds the raster operations of both passes (ink, then paper); a transparent
        // image leaves its paper pass out.
        b.noSecondPass = e.mode != 0 && e.opaque ? 0 : 1;
        std::memcpy(b.foreground, e.foreground, 3);
        // With a mode byte the element's colour paints both passes (the background) and the
        // foreground is the key they leave out: white, which adds nothing where a pass ORs, or for
        // a white paint a near white that would otherwise be the paint itself.
        if (e.mode != 0) {
            std::memcpy(b.background, e.foreground, 3);
            std::memset(b.foreground, (e.foreground[0] & e.foreground[1] & e.foreground[2]) == 255 ? 254 : 255, 3);
        }
        bands.push_back(b);
    }
    // Unturned and unmirrored frames hand the bands out as they were added.
    const bool turned = !(m_matrix.a > 0 && m_matrix.d > 0 && m_matrix.b == 0 && m_matrix.c == 0);
    if (turned) {
        if (!m_turnedValid)
            turnImageBands(bands);
        bands = m_turnedBands;
    }
    // The scaling method is the frame's: the kernel sets it with the frame's transformation,
    // after the images were placed.
    for (size_t i = 0; i < bands.size(); ++i) {
        DlImageBand& b = bands[i];
        // A strip is handed the bands its lines may show (the boxes are those of unturned bands).
        if (strip && !turned && bandMissesLines(i, m_stripFirst, m_stripEnd))
            continue;
        b.scalingMethod = m_scalingMethod;
        if (turned)
            b.quarterTurn = uint16_t(m_quarterTurns), b.mirrorCode = uint16_t(m_mirrorCode);
        visit(context, b);
    }
}

void MemoryDisplayList::dropTurnedBands()
{
    m_turnedBands.clear();
    std::vector<std::vector<uint8_t>>().swap(m_turnedData);
    m_turnedValid = false;
}

namespace {
// A pixel of `bits` bits (1, 2, 4 or 8 to a byte, most significant first; or whole bytes).
struct PixelCopy {
    int32_t bits;
    void operator()(const uint8_t* from, int64_t fromColumn, uint8_t* to, int64_t toColumn) const
    {
        if (bits >= 8) {
            const size_t bytes = size_t(bits / 8);
            std::memcpy(to + size_t(toColumn) * bytes, from + size_t(fromColumn) * bytes, bytes);
            return;
        }
        const int64_t fromBit = fromColumn * bits, toBit = toColumn * bits;
        const unsigned mask = (1u << bits) - 1;
        const unsigned v = (from[fromBit >> 3] >> (8 - bits - (fromBit & 7))) & mask;
        const int shift = int(8 - bits - (toBit & 7));
        to[toBit >> 3] = uint8_t((to[toBit >> 3] & ~(mask << shift)) | (v << shift));
    }
};
} // namespace

void MemoryDisplayList::turnImageBands(const std::vector<DlImageBand>& bands)
{
    dropTurnedBands();
    m_turnedValid = true;
    // The transformations are quarter turns, mirrors, scales and translations: the linear part
    // either keeps the axes (a, d) or swaps them (b, c). Source rows run along the lines.
    const bool swap = m_matrix.a == 0 && m_matrix.d == 0;
    const bool keep = m_matrix.b == 0 && m_matrix.c == 0;
    // Along the turned rows and columns, the source runs backwards.
    const bool rowsBack = swap ? m_matrix.b < 0 : m_matrix.a < 0;
    const bool columnsBack = swap ? m_matrix.c < 0 : m_matrix.d < 0;
    auto columnsOf = [](const DlImageBand& b) {
        const int64_t held
            = b.bits >= 8 ? int64_t(b.bytesPerLine) / (b.bits / 8) : int64_t(b.bytesPerLine) * 8 / b.bits;
        return std::clamp<int64_t>(b.pixels > 0 ? b.pixels : int64_t(b.sourceWidth) - b.firstColumn, 0,
            std::min<int64_t>(held, int64_t(b.sourceWidth) - b.firstColumn));
    };
    auto turnable = [&](const DlImageBand& b) {
        return (swap || keep) && b.data && b.rows > 0 && b.components >= 1 && b.firstColumn >= 0 && b.firstRow >= 0
            && b.firstRow < b.sourceHeight
            && (b.bits == 1 || b.bits == 2 || b.bits == 4 || b.bits == 8 || b.bits == 16) && columnsOf(b) > 0;
    };
    // Rows past the image's height are never drawn: they are left out of the turned bands.
    auto rowsOf = [](const DlImageBand& b) { return std::min(b.rows, b.sourceHeight - b.firstRow); };
    for (size_t i = 0; i < bands.size();) {
        const DlImageBand& first = bands[i];
        if (!turnable(first)) {
            // Nothing sound to turn it into: left out rather than drawn at the wrong place.
            ++i;
            continue;
        }
        // A run of bands of the same element and window, rows following each other, drawn at
        // the same point among the vectors: turned as one (its rows become the turned columns).
        size_t end = i + 1;
        const int64_t columns = columnsOf(first);
        while (swap && end < bands.size()) {
            const DlImageBand& n = bands[end];
            const DlImageBand& p = bands[end - 1];
            if (!turnable(n) || n.element != first.element || n.vectorsBefore != first.vectorsBefore
                || n.bits != first.bits || n.components != first.components || n.firstColumn != first.firstColumn
                || columnsOf(n) != columns || n.firstRow != p.firstRow + rowsOf(p))
                break;
            ++end;
        }
        const int32_t firstRow = first.firstRow;
        const int32_t rows = bands[end - 1].firstRow + rowsOf(bands[end - 1]) - firstRow;
        const PixelCopy pixel { first.bits };
        // Each source row of the run: its band's row in every plane.
        std::vector<const uint8_t*> sourceRows(size_t(rows) * size_t(first.components));
        for (size_t k = i; k < end; ++k) {
            const DlImageBand& b = bands[k];
            const size_t planeBytes = size_t(b.bytesPerLine) * size_t(b.rows);
            for (int32_t r = 0; r < rowsOf(b); ++r)
                for (int c = 0; c < b.components; ++c)
                    sourceRows[size_t(b.firstRow - firstRow + r) * size_t(first.components) + size_t(c)]
                        = b.data + size_t(c) * planeBytes + size_t(r) * size_t(b.bytesPerLine);
        }
        DlImageBand out = first;
        if (!swap) {
            // Mirrored (or half turned): the band's rows and columns, each read backwards where the
            // frame runs backwards.
            out.firstRow = rowsBack ? first.sourceHeight - (firstRow + rows) : firstRow;
            out.firstColumn
                = int32_t(columnsBack ? first.sourceWidth - (first.firstColumn + columns) : first.firstColumn);
            out.pixels = int32_t(columns);
            out.rows = rows;
            out.bytesPerLine = int32_t((columns * first.bits + 7) / 8);
            std::vector<uint8_t> data(size_t(out.bytesPerLine) * size_t(rows) * size_t(first.components));
            const size_t planeBytes = size_t(out.bytesPerLine) * size_t(rows);
            for (int c = 0; c < first.components; ++c)
                for (int32_t r = 0; r < rows; ++r) {
                    const uint8_t* from
                        = sourceRows[size_t(rowsBack ? rows - 1 - r : r) * size_t(first.components) + size_t(c)];
                    uint8_t* to = data.data() + size_t(c) * planeBytes + size_t(r) * size_t(out.bytesPerLine);
                    for (int64_t j = 0; j < columns; ++j)
                        pixel(from, columnsBack ? columns - 1 - j : j, to, j);
                }
            out.data = data.data();
            m_turnedData.push_back(std::move(data));
            m_turnedBands.push_back(out);
            i = end;
            continue;
        }
        // A quarter turn: the source columns become the turned rows, the source rows the turned
        // columns. The turned rows go out in bands of about the size of the run's largest band.
        out.sourceWidth = first.sourceHeight, out.sourceHeight = first.sourceWidth;
        out.firstColumn = columnsBack ? first.sourceHeight - (firstRow + rows) : firstRow;
        out.pixels = rows;
        out.bytesPerLine = int32_t((int64_t(rows) * first.bits + 7) / 8);
        size_t largest = 1;
        for (size_t k = i; k < end; ++k)
            largest = std::max(largest, size_t(bands[k].bytesPerLine) * size_t(bands[k].rows));
        const int64_t chunk
            = std::max<int64_t>(1, int64_t(std::max<size_t>(largest, 65536) / size_t(out.bytesPerLine)));
        // Turned row R reads source column (R - turned first row) of the run's window, or the
        // mirror of it.
        const int64_t turnedFirst
            = rowsBack ? int64_t(first.sourceWidth) - (first.firstColumn + columns) : first.firstColumn;
        for (int64_t at = 0; at < columns; at += chunk) {
            const int64_t n = std::min(chunk, columns - at);
            out.firstRow = int32_t(turnedFirst + at);
            out.rows = int32_t(n);
            std::vector<uint8_t> data(size_t(out.bytesPerLine) * size_t(n) * size_t(first.components));
            const size_t planeBytes = size_t(out.bytesPerLine) * size_t(n);
            for (int c = 0; c < first.components; ++c)
                for (int64_t t = 0; t < n; ++t) {
                    const int64_t column = rowsBack ? columns - 1 - (at + t) : at + t;
                    uint8_t* to = data.data() + size_t(c) * planeBytes + size_t(t) * size_t(out.bytesPerLine);
                    for (int32_t j = 0; j < rows; ++j) {
                        const int32_t r = columnsBack ? rows - 1 - j : j;
                        pixel(sourceRows[size_t(r) * size_t(first.components) + size_t(c)], column, to, j);
                    }
                }
            out.data = data.data();
            m_turnedData.push_back(std::move(data));
            m_turnedBands.push_back(out);
        }
        i = end;
    }
}
