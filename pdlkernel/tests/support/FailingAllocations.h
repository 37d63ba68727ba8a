#pragma once
// Allocation failure on demand for the kernel's tests: while a FailingAllocations(minBytes) lives,
// every allocation of the calling thread of at least minBytes bytes is refused (operator new throws
// std::bad_alloc, its nothrow forms answer null). The test program links qel_failing_allocations.
#include "plat/test/FailingAllocations.h"

namespace qeltest {

using FailingAllocations = plat::test::FailingAllocations;

} // namespace qeltest
