/*
 * Keeps two independent lists of function pointers under names, one for window openers and one for
 * tile callback makers, both guarded by one mutex. Registration rejects null pointers and repeated
 * names, so a null result from a lookup can only mean an unknown name.
 */
#include "windows/ComposedWindowTable.h"

#include <algorithm>

#include "core/MorvuiException.h"

namespace {

// Linear search that serves both row types, const or not. The caller must hold m_lock for as long
// as it uses the iterator.
template <class Rows>
auto FindRow(Rows& rows, const std::wstring& name)
{
    return std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
}

} // namespace

void ComposedWindowTable::Register(const std::wstring& name, Opener opener)
{
    if (!opener)
        throw MorvuiException("ComposedWindowTable::Register: no opener");
    std::lock_guard<std::mutex> hold(m_lock);
    // Search and insertion share one lock, so two threads registering the same name cannot both
    // pass the test.
    if (FindRow(m_rows, name) != m_rows.end())
        throw MorvuiException("ComposedWindowTable::Register: a composed setting registered twice");
    m_rows.push_back({ name, opener });
}

ComposedWindowTable::Opener ComposedWindowTable::Find(const std::wstring& name) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto row = FindRow(m_rows, name);
    // The pointer is copied out under the lock, and the caller runs it after the lock is released.
    return row != m_rows.end() ? row->open : nullptr;
}

std::vector<std::wstring> ComposedWindowTable::Names() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::wstring> names;
    names.reserve(m_rows.size());
    for (const Row& row : m_rows)
        names.push_back(row.name);
    return names;
}

void ComposedWindowTable::RegisterTileCallback(const std::wstring& name, TileCallbackMaker make)
{
    if (!make)
        throw MorvuiException("ComposedWindowTable::RegisterTileCallback: no callback");
    std::lock_guard<std::mutex> hold(m_lock);
    if (FindRow(m_tiles, name) != m_tiles.end())
        throw MorvuiException("ComposedWindowTable::RegisterTileCallback: a composed tile registered twice");
    m_tiles.push_back({ name, make });
}

ComposedWindowTable::TileCallbackMaker ComposedWindowTable::FindTileCallback(const std::wstring& name) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto row = FindRow(m_tiles, name);
    return row != m_tiles.end() ? row->make : nullptr;
}
