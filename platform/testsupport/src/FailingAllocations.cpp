#include "plat/test/FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace plat::test {

struct AllocationRules {
    static thread_local FailingAllocations* t_scope;

    static bool Refuses(std::size_t n, bool throwing) noexcept
    {
        FailingAllocations* scope = t_scope;
        if (!scope)
            return false;
        const FailingAllocations::Rule& rule = scope->m_rule;
        const bool refuse = n >= rule.minBytes && n <= rule.maxBytes
            && !(throwing && rule.forms == FailingAllocations::Forms::NonThrowing) && scope->m_refused < rule.count
            && FollowsPattern(*scope);
        const std::size_t slots = scope->m_recent.size();
        scope->m_recent[scope->m_seen % slots] = n;
        ++scope->m_seen;
        if (refuse)
            ++scope->m_refused;
        return refuse;
    }

    // The latest allocations of the scope had the sizes of the rule's pattern, in its order.
    static bool FollowsPattern(const FailingAllocations& scope) noexcept
    {
        const auto& pattern = scope.m_rule.after;
        std::size_t length = 0;
        while (length < pattern.size() && pattern[length] != 0)
            ++length;
        if (length == 0)
            return true;
        if (scope.m_seen < length)
            return false;
        const std::size_t slots = scope.m_recent.size();
        for (std::size_t i = 0; i < length; ++i)
            if (scope.m_recent[(scope.m_seen - length + i) % slots] != pattern[i])
                return false;
        return true;
    }
};

thread_local FailingAllocations* AllocationRules::t_scope = nullptr;

FailingAllocations::FailingAllocations(std::size_t minBytes, Forms forms)
    : FailingAllocations(Rule { .minBytes = minBytes, .forms = forms })
{
}

FailingAllocations::FailingAllocations(const Rule& rule) : m_rule(rule), m_outer(AllocationRules::t_scope)
{
    AllocationRules::t_scope = this;
}

FailingAllocations::~FailingAllocations() { AllocationRules::t_scope = m_outer; }

std::size_t FailingAllocations::refused() const { return m_refused; }

} // namespace plat::test

namespace {

void* Allocate(std::size_t n, bool throwing) noexcept
{
    if (plat::test::AllocationRules::Refuses(n, throwing))
        return nullptr;
    return std::malloc(n == 0 ? 1 : n);
}

void* AllocateOrThrow(std::size_t n)
{
    void* p = Allocate(n, true);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

// Every unaligned form is replaced, so that each block is freed by the allocator that made it.
void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, false); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, false); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
