#pragma once
// The ink configuration file: inking functions, black-ink usage and under-colour removal rate
// read from a text file of "key: value" lines. Parse errors go to the standard output and
// reading goes on.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// Decimal digits between runs of blanks, tabs and '(' before and blanks, tabs and ')' after,
// in 16-bit arithmetic (wrapping); `trailing` tells whether characters are left over. Text
// without digits gives 0.
uint16_t readNumberField(const char* text, bool& trailing);

class InkConfiguration {
public:
    // 1 at the end of the file, 0 when an allocation fails.
    int readInkConfiguration(std::FILE* file);

    uint16_t** functions() { return m_functions.empty() ? nullptr : m_functionRefs.data(); }
    uint8_t inkCount() const { return m_inkCount; }
    uint16_t samplesNumber() const { return m_samples; }
    // The samples each function array holds (the samples number when the table was read).
    uint16_t functionSamples() const { return m_functionSamples; }
    uint8_t* blackInkUsage() { return m_black.empty() ? nullptr : m_black.data(); }
    uint8_t underColorRemovalRate() const { return m_rate; }

    // Frees the arrays of earlier reads (kept until then: an ink generator may still refer to
    // them).
    void releaseRetired() { m_retired.clear(); }

    // The file's lines as the reader walks them (used by the list reader).
    struct Lines;

private:
    bool readFunctionTable(Lines& lines, char* firstPiece);
    bool readBlackTable(Lines& lines, char* firstPiece);

    std::vector<std::vector<uint16_t>> m_functions;
    std::vector<uint16_t*> m_functionRefs;
    uint16_t m_functionSamples { 0 };
    std::vector<uint8_t> m_black;
    std::vector<std::shared_ptr<void>> m_retired;
    uint8_t m_inkCount { 0 };
    uint16_t m_samples { 0 };
    uint8_t m_rate { 0 };
};
