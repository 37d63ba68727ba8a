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

// The halftone configuration's interface, its operations in slot order after the destructor.
class QZ_I_HalftoneConfigHandler {
public:
    virtual ~QZ_I_HalftoneConfigHandler() = default;
    virtual int getDitheringMatrices(uint8_t inkCount, uint16_t& height, uint16_t& width, uint8_t**& matrices) = 0;
    virtual void clear() = 0;
    virtual const char* getVersion() const = 0;
    virtual int setParameter(const char* name, const char* value) = 0;
    virtual int setInkingFunctions(const uint16_t* const* tables, uint8_t inkCount, uint16_t sampleCount) = 0;
    virtual int setLevelCounts(const uint16_t* const* tables, uint8_t inkCount, uint16_t levelCount) = 0;
    virtual int getInkingFunctions(uint16_t**& tables, uint8_t& inkCount, uint16_t& sampleCount) = 0;
    virtual int getLevelCounts(uint16_t**& tables, uint8_t& inkCount, uint16_t& levelCount) = 0;
};

class QZ_HalftoneConfigHandler : public QZ_I_HalftoneConfigHandler {
public:
    // Result codes.
    enum : int { Ok = 0, CannotOpen = 1, Syntax = 2, NoMemory = 4, UnknownName = 8, TooFew = 16 };

    QZ_HalftoneConfigHandler();
    ~QZ_HalftoneConfigHandler() override;

    int getDitheringMatrices(uint8_t inkCount, uint16_t& height, uint16_t& width, uint8_t**& matrices) override;
    void clear() override;
    const char* getVersion() const override { return "1.0.6_RC2"; }
    int setParameter(const char* name, const char* value) override;
    int setInkingFunctions(const uint16_t* const* tables, uint8_t inkCount, uint16_t sampleCount) override;
    int setLevelCounts(const uint16_t* const* tables, uint8_t inkCount, uint16_t levelCount) override;
    int getInkingFunctions(uint16_t**& tables, uint8_t& inkCount, uint16_t& sampleCount) override;
    int getLevelCounts(uint16_t**& tables, uint8_t& inkCount, uint16_t& levelCount) override;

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
