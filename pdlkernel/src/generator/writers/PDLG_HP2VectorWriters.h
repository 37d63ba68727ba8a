#pragma once
// The HP-GL/2 family's page, text and shape writers: pen attributes, labels and shapes as HP-GL/2
// commands in plotter units (the page matrix maps page coordinates to 1/1016 inch).
#include "generator/PDLG_Writer.h"

#include <string>

// Kind 0: a colour is given (red, green, blue in 0..1).
struct PDLG_ColorRecord {
    int32_t kind { 0 };
    double red { 0 }, green { 0 }, blue { 0 };
};

struct PDLG_DashRecord {
    double lengths[20] {};
    uint16_t count { 0 };
    double phase { 0 };
};

struct PDLG_TextRecord {
    double size { 0 };
    double x { 0 }, y { 0 };
    const char* text { "" };
};

// A chain of point blocks: every block but the last holds blockSize points, the last one
// lastIndex + 1.
struct PDLG_PointBlock {
    const PDLG_PointBlock* next { nullptr };
    const PDLG_Point* points { nullptr };
};

struct PDLG_PolylinePath {
    PDLG_PolylinePath() = default;
    PDLG_PolylinePath(uint16_t size, uint16_t last, const PDLG_PointBlock* chain)
        : blockSize(size), lastIndex(last), first(chain)
    {
    }

    uint16_t blockSize { 0 };
    uint16_t lastIndex { 0 };
    const PDLG_PointBlock* first { nullptr };

    // Iteration in chain order; false when there is no further point.
    bool firstPoint(PDLG_Point& p);
    bool nextPoint(PDLG_Point& p);

private:
    const PDLG_PointBlock* m_block { nullptr };
    uint32_t m_index { 0 };
};

class PDLG_HP2PageWriter : public PDLG_PageWriter {
public:
    // Pen 2 fills, pen 1 draws; a colour record of another kind writes nothing.
    virtual uint32_t setFillColor(const PDLG_ColorRecord& colour);
    virtual uint32_t setLineWidth(double inches);
    virtual uint32_t setStrokeColor(const PDLG_ColorRecord& colour);
    // A count of 0 or above 20 is a solid line.
    virtual uint32_t setDashPattern(const PDLG_DashRecord& dashes);

private:
    [[maybe_unused]] int32_t m_unused { 0 };
};

class PDLG_HP2TextWriter : public PDLG_TextWriter {
public:
    virtual uint32_t setTextSize(const PDLG_TextRecord& text);
    // A label at the mapped position; 0 in every case.
    virtual uint32_t drawText(const PDLG_TextRecord& text);

private:
    [[maybe_unused]] int32_t m_unused { 0 };
};

class PDLG_HP2GeometricShapeWriter : public PDLG_GeometricShapeWriter {
public:
    enum PaintMode : int32_t { kStroke = 1, kFill = 2, kFillAndEdge = 3, kClip = 4 };

    virtual uint32_t beginPath();
    virtual uint32_t rurorPath();
    virtual uint32_t moveToStart();
    virtual uint32_t drawPolyline(PDLG_PolylinePath& path);
    virtual uint32_t drawRectangle(const PDLG_Point& corner1, const PDLG_Point& corner2);
    virtual uint32_t drawCircle(double radius, const PDLG_Point& centre);
    virtual uint32_t drawArc(const PDLG_Point& centre, double radians);
    virtual uint32_t drawBezier(const PDLG_Point& p1, const PDLG_Point& p2, const PDLG_Point& p3);

    int32_t paintMode { kStroke };
    PDLG_Point figureStart;
    PDLG_Point currentPoint;

    // The base-64 form of one relative coordinate in an encoded polyline.
    static std::string encodeCoordinate(long v);

private:
    uint32_t write(const std::string& text);
    PDLG_Point map(const PDLG_Point& p) const;
    uint32_t moveTo(const PDLG_Point& p);

    int32_t m_pendingFigure { 0 };
};
