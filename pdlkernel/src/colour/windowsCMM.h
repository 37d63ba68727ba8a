#pragma once
// The first colour-management module: rasters are described by their colour modes (RGB as
// R, G, B; CMYK as C, M, Y, K); quality 1 proof, 2 normal, 3 best; paths up to 260 characters.
#include "colour/QZ_CMM.h"

class windowsCMM : public QZ_CMM {
public:
    int createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent,
        uint8_t quality) override;
    int translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination) override;
};
