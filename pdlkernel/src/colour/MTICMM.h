#pragma once
// The second colour-management module: bitmaps are described by component count, laid out as
// the profiles' spaces; the quality is not used; paths up to 256 characters.
#include "colour/QZ_CMM.h"

class MTICMM : public QZ_CMM {
public:
    int createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent,
        uint8_t quality) override;
    int translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination) override;
};
