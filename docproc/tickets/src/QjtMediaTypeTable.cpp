#include <algorithm>
#include <cstdint>
#include <iterator>

#include "tickets/QjtTranslators.h"

namespace qjt {

namespace {

struct MediaTypeRow {
    std::int32_t code;
    const wchar_t* word;
};

constexpr MediaTypeRow MediaTypeRows[] =
#include "QjtMediaTypeTable.inc"
    ;

static_assert(std::size(MediaTypeRows) == 247);

} // namespace

const wchar_t* MediaTypeWord(std::int32_t code)
{
    const auto it = std::find_if(std::begin(MediaTypeRows), std::end(MediaTypeRows),
        [code](const MediaTypeRow& row) { return row.code == code; });
    return it == std::end(MediaTypeRows) ? nullptr : it->word;
}

} // namespace qjt
