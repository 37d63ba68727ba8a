#pragma once
// A drawing seam that draws nothing and only follows the pen: the fuzz entry runs the handlers
// over it, and tests override what they watch.
#include "frontends/hp2/HPNoLabelGraphics.h"

class HPNullGraphics : public HPNoLabelGraphics {
public:
    void setPlotterMatrix(const float (&)[6]) override { }
    void moveTo(float x, float y) override { m_x = x, m_y = y; }
    void lineTo(float x, float y) override { m_x = x, m_y = y; }
    void circle(float, float, float, float) override { }
    void arc(float, float, float, float, float, float) override { }
    void arcThrough(float, float, float, float, float) override { }
    void wedge(float, float, float, float, bool) override { }
    void polygonMode(int) override { }
    void edgePolygon() override { }
    void fillPolygon(int) override { }
    void curve(float, float, float, float, float, float) override { }
    void rectangle(float, float, float, float, bool) override { }
    void fillType(int, float, float) override { }
    void selectPen(int) override { }
    void penWidth(int, float) override { }
    void penColour(int, uint8_t, uint8_t, uint8_t) override { }
    void lineType(int, float, const float*, int) override { }
    void pageAdvance() override { }
    void clipWindow(bool, float, float, float, float) override { }
    void lineAttributes(int, int, float) override { }
    void drawMode(int, int) override { }
    void saveLabelStart() override { }
    void moveLabelStart(float, float) override { }
    void moveRelative(float dx, float dy) override { m_x += dx, m_y += dy; }
    void currentPoint(float& x, float& y) override { x = m_x, y = m_y; }
    float x() const { return m_x; }
    float y() const { return m_y; }

protected:
    float m_x { 0 }, m_y { 0 };
};
