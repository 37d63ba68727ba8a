/*
 * Turns pen, polygon and pattern requests into display-list records and keeps the state that ties
 * them together. Outside polygon mode moves and lines go to the base class; in polygon mode they
 * become vertices of a polygon buffer that is edged or filled later. Arcs, wedges, rectangles,
 * polygon edges and hatch fills queue calls and line generators on a stack that runs last in,
 * first out, and answer "pending"; runDeferred then steps that stack until it is finished. The
 * points those calls need wait in a small array that is popped the same way, so both calls and
 * points are pushed in the reverse of the order wanted. Patterns and rasters are kept by content
 * under numbers, so that resendState can define them again.
 */
#include "graphics/Vurn.h"

#include "frontend/QuorbAutomate.h"
#include "imaging/ComponentFactories.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr double kPi = 3.1415926535;

// The casts are unchecked, so the functions below may be queued only on a stack whose target is a
// Vurn; initialise sets m_stack up with this object for that reason.
Vurn& vurn(DeferredTarget& t) { return static_cast<Vurn&>(static_cast<VurnLight&>(t)); }

// These give the stack plain function pointers of one signature. The integer travels with the
// queued call, and callPen is the one that reads it.
uint32_t callMoveToPopped(DeferredTarget& t, int64_t) { return vurn(t).popMoveTo(); }
uint32_t callLineToPopped(DeferredTarget& t, int64_t) { return vurn(t).popLineTo(); }
uint32_t callEnterPolygon(DeferredTarget& t, int64_t) { return vurn(t).enterPolygonMode(); }
uint32_t callExitPolygon(DeferredTarget& t, int64_t) { return vurn(t).exitPolygonMode(); }
uint32_t callCloseSubpolygon(DeferredTarget& t, int64_t) { return vurn(t).closeSubpolygon(); }
uint32_t callEdgePolygon(DeferredTarget& t, int64_t) { return vurn(t).edgePolygon(); }
uint32_t callFillPolygon(DeferredTarget& t, int64_t) { return vurn(t).fillPolygon(); }
// The argument is the pen state noted when the call was queued: nonzero lifts the pen, zero lowers
// it.
uint32_t callPen(DeferredTarget& t, int64_t penUp) { return penUp ? vurn(t).liftPen() : vurn(t).lowerPen(); }
uint32_t callPopAttributes(DeferredTarget& t, int64_t) { return vurn(t).popAttributes(); }
} // namespace

// Without an automate the polygon buffer starts from an empty PolygonStorage.
Vurn::Vurn(IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate)
    : Vurn(displayList, memoryManager, automate, automate ? automate->polygonStorage() : PolygonStorage {})
{
}

Vurn::Vurn(IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate, PolygonStorage storage)
    : VurnLight(displayList, std::move(memoryManager), automate),
      m_polygon(storage)
{
    m_unitSize = 0.025f;
    initialise();
}

// The answer joins the statuses of the base reset and of the pen table query. A colour converter
// that can't be created is not reported and leaves the member as the release left it.
uint32_t Vurn::initialise()
{
    uint32_t r = VurnLight::reset();
    m_modeWord = 1, m_firstMove = 1, m_penNumbering = 0;
    m_chordValue = 5, m_chordMode = 1;
    m_polygonMode = 0;
    m_polygon.reset();
    m_fill.type = 1;
    m_stack.copy(StackAutomate(this));
    // The counts restart together with the stack, because queued calls pop these points and
    // records; resetting one without the other would pair calls with the wrong points.
    m_pointCount = 0, m_attributeCount = 0;
    m_patternFlag = 0;
    // The colour converter of the layer, once the raster processor is set up.
    m_colourConverter.release();
    if (rasterSetUpResult() == 0) {
        PtrOf<CBA_IBase> part;
        // Success is 1 here, unlike the neighbouring calls, which answer 0 when all is well.
        if (createComponent(QZ_I_ColorConverter::converterClassId(), QZ_I_ColorConverter::iid(), part) == 1 && part)
            m_colourConverter = interfaceCast<QZ_I_ColorConverter>(part);
    }
    return r | refreshPenTables();
}

// Mode 0 means the host's tables are used, mode 1 that the pen records are. Any other mode is
// answered with kOutOfRange.
uint32_t Vurn::refreshPenTables()
{
    int32_t mode = 1;
    // Unanswered requests leave the layer without tables.
    if (!m_automate || m_automate->getPenPriority(mode) != 0)
        mode = 1;
    // Stored even when it is neither 0 nor 1: selectPen looks at it later and refuses pen numbers
    // other than 0 in such a mode.
    m_penTableMode = mode;
    // Cleared before the queries, so a table the host doesn't deliver stays null and selectPen
    // falls back on the pen record.
    m_penTable = nullptr, m_patternTable = nullptr;
    if (mode == 0) {
        const void* pens = nullptr;
        const void* patterns = nullptr;
        if (m_automate->getPenTable(pens) == 0)
            m_penTable = static_cast<const PenTableEntry*>(pens);
        if (m_automate->getPatternSet(patterns) == 0)
            m_patternTable = static_cast<const PatternTableEntry*>(patterns);
        return 0;
    }
    return mode == 1 ? 0 : deferred::kOutOfRange;
}

// Answers false, with width untouched, when no table is in force or when pen 0 is asked for while
// numbering starts at 1.
bool Vurn::tablePenWidth(uint16_t number, float& width) const
{
    if (m_penTableMode != 0 || !m_penTable || (number == 0 && m_penNumbering != 1))
        return false;
    // With pen zero enabled the number is the index, modulo 1000. Otherwise pen 1 is entry 0 and
    // the 999 entries repeat: 1 gives 999 % 999 = 0, 999 gives 1997 % 999 = 998, and 1000 gives 0
    // again.
    width = m_penTable[m_penNumbering == 1 ? number % 1000 : (number + 998) % 999].width;
    return true;
}

// Has no effect, and still answers 0, unless the host's tables are in use.
uint32_t Vurn::enablePenZero()
{
    if (m_penTableMode == 0)
        m_penNumbering = 1;
    return 0;
}

