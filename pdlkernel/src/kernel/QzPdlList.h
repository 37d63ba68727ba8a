#pragma once
// The frame list of the frame administrator: a doubly linked list of the frames offered to the
// host, each element holding the frame's id and its display-list link, allocated in the kernel
// partition.
#include "displaylist/IDisplayList.h"

#include <cstdint>
#include <functional>

class QzPdlMemoryManager;
class QzPdlRdl;

class QzPdlList {
public:
    struct Element {
        int32_t id;
        Element* next;
        Element* prev;
        QzPdlRdl* link;
        bool ownsLink; // released with the element: the link of a page's final frame
        bool final;
        DlBox kept; // the display list's box when the frame was offered
    };

    QzPdlList() = default;
    ~QzPdlList() = default;
    QzPdlList(const QzPdlList&) = delete;
    QzPdlList& operator=(const QzPdlList&) = delete;

    // The memory manager whose kernel partition holds the elements.
    void setMemory(QzPdlMemoryManager* core) { m_core = core; }
    // A frame at the tail; null (with the message) when its element cannot be allocated.
    Element* append(int32_t id, QzPdlRdl* link, bool ownsLink);
    // The first element from the head with the id, or null.
    Element* find(int32_t id) const;
    // An end of the list: its frame's id and link, -1 and null when the list is empty.
    struct End {
        int32_t id;
        QzPdlRdl* link;
    };
    End head() const { return endOf(m_head); }
    End tail() const { return endOf(m_tail); }
    Element* first() const { return m_head; }
    Element* last() const { return m_tail; }
    int32_t count() const { return m_count; }
    // Unlinks the first element with the id, hands it to `unlinked` (before its link goes),
    // releases its link when it owns it and frees the element; false when no element has the id.
    bool remove(int32_t id, const std::function<void(Element&)>& unlinked = {});

private:
    static End endOf(const Element* e) { return e ? End { e->id, e->link } : End { -1, nullptr }; }

    QzPdlMemoryManager* m_core { nullptr };
    Element* m_head { nullptr };
    Element* m_tail { nullptr };
    int32_t m_count { 0 };
};
