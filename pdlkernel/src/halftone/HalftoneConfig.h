#pragma once
// The data the halftoners need: inking functions (built in, four linear ones) and byte threshold
// matrices built from a dot-order tile and those functions. The handler owns what it returns.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Every cell of a tile once, in the order in which the cells switch on.
struct DotOrderMatrix {
    uint16_t width { 0 }, height { 0 };
    std::vector<uint16_t> cells; // (row, column) pairs
};

// "Stochastic" (128 x 128), "Clustered" and "Dispersed" (32 x 32); null for another name.
std::shared_ptr<const DotOrderMatrix> builtInDotOrder(const std::string& name);

// Fills the matrix with 255 and gives the dot order's cells the level at which they switch on.
// With `merge`, the cells of level 0 start at level 1.
void buildThresholdMatrix(const DotOrderMatrix& order, const uint16_t* levelCounts, uint8_t* out, bool merge);

class QZ_HalftoneConfigHandler {
public:
    // Result codes.
    enum : int { Ok = 0, CannotOpen = 1, Syntax = 2, NoMemory = 4, UnknownName = 8, TooFew = 16 };

    QZ_HalftoneConfigHandler();
    virtual ~QZ_HalftoneConfigHandler();

    int getDitheringMatrices(uint8_t inkCount, uint16_t& height, uint16_t& width, uint8_t**& matrices);
    void clear();
    const char* getVersion() const { return "1.0.6_RC2"; }
    int setParameter(const char* name, const char* value);
    int setInkingFunctions(const uint16_t* const* tables, uint8_t inkCount, uint16_t sampleCount);
    int setLevelCounts(const uint16_t* const* tables, uint8_t inkCount, uint16_t levelCount);
    int getInkingFunctions(uint16_t**& tables, uint8_t& inkCount, uint16_t& sampleCount);
    int getLevelCounts(uint16_t**& tables, uint8_t& inkCount, uint16_t& levelCount);

private:
    int loadInkingFunctions(uint8_t requested);
    int resampleInkingFunctions();
    int computeLevelCounts(uint16_t height, uint16_t width);
    static void pointers(std::vector<std::vector<uint16_t>>& tables, std::vector<uint16_t*>& out);

    std::string m_ditheringFileName, m_inkingFunctionFileName, m_ditheringMatrixName { "Stochastic" };
    std::vector<std::vector<uint16_t>> m_inking;
    std::vector<uint16_t*> m_inkingPointers;
    uint16_t m_sampleCount { 0 };
    std::vector<std::vector<uint16_t>> m_levelCounts;
    std::vector<uint16_t*> m_levelPointers;
    uint16_t m_levelCount { 0 };
    std::vector<std::vector<uint8_t>> m_thresholds;
    std::vector<uint8_t*> m_thresholdPointers;
};
