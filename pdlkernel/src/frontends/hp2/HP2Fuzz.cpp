#include "HP2Fuzz.h"

#include "HP2Decoder.h"
#include "HP2Interpreter.h"
#include "QuorbAutomate.h"

namespace hp2 {
namespace {

class NullGraphics final : public HP2Graphics {
public:
    void moveTo(float x, float y) override { m_x = x, m_y = y; }
    void lineTo(float x, float y) override { m_x = x, m_y = y; }
    void circle(float, float, float) override { }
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
    void drawMode(int, int) override { }
    void rasterBegin() override { }
    void rasterRow(int, const uint8_t*, size_t) override { }
    void rasterEnd() override { }
    void setPlotterMatrix(const float (&)[6]) override { }
    void setFont(const HPFontRecord&) override { }
    void setLabelLayout(const HPLabelLayout&) override { }
    uint32_t drawLabel(const char*, size_t) override { return 0; }
    void resetLabelMetrics() override { }
    void measureLabel(const char*, size_t) override { }
    float maxLineWidth() override { return 0; }
    void saveLabelStart() override { }
    void moveLabelStart(float, float) override { }
    void moveRelative(float dx, float dy) override { m_x += dx, m_y += dy; }
    void currentPoint(float& x, float& y) override { x = m_x, y = m_y; }

private:
    float m_x { 0 }, m_y { 0 };
};

class BlockStream final : public QzInputStream {
public:
    const uint8_t* data { nullptr };
    size_t limit { 0 };
    size_t pos { 0 };
    int getByte(uint8_t& byte) override
    {
        if (pos >= limit)
            return 1;
        byte = data[pos++];
        return 0;
    }
    int32_t available(int32_t n) override
    {
        const size_t left = limit - pos;
        return left < static_cast<size_t>(n) ? static_cast<int32_t>(left) : n;
    }
    int pushBack(int32_t) override { return 1; }
};

} // namespace

void fuzzDecoder(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const size_t block = static_cast<size_t>(data[0]) + 1;
    NullGraphics graphics;
    HP2Interpreter interpreter(graphics);
    BlockStream stream;
    stream.data = data + 1;
    HP2Decoder decoder(interpreter, stream);
    const size_t total = size - 1;
    while (stream.limit < total) {
        stream.limit = stream.limit + block < total ? stream.limit + block : total;
        // Each status other than "more input" is answered and decoding goes on.
        for (int guard = 0; guard < 1 << 20 && decoder.decode() != HP2Decoder::kMoreInput; ++guard) {
        }
    }
    decoder.finish();
}

} // namespace hp2
