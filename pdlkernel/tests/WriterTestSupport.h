#pragma once
// Drives the generator through one page of images and returns the bytes written.
#include "generator/QZ_Attribute.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QZ_PDLGenerator;

namespace pktest {

struct ImageSpec {
    int colorMode { 0 };
    uint32_t width { 0 }, height { 0 };
    uint8_t depth { 1 };
    double xres { 300 }, yres { 300 };
    double xOrigin { 0 }, yOrigin { 0 };
    int compression { 0 };
    int interleaving { 0 };
    uint32_t rowPitch { 0 };  // 0: rows packed
    uint32_t linesPerCall { 0 }; // 0: all at once
    uint8_t quality { 75 };
    std::vector<uint8_t> planes[4]; // whole image per plane, rows the stride apart
};

struct PageSpec {
    double width { 0 }, height { 0 };
    uint16_t rotation { 0 };
    QZ_Matrix transform;
};

struct Written {
    std::string bytes;
    std::vector<uint32_t> results; // addImage per call, then endPage, endDocument
};

// Stride of a plane row as the writers see it (rows packed unless rowPitch is given).
uint32_t planeStride(const ImageSpec& image);

Written writeDocument(int language, const PageSpec& page, std::vector<ImageSpec> images,
    const std::function<void(QZ_PDLGenerator&)>& configure = {});

std::string writeTemp(const std::string& name, const std::string& bytes);

} // namespace pktest