uint32_t Vurn::setFillTypeRecord(const FillRecord& record)
{
    // The ten leading words, the gap count and that many gaps.
    const uint8_t count = std::min<uint8_t>(record.gapCount, 20);
    // The fields are copied one by one and only the first count gaps with them: a record that
    // claims 25 gaps is stored with 20. Entries of m_fill.gaps beyond the count keep older values,
    // so readers must go by gapCount.
    m_fill.type = record.type, m_fill.colorModel = record.colorModel;
    std::memcpy(m_fill.color, record.color, 4);
    m_fill.colorExtra = record.colorExtra, m_fill.spacingMode = record.spacingMode, m_fill.spacing = record.spacing;
    m_fill.angle = record.angle, m_fill.reserved = record.reserved;
    m_fill.crossSpacing = record.crossSpacing, m_fill.crossAngle = record.crossAngle;
    m_fill.gapCount = count;
    std::copy(record.gaps, record.gaps + count, m_fill.gaps);
    return 0;
}

uint32_t Vurn::sendPenWidth() { return sendWidth(m_pen->width); }

// The path gathered so far is flushed before the new width and colour are sent, so that they don't
// apply to lines drawn earlier.
uint32_t Vurn::applyPenRecord()
{
    uint32_t r = flushPath();
    r |= sendPenWidth();
    uint8_t record[12];
    m_pen->getColor(record);
    return r | sendFillRecord(record);
}

// Needs a non-null m_penTable, which selectPen checks. The table entry is written into the pen
// that m_pen points at, so the width and colour of a caller's own PenState are replaced.
uint32_t Vurn::applyTablePen(uint16_t n)
{
    // The same index rule as in tablePenWidth; the two have to stay in step.
    const int index = m_penNumbering == 1 ? n % 1000 : (n + 998) % 999;
    const PenTableEntry& entry = m_penTable[index];
    m_pen->width = entry.width;
    uint32_t r = flushPath();
    r |= sendPenWidth();
    int32_t kind = entry.fillKind;
    uint16_t number = entry.patternNumber;
    uint8_t byte = entry.patternByte;
    if (kind == 2 && m_patternTable) {
        // Copied into a member rather than a local because its address may be handed on with
        // option 139 below. The modulo keeps the index inside the table.
        m_pattern = m_patternTable[number % kPatternTableEntries];
        // A table slot without a usable bitmap turns the pen into kind 0 with number and byte 0,
        // so the record sent later does not name an undefined pattern.
        if (m_pattern.width == 0 || m_pattern.height == 0 || !m_pattern.rows) {
            kind = 0, number = 0, byte = 0;
        } else if (m_rasterProcessor.mode() == 3 || m_rasterProcessor.mode() == 4) {
            // On entry w and h state the room available: the pattern's own width and as many rows
            // of it as m_expanded can hold. expandPattern refuses a taller pattern and otherwise
            // returns the real size in them.
            uint16_t w = m_pattern.width, h = uint16_t(kExpandedPatternBytes / m_pattern.width);
            if (expandPattern(m_pattern, w, h, m_expanded, 255) == 0) {
                m_expandedRaster = DlRaster { w, h, m_expanded };
                r |= draining([&] {
                    return option(
                        124, { { reinterpret_cast<intptr_t>(&m_expandedRaster), number < 16 ? 1 : 0, 1, number } });
                });
                kind = 8;
            }
        } else if (m_patternFlag == 0) {
            r |= definePattern(m_pattern, number);
        } else {
            kind = 6;
            r |= draining([&] {
                return option(139, { { reinterpret_cast<intptr_t>(&m_pattern), number < 16 ? 1 : 0, number } });
            });
        }
    }
    m_pen->colorModel = kind;
    // For a pattern pen the colour bytes hold the pattern number in the first two, in host byte
    // order, then the pattern byte, then 0.
    std::memcpy(m_pen->color, &number, 2);
    m_pen->color[2] = byte, m_pen->color[3] = 0;
    m_pen->colorExtra = uint32_t(entry.colour);
    uint8_t record[12];
    m_pen->getColor(record);
    return r | sendFillRecord(record);
}

// A null pen selects the default pen. Depending on table mode and number, the pen then gets its
// width and colour from its own record or from the host's table.
uint32_t Vurn::selectPen(PenState* pen, uint16_t number)
{
    // Flushed while m_pen still points at the old pen. The new pen and number are recorded next,
    // even if the number turns out to be refused.
    uint32_t r = flushPath();
    m_pen = pen ? pen : &m_defaultPen;
    m_penNumber = number;
    if (m_penTableMode != 0) {
        if (number != 0 && m_penTableMode != 1)
            return r | deferred::kOutOfRange;
        return r | applyPenRecord();
    }
    // A host that names tables but hands none over: the pen record is used.
    if ((number != 0 || m_penNumbering == 1) && m_penTable)
        return r | applyTablePen(number);
    return r | applyPenRecord();
}

// Repeats the state held here to the display list; with no display list there is nothing to do and
// the answer is 0. The patterns have to come before the fill record, which refers to them by
// number.
uint32_t Vurn::resendState()
{
    if (!m_displayList)
        return 0;
    const DitherMatrix& m = m_rasterProcessor.mode() == RasterProcessor::Cmy ? m_rasterProcessor.matrixC() : m_rasterProcessor.matrixK();
    m_displayList->setHalftoneMatrixSize(m.width, m.height);
    uint32_t r = sendPenWidth();
    r |= m_displayList->setDrawMode(m_drawMode);
    // The fill patterns under their numbers again: the pen and fill records in force name them.
    for (const auto& [key, number] : m_fillPatterns)
        r |= definePatternKey(key, number);
    uint8_t record[12];
    m_pen->getColor(record);
    r |= sendFillRecord(record);
    // The anchor goes out again in the form in which it was given, user or device, so a user
    // anchor is handled anew by setAnchorPoint.
    r |= m_anchorFromUser ? setAnchorPoint(m_anchorUser) : setAnchorDevice(m_anchorDevice);
    if (m_transformedRectActive)
        r |= sendRect(162, m_transformedRect);
    if (m_dlRect118Active)
        r |= sendRect(118, m_dlRect118);
    return r | setRect(m_pageRect[0], m_pageRect[1], m_pageRect[2], m_pageRect[3]);
}

