#pragma once
// The HP character state as the label records of the Vurn's stroke fonts.
#include "frontends/hp2/HP2Graphics.h"
#include "graphics/VurnLight.h"

// The font record of `f`: its cell matrix (a, b, c, d) becomes the width vector (a, c) and the
// height vector (b, d).
FontRecord hpFontRecord(const HPFontRecord& f);

// The label layout of `l`, its matrix turned into the two vectors as in hpFontRecord.
LabelLayout hpLabelLayout(const HPLabelLayout& l);
