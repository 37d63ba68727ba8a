/*
 * Turns drawing calls into HP-GL/2 text and sends it to the output buffer, passing points through
 * the page matrix and rounding them to whole plotter units. A stroked path is drawn as its pieces
 * arrive; a filled one is collected in polygon mode, from the first moveTo after beginPath until
 * rurorPath paints it. paintMode selects between the two, and currentPoint, kept in page
 * coordinates, must match the pen position because polylines are sent as relative steps.
 */
#include "generator/writers/PDLG_HP2VectorWriters.h"

#include "generator/writers/PDLG_HP2Writers.h"

#include <cmath>

namespace {

uint32_t writeTo(PDLG_OutputBuffer* output, const std::string& text)
{
    return output ? output->write(text.data(), static_cast<uint32_t>(text.size())) : 256;
}

PDLG_Point mapped(const PDLG_Matrix* m, const PDLG_Point& p) { return m ? m->transform(p) : p; }

std::string pointText(const PDLG_Point& p) { return hp2Integer(hp2Round(p.x)) + "," + hp2Integer(hp2Round(p.y)); }

std::string pen(int number, const PDLG_ColorRecord& c)
{
    auto channel = [](double v) { return hp2Integer(static_cast<uint16_t>(hp2Round(v * 255))); };
    return "PC" + hp2Integer(number) + "," + channel(c.red) + "," + channel(c.green) + "," + channel(c.blue);
}

} // namespace

// --- page writer ---

uint32_t PDLG_HP2PageWriter::setFillColor(const PDLG_ColorRecord& colour)
{
    return colour.kind == 0 ? writeTo(output, pen(2, colour)) : 0;
}

uint32_t PDLG_HP2PageWriter::setStrokeColor(const PDLG_ColorRecord& colour)
{
    return colour.kind == 0 ? writeTo(output, pen(1, colour)) : 0;
}

uint32_t PDLG_HP2PageWriter::setLineWidth(double inches) { return writeTo(output, "PW" + hp2Fixed(inches * 25.4)); }

uint32_t PDLG_HP2PageWriter::setDashPattern(const PDLG_DashRecord& dashes)
{
    if (dashes.count == 0 || dashes.count > 20)
        return writeTo(output, "LT");
    const QZ_PageGeometry page = pageGeometry();
    // LT takes the pattern length as a percentage of the diagonal, and c is 4% of it. With a 3 by
    // 4 page the diagonal is 5 and c is 0.2; dashes of 0.1 and 0.1 give gaps of 0.5 each and a
    // length of 4, which is 4% of 5, their sum of 0.2.
    const double c = 0.04 * std::sqrt(page.pageWidth * page.pageWidth + page.pageHeight * page.pageHeight);
    uint32_t r = writeTo(output, "UL1,");
    double sum = 0;
    // Dashes and gaps must pair up, so an odd count repeats its last length: 3, 1, 2 becomes 3, 1,
    // 2, 2. A count of 19 grows to 20, still within what UL accepts.
    const uint32_t values = dashes.count % 2 ? dashes.count + 1u : dashes.count;
    for (uint32_t i = 0; i < values && r == 0; ++i) {
        const double d = dashes.lengths[std::min<uint32_t>(i, dashes.count - 1u)];
        sum += d;
        r |= writeTo(output, hp2Fixed(d / c) + " ");
    }
    if (r)
        return r;
    return writeTo(output, ";LT1," + hp2Fixed(4 * sum / c));
}

// --- text writer ---

uint32_t PDLG_HP2TextWriter::setTextSize(const QZ_Text& text)
{
    const std::string size = hp2Fixed(text.fontSize / 2.54);
    return writeTo(output, "SI" + size + "," + size);
}

uint32_t PDLG_HP2TextWriter::drawText(const QZ_Text& text)
{
    const PDLG_Point at = mapped(pageMatrix, text.position);
    // The label runs until the end-of-text byte 3; without it the commands that follow would print
    // as text. A failed write skips the remaining pieces.
    if (writeTo(output, "PU" + pointText(at)) == 0 && writeTo(output, "LB") == 0
        && writeTo(output, text.text ? text.text : "") == 0)
        writeTo(output, "\x03");
    return 0;
}

// --- shape writer ---

uint32_t PDLG_HP2GeometricShapeWriter::write(const std::string& text) { return writeTo(output, text); }

PDLG_Point PDLG_HP2GeometricShapeWriter::map(const PDLG_Point& p) const { return mapped(pageMatrix, p); }

