#include "DocumentModel.h"

namespace quorb::documentmodel {

DocumentModel::~DocumentModel()
{
    std::lock_guard lock(m_lock);
    for (std::uint32_t index = 0; index < m_entries.size(); ++index)
        RemoveLocked(index);
}

std::uint32_t DocumentModel::Add(IObject* object, IObject* value)
{
    std::lock_guard lock(m_lock);
    auto* cell = new IObject*(value);
    m_entries.push_back(new Entry { object, cell });
    return static_cast<std::uint32_t>(m_entries.size() - 1);
}

IObject* DocumentModel::GetObject(std::uint32_t index)
{
    std::lock_guard lock(m_lock);
    return index < m_entries.size() && m_entries[index] ? m_entries[index]->object : nullptr;
}

IObject** DocumentModel::GetValue(std::uint32_t index)
{
    std::lock_guard lock(m_lock);
    return index < m_entries.size() && m_entries[index] ? m_entries[index]->value : nullptr;
}

bool DocumentModel::Remove(std::uint32_t index)
{
    std::lock_guard lock(m_lock);
    return RemoveLocked(index);
}

bool DocumentModel::RemoveLocked(std::uint32_t index)
{
    if (index >= m_entries.size() || !m_entries[index])
        return false;
    Entry* entry = m_entries[index];
    m_entries[index] = nullptr;
    if (entry->object)
        entry->object->Discard();
    if (*entry->value)
        (*entry->value)->Discard();
    delete entry->value;
    delete entry;
    return true;
}

void* DocumentModel::GetStream()
{
    std::lock_guard lock(m_lock);
    return m_stream;
}

} // namespace quorb::documentmodel