// Outside polygon mode this is a line of no length at the current point. In polygon mode it would
// add a duplicate vertex, so nothing is done.
uint32_t Vurn::drawToCurrentPoint() { return m_polygonMode ? 0 : lineTo(m_userPoint); }

uint32_t Vurn::closeVertex()
{
    if (m_polygonMode && m_polygon.state() == 0)
        return m_polygon.addVertex(m_userPoint, false);
    return 0;
}

// Unpacks one bit per pixel into one byte per pixel, the leftmost pixel in the highest bit: the
// row byte 0xA0 with value 255 gives 255, 0, 255 and five zeros. Width and height carry the room
// available in and the pattern's size out. If the room is too small the answer is 2, the needed
// size is returned and out is not written.
uint32_t Vurn::expandPattern(const PatternTableEntry& pattern, uint16_t& width, uint16_t& height, uint8_t* out, uint8_t value)
{
    if (width < pattern.width || height < pattern.height || size_t(pattern.width) * pattern.height > size_t(width) * height) {
        width = pattern.width, height = pattern.height;
        return 2;
    }
    const int rowBytes = pattern.width / 8;
    for (int y = 0; y < pattern.height; ++y)
        for (int x = 0; x < rowBytes * 8; ++x)
            out[y * pattern.width + x] = (pattern.rows[y * rowBytes + x / 8] >> (7 - x % 8)) & 1 ? value : 0;
    width = pattern.width, height = pattern.height;
    return 0;
}

uint32_t Vurn::definePattern(const PatternTableEntry& pattern, uint16_t number)
{
    return draining([&] { return m_displayList->definePattern(pattern.rows, pattern.width, pattern.height, number); });
}

// Returns the number under which this bitmap is defined, defining it on first use. Refused input
// gives number 0 and sets kOutOfRange in status.
uint16_t Vurn::fillPatternNumber(const uint8_t* rows, uint16_t width, uint16_t height, uint32_t& status)
{
    if (!m_displayList || !rows || width == 0 || width % 8 != 0 || height == 0) {
        status |= deferred::kOutOfRange;
        return 0;
    }
    const size_t bytes = size_t(width / 8) * height;
    // Key layout: width, height, rows. A 16 by 8 pattern has 2 * 8 = 16 row bytes and a 20-byte
    // key. The width is a multiple of 8, so the first word is at most 0xFFF8 and can't be mistaken
    // for the markers 0xFFFD to 0xFFFF that open the other kinds of key.
    std::vector<uint8_t> key(4 + bytes);
    std::memcpy(key.data(), &width, 2);
    std::memcpy(key.data() + 2, &height, 2);
    std::memcpy(key.data() + 4, rows, bytes);
    return keptPatternNumber(std::move(key), status);
}

uint16_t Vurn::forwardedPatternNumber(
    uint16_t operation, const uint8_t* rows, uint16_t width, uint16_t height, uint32_t& status)
{
    if (!m_displayList || !rows || width == 0 || width % 8 != 0 || height == 0) {
        status |= deferred::kOutOfRange;
        return 0;
    }
    const size_t bytes = size_t(width / 8) * height;
    // The operation is part of the key, so equal rows forwarded under two operations get two
    // numbers.
    std::vector<uint8_t> key(8 + bytes);
    const uint16_t forwarded = 0xFFFE;
    std::memcpy(key.data(), &forwarded, 2);
    std::memcpy(key.data() + 2, &operation, 2);
    std::memcpy(key.data() + 4, &width, 2);
    std::memcpy(key.data() + 6, &height, 2);
    std::memcpy(key.data() + 8, rows, bytes);
    return keptPatternNumber(std::move(key), status);
}

uint16_t Vurn::fillBytePatternNumber(const uint8_t* pixels, uint16_t width, uint16_t height, int components,
    const uint8_t (&transparent)[3], uint32_t& status)
{
    if (!m_displayList || !pixels || width == 0 || height == 0 || (components != 1 && components != 3)) {
        status |= deferred::kOutOfRange;
        return 0;
    }
    const size_t bytes = size_t(width) * height * size_t(components);
    // The ten leading bytes are the marker, width, height, component count and transparent colour.
    // Pixels that differ in nothing but the transparent colour therefore count as different
    // patterns.
    std::vector<uint8_t> key(10 + bytes);
    const uint16_t byteKind = 0xFFFF;
    std::memcpy(key.data(), &byteKind, 2);
    std::memcpy(key.data() + 2, &width, 2);
    std::memcpy(key.data() + 4, &height, 2);
    key[6] = uint8_t(components);
    std::memcpy(key.data() + 7, transparent, 3);
    std::memcpy(key.data() + 10, pixels, bytes);
    return keptPatternNumber(std::move(key), status);
}

uint16_t Vurn::placedRasterNumber(const uint8_t* pixels, uint16_t width, uint16_t height, int planes, uint32_t& status)
{
    if (!m_displayList || !pixels || width == 0 || height == 0 || (planes != 1 && planes != 3)) {
        status |= deferred::kOutOfRange;
        return 0;
    }
    const size_t bytes = size_t(width) * height * size_t(planes);
    // Eight leading bytes, of which the last stays 0, then the planes one after another.
    // definePatternKey relies on this layout to point into the key.
    std::vector<uint8_t> key(8 + bytes);
    const uint16_t rasterKind = 0xFFFD;
    std::memcpy(key.data(), &rasterKind, 2);
    std::memcpy(key.data() + 2, &width, 2);
    std::memcpy(key.data() + 4, &height, 2);
    key[6] = uint8_t(planes);
    std::memcpy(key.data() + 8, pixels, bytes);
    return keptPatternNumber(std::move(key), status);
}

