#include "RefusedAllocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_refusing = false;
thread_local std::size_t t_refused = 0;

void* Allocate(std::size_t n) noexcept { return std::malloc(n == 0 ? 1 : n); }

void* AllocateOrThrow(std::size_t n)
{
    void* p = Allocate(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AllocateOrRefuse(std::size_t n) noexcept
{
    if (t_refusing) {
        ++t_refused;
        return nullptr;
    }
    return Allocate(n);
}

} // namespace

namespace windows_test {

RefusedAllocations::RefusedAllocations() : m_before(t_refused) { t_refusing = true; }

RefusedAllocations::~RefusedAllocations() { t_refusing = false; }

std::size_t RefusedAllocations::refused() const { return t_refused - m_before; }

} // namespace windows_test

// Every unaligned form is replaced, so that each block is freed by the allocator that made it.
void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrRefuse(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateOrRefuse(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
