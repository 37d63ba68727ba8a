#pragma once
// The HP-GL/2 family's page, text and shape writers: pen attributes, labels and shapes as HP-GL/2
// commands in plotter units (the page matrix maps page coordinates to 1/1016 inch).
#include "generator/PDLG_Writer.h"

#include <string>

class PDLG_HP2PageWriter : public PDLG_PageWriter {
public:
    // Pen 2 fills, pen 1 draws; a colour record of another kind writes nothing.
    uint32_t setFillColor(const PDLG_ColorRecord& colour) override;
    uint32_t setLineWidth(double inches) override;
    uint32_t setStrokeColor(const PDLG_ColorRecord& colour) override;
    // A count of 0 or above 20 is a solid line.
    uint32_t setDashPattern(const PDLG_DashRecord& dashes) override;

private:
    [[maybe_unused]] int32_t m_unused { 0 };
};

class PDLG_HP2TextWriter : public PDLG_TextWriter {
public:
    uint32_t setTextSize(const QZ_Text& text) override;
    // A label at the mapped position; 0 in every case.
    uint32_t drawText(const QZ_Text& text) override;

private:
    [[maybe_unused]] int32_t m_unused { 0 };
};

class PDLG_HP2GeometricShapeWriter : public PDLG_GeometricShapeWriter {
public:
    uint32_t beginPath() override;
    uint32_t rurorPath() override;
    uint32_t moveToStart() override;
    uint32_t drawPolyline(PDLG_PolylinePath& path) override;
    uint32_t drawRectangle(const PDLG_Point& corner1, const PDLG_Point& corner2) override;
    uint32_t drawCircle(double radius, const PDLG_Point& centre) override;
    uint32_t drawArc(const PDLG_Point& centre, double radians) override;
    uint32_t drawBezier(const PDLG_Point& p1, const PDLG_Point& p2, const PDLG_Point& p3) override;

    // The base-64 form of one relative coordinate in an encoded polyline.
    static std::string encodeCoordinate(long v);

private:
    uint32_t write(const std::string& text);
    PDLG_Point map(const PDLG_Point& p) const;
    uint32_t moveTo(const PDLG_Point& p);

    int32_t m_pendingFigure { 0 };
};
