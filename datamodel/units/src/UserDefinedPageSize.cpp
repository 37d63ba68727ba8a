/*
 * Stores a page's name and size, turning a null name into empty text before it reaches m_name.
 */
#include "units/UserDefinedPageSize.h"

namespace vexa {

UserDefinedPageSize::UserDefinedPageSize(const wchar_t* name, double width, double length)
    : m_name(name ? name : L"")
    , m_width(width)
    , m_length(length)
{
}

void UserDefinedPageSize::SetName(const wchar_t* name) { m_name = name ? name : L""; }

} // namespace vexa
