#include "windows/ComposedWindowTable.h"

#include <algorithm>

#include "core/MorvuiException.h"

void ComposedWindowTable::Register(const std::wstring& name, Opener opener)
{
    if (!opener)
        throw MorvuiException("ComposedWindowTable::Register: no opener");
    if (Find(name))
        throw MorvuiException("ComposedWindowTable::Register: a composed setting registered twice");
    m_rows.push_back({ name, opener });
}

ComposedWindowTable::Opener ComposedWindowTable::Find(const std::wstring& name) const
{
    auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.name == name; });
    return row != m_rows.end() ? row->open : nullptr;
}

std::vector<std::wstring> ComposedWindowTable::Names() const
{
    std::vector<std::wstring> names;
    names.reserve(m_rows.size());
    for (const Row& row : m_rows)
        names.push_back(row.name);
    return names;
}
