#pragma once
// Two small routines of the DWF front-end.
#include "framework/IParameterSet.h"

#include <cstdint>

// "BGRA" 4, "RGB" 1, "CMY" 3, "Inverted greylevel" and "Greylevel" 11 (exact): 1 and the code;
// any other name: 0.
int dwfColorSpaceCode(const char* name, int32_t& code);
// GetParameter(name) into a scratch parameter; on 1 its first integer goes to value. Answers
// GetParameter's result; an empty set throws CBA_NullObject.
int dwfReadIntegerParameter(const PtrOf<IParameterSet>& set, const char* name, int32_t& value);
