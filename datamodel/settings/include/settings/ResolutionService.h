#pragma once
// The resolution that a print quality prints at.
#include <exception>

#include "dm/CEnumerations.h"

namespace ResolutionService {

// Exists for callers that name it; getResolution never throws it.
class InvalidQuality : public std::exception {
public:
    const char* what() const noexcept override { return "invalid quality"; }
};

// 300, 400 or 600 dpi by the quality's table; "RES_300dpi" for a quality the table does not list.
dm::CEnumerations::RES_ENUM getResolution(dm::CEnumerations::PRINT_QUALITY_ENUM quality) noexcept;

} // namespace ResolutionService