// Equal keys get the same number and are defined once. A new key stays kept under its number even
// when the definition fails; the failure shows in status alone.
uint16_t Vurn::keptPatternNumber(std::vector<uint8_t> key, uint32_t& status)
{
    if (const auto it = m_fillPatterns.find(key); it != m_fillPatterns.end())
        return it->second;
    const uint16_t number = m_nextFillPattern;
    // Number 65535 itself is still handed out below. The three maps must be emptied together,
    // because the records in the second and third point into keys held by the first.
    if (m_nextFillPattern == 65535) {
        // Numbers are taken again from the first: the patterns kept under them are forgotten.
        m_nextFillPattern = kFirstFillPattern;
        m_fillPatterns.clear();
        m_forwardedPatterns.clear();
        m_placedRasters.clear();
    } else {
        ++m_nextFillPattern;
    }
    // Defined from the kept key: a forwarded pattern's record points at its rows there.
    const auto kept = m_fillPatterns.emplace(std::move(key), number).first;
    status |= definePatternKey(kept->first, number);
    return number;
}

// Sends one kept key under its number, both on first use and from resendState. The first word
// tells the kind: one of three markers or, for a plain bitmap, its width. The key must be the one
// stored in m_fillPatterns, since two of the kinds keep pointers into it.
uint32_t Vurn::definePatternKey(const std::vector<uint8_t>& key, uint16_t number)
{
    uint16_t first = 0, width = 0, height = 0;
    std::memcpy(&first, key.data(), 2);
    if (first == 0xFFFE) {
        uint16_t operation = 0;
        std::memcpy(&operation, key.data() + 2, 2);
        std::memcpy(&width, key.data() + 4, 2);
        std::memcpy(&height, key.data() + 6, 2);
        // The record lives in the map and not on the stack because the option carries its address.
        PatternTableEntry& record = m_forwardedPatterns[number];
        record = PatternTableEntry { width, height, {}, key.data() + 8 };
        return draining([&] {
            return option(operation, { { reinterpret_cast<intptr_t>(&record), number < 16 ? 1 : 0, number } });
        });
    }
    if (first == 0xFFFD) {
        std::memcpy(&width, key.data() + 2, 2);
        std::memcpy(&height, key.data() + 4, 2);
        const int planes = key[6];
        const size_t plane = size_t(width) * height;
        std::array<DlRaster, 3>& rasters = m_placedRasters[number];
        // Planes lie one behind the other after the 8 leading bytes. For 16 by 8 pixels a plane is
        // 128 bytes, so three planes start at 8, 136 and 264. With a single plane the other two
        // rasters get a null pixel pointer.
        for (int k = 0; k < 3; ++k)
            rasters[k] = DlRaster { width, height, k < planes ? key.data() + 8 + plane * size_t(k) : nullptr };
        auto at = [&](int k) { return reinterpret_cast<intptr_t>(&rasters[k]); };
        return planes == 1 ? placeRasterBand(at(0), number < 16 ? 1 : 0, 1, number)
                           : placeRaster(at(0), at(1), at(2), number, 1, 0);
    }
    // No marker, so the first word is already the width.
    if (first != 0xFFFF) {
        std::memcpy(&height, key.data() + 2, 2);
        return draining([&] { return m_displayList->definePattern(key.data() + 4, first, height, number); });
    }
    std::memcpy(&width, key.data() + 2, 2);
    std::memcpy(&height, key.data() + 4, 2);
    const uint8_t transparent[3] = { key[7], key[8], key[9] };
    return draining(
        [&] { return m_displayList->defineBytePattern(key.data() + 10, width, height, key[6], transparent, number); });
}

// A null entry is skipped, so fewer than three patterns can be passed.
uint32_t Vurn::definePatterns3(const PatternTableEntry* const (&patterns)[3], const uint16_t (&numbers)[3])
{
    uint32_t r = 0;
    for (int i = 0; i < 3; ++i)
        if (patterns[i])
            r |= definePattern(*patterns[i], numbers[i]);
    return r;
}

uint32_t Vurn::placeRaster(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t wholeImage, intptr_t f)
{
    return draining(
        [&] {
            // The second callable sends option 27 with 0 for a whole image, or option 26 with the
            // number d otherwise; the status of that option is dropped.
            return option(113, { { a, b, c, d, wholeImage, f } });
        },
        [&] { option(wholeImage ? 27 : 26, { { wholeImage ? 0 : d } }); });
}

uint32_t Vurn::placeRasterBand(intptr_t a, intptr_t b, intptr_t wholeImage, intptr_t d)
{
    return draining(
        [&] {
            return option(124, { { a, b, wholeImage, d } });
        },
        [&] { option(wholeImage ? 27 : 26, { { wholeImage ? 0 : d } }); });
}

// In polygon mode a move is a vertex without a line to it. The current point is set here because
// the base class is not involved.
uint32_t Vurn::moveTo(const FloatPoint& user)
{
    if (!m_polygonMode)
        return VurnLight::moveTo(user);
    m_userPoint = user;
    if (!m_polygon.state())
        m_polygon.startSubPathOnNextVertex();
    return m_polygon.addVertex(user, false);
}

uint32_t Vurn::lineTo(const FloatPoint& user)
{
    m_firstMove = 0;
    if (!m_polygonMode)
        return VurnLight::lineTo(user);
    m_userPoint = user;
    // The flag true marks a vertex reached by a line, where moveTo passes false.
    return m_polygon.addVertex(user, true);
}

// A full array refuses the point and keeps what it holds. Code that queues several calls collects
// this status and checks it once at the end.
uint32_t Vurn::addPoint(const FloatPoint& p)
{
    if (m_pointCount >= kPoints)
        return deferred::kOutOfRange;
    m_points[m_pointCount++] = p;
    return 0;
}

// Takes the point stored last, so the point for the call that runs first has to be added last.
uint32_t Vurn::popMoveTo()
{
    if (m_pointCount == 0)
        return deferred::kOutOfRange;
    return moveTo(m_points[--m_pointCount]);
}

uint32_t Vurn::popLineTo()
{
    if (m_pointCount == 0)
        return deferred::kOutOfRange;
    return lineTo(m_points[--m_pointCount]);
}

uint32_t Vurn::pushAttributes(const LineTypeState& record)
{
    if (m_attributeCount >= kAttributeRecords)
        return deferred::kOutOfRange;
    m_attributes[m_attributeCount++].copy(record);
    return 0;
}

uint32_t Vurn::popAttributes()
{
    if (m_attributeCount == 0)
        return deferred::kOutOfRange;
    return setAttributeRecord(m_attributes[--m_attributeCount]);
}

