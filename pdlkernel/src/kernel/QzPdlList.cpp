#include "kernel/QzPdlList.h"

#include "kernel/KernelMessages.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/QzPdlRdl.h"

#include <new>

QzPdlList::Element* QzPdlList::append(int32_t id, QzPdlRdl* link, bool ownsLink)
{
    void* raw = m_core ? m_core->allocate(qz::kKernel, sizeof(Element)) : nullptr;
    if (!raw) {
        qz::message(0, "Memory allocation failed, for a LIST_ELEMENT");
        return nullptr;
    }
    Element* e = new (raw) Element { id, nullptr, m_tail, link, ownsLink, true, DlBox {} };
    if (m_tail)
        m_tail->next = e;
    else
        m_head = e;
    m_tail = e;
    ++m_count;
    return e;
}

QzPdlList::Element* QzPdlList::find(int32_t id) const
{
    for (Element* e = m_head; e; e = e->next)
        if (e->id == id)
            return e;
    return nullptr;
}

bool QzPdlList::remove(int32_t id, const std::function<void(Element&)>& unlinked)
{
    Element* e = find(id);
    if (!e)
        return false;
    (e->prev ? e->prev->next : m_head) = e->next;
    (e->next ? e->next->prev : m_tail) = e->prev;
    --m_count;
    if (unlinked)
        unlinked(*e);
    if (e->ownsLink)
        delete e->link;
    e->~Element();
    m_core->free(qz::kKernel, e);
    return true;
}
