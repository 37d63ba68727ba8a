#pragma once
// While one of these lives, every non-throwing allocation of the calling thread fails (the
// toolkit's factories then answer null, as they do when memory runs out). Linking
// RefusedAllocations.cpp replaces the program's global allocation functions.
#include <cstddef>

namespace windows_test {

class RefusedAllocations {
public:
    RefusedAllocations();
    ~RefusedAllocations();
    RefusedAllocations(const RefusedAllocations&) = delete;
    RefusedAllocations& operator=(const RefusedAllocations&) = delete;
    // The allocations refused since this object was made.
    std::size_t refused() const;

private:
    std::size_t m_before { 0 };
};

} // namespace windows_test