uint32_t Vurn::setChordTolerance(float v)
{
    // Written as a negation so that a NaN is refused too.
    if (!(v > 0))
        return deferred::kOutOfRange;
    m_chordValue = v;
    return 0;
}

// The current point becomes the first vertex and is also saved: exitPolygonMode returns to it, and
// edging and filling begin with a move to it.
uint32_t Vurn::enterPolygonMode()
{
    m_polygon.start();
    m_polygonMode = 1;
    m_polygonSavedPoint = m_userPoint;
    return m_polygon.addVertex(m_userPoint, false);
}

// Returns the current point to the first vertex of the last subpath and lets the next vertex open
// a new one. With no subpath at all the answer is 0x800, in or out of polygon mode.
uint32_t Vurn::closeSubpolygon()
{
    if (m_polygon.subPathCount() == 0)
        return 0x800;
    if (m_polygonMode) {
        m_userPoint = m_polygon.subPath(m_polygon.subPathCount() - 1).firstVertex();
        m_polygon.startSubPathOnNextVertex();
    }
    return 0;
}

// The vertices stay in the buffer for a later edge or fill, while the current point returns to
// where polygon mode was entered. Outside polygon mode this does nothing.
uint32_t Vurn::exitPolygonMode()
{
    if (m_polygonMode) {
        m_polygonMode = 0;
        m_polygon.setMatrix(m_deviceMatrix);
        m_userPoint = m_polygonSavedPoint;
        // A polygon of its starting point alone gives its storage back (the defaults end polygon
        // mode this way at every reset).
        if (m_polygon.vertexCount() <= 1)
            m_polygon.reset();
    }
    return 0;
}

uint32_t Vurn::leavePolygonMode()
{
    // Closing is tried only when a subpath exists, which avoids the 0x800 status for an empty
    // polygon.
    if (m_polygonMode && m_polygon.subPathCount())
        closeSubpolygon();
    return exitPolygonMode();
}

// Works out the angle of one chord. In chord mode 1 the value b is that angle; otherwise it is the
// distance by which a chord may depart from the arc. A b of 0 selects the stored m_chordValue.
// False means that no angle can be found for this radius.
bool Vurn::chordAngle(float r, float b, float& degrees) const
{
    if (b != 0) {
        if (m_chordMode == 1) {
            degrees = b;
        } else if (b < 0) {
            degrees = m_chordValue;
        } else {
            // Twice the half angle acos((r - b) / r), in degrees: r = 10 and b = 1 give acos(0.9),
            // about 25.84, and so a chord of about 51.7 degrees. At b = r the formula reaches 180,
            // which larger values keep. Since b is positive here, b <= r also rules out a division
            // by 0.
            degrees = b <= r ? float(std::acos((r - b) / r) * 360 / kPi) : 180.0f;
        }
        return true;
    }
    if (m_chordMode == 1) {
        degrees = m_chordValue;
        return true;
    }
    if (!(r > 0) || r < m_chordValue)
        return false;
    degrees = float(std::acos((r - m_chordValue) / r) * 360 / kPi);
    return true;
}

// The radius is the distance from the current point to the centre, so callers must place the
// current point on the circle first. When drawing, the arc is merely queued here.
uint32_t Vurn::arc(const FloatPoint& centre, float sweep, float chord)
{
    const float dx = m_userPoint.x - centre.x, dy = m_userPoint.y - centre.y;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (m_penUp && !m_polygonMode) {
        // Nothing is drawn: the current point turns about the centre.
        const double a = sweep * kPi / 180;
        return moveTo({ float(centre.x + dx * std::cos(a) - dy * std::sin(a)), float(centre.y + dx * std::sin(a) + dy * std::cos(a)) });
    }
    float degrees = 0;
    if (!chordAngle(r, chord, degrees))
        return deferred::kOutOfRange;
    const float start = float(std::atan2(dy, dx) * 180 / kPi);
    // The generator is a single member, so setting up another arc while this one is still queued
    // would overwrite it.
    m_circle.setup(this, centre, r, start, sweep, degrees);
    const uint32_t pushed = m_stack.pushAutomate(&m_circle);
    return pushed ? pushed : deferred::kPending;
}

// The pen state is taken now and not when the call runs, so this has to be queued before the pen
// is changed.
uint32_t Vurn::pushPenRestore() { return m_stack.pushCall(callPen, m_penUp); }

uint32_t Vurn::pushMoveToPopped() { return m_stack.pushCall(callMoveToPopped, 0); }

uint32_t Vurn::pushPopAttributes() { return m_stack.pushCall(callPopAttributes, 0); }

// Runs as: chords, close the subpolygon, back to the centre, restore the pen. The two closing
// calls apply in polygon mode, the later one only if the polygon's state was nonzero at the start.
uint32_t Vurn::circle(float radius, float chord)
{
    if (m_polygonMode)
        closeSubpolygon();
    const int polygonState = m_polygon.state();
    const FloatPoint centre = m_userPoint;
    uint32_t r = 0;
    // Queued last first: close again, pen, back to the centre, close, the chords.
    if (m_polygonMode && polygonState)
        r |= m_stack.pushCall(callCloseSubpolygon, 0);
    r |= pushPenRestore();
    r |= m_stack.pushCall(callMoveToPopped, 0);
    if (m_polygonMode)
        r |= m_stack.pushCall(callCloseSubpolygon, 0);
    r |= addPoint(centre);
    if (r & deferred::kOutOfRange)
        return deferred::kOutOfRange;
    // The move puts the current point on the circle at angle 0, from which arc reads the radius.
    // The pen is lowered after its old state has been queued, otherwise arc would take the pen-up
    // path and draw nothing.
    r |= moveTo({ centre.x + radius, centre.y });
    lowerPen();
    return r | arc(centre, 360, chord);
}

