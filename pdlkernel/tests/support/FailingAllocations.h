#pragma once
// Allocation failure on demand: while a FailingAllocations lives, every allocation of the calling
// thread of at least minBytes bytes is refused (operator new throws std::bad_alloc, its nothrow
// forms answer null). The test binary that links FailingAllocations.cpp replaces the global
// operator new and delete; outside such a scope they are plain malloc and free.
#include <cstddef>

namespace qeltest {

class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t minBytes = 0);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Allocations refused since this scope began.
    std::size_t refused() const;

private:
    std::size_t m_before { 0 };
};

} // namespace qeltest
