#include "frontends/hp2/HPLabelRecords.h"

FontRecord hpFontRecord(const HPFontRecord& f)
{
    FontRecord r;
    r.typeface = f.typeface;
    r.characterSet = f.symbolSet;
    r.cell[0] = f.matrix[0], r.cell[1] = f.matrix[2], r.cell[2] = f.matrix[1], r.cell[3] = f.matrix[3];
    r.strokeWidth = f.strokeWidth;
    return r;
}

LabelLayout hpLabelLayout(const HPLabelLayout& l)
{
    LabelLayout r;
    r.proportional = l.proportional;
    r.lineFeedDirection = l.lineFeedSign;
    r.transparentData = l.transparentData;
    r.matrix[0] = l.matrix[0], r.matrix[1] = l.matrix[2], r.matrix[2] = l.matrix[1], r.matrix[3] = l.matrix[3];
    r.advanceUnit = l.extraSpace[0];
    r.lineSpacing = l.extraSpace[1];
    return r;
}
