#pragma once
// The process-wide tables of the command documents, as constant data.
#include <cstdint>
#include <string_view>

namespace trux {

// The parameters an operation accepts; true for an operation the table does not list.
bool IsAllowed(std::string_view operation, std::string_view parameter);
// The maximum value length in bytes of a parameter; 0: no limit, no CDATA.
std::int32_t MaximumValueLength(std::string_view parameter);
// The last group of a media type's identifier (upper-case hexadecimal), empty without a row.
std::string_view MediaTypeIdentifierGroup(std::int32_t mediaType);
// "printquality" by quality mode.
std::string_view PrintQualityText(std::int32_t qualityMode);

struct SizeLimits {
    std::uint32_t widthMin;
    std::uint32_t widthMax;
    std::uint32_t manualLengthMin;
    std::uint32_t manualLengthMax;
    std::uint32_t lengthMin;
    std::uint32_t lengthMax;
};
// The size limits of a printer model in units of 10 micrometres; null for a model without limits.
const SizeLimits* ModelSizeLimits(std::int32_t printerModel);

} // namespace trux
