#pragma once
// The private escapes between the plug-in and the printer driver's rendering side.
#include "plat/Gdi.h"

#include <cstdint>

namespace qelgdi {

enum Escape : int {
    ESCAPE_GET_LEGACY_REDUCTION = 6000,
    ESCAPE_QUERY_LEGACY_QUALITY = 6001,
    ESCAPE_SET_HDI_VERSION = 6002,
    ESCAPE_SET_HDI_BUILD = 6003,
    ESCAPE_GET_QUALITY = 6004,
    ESCAPE_QUERY_QUALITY_TABLE = 6005,
    ESCAPE_GET_MAX_MEM_DEFAULTS = 6006,
    // One code per quality level 1 to 6: 6007 to 6012 the ISM range, 6013 to 6018 the OLE factor.
    ESCAPE_GET_ISM_REDUCTION_1 = 6007,
    ESCAPE_GET_ISM_REDUCTION_6 = 6012,
    ESCAPE_GET_OLE_REDUCTION_1 = 6013,
    ESCAPE_GET_OLE_REDUCTION_6 = 6018,
    ESCAPE_GET_PAPER_ORIENTATION = 6019,
    ESCAPE_NOTIFY_SHOEBOX_MATCH = 6020,
};

// The plug-in's product version and special-build text, as its version marks carry them.
inline constexpr char kProductVersion[] = "10.2.49.0.100";
inline constexpr char kSpecialBuild[] = "14.02.13.1";

struct Reductions {
    std::int32_t minimum { 0 };
    std::int32_t maximum { 0 };
    std::int32_t ole { 0 };
};

// 6002 and 6003, each text in a zero-padded 50-byte area; results ignored.
void AnnounceVersion(plat::HDC dc);
// Quality negotiation; `ole` is kept as it was when the driver leaves its OLE code unanswered.
void NegotiateQuality(plat::HDC dc, std::int8_t ismQuality, std::int8_t oleQuality, Reductions& out);
void NotifyShoeboxMatch(plat::HDC dc);

// Capability loading: whether the driver takes the new protocol (a legacy driver whose 6001
// answers zero counts as taking it: the plug-in's own tables serve it). Null DC: it does.
bool SupportsNewProtocol(plat::HDC dc);

// Memory defaults for the host configuration (ISM, OLE); `apply` false: leave the values.
struct MemoryDefaults {
    bool apply { false };
    std::int32_t ism { 0 };
    std::int32_t ole { 0 };
};
MemoryDefaults QueryDevmodeDefaults(plat::HDC dc);
// One default on a DC of its own; 6 when no DC could be made (null).
std::int32_t QueryIsmDefault(plat::HDC dc);
std::int32_t QueryOleDefault(plat::HDC dc);

struct Orientation {
    bool supported { false };
    std::int32_t maxLength { 0 };
    std::uint16_t portraitFlag { 0 };
    std::uint16_t landscapeFlag { 0 };
};
// 6019; the reply is read only on a nonzero result.
Orientation QueryOrientation(plat::HDC dc);

} // namespace qelgdi
