#pragma once
// A drawing seam without labels: the label and symbol calls are accepted and draw nothing.
#include "frontends/hp2/HP2Graphics.h"

class HPNoLabelGraphics : public HP2Graphics {
public:
    void setFont(const HPFontRecord&) override { }
    void setLabelLayout(const HPLabelLayout&) override { }
    uint32_t drawLabel(const char*, size_t) override { return 0; }
    void setUndefinedCharMode(int32_t) override { }
    void resetLabelMetrics() override { }
    void measureLabel(const char*, size_t) override { }
    float maxLineWidth() override { return 0; }
    int32_t charCountAtMax() override { return 0; }
    uint32_t drawSymbol(uint8_t, uint8_t) override { return 0; }
    void defineCharacter(uint8_t, const uint8_t*) override { }
};
