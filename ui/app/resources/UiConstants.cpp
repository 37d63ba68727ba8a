#include "resources/UiConstants.h"

namespace ui_const {

namespace {

template <class Map>
std::wstring Lookup(const Map& map, const typename Map::key_type& key, const std::wstring& otherwise)
{
    auto it = map.find(key);
    return it == map.end() ? otherwise : it->second;
}

} // namespace

std::wstring FoldingTextKey(const std::wstring& key)
{
    return Lookup(kFoldingTexts, key, key);
}

std::wstring StatusIconKey(int status)
{
    return Lookup(kStatusIcons, status, std::wstring());
}

std::wstring AttentionTextKey(int condition)
{
    return Lookup(kAttentionTexts, condition, std::wstring());
}

} // namespace ui_const
