#pragma once
// Readers of the halftone text files: dithering matrices (dot orders per colour) and inking
// functions. Keys end with a colon and are compared without regard to case; "#" starts a comment
// line. Results: 0 read, 1 cannot open, 2 syntax error.
#include "halftone/HalftoneConfig.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Cyan, magenta, yellow, black; a key without a colour means black.
struct DitheringFile {
    std::array<std::shared_ptr<DotOrderMatrix>, 4> matrices;
    int matricesRead { 0 };
};
int readDitheringMatrixFile(const std::string& path, DitheringFile& out);

struct InkingFile {
    int functionCount { 0 };
    int sampleCount { 0 };
    std::vector<std::vector<uint16_t>> functions;
};
int readInkingFunctionFile(const std::string& path, InkingFile& out);
