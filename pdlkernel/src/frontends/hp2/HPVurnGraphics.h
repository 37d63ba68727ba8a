#pragma once
// The HP kernel's drawing seam over a Vurn graphics layer, shared by the HP vector automates.
#include "frontends/hp2/HP2Graphics.h"
#include "framework/IMemoryManager.h"

#include <cstdint>
#include <memory>

class Vurn;

class HPVurnGraphics : public HP2Graphics {
public:
    virtual ~HPVurnGraphics() = default;
    // The device resolutions (along device x, the lines; along device y, the pixels) and the page
    // length in pixels.
    virtual void setDevice(float resolutionX, float resolutionY, float pageLengthPixels) = 0;
    // The drawing bits gathered since the last call.
    virtual uint32_t take() = 0;
};

std::unique_ptr<HPVurnGraphics> makeVurnGraphics(Vurn& vurn, PtrOf<IMemoryManager> memory);
