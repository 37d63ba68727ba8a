/*
 * Builds the filter from a printer's stored value by handing the field-reading constructor a
 * lambda over it.
 */
#include "registry/TaggedRegistryValue.h"
#include "units/PageSizeFiltering.h"

namespace vexa {

PageSizeFiltering::PageSizeFiltering(plat::HANDLE printer)
{
    TaggedRegistryValue stored(PageSizeFilterValueName);
    bool found = false;
    try {
        // A failed read leaves found false, so the lambda fails on the first group and the ISO
        // default applies.
        ReadTaggedValue(L"", printer, stored);
        found = true;
    } catch (const RegistryOperationFailure&) {
    }
    *this = PageSizeFiltering([&](std::wstring_view groupName) -> std::optional<bool> {
        if (!found)
            return std::nullopt;
        try {
            std::uint8_t on = 0;
            stored.GetBool(std::wstring(groupName).c_str(), on);
            return on == 1;
        } catch (const RegistryOperationFailure&) {
            return std::nullopt;
        }
    });
}

} // namespace vexa
