#pragma once
// The colour-conversion component's ink settings, next to IProcessing and IParameterSet: what the
// image processor and the raster processor ask of it.
#include "CBA_IBase.h"

#include <cstdint>

class QZ_I_ColorConverter : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    // The class of the colour-conversion component.
    static const CBA_UUID& converterClassId();

    virtual const char* getVersion() = 0;
    virtual void generateInks(uint8_t c, uint8_t m, uint8_t y, uint8_t* cOut, uint8_t* mOut, uint8_t* yOut,
        uint8_t* kOut) = 0;
    virtual int setInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber) = 0;
    virtual int setBlackInkUsage(uint8_t* table, uint8_t underColorRemovalRate) = 0;
    virtual uint8_t computeCorrectedInkingFunctions(const uint16_t* inc0, uint16_t* out0, const uint16_t* inc1,
        uint16_t* out1, const uint16_t* inc2, uint16_t* out2, const uint16_t* inc3, uint16_t* out3, uint16_t limitA,
        uint16_t limitB) = 0;
    virtual const uint8_t* getInkRatios() = 0;
    virtual uint16_t** getInkingFunctions() = 0;
    virtual uint16_t* const* getCorrectedInkingFunctions() = 0;
    virtual uint8_t* getBlackInkUsageTable() = 0;
    virtual uint8_t getUnderColorRemovalRate() = 0;
    virtual int setSecondaryInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber) = 0;

protected:
    ~QZ_I_ColorConverter() = default;
};
