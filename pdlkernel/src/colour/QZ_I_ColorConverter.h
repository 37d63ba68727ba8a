#pragma once
// The colour-conversion component's ink settings, next to IProcessing and IParameterSet: what the
// image processor and the raster processor ask of it.
#include "framework/CBA_IBase.h"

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
        uint16_t limitB)
        = 0;
    virtual const uint8_t* getInkRatios() = 0;
    virtual uint16_t** getInkingFunctions() = 0;
    virtual uint16_t* const* getCorrectedInkingFunctions() = 0;
    virtual uint8_t* getBlackInkUsageTable() = 0;
    virtual uint8_t getUnderColorRemovalRate() = 0;
    virtual int setSecondaryInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber) = 0;
    // A frame's ink tables: each plane's 256-entry table from its halftone cell's per-level pixel
    // counts (level 1 to 255) over the cell's width x height; the converter's corrected inking
    // functions and ink levels follow. 1, or 0 for a cell of no pixels.
    virtual int computeInkTables(const uint16_t* counts0, uint16_t* table0, const uint16_t* counts1, uint16_t* table1,
        const uint16_t* counts2, uint16_t* table2, const uint16_t* counts3, uint16_t* table3, uint16_t cellWidth,
        uint16_t cellHeight) = 0;
    // Keeps the four tables (caller's storage): 1, or 0 unless four tables of 256 entries.
    virtual int setInkTables(uint16_t* const* tables, uint8_t count, uint16_t entries) = 0;
    // Keeps the frame's pixel translation table and its 257th byte: 1.
    virtual int setPixelTranslation(const uint8_t* table, uint8_t last) = 0;
    // The four ink levels (0-255, the share of its cell each plane's full level inks) of the
    // last computeInkTables, in plane order; 255 each before.
    virtual const uint8_t* inkLevels() = 0;

protected:
    ~QZ_I_ColorConverter() = default;
};
