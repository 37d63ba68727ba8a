#pragma once
// Bands, parameters and bit access shared by the halftoning tests.
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace halftonetest {

inline PtrOf<IParameterSet> windowParameters(bool userWindow = false, int32_t top = 0, int32_t left = 0,
    int32_t bottom = 2147483647, int32_t right = 48000)
{
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> held(set);
    PtrOf<IParameter> p;
    Parameter::create(p);
    auto ints = [&](const char* name, std::initializer_list<int32_t> values) {
        p->Init(name, static_cast<uint32_t>(values.size()), 1);
        uint32_t i = 0;
        for (int32_t v : values)
            p->SetInteger(i++, v);
        set->addParameter(p);
    };
    ints("InputSpaceOriginInDeviceSpace", { 0, 0 });
    ints("UserDefinedDestinationWindow", { userWindow ? 1 : 0 });
    ints("DestinationWindow_TLP", { top, left });
    ints("DestinationWindow_BRP", { bottom, right });
    return held;
}

// An 8-bit band of `planes` planes; organisation 1 interleaves pixels, 2 puts the planes one after
// another in each line. sample(plane, line, pixel) gives the values (line counted in the band).
template <class Sample>
PtrOf<IRasterBuffer> band8(int format, int planes, int organisation, int x, int y, int lines, int pixels, int flags,
    Sample sample)
{
    PtrOf<IRasterBuffer> b;
    const int bpl = planes * pixels;
    RasterBuffer::create(b, format, lines, planes, 8, pixels, bpl, organisation);
    b->SetPosition(x, y);
    b->SetState(flags);
    for (int l = 0; l < lines; ++l)
        for (int k = 0; k < planes; ++k)
            for (int i = 0; i < pixels; ++i) {
                const size_t at = organisation == 1 ? static_cast<size_t>(i) * planes + k
                                                    : static_cast<size_t>(k) * pixels + i;
                b->GetData()[static_cast<size_t>(l) * bpl + at] = static_cast<uint8_t>(sample(k, l, i));
            }
    return b;
}

inline int outputBytesPerLine(int planes, int pixels) { return planes * ((pixels + 31) / 32) * 4; }

// A 1-bit output (or 1-bit input) raster laid out as the halftoning component lays it out.
inline PtrOf<IRasterBuffer> band1(int format, int planes, int x, int y, int lines, int pixels, int flags)
{
    PtrOf<IRasterBuffer> b;
    RasterBuffer::create(b, format, lines, planes, 1, pixels, outputBytesPerLine(planes, pixels), 2);
    b->SetPosition(x, y);
    b->SetState(flags);
    return b;
}

inline bool bitAt(IRasterBuffer& b, int plane, int line, int pixel)
{
    const int bpl = b.GetBytesPerLine(), planeBytes = bpl / b.GetComponents();
    const uint8_t byte = b.GetData()[static_cast<size_t>(line) * bpl + static_cast<size_t>(plane) * planeBytes + pixel / 8];
    return (byte >> (7 - pixel % 8)) & 1;
}

inline void setBitAt(IRasterBuffer& b, int plane, int line, int pixel)
{
    const int bpl = b.GetBytesPerLine(), planeBytes = bpl / b.GetComponents();
    b.GetData()[static_cast<size_t>(line) * bpl + static_cast<size_t>(plane) * planeBytes + pixel / 8]
        |= static_cast<uint8_t>(0x80 >> (pixel % 8));
}

} // namespace halftonetest