// Runs as: enter polygon mode at the current point, four lines, leave polygon mode, then fill or
// edge. From (0, 0) to the corner (4, 2) the lines go to (0, 2), (4, 2), (4, 0) and (0, 0).
uint32_t Vurn::rectangle(const FloatPoint& c, bool filled)
{
    const FloatPoint p = m_userPoint;
    uint32_t r = 0;
    r |= m_stack.pushCall(filled ? callFillPolygon : callEdgePolygon, 0);
    r |= m_stack.pushCall(callExitPolygon, 0);
    for (int i = 0; i < 4; ++i)
        r |= m_stack.pushCall(callLineToPopped, 0);
    r |= m_stack.pushCall(callEnterPolygon, 0);
    // Popped in the order (x0, y1), (x1, y1), (x1, y0), (x0, y0).
    for (FloatPoint q : { p, FloatPoint { c.x, p.y }, c, FloatPoint { p.x, c.y } })
        r |= addPoint(q);
    return (r & deferred::kOutOfRange) ? deferred::kOutOfRange : (r | deferred::kPending);
}

uint32_t Vurn::arcRelative(const FloatPoint& offset, float sweep, float chord)
{
    return arc(offsetPoint(offset), sweep, chord);
}

uint32_t Vurn::arcThreePointRelative(const FloatPoint& middle, const FloatPoint& end, float chord)
{
    return arcThreePoint(offsetPoint(middle), offsetPoint(end), chord);
}

uint32_t Vurn::arcThreePoint(const FloatPoint& p1, const FloatPoint& p2, float chord)
{
    const FloatPoint p0 = m_userPoint;
    // Four times the signed area of the triangle, so it is 0 when the three points lie on one line
    // or coincide. Otherwise it divides the two centre coordinates.
    const double d = 2.0 * (double(p0.x) * (p1.y - p2.y) + double(p1.x) * (p2.y - p0.y) + double(p2.x) * (p0.y - p1.y));
    if (d != 0) {
        const double s0 = double(p0.x) * p0.x + double(p0.y) * p0.y, s1 = double(p1.x) * p1.x + double(p1.y) * p1.y;
        const double s2 = double(p2.x) * p2.x + double(p2.y) * p2.y;
        const double cx = (s0 * (p1.y - p2.y) + s1 * (p2.y - p0.y) + s2 * (p0.y - p1.y)) / d;
        const double cy = (s0 * (p2.x - p1.x) + s1 * (p0.x - p2.x) + s2 * (p1.x - p0.x)) / d;
        auto angle = [&](const FloatPoint& p) {
            const double a = std::atan2(p.y - cy, p.x - cx);
            return a < 0 ? a + 2 * kPi : a;
        };
        auto turn = [](double a) { return a < 0 ? a + 2 * kPi : a; };
        const double a0 = angle(p0), ccw = turn(angle(p2) - a0), toMiddle = turn(angle(p1) - a0);
        // The sweep is the one that passes the middle point. With the ends at 0 and 180 degrees, a
        // middle at 90 gives 90 < 180 and a sweep of 180; a middle at 270 gives a sweep of -180.
        const double sweep = toMiddle < ccw ? ccw : ccw - 2 * kPi;
        return arc({ float(cx), float(cy) }, float(sweep * 57.29578), chord);
    }
    // The dot product of the two steps is negative when the second step turns back along the line,
    // and 0 when two neighbouring points coincide.
    const double t = double(p1.x - p0.x) * (p2.x - p1.x) + double(p1.y - p0.y) * (p2.y - p1.y);
    // The end is back at the start: a full circle with the segment to the middle point as its
    // diameter. From (0, 0) through (4, 0) the centre is (2, 0).
    if (t != 0 && p2.x == p0.x && p2.y == p0.y)
        return arc({ (p0.x + p1.x) / 2, (p0.y + p1.y) / 2 }, 360, chord);
    const bool drawing = !m_penUp || m_polygonMode;
    if (t >= 0 || !drawing) {
        if (!drawing)
            return moveTo(p2);
        return lineTo(p1) | lineTo(p2);
    }
    // The middle point lies outside the segment: out along the line to the device edge, in from
    // the opposite edge to the end point.
    FloatPoint d0, d1, d2;
    m_deviceMatrix.transformPoint(p0, d0);
    m_deviceMatrix.transformPoint(p1, d1);
    m_deviceMatrix.transformPoint(p2, d2);
    const float dx = d1.x - d0.x, dy = d1.y - d0.y;
    constexpr float kEdge = 1073741824.0f;
    // Finds the point of the line at a given coordinate on its longer axis, so the division is by
    // the larger of the two differences.
    auto onLine = [&](float coordinate) {
        if (std::fabs(dx) >= std::fabs(dy))
            return FloatPoint { coordinate, d0.y + dy * (coordinate - d0.x) / dx };
        return FloatPoint { d0.x + dx * (coordinate - d0.y) / dy, coordinate };
    };
    const float toward = std::fabs(dx) >= std::fabs(dy) ? dx : dy;
    const FloatPoint out = onLine(toward < 0 ? 0 : kEdge), in = onLine(toward < 0 ? kEdge : 0);
    uint32_t r = lineToDevice(out);
    r |= moveToDevice(in);
    r |= lineToDevice(d2);
    // The lines above were given in device coordinates; the user-space current point is set to the
    // exact end point.
    m_userPoint = p2;
    return r;
}

// Runs as: enter polygon mode at the centre, go to the start of the arc, the chords, back to the
// centre, leave polygon mode, then fill or edge. The values are checked before anything is queued,
// so a refusal leaves the stack as it was.
uint32_t Vurn::wedge(float radius, float start, float sweep, float chord, bool filled)
{
    sweep = std::clamp(sweep, -360.0f, 360.0f);
    const float r = std::fabs(radius);
    float degrees = 0;
    if (chord < 0 || (chord > r && m_chordMode != 1) || !chordAngle(r, chord, degrees))
        return deferred::kOutOfRange;
    const FloatPoint centre = m_userPoint;
    const double a = start * kPi / 180;
    // The signed radius is used here, so a negative one starts on the opposite side: radius -10
    // and start 0 give a point 10 to the left. The circle gets the absolute radius and the angle
    // of this point, here 180 degrees.
    const FloatPoint startPoint { float(centre.x + radius * std::cos(a)), float(centre.y + radius * std::sin(a)) };
    const bool full = std::fabs(sweep) >= 360;
    uint32_t q = 0;
    q |= m_stack.pushCall(filled ? callFillPolygon : callEdgePolygon, 0);
    q |= m_stack.pushCall(callExitPolygon, 0);
    // A full turn moves to and from the arc instead of drawing lines, which leaves out the two
    // radii.
    q |= m_stack.pushCall(full ? callMoveToPopped : callLineToPopped, 0);
    m_circle.setup(this, centre, r, float(std::atan2(startPoint.y - centre.y, startPoint.x - centre.x) * 180 / kPi), sweep, degrees);
    q |= m_stack.pushAutomate(&m_circle);
    q |= m_stack.pushCall(full ? callMoveToPopped : callLineToPopped, 0);
    q |= m_stack.pushCall(callEnterPolygon, 0);
    q |= addPoint(centre);
    // Added last and so popped first, by the step that goes to the arc; the centre is left for the
    // step after the chords.
    q |= addPoint(startPoint);
    return (q & deferred::kOutOfRange) ? deferred::kOutOfRange : (q | deferred::kPending);
}

