#include "callbacks/OptionsMenuWindows.h"

#include <algorithm>

#include "core/MorvuiException.h"

OptionsMenuWindows& OptionsMenuWindows::Instance()
{
    static OptionsMenuWindows table;
    return table;
}

void OptionsMenuWindows::Register(int entry, Opener opener)
{
    if (!opener)
        throw MorvuiException("OptionsMenuWindows::Register: no opener");
    std::lock_guard<std::mutex> hold(m_lock);
    if (std::any_of(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.entry == entry; }))
        throw MorvuiException("OptionsMenuWindows::Register: a menu entry registered twice");
    m_rows.push_back({ entry, opener });
}

OptionsMenuWindows::Opener OptionsMenuWindows::Find(int entry) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.entry == entry; });
    return row != m_rows.end() ? row->open : nullptr;
}