std::string PDLG_HP2GeometricShapeWriter::encodeCoordinate(long v)
{
    // The sign goes into the lowest bit, then base-64 digits follow, lowest first; the last one
    // comes from a higher range, which marks the end without a separator. For -50, u is 101,
    // giving the bytes 100 (63 + 37) and 192 (191 + 1); 0 gives the single byte 191.
    uint64_t u = v >= 0 ? 2 * uint64_t(v) : 1 + 2 * uint64_t(-int64_t(v));
    std::string bytes;
    while (u >= 64) {
        bytes += static_cast<char>(63 + u % 64);
        u /= 64;
    }
    bytes += static_cast<char>(191 + u);
    return bytes;
}

uint32_t PDLG_HP2GeometricShapeWriter::beginPath()
{
    m_pendingFigure = 1;
    return 0;
}

uint32_t PDLG_HP2GeometricShapeWriter::rurorPath()
{
    switch (paintMode) {
    // PM2 closes the polygon before the fill; pen 1 is selected again afterwards so that EP and
    // later strokes use the stroke colour.
    case kFill: return write("PM2SP2FPSP1");
    case kFillAndStroke:
        return write("PM2SP2FPSP1EP");
    default: return 0;
    }
}

uint32_t PDLG_HP2GeometricShapeWriter::moveTo(const PDLG_Point& p)
{
    const std::string at = pointText(map(p));
    uint32_t r = 0;
    switch (paintMode) {
    case kStroke: r = write("PU" + at); break;
    case kFill:
    case kFillAndStroke:
        // The first figure moves the pen before PM, because polygon mode starts at the pen
        // position; a later one closes its predecessor with PM1 and then moves.
        r = m_pendingFigure ? write("PU" + at + "PM") : write("PM1PU" + at);
        break;
    default: break;
    }
    m_pendingFigure = 0;
    return r;
}

uint32_t PDLG_HP2GeometricShapeWriter::moveToStart() { return moveTo(figureStart); }

uint32_t PDLG_HP2GeometricShapeWriter::drawPolyline(PDLG_PolylinePath& path)
{
    PDLG_Point q;
    if (!path.firstPoint(q))
        return 0;
    PDLG_Point p = map(currentPoint);
    uint32_t r = write("PE");
    PDLG_Point last = q;
    for (bool more = true; more && r == 0; more = path.nextPoint(q)) {
        const PDLG_Point t = map(q);
        r |= write(encodeCoordinate(hp2Round(t.x - p.x)) + encodeCoordinate(hp2Round(t.y - p.y)));
        p = t;
        last = q;
    }
    if (r == 0)
        r = write(";");
    currentPoint = last;
    return r;
}

uint32_t PDLG_HP2GeometricShapeWriter::drawRectangle(const PDLG_Point& corner1, const PDLG_Point& corner2)
{
    uint32_t r = moveTo(corner1);
    if (r)
        return r;
    const PDLG_Point t1 = map(corner1), t2 = map(corner2);
    const long dx = hp2Round(t2.x - t1.x), dy = hp2Round(t2.y - t1.y);
    // Four relative edges lead back to the start: corners mapped to 0,0 and 100,50 give 100,0,
    // then 0,50, then -100,0, then 0,-50.
    return write("PE" + encodeCoordinate(dx) + encodeCoordinate(0) + encodeCoordinate(0) + encodeCoordinate(dy)
        + encodeCoordinate(hp2Round(t1.x - t2.x)) + encodeCoordinate(0) + encodeCoordinate(0)
        + encodeCoordinate(hp2Round(t1.y - t2.y)) + ";");
}

uint32_t PDLG_HP2GeometricShapeWriter::drawCircle(double radius, const PDLG_Point& centre)
{
    const uint32_t r = moveTo(centre);
    return r ? r : write("CI" + hp2Fixed(radius * unitScale));
}

uint32_t PDLG_HP2GeometricShapeWriter::drawArc(const PDLG_Point& centre, double radians)
{
    const double degrees = radians * 180 / 3.1415927410125732;
    const uint32_t r = write("PDAA" + pointText(map(centre)) + "," + hp2Fixed(degrees));
    // The command carries the sweep in plotter space, but currentPoint is in page space, where a
    // mirrored matrix reverses the turn. From 1,0 around 0,0 a quarter turn ends at 0,1, or at
    // 0,-1 when mirrored.
    const double a = pageMatrix && pageMatrix->isMirrored() ? -radians : radians;
    const double dx = currentPoint.x - centre.x, dy = currentPoint.y - centre.y;
    currentPoint = { centre.x + dx * std::cos(a) - dy * std::sin(a), centre.y + dx * std::sin(a) + dy * std::cos(a) };
    return r;
}

uint32_t PDLG_HP2GeometricShapeWriter::drawBezier(const PDLG_Point& p1, const PDLG_Point& p2, const PDLG_Point& p3)
{
    return write("BZ" + pointText(map(p1)) + "," + pointText(map(p2)) + "," + pointText(map(p3)));
}
