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
    // The head's (tail's) id, -1 when the list is empty; `link` receives its link (null then).
    int32_t head(QzPdlRdl** link = nullptr) const { return ends(m_head, link); }
    int32_t tail(QzPdlRdl** link = nullptr) const { return ends(m_tail, link); }
    Element* first() const { return m_head; }
    Element* last() const { return m_tail; }
    int32_t count() const { return m_count; }
    // Unlinks the first element with the id, hands it to `unlinked` (before its link goes),
    // releases its link when it owns it and frees the element; false when no element has the id.
    bool remove(int32_t id, const std::function<void(Element&)>& unlinked = {});

private:
    static int32_t ends(const Element* e, QzPdlRdl** link)
    {
        if (link)
            *link = e ? e->link : nullptr;
        return e ? e->id : -1;
    }

    QzPdlMemoryManager* m_core { nullptr };
    Element* m_head { nullptr };
    Element* m_tail { nullptr };
    int32_t m_count { 0 };
};
