#include "support/FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_armed = false;
thread_local std::size_t t_minBytes = 0;
thread_local std::size_t t_refused = 0;

void* allocate(std::size_t n) noexcept
{
    if (t_armed && n >= t_minBytes) {
        ++t_refused;
        return nullptr;
    }
    return std::malloc(n == 0 ? 1 : n);
}

void* allocateOrThrow(std::size_t n)
{
    void* p = allocate(n);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

} // namespace

namespace qeltest {

FailingAllocations::FailingAllocations(std::size_t minBytes) : m_before(t_refused)
{
    t_minBytes = minBytes;
    t_armed = true;
}

FailingAllocations::~FailingAllocations() { t_armed = false; }

std::size_t FailingAllocations::refused() const { return t_refused - m_before; }

} // namespace qeltest

// Every unaligned form is replaced, so that no block crosses between this allocator and another.
void* operator new(std::size_t n) { return allocateOrThrow(n); }
void* operator new[](std::size_t n) { return allocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
