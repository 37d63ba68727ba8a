#pragma once
// The library's doubly linked list. It holds items (pointers or handles such as shared_ptr) and
// never owns what they point to; removing a node answers its item. Walks stop after as many
// nodes as the count says, so a damaged link cannot run a lookup away.
#include <cstdint>
#include <new>
#include <utility>

namespace vrt {

template <typename T>
class VrtList {
public:
    struct Node {
        T item;
        Node* next { nullptr };
        Node* prev { nullptr };
    };

    VrtList() = default;
    VrtList(const VrtList&) = delete;
    VrtList& operator=(const VrtList&) = delete;
    ~VrtList() { RemoveAll(); }

    // 0, or 1 when no node can be allocated.
    int Append(T item) { return InsertAfter(m_tail, std::move(item)); }

    int InsertBefore(Node* at, T item)
    {
        Node* n = new (std::nothrow) Node { std::move(item) };
        if (!n)
            return 1;
        if (!m_head || !at) {
            Link(n, nullptr, m_head);
        } else {
            Link(n, at->prev, at);
        }
        return 0;
    }

    int InsertAfter(Node* at, T item)
    {
        Node* n = new (std::nothrow) Node { std::move(item) };
        if (!n)
            return 1;
        if (!m_head || !at) {
            Link(n, m_tail, nullptr);
        } else {
            Link(n, at, at->next);
        }
        return 0;
    }

    T Remove(Node* n)
    {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        --m_count;
        T item = std::move(n->item);
        delete n;
        return item;
    }
    void RemoveAll()
    {
        while (m_head)
            Remove(m_head);
    }

    std::uint32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    Node* Head() const { return m_head; }
    Node* Tail() const { return m_tail; }

    // The first node whose item satisfies `pred`, or null.
    template <typename Pred>
    Node* Find(Pred pred) const
    {
        Node* n = m_head;
        for (std::uint32_t i = 0; n && i < m_count; ++i, n = n->next)
            if (pred(n->item))
                return n;
        return nullptr;
    }
    // Removes the first item satisfying `pred`; true when there was one.
    template <typename Pred>
    bool RemoveIf(Pred pred)
    {
        Node* n = Find(pred);
        if (n)
            Remove(n);
        return n != nullptr;
    }

    class Iterator {
    public:
        Iterator(Node* n, std::uint32_t left) : m_node(n), m_left(left) { }
        T& operator*() const { return m_node->item; }
        Iterator& operator++()
        {
            m_node = m_node->next;
            --m_left;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return (m_left ? m_node : nullptr) != (o.m_left ? o.m_node : nullptr); }

    private:
        Node* m_node;
        std::uint32_t m_left;
    };
    Iterator begin() const { return { m_head, m_head ? m_count : 0 }; }
    Iterator end() const { return { nullptr, 0 }; }

private:
    void Link(Node* n, Node* prev, Node* next)
    {
        n->prev = prev;
        n->next = next;
        (prev ? prev->next : m_head) = n;
        (next ? next->prev : m_tail) = n;
        ++m_count;
    }

    std::uint32_t m_count { 0 };
    Node* m_head { nullptr };
    Node* m_tail { nullptr };
};

} // namespace vrt
