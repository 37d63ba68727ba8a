#include "device/PropertiesMapping.h"

#include <algorithm>
#include "settings/ModelGroups.h"

namespace vexa {

namespace {

constexpr std::int32_t LinesText = 4;
constexpr std::int32_t Photo = 7;
constexpr std::int32_t High = 30;
constexpr std::int32_t Standard = 31;
constexpr std::int32_t Fast = 32;
constexpr std::int32_t Fastest = 33;
constexpr std::int32_t Res300 = 2;
constexpr std::int32_t Res600 = 4;
constexpr std::int32_t ResNotApplicable = 5;

// Resolution lists of a pattern: 0 absent, 3 {300}, 36 {300, 600}.
struct Pattern {
    char name;
    int lines[4]; // HIGH, STANDARD, FAST, FASTEST for LINES_TEXT
    int photo[4]; // the same for PHOTO
};

constexpr Pattern Patterns[] = {
    { 'A', { 36, 36, 36, 3 }, { 36, 3, 3, 3 } },
    { 'B', { 36, 36, 36, 3 }, { 0, 0, 0, 0 } },
    { 'C', { 36, 36, 0, 0 }, { 36, 3, 0, 0 } },
    { 'D', { 36, 36, 36, 36 }, { 36, 36, 3, 3 } },
    { 'E', { 0, 0, 0, 0 }, { 36, 36, 3, 0 } },
    { 'F', { 0, 0, 0, 0 }, { 36, 36, 0, 0 } },
    { 'G', { 36, 36, 3, 0 }, { 0, 0, 0, 0 } },
    { 'H', { 36, 36, 0, 0 }, { 0, 0, 0, 0 } },
    { 'I', { 36, 36, 36, 36 }, { 0, 0, 0, 0 } },
    { 'J', { 0, 0, 0, 0 }, { 36, 36, 3, 3 } },
    { 'K', { 0, 0, 0, 0 }, { 36, 36, 36, 0 } },
    { 'L', { 0, 0, 0, 0 }, { 36, 36, 36, 3 } },
};

struct PatternRow {
    char pattern;
    std::vector<std::int32_t> mediaTypes;
};

std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last)
{
    std::vector<std::int32_t> values;
    for (std::int32_t v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}

std::vector<std::int32_t> Join(std::initializer_list<std::vector<std::int32_t>> parts)
{
    std::vector<std::int32_t> values;
    for (const auto& part : parts)
        values.insert(values.end(), part.begin(), part.end());
    return values;
}

const std::vector<PatternRow>& Table1Rows()
{
    static const std::vector<PatternRow> rows {
        { 'A', Join({ { 249, 251, 253, 257 }, Range(325, 330) }) },
        { 'B', { 252 } },
        { 'C', { 255 } },
        { 'D', Range(258, 267) },
        { 'E', Join({ Range(268, 288), { 291, 293, 294, 299, 300 }, Range(314, 323) }) },
        { 'F', { 289, 290, 292, 295, 297, 298, 301 } },
        { 'G', { 302, 306, 307 } },
        { 'H', { 308, 313 } },
        { 'I', { 310, 311, 312, 324 } },
        { 'J', { 331 } },
        { 'K', { 333 } },
        { 'L', { 334 } },
    };
    return rows;
}

const std::vector<PatternRow>& Table2Rows()
{
    static const std::vector<PatternRow> rows {
        { 'A', Join({ { 249, 250, 251, 254, 255, 256, 257, 302, 303, 304, 305 }, Range(325, 330) }) },
        { 'D', Join({ Range(258, 267), { 309 } }) },
        { 'E', Join({ { 268, 270, 272, 273, 281, 282, 283, 299, 300 }, Range(314, 323) }) },
        { 'F', { 289, 290, 292, 295, 296, 301 } },
        { 'H', { 313 } },
        { 'I', { 310, 311, 312, 324 } },
        { 'J', { 331 } },
        { 'K', { 332 } },
    };
    return rows;
}

std::vector<std::int32_t> ListOf(int code)
{
    if (code == 3)
        return { Res300 };
    return { Res300, Res600 };
}

template <class Map>
std::vector<std::int32_t> Keys(const Map& map)
{
    std::vector<std::int32_t> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

std::int32_t Largest(const std::vector<std::int32_t>& list)
{
    if (list.empty())
        return ResNotApplicable;
    return *std::max_element(list.begin(), list.end());
}

std::int32_t QualityOf(const std::wstring& text)
{
    if (text == L"fine")
        return High;
    if (text == L"draft")
        return Fast;
    if (text == L"none")
        return Fastest;
    return Standard; // "normal" and anything else
}

std::vector<std::int32_t> ResolutionsOf(const std::wstring& text)
{
    if (text == L"300")
        return { Res300 };
    if (text == L"600" || text == L"1200")
        return { Res600 };
    return { Res300, Res600 };
}

// The entry that the keys name level by level in nested maps; null where a level has none.
template <class Table, class Key, class... Rest>
auto Find(const Table& table, const Key& key, const Rest&... rest)
{
    const auto found = table.find(key);
    if constexpr (sizeof...(rest) == 0)
        return found == table.end() ? nullptr : &found->second;
    else
        return found == table.end() ? decltype(Find(found->second, rest...)) {} : Find(found->second, rest...);
}

template <class Map>
IPropertiesMapping::List KeysOrNone(const Map* map)
{
    return map ? Keys(*map) : IPropertiesMapping::List {};
}

template <class List>
IPropertiesMapping::List ListOrNone(const List* list)
{
    return list ? *list : IPropertiesMapping::List {};
}

} // namespace

PropertiesMapping::PropertiesMapping()
{
    const std::int32_t qualities[4] = { High, Standard, Fast, Fastest };
    auto fill = [&](ModelTable& table, const std::vector<PatternRow>& rows) {
        for (const PatternRow& row : rows) {
            const Pattern* pattern = std::find_if(std::begin(Patterns), std::end(Patterns),
                [&](const Pattern& p) { return p.name == row.pattern; });
            for (std::int32_t mediaType : row.mediaTypes) {
                ContentTable& contents = table[mediaType];
                for (int q = 0; q < 4; ++q) {
                    if (pattern->lines[q])
                        contents[LinesText][qualities[q]] = ListOf(pattern->lines[q]);
                    if (pattern->photo[q])
                        contents[Photo][qualities[q]] = ListOf(pattern->photo[q]);
                }
            }
        }
    };
    fill(m_table1, Table1Rows());
    fill(m_table2, Table2Rows());
    m_qualityDefaults[High] = { Res600 };
    m_qualityDefaults[Standard] = { Res600 };
    m_qualityDefaults[Fast] = { Res300 };
}

PropertiesMapping* PropertiesMapping::instance()
{
    static PropertiesMapping mapping;
    return &mapping;
}

const PropertiesMapping::ModelTable& PropertiesMapping::tableFor(std::int32_t printerModel) const
{
    if (vexa::IsCommandProtocolPhotoModel(printerModel))
        return m_table1;
    if (vexa::IsCommandProtocolLineModel(printerModel))
        return m_table2;
    return m_empty;
}

IPropertiesMapping::List PropertiesMapping::getPrintContents(std::int32_t printerModel, std::int32_t mediaType) const
{
    return KeysOrNone(Find(tableFor(printerModel), mediaType));
}

IPropertiesMapping::List PropertiesMapping::getPrintQualities(std::int32_t printerModel, std::int32_t mediaType,
    std::int32_t printContent) const
{
    return KeysOrNone(Find(tableFor(printerModel), mediaType, printContent));
}

IPropertiesMapping::List PropertiesMapping::getResolutions(std::int32_t printerModel, std::int32_t mediaType,
    std::int32_t printContent, std::int32_t printQuality) const
{
    return ListOrNone(Find(tableFor(printerModel), mediaType, printContent, printQuality));
}

IPropertiesMapping::List PropertiesMapping::getResolutionsForMedium(std::int32_t, const std::wstring& medium,
    std::int32_t printContent, std::int32_t printQuality) const
{
    std::lock_guard<std::mutex> lock(m_mediumMutex);
    return ListOrNone(Find(m_media, medium, printContent, printQuality));
}

std::int32_t PropertiesMapping::findResolutionForMedium(std::int32_t printerModel, const std::wstring& medium,
    std::int32_t printContent, std::int32_t printQuality) const
{
    return Largest(getResolutionsForMedium(printerModel, medium, printContent, printQuality));
}

std::int32_t PropertiesMapping::findResolution(std::int32_t printerModel, std::int32_t mediaType,
    std::int32_t printContent, std::int32_t printQuality) const
{
    return Largest(getResolutions(printerModel, mediaType, printContent, printQuality));
}

IPropertiesMapping::List PropertiesMapping::getResolutionsForQuality(std::int32_t printQuality) const
{
    return ListOrNone(Find(m_qualityDefaults, printQuality));
}

std::int32_t PropertiesMapping::findResolutionForQuality(std::int32_t printQuality) const
{
    return Largest(getResolutionsForQuality(printQuality));
}

IPropertiesMapping::List PropertiesMapping::getPrintContentsForMedium(std::int32_t, const std::wstring& medium) const
{
    std::lock_guard<std::mutex> lock(m_mediumMutex);
    return KeysOrNone(Find(m_media, medium));
}

IPropertiesMapping::List PropertiesMapping::getPrintQualitiesForMedium(const std::wstring& medium,
    std::int32_t printContent) const
{
    std::lock_guard<std::mutex> lock(m_mediumMutex);
    return KeysOrNone(Find(m_media, medium, printContent));
}

void PropertiesMapping::addMediumMapping(const std::wstring& medium, const PropertyMap& properties)
{
    ContentTable contents;
    for (const auto& [contentText, qualityTexts] : properties) {
        QualityTable qualities;
        for (const auto& [qualityText, resolutionText] : qualityTexts)
            qualities.emplace(QualityOf(qualityText), ResolutionsOf(resolutionText));
        if (contentText == L"photo")
            contents[Photo] = std::move(qualities);
        else if (contentText == L"cad")
            contents[LinesText] = std::move(qualities);
    }
    std::lock_guard<std::mutex> lock(m_mediumMutex);
    m_media.emplace(medium, std::move(contents));
}

} // namespace vexa
