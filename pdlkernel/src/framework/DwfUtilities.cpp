/*
 * Maps colour space names to integer codes and reads single integers from a parameter set, leaving
 * the caller's variable untouched when a lookup fails.
 */
#include "framework/DwfUtilities.h"

#include "framework/Parameter.h"

#include <cstring>

int dwfColorSpaceCode(const char* name, int32_t& code)
{
    struct Row {
        const char* name;
        int32_t code;
    };
    // Both grey names give 11, so the code alone no longer tells whether the levels are inverted.
    static constexpr Row kSpaces[] = { { "BGRA", 4 }, { "RGB", 1 }, { "CMY", 3 }, { "Inverted greylevel", 11 },
        { "Greylevel", 11 } };
    if (!name)
        return 0;
    for (const Row& r : kSpaces)
        if (std::strcmp(name, r.name) == 0) {
            code = r.code;
            return 1;
        }
    return 0;
}

int dwfReadIntegerParameter(const PtrOf<IParameterSet>& set, const char* name, int32_t& value)
{
    IParameterSet* s = set.get();
    PtrOf<IParameter> scratch;
    Parameter::create(scratch);
    const int r = s->GetParameter(name, scratch);
    // Any result other than 1 skips the write, so a default preset by the caller survives.
    if (r == 1)
        value = scratch->GetInteger(0);
    return r;
}
