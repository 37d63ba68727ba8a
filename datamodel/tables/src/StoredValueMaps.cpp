/*
 * Turns template names into path elements and back with one left-to-right replacement, its search
 * and replacement texts swapped.
 */
#include "dmtables/StoredValueMaps.h"

namespace {

// The searched text must not be empty, or find would match at pos forever.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to)
{
    std::wstring result;
    result.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::wstring_view::npos)
            break;
        result.append(text.substr(pos, hit - pos));
        result.append(to);
        // Inserted text is not searched again.
        pos = hit + from.size();
    }
    result.append(text.substr(pos));
    return result;
}

} // namespace

std::wstring TemplateKeyFromName(std::wstring_view templateName)
{
    return ReplaceAll(templateName, TemplatePathSeparator, TemplateEscapedSeparator);
}

std::wstring TemplateNameFromKey(std::wstring_view key)
{
    return ReplaceAll(key, TemplateEscapedSeparator, TemplatePathSeparator);
}