uint32_t Vurn::curveRelative(const FloatPoint& p1, const FloatPoint& p2, const FloatPoint& p3)
{
    return curve(offsetPoint(p1), offsetPoint(p2), offsetPoint(p3));
}

uint32_t Vurn::curve(const FloatPoint& p1, const FloatPoint& p2, const FloatPoint& p3)
{
    const FloatPoint p0 = m_userPoint;
    FloatPoint d[4];
    m_deviceMatrix.transformPoint(p0, d[0]);
    m_deviceMatrix.transformPoint(p1, d[1]);
    m_deviceMatrix.transformPoint(p2, d[2]);
    m_deviceMatrix.transformPoint(p3, d[3]);
    auto bend = [](const FloatPoint& a, const FloatPoint& b, const FloatPoint& c) {
        return std::hypot(double(a.x) - 2.0 * b.x + c.x, double(a.y) - 2.0 * b.y + c.y);
    };
    // The larger second difference of the control points in device space measures how strongly the
    // curve bends; points spaced evenly on a line give 0.
    const double most = std::max(bend(d[0], d[1], d[2]), bend(d[1], d[2], d[3]));
    // A bend of 6 device units gives sqrt(9) + 1 = 4 lines and a straight curve gives 1. The cap
    // of 1024 bounds the work for very large curves.
    const int n = int(std::min(std::trunc(std::sqrt(1.5 * most)) + 1, 1024.0));
    // Coefficients of p0 + a t + b t^2 + c t^3 in user space. At t = 1 they add up to p3, so the
    // last line ends at the end point but for rounding.
    const double ax = 3.0 * (p1.x - p0.x), ay = 3.0 * (p1.y - p0.y);
    const double bx = 3.0 * (p2.x - p1.x) - ax, by = 3.0 * (p2.y - p1.y) - ay;
    const double cx = double(p3.x) - p0.x - ax - bx, cy = double(p3.y) - p0.y - ay - by;
    uint32_t r = 0;
    if (m_polygonMode && m_polygon.state() == 1)
        r |= m_polygon.addVertex(p0, false);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const FloatPoint p { float(p0.x + ax * t + bx * t * t + cx * t * t * t), float(p0.y + ay * t + by * t * t + cy * t * t * t) };
        r |= (m_penUp && !m_polygonMode) ? moveTo(p) : lineTo(p);
    }
    return r;
}

// Runs as: move to the polygon's starting point, the edges, back to the current point, restore the
// pen. The generator is given the address of m_polygon, so the buffer must stay unchanged until it
// has run.
uint32_t Vurn::edgePolygon()
{
    if (m_polygon.vertexCount() == 0)
        return moveTo(m_userPoint);
    uint32_t r = 0;
    r |= pushPenRestore();
    r |= m_stack.pushCall(callMoveToPopped, 0);
    m_edges.setup(this, &m_polygon);
    r |= m_stack.pushAutomate(&m_edges);
    r |= m_stack.pushCall(callMoveToPopped, 0);
    r |= addPoint(m_userPoint);
    r |= addPoint(m_polygonSavedPoint);
    return (r & deferred::kOutOfRange) ? deferred::kOutOfRange : (r | deferred::kPending);
}

uint32_t Vurn::sendFillRecord(const uint8_t (&record)[12])
{
    return m_displayList ? m_displayList->setPenColour(record) : 0;
}

uint32_t Vurn::sendPolygon()
{
    // The matrix now in force replaces the one set on leaving polygon mode, and this must happen
    // before vertices are read.
    m_polygon.setMatrix(m_deviceMatrix);
    std::vector<float>& points = m_sentPoints;
    std::vector<uint8_t>& kinds = m_sentKinds;
    points.clear();
    kinds.clear();
    points.reserve(size_t(m_polygon.vertexCount()) * 2);
    for (uint16_t s = 0; s < m_polygon.subPathCount(); ++s) {
        const PolygonSubPath& sub = m_polygon.subPath(s);
        for (uint16_t i = 0; i < sub.count; ++i) {
            FloatPoint p;
            sub.vertex(p, i);
            points.push_back(p.x), points.push_back(p.y);
            // A 1 opens a subpath. A triangle followed by a square gives 1, 0, 0, 1, 0, 0, 0 with
            // fourteen coordinates.
            kinds.push_back(i == 0 ? 1 : 0);
        }
    }
    if (kinds.empty())
        return 0;
    const auto* xy = reinterpret_cast<const float (*)[2]>(points.data());
    return draining([&] { return m_displayList->fillPolygon(xy, kinds.data(), int32_t(kinds.size())); });
}

