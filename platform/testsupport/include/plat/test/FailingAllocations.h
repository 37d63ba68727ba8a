#pragma once
// Allocation failure on demand. While a FailingAllocations lives, the allocations of the calling
// thread that its rule picks are refused: the throwing forms of operator new throw std::bad_alloc
// and the non-throwing forms answer null; with Forms::NonThrowing only the non-throwing forms are
// refused (the toolkit's factories then answer null, as they do when memory runs out) and the
// throwing ones go on. Scopes nest: the inner one rules until it ends. Outside any scope the
// allocation functions are plain malloc and free.
//
// A test program gets these by linking the object library qel_failing_allocations, which
// replaces the program's global allocation functions.
#include <array>
#include <cstddef>
#include <cstdint>

namespace plat::test {

class FailingAllocations {
public:
    enum class Forms { All, NonThrowing };

    struct Rule {
        std::size_t minBytes { 0 };
        std::size_t maxBytes { SIZE_MAX };
        Forms forms { Forms::All };
        // Refusals at most; the allocations after them go on.
        std::size_t count { SIZE_MAX };
        // When given (up to the first 0): only an allocation right after allocations of these
        // sizes, oldest first, made in this scope. One object's allocation is found by what
        // its code allocates just before it.
        std::array<std::size_t, 8> after {};
    };

    // Every allocation of at least minBytes bytes.
    explicit FailingAllocations(std::size_t minBytes = 0, Forms forms = Forms::All);
    explicit FailingAllocations(const Rule& rule);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Allocations refused since this scope began.
    std::size_t refused() const;

private:
    Rule m_rule;
    FailingAllocations* m_outer { nullptr };
    std::size_t m_refused { 0 };
    std::array<std::size_t, 8> m_recent {}; // the latest sizes, m_seen of them in all
    std::size_t m_seen { 0 };

    friend struct AllocationRules;
};

} // namespace plat::test
