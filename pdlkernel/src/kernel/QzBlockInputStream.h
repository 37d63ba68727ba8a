#pragma once
// The section's data as a chain of host blocks. Reading crosses blocks; up to 4096 bytes already
// read are kept for pushing back, older blocks are released (the kernel's to the kernel partition).
#include "kernel/include/QzAutomateRegistry.h"

#include <cstddef>

class QzPdlMemoryManager;

// An element of a circular doubly linked list. A list is a sentinel element: its next is the
// first element and its prev the last; an empty list links to itself.
struct ListElem {
    ListElem* next { this };
    ListElem* prev { this };

    ListElem() = default;
    ListElem(const ListElem&) = delete;
    ListElem& operator=(const ListElem&) = delete;
    // Links this element in before `at` (at the end of the list when `at` is its sentinel).
    void insertBefore(ListElem& at)
    {
        next = &at;
        prev = at.prev;
        at.prev->next = this;
        at.prev = this;
    }
    void unlink()
    {
        prev->next = next;
        next->prev = prev;
        next = prev = this;
    }
};

// A block of section data and how it goes back: `release(data, argument)` when it leaves the
// stream (no release: the data stays the caller's).
struct ZemblaBlock {
    uint8_t* data;
    int32_t length;
    void (*release)(uint8_t* data, void* argument);
    void* argument;
};

class QzBlockInputStream final : public QzInputStream {
public:
    static constexpr int32_t kKeep = 4096;

    explicit QzBlockInputStream(QzPdlMemoryManager* core) : m_core(core) { }
    ~QzBlockInputStream();
    QzBlockInputStream(const QzBlockInputStream&) = delete;
    QzBlockInputStream& operator=(const QzBlockInputStream&) = delete;

    // Takes the block and releases it through its operation when it leaves the chain; false
    // for an empty block or when its list element cannot be allocated.
    bool addBlock(const ZemblaBlock& block);
    // A block of the kernel partition, given back to it.
    bool addBlock(uint8_t* data, int32_t length);
    void setEnded() { m_ended = true; }
    bool ended() const { return m_ended; }

    int getByte(uint8_t& byte) override;
    // Up to n bytes into to, as that many getByte calls would read them; the bytes read.
    int32_t read(uint8_t* to, int32_t n);
    int32_t available(int32_t n) override;
    int pushBack(int32_t count) override;
    // The offset in the section of the next byte read.
    int64_t position() const { return m_added - m_buffered + windowTaken(); }

private:
    // The chain's element of a block.
    struct Element final : ListElem {
        explicit Element(const ZemblaBlock& b) : block(b) { }
        ZemblaBlock block;
    };
    static Element& at(ListElem* e) { return *static_cast<Element*>(e); }
    bool atEnd() const { return m_current == &m_chain; }
    // The bytes of the blocks from `from` up to the current one (not included).
    int64_t bytesBefore(const ListElem* from) const
    {
        int64_t n = 0;
        for (const ListElem* e = from; e != m_current; e = e->next)
            n += static_cast<const Element*>(e)->block.length;
        return n;
    }
    void trim();
    // The bytes nextByte took from the window since the stream last counted.
    int32_t windowTaken() const { return m_windowNext ? int32_t(m_windowNext - (m_fastData + m_offset)) : 0; }
    // Counts them as read.
    void takeWindow()
    {
        const int32_t taken = windowTaken();
        m_offset += taken;
        m_buffered -= taken;
    }
    // The window over the rest of the bytes read without bookkeeping (none when there are none).
    void openWindow()
    {
        m_windowNext = m_fastData ? m_fastData + m_offset : nullptr;
        m_windowEnd = m_fastData && m_offset < m_fastEnd ? m_fastData + m_fastEnd : m_windowNext;
    }

    QzPdlMemoryManager* m_core;
    ListElem m_chain; // the sentinel of the blocks held, oldest first
    ListElem* m_current { &m_chain };
    int32_t m_offset { 0 };
    int64_t m_buffered { 0 }; // bytes not yet read
    int64_t m_added { 0 };    // bytes of every block added
    bool m_ended { false };
    // Bytes of the current block below m_fastEnd are read without passing or releasing blocks.
    const uint8_t* m_fastData { nullptr };
    int32_t m_fastEnd { 0 };
};
