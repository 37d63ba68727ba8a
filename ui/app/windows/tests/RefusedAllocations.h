#pragma once
// While one of these lives, every non-throwing allocation of the calling thread fails (the
// toolkit's factories then answer null, as they do when memory runs out); the throwing ones go on.
// The test program links qel_failing_allocations.
#include "plat/test/FailingAllocations.h"

namespace windows_test {

class RefusedAllocations : public plat::test::FailingAllocations {
public:
    RefusedAllocations() : FailingAllocations(0, Forms::NonThrowing) { }
};

} // namespace windows_test
