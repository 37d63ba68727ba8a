#include "Escapes.h"

#include <cstring>

namespace qelgdi {

namespace {

int Send(plat::HDC dc, int code, void* out, int outSize)
{
    std::memset(out, 0, static_cast<std::size_t>(outSize));
    return plat::ExtEscape(dc, code, 0, nullptr, outSize, static_cast<char*>(out));
}

std::int32_t QueryInt(plat::HDC dc, int code)
{
    std::int32_t value = 0;
    Send(dc, code, &value, sizeof value);
    return value;
}

void SendText(plat::HDC dc, int code, const char* text)
{
    char area[50] {};
    std::strncpy(area, text, sizeof area - 1);
    plat::ExtEscape(dc, code, sizeof area, area, 0, nullptr);
}

struct LegacyRow {
    std::int32_t minimum, maximum, ole;
};
// Index = quality level; levels outside 1-6 give zero factors.
constexpr LegacyRow kLegacy[8] = { { 0, 0, 0 }, { 5, 5, 6 }, { 4, 5, 5 }, { 3, 4, 4 },
                                   { 2, 3, 3 }, { 1, 2, 2 }, { 1, 1, 1 }, { 0, 0, 0 } };
constexpr int kIsmCodes[8] = { 0, ESCAPE_GET_ISM_REDUCTION_1, 6008, 6009, 6010, 6011, ESCAPE_GET_ISM_REDUCTION_6, 0 };
constexpr int kOleCodes[8] = { 0, ESCAPE_GET_OLE_REDUCTION_1, 6014, 6015, 6016, 6017, ESCAPE_GET_OLE_REDUCTION_6, 0 };
static_assert(ESCAPE_GET_ISM_REDUCTION_6 - ESCAPE_GET_ISM_REDUCTION_1 == 5
    && ESCAPE_GET_OLE_REDUCTION_6 - ESCAPE_GET_OLE_REDUCTION_1 == 5);

int Level(std::int8_t quality) { return quality < 0 || quality > 7 ? 0 : quality; }

} // namespace

void AnnounceVersion(plat::HDC dc)
{
    SendText(dc, ESCAPE_SET_HDI_VERSION, kProductVersion);
    SendText(dc, ESCAPE_SET_HDI_BUILD, kSpecialBuild);
}

void NegotiateQuality(plat::HDC dc, std::int8_t ismQuality, std::int8_t oleQuality, Reductions& out)
{
    std::int32_t table = 0;
    const int result = Send(dc, ESCAPE_QUERY_QUALITY_TABLE, &table, sizeof table);
    if (result <= 0) {
        if (QueryInt(dc, ESCAPE_QUERY_LEGACY_QUALITY) != 0) {
            const std::int32_t reply = QueryInt(dc, ESCAPE_GET_LEGACY_REDUCTION);
            out = reply == 2 ? Reductions { 1, 2, 1 } : reply != 0 ? Reductions { 2, 3, 1 } : Reductions { 4, 5, 2 };
        } else {
            out.minimum = kLegacy[Level(ismQuality)].minimum;
            out.maximum = kLegacy[Level(ismQuality)].maximum;
            out.ole = kLegacy[Level(oleQuality)].ole;
        }
        return;
    }
    if (table != 0) {
        if (const int code = kIsmCodes[Level(ismQuality)]) {
            std::int32_t range[2] {};
            Send(dc, code, range, sizeof range);
            out.minimum = range[0];
            out.maximum = range[1];
        } else {
            out.minimum = out.maximum = 0;
        }
        if (const int code = kOleCodes[Level(oleQuality)])
            plat::ExtEscape(dc, code, 0, nullptr, sizeof out.ole, reinterpret_cast<char*>(&out.ole));
        else
            out.ole = 0;
        return;
    }
    std::int32_t values[3] {};
    Send(dc, ESCAPE_GET_QUALITY, values, sizeof values);
    out = Reductions { values[0], values[1], values[2] };
}

void NotifyShoeboxMatch(plat::HDC dc)
{
    char area[3] {};
    area[0] = 1;
    plat::ExtEscape(dc, ESCAPE_NOTIFY_SHOEBOX_MATCH, 0, nullptr, sizeof area, area);
}

bool SupportsNewProtocol(plat::HDC dc)
{
    if (!dc)
        return true;
    std::int32_t table = 1;
    const int result =
        plat::ExtEscape(dc, ESCAPE_QUERY_QUALITY_TABLE, 0, nullptr, sizeof table, reinterpret_cast<char*>(&table));
    if (result <= 0)
        return QueryInt(dc, ESCAPE_QUERY_LEGACY_QUALITY) == 0;
    return table != 0;
}

MemoryDefaults QueryDevmodeDefaults(plat::HDC dc)
{
    MemoryDefaults d;
    if (!dc)
        return d;
    std::int32_t table = 0;
    if (Send(dc, ESCAPE_QUERY_QUALITY_TABLE, &table, sizeof table) <= 0) {
        if (QueryInt(dc, ESCAPE_QUERY_LEGACY_QUALITY) == 0)
            d = MemoryDefaults { true, 4, 6 };
        return d;
    }
    if (table != 0) {
        std::int32_t values[2] {};
        Send(dc, ESCAPE_GET_MAX_MEM_DEFAULTS, values, sizeof values);
        d = MemoryDefaults { true, values[0], values[1] };
    }
    return d;
}

namespace {
// `which` 0: the ISM value, 1: the OLE value.
std::int32_t QueryDefault(plat::HDC dc, int which, std::int32_t legacy)
{
    if (!dc)
        return 6;
    std::int32_t table = 0;
    if (Send(dc, ESCAPE_QUERY_QUALITY_TABLE, &table, sizeof table) <= 0)
        return QueryInt(dc, ESCAPE_QUERY_LEGACY_QUALITY) == 0 ? legacy : 0;
    if (table == 0)
        return 0;
    std::int32_t values[2] {};
    Send(dc, ESCAPE_GET_MAX_MEM_DEFAULTS, values, sizeof values);
    return values[which];
}
} // namespace

std::int32_t QueryIsmDefault(plat::HDC dc) { return QueryDefault(dc, 0, 4); }
std::int32_t QueryOleDefault(plat::HDC dc) { return QueryDefault(dc, 1, 6); }

Orientation QueryOrientation(plat::HDC dc)
{
    char reply[8] {};
    Orientation o;
    if (plat::ExtEscape(dc, ESCAPE_GET_PAPER_ORIENTATION, 0, nullptr, sizeof reply, reply) == 0)
        return o;
    o.supported = true;
    std::memcpy(&o.maxLength, reply, 4);
    std::memcpy(&o.portraitFlag, reply + 4, 2);
    std::memcpy(&o.landscapeFlag, reply + 6, 2);
    return o;
}

} // namespace qelgdi
