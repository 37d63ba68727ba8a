#pragma once
// What the image processor needs of a colour-conversion stage besides IProcessing and
// IParameterSet: its ink settings. The colour-conversion component implements this interface
// (class daeddac0-079d-11d7-90d1-00d0b77988b6) and registers its factory with
// `registerComponentFactory`.
#include "CBA_IBase.h"

#include <cstdint>

class QZ_I_ColorConverter : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    static const CBA_UUID& converterClassId();

    virtual const char* getVersion() = 0;
    virtual void generateInks(uint8_t c, uint8_t m, uint8_t y, uint8_t* cOut, uint8_t* mOut, uint8_t* yOut,
        uint8_t* kOut)
        = 0;
    virtual int setInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber) = 0;
    virtual int setBlackInkUsage(uint8_t* table, uint8_t underColorRemovalRate) = 0;
    virtual uint8_t computeCorrectedInkingFunctions(uint16_t* inc0, uint16_t* out0, uint16_t* inc1, uint16_t* out1,
        uint16_t* inc2, uint16_t* out2, uint16_t* inc3, uint16_t* out3, uint16_t limitA, uint16_t limitB)
        = 0;
    virtual uint8_t* getInkRatios() = 0;
    virtual uint16_t** getInkingFunctions() = 0;
    virtual uint16_t** getCorrectedInkingFunctions() = 0;
    virtual uint8_t* getBlackInkUsageTable() = 0;
    virtual uint8_t getUnderColorRemovalRate() = 0;
    virtual int setSecondaryInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber) = 0;

protected:
    ~QZ_I_ColorConverter() = default;
};