// Solid fills and the display-list types are sent at once as a polygon. Types 3 to 6 are drawn as
// hatch lines, which are queued and answered with "pending".
uint32_t Vurn::fill(bool hpgl2Rules)
{
    uint32_t r = hpgl2Rules ? installPen() : 0;
    // The figure fill needs a triangle; the polygon fill only some vertex.
    if (m_polygon.vertexCount() < (hpgl2Rules ? 1u : 3u))
        return r | moveTo(m_userPoint);
    const int t = m_fill.type;
    // The display-list fill of types 10, 11, 21 and 22: the fill record's colour words.
    uint8_t fillColour[12];
    std::memcpy(fillColour, &m_fill.colorModel, 4);
    std::memcpy(fillColour + 4, m_fill.color, 4);
    std::memcpy(fillColour + 8, &m_fill.colorExtra, 4);
    const bool solid = t == 1 || t == 2;
    if (m_drawMode == 1 && !solid) {
        // Opaque figures: the area is cleared first, then the pen's colour is in force again.
        r |= flushPath();
        uint8_t clear[12] {};
        if (m_rasterProcessor.mode() == 3 || m_rasterProcessor.mode() == 4) {
            // Ink level 0: the paper.
            clear[0] = 1, clear[4] = 0;
        } else {
            static const uint8_t kBlank[8] {};
            r |= draining([&] { return m_displayList->definePattern(kBlank, 8, 8, 0); });
            // Kind 2 names a pattern, and the zeros left in the record name number 0, the blank
            // one just defined.
            clear[0] = 2;
        }
        r |= sendFillRecord(clear);
        r |= sendPolygon();
        uint8_t own[12];
        m_pen->getColor(own);
        r |= sendFillRecord(own);
    }
    if (solid) {
        r |= flushPath();
        r |= installPen();
        const bool white = m_pen->color[0] == 255 && m_pen->color[1] == 255 && m_pen->color[2] == 255;
        // For a coloured pen in modes 2 and 6 the polygon is painted in mode 1 or 7 instead. The
        // old mode is saved in a local beforehand so that it can be put back afterwards.
        const bool switched = hpgl2Rules && (m_drawMode == 2 || m_drawMode == 6) && m_pen->colorModel == 0 && !white;
        const uint8_t mode = m_drawMode;
        // With the host's pen table in force the fill record's colour paints the polygon (in modes
        // 2 and 6 only when that differs from the pen's white-or-model state).
        const bool priority = m_penNumbering == 1;
        const bool whiteOrModel = m_pen->colorModel != 0 || white;
        const bool mode26 = hpgl2Rules && (m_drawMode == 2 || m_drawMode == 6);
        // In modes 2 and 6 the two conditions must differ. A red pen of model 0 keeps its own
        // colour under ordinary numbering and yields to the fill record under pen-zero numbering;
        // a white pen does the reverse.
        if (mode26 ? priority != whiteOrModel : priority) {
            uint8_t words[12];
            std::memcpy(words, &m_fill.colorModel, 4);
            std::memcpy(words + 4, m_fill.color, 4);
            std::memcpy(words + 8, &m_fill.colorExtra, 4);
            r |= sendFillRecord(words);
        }
        if (switched)
            r |= setDrawMode(mode == 2 ? 1 : 7);
        r |= sendPolygon();
        if (switched)
            r |= setDrawMode(mode);
        return r | moveTo(m_userPoint);
    }
    if (t == 10 || t == 11 || (hpgl2Rules && (t == 21 || t == 22))) {
        r |= flushPath();
        r |= sendFillRecord(fillColour);
        r |= sendPolygon();
        // The fill record replaced the pen's colour, so the pen is installed again for what is
        // drawn next.
        r |= installPen();
        return r | moveTo(m_userPoint);
    }
    // Types 21 and 22 also end here when hpgl2Rules is false.
    if (t < 3 || t > 6)
        return r | 0x400;
    // Hatch lines are kept at least a pen width apart. With a unit size of 0.025 a pen of 0.35
    // gives a minimum of 14, so a spacing of 10 becomes 14.
    const float minimum = m_unitSize > 0 ? m_pen->width / m_unitSize : 0;
    auto spacingOf = [&](float s) { return std::max(s, minimum); };
    LinearPart linear;
    // The generators get the linear part of the matrix without its translation; the origin of the
    // lines is passed separately as the anchor.
    linear.m[0] = m_physicalMatrix.a, linear.m[1] = m_physicalMatrix.b;
    linear.m[2] = m_physicalMatrix.d, linear.m[3] = m_physicalMatrix.e;
    r |= pushPenRestore();
    r |= m_stack.pushCall(callMoveToPopped, 0);
    if (t == 3) {
        m_hatch.setup(this, &m_polygon, linear, m_anchorDevice, m_fill.angle, spacingOf(m_fill.spacing));
        r |= m_stack.pushAutomate(&m_hatch);
    } else if (t == 4) {
        m_hatch.setup(this, &m_polygon, linear, m_anchorDevice, m_fill.crossAngle, spacingOf(m_fill.crossSpacing));
        // The second direction of the cross hatch uses the other generator, without gaps, because
        // both are queued at the same time and each needs its own state. Pushed last, it runs
        // first.
        m_gapHatch.setup(this, &m_polygon, linear, m_anchorDevice, m_fill.crossAngle + 90, spacingOf(m_fill.crossSpacing), 0, nullptr);
        r |= m_stack.pushAutomate(&m_hatch);
        r |= m_stack.pushAutomate(&m_gapHatch);
    } else {
        m_gapHatch.setup(this, &m_polygon, linear, m_anchorDevice, m_fill.angle, spacingOf(m_fill.spacing), m_fill.gapCount, m_fill.gaps);
        r |= m_stack.pushAutomate(&m_gapHatch);
    }
    r |= m_stack.pushCall(callMoveToPopped, 0);
    // Popped after the hatch lines to restore the current point; the saved starting point added
    // next is popped before them.
    r |= addPoint(m_userPoint);
    r |= addPoint(m_polygonSavedPoint);
    return (r & deferred::kOutOfRange) ? deferred::kOutOfRange : (r | deferred::kPending);
}

// Must be called after an operation has answered "pending", since the queued work is done here.
uint32_t Vurn::runDeferred()
{
    // Calls that queue more work answer "pending"; the stack goes on until it is empty.
    for (;;) {
        const uint32_t r = m_stack.step();
        if (r & deferred::kFinished)
            return r & ~deferred::kFinished;
        // Any status besides "pending" ends the run at once, even if the stack has not reported
        // that it is finished; the 0x800 of closeSubpolygon is one such status.
        if (r & ~deferred::kPending)
            return r & ~deferred::kPending;
    }
}
